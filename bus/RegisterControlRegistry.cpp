#include "bus/RegisterControlRegistry.h"

#include "bus/ModbusRegisterControl.h"

namespace {

struct Registry
{
    QList<ModbusRegisterControl *> controls;
    int comPort = RegisterControlRegistry::kDefaultComPort;
};

// Never destroyed: controls owned by objects that outlive main's end still
// withdraw on their way out.
Registry &registry()
{
    static Registry *r = new Registry;
    return *r;
}

} // namespace

namespace RegisterControlRegistry {

int comPort()
{
    return registry().comPort;
}

void applyComPort(int comPort)
{
    registry().comPort = comPort;
    for (ModbusRegisterControl *control : registry().controls)
        control->setAdapter(comPort);
}

QList<ModbusRegisterControl *> liveControls()
{
    return registry().controls;
}

void enrol(ModbusRegisterControl *control)
{
    control->setAdapter(registry().comPort);
    registry().controls.append(control);
}

void withdraw(ModbusRegisterControl *control)
{
    registry().controls.removeOne(control);
}

} // namespace RegisterControlRegistry
