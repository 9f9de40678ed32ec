#pragma once

class QPrinter;

namespace CommonRoutines {

// True when the system has a default printer. Lives with the widgets library:
// the core library does not link print support.
bool isPrinterInstalled();

// Once a painter on printer has ended: false when the job went to the print
// system and was not taken (a queue that refuses jobs, a server gone). Output
// written to a file has no such answer and is judged by the painter alone.
bool printSystemTookJob(const QPrinter &printer);

} // namespace CommonRoutines
