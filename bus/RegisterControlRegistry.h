#pragma once

#include <QList>

class ModbusRegisterControl;

// Every register control alive in the program, and the COM port they talk
// through. A control enrols itself when it is created and takes the port
// chosen last, so a window loaded after a change of port uses the new one.
namespace RegisterControlRegistry {

constexpr int kDefaultComPort = 1;

// The port chosen last (COM 1 until another is applied).
int comPort();
// Sets the port on every live control and on every control created later.
void applyComPort(int comPort);

QList<ModbusRegisterControl *> liveControls();

// Called by the control itself only.
void enrol(ModbusRegisterControl *control);
void withdraw(ModbusRegisterControl *control);

} // namespace RegisterControlRegistry
