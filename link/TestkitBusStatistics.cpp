/*
 * Requests one of two sets of bus counters and emits the reply registers in their order. Both
 * requests end in replyReceived, which tells them apart by m_pendingOp alone.
 */
#include "link/TestkitBusStatistics.h"

#include "link/KitCommandTable.h"

TestkitBusStatistics::TestkitBusStatistics(QObject *parent)
    : KitService(parent)
{
}

void TestkitBusStatistics::getModbusStats()
{
    // Set before sending, because it decides whether the reply is read as eight counters or as
    // four.
    m_pendingOp = OpModbusStats;
    sendCommand(KitCommand::kModbusStatistics);
}

void TestkitBusStatistics::getZentrabusStats()
{
    m_pendingOp = OpZentrabusStats;
    sendCommand(KitCommand::kZentrabusStatistics);
}

void TestkitBusStatistics::replyReceived()
{
    const ModbusRegisterControl &r = fixedReply();
    if (m_pendingOp == OpModbusStats)
        emit modbusStatsObtained(r.registerValue(0), r.registerValue(1), r.registerValue(2), r.registerValue(3),
                                 r.registerValue(4), r.registerValue(5), r.registerValue(6), r.registerValue(7));
    else
        emit zentrabusStatsObtained(r.registerValue(0), r.registerValue(1), r.registerValue(2), r.registerValue(3));
}
