#pragma once

#include <QVector>

#include <functional>

// One Modbus transaction as a register control asks for it.
struct RegisterTransaction
{
    int adapter = 1;        // COM port number
    int functionCode = 3;   // 3 read holding registers, 16 write them
    int startRegister = 0;  // conventional number, 4xxxx
    int count = 0;
    QVector<quint16> values; // the registers to write (function 16)
};

// The wire behind every register control. The real one speaks Modbus RTU on
// a serial port; tests put a scripted one in its place.
class RegisterBus
{
public:
    // result: 0 success, the Modbus exception code, 256 no reply, 1280 port
    // cannot be opened, or another code of ModbusResult. values: the registers
    // read (function 3, success only).
    using Completion = std::function<void(int result, const QVector<quint16> &values)>;

    virtual ~RegisterBus() = default;

    // Must call done exactly once, later, from the event loop: never inside execute.
    virtual void execute(const RegisterTransaction &transaction, Completion done) = 0;

    // How long the bus itself keeps the line silent before a request goes
    // out. A caller that wants a request on the wire a set time after the
    // previous reply starts it this much earlier.
    virtual int sendLeadTimeMs() const { return 0; }

    // Lets go of every port the bus holds open (and of its lock); the next
    // transaction opens its port again.
    virtual void closePorts() {}

    // The bus every register control uses. The program installs the serial
    // bus at start-up and tests install theirs; while none is installed every
    // transaction ends as a port that cannot be opened.
    static RegisterBus *current();
    // Does not take ownership; nullptr uninstalls.
    static void setCurrent(RegisterBus *bus);
};
