#include "testing/TestWindowStateMachine.h"

#include "link/BreakerParamsMgr.h"
#include "link/CommonRoutines.h"
#include "link/TestExecutionMgr.h"
#include "link/testkitStringMgr.h"
#include "link/zentraPrCmdForm.h"
#include "records/LoggerError.h"
#include "records/GenPurposeFormatRoutines.h"
#include "records/MaintenanceLogger.h"
#include "records/TkStoredTestFileData.h"
#include "records/breaker.h"
#include "records/tripBandLogger.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "testing/TestWindowHost.h"

#include <QTimer>

#include <algorithm>

namespace {

constexpr int kKitErrorTextSet = 8;
constexpr float kTripBandFirstStart = 1.0f;
constexpr float kTripBandSetting = 1.0f;
constexpr double kTripBandIncrementPerIr = 0.2;

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

TestWindowStateMachine::TestWindowStateMachine(TestWindowHost &host, QObject *parent)
    : QObject(parent), m_host(host)
{
    delayAfterBreakerParmsScannerStartedTimer = new QTimer(this);
    pollTestStatusTimer = new QTimer(this);
    for (QTimer *timer : {delayAfterBreakerParmsScannerStartedTimer, pollTestStatusTimer}) {
        timer->setInterval(0);
        timer->setSingleShot(false);
    }
    connect(delayAfterBreakerParmsScannerStartedTimer, &QTimer::timeout, this,
            &TestWindowStateMachine::delayAfterBreakerParmsScannerStartedTimer_Timer);
    connect(pollTestStatusTimer, &QTimer::timeout, this, &TestWindowStateMachine::pollTestStatusTimer_Timer);
}

TestWindowStateMachine::~TestWindowStateMachine()
{
    for (const auto &c : std::as_const(m_bindings))
        disconnect(c);
}

void TestWindowStateMachine::setTestedBreakerInfo(TkStoredTestFileData *theData)
{
    m_testedBreaker = theData ? &theData->theBreaker() : nullptr;
}

bool TestWindowStateMachine::isTimerRunning() const
{
    return delayAfterBreakerParmsScannerStartedTimer->isActive() || pollTestStatusTimer->isActive();
}

void TestWindowStateMachine::load()
{
    m_testState = StateLoaded;
    m_cancelRequested = false;
    bindServices();
    m_savedCmdCompleteHandler = zentraPrCmdForm::instance()->cmdCompleteHandler;
    m_pickListDone.fill(false);

    switch (m_testMode) {
    case ModeManual:
        m_host.showManualSettingsPanel();
        break;
    case ModeAutomatic:
        m_host.setCaption(MessageTable::text(MsgId::kAutomaticSecondaryInjectionTest));
        m_host.showPleaseWait();
        break;
    case ModeTripBand:
        startTripBand();
        break;
    default:
        m_host.showPleaseWait();
        break;
    }
}

void TestWindowStateMachine::unload()
{
    stopTimers();
    for (const auto &c : std::as_const(m_bindings))
        disconnect(c);
    m_bindings.clear();
    zentraPrCmdForm::instance()->cmdCompleteHandler = m_savedCmdCompleteHandler;
    tripBandLogger::instance()->setIsEnabled(false);
}

void TestWindowStateMachine::bindServices()
{
    for (const auto &c : std::as_const(m_bindings))
        disconnect(c);
    m_bindings.clear();

    TestExecutionMgr *t = TestExecutionMgr::instance();
    m_bindings << connect(t, &TestExecutionMgr::automaticTestStartRequestIssued, this,
                          &TestWindowStateMachine::myTestExecutionMgr_automaticTestStartRequestIssued)
               << connect(t, &TestExecutionMgr::automaticTestStopRequestIssued, this,
                          &TestWindowStateMachine::myTestExecutionMgr_automaticTestStopRequestIssued)
               << connect(t, &TestExecutionMgr::automaticTripTestCfgInfoObtained, this,
                          &TestWindowStateMachine::myTestExecutionMgr_automaticTripTestCfgInfoObtained)
               << connect(t, &TestExecutionMgr::automaticTripTestStatusObtained, this,
                          &TestWindowStateMachine::myTestExecutionMgr_automaticTripTestStatusObtained)
               << connect(t, &TestExecutionMgr::clearTestErrorCalled, this,
                          &TestWindowStateMachine::myTestExecutionMgr_clearTestErrorCalled)
               << connect(t, &TestExecutionMgr::errorAtTestkit, this,
                          &TestWindowStateMachine::myTestExecutionMgr_errorAtTestkit)
               << connect(t, &TestExecutionMgr::handleFailedToComplete, this,
                          &TestWindowStateMachine::myTestExecutionMgr_handleFailedToComplete)
               << connect(t, &TestExecutionMgr::manualTestStartRequestIssued, this,
                          &TestWindowStateMachine::myTestExecutionMgr_manualTestStartRequestIssued)
               << connect(t, &TestExecutionMgr::manualTestStopRequestIssued, this,
                          &TestWindowStateMachine::myTestExecutionMgr_manualTestStopRequestIssued)
               << connect(t, &TestExecutionMgr::manualTripTestStatusObtained, this,
                          &TestWindowStateMachine::myTestExecutionMgr_manualTripTestStatusObtained)
               << connect(t, &TestExecutionMgr::tripBandDataAcquired, this,
                          &TestWindowStateMachine::myTestExecutionMgr_tripBandDataAcquired)
               << connect(t, &TestExecutionMgr::wrongDataVersionFromTestkit, this,
                          &TestWindowStateMachine::myTestExecutionMgr_wrongDataVersionFromTestkit);

    BreakerParamsMgr *b = BreakerParamsMgr::instance();
    m_bindings << connect(b, &BreakerParamsMgr::dataObtained, this,
                          &TestWindowStateMachine::myBreakerParmsMgr_dataObtained)
               << connect(b, &BreakerParamsMgr::noHardwareConnected, this,
                          &TestWindowStateMachine::myBreakerParmsMgr_noHardwareConnected)
               << connect(b, &BreakerParamsMgr::clearBreakerScanErrorCalled, this,
                          &TestWindowStateMachine::myBreakerParmsMgr_clearBreakerScanErrorCalled)
               << connect(b, &BreakerParamsMgr::errorAtTestkit, this,
                          &TestWindowStateMachine::myBreakerParmsMgr_errorAtTestkit)
               << connect(b, &BreakerParamsMgr::handleFailedToComplete, this,
                          &TestWindowStateMachine::myBreakerParmsMgr_handleFailedToComplete)
               << connect(b, &BreakerParamsMgr::scannerStarted, this,
                          &TestWindowStateMachine::myBreakerParmsMgr_scannerStarted)
               << connect(b, &BreakerParamsMgr::scannerStopped, this,
                          &TestWindowStateMachine::myBreakerParmsMgr_scannerStopped)
               << connect(b, &BreakerParamsMgr::wrongDataVersionFromTestkit, this,
                          &TestWindowStateMachine::myBreakerParmsMgr_wrongDataVersionFromTestkit);
}

void TestWindowStateMachine::stopTimers()
{
    delayAfterBreakerParmsScannerStartedTimer->stop();
    pollTestStatusTimer->stop();
}

void TestWindowStateMachine::trace(const QString &line)
{
    // The maintenance log is off at start and never raises.
    MaintenanceLogger::instance()->logData(line);
    emit traceLine(line);
}

bool TestWindowStateMachine::expectState(std::initializer_list<int> states, int failureCode,
                                         const QString &textSuffix)
{
    if (std::find(states.begin(), states.end(), m_testState) != states.end())
        return true;
    failAndUnload(CommonRoutines::buildErrorMessage(failureCode, m_testState) + textSuffix);
    return false;
}

void TestWindowStateMachine::failAndUnload(const QString &text)
{
    // A tick while the box is up would act on a window that is closing.
    stopTimers();
    m_host.showMessage(text);
    m_host.unloadWindow();
}

QString TestWindowStateMachine::manualTestSettingsAsString() const
{
    if (!testkitStringMgr::instance()->isFull() || m_testMode != ModeManual)
        return QString();
    int band = 0;
    switch (manualFaultType) {
    case 0x8000: band = MsgId::kLongTime; break;
    case 0x4000: band = MsgId::kShortTime; break;
    case 0x2000: band = MsgId::kInstantaneous; break;
    case 0x1000: band = MsgId::kGroundFault; break;
    default: break;
    }
    const QString lineBreak = QStringLiteral("\r\n");
    const QString gap(4, QLatin1Char(' '));
    return lineBreak + MessageTable::text(MsgId::kIRmsLevel) + gap + GenPurposeFormatRoutines::plainNumberText(manualIrms)
           + lineBreak + MessageTable::text(MsgId::kFaultType) + gap + (band ? MessageTable::text(band) : QString());
}

// ---- breaker parameter service ----

void TestWindowStateMachine::myBreakerParmsMgr_dataObtained(int)
{
    trace(QStringLiteral("T B DO  ") + stateText());
    if (!expectState({StateScannerRunning, StateProtectionPickLists}, UnexpectedDataObtained))
        return;
}

void TestWindowStateMachine::myBreakerParmsMgr_noHardwareConnected()
{
    trace(QStringLiteral("T B NHW ") + stateText());
    if (!expectState({StateScannerRunning}, UnexpectedNoHardware))
        return;
}

void TestWindowStateMachine::myBreakerParmsMgr_clearBreakerScanErrorCalled()
{
    trace(QStringLiteral("T B CS  ") + stateText());
    if (m_testState != StateClearingScanError)
        return;
}

void TestWindowStateMachine::myBreakerParmsMgr_errorAtTestkit(int errCode)
{
    trace(QStringLiteral("T B E   ") + stateText() + QStringLiteral("   ") + QString::number(errCode));
    if (!expectState({StateScannerRunning}, UnexpectedScanError, QLatin1Char(' ') + QString::number(errCode)))
        return;
    m_lastScanErrorCode = errCode;
}

void TestWindowStateMachine::myBreakerParmsMgr_handleFailedToComplete(int errCode, int additionalErrorInfo)
{
    trace(QStringLiteral("T B F2C ") + stateText() + QStringLiteral("   ") + QString::number(errCode)
          + QStringLiteral("   ") + QString::number(additionalErrorInfo));
    failAndUnload(CommonRoutines::buildErrorMessage(errCode, additionalErrorInfo));
}

void TestWindowStateMachine::myBreakerParmsMgr_scannerStarted(bool)
{
    trace(QStringLiteral("T B S+  ") + stateText());
    if (!expectState({StateScannerStartRequested}, UnexpectedScannerStarted))
        return;
}

void TestWindowStateMachine::myBreakerParmsMgr_scannerStopped()
{
    trace(QStringLiteral("T B S-  ") + stateText());
    if (!expectState({StateAutomaticStartStoppingScanner, StateManualStartStoppingScanner, StateCancelledDuringScan,
                      StateCancelledBeforeAutomatic, StateScanErrorStoppingScanner},
                     UnexpectedScannerStopped))
        return;
}

void TestWindowStateMachine::myBreakerParmsMgr_wrongDataVersionFromTestkit(int rcvdVersionNumber)
{
    trace(QStringLiteral("T B WV  ") + QString::number(rcvdVersionNumber));
    failAndUnload(CommonRoutines::buildErrorMessage(WrongBreakerDataVersion, rcvdVersionNumber));
}

// ---- test execution service ----

void TestWindowStateMachine::myTestExecutionMgr_automaticTestStartRequestIssued(int status)
{
    trace(QStringLiteral("T T AT+ ") + stateText() + QStringLiteral("  ") + QString::number(status));
}

void TestWindowStateMachine::myTestExecutionMgr_automaticTestStopRequestIssued()
{
    trace(QStringLiteral("T T AT- ") + stateText());
}

void TestWindowStateMachine::myTestExecutionMgr_automaticTripTestCfgInfoObtained(int)
{
    trace(QStringLiteral("T T ACFG ") + stateText());
}

void TestWindowStateMachine::myTestExecutionMgr_automaticTripTestStatusObtained(bool isTestComplete)
{
    trace(QStringLiteral("T T ASTAT ") + stateText() + QStringLiteral("  ") + boolText(isTestComplete));
}

void TestWindowStateMachine::myTestExecutionMgr_clearTestErrorCalled()
{
    trace(QStringLiteral("T T CTE ") + stateText() + QStringLiteral("   ") + QString::number(m_lastTestErrorCode));
}

void TestWindowStateMachine::myTestExecutionMgr_errorAtTestkit(int errCode)
{
    trace(QStringLiteral("T T E   ") + stateText() + QStringLiteral("   ") + QString::number(errCode));
    m_lastTestErrorCode = errCode;
    if (m_testState == StateTripBandRequest)
        failAndUnload(MessageTable::text(MsgId::kFollowingErrorOccurredVarnel)
                      + testkitStringMgr::instance()->getDbString(kKitErrorTextSet, errCode));
}

void TestWindowStateMachine::myTestExecutionMgr_handleFailedToComplete(int errCode, int additionalErrorInfo)
{
    trace(QStringLiteral("T B F2C ") + stateText() + QStringLiteral("   ") + QString::number(errCode)
          + QStringLiteral("   ") + QString::number(additionalErrorInfo));
    failAndUnload(CommonRoutines::buildErrorMessage(errCode, additionalErrorInfo));
}

void TestWindowStateMachine::myTestExecutionMgr_manualTestStartRequestIssued(int status)
{
    trace(QStringLiteral("T T MT+ ") + stateText() + QStringLiteral("  ") + QString::number(status));
}

void TestWindowStateMachine::myTestExecutionMgr_manualTestStopRequestIssued()
{
    trace(QStringLiteral("T T MT- ") + stateText());
}

void TestWindowStateMachine::myTestExecutionMgr_manualTripTestStatusObtained(bool isTestComplete, TripTestData *)
{
    trace(QStringLiteral("T T MSTAT ") + stateText() + QStringLiteral("  ") + boolText(isTestComplete));
}

void TestWindowStateMachine::myTestExecutionMgr_tripBandDataAcquired()
{
    trace(QStringLiteral("T T TBDATA ") + stateText());
    // State 13 belongs to the automatic step test.
    if (m_testState == StateAutomaticStepRequest)
        return;
    try {
        const TestExecutionMgr *t = TestExecutionMgr::instance();
        tripBandLogger::instance()->logData(kTripBandPoints, t->ieVals(), t->tdMinVals(), t->tdMaxVals());
    } catch (const LoggerError &) {
        showLogFileError();
    }
    m_host.unlockControlsAfterTest();
    cmdDoGetTripBandData_Click();
}

void TestWindowStateMachine::myTestExecutionMgr_wrongDataVersionFromTestkit(int rcvdVersionNumber)
{
    trace(QStringLiteral("T T WV  ") + QString::number(rcvdVersionNumber));
    failAndUnload(CommonRoutines::buildErrorMessage(WrongTestDataVersion, rcvdVersionNumber));
}

// ---- timers ----

void TestWindowStateMachine::delayAfterBreakerParmsScannerStartedTimer_Timer()
{
    delayAfterBreakerParmsScannerStartedTimer->stop();
    trace(QStringLiteral("T DTMR ") + stateText());
    if (!expectState({StateScannerRunning}, UnexpectedScannerDelayTick))
        return;
}

void TestWindowStateMachine::pollTestStatusTimer_Timer()
{
    pollTestStatusTimer->stop();
    trace(QStringLiteral("T PTMR ") + stateText());
    if (!expectState({StateManualRunning, StateAutomaticRunning}, UnexpectedPollTick))
        return;
}

// ---- trip band ----

void TestWindowStateMachine::startTripBand()
{
    m_host.setCaption(MessageTable::text(MsgId::kGetTripBandDataPoints));
    m_tripBandCounter = kTripBandFirstStart;
    cmdDoGetTripBandData_Click();
    m_host.showPleaseWait();
}

void TestWindowStateMachine::cmdDoGetTripBandData_Click()
{
    m_tripBandFaultStyle = m_host.isOverloadSelected() ? kOverload : kGroundFault;
    m_testState = StateTripBandRequest;
    if (m_tripBandCounter < 2.0f) {
        // A log that cannot be written is reported; the acquisitions go on.
        try {
            tripBandLogger::instance()->setIsEnabled(true);
        } catch (const LoggerError &) {
            showLogFileError();
        }
    }
    if (!m_testedBreaker) {
        showTripBandSettingsError();
        return;
    }
    m_testedBreaker->setIrVal(kTripBandSetting);
    m_testedBreaker->setIoVal(kTripBandSetting);
    if (m_tripBandCounter < kTripBandEnd) {
        m_testState = StateTripBandRequest;
        m_host.lockControlsDuringTest();
        const float increment = float(double(m_testedBreaker->IrVal()) * kTripBandIncrementPerIr);
        TestExecutionMgr::instance()->getTripBandDataPoints(*m_testedBreaker, kTripBandPoints, m_tripBandCounter,
                                                            increment, m_tripBandFaultStyle);
        m_tripBandCounter += 1.0f;
    } else {
        cmdCancelGetTripBandData_Click();
    }
}

void TestWindowStateMachine::cmdCancelGetTripBandData_Click()
{
    m_host.unloadWindow();
}

void TestWindowStateMachine::showLogFileError()
{
    m_host.showMessage(MessageTable::text(MsgId::kErrorOccurredWhileAttemptingAccess) + QLatin1Char(' ')
                       + tripBandLogger::instance()->fileSpec());
}

// No breaker was handed in: nothing to acquire for. The trip-band panel
// stays hidden, so the window would offer no way out; it closes once the
// message has been answered.
void TestWindowStateMachine::showTripBandSettingsError()
{
    m_host.showMessage(MessageTable::text(MsgId::kEnterPositiveNumericValueSettings));
    m_host.unloadWindow();
}
