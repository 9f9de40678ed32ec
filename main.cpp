#include "app/AppStartup.h"
#include "link/bus/SerialRegisterBus.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SerialRegisterBus serialLine;
    RegisterBus::setCurrent(&serialLine);
    // The whole run happens inside Main as nested modal windows; when it
    // returns no window is left and the program ends.
    AppStartup::Main();
    RegisterBus::setCurrent(nullptr);
    return 0;
}
