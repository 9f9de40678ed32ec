// The start-up road as a user meets it, in-process and offscreen: status
// dialog, selection, strings question, fetch and report, against the
// simulated kit. The roads run over the kit in memory with the link's delays
// cut to zero; the happy path also runs once over a pty with the real serial
// stack and timers.
#include "app/MdiParent.h"
#include "app/TripTestDataView.h"
#include "app/frmSplash.h"
#include "app/menuCmdProcessing.h"
#include "console/mainForm.h"
#include "link/TestFileDirEntry.h"
#include "link/testkitStringMgr.h"
#include "link/zentraPrCmdForm.h"
#include "platform/AnsiCodec.h"
#include "platform/ProgramPaths.h"
#include "simkit/SimKitDevice.h"
#include "support/EventLoopWait.h"
#include "support/KitConnection.h"
#include "support/ModalDriver.h"
#include "testing/performTestForm.h"
#include "windowing/AppMessageBox.h"
#include "windowing/CommonFileDialog.h"

#include "records/breaker.h"
#include "records/tripBandLogger.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QProgressBar>
#include <QtTest>

namespace {

// The whole text of the message and not just a part of it, since earlyEnds compares it with the
// complete message.
const QString kPleaseSelect = QStringLiteral("Please select one file");

// Opened without text mode, so the "\r\n" line ends survive for the compares. A missing file gives
// the same empty array as an empty one; tests that care about the difference use QFile::exists().
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "Feeder 3 LSIG" of the default scenario, written out by hand from the
// scenario's values.
const char *const kFeederReport[] = {
    "VRNL_file\tFeeder 3 LSIG",
    "Test_Type\tAUTOMATIC",
    "Breaker Family:\tMolded Case",
    "Breaker Type:\tDrawout",
    "Interrupt Rating:\t65 kA",
    "Standard:\tIEC 60947-2",
    "Number of Poles:\t3",
    "Trip Unit Family:\tZT Digital",
    "Trip Unit Type:\tZT 5.0 LSIG",
    "Serial Number:\tTU40872159",
    "Hardware Version:\t2.5",
    "Firmware Version:\t3.25",
    "Comm Type:\tModbus RTU",
    "InVal\t1600",
    "IoVal\t1",
    "IrVal\t0.9",
    "TrVal\t8",
    "idmtlVal\t",
    "ImVal\t",
    "IsdVal\t6",
    "tsdVal\t0.2 ON",
    "IiVal\t12",
    "IgVal\t0.4",
    "TgVal\t0.1 OFF",
    "Long Test Current\t4320",
    "Long Test Min Time\t6.4",
    "Long Test Max Time\t9.6",
    "Long Test Actual Time\t7.83",
    "Long Test Status\tTest Passed",
    "Short Test Current\t14400",
    "Short Test Min Time\t0.14",
    "Short Test Max Time\t0.26",
    "Short Test Actual Time\t0.19",
    "Short Test Status\tTest Passed",
    "Inst Test Current\t24000",
    "Inst Test Min Time\t0",
    "Inst Test Max Time\t0.05",
    "Inst Test Actual Time\t0.03",
    "Inst Test Status\tTest Passed",
    "GF Test Current\t",
    "GF Test Min Time\t",
    "GF Test Max Time\t",
    "GF Test Actual Time\t",
    "GF Test Status\t",
};

} // namespace

// Each test starts from the clean state init() builds: an empty program folder, no strings, a
// blank file directory and a fresh kit in memory. It queues its answers on a ModalDriver, runs a
// menu command, which returns once its dialogs are done, and then looks at the files written, the
// messages seen and what reached the kit.
class TestKitRoad : public QObject
{
    Q_OBJECT

private:
    // A pointer, because each test gets a new folder; cleanup() deletes it, and the files in it go
    // too.
    QTemporaryDir *folder = nullptr;
    // Every test ends well within this; a hung dialog fails fast.
    static constexpr int kDriverTimeoutMs = 20000;
    // Owned here: made by useKit(), deleted by the next useKit() or by cleanup().
    KitConnection *kit = nullptr;

    // Replaces the kit of init() by a fresh one on the given line.
    void useKit(KitConnection::Transport transport)
    {
        // The old kit goes before the new one is made, so two connections never exist side by
        // side.
        delete kit;
        kit = new KitConnection(transport);
        QString error;
        QVERIFY2(kit->start(&error), qPrintable(error));
    }

    // Both paths are worked out anew on each call, because the program folder is a different one
    // in every test.
    QString tabFile() const { return ProgramPaths::filePath(QStringLiteral("TabFile.txt")); }
    QString cache() const { return ProgramPaths::filePath(QStringLiteral("str.db")); }

    // Runs the open-from-kit command with the driver answering its windows.
    void runRoad(ModalDriver &driver)
    {
        // The road runs in nested event loops and returns only at its end, so the driver's answers
        // have to be queued before this call.
        menuCmdProcessing::openTestFileFromTestkit();
        // Checked first, because a timeout also leaves answers pending, and this message adds the
        // log of the windows that did appear.
        QVERIFY2(!driver.timedOut(), qPrintable(QStringLiteral("timed out; still expected: ") + driver.pending()
                                                + QStringLiteral("; seen: ") + driver.log.join(QStringLiteral(" | "))));
        QVERIFY2(driver.allHandled(), qPrintable(QStringLiteral("never seen: ") + driver.pending()));
    }

    // A complete strings database from the kit, without the road.
    void fillStrings()
    {
        // No answers are queued: in this mode the dialog closes by itself after the refill, and
        // the driver is there for its time limit.
        ModalDriver driver(kDriverTimeoutMs);
        frmSplash::instance()->mode = frmSplash::ModeRefillAndClose;
        frmSplash::instance()->showModal(nullptr);
        // Checks the premise of the tests that call this. With a full database the road skips the
        // strings question, so those tests queue no answer for it.
        QVERIFY(frmSplash::instance()->lastOperationSuccessful());
        QVERIFY(testkitStringMgr::instance()->isFull());
    }

private slots:
    void initTestCase() { mainForm::registerWithTestWindow(); }
    void init()
    {
        folder = new QTemporaryDir;
        ProgramPaths::setProgramFolder(folder->path());
        // Set after the program folder, so that the log lands in the temporary folder as well.
        tripBandLogger::instance()->setFileSpec(ProgramPaths::filePath(QStringLiteral("tripBand.log")));
        testkitStringMgr::resetForTests();
        // The directory is shared by the whole program; blank entries keep one test's file names
        // out of the next.
        testFileDirectory().fill(TestFileDirEntry{});
        useKit(KitConnection::InMemory);
    }

    void cleanup()
    {
        // The kit goes first and the folder last, so that nothing is still connected or on view
        // when the files disappear.
        delete kit;
        kit = nullptr;
        // A closed document window frees its slot.
        for (int i = 0; i < MdiParent::kViewSlots; ++i)
            delete MdiParent::existingTestDataView(i);
        ProgramPaths::setProgramFolder(QString());
        delete folder;
    }

    void happyPathWritesTheReport_data()
    {
        // Carried as an int and cast back in the test, so the nested enum needs no metatype
        // declaration.
        QTest::addColumn<int>("transport");
        QTest::newRow("kit in memory") << int(KitConnection::InMemory);
        QTest::newRow("kit over a pty, real timers") << int(KitConnection::OverPty);
    }

    void happyPathWritesTheReport()
    {
        QFETCH(int, transport);
        useKit(KitConnection::Transport(transport));
        // The test window is one instance for the whole run, so its count is compared with the
        // value before the road and not with 1.
        const int shownBefore = performTestForm::instance()->timesShown();
        QList<int> progress;
        // The context object of the connection below. It is declared after progress and so
        // destroyed before it, which ends the connection while the list still exists.
        QObject listening;
        // Equal values in a row are kept once. The values expected below are ninths of 100,
        // rounded, one for each of nine sets from 0 on: for the sixth set, 5 * 100 / 9 = 55.6
        // gives 56.
        connect(frmSplash::instance()->progBarStatus, &QProgressBar::valueChanged, &listening,
                [&progress](int v) { if (progress.isEmpty() || progress.last() != v) progress << v; });

        ModalDriver driver(kDriverTimeoutMs);
        driver.selectFiles({QStringLiteral("Feeder 3 LSIG")});
        // With the strings reset by init(), the road has to ask before it fills them; this OK
        // starts the refill whose progress is recorded above.
        driver.answerMessageBox(QMessageBox::Ok, QStringLiteral("prerequisite message exchange"));
        runRoad(driver);

        QByteArray expected;
        for (const char *line : kFeederReport)
            expected += QByteArray(line) + "\r\n";
        const QByteArray actual = readFile(tabFile());
        // Counted apart from the compare below, which walks only the expected lines and would not
        // notice extra ones at the end.
        QCOMPARE(actual.count("\r\n"), 44);
        // Splitting at "\n" leaves the "\r" on each line, so the line ends are compared too.
        const QList<QByteArray> actualLines = actual.split('\n');
        const QList<QByteArray> expectedLines = expected.split('\n');
        // Line by line, so that a failure shows the one line that differs. value() gives an empty
        // array past the end, so a report that is too short fails without an index error.
        for (int i = 0; i < expectedLines.size(); ++i)
            QCOMPARE(actualLines.value(i), expectedLines[i]);

        // The refill moved the bar once per set, then to 100.
        QCOMPARE(progress, (QList<int>{0, 11, 22, 33, 44, 56, 67, 78, 89, 100}));
        QVERIFY(QFileInfo(cache()).size() > 100);
        QVERIFY(testkitStringMgr::instance()->isFull());
        // The road hands the breaker to the test window in trip-band mode.
        QCOMPARE(performTestForm::instance()->timesShown(), shownBefore + 1);
        QCOMPARE(performTestForm::instance()->testMode(), 2);
        QCOMPARE(performTestForm::instance()->testedBreaker()->serialNum(), QStringLiteral("TU40872159"));

        // Then the file stays on view in the report's window, which keeps its
        // kit index for Purge.
        TripTestDataView *view = MdiParent::existingTestDataView(0);
        // Slot 0, because cleanup() emptied all the slots after the test before.
        QVERIFY(view && !view->isHidden());
        QCOMPARE(view->windowTitle(), QStringLiteral("Feeder 3 LSIG"));
        const TestFileDirectory &directory = testFileDirectory();
        // Only present entries count. Without a match, entry would be the end of the directory and
        // the index below its size, which is no valid index.
        const auto entry = std::find_if(directory.begin(), directory.end(), [](const TestFileDirEntry &e) {
            return e.present && e.name == QStringLiteral("Feeder 3 LSIG");
        });
        QCOMPARE(view->Tag, QString::number(entry - directory.begin()));
        QCOMPARE(view->lblTripUnitParmsVal[2]->text(), QStringLiteral("TU40872159"));
        QVERIFY(view->menuEntryPurgeSingleFromTestKit->isEnabled());
        QVERIFY(view->menuEntrySave->isEnabled());
    }

    void kitFileWindowShowsTheFileAsFetched_data()
    {
        QTest::addColumn<QString>("file");
        // The amperes are derived from the file's settings: 1600 A * Io 1 * Ir 0.9 = 1440 A, and
        // Isd is 6 times that, 8640 A. With the shared record's Ir of 1.0 the window would show
        // 1600 A instead.
        QTest::addColumn<QString>("irShown");
        QTest::addColumn<QString>("isdShown"); // empty: a manual file shows no settings
        // The Io and Ir lines of the saved file, joined without a separator in the order they have
        // there.
        QTest::addColumn<QByteArray>("savedSettings");
        // The trip band sets the shared record's Ir and Io to 1.0; the window
        // must not take them from there.
        QTest::newRow("automatic: Ir 0.9") << "Feeder 3 LSIG" << "0.9   (1440 A)" << "6.   (8640 A)"
                                           << QByteArray("IoVal(1)IrVal(0.9)");
        // The saved Io of 0.8 is what tells the fetched file from the shared record, which holds
        // 1.0; Ir is 1 in both.
        QTest::newRow("manual: Io 0.8") << "Main CB A" << QString() << QString()
                                        << QByteArray("IoVal(0.8)IrVal(1)");
    }

    void kitFileWindowShowsTheFileAsFetched()
    {
        QFETCH(QString, file);
        QFETCH(QString, irShown);
        QFETCH(QString, isdShown);
        QFETCH(QByteArray, savedSettings);
        fillStrings();
        ModalDriver driver(kDriverTimeoutMs);
        driver.selectFiles({file});
        runRoad(driver);
        // Proves the premise: the shared record does hold 1.0 by now, so a window showing 0.9 took
        // it from the fetched file.
        QCOMPARE(performTestForm::instance()->testedBreaker()->IrVal(), 1.0f);

        TripTestDataView *view = MdiParent::existingTestDataView(0);
        QVERIFY(view && !view->isHidden());
        // Finds a setting by its caption, as its position is not fixed here; caption and value
        // share an index. Hidden captions are passed over, so a manual file yields the empty
        // string its row expects.
        const auto shown = [view](const QString &caption) {
            for (size_t i = 0; i < view->lblProtectionParms.size(); ++i) {
                if (!view->lblProtectionParms[i]->isHidden() && view->lblProtectionParms[i]->text() == caption)
                    return view->lblProtectionParmVal[i]->text();
            }
            return QString();
        };
        QCOMPARE(shown(QStringLiteral("Ir:")), irShown);
        QCOMPARE(shown(QStringLiteral("Isd:")), isdShown);

        const QString saved = ProgramPaths::filePath(QStringLiteral("saved.vtf"));
        // Stands in for the file dialog, so Save As gets its path without a window. The path is
        // captured by value.
        CommonFileDialog::setAnswerForTests([saved](CommonFileDialog::Kind) { return saved; });
        // The answer is global; the guard takes it back even when a check below fails and returns
        // early.
        const auto answerNoMore = qScopeGuard([] { CommonFileDialog::setAnswerForTests({}); });
        view->menuEntrySaveAs->trigger();
        QByteArray settings;
        for (const QByteArray &l : readFile(saved).split('\n')) {
            // Trimming removes the "\r" that splitting at "\n" leaves behind.
            const QByteArray setting = l.trimmed();
            if (setting.startsWith("IoVal(") || setting.startsWith("IrVal("))
                settings += setting;
        }
        QCOMPARE(settings, savedSettings);
    }

    void fullDatabaseGoesStraightToTheFetch()
    {
        fillStrings();
        // Read after the refill, so any later write to the cache that changes it shows up in the
        // last compare.
        const QByteArray cacheBefore = readFile(cache());
        ModalDriver driver(kDriverTimeoutMs);
        driver.selectFiles({QStringLiteral("Main CB A")});
        runRoad(driver);
        QVERIFY(readFile(tabFile()).startsWith("VRNL_file\tMain CB A\r\nTest_Type\tMANUAL\r\n"));
        // An empty list proves that the strings question was not asked.
        QCOMPARE(driver.messageTexts, QStringList());
        QCOMPARE(readFile(cache()), cacheBefore);
    }

    void earlyEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message"); // the one message box the user sees
        // All three rows end in the same message, because the road goes on only with exactly one
        // file selected.
        QTest::newRow("cancel selection") << "cancel" << kPleaseSelect;
        QTest::newRow("confirm nothing") << "none" << kPleaseSelect;
        QTest::newRow("two files") << "two" << kPleaseSelect;
    }

    void earlyEnds()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        ModalDriver driver(kDriverTimeoutMs);
        if (how == "cancel")
            driver.cancelSelection();
        else if (how == "none")
            driver.selectFiles({});
        else
            driver.selectFiles({QStringLiteral("Main CB A"), QStringLiteral("Pump 2 LI")});
        // Queued after the selection, because the message is the road's reply to it.
        driver.answerMessageBox(QMessageBox::Ok, message);
        runRoad(driver);
        QCOMPARE(driver.messageTexts, QStringList{message});
        // Neither the report nor the strings cache exists, so the road stopped before both the
        // refill and the fetch.
        QVERIFY(!QFile::exists(tabFile()));
        QVERIFY(!QFile::exists(cache()));
    }

    void noStoredFiles()
    {
        // Changes the simulated kit directly, after its start but before the first command reads
        // the directory.
        kit->device().scenario().testFiles.clear();
        ModalDriver driver(kDriverTimeoutMs);
        driver.answerMessageBox(QMessageBox::Ok, QStringLiteral("No Test Files"));
        runRoad(driver);
        QCOMPARE(driver.messageTexts, QStringList{QStringLiteral("No Test Files Are Currently Stored In the Varnel.")});
        // One command, the directory read: with nothing to select, the road asks the kit for
        // nothing more.
        QCOMPARE(kit->device().commandsReceived().size(), 1);
    }

    void cancellingTheStringsQuestionEndsQuietly()
    {
        ModalDriver driver(kDriverTimeoutMs);
        driver.selectFiles({QStringLiteral("Pump 2 LI")});
        driver.answerMessageBox(QMessageBox::Cancel, QStringLiteral("prerequisite"));
        runRoad(driver);
        // The question is the only box: cancelling brings up no further message.
        QCOMPARE(driver.messageTexts.size(), 1);
        QVERIFY(!QFile::exists(cache()));
        QVERIFY(!QFile::exists(tabFile()));
    }

    void kitFailures_data()
    {
        // In the notation addFault() takes: a kind of fault, then the step or the command (cmd) it
        // applies to.
        QTest::addColumn<QString>("fault");
        // True where the fault hits the fetch: the strings then have to be complete and a file
        // selected before the fault can show. The other faults already end the directory read.
        QTest::addColumn<bool>("stringsFirst");
        QTest::addColumn<QString>("message");
        QTest::newRow("no reply at the semaphore")
            << "no-reply,step=0" << false
            << "Could not locate Varnel.\r\nCheck cabling.\r\n\r\n(Command state: Getting semaphore)";
        QTest::newRow("refused register")
            << "exception=2,step=4" << false << "Inaccessible Modbus Register.  Operation Aborted.";
        // Both numbers come back in the message: result 12 of command 295 is reported as
        // "(12:295)".
        QTest::newRow("kit error on the fetch")
            << "kit-result=12,cmd=295" << true
            << "Failure from Varnel while processing protected command\r\n\r\n(12:295)";
        // The version set in the fault, 2, is the last number in the message.
        QTest::newRow("wrong data version")
            << "wrong-version=2,cmd=295" << true
            << "The data received from the Varnel\t\r\nis not correctly formatted for this version\t\r\n"
               "of the application.  Processing aborted.\r\n\r\n(20492 2)";
    }

    void kitFailures()
    {
        QFETCH(QString, fault);
        QFETCH(bool, stringsFirst);
        QFETCH(QString, message);
        if (stringsFirst)
            fillStrings();
        // Added after the strings are filled, so that the refill meets a kit without faults.
        kit->addFault(fault);
        ModalDriver driver(kDriverTimeoutMs);
        if (stringsFirst)
            driver.selectFiles({QStringLiteral("Feeder 3 LSIG")});
        // Takes a box with any text; the exact wording is compared below, where a mismatch shows
        // both texts.
        driver.answerMessageBox(QMessageBox::Ok);
        // After a failure the status dialog stays up until OK is pressed, and without this answer
        // the road would not return.
        driver.pressStatusOk();
        runRoad(driver);
        QCOMPARE(driver.messageTexts, QStringList{message});
        QVERIFY(!QFile::exists(tabFile()));
    }

    void kitErrorTextOnTheFetch()
    {
        fillStrings();
        // The file goes away between the directory read and the fetch: the
        // kit answers the fetch with its error code in the reply.
        ModalDriver driver(kDriverTimeoutMs);
        // The callback runs with the selection, when the directory has been read and still lists
        // the file, and before the fetch asks for it.
        driver.selectFiles({QStringLiteral("Feeder 3 LSIG")}, [this] { kit->device().scenario().removeTestFile(0); });
        driver.answerMessageBox(QMessageBox::Ok);
        driver.pressStatusOk();
        runRoad(driver);
        QCOMPARE(driver.messageTexts,
                 QStringList{QStringLiteral("The following error occurred\t\r\nat the Varnel:\t\r\n\t\r\nTest file not found")});
    }

    void allViewSlotsTaken()
    {
        fillStrings();
        // Puts a view with a Tag in every slot, so that the road finds none free. cleanup()
        // deletes them again.
        for (int i = 0; i < MdiParent::kViewSlots; ++i)
            MdiParent::testDataViews(i)->Tag = QStringLiteral("1");
        ModalDriver driver(kDriverTimeoutMs);
        // The selection still takes place; the refusal comes only after it.
        driver.selectFiles({QStringLiteral("Feeder 3 LSIG")});
        driver.answerMessageBox(QMessageBox::Ok);
        runRoad(driver);
        QCOMPARE(driver.messageTexts,
                 QStringList{QStringLiteral("You must close one of the current windows before another can be opened.")});
    }

    void purge_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("purged");
        QTest::addColumn<QString>("message");
        // Index 3 has to be a slot that holds a file in the default scenario.
        QTest::newRow("deleted") << 3 << true << "Test File purged from Varnel";
        // The kit answers a purge of an empty slot with its error code: that
        // is no success.
        QTest::newRow("refused by the kit")
            << 5 << false << "The following error occurred\t\r\nat the Varnel:\t\r\n\t\r\nTest file not found";
    }

    void purge()
    {
        QFETCH(int, index);
        QFETCH(bool, purged);
        QFETCH(QString, message);
        fillStrings();
        // The kit's own count is the proof of a purge, whatever the message says.
        const int filesBefore = int(kit->device().scenario().testFiles.size());
        ModalDriver driver(kDriverTimeoutMs);
        driver.answerMessageBox(QMessageBox::Ok, QStringLiteral("Are you sure"));
        // The second box reports the outcome. Its text differs between the rows, so it is not
        // matched here but compared below.
        driver.answerMessageBox(QMessageBox::Ok);
        // Only a refusal leaves the status dialog waiting for OK; queued for a purge that worked,
        // this answer would stay pending and fail allHandled().
        if (!purged)
            driver.pressStatusOk();
        QCOMPARE(menuCmdProcessing::purgeTestFileFromTestkit(index), purged);
        QVERIFY(driver.allHandled());
        // Message 0 is the question and message 1 the outcome. value() gives an empty string if
        // the second box never came.
        QCOMPARE(driver.messageTexts.value(1), message);
        QCOMPARE(int(kit->device().scenario().testFiles.size()), filesBefore - (purged ? 1 : 0));
    }

    void cancelledPurgeSendsNothing()
    {
        ModalDriver driver(kDriverTimeoutMs);
        driver.answerMessageBox(QMessageBox::Cancel, QStringLiteral("Are you sure"));
        QVERIFY(!menuCmdProcessing::purgeTestFileFromTestkit(3));
        // Long enough for a request sent on the way to reach the kit.
        EventLoopWait::passes();
        // The kit is fresh from init(), so an empty transcript means that the cancelled command
        // sent nothing at all.
        QCOMPARE(kit->device().transcript(), QStringList());
    }

    // Refresh from the menu: the dialog stays up with the bar full until OK.
    void refreshStringsWaitsForOk()
    {
        QString status;
        // A start value that a bar running from 0 to 100 does not show, so a callback that never
        // ran cannot pass for a result.
        int bar = -1;
        ModalDriver driver(kDriverTimeoutMs);
        driver.answerMessageBox(QMessageBox::Ok, QStringLiteral("may take several minutes"));
        // Turns the dialog down until OK is visible, which is the sign that the refill has ended.
        driver.expect(QStringLiteral("refill done"), [&](QWidget *w) {
            auto *splash = qobject_cast<frmSplash *>(w);
            if (!splash || !splash->cmdOK->isVisible())
                return false;
            // Text and bar are read before the click, since OK closes the dialog.
            status = splash->lblStatusMsg->text();
            bar = splash->progBarStatus->value();
            splash->cmdOK->click();
            return true;
        });
        menuCmdProcessing::refreshTestkitStrings();
        QVERIFY2(driver.allHandled(), qPrintable(driver.pending()));
        QCOMPARE(status, QStringLiteral("Operation Complete"));
        QCOMPARE(bar, 100);
        // Closing with OK must not undo the success; the caller reads it only after the dialog has
        // gone.
        QVERIFY(frmSplash::instance()->lastOperationSuccessful());
        QVERIFY(QFile::exists(cache()));
    }

    void cancelledRefreshSendsNothing()
    {
        ModalDriver driver(kDriverTimeoutMs);
        driver.answerMessageBox(QMessageBox::Cancel, QStringLiteral("may take several minutes"));
        menuCmdProcessing::refreshTestkitStrings();
        QVERIFY(driver.allHandled());
        // Gives a request that was sent by mistake the time to reach the kit; without it the
        // transcript could be empty just because nothing had arrived yet.
        EventLoopWait::passes();
        QCOMPARE(kit->device().transcript(), QStringList());
    }

    void aboutBoxSendsNothing()
    {
        ModalDriver driver(kDriverTimeoutMs);
        driver.pressStatusOk();
        menuCmdProcessing::showAboutBox();
        QVERIFY(driver.allHandled());
        // The dialog is one shared instance, and earlier refills in this run left it successful,
        // so this also shows that the About box does not pass on an old result.
        QVERIFY(!frmSplash::instance()->lastOperationSuccessful());
        EventLoopWait::passes();
        QCOMPARE(kit->device().transcript(), QStringList());
    }
};

QTEST_MAIN(TestKitRoad)
#include "tst_kitroad.moc"
