// The test window's state machine without a screen: which events each state
// takes, what an event in the wrong state does, the trace lines, failures
// and what the window's unload gives back.
#include "link/CommonRoutines.h"
#include "link/TestExecutionMgr.h"
#include "link/testkitStringMgr.h"
#include "link/zentraPrCmdForm.h"
#include "platform/ProgramPaths.h"
#include "records/MaintenanceLogger.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "records/TkStoredTestFileData.h"
#include "records/tripBandLogger.h"
#include "simkit/SimKitDevice.h"
#include "support/CompletionRecorder.h"
#include "support/EventLoopWait.h"
#include "support/KitConnection.h"
#include "support/LogLines.h"
#include "support/StringsDbFile.h"
#include "testing/TestWindowHost.h"
#include "testing/TestWindowStateMachine.h"

#include <QHash>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

using Machine = TestWindowStateMachine;

// Records what the machine asks of its window; unloading runs the machine's
// unload as the real window does.
class FakeWindow : public TestWindowHost
{
public:
    // Set by Fixture once both objects exist. unloadWindow follows this pointer while the window
    // is loaded, so a FakeWindow used without a Fixture needs it set by hand.
    Machine *machine = nullptr;
    // True until the first unloadWindow call. Tests read it to see whether the machine closed its
    // window.
    bool loaded = true;
    bool overload = true;
    // The requests in the order they came, some with their caption, title or list number appended.
    // Several tests compare the whole list, so a new entry here, or a changed order, makes them
    // fail.
    QStringList calls;
    // Texts from both plain and self-dismissing messages, kept apart from calls so that a test can
    // check order and wording separately.
    QStringList messages;

    void showMessage(const QString &text) override
    {
        calls << QStringLiteral("message");
        messages << text;
    }
    void unloadWindow() override
    {
        calls << QStringLiteral("unload");
        if (loaded) {
            // Cleared before the machine's unload runs. If that unload asked for the window to
            // close again, the request would be noted in calls but would not start a second unload
            // from inside the first.
            loaded = false;
            machine->unload();
        }
    }
    void setCaption(const QString &caption) override { calls << QStringLiteral("caption ") + caption; }
    void showPleaseWait() override { calls << QStringLiteral("please wait"); }
    void showManualSettingsPanel() override { calls << QStringLiteral("manual panel"); }
    void lockControlsDuringTest() override { calls << QStringLiteral("lock"); }
    void unlockControlsAfterTest() override { calls << QStringLiteral("unlock"); }
    bool isOverloadSelected() const override { return overload; }
    void displayAutoDismissingMessageBox(const QString &text, const QString &title) override
    {
        // The title goes into calls and the text into messages, so a self-dismissing box can be
        // told from a plain one, which is noted as "message".
        calls << QStringLiteral("dismissing ") + title;
        messages << text;
    }
    // What the manual panel would hold. A test fills it before it clicks, and manualSettingsInput
    // hands it back unchanged.
    ManualSettingsInput manual;
    void fillManualSettings(float, float, float, int, bool) override { calls << QStringLiteral("fill manual"); }
    ManualSettingsInput manualSettingsInput() const override { return manual; }
    void showManualStartPanel(const QString &) override { calls << QStringLiteral("manual start panel"); }
    void setManualSetupText(const QString &) override { calls << QStringLiteral("manual setup"); }
    QList<int> listsShown;
    QStringList lastEntries;
    void showUserSelectList(int listId, const QString &, const QStringList &entries, int, bool) override
    {
        calls << QStringLiteral("pick list %1").arg(listId);
        listsShown << listId;
        lastEntries = entries;
    }
    AutoStepInput autoInput;
    void showAutoPanel(const QString &, float, float, float, bool, bool, bool) override
    {
        calls << QStringLiteral("auto panel");
    }
    AutoStepInput autoStepInput() const override { return autoInput; }
    // Leaves no entry in calls, so the exact comparisons of that list say nothing about whether
    // the step settings were frozen.
    void freezeAutoStepSettings(bool) override {}
    QList<QStringList> rows;
    void addResultRow(const QStringList &columns) override { rows << columns; }
    void completeLastResultRow(const QString &tdActual, const QString &result, const QString &last) override
    {
        // Overwrites the fifth to seventh columns of the newest row in place. The row must
        // therefore have been added with at least seven columns; with no rows the call does
        // nothing.
        if (!rows.isEmpty()) {
            rows.last()[4] = tdActual;
            rows.last()[5] = result;
            rows.last()[6] = last;
        }
    }
    void clearResults() override { rows.clear(); }
    void showAutoTestsFinished() override { calls << QStringLiteral("finished"); }
};

// A machine and the window it drives.
struct Fixture
{
    // Must stay declared before machine. Members are built in order of declaration and destroyed
    // in reverse, so the machine is given a window that already exists and is gone before that
    // window is.
    FakeWindow window;
    Machine machine{window};
    // Closes the circle that the member order leaves open: the machine got its window on
    // construction, and the window gets the machine here. A copied Fixture would still point at
    // the machine of the first one.
    Fixture() { window.machine = &machine; }
};

using Handler = std::function<void(Machine &)>;

// The handlers by name, each called with a kit error code of 5 where it
// takes one.
const QHash<QString, Handler> &handlers()
{
    // Built on first use and shared by the tests. The fixed arguments reappear in the expected
    // texts, for example 256 and 4 in the link failure and 2 or 3 as the data version, so a change
    // here must be carried into the data tables. A name that is not in the table yields an empty
    // function, and calling that throws std::bad_function_call.
    static const QHash<QString, Handler> table{
        {QStringLiteral("B dataObtained"), [](Machine &m) { m.myBreakerParmsMgr_dataObtained(0); }},
        {QStringLiteral("B noHardwareConnected"), [](Machine &m) { m.myBreakerParmsMgr_noHardwareConnected(); }},
        {QStringLiteral("B clearBreakerScanErrorCalled"), [](Machine &m) { m.myBreakerParmsMgr_clearBreakerScanErrorCalled(); }},
        {QStringLiteral("B errorAtTestkit"), [](Machine &m) { m.myBreakerParmsMgr_errorAtTestkit(5); }},
        {QStringLiteral("B handleFailedToComplete"), [](Machine &m) { m.myBreakerParmsMgr_handleFailedToComplete(256, 4); }},
        {QStringLiteral("B scannerStarted"), [](Machine &m) { m.myBreakerParmsMgr_scannerStarted(true); }},
        {QStringLiteral("B scannerStopped"), [](Machine &m) { m.myBreakerParmsMgr_scannerStopped(); }},
        {QStringLiteral("B wrongDataVersionFromTestkit"), [](Machine &m) { m.myBreakerParmsMgr_wrongDataVersionFromTestkit(2); }},
        {QStringLiteral("T automaticTestStartRequestIssued"), [](Machine &m) { m.myTestExecutionMgr_automaticTestStartRequestIssued(5); }},
        {QStringLiteral("T automaticTestStopRequestIssued"), [](Machine &m) { m.myTestExecutionMgr_automaticTestStopRequestIssued(); }},
        {QStringLiteral("T automaticTripTestCfgInfoObtained"), [](Machine &m) { m.myTestExecutionMgr_automaticTripTestCfgInfoObtained(0xE000); }},
        {QStringLiteral("T automaticTripTestStatusObtained"), [](Machine &m) { m.myTestExecutionMgr_automaticTripTestStatusObtained(true); }},
        {QStringLiteral("T clearTestErrorCalled"), [](Machine &m) { m.myTestExecutionMgr_clearTestErrorCalled(); }},
        {QStringLiteral("T errorAtTestkit"), [](Machine &m) { m.myTestExecutionMgr_errorAtTestkit(5); }},
        {QStringLiteral("T handleFailedToComplete"), [](Machine &m) { m.myTestExecutionMgr_handleFailedToComplete(256, 4); }},
        {QStringLiteral("T manualTestStartRequestIssued"), [](Machine &m) { m.myTestExecutionMgr_manualTestStartRequestIssued(5); }},
        {QStringLiteral("T manualTestStopRequestIssued"), [](Machine &m) { m.myTestExecutionMgr_manualTestStopRequestIssued(); }},
        {QStringLiteral("T manualTripTestStatusObtained"), [](Machine &m) { m.myTestExecutionMgr_manualTripTestStatusObtained(false, nullptr); }},
        {QStringLiteral("T tripBandDataAcquired"), [](Machine &m) { m.myTestExecutionMgr_tripBandDataAcquired(); }},
        {QStringLiteral("T wrongDataVersionFromTestkit"), [](Machine &m) { m.myTestExecutionMgr_wrongDataVersionFromTestkit(3); }},
        {QStringLiteral("delay timer"), [](Machine &m) { m.delayAfterBreakerParmsScannerStartedTimer_Timer(); }},
        {QStringLiteral("poll timer"), [](Machine &m) { m.pollTestStatusTimer_Timer(); }},
    };
    return table;
}

// The numbers have gaps: 3, 9 and 10 are not in the list. A state added to the machine has to be
// added here too, or guardedHandlers will not try it.
const QList<int> kAllStates{1, 2, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

} // namespace

// Most checks take a fresh Fixture, force a state, call a handler or click by name and compare
// what the fake window recorded. The link, the loggers and the string manager are shared by the
// whole process, so tests that change them have to put them back or set them up anew.
class TestTestWindowStateMachine : public QObject
{
    Q_OBJECT

private:
    // Holds the trip-band log, the maintenance log and the strings database. It is deleted
    // together with the test object, so nothing written here is left for the next run.
    QTemporaryDir folder;

private slots:
    void initTestCase()
    {
        // Comes before the log's path is built, because that path is asked of ProgramPaths on the
        // next line.
        ProgramPaths::setProgramFolder(folder.path());
        tripBandLogger::instance()->setFileSpec(ProgramPaths::filePath(QStringLiteral("tripBand.log")));
    }

    void cleanupTestCase() { ProgramPaths::setProgramFolder(QString()); }

    // A handler a test put into the link must not outlive the test.
    void cleanup() { zentraPrCmdForm::instance()->cmdCompleteHandler = nullptr; }

    // Each row names a handler, the states that expect it, the failure code for the others and
    // what follows the built error text.
    void guardedHandlers_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<int>("failureCode");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("dataObtained in 2 and 4") << "B dataObtained" << QList<int>{2, 4} << 0x5003 << "";
        QTest::newRow("noHardwareConnected in 2") << "B noHardwareConnected" << QList<int>{2} << 0x5004 << "";
        // The 5 is the error code the handler table passes in. In state 4, for example, the
        // expected text is buildErrorMessage(0x5005, 4) followed by " 5".
        QTest::newRow("scan error in 2, its code after the text")
            << "B errorAtTestkit" << QList<int>{2} << 0x5005 << " 5";
        QTest::newRow("scannerStarted in 1") << "B scannerStarted" << QList<int>{1} << 0x5006 << "";
        QTest::newRow("scannerStopped in 5, 6, 7, 8, 11")
            << "B scannerStopped" << QList<int>{5, 6, 7, 8, 11} << 0x5007 << "";
        QTest::newRow("scanner delay tick in 2") << "delay timer" << QList<int>{2} << 0x5008 << "";
        QTest::newRow("status poll tick in 19 and 22") << "poll timer" << QList<int>{19, 22} << 0x5009 << "";
    }

    // In a state it expects, a handler shows no failure and keeps the window;
    // in any other it shows the code's text with the state and unloads,
    // doing nothing else.
    void guardedHandlers()
    {
        QFETCH(QString, handler);
        QFETCH(QList<int>, expected);
        QFETCH(int, failureCode);
        QFETCH(QString, suffix);
        // The states are walked inside one data row, so the first mismatch ends the row and later
        // states go untried. The new Fixture on each round keeps a closed window or a moved state
        // from reaching the next one.
        for (int state : kAllStates) {
            Fixture f;
            FakeWindow &window = f.window;
            Machine &machine = f.machine;
            // Forces the number without going through the steps that normally lead there. The
            // machine is not loaded in this test, so the handler is called directly and not
            // through a service signal.
            machine.setTestStateForTests(state);
            handlers().value(handler)(machine);
            const QString where = handler + QStringLiteral(" in state %1").arg(state);
            if (expected.contains(state)) {
                // The state's own work follows (states 7 and 8 end the run by design).
                QVERIFY2(window.messages.isEmpty(), qPrintable(where + QStringLiteral(": ") + window.messages.join(u',')));
                // scannerStopped is expected in 7 and 8 as well, but there it may close the
                // window; in 5, 6 and 11 the window has to stay.
                QVERIFY2(window.loaded || (handler == QStringLiteral("B scannerStopped") && (state == 7 || state == 8)),
                         qPrintable(where));
            } else {
                // The full list is compared, so a lock, a caption or a second message before the
                // unload would fail as well.
                QCOMPARE(window.calls, (QStringList{QStringLiteral("message"), QStringLiteral("unload")}));
                QCOMPARE(window.messages.value(0), CommonRoutines::buildErrorMessage(failureCode, state) + suffix);
                // The refused event must leave the state number as it was, even though the window
                // has been unloaded.
                QCOMPARE(machine.testState(), state);
            }
        }
    }

    // The expected lines are compared character by character, including the runs of spaces, which
    // differ from tag to tag.
    void traceLines_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("line");
        // State 2 where the guard allows it, so only the trace is at stake.
        QTest::newRow("B DO") << "B dataObtained" << "T B DO  2";
        QTest::newRow("B NHW") << "B noHardwareConnected" << "T B NHW 2";
        QTest::newRow("B CS") << "B clearBreakerScanErrorCalled" << "T B CS  2";
        QTest::newRow("B E with code") << "B errorAtTestkit" << "T B E   2   5";
        QTest::newRow("B F2C with code and step") << "B handleFailedToComplete" << "T B F2C 2   256   4";
        QTest::newRow("T F2C shares the B tag") << "T handleFailedToComplete" << "T B F2C 2   256   4";
        QTest::newRow("B WV version only") << "B wrongDataVersionFromTestkit" << "T B WV  2";
        QTest::newRow("B S+") << "B scannerStarted" << "T B S+  2";
        QTest::newRow("B S-") << "B scannerStopped" << "T B S-  2";
        QTest::newRow("T AT+ with result") << "T automaticTestStartRequestIssued" << "T T AT+ 2  5";
        QTest::newRow("T AT-") << "T automaticTestStopRequestIssued" << "T T AT- 2";
        // The handler is given 0xE000, but the line carries the state alone.
        QTest::newRow("T ACFG") << "T automaticTripTestCfgInfoObtained" << "T T ACFG 2";
        QTest::newRow("T ASTAT True") << "T automaticTripTestStatusObtained" << "T T ASTAT 2  True";
        QTest::newRow("T MSTAT False") << "T manualTripTestStatusObtained" << "T T MSTAT 2  False";
        QTest::newRow("T E with code") << "T errorAtTestkit" << "T T E   2   5";
        // The 3 is the version from the handler table, while the state is 2. In the "B WV" row
        // both are 2, so this row is the one that shows which of them is printed.
        QTest::newRow("T WV version only") << "T wrongDataVersionFromTestkit" << "T T WV  3";
        QTest::newRow("T MT+ with result") << "T manualTestStartRequestIssued" << "T T MT+ 2  5";
        QTest::newRow("T MT-") << "T manualTestStopRequestIssued" << "T T MT- 2";
        // The machine is new for this row and has had no kit error, so the last test error prints
        // as 0.
        QTest::newRow("T CTE with the last test error") << "T clearTestErrorCalled" << "T T CTE 2   0";
        QTest::newRow("T TBDATA") << "T tripBandDataAcquired" << "T T TBDATA 2";
        QTest::newRow("delay timer") << "delay timer" << "T DTMR 2";
        QTest::newRow("poll timer") << "poll timer" << "T PTMR 2";
    }

    void traceLines()
    {
        QFETCH(QString, handler);
        QFETCH(QString, line);
        Fixture f;
        Machine &machine = f.machine;
        machine.setTestStateForTests(2);
        // The spy has to be attached before the handler runs, since signals emitted earlier are
        // not recorded.
        QSignalSpy trace(&machine, &Machine::traceLine);
        handlers().value(handler)(machine);
        // Guards the first() call below, which needs a non-empty list. More than one line is
        // allowed because a handler may trace further steps, or fail its state check:
        // scannerStarted is not expected in state 2, yet its trace line must still come first.
        QVERIFY(trace.size() >= 1);
        QCOMPARE(trace.first().first().toString(), line);
    }

    void manualTestSettingsAsString_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("fullStrings");
        QTest::addColumn<float>("irms");
        QTest::addColumn<int>("faultType");
        QTest::addColumn<QString>("expected");
        // Whole numbers print without a decimal point, so 1200.0f gives "1200", while 0.5f in the
        // next row keeps its fraction.
        QTest::newRow("manual, long time") << 0 << true << 1200.0f << 0x8000
                                           << "\r\nI(rms) Level:    1200\r\nFault Type:    Long Time";
        QTest::newRow("manual, ground fault, fraction") << 0 << true << 0.5f << 0x1000
                                                        << "\r\nI(rms) Level:    0.5\r\nFault Type:    Ground Fault";
        // 0xE000 has three bits set and matches no single band: the label stays and the name after
        // it is empty. The level is still printed.
        QTest::newRow("manual, a code that is no band") << 0 << true << 3.0f << 0xE000
                                                        << "\r\nI(rms) Level:    3\r\nFault Type:    ";
        // Only mode 0 yields text; the same level and fault type in mode 1 or 2 give an empty
        // string.
        QTest::newRow("automatic mode") << 1 << true << 1200.0f << 0x8000 << "";
        QTest::newRow("trip-band mode") << 2 << true << 1200.0f << 0x8000 << "";
        QTest::newRow("strings database incomplete") << 0 << false << 1200.0f << 0x8000 << "";
    }

    void manualTestSettingsAsString()
    {
        QFETCH(int, mode);
        QFETCH(bool, fullStrings);
        QFETCH(float, irms);
        QFETCH(int, faultType);
        QFETCH(QString, expected);
        // Both the file and the strings already loaded must go before each row. The rows before
        // the last install a full database, and without this step the incomplete case would be
        // tested against their strings.
        QFile::remove(ProgramPaths::filePath(QStringLiteral("str.db")));
        testkitStringMgr::resetForTests();
        if (fullStrings)
            QVERIFY(StringsDbFile::installTwoPerSet());
        Fixture f;
        f.machine.setTestMode(mode);
        // The values are set straight on the machine, so neither the manual panel nor its checks
        // take part.
        f.machine.manualIrms = irms;
        f.machine.manualFaultType = faultType;
        QCOMPARE(f.machine.manualTestSettingsAsString(), expected);
    }

    // With the maintenance log on, every handler's trace line lands there.
    void traceReachesTheMaintenanceLog()
    {
        MaintenanceLogger *log = MaintenanceLogger::instance();
        log->setFileSpec(folder.filePath(QStringLiteral("maint.log")));
        log->setIsEnabled(true);
        Fixture f;
        // dataObtained is expected in state 4, so no failure message gets mixed into this check.
        f.machine.setTestStateForTests(4);
        f.machine.myBreakerParmsMgr_dataObtained(0);
        // The logger is shared by the process, and left on it would go on recording the tests that
        // follow.
        log->setIsEnabled(false);
        // Only the end of the file is compared, so whatever the logger writes ahead of the trace
        // line does not matter. The CR LF pair is part of the check.
        QVERIFY(LogLines::fileContents(log->fileSpec()).endsWith("T B DO  4\r\n"));
    }

    void failuresInAnyState_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("message");
        // Uses the same 256 and 4 that the handler table passes in. The state takes no part in
        // this text, which is why one expected message serves all three states tried below.
        const QString link = CommonRoutines::buildErrorMessage(256, 4);
        QTest::newRow("link failure, breaker service") << "B handleFailedToComplete" << link;
        QTest::newRow("link failure, test service") << "T handleFailedToComplete" << link;
        QTest::newRow("wrong version, breaker service: 500B")
            << "B wrongDataVersionFromTestkit" << CommonRoutines::buildErrorMessage(0x500B, 2);
        QTest::newRow("wrong version, test service: 500A")
            << "T wrongDataVersionFromTestkit" << CommonRoutines::buildErrorMessage(0x500A, 3);
    }

    // Whatever the state, the failure's text and the window is gone, with
    // the link's handler back to the one found at load.
    void failuresInAnyState()
    {
        QFETCH(QString, handler);
        QFETCH(QString, message);
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        CompletionRecorder before;
        // Stands in for whoever owned the link before the window was shown. It is set once,
        // outside the loop, because each round must end with it back in place for the next load.
        zentraPrCmdForm::instance()->cmdCompleteHandler = &before;
        for (int state : {1, 12, 24}) {
            Fixture f;
            FakeWindow &window = f.window;
            Machine &machine = f.machine;
            machine.load();
            // Forced after load, so that the state under test is the last one set before the
            // handler runs.
            machine.setTestStateForTests(state);
            // Clearing the handler makes the last comparison meaningful: the recorder can be there
            // again only if the unload put it back.
            zentraPrCmdForm::instance()->cmdCompleteHandler = nullptr;
            handlers().value(handler)(machine);
            QCOMPARE(window.messages, QStringList{message});
            // Compared from the message onwards, since load may already have made requests of its
            // own.
            QCOMPARE(window.calls.mid(window.calls.indexOf(QStringLiteral("message"))),
                     (QStringList{QStringLiteral("message"), QStringLiteral("unload")}));
            QVERIFY(!machine.isBound());
            QCOMPARE(zentraPrCmdForm::instance()->cmdCompleteHandler, &before);
        }
    }

    // A manual start may be 0, but an automatic start must be above 0. In step mode the end may be
    // 0 and the increment need only be a number, so 20, -5, 10 passes. Without step mode the
    // manual panel is judged by its start alone, and the automatic panel by none of its boxes.
    void settingsChecked_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QStringList>("input"); // start, increment, end
        QTest::addColumn<bool>("step");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("manual, start not a number") << false << QStringList{"x", "1", "2"} << false << false;
        QTest::newRow("manual, negative start") << false << QStringList{"-1", "1", "2"} << false << false;
        QTest::newRow("manual, start 0 accepted") << false << QStringList{"0", "", ""} << false << true;
        QTest::newRow("manual step, negative end") << false << QStringList{"10", "5", "-1"} << true << false;
        QTest::newRow("manual step, increment not a number") << false << QStringList{"10", "x", "20"} << true << false;
        QTest::newRow("manual step, negative increment accepted") << false << QStringList{"20", "-5", "10"} << true << true;
        QTest::newRow("manual, step boxes not read without step mode") << false << QStringList{"10", "x", "-1"} << false << true;
        QTest::newRow("automatic step, start 0 refused") << true << QStringList{"0", "1", "2"} << true << false;
        // An end below the start is accepted: 1, 0.5, 0 passes, so no order between the two is
        // demanded.
        QTest::newRow("automatic step, end 0 accepted") << true << QStringList{"1", "0.5", "0"} << true << true;
        QTest::newRow("automatic step, increment not a number") << true << QStringList{"1", "x", "2"} << true << false;
        QTest::newRow("automatic, step boxes not read without step mode") << true << QStringList{"x", "x", "x"} << false << true;
    }

    // Settings the kit cannot be given are refused with 335 before any
    // request; the panel stays for the user to mend them.
    void settingsChecked()
    {
        QFETCH(bool, automatic);
        QFETCH(QStringList, input);
        QFETCH(bool, step);
        QFETCH(bool, accepted);
        Fixture f;
        // These are the states from which the two buttons are tried, 4 for the automatic panel and
        // 24 for the manual one. A refusal has to leave the machine in the same state so that the
        // user can click again.
        f.machine.setTestStateForTests(automatic ? 4 : 24);
        // Both panels get the same input whichever button is clicked, which lets one data table
        // serve the two.
        f.window.manual = {input[0], input[1], input[2], step, 0x8000};
        f.window.autoInput = {input[0], input[1], input[2], step, false};
        if (automatic)
            f.machine.cmdAutoTestButton_Click();
        else
            f.machine.cmdCfgManualTripTestOK_Click();
        // No kit is started here, so acceptance is judged by the controls being locked and no
        // message being shown, not by a request arriving.
        if (accepted) {
            QCOMPARE(f.window.messages, QStringList());
            QVERIFY(f.window.calls.contains(QStringLiteral("lock")));
        } else {
            QCOMPARE(f.window.messages, QStringList{MessageTable::text(MsgId::kEnterNumericValuesSettingsStarting)});
            // The message is the sole call: no lock, and no unload that would take the panel away.
            QCOMPARE(f.window.calls, QStringList{QStringLiteral("message")});
            QCOMPARE(f.machine.testState(), automatic ? 4 : 24);
        }
    }

    // Each row pairs a waiting state with the reply that would normally lead on towards the test,
    // and says which of the two cancel buttons is clicked.
    void cancelBeforeATestRuns_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("manualCancel");
        QTest::addColumn<QString>("reply");
        QTest::newRow("manual, scanner stopping") << 6 << true << "B scannerStopped";
        QTest::newRow("automatic, scanner stopping") << 5 << false << "B scannerStopped";
        QTest::newRow("automatic, configuration asked for") << 14 << false << "T automaticTripTestCfgInfoObtained";
        QTest::newRow("automatic, step point asked for") << 13 << false << "T tripBandDataAcquired";
    }

    // Cancel while the request before a test start is out: its reply closes
    // the window, and no test is started at the kit only to be stopped.
    void cancelBeforeATestRuns()
    {
        QFETCH(int, state);
        QFETCH(bool, manualCancel);
        QFETCH(QString, reply);
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        Fixture f;
        f.machine.load();
        // Drops what load asked of the window, so that the comparison at the end covers the cancel
        // and the reply alone.
        f.window.calls.clear();
        f.machine.setTestStateForTests(state);
        if (manualCancel)
            f.machine.cmdCancelManualTripTest_Click();
        else
            f.machine.cmdCancelAutoTest_Click();
        // The click has to leave a mark that the reply handler can find, because the answer to the
        // earlier request is still on its way.
        QVERIFY(f.machine.cancelRequested());
        handlers().value(reply)(f.machine);
        // Long enough for a request sent on the way to reach the kit.
        EventLoopWait::passes();
        // No message may appear: a cancel is not a failure, and the awaited reply is not an event
        // in the wrong state.
        QCOMPARE(f.window.calls, (QStringList{QStringLiteral("lock"), QStringLiteral("unload")}));
        // The transcript runs from the start of this kit, so it would also show a start request
        // that was followed by a stop.
        QCOMPARE(kit.device().transcript(), QStringList());
    }

    // The window's unload: service events stop arriving, both timers stop,
    // the trip-band log goes off, and nothing is sent to the kit.
    void unloadReleasesEverything()
    {
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        Fixture f;
        FakeWindow &window = f.window;
        Machine &machine = f.machine;
        machine.load();
        QVERIFY(machine.isBound());
        // scannerStarted is expected in state 1 alone, so state 2 makes the next call fail and
        // close the window, which runs the machine's first unload.
        machine.setTestStateForTests(2);
        machine.myBreakerParmsMgr_scannerStarted(true); // wrong state: closes
        QVERIFY(!window.loaded);
        // Switched on after that first unload, so the check below depends on the direct unload
        // that follows. It also shows that a second unload can be run.
        tripBandLogger::instance()->setIsEnabled(true);
        machine.unload();
        QVERIFY(!tripBandLogger::instance()->isEnabled());
        QVERIFY(!machine.isTimerRunning());
        QSignalSpy trace(&machine, &Machine::traceLine);
        // Goes through the service's signal and not the handler, because the connection is what is
        // being tested. A machine still bound would trace the event, so zero lines means it no
        // longer listens.
        emit TestExecutionMgr::instance()->errorAtTestkit(7);
        QCOMPARE(trace.size(), 0);
        EventLoopWait::passes();
        QCOMPARE(kit.device().transcript(), QStringList());
    }

    // Trip band with no breaker handed in: 311 at load, no request, and the
    // window closes once the message is answered (it offers no way out).
    void tripBandWithoutBreaker()
    {
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        Fixture f;
        FakeWindow &window = f.window;
        Machine &machine = f.machine;
        // Mode and breaker are set before load, since load is where the missing breaker has to be
        // noticed.
        machine.setTestMode(Machine::ModeTripBand);
        machine.setTestedBreakerInfo(nullptr);
        machine.load();
        QCOMPARE(window.messages,
                 QStringList{QStringLiteral("You must enter positive numeric value for settings on this page")});
        QVERIFY(!window.loaded);
        // A request may be waiting for the event loop, so the loop must run before an empty
        // transcript proves anything.
        EventLoopWait::passes();
        QCOMPARE(kit.device().transcript(), QStringList());
    }

    // The first acquisition of each showing switches the log on, so a second
    // showing empties it and starts again from start current 1.
    void secondShowingStartsOver()
    {
        // One kit and one data object serve both showings, while the machine and window are new
        // each time. The kit's command count therefore adds up over the two.
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        TkStoredTestFileData data;
        for (int showing = 1; showing <= 2; ++showing) {
            Fixture f;
            FakeWindow &window = f.window;
            Machine &machine = f.machine;
            machine.setTestMode(Machine::ModeTripBand);
            machine.setTestedBreakerInfo(&data);
            machine.load();
            // The acquisitions run through the event loop until the window closes itself. The wait
            // ends as soon as it has, and fails after 20 seconds.
            QTRY_VERIFY_WITH_TIMEOUT(!window.loaded, 20000);
            // An empty list tells a finished run from one closed by a failure, which would have
            // left its text here.
            QCOMPARE(window.messages, QStringList());
            QCOMPARE(window.calls.first(), QStringLiteral("caption Get Trip Band Data Points..."));
            // One lock for each acquisition, matched by the same number of unlocks below, so the
            // controls do not stay locked at the end.
            QCOMPARE(window.calls.count(QStringLiteral("lock")), 29);
            QCOMPARE(window.calls.count(QStringLiteral("unlock")), 29);
            const QByteArray log = LogLines::fileContents(tripBandLogger::instance()->fileSpec());
            // The second showing must empty the file first. If it appended instead, this count
            // would be 2 on the second round.
            QCOMPARE(log.count("Logging started at: "), 1);
            // 145 is 29 times 5, five lines for each acquisition, on top of three others. A log
            // carried over from the first showing would double the total of 148.
            QCOMPARE(log.count("\r\n"), 3 + 145);
        }
        // Two showings of 29 acquisitions make 58 commands, so nothing was sent twice and no other
        // command was mixed in.
        QCOMPARE(kit.device().commandsReceived().size(), 58);
        QCOMPARE(data.theBreaker().IrVal(), 1.0f);
        QCOMPARE(data.theBreaker().IoVal(), 1.0f);
    }
};

// Creates the application object before the tests run; the event loop, the timers and the waits
// above depend on it.
QTEST_MAIN(TestTestWindowStateMachine)
#include "tst_testwindowstatemachine.moc"
