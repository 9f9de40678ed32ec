#include "windowing/CommonRoutinesPrinter.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

bool CommonRoutines::isPrinterInstalled()
{
    return !QPrinterInfo::defaultPrinter().isNull();
}

bool CommonRoutines::printSystemTookJob(const QPrinter &printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty())
        return true;
    // Qt submits the job from inside QPainter::end() on this thread and drops
    // the print system's answer; libcups keeps the status of each thread's
    // last request, which is that submission.
    return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
}
