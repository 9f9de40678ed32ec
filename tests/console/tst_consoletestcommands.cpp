// The console's "Run Tests" and "Get TU Info" tabs, in-process and offscreen
// against the simulated kit in memory: the test window opened in its mode,
// and the trip-unit scan with what it sends and shows.
#include "console/TripUnitInfoScan.h"
#include "console/mainForm.h"
#include "bus/ModbusRegisterControl.h"
#include "link/CommonRoutines.h"
#include "link/FailureCode.h"
#include "link/testkitStringMgr.h"
#include "platform/ProgramPaths.h"
#include "records/TkStoredTestFileData.h"
#include "records/breaker.h"
#include "records/tripBandLogger.h"
#include "simkit/SimKitDevice.h"
#include "support/EventLoopWait.h"
#include "support/KitConnection.h"
#include "support/LogLines.h"
#include "support/ModalDriver.h"
#include "support/StringsDbFile.h"
#include "testing/performTestForm.h"

#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

// Tab numbers are positions in mainAppTab, as setCurrentIndex takes them. The labels checked with
// isVisible sit on such a page, so a reordered tab bar must be followed here.
constexpr int kTuInfoTab = 6;
constexpr int kRunTestsTab = 2;
// Upper limit in milliseconds, used both for the wait on scanIdle and for the modal driver of each
// test.
constexpr int kScanWaitMs = 20000;
constexpr int kTripBandCommand = 309;
// One 309 command is expected per acquisition, and each acquisition gives kTripBandPoints lines in
// the log: 29 * 5 = 145 lines.
constexpr int kTripBandAcquisitions = 29;
constexpr int kTripBandPoints = 5;

// Message texts are compared whole, so the tabs and line ends are part of what is expected.
const QString kNotConnected = QStringLiteral("Trip Unit not currently connected to\t\r\nVarnel.  Processing Aborted.");
const QString kKitErrorPrefix = QStringLiteral("The following error occurred\t\r\nat the Varnel:\t\r\n\t\r\n");
const QString kRefreshFirst = QStringLiteral("You must first refresh the Test Kit Strings DB in order to execute this command");

// The kit commands received, by id, in order.
QList<int> commandIds(const SimKitDevice &device)
{
    QList<int> ids;
    // value(0) yields 0 for an empty block instead of asserting, so such a block shows up as id 0
    // in the comparison.
    for (const QVector<quint16> &block : device.commandsReceived())
        ids << block.value(0);
    return ids;
}

// The breaker registers of a 300 request (after id, count, 1 and version).
QVector<quint16> requestedBreaker(const QVector<quint16> &block)
{
    // Skips the four leading words. For a block that is too short, mid returns fewer registers,
    // and the comparison fails without reading past the end.
    return block.mid(4, breaker::registerCount);
}

// Encodes a breaker with its own toTestkit from register 0, so that a request can be compared
// register by register with the object it should carry.
QVector<quint16> registersOf(const breaker &b)
{
    ModbusRegisterControl control;
    control.setRegisterCount(breaker::registerCount);
    b.toTestkit(control, 0);
    return control.registerValues(0, breaker::registerCount);
}

QList<int> repeated(int id, int times)
{
    // The count comes first in this constructor, and the parentheses matter: repeated(300, 4) is
    // {300, 300, 300, 300}, while braces would make a list of the two numbers.
    return QList<int>(times, id);
}

} // namespace

// Every test and data row gets its own folder and simulated kit from init. The console and the
// test window are reached through instance(), so the tests must not assume that the window's
// counters start at zero.
class TestConsoleTestCommands : public QObject
{
    Q_OBJECT

private:
    // Declared before the kit, so that the folder also outlives it when the members are destroyed
    // in reverse order.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<KitConnection> m_kit;

    // Valid only between init and cleanup, while m_kit holds a connection.
    SimKitDevice &device() { return m_kit->device(); }

    // The window is shown before the tab is chosen because isVisible is true only when all parents
    // are shown too.
    mainForm *consoleOnTab(int tab)
    {
        mainForm *console = mainForm::instance();
        console->show();
        console->mainAppTab->setCurrentIndex(tab);
        return console;
    }

    // Presses "Get Trip Unit Information" and waits until the scan is idle,
    // answering the message boxes the driver expects.
    void runScan(mainForm *console, ModalDriver &driver)
    {
        // The spy has to exist before the click, since a scan may end inside it and its signal
        // would be missed.
        QSignalSpy idle(console->myTripUnitInfoScan, &TripUnitInfoScan::scanIdle);
        console->cmdGetTuInfo->click();
        // Busy while the kit works, unless the whole scan ended inside the click.
        QVERIFY(!console->mainAppTab->tabBar()->isEnabled() || idle.count() == 1);
        // The count is checked first because wait only notices a signal that comes after it is
        // called. With the scan already over, it would sit out the full 20 seconds and fail.
        QVERIFY(idle.count() == 1 || idle.wait(kScanWaitMs));
        // A failed check in this helper leaves only the helper; the calling test carries on with
        // its own comparisons.
        QVERIFY2(driver.allHandled(), qPrintable(QStringLiteral("never seen: ") + driver.pending()));
    }

    // After every scan: idle, the tab usable again, the focus on its button.
    void verifyUsableAgain(mainForm *console)
    {
        QCOMPARE(console->myTripUnitInfoScan->breakerScanState, int(TripUnitInfoScan::Idle));
        QVERIFY(console->mainAppTab->tabBar()->isEnabled());
        QVERIFY(console->cmdGetTuInfo->isEnabled());
        QVERIFY(console->mnuSelectCOMPort->isEnabled());
        // Retried, because the focus may be set only after the idle signal. focusWidget gives the
        // child that last asked for focus, so the window need not be the active one, which suits
        // offscreen runs.
        QTRY_COMPARE(console->focusWidget(), console->cmdGetTuInfo);
        QCOMPARE(console->cursor().shape(), Qt::ArrowCursor);
    }

private slots:
    void initTestCase() { mainForm::registerWithTestWindow(); }
    void init()
    {
        // The folder comes first, since the log path further down is built from the program
        // folder. The kit must exist before the strings database is installed, because its content
        // is taken from the device's scenario.
        m_folder = std::make_unique<QTemporaryDir>();
        ProgramPaths::setProgramFolder(m_folder->path());
        m_kit = std::make_unique<KitConnection>(KitConnection::InMemory);
        QVERIFY(m_kit->start());
        QVERIFY(StringsDbFile::installFrom(device().scenario()));
        tripBandLogger::instance()->setFileSpec(ProgramPaths::filePath(QStringLiteral("tripBand.log")));
    }

    void cleanup()
    {
        // The console goes while the kit still exists, and the folder is deleted only after the
        // program path no longer points to it. The strings manager is reset so that the next test
        // does not work with this one's strings.
        mainForm::unloadForm();
        m_kit.reset();
        ProgramPaths::setProgramFolder(QString());
        m_folder.reset();
        testkitStringMgr::resetForTests();
    }

    // The scanner on, one read, the scanner off; both text blocks shown.
    void tripUnitScanShowsBothBlocks()
    {
        mainForm *console = consoleOnTab(kTuInfoTab);
        ModalDriver driver(kScanWaitMs);
        runScan(console, driver);

        QCOMPARE(commandIds(device()), (QList<int>{298, 300, 299}));
        // The driver was given nothing to expect, so a box of any kind during the scan would be a
        // failure.
        QVERIFY(driver.messageTexts.isEmpty());
        QVERIFY(console->lblDynBrSysParms->isVisible());
        QVERIFY(console->lblDynPrParms->isVisible());
        // The kit's breaker in words from the strings database: the
        // breaker system in one block, the protection settings in the other.
        const QString system = console->lblDynBrSysParms->text();
        const QString settings = console->lblDynPrParms->text();
        QVERIFY2(system.contains(QStringLiteral("Trip Unit Type:    ZT 5.0 LSIG")), qPrintable(system));
        QVERIFY2(system.contains(QStringLiteral("Serial Number:    TU40872159")), qPrintable(system));
        // The two negative checks prove the split: each block must lack an entry that belongs to
        // the other.
        QVERIFY2(!system.contains(QStringLiteral("Ir:")), qPrintable(system));
        QVERIFY2(settings.contains(QStringLiteral("Ir:    0.9   (1440 A)")), qPrintable(settings));
        QVERIFY2(!settings.contains(QStringLiteral("Serial Number")), qPrintable(settings));
        verifyUsableAgain(console);

        // A second scan starts from a clean record, not from the one the
        // first scan left.
        runScan(console, driver);
        // The device keeps its commands across both scans, so the first three ids are still those
        // of the first scan.
        QCOMPARE(commandIds(device()), (QList<int>{298, 300, 299, 298, 300, 299}));
        // Index 4 is the read of the second scan: 298, 300, 299, 298, then 300. It must carry the
        // registers of a default-constructed breaker.
        QCOMPARE(requestedBreaker(device().commandsReceived().at(4)), registersOf(breaker()));
    }

    void tripUnitScanFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QList<int>>("commands");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("shown");

        const QList<int> start{298};
        // Three reads without a trip unit plus the one that succeeds make four 300 commands,
        // framed by 298 and 299.
        QTest::newRow("no trip unit for 3 reads: the 4th shows it")
            << QStringLiteral("no-trip-unit,times=3") << start + repeated(300, 4) + QList<int>{299} << QString() << true;
        // The upper edge of the retries: 30 misses still leave one read, and the 31st succeeds.
        // Together with the next row this pins the limit at 31 reads.
        QTest::newRow("no trip unit for 30 reads: the 31st shows it")
            << QStringLiteral("no-trip-unit,times=30") << start + repeated(300, 31) + QList<int>{299} << QString() << true;
        // Without a times value the fault does not wear off. The list ends with the last 300, so
        // an added 299 would fail this row.
        QTest::newRow("no trip unit at all: 31 reads, message 327, scanner left on")
            << QStringLiteral("no-trip-unit") << start + repeated(300, 31) << kNotConnected << false;
        QTest::newRow("kit error at the read: stopped, cleared, then the kit's text")
            << QStringLiteral("kit-error=44,cmd=300") << QList<int>{298, 300, 299, 311}
            << kKitErrorPrefix + QStringLiteral("TEST MNGR PARAMETER ERROR") << false;
        // The version in the fault, 2, comes back as the second argument of the text. Neither this
        // row nor the next expects a 299 after the failed read.
        QTest::newRow("wrong data version: the common text with the version")
            << QStringLiteral("wrong-version=2") << QList<int>{298, 300}
            << CommonRoutines::buildErrorMessage(FailureCode::kWrongBreakerDataVersion, 2) << false;
        QTest::newRow("kit does not answer the read: the link's failure text")
            << QStringLiteral("no-reply,cmd=300,step=4") << QList<int>{298, 300}
            << CommonRoutines::buildErrorMessage(FailureCode::kNoReply, 4) << false;
    }

    // Every path ends idle with the tab usable again; a scan that found no
    // data shows no text blocks.
    void tripUnitScanFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QList<int>, commands);
        QFETCH(QString, message);
        QFETCH(bool, shown);
        // The fault has to be in place before the click. It does not carry over to the next row,
        // because init builds a new kit.
        m_kit->addFault(fault);

        mainForm *console = consoleOnTab(kTuInfoTab);
        ModalDriver driver(kScanWaitMs);
        if (!message.isEmpty())
            driver.answerMessageBox(QMessageBox::Ok);
        runScan(console, driver);

        QCOMPARE(commandIds(device()), commands);
        // An empty message in the row stands for no box at all, so it is turned into an empty list
        // and not into a list with one empty text.
        QCOMPARE(driver.messageTexts, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(console->lblDynBrSysParms->isVisible(), shown);
        QCOMPARE(console->lblDynPrParms->isVisible(), shown);
        verifyUsableAgain(console);
    }

    void commandsNeedTheStringsDatabase_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<int>("tab");
        QTest::newRow("Run Manual Secondary Injection Test") << QStringLiteral("cmdManualTest") << kRunTestsTab;
        QTest::newRow("Run Automatic Secondary Injection Test") << QStringLiteral("cmdAutoTest") << kRunTestsTab;
        QTest::newRow("Get Trip Band Data Points") << QStringLiteral("cmdGetTripBand") << kRunTestsTab;
        QTest::newRow("Get Trip Unit Information") << QStringLiteral("cmdGetTuInfo") << kTuInfoTab;
    }

    // With the database incomplete: message 145, no test window, nothing sent.
    void commandsNeedTheStringsDatabase()
    {
        QFETCH(QString, buttonName);
        QFETCH(int, tab);
        QVERIFY(QFile::remove(ProgramPaths::filePath(QStringLiteral("str.db"))));
        // The manager is reset after the file is removed, so that the next instance() has to
        // notice that the database is gone.
        testkitStringMgr::resetForTests();
        QVERIFY(!testkitStringMgr::instance()->isFull());
        mainForm *console = consoleOnTab(tab);
        // The test window is shared by all tests, so its counter is compared with the value before
        // the click and not with zero.
        const int shownBefore = performTestForm::instance()->timesShown();

        ModalDriver driver(kScanWaitMs);
        driver.answerMessageBox(QMessageBox::Ok);
        // The button is found by object name. A name in the data rows that matches no button gives
        // a null pointer here.
        console->findChild<QPushButton *>(buttonName)->click();
        // Long enough for a request sent on the way to reach the kit.
        EventLoopWait::passes();

        QVERIFY(driver.allHandled());
        QCOMPARE(driver.messageTexts, QStringList{kRefreshFirst});
        QCOMPARE(performTestForm::instance()->timesShown(), shownBefore);
        QCOMPARE(device().transcript(), QStringList());
        QVERIFY(console->mainAppTab->tabBar()->isEnabled());
        QCOMPARE(console->myTripUnitInfoScan->breakerScanState, int(TripUnitInfoScan::Idle));
    }

    void runTestsOpensTheTestWindow_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<int>("testMode");
        QTest::addColumn<bool>("quickScan");
        QTest::newRow("manual, quick scan on") << QStringLiteral("cmdManualTest") << 0 << true;
        QTest::newRow("manual, quick scan off") << QStringLiteral("cmdManualTest") << 0 << false;
        QTest::newRow("automatic, quick scan on") << QStringLiteral("cmdAutoTest") << 1 << true;
        QTest::newRow("automatic, quick scan off") << QStringLiteral("cmdAutoTest") << 1 << false;
    }

    // The shared test window, modal, in the button's mode and with the
    // options of the console's File menu; closing it changes no option.
    void runTestsOpensTheTestWindow()
    {
        QFETCH(QString, buttonName);
        QFETCH(int, testMode);
        QFETCH(bool, quickScan);
        mainForm *console = consoleOnTab(kRunTestsTab);
        // Each trigger toggles a menu entry. Quick scan starts ticked, so only the rows that want
        // it off touch it; continuous runs also start allowed, and one trigger turns them off.
        if (!quickScan)
            console->mnuEnabledQuickBreakerScan->trigger();
        console->mnuAllowContinuousRunTests->trigger();

        // The mode, modal and continuous-run defaults are the opposite of what is expected, so
        // they cannot pass if the window was never seen. It is declared before the driver, whose
        // handler refers to it.
        struct Seen
        {
            int testMode = -1;
            bool modal = false;
            bool quickScan = false;
            bool continuousRuns = true;
        } seen;
        ModalDriver driver(kScanWaitMs);
        // The handler is registered before the click because a modal window holds the click until
        // it is closed. The options are read before unloadWindow, while the window is still
        // loaded.
        driver.expect(QStringLiteral("the test window"), [&seen](QWidget *w) {
            auto *window = qobject_cast<performTestForm *>(w);
            if (!window)
                return false;
            seen = {window->testMode(), window->isModal(), window->doQuickBreakerScan(), window->allowContinuousRunTests()};
            window->unloadWindow();
            return true;
        });
        console->findChild<QPushButton *>(buttonName)->click();

        QVERIFY2(driver.allHandled(), qPrintable(driver.log.join(QLatin1Char('\n'))));
        QCOMPARE(seen.testMode, testMode);
        QVERIFY(seen.modal);
        QCOMPARE(seen.quickScan, quickScan);
        QVERIFY(!seen.continuousRuns);
        QVERIFY(!performTestForm::instance()->isLoaded());
        QVERIFY(!performTestForm::instance()->allowContinuousRunTests());
        // A Qt parent deletes its children, so a parent left behind would take the shared window
        // along with the console.
        QCOMPARE(performTestForm::instance()->parentWidget(), nullptr);
    }

    // The trip band of the breaker the test window holds, to its end; it
    // leaves continuous runs allowed though the menu entry stays unticked.
    void tripBandRunFromTheConsole()
    {
        TkStoredTestFileData file;
        file.theBreaker().setInVal(1600.0f);
        performTestForm::instance()->setTestedBreakerInfo(&file);
        mainForm *console = consoleOnTab(kRunTestsTab);
        console->mnuAllowContinuousRunTests->trigger();
        QVERIFY(!performTestForm::instance()->allowContinuousRunTests());

        ModalDriver guard(kScanWaitMs); // closes a box that would wait for ever
        console->cmdGetTripBand->click();
        // The window was given the address of a local object. It is taken back before the checks
        // below, since a failing check returns at once and ends that object's life.
        performTestForm::instance()->setTestedBreakerInfo(nullptr);

        QVERIFY(!guard.timedOut());
        QVERIFY2(guard.log.isEmpty(), qPrintable(guard.log.join(QLatin1Char('\n'))));
        // No wait is needed before this: the run takes place inside the click, and all 29 commands
        // have been received when it returns.
        QCOMPARE(commandIds(device()), repeated(kTripBandCommand, kTripBandAcquisitions));
        const QByteArray log = LogLines::fileContents(tripBandLogger::instance()->fileSpec());
        // The data lines start after the first run of three line ends, which is 6 bytes long.
        // Counting line ends from there must give 29 * 5 = 145.
        QCOMPARE(log.mid(log.indexOf("\r\n\r\n\r\n") + 6).count("\r\n"), kTripBandAcquisitions * kTripBandPoints);
        QVERIFY(!performTestForm::instance()->isLoaded());
        QVERIFY(performTestForm::instance()->allowContinuousRunTests());
        QVERIFY(!console->mnuAllowContinuousRunTests->isChecked());
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(TestConsoleTestCommands)
#include "tst_consoletestcommands.moc"
