// The tabbed dialog's strip: every tab in view in rows of equal tabs, the
// current tab's row next to the pages, tabs picked by mouse and keys, and
// seen by assistive technology as the window system's own strips.
#include "windowing/RowTabBar.h"
#include "windowing/RowTabWidget.h"

#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

// Assistive technology is active only while a platform bridge says so; the
// test speaks for one, as Qt's own accessibility tests do.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

const QStringList kCaptions{QStringLiteral("Calibrate"),     QStringLiteral("Set Power Source"),
                            QStringLiteral("Run Tests"),     QStringLiteral("Read Sensors"),
                            QStringLiteral("Miscellaneous"), QStringLiteral("ZSI Functions"),
                            QStringLiteral("Get TU Info"),   QStringLiteral("Bus Statistics"),
                            QStringLiteral("Trip Unit DB"),  QStringLiteral("Set Switches"),
                            QStringLiteral("Pulse Current")};

// A page with a box to hold the focus, as the console's pages have.
QWidget *pageWithBox(const QString &caption)
{
    auto *page = new QWidget;
    auto *box = new QLineEdit(page);
    box->setObjectName(caption);
    (new QVBoxLayout(page))->addWidget(box);
    return page;
}

QLineEdit *boxOf(QWidget *page)
{
    return page->findChild<QLineEdit *>();
}

struct AccessibleEventSeen
{
    QAccessible::Event type;
    int child;
};

QList<AccessibleEventSeen> &accessibleEvents()
{
    static QList<AccessibleEventSeen> events;
    return events;
}

void noteAccessibleEvent(QAccessibleEvent *event)
{
    if (qobject_cast<RowTabBar *>(event->object()))
        accessibleEvents().append({event->type(), event->child()});
}

// Makes assistive technology active for the test's lifetime and notes every
// event the strip sends it.
class ActiveAssistiveTechnology
{
public:
    ActiveAssistiveTechnology()
        : m_previous(QAccessible::installUpdateHandler(noteAccessibleEvent))
    {
        accessibleEvents().clear();
        if (QPlatformAccessibility *a = QGuiApplicationPrivate::platformIntegration()->accessibility())
            a->setActive(true);
    }
    ~ActiveAssistiveTechnology()
    {
        if (QPlatformAccessibility *a = QGuiApplicationPrivate::platformIntegration()->accessibility())
            a->setActive(false);
        QAccessible::installUpdateHandler(m_previous);
    }

private:
    QAccessible::UpdateHandler m_previous;
};

// A double click as the window system delivers it: the second press comes
// as a double-click event.
void doubleClick(QWidget *w, QPoint at)
{
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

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
            tabs->addTab(pageWithBox(caption), caption);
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
        QCOMPARE(tabs->widget(picked)->isVisibleTo(tabs.get()), true);
        QCOMPARE(tabs->widget(0)->isVisibleTo(tabs.get()), false);
        // Every tab is still where a click finds it.
        for (int i = 0; i < bar()->count(); ++i) {
            QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->tabRect(i).center());
            QCOMPARE(tabs->currentIndex(), i);
        }
    }

    // The first press picks the tab and moves its row; the second press of
    // the double click must not pick what then lies under the pointer. On
    // the current tab a double click changes nothing.
    void doubleClickPicksOnlyThatTab()
    {
        tabs->resize(652, 400);
        QVERIFY(bar()->rowCount() > 1);
        for (int from = 0; from < bar()->count(); ++from) {
            for (int to = 0; to < bar()->count(); ++to) {
                tabs->setCurrentIndex(from);
                QSignalSpy changed(tabs.get(), &RowTabWidget::currentChanged);
                doubleClick(bar(), bar()->tabRect(to).center());
                const QByteArray pair = (kCaptions[from] + QLatin1String(" to ") + kCaptions[to]).toLatin1();
                QVERIFY2(tabs->currentIndex() == to, pair.constData());
                QVERIFY2(changed.count() == (from == to ? 0 : 1), pair.constData());
            }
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

    void controlTabMovesAround_data()
    {
        QTest::addColumn<bool>("fromStrip"); // else from the box on the page
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("Ctrl+Tab from a page") << false << int(Qt::Key_Tab) << ctrl << 5 << 6;
        QTest::newRow("Ctrl+Tab from the strip") << true << int(Qt::Key_Tab) << ctrl << 5 << 6;
        QTest::newRow("Ctrl+Tab on the last tab wraps") << false << int(Qt::Key_Tab) << ctrl << 10 << 0;
        // X delivers Shift+Tab as Backtab, some keyboards as Tab with Shift.
        QTest::newRow("Ctrl+Shift+Tab (Backtab)") << false << int(Qt::Key_Backtab) << ctrlShift << 5 << 4;
        QTest::newRow("Ctrl+Shift+Tab (Tab)") << false << int(Qt::Key_Tab) << ctrlShift << 5 << 4;
        QTest::newRow("Ctrl+Shift+Tab on the first tab wraps") << false << int(Qt::Key_Backtab) << ctrlShift << 0 << 10;
        QTest::newRow("Ctrl+PgDown") << false << int(Qt::Key_PageDown) << ctrl << 3 << 4;
        QTest::newRow("Ctrl+PgDown on the last tab wraps") << true << int(Qt::Key_PageDown) << ctrl << 10 << 0;
        QTest::newRow("Ctrl+PgUp") << false << int(Qt::Key_PageUp) << ctrl << 3 << 2;
        QTest::newRow("Ctrl+PgUp on the first tab wraps") << false << int(Qt::Key_PageUp) << ctrl << 0 << 10;
        QTest::newRow("Tab alone moves the focus, not the tab") << false << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << 5 << 5;
        QTest::newRow("PgDown alone changes nothing") << false << int(Qt::Key_PageDown) << Qt::KeyboardModifiers() << 5 << 5;
    }

    // As in the window system's own tabbed dialogs, wherever the focus is.
    void controlTabMovesAround()
    {
        QFETCH(bool, fromStrip);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, from);
        QFETCH(int, to);
        tabs->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tabs.get()));
        tabs->setCurrentIndex(from);
        QWidget *focus = fromStrip ? static_cast<QWidget *>(bar()) : boxOf(tabs->widget(from));
        focus->setFocus();
        QVERIFY(focus->hasFocus());
        QTest::keyClick(focus, Qt::Key(key), modifiers);
        QCOMPARE(tabs->currentIndex(), to);
        QVERIFY(tabs->widget(to)->isVisibleTo(tabs.get()));
    }

    // While the strip is disabled (a console command runs) the tab stays,
    // whether clicked or asked for from the keyboard.
    void disabledStripKeepsTheTab()
    {
        tabs->resize(652, 400);
        tabs->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tabs.get()));
        tabs->setCurrentIndex(2);
        QLineEdit *box = boxOf(tabs->widget(2));
        box->setFocus();
        bar()->setEnabled(false);
        QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->tabRect(7).center());
        doubleClick(bar(), bar()->tabRect(7).center());
        QCOMPARE(tabs->currentIndex(), 2);
        const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_Tab, Qt::ControlModifier},
            {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
            {Qt::Key_PageDown, Qt::ControlModifier},
            {Qt::Key_PageUp, Qt::ControlModifier},
        };
        for (const auto &[key, modifiers] : keys) {
            QTest::keyClick(box, key, modifiers);
            QCOMPARE(tabs->currentIndex(), 2);
        }
    }

    // A page tab list whose children are the tabs, named by their captions;
    // the current one selected, and the focus moving with it.
    void assistiveTechnologySeesTheTabs()
    {
        ActiveAssistiveTechnology at;
        QVERIFY(QAccessible::isActive());
        tabs->resize(652, 400);
        tabs->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tabs.get()));
        tabs->setCurrentIndex(2);

        QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(bar());
        QVERIFY(strip);
        QCOMPARE(strip->role(), QAccessible::PageTabList);
        QCOMPARE(strip->childCount(), kCaptions.size());
        for (int i = 0; i < strip->childCount(); ++i) {
            QAccessibleInterface *tab = strip->child(i);
            QVERIFY(tab);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QCOMPARE(tab->text(QAccessible::Name), kCaptions[i]);
            QCOMPARE(tab->state().selected, i == 2);
            QCOMPARE(tab->parent(), strip);
            QCOMPARE(strip->indexOfChild(tab), i);
            const QRect onScreen = tab->rect();
            QCOMPARE(strip->childAt(onScreen.center().x(), onScreen.center().y()), tab);
        }

        bar()->setFocus();
        QVERIFY(bar()->hasFocus());
        QCOMPARE(strip->focusChild(), strip->child(2));
        QVERIFY(strip->child(2)->state().focused);

        accessibleEvents().clear();
        QTest::keyClick(bar(), Qt::Key_Right);
        QTest::keyClick(bar(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 4);
        QCOMPARE(strip->focusChild(), strip->child(4));
        QVERIFY(!strip->child(2)->state().selected);
        QList<int> focusMovedTo;
        for (const AccessibleEventSeen &e : accessibleEvents())
            if (e.type == QAccessible::Focus)
                focusMovedTo << e.child;
        QCOMPARE(focusMovedTo, (QList<int>{3, 4}));

        // Pressing a tab picks it, as a click does; not while the strip is
        // disabled.
        QAccessibleActionInterface *press = strip->child(7)->actionInterface();
        QVERIFY(press);
        press->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(tabs->currentIndex(), 7);
        bar()->setEnabled(false);
        QVERIFY(strip->child(8)->state().disabled);
        strip->child(8)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(tabs->currentIndex(), 7);
    }
};

QTEST_MAIN(TestRowTabBar)
#include "tst_rowtabbar.moc"
