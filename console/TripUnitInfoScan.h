#pragma once

#include <QObject>
#include <QString>

class BreakerParamsMgr;

// The console's "Get Trip Unit Information" sequence: switch the kit's
// breaker scanner on, read the breaker once (repeating while no trip unit
// answers), switch the scanner off and, when the kit reported an error, have
// it cleared before its text is shown. Widget-free: the console shows what
// this raises and re-enables its controls on scanIdle.
class TripUnitInfoScan : public QObject
{
    Q_OBJECT

public:
    enum ScanState {
        StartRequested = 0,
        Scanning = 1,
        StopRequested = 2,
        ClearingKitError = 3,
        Idle = 4
    };
    // Repeats of the parameter read while the kit reports no trip unit.
    static constexpr int kNoHardwareRetryLimit = 30;

    explicit TripUnitInfoScan(BreakerParamsMgr &scanner, QObject *parent = nullptr);

    // Resets the scanner's breaker record and switches the scanner on.
    void start();

    int breakerScanState = Idle;
    int noHardwareRetryCount = 0;
    int scanErrorCode = 0;

signals:
    // One OK message box; the sequence goes on once it has been answered.
    void messageReady(const QString &text);
    // The breaker system and the protection settings, as two text blocks.
    void tripUnitInfoObtained(const QString &breakerSystem, const QString &protectionSettings);
    // The scan is over (idle); the console's controls can be enabled again.
    void scanIdle();

private:
    void myBreakerParmsMgr_scannerStarted();
    void myBreakerParmsMgr_dataObtained();
    void myBreakerParmsMgr_errorAtTestkit(int errCode);
    void myBreakerParmsMgr_noHardwareConnected();
    void myBreakerParmsMgr_scannerStopped();
    void myBreakerParmsMgr_clearBreakerScanErrorCalled();
    void myBreakerParmsMgr_handleFailedToComplete(int errCode, int additionalErrorInfo);
    void myBreakerParmsMgr_wrongDataVersionFromTestkit(int rcvdVersionNumber);

    void unexpected(int failureCode, const QString &suffix = QString());
    void goIdle();

    BreakerParamsMgr &myBreakerParmsMgr;
};
