/*
 * Asks the kit for a set of measurements and emits them converted. The mask and frequency are kept
 * in members, and the mask is handed back with the result.
 */
#include "link/TestkitSensors.h"

#include "link/CommandBlockWriter.h"
#include "link/KitCommandTable.h"
#include "records/RegisterFields.h"

#include <stdexcept>

TestkitSensors::TestkitSensors(QObject *parent)
    : KitService(parent)
{
}

void TestkitSensors::getSensors(int whichSensors, float whichAcVoltageFreq)
{
    // 40000 would narrow to -25536 and is refused. Checking first leaves the stored mask of an
    // earlier request intact.
    if (qint16(whichSensors) != whichSensors) // one register carries it
        throw std::overflow_error("TestkitSensors: sensor mask outside 16 bits");
    m_whichSensors = whichSensors;
    m_whichAcVoltageFreq = whichAcVoltageFreq;
    sendCommand(KitCommand::kSensors, [this](CommandBlockWriter &block) {
        block.put(m_whichSensors);
        block.putSingle(m_whichAcVoltageFreq);
    });
}

void TestkitSensors::replyReceived()
{
    // Each float takes two registers: current in 2 and 3, voltage in 4 and 5.
    const ModbusRegisterControl &r = fixedReply();
    // The trip voltage runs to 65535 mV: its register is unsigned.
    emit sensorMeasurementsObtained(m_whichSensors, r.registerValue(0), quint16(r.registerValue(1)),
                                    RegisterFields::readSingle(r, 2), RegisterFields::readSingle(r, 4));
}
