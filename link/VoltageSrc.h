#pragma once

#include "link/KitService.h"

// The kit's AC voltage source: on at a level, frequency and phase angle, off
// at a phase angle, and the level it presently measures. The console and the
// calibration dialog each drive their own instance.
class VoltageSrc : public KitService
{
    Q_OBJECT

public:
    enum PendingOp {
        OpEnable = 0,    // 204
        OpDisable = 1,   // 205
        OpGetVoltage = 2 // 216
    };

    explicit VoltageSrc(QObject *parent = nullptr);

    // Volts rms, hertz, degrees; passed to the kit unchecked.
    void enable(float specifiedVLevel, float specifiedVFreq, float specifiedVPhaseAngle);
    void disable(float specifiedVPhaseAngle);
    void getVoltage(float specifiedVFreq);

signals:
    void enabled(int errorCode, float vLevelMeasured);
    void disabled();
    void presentVLevelObtained(float vLevelMeasured);

private:
    void replyReceived() override;

    PendingOp m_pendingOp = OpEnable;
    float m_specifiedVLevel = 0.0f;
    float m_specifiedVFreq = 0.0f;
    float m_specifiedVPhaseAngle = 0.0f;
};
