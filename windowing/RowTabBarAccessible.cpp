/*
 * Qt reaches a strip's interface through the factory, and the strip's interface then makes tab
 * interfaces on demand. child() is the one place that creates them, and childAt() and focusChild()
 * go through it, so a tab has a single interface and id. The ids are kept in m_tabs until the
 * destructor deletes the interfaces.
 */
#include "windowing/RowTabBarAccessible.h"

#include "windowing/RowTabAccessible.h"
#include "windowing/RowTabBar.h"

namespace {

QAccessibleInterface *rowTabBarFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(RowTabBar::staticMetaObject.className()))
        if (auto *bar = qobject_cast<RowTabBar *>(object))
            return new RowTabBarAccessible(bar);
    return nullptr;
}

} // namespace

void RowTabBarAccessible::install()
{
    // Each RowTabBar constructor calls install(); the static's initializer runs only the first
    // time, so the factory is registered once.
    static const bool installed = [] {
        QAccessible::installFactory(rowTabBarFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

RowTabBarAccessible::RowTabBarAccessible(RowTabBar *bar)
    : QAccessibleWidget(bar, QAccessible::PageTabList)
{
}

RowTabBarAccessible::~RowTabBarAccessible()
{
    // Registered interfaces belong to QAccessible's cache, so they are released by id and not with
    // delete.
    for (QAccessible::Id id : std::as_const(m_tabs))
        QAccessible::deleteAccessibleInterface(id);
}

RowTabBar *RowTabBarAccessible::bar() const
{
    return static_cast<RowTabBar *>(object());
}

int RowTabBarAccessible::childCount() const
{
    return bar()->count();
}

QAccessibleInterface *RowTabBarAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // A missing key yields id 0, which no registered interface has, so 0 means the tab has not
    // been made yet.
    if (const QAccessible::Id id = m_tabs.value(index))
        return QAccessible::accessibleInterface(id);
    auto *tab = new RowTabAccessible(bar(), index);
    m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
    return tab;
}

int RowTabBarAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // The tabs are the strip's only children and the only ones without an
    // object of their own.
    if (child && !child->object() && child->parent() && child->parent()->object() == object())
        return static_cast<const RowTabAccessible *>(child)->index();
    return -1;
}

QAccessibleInterface *RowTabBarAccessible::childAt(int x, int y) const
{
    // Off the tabs, tabAt() gives -1, which child() turns into nullptr.
    return child(bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y))));
}

QAccessibleInterface *RowTabBarAccessible::focusChild() const
{
    if (!bar()->hasFocus())
        return nullptr;
    return child(bar()->currentIndex());
}

QString RowTabBarAccessible::text(QAccessible::Text t) const
{
    // Named after the current tab, as the window system's own strips are.
    if (t == QAccessible::Name)
        return bar()->tabText(bar()->currentIndex());
    return QAccessibleWidget::text(t);
}
