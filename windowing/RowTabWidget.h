#pragma once

#include <QWidget>

class QStackedWidget;
class RowTabBar;

// A tabbed dialog: a RowTabBar over the pages, one page in view.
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

private:
    void layoutParts();

    RowTabBar *m_bar = nullptr;
    QStackedWidget *m_pages = nullptr;
};
