#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <functional>

class QTimer;
class QWidget;

// Answers the program's modal windows as a user would, from a polling timer
// (the program's own exec() loops keep running). Each expected step is an
// action that looks at the active modal window and returns true once it has
// acted on it. A message box that the front step does not take was not
// expected: it fails the running test and is closed. Other windows the front
// step does not want yet (a status dialog still busy) are left alone until the
// time-out; a modal window still open then fails the test and is rejected, so
// a failing test can neither hang nor pass on a box nobody answered.
class ModalDriver : public QObject
{
    Q_OBJECT

public:
    using Action = std::function<bool(QWidget *modal)>;

    explicit ModalDriver(int timeoutMs = 20000, QObject *parent = nullptr);

    void expect(const QString &description, Action action);

    // Common steps.
    void answerMessageBox(int standardButton, const QString &expectedTextPart = QString());
    // Picks the entries with these names in the selection dialog, runs
    // beforeConfirm (if any), then presses OK.
    void selectFiles(const QStringList &names, std::function<void()> beforeConfirm = {});
    void cancelSelection();
    // Presses OK on the status dialog once it offers it.
    void pressStatusOk();

    bool allHandled() const { return m_actions.empty(); }
    bool timedOut() const { return m_timedOut; }
    QString pending() const;
    // One line per window acted on: its kind and text.
    QStringList log;
    // Texts of every message box answered, in order.
    QStringList messageTexts;
    // Every window that failed the test: its kind and text.
    QStringList unexpected;

private:
    void poll();
    void failOn(QWidget *modal, const QString &why);

    struct Step
    {
        QString description;
        Action action;
    };
    std::deque<Step> m_actions;
    QTimer *m_timer = nullptr;
    QPointer<QWidget> m_lastActedOn;
    qint64 m_deadline = 0;
    bool m_timedOut = false;
};
