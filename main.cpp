#include "app/AppStartup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The whole run happens inside Main as nested modal windows; when it
    // returns no window is left and the program ends.
    AppStartup::Main();
    return 0;
}
