/*
 * Encodes a scenario's file with the simulator's register layout and decodes it with the program's
 * own record reader, so expected values go through the same conversion.
 */
#include "support/KitStoredFile.h"

#include "bus/ModbusRegisterControl.h"
#include "simkit/SimKitRegisterLayout.h"

namespace KitStoredFile {

TkStoredTestFileData asRead(const SimKitScenario::TestFile &stored)
{
    ModbusRegisterControl control;
    const QVector<quint16> registers = SimKitRegisterLayout::testFile(stored);
    control.setRegisterCount(int(registers.size()));
    control.setRegisterValues(0, registers);
    TkStoredTestFileData data;
    data.fromTestkit(control, 0);
    return data;
}

} // namespace KitStoredFile
