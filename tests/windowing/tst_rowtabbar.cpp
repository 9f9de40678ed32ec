// The tabbed dialog's strip: every tab in view in rows of equal tabs, the
// current tab's row next to the pages, tabs picked by mouse and keys.
#include "windowing/RowTabBar.h"
#include "windowing/RowTabWidget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QStringList kCaptions{QStringLiteral("Calibrate"),     QStringLiteral("Set Power Source"),
                            QStringLiteral("Run Tests"),     QStringLiteral("Read Sensors"),
                            QStringLiteral("Miscellaneous"), QStringLiteral("ZSI Functions"),
                            QStringLiteral("Get TU Info"),   QStringLiteral("Bus Statistics"),
                            QStringLiteral("Trip Unit DB"),  QStringLiteral("Set Switches"),
                            QStringLiteral("Pulse Current")};

} // namespace

class TestRowTabBar : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RowTabWidget> tabs;

    RowTabBar *bar() { return tabs->tabBar(); }

private slots:
    void init()
    {
        tabs = std::make_unique<RowTabWidget>();
        for (const QString &caption : kCaptions)
            tabs->addTab(new QLabel(caption), caption);
        tabs->show();
        QVERIFY(QTest::qWaitForWindowExposed(tabs.get()));
    }

    void cleanup() { tabs.reset(); }

    void rowsForTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::newRow("wide enough for one row") << 2000 << 1;
        QTest::newRow("the console's strip") << 652 << 3;
        QTest::newRow("narrower than one tab: a tab to a row") << 20 << 11;
    }

    // Equal tabs, as many to a row as the widest caption allows, the rows
    // filled evenly; none outside the strip, none over another.
    void rowsForTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, rows);
        tabs->resize(width, 400);
        QCOMPARE(bar()->rowCount(), rows);
        QCOMPARE(bar()->height(), bar()->heightForWidth(width));
        for (int i = 0; i < bar()->count(); ++i) {
            QVERIFY2(bar()->rect().contains(bar()->tabRect(i)), qPrintable(kCaptions[i]));
            for (int j = i + 1; j < bar()->count(); ++j)
                QVERIFY2(!bar()->tabRect(i).intersects(bar()->tabRect(j)), qPrintable(kCaptions[i] + kCaptions[j]));
        }
        if (width >= 652) {
            for (int i = 0; i < bar()->count(); ++i)
                QVERIFY(bar()->tabTextRect(i).width() >= bar()->fontMetrics().horizontalAdvance(kCaptions[i]));
        }
    }

    // A click on a tab of an upper row picks it; its row moves next to the
    // pages and the page changes with it.
    void clickPicksTheTabUnderTheMouse()
    {
        tabs->resize(652, 400);
        QSignalSpy changed(tabs.get(), &RowTabWidget::currentChanged);
        const int picked = 5;
        const QRect before = bar()->tabRect(picked);
        QVERIFY(before.bottom() < bar()->height() - 1);
        QTest::mouseClick(bar(), Qt::LeftButton, {}, before.center());
        QCOMPARE(tabs->currentIndex(), picked);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), picked);
        QCOMPARE(bar()->tabRect(picked).bottom(), bar()->height() - 1);
        QCOMPARE(static_cast<QLabel *>(tabs->widget(picked))->isVisibleTo(tabs.get()), true);
        QCOMPARE(static_cast<QLabel *>(tabs->widget(0))->isVisibleTo(tabs.get()), false);
        // Every tab is still where a click finds it.
        for (int i = 0; i < bar()->count(); ++i) {
            QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->tabRect(i).center());
            QCOMPARE(tabs->currentIndex(), i);
        }
    }

    void keysMoveToTheNeighbour()
    {
        tabs->setCurrentIndex(5);
        QTest::keyClick(bar(), Qt::Key_Right);
        QCOMPARE(tabs->currentIndex(), 6);
        QTest::keyClick(bar(), Qt::Key_Left);
        QTest::keyClick(bar(), Qt::Key_Left);
        QCOMPARE(tabs->currentIndex(), 4);
        tabs->setCurrentIndex(0);
        QTest::keyClick(bar(), Qt::Key_Left);
        QCOMPARE(tabs->currentIndex(), 0);
    }

    // While the strip is disabled (a console command runs) the tab stays.
    void disabledStripKeepsTheTab()
    {
        tabs->resize(652, 400);
        tabs->setCurrentIndex(2);
        bar()->setEnabled(false);
        QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->tabRect(7).center());
        QCOMPARE(tabs->currentIndex(), 2);
    }
};

QTEST_MAIN(TestRowTabBar)
#include "tst_rowtabbar.moc"
