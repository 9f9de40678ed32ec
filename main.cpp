#include "app/AppStartup.h"
#include "bus/SerialRegisterBus.h"
#include "platform/TerminationSignals.h"
#include "windowing/LayoutFonts.h"

#include <QApplication>

#include <cstdlib>

namespace {

// The serial line while main owns it: an end through exit() (Qt ends the
// program so when its display goes away) skips main's own clean-up.
SerialRegisterBus *&serialLineInUse()
{
    static SerialRegisterBus *line = nullptr;
    return line;
}

void closeSerialLine()
{
    if (serialLineInUse())
        serialLineInUse()->closePorts();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    LayoutFonts::install();
    // The port (and its lock file) is let go on every way out: a normal end
    // destroys the bus, exit() and termination signals close its ports.
    SerialRegisterBus serialLine;
    RegisterBus::setCurrent(&serialLine);
    serialLineInUse() = &serialLine;
    std::atexit(closeSerialLine);
    TerminationSignals::install(closeSerialLine);
    // The whole run happens inside Main as nested modal windows; when it
    // returns no window is left and the program ends.
    AppStartup::Main();
    serialLineInUse() = nullptr;
    RegisterBus::setCurrent(nullptr);
    return 0;
}
