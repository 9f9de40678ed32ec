#pragma once

namespace CommonRoutines {

// True when the system has a default printer. Lives with the widgets library:
// the core library does not link print support.
bool isPrinterInstalled();

} // namespace CommonRoutines
