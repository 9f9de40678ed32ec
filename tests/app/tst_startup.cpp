// Start-up and the hidden main window: what the program does when it starts
// and the road ends early, and the windows that cannot be closed from outside.
#include "app/AppStartup.h"
#include "app/MdiParent.h"
#include "app/disableSysClose.h"
#include "link/zentraPrCmdForm.h"
#include "platform/ProgramPaths.h"
#include "simkit/SimKitDevice.h"
#include "support/KitConnection.h"
#include "support/ModalDriver.h"

#include <QDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QMessageBox>
#include <QToolBar>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

namespace {

// The menu tree as "caption" lines, submenus indented.
QStringList menuTree(const QList<QAction *> &actions, const QString &indent = QString())
{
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

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void closeFromOutsideAndEscAreIgnored()
    {
        QDialog dialog;
        disableSysClose::removeSystemMenuClose(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));

        QCloseEvent fromWindowSystem;
        QSpontaneKeyEvent::setSpontaneous(&fromWindowSystem);
        // notify, not sendEvent: sendEvent would clear the spontaneous mark.
        qApp->notify(&dialog, &fromWindowSystem);
        QVERIFY(!fromWindowSystem.isAccepted());
        QVERIFY(dialog.isVisible());

        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), 0);

        // The window's own buttons still close it.
        QVERIFY(dialog.close());
        QVERIFY(!dialog.isVisible());
    }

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
        kit.addFault(QStringLiteral("no-reply,step=0"));

        QStringList menus;
        QString caption;
        bool mainShown = true;
        bool mainCloseRemoved = false;
        bool linkLoaded = false;
        bool toolbarEmpty = false;
        QString failureText;
        ModalDriver driver(10000);
        // The failure's message box is the first window the user meets; the
        // main window is loaded behind it.
        driver.expect(QStringLiteral("the failure, over the hidden main window"), [&](QWidget *w) {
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
            box->button(QMessageBox::Ok)->click();
            return true;
        });
        driver.pressStatusOk();

        AppStartup::Main();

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
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
