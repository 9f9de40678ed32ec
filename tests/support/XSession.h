#pragma once

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A private X server (Xvfb) for one end-to-end run, and a user at its
// keyboard driven through xdotool. Windows are found by their exact title
// among the mapped ones; every wait is bounded.
//
// Keys go through the XTEST extension only, to the window that has the input
// focus: a key addressed to a window by xdotool's --window is delivered by
// XTEST while that window has the focus and by XSendEvent once it has lost
// it, so a press that closes a dialog leaves its release undelivered and the
// key stuck down at the server. The server also runs without auto-repeat, so
// a stuck key can never answer the next dialog on its own.
class XSession
{
public:
    struct Window
    {
        QString id;
        QString name;
    };

    XSession();
    ~XSession();

    // Empty when Xvfb and xdotool are both installed, else what is missing.
    static QString missingTools();

    // Starts Xvfb on a display number the server picks itself (free, and
    // locked against other servers started at the same time).
    bool start(QString *error = nullptr);
    void stop();
    bool isRunning() const;

    // ":N" once started.
    QString display() const { return m_display; }
    // base with DISPLAY set to this server.
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // Mapped windows with their titles; nothing when xdotool fails.
    QList<Window> visibleWindows();
    // The id of a mapped window with exactly this title, once one appears.
    std::optional<QString> waitForWindow(const QString &title, int timeoutMs);
    // True once the window with this id and title is no longer mapped.
    bool waitUntilGone(const Window &window, int timeoutMs);
    // Gives the window the input focus, waits until it has it, then presses
    // and releases each key in turn ("Return", "Home", "space").
    bool pressKeys(const QString &windowId, const QStringList &keys, QString *error = nullptr);

    // Every distinct set of mapped window titles seen by the calls above, in
    // order ("(none)" for an empty screen): what the user saw, for failure
    // messages.
    QStringList history() const { return m_history; }

private:
    std::optional<QByteArray> xdotool(const QStringList &arguments, int timeoutMs = 5000);
    void remember(const QList<Window> &windows);

    std::unique_ptr<QProcess> m_server;
    QString m_display;
    QStringList m_history;
};
