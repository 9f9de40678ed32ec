/*
 * Keeps one main window and up to twenty test documents alive and takes them down in order.
 * hideForm stores the window pointer first and then runs the load step, which ends by opening a
 * kit test file; unloadForm deletes the documents, runs the unload step and deletes the window
 * last. Documents sit in guarded slots, and showDocument wraps one in a frame of the MDI area and
 * shows it. Activating a frame puts that document's menus in the main menu bar, and the window's
 * own menus return when no document is active.
 */
#include "app/MdiParent.h"

#include "app/TripTestDataView.h"
#include "app/menuCmdProcessing.h"
#include "link/zentraPrCmdForm.h"
#include "platform/VersionInfo.h"
#include "windowing/disableSysClose.h"
#include "windowing/dlgComPortSelection.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

namespace {
MdiParent *&theWindow()
{
    static MdiParent *window = nullptr;
    return window;
}

// A QPointer turns null when its window is deleted, so the slot of a closed document reads as
// empty and testDataViews fills it again.
std::array<QPointer<TripTestDataView>, MdiParent::kViewSlots> &views()
{
    static std::array<QPointer<TripTestDataView>, MdiParent::kViewSlots> slotWindows;
    return slotWindows;
}
} // namespace

MdiParent::MdiParent()
{
    m_mdiArea = new QMdiArea(this);
    // Document windows have a fixed size: a main window smaller than one
    // reaches the rest of it by scrolling.
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &MdiParent::mdiArea_subWindowActivated);
    Toolbar1 = addToolBar(QString());
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    buildMenus();
}

MdiParent::~MdiParent()
{
    // The area still reports activations while the window's parts go.
    disconnect(m_mdiArea, nullptr, this, nullptr);
}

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
    // Kept so that mdiArea_subWindowActivated can put this window's own menus back after a
    // document's menus have replaced them.
    m_ownMenus = menuBar()->actions();

    connect(menuEntrySelectComPort, &QAction::triggered, this, [this] { dlgComPortSelection::showModal(this); });
    connect(menuEntryOpenTestkitConnection, &QAction::triggered, this, [] { menuCmdProcessing::openTestFileFromTestkit(); });
    connect(menuEntryOpenFiles, &QAction::triggered, this, [] { menuCmdProcessing::openTestFileFromPc(); });
    connect(menuEntryRefreshTestkitStrings, &QAction::triggered, this, [] { menuCmdProcessing::refreshTestkitStrings(); });
    connect(menuEntryAbout, &QAction::triggered, this, [] { menuCmdProcessing::showAboutBox(); });
    // Queued, because unloadForm deletes this window together with the action: run directly, it
    // would destroy the action while that is still emitting triggered.
    connect(menuEntryExit, &QAction::triggered, this, [] { MdiParent::unloadForm(); }, Qt::QueuedConnection);
}

void MdiParent::hideForm()
{
    if (!theWindow()) {
        // Stored before the load step, so that code reached from there already finds the window
        // through loaded().
        theWindow() = new MdiParent;
        theWindow()->Form_Load();
    }
    // Tested again because an unloadForm during the load step leaves the pointer null.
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
        // A document that has been shown is a child of its frame and goes with it; one never shown
        // is deleted by itself, and for an empty slot the delete does nothing.
        if (auto *frame = qobject_cast<QMdiSubWindow *>(view ? view->parentWidget() : nullptr))
            delete frame;
        else
            delete view.data();
        view = nullptr;
    }
    window->Form_Unload();
    // Cleared before the delete, so that loaded() does not return a window that is being
    // destroyed.
    theWindow() = nullptr;
    delete window;
}

void MdiParent::Form_Unload()
{
    zentraPrCmdForm::instance()->unload();
}

TripTestDataView *MdiParent::testDataViews(int index)
{
    // at() throws std::out_of_range for an index outside 0 to 19.
    QPointer<TripTestDataView> &slot = views().at(index);
    if (!slot)
        slot = new TripTestDataView(theWindow() ? theWindow()->mdiArea() : nullptr);
    return slot.data();
}

TripTestDataView *MdiParent::existingTestDataView(int index)
{
    return views().at(index).data();
}

void MdiParent::showDocument(TripTestDataView *view)
{
    auto *frame = qobject_cast<QMdiSubWindow *>(view->parentWidget());
    if (!frame) {
        // A fixed single border without minimise or maximise buttons; Close stays.
        frame = m_mdiArea->addSubWindow(view, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                  | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        // The frame carries the caption the opener gave the document.
        frame->setWindowTitle(view->windowTitle());
        connect(view, &QWidget::windowTitleChanged, frame, &QWidget::setWindowTitle);
    }
    view->show();
    // A manual test file makes its document shorter while it is being filled, so the frame is
    // fitted to the document's present size.
    frame->adjustSize();
    frame->show();
    m_mdiArea->setActiveSubWindow(frame);
}

// The active document window's menu bar stands in place of this window's own.
void MdiParent::mdiArea_subWindowActivated(QMdiSubWindow *window)
{
    auto *view = window ? qobject_cast<TripTestDataView *>(window->widget()) : nullptr;
    QList<QAction *> wanted = m_ownMenus;
    if (view) {
        wanted.clear();
        for (QMenu *menu : view->menus())
            wanted << menu->menuAction();
    }
    if (menuBar()->actions() != wanted) {
        // actions() returns a copy, so the loop may change the bar; removing an action does not
        // delete it, and it can come back later.
        for (QAction *a : menuBar()->actions())
            menuBar()->removeAction(a);
        menuBar()->addActions(wanted);
    }
    if (view)
        view->Form_Activate();
}

void MdiParent::arrange(int how)
{
    switch (how) {
    case 0: m_mdiArea->cascadeSubWindows(); break;
    case 1: tileInStrips(Qt::Vertical); break;
    case 2: tileInStrips(Qt::Horizontal); break;
    case 3: arrangeIcons(); break;
    default: break;
    }
}

// Horizontal tiling stacks the windows one above the other, each as wide as
// the area (strips laid out vertically); vertical tiling puts them side by side.
void MdiParent::tileInStrips(Qt::Orientation stacking)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : m_mdiArea->subWindowList())
        if (!w->isHidden() && !w->isMinimized())
            windows << w;
    if (windows.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = windows[i];
        if (w->isMaximized())
            w->showNormal();
        if (stacking == Qt::Vertical) {
            // Both edges are computed from the full height, so rounding leaves no gap: three
            // windows in 500 pixels start at 0, 166 and 333 and are 166, 167 and 167 high.
            const int top = area.height() * i / n;
            w->setGeometry(0, top, area.width(), area.height() * (i + 1) / n - top);
        } else {
            const int left = area.width() * i / n;
            w->setGeometry(left, 0, area.width() * (i + 1) / n - left, area.height());
        }
    }
}

// Minimised windows line up along the bottom edge from the left, a new row
// above when one is full.
void MdiParent::arrangeIcons()
{
    const QRect area = m_mdiArea->viewport()->rect();
    int x = 0;
    int rowBottom = area.height();
    int rowHeight = 0;
    for (QMdiSubWindow *w : m_mdiArea->subWindowList()) {
        if (w->isHidden() || !w->isMinimized())
            continue;
        const QSize size = w->size();
        // The test for x > 0 keeps a window wider than the area from opening a new row when it is
        // already first in one. In an area 400 wide, windows of 160 go to 0 and 160; the third
        // would end at 480 and wraps.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            rowBottom -= rowHeight;
            rowHeight = 0;
        }
        w->move(x, rowBottom - size.height());
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
}
