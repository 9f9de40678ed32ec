/*
 * Works through a queue of expected steps from a 10 ms timer. The helper methods only queue
 * actions; poll() later offers the active modal window to the front step, and a step that returns
 * true is logged and removed, so steps must be queued in the order the windows appear. Windows
 * that break the expectation go to failOn(), which records the failure and closes them so that the
 * program's nested event loop can return.
 */
#include "support/ModalDriver.h"

#include "app/SelectEntriesDialog.h"
#include "app/frmSplash.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

ModalDriver::ModalDriver(int timeoutMs, QObject *parent)
    : QObject(parent)
{
    // One deadline covers the whole life of the driver; it does not start afresh for each step.
    m_deadline = QDateTime::currentMSecsSinceEpoch() + timeoutMs;
    m_timer = new QTimer(this);
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &ModalDriver::poll);
    m_timer->start();
}

void ModalDriver::expect(const QString &description, Action action)
{
    m_actions.push_back({description, std::move(action)});
}

QString ModalDriver::pending() const
{
    QStringList names;
    for (const Step &s : m_actions)
        names << s.description;
    return names.join(QStringLiteral(", "));
}

void ModalDriver::answerMessageBox(int standardButton, const QString &expectedTextPart)
{
    expect(QStringLiteral("message box ") + expectedTextPart, [this, standardButton, expectedTextPart](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || !box->text().contains(expectedTextPart))
            return false;
        messageTexts << box->text();
        QAbstractButton *button = box->button(QMessageBox::StandardButton(standardButton));
        // Without the wanted button the step stays undone, and poll() then fails the test and
        // closes the box.
        if (!button)
            return false;
        button->click();
        return true;
    });
}

void ModalDriver::selectFiles(const QStringList &names, std::function<void()> beforeConfirm)
{
    expect(QStringLiteral("selection of ") + names.join(QLatin1Char(',')), [names, beforeConfirm](QWidget *w) {
        auto *dialog = qobject_cast<SelectEntriesDialog *>(w);
        if (!dialog)
            return false;
        for (int row = 0; row < dialog->lstTestkitFiles->count(); ++row) {
            QListWidgetItem *item = dialog->lstTestkitFiles->item(row);
            // Sets each row either way, so entries the dialog had selected beforehand are cleared
            // unless they are named.
            item->setSelected(names.contains(item->text()));
        }
        if (beforeConfirm)
            beforeConfirm();
        dialog->OKButton->click();
        return true;
    });
}

void ModalDriver::cancelSelection()
{
    expect(QStringLiteral("cancel selection"), [](QWidget *w) {
        auto *dialog = qobject_cast<SelectEntriesDialog *>(w);
        if (!dialog)
            return false;
        dialog->CancelButton->click();
        return true;
    });
}

void ModalDriver::pressStatusOk()
{
    expect(QStringLiteral("status dialog OK"), [](QWidget *w) {
        auto *splash = qobject_cast<frmSplash *>(w);
        // Until the button shows, the step stays at the front and is tried again at the next tick;
        // poll() tolerates this because the window is not a message box.
        if (!splash || !splash->cmdOK->isVisible())
            return false;
        splash->cmdOK->click();
        return true;
    });
}

namespace {

QString describe(QWidget *modal)
{
    QString text;
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        text = box->text();
    return QString::fromLatin1(modal->metaObject()->className()) + QStringLiteral(": ") + text;
}

} // namespace

void ModalDriver::failOn(QWidget *modal, const QString &why)
{
    const QString line = describe(modal);
    unexpected << line;
    const QString message = why + QStringLiteral(" (") + line + QStringLiteral("); still expected: ")
        + (m_actions.empty() ? QStringLiteral("nothing") : pending());
    // qFail() only records the failure and returns, so the window still has to be closed below.
    QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    // done() rather than reject(): a dialog may refuse to be rejected while
    // it is busy, and a failing test must still end.
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->done(QDialog::Rejected);
    else
        modal->close();
}

void ModalDriver::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // Once hidden, the window is forgotten, so the same object can be answered again when it is
    // shown anew. A deleted window clears the QPointer by itself.
    if (m_lastActedOn && !m_lastActedOn->isVisible())
        m_lastActedOn = nullptr;
    // Past the deadline each tick fails and closes whichever modal window is active, so nested
    // dialogs are unwound one after another.
    if (QDateTime::currentMSecsSinceEpoch() > m_deadline) {
        m_timedOut = true;
        if (modal)
            failOn(modal, QStringLiteral("a modal window is still open at the time-out"));
        return;
    }
    // A window just acted on may stay up for some ticks. Offering it again could use up the next
    // step on it, or report an answered message box as unexpected.
    if (!modal || modal == m_lastActedOn)
        return;

    // Taken before the action runs, since acting on the window may close it and change what it
    // shows.
    const QString line = describe(modal);
    if (!m_actions.empty() && m_actions.front().action(modal)) {
        log << line;
        m_lastActedOn = modal;
        m_actions.pop_front();
        return;
    }
    if (qobject_cast<QMessageBox *>(modal))
        failOn(modal, QStringLiteral("a message box nobody expected"));
}
