// The simulated kit's scanner and test-execution commands, driven by the
// program's own services over the in-memory kit bus (real link, zero
// delays): whole manual and automatic test runs, the breaker scan with its
// option lists, and the kit's faults as the services report them.
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitTestCommands.h"

#include "link/BreakerParamsMgr.h"
#include "link/TestExecutionMgr.h"
#include "records/breaker.h"
#include "support/EventLoopWait.h"
#include "support/KitConnection.h"
#include "support/SignalLog.h"

#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

// An empty or unparsable text gives an empty object, which the fault tables use for "no options".
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

// Every test gets a new kit connection from init(), but the TestExecutionMgr is one shared
// instance that outlives them all, so results it stored in one test are still there in the next.
// Most tests follow one pattern: attach spies, call the service, let the event loop carry the
// link, then compare signals and stored results.
class TestSimKitTestCommands : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<KitConnection> connection;
    // Borrowed from the connection: valid from init() until cleanup() destroys the device with it.
    SimKitDevice *kit = nullptr;
    // Fetched when the test object is built, before any connection exists.
    TestExecutionMgr *tests = TestExecutionMgr::instance();
    breaker testedBreaker;

    // A fault in the kit's command-line form, and the scenario's options.
    void prepareKit(const QString &fault, const QString &options)
    {
        // An empty text is skipped, since addFault() asserts that what it is given parses as a
        // fault.
        if (!fault.isEmpty())
            connection->addFault(fault);
        // Always replaces the options, even with an empty object, so rows without options do not
        // run on the default scenario's.
        kit->scenario().options = json(options.toLatin1().constData());
    }

private slots:
    // A failed check here makes QtTest skip the test itself, so no test runs with a null kit.
    void init()
    {
        connection = std::make_unique<KitConnection>(KitConnection::InMemory);
        QVERIFY(connection->start());
        kit = &connection->device();
    }

    // Also runs after a failed test, so the link is unloaded and the bus detached before the next
    // connection is made.
    void cleanup() { connection.reset(); }

    void manualTestRun()
    {
        // QSignalSpy::wait() counts only signals that arrive after it is called. The pattern of
        // request first and wait second therefore relies on the services answering from the event
        // loop, not inside the call.
        QSignalSpy started(tests, &TestExecutionMgr::manualTestStartRequestIssued);
        QSignalSpy status(tests, &TestExecutionMgr::manualTripTestStatusObtained);
        tests->startManualTripTest(testedBreaker, 0x4000, 1200.0f);
        QVERIFY(started.wait());
        QCOMPARE(started.first().first().toInt(), 0);
        // A copy, so later commands cannot change it.
        const QVector<quint16> startBlock = kit->commandsReceived().last();
        // mid(47) runs to the end, which also fixes the block at 50 words: the band, then 1200.0
        // as 0x4496, 0x0000.
        QCOMPARE(startBlock.mid(47), (QVector<quint16>{0x4000, 0x4496, 0x0000}));

        // Two polls say "not done"; the third is done and read twice.
        for (bool expectDone : {false, false, true}) {
            tests->getManualTripTestStatus();
            QVERIFY(status.wait());
            QCOMPARE(status.last().first().toBool(), expectDone);
        }
        QCOMPARE(status.size(), 3);
        const QVector<QVector<quint16>> &received = kit->commandsReceived();
        // One start command, one status read for each of the first two polls and two for the
        // third: 1 + 1 + 1 + 2 = 5.
        QCOMPARE(received.size(), 1 + 4);
        const TripTestData *result = status.last().at(1).value<TripTestData *>();
        QCOMPARE(result->tdActual(), 0.25f);
        QCOMPARE(int(result->status()), 5);

        QSignalSpy stopped(tests, &TestExecutionMgr::manualTestStopRequestIssued);
        tests->stopManualTripTest();
        QVERIFY(stopped.wait());
        // After a stop the kit must forget the finished run: the next poll says "not done" again
        // although the one before it was done.
        tests->getManualTripTestStatus();
        QVERIFY(status.wait());
        QCOMPARE(status.last().first().toBool(), false);
    }

    void automaticTestRun()
    {
        QSignalSpy configured(tests, &TestExecutionMgr::automaticTripTestCfgInfoObtained);
        tests->getAutomaticTripTestConfiguration(testedBreaker);
        QVERIFY(configured.wait());
        // 0xE000 is 57344, and 57344 - 65536 = -8192. The signal carries the signed value, so the
        // bands have to be compared in that form.
        QCOMPARE(configured.first().first().toInt(), -8192); // 0xE000 as a 16-bit word
        // Index 1 goes with band 0x4000 in the start below. It is a reference into the service's
        // own list, and the start is given that same object.
        TripTestConfig &shortTime = tests->automaticTripTestCfgObject(1);
        QCOMPARE(shortTime.Irms(), 14400.0f);
        QCOMPARE(shortTime.tdMax(), 0.26f);

        QSignalSpy started(tests, &TestExecutionMgr::automaticTestStartRequestIssued);
        tests->startAutomaticTripTest(testedBreaker, 0x4000, shortTime);
        QVERIFY(started.wait());

        QSignalSpy status(tests, &TestExecutionMgr::automaticTripTestStatusObtained);
        int polls = 0;
        // The limit of 10 turns a run that never finishes into a failed comparison below instead
        // of an endless loop.
        do {
            tests->getAutomaticTripTestStatus();
            QVERIFY(status.wait());
            ++polls;
        } while (!status.last().first().toBool() && polls < 10);
        QCOMPARE(polls, 3);
        const TripTestData &result = tests->automaticTripTestDataObject(1);
        // The simulated trip time lies halfway between 0.14 and the maximum of 0.26 read above:
        // 0.20.
        QCOMPARE(result.tdActual(), (0.14f + 0.26f) / 2.0f);
        QCOMPARE(int(result.status()), 7);
        // The result went to the started band alone; the entry at index 0 keeps status 0.
        QCOMPARE(int(tests->automaticTripTestDataObject(0).status()), 0);
    }

    void tripBandFollowsTheCurve()
    {
        kit->scenario().options = json(R"({"testRun": {"tripBandCurve": {"k": 50, "floor": 0.1, "minFactor": 0.8}}})");
        QSignalSpy acquired(tests, &TestExecutionMgr::tripBandDataAcquired);
        // 20 points from 1.0 in steps of 0.5, so the last one, index 19, is 1.0 + 19 x 0.5 = 10.5.
        tests->getTripBandDataPoints(testedBreaker, 20, 1.0f, 0.5f, 0x1000);
        QVERIFY(acquired.wait());
        QCOMPARE(tests->ieVals().size(), 20);
        QCOMPARE(tests->ieVals()[19], 10.5f);
        // A ground fault uses a tenth of k: 5 / 10.5^2 + 0.1.
        QCOMPARE(tests->tdMaxVals()[19], 5.0f / (10.5f * 10.5f) + 0.1f);
        QCOMPARE(tests->tdMinVals()[19], 0.8f * tests->tdMaxVals()[19]);
    }

    // A row sets up trouble either as a fault text or as scenario options, picks the request
    // through op (see the switch in testExecutionFaults) and names the one signal expected, with
    // its exact arguments.
    void testExecutionFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("options");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("309 short of one point") << "short-points,cmd=309" << "" << 0 << "errorAtTestkit" << QVariantList{4};
        QTest::newRow("307 wrong data version") << "wrong-version,cmd=307" << "" << 1 << "wrongDataVersionFromTestkit"
                                               << QVariantList{2};
        QTest::newRow("304 kit error in the reply") << "" << R"({"replyErrorCodes": {"304": 12}})" << 2
                                                   << "errorAtTestkit" << QVariantList{12};
        QTest::newRow("308 kit error in the reply") << "" << R"({"replyErrorCodes": {"308": 7}})" << 3
                                                   << "errorAtTestkit" << QVariantList{7};
        // A result code of the kit reaches the handler with 0x4000 added, 5 as 0x4005, and with
        // the command number as second argument.
        QTest::newRow("309 kit result code") << "kit-result=5,cmd=309" << "" << 0 << "handleFailedToComplete"
                                            << QVariantList{0x4005, 309};
        // A refusal is not reported as an error: it comes through the normal start signal, with
        // the kit's status where a successful start has 0.
        QTest::newRow("302 refused start") << "" << R"({"testRun": {"startStatus": 9}})" << 4
                                          << "manualTestStartRequestIssued" << QVariantList{9};
        QTest::newRow("305 refused for its band") << "refuse-start=12,band=0x4000" << "" << 5
                                                 << "automaticTestStartRequestIssued" << QVariantList{12};
        // The counterpart of the row above: op 5 starts band 0x4000, so a refusal bound to 0x8000
        // must not touch it.
        QTest::newRow("305 of another band starts") << "refuse-start=12,band=0x8000" << "" << 5
                                                   << "automaticTestStartRequestIssued" << QVariantList{0};
        QTest::newRow("307 kit error in one reply")
            << "kit-error=44,cmd=307,times=1" << "" << 1 << "errorAtTestkit" << QVariantList{44};
    }

    void testExecutionFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, options);
        QFETCH(int, op);
        QFETCH(QString, event);
        QFETCH(QVariantList, arguments);
        prepareKit(fault, options);
        // Taken by value before the request, because the shared service may still hold points from
        // an earlier test.
        const QVector<float> before = tests->ieVals();

        // All spies are attached before the request, so the signal cannot be missed whichever one
        // it is.
        QSignalSpy failed(tests, &TestExecutionMgr::handleFailedToComplete);
        QSignalSpy kitError(tests, &TestExecutionMgr::errorAtTestkit);
        QSignalSpy version(tests, &TestExecutionMgr::wrongDataVersionFromTestkit);
        QSignalSpy started(tests, &TestExecutionMgr::manualTestStartRequestIssued);
        QSignalSpy automaticStarted(tests, &TestExecutionMgr::automaticTestStartRequestIssued);
        TripTestConfig config;
        switch (op) {
        case 0: tests->getTripBandDataPoints(testedBreaker, 5, 1.0f, 0.2f, 0xE000); break;
        case 1: tests->getAutomaticTripTestStatus(); break;
        case 2: tests->getManualTripTestStatus(); break;
        case 3: tests->getAutomaticTripTestConfiguration(testedBreaker); break;
        case 4: tests->startManualTripTest(testedBreaker, 0x8000, 10.0f); break;
        case 5: tests->startAutomaticTripTest(testedBreaker, 0x4000, config); break;
        }
        // Any name not listed falls through to the data-version spy, so a new event in the table
        // needs its own branch here.
        QSignalSpy *spy = event == "handleFailedToComplete" ? &failed
                          : event == "errorAtTestkit"         ? &kitError
                          : event == "manualTestStartRequestIssued" ? &started
                          : event == "automaticTestStartRequestIssued" ? &automaticStarted
                                                                   : &version;
        // Unlike wait(), this also accepts a signal that has already arrived.
        QTRY_COMPARE(spy->size(), 1);
        QCOMPARE(spy->first(), arguments);
        // A failed request must leave the curve points as they were; this matters for the rows
        // that request a trip band.
        QCOMPARE(tests->ieVals(), before);
    }

    // One scan from start to stop. The valid options are keyed by parameter number, and the
    // service offers them as bytes, floats or lists of floats, depending on the parameter.
    void breakerScan()
    {
        kit->scenario().options = json(R"({"breakerScan": {
            "breaker": {"InVal": 630, "serialNum": "SIM-1", "protectionParamsMask": "0xC000"},
            "fixedMask": "0x40000001",
            "validOptions": {"4": [3, 300], "6": [630], "8": [[0.5], [0.9, 1.0]], "9": [99]}
        }})");
        BreakerParamsMgr service;
        QSignalSpy started(&service, &BreakerParamsMgr::scannerStarted);
        QSignalSpy obtained(&service, &BreakerParamsMgr::dataObtained);
        service.startScanningBreaker();
        QVERIFY(started.wait());
        service.updateBreakerParameters(3);
        QVERIFY(obtained.wait());
        QCOMPARE(service.breaker().InVal(), 630.0f);
        QCOMPARE(service.breaker().serialNum(), QStringLiteral("SIM-1"));
        // 0xC000 is 49152, which reads as 49152 - 65536 = -16384 in a signed 16-bit word.
        QCOMPARE(int(service.breaker().protectionParamsMask()), -16384);
        QCOMPARE(service.fixedMask(), 0x40000001);
        // 300 - 256 = 44.
        QCOMPARE(service.validByteOptions(4), (QVector<quint8>{3, 44})); // the kit keeps the low byte
        QCOMPARE(service.validFloatOptions(6), QVector<float>{630});
        QCOMPARE(service.validListOptions(8), (QVector<QVector<float>>{{0.5f}, {0.9f, 1.0f}}));
        // Parameters absent from the scenario have no options: the count is 0 and the list is
        // empty, not an error.
        QCOMPARE(service.numValidOptions(10), 0);
        QCOMPARE(service.numValidOptions(15), 0);
        QVERIFY(service.validListOptions(15).isEmpty());

        QSignalSpy stopped(&service, &BreakerParamsMgr::scannerStopped);
        QSignalSpy cleared(&service, &BreakerParamsMgr::clearBreakerScanErrorCalled);
        service.stopScanningBreaker();
        QVERIFY(stopped.wait());
        service.clearBreakerParamScanError(3);
        QVERIFY(cleared.wait());
        // The block ends with the 3 passed to clearBreakerParamScanError(); the 3 in second place
        // is the word count.
        QCOMPARE(kit->commandsReceived().last(), (QVector<quint16>{311, 3, 1, 3}));
    }

    // Events are written as SignalLog records them: the signal's name, with its arguments in
    // brackets if it has any.
    void breakerScanFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("event");
        QTest::newRow("kit error 5") << "" << R"({"replyErrorCodes": {"300": 5}})" << "errorAtTestkit(5)";
        QTest::newRow("wrong data version") << "wrong-version,cmd=300" << "" << "wrongDataVersionFromTestkit(2)";
        QTest::newRow("no trip unit") << "" << R"({"breakerScan": {"hardwareConnected": false}})"
                                      << "noHardwareConnected";
        QTest::newRow("kit error in one reply") << "kit-error=44,cmd=300,times=1" << "" << "errorAtTestkit(44)";
    }

    // The test window reads until the trip unit answers.
    void noTripUnitForTwoReadsThenConnected()
    {
        // The fault uses itself up after two reads, so the third reaches a connected trip unit
        // without any change to the kit.
        connection->addFault(QStringLiteral("no-trip-unit,times=2"));
        BreakerParamsMgr service;
        SignalLog log(&service);
        for (int read = 1; read <= 3; ++read) {
            service.updateBreakerParameters(0);
            // The count is cumulative, so each read is answered before the next is sent.
            QVERIFY(log.waitForCount(read));
        }
        QCOMPARE(log.events, (QStringList{"noHardwareConnected", "noHardwareConnected", "dataObtained(0)"}));
        QVERIFY(service.isHardwareConnected());
    }

    void breakerScanFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, options);
        QFETCH(QString, event);
        prepareKit(fault, options);
        BreakerParamsMgr service;
        SignalLog log(&service);
        service.updateBreakerParameters(1);
        QVERIFY(log.waitForCount(1));
        // Gives a second signal or a repeated command the chance to appear, so that the two exact
        // comparisons below mean something.
        EventLoopWait::passes();
        QCOMPARE(log.events, QStringList{event});
        // One command in total: the service does not retry after any of these faults.
        QCOMPARE(kit->commandsReceived().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSimKitTestCommands)
#include "tst_simkittestcommands.moc"
