#include "app/menuCmdProcessing.h"

#include "app/AppMessageBox.h"
#include "app/MdiParent.h"
#include "app/SelectEntriesDialog.h"
#include "app/TripTestDataView.h"
#include "app/frmSplash.h"
#include "link/TestFileDirEntry.h"
#include "link/testkitStringMgr.h"
#include "records/TkStoredTestFileData.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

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

    MdiParent::testDataViews(slot - 1)->createTabDelimitedReport(*TkStoredTestFileData::instance());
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
