#pragma once

#include "bus/RegisterBus.h"

#include <QObject>

class SimKitDevice;

// The register bus over a SimKitDevice in memory: the real link and services
// run against the kit's logic without a serial port. Every outcome arrives on
// the next event-loop pass; a dropped transaction is reported as "no reply"
// (256) at once, without waiting out a time-out. Any COM port reaches the kit.
// Install with RegisterBus::setCurrent(&bus) and put nullptr back afterwards.
class SimKitBus : public QObject, public RegisterBus
{
    Q_OBJECT

public:
    explicit SimKitBus(SimKitDevice &device, QObject *parent = nullptr);

    void execute(const RegisterTransaction &transaction, Completion done) override;

private:
    SimKitDevice &m_device;
};
