#pragma once

#include <QString>

#include <memory>

class RegisterBus;
class SimKitBus;
class SimKitDevice;
class SimKitPtyServer;

// The simulated kit as COM 1 for a test, with the default scenario.
// OverPty installs the program's real serial stack and runs it and the link's real timers
// against the kit on a fresh pseudo-terminal; InMemory hands transactions
// straight to the kit and cuts the link's delays to zero.
class KitConnection
{
public:
    enum Transport { OverPty, InMemory };

    explicit KitConnection(Transport transport = OverPty);
    ~KitConnection();

    bool start(QString *error = nullptr);
    SimKitDevice &device() { return *m_device; }
    SimKitPtyServer *server() { return m_server.get(); }
    // A fault in the simulated kit's command-line form ("no-reply,step=0").
    void addFault(const QString &faultText);

private:
    Transport m_transport;
    std::unique_ptr<SimKitDevice> m_device;
    std::unique_ptr<RegisterBus> m_bus;
    std::unique_ptr<SimKitPtyServer> m_server;
};
