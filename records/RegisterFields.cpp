/*
 * Moves a Single between the registers at index and index + 1 through motorolaConvert, so both
 * must exist in the control; 1.0, which is 0x3F800000, is held as 0x3F80 and then 0x0000.
 */
#include "records/RegisterFields.h"

#include "bus/ModbusRegisterControl.h"
#include "bus/motorolaConvert.h"

namespace RegisterFields {

float readSingle(const ModbusRegisterControl &control, int index)
{
    const quint16 first = quint16(control.registerValue(index));
    const quint16 second = quint16(control.registerValue(index + 1));
    return motorolaConvert::registersToSingle(first, second);
}

void writeSingle(ModbusRegisterControl &control, int index, float value)
{
    quint16 first = 0;
    quint16 second = 0;
    motorolaConvert::singleToRegisters(value, first, second);
    control.setRegisterValue(index, first);
    control.setRegisterValue(index + 1, second);
}

} // namespace RegisterFields
