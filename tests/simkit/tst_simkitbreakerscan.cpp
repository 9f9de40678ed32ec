// The simulated kit's breaker scan as the pick lists drive it: command 300
// keeps the settings its request picks, the option lists of 301 follow them,
// and the range indexes of the built-in scenarios against their own lists.
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitScenario.h"

#include "support/SimKitCommandRun.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

using namespace SimKitCommandRun;

// Leaves room for breaker registers 0 to 45 behind the two registers in front of them.
constexpr int kBreakerReplyRegisters = 48;
// A breaker register k lies in reply register k + 2 of 300.
constexpr int kBreakerInReply = 2;

// The unknown breaker with registers replaced: pairs of index and value.
Words pickedBreaker(const Words &edits)
{
    // Starts from a breaker that picks nothing, so only the edited registers count as picks.
    Words breaker = unknownBreaker();
    // The condition i + 1 < size drops a last index that has no value, and an empty list changes
    // nothing. The indexes must lie within the breaker block.
    for (qsizetype i = 0; i + 1 < edits.size(); i += 2)
        breaker[edits[i]] = edits[i + 1];
    return breaker;
}

// Given options replace the default scenario's whole options object and are not merged into it;
// empty bytes leave the default as it is.
SimKitScenario scenarioWithOptions(const QByteArray &options)
{
    SimKitScenario scenario = SimKitScenario::builtInDefault();
    if (!options.isEmpty())
        scenario.options = QJsonDocument::fromJson(options).object();
    return scenario;
}

// Pairs of reply register and value that the reply does not hold, as text.
QString mismatches(const Words &reply, const Words &expected)
{
    QStringList out;
    for (qsizetype i = 0; i + 1 < expected.size(); i += 2) {
        // value() returns 0 for an index past the end, so a short reply is reported like a wrong
        // one whenever the expected value is not 0. An entry reads, for example, "r15=44c8 (want
        // 4548)".
        if (reply.value(expected[i]) != expected[i + 1])
            out << QStringLiteral("r%1=%2 (want %3)")
                       .arg(expected[i])
                       .arg(reply.value(expected[i]), 4, 16, QLatin1Char('0'))
                       .arg(expected[i + 1], 4, 16, QLatin1Char('0'));
    }
    return out.join(QLatin1String(", "));
}

} // namespace

// Each row builds its own kit, because the kit remembers picks from one command to the next.
class TestSimKitBreakerScan : public QObject
{
    Q_OBJECT

private slots:
    void readKeepsPicks_data();
    void readKeepsPicks();
    void optionListsFollowPicks_data();
    void optionListsFollowPicks();
    void rangeIndexesAgainstTheirLists_data();
    void rangeIndexesAgainstTheirLists();
};

// Edits count breaker registers, expectations count reply registers, which lie two higher. A
// picked In of 3200 is the float 0x45480000: it is written to 13 and 14 and comes back in 15 and
// 16.
void TestSimKitBreakerScan::readKeepsPicks_data()
{
    QTest::addColumn<QByteArray>("options"); // empty: the default scenario's
    QTest::addColumn<Words>("edits");        // breaker register, value, ...
    QTest::addColumn<Words>("expected");     // reply register, value, ...

    // The default scenario's scanned breaker: standard 0, family 0, trip unit
    // family 1, type 2, In 1600, Ir range 1, Ii range 1, serial "TU40...".
    QTest::newRow("a fresh record changes nothing")
        << QByteArray() << Words{} << Words{2, 0x0000, 5, 0x0102, 15, 0x44C8, 19, 0x0001, 31, 0x0001};
    QTest::newRow("picked In") << QByteArray() << Words{13, 0x4548, 14, 0x0000} << Words{15, 0x4548, 16, 0x0000};
    // The range index sits in breaker register 17 and the value in 19 and 20; 0x3ECCCCCD is 0.4.
    QTest::newRow("picked Ir range and value")
        << QByteArray() << Words{17, 0x0000, 19, 0x3ECC, 20, 0xCCCD} << Words{19, 0x0000, 21, 0x3ECC, 22, 0xCCCD};
    QTest::newRow("picked Ii range") << QByteArray() << Words{29, 0x0000} << Words{31, 0x0000};
    // One register holds two codes. In 0x03FF the high byte picks family 3 and the low byte 0xFF
    // picks nothing, so the scanned type 2 stays: 0x0102 becomes 0x0302.
    QTest::newRow("picked trip unit family, type kept") << QByteArray() << Words{3, 0x03FF} << Words{5, 0x0302};
    QTest::newRow("picked standard, family kept") << QByteArray() << Words{0, 0x02FF} << Words{2, 0x0200};
    // The request asks for "XX" (0x5858), yet the reply still starts with the scanned "TU"
    // (0x5455).
    QTest::newRow("serial number is no pick") << QByteArray() << Words{4, 0x5858} << Words{6, 0x5455};
    QTest::newRow("protection mask is no pick") << QByteArray() << Words{39, 0x1234} << Words{41, 0xE7C0};
    // The bit in this mask stands for In: the request asks for 3200 and the reply keeps 1600
    // (0x44C8). The next row sets a different bit and the same pick goes through.
    QTest::newRow("a setting the kit fixes stays")
        << QByteArray(R"({"breakerScan": {"fixedMask": "0x02000000"}})") << Words{13, 0x4548, 14, 0x0000}
        << Words{15, 0x44C8};
    QTest::newRow("another fixed setting leaves In free")
        << QByteArray(R"({"breakerScan": {"fixedMask": "0x01000000"}})") << Words{13, 0x4548, 14, 0x0000}
        << Words{15, 0x4548};
}

// The pick reaches the reply at once and stays for a read that names nothing.
void TestSimKitBreakerScan::readKeepsPicks()
{
    QFETCH(QByteArray, options);
    QFETCH(Words, edits);
    QFETCH(Words, expected);

    SimKitDevice kit(scenarioWithOptions(options));
    const Run picked = runCommand(kit, breakerBlock(300, pickedBreaker(edits)), kBreakerReplyRegisters);
    QCOMPARE(picked.result, 0);
    // Comparing text with an empty string makes a failure print the registers that differ.
    QCOMPARE(mismatches(picked.reply, expected), QString());
    // The first reply could be a mere echo of the request. This request names no value, so the
    // same expectations now test what the kit has stored.
    const Run again = runCommand(kit, breakerBlock(300, unknownBreaker()), kBreakerReplyRegisters);
    QCOMPARE(mismatches(again.reply, expected), QString());
}

void TestSimKitBreakerScan::optionListsFollowPicks_data()
{
    QTest::addColumn<QByteArray>("options"); // empty: the default scenario's
    QTest::addColumn<Words>("edits");
    QTest::addColumn<Words>("request");
    QTest::addColumn<Words>("reply");

    // The fourth word is the number of the option list asked for, the same number that is a key of
    // validOptions below.
    const Words tripUnitTypes{301, 3, 1, 5};
    const Words trValues{301, 3, 1, 10};
    // "after" names the setting that decides, the other keys are its possible values, and "*"
    // serves values without an entry. List 17 is nested: the outer entries are the Ig ranges, the
    // inner ones the values of a range, which list 18 returns.
    const QByteArray options = R"({"breakerScan": {"validOptions": {
        "5": {"after": "tripUnitFamily", "1": [2, 5], "3": [7], "*": [0]},
        "10": {"after": "InVal", "1600": [4, 8], "3200": [2]},
        "17": {"after": "tripUnitType", "7": [[0.2, 0.3]], "*": [[0.5], [0.6]]}
    }}})";
    // The scanned family is 1, so the list is [2, 5]: first the count 2, then the entries.
    QTest::newRow("trip unit types of the scanned family")
        << options << Words{} << tripUnitTypes << Words{2, 0x0002, 0x0005};
    QTest::newRow("trip unit types after a picked family")
        << options << Words{3, 0x03FF} << tripUnitTypes << Words{1, 0x0007};
    // Family 4 has no entry, so "*" applies and gives the one entry 0.
    QTest::newRow("a family without a list of its own")
        << options << Words{3, 0x04FF} << tripUnitTypes << Words{1, 0x0000};
    // In is 1600, so the values are 4 and 8 as floats of two registers each. The leading count is
    // that of values, 2, not of the four registers behind it.
    QTest::newRow("tr values of the scanned In")
        << options << Words{} << trValues << Words{2, 0x4080, 0x0000, 0x4100, 0x0000};
    QTest::newRow("tr values after a picked In")
        << options << Words{13, 0x4548, 14, 0x0000} << trValues << Words{1, 0x4000, 0x0000};
    // 0x44480000 is 800. It has no entry and this list has no "*", so only the count 0 comes back.
    QTest::newRow("an In without a list and no fallback")
        << options << Words{13, 0x4448, 14, 0x0000} << trValues << Words{0};
    // The scanned type 2 falls to "*" with its two ranges. For a list of ranges the reply holds
    // the count and then the indexes 0 and 1, not the values.
    QTest::newRow("Ig ranges of the scanned type")
        << options << Words{} << Words{301, 3, 1, 17} << Words{2, 0x0000, 0x0001};
    // 0x0107 picks type 7, which has one range. The fifth word of the request is the range index
    // 0, and its values 0.2 and 0.3 come back as floats.
    QTest::newRow("Ig values after a picked type")
        << options << Words{3, 0x0107} << Words{301, 3, 1, 18, 0} << Words{2, 0x3E4C, 0xCCCD, 0x3E99, 0x999A};
    // The default scenario: the special trip unit and its tr codes.
    QTest::newRow("default, types of the scanned family") << QByteArray() << Words{} << tripUnitTypes
                                                         << Words{3, 0x0000, 0x0002, 0x0005};
    QTest::newRow("default, types after picking family 3") << QByteArray() << Words{3, 0x03FF} << tripUnitTypes
                                                          << Words{2, 0x0006, 0x0007};
    // 0x0307 picks family 3 and type 7 in one register. The three codes are the floats 0, 1 and 2.
    QTest::newRow("default, tr codes after picking type 7")
        << QByteArray() << Words{3, 0x0307} << trValues
        << Words{3, 0x0000, 0x0000, 0x3F80, 0x0000, 0x4000, 0x0000};
}

void TestSimKitBreakerScan::optionListsFollowPicks()
{
    QFETCH(QByteArray, options);
    QFETCH(Words, edits);
    QFETCH(Words, request);
    QFETCH(Words, reply);

    SimKitDevice kit(scenarioWithOptions(options));
    // The pick has to come first and on the same kit, since command 301 carries no breaker of its
    // own. Checking the result keeps a refused pick from looking like a wrong list.
    QCOMPARE(runCommand(kit, breakerBlock(300, pickedBreaker(edits))).result, 0);
    QCOMPARE(runCommand(kit, request, int(reply.size())).reply, reply);
}

void TestSimKitBreakerScan::rangeIndexesAgainstTheirLists_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("expected"); // Ir, Ii, Ig

    QTest::newRow("default") << ":/simkit/scenarios/default.json" << "inside inside inside";
    QTest::newRow("Ir range past its list") << ":/simkit/scenarios/range-past-list.json" << "past inside inside";
}

// Reads the breaker once, then asks for each range list and checks whether the breaker's range
// index points into it.
void TestSimKitBreakerScan::rangeIndexesAgainstTheirLists()
{
    QFETCH(QString, scenario);
    QFETCH(QString, expected);

    SimKitScenario::builtInDefault(); // makes the compiled-in scenarios available
    auto loaded = SimKitScenario::fromFile(scenario);
    QVERIFY(loaded);
    SimKitDevice kit(*loaded);
    const Words breaker = runCommand(kit, breakerBlock(300, unknownBreaker()), kBreakerReplyRegisters).reply;
    QStringList got;
    // headerSlot is the option list that command 301 is asked for, indexRegister the breaker
    // register that holds the matching index. The order Ir, Ii, Ig is that of the expected words.
    const struct { int headerSlot; int indexRegister; } ranges[] = {{8, 17}, {15, 29}, {17, 33}};
    for (const auto &range : ranges) {
        // Read as signed, 0xFFFF becomes -1 and is reported as "past" by the check for index >= 0.
        const int index = qint16(breaker.value(kBreakerInReply + range.indexRegister));
        // Only the leading count is read. A list of n ranges allows the indexes 0 to n - 1, so an
        // empty list makes every index "past".
        const int count = runCommand(kit, {301, 3, 1, quint16(range.headerSlot)}, 1).reply.value(0);
        got << (index >= 0 && index < count ? QStringLiteral("inside") : QStringLiteral("past"));
    }
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
}

QTEST_GUILESS_MAIN(TestSimKitBreakerScan)
#include "tst_simkitbreakerscan.moc"
