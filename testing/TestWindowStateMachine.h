#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <initializer_list>
#include <memory>

class QTimer;
class TestWindowHost;
class TkStoredTestFileData;
class TripTestConfig;
class TripTestData;
class ZentPrCmdCompletion;
class breaker;

// The test window's logic without its widgets: the state variable, the
// handlers of the breaker parameter and test execution services and of the
// two one-second timers, and the trip-band acquisition. One kit request is
// outstanding at a time; the window closes itself when a run ends or on any
// failure. Members keep their values from one showing to the next; load
// resets only what a new showing must start from.
class TestWindowStateMachine : public QObject
{
    Q_OBJECT

public:
    enum TestMode { ModeManual = 0, ModeAutomatic = 1, ModeTripBand = 2 };

    enum TestState {
        StateScannerStartRequested = 1,
        StateScannerRunning = 2,
        StateProtectionPickLists = 4,
        StateAutomaticStartStoppingScanner = 5,
        StateManualStartStoppingScanner = 6,
        StateCancelledDuringScan = 7,
        StateCancelledBeforeAutomatic = 8,
        StateScanErrorStoppingScanner = 11,
        StateTripBandRequest = 12,
        StateAutomaticStepRequest = 13,
        StateAutomaticConfigRequested = 14,
        StateClearingScanError = 15,
        StateClearingManualTestError = 16,
        StateClearingAutomaticTestError = 17,
        StateManualStartRequested = 18,
        StateManualRunning = 19,
        StateManualStopRequested = 20,
        StateAutomaticStartRequested = 21,
        StateAutomaticRunning = 22,
        StateAutomaticStopRequested = 23,
        StateLoaded = 24
    };

    // Failure codes of events that come in a state their handler does not
    // expect, and of wrong data versions.
    enum FailureCode {
        UnexpectedDataObtained = 0x5003,
        UnexpectedNoHardware = 0x5004,
        UnexpectedScanError = 0x5005,
        UnexpectedScannerStarted = 0x5006,
        UnexpectedScannerStopped = 0x5007,
        UnexpectedScannerDelayTick = 0x5008,
        UnexpectedPollTick = 0x5009,
        WrongTestDataVersion = 0x500A,
        WrongBreakerDataVersion = 0x500B
    };

    static constexpr int kPickLists = 20;
    static constexpr int kTimerIntervalMs = 1000;
    // The trip-band run: 29 acquisitions of 5 points, start currents 1 to 29.
    static constexpr int kTripBandPoints = 5;
    static constexpr float kTripBandEnd = 30.0f;
    static constexpr int kOverload = 0xE000;
    static constexpr int kGroundFault = 0x1000;

    explicit TestWindowStateMachine(TestWindowHost &host, QObject *parent = nullptr);
    ~TestWindowStateMachine() override;

    int testMode() const { return m_testMode; }
    void setTestMode(int mode) { m_testMode = mode; }
    bool doQuickBreakerScan() const { return m_doQuickBreakerScan; }
    void setDoQuickBreakerScan(bool on) { m_doQuickBreakerScan = on; }
    bool allowContinuousRunTests() const { return m_allowContinuousRunTests; }
    void setAllowContinuousRunTests(bool on) { m_allowContinuousRunTests = on; }
    bool cancelRequested() const { return m_cancelRequested; }

    // Keeps a reference to the file's breaker, not a copy: the trip-band run
    // sets its Ir and Io in the test file itself.
    void setTestedBreakerInfo(TkStoredTestFileData *theData);
    breaker *testedBreaker() const { return m_testedBreaker; }

    int testState() const { return m_testState; }
    float tripBandCounter() const { return m_tripBandCounter; }
    int lastTestErrorCode() const { return m_lastTestErrorCode; }
    bool isBound() const { return !m_bindings.isEmpty(); }
    bool isTimerRunning() const;

    // The window's load once its widgets are ready: binds the services,
    // keeps the link's completion handler and starts the mode (trip band:
    // the first request goes out before this returns).
    void load();
    // The window's unload: the services' later events no longer arrive, the
    // link gets back the handler it had at load, the trip-band log goes off.
    // Nothing is sent to the kit.
    void unload();

    // Handlers of the shared breaker parameter service.
    void myBreakerParmsMgr_dataObtained(int listsIncluded);
    void myBreakerParmsMgr_noHardwareConnected();
    void myBreakerParmsMgr_clearBreakerScanErrorCalled();
    void myBreakerParmsMgr_errorAtTestkit(int errCode);
    void myBreakerParmsMgr_handleFailedToComplete(int errCode, int additionalErrorInfo);
    void myBreakerParmsMgr_scannerStarted(bool needToTurnOffScannerWhenFinished);
    void myBreakerParmsMgr_scannerStopped();
    void myBreakerParmsMgr_wrongDataVersionFromTestkit(int rcvdVersionNumber);

    // Handlers of the shared test execution service.
    void myTestExecutionMgr_automaticTestStartRequestIssued(int status);
    void myTestExecutionMgr_automaticTestStopRequestIssued();
    void myTestExecutionMgr_automaticTripTestCfgInfoObtained(int validTripTestMask);
    void myTestExecutionMgr_automaticTripTestStatusObtained(bool isTestComplete);
    void myTestExecutionMgr_clearTestErrorCalled();
    void myTestExecutionMgr_errorAtTestkit(int errCode);
    void myTestExecutionMgr_handleFailedToComplete(int errCode, int additionalErrorInfo);
    void myTestExecutionMgr_manualTestStartRequestIssued(int status);
    void myTestExecutionMgr_manualTestStopRequestIssued();
    void myTestExecutionMgr_manualTripTestStatusObtained(bool isTestComplete, TripTestData *theResults);
    void myTestExecutionMgr_tripBandDataAcquired();
    void myTestExecutionMgr_wrongDataVersionFromTestkit(int rcvdVersionNumber);

    // Timer ticks; each handler switches its timer off first.
    void delayAfterBreakerParmsScannerStartedTimer_Timer();
    void pollTestStatusTimer_Timer();

    // The trip-band panel's buttons (the panel stays hidden; the run presses
    // them itself): one acquisition step, and the end of the run.
    void cmdDoGetTripBandData_Click();
    void cmdCancelGetTripBandData_Click();

    // The manual test's current and band (set by the manual settings panel);
    // empty unless the strings database is full and the mode is manual.
    float manualIrms = 0.0f;
    int manualFaultType = 0;
    QString manualTestSettingsAsString() const;

    // Buttons of the manual panels.
    void cmdCfgManualTripTestOK_Click();
    void cmdCfgManualTripTestCancel_Click();
    void cmdGoManualtripTest_Click();
    void cmdCancelManualTripTest_Click();
    // The pick list: OK, a double-click or Enter picks the position shown
    // selected in the list with this id.
    void processUserSelection(int listId, int position);
    void cmdUserSelectCancel_Click();
    // Buttons of the automatic panel.
    void cmdAutoTestButton_Click();
    void cmdCancelAutoTest_Click();

    // The entries a pick list offers, and the position preselected (-1 when
    // there is none: the list is skipped).
    struct PickList
    {
        QStringList entries;
        int selected = -1;
    };
    PickList pickListEntries(int listId) const;
    // The lists still to offer, in the order they come: system lists, then
    // protection lists.
    static const std::array<int, 7> kSystemListOrder;

    // Tests only: the interval of both timers (1000 ms; 0 restores it).
    static void setTimerIntervalForTests(int ms);
    // The title of a step test's row in the automatic results.
    static QString autoStepTitle(float ie);

    // Tests only: puts the machine in a state without the road to it.
    void setTestStateForTests(int state) { m_testState = state; }

signals:
    // Every trace line, as the maintenance log records it.
    void traceLine(const QString &line);

private:
    void trace(const QString &line);
    QString stateText() const { return QString::number(m_testState); }
    // False (after the message and the unload) when testState is not one of
    // states; textSuffix follows the failure text.
    bool expectState(std::initializer_list<int> states, int failureCode, const QString &textSuffix = QString());
    // Message box, then unload; nothing else happens in the window.
    void failAndUnload(const QString &text);
    void bindServices();
    void stopTimers();
    void startTripBand();
    void showLogFileError();
    void showTripBandSettingsError();
    void kitErrorAndUnload(int errCode);
    void showTestErrorAndUnload();
    void cancelTestPanel(int scanningState, int cancelledState);

    // Scan and pick lists.
    void startScan();
    void continueBreakerSystemSetup();
    void continueProtectionSetup();
    // False when the list is fixed, done or empty (marked done then).
    bool showUserSelectList(int listId);
    bool isListOpen(int listId) const;

    // Manual test.
    QString manualSetupText() const;
    void startManualTest();
    void showManualLogError();

    // Automatic tests.
    void showAutoPanel();
    void runNextAutomaticTest();
    void nextAutoStep();
    void showAutoTestResult(int index, int code);
    void addAutoTestResultRow(const QString &title, const TripTestConfig &cfg);
    void addNotTestableResultRow(const QString &title);
    void finishAutoTests();
    void showAutoLogError(const QString &path);

    TestWindowHost &m_host;
    QTimer *delayAfterBreakerParmsScannerStartedTimer = nullptr;
    QTimer *pollTestStatusTimer = nullptr;

    int m_testState = StateLoaded;
    int m_testMode = ModeManual;
    bool m_doQuickBreakerScan = false;
    bool m_allowContinuousRunTests = false;
    bool m_cancelRequested = false;
    int m_noHardwareRetryCount = 0;
    int m_lastScanErrorCode = 0;
    int m_lastTestErrorCode = 0;
    std::array<bool, kPickLists> m_pickListDone{};
    ZentPrCmdCompletion *m_savedCmdCompleteHandler = nullptr;
    QList<QMetaObject::Connection> m_bindings;

    breaker *m_testedBreaker = nullptr;
    float m_tripBandCounter = 1.0f;
    int m_tripBandFaultStyle = kOverload;

    float m_manualIncrement = 0.0f;
    float m_manualEnd = 0.0f;
    bool m_manualStepMode = false;
    float m_savedManualStart = 0.0f;
    float m_savedManualIncrement = 0.0f;
    float m_savedManualEnd = 0.0f;
    int m_savedManualFaultType = 0;
    bool m_savedManualStepMode = false;

    int m_testableBandsMask = 0;
    std::array<bool, 4> m_autoTestDone{};
    int m_currentAutoTestIndex = 0;
    bool m_autoStepMode = false;
    float m_autoStepIe = 0.0f;
    float m_autoStepIncrement = 0.0f;
    float m_autoStepEnd = 0.0f;
    int m_autoStepFaultStyle = 0;
    std::unique_ptr<TripTestConfig> m_stepTestConfig;
    float m_savedAutoStepStart = 0.0f;
    float m_savedAutoStepIncrement = 0.0f;
    float m_savedAutoStepEnd = 0.0f;
    int m_savedAutoStepFaultStyle = 0;
    bool m_autoTestsFinished = false;
};
