/*
 * Carries a termination signal from its handler to the event loop: the handler writes the number
 * into a pipe as one byte, and a socket notifier reads it, runs the callback and raises the signal
 * again.
 */
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int signalPipe[2] = {-1, -1};

// Only what is safe inside a signal handler: hand the number to the loop.
void onSignal(int signal)
{
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
}

} // namespace

namespace TerminationSignals {

void install(std::function<void()> beforeEnd)
{
    // A second call returns here and the first callback stays. Both pipe ends are non-blocking, so
    // a full pipe cannot stall the handler.
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [beforeEnd = std::move(beforeEnd)] {
        unsigned char number = 0;
        if (::read(signalPipe[0], &number, 1) != 1)
            return;
        if (beforeEnd)
            beforeEnd();
        // The default action must be back before the raise, or onSignal would only write to the
        // pipe again.
        std::signal(number, SIG_DFL);
        std::raise(number);
    });
    for (int signal : kSignals) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

} // namespace TerminationSignals
