#pragma once

#include "link/KitService.h"

// The kit's DC current source: on at a level, off, or a train of pulses. The
// console and the calibration dialog each drive their own instance. The
// kit's status word and measured level are handed on unchecked; the windows
// decide what a status other than 0 means.
class CurrentSrc : public KitService
{
    Q_OBJECT

public:
    enum PendingOp {
        OpEnable = 0,  // 201
        OpDisable = 1, // 202
        OpPulse = 2    // 279
    };

    explicit CurrentSrc(QObject *parent = nullptr);

    // Amperes; the values reach the kit unchecked (range checks belong to
    // the windows).
    void enable(float specifiedILevel);
    void disable();
    // Times in seconds; a durationSecs of -1 runs the train without end.
    void pulse(float specifiedILevel, float onTimeSecs, float offTimeSecs, float durationSecs);

signals:
    void pulseCommandApplied(int errorCode);
    void enabled(int errorCode, float iLevelMeasured);
    void disabled();

private:
    void replyReceived() override;

    PendingOp m_pendingOp = OpEnable;
    float m_specifiedILevel = 0.0f;
    float m_onTimeSecs = 0.0f;
    float m_offTimeSecs = 0.0f;
    float m_durationSecs = 0.0f;
};
