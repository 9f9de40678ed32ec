// The console's Set Power Source and Pulse Current tabs, in-process and
// offscreen against the simulated kit in memory: what each command writes to
// the kit, what it shows, the check of every numeric box, and a command the
// kit refuses or never answers.
#include "console/mainForm.h"
#include "link/CommonRoutines.h"
#include "link/CurrentSrc.h"
#include "link/testkitStringMgr.h"
#include "platform/ProgramPaths.h"
#include "records/SetPowerSrcLogger.h"
#include "simkit/SimKitDevice.h"
#include "support/EventLoopWait.h"
#include "support/KitConnection.h"
#include "support/ModalDriver.h"
#include "support/NoNumbers.h"
#include "support/StringsDbFile.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

using Block = QVector<quint16>;

// Positions of pages in mainAppTab. Moving a page in the console means changing these, or the
// tests select another page. Run Tests is not under test here: it is the page the tests step away
// to.
constexpr int kSetPowerSourceTab = 1;
constexpr int kPulseCurrentTab = 10;
constexpr int kRunTestsTab = 2;
// Bounds both the modal driver and the wait on the event loop, so a command that hangs fails its
// row after ten seconds.
constexpr int kDriverTimeoutMs = 10000;

const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

// Reads the busy state from the tab bar alone. The bar being disabled stops a user from changing
// tabs, but setCurrentIndex() still works, which switchOnSeenOnAnotherTab() relies on.
bool isBusy(const mainForm *console)
{
    return !console->mainAppTab->tabBar()->isEnabled();
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, so every row starts with a new kit and
// a new console whose kept values are 0. Only the temporary folder and the logger singleton live
// on between rows.
class TestSourceCommands : public QObject
{
    Q_OBJECT

private:
    // Shared by all rows, so a file one row leaves behind is still there for the next. Declared
    // before the kit, and so destroyed after it.
    QTemporaryDir folder;
    std::unique_ptr<KitConnection> kit;
    // Not owned here: mainForm::instance() hands it out and mainForm::unloadForm() ends it. Valid
    // from init() to cleanup().
    mainForm *console = nullptr;

    // Usable only between init() and cleanup(), since it dereferences the kit of the current row.
    SimKitDevice &device() { return kit->device(); }

    // Replaces the whole options object, not single keys, and has to run before the command is
    // clicked. Text that is no JSON object gives an empty one, that is a kit without options, and
    // no failure here, so check the spelling of a row's JSON first when it behaves like "{}".
    void setKitOptions(const QByteArray &json) { device().scenario().options = QJsonDocument::fromJson(json).object(); }

    void selectTab(int tab)
    {
        // Selecting the page that is already current emits no signal, so the step over another
        // page makes sure the console's code for a newly selected tab runs. That code hides the
        // source lines and fills the boxes with the kept values, so set texts and labels after
        // this call and kept values before it.
        console->mainAppTab->setCurrentIndex(kRunTestsTab);
        console->mainAppTab->setCurrentIndex(tab);
    }

    // Presses the button, answering one OK box per expected text, and waits
    // until the command has left the busy state.
    QStringList press(QPushButton *button, int boxes)
    {
        // The answers are queued before the click, because a box may open while click() is still
        // running, and then no later line of this method would get its turn.
        ModalDriver driver(kDriverTimeoutMs);
        for (int i = 0; i < boxes; ++i)
            driver.answerMessageBox(QMessageBox::Ok);
        button->click();
        // QVERIFY returns from the enclosing function without a value, which a method returning
        // QStringList cannot do, hence the lambda. A failure is recorded but leaves only the
        // lambda, so the lines below still run and the caller still gets the texts.
        [&] { QVERIFY(EventLoopWait::until([&] { return !isBusy(console) && driver.allHandled(); }, kDriverTimeoutMs)); }();
        EventLoopWait::passes();
        [&] { QVERIFY2(!driver.timedOut(), qPrintable(driver.pending())); }();
        // In the order the boxes were answered, which lets callers check the sequence as well as
        // the wording.
        return driver.messageTexts;
    }

    // What a window manager does when a message box of the console closes.
    void activateAgain()
    {
        // A second top-level window has to take the activation first; activating the console while
        // it is already active would change nothing. The guard deletes the window even when a
        // QVERIFY below returns early.
        QWidget *other = new QWidget;
        const auto gone = qScopeGuard([other] { delete other; });
        other->show();
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other));
        console->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(console));
        EventLoopWait::passes();
    }

    // A failed QVERIFY here ends this helper and marks the test as failed, but the calling test
    // function goes on with its next line.
    void verifyUsableAgain()
    {
        // Goes through every button on every page, not just the pressed one, so a button left
        // disabled anywhere after a command is reported by its object name.
        QVERIFY(!isBusy(console));
        for (QPushButton *b : console->mainAppTab->findChildren<QPushButton *>())
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(console->mnuSelectCOMPort->isEnabled());
    }

private slots:
    // Runs once before the first init(), so the program folder already points at the temporary one
    // when the first console is created. If it fails, Qt Test runs none of the test functions.
    void initTestCase()
    {
        ProgramPaths::setProgramFolder(folder.path());
        QVERIFY(StringsDbFile::installTwoPerSet());
    }

    // The kit is started before the console exists, and cleanup() takes them down in the opposite
    // order. The log path is set again for each row but names the same file every time.
    void init()
    {
        kit = std::make_unique<KitConnection>(KitConnection::InMemory);
        QVERIFY(kit->start());
        console = mainForm::instance();
        console->show();
        SetPowerSrcLogger::instance()->setFileSpec(folder.filePath(QStringLiteral("PwrSrc.log")));
    }

    // The logger outlives the row, so one that a test switched on must be switched off here or the
    // next row would start with logging on. The console goes before the kit, so that no console is
    // left holding on to a kit that has been destroyed.
    void cleanup()
    {
        if (SetPowerSrcLogger::instance()->isEnabled())
            SetPowerSrcLogger::instance()->setIsEnabled(false);
        mainForm::unloadForm();
        console = nullptr;
        kit.reset();
    }

    // The temporary folder is deleted with the test object, so the program folder must not go on
    // naming it.
    void cleanupTestCase() { ProgramPaths::setProgramFolder(QString()); }

    // A switch-on: the block, the status line, the box that sets the
    // requested level beside the measured one, and the log line.
    void switchOn_data()
    {
        // Picks the source, and with it the buttons, boxes and labels used in switchOn(): false is
        // the current source, with one entry, true the voltage source, with three.
        QTest::addColumn<bool>("voltage");
        QTest::addColumn<QByteArray>("kitOptions");
        QTest::addColumn<QStringList>("entries"); // DC level, or amplitude, frequency, phase
        QTest::addColumn<Block>("block");
        QTest::addColumn<QString>("statusLine"); // empty: hidden
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("logRecord");

        // A level travels as an IEEE single in two words, high word first: -1.5 is 0xBFC00000, so
        // BFC0 then 0000. The kit measures 1.5 * (1 - 0.000667) = 1.4990; the status line keeps
        // the minus sign, the box drops it on both levels, and the error of -0.0667 % rounds to
        // -0.1.
        QTest::newRow("current at -1.5 A, kit measures -1.4990 A: magnitudes in the box")
            << false << QByteArray(R"({"sources": {"current": {"measuringErrorPercent": -0.0667}}})")
            << QStringList{"-1.5"} << Block{0x00C9, 0x0004, 0x0001, 0xBFC0, 0x0000}
            << QStringLiteral("Test Kit Current Source Turned On At -1.4990 Amps")
            << QStringList{"i Specified = 1.5000\r\ni Measured = 1.4990\r\n% Error = -0.1"}
            << QStringLiteral("Current Source");
        // A kit status other than 0 leaves the status line hidden, yet the command is still
        // followed by the box of both levels, so two boxes are answered in this order. 2.38 has no
        // exact single; the nearest one is 0x401851EC.
        QTest::newRow("current at 2.38 A with kit status 5: the kit's text, then the box")
            << false << QByteArray(R"({"sources": {"current": {"status": 5}}})") << QStringList{"2.38"}
            << Block{0x00C9, 0x0004, 0x0001, 0x4018, 0x51EC} << QString()
            << QStringList{"Error setting current source:  5 S8 zero",
                           "i Specified = 2.3800\r\ni Measured = 2.3800\r\n% Error = 0.0"}
            << QStringLiteral("Current Source");
        // The error is relative to the requested level, so a request of 0 would mean dividing 0 by
        // 0. The box has to show 0.0 there.
        QTest::newRow("current at 0 A, kit measures 0: no error")
            << false << QByteArray("{}") << QStringList{"0"} << Block{0x00C9, 0x0004, 0x0001, 0x0000, 0x0000}
            << QStringLiteral("Test Kit Current Source Turned On At 0.0000 Amps")
            << QStringList{"i Specified = 0.0000\r\ni Measured = 0.0000\r\n% Error = 0.0"}
            << QStringLiteral("Current Source");
        // Three singles follow in the order of the boxes: 0x41200000 is 10, 0x42700000 is 60 and
        // 0x42B40000 is 90. With the measurement 1 % high, 10 V reads back as 10.1000.
        QTest::newRow("voltage at 10 V, 60 Hz, 90 degrees, kit measures 1% high")
            << true << QByteArray(R"({"sources": {"voltage": {"measuringErrorPercent": 1}}})")
            << QStringList{"10", "60", "90"}
            << Block{0x00CC, 0x0008, 0x0001, 0x4120, 0x0000, 0x4270, 0x0000, 0x42B4, 0x0000}
            << QStringLiteral("Test Kit Voltage Source Turned On At 10.1000 V rms")
            << QStringList{"v Specified = 10.0000\r\nv Measured = 10.1000\r\n% Error = 1.0"}
            << QStringLiteral("Voltage Source");
        // Uses the upper limit of the amplitude, 22.5 (0x41B40000), and the lower limits of
        // frequency and phase, 1 and 0.
        QTest::newRow("voltage with kit status 9: the kit's text, then the box")
            << true << QByteArray(R"({"sources": {"voltage": {"status": 9}}})") << QStringList{"22.5", "1", "0"}
            << Block{0x00CC, 0x0008, 0x0001, 0x41B4, 0x0000, 0x3F80, 0x0000, 0x0000, 0x0000} << QString()
            << QStringList{"Error setting voltage source: 9 S8 one",
                           "v Specified = 22.5000\r\nv Measured = 22.5000\r\n% Error = 0.0"}
            << QStringLiteral("Voltage Source");
    }

    void switchOn()
    {
        QFETCH(bool, voltage);
        QFETCH(QByteArray, kitOptions);
        QFETCH(QStringList, entries);
        QFETCH(Block, block);
        QFETCH(QString, statusLine);
        QFETCH(QStringList, boxes);
        QFETCH(QString, logRecord);
        setKitOptions(kitOptions);
        SetPowerSrcLogger::instance()->setIsEnabled(true);
        // Has to come before the labels and boxes are prepared below, because selecting the tab
        // hides both lines and overwrites the boxes.
        selectTab(kSetPowerSourceTab);

        QLabel *status = voltage ? console->lblVoltageSourceEnabledStatus : console->lblCurrentSourceEnabledStatus;
        QLabel *other = voltage ? console->lblCurrentSourceEnabledStatus : console->lblVoltageSourceEnabledStatus;
        // The other source's line is left as it stands.
        other->setText(QStringLiteral("other"));
        other->show();
        // A kit error hides a line shown before.
        status->show();

        QPushButton *on = voltage ? console->cmdTurnOnAcVoltageSrc : console->cmdTurnOnDcCurrentSrc;
        // In the order of the row's entries, which are matched by index. A row must not have more
        // entries than its source has boxes.
        const QList<QLineEdit *> boxesOfTab =
            voltage ? QList<QLineEdit *>{console->txtAcVoltageSrcAmplitudeSetting, console->txtAcVoltageSrcFreqSetting,
                                         console->txtAcVoltageSrcPhaseSetting}
                    : QList<QLineEdit *>{console->txtDcCurrentSrcSetting};
        for (int i = 0; i < entries.size(); ++i)
            boxesOfTab[i]->setText(entries[i]);

        // Compares the texts as a list, so a missing, additional or swapped box fails here.
        QCOMPARE(press(on, boxes.size()), boxes);
        QCOMPARE(device().commandsReceived().size(), 1);
        QCOMPARE(device().commandsReceived().last(), block);
        // An empty statusLine stands for a kit error. The label was shown before the press, so
        // finding it hidden means the command hid it.
        QCOMPARE(status->isVisible(), !statusLine.isEmpty());
        if (!statusLine.isEmpty()) {
            QCOMPARE(status->text(), statusLine);
            QCOMPARE(status->palette().color(QPalette::WindowText), kGreen);
        }
        // Its text and its visibility were both set above, so this catches a command that writes
        // to the wrong label as well as one that clears both.
        QVERIFY(other->isVisible());
        QCOMPARE(other->text(), QStringLiteral("other"));
        verifyUsableAgain();
        // The focus goes to the matching switch-off button.
        QCOMPARE(console->focusWidget(),
                 voltage ? console->cmdTurnOffAcVoltageSrc : console->cmdTurnOffDcCurrentSrc);

        QFile log(SetPowerSrcLogger::instance()->fileSpec());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The same file serves every row, and three rows log "Current Source". A count of exactly
        // 1 therefore also means that lines of earlier rows are no longer in it.
        const QList<QByteArray> lines = log.readAll().split('\n');
        int logged = 0;
        for (const QByteArray &line : lines)
            logged += line.contains(logRecord.toLatin1()) ? 1 : 0;
        QCOMPARE(logged, 1);

        // The kept values come back, signs included, when the tab is
        // selected again.
        selectTab(kSetPowerSourceTab);
        // Compared as text, although the console keeps the levels as numbers. Entries must be
        // written the way it writes them back: "2.38" works, "2.380" would not.
        for (int i = 0; i < entries.size(); ++i)
            QCOMPARE(boxesOfTab[i]->text(), entries[i]);
    }

    // A negative level keeps its sign after the reply, so the next switch-on
    // asks the kit for the same level again.
    void negativeLevelKeepsItsSignForTheNextSwitchOn()
    {
        // Three presses: accepted, rejected, accepted. Each answers one box, but the second is the
        // range message, the other two show the levels.
        selectTab(kSetPowerSourceTab);
        console->txtDcCurrentSrcSetting->setText(QStringLiteral("-1.5"));
        press(console->cmdTurnOnDcCurrentSrc, 1);
        // The box has just shown the magnitude 1.5000, so this is where a kept value overwritten
        // by the displayed one would come out as 1.5.
        QCOMPARE(console->lastDcLevel, -1.5f);
        // A rejected entry puts the kept level back, sign and all.
        console->txtDcCurrentSrcSetting->setText(QStringLiteral("3"));
        press(console->cmdTurnOnDcCurrentSrc, 1);
        QCOMPARE(console->txtDcCurrentSrcSetting->text(), QStringLiteral("-1.5"));
        // Pressed without typing anything, so the level sent is the one the rejection put back.
        press(console->cmdTurnOnDcCurrentSrc, 1);
        // Two and not three, since the rejected 3 lies outside -2.38 to 2.38 and sent nothing.
        QCOMPARE(device().commandsReceived().size(), 2);
        QCOMPARE(device().commandsReceived().last(), (Block{0x00C9, 0x0004, 0x0001, 0xBFC0, 0x0000}));
    }

    void switchOff_data()
    {
        QTest::addColumn<bool>("voltage");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<Block>("block");
        QTest::addColumn<QString>("statusLine");
        // Switching off the current source carries no value, so the phase column is unused and the
        // block ends after three words.
        QTest::newRow("current source") << false << QString() << Block{0x00CA, 0x0002, 0x0001}
                                        << QStringLiteral("Test Kit Current Source Turned Off");
        // Switching off the voltage source does carry the phase: 90 is 0x42B40000, sent as 42B4
        // and 0000.
        QTest::newRow("voltage source at 90 degrees")
            << true << QStringLiteral("90") << Block{0x00CD, 0x0004, 0x0001, 0x42B4, 0x0000}
            << QStringLiteral("Test Kit Voltage Source Turned Off");
    }

    void switchOff()
    {
        QFETCH(bool, voltage);
        QFETCH(QString, phase);
        QFETCH(Block, block);
        QFETCH(QString, statusLine);
        selectTab(kSetPowerSourceTab);
        // Switching off reads and resets no other box.
        console->txtAcVoltageSrcAmplitudeSetting->setText(QStringLiteral("abc"));
        // A number, but outside 1 to 100, whereas the other two are no numbers at all. If
        // switching off checked these boxes, either kind would raise a message.
        console->txtAcVoltageSrcFreqSetting->setText(QStringLiteral("500"));
        console->txtDcCurrentSrcSetting->setText(QStringLiteral("xyz"));
        console->txtAcVoltageSrcPhaseSetting->setText(phase);

        // No box is expected in either row, so the texts set above must have gone unchecked.
        press(voltage ? console->cmdTurnOffAcVoltageSrc : console->cmdTurnOffDcCurrentSrc, 0);

        // Compares the whole list of commands, so a second command would fail as well as a wrong
        // block.
        QCOMPARE(device().commandsReceived(), QVector<Block>{block});
        QLabel *status = voltage ? console->lblVoltageSourceEnabledStatus : console->lblCurrentSourceEnabledStatus;
        QVERIFY(status->isVisible());
        QCOMPARE(status->text(), statusLine);
        QCOMPARE(status->palette().color(QPalette::WindowText), kRed);
        QCOMPARE(console->txtAcVoltageSrcAmplitudeSetting->text(), QStringLiteral("abc"));
        QCOMPARE(console->txtAcVoltageSrcFreqSetting->text(), QStringLiteral("500"));
        QCOMPARE(console->txtDcCurrentSrcSetting->text(), QStringLiteral("xyz"));
        // The voltage row keeps the phase it sent. In the current row the kept phase is still the
        // 0 a new console starts with, though the phase box was emptied.
        QCOMPARE(console->lastAcPhase, voltage ? 90.0f : 0.0f);
        verifyUsableAgain();
        // The mirror image of switching on: the focus goes to the button that undoes the command.
        // QWidget::focusWidget() gives the console's own focus child, so this holds even when the
        // window is not active.
        QCOMPARE(console->focusWidget(), voltage ? console->cmdTurnOnAcVoltageSrc : console->cmdTurnOnDcCurrentSrc);
    }

    // The two source lines tell what the last command did; they go each
    // time tab 1 is selected, and only then.
    void selectingTabOneHidesBothSourceLines()
    {
        selectTab(kSetPowerSourceTab);
        console->txtAcVoltageSrcPhaseSetting->setText(QStringLiteral("90"));
        // Both sources are switched off to get both lines on screen without any box to answer.
        press(console->cmdTurnOffDcCurrentSrc, 0);
        press(console->cmdTurnOffAcVoltageSrc, 0);
        QLabel *const lines[] = {console->lblCurrentSourceEnabledStatus, console->lblVoltageSourceEnabledStatus};
        for (QLabel *line : lines)
            QVERIFY2(line->isVisible(), qPrintable(line->objectName()));

        // Calls setCurrentIndex() directly instead of selectTab(), because the state between
        // leaving and returning is what counts here.
        console->mainAppTab->setCurrentIndex(kRunTestsTab);
        // isVisible() is false for everything on a page that is not current. isHidden() tells
        // whether the label itself was hidden, so this shows that leaving the tab does not do it.
        for (QLabel *line : lines)
            QVERIFY2(!line->isHidden(), qPrintable(line->objectName()));
        // Back on its page a label that was not hidden would be visible again, so isVisible() is
        // the right question from here on.
        console->mainAppTab->setCurrentIndex(kSetPowerSourceTab);
        for (QLabel *line : lines)
            QVERIFY2(!line->isVisible(), qPrintable(line->objectName()));
    }

    // Every numeric box: accepted values reach the kit; a rejected one names
    // the field and its bounds, gets its kept value back and sends nothing.
    void fieldBounds_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: accepted

        // Also the message for the pulse level, which has the same bounds. These texts are
        // compared character by character, including the small "for" that begins the phase
        // message.
        const QString dc = QStringLiteral("For DC current source amplitude, you must enter a value between -2.38 and 2.38");
        const QString amplitude = QStringLiteral("For AC voltage source amplitude, you must enter a value between 0 and 22.5");
        const QString frequency = QStringLiteral("For AC voltage source frequency, you must enter a value between 1 and 100");
        const QString phase = QStringLiteral("for AC voltage source phase angle, you must enter a value between 0 and 360");
        const QString onTime = QStringLiteral("For DC current source On Time, you must enter a value between 0 and 60");
        const QString offTime = QStringLiteral("For DC current source Off Time, you must enter a value between 0 and 60");
        const QString duration = QStringLiteral("For DC current source Duration, you must enter a value greater than 0");
        // An empty message marks an accepted value. Bounded boxes take their limits themselves, so
        // 2.38 passes and 2.381 fails, whereas the duration must be greater than 0: 0.001 passes
        // and 0 fails.
        const struct
        {
            const char *name;
            const char *button;
            const char *box;
            const char *text;
            QString message;
        } rows[] = {
            {"DC level 2.38", "cmdTurnOnDcCurrentSrc", "txtDcCurrentSrcSetting", "2.38", {}},
            {"DC level -2.38", "cmdTurnOnDcCurrentSrc", "txtDcCurrentSrcSetting", "-2.38", {}},
            {"DC level 2.381", "cmdTurnOnDcCurrentSrc", "txtDcCurrentSrcSetting", "2.381", dc},
            {"DC level -2.381", "cmdTurnOnDcCurrentSrc", "txtDcCurrentSrcSetting", "-2.381", dc},
            {"DC level empty", "cmdTurnOnDcCurrentSrc", "txtDcCurrentSrcSetting", "", dc},
            {"DC level abc", "cmdTurnOnDcCurrentSrc", "txtDcCurrentSrcSetting", "abc", dc},
            {"amplitude 22.5", "cmdTurnOnAcVoltageSrc", "txtAcVoltageSrcAmplitudeSetting", "22.5", {}},
            {"amplitude 22.51", "cmdTurnOnAcVoltageSrc", "txtAcVoltageSrcAmplitudeSetting", "22.51", amplitude},
            {"amplitude -0.01", "cmdTurnOnAcVoltageSrc", "txtAcVoltageSrcAmplitudeSetting", "-0.01", amplitude},
            {"frequency 1", "cmdTurnOnAcVoltageSrc", "txtAcVoltageSrcFreqSetting", "1", {}},
            {"frequency 100", "cmdTurnOnAcVoltageSrc", "txtAcVoltageSrcFreqSetting", "100", {}},
            {"frequency 0.99", "cmdTurnOnAcVoltageSrc", "txtAcVoltageSrcFreqSetting", "0.99", frequency},
            {"frequency 100.1", "cmdTurnOnAcVoltageSrc", "txtAcVoltageSrcFreqSetting", "100.1", frequency},
            {"phase 0", "cmdTurnOnAcVoltageSrc", "txtAcVoltageSrcPhaseSetting", "0", {}},
            {"phase 360", "cmdTurnOnAcVoltageSrc", "txtAcVoltageSrcPhaseSetting", "360", {}},
            {"phase 360.01", "cmdTurnOnAcVoltageSrc", "txtAcVoltageSrcPhaseSetting", "360.01", phase},
            {"phase for switching off 361", "cmdTurnOffAcVoltageSrc", "txtAcVoltageSrcPhaseSetting", "361", phase},
            {"phase for switching off empty", "cmdTurnOffAcVoltageSrc", "txtAcVoltageSrcPhaseSetting", "", phase},
            {"pulse level 2.38", "cmdPulseCurrent", "txtPulseLevel", "2.38", {}},
            {"pulse level -2.38", "cmdPulseCurrent", "txtPulseLevel", "-2.38", {}},
            {"pulse level -2.381", "cmdPulseCurrent", "txtPulseLevel", "-2.381", dc},
            {"on time 0", "cmdPulseCurrent", "txtPulseOnTime", "0", {}},
            {"on time 60", "cmdPulseCurrent", "txtPulseOnTime", "60", {}},
            {"on time 60.01", "cmdPulseCurrent", "txtPulseOnTime", "60.01", onTime},
            {"off time 0", "cmdPulseCurrent", "txtPulseOffTime", "0", {}},
            {"off time -1", "cmdPulseCurrent", "txtPulseOffTime", "-1", offTime},
            {"off time abc", "cmdPulseCurrent", "txtPulseOffTime", "abc", offTime},
            {"duration 0.001", "cmdPulseCurrent", "txtPulseDuration", "0.001", {}},
            {"duration 0", "cmdPulseCurrent", "txtPulseDuration", "0", duration},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.button) << QString::fromLatin1(r.box)
                                  << QString::fromLatin1(r.text) << r.message;

        // Texts that are no finite Single fail as a value out of range does,
        // on a bounded box, on a box of the voltage source (converted before
        // any range is tested) and on the duration, bounded only below.
        const struct
        {
            const char *name;
            const char *button;
            const char *box;
            QString message;
        } fields[] = {
            {"DC level", "cmdTurnOnDcCurrentSrc", "txtDcCurrentSrcSetting", dc},
            {"amplitude", "cmdTurnOnAcVoltageSrc", "txtAcVoltageSrcAmplitudeSetting", amplitude},
            {"duration", "cmdPulseCurrent", "txtPulseDuration", duration},
        };
        // One row for every field and every text in kNoNumbers, with the text in the row's name so
        // that a failure says which one got through.
        for (const auto &f : fields) {
            for (const QString &text : kNoNumbers)
                QTest::addRow("%s \"%s\"", f.name, qPrintable(text)) << QString::fromLatin1(f.button)
                                                                       << QString::fromLatin1(f.box) << text
                                                                       << f.message;
        }
    }

    // Puts one text into one box and presses one button. Both are found by object name, so
    // renaming a widget in the console breaks the rows that use it.
    void fieldBounds()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const bool pulse = button == QLatin1String("cmdPulseCurrent");
        // Kept values other than 0 show which value a rejected box gets back.
        console->lastDcLevel = 1.25f;
        // Each of these lies within its bounds, so the box under test is the only one that can be
        // rejected. Without the frequency, for example, the new console's 0 would fail the range
        // from 1 to 100 in the amplitude rows.
        console->lastAcAmplitude = 7.5f;
        console->lastAcFrequency = 50.0f;
        console->lastAcPhase = 45.0f;
        console->lastPulseLevel = -0.5f;
        console->lastPulseOnTime = 1.5f;
        console->lastPulseOffTime = 2.5f;
        console->lastPulseDuration = 10.0f;
        // Must follow the assignments above, as it is the selection of the tab that copies the
        // kept values into the boxes.
        selectTab(pulse ? kPulseCurrentTab : kSetPowerSourceTab);
        auto *edit = console->findChild<QLineEdit *>(box);
        QVERIFY(edit);
        // Read from the box, so the later comparison does not depend on how the console formats a
        // number.
        const QString kept = edit->text();
        edit->setText(text);

        // An accepted switch-on ends with the box of both levels.
        const int acceptedBoxes = button.startsWith(QLatin1String("cmdTurnOn")) ? 1 : 0;
        // Does by hand what press() does, because the transcript has to be looked at between the
        // click and the end of the command.
        ModalDriver driver(kDriverTimeoutMs);
        // A rejected value gives exactly one box, the message. An accepted one gives one box for
        // switching on and none for switching off or pulsing.
        for (int i = 0; i < (message.isEmpty() ? acceptedBoxes : 1); ++i)
            driver.answerMessageBox(QMessageBox::Ok);
        console->findChild<QPushButton *>(button)->click();
        // Enough for an accepted command's first transaction to reach the
        // kit (the accepted rows show it does): an empty transcript then
        // means nothing was sent.
        EventLoopWait::passes();
        // Looks at everything that reached the kit, which is stricter than counting commands: a
        // rejected value must not even start a transaction.
        QCOMPARE(device().transcript().isEmpty(), !message.isEmpty());
        QVERIFY(EventLoopWait::until([&] { return !isBusy(console) && driver.allHandled(); }, kDriverTimeoutMs));
        EventLoopWait::passes();
        QVERIFY2(!driver.timedOut(), qPrintable(driver.pending()));
        const QStringList shown = driver.messageTexts;

        QCOMPARE(device().commandsReceived().size(), message.isEmpty() ? 1 : 0);
        if (!message.isEmpty()) {
            QCOMPARE(shown, QStringList{message});
            // The box no longer holds the rejected text, for example "2.381", but the kept value,
            // here "1.25".
            QCOMPARE(edit->text(), kept);
            // The window system hands the console its activation back once
            // the box has gone; the kept value stays selected.
            activateAgain();
            // The whole text is selected, so the user's next key replaces it. This must survive
            // the change of activation, since regaining the focus can alter a line edit's
            // selection.
            QCOMPARE(edit->selectedText(), kept);
        }
    }

    // A key typed while a command runs reaches no box, unless the user
    // clicks into one: the values the next command sends stay as they were,
    // and the focus comes back to the command's next button.
    void keyDuringACommandReachesNoBox()
    {
        selectTab(kSetPowerSourceTab);
        // Key events sent to the window go to its focus widget, and the focus needs an active
        // window.
        console->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(console));
        console->txtAcVoltageSrcAmplitudeSetting->setText(QStringLiteral("5"));
        console->txtAcVoltageSrcFreqSetting->setText(QStringLiteral("50"));
        console->txtAcVoltageSrcPhaseSetting->setText(QStringLiteral("90"));
        QStringList boxesBefore;
        const QList<QLineEdit *> boxes = {console->txtDcCurrentSrcSetting, console->txtAcVoltageSrcAmplitudeSetting,
                                          console->txtAcVoltageSrcFreqSetting, console->txtAcVoltageSrcPhaseSetting};
        for (const QLineEdit *b : boxes)
            boxesBefore << b->text();
        // The last voltage box, from which Return leads to the switch-on button.
        console->txtAcVoltageSrcPhaseSetting->setFocus();

        ModalDriver driver(kDriverTimeoutMs);
        driver.answerMessageBox(QMessageBox::Ok); // the levels
        // Sent to the window and not to a widget, so the key lands wherever the focus really is.
        // Passing a widget to keyClick() would hide a focus in the wrong place.
        QTest::keyClick(console->windowHandle(), Qt::Key_Return); // on to Turn On Voltage Source
        QCOMPARE(console->focusWidget(), console->cmdTurnOnAcVoltageSrc);
        QTest::keyClick(console->windowHandle(), Qt::Key_Return); // pressed
        QVERIFY(isBusy(console));
        // The two keys cover two mistakes: a digit would change a box that still had the focus,
        // and a space would press a button that had it.
        QTest::keyClick(console->windowHandle(), '3');
        QTest::keyClick(console->windowHandle(), Qt::Key_Space);
        QVERIFY(isBusy(console));
        QVERIFY(EventLoopWait::until([&] { return !isBusy(console) && driver.allHandled(); }, kDriverTimeoutMs));
        EventLoopWait::passes();

        QStringList boxesAfter;
        for (const QLineEdit *b : boxes)
            boxesAfter << b->text();
        QCOMPARE(boxesAfter, boxesBefore);
        // One command means that the space pressed no button.
        QCOMPARE(device().commandsReceived().size(), 1);
        QCOMPARE(console->focusWidget(), console->cmdTurnOffAcVoltageSrc);

        // Clicked into during a command, a box takes typing as ever.
        console->txtAcVoltageSrcPhaseSetting->setText(QStringLiteral("10"));
        // No answer is queued, as switching off shows no box.
        ModalDriver second(kDriverTimeoutMs);
        console->cmdTurnOffAcVoltageSrc->click();
        QVERIFY(isBusy(console));
        // The click moves the focus into the box while the command is running. End then puts the
        // cursor behind the text whatever the click did to it, so that "5" becomes "53".
        QTest::mouseClick(console->txtAcVoltageSrcAmplitudeSetting, Qt::LeftButton);
        QTest::keyClick(console->windowHandle(), Qt::Key_End);
        QTest::keyClick(console->windowHandle(), '3');
        // 53 is above the limit of 22.5, which does not matter here: switching off does not read
        // the amplitude.
        QCOMPARE(console->txtAcVoltageSrcAmplitudeSetting->text(), QStringLiteral("53"));
        QVERIFY(EventLoopWait::until([&] { return !isBusy(console); }, kDriverTimeoutMs));
        // The focus goes to the command's next button even though the user had moved it into a
        // box.
        QCOMPARE(console->focusWidget(), console->cmdTurnOnAcVoltageSrc);
    }

    // The three voltage boxes are all converted before any range is tested.
    void voltageTextThatDoesNotConvertIsNamedFirst()
    {
        // The amplitude comes first and is out of range at 30; the frequency comes second and is
        // no number. A check of one box after the other would name the amplitude.
        selectTab(kSetPowerSourceTab);
        console->txtAcVoltageSrcAmplitudeSetting->setText(QStringLiteral("30"));
        console->txtAcVoltageSrcFreqSetting->setText(QStringLiteral("abc"));
        console->txtAcVoltageSrcPhaseSetting->setText(QStringLiteral("10"));
        const QStringList shown = press(console->cmdTurnOnAcVoltageSrc, 1);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(QStringLiteral("For AC voltage source frequency")), qPrintable(shown.first()));
        // Only the box named in the message is reset. The amplitude is left as typed, out of range
        // as it is.
        QCOMPARE(console->txtAcVoltageSrcAmplitudeSetting->text(), QStringLiteral("30"));
        // The kept frequency of a new console is 0, which is put back although it lies below the
        // lower bound of 1 itself.
        QCOMPARE(console->txtAcVoltageSrcFreqSetting->text(), QStringLiteral("0"));
        QVERIFY(device().commandsReceived().isEmpty());
    }

    void pulse_data()
    {
        QTest::addColumn<bool>("indefinite");
        QTest::addColumn<int>("confirmation"); // the button pressed, 0: none asked
        QTest::addColumn<QByteArray>("kitOptions");
        QTest::addColumn<QVector<Block>>("blocks");
        QTest::addColumn<QStringList>("boxes");
        // pulse() sets 10 before the command, so 5 means the typed duration was kept and 10 means
        // it was not.
        QTest::addColumn<float>("keptDuration");

        // Four singles in the order level, on time, off time, duration: 0x3FC00000 is 1.5,
        // 0x3F800000 is 1, 0x40000000 is 2 and 0x40A00000 is 5.
        const Block fiveSeconds{0x0117, 0x000A, 0x0001, 0x3FC0, 0x0000, 0x3F80, 0x0000, 0x4000, 0x0000, 0x40A0, 0x0000};
        // The same train with 0xBF800000, that is -1, in place of the duration.
        const Block withoutEnd{0x0117, 0x000A, 0x0001, 0x3FC0, 0x0000, 0x3F80, 0x0000, 0x4000, 0x0000, 0xBF80, 0x0000};
        QTest::newRow("5 s train: nothing shown") << false << 0 << QByteArray("{}") << QVector<Block>{fiveSeconds}
                                                  << QStringList() << 5.0f;
        // A status reported by the kit does not undo what was kept: the values were sent, so the
        // duration is 5 here too.
        QTest::newRow("kit status 5: the kit's text")
            << false << 0 << QByteArray(R"({"sources": {"pulseStatus": 5}})") << QVector<Block>{fiveSeconds}
            << QStringList{"Error pulsing current source: 5 S8 zero"} << 5.0f;
        QTest::newRow("indefinite, confirmed: -1 sent, the duration box unread and kept as it was")
            << true << int(QMessageBox::Ok) << QByteArray("{}") << QVector<Block>{withoutEnd} << QStringList() << 10.0f;
        QTest::newRow("indefinite, cancelled: nothing sent") << true << int(QMessageBox::Cancel) << QByteArray("{}")
                                                             << QVector<Block>{} << QStringList() << 10.0f;
    }

    void pulse()
    {
        QFETCH(bool, indefinite);
        QFETCH(int, confirmation);
        QFETCH(QByteArray, kitOptions);
        QFETCH(QVector<Block>, blocks);
        QFETCH(QStringList, boxes);
        QFETCH(float, keptDuration);
        setKitOptions(kitOptions);
        // Set before the tab is selected, so it differs both from the typed 5 and from the 0 of a
        // new console.
        console->lastPulseDuration = 10.0f;
        selectTab(kPulseCurrentTab);
        console->txtPulseLevel->setText(QStringLiteral("1.5"));
        console->txtPulseOnTime->setText(QStringLiteral("1"));
        console->txtPulseOffTime->setText(QStringLiteral("2"));
        // "abc" would be rejected if the duration were read, so the indefinite rows pass only when
        // it is skipped.
        console->txtPulseDuration->setText(indefinite ? QStringLiteral("abc") : QStringLiteral("5"));
        console->chkPulseCurrentIndefinite->setChecked(indefinite);
        QCOMPARE(console->txtPulseDuration->isEnabled(), !indefinite);

        ModalDriver driver(kDriverTimeoutMs);
        bool withoutIcon = false;
        // 0 stands for no question, so these rows queue no answer for one.
        if (confirmation) {
            // Returning false for anything but the question leaves that widget unhandled. The
            // lambda refers to local variables, so it must not outlive this call.
            driver.expect(QStringLiteral("indefinite pulse question"), [&](QWidget *w) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (!box || !box->text().startsWith(QStringLiteral("Choosing to pulse indefinitely")))
                    return false;
                // Read before the click, which closes the box.
                withoutIcon = box->icon() == QMessageBox::NoIcon;
                box->button(QMessageBox::StandardButton(confirmation))->click();
                return true;
            });
        }
        for (int i = 0; i < boxes.size(); ++i)
            driver.answerMessageBox(QMessageBox::Ok);
        console->cmdPulseCurrent->click();
        QVERIFY(EventLoopWait::until([&] { return !isBusy(console) && driver.allHandled(); }, kDriverTimeoutMs));
        EventLoopWait::passes();

        QCOMPARE(device().commandsReceived(), blocks);
        // The question is answered through expect() and is not in the rows' lists; these hold just
        // the boxes answered with answerMessageBox().
        QCOMPARE(driver.messageTexts, boxes);
        // Stays false when no question came, so one comparison covers both that it was asked and
        // that it had no icon.
        QCOMPARE(withoutIcon, bool(confirmation));
        verifyUsableAgain();
        const bool sent = !blocks.isEmpty();
        // Cancelling keeps nothing at all: the level is still the 0 of a new console although 1.5
        // was typed.
        QCOMPARE(console->lastPulseLevel, sent ? 1.5f : 0.0f);
        QCOMPARE(console->lastPulseIndefinite, sent && indefinite);
        QCOMPARE(console->lastPulseDuration, keptDuration);

        // The tab shows what was kept; an indefinite train ticks the box and
        // so disables the duration box.
        console->chkPulseCurrentIndefinite->setChecked(false);
        selectTab(kPulseCurrentTab);
        // The tick was taken away just before, so one found here can only come from the kept
        // value.
        QCOMPARE(console->chkPulseCurrentIndefinite->isChecked(), sent && indefinite);
        QCOMPARE(console->txtPulseDuration->isEnabled(), !(sent && indefinite));
        QCOMPARE(console->txtPulseDuration->text(), QString::number(keptDuration));
    }

    // A kit that refuses the command's registers, and one that never
    // answers: the link's failure text, and the tab usable again.
    void linkFailure_data()
    {
        QTest::addColumn<QString>("fault");
        // The faults strike at different points: the first two when the command block is written,
        // the last when the kit reports its result. 201 is 0x00C9, the first word of the block
        // that switches the current source on.
        QTest::newRow("kit never answers the command block") << QStringLiteral("no-reply,step=2");
        QTest::newRow("kit refuses the command block") << QStringLiteral("exception=2,step=2");
        QTest::newRow("kit reports the command failed") << QStringLiteral("kit-result=7,cmd=201");
    }

    void linkFailure()
    {
        QFETCH(QString, fault);
        // Has to be in place before the press, which runs the whole command.
        kit->addFault(fault);
        selectTab(kSetPowerSourceTab);
        console->lblCurrentSourceEnabledStatus->hide();
        console->txtDcCurrentSrcSetting->setText(QStringLiteral("1"));
        // Connected before the press so that it catches the signal, whose two arguments are used
        // below.
        QSignalSpy failed(console->myISrc, &KitService::handleFailedToComplete);

        const QStringList shown = press(console->cmdTurnOnDcCurrentSrc, 1);

        // Also guards the next line, which would otherwise index an empty list if the service
        // reported no failure.
        QCOMPARE(failed.size(), 1);
        // Built from the numbers the service reported, so the test ties the text on screen to the
        // failure without repeating the wording.
        QCOMPARE(shown, QStringList{CommonRoutines::buildErrorMessage(failed[0][0].toInt(), failed[0][1].toInt())});
        QVERIFY(!console->lblCurrentSourceEnabledStatus->isVisible());
        verifyUsableAgain();
        // The focus moves on to the switch-off button as it does after success.
        QCOMPARE(console->focusWidget(), console->cmdTurnOffDcCurrentSrc);
    }

    // A reply that arrives while another tab is current only ends the
    // command: no line, no box, no log.
    void switchOnSeenOnAnotherTab()
    {
        SetPowerSrcLogger::instance()->setIsEnabled(true);
        // Read after the log was switched on, so whatever that writes to the file is already part
        // of the comparison.
        const QByteArray logBefore = [] {
            QFile log(SetPowerSrcLogger::instance()->fileSpec());
            return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        }();
        selectTab(kSetPowerSourceTab);
        console->txtDcCurrentSrcSetting->setText(QStringLiteral("1"));
        // Nothing is queued, as no box is expected.
        ModalDriver driver(kDriverTimeoutMs);
        console->cmdTurnOnDcCurrentSrc->click();
        QVERIFY(isBusy(console));
        // Changes the page while the command is still running, which the busy check above has just
        // made certain.
        console->mainAppTab->setCurrentIndex(kRunTestsTab);
        QVERIFY(EventLoopWait::until([&] { return !isBusy(console); }, kDriverTimeoutMs));
        EventLoopWait::passes();

        // The kit did receive the command, so the silence checked below is not due to a command
        // that was dropped.
        QCOMPARE(device().commandsReceived().size(), 1);
        QVERIFY(driver.log.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!console->lblCurrentSourceEnabledStatus->isVisible());
        QFile log(SetPowerSrcLogger::instance()->fileSpec());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Compares the whole content, so any line added by the reply fails, whatever its text.
        QCOMPARE(log.readAll(), logBefore);
        verifyUsableAgain();
    }

    // A power-source log that cannot be written: message 334 with its file
    // after the box, and the command still ends.
    void unwritableLog()
    {
        // The path init() gave to the logger.
        const QString path = folder.filePath(QStringLiteral("PwrSrc.log"));
        SetPowerSrcLogger::instance()->setIsEnabled(true);
        // A folder with the name of the log file makes opening it for writing fail whatever rights
        // the user has. The log is switched on first, while the path can still be written.
        QFile::remove(path);
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("PwrSrc.log")));
        selectTab(kSetPowerSourceTab);
        console->txtDcCurrentSrcSetting->setText(QStringLiteral("1"));

        // The first box shows the levels, the second is the message about the log.
        const QStringList shown = press(console->cmdTurnOnDcCurrentSrc, 2);

        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1], QStringLiteral("An error occurred while attempting to access the following file:  ") + path);
        verifyUsableAgain();
        // Frees the path again for the tests that follow.
        QVERIFY(QDir(folder.path()).rmdir(QStringLiteral("PwrSrc.log")));
    }

    // Enter moves on through the boxes of tab 1 and is never typed.
    void enterMovesTheFocusOn()
    {
        selectTab(kSetPowerSourceTab);
        // QApplication::focusWidget(), used below, is null unless a window of the program is
        // active.
        QApplication::setActiveWindow(console);
        // Each box with the widget that Enter leads to. The current source's only box and the last
        // voltage box lead to their switch-on button.
        const std::pair<QLineEdit *, QWidget *> chain[] = {
            {console->txtDcCurrentSrcSetting, console->cmdTurnOnDcCurrentSrc},
            {console->txtAcVoltageSrcAmplitudeSetting, console->txtAcVoltageSrcFreqSetting},
            {console->txtAcVoltageSrcFreqSetting, console->txtAcVoltageSrcPhaseSetting},
            {console->txtAcVoltageSrcPhaseSetting, console->cmdTurnOnAcVoltageSrc},
        };
        for (const auto &[box, next] : chain) {
            box->setFocus();
            box->setText(QStringLiteral("7"));
            // Sent straight to the box, so each pair is tested by itself and does not depend on
            // the step before.
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), next);
            QCOMPARE(box->text(), QStringLiteral("7"));
        }
        // Long enough for a request sent on the way to reach the kit.
        EventLoopWait::passes();
        // Twice the focus ends on a switch-on button. An empty transcript shows that the Enter
        // which led there did not press it as well.
        QCOMPARE(device().transcript(), QStringList());
    }
};

// Creates the QApplication that the widgets need and runs the slots. The generated code is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSourceCommands)
#include "tst_sourcecommands.moc"
