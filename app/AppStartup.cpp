#include "app/AppStartup.h"

#include "app/MdiParent.h"
#include "console/mainForm.h"
#include "link/TestExecutionMgr.h"
#include "windowing/AppMessageBox.h"

namespace AppStartup {

void Main()
{
    mainForm::registerWithTestWindow();
    // The services live below the windows; their few message boxes come up here.
    TestExecutionMgr::setMessageBoxHandler([](const QString &text) { AppMessageBox::inform(nullptr, text); });
    MdiParent::hideForm();
    // The test window loaded the console hidden; its unload takes the link
    // windows with it.
    mainForm::unloadForm();
    MdiParent::unloadForm();
}

} // namespace AppStartup
