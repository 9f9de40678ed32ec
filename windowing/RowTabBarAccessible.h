#pragma once

#include <QAccessibleWidget>
#include <QHash>

class RowTabBar;

// How assistive technology sees a RowTabBar: as the window system's own tab
// strips, a page tab list whose children are its tabs (RowTabAccessible).
class RowTabBarAccessible : public QAccessibleWidget
{
public:
    explicit RowTabBarAccessible(RowTabBar *bar);
    ~RowTabBarAccessible() override;

    // The factory QAccessible consults for every object; installed once.
    static void install();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    QString text(QAccessible::Text t) const override;

private:
    RowTabBar *bar() const;

    // A tab's interface is made once and kept while the strip lives, so
    // that it keeps its id for the assistive technology.
    mutable QHash<int, QAccessible::Id> m_tabs;
};
