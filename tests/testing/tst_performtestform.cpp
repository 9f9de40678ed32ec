// The test window as a window: its size from the console, where the focus
// goes while a request runs, and its self-dismissing messages.
#include "console/mainForm.h"
#include "platform/ProgramPaths.h"
#include "records/GenPurposeFormatRoutines.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "support/KitConnection.h"
#include "support/ModalDriver.h"
#include "testing/TestWindowStateMachine.h"
#include "testing/dlgAutoDismissOkMsgBox.h"
#include "testing/dlgEnableAutoDismiss.h"
#include "testing/performTestForm.h"
#include "windowing/WindowFrame.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

// The tests share the window from performTestForm::instance(), so the ones that show it end by
// hiding or unloading it. autoDismissingMessages() needs the dismissal setting still off when it
// begins and leaves it on when it ends; a test added after it would meet self-closing messages.
// Modal showings are answered from a zero timer or a ModalDriver set up beforehand, because the
// showing call blocks until the window is closed.
class TestPerformTestForm : public QObject
{
    Q_OBJECT

private:
    // Serves as the program's folder for the whole run, so files kept beside the program are
    // looked for here and not beside the test. As a member it lasts until after cleanupTestCase().
    QTemporaryDir folder;

private slots:
    void initTestCase()
    {
        mainForm::registerWithTestWindow();
        ProgramPaths::setProgramFolder(folder.path());
    }
    void cleanupTestCase()
    {
        mainForm::unloadForm();
        ProgramPaths::setProgramFolder(QString());
    }

    // A mode the window does not know only shows the label; the window takes
    // the console's height and 0.9 of its width (outer sizes).
    void loadTakesTheConsolesSize()
    {
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        performTestForm *w = performTestForm::instance();
        w->setTestMode(7);
        bool labelShown = false;
        bool panelShown = true;
        QSize size;
        // Queued before showModal() and run by its event loop once the window is up;
        // unloadWindow() then lets showModal() return. The values are only noted here, since a
        // failing check inside the lambda would leave the window open.
        QTimer::singleShot(0, w, [&] {
            labelShown = w->lblPleaseWait->isVisible();
            panelShown = w->frameManualTripTestSettings->isVisible();
            size = w->size();
            w->unloadWindow();
        });
        w->showModal(nullptr);
        QVERIFY(labelShown);
        QVERIFY(!panelShown);
        mainForm *console = mainForm::loaded();
        QVERIFY(console);
        // size() leaves out the frame, so a title bar and two borders are added to reach the outer
        // height.
        QCOMPARE(size.height() + WindowFrame::kTitleBarPx + 2 * WindowFrame::kBorderPx, console->outerHeight());
        // The product is cut to whole pixels: a console 1001 wide gives 900.9 and so 900, of which
        // the two borders are taken off for the inner width.
        QCOMPARE(size.width() + 2 * WindowFrame::kBorderPx, int(0.9 * console->outerWidth()));
        QVERIFY(!w->isVisible());
        QVERIFY(!w->isLoaded());
    }

    void focusWhileATestRuns_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("continuous");
        QTest::addColumn<QString>("focus");
        // The last value is the object name of the control expected to hold the focus; when it is
        // empty, the cursor and the disabled panel are looked at instead.
        QTest::newRow("manual, continuous runs: the dummy") << "manual" << true << "cmdDummyManual";
        QTest::newRow("manual, no continuous runs: Cancel") << "manual" << false << "cmdCancelManualTripTest";
        QTest::newRow("automatic, continuous runs: the dummy") << "auto" << true << "cmdDummyAuto";
        QTest::newRow("automatic, no continuous runs: Cancel") << "auto" << false << "cmdCancelAutoTest";
        QTest::newRow("no test panel: only the hourglass") << "none" << true << "";
    }

    // While a request runs a key press must not reach Cancel by accident
    // when continuous runs are allowed; Start is never available.
    void focusWhileATestRuns()
    {
        QFETCH(QString, panel);
        QFETCH(bool, continuous);
        QFETCH(QString, focus);
        performTestForm *w = performTestForm::instance();
        w->setAllowContinuousRunTests(continuous);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (panel == "manual")
            w->showCenteredFrame(w->frameGoManualTripTest);
        else if (panel == "auto")
            w->showCenteredFrame(w->frameGoAutoTest);
        else
            w->showCenteredFrame(w->frameManualTripTestSettings);
        w->lockControlsDuringTest();
        // Each line binds only for its own panel: in a "manual" row the second is true through its
        // right side.
        QVERIFY(!w->cmdGoManualtripTest->isEnabled() || panel != "manual");
        QVERIFY(!w->cmdAutoTestButton->isEnabled() || panel != "auto");
        if (focus.isEmpty()) {
            QCOMPARE(w->cursor().shape(), Qt::WaitCursor);
            QVERIFY(!w->frameManualTripTestSettings->isEnabled());
        } else {
            // The focus may arrive only after events have run, hence the repeated try.
            // focusWidget() asks this window for its own focus child, so the window need not be
            // the active one.
            QTRY_VERIFY(w->focusWidget());
            QCOMPARE(w->focusWidget()->objectName(), focus);
        }
        w->unlockControlsAfterTest();
        QVERIFY(w->frameManualTripTestSettings->isEnabled());
        if (panel == "auto") {
            QVERIFY(w->cmdAutoTestButton->isEnabled());
            // The dummy is there to hold the focus during a request and must not remain available
            // after it.
            QVERIFY(!w->cmdDummyAuto->isEnabled());
        }
        QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
        w->hide();
    }

    // The automatic results' columns start as wide as their headings and the
    // texts their rows are known to hold; rows arriving leave them as they
    // are, and the user widens or narrows them.
    void resultColumnsAreTheUsers()
    {
        namespace F = GenPurposeFormatRoutines;
        performTestForm *w = performTestForm::instance();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->showCenteredFrame(w->frameGoAutoTest);
        w->clearResults();
        QTreeWidget *list = w->lvAutoTestResults;
        QHeaderView *header = list->header();
        // The last column takes what room is left.
        const int sized = header->count() - 1;
        // Runs pending events first, so that a width still waiting for layout is not missed.
        const auto widths = [header, sized] {
            QApplication::processEvents();
            QList<int> widths;
            for (int i = 0; i < sized; ++i)
                widths << header->sectionSize(i);
            return widths;
        };
        const QList<int> start = widths();
        for (int i = 0; i < sized; ++i) {
            const QString heading = list->headerItem()->text(i);
            // sectionSizeHint() is the width the heading needs; a wider start is allowed, as the
            // texts of the rows may need more.
            QVERIFY2(start[i] >= header->sectionSizeHint(i), qPrintable(heading));
        }

        // Rows as a run makes them: band and step titles, every test state,
        // a band that cannot be tested. Each fits its column whole.
        const QString ampere = MessageTable::text(MsgId::kAmpere);
        const QStringList titles{MessageTable::text(MsgId::kLongTime), MessageTable::text(MsgId::kShortTime),
                                 MessageTable::text(MsgId::kInstantaneous), MessageTable::text(MsgId::kGroundFault),
                                 TestWindowStateMachine::autoStepTitle(1.5f), TestWindowStateMachine::autoStepTitle(10.75f)};
        // The ten states take the six titles in turn, so status 6 starts again with the first and
        // status 9 uses the fourth.
        for (int status = 0; status < 10; ++status) {
            w->addResultRow({titles[status % titles.size()], QStringLiteral("24000 ") + ampere, QStringLiteral("0.050"),
                             QStringLiteral("125.000"), {}, {}, {}});
            w->completeLastResultRow(QStringLiteral("63.250"), F::formatTestStatus(0, status), {});
        }
        // Such a band has its explanation spread over the second and third columns and gets no
        // completing call.
        w->addResultRow({titles[3], MessageTable::text(MsgId::kNotTestablePart1),
                         MessageTable::text(MsgId::kNotTestablePart2), {}, {}, {}, {}});
        QCOMPARE(widths(), start);
        // Fitting a column to these rows would not widen it.
        for (int i = 0; i < sized; ++i) {
            // Resizing to the contents gives the width the rows need. It must not exceed the
            // starting width, which is put back at once so that the later comparisons still hold.
            list->resizeColumnToContents(i);
            QVERIFY2(header->sectionSize(i) <= start[i], qPrintable(list->headerItem()->text(i)));
            header->resizeSection(i, start[i]);
        }

        // Now texts longer than the columns were made for: the widths must stay even when these
        // are cut off.
        const QString step = QStringLiteral("Step   Ie 12.75 with a long title");
        w->addResultRow({step, QStringLiteral("123456789 A"), QStringLiteral("12345.000"), QStringLiteral("12345.000"), {},
                         {}, {}});
        w->completeLastResultRow(QStringLiteral("12345.000"), QStringLiteral("Err: 17 and more of the status"),
                                 QStringLiteral("Source over temperature"));
        QCOMPARE(widths(), start);

        // The boundary after "Injection Current", dragged 40 px to the right.
        const int edge = header->sectionViewportPosition(2);
        const int y = header->height() / 2;
        // The left edge of section 2 is the right edge of section 1, so this drag resizes section
        // 1.
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(header->viewport(), QPoint(edge + 20, y));
        QTest::mouseMove(header->viewport(), QPoint(edge + 40, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, y));
        QList<int> widened = start;
        // Only the dragged column grows, from 100 to 140 for example; the others keep their width
        // and the last gives way.
        widened[1] += 40;
        QCOMPARE(widths(), widened);
        w->addResultRow({step, QStringLiteral("1 A"), {}, {}, {}, {}, {}});
        QCOMPARE(widths(), widened);

        w->clearResults();
        w->hide();
    }

    void cancelledShowingLeavesNothingBehind_data()
    {
        QTest::addColumn<int>("option"); // 1 Short Time, 2 Instantaneous, 3 Ground Fault
        // Long Time is left out, as it is the default and a leftover of it could not be noticed.
        QTest::newRow("Short Time") << 1;
        QTest::newRow("Instantaneous") << 2;
        QTest::newRow("Ground Fault") << 3;
    }

    // Each showing of the manual settings offers the saved settings alone:
    // before any accepted OK that is 0, 0, 0, no step mode and Long Time,
    // whatever a cancelled showing was left with.
    void cancelledShowingLeavesNothingBehind()
    {
        QFETCH(int, option);
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        performTestForm *w = performTestForm::instance();
        w->setTestMode(TestWindowStateMachine::ModeManual);
        const std::array<QRadioButton *, 4> faults{w->optLongTimeFault, w->optShortTimeFault, w->optInstFault,
                                                   w->optGroundFault};
        const auto offered = [&] {
            QStringList settings;
            for (const QLineEdit *box : w->txtManualTripTestSetting)
                settings << box->text();
            settings << (w->chkDoStepModeManual->checkState() == Qt::Checked ? "step" : "no step");
            // Each checked button adds its text, so two at once would make the list longer than
            // expected and fail.
            for (const QRadioButton *fault : faults)
                if (fault->isChecked())
                    settings << fault->text();
            return settings;
        };
        const QStringList fresh{"0", "0", "0", "no step", "Long Time"};
        // The first showing is changed and cancelled, the second shows whether anything of it was
        // left. Both are compared with the same fresh values.
        for (int showing = 1; showing <= 2; ++showing) {
            QStringList shown;
            QTimer::singleShot(0, w, [&, showing] {
                shown = offered();
                if (showing == 1) {
                    faults[option]->setChecked(true);
                    w->chkDoStepModeManual->setCheckState(Qt::Checked);
                    // 12 differs from the fresh 0, so a value that survives is seen.
                    for (QLineEdit *box : w->txtManualTripTestSetting)
                        box->setText(QStringLiteral("12"));
                }
                w->cmdCfgManualTripTestCancel->click();
            });
            w->showModal(nullptr);
            QCOMPARE(shown, fresh);
            QVERIFY(!w->isLoaded());
        }
    }

    // Off (as at start) the box waits for OK; switched on from the
    // console's menu it closes by itself after the seconds set there.
    void autoDismissingMessages()
    {
        performTestForm *w = performTestForm::instance();
        QString title;
        QString text;
        {
            ModalDriver driver(5000);
            driver.expect(QStringLiteral("box waiting for OK"), [&](QWidget *m) {
                auto *box = qobject_cast<dlgAutoDismissOkMsgBox *>(m);
                if (!box)
                    return false;
                title = box->windowTitle();
                text = box->lblMsg->text();
                box->cmdOkButton->click();
                return true;
            });
            w->displayAutoDismissingMessageBox(QStringLiteral("Close the breaker"));
            QVERIFY(driver.allHandled());
        }
        QCOMPARE(title, QStringLiteral("trevond"));
        QCOMPARE(text, QStringLiteral("Close the breaker"));

        mainForm *console = mainForm::instance();
        {
            ModalDriver driver(5000);
            driver.expect(QStringLiteral("setting: on, 1 s"), [](QWidget *m) {
                auto *d = qobject_cast<dlgEnableAutoDismiss *>(m);
                if (!d)
                    return false;
                d->chkEnableAutoDismiss->setChecked(true);
                d->txtAutoDismissSecs->setText(QStringLiteral("1"));
                d->cmdOk->click();
                return true;
            });
            // Opens the setting dialog and returns after it has been answered, so the result can
            // be checked on the next line.
            console->mnuAutoDismissStandardTestMsgs->trigger();
            QVERIFY(driver.allHandled());
        }
        QVERIFY(console->mnuAutoDismissStandardTestMsgs->isChecked());
        ModalDriver guard(5000); // closes a box that would wait for ever
        QElapsedTimer clock;
        clock.start();
        w->displayAutoDismissingMessageBox(QStringLiteral("Close the breaker"), QStringLiteral("Manual Test"));
        // 900 leaves a timer of 1 s room to fire early; 4000 lies below the guard's 5000, so a box
        // that the guard had to close fails here.
        QVERIFY(clock.elapsed() >= 900);
        QVERIFY(clock.elapsed() < 4000);
    }
};

QTEST_MAIN(TestPerformTestForm)
#include "tst_performtestform.moc"
