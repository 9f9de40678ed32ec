#pragma once

#include <QWidget>

class QStackedWidget;
class RowTabBar;

// A tabbed dialog: a RowTabBar over the pages, one page in view. Ctrl+Tab
// and Ctrl+Shift+Tab (Ctrl+PgDown and Ctrl+PgUp) move to the next and
// previous tab from anywhere inside it, as in the window system's own.
class RowTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit RowTabWidget(QWidget *parent = nullptr);

    int addTab(QWidget *page, const QString &caption);
    int count() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    QString tabText(int index) const;
    QWidget *widget(int index) const;
    // The strip: disabling it keeps the tab from changing.
    RowTabBar *tabBar() const { return m_bar; }

signals:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void layoutParts();

    RowTabBar *m_bar = nullptr;
    QStackedWidget *m_pages = nullptr;
};
