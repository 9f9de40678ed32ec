#pragma once

#include <QString>

// Whether a serial device is in use: how often this process holds it open
// (a pty server keeps its own slave side open too), and its lock file (the
// one Qt's serial port keeps while the port is open).
namespace SerialPortUse {

int openCountHere(const QString &devicePath);
// The lock file of the device in whichever of the usual lock folders has it;
// empty when none has.
QString lockFile(const QString &devicePath);

} // namespace SerialPortUse
