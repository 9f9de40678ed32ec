/*
 * One filter object, owned by the window and shared by its buttons, turns Return or Enter on a
 * focused button into a click.
 */
#include "windowing/EnterPressesButton.h"

#include <QKeyEvent>
#include <QPushButton>

void EnterPressesButton::install(QWidget *window)
{
    auto *filter = new EnterPressesButton(window);
    for (QPushButton *button : window->findChildren<QPushButton *>())
        button->installEventFilter(filter);
}

bool EnterPressesButton::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Enter on the keypad carries KeypadModifier, so that bit is masked out; Ctrl+Return still has
    // a modifier left and passes on.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *button = static_cast<QPushButton *>(watched);
    // An auto-default button presses itself.
    if (button->autoDefault() || !button->isEnabled())
        return false;
    button->click();
    return true;
}
