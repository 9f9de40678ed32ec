#include "app/MdiParent.h"

#include "app/TripTestDataView.h"
#include "app/disableSysClose.h"
#include "app/menuCmdProcessing.h"
#include "link/zentraPrCmdForm.h"
#include "platform/VersionInfo.h"

#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

namespace {
MdiParent *&theWindow()
{
    static MdiParent *window = nullptr;
    return window;
}

std::array<QPointer<TripTestDataView>, MdiParent::kViewSlots> &views()
{
    static std::array<QPointer<TripTestDataView>, MdiParent::kViewSlots> slotWindows;
    return slotWindows;
}
} // namespace

MdiParent::MdiParent()
{
    m_mdiArea = new QMdiArea(this);
    setCentralWidget(m_mdiArea);
    Toolbar1 = addToolBar(QString());
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    buildMenus();
}

MdiParent::~MdiParent() = default;

MdiParent *MdiParent::loaded()
{
    return theWindow();
}

void MdiParent::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    menuEntrySelectComPort = file->addAction(QStringLiteral("Select COM port..."));
    QMenu *open = file->addMenu(QStringLiteral("Open"));
    menuEntryOpenTestkitConnection = open->addAction(QStringLiteral("From Varnel..."));
    menuEntryOpenFiles = open->addAction(QStringLiteral("From File..."));
    menuEntryRefreshTestkitStrings = file->addAction(QStringLiteral("Refresh Varnel Strings"));
    menuEntryExit = file->addAction(QStringLiteral("Close/Exit"));
    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    menuEntryAbout = help->addAction(QStringLiteral("About..."));

    connect(menuEntryOpenTestkitConnection, &QAction::triggered, this, [] { menuCmdProcessing::openTestFileFromTestkit(); });
    connect(menuEntryRefreshTestkitStrings, &QAction::triggered, this, [] { menuCmdProcessing::refreshTestkitStrings(); });
    connect(menuEntryAbout, &QAction::triggered, this, [] { menuCmdProcessing::showAboutBox(); });
    connect(menuEntryExit, &QAction::triggered, this, [] { MdiParent::unloadForm(); }, Qt::QueuedConnection);
}

void MdiParent::hideForm()
{
    if (!theWindow()) {
        theWindow() = new MdiParent;
        theWindow()->Form_Load();
    }
    if (theWindow())
        theWindow()->hide();
}

void MdiParent::Form_Load()
{
    disableSysClose::removeSystemMenuClose(this);
    zentraPrCmdForm::instance()->load();
    setWindowTitle(VersionInfo::caption());
    menuCmdProcessing::openTestFileFromTestkit();
}

void MdiParent::unloadForm()
{
    MdiParent *window = theWindow();
    if (!window)
        return;
    for (auto &view : views()) {
        delete view.data();
        view = nullptr;
    }
    window->Form_Unload();
    theWindow() = nullptr;
    delete window;
}

void MdiParent::Form_Unload()
{
    zentraPrCmdForm::instance()->unload();
}

TripTestDataView *MdiParent::testDataViews(int index)
{
    QPointer<TripTestDataView> &slot = views().at(index);
    if (!slot)
        slot = new TripTestDataView(theWindow() ? theWindow()->mdiArea() : nullptr);
    return slot.data();
}

TripTestDataView *MdiParent::existingTestDataView(int index)
{
    return views().at(index).data();
}

void MdiParent::arrange(int how)
{
    switch (how) {
    case 0: m_mdiArea->cascadeSubWindows(); break;
    case 1:
    case 2: m_mdiArea->tileSubWindows(); break;
    default: break;
    }
}
