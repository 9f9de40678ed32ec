// Start-up and the hidden main window: what the program does when it starts
// and the road ends early, and the windows that cannot be closed from outside.
#include "app/AppStartup.h"
#include "app/MdiParent.h"
#include "app/TripTestDataView.h"
#include "app/disableSysClose.h"
#include "app/dlgComPortSelection.h"
#include "bus/ModbusRegisterControl.h"
#include "bus/RegisterControlRegistry.h"
#include "link/zentraPrCmdForm.h"
#include "platform/ProgramPaths.h"
#include "simkit/SimKitDevice.h"
#include "support/HiddenMainWindow.h"
#include "support/KitConnection.h"
#include "support/ModalDriver.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QMessageBox>
#include <QToolBar>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

namespace {

// The menu tree as "caption" lines, submenus indented.
QStringList menuTree(const QList<QAction *> &actions, const QString &indent = QString())
{
    // Walks the tree depth first, each caption before its submenu, and adds two blanks per level:
    // "File", then "  Open", then "    From File...". Separators are left out, so the list holds
    // captions only.
    QStringList lines;
    for (QAction *a : actions) {
        if (a->isSeparator())
            continue;
        lines << indent + a->text();
        if (a->menu())
            lines += menuTree(a->menu()->actions(), indent + QStringLiteral("  "));
    }
    return lines;
}

} // namespace

// Each test builds its own dialogs or main window, and cleanup() unloads what is left. Tests that
// need a loaded main window get it from loadMainWindowAfterFailedRoad(). Where a modal window will
// open, the ModalDriver steps are queued before the call that opens it, because that call does not
// return until the window has been answered.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // A failed check must not leave the main window to the next test.
    void cleanup()
    {
        // This also runs after tests that never loaded the main window. The program folder is
        // reset because the temporary folder of the finished test no longer exists.
        MdiParent::unloadForm();
        ProgramPaths::setProgramFolder(QString());
    }

    void closeFromOutsideAndEscAreIgnored()
    {
        QDialog dialog;
        // Done before show(), since Qt hides a visible window when its flags change.
        disableSysClose::removeSystemMenuClose(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));

        // An event starts out accepted, so finding it not accepted below shows that the dialog
        // actively ignored it.
        QCloseEvent fromWindowSystem;
        // The spontaneous mark is what tells a close from the window system apart from the
        // program's own. The dialog.close() further down sends an event without it, and that one
        // must work.
        QSpontaneKeyEvent::setSpontaneous(&fromWindowSystem);
        // notify, not sendEvent: sendEvent would clear the spontaneous mark.
        qApp->notify(&dialog, &fromWindowSystem);
        QVERIFY(!fromWindowSystem.isAccepted());
        QVERIFY(dialog.isVisible());

        // Escape normally rejects a QDialog, which hides it.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), 0);

        // The window's own buttons still close it.
        QVERIFY(dialog.close());
        QVERIFY(!dialog.isVisible());
    }

    // Counterpart of the test above: an untouched QDialog does close on Escape, so the ignored key
    // there is the work of removeSystemMenuClose().
    void windowsWithCloseKeepIt()
    {
        QDialog dialog;
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }

    // The kit cannot be reached: the status dialog says so, and once the user
    // has answered it the program unloads everything and Main returns,
    // without the main window ever showing.
    void roadEndingAtItsFirstStep()
    {
        QTemporaryDir folder;
        ProgramPaths::setProgramFolder(folder.path());
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        // The fault has to be in place before Main() runs, as the road starts inside that call.
        kit.addFault(QStringLiteral("no-reply,step=0"));

        QStringList menus;
        QString caption;
        // These start at the opposite of the values checked below, so a handler that never ran
        // cannot pass for a good result.
        bool mainShown = true;
        bool mainCloseRemoved = false;
        bool linkLoaded = false;
        bool toolbarEmpty = false;
        QString failureText;
        ModalDriver driver(10000);
        // The failure's message box is the first window the user meets; the
        // main window is loaded behind it.
        driver.expect(QStringLiteral("the failure, over the hidden main window"), [&](QWidget *w) {
            // Everything about the main window is read in here, because it is unloaded again by
            // the time Main() returns. Returning false tells the driver that this is not the
            // expected window.
            auto *box = qobject_cast<QMessageBox *>(w);
            MdiParent *main = MdiParent::loaded();
            if (!box || !main)
                return false;
            menus = menuTree(main->menuBar()->actions());
            caption = main->windowTitle();
            mainShown = main->isVisible();
            mainCloseRemoved = disableSysClose::isSystemCloseRemoved(main);
            linkLoaded = zentraPrCmdForm::instance()->isLoaded();
            toolbarEmpty = main->Toolbar1->actions().isEmpty();
            failureText = box->text();
            // The text is read before this click, as the click ends the box and lets the program
            // go on to unload.
            box->button(QMessageBox::Ok)->click();
            return true;
        });
        driver.pressStatusOk();

        AppStartup::Main();

        // Checked first, since the values below mean nothing unless the handler ran.
        QVERIFY2(driver.allHandled(), qPrintable(driver.pending() + QStringLiteral(" / seen: ") + driver.log.join(QStringLiteral(" | "))));
        QCOMPARE(menus, (QStringList{
                            QStringLiteral("File"),
                            QStringLiteral("  Select COM port..."),
                            QStringLiteral("  Open"),
                            QStringLiteral("    From Varnel..."),
                            QStringLiteral("    From File..."),
                            QStringLiteral("  Refresh Varnel Strings"),
                            QStringLiteral("  Close/Exit"),
                            QStringLiteral("Help"),
                            QStringLiteral("  About..."),
                        }));
        QCOMPARE(caption, QStringLiteral("VRNL Report Generator 0.0.3"));
        QCOMPARE(failureText, QStringLiteral("Could not locate Varnel.\r\nCheck cabling.\r\n\r\n(Command state: Getting semaphore)"));
        QVERIFY(!mainShown);
        QVERIFY(mainCloseRemoved);
        QVERIFY(linkLoaded);
        QVERIFY(toolbarEmpty);
        QCOMPARE(MdiParent::loaded(), nullptr);
        QVERIFY(!zentraPrCmdForm::instance()->isLoaded());
        QCOMPARE(kit.device().transactionCount(0), 7);
        ProgramPaths::setProgramFolder(QString());
    }

    // "Close/Exit" takes the document windows down before the link.
    void closeExitUnloadsDocumentWindowsThenTheLink()
    {
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(loadMainWindowAfterFailedRoad(kit));

        QStringList order;
        for (int slot : {0, 1}) {
            // destroyed is emitted while the view is being deleted, so the lambda records whether
            // the link is loaded at that very moment and not after the whole exit.
            connect(MdiParent::testDataViews(slot), &QObject::destroyed, this, [&order, slot] {
                order << QStringLiteral("view %1, link %2").arg(slot).arg(zentraPrCmdForm::instance()->isLoaded() ? "loaded" : "unloaded");
            });
        }
        MdiParent::loaded()->menuEntryExit->trigger();
        // Keeps the event loop running until the main window is gone, so the unloading may finish
        // after trigger() has returned.
        QTRY_COMPARE(MdiParent::loaded(), nullptr);
        // Each view must appear exactly once, slot 0 before slot 1, both with the link still
        // loaded.
        QCOMPARE(order, (QStringList{QStringLiteral("view 0, link loaded"), QStringLiteral("view 1, link loaded")}));
        QVERIFY(!zentraPrCmdForm::instance()->isLoaded());
        QCOMPARE(MdiParent::existingTestDataView(0), nullptr);
    }

    // "Select COM port..." opens the port dialog over the main window; its
    // OK reaches the loaded link.
    void selectComPortOpensTheDialog()
    {
        KitConnection kit(KitConnection::InMemory);
        MdiParent *main = loadMainWindowAfterFailedRoad(kit);
        QVERIFY(main);
        QWidget *owner = nullptr;
        ModalDriver driver(10000);
        driver.expect(QStringLiteral("COM port dialog"), [&owner](QWidget *w) {
            auto *dialog = qobject_cast<dlgComPortSelection *>(w);
            if (!dialog)
                return false;
            owner = dialog->parentWidget();
            // The buttons are indexed from 0 and the ports from 1, so button 1 must give adapter 2
            // below.
            dialog->optComPort[1]->click();
            dialog->OKButton->click();
            return true;
        });
        main->menuEntrySelectComPort->trigger();
        QVERIFY2(driver.allHandled(), qPrintable(driver.pending()));
        // The port is read and the default put back before any comparison, because a failing
        // QCOMPARE returns at once and would leave the changed port to later tests.
        const int port = zentraPrCmdForm::instance()->semRequestAS()->adapter();
        RegisterControlRegistry::applyComPort(RegisterControlRegistry::kDefaultComPort);
        QCOMPARE(owner, main);
        QCOMPARE(port, 2);
    }

    void arrangeDocumentWindows_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("1 tile horizontally: one above the other") << 1;
        QTest::newRow("2 tile vertically: side by side") << 2;
        QTest::newRow("3 icons of minimised windows along the bottom") << 3;
    }

    // Runs after a road that unloaded the main window, so it also shows that
    // the main window and its dialogs can be loaded again.
    void arrangeDocumentWindows()
    {
        QFETCH(int, how);
        QTemporaryDir folder;
        ProgramPaths::setProgramFolder(folder.path());
        KitConnection kit(KitConnection::InMemory);
        MdiParent *main = loadMainWindowAfterFailedRoad(kit);
        QVERIFY(main);

        main->resize(640, 480);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QList<QMdiSubWindow *> windows;
        for (int i = 0; i < 3; ++i) {
            windows << main->mdiArea()->addSubWindow(new QWidget);
            windows.last()->resize(150, 100);
            windows.last()->show();
        }
        // Taken out of the list, so that windows holds just the two that tiling must place.
        QMdiSubWindow *minimised = windows.takeLast();
        minimised->showMinimized();
        // Put away from the corner, so that both moving it (3) and leaving it alone (1 and 2) can
        // be seen.
        minimised->move(200, 100);
        const QRect before = windows.first()->geometry();

        main->arrange(how);

        const QRect area = main->mdiArea()->viewport()->rect();
        const QRect a = windows[0]->geometry();
        const QRect b = windows[1]->geometry();
        if (how == 1) {
            QCOMPARE(a, QRect(0, 0, area.width(), area.height() / 2));
            // Integer halves must leave no gap: with a height of 401 the first window gets 200
            // rows and the second starts at 200 with 201, so the odd row goes to the second.
            QCOMPARE(b, QRect(0, area.height() / 2, area.width(), area.height() - area.height() / 2));
        } else if (how == 2) {
            QCOMPARE(a, QRect(0, 0, area.width() / 2, area.height()));
            QCOMPARE(b, QRect(area.width() / 2, 0, area.width() - area.width() / 2, area.height()));
        } else {
            // QRect counts its bottom edge as top + height - 1, so a window touching the lower
            // border ends at area.height() - 1.
            QCOMPARE(minimised->geometry().bottomLeft(), QPoint(0, area.height() - 1));
            // Arranging icons must not move or resize the windows that are not minimised.
            QCOMPARE(windows.first()->geometry(), before);
        }
        // Tiling leaves the minimised window where it was.
        if (how != 3)
            QCOMPARE(minimised->pos(), QPoint(200, 100));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
