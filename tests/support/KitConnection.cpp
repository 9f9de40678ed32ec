#include "support/KitConnection.h"

#include "link/zentraPrCmdForm.h"
#include "simkit/SimKitBus.h"
#include "simkit/SimKitDevice.h"

KitConnection::KitConnection()
    : m_device(std::make_unique<SimKitDevice>())
{
}

KitConnection::~KitConnection()
{
    zentraPrCmdForm::instance()->unload();
    RegisterBus::setCurrent(nullptr);
    zentraPrCmdForm::setDelayOverrideForTests(std::nullopt);
}

bool KitConnection::start()
{
    m_bus = std::make_unique<SimKitBus>(*m_device);
    RegisterBus::setCurrent(m_bus.get());
    zentraPrCmdForm::setDelayOverrideForTests(0);
    return true;
}

void KitConnection::addFault(const QString &spec)
{
    const auto fault = SimKitFault::parse(spec);
    Q_ASSERT(fault);
    m_device->addFault(*fault);
}
