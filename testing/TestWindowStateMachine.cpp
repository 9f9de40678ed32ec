/*
 * Takes the test window through a breaker scan, the picking of breaker settings and the secondary
 * injection tests, or through a series of trip-band acquisitions. BreakerParamsMgr scans and holds
 * the breaker record, while TestExecutionMgr starts, polls and stops tests; both answer by
 * signals. m_testState is set ahead of a request to say what its answer will mean, and the signal
 * handler reads it to pick the next step. Two timers space out reads and status polls, and a late
 * Cancel is a flag honoured at a following answer. load connects the signals, so it must precede
 * the panel handlers; unload disconnects them.
 */
#include "testing/TestWindowStateMachine.h"

#include "link/BreakerParamsMgr.h"
#include "link/CommonRoutines.h"
#include "link/TestExecutionMgr.h"
#include "link/testkitStringMgr.h"
#include "link/zentraPrCmdForm.h"
#include "records/AutoTestLogger.h"
#include "records/LoggerError.h"
#include "records/ManualTestLogger.h"
#include "records/SingLineAutTstLog.h"
#include "records/TripTestConfig.h"
#include "records/TripTestData.h"
#include "records/GenPurposeFormatRoutines.h"
#include "records/MaintenanceLogger.h"
#include "records/TkStoredTestFileData.h"
#include "records/TypedNumber.h"
#include "records/breaker.h"
#include "records/tripBandLogger.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "testing/TestWindowHost.h"

#include <QTimer>

#include <algorithm>

namespace {

// String set in which the kit's error codes are looked up as text.
constexpr int kKitErrorTextSet = 8;
constexpr float kTripBandFirstStart = 1.0f;
constexpr float kTripBandSetting = 1.0f;
// Spacing of trip-band points as a fraction of Ir: with Ir set to 1.0 the points lie 0.2 apart.
constexpr double kTripBandIncrementPerIr = 0.2;

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Consecutive "no hardware" answers that are retried; the sixteenth in a row ends the scan with a
// message.
constexpr int kMaxNoHardwareRetries = 15;
// Shared by every instance of the window; zero or less means the normal interval applies.
int timerIntervalForTests = 0;

int timerInterval()
{
    return timerIntervalForTests > 0 ? timerIntervalForTests : TestWindowStateMachine::kTimerIntervalMs;
}
// Splits the list ids: 0 to 6 describe the breaker system and are asked first, 7 up to kPickLists
// - 1 are protection settings.
constexpr int kLastSystemList = 6;
constexpr int kBreakerAndTripUnitLines = 3;
constexpr int kTripUnitBreakerAndProtectionLines = 11;
// The breaker's protection mask must have both this bit and kTgMaskBit set before ground fault is
// offered for stepping.
constexpr int kIgMaskBit = 0x80;
constexpr int kTgMaskBit = 0x40;
// Compared literally with the text looked up for an error code, so it has to match the string
// table character for character.
const QString kParameterErrorText = QStringLiteral("TEST MNGR PARAMETER ERROR");

// Pairs the bit that stands for a band in the kit's mask with the message id of its name.
struct Band
{
    int code;
    int name;
};
// The position in this table also indexes m_autoTestDone and the kit's per-band configuration and
// result objects, so the order matters: 0 is long time, 3 is ground fault. Step mode relies on
// those two positions when it fetches its results.
constexpr std::array<Band, 4> kBands{{{0x8000, MsgId::kLongTime},
                                      {0x4000, MsgId::kShortTime},
                                      {0x2000, MsgId::kInstantaneous},
                                      {0x1000, MsgId::kGroundFault}}};

// Where a pick list's entries come from and what a pick leads to.
enum class Source { Bytes, Floats, Ranges, RangeValues };
enum class EntryText { StringSet, Number, TrText, DelayText, ValueList };
struct ListSpec
{
    // When this bit is set in the service's fixedMask, the setting cannot be chosen and its list
    // is passed over.
    quint32 fixedBit;
    Source source;
    EntryText text;
    int stringSet;       // for EntryText::StringSet
    int rangeList;       // for Source::RangeValues: the list of ranges
    int readQualifier;   // 0: the next list at once, without a read
};
// Indexed by list id. The order must agree with the cases of currentSetting and writeSetting and
// with the run of caption ids that starts at MsgId::kSelectBreakerFamily. Lists 9, 16 and 18 take
// their values from the ranges of lists 8, 15 and 17, which therefore have to be settled first.
constexpr std::array<ListSpec, TestWindowStateMachine::kPickLists> kLists{{
    {0x40000000u, Source::Bytes, EntryText::StringSet, 1, 0, 1},
    {0x20000000u, Source::Bytes, EntryText::StringSet, 2, 0, 1},
    {0x80000000u, Source::Bytes, EntryText::StringSet, 3, 0, 1},
    {0x10000000u, Source::Bytes, EntryText::StringSet, 4, 0, 1},
    {0x8000000u, Source::Bytes, EntryText::StringSet, 6, 0, 1},
    {0x4000000u, Source::Bytes, EntryText::StringSet, 5, 0, 1},
    {0x2000000u, Source::Floats, EntryText::Number, 0, 0, 1},
    {0x1000000u, Source::Floats, EntryText::Number, 0, 0, 0},
    {0x800000u, Source::Ranges, EntryText::ValueList, 0, 0, 2},
    {0x200000u, Source::RangeValues, EntryText::Number, 0, 8, 2},
    {0x100000u, Source::Floats, EntryText::TrText, 0, 0, 0},
    {0x400000u, Source::Bytes, EntryText::Number, 0, 0, 0},
    {0x80000u, Source::Floats, EntryText::Number, 0, 0, 0},
    {0x40000u, Source::Floats, EntryText::Number, 0, 0, 0},
    {0x20000u, Source::Floats, EntryText::DelayText, 0, 0, 0},
    {0x10000u, Source::Ranges, EntryText::ValueList, 0, 0, 0},
    {0x8000u, Source::RangeValues, EntryText::Number, 0, 15, 0},
    {0x4000u, Source::Ranges, EntryText::ValueList, 0, 0, 2},
    {0x2000u, Source::RangeValues, EntryText::Number, 0, 17, 2},
    {0x1000u, Source::Floats, EntryText::DelayText, 0, 0, 0},
}};

// The breaker's present setting for a list: a value, or for the range
// lists the range index.
double currentSetting(const breaker &b, int listId)
{
    // The cases follow the list ids of kLists. Everything widens to double so that bytes, floats
    // and range indexes can share one comparison in pickListEntries.
    switch (listId) {
    case 0: return b.breakerFamily();
    case 1: return b.breakerType();
    case 2: return b.standard();
    case 3: return b.rating();
    case 4: return b.tripUnitFamily();
    case 5: return b.tripUnitType();
    case 6: return b.InVal();
    case 7: return b.IoVal();
    case 8: return b.IrRangeIndexVal();
    case 9: return b.IrVal();
    case 10: return b.trVal();
    case 11: return b.idmtlVal();
    case 12: return b.ImVal();
    case 13: return b.IsdVal();
    case 14: return b.tsdVal();
    case 15: return b.IiRangeIndexVal();
    case 16: return b.IiVal();
    case 17: return b.IgRangeIndexVal();
    case 18: return b.IgVal();
    case 19: return b.tgVal();
    default: return 0.0;
    }
}

void writeSetting(breaker &b, int listId, double value)
{
    // Both conversions are made up front and each case takes the one its field holds; range
    // indexes are converted separately to qint16.
    const auto byte = quint8(value);
    const auto f = float(value);
    switch (listId) {
    case 0: b.setBreakerFamily(byte); break;
    case 1: b.setBreakerType(byte); break;
    case 2: b.setStandard(byte); break;
    case 3: b.setRating(byte); break;
    case 4: b.setTripUnitFamily(byte); break;
    case 5: b.setTripUnitType(byte); break;
    case 6: b.setInVal(f); break;
    case 7: b.setIoVal(f); break;
    case 8: b.setIrRangeIndexVal(qint16(value)); break;
    case 9: b.setIrVal(f); break;
    case 10: b.setTrVal(f); break;
    case 11: b.setIdmtlVal(byte); break;
    case 12: b.setImVal(f); break;
    case 13: b.setIsdVal(f); break;
    case 14: b.setTsdVal(f); break;
    case 15: b.setIiRangeIndexVal(qint16(value)); break;
    case 16: b.setIiVal(f); break;
    case 17: b.setIgRangeIndexVal(qint16(value)); break;
    case 18: b.setIgVal(f); break;
    case 19: b.setTgVal(f); break;
    default: break;
    }
}

// The values a list offers (for the range lists, the positions). A range
// index from the kit outside its list of ranges gives no values: the list
// is skipped like a fixed setting.
QList<double> listValues(int listId)
{
    // Both the display of a list and the handling of a pick call this, so a position chosen by the
    // user means the same entry as long as the service's options have not changed in between.
    const BreakerParamsMgr *svc = BreakerParamsMgr::instance();
    const ListSpec &listDef = kLists[listId];
    QList<double> values;
    switch (listDef.source) {
    case Source::Bytes: {
        const auto options = svc->validByteOptions(listId);
        // The service reports a count beside the container; taking the smaller of the two keeps
        // the index inside the container whichever is larger.
        const int n = std::min<int>(svc->numValidOptions(listId), options.size());
        for (int i = 0; i < n; ++i)
            values << options[i];
        break;
    }
    case Source::Floats: {
        const auto options = svc->validFloatOptions(listId);
        const int n = std::min<int>(svc->numValidOptions(listId), options.size());
        for (int i = 0; i < n; ++i)
            values << options[i];
        break;
    }
    case Source::Ranges: {
        // A range list yields the positions 0 to n-1, not setting values, because the record
        // stores the index of the chosen range.
        const int n = std::min<int>(svc->numValidOptions(listId), svc->validListOptions(listId).size());
        for (int i = 0; i < n; ++i)
            values << i;
        break;
    }
    case Source::RangeValues: {
        const auto ranges = svc->validListOptions(listDef.rangeList);
        // The index is read from the breaker record, so a pick in the range list must already have
        // been written there. With index 1 in list 8, list 9 offers the values of the second Ir
        // range.
        const int range = int(currentSetting(BreakerParamsMgr::instance()->breaker(), listDef.rangeList));
        if (range >= 0 && range < ranges.size())
            for (float v : ranges[range])
                values << v;
        break;
    }
    }
    return values;
}

// The end value itself still counts as inside. Going up from 1 by 0.5 to an end of 2, 2.0 is
// tested and 2.5 is past; with a negative increment the comparison turns round.
bool passedEnd(float value, float increment, float end)
{
    return (increment > 0 && value > end) || (increment < 0 && value < end);
}

} // namespace

TestWindowStateMachine::TestWindowStateMachine(TestWindowHost &host, QObject *parent)
    : QObject(parent), m_host(host)
{
    // Both timers repeat, yet their handlers stop them first thing, so one start gives one tick.
    // The interval of 0 is a placeholder, as the later calls to start pass the real one.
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

// Affects timers started from now on; one that is already running keeps its interval.
void TestWindowStateMachine::setTimerIntervalForTests(int ms)
{
    timerIntervalForTests = ms;
}

// Keeps a pointer into the caller's data, which must therefore outlive the acquisitions. They
// write Ir and Io into that record. Null clears the pointer, and trip-band mode then reports the
// lack of settings and closes.
void TestWindowStateMachine::setTestedBreakerInfo(TkStoredTestFileData *theData)
{
    m_testedBreaker = theData ? &theData->theBreaker() : nullptr;
}

bool TestWindowStateMachine::isTimerRunning() const
{
    return delayAfterBreakerParmsScannerStartedTimer->isActive() || pollTestStatusTimer->isActive();
}

// Clears what an earlier run left behind and connects the signals before any mode can issue a
// request, so that no answer is missed. The values saved from the last manual run are not cleared,
// as they prefill the settings panel.
void TestWindowStateMachine::load()
{
    m_testState = StateLoaded;
    m_cancelRequested = false;
    m_autoTestsFinished = false;
    bindServices();
    // Kept so that unload can put the form's handler back as it was.
    m_savedCmdCompleteHandler = zentraPrCmdForm::instance()->cmdCompleteHandler;
    // Lets each pick list be offered once more in this run.
    m_pickListDone.fill(false);

    switch (m_testMode) {
    case ModeManual:
        m_host.setCaption(MessageTable::text(MsgId::kManualSecondaryInjectionTest));
        m_host.fillManualSettings(m_savedManualStart, m_savedManualIncrement, m_savedManualEnd, m_savedManualFaultType,
                                  m_savedManualStepMode);
        m_host.showManualSettingsPanel();
        break;
    case ModeAutomatic:
        m_host.setCaption(MessageTable::text(MsgId::kAutomaticSecondaryInjectionTest));
        m_host.showPleaseWait();
        // The automatic mode has no settings panel whose OK would start the
        // scan: it starts here, as that OK starts it in the manual mode.
        startScan();
        break;
    case ModeTripBand:
        startTripBand();
        break;
    default:
        m_host.showPleaseWait();
        break;
    }
}

// Timers stop and signals are cut before the handler is put back, so nothing can re-enter the
// state machine after the window has gone. Trip-band logging is switched off whichever mode was
// active.
void TestWindowStateMachine::unload()
{
    stopTimers();
    for (const auto &c : std::as_const(m_bindings))
        disconnect(c);
    m_bindings.clear();
    zentraPrCmdForm::instance()->cmdCompleteHandler = m_savedCmdCompleteHandler;
    tripBandLogger::instance()->setIsEnabled(false);
}

// Dropping the old connections first makes a repeated load harmless: otherwise each signal would
// run its handler twice and issue its follow-up request twice. The handles are kept so that
// exactly these connections can be cut later.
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

// Stopping a timer that is not running has no effect, so callers need not check.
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

// Guards a handler against an event that does not fit the current state. On false the message has
// been shown and the window told to unload, so the caller must return without touching the state
// or issuing requests.
bool TestWindowStateMachine::expectState(std::initializer_list<int> states, int failureCode,
                                         const QString &textSuffix)
{
    if (std::find(states.begin(), states.end(), m_testState) != states.end())
        return true;
    failAndUnload(CommonRoutines::buildErrorMessage(failureCode, m_testState) + textSuffix);
    return false;
}

// The common way out for failures: the message is shown first and the window closes after it.
// Callers return straight afterwards.
void TestWindowStateMachine::failAndUnload(const QString &text)
{
    // A tick while the box is up would act on a window that is closing.
    stopTimers();
    m_host.showMessage(text);
    m_host.unloadWindow();
}

QString TestWindowStateMachine::manualTestSettingsAsString() const
{
    // Without the kit's strings, or outside manual mode, the setup text consists of the breaker
    // lines alone.
    if (!testkitStringMgr::instance()->isFull() || m_testMode != ModeManual)
        return QString();
    // Stays 0 for a fault type that matches no band, which leaves the name blank after its label.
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
    // The same signal answers two kinds of read. The state tells them apart: the system lists come
    // first, and StateProtectionPickLists is entered once those are settled.
    if (!expectState({StateScannerRunning, StateProtectionPickLists}, UnexpectedDataObtained))
        return;
    // An answer with data ends a run of failed attempts, so the retry limit counts consecutive
    // failures only.
    m_noHardwareRetryCount = 0;
    if (m_testState == StateScannerRunning)
        continueBreakerSystemSetup();
    else
        continueProtectionSetup();
}

void TestWindowStateMachine::myBreakerParmsMgr_noHardwareConnected()
{
    trace(QStringLiteral("T B NHW ") + stateText());
    if (!expectState({StateScannerRunning}, UnexpectedNoHardware))
        return;
    // A retry goes through the delay timer, whose tick repeats the read with qualifier 1. The
    // state stays StateScannerRunning, which both the tick and the next answer require.
    if (m_noHardwareRetryCount < kMaxNoHardwareRetries) {
        ++m_noHardwareRetryCount;
        delayAfterBreakerParmsScannerStartedTimer->start(timerInterval());
        return;
    }
    failAndUnload(MessageTable::text(MsgId::kTripUnitNotCurrentlyConnected));
}

void TestWindowStateMachine::myBreakerParmsMgr_clearBreakerScanErrorCalled()
{
    trace(QStringLiteral("T B CS  ") + stateText());
    // Ignored quietly in other states, unlike most of the events here, which report an unexpected
    // state.
    if (m_testState != StateClearingScanError)
        return;
    kitErrorAndUnload(m_lastScanErrorCode);
}

void TestWindowStateMachine::myBreakerParmsMgr_errorAtTestkit(int errCode)
{
    trace(QStringLiteral("T B E   ") + stateText() + QStringLiteral("   ") + QString::number(errCode));
    // First step of a chain: the scanner is stopped, its stop signal clears the error at the kit,
    // and the answer to that shows the message. The code is kept in m_lastScanErrorCode because
    // the later signals do not carry it.
    if (!expectState({StateScannerRunning}, UnexpectedScanError, QLatin1Char(' ') + QString::number(errCode)))
        return;
    m_lastScanErrorCode = errCode;
    m_testState = StateScanErrorStoppingScanner;
    BreakerParamsMgr::instance()->stopScanningBreaker();
}

void TestWindowStateMachine::myBreakerParmsMgr_handleFailedToComplete(int errCode, int additionalErrorInfo)
{
    trace(QStringLiteral("T B F2C ") + stateText() + QStringLiteral("   ") + QString::number(errCode)
          + QStringLiteral("   ") + QString::number(additionalErrorInfo));
    // Accepted in every state, since a request that could not complete leaves nothing to wait for.
    failAndUnload(CommonRoutines::buildErrorMessage(errCode, additionalErrorInfo));
}

void TestWindowStateMachine::myBreakerParmsMgr_scannerStarted(bool)
{
    trace(QStringLiteral("T B S+  ") + stateText());
    // The first read is not issued here but by the delay timer, one interval after the scanner has
    // started.
    if (!expectState({StateScannerStartRequested}, UnexpectedScannerStarted))
        return;
    m_testState = StateScannerRunning;
    m_lastScanErrorCode = 0;
    m_noHardwareRetryCount = 0;
    delayAfterBreakerParmsScannerStartedTimer->start(timerInterval());
}

void TestWindowStateMachine::myBreakerParmsMgr_scannerStopped()
{
    trace(QStringLiteral("T B S-  ") + stateText());
    // Stopping the scanner is the common step before a test, a cancel or an error report. Whoever
    // asked for the stop left its purpose in m_testState, and the switch below acts on it.
    if (!expectState({StateAutomaticStartStoppingScanner, StateManualStartStoppingScanner, StateCancelledDuringScan,
                      StateCancelledBeforeAutomatic, StateScanErrorStoppingScanner},
                     UnexpectedScannerStopped))
        return;
    breaker &b = BreakerParamsMgr::instance()->breaker();
    switch (m_testState) {
    case StateAutomaticStartStoppingScanner:
    case StateManualStartStoppingScanner:
        // Cancel pressed while the scanner was stopping: no test has been
        // started at the kit, so there is nothing left to stop.
        if (m_cancelRequested) {
            m_host.unloadWindow();
        } else if (m_testState == StateManualStartStoppingScanner) {
            startManualTest();
        } else if (m_autoStepMode) {
            // Step mode needs the expected trip times before it can test, so it asks for a single
            // trip-band point at the present Ie with an increment of 0. The answer arrives in
            // myTestExecutionMgr_tripBandDataAcquired, where this state marks it as a step.
            m_testState = StateAutomaticStepRequest;
            TestExecutionMgr::instance()->getTripBandDataPoints(b, 1, m_autoStepIe, 0.0f, m_autoStepFaultStyle);
        } else {
            // The answer brings the mask of testable bands and the configuration of each, which
            // runNextAutomaticTest works through.
            m_testState = StateAutomaticConfigRequested;
            TestExecutionMgr::instance()->getAutomaticTripTestConfiguration(b);
        }
        break;
    case StateScanErrorStoppingScanner:
        m_testState = StateClearingScanError;
        // The code of the original error is handed back to have it cleared; the window closes only
        // after the answer.
        BreakerParamsMgr::instance()->clearBreakerParamScanError(m_lastScanErrorCode);
        break;
    default: // cancelled
        m_host.unloadWindow();
        break;
    }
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
    // Forgets an earlier error, so that a code reported later belongs to the test just requested.
    m_lastTestErrorCode = 0;
    if (status == 0) {
        m_testState = StateAutomaticRunning;
        pollTestStatusTimer->start(timerInterval());
        return;
    }
    // A refused start fills the row that was added before the request with the error, and the
    // sequence then moves on to the next band or step instead of ending.
    showAutoTestResult(m_currentAutoTestIndex, status);
    // Refused: no test runs at the kit, so a pending Cancel ends here.
    if (m_cancelRequested)
        m_host.unloadWindow();
    else if (m_autoStepMode)
        nextAutoStep();
    else
        runNextAutomaticTest();
}

void TestWindowStateMachine::myTestExecutionMgr_automaticTestStopRequestIssued()
{
    trace(QStringLiteral("T T AT- ") + stateText());
    // This stop was part of error handling, so the kept error is shown now and no further test is
    // begun, whatever the mode.
    if (m_testState == StateClearingAutomaticTestError) {
        showTestErrorAndUnload();
        return;
    }
    // Reached after a finished test and also after a poll that found a Cancel. The flag is looked
    // at first, because otherwise the next test would start on a cancelled window.
    if (m_cancelRequested)
        m_host.unloadWindow();
    else if (m_autoStepMode)
        nextAutoStep();
    else
        runNextAutomaticTest();
}

void TestWindowStateMachine::myTestExecutionMgr_automaticTripTestCfgInfoObtained(int validTripTestMask)
{
    trace(QStringLiteral("T T ACFG ") + stateText());
    m_testableBandsMask = validTripTestMask;
    // A Cancel pressed while the configuration was being fetched takes effect here, before
    // anything is injected.
    if (m_cancelRequested) {
        m_host.unloadWindow();
        return;
    }
    // The four band bits lie in the low 16 bits, so zero there means nothing can be tested and the
    // sequence ends before it adds a row.
    if ((m_testableBandsMask & 0xFFFF) == 0) {
        failAndUnload(MessageTable::text(MsgId::kTripUnitBreakerSystemConfiguration));
        return;
    }
    runNextAutomaticTest();
}

void TestWindowStateMachine::myTestExecutionMgr_automaticTripTestStatusObtained(bool isTestComplete)
{
    trace(QStringLiteral("T T ASTAT ") + stateText() + QStringLiteral("  ") + boolText(isTestComplete));
    // The poll timer stops itself at each tick, so it has to be started again for as long as the
    // test runs. This keeps one status request outstanding at a time.
    if (!isTestComplete) {
        pollTestStatusTimer->start(timerInterval());
        return;
    }
    // The result is shown and logged before the stop is requested, since the answer to the stop
    // goes straight on to the next test.
    showAutoTestResult(m_currentAutoTestIndex, 0);
    m_testState = StateAutomaticStopRequested;
    TestExecutionMgr::instance()->stopAutomaticTripTest();
}

void TestWindowStateMachine::myTestExecutionMgr_clearTestErrorCalled()
{
    trace(QStringLiteral("T T CTE ") + stateText() + QStringLiteral("   ") + QString::number(m_lastTestErrorCode));
    // With a test still running at the kit, clearing the error is half the job: the test is
    // stopped next, and the stop handlers show the message. In other states there is no test to
    // stop and the window closes directly.
    if (m_testState == StateClearingManualTestError)
        TestExecutionMgr::instance()->stopManualTripTest();
    else if (m_testState == StateClearingAutomaticTestError)
        TestExecutionMgr::instance()->stopAutomaticTripTest();
    else
        kitErrorAndUnload(m_lastTestErrorCode);
}

void TestWindowStateMachine::myTestExecutionMgr_errorAtTestkit(int errCode)
{
    trace(QStringLiteral("T T E   ") + stateText() + QStringLiteral("   ") + QString::number(errCode));
    // Kept for the handlers further along the chain, whose signals carry no code.
    m_lastTestErrorCode = errCode;
    // A test runs at the kit: its error is cleared and the test stopped
    // before the window says so.
    if (m_testState == StateManualRunning || m_testState == StateAutomaticRunning) {
        // Also makes the stop handlers treat the coming stop as the end of an error rather than as
        // the end of a test.
        m_testState = m_testState == StateManualRunning ? StateClearingManualTestError : StateClearingAutomaticTestError;
        TestExecutionMgr::instance()->clearTestError(errCode);
        return;
    }
    kitErrorAndUnload(errCode);
}

void TestWindowStateMachine::myTestExecutionMgr_handleFailedToComplete(int errCode, int additionalErrorInfo)
{
    trace(QStringLiteral("T B F2C ") + stateText() + QStringLiteral("   ") + QString::number(errCode)
          + QStringLiteral("   ") + QString::number(additionalErrorInfo));
    // The window closes without a further request to the kit, because the service has just
    // reported that one did not complete.
    failAndUnload(CommonRoutines::buildErrorMessage(errCode, additionalErrorInfo));
}

void TestWindowStateMachine::myTestExecutionMgr_manualTestStartRequestIssued(int status)
{
    trace(QStringLiteral("T T MT+ ") + stateText() + QStringLiteral("  ") + QString::number(status));
    m_lastTestErrorCode = 0;
    // Unlike an automatic test, a refused manual start ends the run: there is no other band to go
    // on to.
    if (status != 0) {
        failAndUnload(MessageTable::text(MsgId::kFollowingErrorOccurredWhileStarting) + QStringLiteral("\r\n")
                      + testkitStringMgr::instance()->getDbString(kKitErrorTextSet, status));
        return;
    }
    m_testState = StateManualRunning;
    pollTestStatusTimer->start(timerInterval());
}

void TestWindowStateMachine::myTestExecutionMgr_manualTestStopRequestIssued()
{
    trace(QStringLiteral("T T MT- ") + stateText());
    // Set by myTestExecutionMgr_errorAtTestkit; stepping must not go on after a kit error.
    if (m_testState == StateClearingManualTestError) {
        showTestErrorAndUnload();
        return;
    }
    if (!m_cancelRequested && m_manualStepMode) {
        // The level just tested is raised before the check. From 100 by 50 to an end of 200 the
        // levels are 100, 150 and 200; at 250 the end is passed and the window closes.
        manualIrms += m_manualIncrement;
        if (!passedEnd(manualIrms, m_manualIncrement, m_manualEnd)) {
            m_testState = StateManualStartRequested;
            // The setup text contains the current level, so it is rebuilt after the change and
            // before the warning appears.
            m_host.setManualSetupText(manualSetupText());
            m_host.displayAutoDismissingMessageBox(MessageTable::text(MsgId::kTestTripCircuitBreakerCircuit), QString());
            // The box may have been answered after a Cancel: the start then
            // runs and is stopped at the first poll.
            TestExecutionMgr::instance()->startManualTripTest(BreakerParamsMgr::instance()->breaker(), manualFaultType,
                                                              manualIrms);
            return;
        }
    }
    // Reached when the run was cancelled, when it was a single test, or when the last step has
    // been done.
    m_host.unloadWindow();
}

void TestWindowStateMachine::myTestExecutionMgr_manualTripTestStatusObtained(bool isTestComplete,
                                                                            TripTestData *theResults)
{
    trace(QStringLiteral("T T MSTAT ") + stateText() + QStringLiteral("  ") + boolText(isTestComplete));
    if (!isTestComplete) {
        pollTestStatusTimer->start(timerInterval());
        return;
    }
    // A missing result is replaced by a default record, so the message and the log below need no
    // null check of their own.
    const TripTestData results = theResults ? *theResults : TripTestData();
    const QString lineBreak = QStringLiteral("\r\n");
    m_host.displayAutoDismissingMessageBox(
        MessageTable::text(MsgId::kManualTripTestInjectionLevel) + GenPurposeFormatRoutines::plainNumberText(manualIrms)
            + lineBreak + MessageTable::text(MsgId::kManualTripTime)
            + GenPurposeFormatRoutines::formatSeconds(results.tdActual()) + lineBreak
            + MessageTable::text(MsgId::kManualTripStatus)
            + GenPurposeFormatRoutines::formatTestStatus(results.errorCode(), results.status()),
        QString());
    // A log that cannot be written is reported but must not prevent the stop request below, or the
    // test would stay active at the kit.
    try {
        ManualTestLogger::instance()->logData(manualIrms, manualFaultType, results);
    } catch (const LoggerError &) {
        showManualLogError();
    }
    m_testState = StateManualStopRequested;
    TestExecutionMgr::instance()->stopManualTripTest();
}

void TestWindowStateMachine::myTestExecutionMgr_tripBandDataAcquired()
{
    trace(QStringLiteral("T T TBDATA ") + stateText());
    // The signal serves both step mode, where it brings the limits for one point, and trip-band
    // mode, where it brings a block for the log.
    if (m_testState == StateAutomaticStepRequest) {
        // Cancelled while the point was asked for: no test runs yet.
        if (m_cancelRequested) {
            m_host.unloadWindow();
            return;
        }
        // Created at the first step and then reused; its values are overwritten for the following
        // points.
        if (!m_stepTestConfig)
            m_stepTestConfig = std::make_unique<TripTestConfig>();
        TestExecutionMgr *t = TestExecutionMgr::instance();
        // Ie is a multiple of the rated current: with InVal at 400 and Ie at 1.5 the test current
        // is 600.
        m_stepTestConfig->setIrms(BreakerParamsMgr::instance()->breaker().InVal() * m_autoStepIe);
        if (t->tdMinVals().isEmpty() || t->tdMaxVals().isEmpty()) {
            showLogFileError();
        } else {
            m_stepTestConfig->setTdMin(t->tdMinVals().at(0));
            m_stepTestConfig->setTdMax(t->tdMaxVals().at(0));
        }
        // The state is still StateAutomaticStepRequest, which makes this call take its step
        // branch.
        runNextAutomaticTest();
        return;
    }
    try {
        const TestExecutionMgr *t = TestExecutionMgr::instance();
        tripBandLogger::instance()->logData(kTripBandPoints, t->ieVals(), t->tdMinVals(), t->tdMaxVals());
    } catch (const LoggerError &) {
        showLogFileError();
    }
    // Unlocks for the moment between two blocks; the call below locks again if it requests another
    // one, or closes the window when the last has been logged.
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
    // The timer repeats, so without this stop the read would be issued again at the next interval.
    delayAfterBreakerParmsScannerStartedTimer->stop();
    trace(QStringLiteral("T DTMR ") + stateText());
    if (!expectState({StateScannerRunning}, UnexpectedScannerDelayTick))
        return;
    BreakerParamsMgr::instance()->updateBreakerParameters(1);
}

void TestWindowStateMachine::pollTestStatusTimer_Timer()
{
    // Stopped before the state check and the request, so a slow answer cannot lead to a second
    // poll. The status handlers start it again if the test is still running.
    pollTestStatusTimer->stop();
    trace(QStringLiteral("T PTMR ") + stateText());
    if (!expectState({StateManualRunning, StateAutomaticRunning}, UnexpectedPollTick))
        return;
    TestExecutionMgr *t = TestExecutionMgr::instance();
    // Cancel takes effect here: the poll asks for a stop in place of the status. The stop handler
    // then finds m_cancelRequested set and closes the window.
    if (m_testState == StateManualRunning) {
        if (m_cancelRequested)
            t->stopManualTripTest();
        else
            t->getManualTripTestStatus();
    } else {
        if (m_cancelRequested)
            t->stopAutomaticTripTest();
        else
            t->getAutomaticTripTestStatus();
    }
}

// The test at the kit has been stopped after its error was cleared.
void TestWindowStateMachine::showTestErrorAndUnload()
{
    // A level outside the permitted range comes back as a plain parameter error, so that one text
    // is replaced by a message the user can act on. Other errors are shown as the kit words them.
    const QString text = testkitStringMgr::instance()->getDbString(kKitErrorTextSet, m_lastTestErrorCode);
    failAndUnload(text == kParameterErrorText ? MessageTable::text(MsgId::kLevelInjectionCurrentSpecifiedOut)
                                              : MessageTable::text(MsgId::kFollowingErrorOccurredVarnel) + text);
}

// For errors with no test left to stop. The kit's own text for the code follows a general
// introduction.
void TestWindowStateMachine::kitErrorAndUnload(int errCode)
{
    failAndUnload(MessageTable::text(MsgId::kFollowingErrorOccurredVarnel)
                  + testkitStringMgr::instance()->getDbString(kKitErrorTextSet, errCode));
}

// ---- breaker scan and pick lists ----

const std::array<int, 7> TestWindowStateMachine::kSystemListOrder{4, 5, 2, 0, 1, 3, 6};

// The state has to be set before the scan is requested, because the scannerStarted handler accepts
// no other. Controls stay locked until the first list or panel appears.
void TestWindowStateMachine::startScan()
{
    m_host.lockControlsDuringTest();
    m_testState = StateScannerStartRequested;
    BreakerParamsMgr::instance()->startScanningBreaker();
}

void TestWindowStateMachine::continueBreakerSystemSetup()
{
    // Entered afresh after each read. Lists already done or fixed are skipped, so the loop stops
    // at the first one still open and returns; the user's pick triggers another read that leads
    // back here. A quick scan takes the settings as the kit reports them.
    if (!m_doQuickBreakerScan)
        for (int listId : kSystemListOrder)
            if (showUserSelectList(listId))
                return;
    // A manual test takes its level and fault type from the settings panel, so the protection
    // lists are not needed and the scan rests until the user starts or cancels.
    if (m_testMode == ModeManual) {
        m_host.showManualStartPanel(manualSetupText());
        m_host.unlockControlsAfterTest();
        return;
    }
    // From here on a data answer belongs to the protection lists. The state also marks the time in
    // which Cancel on the automatic panel can still stop the scanner directly.
    m_testState = StateProtectionPickLists;
    if (m_doQuickBreakerScan) {
        continueProtectionSetup();
        return;
    }
    m_host.lockControlsDuringTest();
    BreakerParamsMgr::instance()->updateBreakerParameters(2);
}

void TestWindowStateMachine::continueProtectionSetup()
{
    // Works like the system loop, in plain id order from 7 up. That order puts each range list
    // ahead of the list of its values.
    if (!m_doQuickBreakerScan)
        for (int listId = kLastSystemList + 1; listId < kPickLists; ++listId)
            if (showUserSelectList(listId))
                return;
    showAutoPanel();
}

bool TestWindowStateMachine::isListOpen(int listId) const
{
    // A list is offered once per run and only if its bit in the fixed mask is clear. The mask is
    // read anew at each call, since a pick followed by a read may fix further settings.
    return !m_pickListDone[listId] && (quint32(BreakerParamsMgr::instance()->fixedMask()) & kLists[listId].fixedBit) == 0;
}

TestWindowStateMachine::PickList TestWindowStateMachine::pickListEntries(int listId) const
{
    PickList list;
    // An id outside the table gives an empty list with nothing selected.
    if (listId < 0 || listId >= kPickLists)
        return list;
    const breaker &b = BreakerParamsMgr::instance()->breaker();
    const ListSpec &listDef = kLists[listId];
    const double current = currentSetting(b, listId);
    const QList<double> values = listValues(listId);
    // Range lists display the contents of each range, while listValues gives just their positions,
    // so the ranges themselves are fetched here as well.
    const auto ranges = listDef.source == Source::Ranges ? BreakerParamsMgr::instance()->validListOptions(listId)
                                                      : QVector<QVector<float>>();
    for (int i = 0; i < values.size(); ++i) {
        const double v = values[i];
        switch (listDef.text) {
        case EntryText::StringSet:
            list.entries << testkitStringMgr::instance()->getDbString(listDef.stringSet, int(v));
            break;
        case EntryText::Number:
            list.entries << GenPurposeFormatRoutines::plainNumberText(float(v));
            break;
        case EntryText::TrText:
            // The wording of a tr setting depends on the trip unit too, so type and family must
            // already be settled in the record.
            list.entries << GenPurposeFormatRoutines::formatTrSetting(float(v), b.tripUnitType(), b.tripUnitFamily());
            break;
        case EntryText::DelayText:
            list.entries << GenPurposeFormatRoutines::formatDelayBand(float(v));
            break;
        case EntryText::ValueList:
            list.entries << GenPurposeFormatRoutines::formatSingleList(ranges[i]);
            break;
        }
        // Float settings compare as the floats the record holds.
        if (listDef.source == Source::Bytes || listDef.source == Source::Ranges ? v == current : float(v) == float(current))
            list.selected = i;
    }
    // If the present setting is not among the values offered, the first entry is preselected, so a
    // list with entries opens with one chosen.
    if (list.selected < 0 && !list.entries.isEmpty())
        list.selected = 0;
    return list;
}

bool TestWindowStateMachine::showUserSelectList(int listId)
{
    if (!isListOpen(listId))
        return false;
    // Marked before the entries are looked at, so that a list with nothing to offer is not visited
    // again on the next pass.
    m_pickListDone[listId] = true;
    const PickList list = pickListEntries(listId);
    // Nothing to pick from (the kit offered no value, or its range index
    // lies outside its ranges): the setting stays as the kit has it.
    if (list.entries.isEmpty())
        return false;
    // The caption ids run in list order: list 3 uses kSelectBreakerFamily + 3. The final argument
    // tells the host that the entries are ranges.
    m_host.showUserSelectList(listId, MessageTable::text(MsgId::kSelectBreakerFamily + listId), list.entries,
                              list.selected, kLists[listId].source == Source::Ranges);
    m_host.unlockControlsAfterTest();
    return true;
}

void TestWindowStateMachine::processUserSelection(int listId, int position)
{
    if (listId < 0 || listId >= kPickLists) {
        failAndUnload(CommonRoutines::buildErrorMessage(0x5002, 0) + QStringLiteral("\r\n")
                      + MessageTable::text(MsgId::kOpenParen) + QString::number(listId)
                      + MessageTable::text(MsgId::kCloseParen));
        return;
    }
    // The values are worked out again because the host hands back just a position. It must be read
    // before the new setting is written, as that may change what later lists offer.
    const QList<double> values = listValues(listId);
    // A position outside the list, such as -1 for no choice, leaves the setting as it is and the
    // sequence goes on.
    if (position >= 0 && position < values.size())
        writeSetting(BreakerParamsMgr::instance()->breaker(), listId, values[position]);
    const int qualifier = kLists[listId].readQualifier;
    // A qualifier of 0 occurs among the protection lists only, which is why this goes on to them
    // directly. The others wait for a read, whose answer resumes the loop that suits the state.
    if (qualifier == 0) {
        continueProtectionSetup();
        return;
    }
    m_host.lockControlsDuringTest();
    BreakerParamsMgr::instance()->updateBreakerParameters(qualifier);
}

void TestWindowStateMachine::cmdUserSelectCancel_Click()
{
    m_host.lockControlsDuringTest();
    // The state tells the scannerStopped handler to close the window and start no test.
    m_testState = StateCancelledDuringScan;
    BreakerParamsMgr::instance()->stopScanningBreaker();
}

// ---- manual test ----

QString TestWindowStateMachine::manualSetupText() const
{
    // Rebuilt at each step, because the second part holds the present injection level.
    return BreakerParamsMgr::instance()->breaker().asString(kBreakerAndTripUnitLines) + manualTestSettingsAsString();
}

void TestWindowStateMachine::cmdCfgManualTripTestOK_Click()
{
    const TestWindowHost::ManualSettingsInput in = m_host.manualSettingsInput();
    const QString invalid = MessageTable::text(MsgId::kEnterNumericValuesSettingsStarting);
    const std::optional<float> start = TypedNumber::toSingle(in.start);
    // Zero is accepted as a start level here; text that is no number or a negative value brings
    // the message and leaves the panel open.
    if (!start || *start < 0) {
        m_host.showMessage(invalid);
        return;
    }
    if (in.stepMode) {
        const std::optional<float> increment = TypedNumber::toSingle(in.increment);
        const std::optional<float> end = TypedNumber::toSingle(in.end);
        // The increment may be negative, for a run downwards, so it has no sign check; the end
        // level must be zero or more.
        if (!increment || !end || *end < 0) {
            m_host.showMessage(invalid);
            return;
        }
        m_manualIncrement = *increment;
        m_manualEnd = *end;
    }
    // Reached once the input in use has passed its checks, so a refused entry does not disturb the
    // level, fault type or saved values. Without step mode the previous increment and end are
    // kept.
    manualIrms = *start;
    manualFaultType = in.faultType;
    m_manualStepMode = in.stepMode;
    m_savedManualStart = manualIrms;
    m_savedManualFaultType = manualFaultType;
    m_savedManualEnd = m_manualEnd;
    m_savedManualIncrement = m_manualIncrement;
    m_savedManualStepMode = m_manualStepMode;
    startScan();
}

void TestWindowStateMachine::cmdCfgManualTripTestCancel_Click()
{
    // No scan has been started while this panel is in use, so there is no scanner to stop first.
    m_host.unloadWindow();
}

void TestWindowStateMachine::cmdGoManualtripTest_Click()
{
    // The warning is dismissed before anything else happens. The scanner then has to stop before
    // the test may start, which startManualTest does from the scannerStopped handler.
    m_host.displayAutoDismissingMessageBox(MessageTable::text(MsgId::kTestTripCircuitBreakerCircuit), QString());
    m_host.lockControlsDuringTest();
    m_testState = StateManualStartStoppingScanner;
    BreakerParamsMgr::instance()->stopScanningBreaker();
}

// Called once the scanner has stopped. Later steps issue their start from the stop handler
// instead, as no scanner runs by then.
void TestWindowStateMachine::startManualTest()
{
    m_testState = StateManualStartRequested;
    TestExecutionMgr::instance()->startManualTripTest(BreakerParamsMgr::instance()->breaker(), manualFaultType,
                                                      manualIrms);
}

void TestWindowStateMachine::cmdCancelManualTripTest_Click()
{
    cancelTestPanel(StateScannerRunning, StateCancelledDuringScan);
}

// Before a test: the scanner is stopped and its stop closes the window.
// Later: the request under way completes, and the test at the kit is
// stopped before the window closes.
void TestWindowStateMachine::cancelTestPanel(int scanningState, int cancelledState)
{
    // The two panels wait in different states, so the caller names the one in which the scanner
    // runs and no test has been asked for.
    if (m_testState == scanningState) {
        m_host.lockControlsDuringTest();
        m_testState = cancelledState;
        BreakerParamsMgr::instance()->stopScanningBreaker();
        return;
    }
    // Nothing is sent to the kit here. The flag is read at the next poll or answer, so a request
    // under way is not overlapped by a stop.
    m_cancelRequested = true;
    m_host.lockControlsDuringTest();
}

void TestWindowStateMachine::showManualLogError()
{
    m_host.showMessage(MessageTable::text(MsgId::kErrorOccurredWhileAttemptingAccess) + QLatin1Char(' ')
                       + ManualTestLogger::instance()->fileSpec());
}

// ---- automatic tests ----

void TestWindowStateMachine::showAutoPanel()
{
    const breaker &b = BreakerParamsMgr::instance()->breaker();
    // Ground fault needs both protection bits: a mask of 0xC0 offers it, 0x80 or 0x40 alone does
    // not.
    const bool groundFaultOffered = (b.protectionParamsMask() & kIgMaskBit) && (b.protectionParamsMask() & kTgMaskBit);
    // The saved ground fault choice is preselected only if this breaker offers it, so a choice
    // made for another breaker does not carry over.
    m_host.showAutoPanel(b.asString(kTripUnitBreakerAndProtectionLines), m_savedAutoStepStart, m_savedAutoStepIncrement,
                         m_savedAutoStepEnd, groundFaultOffered,
                         groundFaultOffered && m_savedAutoStepFaultStyle == kGroundFault, m_autoStepMode);
    // Resets the bands and the finished flag, so the button starts a new sequence and does not
    // close the window.
    m_autoTestDone.fill(false);
    m_autoTestsFinished = false;
    m_host.clearResults();
    m_host.unlockControlsAfterTest();
}

void TestWindowStateMachine::cmdAutoTestButton_Click()
{
    // The button has two jobs: once the sequence has finished it closes the window.
    if (m_autoTestsFinished) {
        m_host.unloadWindow();
        return;
    }
    const TestWindowHost::AutoStepInput in = m_host.autoStepInput();
    if (in.stepMode) {
        const std::optional<float> start = TypedNumber::toSingle(in.start);
        const std::optional<float> increment = TypedNumber::toSingle(in.increment);
        const std::optional<float> end = TypedNumber::toSingle(in.end);
        // The start must be above zero here, whereas the end may be zero. The increment may have
        // either sign, which allows a downward run.
        if (!start || *start <= 0 || !increment || !end || *end < 0) {
            m_host.showMessage(MessageTable::text(MsgId::kEnterNumericValuesSettingsStarting));
            return;
        }
        m_autoStepIe = *start;
        m_autoStepIncrement = *increment;
        m_autoStepEnd = *end;
        m_autoStepFaultStyle = in.groundFault ? kGroundFault : kOverload;
    }
    m_host.freezeAutoStepSettings(in.stepMode);
    if (in.stepMode && BreakerParamsMgr::instance()->breaker().usesPeakCurrentTripDetection())
        m_host.showMessage(MessageTable::text(MsgId::kNoteMostQRVTripUnits));
    // Kept to prefill the panel the next time it is shown. Step values change as the run proceeds,
    // so they are saved before the first step.
    m_savedAutoStepStart = m_autoStepIe;
    m_savedAutoStepEnd = m_autoStepEnd;
    m_savedAutoStepIncrement = m_autoStepIncrement;
    m_savedAutoStepFaultStyle = m_autoStepFaultStyle;
    m_autoStepMode = in.stepMode;
    m_host.lockControlsDuringTest();
    // Tests begin once the scanner has stopped. The step flag set above then decides between a
    // single trip-band point and the configuration of the bands.
    m_testState = StateAutomaticStartStoppingScanner;
    BreakerParamsMgr::instance()->stopScanningBreaker();
}

void TestWindowStateMachine::cmdCancelAutoTest_Click()
{
    // While the panel waits in StateProtectionPickLists the scanner is still running and can be
    // stopped at once; later a Cancel becomes a flag.
    cancelTestPanel(StateProtectionPickLists, StateCancelledBeforeAutomatic);
}

QString TestWindowStateMachine::autoStepTitle(float ie)
{
    return MessageTable::text(MsgId::kStep) + QStringLiteral("   ") + MessageTable::text(MsgId::kIeLabel)
           + QLatin1Char(' ') + GenPurposeFormatRoutines::formatNumber(ie, u"0.###");
}

void TestWindowStateMachine::runNextAutomaticTest()
{
    breaker &b = BreakerParamsMgr::instance()->breaker();
    TestExecutionMgr *t = TestExecutionMgr::instance();
    const QString warning = MessageTable::text(MsgId::kTestTripCircuitBreakerCircuit);
    // Step mode comes here with the configuration of one point already filled in, so it starts
    // that test and leaves the band table alone.
    if (m_testState == StateAutomaticStepRequest) {
        const bool groundFault = m_autoStepFaultStyle == kGroundFault;
        m_host.displayAutoDismissingMessageBox(warning,
                                               MessageTable::text(groundFault ? MsgId::kGroundFault : MsgId::kOverload));
        // The row goes in before the start, because a refusal or a result is written into the last
        // row.
        addAutoTestResultRow(autoStepTitle(m_autoStepIe), *m_stepTestConfig);
        m_testState = StateAutomaticStartRequested;
        t->startAutomaticTripTest(b, groundFault ? kGroundFault : kBands[0].code, *m_stepTestConfig);
        return;
    }
    // One call starts at most one test and the stop handler calls again. With a mask of 0xA000 the
    // first call starts long time, the second adds a "not testable" row for short time and starts
    // instantaneous, and the third adds such a row for ground fault and finishes.
    for (int index = 0; index < int(kBands.size()); ++index) {
        if (m_autoTestDone[index])
            continue;
        m_autoTestDone[index] = true;
        const QString name = MessageTable::text(kBands[index].name);
        if (m_testableBandsMask & kBands[index].code) {
            m_host.displayAutoDismissingMessageBox(warning, name);
            addAutoTestResultRow(name, t->automaticTripTestCfgObject(index));
            m_testState = StateAutomaticStartRequested;
            // Remembered for the result, which arrives in a later signal without naming its band.
            m_currentAutoTestIndex = index;
            t->startAutomaticTripTest(b, kBands[index].code, t->automaticTripTestCfgObject(index));
            return;
        }
        addNotTestableResultRow(name);
    }
    // Reached when the remaining bands have been tested or listed as not testable.
    finishAutoTests();
}

void TestWindowStateMachine::nextAutoStep()
{
    // Moves to the next multiple and asks for its limits, which differ from point to point. Going
    // down from 3 by -1 to an end of 1 tests 3, 2 and 1; 0 is past the end.
    m_autoStepIe += m_autoStepIncrement;
    if (passedEnd(m_autoStepIe, m_autoStepIncrement, m_autoStepEnd)) {
        finishAutoTests();
        return;
    }
    m_testState = StateAutomaticStepRequest;
    TestExecutionMgr::instance()->getTripBandDataPoints(BreakerParamsMgr::instance()->breaker(), 1, m_autoStepIe, 0.0f,
                                                        m_autoStepFaultStyle);
}

void TestWindowStateMachine::finishAutoTests()
{
    // Changes the meaning of the panel's button to close; the window stays open so that the
    // results can be read.
    m_autoTestsFinished = true;
    m_host.showAutoTestsFinished();
    m_host.unlockControlsAfterTest();
}

void TestWindowStateMachine::showAutoTestResult(int index, int code)
{
    AutoTestLogger *log = AutoTestLogger::instance();
    // Non-zero comes from a refused start: there is no measurement, so the row and the log get the
    // code and its text, and the single-line log gets no entry.
    if (code != 0) {
        const QString text = testkitStringMgr::instance()->getDbString(kKitErrorTextSet, code);
        m_host.completeLastResultRow(QStringLiteral("---"), MessageTable::text(MsgId::kErrLabel) + QString::number(code),
                                     text);
        try {
            log->logDataString(QStringLiteral("Err: ") + QString::number(code) + QStringLiteral("  ") + text
                               + QStringLiteral("\r\n"));
        } catch (const LoggerError &) {
            showAutoLogError(log->fileSpec());
        }
        return;
    }
    TestExecutionMgr *t = TestExecutionMgr::instance();
    // In step mode m_currentAutoTestIndex is not kept up to date, so the result slot follows from
    // the fault style: 3 for ground fault, 0 for overload.
    if (m_autoStepMode)
        index = m_autoStepFaultStyle == kGroundFault ? 3 : 0;
    const TripTestData &data = t->automaticTripTestDataObject(index);
    const QString measured = GenPurposeFormatRoutines::formatNumber(data.tdActual(), u"0.000");
    const QString status = GenPurposeFormatRoutines::formatTestStatus(data.errorCode(), data.status());
    // A time of -1 stands for no measurement and appears as dashes in the row, while the log
    // receives the formatted number.
    m_host.completeLastResultRow(data.tdActual() == -1.0f ? QStringLiteral("---") : measured, status, QString());
    try {
        log->logDataString(measured + QStringLiteral("  ") + status + QStringLiteral("\r\n"));
    } catch (const LoggerError &) {
        showAutoLogError(log->fileSpec());
    }
    // A step is logged with the limits and current built for its own point, a band test with the
    // configuration obtained from the kit.
    const TripTestConfig &cfg = m_autoStepMode ? *m_stepTestConfig : t->automaticTripTestCfgObject(index);
    // Kept apart from the log above, so that a failure of one does not cost the entry in the
    // other.
    try {
        SingLineAutTstLog::instance()->logData(BreakerParamsMgr::instance()->breaker(), cfg, data, index);
    } catch (const LoggerError &) {
        showAutoLogError(SingLineAutTstLog::instance()->fileSpec());
    }
}

void TestWindowStateMachine::addAutoTestResultRow(const QString &title, const TripTestConfig &cfg)
{
    // The three empty cells at the end are filled by completeLastResultRow, so no other row may be
    // added before this test has its result.
    m_host.addResultRow({title,
                         GenPurposeFormatRoutines::formatNumber(cfg.Irms(), u"#") + QLatin1Char(' ')
                             + MessageTable::text(MsgId::kAmpere),
                         GenPurposeFormatRoutines::formatNumber(cfg.tdMin(), u"0.000"),
                         GenPurposeFormatRoutines::formatNumber(cfg.tdMax(), u"0.000"), QString(), QString(),
                         QString()});
    try {
        AutoTestLogger::instance()->logData(title, cfg);
    } catch (const LoggerError &) {
        showAutoLogError(AutoTestLogger::instance()->fileSpec());
    }
}

void TestWindowStateMachine::addNotTestableResultRow(const QString &title)
{
    // The notice is spread over two cells, and the row is complete as it stands because no result
    // follows.
    m_host.addResultRow({title, MessageTable::text(MsgId::kNotTestablePart1), MessageTable::text(MsgId::kNotTestablePart2),
                         QString(), QString(), QString(), QString()});
    try {
        AutoTestLogger::instance()->logDataString(QStringLiteral("   --Not Testable--"));
    } catch (const LoggerError &) {
        showAutoLogError(AutoTestLogger::instance()->fileSpec());
    }
}

void TestWindowStateMachine::showAutoLogError(const QString &path)
{
    m_host.showMessage(MessageTable::text(MsgId::kErrorOccurredWhileAttemptingAccess) + QLatin1Char(' ') + path);
}

// ---- trip band ----

void TestWindowStateMachine::startTripBand()
{
    m_host.setCaption(MessageTable::text(MsgId::kGetTripBandDataPoints));
    // The counter is the multiple of current at which a block begins, and it doubles as the mark
    // of the first pass.
    m_tripBandCounter = kTripBandFirstStart;
    cmdDoGetTripBandData_Click();
    m_host.showPleaseWait();
}

void TestWindowStateMachine::cmdDoGetTripBandData_Click()
{
    // The fault style is read again for each block from the host's selection.
    m_tripBandFaultStyle = m_host.isOverloadSelected() ? kOverload : kGroundFault;
    m_testState = StateTripBandRequest;
    // True for the first block alone, as the counter starts at 1.0 and grows by 1.0, so logging is
    // switched on once per run.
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
    // Ir and Io are set to 1 in the record that was handed in, not in a copy, so its earlier
    // values are overwritten.
    m_testedBreaker->setIrVal(kTripBandSetting);
    m_testedBreaker->setIoVal(kTripBandSetting);
    if (m_tripBandCounter < kTripBandEnd) {
        m_testState = StateTripBandRequest;
        m_host.lockControlsDuringTest();
        // Taken from the Ir just written: 1.0 times 0.2 gives points 0.2 apart.
        const float increment = float(double(m_testedBreaker->IrVal()) * kTripBandIncrementPerIr);
        TestExecutionMgr::instance()->getTripBandDataPoints(*m_testedBreaker, kTripBandPoints, m_tripBandCounter,
                                                            increment, m_tripBandFaultStyle);
        // Advanced as soon as the block is requested. When its data arrive, the handler calls this
        // method again and so asks for the next block, until the counter reaches kTripBandEnd and
        // the window closes.
        m_tripBandCounter += 1.0f;
    } else {
        cmdCancelGetTripBandData_Click();
    }
}

void TestWindowStateMachine::cmdCancelGetTripBandData_Click()
{
    // Also the normal end of the series, when the last block has been logged.
    m_host.unloadWindow();
}

void TestWindowStateMachine::showLogFileError()
{
    // Names the trip-band log's path, so the user can see which file could not be reached.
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
