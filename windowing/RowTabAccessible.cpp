/*
 * Answers accessibility queries about one tab by asking the strip each time, so captions, position
 * and state are current. It holds only a guarded pointer and an index.
 */
#include "windowing/RowTabAccessible.h"

#include "windowing/RowTabBar.h"

RowTabAccessible::RowTabAccessible(RowTabBar *bar, int index)
    : m_bar(bar)
    , m_index(index)
{
}

bool RowTabAccessible::isValid() const
{
    // The QPointer turns null when the strip is destroyed, so an interface that outlives it
    // reports itself invalid.
    return m_bar && m_index < m_bar->count();
}

QAccessibleInterface *RowTabAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(m_bar.data());
}

QString RowTabAccessible::text(QAccessible::Text t) const
{
    if (!isValid() || t != QAccessible::Name)
        return {};
    return m_bar->tabText(m_index);
}

QRect RowTabAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect tab = m_bar->tabRect(m_index);
    // tabRect() counts from the strip's corner, while accessibility expects screen coordinates.
    return QRect(m_bar->mapToGlobal(tab.topLeft()), tab.size());
}

QAccessible::State RowTabAccessible::state() const
{
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    // A tab is as usable and as visible as its strip.
    s.disabled = !m_bar->isEnabled();
    s.invisible = !m_bar->isVisible();
    s.selectable = true;
    s.focusable = true;
    s.selected = m_bar->currentIndex() == m_index;
    // The keyboard focus belongs to the strip widget, so only its current tab can report it.
    s.focused = s.selected && m_bar->hasFocus();
    return s;
}

void *RowTabAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast matters: the action interface is the second base, and the caller reads the void
    // pointer as exactly that type.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList RowTabAccessible::actionNames() const
{
    return {pressAction()};
}

void RowTabAccessible::doAction(const QString &actionName)
{
    // As a click: nothing while the strip is disabled.
    if (isValid() && actionName == pressAction() && m_bar->isEnabled())
        m_bar->setCurrentIndex(m_index);
}
