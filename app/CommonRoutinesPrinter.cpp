#include "link/CommonRoutines.h"

#include <QPrinterInfo>

// Lives with the widgets library: the core library does not link print support.
bool CommonRoutines::isPrinterInstalled()
{
    return !QPrinterInfo::defaultPrinter().isNull();
}
