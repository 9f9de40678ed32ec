// The console window's frame: its hidden load on the start-up road, the log
// switches, the retry counts and the busy convention of its commands.
#include "bus/ModbusRegisterControl.h"
#include "console/TripUnitInfoScan.h"
#include "console/mainForm.h"
#include "link/BreakerParamsMgr.h"
#include "link/TestkitSensors.h"
#include "link/genModbusReadWriteForm.h"
#include "link/zentraPrCmdForm.h"
#include "platform/ProgramPaths.h"
#include "platform/VersionInfo.h"
#include "records/MaintenanceLogger.h"
#include "records/SensorsLogger.h"
#include "simkit/SimKitDevice.h"
#include "support/CompletionRecorder.h"
#include "support/EventLoopWait.h"
#include "support/KitConnection.h"
#include "support/ModalDriver.h"
#include "support/ScriptedRegisterBus.h"
#include "testing/performTestForm.h"
#include "windowing/disableSysClose.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

// Checks what the console window does around its commands rather than what any single command
// reports. Tests obtain the window through mainForm::instance(), and cleanup unloads it after each
// of them, so the next one starts from a new load. The link form, the loggers and the test window
// are shared instances that outlive a test's local objects, so tests set them to a known state
// first and detach their own handlers again. Traffic goes to an in-memory kit or, for the retry
// counts, to a scripted bus that fails a chosen number of times; the busy state is driven by
// direct calls without any kit.
class TestMainForm : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;

private slots:
    void initTestCase() { ProgramPaths::setProgramFolder(folder.path()); }
    void cleanup() { mainForm::unloadForm(); }
    void cleanupTestCase() { ProgramPaths::setProgramFolder(QString()); }

    // As the test window loads it: hidden, nothing sent to the kit, both
    // options of the test window on, tab 2 selected.
    void hiddenLoadSendsNothing()
    {
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        // Both options are switched off and the link form is unloaded beforehand, so finding them
        // on and loaded afterwards can only be the work of the console's load.
        performTestForm::instance()->setDoQuickBreakerScan(false);
        performTestForm::instance()->setAllowContinuousRunTests(false);
        zentraPrCmdForm::instance()->unload();

        mainForm *console = mainForm::instance();
        // Long enough for a request sent on the way to reach the kit.
        EventLoopWait::passes();

        QCOMPARE(kit.device().transcript(), QStringList());
        QVERIFY(!console->isVisible());
        QVERIFY(performTestForm::instance()->doQuickBreakerScan());
        QVERIFY(performTestForm::instance()->allowContinuousRunTests());
        QVERIFY(console->mnuEnabledQuickBreakerScan->isChecked());
        QVERIFY(console->mnuAllowContinuousRunTests->isChecked());
        QCOMPARE(console->currentTab, 2);
        QCOMPARE(console->mainAppTab->currentIndex(), 2);
        QCOMPARE(console->mainAppTab->count(), mainForm::kTabCount);
        QCOMPARE(console->myTripUnitInfoScan->breakerScanState, int(TripUnitInfoScan::Idle));
        QCOMPARE(console->windowTitle(), QStringLiteral("VRNL Report Generator 0.0.3"));
        QVERIFY(disableSysClose::isSystemCloseRemoved(console));
        QVERIFY(zentraPrCmdForm::instance()->isLoaded());
        QVERIFY(genModbusReadWriteForm::instance()->isLoaded());
        // The test window takes 0.9 of the console's width and its height.
        QVERIFY(console->outerWidth() > 9840 / 15);
        // The bounds come to 656 and 416, and the outer size must be larger than both, not equal
        // to them.
        QVERIFY(console->outerHeight() > 6240 / 15);

        mainForm::unloadForm();
        QVERIFY(!zentraPrCmdForm::instance()->isLoaded());
        QVERIFY(!genModbusReadWriteForm::instance()->isLoaded());
        // Asks loaded(), which can answer that there is no console; instance() is the call that
        // supplies one.
        QCOMPARE(mainForm::loaded(), nullptr);
    }

    // The console drives the kit through instances of its own, and each
    // gives the link back to whoever held it when its request ends.
    void privateServicesGiveTheLinkBack()
    {
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        mainForm *console = mainForm::instance();
        QVERIFY(console->myBreakerParmsMgr);
        // With the shared instance in its place, a request by the console would disturb whoever
        // else uses that manager.
        QVERIFY(console->myBreakerParmsMgr != BreakerParamsMgr::instance());
        CompletionRecorder holder;
        // Stands for another user of the link that is registered when the console sends its
        // request. The request has to put this pointer back when it ends, and its completion must
        // not be reported here.
        zentraPrCmdForm::instance()->cmdCompleteHandler = &holder;
        // Set up before the request, so the signal cannot slip by unseen.
        QSignalSpy done(console->myTestkitSensorsMgr, &TestkitSensors::sensorMeasurementsObtained);
        console->myTestkitSensorsMgr->getSensors(0xF, 60.0f);
        QVERIFY(done.wait(5000));
        QCOMPARE(zentraPrCmdForm::instance()->cmdCompleteHandler, &holder);
        QCOMPARE(holder.completions + holder.failures, 0);
        // The recorder is a local object and the link form outlives it, so the pointer must not
        // stay behind.
        zentraPrCmdForm::instance()->cmdCompleteHandler = nullptr;
    }

    void retryCountsBeforeAnyRetry()
    {
        QCOMPARE(mainForm::instance()->retryCountsText(),
                 QStringLiteral("Retries Getting Semaphore: 0\r\nRetries Sending Command: 0\r\n"
                                "Retries Getting Zentra Command Return Status: 0\r\n"
                                "Retries Getting Fixed Return Data: 0\r\n"
                                "Retries Getting Variable-Length Return Data: 0"));
    }

    // Every step of one request is retried a number of times of its own, so
    // a line that reads another step's counter shows another number; the
    // write-access steps 1 and 3 have counts of their own too and appear
    // nowhere.
    void retryCountsNameTheirSteps()
    {
        mainForm *console = mainForm::instance();
        // The counts add up over commands, so the comparison further down holds only if they start
        // from zero.
        for (int step = 0; step < zentraPrCmdForm::StepCount; ++step)
            QCOMPARE(zentraPrCmdForm::instance()->retryCountCumulative(step), 0);
        // Indexed by step. The five lines of the report belong to steps 0, 2, 4, 5 and 6 and must
        // show 1, 2, 3, 4 and 5. A semaphore line that read step 1 would show 6, and one that read
        // step 3 would show 0.
        const int failuresPerStep[zentraPrCmdForm::StepCount] = {1, 6, 2, 0, 3, 4, 5};
        {
            ScriptedRegisterBus bus;
            int failed[zentraPrCmdForm::StepCount] = {};
            bus.setResponder([&](const RegisterTransaction &t) -> ScriptedRegisterBus::Answer {
                int step = ScriptedRegisterBus::stepOf(t);
                // Both replies come from one buffer; the fixed part is one register here.
                if (step == zentraPrCmdForm::StepFixedReply && t.count > 1)
                    step = zentraPrCmdForm::StepVariableReply;
                // Fails the first attempts of a step up to its number and answers from then on.
                // The fixed reply fails four times and succeeds at the fifth attempt, which makes
                // four retries.
                if (failed[step] < failuresPerStep[step]) {
                    ++failed[step];
                    return {256, {}};
                }
                if (step == zentraPrCmdForm::StepGetResult)
                    return {0, {1, 0}};
                if (step == zentraPrCmdForm::StepFixedReply)
                    return {0, {2}};
                // The first of the three registers repeats the 2 of the fixed reply, because both
                // reads start in the same buffer.
                if (step == zentraPrCmdForm::StepVariableReply)
                    return {0, {2, 3, 7}};
                // The remaining steps need no data back, so an empty answer counts as success.
                return {};
            });
            // The script causes 21 failed attempts in all, and the normal delays would be waited
            // out for them. The guard below restores the delays on every way out, including a
            // failed check that returns early.
            zentraPrCmdForm::setDelayOverrideForTests(0);
            const auto realDelays = qScopeGuard([] { zentraPrCmdForm::setDelayOverrideForTests(std::nullopt); });
            CompletionRecorder recorder;
            zentraPrCmdForm *link = zentraPrCmdForm::instance();
            link->cmdCompleteHandler = &recorder;
            // Command 294 has a fixed and a variable reply, so all seven steps run.
            const int command[] = {294, 2, 1};
            ModbusRegisterControl *block = link->protectedCmdAS();
            block->setRegisterCount(3);
            for (int i = 0; i < 3; ++i)
                block->setRegisterValue(i, command[i]);
            link->sendCmd(true);
            // The outcome is stored and the handler cleared before it is checked, because a failed
            // check returns at once and would leave the link with a pointer to a recorder that is
            // gone.
            const bool ended = recorder.waitForOutcome();
            link->cmdCompleteHandler = nullptr;
            QVERIFY(ended);
            QCOMPARE(recorder.completions, 1);
        }
        for (int step = 0; step < zentraPrCmdForm::StepCount; ++step)
            QCOMPARE(zentraPrCmdForm::instance()->retryCountCumulative(step), failuresPerStep[step]);

        // Kept outside the handler, since the box is no longer there to be asked once the menu
        // call has returned.
        QString boxTitle;
        QMessageBox::StandardButtons boxButtons;
        ModalDriver driver(5000);
        driver.expect(QStringLiteral("retry counts"), [&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            // Returning false tells the driver that this window is not the one awaited. Title,
            // text and buttons are read before the click, which closes the box.
            if (!box)
                return false;
            driver.messageTexts << box->text();
            boxTitle = box->windowTitle();
            boxButtons = box->standardButtons();
            box->button(QMessageBox::Ok)->click();
            return true;
        });
        console->mnuRetryCounts->trigger();
        QVERIFY2(driver.allHandled(), qPrintable(driver.pending()));

        QCOMPARE(driver.messageTexts.size(), 1);
        const QStringList expected = {
            QStringLiteral("Retries Getting Semaphore: 1"),
            QStringLiteral("Retries Sending Command: 2"),
            QStringLiteral("Retries Getting Zentra Command Return Status: 3"),
            QStringLiteral("Retries Getting Fixed Return Data: 4"),
            QStringLiteral("Retries Getting Variable-Length Return Data: 5"),
        };
        // Comparing line by line first makes a failure name the line that differs; the second
        // comparison then pins the separators.
        QCOMPARE(driver.messageTexts[0].split(QStringLiteral("\r\n")), expected);
        QCOMPARE(driver.messageTexts[0], expected.join(QStringLiteral("\r\n")));
        QCOMPARE(boxButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(boxTitle, VersionInfo::applicationTitle());
    }

    void logSwitch_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("writable: ticked, header written") << true;
        QTest::newRow("cannot be opened: unticked, message 334 with its file") << false;
    }

    void logSwitch()
    {
        QFETCH(bool, writable);
        mainForm *console = mainForm::instance();
        // Another log switched on before keeps its mark either way.
        MaintenanceLogger::instance()->setFileSpec(folder.filePath(QStringLiteral("maint.log")));
        console->mnuLogDiagnostics->trigger();
        QVERIFY(console->mnuLogDiagnostics->isChecked());

        // The folder "no/such" is not created anywhere, so the file cannot be opened in the second
        // row.
        const QString path = folder.filePath(writable ? QStringLiteral("Sensors.log") : QStringLiteral("no/such/Sensors.log"));
        SensorsLogger::instance()->setFileSpec(path);
        ModalDriver driver(5000);
        if (!writable)
            driver.answerMessageBox(QMessageBox::Ok);
        console->mnuLogSensors->trigger();
        QVERIFY(driver.allHandled());

        QCOMPARE(console->mnuLogSensors->isChecked(), writable);
        QVERIFY(console->mnuLogDiagnostics->isChecked());
        if (writable) {
            QFile log(path);
            QVERIFY(log.open(QIODevice::ReadOnly));
            // The header is followed by two empty lines, so the first record of a log is its
            // fourth line.
            QVERIFY(log.readAll().contains("Logging started\r\n\r\n\r\n"));
        } else {
            QCOMPARE(driver.messageTexts,
                     QStringList{QStringLiteral("An error occurred while attempting to access the following file:  ") + path});
        }
        // Switching off again leaves every entry unticked.
        if (writable)
            console->mnuLogSensors->trigger();
        console->mnuLogDiagnostics->trigger();
        QVERIFY(!console->mnuLogSensors->isChecked());
        QVERIFY(!MaintenanceLogger::instance()->isEnabled());
        SensorsLogger::instance()->setIsEnabled(false);
    }

    // While a command runs: tab strip, buttons and the COM port entry off,
    // boxes and the other entries untouched; afterwards everything on and
    // the focus back on the control that started it.
    void busyConvention()
    {
        mainForm *console = mainForm::instance();
        console->show();
        QVERIFY(QTest::qWaitForWindowExposed(console));
        console->mainAppTab->setCurrentIndex(3);
        // The tag "1" marks the button as the one that started the command. commandFinished looks
        // for this mark to know where the focus belongs and sets it back to "0"; without it the
        // focus check below would have no control to expect.
        mainForm::setTag(console->cmdReadSensors, QStringLiteral("1"));

        // Called directly, with no command behind it, so the busy state lasts until
        // commandFinished and can be examined at leisure.
        console->disableControlsForCommand();
        QVERIFY(!console->mainAppTab->tabBar()->isEnabled());
        for (QPushButton *b : console->findChildren<QPushButton *>())
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(!console->mnuSelectCOMPort->isEnabled());
        QVERIFY(console->mnuExit->isEnabled());
        QVERIFY(console->mnuLogSensors->isEnabled());
        QVERIFY(console->txtPulseLevel->isEnabled());
        QVERIFY(console->chkPulseCurrentIndefinite->isEnabled());
        QCOMPARE(console->cursor().shape(), Qt::WaitCursor);

        console->commandFinished();
        QVERIFY(console->mainAppTab->tabBar()->isEnabled());
        for (QPushButton *b : console->findChildren<QPushButton *>())
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(console->mnuSelectCOMPort->isEnabled());
        QCOMPARE(mainForm::tag(console->cmdReadSensors), QStringLiteral("0"));
        // Polled for the same reason as in the tab tests: the focus may return a little after the
        // controls are enabled.
        QTRY_COMPARE(console->focusWidget(), console->cmdReadSensors);
        QCOMPARE(console->cursor().shape(), Qt::ArrowCursor);
    }

    // Before any value was accepted the kept-value boxes show 0.
    void keptValuesShowZeroAtFirst()
    {
        mainForm *console = mainForm::instance();
        console->mainAppTab->setCurrentIndex(1);
        for (QLineEdit *box : {console->txtDcCurrentSrcSetting, console->txtAcVoltageSrcAmplitudeSetting,
                               console->txtAcVoltageSrcFreqSetting, console->txtAcVoltageSrcPhaseSetting})
            QCOMPARE(box->text(), QStringLiteral("0"));
        // The pulse boxes are on another page than the source settings, so that tab is opened
        // before they are read.
        console->mainAppTab->setCurrentIndex(10);
        QCOMPARE(console->txtPulseDuration->text(), QStringLiteral("0"));
        QVERIFY(!console->chkPulseCurrentIndefinite->isChecked());
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
