#pragma once

#include <QString>

#include <memory>

class SimKitDevice;
class SimKitBus;

// The simulated kit as COM 1 for a test: the device with the default
// scenario, reached by the program's own register controls.
class KitConnection
{
public:
    KitConnection();
    ~KitConnection();

    bool start();
    SimKitDevice &device() { return *m_device; }
    // A fault in the simulated kit's command-line form ("no-reply,step=0").
    void addFault(const QString &spec);

private:
    std::unique_ptr<SimKitDevice> m_device;
    std::unique_ptr<SimKitBus> m_bus;
};
