// trevond-simkit: the simulated kit on a pseudo-terminal. Prints the slave
// device path (one line) and serves until SIGTERM or SIGINT.
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitFault.h"
#include "simkit/SimKitPtyServer.h"
#include "simkit/SimKitScenario.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Global because a signal handler is passed no context of its own. The handler writes to end 1 and
// the event loop watches end 0; both stay -1 until main creates the pair.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls are not allowed but write() is. The byte's value is
// irrelevant, as its arrival alone wakes the loop.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// Returns the exit status instead of calling exit(), so that main's local objects are still
// destroyed. Errors go to stderr, which leaves stdout to the slave path.
int fail(const QString &why)
{
    std::fprintf(stderr, "trevond-simkit: %s\n", qPrintable(why));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trevond-simkit"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated test kit: a Modbus RTU server on a pseudo-terminal."));
    parser.addHelpOption();
    const QCommandLineOption scenarioOption(QStringLiteral("scenario"),
                                            QStringLiteral("Scenario JSON file (default: the built-in one)."),
                                            QStringLiteral("FILE"));
    const QCommandLineOption linkOption(QStringLiteral("link"), QStringLiteral("Symlink to the pty slave at PATH."),
                                        QStringLiteral("PATH"));
    const QCommandLineOption transcriptOption(QStringLiteral("transcript"),
                                              QStringLiteral("Append one line per transaction to FILE."),
                                              QStringLiteral("FILE"));
    // 8E1 takes 11 bits per character (start, eight data, parity, stop), so 19200 baud carries
    // about 1745 characters a second, 0.57 ms each.
    const QCommandLineOption paceOption(QStringLiteral("pace"),
                                        QStringLiteral("Answer at the speed of a 19200-baud 8E1 line."));
    const QCommandLineOption pollsOption(QStringLiteral("not-done-polls"),
                                         QStringLiteral("Result polls that read not done before done."),
                                         QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption faultOption(
        QStringLiteral("fault"),
        QStringLiteral("Inject a fault: KIND[=VALUE][,cmd=ID][,step=N][,from=N][,times=N][,band=CODE], KIND "
                       "one of no-reply, exception, kit-result, wrong-version, short-points, kit-error, "
                       "no-trip-unit, refuse-start (simkit/scenarios/README.md). Repeatable."),
        QStringLiteral("FAULT"));
    parser.addOptions({scenarioOption, linkOption, transcriptOption, paceOption, pollsOption, faultOption});
    // Prints the help or an unknown-option error and exits by itself, so the code below sees only
    // known options.
    parser.process(app);

    QString error;
    std::optional<SimKitScenario> scenario = parser.isSet(scenarioOption)
                                                 ? SimKitScenario::fromFile(parser.value(scenarioOption), &error)
                                                 : SimKitScenario::builtInDefault();
    if (!scenario)
        return fail(error);

    SimKitDevice device(std::move(*scenario));
    bool pollsOk = false;
    // Both checks are needed: "abc" converts to 0 and shows up only in pollsOk, while "-1"
    // converts cleanly and is caught by its sign.
    device.setNotDonePolls(parser.value(pollsOption).toInt(&pollsOk));
    if (!pollsOk || device.notDonePolls() < 0)
        return fail(QStringLiteral("--not-done-polls needs a number of 0 or more"));
    for (const QString &faultText : parser.values(faultOption)) {
        const auto fault = SimKitFault::parse(faultText, &error);
        if (!fault)
            return fail(error);
        device.addFault(*fault);
    }
    device.setTranscriptFile(parser.value(transcriptOption));

    // Declared after the device it serves, and therefore destroyed before it.
    SimKitPtyServer server(device);
    server.setPacing(parser.isSet(paceOption));
    if (!server.start(parser.value(linkOption), &error))
        return fail(error);

    // Signals end the event loop through a pipe, so the pty is closed and the
    // link removed by the ordinary destructors.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return fail(QStringLiteral("socketpair failed"));
    // The pair must exist before the notifier and the handlers use it. A signal that arrives
    // before exec() leaves its byte waiting in the socket, so the loop still quits once it runs.
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    std::printf("%s\n", qPrintable(server.slavePath()));
    // Stdout to a pipe is fully buffered, so without the flush a parent process would wait for the
    // path until exit.
    std::fflush(stdout);

    // quit() makes exec() return 0, so ending by SIGTERM or SIGINT counts as success, against 2
    // for a failed start.
    const int status = app.exec();
    server.stop();
    return status;
}
