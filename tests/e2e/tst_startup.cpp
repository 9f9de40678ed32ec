// The built program at start-up as a user meets it: its own X server, the
// simulated kit as a separate process on a fresh pty, keys pressed through
// the X server. The program must get through the road and end by itself.
#include "bus/ModbusRegisterControl.h"
#include "bus/motorolaConvert.h"
#include "records/Logger.h"
#include "records/breaker.h"
#include "records/tripBandLogger.h"
#include "simkit/SimKitScenario.h"
#include "simkit/SimKitTestCommands.h"
#include "support/EventLoopWait.h"
#include "support/SerialPortUse.h"
#include "support/SimKitProcess.h"
#include "support/StringsDbFile.h"
#include "support/TrevondProcess.h"
#include "support/XSession.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

const QString kStatusTitle = QStringLiteral("VRNL Report Generator");
const QString kSelectionTitle = QStringLiteral("Select Files From Varnel:");
const QString kMessageTitle = QStringLiteral("trevond");

// Program start to its first window, with room for a slow machine.
constexpr int kWindowMs = 20000;
// A window closing after its key.
constexpr int kCloseMs = 5000;
// Seven unanswered semaphore reads of 500 ms each, with the retry delays
// between them, come to about 4 s.
constexpr int kNoReplyFloorMs = 7 * 500;
constexpr int kNoReplyBoxMs = 20000;
// The strings refill and the fetch on an unpaced kit take a few seconds.
constexpr int kRoadMs = 60000;
constexpr int kReportLines = 44;
// The trip band of the chosen file: 29 acquisitions of 5 points from Ie k =
// 1 to 29 in steps of 0.2, overload.
constexpr int kAcquisitions = 29;
constexpr int kPoints = 5;
constexpr int kOverload = 0xE000;

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestStartupEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<XSession> x;
    std::unique_ptr<SimKitProcess> kit;
    std::unique_ptr<TrevondProcess> app;
    std::optional<SimKitScenario> scenario;
    // Why the last helper gave up.
    QString why;
    // When the last window answered appeared, in ms since program start.
    qint64 lastWindowAtMs = -1;

    QString seen()
    {
        return why + QStringLiteral("\n  windows seen: ") + (x ? x->history().join(QStringLiteral(" -> ")) : QString())
               + QStringLiteral("\n  ") + (kit ? kit->tail() : QString())
               + QStringLiteral("\n  program output: ") + (app ? app->output() : QString());
    }

    QString tabFile() const { return app->filePath(QStringLiteral("TabFile.txt")); }
    QString stringsDb() const { return app->filePath(QStringLiteral("str.db")); }

    bool startRoad(const SimKitProcess::Options &options)
    {
        kit = std::make_unique<SimKitProcess>();
        if (!kit->start(options, &why))
            return false;
        QProcessEnvironment environment = x->environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("TREVOND_COM1"), kit->slavePath());
        app->start(environment);
        return true;
    }

    // Waits for the window, presses the keys in it and waits until it is gone.
    bool answer(const QString &title, const QStringList &keys, int timeoutMs)
    {
        const std::optional<QString> id = x->waitForWindow(title, timeoutMs);
        if (!id) {
            why = QStringLiteral("no window \"%1\" within %2 ms").arg(title).arg(timeoutMs);
            return false;
        }
        lastWindowAtMs = app->msSinceStart();
        if (!x->pressKeys(*id, keys, &why))
            return false;
        if (!x->waitUntilGone({*id, title}, kCloseMs)) {
            why = QStringLiteral("\"%1\" still open after %2").arg(title, keys.join(QLatin1Char('+')));
            return false;
        }
        return true;
    }

    // The list opens with nothing selected, and on getting the focus Qt makes
    // the first entry current without selecting it, so Home alone would
    // select nothing there: Home (should no entry be current), space to
    // select, Return to confirm.
    bool pickFirstFile()
    {
        return answer(kSelectionTitle, {QStringLiteral("Home"), QStringLiteral("space"), QStringLiteral("Return")},
                      kWindowMs);
    }

    // Watches the screen until the program ends by itself; a message box
    // showing up meanwhile is a failure at once (it would wait forever).
    bool watchUntilEnd(int timeoutMs)
    {
        bool messageBox = false;
        EventLoopWait::until(
            [&] {
                const QList<XSession::Window> windows = x->visibleWindows();
                messageBox = std::any_of(windows.begin(), windows.end(),
                                         [](const XSession::Window &w) { return w.name == kMessageTitle; });
                return messageBox || !app->isRunning();
            },
            timeoutMs, 100);
        if (messageBox)
            why = QStringLiteral("an unexpected message box");
        else if (app->isRunning())
            why = QStringLiteral("the program was still running after %1 ms").arg(timeoutMs);
        return !app->isRunning();
    }

    // The name the selection lists first: the stored file in the lowest slot.
    const SimKitScenario::TestFile &firstFile() const
    {
        const auto &files = scenario->testFiles;
        return *std::min_element(files.begin(), files.end(),
                                 [](const auto &a, const auto &b) { return a.index < b.index; });
    }

    QString firstFileName() const { return firstFile().name.left(20); }

    // The strings database as the program must store the scenario's sets.
    QByteArray expectedStringsDb() const
    {
        std::array<QStringList, 9> texts;
        QList<qint32> errorIds;
        for (int set = 1; set <= SimKitScenario::kStringSetCount; ++set) {
            for (const SimKitScenario::StringItem &item : scenario->stringSet(set)) {
                texts[set - 1] << item.text;
                if (set == SimKitScenario::kErrorTextSet)
                    errorIds << item.id;
            }
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("str.db"));
        return StringsDbFile::write(path, texts, errorIds) ? readFile(path) : QByteArray();
    }

    void verifyEndedByItself()
    {
        QVERIFY2(app->endedNormally(), qPrintable(seen()));
        QCOMPARE(app->exitCode(), 0);
        // The port was let go: its lock would keep anyone else out.
        QCOMPARE(SerialPortUse::lockFile(kit->slavePath()), QString());
    }

    void verifyReport(const QString &fileName)
    {
        const QByteArray report = readFile(tabFile());
        QCOMPARE(report.count("\r\n"), kReportLines);
        QCOMPARE(report.count('\n'), kReportLines);
        QVERIFY(report.endsWith("\r\n"));
        QCOMPARE(report.left(report.indexOf("\r\n")), QByteArray("VRNL_file\t") + fileName.toLatin1());
    }

    // Header, two empty lines, then one line per point as the kit's curve
    // gives it, every line ended by CR LF.
    void verifyTripBandLog(int groups = kAcquisitions)
    {
        const QByteArray log = readFile(app->filePath(QStringLiteral("tripBand.log")));
        const QByteArray gap(Logger::kRecordColumn - 1, ' ');
        QVERIFY2(log.startsWith(gap + "Logging started at: "), log.left(80).constData());
        const qsizetype headerEnd = log.indexOf("\r\n\r\n\r\n");
        QVERIFY(headerEnd > 0);
        QByteArray expected;
        for (int k = 1; k <= groups; ++k) {
            for (int i = 0; i < kPoints; ++i) {
                const float ie = float(k) + float(i) * 0.2f;
                const auto [tdMin, tdMax] = SimKitTestCommands::tripBandTimes(scenario->options, ie, kOverload);
                expected += gap + tripBandLogger::pointLine(ie, tdMin, tdMax).toLatin1() + "\r\n";
            }
        }
        const QByteArray points = log.mid(headerEnd + 6);
        QCOMPARE(points.count("\r\n"), groups * kPoints);
        QCOMPARE(log.count('\n'), log.count("\r\n"));
        QCOMPARE(points, expected);
        const QList<int> commands = kit->commandIds();
        QCOMPARE(commands.count(309), std::min(groups + 1, kAcquisitions));
        QCOMPARE(commands.last(), 309);
        // After a complete run the last transaction read the last reply.
        if (groups == kAcquisitions)
            QVERIFY2(kit->transcript().last().startsWith(QStringLiteral("read fn3 47730 ")), qPrintable(kit->tail()));

        // Each request: the chosen file's breaker with Ir and Io at 1.0, start
        // current k, increment 0.2, five points, overload.
        const QList<QVector<quint16>> blocks = kit->commandBlocks(309);
        QCOMPARE(blocks.size(), commands.count(309));
        for (int k = 1; k <= blocks.size(); ++k) {
            const QVector<quint16> &b = blocks[k - 1];
            QCOMPARE(b.size(), 53);
            ModbusRegisterControl control;
            control.setRegisterCount(int(b.size()));
            control.setRegisterValues(0, b);
            breaker sent;
            sent.fromTestkit(control, 4);
            QCOMPARE(sent.serialNum(), firstFile().breaker.serialNum);
            QCOMPARE(sent.IrVal(), 1.0f);
            QCOMPARE(sent.IoVal(), 1.0f);
            QCOMPARE(b.value(47), quint16(kOverload));
            QCOMPARE(b.value(48), quint16(kPoints));
            QCOMPARE(motorolaConvert::registersToSingle(b.value(49), b.value(50)), float(k));
            QCOMPARE(motorolaConvert::registersToSingle(b.value(51), b.value(52)), 0.2f);
        }
    }

    // A strings database beside the program, so that no question comes.
    QByteArray writeCompleteStringsDb()
    {
        const QByteArray db = expectedStringsDb();
        QFile file(stringsDb());
        return file.open(QIODevice::WriteOnly) && file.write(db) == db.size() ? db : QByteArray();
    }

private slots:
    void initTestCase()
    {
        const QString missing = XSession::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("not installed: ") + missing));
        QString error;
        scenario = SimKitScenario::fromFile(SimKitProcess::scenarioFile(QStringLiteral("default.json")), &error);
        QVERIFY2(scenario, qPrintable(error));
        QVERIFY(!scenario->testFiles.isEmpty());
    }

    void init()
    {
        why.clear();
        lastWindowAtMs = -1;
        x = std::make_unique<XSession>();
        QString error;
        QVERIFY2(x->start(&error), qPrintable(error));
        app = std::make_unique<TrevondProcess>();
        QVERIFY2(app->install(&error), qPrintable(error));
    }

    void cleanup()
    {
        // The program first: it holds the kit's pty and the X display.
        app.reset();
        kit.reset();
        x.reset();
    }

    void happyPathWritesTheReportAndTheStrings()
    {
        QVERIFY2(startRoad({}), qPrintable(seen()));
        QVERIFY2(pickFirstFile(), qPrintable(seen()));
        // The strings database is missing: the program asks to refill it, OK
        // being the default answer.
        QVERIFY2(answer(kMessageTitle, {QStringLiteral("Return")}, kWindowMs), qPrintable(seen()));
        QVERIFY2(watchUntilEnd(kRoadMs), qPrintable(seen()));
        verifyEndedByItself();
        verifyReport(firstFileName());
        verifyTripBandLog();
        // The trip-band window was up while the kit computed the band.
        QVERIFY2(x->history().join(QLatin1Char('|')).contains(QStringLiteral("Get Trip Band Data Points...")),
                 qPrintable(seen()));
        QVERIFY(kit->commandIds().contains(266));
        QCOMPARE(readFile(stringsDb()), expectedStringsDb());
    }

    void kitThatDoesNotAnswer()
    {
        QVERIFY2(startRoad({.faults = {QStringLiteral("no-reply,step=0")}}), qPrintable(seen()));
        // The failure text, once the link has given up on the semaphore.
        QVERIFY2(answer(kMessageTitle, {QStringLiteral("Return")}, kNoReplyBoxMs), qPrintable(seen()));
        QVERIFY2(lastWindowAtMs >= kNoReplyFloorMs, qPrintable(QStringLiteral("failure shown after %1 ms").arg(lastWindowAtMs)));
        // The status dialog now offers OK, its default button.
        QVERIFY2(answer(kStatusTitle, {QStringLiteral("Return")}, kWindowMs), qPrintable(seen()));
        QVERIFY2(watchUntilEnd(kCloseMs), qPrintable(seen()));
        verifyEndedByItself();
        QVERIFY(!QFile::exists(tabFile()));
        QVERIFY(!QFile::exists(stringsDb()));

        // One first try and six retries of the semaphore read, nothing else.
        const QStringList transcript = kit->transcript();
        QCOMPARE(transcript.size(), 7);
        for (const QString &line : transcript)
            QVERIFY2(line.startsWith(QStringLiteral("read fn3 47715 n=1 step=0 -> no reply")), qPrintable(line));
    }

    void completeStringsDatabaseGoesStraightToTheFetch()
    {
        const QByteArray db = writeCompleteStringsDb();
        QVERIFY(!db.isEmpty());

        QVERIFY2(startRoad({}), qPrintable(seen()));
        QVERIFY2(pickFirstFile(), qPrintable(seen()));
        // No strings question, nothing more to answer.
        QVERIFY2(watchUntilEnd(kRoadMs), qPrintable(seen()));
        verifyEndedByItself();
        verifyReport(firstFileName());
        const QList<int> commands = kit->commandIds();
        QVERIFY2(!commands.contains(266), qPrintable(seen()));
        QCOMPARE(commands.count(295), 1);
        verifyTripBandLog();
        QCOMPARE(readFile(stringsDb()), db);
    }

    // The kit fails the tenth acquisition: one message, the nine groups
    // already logged stay, and the program ends by itself with status 0.
    void kitErrorOnTheTenthAcquisition()
    {
        QVERIFY(!writeCompleteStringsDb().isEmpty());
        QVERIFY2(startRoad({.faults = {QStringLiteral("kit-result=12,cmd=309,from=10")}}), qPrintable(seen()));
        QVERIFY2(pickFirstFile(), qPrintable(seen()));
        QVERIFY2(answer(kMessageTitle, {QStringLiteral("Return")}, kRoadMs), qPrintable(seen()));
        QVERIFY2(watchUntilEnd(kCloseMs), qPrintable(seen()));
        verifyEndedByItself();
        verifyTripBandLog(9);
    }

    // "tripBand.log" cannot be written (a folder has its name): one message
    // when it is switched on and one after each reply, each answered with
    // Return, and all 29 acquisitions are still made.
    void unwritableTripBandLog()
    {
        QVERIFY(QDir(app->folder()).mkdir(QStringLiteral("tripBand.log")));
        QVERIFY(!writeCompleteStringsDb().isEmpty());
        QVERIFY2(startRoad({}), qPrintable(seen()));
        QVERIFY2(pickFirstFile(), qPrintable(seen()));
        for (int i = 0; i < 1 + kAcquisitions; ++i)
            QVERIFY2(answer(kMessageTitle, {QStringLiteral("Return")}, kWindowMs),
                     qPrintable(QStringLiteral("message %1: ").arg(i + 1) + seen()));
        QVERIFY2(watchUntilEnd(kRoadMs), qPrintable(seen()));
        verifyEndedByItself();
        verifyReport(firstFileName());
        QCOMPARE(kit->commandIds().count(309), kAcquisitions);
    }
};

QTEST_GUILESS_MAIN(TestStartupEndToEnd)
#include "tst_startup.moc"
