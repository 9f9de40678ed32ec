// How close the command link comes to its floor, on the real serial stack
// with the real timers against the simulated kit on a pty.
//
// Commands: the start-up road's commands one kind at a time, N of each.
// Road: the whole road (directory, selection, strings refill, fetch, report
// and the 29 trip-band acquisitions into "tripBand.log") against a kit with big string sets, with and without the kit
// holding each reply back for the wire time of a 19200-baud 8E1 line.
//
// The floor is what no implementation of the link can beat: its own fixed
// delays, plus on the paced kit the time the bytes spend on the wire.
//
// Idle: the road left waiting at the selection dialog for a few seconds, with
// the process's CPU time and wake-ups over the wait (both should be ~0).
//
// Usage: bench_road [N] [commands|road|idle ...]   (N commands of each kind,
// default 200; all three parts unless some are named)
#include "app/MdiParent.h"
#include "app/SelectEntriesDialog.h"
#include "app/TripTestDataView.h"
#include "app/menuCmdProcessing.h"
#include "bus/ModbusRegisterControl.h"
#include "bus/SerialRegisterBus.h"
#include "console/mainForm.h"
#include "link/CommandBlockWriter.h"
#include "link/TestFileDirEntry.h"
#include "link/ZentPrCmdCompletion.h"
#include "link/testkitStringMgr.h"
#include "link/zentraPrCmdForm.h"
#include "platform/ProgramPaths.h"
#include "records/tripBandLogger.h"
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitPtyServer.h"
#include "simkit/SimKitScenario.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QModbusRtuSerialClient>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <memory>

namespace {

// One 8E1 character: start, 8 data, parity, stop.
constexpr double kCharacterMs = 11.0 * 1000.0 / 19200.0;
// The link's fixed waits (link/zentraPrCmdForm.cpp): before every step, and
// the result delay before the first result poll.
constexpr double kStepDelayMs = 5.0;
constexpr double kResultDelayMs = 10.0;

// One transaction as the kit's transcript records it.
struct Transaction
{
    int function = 0;
    int count = 0;
    int step = -1;
};

Transaction parseTranscriptLine(const QString &line)
{
    // "read fn3 47715 n=1 step=0 -> ok [0001]"
    static const QRegularExpression shape(QStringLiteral("^\\w+ fn(\\d+) \\d+ n=(\\d+) step=(-|\\d+) "));
    const QRegularExpressionMatch m = shape.match(line);
    Transaction t;
    if (m.hasMatch()) {
        t.function = m.captured(1).toInt();
        t.count = m.captured(2).toInt();
        t.step = m.captured(3) == QLatin1String("-") ? -1 : m.captured(3).toInt();
    }
    return t;
}

// RTU frames: address, function, ..., CRC-16.
int requestBytes(const Transaction &t)
{
    return t.function == 3 ? 8 : 9 + 2 * t.count;
}

int replyBytes(const Transaction &t)
{
    return t.function == 3 ? 5 + 2 * t.count : 8;
}

double wireMs(const Transaction &t)
{
    return (requestBytes(t) + replyBytes(t)) * kCharacterMs;
}

// What the simulated kit holds a reply back: its own character time.
double kitPacingMs(const Transaction &t)
{
    return (requestBytes(t) + replyBytes(t)) * SimKitPtyServer::kCharacterTimeUs / 1000.0;
}

// The fixed wait the link puts before a step: the result delay before the
// first result poll, a step delay before every other step. (No poll repeats
// and no retries here: the kit answers at once and every run must succeed.)
double linkDelayMs(int step)
{
    return step == zentraPrCmdForm::StepGetResult ? kResultDelayMs : kStepDelayMs;
}

struct Floor
{
    double delaysMs = 0;
    double wireMs = 0;
    // Transactions the kit did not answer with success: each one brings a
    // retry delay this floor leaves out, so the figures would not hold.
    int unanswered = 0;
};

Floor floorOf(const QStringList &transcript)
{
    Floor floor;
    for (const QString &line : transcript) {
        const Transaction t = parseTranscriptLine(line);
        floor.delaysMs += linkDelayMs(t.step);
        floor.wireMs += wireMs(t);
        if (!line.contains(QLatin1String(" -> ok")))
            ++floor.unanswered;
    }
    if (floor.unanswered > 0)
        std::printf("  WARNING: %d transactions failed and were retried; the floor leaves their delays out\n",
                    floor.unanswered);
    return floor;
}

// The serial bus with a stopwatch: when each control handed its transaction
// to the bus and when the bus finished it.
class TimedBus : public RegisterBus
{
public:
    explicit TimedBus(const QElapsedTimer &clock) : m_clock(clock) {}

    void execute(const RegisterTransaction &transaction, Completion done) override
    {
        started << ms();
        m_serial.execute(transaction, [this, done](int result, const QVector<quint16> &values) {
            finished << ms();
            done(result, values);
        });
    }

    int sendLeadTimeMs() const override { return m_serial.sendLeadTimeMs(); }

    QVector<double> started;
    QVector<double> finished;

private:
    double ms() const { return m_clock.nsecsElapsed() / 1e6; }
    const QElapsedTimer &m_clock;
    SerialRegisterBus m_serial;
};

// Timestamps along each transaction, from the link's decision to the
// moment it hears the outcome.
struct Timeline
{
    QElapsedTimer clock;
    std::unique_ptr<TimedBus> bus;
    QVector<double> atKit;      // the kit has the whole request
    QVector<double> atLink;     // the link's control reports the outcome
    QVector<int> steps;
    std::vector<QMetaObject::Connection> connections;

    void attach(SimKitDevice &device)
    {
        clock.start();
        bus = std::make_unique<TimedBus>(clock);
        RegisterBus::setCurrent(bus.get());
        connections.push_back(QObject::connect(&device, &SimKitDevice::transactionHandled, [this](const QString &line) {
            atKit << now();
            steps << parseTranscriptLine(line).step;
        }));
        zentraPrCmdForm *link = zentraPrCmdForm::instance();
        for (int step = 0; step < zentraPrCmdForm::StepCount; ++step)
            connections.push_back(QObject::connect(link->control(step), &ModbusRegisterControl::transactionCompleted,
                                                   [this](int) { atLink << now(); }));
    }

    void detach()
    {
        for (const auto &c : connections)
            QObject::disconnect(c);
        connections.clear();
        zentraPrCmdForm::instance()->unload();
        RegisterBus::setCurrent(nullptr);
        bus.reset();
    }

    double now() const { return clock.nsecsElapsed() / 1e6; }

    // Where the time beyond the floor goes, summed over the transactions
    // after the first (the first has no predecessor to measure from).
    struct Breakdown
    {
        int transactions = 0;
        double timerLate = 0; // the link's step timer fires after its delay
        double sendPath = 0;  // bus to kit beyond Qt's frame gap: the port's write, the pty
        double replyPath = 0; // kit to bus beyond the kit's pacing: its reply timer, the pty, Qt's read
        double delivery = 0;  // bus to the link's completion handler
        double kitPacing = 0; // the kit's character time beyond the line's

        double total() const { return timerLate + sendPath + replyPath + delivery + kitPacing; }
    };

    Breakdown breakdown(const QStringList &transcript, bool paced) const
    {
        Breakdown b;
        const int n = int(std::min({atKit.size(), atLink.size(), bus->started.size(), bus->finished.size(),
                                    qsizetype(transcript.size())}));
        for (int i = 1; i < n; ++i) {
            const Transaction t = parseTranscriptLine(transcript[i]);
            const double pacing = paced ? kitPacingMs(t) : 0.0;
            // The link starts its timers early by the frame gap the serial
            // client waits before sending, so the two together make the delay.
            const double lead = bus->sendLeadTimeMs();
            b.timerLate += bus->started[i] - atLink[i - 1] - (linkDelayMs(t.step) - lead);
            b.sendPath += atKit[i] - bus->started[i] - lead;
            b.replyPath += bus->finished[i] - atKit[i] - pacing;
            b.delivery += atLink[i] - bus->finished[i];
            if (paced)
                b.kitPacing += pacing - wireMs(t);
        }
        b.transactions = std::max(0, n - 1);
        return b;
    }
};

void printBreakdown(const Timeline::Breakdown &b, double floorMs, bool paced)
{
    if (b.transactions == 0)
        return;
    std::printf("    beyond the floor, over %d transactions:   mean ms  total ms  %% of floor\n", b.transactions);
    auto row = [&](const char *what, double ms) {
        std::printf("      %-40s %7.3f %9.1f %8.1f%%\n", what, ms / b.transactions, ms, 100.0 * ms / floorMs);
    };
    row("link's step timer fires late", b.timerLate);
    row("bus to kit past Qt's frame gap (write, pty)", b.sendPath);
    row(paced ? "kit to bus past pacing (kit timer, pty)" : "kit to bus (pty, Qt's read)", b.replyPath);
    row("bus to link's completion handler", b.delivery);
    if (paced)
        row("kit's pacing beyond the wire time", b.kitPacing);
    row("all of it", b.total());
}

// The simulated kit on a fresh pty as COM 1.
struct Kit
{
    SimKitDevice device;
    SimKitPtyServer server{device};

    explicit Kit(SimKitScenario scenario, bool paced) : device(std::move(scenario))
    {
        server.setPacing(paced);
        QString error;
        if (!server.start(QString(), &error))
            qFatal("cannot start the simulated kit: %s", qPrintable(error));
        qputenv("TREVOND_COM1", server.slavePath().toLocal8Bit());
    }
    ~Kit() { server.stop(); }
};

// The link's completion, handed on to whatever runs next.
class Completion : public ZentPrCmdCompletion
{
public:
    std::function<void()> completed;
    std::function<void(int, int)> failed;

    void handleCompletedOK() override { completed(); }
    void handleFailedToComplete(int errorCode, int state) override { failed(errorCode, state); }
};

struct CommandKind
{
    const char *label;
    std::initializer_list<int> block; // id, then the arguments
};

// n commands of one kind, each sent when the previous completed;
// the mean time per command.
double timeCommands(const CommandKind &kind, int n)
{
    Completion completion;
    zentraPrCmdForm *link = zentraPrCmdForm::instance();
    auto send = [&] {
        link->cmdCompleteHandler = &completion;
        auto arg = kind.block.begin();
        CommandBlockWriter block(*link->protectedCmdAS(), *arg);
        for (++arg; arg != kind.block.end(); ++arg)
            block.put(*arg);
        block.finish();
        link->sendCmd(true);
    };

    QEventLoop loop;
    int done = 0;
    completion.completed = [&] {
        if (++done == n)
            loop.quit();
        else
            send();
    };
    completion.failed = [&](int code, int state) {
        qFatal("%s failed: %d (%d) after %d commands", kind.label, code, state, done);
    };
    QElapsedTimer clock;
    clock.start();
    send();
    loop.exec();
    link->cmdCompleteHandler = nullptr;
    return clock.nsecsElapsed() / 1e6 / n;
}

void benchCommands(int n)
{
    std::printf("Commands: %d of each kind, each with the semaphore, kit on a pty (unpaced)\n", n);
    std::printf("  %-22s %12s %14s %7s %13s %16s %14s\n", "command", "measured ms", "fixed delays", "ratio",
                "transactions", "beyond/transact", "of it bus->kit");
    const CommandKind kinds[] = {
        {"294 directory", {294}},
        {"293 file name", {293, 0}},
        {"266 string set count", {266, 1, -1}},
        {"266 string item", {266, 1, 0}},
        {"295 fetch test file", {295, 0}},
    };
    for (const CommandKind &kind : kinds) {
        Kit kit(SimKitScenario::builtInDefault(), false);
        Timeline timeline;
        timeline.attach(kit.device);
        const double measured = timeCommands(kind, n);
        const QStringList transcript = kit.device.transcript();
        const double delays = floorOf(transcript).delaysMs / n;
        const Timeline::Breakdown b = timeline.breakdown(transcript, false);
        std::printf("  %-22s %12.2f %14.2f %7.3f %13.1f %13.3f ms %11.3f ms\n", kind.label, measured, delays,
                    measured / delays, double(transcript.size()) / n, b.total() / b.transactions,
                    b.sendPath / b.transactions);
        timeline.detach();
    }
}

// The whole road once; false if it did not reach the report.
bool runRoad(bool paced)
{
    QTemporaryDir folder;
    ProgramPaths::setProgramFolder(folder.path());
    tripBandLogger::instance()->setFileSpec(ProgramPaths::filePath(QStringLiteral("tripBand.log")));
    testkitStringMgr::resetForTests();
    testFileDirectory().fill(TestFileDirEntry{});

    QString error;
    auto scenario = SimKitScenario::fromFile(QStringLiteral(TREVOND_SOURCE_DIR "/simkit/scenarios/big-strings.json"),
                                             &error);
    if (!scenario)
        qFatal("%s", qPrintable(error));
    const QString fileName = scenario->testFiles.value(0).name;
    Kit kit(std::move(*scenario), paced);
    Timeline timeline;
    timeline.attach(kit.device);

    ModalDriver driver(300000);
    driver.selectFiles({fileName});
    driver.answerMessageBox(QMessageBox::Ok);
    QElapsedTimer clock;
    clock.start();
    menuCmdProcessing::openTestFileFromTestkit();
    const double measured = clock.nsecsElapsed() / 1e6;
    const double endMs = timeline.now();

    // The report, then a header and 145 point lines in the trip-band log.
    QFile log(ProgramPaths::filePath(QStringLiteral("tripBand.log")));
    const int logLines = log.open(QIODevice::ReadOnly) ? int(log.readAll().count("\r\n")) : 0;
    const bool reported = QFile::exists(ProgramPaths::filePath(QStringLiteral("TabFile.txt"))) && logLines == 3 + 145;
    const QStringList transcript = kit.device.transcript();
    const Floor floor = floorOf(transcript);
    const double floorMs = floor.delaysMs + (paced ? floor.wireMs : 0.0);
    std::printf("  %-8s total %9.1f ms  transactions %5lld  commands %4lld  floor %9.1f ms "
                "(delays %.1f%s)  ratio %.3f%s\n",
                paced ? "paced" : "unpaced", measured, qlonglong(transcript.size()),
                qlonglong(kit.device.commandsReceived().size()), floorMs, floor.delaysMs,
                paced ? qPrintable(QStringLiteral(" + wire %1").arg(floor.wireMs, 0, 'f', 1)) : "",
                measured / floorMs, reported ? "" : "  NO REPORT OR TRIP BAND");
    printBreakdown(timeline.breakdown(transcript, paced), floorMs, paced);

    // The trip band alone: from the semaphore read before the first 309
    // block to the end of the road.
    const qsizetype firstBlock = transcript.indexOf(QRegularExpression(QStringLiteral("^write fn16 47720 .*\\[0135 .*")));
    const qsizetype first = firstBlock - 2;
    if (firstBlock >= 2 && first < timeline.bus->started.size()) {
        const QStringList band = transcript.mid(first);
        const Floor bandFloor = floorOf(band);
        const double bandFloorMs = bandFloor.delaysMs + (paced ? bandFloor.wireMs : 0.0);
        const double bandMs = endMs - timeline.bus->started[first] + kStepDelayMs;
        std::printf("    of it the trip band: %8.1f ms  transactions %5lld  floor %8.1f ms  ratio %.3f\n", bandMs,
                    qlonglong(band.size()), bandFloorMs, bandMs / bandFloorMs);
    }
    // Start-up unloads the console the test window loaded hidden; so does
    // each road here, so that both roads start alike.
    mainForm::unloadForm();
    timeline.detach();

    for (int i = 0; i < MdiParent::kViewSlots; ++i)
        if (TripTestDataView *view = MdiParent::existingTestDataView(i))
            view->Tag.clear();
    ProgramPaths::setProgramFolder(QString());
    return reported && driver.allHandled() && !driver.timedOut();
}

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

double peakResidentMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

bool benchRoad()
{
    std::printf("\nRoad: the whole road to \"TabFile.txt\" and \"tripBand.log\", big string sets, kit on a pty\n");
    const double before = residentMb();
    bool ok = runRoad(false);
    ok = runRoad(true) && ok;
    if (!ok)
        std::printf("  a road did not reach the report and the end of the trip band\n");
    // The kernel brings its high-water mark up to date in batches: it can
    // lag the current figure by a little.
    const double after = residentMb();
    std::printf("  resident memory: %.1f MB before the roads, %.1f MB after, peak of the process %.1f MB\n", before,
                after, std::max(after, peakResidentMb()));
    return ok;
}

// CPU time of the whole process (the kit included) and its voluntary
// context switches, i.e. how often it woke up.
struct ProcessUsage
{
    double cpuMs = 0;
    long wakeups = 0;

    static ProcessUsage now()
    {
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return {cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6, usage.ru_nvcsw};
    }
};

// Sees the selection dialog come up without polling for it: a poll would
// be the very CPU time this measures.
class ShowWatcher : public QObject
{
public:
    std::function<void(SelectEntriesDialog *)> shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<SelectEntriesDialog *>(watched))
                if (shown)
                    std::exchange(shown, nullptr)(dialog);
        return false;
    }
};

bool benchIdle()
{
    constexpr int kSettleMs = 500;
    constexpr int kWaitMs = 3000;
    std::printf("\nIdle: the road waiting %d ms at the selection dialog (after %d ms to settle)\n", kWaitMs,
                kSettleMs);
    QTemporaryDir folder;
    ProgramPaths::setProgramFolder(folder.path());
    testkitStringMgr::resetForTests();
    testFileDirectory().fill(TestFileDirEntry{});
    Kit kit(SimKitScenario::builtInDefault(), false);
    Timeline timeline;
    timeline.attach(kit.device);

    std::unique_ptr<ModalDriver> driver;
    ProcessUsage start;
    double wallStart = 0;
    QElapsedTimer wall;
    wall.start();
    ShowWatcher watcher;
    watcher.shown = [&](SelectEntriesDialog *dialog) {
        QTimer::singleShot(kSettleMs, Qt::PreciseTimer, dialog, [&, dialog] {
            start = ProcessUsage::now();
            wallStart = wall.nsecsElapsed() / 1e6;
            QTimer::singleShot(kWaitMs, Qt::PreciseTimer, dialog, [&, dialog] {
                const ProcessUsage end = ProcessUsage::now();
                const double waited = wall.nsecsElapsed() / 1e6 - wallStart;
                // Less the one wake-up that ends the wait: this timer's.
                std::printf("  CPU %.2f ms over %.0f ms (%.3f%%), %ld wake-ups\n", end.cpuMs - start.cpuMs,
                            waited, 100.0 * (end.cpuMs - start.cpuMs) / waited, end.wakeups - start.wakeups - 1);
                // The road ends by the cancel's message box.
                driver = std::make_unique<ModalDriver>(60000);
                driver->answerMessageBox(QMessageBox::Ok);
                dialog->CancelButton->click();
            });
        });
    };
    qApp->installEventFilter(&watcher);
    menuCmdProcessing::openTestFileFromTestkit();
    qApp->removeEventFilter(&watcher);
    const bool waited = driver && driver->allHandled();
    if (!waited)
        std::printf("  the road did not wait at the selection dialog\n");
    timeline.detach();
    ProgramPaths::setProgramFolder(QString());
    return waited;
}

} // namespace

int main(int argc, char **argv)
{
    // A part that dies still leaves the figures of those before it in a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program's start-up does before anything can show the test window.
    mainForm::registerWithTestWindow();
    const int n = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 200;
    const QStringList known = {QStringLiteral("commands"), QStringLiteral("road"), QStringLiteral("idle")};
    QStringList parts = QApplication::arguments().mid(2);
    if (parts.isEmpty())
        parts = known;
    for (const QString &part : parts)
        if (!known.contains(part)) {
            std::fprintf(stderr, "unknown part \"%s\"; usage: bench_road [N] [commands|road|idle ...]\n",
                         qPrintable(part));
            return 2;
        }
    bool ok = true;
    if (parts.contains(QLatin1String("commands")))
        benchCommands(n);
    if (parts.contains(QLatin1String("road")))
        ok = benchRoad() && ok;
    if (parts.contains(QLatin1String("idle")))
        ok = benchIdle() && ok;
    return ok ? 0 : 1;
}
