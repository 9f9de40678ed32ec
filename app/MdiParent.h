#pragma once

#include "windowing/CommonFileDialog.h"

#include <QMainWindow>

#include <array>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QAction;
class QToolBar;
class TripTestDataView;

// The program's main window. It is loaded hidden and never shown; its load
// step runs the whole start-up road.
class MdiParent : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int kViewSlots = 20;

    // The loaded main window, or nullptr.
    static MdiParent *loaded();
    // Loads the window without showing it (running its load step) if it is
    // not loaded, and keeps it hidden.
    static void hideForm();
    // Unloads the document windows, runs the unload step and deletes the window.
    static void unloadForm();

    // Document-window slot 0 to 19, created and loaded (not shown) on first use.
    static TripTestDataView *testDataViews(int index);
    // The slot's window if it exists, without creating it.
    static TripTestDataView *existingTestDataView(int index);

    QMdiArea *mdiArea() const { return m_mdiArea; }

    enum Arrangement { ArrangeCascade = 0, ArrangeTileHorizontally = 1, ArrangeTileVertically = 2, ArrangeIcons = 3 };
    // 0 cascade, 1 tile horizontally, 2 tile vertically, 3 arrange icons.
    void arrange(int how);

    // Shows a filled document window as a child of this window and makes it
    // the active one. Closing the child unloads it, which frees its slot.
    void showDocument(TripTestDataView *view);

    QAction *menuEntrySelectComPort = nullptr;
    QAction *menuEntryOpenTestkitConnection = nullptr;
    QAction *menuEntryOpenFiles = nullptr;
    QAction *menuEntryRefreshTestkitStrings = nullptr;
    QAction *menuEntryExit = nullptr;
    QAction *menuEntryAbout = nullptr;
    QToolBar *Toolbar1 = nullptr;
    // The file dialog of the open-from-file command.
    CommonFileDialog CommonDialog1;

private:
    MdiParent();
    ~MdiParent() override;

    void Form_Load();
    void Form_Unload();
    void buildMenus();
    void mdiArea_subWindowActivated(QMdiSubWindow *window);
    void tileInStrips(Qt::Orientation stacking);
    void arrangeIcons();

    QMdiArea *m_mdiArea = nullptr;
    QList<QAction *> m_ownMenus;
};
