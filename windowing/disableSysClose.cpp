/*
 * Strips a window of its close button and attaches an event filter that swallows outside close
 * requests and plain Esc. A dynamic property on the window records that this was done, so a repeat
 * call changes nothing and the query needs no other state.
 */
#include "windowing/disableSysClose.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

constexpr char kMarker[] = "trevondSystemCloseRemoved";

class CloseGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Close:
            // Spontaneous close events come from the window system (the title
            // bar, the window manager, another program); the program's own
            // close() calls are not spontaneous.
            if (event->spontaneous()) {
                event->ignore();
                return true;
            }
            break;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride: {
            auto *key = static_cast<QKeyEvent *>(event);
            // Shift+Esc, for example, still reaches the window's normal handling.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                event->accept();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace disableSysClose {

void removeSystemMenuClose(QWidget *window)
{
    if (!window || window->property(kMarker).toBool())
        return;
    Qt::WindowFlags flags = window->windowFlags();
    // CustomizeWindowHint turns off the default decorations, so the title and system menu must be
    // requested explicitly.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    flags &= ~Qt::WindowCloseButtonHint;
    // Changing the flags hides a visible window; the caller must show it again.
    window->setWindowFlags(flags);
    // The window is the filter's parent and deletes it on destruction.
    window->installEventFilter(new CloseGuard(window));
    window->setProperty(kMarker, true);
}

bool isSystemCloseRemoved(const QWidget *window)
{
    return window && window->property(kMarker).toBool();
}

} // namespace disableSysClose
