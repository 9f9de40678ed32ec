// The strings database against the real link (zero delays) and the simulated
// kit in memory: what it asks the kit for, what it keeps, and "str.db".
#include "link/testkitStringMgr.h"
#include "link/zentraPrCmdForm.h"
#include "platform/ProgramPaths.h"
#include "simkit/SimKitDevice.h"
#include "support/KitConnection.h"

#include <QtTest>

#include <memory>

namespace {

using Item = SimKitScenario::StringItem;
using Request = QPair<int, int>; // string set, item

// Sets 1 to 9 with a few texts each; set 3 has four, set 8 the ids 5, 9, 12.
SimKitScenario smallScenario()
{
    // The 15 texts here plus one count request for each of the 9 sets make the 24 requests of a
    // complete fill; tests below check both numbers, so a text added here changes them.
    SimKitScenario s;
    s.stringSet(1) = {{0, "Family A"}, {0, "Family B"}};
    s.stringSet(2) = {{0, "Type A"}};
    s.stringSet(3) = {{0, "IEC"}, {0, "UL"}, {0, "ANSI"}, {0, "GB"}};
    s.stringSet(4) = {{0, "50 kA"}};
    s.stringSet(5) = {{0, "LSIG"}};
    s.stringSet(6) = {{0, "Series 4"}};
    s.stringSet(7) = {{0, "None"}};
    s.stringSet(8) = {{5, "Overheated"}, {9, "No trip unit"}, {12, "Breaker jammed"}};
    s.stringSet(9) = {{0, "Standard inverse"}};
    return s;
}

// Spaces only group the digits. The bytes stand in file order, low byte first, so "0100" is the
// 16-bit value 1.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A cache of version 2 in which set 1 holds "AB" and set 8 the text "E\xE9"
// with error id 5; the other sets are empty.
QByteArray smallCache()
{
    // An empty set still takes 22 bytes: a count of 0, then two array descriptors of 10 bytes
    // each, with 1 dimension, 0 elements and lower bound 0.
    const QByteArray empty = hex("0000 0100 00000000 00000000 0100 00000000 00000000");
    QByteArray bytes = hex("0200");
    // This record is 30 bytes long and starts after the 2-byte version, so set 2 begins at offset
    // 32. The offsets patched in cacheIsReadOrRefused_data depend on that.
    bytes += hex("0100 0100 01000000 00000000 0200 4142 0100 01000000 00000000 00000000");
    for (int set = 2; set <= 7; ++set)
        bytes += empty;
    bytes += hex("0100 0100 01000000 00000000 0200 45E9 0100 01000000 00000000 05000000");
    bytes += empty;
    return bytes;
}

// Lists the string requests in the order the kit received them. The cast to qint16 turns the word
// 0xFFFF back into -1, the item number that asks for a set's count. value() yields 0 for a missing
// word, so a short block can't cause a read past its end.
QVector<Request> stringRequests(const SimKitDevice &device)
{
    QVector<Request> requests;
    for (const QVector<quint16> &block : device.commandsReceived()) {
        if (block.value(0) == 266)
            requests.append({qint16(block.value(3)), qint16(block.value(4))});
    }
    return requests;
}

} // namespace

// Each test gets a new in-memory kit and a reset manager, while the temporary folder lasts for the
// whole run. The manager takes over whatever str.db holds when resetForTests is called, so a test
// that wants a cache writes the file first and resets afterwards. m_mgr points to the shared
// instance, is not owned here and stays in use across resets.
class TestTestkitStringMgr : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    std::unique_ptr<KitConnection> m_kit;
    testkitStringMgr *m_mgr = nullptr;

    QString cachePath() const { return m_folder.filePath(QStringLiteral("str.db")); }

    // Usable only between init and cleanup, because m_kit is null outside them.
    SimKitDevice &device() { return m_kit->device(); }
    void useKit(const SimKitScenario &scenario) { device().scenario() = scenario; }

    // A failed check in here leaves only this helper: the test is marked as failed, but its caller
    // runs on.
    void writeCache(const QByteArray &bytes)
    {
        QFile file(cachePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // A file that can't be opened gives an empty array, which differs from smallCache() and so
    // fails the comparisons that expect the old cache.
    QByteArray cacheBytes() const
    {
        QFile file(cachePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs fill until it ends; true when it ended with populated.
    bool fill(void (testkitStringMgr::*start)())
    {
        // The spies and the loop's connections must exist before start is called, because a full
        // database emits populated inside that call.
        QSignalSpy populated(m_mgr, &testkitStringMgr::populated);
        QSignalSpy failed(m_mgr, &testkitStringMgr::handleFailedToComplete);
        QEventLoop loop;
        connect(m_mgr, &testkitStringMgr::populated, &loop, &QEventLoop::quit);
        connect(m_mgr, &testkitStringMgr::handleFailedToComplete, &loop, &QEventLoop::quit);
        // Ends the wait after ten seconds if neither signal comes. Both counts are then 0 and the
        // result is false.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        (m_mgr->*start)();
        // A quit that arrives before exec has no effect, so entering the loop after a signal was
        // already emitted would wait for the whole timeout.
        if (populated.isEmpty() && failed.isEmpty())
            loop.exec();
        disconnect(m_mgr, nullptr, &loop, nullptr);
        // Asks for exactly one populated, so a fill that reports its end twice before the loop
        // returns counts as failed too.
        return populated.count() == 1 && failed.isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // Must come before the first init, since cachePath() expects the manager's str.db in this
        // folder.
        ProgramPaths::setProgramFolder(m_folder.path());
    }

    void cleanupTestCase() { ProgramPaths::setProgramFolder(QString()); }

    void init()
    {
        QFileInfo cache(cachePath());
        // cacheWriteFailureKeepsDatabase leaves a directory named str.db behind, which
        // QFile::remove can't delete.
        if (cache.isDir())
            QVERIFY(QDir(cachePath()).removeRecursively());
        else
            QFile::remove(cachePath());
        m_kit = std::make_unique<KitConnection>(KitConnection::InMemory);
        QVERIFY(m_kit->start());
        useKit(smallScenario());
        // Has to follow the removal of str.db, or the texts cached by the previous test would make
        // the database full again.
        testkitStringMgr::resetForTests();
        m_mgr = testkitStringMgr::instance();
    }

    // Drops the connection before the next init builds one. Without this, make_unique would
    // construct the new connection while the old one still existed.
    void cleanup() { m_kit.reset(); }

    void lookupsWithoutDatabase_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("expected");
        for (int set = 1; set <= 9; ++set) {
            // Set 8 is left out because a failed lookup there answers "Unknown Error"; it has its
            // own row below.
            if (set != 8)
                QTest::addRow("set %d index 0", set) << set << 0 << "Unknown";
        }
        QTest::newRow("set 8 id 5") << 8 << 5 << "Unknown Error";
        QTest::newRow("set 0") << 0 << 0 << "Unknown";
        QTest::newRow("set 10") << 10 << 0 << "Unknown";
    }

    void lookupsWithoutDatabase()
    {
        QFETCH(int, set);
        QFETCH(int, item);
        QFETCH(QString, expected);
        QVERIFY(!m_mgr->isFull());
        QCOMPARE(m_mgr->getDbString(set, item), expected);
        // -1 means that the set has not been read yet, which differs from 0 for a set read and
        // found empty. Numbers outside 1 to 9 give 0 as well.
        QCOMPARE(m_mgr->getNumSubElements(set), set >= 1 && set <= 9 ? -1 : 0);
    }

    void lookupsAfterFill_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first index") << 1 << 0 << "Family A";
        QTest::newRow("last index of set 3") << 3 << 3 << "GB";
        // Set 1 holds the indexes 0 and 1, so 2 is the first one past its end.
        QTest::newRow("index past the count") << 1 << 2 << "Unknown";
        QTest::newRow("negative index") << 2 << -1 << "Unknown";
        QTest::newRow("set 10") << 10 << 0 << "Unknown";
        QTest::newRow("set 8 by id, second text") << 8 << 9 << "No trip unit";
        QTest::newRow("set 8 by id 12") << 8 << 12 << "Breaker jammed";
        QTest::newRow("set 8 id not held") << 8 << 7 << "Unknown Error";
        // Position 1 of set 8 holds the text with id 9, so a lookup by position would return "No
        // trip unit" here.
        QTest::newRow("set 8 position is not an id") << 8 << 1 << "Unknown Error";
    }

    void lookupsAfterFill()
    {
        QFETCH(int, set);
        QFETCH(int, item);
        QFETCH(QString, expected);
        QVERIFY(fill(&testkitStringMgr::startFill));
        QVERIFY(m_mgr->isFull());
        QCOMPARE(m_mgr->getDbString(set, item), expected);
    }

    // One count request per set, then one request per item: by index, and in
    // set 8 by error id. Only the first request reads the semaphore.
    void fillAsksForEachSetAndItem()
    {
        QSignalSpy items(m_mgr, &testkitStringMgr::newItemObtained);
        QVERIFY(fill(&testkitStringMgr::startFill));

        // The order matters as well: a set is finished before the next one starts. The ids 5, 9
        // and 12 must come from the reply to {8, -1}, as no earlier request concerns set 8.
        const QVector<Request> expected = {
            {1, -1}, {1, 0}, {1, 1},
            {2, -1}, {2, 0},
            {3, -1}, {3, 0}, {3, 1}, {3, 2}, {3, 3},
            {4, -1}, {4, 0}, {5, -1}, {5, 0}, {6, -1}, {6, 0}, {7, -1}, {7, 0},
            {8, -1}, {8, 5}, {8, 9}, {8, 12},
            {9, -1}, {9, 0},
        };
        QCOMPARE(stringRequests(device()), expected);
        QCOMPARE(device().transactionCount(SimKitFault::StepSemaphore), 1);

        // Count replies raise no newItemObtained: 24 requests give 15 signals, each with the set
        // number and the text.
        QCOMPARE(items.count(), 15);
        QCOMPARE(items.first(), QVariantList({1, QStringLiteral("Family A")}));
        QCOMPARE(items.last(), QVariantList({9, QStringLiteral("Standard inverse")}));
        for (int i = 1; i < items.count(); ++i)
            QVERIFY(items.at(i - 1).at(0).toInt() <= items.at(i).at(0).toInt());
        QCOMPARE(m_mgr->getNumSubElements(3), 4);
        QCOMPARE(m_mgr->getNumSubElements(8), 3);
    }

    void startFillOnFullDatabaseSendsNothing()
    {
        writeCache(smallCache());
        testkitStringMgr::resetForTests();
        QVERIFY(m_mgr->isFull());

        // Cleared first so that the check below can tell whether startFill installed a handler for
        // a command.
        zentraPrCmdForm::instance()->cmdCompleteHandler = nullptr;
        QSignalSpy populated(m_mgr, &testkitStringMgr::populated);
        m_mgr->startFill();
        // Checked before any event is processed, so populated has to be emitted within startFill
        // itself.
        QCOMPARE(populated.count(), 1);
        QCOMPARE(zentraPrCmdForm::instance()->cmdCompleteHandler, nullptr);
        // Gives a request that was merely queued the chance to reach the kit before the transcript
        // is checked.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        QVERIFY(device().transcript().isEmpty());
    }

    void refillStartsAtSetOneAndRewritesCache()
    {
        writeCache(smallCache());
        testkitStringMgr::resetForTests();
        // The cache has just filled the database, so plain startFill would send nothing here.
        QVERIFY(fill(&testkitStringMgr::startFillAlwaysRefill));
        QCOMPARE(stringRequests(device()).first(), Request(1, -1));
        QCOMPARE(m_mgr->getDbString(1, 0), QStringLiteral("Family A"));

        // Discards the texts held in memory, so the lookups below can succeed only from the
        // rewritten file. The old cache had neither "Family B" nor an id 12.
        testkitStringMgr::resetForTests();
        QVERIFY(m_mgr->isFull());
        QCOMPARE(m_mgr->getDbString(1, 1), QStringLiteral("Family B"));
        QCOMPARE(m_mgr->getDbString(8, 12), QStringLiteral("Breaker jammed"));
    }

    // A link failure stops the fill (set 1's count already known) and keeps
    // the old cache; the next startFill reads everything again from set 1.
    void failedFillKeepsCacheAndRestarts()
    {
        writeCache(smallCache());
        // The fault spares the reply to the count request, so the fill gets as far as the first
        // text of set 1 and fails there.
        device().addFault({SimKitFault::NoReply, 266, SimKitFault::StepVariableReply, SimKitFault::kAlways, 0});
        QSignalSpy failed(m_mgr, &testkitStringMgr::handleFailedToComplete);
        QVERIFY(!fill(&testkitStringMgr::startFillAlwaysRefill));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first(), QVariantList({256, 6}));
        QCOMPARE(stringRequests(device()).last(), Request(1, 0));
        // The 2 comes from the kit, as the cache gave set 1 a count of 1. The old contents are
        // thus gone from memory although the file still has them.
        QCOMPARE(m_mgr->getNumSubElements(1), 2);
        QVERIFY(!m_mgr->isFull());
        QCOMPARE(cacheBytes(), smallCache());

        device().clearFaults();
        // The kit keeps its list of received commands across both fills, so the second one is
        // examined from this position on.
        const qsizetype before = stringRequests(device()).size();
        QVERIFY(fill(&testkitStringMgr::startFill));
        QCOMPARE(stringRequests(device()).mid(before).first(), Request(1, -1));
        // 9 counts and 15 texts: nothing learnt in the failed fill is reused, not even the count
        // of set 1.
        QCOMPARE(stringRequests(device()).size() - before, 24);
        QVERIFY(m_mgr->isFull());
        QCOMPARE(m_mgr->getDbString(1, 0), QStringLiteral("Family A"));
        QVERIFY(cacheBytes() != smallCache());
    }

    void emptyOrNegativeCountSkipsTheSet_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("count 0") << 0;
        QTest::newRow("count -1") << -1;
        // The kit sends this as the word 0x8000, the lowest value of a signed 16-bit count.
        QTest::newRow("count -32768") << -32768;
    }

    void emptyOrNegativeCountSkipsTheSet()
    {
        QFETCH(int, count);
        // Replaces the kit's own answer to command 266; argument 3 is the set. One reply serves
        // for both kinds of request: 1 is the count or the text length, and 0x5800 carries "X" in
        // its high byte.
        device().registerCommand(266, [count](SimKitRequest &request) {
            if (request.arg(3) == 4 || request.arg(3) == 8)
                return SimKitReply{0, {quint16(count)}, -1};
            return SimKitReply{0, {1, 0x5800}, -1}; // count 1, or the text "X"
        });
        QVERIFY(fill(&testkitStringMgr::startFill));

        const QVector<Request> requests = stringRequests(device());
        QVERIFY(requests.contains(Request(4, -1)));
        QVERIFY(requests.contains(Request(8, -1)));
        for (const Request &r : requests)
            QVERIFY((r.first != 4 && r.first != 8) || r.second == -1);
        // A negative count is stored as 0, so the set counts as read and does not stay at -1.
        QCOMPARE(m_mgr->getNumSubElements(4), 0);
        QCOMPARE(m_mgr->getNumSubElements(8), 0);
        QCOMPARE(m_mgr->getDbString(4, 0), QStringLiteral("Unknown"));
        QCOMPARE(m_mgr->getDbString(5, 0), QStringLiteral("X"));
    }

    // Repeated error ids are asked for once per position and the fill moves on.
    void repeatedErrorIdsEndTheSet()
    {
        SimKitScenario scenario = smallScenario();
        // Four positions with two different ids. Looking for the next id by value could circle
        // between 5 and 9, so the exact request list below matters.
        scenario.stringSet(8) = {{5, "Hot"}, {5, "Hot"}, {9, "Cold"}, {5, "Hot"}};
        useKit(scenario);
        QVERIFY(fill(&testkitStringMgr::startFill));

        QVector<Request> set8;
        for (const Request &r : stringRequests(device())) {
            if (r.first == 8)
                set8.append(r);
        }
        QCOMPARE(set8, QVector<Request>({{8, -1}, {8, 5}, {8, 5}, {8, 9}, {8, 5}}));
        QCOMPARE(m_mgr->getNumSubElements(8), 4);
        QCOMPARE(m_mgr->getDbString(8, 5), QStringLiteral("Hot"));
        QCOMPARE(m_mgr->getDbString(8, 9), QStringLiteral("Cold"));
    }

    void textWithLineBreakIsJoined()
    {
        SimKitScenario scenario = smallScenario();
        // Both characters are dropped and no space takes their place.
        scenario.stringSet(2) = {{0, "Type\r\nB"}};
        useKit(scenario);
        QVERIFY(fill(&testkitStringMgr::startFill));
        QCOMPARE(m_mgr->getDbString(2, 0), QStringLiteral("TypeB"));
    }

    // Version 2, then per set: count, the text array (1 dimension, count
    // elements, lower bound 0, each text as a 16-bit length and its
    // Windows-1252 bytes), the id array (same descriptor, 32-bit ids).
    void cacheLayoutIsByteExact()
    {
        // The sets not filled here stay empty, which gives the 22-byte records of smallCache().
        SimKitScenario scenario;
        scenario.stringSet(1) = {{0, "AB"}};
        scenario.stringSet(8) = {{5, QStringLiteral("E\u00E9")}};
        useKit(scenario);
        QVERIFY(fill(&testkitStringMgr::startFill));
        // Compared as hex text so that a mismatch shows the differing bytes in readable form.
        QCOMPARE(cacheBytes().toHex(' '), smallCache().toHex(' '));
    }

    void cacheWriteFailureKeepsDatabase()
    {
        // A directory in the place of str.db makes it impossible to write a file of that name, yet
        // the fill must still end with populated.
        QVERIFY(QDir(m_folder.path()).mkdir(QStringLiteral("str.db")));
        QVERIFY(fill(&testkitStringMgr::startFill));
        QVERIFY(m_mgr->isFull());
        QCOMPARE(m_mgr->getDbString(3, 1), QStringLiteral("UL"));
        QVERIFY(QFileInfo(cachePath()).isDir());
        // No temporary file may remain in the folder after the failed write. The directory itself
        // is not listed, because the filter asks for files only.
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files), QStringList());
    }

    void cacheIsReadOrRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        const QByteArray good = smallCache();
        // Overwrites as many bytes as the replacement has, so the file length stays the same and
        // just the patched field is wrong.
        auto patched = [&good](int offset, const char *replacement) {
            QByteArray b = good;
            const QByteArray r = hex(replacement);
            return b.replace(offset, r.size(), r);
        };
        // Offsets in smallCache: set 1 record at 2 (count 2, dims 4, elements
        // 6, lower bound 10, text length 14, text 16, id dims 18, id elements
        // 20, id lower bound 24, id 28); set 2 at 32.
        QTest::newRow("valid") << good << true;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("version only") << good.left(2) << false;
        QTest::newRow("version 1") << patched(0, "0100") << false;
        QTest::newRow("version 2 big-endian") << patched(0, "0002") << false;
        QTest::newRow("truncated in the last record") << good.chopped(1) << false;
        // 17 bytes end between the two characters of "AB", whose text starts at offset 16.
        QTest::newRow("truncated inside a text") << good.left(17) << false;
        QTest::newRow("trailing byte") << good + hex("00") << false;
        QTest::newRow("negative count") << patched(2, "FFFF") << false;
        // Count and element count are both 32767 and agree with each other, so the refusal has to
        // come from the data running out.
        QTest::newRow("huge count") << patched(2, "FF7F 0100 FF7F0000") << false;
        QTest::newRow("element count differs") << patched(6, "02000000") << false;
        QTest::newRow("two dimensions") << patched(4, "0200") << false;
        QTest::newRow("lower bound 1") << patched(10, "01000000") << false;
        QTest::newRow("text longer than the file") << patched(14, "FFFF") << false;
        // With length 1 the text ends after "A". The next 16-bit field then starts at the "B" and
        // reads 0x0142, or 322 dimensions in place of 1.
        QTest::newRow("text length one short") << patched(14, "0100") << false;
        QTest::newRow("id count differs") << patched(20, "00000000") << false;
        // The count of 0 does not excuse the descriptor: its element count of 5 must still match.
        QTest::newRow("empty set with elements") << patched(32, "0000 0100 05000000") << false;
    }

    // A cache is taken whole or not at all: a refused one leaves every set
    // unread, so the start-up road fills the database again.
    void cacheIsReadOrRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        writeCache(bytes);
        testkitStringMgr::resetForTests();

        QCOMPARE(m_mgr->isFull(), accepted);
        QCOMPARE(m_mgr->getDbString(1, 0), accepted ? QStringLiteral("AB") : QStringLiteral("Unknown"));
        QCOMPARE(m_mgr->getDbString(8, 5),
                 accepted ? QStringLiteral("E\u00E9") : QStringLiteral("Unknown Error"));
        QCOMPARE(m_mgr->getNumSubElements(1), accepted ? 1 : -1);
        // Set 2 is empty in the cache, so 0 shows that it was read and -1 that the refused file
        // left it unread.
        QCOMPARE(m_mgr->getNumSubElements(2), accepted ? 0 : -1);
    }
};

// Supplies a QCoreApplication, which the event loops need, without requiring a display.
QTEST_GUILESS_MAIN(TestTestkitStringMgr)
#include "tst_testkitstringmgr.moc"
