#pragma once

#include <QRect>
#include <QStringList>
#include <QWidget>

class QStyleOptionTab;

// The tab strip of a tabbed dialog: every tab is in view at once, laid in
// as many rows of equal tabs as the captions need at the strip's width,
// never behind scroll arrows. As in the window system's own tabbed dialogs,
// the row of the current tab moves next to the pages.
class RowTabBar : public QWidget
{
    Q_OBJECT

public:
    explicit RowTabBar(QWidget *parent = nullptr);

    int addTab(const QString &caption);
    int count() const { return int(m_captions.size()); }
    QString tabText(int index) const { return m_captions.value(index); }
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

    // Where the tab lies in the strip, and the room its caption has there.
    QRect tabRect(int index) const;
    // The tab at this point of the strip, -1 where there is none.
    int tabAt(const QPoint &pos) const;
    QRect tabTextRect(int index) const;
    int rowCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Grid
    {
        int perRow = 1;
        int rows = 0;
        int tabHeight = 0;
    };
    Grid gridFor(int width) const;
    QRect tabRectIn(const Grid &grid, int width, int index) const;
    // The size a tab needs to show its caption whole.
    QSize tabNeeds(int index) const;
    // The grid is measured once by the caller: measuring takes every
    // caption's size.
    void initStyleOption(QStyleOptionTab *option, const Grid &grid, int index) const;

    QStringList m_captions;
    int m_current = -1;
};
