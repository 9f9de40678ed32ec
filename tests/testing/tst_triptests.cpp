// The test window's manual and automatic modes as a test engineer drives
// them against the simulated kit: the scan and its pick lists, the test
// runs, the results list, kit errors and every way out.
#include "console/mainForm.h"
#include "link/BreakerParamsMgr.h"
#include "platform/ProgramPaths.h"
#include "records/AutoTestLogger.h"
#include "records/GenPurposeFormatRoutines.h"
#include "records/ManualTestLogger.h"
#include "records/SingLineAutTstLog.h"
#include "records/breaker.h"
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitScenario.h"
#include "link/testkitStringMgr.h"
#include "support/EventLoopWait.h"
#include "support/KitConnection.h"
#include "support/LogLines.h"
#include "support/NoNumbers.h"
#include "support/StringsDbFile.h"
#include "testing/TestWindowStateMachine.h"
#include "testing/dlgAutoDismissOkMsgBox.h"
#include "testing/performTestForm.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>
#include <QtTest>

#include <deque>
#include <functional>

namespace {

using Machine = TestWindowStateMachine;

// Plays the user: answers every message box (recording its text), and runs
// the next action once it says it could act. A window still open after the
// deadline is closed so a failing test cannot hang.
class Autopilot : public QObject
{
public:
    using Action = std::function<bool(performTestForm *w)>;

    // Build the pilot before calling open(). The window's modal call does not return until the
    // window closes, so the polls have to be running already and are delivered by the event loop
    // inside that call. The deadline also counts from here, so it covers the whole showing and not
    // each action separately.
    explicit Autopilot(performTestForm *w, int deadlineMs = 30000) : m_window(w)
    {
        // One pilot at a time may be alive, because the static press() and later() find it through
        // this pointer. Tests that show the window several times give each showing its own block,
        // so that the previous pilot is gone before the next one registers itself.
        s_current = this;
        m_clock.start();
        m_deadlineMs = deadlineMs;
        // The class has no Q_OBJECT macro. Connecting by member pointer works without it, whereas
        // a SLOT() string would not find poll().
        connect(&m_timer, &QTimer::timeout, this, &Autopilot::poll);
        m_timer.start(2);
    }

    // The pointer is cleared without checking whom it names. If two pilots overlapped, the end of
    // the older one would leave the newer one without its registration.
    ~Autopilot() override { s_current = nullptr; }

    // Actions run strictly in the order queued, and only the front one is tried. An action returns
    // false to be asked again at the next poll and true to be removed, so it must not change
    // anything it cannot repeat before it knows that it can act.
    void then(Action action) { m_actions.push_back(std::move(action)); }

    // A press from the event loop, not from inside the poll: the button may
    // open a modal box, which the poll must be free to answer.
    static void press(QPushButton *button)
    {
        later(button, [button] { button->click(); });
    }
    // Needs a live pilot, since s_current is used without a check. The context object bounds the
    // call: Qt drops a single shot whose context is destroyed before it fires, and the pending
    // flag would then stay set for the rest of that pilot.
    static void later(QObject *context, std::function<void()> act)
    {
        // Holds back the next queued action until this one has been delivered. Without it, a poll
        // that comes before the zero timer could find the same panel still usable and act on a
        // press that has not happened yet.
        s_current->m_pressPending = true;
        QTimer::singleShot(0, context, [act] {
            // The pilot may already have been destroyed when the timer fires, hence the check. The
            // flag is cleared before act() and not after it, because act() may sit in a modal box
            // for a long time and later actions must not be blocked until it returns.
            if (s_current)
                s_current->m_pressPending = false;
            act();
        });
    }
    // True once each queued action has returned true. Tests check it next to timedOut, because a
    // window that closes early leaves actions in the queue without ever reaching the deadline.
    bool allDone() const { return m_actions.empty(); }
    bool timedOut = false;
    // "title|text" of each self-dismissing box, the text of each message box.
    QStringList boxes;
    QStringList messages;

private:
    // Does at most one thing per tick, in a fixed order: answer an open box, give up after the
    // deadline, or try the front action. Boxes come first because an action must not work on the
    // window while a box covers it.
    void poll()
    {
        // The test window is itself shown modally and may be what is returned here. Both casts
        // then give null and the poll goes on to the deadline and the actions.
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<dlgAutoDismissOkMsgBox *>(modal)) {
            boxes << box->windowTitle() + QLatin1Char('|') + box->lblMsg->text();
            box->cmdOkButton->click();
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            messages << box->text();
            // Ends the box with the result of an OK press, whichever buttons it offers, so the
            // code that waits for it continues as if the user had agreed.
            box->done(QMessageBox::Ok);
            return;
        }
        if (m_clock.elapsed() > m_deadlineMs) {
            // Recorded before the window is unloaded, so that a test can tell a forced close from
            // a normal one. Actions still queued are not tried after this point, since each later
            // poll takes this branch again or answers a box.
            timedOut = true;
            m_window->unloadWindow();
            return;
        }
        // The action is removed only after it has returned true. One that deliberately keeps
        // returning false stays at the front and can handle a whole series of panels, as
        // pickEveryListThenCancel() does.
        if (!m_pressPending && !m_actions.empty() && m_actions.front()(m_window))
            m_actions.pop_front();
    }

    static inline Autopilot *s_current = nullptr;
    performTestForm *m_window;
    bool m_pressPending = false;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_deadlineMs = 30000;
    std::deque<Action> m_actions;
};

bool usable(QWidget *panel, QPushButton *button)
{
    return panel->isVisible() && panel->isEnabled() && button->isVisible() && button->isEnabled();
}

// Actions.
Autopilot::Action enterManualSettings(const QString &start, const QString &increment, const QString &end, bool step)
{
    // Captures by value, because the action runs from a poll long after this function's reference
    // parameters have gone out of scope.
    return [=](performTestForm *w) {
        if (!usable(w->frameManualTripTestSettings, w->cmdCfgManualTripTestOK))
            return false;
        // The three boxes are start, increment and end, in that order, the same order in which
        // settingsShown() reads them back. The texts are passed on unconverted, so tests can also
        // enter what is not a number.
        w->txtManualTripTestSetting[0]->setText(start);
        w->chkDoStepModeManual->setCheckState(step ? Qt::Checked : Qt::Unchecked);
        w->txtManualTripTestSetting[1]->setText(increment);
        w->txtManualTripTestSetting[2]->setText(end);
        Autopilot::press(w->cmdCfgManualTripTestOK);
        return true;
    };
}

Autopilot::Action startManualTest()
{
    return [](performTestForm *w) {
        if (!usable(w->frameGoManualTripTest, w->cmdGoManualtripTest))
            return false;
        Autopilot::press(w->cmdGoManualtripTest);
        return true;
    };
}

// Cancel on the start panel while the scanner runs: the window closes.
Autopilot::Action cancelManualStartPanel()
{
    return [](performTestForm *w) {
        if (!usable(w->frameGoManualTripTest, w->cmdCancelManualTripTest))
            return false;
        Autopilot::press(w->cmdCancelManualTripTest);
        return true;
    };
}

// The order is what the fault column of acceptedSettingsOfferedAgain_data() indexes: 0 Long Time,
// 1 Short Time, 2 Instantaneous, 3 Ground Fault. Changing it here changes which option those rows
// choose.
std::array<QRadioButton *, 4> manualFaultOptions(performTestForm *w)
{
    return {w->optLongTimeFault, w->optShortTimeFault, w->optInstFault, w->optGroundFault};
}

// Waits for both the machine's state and a usable button, so the press lands in exactly the state
// a test names. The state is compared first, so the button is not looked up while the machine is
// elsewhere. The lookup must then return a button, as its result is used without a null check.
Autopilot::Action clickInState(int state, std::function<QPushButton *(performTestForm *)> button)
{
    return [=](performTestForm *w) {
        if (w->machine()->testState() != state || !button(w)->isVisible() || !button(w)->isEnabled())
            return false;
        Autopilot::press(button(w));
        return true;
    };
}

// Without step mode unless stepSettings (start, increment, end) are given.
Autopilot::Action startAutoTests(const QStringList &stepSettings = {})
{
    return [=](performTestForm *w) {
        if (!usable(w->frameGoAutoTest, w->cmdAutoTestButton))
            return false;
        w->chkDoStepModeAuto->setCheckState(stepSettings.isEmpty() ? Qt::Unchecked : Qt::Checked);
        // An empty list leaves the boxes as the window filled them. Otherwise the entries go to
        // start, increment and end by position, so the list must not be longer than the window's
        // row of boxes.
        for (int i = 0; i < stepSettings.size(); ++i)
            w->txtAutoStepSetting[i]->setText(stepSettings[i]);
        Autopilot::press(w->cmdAutoTestButton);
        return true;
    };
}

QStringList rowTexts(QTreeWidget *list);

// Once the sequence is done: keeps the results list's rows (and whether OK
// stands alone in the middle of its panel), presses OK.
Autopilot::Action takeResultsAndClose(QStringList *rows, bool *okCentredAlone = nullptr)
{
    return [=](performTestForm *w) {
        // The same button starts the tests and later closes the window, so its text tells the two
        // apart. While it does not yet read OK the sequence is unfinished, and pressing it would
        // not be a close.
        if (w->cmdAutoTestButton->text() != QStringLiteral("OK") || !w->cmdAutoTestButton->isEnabled())
            return false;
        *rows = rowTexts(w->lvAutoTestResults);
        if (okCentredAlone) {
            // The one pixel of tolerance is for integer rounding in QRect. A button 80 wide at x
            // 60 in a panel 200 wide covers 60 to 139, so its centre is 99 while half the panel is
            // 100. The width limit keeps a button stretched over the panel, which would also be
            // centred, from passing.
            const QRect ok = w->cmdAutoTestButton->geometry();
            const int panelWidth = w->frameGoAutoTest->width();
            *okCentredAlone = !w->cmdCancelAutoTest->isVisible() && ok.width() < panelWidth / 2
                              && qAbs(ok.center().x() - panelWidth / 2) <= 1;
        }
        Autopilot::press(w->cmdAutoTestButton);
        return true;
    };
}

enum class Pick { OkButton, DoubleClick, EnterKey };

// Each pick list as offered (its id recorded) takes its preselected entry
// the given way; then Cancel on the automatic panel.
Autopilot::Action pickEveryListThenCancel(QList<int> *shown, bool *panelReached, Pick how = Pick::OkButton,
                                         QMap<int, int> *preselected = nullptr)
{
    // One action serves all the lists: it returns false after each pick and ends only when the
    // automatic panel appears. That a list is recorded once per showing rests on the pending-press
    // flag, which keeps this from running again until the pick has been delivered.
    return [=](performTestForm *w) {
        if (usable(w->frameGoAutoTest, w->cmdCancelAutoTest)) {
            *panelReached = true;
            Autopilot::press(w->cmdCancelAutoTest);
            return true;
        }
        if (!usable(w->frameUserSelect, w->cmdUserSelectOK))
            return false;
        *shown << w->lstUserSelect->property("listId").toInt();
        // Read before the pick is made, so the row is the one the window selected by itself. The
        // map is keyed by list id; a list shown twice would overwrite its row here but still
        // appear twice in shown.
        if (preselected)
            preselected->insert(shown->last(), w->lstUserSelect->currentRow());
        QListWidget *list = w->lstUserSelect;
        switch (how) {
        case Pick::OkButton:
            Autopilot::press(w->cmdUserSelectOK);
            break;
        case Pick::DoubleClick:
            // The item's position is worked out when the events are sent, in viewport coordinates,
            // which is what visualItemRect() returns and where an item view takes its mouse
            // events. The plain click goes first, as it does when a user double-clicks.
            Autopilot::later(list, [list] {
                const QPoint at = list->visualItemRect(list->currentItem()).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            });
            break;
        case Pick::EnterKey:
            Autopilot::later(list, [list] { QTest::keyClick(list, Qt::Key_Return); });
            break;
        }
        return false;
    };
}

// Word 0 of a block is its command number. value(0) yields 0 for an empty block instead of
// asserting, so such a block is simply not counted for a real command.
int blocksOf(KitConnection &kit, int commandId)
{
    int n = 0;
    for (const QVector<quint16> &b : kit.device().commandsReceived())
        n += b.value(0) == commandId ? 1 : 0;
    return n;
}

// Returns 0 when the kit has received nothing, so a comparison with a real command number fails
// cleanly instead of reading past an empty list.
int lastCommand(KitConnection &kit)
{
    const auto &blocks = kit.device().commandsReceived();
    return blocks.isEmpty() ? 0 : blocks.last().value(0);
}

// Gives one level for each box that states one, in the order shown. A box with "Injection Level:
// 12.5" adds 12.5, while the circuit breaker warning has no such text and adds nothing, so
// warnings and results can share one list.
QList<float> injectionLevels(const QStringList &boxes)
{
    static const QRegularExpression level(QStringLiteral("Injection Level: *([-0-9.]+)"));
    QList<float> levels;
    for (const QString &b : boxes) {
        const auto m = level.match(b);
        if (m.hasMatch())
            levels << m.captured(1).toFloat();
    }
    return levels;
}

// Seven columns joined give six bars, so splitting a row again yields exactly seven fields even
// when the last ones are empty. "Ground Fault|--Not|Test-able --||||" is three texts followed by
// four empty cells.
QStringList rowTexts(QTreeWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cols;
        for (int c = 0; c < 7; ++c)
            cols << list->topLevelItem(i)->text(c);
        rows << cols.join(u'|');
    }
    return rows;
}

// The settings boxes of the panel a mode shows, and its step box.
QStringList settingsShown(performTestForm *w, int mode)
{
    const bool manual = mode == Machine::ModeManual;
    const auto &boxes = manual ? w->txtManualTripTestSetting : w->txtAutoStepSetting;
    const QCheckBox *step = manual ? w->chkDoStepModeManual : w->chkDoStepModeAuto;
    QStringList shown;
    for (const QLineEdit *box : boxes)
        shown << box->text();
    // A box in the grey state counts as "no step" here, since only the fully checked state is read
    // as step mode.
    shown << (step->checkState() == Qt::Checked ? QStringLiteral("step") : QStringLiteral("no step"));
    return shown;
}

// Once the settings panel of the mode is usable: what it offers, then the
// panel's Cancel.
Autopilot::Action readSettingsAndLeave(int mode, QStringList *shown)
{
    // The texts are copied out before Cancel is queued. The press runs from a later event, so the
    // panel is still as the window filled it when this action returns.
    return [=](performTestForm *w) {
        const bool manual = mode == Machine::ModeManual;
        QPushButton *cancel = manual ? w->cmdCfgManualTripTestCancel : w->cmdCancelAutoTest;
        if (!usable(manual ? w->frameManualTripTestSettings : w->frameGoAutoTest, cancel))
            return false;
        *shown = settingsShown(w, mode);
        Autopilot::press(cancel);
        return true;
    };
}

// QJsonObject has value semantics: toObject() returns a copy, so the changed group has to be put
// back for the kit to see it. Other keys of the group survive, and a group that is absent starts
// as an empty object.
void setOption(KitConnection &kit, const QString &group, const QString &key, const QJsonValue &value)
{
    QJsonObject &options = kit.device().scenario().options;
    QJsonObject settings = options.value(group).toObject();
    settings.insert(key, value);
    options.insert(group, settings);
}

void setScanOption(KitConnection &kit, const QString &key, const QJsonValue &value)
{
    setOption(kit, QStringLiteral("breakerScan"), key, value);
}

void setTestRunOption(KitConnection &kit, const QString &key, const QJsonValue &value)
{
    setOption(kit, QStringLiteral("testRun"), key, value);
}

// The values the kit allows for one pick list, the others as they were.
void setValidOptions(KitConnection &kit, int listId, const QJsonArray &values)
{
    // The allowed values sit two objects below the options, so both levels are read, changed and
    // written back. Writing only the new list would drop the values the scenario allows for the
    // other lists.
    const QJsonObject scan = kit.device().scenario().options.value(QStringLiteral("breakerScan")).toObject();
    QJsonObject valid = scan.value(QStringLiteral("validOptions")).toObject();
    valid.insert(QString::number(listId), values);
    setScanOption(kit, QStringLiteral("validOptions"), valid);
}

// Every automatic test the kit runs ends with this trip time and status 7.
void setAutomaticResult(KitConnection &kit, double tdActual)
{
    setTestRunOption(kit, QStringLiteral("automaticResult"),
                     QJsonObject{{QStringLiteral("tdActual"), tdActual}, {QStringLiteral("errorCode"), 0},
                                 {QStringLiteral("status"), 7}});
}

// Step mode with the given fault type (start, increment, end).
Autopilot::Action startAutoSteps(const QStringList &stepSettings, bool groundFault)
{
    // Wraps the plain start action so that the fault type is chosen in the same poll as the press.
    // Index 0 is Overload and 1 is Ground Fault. Passing on the inner result keeps the action
    // queued until the start has really been pressed.
    const Autopilot::Action start = startAutoTests(stepSettings);
    return [=](performTestForm *w) {
        if (!usable(w->frameGoAutoTest, w->cmdAutoTestButton))
            return false;
        w->optFaultStyleAutoStepTest[groundFault ? 1 : 0]->setChecked(true);
        return start(w);
    };
}

} // namespace

// The tests share one order: start a simulated kit, add its faults or options, build a pilot and
// queue the user's actions, then call open(), which returns once the window has closed. What the
// pilot collected and what the kit received are checked after that. Faults and actions added after
// open() would come too late.
class TestTripTests : public QObject
{
    Q_OBJECT

private:
    // Stands in for the program folder, so the strings database and whatever else is resolved
    // through ProgramPaths stay out of a real installation. The folder is deleted with the test
    // object, after cleanupTestCase() has pointed the program elsewhere.
    QTemporaryDir folder;
    // Set by open() and still used after the window has closed, for isLoaded(). The window object
    // therefore has to outlive its own closing. Most pilot actions take a parameter of the same
    // name, which hides this field.
    performTestForm *w = nullptr;

    // Mode and scan option are set before the window is shown, so that it loads with them. The
    // pilot was given its window by the same instance() call, and both must get the same object or
    // the pilot would watch a window that is not shown.
    void open(int mode, bool quickScan)
    {
        w = performTestForm::instance();
        w->setTestMode(mode);
        w->setDoQuickBreakerScan(quickScan);
        w->showModal(nullptr);
    }

    // A one-step series at Ie 2 with the given fault type, run to its end
    // and closed with OK; no message box on the way.
    void runOneAutoStep(bool groundFault, QStringList *rows, QStringList *boxes)
    {
        // From 2 by 1 to 2 gives a single test, because the next value, 3, is past the end. A
        // check that fails in here returns from this helper only; the caller then continues with
        // boxes unfilled, which is why callers also check the number of rows.
        Autopilot pilot(performTestForm::instance());
        pilot.then(startAutoSteps({QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("2")}, groundFault));
        pilot.then(takeResultsAndClose(rows));
        open(Machine::ModeAutomatic, true);
        QVERIFY(!pilot.timedOut);
        QCOMPARE(pilot.messages, QStringList());
        *boxes = pilot.boxes;
    }

    // Settings that are no numbers are refused with 335: the panel stays
    // with what was typed, nothing goes to the kit, and the next showing
    // offers what was saved before.
    void settingsThatAreNoNumbers(int mode)
    {
        QFETCH(QStringList, settings); // start, increment, end
        QFETCH(bool, step);
        QFETCH(bool, accepted);
        const bool manual = mode == Machine::ModeManual;
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        QStringList before;
        QStringList keptAfterRefusal;
        QStringList after;
        // Both start at -1, so a run in which no press was made cannot look like one that sent
        // something: -1 is not greater than 0.
        qsizetype transactionsAtPress = -1;
        qsizetype sentAfterPress = -1;
        QStringList resultRows;
        {
            Autopilot pilot(performTestForm::instance());
            const Autopilot::Action enter = manual ? enterManualSettings(settings[0], settings[1], settings[2], step)
                                                   : startAutoTests(settings);
            // What the panel offers and the transcript length are taken before enter() overwrites
            // the boxes and queues the press. They are kept only when enter() has acted, since
            // values from earlier polls may come from a panel that was not ready yet.
            pilot.then([&, enter](performTestForm *w) {
                const QStringList shown = settingsShown(w, mode);
                const qsizetype transactions = kit.device().transcript().size();
                if (!enter(w))
                    return false;
                before = shown;
                transactionsAtPress = transactions;
                return true;
            });
            // Runs only after the press has been delivered and any refusal box answered, because
            // poll() keeps actions back while a press is pending and deals with boxes first. The
            // panel is therefore seen in the state the refusal left it.
            pilot.then([&](performTestForm *w) {
                // Enough for a request sent by the press to reach the kit
                // (the accepted rows show it does).
                EventLoopWait::passes();
                sentAfterPress = kit.device().transcript().size() - transactionsAtPress;
                if (accepted)
                    return true;
                keptAfterRefusal = settingsShown(w, mode).mid(0, 3);
                QPushButton *cancel = manual ? w->cmdCfgManualTripTestCancel : w->cmdCancelAutoTest;
                if (cancel->isVisible() && cancel->isEnabled())
                    Autopilot::press(cancel);
                else // taken, and the run under way: no need to wait for its end
                    Autopilot::later(w, [w] { w->unloadWindow(); });
                return true;
            });
            // Accepted settings lead on to different places. Manual mode stops at its start panel
            // and can be cancelled there without a test; automatic mode starts at once, so the run
            // is taken to its end and closed with OK.
            if (accepted && manual) {
                pilot.then(cancelManualStartPanel());
            } else if (accepted) {
                pilot.then(takeResultsAndClose(&resultRows));
            }
            open(mode, true);
            QVERIFY(!pilot.timedOut);
            QVERIFY(pilot.allDone());
            const QString refused = QStringLiteral("You must enter numeric values for these settings.\t\r\nStarting "
                                                   "and Ending values must be positive.");
            // Checked in both directions: the refusal must appear for bad settings and must be
            // absent for good ones. For a refused row it must also be the only message of the
            // showing.
            QCOMPARE(pilot.messages.contains(refused), !accepted);
            if (!accepted) {
                QCOMPARE(pilot.messages, QStringList{refused});
                QCOMPARE(keptAfterRefusal, settings);
            }
        }
        QCOMPARE(sentAfterPress > 0, accepted);
        {
            // A second showing with its own pilot reveals what was saved. The panel of the first
            // one could only show what was still in its boxes.
            Autopilot pilot(performTestForm::instance());
            pilot.then(readSettingsAndLeave(mode, &after));
            open(mode, true);
            QVERIFY(!pilot.timedOut);
            QVERIFY(pilot.allDone());
        }
        // For accepted rows only the start value is compared, because a manual row without step
        // mode enters empty increment and end texts that are not taken over. For refused rows all
        // four entries must equal what was offered before.
        if (accepted)
            QCOMPARE(after.first(), settings.first());
        else
            QCOMPARE(after, before);
    }

private slots:
    // The order matters here. The folder is set before paths are resolved through it, and the
    // string manager is reset after the database has been written, so that the instance checked at
    // the end is one that reads the new file.
    void initTestCase()
    {
        mainForm::registerWithTestWindow();
        ProgramPaths::setProgramFolder(folder.path());
        // The console's load sets the window's options; load it first so a
        // test's own settings stand.
        mainForm::instance();
        Machine::setTimerIntervalForTests(20);
        // A complete strings database, so the kit's error texts are known.
        std::array<QStringList, 9> sets;
        for (int set = 0; set < 9; ++set)
            sets[set] = QStringList{QStringLiteral("S%1 zero").arg(set + 1), QStringLiteral("S%1 one").arg(set + 1)};
        // Replaces one set with two texts the tests can recognise. They pair by position with the
        // codes 44 and 9 given below: a fault with code 44 is expected to show the first text and
        // one with code 9 the second.
        sets[7] = QStringList{QStringLiteral("TEST MNGR PARAMETER ERROR"), QStringLiteral("Breaker not connected")};
        QVERIFY(StringsDbFile::write(ProgramPaths::filePath(QStringLiteral("str.db")), sets, {44, 9}));
        testkitStringMgr::resetForTests();
        QVERIFY(testkitStringMgr::instance()->isFull());
    }
    void cleanupTestCase()
    {
        Machine::setTimerIntervalForTests(0);
        mainForm::unloadForm();
        ProgramPaths::setProgramFolder(QString());
    }

    void manualSteps_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("increment");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("step");
        QTest::addColumn<QList<float>>("levels");
        // Counting stops at the last value that is not past the end. From 10 by 5 to 20 the next
        // would be 25, leaving three levels; with an end of 12 the next is 15, leaving one. In the
        // falling row the next after 10 would be 5, which is past the end in the other direction.
        QTest::newRow("10 by 5 to 20") << "10" << "5" << "20" << true << QList<float>{10, 15, 20};
        QTest::newRow("10 by 5 to 12: the next is past the end") << "10" << "5" << "12" << true << QList<float>{10};
        QTest::newRow("20 by -5 to 10: falling") << "20" << "-5" << "10" << true << QList<float>{20, 15, 10};
        QTest::newRow("no step mode: one test, the boxes unread") << "7.5" << "x" << "-1" << false << QList<float>{7.5f};
    }

    // Each test is preceded by the warning, polled until done, reported in
    // a self-dismissing box, and stopped; the window closes after the last.
    void manualSteps()
    {
        QFETCH(QString, start);
        QFETCH(QString, increment);
        QFETCH(QString, end);
        QFETCH(bool, step);
        QFETCH(QList<float>, levels);
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        Autopilot pilot(performTestForm::instance());
        pilot.then(enterManualSettings(start, increment, end, step));
        pilot.then(startManualTest());
        open(Machine::ModeManual, true);
        QVERIFY(!pilot.timedOut);
        QVERIFY(pilot.allDone());
        QCOMPARE(pilot.messages, QStringList());
        QCOMPARE(injectionLevels(pilot.boxes), levels);
        // Command 302 starts a manual test, 304 asks for its status and 303 stops it. For three
        // levels the kit must see three starts, three stops and at least nine status requests.
        // Starts and stops are exact, so a test left running or stopped twice is caught.
        QCOMPARE(blocksOf(kit, 302), levels.size());
        QCOMPARE(blocksOf(kit, 303), levels.size());
        QVERIFY(blocksOf(kit, 304) >= 3 * levels.size()); // two "not done" and the result
        QCOMPARE(pilot.boxes.count(QStringLiteral("trevond|This test will trip the circuit breaker.  The circuit "
                                                  "breaker should be closed before starting this test.")),
                 levels.size());
        QVERIFY(!w->isLoaded());
    }

    void stepBoxTakesOnAndOffOnly_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("manual, mouse") << int(Machine::ModeManual) << true;
        QTest::newRow("manual, Space") << int(Machine::ModeManual) << false;
        QTest::newRow("automatic, mouse") << int(Machine::ModeAutomatic) << true;
        QTest::newRow("automatic, Space") << int(Machine::ModeAutomatic) << false;
    }

    // The grey state only carries the saved setting to the box at load: a
    // user's press from off turns step mode on, and OK then runs a series.
    void stepBoxTakesOnAndOffOnly()
    {
        QFETCH(int, mode);
        QFETCH(bool, byMouse);
        const bool manual = mode == Machine::ModeManual;
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        QStringList pressed;
        QStringList rows;
        Autopilot pilot(performTestForm::instance());
        pilot.then([&](performTestForm *w) {
            QPushButton *ok = manual ? w->cmdCfgManualTripTestOK : w->cmdAutoTestButton;
            if (!usable(manual ? w->frameManualTripTestSettings : w->frameGoAutoTest, ok))
                return false;
            QCheckBox *box = manual ? w->chkDoStepModeManual : w->chkDoStepModeAuto;
            QWidget *increment = manual ? w->txtManualTripTestSetting[1] : w->txtAutoStepSetting[1];
            // Starts from a known state, since the window fills the box from the saved setting.
            // Three presses then give on, off, on. A box cycling through all three states would
            // give grey, on, off, so the first press already shows the difference.
            box->setCheckState(Qt::Unchecked);
            box->setFocus();
            for (int i = 0; i < 3; ++i) {
                if (byMouse) {
                    // A check box accepts clicks only in the area its style assigns, not over its
                    // whole width. Asking the style for the indicator's place makes the click hit
                    // under any style.
                    QStyleOptionButton option;
                    option.initFrom(box);
                    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
                    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
                } else {
                    QTest::keyClick(box, Qt::Key_Space);
                }
                pressed << QStringLiteral("%1, inputs %2")
                               .arg(box->checkState() == Qt::Checked     ? "on"
                                    : box->checkState() == Qt::Unchecked ? "off"
                                                                         : "grey",
                                    increment->isEnabled() ? "enabled" : "disabled");
            }
            // The third press has left step mode on, so these values must run as a series of
            // three: 10, 15, 20 in manual mode and 1, 1.5, 2 in automatic mode. Had the box only
            // looked checked, a single manual level or the band rows would appear instead.
            const QStringList settings = manual ? QStringList{"10", "5", "20"} : QStringList{"1", "0.5", "2"};
            const auto &boxes = manual ? w->txtManualTripTestSetting : w->txtAutoStepSetting;
            for (int i = 0; i < 3; ++i)
                boxes[i]->setText(settings[i]);
            Autopilot::press(ok);
            return true;
        });
        if (manual)
            pilot.then(startManualTest());
        else
            pilot.then(takeResultsAndClose(&rows));
        open(mode, true);
        QVERIFY(!pilot.timedOut);
        QVERIFY(pilot.allDone());
        QCOMPARE(pressed, (QStringList{"on, inputs enabled", "off, inputs disabled", "on, inputs enabled"}));
        if (manual) {
            QCOMPARE(injectionLevels(pilot.boxes), (QList<float>{10, 15, 20}));
        } else {
            QCOMPARE(rows.size(), 3);
            for (const QString &row : rows)
                QVERIFY2(row.startsWith(QStringLiteral("Step   Ie: ")), qPrintable(row));
        }
    }

    void acceptedSettingsOfferedAgain_data()
    {
        QTest::addColumn<int>("fault"); // the option's place in the panel
        QTest::addColumn<bool>("step");
        QTest::newRow("Long Time, step mode") << 0 << true;
        QTest::newRow("Short Time, step mode") << 1 << true;
        QTest::newRow("Instantaneous, step mode") << 2 << true;
        QTest::newRow("Ground Fault, step mode") << 3 << true;
        QTest::newRow("Long Time, no step mode") << 0 << false;
        QTest::newRow("Ground Fault, no step mode") << 3 << false;
    }

    // A later showing of the manual settings offers what the last accepted
    // OK entered, the fault type among them, not what a cancelled showing
    // in between was left with.
    void acceptedSettingsOfferedAgain()
    {
        QFETCH(int, fault);
        QFETCH(bool, step);
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        QString chosen;
        {
            Autopilot pilot(performTestForm::instance());
            const Autopilot::Action enter = enterManualSettings(QStringLiteral("7.5"), QStringLiteral("2.5"),
                                                                QStringLiteral("15"), step);
            // The option is set again on each poll until enter() acts, so a value the window loads
            // in between cannot replace it. Its label is remembered instead of its index, for
            // comparison with the label found checked in the last showing.
            pilot.then([&, enter](performTestForm *w) {
                QRadioButton *option = manualFaultOptions(w)[fault];
                option->setChecked(true);
                chosen = option->text();
                return enter(w);
            });
            // No test is run: pressing OK on the settings panel must be enough to save them, even
            // though the window is then left from the start panel.
            pilot.then(cancelManualStartPanel());
            open(Machine::ModeManual, true);
            QVERIFY(!pilot.timedOut);
            QVERIFY(pilot.allDone());
        }
        {
            // The cancelled showing changes every setting away from what was accepted: other
            // numbers, the opposite step mode and the next fault type, where index 3 wraps round
            // to 0. Anything Cancel saved by mistake would show up in the third showing.
            Autopilot pilot(performTestForm::instance());
            pilot.then([&](performTestForm *w) {
                if (!usable(w->frameManualTripTestSettings, w->cmdCfgManualTripTestCancel))
                    return false;
                for (QLineEdit *box : w->txtManualTripTestSetting)
                    box->setText(QStringLiteral("3"));
                w->chkDoStepModeManual->setCheckState(step ? Qt::Unchecked : Qt::Checked);
                manualFaultOptions(w)[(fault + 1) % 4]->setChecked(true);
                Autopilot::press(w->cmdCfgManualTripTestCancel);
                return true;
            });
            open(Machine::ModeManual, true);
            QVERIFY(!pilot.timedOut);
            QVERIFY(pilot.allDone());
        }
        QStringList offered;
        {
            Autopilot pilot(performTestForm::instance());
            const Autopilot::Action leave = readSettingsAndLeave(Machine::ModeManual, &offered);
            // leave() only queues the press on Cancel, so the radio buttons can still be read
            // after it. The label of the checked one becomes the fifth entry, behind the three
            // texts and the step mode.
            pilot.then([&, leave](performTestForm *w) {
                if (!leave(w))
                    return false;
                for (const QRadioButton *option : manualFaultOptions(w))
                    if (option->isChecked())
                        offered << option->text();
                return true;
            });
            open(Machine::ModeManual, true);
            QVERIFY(!pilot.timedOut);
            QVERIFY(pilot.allDone());
        }
        if (step) {
            QCOMPARE(offered, (QStringList{"7.5", "2.5", "15", "step", chosen}));
        } else {
            // Without step mode the increment and end are not read: what they
            // offer is left from earlier runs.
            QCOMPARE(offered.size(), 5);
            QCOMPARE((QStringList{offered[0], offered[3], offered[4]}), (QStringList{"7.5", "no step", chosen}));
        }
    }

    void manualSettingsThatAreNoNumbers_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<bool>("step");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("start 12.5 without step mode") << QStringList{"12.5", "", ""} << false << true;
        QTest::newRow("10 by 5 to 20 in step mode") << QStringList{"10", "5", "20"} << true << true;
        // A bad start is tried without step mode, as it is read in either case. The rows for a bad
        // increment or end need step mode on, because those two boxes are not read otherwise and
        // the settings would be accepted.
        for (const QString &text : kNoNumbers) {
            const QByteArray shown = text.toLatin1();
            QTest::addRow("start \"%s\"", shown.constData()) << QStringList{text, "5", "20"} << false << false;
            QTest::addRow("step mode, increment \"%s\"", shown.constData())
                << QStringList{"10", text, "20"} << true << false;
            QTest::addRow("step mode, end \"%s\"", shown.constData()) << QStringList{"10", "5", text} << true << false;
        }
    }

    void manualSettingsThatAreNoNumbers() { settingsThatAreNoNumbers(Machine::ModeManual); }

    void automaticStepSettingsThatAreNoNumbers_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<bool>("step");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("one step at Ie 1") << QStringList{"1", "1", "1"} << true << true;
        for (const QString &text : kNoNumbers) {
            const QByteArray shown = text.toLatin1();
            QTest::addRow("start \"%s\"", shown.constData()) << QStringList{text, "1", "2"} << true << false;
            QTest::addRow("increment \"%s\"", shown.constData()) << QStringList{"1", text, "2"} << true << false;
            QTest::addRow("end \"%s\"", shown.constData()) << QStringList{"1", "1", text} << true << false;
        }
    }

    void automaticStepSettingsThatAreNoNumbers() { settingsThatAreNoNumbers(Machine::ModeAutomatic); }

    // The same run over a serial line with the link's own timing; its
    // result goes to the manual-test log.
    void manualTestOverASerialLine()
    {
        KitConnection kit(KitConnection::OverPty);
        QString error;
        QVERIFY2(kit.start(&error), qPrintable(error));
        ManualTestLogger *log = ManualTestLogger::instance();
        log->setIsEnabled(true);
        // Counted after the log has been switched on, so that any lines written by that are part
        // of the baseline. The run must then add exactly one line.
        const int headerLines = LogLines::fileContents(log->fileSpec()).count("\r\n");
        // Twice the usual deadline, since the real timing of the link makes this run slower than
        // those over the in-memory connection.
        Autopilot pilot(performTestForm::instance(), 60000);
        pilot.then(enterManualSettings(QStringLiteral("12.5"), QString(), QString(), false));
        pilot.then(startManualTest());
        open(Machine::ModeManual, true);
        // Switched off before the first check, because a failing check leaves the function at once
        // and would otherwise leave logging on for the tests that follow.
        log->setIsEnabled(false);
        QVERIFY(!pilot.timedOut);
        QCOMPARE(pilot.messages, QStringList());
        QCOMPARE(injectionLevels(pilot.boxes), QList<float>{12.5f});
        QCOMPARE(blocksOf(kit, 303), 1);
        const QByteArray contents = LogLines::fileContents(log->fileSpec());
        QCOMPARE(contents.count("\r\n"), headerLines + 1);
        QVERIFY(!w->isLoaded());
    }

    // Each row lists the commands in the order the kit must see them. After a refused start (302)
    // no stop follows, as nothing is running. An error during a test needs 314 to clear it and
    // then 303 to stop; one during the scan needs 299 and then 311.
    void manualKitFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<int>>("commands");
        QTest::newRow("start refused: 332 with the kit's text")
            << "refuse-start=44,cmd=302" << "The following error occurred while starting\t\r\na manual trip test at the "
                                            "Varnel: \r\nTEST MNGR PARAMETER ERROR"
            << QList<int>{298, 300, 301, 299, 302};
        QTest::newRow("kit error in one status reply: cleared, stopped, 337 for the parameter error")
            << "kit-error=44,cmd=304,times=1"
            << "The level of injection current specified\t\r\nis out of the trip unit range.  Test aborted."
            << QList<int>{298, 300, 301, 299, 302, 304, 314, 303};
        QTest::newRow("kit error while scanning: scanner off, error cleared, 319")
            << "kit-error=9,cmd=300,times=1"
            << "The following error occurred\t\r\nat the Varnel:\t\r\n\t\r\nBreaker not connected"
            << QList<int>{298, 300, 299, 311};
        QTest::newRow("another kit error in one status reply: 319 with the kit's text")
            << "kit-error=9,cmd=304,times=1"
            << "The following error occurred\t\r\nat the Varnel:\t\r\n\t\r\nBreaker not connected"
            << QList<int>{298, 300, 301, 299, 302, 304, 314, 303};
    }

    void manualKitFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QList<int>, commands);
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        kit.addFault(fault);
        Autopilot pilot(performTestForm::instance());
        pilot.then(enterManualSettings(QStringLiteral("10"), QString(), QString(), false));
        pilot.then(startManualTest());
        open(Machine::ModeManual, true);
        QVERIFY(!pilot.timedOut);
        QCOMPARE(pilot.messages, QStringList{message});
        QList<int> seen;
        // Neighbouring repeats are folded into one entry, because the number of reads and status
        // requests depends on timing. A sequence such as 300, 300, 300, 301 becomes 300, 301,
        // while a command that comes back later is still listed again.
        for (const auto &b : kit.device().commandsReceived())
            if (seen.isEmpty() || seen.last() != b.value(0))
                seen << b.value(0);
        QCOMPARE(seen, commands);
        QVERIFY(!w->isLoaded());
    }

    // The mode numbers are passed straight to open(): 0 is manual and 1 automatic. Commands 307
    // and 308 are the automatic counterparts asking for a test's status and for the configuration,
    // so the rows cover silence both before and during a run.
    void kitStopsAnswering_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("fault");
        QTest::newRow("manual, status polls unanswered") << 0 << "no-reply,cmd=304";
        QTest::newRow("automatic, status polls unanswered") << 1 << "no-reply,cmd=307";
        QTest::newRow("automatic, configuration unanswered") << 1 << "no-reply,cmd=308";
    }

    // A kit that stops answering ends the run with the link's failure text;
    // no state waits for ever.
    void kitStopsAnswering()
    {
        QFETCH(int, mode);
        QFETCH(QString, fault);
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        kit.addFault(fault);
        Autopilot pilot(performTestForm::instance());
        if (mode == 0) {
            pilot.then(enterManualSettings(QStringLiteral("10"), QString(), QString(), false));
            pilot.then(startManualTest());
        } else {
            pilot.then(startAutoTests());
        }
        open(mode, true);
        QVERIFY(!pilot.timedOut);
        // Exactly one message is expected, so the failure must be reported but not repeated by
        // further requests while the window is closing. Together with timedOut this shows that the
        // window ended by itself.
        QCOMPARE(pilot.messages.size(), 1);
        QVERIFY(!w->isLoaded());
    }

    void noTripUnit_data()
    {
        QTest::addColumn<int>("reports");
        QTest::addColumn<bool>("reachesPanel");
        QTest::newRow("15 reports, then the breaker") << 15 << true;
        QTest::newRow("16 reports: 327") << 16 << false;
    }

    // The read is tried 16 times before the window gives up.
    void noTripUnit()
    {
        QFETCH(int, reports);
        QFETCH(bool, reachesPanel);
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        kit.addFault(QStringLiteral("no-trip-unit,times=%1").arg(reports));
        Autopilot pilot(performTestForm::instance());
        bool panelSeen = false;
        pilot.then(enterManualSettings(QStringLiteral("10"), QString(), QString(), false));
        pilot.then([&](performTestForm *w) {
            if (!usable(w->frameGoManualTripTest, w->cmdCancelManualTripTest))
                return false;
            panelSeen = true;
            Autopilot::press(w->cmdCancelManualTripTest);
            return true;
        });
        open(Machine::ModeManual, true);
        QVERIFY(!pilot.timedOut);
        QCOMPARE(panelSeen, reachesPanel);
        // Both rows end at sixteen reads. With 15 reports the sixteenth read finds the breaker,
        // which makes 15 + 1; with 16 reports the sixteenth fails too and no seventeenth is made.
        // In that case the second action stays queued, so allDone() is not checked here.
        QCOMPARE(blocksOf(kit, 300), reachesPanel ? reports + 1 : 16);
        QCOMPARE(pilot.messages,
                 reachesPanel ? QStringList()
                              : QStringList{QStringLiteral(
                                    "Trip Unit not currently connected to\t\r\nVarnel.  Processing Aborted.")});
        QVERIFY(!w->isLoaded());
    }

    void pickListOrder_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("OK") << int(Pick::OkButton);
        QTest::newRow("double-click: one pick, not two") << int(Pick::DoubleClick);
        QTest::newRow("Enter in the list") << int(Pick::EnterKey);
    }

    // Without the quick scan: the system lists in their order, then the
    // protection lists in numeric order, each once. Cancel of the automatic
    // panel stops the scanner before the window closes.
    void pickListOrder()
    {
        QFETCH(int, how);
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        Autopilot pilot(performTestForm::instance());
        QList<int> shown;
        bool panelReached = false;
        QMap<int, int> preselected;
        pilot.then(pickEveryListThenCancel(&shown, &panelReached, Pick(how), &preselected));
        open(Machine::ModeAutomatic, false);
        QVERIFY(!pilot.timedOut);
        QVERIFY(panelReached);
        // The first seven, 4, 5, 2, 0, 1, 3 and 6, are the system lists; 7 to 19 are the
        // protection lists. Comparing the whole sequence catches a list that is missing, repeated
        // or out of place, including a double-click that also answers the next list.
        QCOMPARE(shown, (QList<int>{4, 5, 2, 0, 1, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
        // The first read, one after each system pick, the protection lists'
        // read, and one after a pick in 8, 9, 17 and 18 only.
        QCOMPARE(blocksOf(kit, 300), 1 + 7 + 1 + 4);
        // The entry of the breaker's present setting is preselected (the
        // range lists by position); idmtl 255 matches none: the first.
        const QList<std::pair<int, int>> expected{{4, 1}, {6, 1}, {7, 2}, {8, 1}, {9, 2}, {11, 0}, {14, 1}};
        // The default of -1 is no valid row, so a list that was not shown fails the check instead
        // of passing as row 0.
        for (const auto &[list, row] : expected)
            QCOMPARE(preselected.value(list, -1), row);
        QCOMPARE(pilot.messages, QStringList());
        QCOMPARE(lastCommand(kit), 299);
        QVERIFY(!w->isLoaded());
    }

    void lastMatchingEntryPreselected_data()
    {
        QTest::addColumn<int>("listId");
        QTest::addColumn<QJsonArray>("values");
        QTest::addColumn<int>("preselected");
        // The scanned breaker: family 0, Io 1.0, Ir range 1 with Ir 0.9, tg 0.1.
        QTest::newRow("byte list, family") << 0 << QJsonArray{0, 1, 0, 2} << 2;
        QTest::newRow("number list, Io") << 7 << QJsonArray{1.0, 0.5, 1.0, 0.8} << 2;
        QTest::newRow("a range's values, Ir")
            << 8 << QJsonArray{QJsonArray{0.4, 0.6}, QJsonArray{0.9, 0.5, 0.9, 0.7}} << 2;
        QTest::newRow("delay list, tg") << 19 << QJsonArray{0.1, 0.2, 0.1, -0.1} << 2;
    }

    // Where several entries show the breaker's present setting, the last of
    // them is preselected.
    void lastMatchingEntryPreselected()
    {
        QFETCH(int, listId);
        QFETCH(QJsonArray, values);
        QFETCH(int, preselected);
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        setValidOptions(kit, listId, values);
        // The values of a range are offered by the list after its ranges.
        const int shownList = listId == 8 ? 9 : listId;
        Autopilot pilot(performTestForm::instance());
        QList<int> shown;
        bool panelReached = false;
        QMap<int, int> selected;
        pilot.then(pickEveryListThenCancel(&shown, &panelReached, Pick::OkButton, &selected));
        open(Machine::ModeAutomatic, false);
        QVERIFY(!pilot.timedOut);
        QVERIFY(panelReached);
        QVERIFY(shown.contains(shownList));
        QCOMPARE(selected.value(shownList, -1), preselected);
        QCOMPARE(pilot.messages, QStringList());
    }

    // A range index the kit reports past its ranges (and the fixed range
    // list keeps it so) leaves the value list empty: it is skipped, not read.
    void rangeIndexPastItsRanges()
    {
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        const auto scenario = SimKitScenario::fromFile(QStringLiteral(":/simkit/scenarios/range-past-list.json"));
        QVERIFY(scenario);
        // This replaces the kit's whole scenario, options included. The scan option below
        // therefore has to be set afterwards, or it would be lost.
        kit.device().scenario() = *scenario;
        setScanOption(kit, QStringLiteral("fixedMask"), QStringLiteral("0x00800000"));
        Autopilot pilot(performTestForm::instance());
        QList<int> shown;
        bool panelReached = false;
        pilot.then(pickEveryListThenCancel(&shown, &panelReached));
        open(Machine::ModeAutomatic, false);
        QVERIFY(!pilot.timedOut);
        QVERIFY(panelReached);
        QCOMPARE(BreakerParamsMgr::instance()->breaker().IrRangeIndexVal(), qint16(2));
        QVERIFY(!shown.contains(8));
        QVERIFY(!shown.contains(9));
        // Guards the two checks above it: if no list had been offered at all, the absence of 8 and
        // 9 would say nothing.
        QVERIFY(!shown.isEmpty());
    }

    void automaticBands_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("rows");
        const QString gap = QStringLiteral("|||");
        QTest::newRow("mask E000: three bands tested, ground fault not testable")
            << QString()
            << QStringList{QStringLiteral("Long Time|*|*|*|*|*|"), QStringLiteral("Short Time|*|*|*|*|*|"),
                           QStringLiteral("Instantaneous|*|*|*|*|*|"),
                           QStringLiteral("Ground Fault|--Not|Test-able --||||")};
        QTest::newRow("short-time start refused: its row says so, the rest go on")
            << QStringLiteral("refuse-start=44,band=0x4000")
            << QStringList{QStringLiteral("Long Time|*|*|*|*|*|"),
                           QStringLiteral("Short Time|*|*|*|---|Err: 44|TEST MNGR PARAMETER ERROR"),
                           QStringLiteral("Instantaneous|*|*|*|*|*|"),
                           QStringLiteral("Ground Fault|--Not|Test-able --||||")};
    }

    // Start Auto Tests runs the bands in order into the results list; the
    // start button then turns into OK, which closes the window.
    void automaticBands()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, rows);
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        if (!fault.isEmpty())
            kit.addFault(fault);
        AutoTestLogger::instance()->setIsEnabled(true);
        SingLineAutTstLog::instance()->setIsEnabled(true);
        // Line counts are taken after enabling the logs and before the run, so the later
        // comparisons depend only on what this run adds.
        const int autoHeader = LogLines::fileContents(AutoTestLogger::instance()->fileSpec()).count("\r\n");
        const int tripsHeader = LogLines::fileContents(SingLineAutTstLog::instance()->fileSpec()).count("\r\n");
        Autopilot pilot(performTestForm::instance());
        QStringList seen;
        bool okCentredAlone = false;
        pilot.then(startAutoTests());
        pilot.then(takeResultsAndClose(&seen, &okCentredAlone));
        open(Machine::ModeAutomatic, true);
        QVERIFY(!pilot.timedOut);
        QCOMPARE(pilot.messages, QStringList());
        QVERIFY(okCentredAlone);
        QCOMPARE(seen.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList want = rows[i].split(u'|');
            const QStringList got = seen[i].split(u'|');
            // An asterisk in the expected row asks for some text, whatever it is; any other field
            // must match exactly, an empty one included. The empty seventh field of a tested band
            // thus means that no error text may stand there.
            for (int c = 0; c < 7; ++c)
                if (want[c] == QStringLiteral("*"))
                    QVERIFY2(!got[c].isEmpty(), qPrintable(seen[i]));
                else
                    QCOMPARE(got[c], want[c]);
        }
        // Command 305 starts an automatic test and 306 stops one. A refused start still reaches
        // the kit, so three starts are counted in both rows, but only tests that ran are stopped,
        // which leaves two stops when the short-time band is refused.
        QCOMPARE(blocksOf(kit, 305), 3);
        QCOMPARE(blocksOf(kit, 306), fault.isEmpty() ? 3 : 2);
        AutoTestLogger::instance()->setIsEnabled(false);
        SingLineAutTstLog::instance()->setIsEnabled(false);
        // One line per test measured in the single-line log; the refused
        // start and the untestable band leave none there.
        const int measured = fault.isEmpty() ? 3 : 2;
        QCOMPARE(LogLines::fileContents(SingLineAutTstLog::instance()->fileSpec()).count("\r\n"),
                 tripsHeader + measured);
        const QByteArray autoLog = LogLines::fileContents(AutoTestLogger::instance()->fileSpec());
        QCOMPARE(autoLog.count("--Not Testable--"), 1);
        QCOMPARE(autoLog.count("Err: 44  TEST MNGR PARAMETER ERROR"), fault.isEmpty() ? 0 : 1);
        QVERIFY(autoLog.count("\r\n") > autoHeader);
        QVERIFY(!w->isLoaded());
    }

    // A kit that can test no band of the breaker: 333, and the window
    // closes without starting a test.
    void noTestableBand()
    {
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        // A mask of zero leaves the window no band to choose from. The configuration still arrives
        // normally, so this exercises the window's own decision and not a kit error.
        setTestRunOption(kit, QStringLiteral("automaticConfig"), QJsonObject{{QStringLiteral("validTripTestMask"), 0}});
        Autopilot pilot(performTestForm::instance(), 10000);
        pilot.then(startAutoTests());
        open(Machine::ModeAutomatic, true);
        QCOMPARE(pilot.messages, QStringList{QStringLiteral("This Trip Unit/Breaker system configuration\t\r\nis not "
                                                            "able to be tested using the Automatic Trip Tests. ")});
        QVERIFY(!pilot.timedOut);
        QCOMPARE(pilot.boxes, QStringList());
        // Long enough for a start sent at the close to reach the kit.
        EventLoopWait::passes();
        QCOMPARE(blocksOf(kit, 305), 0);
        // Command 308 fetched the configuration that ruled the tests out. Its being last shows
        // that neither a start nor a stop was sent afterwards.
        QCOMPARE(lastCommand(kit), 308);
        QVERIFY(!w->isLoaded());
    }

    void tripTimeShown_data()
    {
        QTest::addColumn<double>("tdActual");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("logged");
        // A measured time of -1 stands for no measurement. The list shows it as dashes, but the
        // log keeps the number in its usual three-place format.
        QTest::newRow("measured: three places in both") << 0.25 << "0.250" << "0.250";
        QTest::newRow("none measured (-1): --- listed, -1.000 logged") << -1.0 << "---" << "-1.000";
    }

    // The trip time the kit measured, in the results list and in the
    // automatic-test log.
    void tripTimeShown()
    {
        QFETCH(double, tdActual);
        QFETCH(QString, listed);
        QFETCH(QString, logged);
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        setAutomaticResult(kit, tdActual);
        AutoTestLogger *log = AutoTestLogger::instance();
        log->setIsEnabled(true);
        const qsizetype logBefore = LogLines::fileContents(log->fileSpec()).size();
        Autopilot pilot(performTestForm::instance());
        QStringList seen;
        pilot.then(startAutoTests());
        pilot.then(takeResultsAndClose(&seen));
        open(Machine::ModeAutomatic, true);
        log->setIsEnabled(false);
        QVERIFY(!pilot.timedOut);
        QCOMPARE(pilot.messages, QStringList());
        // Long time, short time and instantaneous are tested.
        QCOMPARE(seen.size(), 4);
        // The fourth row is the ground fault band, which is not testable and has no trip time, so
        // it is left out. Field 4 is the trip time column.
        for (const QString &row : seen.mid(0, 3))
            QCOMPARE(row.split(u'|').value(4), listed);
        // The time is searched together with the status text and the line end that follow it, so
        // the same digits elsewhere in a line do not count. The status arguments 0 and 7 are the
        // error code and status that setAutomaticResult() gives the kit.
        const QByteArray logged3 = (logged + QStringLiteral("  ")
                                    + GenPurposeFormatRoutines::formatTestStatus(0, 7) + QStringLiteral("\r\n"))
                                       .toLatin1();
        QCOMPARE(LogLines::fileContents(log->fileSpec()).mid(logBefore).count(logged3), 3);
    }

    void automaticKitError_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("parameter error: 337")
            << 44 << "The level of injection current specified\t\r\nis out of the trip unit range.  Test aborted.";
        QTest::newRow("another error: 319 with the kit's text")
            << 9 << "The following error occurred\t\r\nat the Varnel:\t\r\n\t\r\nBreaker not connected";
    }

    // A kit error in one status reply of a running test: the error is
    // cleared and the test stopped before the window says so and closes.
    void automaticKitError()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        kit.addFault(QStringLiteral("kit-error=%1,cmd=307,times=1").arg(code));
        Autopilot pilot(performTestForm::instance());
        pilot.then(startAutoTests());
        open(Machine::ModeAutomatic, true);
        QVERIFY(!pilot.timedOut);
        QCOMPARE(pilot.messages, QStringList{message});
        // One clear, one start, and a stop as the last command: the error ends the whole sequence,
        // and the remaining bands are not started.
        QCOMPARE(blocksOf(kit, 314), 1);
        QCOMPARE(lastCommand(kit), 306);
        QCOMPARE(blocksOf(kit, 305), 1);
        QVERIFY(!w->isLoaded());
    }

    // Step mode: a trip-band point, then a test, for each Ie; the eleventh
    // row pushes the first out.
    void automaticStepsKeepTenRows()
    {
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        Autopilot pilot(performTestForm::instance(), 60000);
        QStringList seen;
        // From 1 by 0.5 to 6 there are (6 - 1) / 0.5 + 1 = 11 values, one more than the list
        // holds. The row for 1 is dropped, so the list must begin at 1.5 and end at 6.
        pilot.then(startAutoTests({QStringLiteral("1"), QStringLiteral("0.5"), QStringLiteral("6")}));
        pilot.then(takeResultsAndClose(&seen));
        open(Machine::ModeAutomatic, true);
        QVERIFY(!pilot.timedOut);
        QCOMPARE(blocksOf(kit, 309), 11);
        QCOMPARE(blocksOf(kit, 305), 11);
        QCOMPARE(seen.size(), 10);
        QVERIFY2(seen.first().startsWith(QStringLiteral("Step   Ie: 1.5|")), qPrintable(seen.first()));
        QVERIFY2(seen.last().startsWith(QStringLiteral("Step   Ie: 6.|")), qPrintable(seen.last()));
    }

    void stepResultOfItsBand_data()
    {
        QTest::addColumn<bool>("groundFault");
        QTest::newRow("overload: the long-time result") << false;
        QTest::newRow("ground fault: the ground-fault result") << true;
    }

    // A step test's result is read where the kit reports the band it ran:
    // long time for overload, ground fault for a ground fault.
    void stepResultOfItsBand()
    {
        QFETCH(bool, groundFault);
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        // An uncommon value, so that finding 0.123 in the row shows it was read from the result
        // this test gave the kit.
        setAutomaticResult(kit, 0.123);
        QStringList seen;
        QStringList boxes;
        runOneAutoStep(groundFault, &seen, &boxes);
        // Each recorded box is its title, a bar and its text, so section 0 is the title. The first
        // box of the run names the fault type and shows that the choice on the panel took effect.
        QCOMPARE(boxes.value(0).section(u'|', 0, 0), groundFault ? "Ground Fault" : "Overload");
        QCOMPARE(seen.size(), 1);
        const QStringList row = seen.first().split(u'|');
        QCOMPARE(row.value(0), QStringLiteral("Step   Ie: 2."));
        QCOMPARE(row.value(4), QStringLiteral("0.123"));
    }

    void groundFaultOfferedWithIgAndTg_data()
    {
        QTest::addColumn<int>("protectionMask");
        QTest::addColumn<bool>("offered");
        // The rows differ only in two bits on top of 0xE700: 0x80 for Ig and 0x40 for tg. Both
        // together give 0xE700 + 0xC0 = 0xE7C0, the only row in which Ground Fault may be offered.
        QTest::newRow("neither Ig nor tg") << 0xE700 << false;
        QTest::newRow("Ig only") << 0xE780 << false;
        QTest::newRow("tg only") << 0xE740 << false;
        QTest::newRow("Ig and tg") << 0xE7C0 << true;
    }

    // The step test offers Ground Fault only for a breaker with both ground-
    // fault settings; without it Overload is selected, even when the last
    // run saved a ground fault.
    void groundFaultOfferedWithIgAndTg()
    {
        QFETCH(int, protectionMask);
        QFETCH(bool, offered);
        {
            KitConnection kit(KitConnection::InMemory);
            QVERIFY(kit.start());
            QStringList seen;
            QStringList boxes;
            // This run is made only to leave a ground fault saved as the last choice. Its kit goes
            // out of scope before the second one is started with the changed breaker.
            runOneAutoStep(true, &seen, &boxes);
            QCOMPARE(seen.size(), 1);
        }
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        kit.device().scenario().testFiles.first().breaker.protectionParamsMask = quint16(protectionMask);
        Autopilot pilot(performTestForm::instance());
        // Both begin as the opposite of what is expected, so the comparisons fail if the action
        // that reads the panel never runs.
        bool groundFaultShown = !offered;
        bool groundFaultSelected = !offered;
        pilot.then([&](performTestForm *w) {
            if (!usable(w->frameGoAutoTest, w->cmdCancelAutoTest))
                return false;
            groundFaultShown = w->optFaultStyleAutoStepTest[1]->isVisible();
            groundFaultSelected = !w->optFaultStyleAutoStepTest[0]->isChecked();
            Autopilot::press(w->cmdCancelAutoTest);
            return true;
        });
        open(Machine::ModeAutomatic, true);
        QVERIFY(!pilot.timedOut);
        QVERIFY(pilot.allDone());
        // Confirms that the changed mask has come through the scan into the program's own breaker.
        // Without this, the panel checks could pass or fail for a breaker other than the intended
        // one.
        QCOMPARE(quint16(BreakerParamsMgr::instance()->breaker().protectionParamsMask()), quint16(protectionMask));
        QCOMPARE(groundFaultShown, offered);
        QCOMPARE(groundFaultSelected, offered);
    }

    void enterDuringATestCancelsOnlyWithoutContinuousRuns_data()
    {
        QTest::addColumn<bool>("continuousRuns");
        QTest::addColumn<QString>("focus"); // while the test runs
        QTest::newRow("continuous runs: Enter reaches the off-screen button") << true << "cmdDummyManual";
        QTest::newRow("no continuous runs: Enter presses Cancel") << false << "cmdCancelManualTripTest";
    }

    // While a manual test runs the focus is on Cancel, or with continuous
    // runs allowed on a button off the screen, so that Enter cancels nothing.
    void enterDuringATestCancelsOnlyWithoutContinuousRuns()
    {
        QFETCH(bool, continuousRuns);
        QFETCH(QString, focus);
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        // So many polls before completion keep the test from finishing by itself; it can only be
        // ended by a cancel. The insert replaces the whole testRun group.
        kit.device().scenario().options.insert(QStringLiteral("testRun"),
                                               QJsonObject{{QStringLiteral("statusPollsBeforeDone"), 100000}});
        performTestForm::instance()->setAllowContinuousRunTests(continuousRuns);
        // The window object is shared by all the tests, so the setting has to be put back. The
        // guard does that even when a failing check leaves the function early.
        const auto allowAgain = qScopeGuard([] { performTestForm::instance()->setAllowContinuousRunTests(true); });
        QString focusAtEnter;
        int pollsAtEnter = -1;
        Autopilot pilot(performTestForm::instance());
        pilot.then(enterManualSettings(QStringLiteral("10"), QString(), QString(), false));
        pilot.then(startManualTest());
        pilot.then([&](performTestForm *w) {
            // State 19 is a running manual test. The focus may not be set yet in the first polls
            // of that state, so the action waits until some widget has it.
            if (w->machine()->testState() != 19 || !w->focusWidget())
                return false;
            focusAtEnter = w->focusWidget()->objectName();
            pollsAtEnter = blocksOf(kit, 304);
            // The key goes to the native window and not to a chosen widget, so Qt passes it to
            // whatever has the focus. Sending it directly to a button would bypass the very thing
            // under test.
            Autopilot::later(w, [w] { QTest::keyClick(w->windowHandle(), Qt::Key_Return); });
            return true;
        });
        // A cancel goes out at the next poll; three polls on, the test ran on.
        pilot.then([&](performTestForm *w) {
            if (blocksOf(kit, 304) < pollsAtEnter + 3)
                return false;
            Autopilot::press(w->cmdCancelManualTripTest);
            return true;
        });
        open(Machine::ModeManual, true);
        QVERIFY(!pilot.timedOut);
        QCOMPARE(focusAtEnter, focus);
        // Tells the two cases apart. If Enter pressed Cancel, the window closes before three more
        // polls and the last action stays queued; with continuous runs the test survives Enter and
        // that action does the cancelling. Either way the last command is the stop, 303.
        QCOMPARE(pilot.allDone(), continuousRuns);
        QCOMPARE(lastCommand(kit), 303);
        QVERIFY(!w->isLoaded());
        QCOMPARE(pilot.messages, QStringList());
    }

    void cancelStopsTheKitFirst_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("stopCommand");
        // State 2 is the scan, 4 the automatic panel after it, 19 a running manual test and 22 a
        // running automatic one. Each row names the Cancel button that is usable in that state and
        // the command that must be the last one the kit receives.
        QTest::newRow("manual, start panel while scanning: scanner off")
            << 0 << 2 << "cmdCancelManualTripTest" << 299;
        QTest::newRow("manual, test running: test stopped") << 0 << 19 << "cmdCancelManualTripTest" << 303;
        QTest::newRow("automatic, pick list: scanner off") << 1 << 2 << "cmdUserSelectCancel" << 299;
        QTest::newRow("automatic, panel shown: scanner off") << 1 << 4 << "cmdCancelAutoTest" << 299;
        QTest::newRow("automatic, test running: test stopped") << 1 << 22 << "cmdCancelAutoTest" << 306;
    }

    // Every running state has a way out, and it stops what runs at the kit
    // before the window closes: no request is left out at the unload.
    void cancelStopsTheKitFirst()
    {
        QFETCH(int, mode);
        QFETCH(int, state);
        QFETCH(QString, button);
        QFETCH(int, stopCommand);
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        QJsonObject &options = kit.device().scenario().options;
        options.insert(QStringLiteral("testRun"), QJsonObject{{QStringLiteral("statusPollsBeforeDone"), 100000}});
        Autopilot pilot(performTestForm::instance());
        // The button is found by its object name, so the names in the rows must be those set on
        // the window's buttons. The name is captured by value because the lookup is repeated from
        // later polls.
        const auto cancel = [button](performTestForm *w) { return w->findChild<QPushButton *>(button); };
        if (mode == 0) {
            pilot.then(enterManualSettings(QStringLiteral("10"), QString(), QString(), false));
            if (state == 19)
                pilot.then(startManualTest());
        } else if (state == 22) {
            pilot.then(startAutoTests());
        }
        pilot.then(clickInState(state, cancel));
        // Only the pick list row, mode 1 in state 2, gets false and thus the full scan, as the
        // lists do not come up in a quick one. The remaining four rows scan quickly and go
        // straight to their panel.
        open(mode, state != 2 || mode == 0);
        QVERIFY(!pilot.timedOut);
        QVERIFY(pilot.allDone());
        QCOMPARE(pilot.messages, QStringList());
        QCOMPARE(lastCommand(kit), stopCommand);
        QVERIFY(!w->isLoaded());
        // Nothing goes out after the window has closed: long enough for a
        // request sent then to reach the kit.
        const QStringList atClose = kit.device().transcript();
        EventLoopWait::passes();
        QCOMPARE(kit.device().transcript(), atClose);
    }
};

// Supplies main() with a QApplication, which the window's widgets need before any of them is
// created. The generated file included after it is required because a class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_MAIN(TestTripTests)
#include "tst_triptests.moc"
