#pragma once

#include "link/KitService.h"

// The kit's switch word, written and read back.
class TestkitSwitches : public KitService
{
    Q_OBJECT

public:
    enum PendingOp {
        OpWrite = 0, // 273
        OpRead = 1   // 274
    };

    explicit TestkitSwitches(QObject *parent = nullptr);

    void readSwitches();
    // The word travels in one register: a value outside -32768 to 32767
    // throws std::overflow_error and nothing is sent.
    void writeSwitches(int theSpecifiedSwitchSettings);

signals:
    // The word as a signed 16-bit value: 0x8000 arrives as -32768.
    void readFinished(int currentSwitchSettings);
    void writeFinished();

private:
    void replyReceived() override;

    PendingOp m_pendingOp = OpWrite;
    int m_theSpecifiedSwitchSettings = 0;
};
