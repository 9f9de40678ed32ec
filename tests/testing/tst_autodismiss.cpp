// The self-dismissing message box and the dialog that holds its setting.
#include "platform/VersionInfo.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "support/ModalDriver.h"
#include "support/NoNumbers.h"
#include "testing/dlgAutoDismissOkMsgBox.h"
#include "testing/dlgEnableAutoDismiss.h"
#include "windowing/disableSysClose.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// What the setting dialog shows when it opens.
struct SettingShown
{
    // Grayed is a state the tests never expect from an open dialog, so a dialog that never came
    // fails the comparison instead of passing by chance.
    Qt::CheckState check = Qt::PartiallyChecked;
    QString secs;
    bool secsEnabled = false;
    bool upDownEnabled = false;
};

// Shows the setting dialog, notes what it shows, then lets act work on it
// (act presses OK or Cancel).
SettingShown runSettingDialog(const std::function<void(dlgEnableAutoDismiss *)> &act)
{
    SettingShown shown;
    // The answer is arranged before the dialog opens, because showModal() does not return until
    // the dialog is closed.
    ModalDriver driver(10000);
    driver.expect(QStringLiteral("setting dialog"), [&](QWidget *w) {
        auto *dialog = qobject_cast<dlgEnableAutoDismiss *>(w);
        if (!dialog)
            return false;
        // Noted before act runs, since act changes these controls and closes the dialog.
        shown = {dialog->chkEnableAutoDismiss->checkState(), dialog->txtAutoDismissSecs->text(),
                 dialog->txtAutoDismissSecs->isEnabled(), dialog->ctlUpDown->isEnabled()};
        act(dialog);
        return true;
    });
    dlgEnableAutoDismiss::showModal(nullptr);
    // Only a warning: this is no test function, and a caller that compares the returned values
    // still fails on the defaults.
    if (!driver.allHandled() || driver.timedOut())
        qWarning("setting dialog not answered");
    return shown;
}

// Puts the setting into a known state through the dialog itself.
void establishSetting(bool enabled, int secs)
{
    // The seconds are stored only together with a checked box, so a disabled setting takes two
    // showings: for (false, 20) the first stores on and 20, the second switches off and leaves the
    // 20.
    runSettingDialog([secs](dlgEnableAutoDismiss *d) {
        d->chkEnableAutoDismiss->setChecked(true);
        d->txtAutoDismissSecs->setText(QString::number(secs));
        d->cmdOk->click();
    });
    if (!enabled)
        runSettingDialog([](dlgEnableAutoDismiss *d) {
            d->chkEnableAutoDismiss->setChecked(false);
            d->cmdOk->click();
        });
}

} // namespace

// The setting is kept by dlgEnableAutoDismiss beyond a single dialog, so one test's OK is seen by
// the next. Qt Test runs the slots in the order they are declared, and the first one relies on OK
// not having been pressed yet. The other tests of the setting either bring it into a known state
// with establishSetting() or leave by Cancel.
class TestAutoDismiss : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: the setting as the program starts.
    void settingDialogFirstShowing()
    {
        QCOMPARE(dlgEnableAutoDismiss::isAutoDismissEnabled(), false);
        QCOMPARE(dlgEnableAutoDismiss::getAutoDismissSecs(), 15);
        // The values are collected here and compared after the dialog has closed: a failing
        // QCOMPARE returns from the function it stands in, which inside the lambda would skip the
        // Cancel click.
        QStringList texts;
        bool closeRemoved = false;
        const SettingShown shown = runSettingDialog([&](dlgEnableAutoDismiss *d) {
            texts = {d->windowTitle(), d->cmdOk->text(), d->cmdCancel->text(),
                     d->chkEnableAutoDismiss->text(), d->lblAutoDismissSecs->text()};
            closeRemoved = disableSysClose::isSystemCloseRemoved(d);
            d->cmdCancel->click();
        });
        QCOMPARE(shown.check, Qt::Unchecked);
        QCOMPARE(shown.secs, QStringLiteral("15"));
        QVERIFY(!shown.secsEnabled);
        QVERIFY(!shown.upDownEnabled);
        QCOMPARE(texts, (QStringList{MessageTable::text(MsgId::kCloseBreakerWarningMessageSettings),
                                     MessageTable::text(MsgId::kOk), MessageTable::text(MsgId::kCancel),
                                     MessageTable::text(MsgId::kDoAutoDismissal),
                                     MessageTable::text(MsgId::kSecondsUntilAutoDismissal)}));
        // The comparison above would pass with any wording in the table; this one fixes the words,
        // with the leading space.
        QCOMPARE(texts.first(), QStringLiteral(" 'Close Breaker' Warning message settings"));
        QVERIFY(closeRemoved);
    }

    void stepping_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");

        // An action is the name of a key or spinner button; other text is typed as it stands. If
        // the typed 5 were taken, 12 would turn into 512 or 125.
        QTest::newRow("Up on 12 gives 13") << "12" << "Up" << "13";
        QTest::newRow("Down on 12 gives 11") << "12" << "Down" << "11";
        QTest::newRow("Up on 30 leaves 30") << "30" << "Up" << "30";
        QTest::newRow("Down on 1 leaves 1") << "1" << "Down" << "1";
        QTest::newRow("spinner up on 29 gives 30") << "29" << "spinUp" << "30";
        QTest::newRow("spinner up on 30 leaves 30") << "30" << "spinUp" << "30";
        QTest::newRow("spinner down on 1 leaves 1") << "1" << "spinDown" << "1";
        QTest::newRow("a typed digit is not taken") << "12" << "5" << "12";
        QTest::newRow("Backspace is not taken") << "12" << "Backspace" << "12";
    }

    // The arrows and the spinner step within 1 to 30; typing changes nothing.
    void stepping()
    {
        QFETCH(QString, start);
        QFETCH(QString, action);
        QFETCH(QString, expected);

        QString after;
        int caret = -1;
        runSettingDialog([&](dlgEnableAutoDismiss *d) {
            // Unchecked, the seconds box and the spinner are disabled and would ignore the keys
            // and clicks.
            d->chkEnableAutoDismiss->setChecked(true);
            QLineEdit *txt = d->txtAutoDismissSecs;
            txt->setText(start);
            txt->setFocus();
            if (action == QLatin1String("Up"))
                QTest::keyClick(txt, Qt::Key_Up);
            else if (action == QLatin1String("Down"))
                QTest::keyClick(txt, Qt::Key_Down);
            else if (action == QLatin1String("Backspace"))
                QTest::keyClick(txt, Qt::Key_Backspace);
            else if (action == QLatin1String("spinUp"))
                d->ctlUpDownUp->click();
            else if (action == QLatin1String("spinDown"))
                d->ctlUpDownDown->click();
            else
                QTest::keyClicks(txt, action);
            after = txt->text();
            caret = txt->cursorPosition();
            d->cmdCancel->click();
        });
        QCOMPARE(after, expected);
        // setText() leaves the caret at the end, so 0 shows that the dialog puts it back to the
        // front.
        QCOMPARE(caret, 0);
    }

    void okAndCancel_data()
    {
        QTest::addColumn<bool>("startEnabled");
        QTest::addColumn<int>("startSecs");
        QTest::addColumn<bool>("check");
        QTest::addColumn<QString>("secsText");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("expectedEnabled");
        QTest::addColumn<int>("expectedSecs");

        // The first two values are the setting before, the next two what is entered, then OK or
        // Cancel, then the setting afterwards. In this row 20 is entered over 15 and cancelled, so
        // off and 15 remain.
        QTest::newRow("check, 20 and Cancel discards") << false << 15 << true << "20" << false << false << 15;
        QTest::newRow("check, 20 and OK turns it on") << false << 15 << true << "20" << true << true << 20;
        QTest::newRow("uncheck and OK keeps the seconds") << true << 20 << false << "20" << true << false << 20;
        QTest::newRow("uncheck and Cancel leaves it on") << true << 20 << false << "20" << false << true << 20;
        // The 5 is entered with the box unchecked, so OK stores off and leaves 20.
        QTest::newRow("seconds changed while unchecked are not kept") << false << 20 << false << "5" << true << false << 20;
        QTest::newRow("30 is the upper bound") << false << 15 << true << "30" << true << true << 30;
        QTest::newRow("1 is the lower bound") << false << 15 << true << "1" << true << true << 1;
        // Numbers outside the range are stored as the nearest bound, 45 as 30 and 0 as 1, not
        // refused.
        QTest::newRow("above 30 ends at 30") << false << 15 << true << "45" << true << true << 30;
        QTest::newRow("0 ends at 1") << false << 15 << true << "0" << true << true << 1;
        // Starts from 12 and not from 15, so that keeping the last seconds can be told from going
        // back to the initial value.
        QTest::newRow("no number keeps the last seconds") << false << 12 << true << "x" << true << true << 12;
        // The box holds two characters: what is left of these is no number
        // either, and a whole number beyond 16 bits cannot be entered at all.
        for (const QString &text : kNoNumbers)
            QTest::addRow("\"%s\" keeps the last seconds", qPrintable(text)) << false << 12 << true << text << true
                                                                             << true << 12;
    }

    // OK stores what the dialog shows, Cancel nothing; the next showing shows
    // the stored setting.
    void okAndCancel()
    {
        QFETCH(bool, startEnabled);
        QFETCH(int, startSecs);
        QFETCH(bool, check);
        QFETCH(QString, secsText);
        QFETCH(bool, ok);
        QFETCH(bool, expectedEnabled);
        QFETCH(int, expectedSecs);

        establishSetting(startEnabled, startSecs);
        QCOMPARE(dlgEnableAutoDismiss::isAutoDismissEnabled(), startEnabled);
        QCOMPARE(dlgEnableAutoDismiss::getAutoDismissSecs(), startSecs);

        runSettingDialog([&](dlgEnableAutoDismiss *d) {
            d->chkEnableAutoDismiss->setChecked(check);
            d->txtAutoDismissSecs->setText(secsText);
            (ok ? d->cmdOk : d->cmdCancel)->click();
        });
        QCOMPARE(dlgEnableAutoDismiss::isAutoDismissEnabled(), expectedEnabled);
        QCOMPARE(dlgEnableAutoDismiss::getAutoDismissSecs(), expectedSecs);

        const SettingShown next = runSettingDialog([](dlgEnableAutoDismiss *d) { d->cmdCancel->click(); });
        QCOMPARE(next.check, expectedEnabled ? Qt::Checked : Qt::Unchecked);
        QCOMPARE(next.secs, QString::number(expectedSecs));
        QCOMPARE(next.secsEnabled, expectedEnabled);
        QCOMPARE(next.upDownEnabled, expectedEnabled);
    }

    // The user's clicks toggle between on and off only; the grayed state is
    // the dialog's own step while it opens.
    void userClicksNeverGray()
    {
        QList<Qt::CheckState> states;
        runSettingDialog([&](dlgEnableAutoDismiss *d) {
            // A box that cycled through three states would pass the grayed one within three
            // clicks, wherever it started.
            for (int i = 0; i < 3; ++i) {
                d->chkEnableAutoDismiss->click();
                states << d->chkEnableAutoDismiss->checkState();
            }
            d->cmdCancel->click();
        });
        QCOMPARE(states.size(), 3);
        QVERIFY(!states.contains(Qt::PartiallyChecked));
        // With gray excluded, neighbours that differ mean the clicks alternate, such as on, off,
        // on.
        QVERIFY(states[0] != states[1] && states[1] != states[2]);
    }

    void messageBoxDismissal_data()
    {
        QTest::addColumn<bool>("callSetter");
        QTest::addColumn<int>("timerInterval");
        QTest::addColumn<bool>("closesByItself");

        // The 150 ms lie well below the 400 ms used as the limit in the test. In the last row the
        // 0 is not passed on, as the setter is not called.
        QTest::newRow("short setting closes by itself") << true << 150 << true;
        QTest::newRow("0 waits for OK") << true << 0 << false;
        QTest::newRow("negative waits for OK") << true << -1 << false;
        QTest::newRow("no setter call waits for OK") << false << 0 << false;
    }

    // A box with a time closes by itself that long after it shows; without
    // one it is still open well past that time and closes on OK.
    void messageBoxDismissal()
    {
        QFETCH(bool, callSetter);
        QFETCH(int, timerInterval);
        QFETCH(bool, closesByItself);

        // Serves both cases: a box with a time must be gone before it, and one without must still
        // be open after it.
        constexpr int kWaitedMs = 400;
        dlgAutoDismissOkMsgBox box;
        if (callSetter)
            box.setAutoDismiss(timerInterval);
        QElapsedTimer clock;
        bool openAfterWait = false;
        ModalDriver driver(5000);
        // For a box that closes by itself nothing is arranged, so OK is not pressed and a timer
        // that fails to fire shows up as the driver's time limit.
        if (!closesByItself) {
            driver.expect(QStringLiteral("box still open, then OK"), [&](QWidget *w) {
                // Refusing the box until 400 ms have passed keeps it open that long; the driver
                // has to offer it again.
                if (w != &box || clock.elapsed() < kWaitedMs)
                    return false;
                openAfterWait = box.isVisible();
                box.cmdOkButton->click();
                return true;
            });
        }
        // Has to run before showModal(), as the expectation above reads it while the box is open.
        clock.start();
        box.showModal();
        const qint64 elapsed = clock.elapsed();

        QVERIFY(!driver.timedOut());
        QVERIFY(driver.allHandled());
        QVERIFY(!box.isVisible());
        QVERIFY(!box.tmrAutoDismiss->isActive());
        if (closesByItself) {
            // 5 ms are allowed for a timer that fires early: with 150 the box may end after 145
            // ms.
            QVERIFY2(elapsed >= timerInterval - 5, qPrintable(QString::number(elapsed)));
            QVERIFY2(elapsed < kWaitedMs, qPrintable(QString::number(elapsed)));
        } else {
            QVERIFY(openAfterWait);
        }
    }

    void messageBoxTexts_data()
    {
        QTest::addColumn<bool>("callSetters");
        QTest::addColumn<QStringList>("expected"); // caption, message, OK caption

        QTest::newRow("without setters: application title, empty message, OK")
            << false << QStringList{VersionInfo::applicationTitle(), QString(), MessageTable::text(MsgId::kOk)};
        // With setters, the expected texts are also the ones passed in.
        QTest::newRow("setters carried over when shown")
            << true << QStringList{QStringLiteral("Trip Test"), QStringLiteral("Close the breaker"), QStringLiteral("Go")};
    }

    void messageBoxTexts()
    {
        QFETCH(bool, callSetters);
        QFETCH(QStringList, expected);

        dlgAutoDismissOkMsgBox box;
        if (callSetters) {
            box.setWindowCaptionText(expected[0]);
            box.setMessageText(expected[1]);
            box.setOkButtonText(expected[2]);
        }
        QStringList shown;
        bool keepsClose = false;
        ModalDriver driver(5000);
        driver.expect(QStringLiteral("message box"), [&](QWidget *w) {
            if (w != &box)
                return false;
            shown = {box.windowTitle(), box.lblMsg->text(), box.cmdOkButton->text()};
            // Unlike the setting dialog, whose system close is removed, this box can be closed
            // from its title bar.
            keepsClose = !disableSysClose::isSystemCloseRemoved(&box)
                         && box.windowFlags().testFlag(Qt::WindowCloseButtonHint);
            box.cmdOkButton->click();
            return true;
        });
        box.showModal();
        QCOMPARE(shown, expected);
        QVERIFY(keepsClose);
        // Fixes the word itself, which the first row takes from the table.
        QCOMPARE(MessageTable::text(MsgId::kOk), QStringLiteral("OK"));
    }

    // Closing from the title bar ends the box and its timer.
    void messageBoxClosesFromTitleBar()
    {
        dlgAutoDismissOkMsgBox box;
        // Long enough that the timer is still running when close() is called, so its being
        // inactive afterwards is the work of closing.
        box.setAutoDismiss(3000);
        ModalDriver driver(5000);
        driver.expect(QStringLiteral("close"), [&](QWidget *w) {
            if (w != &box)
                return false;
            box.close();
            return true;
        });
        box.showModal();
        QVERIFY(!driver.timedOut());
        QVERIFY(!box.tmrAutoDismiss->isActive());
    }
};

QTEST_MAIN(TestAutoDismiss)
#include "tst_autodismiss.moc"
