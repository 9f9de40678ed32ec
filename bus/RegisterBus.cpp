#include "bus/RegisterBus.h"

#include "bus/ModbusResult.h"

#include <QTimer>

namespace {

// Stands in while no bus is installed: there is no port to open.
class NoRegisterBus : public RegisterBus
{
public:
    void execute(const RegisterTransaction &, Completion done) override
    {
        QTimer::singleShot(0, [done = std::move(done)] { done(ModbusResult::kPortCannotBeOpened, {}); });
    }
};

RegisterBus *&installed()
{
    static RegisterBus *bus = nullptr;
    return bus;
}

} // namespace

RegisterBus *RegisterBus::current()
{
    static NoRegisterBus none;
    return installed() ? installed() : &none;
}

void RegisterBus::setCurrent(RegisterBus *bus)
{
    installed() = bus;
}
