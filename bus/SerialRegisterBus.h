#pragma once

#include "bus/RegisterBus.h"

#include <QHash>
#include <QObject>

class QModbusRtuSerialClient;

// Modbus RTU on the kit's serial line: 19200 baud, even parity, 8 data bits,
// 1 stop bit, unit address 1. One client and one open port per device, shared
// by every register control on that COM port. Qt's own retries are off (the
// command link retries); a reply not seen within the reply time-out is "no reply".
class SerialRegisterBus : public QObject, public RegisterBus
{
    Q_OBJECT

public:
    static constexpr int kBaudRate = 19200;
    static constexpr int kUnitAddress = 1;
    static constexpr int kReplyTimeoutMs = 500;
    // Ends a reply that Qt never finishes (a tty that vanished mid-request).
    static constexpr int kWatchdogMs = kReplyTimeoutMs + 300;
    static constexpr int kMaxReadCount = 125;
    static constexpr int kMaxWriteCount = 123;
    // Qt's RTU client waits the frame gap (3.5 characters, rounded up to 2 ms
    // at 19200 baud) before every request it sends.
    static constexpr int kClientFrameGapMs = 2;

    explicit SerialRegisterBus(QObject *parent = nullptr);
    ~SerialRegisterBus() override;

    void execute(const RegisterTransaction &transaction, Completion done) override;
    int sendLeadTimeMs() const override { return kClientFrameGapMs; }
    // A transaction still out ends as no reply.
    void closePorts() override;

    // Protocol address of a conventional holding-register number, -1 if none.
    static int protocolAddress(int registerNumber);

private:
    struct Job;
    struct Port;

    Port *portFor(int adapter);
    bool ensureConnected(Port *port);
    void sendNextChunk(Port *port, Job *job);
    void finishJob(Job *job, int result);
    void dropConnection(Port *port);

    QHash<QString, Port *> m_ports;
    // The port each adapter number led to when it was last opened: the
    // device is looked up (environment, symbolic links) only when a port has
    // to be opened, not on the path of every transaction.
    QHash<int, Port *> m_adapterPorts;
};
