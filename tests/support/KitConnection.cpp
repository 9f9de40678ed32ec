/*
 * Joins a simulated kit to the program's link. start() picks the transport, in memory or through a
 * pseudo-terminal, and installs its bus as the current one; the destructor undoes this in a fixed
 * order.
 */
#include "support/KitConnection.h"

#include "bus/SerialRegisterBus.h"
#include "link/zentraPrCmdForm.h"
#include "simkit/SimKitBus.h"
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitPtyServer.h"

KitConnection::KitConnection(Transport transport)
    : m_transport(transport), m_device(std::make_unique<SimKitDevice>())
{
}

KitConnection::~KitConnection()
{
    // Nothing of this kit may answer into the next test.
    zentraPrCmdForm::instance()->unload();
    // The client lets go of the port before the pty goes away.
    RegisterBus::setCurrent(nullptr);
    // Destroyed after it stops being the current bus, so RegisterBus never points at a deleted
    // object.
    m_bus.reset();
    if (m_server)
        m_server->stop();
    zentraPrCmdForm::setDelayOverrideForTests(std::nullopt);
    qunsetenv("TREVOND_COM1");
}

bool KitConnection::start(QString *error)
{
    if (m_transport == InMemory) {
        m_bus = std::make_unique<SimKitBus>(*m_device);
        RegisterBus::setCurrent(m_bus.get());
        zentraPrCmdForm::setDelayOverrideForTests(0);
        return true;
    }
    m_server = std::make_unique<SimKitPtyServer>(*m_device);
    if (!m_server->start(QString(), error))
        return false;
    // Must be set before the serial bus is created, so that the variable already names the pty's
    // client end.
    qputenv("TREVOND_COM1", m_server->slavePath().toLocal8Bit());
    m_bus = std::make_unique<SerialRegisterBus>();
    RegisterBus::setCurrent(m_bus.get());
    return true;
}

void KitConnection::addFault(const QString &faultText)
{
    const auto fault = SimKitFault::parse(faultText);
    Q_ASSERT(fault);
    m_device->addFault(*fault);
}
