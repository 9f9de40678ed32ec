#include "app/AppStartup.h"
#include "link/bus/SerialRegisterBus.h"
#include "platform/TerminationSignals.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Installed for the whole run and destroyed before the program ends, so
    // the port (and its lock file) is let go on every way out.
    SerialRegisterBus serialLine;
    RegisterBus::setCurrent(&serialLine);
    TerminationSignals::install([&serialLine] { serialLine.closePorts(); });
    // The whole run happens inside Main as nested modal windows; when it
    // returns no window is left and the program ends.
    AppStartup::Main();
    RegisterBus::setCurrent(nullptr);
    return 0;
}
