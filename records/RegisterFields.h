#pragma once

class ModbusRegisterControl;

// Record fields in a register control, by index: Singles in two registers,
// high-order word first.
namespace RegisterFields {

float readSingle(const ModbusRegisterControl &control, int index);
void writeSingle(ModbusRegisterControl &control, int index, float value);

} // namespace RegisterFields
