#pragma once

#include "link/KitService.h"

// Switches three kit options on and off: the power-source accuracy mode, the
// kit's own wait between automatic tests and its own help screens. The kit's
// reply is not read: a completed command is the option switched.
class testkitToggleOptions : public KitService
{
    Q_OBJECT

public:
    // In the order of the methods; each names one row of the option table.
    enum PendingOp {
        OpEnablePowerSrcAccuracy = 0,
        OpDisablePowerSrcAccuracy = 1,
        OpEnableLocalInterTestWait = 2,
        OpDisableLocalInterTestWait = 3,
        OpEnableLocalHelpScreens = 4,
        OpDisableLocalHelpScreens = 5
    };

    explicit testkitToggleOptions(QObject *parent = nullptr);

    void enablePowerSrcAccuracy() { send(OpEnablePowerSrcAccuracy); }
    void disablePowerSrcAccuracy() { send(OpDisablePowerSrcAccuracy); }
    void enableLocalInterTestWait() { send(OpEnableLocalInterTestWait); }
    void disableLocalInterTestWait() { send(OpDisableLocalInterTestWait); }
    void enableLocalHelpScreens() { send(OpEnableLocalHelpScreens); }
    void disableLocalHelpScreens() { send(OpDisableLocalHelpScreens); }

signals:
    void powerSrcAccuracyEnabled();
    void powerSrcAccuracyDisabled();
    void localInterTestWaitEnabled();
    void localInterTestWaitDisabled();
    void localHelpScreensEnabled();
    void localHelpScreensDisabled();

private:
    void send(PendingOp op);
    void replyReceived() override;

    PendingOp m_pendingOp = OpEnablePowerSrcAccuracy;
};
