/*
 * Waits by running the event loop: until() polls a condition on a timer, passes() makes a fixed
 * number of turns, and processEnd() listens to a process's signals.
 */
#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace EventLoopWait {

bool until(const std::function<bool()> &condition, int timeoutMs, int intervalMs)
{
    QElapsedTimer clock;
    clock.start();
    // Checked at once, so a condition that already holds costs no timer interval.
    if (condition())
        return true;

    QEventLoop loop;
    QTimer tick;
    // Single shot, restarted after each check: a check that runs its own
    // event loop can never be entered twice.
    tick.setSingleShot(true);
    tick.setInterval(intervalMs);
    bool met = false;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            met = true;
            loop.quit();
        } else if (clock.elapsed() >= timeoutMs) {
            // Time is looked at only after a failed check, so a condition that comes true late
            // still counts.
            loop.quit();
        } else {
            tick.start();
        }
    });
    tick.start();
    loop.exec();
    return met;
}

void passes(int count)
{
    for (int i = 0; i < count; ++i)
        QCoreApplication::processEvents();
}

bool processEnd(QProcess &process, int timeoutMs)
{
    if (process.state() == QProcess::NotRunning)
        return true;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A process that fails to start never emits finished(), so without this the wait would last
    // the whole time-out.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return process.state() == QProcess::NotRunning;
}

} // namespace EventLoopWait
