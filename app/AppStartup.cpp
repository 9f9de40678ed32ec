#include "app/AppStartup.h"

#include "app/AppMessageBox.h"
#include "app/MdiParent.h"
#include "link/TestExecutionMgr.h"

namespace AppStartup {

void Main()
{
    // The services live below the windows; their few message boxes come up here.
    TestExecutionMgr::setMessageBoxHandler([](const QString &text) { AppMessageBox::inform(nullptr, text); });
    MdiParent::hideForm();
    MdiParent::unloadForm();
}

} // namespace AppStartup
