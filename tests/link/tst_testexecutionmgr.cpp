// The test execution service against a scripted kit over the real command
// link (zero delays): the command blocks it writes, how it reads each reply,
// the status double read and the trip-band arrays.
#include "bus/motorolaConvert.h"
#include "link/TestExecutionMgr.h"
#include "link/zentraPrCmdForm.h"
#include "platform/AnsiCodec.h"
#include "records/breaker.h"
#include "records/tripBandLogger.h"
#include "support/EventLoopWait.h"
#include "support/KitReplyScript.h"
#include "support/SignalLog.h"

#include <QtTest>

namespace {

using Registers = QVector<quint16>;

// An all-unknown breaker with Ir and Io at 1.0, as the trip-band run sends
// it, laid out register by register by hand.
const Registers kRoadBreaker = {
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,         // codes 255
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, // empty serial number
    0xBF80, 0x0000, 0xBF80, 0x0000,         // hw, fw versions
    0xBF80, 0x0000, 0x3F80, 0x0000,         // In, Io = 1.0
    0xFFFF, 0x00FF,                         // Ir range index, Idmtl
    0x3F80, 0x0000,                         // Ir = 1.0
    0xBF80, 0x0000, 0xBF80, 0x0000, 0xBF80, 0x0000, 0xBF80, 0x0000, // tr, Im, Isd, tsd
    0xFFFF, 0x0000,                         // Ii range index, unused
    0xBF80, 0x0000,                         // Ii
    0xFFFF, 0x0000,                         // Ig range index, unused
    0xBF80, 0x0000, 0xBF80, 0x0000,         // Ig, tg
    0x0000, 0x0000, 0x0000, 0x0000,         // masks
};

// The order matters: ZentraCommandOf() uses these values as indexes into its table of command
// numbers, so StartAuto (0) gives 305 and AutoConfig (6) gives 308. A new operation needs an entry
// at the same place there, and a case in run().
enum Op { StartAuto, StartManual, StopAuto, StopManual, AutoStatus, ManualStatus, AutoConfig, TripBand, ClearError };

// Splits a float into two registers, high word first: 1.0f has the bits 0x3F800000 and becomes
// 0x3F80, 0x0000.
Registers floatRegs(float v)
{
    quint32 bits;
    // Copies the bit pattern; assigning v to an integer would convert the number instead.
    std::memcpy(&bits, &v, 4);
    return {quint16(bits >> 16), quint16(bits & 0xFFFF)};
}

// A trip-band reply: count, then per point tdMin, tdMax, Ie.
Registers tripBandReply(const QVector<std::array<float, 3>> &points, int count = -1)
{
    // A negative count means the true number of points. Any other value is sent as it stands, so a
    // test can make the count disagree with the data.
    Registers r{quint16(count < 0 ? points.size() : count)};
    // The points are held as Ie, tdMin, tdMax but go out with Ie last, hence the order 1, 2, 0.
    // Each point takes six registers, so five points and the count make 31.
    for (const auto &p : points)
        r += floatRegs(p[1]) + floatRegs(p[2]) + floatRegs(p[0]);
    return r;
}

} // namespace

// The data tables have columns of these types, and QTest passes them through Qt's meta-type
// system. The macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Registers)
Q_DECLARE_METATYPE(QVector<Registers>)

class TestTestExecutionMgr : public QObject
{
    Q_OBJECT

private:
    // One service object is shared by all tests. The pointer is fetched once and kept, so the
    // tests count on resetForTests() clearing the state without replacing the object.
    TestExecutionMgr *service = TestExecutionMgr::instance();
    ScriptedRegisterBus *bus = nullptr;
    KitReplyScript *kit = nullptr;
    // Receiver for the connections a test makes. Deleting it in cleanup() cuts them, so a lambda
    // that captured a test's local variables cannot run in a later test.
    QObject *context = nullptr;
    SignalLog *events = nullptr;
    // Set up once in initTestCase() and not reset between tests. Its register form must stay equal
    // to kRoadBreaker, which the expected command blocks contain.
    breaker roadBreaker;
    TripTestConfig config;

    // Makes one public call per operation with fixed arguments. The expected blocks in
    // commandBlocks_data() spell out the same values in registers, so the two have to change
    // together.
    void run(Op op)
    {
        switch (op) {
        case StartAuto: service->startAutomaticTripTest(roadBreaker, 0x8000, config); break;
        case StartManual: service->startManualTripTest(roadBreaker, 0x4000, 1200.0f); break;
        case StopAuto: service->stopAutomaticTripTest(); break;
        case StopManual: service->stopManualTripTest(); break;
        case AutoStatus: service->getAutomaticTripTestStatus(); break;
        case ManualStatus: service->getManualTripTestStatus(); break;
        case AutoConfig: service->getAutomaticTripTestConfiguration(roadBreaker); break;
        // Asks for five points. Replies to this operation count as complete only with a count of
        // 5, which the tests with 4 or 6 rely on.
        case TripBand: service->getTripBandDataPoints(roadBreaker, 5, 3.0f, 0.2f, 0xE000); break;
        case ClearError: service->clearTestError(-2); break;
        }
    }

    // Runs one operation and waits for the one event that ends it.
    void runToEvent(Op op)
    {
        // Counting from the present number of events lets a test call this several times. It is
        // read before the call, so an event raised at once would be counted as well.
        const qsizetype before = events->events.size();
        run(op);
        QVERIFY(events->waitForCount(before + 1));
        // Nothing else follows (the double read sends, but raises nothing).
        EventLoopWait::passes();
        // After the extra event loop passes, a second event from the same operation would show up
        // here as a count too high.
        QCOMPARE(events->events.size(), before + 1);
    }

private slots:
    void initTestCase()
    {
        // The link is the real one; with its delays at zero a whole command takes only passes of
        // the event loop.
        zentraPrCmdForm::setDelayOverrideForTests(0);
        // Ir and Io are the two values that differ from an unknown breaker; each appears in
        // kRoadBreaker as 0x3F80, 0x0000.
        roadBreaker.setIrVal(1.0f);
        roadBreaker.setIoVal(1.0f);
        // In registers these three are 0x447A 0x0000, 0x3F00 0x0000 and 0x4000 0x0000, the tail of
        // the expected 305 block.
        config.setIrms(1000.0f);
        config.setTdMin(0.5f);
        config.setTdMax(2.0f);
    }
    // The override is static state of the link, so it is taken off again once the last test is
    // done.
    void cleanupTestCase() { zentraPrCmdForm::setDelayOverrideForTests(std::nullopt); }

    // QTest calls this before each test and each data row, so no row sees the replies, blocks or
    // events of another.
    void init()
    {
        bus = new ScriptedRegisterBus;
        kit = new KitReplyScript(*bus);
        context = new QObject;
        events = new SignalLog(service, context);
        // The service outlives the tests; without the reset, records and arrays filled by one test
        // would still be there in the next.
        TestExecutionMgr::resetForTests();
    }

    void cleanup()
    {
        // The link is unloaded first, while the scripted bus it talks to still exists. The reply
        // script was built on the bus, so it is deleted before the bus.
        zentraPrCmdForm::instance()->unload();
        delete context;
        delete kit;
        delete bus;
    }

    void arraysAreEmptyBeforeAnyReply()
    {
        // This holds in whatever order the tests run, because init() has just reset the service.
        QVERIFY(service->ieVals().isEmpty());
        QVERIFY(service->tdMinVals().isEmpty());
        QVERIFY(service->tdMaxVals().isEmpty());
        // A new, empty result record, the one later replies fill in place.
        const TripTestData &first = service->automaticTripTestDataObject(0);
        QCOMPARE(first.tdActual(), 0.0f);
        QCOMPARE(int(first.errorCode()), 0);
        QCOMPARE(int(first.status()), 0);
    }

    // A block is the command number, a length, a 1 and then the arguments. The length counts
    // itself and what follows, but not the command number: 306 has three registers and length 2;
    // 305 has 4 + 43 breaker registers + 7 = 54 and length 53.
    void commandBlocks_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<Registers>("block");
        QTest::newRow("305 start automatic: breaker, band, configuration")
            << int(StartAuto)
            << Registers{305, 53, 1, 3} + kRoadBreaker + Registers{0x8000, 0x447A, 0x0000, 0x3F00, 0x0000, 0x4000, 0x0000};
        // The current 1200.0 is 0x44960000 as a float.
        QTest::newRow("302 start manual: breaker, band, current")
            << int(StartManual) << Registers{302, 49, 1, 3} + kRoadBreaker + Registers{0x4000, 0x4496, 0x0000};
        QTest::newRow("306 stop automatic") << int(StopAuto) << Registers{306, 2, 1};
        QTest::newRow("303 stop manual") << int(StopManual) << Registers{303, 2, 1};
        QTest::newRow("307 automatic status") << int(AutoStatus) << Registers{307, 2, 1};
        QTest::newRow("304 manual status") << int(ManualStatus) << Registers{304, 2, 1};
        QTest::newRow("308 automatic configuration") << int(AutoConfig) << Registers{308, 46, 1, 3} + kRoadBreaker;
        // After the four leading registers and the 43 of the breaker come the band mask at index
        // 47, the count at 48, the start at 49 and 50, and the step at 51 and 52. The step 0.2 has
        // a low word other than zero, so a lost or swapped word would show.
        QTest::newRow("309 trip band: 5 points from 3.0 by 0.2, overload")
            << int(TripBand)
            << Registers{309, 52, 1, 3} + kRoadBreaker + Registers{0xE000, 5, 0x4040, 0x0000, 0x3E4C, 0xCCCD};
        // The error code goes out as 16-bit two's complement: 65536 - 2 = 0xFFFE.
        QTest::newRow("314 clear test error -2") << int(ClearError) << Registers{314, 3, 1, 0xFFFE};
    }

    void commandBlocks()
    {
        QFETCH(int, op);
        QFETCH(Registers, block);
        // No reply is set here, and it does not matter which event ends the call; only what was
        // written counts.
        runToEvent(Op(op));
        QCOMPARE(kit->blocks.size(), 1);
        QCOMPARE(kit->blocks.first(), block);
        QCOMPARE(bus->countOf(0), 1); // every public call reads the semaphore first
    }

    // Replies to 307, 304 and 308 start with the kit's error code and a data version, followed by
    // the done flag or, for 308, the band mask. The error is looked at before the version, and the
    // only version accepted is 1.
    void replies_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<Registers>("reply");
        QTest::addColumn<QString>("event");
        QTest::newRow("305 start status handed on unexamined")
            << int(StartAuto) << Registers{7} << "automaticTestStartRequestIssued(7)";
        QTest::newRow("302 start accepted") << int(StartManual) << Registers{0} << "manualTestStartRequestIssued(0)";
        // The 9 is there to show that stop and clear commands do not turn a nonzero reply into an
        // error.
        QTest::newRow("306 reply not read") << int(StopAuto) << Registers{9} << "automaticTestStopRequestIssued";
        QTest::newRow("303 reply not read") << int(StopManual) << Registers{9} << "manualTestStopRequestIssued";
        QTest::newRow("314 reply not read") << int(ClearError) << Registers{9} << "clearTestErrorCalled";
        QTest::newRow("307 kit error wins over a wrong version")
            << int(AutoStatus) << Registers{12, 3, 1} << "errorAtTestkit(12)";
        QTest::newRow("304 kit error wins over a wrong version")
            << int(ManualStatus) << Registers{12, 0, 1} << "errorAtTestkit(12)";
        // The error register is read as signed, so 0xFFFF is reported as -1.
        QTest::newRow("308 kit error") << int(AutoConfig) << Registers{0xFFFF, 1} << "errorAtTestkit(-1)";
        QTest::newRow("307 wrong version 3") << int(AutoStatus) << Registers{0, 3, 1} << "wrongDataVersionFromTestkit(3)";
        QTest::newRow("304 wrong version 0") << int(ManualStatus) << Registers{0, 0, 1} << "wrongDataVersionFromTestkit(0)";
        QTest::newRow("308 wrong version 2") << int(AutoConfig) << Registers{0, 2, 0xE000} << "wrongDataVersionFromTestkit(2)";
        QTest::newRow("307 not done") << int(AutoStatus) << Registers{0, 1, 0} << "automaticTripTestStatusObtained(0)";
        QTest::newRow("304 not done") << int(ManualStatus) << Registers{0, 1, 0} << "manualTripTestStatusObtained(0)";
        // 0xE000 is 57344 unsigned; as a signed 16-bit number it is 57344 - 65536 = -8192.
        QTest::newRow("308 mask of testable bands, 16-bit signed")
            << int(AutoConfig) << Registers{0, 1, 0xE000} << "automaticTripTestCfgInfoObtained(-8192)";
        // The reply claims four points where run() asked for five. The count received is itself
        // handed on as the error value.
        QTest::newRow("309 count short of the request")
            << int(TripBand) << tripBandReply({{1, 2, 3}}, 4) << "errorAtTestkit(4)";
    }

    void replies()
    {
        QFETCH(int, op);
        QFETCH(Registers, reply);
        QFETCH(QString, event);
        // The reply has to be in place before the operation starts, since the script answers as
        // soon as the link reads.
        kit->setReply(ZentraCommandOf(op), reply);
        runToEvent(Op(op));
        QCOMPARE(events->events, QStringList{event});
        // Some rows have the done flag set along with an error or a wrong version. One block shows
        // that such a reply ends the query and does not lead to the second read.
        QCOMPARE(kit->blocks.size(), 1);
    }

    // A 308 reply carries six registers for each of the four bands after the three leading ones:
    // irms, tdMin and tdMax, each as a float.
    void configurationFillsTheFourElementsInPlace()
    {
        // Taken before the reply: the elements are filled where they stand.
        const TripTestConfig *elements[4];
        for (int band = 0; band < 4; ++band)
            elements[band] = &service->automaticTripTestCfgObject(band);
        // No value has a low word of 0, so each one's second register counts.
        const auto irms = [](int band) { return 100.1f * float(band + 1); };
        const auto tdMin = [](int band) { return 0.1f * float(band + 1); };
        const auto tdMax = [](int band) { return 1.1f * float(band + 1); };
        // All four top bits are set, one per band; signed, the mask is 61440 - 65536 = -4096.
        Registers reply{0, 1, 0xF000};
        for (int band = 0; band < 4; ++band)
            reply += floatRegs(irms(band)) + floatRegs(tdMin(band)) + floatRegs(tdMax(band));
        kit->setReply(308, reply);
        runToEvent(AutoConfig);
        QCOMPARE(events->events, QStringList{"automaticTripTestCfgInfoObtained(-4096)"});
        for (int band = 0; band < 4; ++band) {
            QCOMPARE(elements[band]->Irms(), irms(band));
            QCOMPARE(elements[band]->tdMin(), tdMin(band));
            QCOMPARE(elements[band]->tdMax(), tdMax(band));
        }
    }

    void statusDoubleRead_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<bool>("secondSaysDone");
        QTest::newRow("307 done twice") << int(AutoStatus) << true;
        QTest::newRow("307 done, then not done") << int(AutoStatus) << false;
        QTest::newRow("304 done twice") << int(ManualStatus) << true;
        QTest::newRow("304 done, then not done") << int(ManualStatus) << false;
    }

    // The first done reply only asks again (no semaphore, no event); the
    // results come from the second reply alone.
    void statusDoubleRead()
    {
        // The same checks serve both status commands. They differ in the number of result records
        // and in how the record is reached: a getter for the automatic test, the signal's argument
        // for the manual one.
        QFETCH(int, op);
        QFETCH(bool, secondSaysDone);
        const bool automatic = op == AutoStatus;
        const int id = automatic ? 307 : 304;
        TripTestData &longTime = service->automaticTripTestDataObject(0);
        TripTestData *manual = nullptr;
        connect(service, &TestExecutionMgr::manualTripTestStatusObtained, context,
                [&manual](bool, TripTestData *d) { manual = d; });
        // A marker that neither reply contains. If it is still there after a not-done answer,
        // nothing was written to the record.
        longTime.setTdActual(-5.0f);

        // Result record: tdActual, error code, status in the high byte.
        const Registers first = Registers{0, 1, 1} + floatRegs(1.0f) + Registers{0, 0x0500};
        // A not-done reply carries a value no other row uses, to show it is not taken.
        Registers second = Registers{0, 1, secondSaysDone ? quint16(1) : quint16(0)}
                           + floatRegs(secondSaysDone ? 2.45f : 4.25f)
                           + Registers{0, 0x0700};
        // The automatic reply has four result records, 3 + 4 * 4 = 19 registers in all. In the
        // last one 0xFFF6 is the error code -10, and 0x0A00 holds status 10 in its high byte.
        if (automatic)
            second += floatRegs(3.45f) + Registers{0, 0x0800} + floatRegs(0) + Registers{0, 0}
                      + floatRegs(-1.0f) + Registers{0xFFF6, 0x0A00};
        // The first reply needs only one record even for 307, since its results are not taken; 1.0
        // and status 5 would show if they were.
        kit->queueReply(id, first);
        kit->queueReply(id, second);

        runToEvent(Op(op));
        QCOMPARE(kit->blocks.size(), 2);
        // The repeat is the plain status command once more, with nothing in it to mark it as the
        // second.
        QCOMPARE(kit->blocks[1], (Registers{quint16(id), 2, 1}));
        QCOMPARE(bus->countOf(0), 1);
        const QString name = automatic ? "automaticTripTestStatusObtained(%1)" : "manualTripTestStatusObtained(%1)";
        // One event for two replies, and its flag is that of the second reply.
        QCOMPARE(events->events, QStringList{name.arg(int(secondSaysDone))});

        if (automatic) {
            QCOMPARE(longTime.tdActual(), secondSaysDone ? 2.45f : -5.0f);
            if (secondSaysDone) {
                QCOMPARE(int(longTime.status()), 7);
                QCOMPARE(service->automaticTripTestDataObject(1).tdActual(), 3.45f);
                QCOMPARE(int(service->automaticTripTestDataObject(3).errorCode()), -10);
                QCOMPARE(int(service->automaticTripTestDataObject(3).status()), 10);
            }
        } else {
            // The signal hands over a record even when the test is not done, so a receiver must
            // look at the flag and not at the pointer.
            QVERIFY(manual);
            if (secondSaysDone) {
                QCOMPARE(manual->tdActual(), 2.45f);
                QCOMPARE(int(manual->status()), 7);
            } else {
                // Neither the first done reply nor the not-done one is taken.
                QVERIFY(manual->tdActual() != 1.0f && manual->tdActual() != 4.25f);
            }
        }
    }

    // The service can end a query as not done on the first reply or on the repeat. Both ways must
    // leave the earlier manual result alone.
    void manualNotDoneKeepsTheLastResult_data()
    {
        QTest::addColumn<QVector<Registers>>("replies");
        // Every reply below carries a result record of its own, unlike the
        // one of the last done query.
        const Registers doneOther = Registers{0, 1, 1} + floatRegs(9.0f) + Registers{0x0009, 0x0900};
        const Registers notDone = Registers{0, 1, 0} + floatRegs(4.25f) + Registers{0x0004, 0x0400};
        QTest::newRow("not done at once") << QVector<Registers>{notDone};
        // Here the first reply holds a full result of 9.0, which must not get into the record
        // although it says done.
        QTest::newRow("done, then not done on the repeat") << QVector<Registers>{doneOther, notDone};
    }

    // A query that ends "not done" hands back the result record of the last
    // done query: the same object, every field as that reply left it.
    void manualNotDoneKeepsTheLastResult()
    {
        QFETCH(QVector<Registers>, replies);
        TripTestData *handedOut = nullptr;
        connect(service, &TestExecutionMgr::manualTripTestStatusObtained, context,
                [&handedOut](bool, TripTestData *d) { handedOut = d; });

        const Registers done = Registers{0, 1, 1} + floatRegs(2.45f) + Registers{0xFFF6, 0x0700};
        // Queued twice, because a done status is only accepted after a second read.
        kit->queueReply(304, done);
        kit->queueReply(304, done);
        runToEvent(ManualStatus);
        QCOMPARE(events->events, QStringList{"manualTripTestStatusObtained(1)"});
        QVERIFY(handedOut);
        TripTestData *const first = handedOut;
        // A copy by value: the record is reused, so comparing it later with itself would prove
        // nothing.
        const TripTestData before = *first;
        QCOMPARE(before.tdActual(), 2.45f);
        QCOMPARE(int(before.errorCode()), -10);
        QCOMPARE(int(before.status()), 7);

        // The first reply replaces what was scripted before and the others follow it. In the row
        // with one reply, mid(1) is empty and nothing is queued.
        kit->setReply(304, replies.first());
        for (const Registers &reply : replies.mid(1))
            kit->queueReply(304, reply);
        // Cleared so that the pointer from the first query cannot pass for one delivered by the
        // second.
        handedOut = nullptr;
        runToEvent(ManualStatus);
        QCOMPARE(events->events.last(), "manualTripTestStatusObtained(0)");
        QCOMPARE(handedOut, first);
        QCOMPARE(first->tdActual(), before.tdActual());
        QCOMPARE(first->errorCode(), before.errorCode());
        QCOMPARE(first->status(), before.status());
    }

    // After a done reply followed by a not-done one, the next query starts
    // a fresh double read.
    void nextStatusQueryStartsOver()
    {
        // The first query uses up the replies 1 and 0, the second 1 and 1. Were the service still
        // waiting for a repeat after the first query, the third reply would end the second one and
        // only three blocks would be written.
        kit->queueReply(307, Registers{0, 1, 1});
        kit->queueReply(307, Registers{0, 1, 0});
        kit->queueReply(307, Registers{0, 1, 1});
        kit->queueReply(307, Registers{0, 1, 1});
        runToEvent(AutoStatus);
        runToEvent(AutoStatus);
        QCOMPARE(events->events, (QStringList{"automaticTripTestStatusObtained(0)", "automaticTripTestStatusObtained(1)"}));
        QCOMPARE(kit->blocks.size(), 4);
        // The semaphore is read once for each public call, not for each block: two reads for four
        // blocks.
        QCOMPARE(bus->countOf(0), 2);
    }

    // Sends a good reply and then a short one, to show that the three arrays change only when the
    // count matches the request.
    void tripBandPoints()
    {
        QVector<std::array<float, 3>> points; // Ie, tdMin, tdMax
        // Each point gets its own Ie and times, for example 3.2, 5 and 10 for the second, so
        // values put in the wrong array or place are noticed.
        for (int i = 0; i < 5; ++i)
            points.append({3.0f + 0.2f * i, 10.0f / (i + 1), 20.0f / (i + 1)});
        kit->setReply(309, tripBandReply(points));
        runToEvent(TripBand);
        QCOMPARE(events->events, QStringList{"tripBandDataAcquired"});
        // The reply is read twice: first the count register alone, then the count and all points,
        // 1 + 5 * 6 = 31 registers.
        QCOMPARE(kit->replyReadCounts, (QVector<int>{1, 31}));
        QCOMPARE(service->ieVals().size(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(service->ieVals()[i], points[i][0]);
            QCOMPARE(service->tdMinVals()[i], points[i][1]);
            QCOMPARE(service->tdMaxVals()[i], points[i][2]);
        }

        // A reply with the wrong number of points keeps the accepted ones.
        kit->setReply(309, tripBandReply(points.mid(0, 4)));
        // Four points arrive for a request of five, so 4 is reported as an error and the five
        // earlier points stay.
        runToEvent(TripBand);
        QCOMPARE(events->events.last(), "errorAtTestkit(4)");
        QCOMPARE(service->ieVals().size(), 5);
        QCOMPARE(service->tdMaxVals()[4], points[4][2]);
    }

    // The trip-band mode logs the five points of each reply and asks for the
    // next five from inside tripBandDataAcquired, 29 times. The service must
    // be done with a reply when it raises the event: every group in the log
    // holds the points of its own request.
    void tripBandRunDrivenFromTheEvent()
    {
        constexpr int kGroups = 29;
        constexpr int kPoints = 5;
        QTemporaryDir folder;
        tripBandLogger *log = tripBandLogger::instance();
        // The logger is a shared object, so its file is remembered here and put back once the run
        // is over.
        const QString oldFileSpec = log->fileSpec();
        log->setFileSpec(folder.filePath(QStringLiteral("tripBand.log")));

        // Each point's times follow from its Ie, so a point logged under the
        // wrong request shows.
        kit->setReplyFunction([](const Registers &block) {
            // The band mask stands at index 47, after the 4 leading and 43 breaker registers, so
            // the count is at 48.
            const int n = block[48];
            const float start = motorolaConvert::registersToSingle(block[49], block[50]);
            const float step = motorolaConvert::registersToSingle(block[51], block[52]);
            Registers reply{quint16(n)};
            for (int i = 0; i < n; ++i) {
                const float ie = start + step * float(i);
                // In the order of the reply: tdMin is a tenth of Ie, tdMax a fifth, then Ie
                // itself.
                reply += floatRegs(ie / 10.0f) + floatRegs(ie / 5.0f) + floatRegs(ie);
            }
            return reply;
        });
        int groups = 0;
        connect(service, &TestExecutionMgr::tripBandDataAcquired, context, [&] {
            log->logData(kPoints, service->ieVals(), service->tdMinVals(), service->tdMaxVals());
            // The first request is made below, so the handler adds 28 more to reach 29. After the
            // first event groups is 1 and the next request starts at 4.0; the last starts at 31.0.
            if (++groups < kGroups)
                service->getTripBandDataPoints(roadBreaker, kPoints, 3.0f + float(groups), 0.2f, 0xE000);
        });
        // Logging is switched on only after the temporary file is set, and before the first
        // request, so the first group is in the log as well.
        log->setIsEnabled(true);
        service->getTripBandDataPoints(roadBreaker, kPoints, 3.0f, 0.2f, 0xE000);
        QVERIFY(events->waitForCount(kGroups, 10000));
        // Gives a surplus 30th event the chance to arrive before the events are compared.
        EventLoopWait::passes();
        log->setIsEnabled(false);
        log->setFileSpec(oldFileSpec);

        QCOMPARE(events->events, QStringList(kGroups, QStringLiteral("tripBandDataAcquired")));
        QFile file(folder.filePath(QStringLiteral("tripBand.log")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = AnsiCodec::toUnicode(file.readAll()).split(QStringLiteral("\r\n"));
        // Three heading lines, 29 * 5 = 145 points and the empty string that split() leaves after
        // the last line break: 149.
        QCOMPARE(lines.size(), 3 + kGroups * kPoints + 1);
        // A point's line starts with 29 blanks before the text that pointLine() makes.
        const QString gap(29, QLatin1Char(' '));
        for (int g = 0; g < kGroups; ++g) {
            for (int i = 0; i < kPoints; ++i) {
                // Computed with the same float steps as the request and the scripted reply.
                // Another order of operations could round differently and change the logged text.
                const float ie = (3.0f + float(g)) + 0.2f * float(i);
                QCOMPARE(lines[3 + g * kPoints + i], gap + tripBandLogger::pointLine(ie, ie / 10.0f, ie / 5.0f));
            }
        }
    }

    // The count is taken from the fixed reply that the link sized its
    // variable read by; a kit that changes it in between delivers no points.
    void tripBandCountChangedBetweenReads()
    {
        const QVector<float> before = service->ieVals();
        const QVector<std::array<float, 3>> points{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}};
        // The responder takes the place of the reply script here, because the answer has to depend
        // on how many registers are being read.
        bus->setResponder([&points](const RegisterTransaction &t) {
            ScriptedRegisterBus::Answer a;
            if (ScriptedRegisterBus::stepOf(t) == 4)
                a.values = {1, 0};
            if (ScriptedRegisterBus::stepOf(t) == 5) // the fixed read sees 5 points, the variable one 6
                a.values = tripBandReply(points, t.count == 1 ? 5 : 6);
            return a;
        });
        runToEvent(TripBand);
        // The count from the second read is the one reported, so the service checks the reply it
        // takes the points from.
        QCOMPARE(events->events, QStringList{"errorAtTestkit(6)"});
        QCOMPARE(service->ieVals(), before);
    }

    void linkFailurePassedOnUnchanged()
    {
        // Step 4 fails with code 2. The event has them the other way round: the code first, then
        // the step.
        kit->failStep(4, 2);
        runToEvent(AutoStatus);
        QCOMPARE(events->events, QStringList{"handleFailedToComplete(2,4)"});
    }

    // The expected elements fit an index cut to its two lowest bits: 4 gives 0, 5 gives 1 and -1
    // gives 3. The message appears for the indexes above 3, not for -1, and silent mode holds it
    // back.
    void indexedGetters_data()
    {
        QTest::addColumn<bool>("data");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("element");
        QTest::addColumn<QString>("message");
        QTest::newRow("data 4 shows 172, gives 0")
            << true << 4 << false << 0 << "Application error while getting Trip Test Data Object.  Index Is: 4";
        QTest::newRow("data 4 silent") << true << 4 << true << 0 << "";
        QTest::newRow("cfg 5 shows 171, gives 1")
            << false << 5 << false << 1 << "Application error while getting Trip Test Cfg Object.  Index Value Is: 5";
        QTest::newRow("cfg -1 gives 3 without message") << false << -1 << false << 3 << "";
        QTest::newRow("data 3 in range") << true << 3 << false << 3 << "";
    }

    void indexedGetters()
    {
        QFETCH(bool, data);
        QFETCH(int, index);
        QFETCH(bool, silent);
        QFETCH(int, element);
        QFETCH(QString, message);
        QStringList shown;
        // Collects the text that would otherwise go to a message box, which a test without a GUI
        // cannot show.
        TestExecutionMgr::setMessageBoxHandler([&shown](const QString &text) { shown.append(text); });
        service->setSilentMode(silent);
        // The getters return references, so comparing addresses shows which element came back;
        // values could be equal in several. The cast gives both branches one type.
        const void *got = data ? static_cast<const void *>(&service->automaticTripTestDataObject(index))
                               : static_cast<const void *>(&service->automaticTripTestCfgObject(index));
        // This call uses an index in range and runs while the handler is still set, so a message
        // from it would spoil the comparison below.
        const void *expected = data ? static_cast<const void *>(&service->automaticTripTestDataObject(element))
                                    : static_cast<const void *>(&service->automaticTripTestCfgObject(element));
        // The handler refers to the local list, so it is removed before the checks, which may
        // leave the function early.
        TestExecutionMgr::setMessageBoxHandler({});
        QCOMPARE(got, expected);
        QCOMPARE(shown, message.isEmpty() ? QStringList{} : QStringList{message});
    }

private:
    // Takes an int, the type of the op column, and needs a valid Op value: the index is not
    // checked.
    static int ZentraCommandOf(int op)
    {
        static const int ids[] = {305, 302, 306, 303, 307, 304, 308, 309, 314};
        return ids[op];
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// defined in a .cpp file, which is why moc's output is included after it.
QTEST_GUILESS_MAIN(TestTestExecutionMgr)
#include "tst_testexecutionmgr.moc"
