/*
 * Loads the main window against a silent kit; the fault and the dialog answers are set up before
 * hideForm(), so they are ready when the road fails.
 */
#include "support/HiddenMainWindow.h"

#include "app/MdiParent.h"
#include "support/KitConnection.h"
#include "support/ModalDriver.h"

#include <QMessageBox>

MdiParent *loadMainWindowAfterFailedRoad(KitConnection &kit)
{
    if (!kit.start())
        return nullptr;
    kit.addFault(QStringLiteral("no-reply,step=0"));
    ModalDriver driver(10000);
    driver.answerMessageBox(QMessageBox::Ok);
    driver.pressStatusOk();
    MdiParent::hideForm();
    return driver.allHandled() ? MdiParent::loaded() : nullptr;
}
