/*
 * Hands out the bus last set or, while that is null, one serial bus built on first need and never
 * deleted.
 */
#include "link/RegisterBus.h"

#include "link/SerialRegisterBus.h"

namespace {
RegisterBus *&replacement()
{
    static RegisterBus *bus = nullptr;
    return bus;
}
} // namespace

RegisterBus *RegisterBus::current()
{
    if (replacement())
        return replacement();
    static SerialRegisterBus *serial = new SerialRegisterBus;
    return serial;
}

void RegisterBus::setCurrent(RegisterBus *bus)
{
    replacement() = bus;
}
