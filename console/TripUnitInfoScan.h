#pragma once

#include <QObject>
#include <QString>

class BreakerParamsMgr;
class ConsoleCommandHost;

// The console's "Get Trip Unit Information" sequence: switch the kit's
// breaker scanner on, read the breaker once (repeating while no trip unit
// answers), switch the scanner off and, when the kit reported an error, have
// it cleared before its text is shown. A multi-step command with a state of
// its own, so it runs on the console's busy convention and message boxes
// (ConsoleCommandHost) itself rather than as one ConsoleCommand; it holds no
// widget, and the window shows the two text blocks it raises.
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

    TripUnitInfoScan(BreakerParamsMgr &scanner, ConsoleCommandHost &host, QObject *parent = nullptr);

    // Enters the busy state, resets the scanner's breaker record and
    // switches the scanner on. Every path ends the busy state (idle), but
    // one: the clear-error reply outside state 3 changes nothing.
    void start();

    int breakerScanState = Idle;
    int noHardwareRetryCount = 0;
    int scanErrorCode = 0;

signals:
    // The breaker system and the protection settings, as two text blocks.
    void tripUnitInfoObtained(const QString &breakerSystem, const QString &protectionSettings);
    // The scan is back to idle and the busy state has ended.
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
    ConsoleCommandHost &m_host;
};
