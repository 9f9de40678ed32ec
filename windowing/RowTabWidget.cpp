/*
 * Joins a tab strip to a stack of pages, using the same index for both. The strip holds the
 * current index: clicks, keys and setCurrentIndex() all change it there, and its signal then
 * switches the page. The parts are placed by hand because the strip's height depends on the width.
 */
#include "windowing/RowTabWidget.h"

#include "windowing/RowTabBar.h"

#include <QKeyEvent>
#include <QStackedWidget>

RowTabWidget::RowTabWidget(QWidget *parent)
    : QWidget(parent)
{
    m_bar = new RowTabBar(this);
    m_pages = new QStackedWidget(this);
    m_pages->setFrameShape(QFrame::StyledPanel);
    setFocusProxy(m_bar);
    setFocusPolicy(Qt::TabFocus);
    connect(m_bar, &RowTabBar::currentChanged, this, [this](int index) {
        // The page is switched before the signal is passed on, so listeners already find the new
        // page in view.
        m_pages->setCurrentIndex(index);
        emit currentChanged(index);
    });
}

int RowTabWidget::addTab(QWidget *page, const QString &caption)
{
    // The page goes in before its tab: the first tab becomes current inside m_bar->addTab(), and
    // listeners to that signal may ask for widget(0).
    m_pages->addWidget(page);
    const int index = m_bar->addTab(caption);
    // A new tab can add a row, which moves the pages down.
    layoutParts();
    return index;
}

int RowTabWidget::count() const
{
    return m_bar->count();
}

int RowTabWidget::currentIndex() const
{
    return m_bar->currentIndex();
}

void RowTabWidget::setCurrentIndex(int index)
{
    m_bar->setCurrentIndex(index);
}

QString RowTabWidget::tabText(int index) const
{
    return m_bar->tabText(index);
}

QWidget *RowTabWidget::widget(int index) const
{
    return m_pages->widget(index);
}

void RowTabWidget::resizeEvent(QResizeEvent *)
{
    layoutParts();
}

void RowTabWidget::layoutParts()
{
    const int strip = m_bar->heightForWidth(width());
    m_bar->setGeometry(0, 0, width(), strip);
    m_pages->setGeometry(0, strip, width(), height() - strip);
}

void RowTabWidget::keyPressEvent(QKeyEvent *event)
{
    int step = 0;
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Tab:
            step = event->modifiers() & Qt::ShiftModifier ? -1 : 1;
            break;
        // Qt usually reports Shift+Tab as Key_Backtab.
        case Qt::Key_Backtab:
            step = -1;
            break;
        case Qt::Key_PageDown:
            step = 1;
            break;
        case Qt::Key_PageUp:
            step = -1;
            break;
        default:
            break;
        }
    }
    // A disabled strip keeps its tab against the keys as against the mouse.
    if (step == 0 || count() < 2 || !m_bar->isEnabled()) {
        event->ignore();
        return;
    }
    // Adding count() keeps the sum from going negative: with 3 tabs, stepping back from 0 gives (0
    // - 1 + 3) % 3 = 2, the last tab.
    m_bar->setCurrentIndex((currentIndex() + step + count()) % count());
}
