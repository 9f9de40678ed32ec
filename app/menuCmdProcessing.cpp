#include "app/menuCmdProcessing.h"

#include "app/MdiParent.h"
#include "app/SelectEntriesDialog.h"
#include "app/TripTestDataView.h"
#include "app/frmSplash.h"
#include "link/TestFileDirEntry.h"
#include "link/testkitStringMgr.h"
#include "records/PcStoredTestFileData.h"
#include "records/SerializationError.h"
#include "records/TkStoredTestFileData.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "windowing/AppMessageBox.h"

#include <QFile>
#include <QFileInfo>

namespace {

QWidget *owner()
{
    return MdiParent::loaded();
}

// Shows the status dialog for one operation; true when it succeeded.
bool runStatusDialog(int mode, int testFileIndex = 0)
{
    frmSplash *splash = frmSplash::instance();
    splash->mode = mode;
    splash->OperatingTestFileIndex = testFileIndex;
    splash->showModal(owner());
    return splash->lastOperationSuccessful();
}

// Refills the strings database when it is incomplete and the user agrees.
bool ensureStringsDatabase()
{
    if (testkitStringMgr::instance()->isFull())
        return true;
    if (!AppMessageBox::confirm(owner(), MessageTable::text(MsgId::kOperationRequiresPrerequisiteMessageExchange)))
        return false;
    return runStatusDialog(frmSplash::ModeRefillAndClose);
}

// Shows a filled document window: inside the main window when it is loaded.
void showView(TripTestDataView *view)
{
    if (MdiParent *main = MdiParent::loaded())
        main->showDocument(view);
    else
        view->show();
}

} // namespace

namespace menuCmdProcessing {

void openTestFileFromTestkit()
{
    if (!runStatusDialog(frmSplash::ModeReadDirectory))
        return;
    if (countStoredTestFiles() == 0) {
        AppMessageBox::inform(owner(), MessageTable::text(MsgId::kNoTestFilesCurrentlyStored));
        return;
    }

    SelectEntriesDialog *selection = SelectEntriesDialog::instance();
    selection->showModal(owner());
    if (selection->numSelections() != 1) {
        AppMessageBox::inform(owner(), QStringLiteral("Please select one file"));
        return;
    }
    const int chosenIndex = selection->selectedIndexes().first();

    if (!ensureStringsDatabase())
        return;

    const int slot = findFreeViewSlot();
    if (slot == -1) {
        AppMessageBox::inform(owner(), MessageTable::text(MsgId::kCloseOneCurrentWindowsBefore));
        return;
    }

    if (!runStatusDialog(frmSplash::ModeFetchTestFile, chosenIndex))
        return;

    TripTestDataView *view = MdiParent::testDataViews(slot - 1);
    TkStoredTestFileData *fetched = TkStoredTestFileData::instance();
    // The fetched file stays on view in the report's window, which knows its
    // kit index: this is where it can be saved, printed and purged. The
    // window takes its copy before the trip band, which sets the shared
    // record's Ir and Io to 1.0: it shows and saves the file as the kit
    // holds it.
    view->displayTestFileFromTestkit(*fetched);
    view->createTabDelimitedReport(*fetched);

    view->setWindowTitle(fetched->nameAtTestkit());
    view->Tag = QString::number(chosenIndex);
    showView(view);
}

void openTestFileFromPc()
{
    const int slot = findFreeViewSlot();
    if (slot == -1) {
        AppMessageBox::inform(owner(), MessageTable::text(MsgId::kCloseOneCurrentWindowsBefore));
        return;
    }
    if (!ensureStringsDatabase())
        return;

    const std::optional<QString> chosen =
        MdiParent::loaded() ? MdiParent::loaded()->CommonDialog1.showOpen(owner()) : CommonFileDialog().showOpen(nullptr);
    if (!chosen)
        return;
    QFile file(*chosen);
    // A pipe or a device would hold the program in the open or the read
    // until someone writes or forever: only a regular file is a test file.
    if (!QFileInfo(*chosen).isFile() || !file.open(QIODevice::ReadOnly)) {
        AppMessageBox::inform(owner(), MessageTable::text(MsgId::kErrorOccurredWhileAttemptingRetrieve));
        return;
    }

    // The shared record keeps its last good file when this one fails.
    PcStoredTestFileData *shared = PcStoredTestFileData::instance();
    const QByteArray contents = file.readAll();
    bool isTestFile = file.error() == QFileDevice::NoError;
    if (isTestFile) {
        try {
            shared->readFileContents(contents);
        } catch (const SerializationError &) {
            isTestFile = false;
        }
    }
    if (!isTestFile) {
        AppMessageBox::inform(owner(), MessageTable::text(MsgId::kFileSelectedDoesNotAppear));
        return;
    }
    file.close();

    TripTestDataView *view = MdiParent::testDataViews(slot - 1);
    view->displayTestFileFromPc(*shared);
    view->setWindowTitle(*chosen);
    view->Tag = QStringLiteral("1");
    showView(view);
}

void refreshTestkitStrings()
{
    if (AppMessageBox::confirm(owner(), MessageTable::text(MsgId::kOperationTakeSeveralMinutesComplete)))
        runStatusDialog(frmSplash::ModeRefillAndWait);
}

void showAboutBox()
{
    runStatusDialog(frmSplash::ModeAbout);
}

bool purgeTestFileFromTestkit(int recIndex)
{
    if (!AppMessageBox::confirm(owner(), MessageTable::text(MsgId::kSureWantPurgeTestFile)))
        return false;
    return runStatusDialog(frmSplash::ModePurgeTestFile, recIndex);
}

int findFreeViewSlot()
{
    for (int slot = 1; slot <= MdiParent::kViewSlots; ++slot) {
        if (MdiParent::testDataViews(slot - 1)->Tag.isEmpty())
            return slot;
    }
    return -1;
}

int countStoredTestFiles()
{
    const TestFileDirectory &directory = testFileDirectory();
    return int(std::count_if(directory.begin(), directory.end(), [](const TestFileDirEntry &e) { return e.present; }));
}

} // namespace menuCmdProcessing
