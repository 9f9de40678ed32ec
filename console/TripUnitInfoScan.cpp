/*
 * Reads the trip unit's data once through the kit's breaker scanner, as a state machine driven by
 * the scanner's signals. The normal path is StartRequested, Scanning, StopRequested, Idle; a kit
 * error adds ClearingKitError after the stop. Each handler checks or advances breakerScanState,
 * and the paths that end the scan meet in goIdle, which releases the console. scanErrorCode
 * carries a kit error from the handler that receives it to the ones that clear and show it.
 */
#include "console/TripUnitInfoScan.h"

#include "console/ConsoleCommandHost.h"

#include "link/BreakerParamsMgr.h"
#include "link/CommonRoutines.h"
#include "link/FailureCode.h"
#include "link/testkitStringMgr.h"
#include "records/breaker.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

namespace {

// The parameter read without option lists.
constexpr int kParametersOnly = 0;
// The two masks split one breaker record into the two text blocks of tripUnitInfoObtained.
constexpr quint8 kBreakerSystemText = breaker::showTripUnit | breaker::showBreaker | breaker::showIdentification;
constexpr quint8 kProtectionSettingsText = breaker::showProtection;

} // namespace

TripUnitInfoScan::TripUnitInfoScan(BreakerParamsMgr &scanner, ConsoleCommandHost &host, QObject *parent)
    : QObject(parent)
    , myBreakerParmsMgr(scanner)
    , m_host(host)
{
    BreakerParamsMgr *s = &scanner;
    connect(s, &BreakerParamsMgr::scannerStarted, this, &TripUnitInfoScan::myBreakerParmsMgr_scannerStarted);
    connect(s, &BreakerParamsMgr::dataObtained, this, &TripUnitInfoScan::myBreakerParmsMgr_dataObtained);
    connect(s, &BreakerParamsMgr::errorAtTestkit, this, &TripUnitInfoScan::myBreakerParmsMgr_errorAtTestkit);
    connect(s, &BreakerParamsMgr::noHardwareConnected, this, &TripUnitInfoScan::myBreakerParmsMgr_noHardwareConnected);
    connect(s, &BreakerParamsMgr::scannerStopped, this, &TripUnitInfoScan::myBreakerParmsMgr_scannerStopped);
    connect(s, &BreakerParamsMgr::clearBreakerScanErrorCalled, this,
            &TripUnitInfoScan::myBreakerParmsMgr_clearBreakerScanErrorCalled);
    connect(s, &BreakerParamsMgr::handleFailedToComplete, this, &TripUnitInfoScan::myBreakerParmsMgr_handleFailedToComplete);
    connect(s, &BreakerParamsMgr::wrongDataVersionFromTestkit, this,
            &TripUnitInfoScan::myBreakerParmsMgr_wrongDataVersionFromTestkit);
}

// Each step sets its next state before it asks the scanner, so an event the
// scanner raises inside the call already finds that state.
void TripUnitInfoScan::start()
{
    m_host.disableControlsForCommand();
    breakerScanState = StartRequested;
    myBreakerParmsMgr.breaker().cleanObj();
    myBreakerParmsMgr.startScanningBreaker();
}

void TripUnitInfoScan::myBreakerParmsMgr_scannerStarted()
{
    // A start signal that was not asked for ends the scan with a message instead of beginning a
    // read.
    if (breakerScanState != StartRequested) {
        unexpected(FailureCode::kUnexpectedScannerStarted);
        return;
    }
    // Both values are left over from the scan before. An old error code would send scannerStopped
    // into the clearing branch after a good read.
    scanErrorCode = 0;
    noHardwareRetryCount = 0;
    breakerScanState = Scanning;
    myBreakerParmsMgr.updateBreakerParameters(kParametersOnly);
}

void TripUnitInfoScan::myBreakerParmsMgr_dataObtained()
{
    if (breakerScanState != Scanning) {
        unexpected(FailureCode::kUnexpectedDataObtained);
        return;
    }
    noHardwareRetryCount = 0;
    const breaker &scanned = myBreakerParmsMgr.breaker();
    // The texts go out while the scanner is still on; the console stays busy until scannerStopped
    // arrives.
    emit tripUnitInfoObtained(scanned.asString(kBreakerSystemText), scanned.asString(kProtectionSettingsText));
    breakerScanState = StopRequested;
    myBreakerParmsMgr.stopScanningBreaker();
}

void TripUnitInfoScan::myBreakerParmsMgr_errorAtTestkit(int errCode)
{
    if (breakerScanState != Scanning) {
        unexpected(FailureCode::kUnexpectedKitError, QLatin1Char(' ') + QString::number(errCode));
        return;
    }
    // Kept rather than shown at once: scannerStopped uses it to choose between clearing and
    // finishing, and the text is looked up after the clearing.
    scanErrorCode = errCode;
    breakerScanState = StopRequested;
    myBreakerParmsMgr.stopScanningBreaker();
}

// The scanner is left running when the trip unit never answers.
void TripUnitInfoScan::myBreakerParmsMgr_noHardwareConnected()
{
    // The first read is not counted as a repeat. With a limit of 30, the first 30 of these signals
    // each ask again and the 31st shows the message, after 31 reads in all.
    if (noHardwareRetryCount < kNoHardwareRetryLimit) {
        ++noHardwareRetryCount;
        myBreakerParmsMgr.updateBreakerParameters(kParametersOnly);
        return;
    }
    m_host.showCommandText(MessageTable::text(MsgId::kTripUnitNotCurrentlyConnected));
    goIdle();
}

void TripUnitInfoScan::myBreakerParmsMgr_scannerStopped()
{
    // The message does not end the handler. The scanner has stopped either way, so the error check
    // below still decides how the scan finishes.
    if (breakerScanState != StopRequested)
        m_host.showCommandText(CommonRoutines::buildErrorMessage(FailureCode::kUnexpectedScannerStopped, breakerScanState));
    if (scanErrorCode != 0) {
        breakerScanState = ClearingKitError;
        myBreakerParmsMgr.clearBreakerParamScanError(scanErrorCode);
        return;
    }
    goIdle();
}

void TripUnitInfoScan::myBreakerParmsMgr_clearBreakerScanErrorCalled()
{
    if (breakerScanState != ClearingKitError)
        return;
    m_host.showCommandText(MessageTable::text(MsgId::kFollowingErrorOccurredVarnel)
                      + testkitStringMgr::instance()->getDbString(testkitStringMgr::kErrorTextSet, scanErrorCode));
    goIdle();
}

void TripUnitInfoScan::myBreakerParmsMgr_handleFailedToComplete(int errCode, int additionalErrorInfo)
{
    m_host.showCommandText(CommonRoutines::buildErrorMessage(errCode, additionalErrorInfo));
    goIdle();
}

void TripUnitInfoScan::myBreakerParmsMgr_wrongDataVersionFromTestkit(int rcvdVersionNumber)
{
    m_host.showCommandText(CommonRoutines::buildErrorMessage(FailureCode::kWrongBreakerDataVersion, rcvdVersionNumber));
    goIdle();
}

void TripUnitInfoScan::unexpected(int failureCode, const QString &suffix)
{
    // The state is put into the message before goIdle overwrites it, so the text tells in which
    // state the signal came.
    m_host.showCommandText(CommonRoutines::buildErrorMessage(failureCode, breakerScanState) + suffix);
    goIdle();
}

void TripUnitInfoScan::goIdle()
{
    // Idle is set and the console released before scanIdle is raised, so a receiver can start the
    // next scan from its slot.
    breakerScanState = Idle;
    m_host.commandFinished();
    emit scanIdle();
}
