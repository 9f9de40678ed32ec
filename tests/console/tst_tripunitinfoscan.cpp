// The trip-unit scan's own states, without a window or a kit: what each
// event of the breaker scanner does in a state that does not expect it.
#include "console/ConsoleCommandHost.h"
#include "console/TripUnitInfoScan.h"
#include "link/BreakerParamsMgr.h"
#include "link/CommonRoutines.h"
#include "link/FailureCode.h"
#include "link/testkitStringMgr.h"
#include "platform/ProgramPaths.h"
#include "simkit/SimKitDevice.h"
#include "support/KitConnection.h"
#include "support/StringsDbFile.h"

#include <QtTest>

#include <functional>

namespace {

// Records what the scan asks of the console.
class HostRecorder : public ConsoleCommandHost
{
public:
    // The recorder only counts and stores, so a test can check both that a call came and that it
    // did not come twice.
    void disableControlsForCommand() override { ++busy; }
    void commandFinished() override { ++finished; }
    void showCommandText(const QString &text) override { texts << text; }

    int busy = 0;
    int finished = 0;
    QStringList texts;
};

using Event = std::function<void(BreakerParamsMgr &)>;

} // namespace

// Lets the std::function travel through a QTest data column. The macro has to stand outside any
// namespace, which is why it follows the anonymous one.
Q_DECLARE_METATYPE(Event)

class TestTripUnitInfoScan : public QObject
{
    Q_OBJECT

private slots:
    void unexpectedEvents_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<Event>("event");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stateAfter");

        // Expected texts come from the same routine for all rows. The second argument is the
        // number that goes with the code, which is not always a state.
        const auto message = [](int code, int state) { return CommonRoutines::buildErrorMessage(code, state); };
        const int idle = TripUnitInfoScan::Idle;
        // The 4 is written out and not taken from Idle, so the number shown in the message is
        // pinned even if the enum changes.
        QTest::newRow("data while idle: 5003 with state 4")
            << idle << Event([](BreakerParamsMgr &s) { emit s.dataObtained(0); })
            << message(FailureCode::kUnexpectedDataObtained, 4) << idle;
        QTest::newRow("data after the stop was asked: 5003 with state 2")
            << int(TripUnitInfoScan::StopRequested) << Event([](BreakerParamsMgr &s) { emit s.dataObtained(0); })
            << message(FailureCode::kUnexpectedDataObtained, 2) << idle;
        QTest::newRow("scanner started while scanning: 5006 with state 1")
            << int(TripUnitInfoScan::Scanning) << Event([](BreakerParamsMgr &s) { emit s.scannerStarted(true); })
            << message(FailureCode::kUnexpectedScannerStarted, 1) << idle;
        // The kit's own code is appended after a space, so the 12 that was emitted ends the text.
        QTest::newRow("kit error after the stop was asked: 5005 with state 2, then the code")
            << int(TripUnitInfoScan::StopRequested) << Event([](BreakerParamsMgr &s) { emit s.errorAtTestkit(12); })
            << message(FailureCode::kUnexpectedKitError, 2) + QStringLiteral(" 12") << idle;
        QTest::newRow("scanner stopped while scanning, no kept error: 5007 with state 1")
            << int(TripUnitInfoScan::Scanning) << Event([](BreakerParamsMgr &s) { emit s.scannerStopped(); })
            << message(FailureCode::kUnexpectedScannerStopped, 1) << idle;
        // Here the second number is the version received, 7, and not the scan's state, 1.
        QTest::newRow("wrong data version: 500B with the version")
            << int(TripUnitInfoScan::Scanning) << Event([](BreakerParamsMgr &s) { emit s.wrongDataVersionFromTestkit(7); })
            << message(FailureCode::kWrongBreakerDataVersion, 7) << idle;
        // The pair given by the link is passed through: the 4 is its step, although the scan is in
        // StopRequested.
        QTest::newRow("link failure: its code and step")
            << int(TripUnitInfoScan::StopRequested)
            << Event([](BreakerParamsMgr &s) { emit s.handleFailedToComplete(FailureCode::kNoReply, 4); })
            << message(FailureCode::kNoReply, 4) << idle;
        // The one row that expects no text and no change of state; it guards against a stray reply
        // ending a running scan.
        QTest::newRow("clear reply outside state 3: nothing changes")
            << int(TripUnitInfoScan::Scanning) << Event([](BreakerParamsMgr &s) { emit s.clearBreakerScanErrorCalled(); })
            << QString() << int(TripUnitInfoScan::Scanning);
    }

    // One message (or none) and the busy state ended exactly when the scan
    // goes idle.
    void unexpectedEvents()
    {
        QFETCH(int, state);
        QFETCH(Event, event);
        QFETCH(QString, text);
        QFETCH(int, stateAfter);

        // The scan is handed the scanner and the host by reference, so both are declared first and
        // outlive it.
        BreakerParamsMgr scanner;
        HostRecorder host;
        TripUnitInfoScan scan(scanner, host);
        QSignalSpy idle(&scan, &TripUnitInfoScan::scanIdle);
        // The state is set directly, without starting a scan. That is why busy must still be 0 at
        // the end.
        scan.breakerScanState = state;
        // The checks follow without an event loop in between, so the scan has to react within the
        // emit itself.
        event(scanner);

        QCOMPARE(host.texts, text.isEmpty() ? QStringList() : QStringList{text});
        QCOMPARE(scan.breakerScanState, stateAfter);
        // Ending the busy state and signalling idle belong together: both happen once when the
        // scan goes idle, and neither happens when it keeps scanning.
        const int ended = stateAfter == TripUnitInfoScan::Idle ? 1 : 0;
        QCOMPARE(host.finished, ended);
        QCOMPARE(idle.count(), ended);
        QCOMPARE(host.busy, 0);
    }

    // An unexpected stop is reported, then the kit still clears the error
    // kept from the read before that error's text is shown.
    void unexpectedStopStillClearsTheKeptError()
    {
        QTemporaryDir folder;
        ProgramPaths::setProgramFolder(folder.path());
        // Unlike the table above, this test needs a kit, because clearing the kept error sends a
        // real command.
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        QVERIFY(StringsDbFile::installFrom(kit.device().scenario()));

        BreakerParamsMgr scanner;
        HostRecorder host;
        TripUnitInfoScan scan(scanner, host);
        QSignalSpy idle(&scan, &TripUnitInfoScan::scanIdle);
        scan.breakerScanState = TripUnitInfoScan::Scanning;
        // The kept code makes the difference: without one, the same event takes the scan straight
        // to idle.
        scan.scanErrorCode = 44;
        emit scanner.scannerStopped();
        // Checked before the event loop runs, while the kit's reply is still outstanding.
        QCOMPARE(scan.breakerScanState, int(TripUnitInfoScan::ClearingKitError));
        // wait() needs a signal that arrives after it is called, so this also shows that idle
        // waits for the kit's reply.
        QVERIFY(idle.wait(5000));

        QCOMPARE(kit.device().commandsReceived().size(), 1);
        // The fourth word is the kept error code, 44. Words after it are left out of the
        // comparison.
        QCOMPARE(kit.device().commandsReceived().at(0).mid(0, 4), (QVector<quint16>{311, 3, 1, 44}));
        QCOMPARE(host.texts,
                 (QStringList{CommonRoutines::buildErrorMessage(FailureCode::kUnexpectedScannerStopped, 1),
                              QStringLiteral("The following error occurred\t\r\nat the Varnel:\t\r\n\t\r\n"
                                             "TEST MNGR PARAMETER ERROR")}));
        // Two texts are shown but the busy state ends once, after the second stage.
        QCOMPARE(host.finished, 1);
        QCOMPARE(scan.breakerScanState, int(TripUnitInfoScan::Idle));
        // Done while the folder still exists; it is removed when the test returns, and later tests
        // must not keep its texts or its path.
        testkitStringMgr::resetForTests();
        ProgramPaths::setProgramFolder(QString());
    }
};

QTEST_MAIN(TestTripUnitInfoScan)
#include "tst_tripunitinfoscan.moc"
