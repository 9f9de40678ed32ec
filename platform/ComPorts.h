#pragma once

#include <QString>

// COM n is the device named by the environment variable TREVOND_COM<n>, else
// /dev/ttyS<n-1>. This is the one thing the program reads from the environment.
namespace ComPorts {

// Absolute, canonical where the device exists: Qt's serial port puts "/dev/"
// before a relative name and keys its lock file on the path text.
QString devicePath(int comPort);

} // namespace ComPorts
