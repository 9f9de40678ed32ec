/*
 * Runs a private Xvfb server and drives the windows on it by starting xdotool once for each
 * question or key press. start() reads the display number the server prints, and environment()
 * puts it into DISPLAY, both for xdotool and for a program that is to appear there, so start() has
 * to come first. The window waits poll visibleWindows(), which also feeds the history through
 * remember(). Waiting goes through EventLoopWait with a time limit.
 */
#include "support/XSession.h"

#include "support/EventLoopWait.h"

#include <QStandardPaths>

#include <algorithm>

namespace {

constexpr int kServerStartMs = 10000;
constexpr int kServerStopMs = 5000;
constexpr int kFocusMs = 3000;

} // namespace

XSession::XSession() = default;

XSession::~XSession()
{
    stop();
}

QString XSession::missingTools()
{
    QStringList missing;
    for (const char *tool : {"Xvfb", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    }
    return missing.join(QStringLiteral(", "));
}

bool XSession::start(QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // A second start() replaces the earlier server; without one, stop() returns at once.
    stop();
    m_server = std::make_unique<QProcess>();
    // Keeps the server's messages out of standard output, where the display number is read, and in
    // standard error, from which a failure is reported.
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd 1: the server chooses a free display and prints its number
    // once it accepts connections. -r: no auto-repeat.
    m_server->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-r"),
                                             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                                             QStringLiteral("0"), QStringLiteral("1024x768x24")});
    // The wait also ends when the server has died, so a failed start is reported at once and not
    // after 10 seconds. A true result therefore does not mean there is a line to read.
    const bool ready = EventLoopWait::until(
        [this] { return m_server->canReadLine() || m_server->state() == QProcess::NotRunning; }, kServerStartMs, 20);
    if (!ready || !m_server->canReadLine()) {
        // Read before stop(), which destroys the process object and its buffered text.
        const QString why = QStringLiteral("Xvfb did not start: ")
                            + QString::fromLocal8Bit(m_server->readAllStandardError()).trimmed();
        stop();
        return fail(why);
    }
    bool ok = false;
    const int number = QString::fromLatin1(m_server->readLine()).trimmed().toInt(&ok);
    if (!ok) {
        stop();
        return fail(QStringLiteral("Xvfb printed no display number"));
    }
    // A line "99" with its line break becomes ":99".
    m_display = QStringLiteral(":%1").arg(number);
    // Cleared here and not in stop(), so the titles seen can still be read after the server has
    // ended.
    m_history.clear();
    return true;
}

void XSession::stop()
{
    if (!m_server)
        return;
    m_server->terminate();
    if (!EventLoopWait::processEnd(*m_server, kServerStopMs))
        m_server->kill();
    m_server.reset();
    m_display.clear();
}

bool XSession::isRunning() const
{
    return m_server && m_server->state() == QProcess::Running;
}

QProcessEnvironment XSession::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DISPLAY"), m_display);
    return base;
}

std::optional<QByteArray> XSession::xdotool(const QStringList &arguments, int timeoutMs)
{
    // environment() sets DISPLAY to this server; without it the keys would go to the screen the
    // tests were started from.
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!EventLoopWait::processEnd(tool, timeoutMs) || tool.error() == QProcess::FailedToStart
        || tool.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    // search exits with 1 when nothing matches: an answer, not a failure.
    return tool.readAllStandardOutput();
}

QList<XSession::Window> XSession::visibleWindows()
{
    QList<Window> windows;
    const auto ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                              QStringLiteral(".")});
    if (!ids)
        return windows;
    for (const QByteArray &line : ids->split('\n')) {
        const QString id = QString::fromLatin1(line).trimmed();
        if (id.isEmpty())
            continue;
        // A window may close between the search and this question.
        const auto name = xdotool({QStringLiteral("getwindowname"), id});
        if (name)
            windows.append({id, QString::fromUtf8(*name).trimmed()});
    }
    remember(windows);
    return windows;
}

void XSession::remember(const QList<Window> &windows)
{
    QStringList names;
    for (const Window &w : windows)
        names << QLatin1Char('"') + w.name + QLatin1Char('"');
    // xdotool may list the same windows in another order; sorted, B and A give the same entry as A
    // and B, namely "A" + "B".
    names.sort();
    const QString entry = names.isEmpty() ? QStringLiteral("(none)") : names.join(QStringLiteral(" + "));
    // Compared with the last entry only: polling an unchanged screen adds nothing, while a screen
    // that comes back later is noted again.
    if (m_history.isEmpty() || m_history.last() != entry)
        m_history << entry;
}

std::optional<QString> XSession::waitForWindow(const QString &title, int timeoutMs)
{
    std::optional<QString> found;
    EventLoopWait::until(
        [&] {
            for (const Window &w : visibleWindows()) {
                if (w.name == title) {
                    found = w.id;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool XSession::waitUntilGone(const Window &window, int timeoutMs)
{
    return EventLoopWait::until(
        [&] {
            const QList<Window> windows = visibleWindows();
            // Both must match, so a window that keeps its id but changes its title counts as gone.
            return std::none_of(windows.begin(), windows.end(),
                                [&](const Window &w) { return w.id == window.id && w.name == window.name; });
        },
        timeoutMs);
}

bool XSession::pressKeys(const QString &windowId, const QStringList &keys, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // No window manager: the focus is set directly, and again until it
    // holds (the --sync form of windowfocus can wait forever for an event
    // that never comes).
    const bool focused = EventLoopWait::until(
        [&] {
            // Success is reported only when xdotool names this window as the focused one; having
            // set the focus is not enough, so each round asks first.
            const auto focus = xdotool({QStringLiteral("getwindowfocus")});
            if (focus && QString::fromLatin1(*focus).trimmed() == windowId)
                return true;
            xdotool({QStringLiteral("windowfocus"), windowId});
            return false;
        },
        kFocusMs, 20);
    if (!focused)
        return fail(QStringLiteral("window %1 never got the focus").arg(windowId));
    for (const QString &key : keys) {
        if (!xdotool({QStringLiteral("key"), key}))
            return fail(QStringLiteral("xdotool could not press %1").arg(key));
    }
    return true;
}
