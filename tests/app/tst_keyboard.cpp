// Enter on the program's windows as the window system delivers it: to the
// control that has the focus. A focused push button takes Return and Enter
// as it takes Space; a text box passes them on to no button unless it gives
// them a meaning of its own.
#include "app/SelectEntriesDialog.h"
#include "console/mainForm.h"
#include "console/newCalibrateForm.h"
#include "platform/ProgramPaths.h"
#include "testing/performTestForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The windows whose buttons Qt leaves plain (not a dialog's auto-default).
enum Window { Console, TestWindow, Selection, Calibration };

// Shows the window without its modal loop, the control named by start in
// view and focused; the buttons count their presses instead of acting.
QWidget *showWindow(Window which, const QString &start, QMap<QString, int> *presses)
{
    QWidget *window = nullptr;
    switch (which) {
    case Console: {
        mainForm *console = mainForm::instance();
        // Looked up before the window is shown, as the tab that holds the control must be brought
        // to the front. An unknown name skips the loop and is turned down by the check near the
        // end.
        QWidget *target = console->findChild<QWidget *>(start);
        for (int tab = 0; target && tab < mainForm::kTabCount; ++tab) {
            // A control on a page that is not current is not visible, and the isVisible() check
            // below would reject it.
            if (console->mainAppTab->widget(tab)->isAncestorOf(target))
                console->mainAppTab->setCurrentIndex(tab);
        }
        window = console;
        break;
    }
    case TestWindow: {
        performTestForm *w = performTestForm::instance();
        // The rows for this window start on controls of the manual trip test settings, which have
        // to be visible to take the focus.
        w->frameManualTripTestSettings->show();
        window = w;
        break;
    }
    case Selection:
        window = SelectEntriesDialog::instance();
        break;
    case Calibration:
        window = newCalibrateForm::instance();
        break;
    }
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        // Cuts each receiver off the signal, so a press of, say, the current source button only
        // counts. It also drops the counter a previous row connected to the same shared window,
        // whose presses pointer leads to a map that no longer exists.
        QObject::disconnect(b, &QPushButton::clicked, nullptr, nullptr);
        QObject::connect(b, &QPushButton::clicked, b, [b, presses] { ++(*presses)[b->objectName()]; });
    }
    window->show();
    window->activateWindow();
    // Key events reach a focused control only in the active window, so the row cannot go on
    // without it.
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    QWidget *focus = window->findChild<QWidget *>(start);
    // A null result covers both an unknown name and a control that is still hidden;
    // enterOnTheFocus then fails with the control's name.
    if (!focus || !focus->isVisible())
        return nullptr;
    // Comes after show() and activation, so that it overrides whatever focus the window chose for
    // itself.
    focus->setFocus();
    return window;
}

} // namespace

// Needed for the Window column of the data table, and has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Window)

class TestKeyboard : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;

private slots:
    void initTestCase()
    {
        ProgramPaths::setProgramFolder(folder.path());
        mainForm::registerWithTestWindow();
    }

    void cleanupTestCase()
    {
        mainForm::unloadForm();
        ProgramPaths::setProgramFolder(QString());
    }

    void enterOnTheFocus_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("start");   // the control focused first
        QTest::addColumn<int>("enters");      // Return or Enter pressed this often
        QTest::addColumn<QString>("pressed"); // the one button pressed once; empty: none
        const struct
        {
            const char *name;
            Window window;
            const char *start;
            // Counts the press on the button too. From the amplitude box, three Enters lead to
            // Turn On Voltage Source and the fourth presses it, which makes 4.
            int enters;
            const char *pressed;
        } rows[] = {
            {"console: focused button", Console, "cmdGetTripBand", 1, "cmdGetTripBand"},
            {"console: Turn Off Current Source", Console, "cmdTurnOffDcCurrentSrc", 1, "cmdTurnOffDcCurrentSrc"},
            {"console: DC box moves to Turn On, which the next Enter presses", Console, "txtDcCurrentSrcSetting", 2,
             "cmdTurnOnDcCurrentSrc"},
            {"console: the voltage boxes lead to Turn On Voltage Source", Console, "txtAcVoltageSrcAmplitudeSetting", 4,
             "cmdTurnOnAcVoltageSrc"},
            {"console: a pulse box presses nothing", Console, "txtPulseLevel", 1, ""},
            {"test window: OK", TestWindow, "cmdCfgManualTripTestOK", 1, "cmdCfgManualTripTestOK"},
            {"test window: Cancel", TestWindow, "cmdCfgManualTripTestCancel", 1, "cmdCfgManualTripTestCancel"},
            {"test window: a settings box presses nothing", TestWindow, "txtManualTripTestSetting0", 1, ""},
            {"selection: OK", Selection, "OKButton", 1, "OKButton"},
            {"selection: Cancel", Selection, "CancelButton", 1, "CancelButton"},
            {"calibration: Cancel", Calibration, "cmdCancel", 1, "cmdCancel"},
            {"calibration: the entry box moves to OK, which the next Enter presses", Calibration, "txtMeasuredLevel",
             2, "cmdOK"},
        };
        for (const auto &r : rows) {
            // Each row runs twice, once per key: Return is the main key and Enter the one on the
            // keypad. The key's name in the tag is what enterOnTheFocus goes by, so the table's 12
            // entries give 24 rows.
            for (const auto &[keyName, key] : {std::pair{"Return", int(Qt::Key_Return)}, std::pair{"Enter", int(Qt::Key_Enter)}}) {
                QTest::addRow("%s (%s)", r.name, keyName)
                    << r.window << QString::fromLatin1(r.start) << r.enters << QString::fromLatin1(r.pressed);
            }
        }
    }

    void enterOnTheFocus()
    {
        QFETCH(Window, window);
        QFETCH(QString, start);
        QFETCH(int, enters);
        QFETCH(QString, pressed);
        // The key is read back from the end of the row's tag: "selection: OK (Enter)" means the
        // keypad. A change to the tag's format has to be made here too, or every row would use
        // Return.
        const bool keypad = QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("(Enter)"));
        QMap<QString, int> presses;
        QWidget *shown = showWindow(window, start, &presses);
        QVERIFY2(shown, qPrintable(start));
        // The windows are shared between rows, so this one is hidden again even when a check below
        // returns early.
        const auto hide = qScopeGuard([shown] { shown->hide(); });
        for (int i = 0; i < enters; ++i) {
            // The key goes to the native window handle and not to a widget, so Qt itself has to
            // find the focused control, as it does for a real key press. The keypad modifier is
            // what a real keypad key carries.
            if (keypad)
                QTest::keyClick(shown->windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
            else
                QTest::keyClick(shown->windowHandle(), Qt::Key_Return);
        }
        // Lets events still in the queue run first, so that a late press is counted as well.
        QCoreApplication::processEvents();
        QMap<QString, int> expected;
        if (!pressed.isEmpty())
            expected.insert(pressed, 1);
        // Comparing whole maps also catches a second press of the right button and a press of any
        // other. For a box that presses nothing both maps are empty.
        QCOMPARE(presses, expected);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
