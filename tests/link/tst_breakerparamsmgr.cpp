// The breaker parameter service against a scripted kit over the real command
// link (zero delays): its command blocks, the parameter read and the walk
// through the valid-option lists, and replies that name more than they hold.
#include "link/BreakerParamsMgr.h"
#include "link/zentraPrCmdForm.h"
#include "records/breaker.h"
#include "support/EventLoopWait.h"
#include "support/KitReplyScript.h"
#include "support/SignalLog.h"

#include <QtTest>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

using Registers = QVector<quint16>;

// Splits the IEEE single into two registers, high word first: 10.0f is 0x41200000 and becomes
// {0x4120, 0}, -1.0f becomes {0xBF80, 0}. memcpy reads the bits without breaking the aliasing
// rules.
Registers floatRegs(float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, 4);
    return {quint16(bits >> 16), quint16(bits & 0xFFFF)};
}

// A kit whose option lists are generated from the slot (and sub-list):
// slot s offers counts[s] values; byte values 10*s + i, floats s + i/10
// (sub-list k adds 100*k).
struct OptionKit
{
    // Announced count per slot; a slot with no entry here announces 2 values.
    QHash<int, int> counts;
    // Zero makes the kit report that no trip unit is connected.
    quint16 hardware = 1;
    // High word first: these two registers stand for the mask 0x8000FFFF.
    Registers mask{0x8000, 0xFFFF};
    Registers breakerRegs = Registers(43, 0);

    // Byte slots take one register per value, header slots one per range, and the remaining slots
    // two per value, since those are floats.
    static bool isByteSlot(int s) { return s <= 5 || s == 11; }
    static bool isHeader(int s) { return s == 8 || s == 15 || s == 17; }

    // Builds the whole reply to one command block. A 300 reply is result code, data version, 43
    // breaker registers, hardware flag and two mask words; a 301 reply is a count followed by its
    // values; any other command gets a single 0.
    Registers reply(const Registers &block) const
    {
        if (block[0] == 300)
            return Registers{0, 3} + breakerRegs + Registers{hardware} + mask;
        if (block[0] != 301)
            return {0};
        // Register 3 of a 301 block is the slot. Only requests for a sub-list carry a fifth
        // register, so its absence counts as sub-list 0.
        const int slot = block[3];
        const int subList = block.size() > 4 ? block[4] : 0;
        const int n = counts.value(slot, 2);
        // A negative count goes out as its 16-bit pattern, -2 as 0xFFFE, and the loop below then
        // adds no values.
        Registers r{quint16(n)};
        for (int i = 0; i < n; ++i) {
            // Slot 11 with i = 1 sends 0xAB6F, of which only 0x6F = 111 is the value. A service
            // that kept the high byte would fail the byte comparisons.
            if (isByteSlot(slot))
                r += quint16(0xAB00 | (10 * slot + i)); // the high byte is not part of the value
            else if (isHeader(slot))
                r += quint16(i);
            else
                r += floatRegs(slot + 100 * subList + i / 10.0f);
        }
        return r;
    }
};

// Slot, and for sub-list slots the sub-list, of each 301 request sent.
QStringList walkOf(const QVector<Registers> &blocks)
{
    QStringList walk;
    for (const Registers &b : blocks) {
        // The 300 read opens every parameter update and belongs to no slot, so it is left out of
        // the walk.
        if (b[0] != 301)
            continue;
        walk.append(b.size() > 4 ? QStringLiteral("%1/%2").arg(b[3]).arg(b[4]) : QString::number(b[3]));
    }
    return walk;
}

} // namespace

// Lets the data tables carry register blocks through QVariant in addColumn and QFETCH. The macro
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Registers)

class TestBreakerParamsMgr : public QObject
{
    Q_OBJECT

private:
    ScriptedRegisterBus *bus = nullptr;
    KitReplyScript *kit = nullptr;
    BreakerParamsMgr *service = nullptr;
    // The reply function reads this on every command, so a test can change the kit's answers
    // between two reads without installing a new function.
    OptionKit options;
    std::unique_ptr<SignalLog> log;

    // n is the total number of events since init(), not the number still to come. The extra event
    // loop passes give a surplus signal time to arrive, so that the exact comparison catches it.
    void waitForEvents(int n)
    {
        QVERIFY(log->waitForCount(n));
        EventLoopWait::passes();
        QCOMPARE(log->events.size(), n);
    }

private slots:
    // The override is static and holds for the whole run, so it is set once here and taken back in
    // cleanupTestCase.
    void initTestCase() { zentraPrCmdForm::setDelayOverrideForTests(0); }
    void cleanupTestCase() { zentraPrCmdForm::setDelayOverrideForTests(std::nullopt); }

    void init()
    {
        // The bus comes first because the kit script is built on it, and the log comes last
        // because it listens to the service.
        bus = new ScriptedRegisterBus;
        kit = new KitReplyScript(*bus);
        options = OptionKit{};
        kit->setReplyFunction([this](const Registers &block) { return options.reply(block); });
        service = new BreakerParamsMgr;
        log = std::make_unique<SignalLog>(service);
    }

    void cleanup()
    {
        // Takes things down in dependency order: the log before the service it listens to, the
        // link unloaded while the bus still exists, and the kit script before the bus it refers
        // to.
        log.reset();
        delete service;
        zentraPrCmdForm::instance()->unload();
        delete kit;
        delete bus;
    }

    void commandBlocks_data()
    {
        // Selects the service method through the switch in commandBlocks().
        QTest::addColumn<int>("call");
        QTest::addColumn<Registers>("block");
        // In these blocks the second register is the block length less one: 2 for three registers
        // here, 46 for the 47 registers of the 300 read.
        QTest::newRow("298 start scanner") << 0 << Registers{298, 2, 1};
        QTest::newRow("311 clear scan error 0x8001") << 1 << Registers{311, 3, 1, 0x8001};
        QTest::newRow("300 read: version 3 then the breaker")
            << 2 << Registers{300, 46, 1, 3, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0,
                              0xBF80, 0, 0xBF80, 0, 0x4120, 0, 0xBF80, 0, 0xFFFF, 0x00FF,
                              0xBF80, 0, 0xBF80, 0, 0xBF80, 0, 0xBF80, 0, 0xBF80, 0, 0xFFFF, 0,
                              0xBF80, 0, 0xFFFF, 0, 0xBF80, 0, 0xBF80, 0, 0, 0, 0, 0};
    }

    void commandBlocks()
    {
        QFETCH(int, call);
        QFETCH(Registers, block);
        // Gives the 300 block a value to recognise: 10.0f shows up as the pair 0x4120, 0 among the
        // -1.0f pairs 0xBF80, 0. The other two commands do not carry the breaker.
        service->breaker().setInVal(10.0f);
        switch (call) {
        case 0: service->startScanningBreaker(); break;
        case 1: service->clearBreakerParamScanError(qint16(0x8001)); break;
        case 2: service->updateBreakerParameters(0); break;
        }
        waitForEvents(1);
        // Comparing the whole list also proves that no second command followed; qualifier 0 in the
        // 300 case asks for no option walk.
        QCOMPARE(kit->blocks, QVector<Registers>{block});
        QCOMPARE(bus->countOf(0), 1);
    }

    void scannerStopOnlyAfterAStart()
    {
        // With no start before it, the stop has nothing to tell the kit: it emits its signal
        // before returning and puts no traffic on the bus.
        service->stopScanningBreaker();
        QCOMPARE(log->events, QStringList{"scannerStopped"}); // inside the call
        QCoreApplication::processEvents();
        QVERIFY(kit->blocks.isEmpty());
        QVERIFY(bus->transactions.isEmpty());

        service->startScanningBreaker();
        // Two events, as the stop before the start has already logged one.
        waitForEvents(2);
        service->stopScanningBreaker();
        waitForEvents(3);
        // A repeated stop still sends 299, so once a start has gone out a stop is no longer
        // answered locally.
        service->stopScanningBreaker();
        waitForEvents(4);
        QCOMPARE(log->events, (QStringList{"scannerStopped", "scannerStarted(1)", "scannerStopped", "scannerStopped"}));
        QCOMPARE(kit->commandIds(), (QVector<int>{298, 299, 299}));
        QCOMPARE(kit->blocks[1], (Registers{299, 2, 1}));
    }

    void parameterReadReplies_data()
    {
        // The first two registers of the 300 reply, result code and data version, which decide
        // whether the rest is used.
        QTest::addColumn<Registers>("head");
        QTest::addColumn<quint16>("hardware");
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("recordRefilled");
        QTest::newRow("kit error 5, wins over the version") << Registers{5, 1} << quint16(1) << "errorAtTestkit(5)" << false;
        QTest::newRow("wrong version 1") << Registers{0, 1} << quint16(1) << "wrongDataVersionFromTestkit(1)" << false;
        QTest::newRow("no trip unit: record refilled all the same")
            << Registers{0, 3} << quint16(0) << "noHardwareConnected" << true;
        QTest::newRow("connected: the walk follows") << Registers{0, 3} << quint16(1) << "dataObtained(1)" << true;
    }

    void parameterReadReplies()
    {
        QFETCH(Registers, head);
        QFETCH(quint16, hardware);
        QFETCH(QString, event);
        QFETCH(bool, recordRefilled);
        ::breaker &record = service->breaker();
        Registers breakerRegs(43, 0);
        breakerRegs[0] = 0x0102; // standard 1, family 2
        kit->setReplyFunction([&](const Registers &block) {
            return block[0] == 300 ? head + breakerRegs + Registers{hardware, 0x8000, 0xFFFF} : options.reply(block);
        });

        // Qualifier 1 asks for slots 0 to 6 after the parameters, which gives 1 + 7 = 8 commands
        // when a trip unit is connected and only the 300 otherwise.
        service->updateBreakerParameters(1);
        waitForEvents(1);
        QCOMPARE(log->events, QStringList{event});
        const bool connected = event == "dataObtained(1)";
        QCOMPARE(kit->commandIds().first(), 300);
        QCOMPARE(kit->commandIds().size(), connected ? 8 : 1);
        // 255 is the family of a record that has not been filled; a kit error or a wrong version
        // must leave it so.
        QCOMPARE(int(record.breakerFamily()), recordRefilled ? 2 : 255);
        // The record is refilled in place, so a reference taken before the read stays valid and
        // sees the new values.
        QCOMPARE(&service->breaker(), &record);
        QCOMPARE(service->isHardwareConnected(), connected);
    }

    void fixedMaskTakesBothWordsUnsigned()
    {
        service->updateBreakerParameters(0);
        waitForEvents(1);
        QCOMPARE(log->events, QStringList{"dataObtained(0)"});
        // A low word of 0xFFFF widened as a signed number would be -1 and turn the combined mask
        // into 0xFFFFFFFF. The set top bit makes the signed result negative, as the next check
        // expects.
        QCOMPARE(quint32(service->fixedMask()), 0x8000FFFFu);
        QVERIFY(service->fixedMask() < 0);
        QVERIFY(service->isHardwareConnected());
    }

    // A read that finds no trip unit still carries mask registers; they are
    // not the kit's mask and must not replace the one last read.
    void noTripUnitKeepsTheLastFixedMask()
    {
        service->updateBreakerParameters(0);
        waitForEvents(1);
        QCOMPARE(quint32(service->fixedMask()), 0x8000FFFFu);

        // A different mask from the first read, so that taking it over by mistake would show.
        options.hardware = 0;
        options.mask = Registers{0x0001, 0x0002};
        service->updateBreakerParameters(0);
        waitForEvents(2);
        QCOMPARE(log->events.last(), "noHardwareConnected");
        QVERIFY(!service->isHardwareConnected());
        QCOMPARE(quint32(service->fixedMask()), 0x8000FFFFu);
    }

    void walkOrder_data()
    {
        QTest::addColumn<int>("qualifier");
        QTest::addColumn<QStringList>("walk");
        const QStringList system{"0", "1", "2", "3", "4", "5", "6"};
        // Slots 9, 16 and 18 are asked for once per range announced by the header slot just before
        // them, hence 9/0 to 9/2 for a count of 3.
        const QStringList protection{"7", "8", "9/0", "9/1", "9/2", "10", "11", "12", "13", "14",
                                     "15", "16/0", "16/1", "17", "18/0", "19"};
        QTest::newRow("0: the parameters only") << 0 << QStringList{};
        QTest::newRow("1: slots 0 to 6") << 1 << system;
        QTest::newRow("2: slots 7 to 19, one request per sub-list") << 2 << protection;
        QTest::newRow("3: every slot") << 3 << system + protection;
        QTest::newRow("-1: every slot") << -1 << system + protection;
    }

    // Header counts 3 (Ir), 2 (Ii) and 1 (Ig).
    void walkOrder()
    {
        QFETCH(int, qualifier);
        QFETCH(QStringList, walk);
        options.counts = {{8, 3}, {15, 2}, {17, 1}};
        service->updateBreakerParameters(qualifier);
        waitForEvents(1);
        QCOMPARE(log->events, QStringList{QStringLiteral("dataObtained(%1)").arg(qualifier)});
        // walkOf() drops the 300 command, so its place at the front is checked separately.
        QCOMPARE(kit->commandIds().first(), 300);
        QCOMPARE(walkOf(kit->blocks), walk);
    }

    void systemOptions()
    {
        options.counts = {{0, 3}, {6, 2}};
        service->updateBreakerParameters(1);
        waitForEvents(1);
        // The kind byte never reaches the kit, and the sent blocks are 4 long.
        QCOMPARE(kit->blocks[1], (Registers{301, 3, 1, 0}));
        QCOMPARE(service->validByteOptions(0), (QVector<quint8>{0, 1, 2}));
        QCOMPARE(service->numValidOptions(0), 3);
        QCOMPARE(service->validFloatOptions(6), (QVector<float>{6.0f, 6.1f}));
        // Asking for a slot's values as the wrong kind gives an empty list, not converted numbers.
        QVERIFY(service->validFloatOptions(0).isEmpty());
        // Slot 7 lies outside the walk of qualifier 1 and so was never filled.
        QVERIFY(service->validByteOptions(7).isEmpty());
        // The link read one register per byte value, two per float.
        QCOMPARE(kit->replyReadCounts.mid(1, 4), (QVector<int>{1, 4, 1, 3}));
        // Entry 0 is the 300 read and each option request makes two reads, so slot 6 starts at 1 +
        // 2 * 6 = 13: first the count alone, then 1 + 2 * 2 = 5 registers for the count and two
        // floats.
        QCOMPARE(kit->replyReadCounts.mid(13), (QVector<int>{1, 5}));
    }

    void protectionOptionsWithSubLists()
    {
        options.counts = {{8, 3}, {15, 2}, {17, 1}, {10, 0}};
        service->updateBreakerParameters(2);
        waitForEvents(1);
        QCOMPARE(kit->blocks[4], (Registers{301, 3, 1, 9, 1})); // five registers, register 1 still 3
        // The lists are asked for by the header's slot, 8, though their values came from the
        // requests for slot 9. Sub-list 2 starts at 9 + 100 * 2 = 209.
        const QVector<QVector<float>> ir = service->validListOptions(8);
        QCOMPARE(ir.size(), 3);
        QCOMPARE(ir[0], (QVector<float>{9.0f, 9.1f}));
        QCOMPARE(ir[2], (QVector<float>{209.0f, 209.1f}));
        // The plain float list of a sub-list slot holds the sub-list read last.
        QCOMPARE(service->validFloatOptions(9), ir[2]);
        QCOMPARE(service->validListOptions(17).size(), 1);
        QCOMPARE(service->numValidOptions(10), 0);
        QVERIFY(service->validFloatOptions(10).isEmpty());
        QCOMPARE(service->validByteOptions(11), (QVector<quint8>{110, 111}));
    }

    // A header that announces no ranges leaves no sub-list index to ask for;
    // leftovers of an earlier walk must not be stored outside the header.
    void headerWithoutRangesSkipsItsSubList()
    {
        // This first walk fills three lists under slot 8, the leftovers that the second walk has
        // to clear.
        options.counts = {{8, 3}, {15, 0}, {17, -2}};
        service->updateBreakerParameters(2);
        waitForEvents(1);
        options.counts = {{8, 0}, {15, 0}, {17, -2}};
        // Drops the first walk's requests so that walkOf() below sees only the second.
        kit->blocks.clear();
        service->updateBreakerParameters(2);
        waitForEvents(2);
        QCOMPARE(log->events.last(), "dataObtained(2)");
        QCOMPARE(walkOf(kit->blocks), (QStringList{"7", "8", "10", "11", "12", "13", "14", "15", "17", "19"}));
        // Slot 17 is left out because its count is not 0.
        for (int slot : {8, 9, 15, 16, 18}) {
            QVERIFY2(service->validListOptions(slot).isEmpty(), qPrintable(QString::number(slot)));
            QVERIFY(service->validFloatOptions(slot).isEmpty());
            QCOMPARE(service->numValidOptions(slot), 0);
        }
        QCOMPARE(service->numValidOptions(17), -2); // as received
    }

    // The count of a valid-options reply is taken only with the values the
    // link actually read behind it.
    void optionCountBeyondTheValuesRead()
    {
        options.counts = {{0, 3}};
        // Answers the bus steps by hand, because the count has to differ between the two reads of
        // the same reply. It records the command blocks itself, as step 5 needs the last one to
        // choose its answer.
        bus->setResponder([this](const RegisterTransaction &t) {
            ScriptedRegisterBus::Answer a;
            const int step = ScriptedRegisterBus::stepOf(t);
            if (step == 2)
                kit->blocks.append(t.values);
            if (step == 4)
                a.values = {1, 0};
            if (step == 5) {
                a.values = options.reply(kit->blocks.last()).mid(0, t.count);
                // The first read, one register long, still gives the true count 3, so the link
                // goes on to read 1 + 3 = 4 registers. Only that longer read claims 40 values.
                if (kit->blocks.last()[0] == 301 && kit->blocks.last()[3] == 0 && t.count > 1)
                    a.values[0] = 40; // the variable read announces more than it carries
            }
            return a;
        });
        service->updateBreakerParameters(1);
        waitForEvents(1);
        QCOMPARE(log->events, QStringList{"dataObtained(1)"});
        // The reply is dropped whole instead of being cut to the three values that did arrive, and
        // the walk carries on with slot 1.
        QCOMPARE(service->numValidOptions(0), 0);
        QVERIFY(service->validByteOptions(0).isEmpty());
        QCOMPARE(service->validByteOptions(1), (QVector<quint8>{10, 11}));
    }

    void linkFailureAbandonsTheWalk()
    {
        options.counts = {{0, 1}, {1, 1}, {2, 1}};
        service->updateBreakerParameters(1);
        waitForEvents(1);
        // New counts for the second walk, so that each slot's count tells which walk it was filled
        // by.
        options.counts = {{0, 2}, {1, 2}, {2, 2}};
        kit->blocks.clear();
        kit->failStep(5, 2, 3); // the third command of this walk: slot 1
        service->updateBreakerParameters(1);
        waitForEvents(2);
        // The failure is the only event of the second walk; no dataObtained follows it.
        QCOMPARE(log->events.last(), "handleFailedToComplete(2,5)");
        QCOMPARE(service->numValidOptions(0), 2); // answered: new values
        QCOMPARE(service->numValidOptions(2), 1); // not reached: old values
    }

    void indexOutsideTheSlotsThrows()
    {
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, service->validFloatOptions(20));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, service->validByteOptions(-1));
        // The smallest int is written this way because 2147483648 does not fit an int literal.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, service->validListOptions(-2147483647 - 1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, service->numValidOptions(20));
    }

    void requestCodes_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("code");
        // The low byte is the slot and the high byte the kind of its values: 1 for bytes, 2 for
        // floats, 0 for a header. Slot 11 is therefore 0x10B and slot 15 is 0x00F.
        const int codes[20] = {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x206, 0x207, 0x008, 0x209,
                               0x20A, 0x10B, 0x20C, 0x20D, 0x20E, 0x00F, 0x210, 0x011, 0x212, 0x213};
        for (int slot = 0; slot < 20; ++slot)
            QTest::addRow("slot %d", slot) << slot << codes[slot];
    }

    void requestCodes()
    {
        QFETCH(int, slot);
        QFETCH(int, code);
        QCOMPARE(BreakerParamsMgr::requestCode(slot), code);
    }
};

// Runs on a QCoreApplication, which supplies the event loop the waits need without requiring a
// display.
QTEST_GUILESS_MAIN(TestBreakerParamsMgr)
#include "tst_breakerparamsmgr.moc"
