// The strings-database viewer as the console's "Trip Unit DB" tab opens it,
// in-process and offscreen against the simulated kit in memory.
#include "console/mainForm.h"
#include "console/staticTripUnitInfoDisplayForm.h"
#include "link/CommandBlockWriter.h"
#include "link/testkitStringMgr.h"
#include "link/zentraPrCmdForm.h"
#include "platform/ProgramPaths.h"
#include "simkit/SimKitDevice.h"
#include "support/CompletionRecorder.h"
#include "support/EventLoopWait.h"
#include "support/KitConnection.h"
#include "support/ModalDriver.h"
#include "support/StringsDbFile.h"
#include "windowing/disableSysClose.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

// Tab indexes count from 0, so this is the ninth page of the console.
constexpr int kTripUnitDbTab = 8;
// Upper limit for one driver, so a window that never appears ends in a failed check in finish()
// and not in a test that hangs.
constexpr int kDriverTimeoutMs = 20000;
constexpr int kStringsCommand = 266;
constexpr int kDirectoryCommand = 294;

using Sets = std::array<QStringList, 9>;

// Compared character for character with the box's text, so the tabs and carriage returns count as
// much as the words.
const QString kRefreshQuestion = QStringLiteral(
    "This operation may take several minutes to complete.\t\r\n\t\r\nTo continue, press <OK>.  Otherwise, press <Cancel>.");

// What the PC holds before the kit is asked: a complete "str.db".
const Sets kHeldSets = {
    QStringList{"Held family A", "Held family B"},
    QStringList{"Held type A"},
    QStringList{"Held IEC", "Held UL", "Held ANSI"},
    QStringList{"Held 50 kA"},
    QStringList{"Held LSI", "Held LSIG"},
    QStringList{"Held series 4"},
    QStringList{"Held Modbus"},
    QStringList{"Held overheated", "Held jammed"},
    QStringList{"Held standard inverse"},
};
// Runs parallel to the texts of set 8: id 5 belongs to "Held overheated" and id 9 to "Held
// jammed". A text added to that set needs an id here.
const QList<qint32> kHeldErrorIds = {5, 9};

// What the kit holds: other texts than the PC, an empty set 7, and error
// texts that no list shows.
const Sets kKitSets = {
    QStringList{"Family A", "Family B", "Family C"},
    QStringList{"Type A", "Type B"},
    QStringList{"IEC", "UL", "ANSI", "GB"},
    QStringList{"50 kA"},
    QStringList{"LSIG"},
    QStringList{"Series 4", "Series 5"},
    QStringList{},
    QStringList{"Overheated", "No trip unit", "Breaker jammed"},
    QStringList{"Standard inverse", "Very inverse"},
};
// Parallel to the kit's set 8, so 5, 9 and 12 go with its three texts in order. Id 9 is second
// here as in the held ids, which lets one lookup check both databases.
const QList<int> kKitErrorIds = {5, 9, 12};

// Every list the viewer has, as the sets show in them.
QList<QStringList> listed(const Sets &sets)
{
    // Every list exists from the start, so a set without texts leaves an empty list in its place:
    // the kit's empty set 7 gives an empty list at index 6.
    QList<QStringList> lists(staticTripUnitInfoDisplayForm::kListCount);
    // Sets count from 1 and the array from 0: set 9 is read from sets[8] and lands in list 7. Set
    // 8 has to be skipped because its list index is -1, which would write outside the lists.
    for (int set = 1; set <= 9; ++set) {
        if (set != 8)
            lists[staticTripUnitInfoDisplayForm::stringSetToListIndex(set)] = sets[set - 1];
    }
    return lists;
}

QList<QStringList> listContents(const staticTripUnitInfoDisplayForm *viewer)
{
    // Keeps the order of lstStringSet, so the result can be compared directly with what listed()
    // returns.
    QList<QStringList> lists;
    for (const QListWidget *list : viewer->lstStringSet) {
        QStringList items;
        for (int row = 0; row < list->count(); ++row)
            items << list->item(row)->text();
        lists << items;
    }
    return lists;
}

// The string sets asked for with command 266, in order (set 8 included).
QList<int> setsRequested(const SimKitDevice &device)
{
    QList<int> sets;
    // Word 0 of a block is the command number, word 3 the set, and word 4 must hold 65535, which
    // is -1 once read as signed. value() gives 0 for a word that a short block lacks, so such a
    // block fails the test on word 4 instead of reading past its end.
    for (const QVector<quint16> &block : device.commandsReceived()) {
        if (block.value(0) == kStringsCommand && qint16(block.value(4)) == -1)
            sets << block.value(3);
    }
    return sets;
}

} // namespace

// Each test runs between init() and cleanup(), with its own program folder, kit and link handler.
// A click that opens a modal window returns only after that window has closed, so a test queues
// what the driver has to do first, clicks next, calls finish(), and compares the collected values
// last.
class TestStringsViewer : public QObject
{
    Q_OBJECT

private:
    // Removes its directory when destroyed, so cleanup() first points ProgramPaths elsewhere.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<KitConnection> m_kit;
    // Owned here while the link keeps a plain pointer to it, so the link's pointer has to be
    // cleared before this is reset.
    std::unique_ptr<CompletionRecorder> m_previousHandler;

    // Worked out at each call, so it follows the folder that init() sets for the current test.
    QString cachePath() const { return ProgramPaths::filePath(QStringLiteral("str.db")); }
    SimKitDevice &device() { return m_kit->device(); }

    void holdOnPc(const Sets &sets, const QList<qint32> &errorIds)
    {
        // The reset has to follow the write: the next instance() then starts from the new file and
        // not from texts held earlier. isFull() confirms that the file was accepted as complete.
        QVERIFY(StringsDbFile::write(cachePath(), sets, errorIds));
        testkitStringMgr::resetForTests();
        QVERIFY(testkitStringMgr::instance()->isFull());
    }

    // The console on its "Trip Unit DB" tab.
    mainForm *consoleOnTab8()
    {
        // Call this after holdOnPc(). Selecting the tab decides whether the display button is
        // enabled, and click() on a disabled button does nothing, so a database written later
        // would leave the test without a viewer.
        mainForm *console = mainForm::instance();
        console->mainAppTab->setCurrentIndex(kTripUnitDbTab);
        return console;
    }

    // Presses the viewer's OK once it offers it, after noting what it shows.
    void closeViewerWhenReady(ModalDriver &driver, QList<QStringList> *seen)
    {
        // Returning false leaves the step pending, so a viewer that is still filling its lists is
        // looked at again later. The contents are copied before the click because the click ends
        // the showing. The list behind seen has to live as long as the driver may run.
        driver.expect(QStringLiteral("strings viewer ready"), [seen](QWidget *w) {
            auto *viewer = qobject_cast<staticTripUnitInfoDisplayForm *>(w);
            if (!viewer || !viewer->cmdOK->isEnabled())
                return false;
            *seen = listContents(viewer);
            viewer->cmdOK->click();
            return true;
        });
    }

    void confirmRefresh(ModalDriver &driver, QMessageBox::StandardButton answer)
    {
        // Any other box is left alone, so the driver times out naming this step.
        driver.expect(QStringLiteral("refresh question (warning, OK and Cancel)"), [&driver, answer](QWidget *w) {
            // The icon and both buttons are checked together, which keeps a failure message from
            // being answered as if it were the question.
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || box->icon() != QMessageBox::Warning || !box->button(QMessageBox::Ok)
                || !box->button(QMessageBox::Cancel))
                return false;
            // Noted before the click, while the box is sure to exist. Tests compare this list to
            // prove which boxes came and in what order.
            driver.messageTexts << box->text();
            box->button(answer)->click();
            return true;
        });
    }

    static void finish(const ModalDriver &driver)
    {
        // Two different endings are told apart: the driver ran out of time, or the modal call came
        // back although a queued step never happened. A failed check returns from this helper
        // only, so the caller's own comparisons still run.
        QVERIFY2(!driver.timedOut(), qPrintable(QStringLiteral("timed out; still expected: ") + driver.pending()
                                                + QStringLiteral("; seen: ") + driver.log.join(QStringLiteral(" | "))));
        QVERIFY2(driver.allHandled(), qPrintable(QStringLiteral("never seen: ") + driver.pending()));
    }

private slots:
    void init()
    {
        // The order matters: the folder must exist before ProgramPaths is pointed at it, and the
        // string manager is reset after that so that nothing from the previous test's folder stays
        // in memory.
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        ProgramPaths::setProgramFolder(m_folder->path());
        testkitStringMgr::resetForTests();
        m_kit = std::make_unique<KitConnection>(KitConnection::InMemory);
        QVERIFY(m_kit->start());
        for (int set = 1; set <= 9; ++set) {
            // A reference into the kit's scenario, so clearing and appending change what the
            // simulated kit itself will answer.
            QVector<SimKitScenario::StringItem> &items = device().scenario().stringSet(set);
            items.clear();
            // Only set 8 carries ids; items of the other sets get 0. For set 8 and i = 1 this
            // appends id 9 with "No trip unit", while set 7 appends nothing and stays empty.
            for (int i = 0; i < kKitSets[set - 1].size(); ++i)
                items.append({set == 8 ? kKitErrorIds[i] : 0, kKitSets[set - 1][i]});
        }
        // A window that owned the link before the viewer opened.
        m_previousHandler = std::make_unique<CompletionRecorder>();
        // The tests later compare the link's handler with this pointer to see that the viewer gave
        // the link back.
        zentraPrCmdForm::instance()->cmdCompleteHandler = m_previousHandler.get();
    }

    void cleanup()
    {
        // The console goes first, while the kit and the handler it may still use exist.
        mainForm::unloadForm();
        m_kit.reset();
        // Must come before the recorder is destroyed, or the link would be left with a dangling
        // pointer.
        zentraPrCmdForm::instance()->cmdCompleteHandler = nullptr;
        m_previousHandler.reset();
        ProgramPaths::setProgramFolder(QString());
        m_folder.reset();
    }

    void stringSetToListIndex_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("list");
        // -1 stands for "no list" and is expected on both sides of the range 1 to 9 as well as for
        // set 8.
        QTest::newRow("below the sets") << 0 << -1;
        QTest::newRow("negative") << -1 << -1;
        QTest::newRow("breaker families") << 1 << 0;
        QTest::newRow("breaker types") << 2 << 1;
        QTest::newRow("standards") << 3 << 2;
        QTest::newRow("interrupt ratings") << 4 << 3;
        QTest::newRow("trip-unit types") << 5 << 4;
        QTest::newRow("trip-unit families") << 6 << 5;
        QTest::newRow("communication types") << 7 << 6;
        QTest::newRow("error texts have no list") << 8 << -1;
        // Set 8 takes up no list, so the sets after it move down by one more: 9 gives 7, not 8.
        QTest::newRow("Idmtl types") << 9 << 7;
        QTest::newRow("above the sets") << 10 << -1;
    }

    void stringSetToListIndex()
    {
        QFETCH(int, set);
        QFETCH(int, list);
        QCOMPARE(staticTripUnitInfoDisplayForm::stringSetToListIndex(set), list);
    }

    void displayIsOfferedOnlyForACompleteDatabase_data()
    {
        QTest::addColumn<bool>("complete");
        QTest::newRow("complete str.db") << true;
        QTest::newRow("no str.db") << false;
    }

    void displayIsOfferedOnlyForACompleteDatabase()
    {
        QFETCH(bool, complete);
        // The file has to be in place before the tab is selected, since that is when completeness
        // is judged.
        if (complete)
            holdOnPc(kHeldSets, kHeldErrorIds);
        mainForm *console = mainForm::instance();
        // Enabled from the start; only selecting the tab applies the rule.
        console->cmdShowStaticTripUnitInfo->setEnabled(!complete);
        console->mainAppTab->setCurrentIndex(kTripUnitDbTab);
        QCOMPARE(console->cmdShowStaticTripUnitInfo->isEnabled(), complete);
        // Reading from the kit is offered in both rows, because it is the way to get a database
        // when there is none.
        QVERIFY(console->cmdGetStaticTripUnitInfo->isEnabled());
    }

    // However the viewer comes to its lists, they show what the database
    // holds at the end, and the link's handler is the one from before.
    void listsShowTheDatabase_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QString>("how"); // display, refresh, or direct (no refill asked)
        QTest::addColumn<bool>("fromKit");
        QTest::newRow("display with a complete str.db") << true << "display" << false;
        QTest::newRow("refresh over an older str.db") << true << "refresh" << true;
        QTest::newRow("refresh without str.db") << false << "refresh" << true;
        // forceRefill is false here, yet the kit is expected to be read, because there is no
        // complete database to show.
        QTest::newRow("no refill asked, no str.db") << false << "direct" << true;
    }

    void listsShowTheDatabase()
    {
        QFETCH(bool, cached);
        QFETCH(QString, how);
        QFETCH(bool, fromKit);
        if (cached)
            holdOnPc(kHeldSets, kHeldErrorIds);
        mainForm *console = consoleOnTab8();

        QList<QStringList> seen;
        ModalDriver driver(kDriverTimeoutMs);
        // The question comes before the viewer, so its step is queued first. The display and
        // direct paths must not ask, which the check of messageTexts confirms.
        if (how == "refresh")
            confirmRefresh(driver, QMessageBox::Ok);
        closeViewerWhenReady(driver, &seen);
        if (how == "display") {
            console->cmdShowStaticTripUnitInfo->click();
        } else if (how == "refresh") {
            console->cmdGetStaticTripUnitInfo->click();
        } else {
            // Bypasses the buttons: without str.db the display button is disabled, and the refresh
            // button would ask its question first.
            staticTripUnitInfoDisplayForm::instance()->forceRefill = false;
            staticTripUnitInfoDisplayForm::instance()->showModal(console);
        }
        finish(driver);

        // The held and the kit's texts differ in every set, so a single list filled from the wrong
        // source shows up.
        QCOMPARE(seen, listed(fromKit ? kKitSets : kHeldSets));
        // Set 8 is requested although no list shows it, since the database needs its error texts.
        // Showing the held database must send no string request at all.
        QCOMPARE(setsRequested(device()), fromKit ? (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}) : QList<int>{});
        QCOMPARE(driver.messageTexts, how == "refresh" ? QStringList{kRefreshQuestion} : QStringList{});
        QCOMPARE(zentraPrCmdForm::instance()->cmdCompleteHandler, m_previousHandler.get());

        // A read from the kit is kept in str.db for the next run.
        testkitStringMgr::resetForTests();
        testkitStringMgr *strings = testkitStringMgr::instance();
        QVERIFY(strings->isFull());
        const Sets &expected = fromKit ? kKitSets : kHeldSets;
        // The kit's set 7 counts 0 elements and isFull() must still hold: an empty set that has
        // been read does not make the database incomplete.
        for (int set = 1; set <= 9; ++set)
            QCOMPARE(strings->getNumSubElements(set), expected[set - 1].size());
        // Set 5 is looked up by position: 0 gives "LSIG" after a read from the kit and "Held LSI"
        // otherwise.
        QCOMPARE(strings->getDbString(5, 0), expected[4].value(0));
        // Set 8 is looked up by error id, not by position: 9 finds the second text, "No trip unit"
        // from the kit or "Held jammed" from the PC.
        QCOMPARE(strings->getDbString(8, 9), expected[7].value(1));
    }

    // A refresh fills the lists item by item in the order of the sets while
    // the viewer is busy; showing it again starts from empty lists.
    void refreshFillsItemByItem()
    {
        mainForm *console = consoleOnTab8();
        // The connections below are made on this instance before the click, so the console has to
        // show this same instance both times.
        staticTripUnitInfoDisplayForm *viewer = staticTripUnitInfoDisplayForm::instance();
        QList<int> listOfEachItem;
        QList<int> cursorAtEachItem;
        QList<bool> okAtEachItem;
        for (int i = 0; i < staticTripUnitInfoDisplayForm::kListCount; ++i) {
            // rowsInserted comes once for each insertion, however many rows it adds. Adding a
            // whole set in one call would therefore give fewer entries than there are items, and
            // the comparison would fail.
            connect(viewer->lstStringSet[i]->model(), &QAbstractItemModel::rowsInserted, viewer,
                    [&, i] {
                        listOfEachItem << i;
                        cursorAtEachItem << viewer->cursor().shape();
                        okAtEachItem << viewer->cmdOK->isEnabled();
                    });
        }

        // With the kit's sets this becomes 0,0,0,1,1,2,2,2,2,3,4,5,5,7,7: fifteen entries, with no
        // 6 because set 7 is empty.
        QList<int> expectedLists;
        for (int set = 1; set <= 9; ++set) {
            if (set != 8) {
                for (int n = 0; n < kKitSets[set - 1].size(); ++n)
                    expectedLists << staticTripUnitInfoDisplayForm::stringSetToListIndex(set);
            }
        }
        // The second round finds a full database and filled lists. Rows left from the first would
        // appear twice in seen. Only the list numbers are cleared per round; cursor and button
        // states are gathered over both.
        for (int showing = 1; showing <= 2; ++showing) {
            listOfEachItem.clear();
            QList<QStringList> seen;
            ModalDriver driver(kDriverTimeoutMs);
            confirmRefresh(driver, QMessageBox::Ok);
            closeViewerWhenReady(driver, &seen);
            console->cmdGetStaticTripUnitInfo->click();
            finish(driver);
            QCOMPARE(seen, listed(kKitSets));
            QCOMPARE(listOfEachItem, expectedLists);
        }
        // all_of is true for an empty range, so without this check the cursor test would pass when
        // nothing was recorded.
        QVERIFY(!cursorAtEachItem.isEmpty());
        QVERIFY(std::all_of(cursorAtEachItem.begin(), cursorAtEachItem.end(),
                            [](int shape) { return shape == Qt::WaitCursor; }));
        QVERIFY(!okAtEachItem.contains(true));
        QVERIFY(viewer->cursor().shape() != Qt::WaitCursor);
        // The lambdas refer to local variables of this test, so they must be disconnected before
        // it returns; the viewer may outlive it.
        for (QListWidget *list : viewer->lstStringSet)
            disconnect(list->model(), nullptr, viewer, nullptr);
    }

    void cancellingTheRefreshQuestionSendsNothing()
    {
        holdOnPc(kHeldSets, kHeldErrorIds);
        mainForm *console = consoleOnTab8();
        ModalDriver driver(kDriverTimeoutMs);
        confirmRefresh(driver, QMessageBox::Cancel);
        console->cmdGetStaticTripUnitInfo->click();
        finish(driver);
        QCOMPARE(driver.messageTexts, QStringList{kRefreshQuestion});
        // One entry means the question was the only window the driver dealt with, so no viewer
        // followed the Cancel.
        QCOMPARE(driver.log.size(), 1);
        // Long enough for a request sent on the way to reach the kit.
        EventLoopWait::passes();
        // The whole transcript is checked and not just string requests, so any other traffic would
        // fail too.
        QCOMPARE(device().transcript(), QStringList());
        QVERIFY(testkitStringMgr::instance()->isFull());
        QCOMPARE(zentraPrCmdForm::instance()->cmdCompleteHandler, m_previousHandler.get());
    }

    void kitFailureEndsTheViewer_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        // Two sets have already been read when the reply stays away, so this row also shows that a
        // partial read does not reach str.db.
        QTest::newRow("no reply to the third string request")
            << "no-reply,cmd=266,step=5,from=3"
            << "Could not locate Varnel.\r\nCheck cabling.\r\n\r\n(Command state: Getting fixed return data)";
        // The pair at the end of the message repeats the kit's result 12 and the command number
        // 266.
        QTest::newRow("kit error on the sixth string request")
            << "kit-result=12,cmd=266,from=6"
            << "Failure from Varnel while processing protected command\r\n\r\n(12:266)";
        QTest::newRow("refused register at the first semaphore read")
            << "exception=2,step=0" << "Inaccessible Modbus Register.  Operation Aborted.";
    }

    void kitFailureEndsTheViewer()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        holdOnPc(kHeldSets, kHeldErrorIds);
        // Taken before the failing refresh, so the file can be compared byte for byte afterwards.
        const QByteArray cacheBefore = [this] {
            QFile f(cachePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        m_kit->addFault(fault);
        mainForm *console = consoleOnTab8();

        ModalDriver driver(kDriverTimeoutMs);
        confirmRefresh(driver, QMessageBox::Ok);
        // Answers the failure message. No step presses the viewer's OK, so the click below returns
        // only if the viewer closes by itself.
        driver.answerMessageBox(QMessageBox::Ok);
        console->cmdGetStaticTripUnitInfo->click();
        finish(driver);

        QCOMPARE(driver.messageTexts, (QStringList{kRefreshQuestion, message}));
        QVERIFY(!staticTripUnitInfoDisplayForm::instance()->isVisible());
        QCOMPARE(zentraPrCmdForm::instance()->cmdCompleteHandler, m_previousHandler.get());
        QFile cache(cachePath());
        QVERIFY(cache.open(QIODevice::ReadOnly));
        QCOMPARE(cache.readAll(), cacheBefore);

        // The window that owned the link before hears its next request.
        zentraPrCmdForm *link = zentraPrCmdForm::instance();
        // Any command would serve; this one differs from the viewer's own, and its outcome must
        // reach the earlier handler.
        CommandBlockWriter(*link->protectedCmdAS(), kDirectoryCommand).finish();
        // Cleared before sending because a fault can outlast the refresh: the third row's names no
        // command and could hit this request as well.
        device().clearFaults();
        link->sendCmd(true);
        QVERIFY(m_previousHandler->waitForOutcome());
        // Success and failure count alike, since the point is who is told. The sum of 1 rules out
        // a second report.
        QCOMPARE(m_previousHandler->completions + m_previousHandler->failures, 1);
    }

    // The viewer's own frame: only OK leads out, and its lists and titles
    // fit its client area without covering one another.
    void windowFrame()
    {
        holdOnPc(kHeldSets, kHeldErrorIds);
        mainForm *console = consoleOnTab8();
        QStringList titles;
        QString caption;
        bool closeRemoved = false;
        Qt::WindowFlags flags;
        QList<QRect> areas;
        QSize client;
        ModalDriver driver(kDriverTimeoutMs);
        // Values are only collected while the viewer is open and are compared after it has closed,
        // because the QtTest macros cannot return from a lambda that yields a bool.
        driver.expect(QStringLiteral("strings viewer"), [&](QWidget *w) {
            auto *viewer = qobject_cast<staticTripUnitInfoDisplayForm *>(w);
            if (!viewer || !viewer->cmdOK->isEnabled())
                return false;
            caption = viewer->windowTitle();
            // Fixes the numbering used in the failure texts below: titles 0 to 7, lists 8 to 15,
            // the OK button 16.
            for (const QLabel *title : viewer->lblStringSet) {
                titles << title->text();
                areas << title->geometry();
            }
            for (const QListWidget *list : viewer->lstStringSet)
                areas << list->geometry();
            areas << viewer->cmdOK->geometry();
            titles << viewer->cmdOK->text();
            closeRemoved = disableSysClose::isSystemCloseRemoved(viewer);
            flags = viewer->windowFlags();
            client = viewer->size();
            viewer->cmdOK->click();
            return true;
        });
        console->cmdShowStaticTripUnitInfo->click();
        finish(driver);

        QCOMPARE(caption, QStringLiteral("Varnel String Database..."));
        QCOMPARE(titles, (QStringList{"Breaker Families:", "Breaker Types:", "Standards:", "Interrupt Ratings:",
                                      "Trip Unit Types:", "Trip Unit Families:", "Comm Types:", "Idmtl Types:", "OK"}));
        QVERIFY(closeRemoved);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)));
        // Works out to 490 by 388 pixels.
        QCOMPARE(client, QSize(7350 / 15, 5820 / 15));
        const QRect inside(QPoint(0, 0), client);
        for (int i = 0; i < areas.size(); ++i) {
            QVERIFY2(inside.contains(areas[i]), qPrintable(QString::number(i)));
            // Starting at i + 1 tests each pair once and never an area against itself. Areas that
            // merely touch do not intersect, so they pass.
            for (int j = i + 1; j < areas.size(); ++j)
                QVERIFY2(!areas[i].intersects(areas[j]), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
        }
    }
};

QTEST_MAIN(TestStringsViewer)
#include "tst_stringsviewer.moc"
