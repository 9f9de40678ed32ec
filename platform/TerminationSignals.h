#pragma once

#include <functional>

// Termination requests from outside (SIGTERM, SIGINT, SIGHUP) end the
// program only after it has let go of what outlives a killed process, such
// as the serial port's lock file. The signal is taken on the event loop,
// beforeEnd runs there, and then the signal ends the program as it would
// have without the handler.
namespace TerminationSignals {

// Needs a running event loop to act; call once, after the application object exists.
void install(std::function<void()> beforeEnd);

} // namespace TerminationSignals
