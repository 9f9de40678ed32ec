#include "windowing/RowTabBar.h"

#include "windowing/RowTabBarAccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>

#include <algorithm>

RowTabBar::RowTabBar(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    RowTabBarAccessible::install();
}

int RowTabBar::addTab(const QString &caption)
{
    m_captions << caption;
    updateGeometry();
    update();
    if (m_current < 0)
        setCurrentIndex(0);
    return count() - 1;
}

void RowTabBar::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == m_current)
        return;
    m_current = index;
    update();
    // Assistive technology follows the current tab as on the window
    // system's own strips: the focus moves with it while the strip has it.
    if (QAccessible::isActive()) {
        if (hasFocus()) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            focus.setChild(index);
            QAccessible::updateAccessibility(&focus);
        }
        QAccessibleEvent selection(this, QAccessible::Selection);
        selection.setChild(index);
        QAccessible::updateAccessibility(&selection);
    }
    emit currentChanged(index);
}

void RowTabBar::initStyleOption(QStyleOptionTab *option, const Grid &grid, int index) const
{
    option->initFrom(this);
    option->shape = QTabBar::RoundedNorth;
    option->text = m_captions.value(index);
    option->state &= ~QStyle::State_HasFocus;
    if (index == m_current) {
        option->state |= QStyle::State_Selected;
        if (hasFocus())
            option->state |= QStyle::State_HasFocus;
    }
    const int column = index % grid.perRow;
    const int inRow = std::min(grid.perRow, count() - (index - column));
    option->position = inRow == 1                ? QStyleOptionTab::OnlyOneTab
                       : column == 0            ? QStyleOptionTab::Beginning
                       : column == inRow - 1    ? QStyleOptionTab::End
                                                : QStyleOptionTab::Middle;
    option->rect = tabRectIn(grid, width(), index);
}

// As a tab bar sizes a tab: the caption, the style's spaces around it.
QSize RowTabBar::tabNeeds(int index) const
{
    QStyleOptionTab option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    option.text = m_captions.value(index);
    const QFontMetrics fm = fontMetrics();
    const QSize contents(fm.size(Qt::TextShowMnemonic, option.text).width()
                             + style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this),
                         fm.height() + style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this));
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
}

// As many equal tabs to a row as the widest caption allows, the rows then
// filled evenly.
RowTabBar::Grid RowTabBar::gridFor(int width) const
{
    Grid grid;
    if (count() == 0)
        return grid;
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
        const QSize needs = tabNeeds(i);
        widest = std::max(widest, needs.width());
        grid.tabHeight = std::max(grid.tabHeight, needs.height());
    }
    const int fitting = std::clamp(width / std::max(1, widest), 1, count());
    grid.rows = (count() + fitting - 1) / fitting;
    grid.perRow = (count() + grid.rows - 1) / grid.rows;
    return grid;
}

QRect RowTabBar::tabRectIn(const Grid &grid, int width, int index) const
{
    if (index < 0 || index >= count())
        return {};
    // The row of the current tab stands next to the pages, the others keep
    // their order above it.
    const int currentRow = m_current < 0 ? grid.rows - 1 : m_current / grid.perRow;
    const int row = (index / grid.perRow + grid.rows - 1 - currentRow) % grid.rows;
    const int column = index % grid.perRow;
    const int tabWidth = width / grid.perRow;
    const int left = column * tabWidth;
    // The last tab of a full row takes what the division leaves.
    const int right = column == grid.perRow - 1 ? width : left + tabWidth;
    return QRect(left, row * grid.tabHeight, right - left, grid.tabHeight);
}

QRect RowTabBar::tabRect(int index) const
{
    return tabRectIn(gridFor(width()), width(), index);
}

int RowTabBar::tabAt(const QPoint &pos) const
{
    const Grid grid = gridFor(width());
    for (int i = 0; i < count(); ++i)
        if (tabRectIn(grid, width(), i).contains(pos))
            return i;
    return -1;
}

QRect RowTabBar::tabTextRect(int index) const
{
    QStyleOptionTab option;
    initStyleOption(&option, gridFor(width()), index);
    return style()->subElementRect(QStyle::SE_TabBarTabText, &option, this);
}

int RowTabBar::rowCount() const
{
    return gridFor(width()).rows;
}

int RowTabBar::heightForWidth(int width) const
{
    const Grid grid = gridFor(width);
    return grid.rows * grid.tabHeight;
}

QSize RowTabBar::sizeHint() const
{
    int wide = 0;
    for (int i = 0; i < count(); ++i)
        wide += tabNeeds(i).width();
    return {wide, heightForWidth(wide)};
}

QSize RowTabBar::minimumSizeHint() const
{
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, tabNeeds(i).width());
    return {widest, heightForWidth(widest)};
}

void RowTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Grid grid = gridFor(width());
    // The current tab last, so that it overlaps its neighbours.
    QList<int> order;
    for (int i = 0; i < count(); ++i) {
        if (i != m_current)
            order << i;
    }
    if (m_current >= 0)
        order << m_current;
    for (int i : order) {
        QStyleOptionTab option;
        initStyleOption(&option, grid, i);
        style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
    }
}

void RowTabBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int picked = tabAt(event->position().toPoint());
    if (picked >= 0)
        setCurrentIndex(picked);
}

// The first press of a double click has picked its tab and moved that tab's
// row next to the pages; what now lies under the pointer is another tab,
// which the second press must not pick.
void RowTabBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void RowTabBar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrentIndex(m_current - 1);
        break;
    case Qt::Key_Right:
        setCurrentIndex(m_current + 1);
        break;
    default:
        event->ignore();
    }
}
