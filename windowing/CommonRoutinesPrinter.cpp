#include "windowing/CommonRoutinesPrinter.h"

#include <QPrinterInfo>

bool CommonRoutines::isPrinterInstalled()
{
    return !QPrinterInfo::defaultPrinter().isNull();
}
