// The start-up road to its end, in-process against the in-memory kit: after
// the report the test window acquires the trip band of the file's breaker
// into "tripBand.log", closes itself and leaves the console loaded hidden.
#include "app/AppStartup.h"
#include "app/MdiParent.h"
#include "app/TripTestDataView.h"
#include "app/menuCmdProcessing.h"
#include "bus/ModbusRegisterControl.h"
#include "bus/motorolaConvert.h"
#include "console/mainForm.h"
#include "link/TestExecutionMgr.h"
#include "link/TestFileDirEntry.h"
#include "link/genModbusReadWriteForm.h"
#include "link/testkitStringMgr.h"
#include "link/zentraPrCmdForm.h"
#include "platform/ProgramPaths.h"
#include "records/Logger.h"
#include "records/breaker.h"
#include "records/tripBandLogger.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitTestCommands.h"
#include "support/KitConnection.h"
#include "support/LogLines.h"
#include "support/ModalDriver.h"
#include "testing/performTestForm.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

namespace {

constexpr int kAcquisitions = 29;
constexpr int kPoints = 5;
constexpr int kOverload = 0xE000;
// Registers of a 309 block after the breaker.
constexpr int kFaultStyleAt = 47;
constexpr int kPointsAt = 48;
constexpr int kStartAt = 49;
constexpr int kIncrementAt = 51;
const QString kFile = QStringLiteral("Feeder 3 LSIG");

float blockFloat(const QVector<quint16> &block, int at)
{
    return motorolaConvert::registersToSingle(block.value(at), block.value(at + 1));
}

breaker blockBreaker(const QVector<quint16> &block)
{
    ModbusRegisterControl control;
    control.setRegisterCount(int(block.size()));
    control.setRegisterValues(0, block);
    breaker b;
    b.fromTestkit(control, 4);
    return b;
}

} // namespace

class TestTripBandRoad : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir *folder = nullptr;
    KitConnection *kit = nullptr;

    QString logPath() const { return ProgramPaths::filePath(QStringLiteral("tripBand.log")); }

    QVector<QVector<quint16>> tripBandBlocks() const
    {
        QVector<QVector<quint16>> blocks;
        for (const QVector<quint16> &b : kit->device().commandsReceived())
            if (b.value(0) == 309)
                blocks << b;
        return blocks;
    }

    // The log lines of the first `groups` acquisitions as the kit served
    // them: its curve at each Ie it was asked for.
    QByteArray expectedPointLines(int groups) const
    {
        const QString gap(Logger::kRecordColumn - 1, QLatin1Char(' '));
        QByteArray lines;
        const QVector<QVector<quint16>> blocks = tripBandBlocks();
        for (int g = 0; g < groups; ++g) {
            const float start = blockFloat(blocks[g], kStartAt);
            const float step = blockFloat(blocks[g], kIncrementAt);
            for (int i = 0; i < kPoints; ++i) {
                const float ie = start + float(i) * step;
                const auto [tdMin, tdMax] = SimKitTestCommands::tripBandTimes(kit->device().scenario().options, ie, kOverload);
                lines += (gap + tripBandLogger::pointLine(ie, tdMin, tdMax)).toLatin1() + "\r\n";
            }
        }
        return lines;
    }

    // Runs the road: pick the file, agree to the strings refill, then
    // whatever the row adds.
    void runRoad(ModalDriver &driver)
    {
        menuCmdProcessing::openTestFileFromTestkit();
        QVERIFY2(!driver.timedOut(), qPrintable(QStringLiteral("timed out; still expected: ") + driver.pending()));
        QVERIFY2(driver.allHandled(), qPrintable(QStringLiteral("never seen: ") + driver.pending()));
        QVERIFY(!performTestForm::instance()->isLoaded());
    }

    void verifyLog(int groups)
    {
        const QByteArray log = LogLines::fileContents(logPath());
        const qsizetype headerEnd = log.indexOf("\r\n\r\n\r\n");
        QVERIFY2(log.startsWith(QByteArray(Logger::kRecordColumn - 1, ' ') + "Logging started at: "), log.left(80));
        QVERIFY(headerEnd > 0);
        const QByteArray points = log.mid(headerEnd + 6);
        QCOMPARE(points.count("\r\n"), groups * kPoints);
        QCOMPARE(points.count('\n'), groups * kPoints);
        QCOMPARE(points, expectedPointLines(groups));
    }

private slots:
    void init()
    {
        folder = new QTemporaryDir;
        ProgramPaths::setProgramFolder(folder->path());
        tripBandLogger::instance()->setFileSpec(logPath());
        testkitStringMgr::resetForTests();
        testFileDirectory().fill(TestFileDirEntry{});
        kit = new KitConnection(KitConnection::InMemory);
        QVERIFY(kit->start());
    }

    void cleanup()
    {
        delete kit;
        kit = nullptr;
        mainForm::unloadForm();
        for (int i = 0; i < MdiParent::kViewSlots; ++i)
            if (TripTestDataView *view = MdiParent::existingTestDataView(i))
                view->Tag.clear();
        ProgramPaths::setProgramFolder(QString());
        delete folder;
    }

    void wholeRoad()
    {
        // What the user sees while the acquisition runs.
        QString caption;
        QString label;
        bool modal = false;
        QObject context;
        connect(TestExecutionMgr::instance(), &TestExecutionMgr::tripBandDataAcquired, &context, [&] {
            performTestForm *w = performTestForm::instance();
            if (!caption.isEmpty())
                return;
            caption = w->windowTitle();
            label = w->lblPleaseWait->isVisible() ? w->lblPleaseWait->text() : QString();
            modal = QApplication::activeModalWidget() == w;
        });
        ModalDriver driver(20000);
        driver.selectFiles({kFile});
        driver.answerMessageBox(QMessageBox::Ok, QStringLiteral("prerequisite"));
        runRoad(driver);
        QCOMPARE(driver.messageTexts.size(), 1);

        // 29 requests of 5 points from Ie 1 to 29 in steps of 0.2, overload,
        // for the file's breaker with Ir and Io at 1.0.
        const QVector<QVector<quint16>> blocks = tripBandBlocks();
        QCOMPARE(blocks.size(), kAcquisitions);
        for (int k = 1; k <= kAcquisitions; ++k) {
            const QVector<quint16> &b = blocks[k - 1];
            QCOMPARE(b.size(), 53);
            QCOMPARE(b.value(1), quint16(52));
            QCOMPARE(b.value(kFaultStyleAt), quint16(kOverload));
            QCOMPARE(b.value(kPointsAt), quint16(kPoints));
            QCOMPARE(blockFloat(b, kStartAt), float(k));
            QCOMPARE(blockFloat(b, kIncrementAt), 0.2f);
            const breaker sent = blockBreaker(b);
            QCOMPARE(sent.serialNum(), QStringLiteral("TU40872159"));
            QCOMPARE(sent.IrVal(), 1.0f);
            QCOMPARE(sent.IoVal(), 1.0f);
            QCOMPARE(sent.InVal(), 1600.0f);
        }
        verifyLog(kAcquisitions);
        QVERIFY(!tripBandLogger::instance()->isEnabled());

        // The last transaction read the last reply; nothing follows it.
        const QStringList transcript = kit->device().transcript();
        QVERIFY2(transcript.last().startsWith(QStringLiteral("read fn3 47730 ")), qPrintable(transcript.last()));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(kit->device().transcript().size(), transcript.size());

        // The console was loaded hidden on the way and set the window's options.
        QVERIFY(mainForm::loaded());
        QVERIFY(!mainForm::loaded()->isVisible());
        QVERIFY(performTestForm::instance()->doQuickBreakerScan());
        QVERIFY(performTestForm::instance()->allowContinuousRunTests());
        QCOMPARE(caption, QStringLiteral("Get Trip Band Data Points..."));
        QCOMPARE(label, QStringLiteral("Please Wait... (Getting Test and Trip Curve Data)"));
        QVERIFY(modal);
    }

    // The program's start runs the road to its end and then unloads the
    // console (which the test window loaded) and the main window, taking
    // the link windows with them.
    void startUpEndsWithNothingLoaded()
    {
        ModalDriver driver(20000);
        driver.selectFiles({kFile});
        driver.answerMessageBox(QMessageBox::Ok, QStringLiteral("prerequisite"));
        AppStartup::Main();
        QVERIFY2(driver.allHandled(), qPrintable(driver.pending()));
        QCOMPARE(tripBandBlocks().size(), kAcquisitions);
        QCOMPARE(mainForm::loaded(), nullptr);
        QCOMPARE(MdiParent::loaded(), nullptr);
        QVERIFY(!zentraPrCmdForm::instance()->isLoaded());
        QVERIFY(!genModbusReadWriteForm::instance()->isLoaded());
        QVERIFY(!performTestForm::instance()->isVisible());
    }

    void kitFailureOnTheTenthAcquisition_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("kit result code: the link's failure text")
            << "kit-result=12,cmd=309,from=10" << "Failure from Varnel while processing protected command\r\n\r\n(12:309)";
        QTest::newRow("too few points: the kit's text for the count")
            << "short-points,cmd=309,from=10"
            << "The following error occurred\t\r\nat the Varnel:\t\r\n\t\r\nUnknown Error";
        QTest::newRow("no reply to the result poll")
            << "no-reply,cmd=309,step=4,from=10"
            << "Could not locate Varnel.\r\nCheck cabling.\r\n\r\n(Command state: Getting Result of command)";
    }

    // The first failure shows one message and ends the road; the nine
    // groups already acquired stay in the log.
    void kitFailureOnTheTenthAcquisition()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        kit->addFault(fault);
        ModalDriver driver(20000);
        driver.selectFiles({kFile});
        driver.answerMessageBox(QMessageBox::Ok, QStringLiteral("prerequisite"));
        driver.answerMessageBox(QMessageBox::Ok);
        runRoad(driver);
        QCOMPARE(driver.messageTexts.mid(1), QStringList{message});
        QCOMPARE(tripBandBlocks().size(), 10);
        verifyLog(9);
    }

    // A log that cannot be written: message 334 with its path when it is
    // switched on and after every reply, and all 29 requests still go out.
    void unwritableLogKeepsAcquiring()
    {
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("tripBand.log")));
        const QString expected = MessageTable::text(MsgId::kErrorOccurredWhileAttemptingAccess) + QLatin1Char(' ') + logPath();
        ModalDriver driver(20000);
        driver.selectFiles({kFile});
        driver.answerMessageBox(QMessageBox::Ok, QStringLiteral("prerequisite"));
        for (int i = 0; i < 1 + kAcquisitions; ++i)
            driver.answerMessageBox(QMessageBox::Ok, QStringLiteral("tripBand.log"));
        runRoad(driver);
        QCOMPARE(driver.messageTexts.mid(1), QStringList(1 + kAcquisitions, expected));
        QCOMPARE(tripBandBlocks().size(), kAcquisitions);
        QVERIFY(QFileInfo(ProgramPaths::filePath(QStringLiteral("TabFile.txt"))).size() > 0);
    }
};

QTEST_MAIN(TestTripBandRoad)
#include "tst_tripbandroad.moc"
