// The Tab key walks each window's controls in the order its layout gives:
// the console's tabs that list a tab order, and the control that has the
// focus first in the document window and the dialogs that name one.
#include "app/MdiParent.h"
#include "app/TripTestDataView.h"
#include "console/mainForm.h"
#include "platform/ProgramPaths.h"
#include "records/TkStoredTestFileData.h"
#include "support/HiddenMainWindow.h"
#include "support/KitConnection.h"
#include "support/ModalDriver.h"
#include "testing/dlgAutoDismissOkMsgBox.h"
#include "windowing/RowTabWidget.h"
#include "windowing/dlgComPortSelection.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

namespace {

// Tells the switch in tabWalksTheLayoutsOrder how to bring a row's window up and which way to walk
// it: directly for the two ordinary windows, through walkModal for the two modal ones.
enum class Window { ConsoleTab, DocumentWindow, ComPortDialog, AutoDismissBox };

// A missing focus gets a readable name, so that it shows up as an entry of its own when the lists
// are compared.
QString focusName()
{
    const QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(no focus)");
}

// The focus as it stands, then after each of count - 1 presses of Tab.
QStringList walk(int count)
{
    // The first entry is read before any key press, so a list of 8 names takes 7 presses of Tab
    // and a list of one name takes none.
    QStringList seen{focusName()};
    while (seen.size() < count) {
        QWidget *w = QApplication::focusWidget();
        // With no focused control there is nothing to send Tab to. The list then stays shorter
        // than count and ends in "(no focus)", which makes the caller's compare fail.
        if (!w)
            break;
        QTest::keyClick(w, Qt::Key_Tab);
        seen << focusName();
    }
    return seen;
}

// Walks the modal window that shows goes on to show, once it is active,
// then presses its button.
QStringList walkModal(int count, const std::function<void()> &show, const char *closeButton)
{
    QStringList seen;
    ModalDriver driver(10000);
    // The walk has to happen in this callback, while show() is still running, because the window
    // is gone once show() returns. Without an active window Qt reports no focus widget, hence the
    // wait before the walk.
    driver.expect(QStringLiteral("the window walked"), [&](QWidget *w) {
        if (!QTest::qWaitForWindowActive(w))
            return false;
        seen = walk(count);
        // The click ends the modal window and lets show() return. closeButton has to be the object
        // name of a push button inside that window.
        w->findChild<QPushButton *>(QLatin1String(closeButton))->click();
        return true;
    });
    show();
    // Only a warning: seen is still empty here, so the caller's compare fails anyway, and this
    // line tells why.
    if (!driver.allHandled())
        qWarning("the window was not walked: %s", qPrintable(driver.pending()));
    return seen;
}

} // namespace

// Lets the enum travel through the QVariant behind a test data column. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Window)

class TestFocusOrder : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;

private slots:
    void initTestCase() { ProgramPaths::setProgramFolder(folder.path()); }
    void cleanupTestCase()
    {
        mainForm::unloadForm();
        MdiParent::unloadForm();
        ProgramPaths::setProgramFolder(QString());
    }

    void tabWalksTheLayoutsOrder_data()
    {
        QTest::addColumn<Window>("window");
        // Read only in the ConsoleTab case; the other rows carry -1.
        QTest::addColumn<int>("tab"); // the console's
        QTest::addColumn<QStringList>("order");

        // The order list serves three purposes: its first name is the control that gets the focus,
        // its length is the length of the walk, and the whole list is the expected result.
        QTest::newRow("console, Set Power Source")
            << Window::ConsoleTab << 1
            << QStringList{"txtDcCurrentSrcSetting",          "cmdTurnOnDcCurrentSrc",      "cmdTurnOffDcCurrentSrc",
                           "txtAcVoltageSrcAmplitudeSetting", "txtAcVoltageSrcFreqSetting", "txtAcVoltageSrcPhaseSetting",
                           "cmdTurnOnAcVoltageSrc",           "cmdTurnOffAcVoltageSrc"};
        QTest::newRow("console, Miscellaneous")
            << Window::ConsoleTab << 4
            << QStringList{"cmdPwrSrcAcc(0)",          "cmdPwrSrcAcc(1)",          "cmdTkHelpScreensEnabled(0)",
                           "cmdTkHelpScreensEnabled(1)", "cmdTkAutoTestWaitEnabled(0)", "cmdTkAutoTestWaitEnabled(1)",
                           "cmdGetVersions"};
        QTest::newRow("console, Bus Statistics")
            << Window::ConsoleTab << 7 << QStringList{"cmdGetZentrabusStatistics", "cmdGetModbusStatistics"};
        QTest::newRow("console, Pulse Current")
            << Window::ConsoleTab << 10
            << QStringList{"txtPulseLevel",    "txtPulseOnTime",   "txtPulseOffTime",
                           "chkPulseCurrentIndefinite", "txtPulseDuration", "cmdPulseCurrent"};
        // With a single name no Tab is pressed, so this row and the next two check just where the
        // window itself puts the focus.
        QTest::newRow("document window") << Window::DocumentWindow << -1 << QStringList{"txtAnnotate"};
        QTest::newRow("COM port dialog") << Window::ComPortDialog << -1 << QStringList{"OKButton"};
        QTest::newRow("self-dismissing message box") << Window::AutoDismissBox << -1 << QStringList{"cmdOkButton"};
    }

    // From the first control on (the console's tabs), or from where the
    // window puts the focus when it shows (the others).
    void tabWalksTheLayoutsOrder()
    {
        QFETCH(Window, window);
        QFETCH(int, tab);
        QFETCH(QStringList, order);

        KitConnection kit(KitConnection::InMemory);
        QStringList seen;
        switch (window) {
        case Window::ConsoleTab: {
            QVERIFY(kit.start());
            mainForm *console = mainForm::instance();
            console->show();
            QVERIFY(QTest::qWaitForWindowActive(console));
            // The tab has to be current before the focus is set, since a control on a hidden page
            // does not get the focus until it is shown.
            console->mainAppTab->setCurrentIndex(tab);
            QWidget *first = console->findChild<QWidget *>(order.first());
            QVERIFY(first);
            first->setFocus();
            seen = walk(int(order.size()));
            mainForm::unloadForm();
            break;
        }
        case Window::DocumentWindow: {
            // The kit is handed over without a start() here, unlike in the console case.
            MdiParent *main = loadMainWindowAfterFailedRoad(kit);
            QVERIFY(main);
            main->show();
            QVERIFY(QTest::qWaitForWindowActive(main));
            TripTestDataView *view = MdiParent::testDataViews(0);
            view->displayTestFileFromTestkit(TkStoredTestFileData());
            view->Tag = QStringLiteral("3");
            main->showDocument(view);
            // No control is focused by hand before this walk: the focus that showDocument() leaves
            // is what the row checks.
            seen = walk(int(order.size()));
            main->hide();
            break;
        }
        case Window::ComPortDialog:
            // Closed with Cancel although the focus is expected on OK, so the button that ends the
            // dialog need not be the focused one.
            seen = walkModal(int(order.size()), [] { dlgComPortSelection::showModal(nullptr); }, "CancelButton");
            break;
        case Window::AutoDismissBox:
            seen = walkModal(int(order.size()), [] {
                dlgAutoDismissOkMsgBox box;
                box.setMessageText(QStringLiteral("Close the breaker."));
                box.showModal();
            }, "cmdOkButton");
            break;
        }
        // One compare for all the windows; a walk cut short fails here as well, because the
        // lengths differ.
        QCOMPARE(seen, order);
    }
};

QTEST_MAIN(TestFocusOrder)
#include "tst_focusorder.moc"
