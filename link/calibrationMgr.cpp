/*
 * Sends calibration tables and restore requests to the kit, one command per public call. A table
 * call checks and copies its values into members, notes the operation in m_pendingOp, then passes
 * sendCommand a callback that writes the block from those members. When the reply arrives,
 * replyReceived uses m_pendingOp to choose the signal, so the operation is recorded before the
 * command is sent.
 */
#include "link/calibrationMgr.h"

#include "link/CommandBlockWriter.h"
#include "link/KitCommandTable.h"

#include <stdexcept>

namespace {

// The kit's answer to a calibration table.
enum TableReply { kApplied = 0, kSourceFailure = 1, kSensorFailure = 2 };

} // namespace

calibrationMgr::calibrationMgr(QObject *parent)
    : KitService(parent)
{
}

// Checks the sizes before touching any member, so a table that is refused leaves the previous one
// and m_pendingOp as they were. Two empty arrays pass the check and lead to a block with count 0
// and no values.
void calibrationMgr::takeTable(const QVector<float> &specifiedValues, const QVector<float> &measuredValues)
{
    if (measuredValues.size() < specifiedValues.size())
        throw std::out_of_range("calibrationMgr: fewer measured than specified values");
    m_specifiedValues = specifiedValues;
    // Surplus measured values are dropped so that the single count in the block holds for both
    // halves: 3 specified and 5 measured values send count 3 and then 3 + 3 floats.
    m_measuredValues = measuredValues.mid(0, specifiedValues.size());
}

// The count was written before; every specified value, then every measured one.
void calibrationMgr::putTable(CommandBlockWriter &block) const
{
    for (float value : m_specifiedValues)
        block.putSingle(value);
    for (float value : m_measuredValues)
        block.putSingle(value);
}

void calibrationMgr::calibrateCurrentSource(const QVector<float> &specifiedValues,
                                            const QVector<float> &measuredValues)
{
    takeTable(specifiedValues, measuredValues);
    m_pendingOp = OpCurrentTable;
    sendCommand(KitCommand::kCurrentCalibration, [this](CommandBlockWriter &block) {
        block.put(int(m_specifiedValues.size()));
        putTable(block);
    });
}

void calibrationMgr::calibrateVoltageSource(const QVector<float> &specifiedValues,
                                            const QVector<float> &measuredValues, float voltageFreq)
{
    takeTable(specifiedValues, measuredValues);
    m_voltageFreq = voltageFreq;
    m_pendingOp = OpVoltageTable;
    sendCommand(KitCommand::kVoltageCalibration, [this](CommandBlockWriter &block) {
        block.put(int(m_specifiedValues.size()));
        // The frequency goes between the count and the values. A two-point table is written as 2,
        // frequency, specified 0, specified 1, measured 0, measured 1.
        block.putSingle(m_voltageFreq);
        putTable(block);
    });
}

void calibrationMgr::restoreDefaultCurrentCalibration()
{
    m_pendingOp = OpRestoreCurrent;
    sendCommand(KitCommand::kRestoreDefaultCurrentCalibration);
}

void calibrationMgr::restoreDefaultVoltageCalibration()
{
    m_pendingOp = OpRestoreVoltage;
    sendCommand(KitCommand::kRestoreDefaultVoltageCalibration);
}

void calibrationMgr::replyReceived()
{
    // The restore operations finish here without looking at the reply registers; just the two
    // table operations go on to read a code.
    switch (m_pendingOp) {
    case OpRestoreCurrent:
        emit defCurrentCalibrationRestored();
        return;
    case OpRestoreVoltage:
        emit defVoltageCalibrationRestored();
        return;
    case OpCurrentTable:
    case OpVoltageTable:
        break;
    }
    // Any code other than 0 or 2 is taken as a failure of the source, so
    // the dialog that waits for the outcome always hears one.
    const int code = fixedReply().registerValue(0);
    // Both branches sort the code alike and differ only in the signals. A code of 7, for example,
    // reaches the source-failure signal with 7 as its argument.
    if (m_pendingOp == OpCurrentTable) {
        if (code == kApplied)
            emit newCurrentCalibrationApplied();
        else if (code == kSensorFailure)
            emit currentCalibrationSensorFailure();
        else
            emit currentCalibrationSourceFailure(code);
    } else {
        if (code == kApplied)
            emit newVoltageCalibrationApplied();
        else if (code == kSensorFailure)
            emit voltageCalibrationSensorFailure();
        else
            emit voltageCalibrationSourceFailure(code);
    }
}
