#pragma once

#include "link/KitService.h"

// The kit's counters of its Modbus port and of its internal Zentrabus,
// handed on as the kit gives them (signed 16-bit each).
class TestkitBusStatistics : public KitService
{
    Q_OBJECT

public:
    enum PendingOp {
        OpModbusStats = 0,   // 287
        OpZentrabusStats = 1 // 286
    };

    explicit TestkitBusStatistics(QObject *parent = nullptr);

    void getModbusStats();
    void getZentrabusStats();

signals:
    void modbusStatsObtained(int toTestkitRcvdMsgCount, int broadcastRcvdMsgCount, int unsupportedCmdsRcvdCount,
                             int exceptionFramesSentCount, int numFramesRcvdValidCrc, int numFramesRcvdInvalidCrc,
                             int numFramesRcvdInvalidLength, int modbusUartReceiveErrorsCount);
    void zentrabusStatsObtained(int cmdErrorCount, int checkSumErrorCount, int parityErrorCount,
                                int formatErrorCount);

private:
    void replyReceived() override;

    PendingOp m_pendingOp = OpModbusStats;
};
