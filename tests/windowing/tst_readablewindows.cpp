// Every window of the program as a user sees it, on the platform the program
// runs on: the X server (a private Xvfb at 96 dpi), Qt's xcb platform, the
// Fusion style and the faces the layouts name. Each window is shown in each
// state the program shows it in; every text must be whole and every control
// inside its window. A picture of each is left under the build folder for a
// reviewer (tests/pictures).
#include "app/SelectEntriesDialog.h"
#include "app/TripTestDataView.h"
#include "app/frmSplash.h"
#include "bus/RegisterBus.h"
#include "console/dlgAcVoltageFreq.h"
#include "console/mainForm.h"
#include "console/newCalibrateForm.h"
#include "console/staticTripUnitInfoDisplayForm.h"
#include "link/CommonRoutines.h"
#include "link/TestFileDirEntry.h"
#include "link/testkitStringMgr.h"
#include "platform/ProgramPaths.h"
#include "records/GenPurposeFormatRoutines.h"
#include "records/TkStoredTestFileData.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "simkit/SimKitScenario.h"
#include "support/KitConnection.h"
#include "support/KitStoredFile.h"
#include "support/ModalDriver.h"
#include "support/OwnXServer.h"
#include "support/ReadableLayout.h"
#include "support/StringsDbFile.h"
#include "testing/TestWindowStateMachine.h"
#include "testing/dlgAutoDismissOkMsgBox.h"
#include "testing/dlgEnableAutoDismiss.h"
#include "testing/performTestForm.h"
#include "windowing/AppMessageBox.h"
#include "windowing/LayoutFonts.h"
#include "windowing/dlgComPortSelection.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The macro has to expand to a string literal, because QStringLiteral builds its data at compile
// time and takes no run-time value.
const QString kPictures = QStringLiteral(TREVOND_PICTURE_DIR);
// The layouts were drawn at this resolution: 15 twips to a pixel.
constexpr int kLayoutDpi = 96;

QString msg(int id)
{
    return MessageTable::text(id);
}

// Lets the window system show the window and its layouts settle.
void settle(QWidget *window)
{
    // A window already on the screen is left alone: modal dialogs and the console arrive here
    // shown, while the document window is shown for the first time here.
    if (!window->isVisible())
        window->show();
    // On a failed wait QVERIFY records the failure and returns from settle alone, so look still
    // saves its picture and lists the problems.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Handling one event can post others, such as a layout request after a resize, so the queue is
    // run several times before anything is measured.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The window's picture, and what it cuts or hides.
QStringList look(QWidget *window, const QString &picture, const QString &state,
                 const QSet<QString> &movedAway = {})
{
    // Geometry is only worth measuring once the window is exposed and laid out, so this comes
    // first. The picture is saved whatever problems finds, so a passing state leaves one too.
    settle(window);
    ReadableLayout::savePicture(window, kPictures, picture);
    return ReadableLayout::problems(window, state, movedAway);
}

using TestWindowState = std::function<void(performTestForm *)>;
// What the user does on a console tab before looking at it.
using ConsoleState = std::function<void(mainForm *)>;

// The test window's dummies hold the focus from off the screen.
const QSet<QString> kFocusHolders{QStringLiteral("cmdDummyManual"), QStringLiteral("cmdDummyAuto")};

// A modal window in the state to look at, and how the user leaves it.
struct Look
{
    // Tells whether the modal widget is the expected window and has reached the state to look at.
    // False means not this one or not yet, and nothing is pictured.
    std::function<bool(QWidget *)> shown;
    // Runs after the picture is taken. It has to lead to the end of the window's modal loop,
    // directly or by letting its work finish, or the call that opened the window would not return.
    std::function<void(QWidget *)> leave;
};
using Looks = QList<Look>;
using Open = std::function<void()>;

// Wraps callbacks on a concrete dialog class into a Look on plain widgets. A widget of another
// class casts to null and counts as not shown. The leave half does not check its cast, so it may
// only be given a widget that the shown half has accepted, as dialogs() does.
template <typename Dialog>
Look lookAt(std::function<bool(Dialog *)> shown, std::function<void(Dialog *)> leave)
{
    return {[shown](QWidget *w) {
                auto *d = qobject_cast<Dialog *>(w);
                return d && shown(d);
            },
            [leave](QWidget *w) { leave(qobject_cast<Dialog *>(w)); }};
}

// For windows that are ready as soon as they appear: being of the right class is enough. Callers
// name Dialog explicitly, since a lambda does not let the compiler deduce it through
// std::function.
template <typename Dialog>
Look lookAt(std::function<void(Dialog *)> leave)
{
    return lookAt<Dialog>([](Dialog *) { return true; }, leave);
}

// Leaves a box by its first button, whichever that is. This suits the rows here because none of
// them uses the answer.
Look messageBox()
{
    return lookAt<QMessageBox>([](QMessageBox *box) { box->buttons().first()->click(); });
}

// Holds every transaction until released, then hands them to the bus that
// was installed: a kit operation that stays under way for as long as needed.
class HeldBus : public RegisterBus
{
public:
    // The current bus is read in the initialiser, before this object takes its place; the other
    // way round it would forward to itself. Create it after the connection whose traffic is to be
    // held.
    HeldBus() : m_inner(RegisterBus::current()) { RegisterBus::setCurrent(this); }
    // Transactions still held at this point are dropped and their completions never run, so
    // release() has to come first if anything waits for them.
    ~HeldBus() override { RegisterBus::setCurrent(m_inner); }

    void execute(const RegisterTransaction &transaction, Completion done) override
    {
        if (m_holding)
            m_held.append({transaction, std::move(done)});
        else
            m_inner->execute(transaction, std::move(done));
    }

    // Holding ends before the list is walked. A completion may start the next transaction at once,
    // and that one must go straight to the inner bus; appended to m_held it would change the list
    // under the loop. The final clear keeps a second call from sending the moved-from completions
    // again.
    void release()
    {
        m_holding = false;
        for (auto &[transaction, done] : m_held)
            m_inner->execute(transaction, std::move(done));
        m_held.clear();
    }

private:
    // Borrowed, not owned: the bus that was current at construction must outlive this object,
    // which forwards to it and puts it back at the end.
    RegisterBus *m_inner;
    bool m_holding = true;
    QList<std::pair<RegisterTransaction, Completion>> m_held;
};

} // namespace

// QTest::addColumn and QFETCH carry these types through QVariant, which needs them declared as
// metatypes. The macro specialises a Qt template, so it has to stand outside the unnamed namespace
// and before the data functions that use the types.
Q_DECLARE_METATYPE(TestWindowState)
Q_DECLARE_METATYPE(ConsoleState)
Q_DECLARE_METATYPE(Looks)
Q_DECLARE_METATYPE(Open)

class TestReadableWindows : public QObject
{
    Q_OBJECT

private:
    // Stands in for the program folder during the run, which keeps the test away from a real one.
    // QTemporaryDir deletes it with the test object.
    QTemporaryDir folder;
    // Points to a local of the row "status dialog, reading the kit" and is set only while that
    // dialog's modal loop runs. It is how the row's leave callback reaches the bus that its open
    // callback created.
    HeldBus *m_held = nullptr;
    // Source of the strings database, the stored files, the pick lists and the scanned breaker. It
    // needs at least one test file, since scannedBreaker takes the first, and must not change
    // during the run, since documentWindow rows keep only an index into it.
    SimKitScenario scenario = SimKitScenario::builtInDefault();

    // The breaker the kit scans: the first stored file's, with the most settings.
    breaker scannedBreaker() { return KitStoredFile::asRead(scenario.testFiles.first()).theBreaker(); }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class, so nothing is measured on a
        // display with other fonts or another resolution.
        if (!OwnXServer::whyNone().isEmpty())
            QSKIP(qPrintable(OwnXServer::whyNone()));
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // Point sizes turn into pixels by this value: at 96 dpi a 9 point font is 9 * 96 / 72 = 12
        // pixels high, at 120 dpi it would be 15 and would no longer fit a layout fixed in pixels.
        QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInch(), qreal(kLayoutDpi));
        // Comes before the strings database is installed and before any window opens, so that
        // whatever goes by the program folder finds the temporary one.
        ProgramPaths::setProgramFolder(folder.path());
        QVERIFY(StringsDbFile::installFrom(scenario));
        mainForm::registerWithTestWindow();
    }

    void cleanupTestCase()
    {
        // The console is one shared instance used by many rows, so it is unloaded here at the end,
        // while the QApplication that widgets depend on still exists.
        mainForm::unloadForm();
        ProgramPaths::setProgramFolder(QString());
    }

    // Each row pairs a face asked for with the installed family expected to draw it. Three of the
    // four rows expect the same sans serif family.
    void namedFacesAreInstalledOnes_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("drawnWith");
        QTest::newRow("the layouts' sans serif") << LayoutFonts::kSansSerif << LayoutFonts::kSansSerifInstalled;
        QTest::newRow("Arial") << LayoutFonts::kArial << LayoutFonts::kSansSerifInstalled;
        QTest::newRow("fixed pitch") << LayoutFonts::kFixedPitch << LayoutFonts::kFixedPitchInstalled;
        QTest::newRow("the application's own") << QApplication::font().family() << LayoutFonts::kSansSerifInstalled;
    }

    // A face the layouts name is drawn with an installed face of the same
    // letter widths, never with whatever the system falls back to.
    void namedFacesAreInstalledOnes()
    {
        QFETCH(QString, face);
        QFETCH(QString, drawnWith);
        // QFontInfo reports the family actually matched, whereas QFont::family() would only repeat
        // the name asked for and hide a substitution.
        QCOMPARE(QFontInfo(LayoutFonts::font(face)).family(), drawnWith);
        QCOMPARE(QApplication::font().pointSizeF(), LayoutFonts::kDefaultPointSize);
    }

    // The state callbacks run later, inside the window's modal loop, when the locals of this
    // function are gone. They therefore capture by value.
    void testWindow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<TestWindowState>("state");

        QTest::newRow("manual settings") << 0 << TestWindowState([](performTestForm *w) {
            w->fillManualSettings(1250.5f, 100.25f, 4000.75f, 0x1000, true);
            w->showManualSettingsPanel();
        });
        const breaker b = scannedBreaker();
        QTest::newRow("manual start panel") << 0 << TestWindowState([b](performTestForm *w) {
            // Set before manualTestSettingsAsString is called below, whose text goes into the
            // panel after the breaker's.
            w->machine()->manualIrms = 1250.5f;
            w->machine()->manualFaultType = 0x4000;
            w->showManualStartPanel(b.asString(breaker::showBreaker | breaker::showTripUnit)
                                    + w->manualTestSettingsAsString());
        });
        QTest::newRow("manual test running") << 0 << TestWindowState([b](performTestForm *w) {
            w->machine()->manualIrms = 1250.5f;
            w->machine()->manualFaultType = 0x1000;
            w->showManualStartPanel(b.asString(breaker::showBreaker | breaker::showTripUnit)
                                    + w->manualTestSettingsAsString());
            w->lockControlsDuringTest();
        });
        // The titles rely on twenty consecutive message ids in the order of the lists: list 0 uses
        // kSelectBreakerFamily itself, list 8 the id eight further on. The entries are worked out
        // here, so the callback needs nothing from the test object.
        for (int listId = 0; listId < 20; ++listId) {
            const QStringList entries = pickListEntries(listId);
            // These are the lists for which pickListEntries returns two whole value lists instead
            // of single choices; the two places have to name the same ids.
            const bool range = listId == 8 || listId == 15 || listId == 17;
            QTest::addRow("pick list %d", listId) << 1 << TestWindowState([=](performTestForm *w) {
                // The index passed after the entries is that of the last one: 1 for a list of two,
                // 2 for a list of three, and -1 should a list be empty.
                w->showUserSelectList(listId, msg(MsgId::kSelectBreakerFamily + listId), entries,
                                      int(entries.size()) - 1, range);
            });
        }
        const QString autoSetup = b.asString(breaker::showTripUnit | breaker::showBreaker | breaker::showProtection);
        QTest::newRow("automatic panel, step options") << 1 << TestWindowState([=](performTestForm *w) {
            w->showAutoPanel(autoSetup, 1.5f, 0.25f, 10.75f, true, true, true);
            w->clearResults();
        });
        QTest::newRow("automatic panel, overload only") << 1 << TestWindowState([=](performTestForm *w) {
            w->showAutoPanel(autoSetup, 0, 0, 0, false, false, false);
            w->clearResults();
        });
        QTest::newRow("automatic step tests running") << 1 << TestWindowState([=](performTestForm *w) {
            w->showAutoPanel(autoSetup, 1.5f, 0.25f, 10.75f, true, true, true);
            w->clearResults();
            w->freezeAutoStepSettings(true);
            w->lockControlsDuringTest();
            addStepRows(w, 3);
        });
        // Differs from the step row in its options and in passing false to freezeAutoStepSettings.
        // Its rows also cover a refused and an untestable band, which hold the longer texts.
        QTest::newRow("automatic band tests running") << 1 << TestWindowState([=](performTestForm *w) {
            w->showAutoPanel(autoSetup, 0, 0, 0, true, false, false);
            w->clearResults();
            w->freezeAutoStepSettings(false);
            w->lockControlsDuringTest();
            addBandRows(w);
        });
        QTest::newRow("automatic tests finished, ten rows") << 1 << TestWindowState([=](performTestForm *w) {
            w->showAutoPanel(autoSetup, 1.5f, 0.25f, 10.75f, true, false, true);
            w->clearResults();
            w->freezeAutoStepSettings(true);
            addBandRows(w);
            addStepRows(w, 12);
            w->showAutoTestsFinished();
        });
        QTest::newRow("trip band") << 2 << TestWindowState([](performTestForm *w) { w->showPleaseWait(); });
    }

    // The window at the console's size in each of its states: the panel
    // of the state centred in it, whole.
    void testWindow()
    {
        QFETCH(int, mode);
        QFETCH(TestWindowState, state);
        performTestForm *w = performTestForm::instance();
        // A mode the window does not know loads it without starting anything.
        w->setTestMode(-1);
        QStringList problems;
        bool shown = false;
        // showModal blocks, so the work is queued beforehand and runs in its event loop. Capturing
        // locals by reference holds because showModal returns only after the window is unloaded at
        // the end of this callback.
        QTimer::singleShot(0, w, [&] {
            w->setTestMode(mode);
            state(w);
            problems = look(w, pictureName(QStringLiteral("test-window"), QTest::currentDataTag()),
                            QString::fromLatin1(QTest::currentDataTag()), kFocusHolders);
            shown = true;
            // Some states lock the controls, and the window is one instance shared by all rows, so
            // the lock is undone before the window goes; otherwise it could reach the next row.
            w->unlockControlsAfterTest();
            w->unloadWindow();
        });
        w->showModal(nullptr);
        // Without this check a showModal that returned before the callback ran would leave
        // problems empty, and the row would pass with nothing looked at.
        QVERIFY(shown);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void documentWindow_data()
    {
        QTest::addColumn<int>("file");
        // Only the index travels in the column, which spares declaring the scenario's file type as
        // a metatype. A testType other than zero is labelled automatic.
        for (int i = 0; i < scenario.testFiles.size(); ++i) {
            const SimKitScenario::TestFile &f = scenario.testFiles[i];
            QTest::addRow("%s, %s", qPrintable(f.name), f.testType ? "automatic" : "manual") << i;
        }
    }

    // Each of the kit's stored files, automatic and manual, as the window
    // shows it.
    void documentWindow()
    {
        QFETCH(int, file);
        // A fresh window for each file, so no text or row of the previous one can remain in the
        // picture.
        TripTestDataView view;
        view.displayTestFileFromTestkit(KitStoredFile::asRead(scenario.testFiles[file]));
        const QStringList problems = look(&view, pictureName(QStringLiteral("document-window"), QTest::currentDataTag()),
                                          QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void console_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<ConsoleState>("state");
        // Turns a choice of buttons into a state. The choosing function runs once, before the
        // first click, so it can also fill in the fields the commands read. After each click the
        // tab bar being enabled again is taken as the sign that the command is over, with up to 10
        // seconds allowed; if that fails, the remaining buttons are not pressed.
        const auto press = [](std::function<QList<QPushButton *>(mainForm *)> buttons) {
            return ConsoleState([buttons](mainForm *c) {
                for (QPushButton *b : buttons(c)) {
                    b->click();
                    QVERIFY(QTest::qWaitFor([c] { return c->mainAppTab->tabBar()->isEnabled(); }, 10000));
                }
            });
        };
        const ConsoleState nothing = [](mainForm *) {};
        QTest::newRow("Calibrate, after both calibrations") << 0 << ConsoleState([](mainForm *c) {
            c->showCalStatus(newCalibrateForm::CurrentMode, true);
            c->showCalStatus(newCalibrateForm::VoltageMode, false);
        });
        const ConsoleState sourcesOn = press([](mainForm *c) {
            c->txtDcCurrentSrcSetting->setText(QStringLiteral("-2.38"));
            c->txtAcVoltageSrcAmplitudeSetting->setText(QStringLiteral("22.5"));
            c->txtAcVoltageSrcFreqSetting->setText(QStringLiteral("60"));
            c->txtAcVoltageSrcPhaseSetting->setText(QStringLiteral("359.5"));
            return QList{c->cmdTurnOnDcCurrentSrc, c->cmdTurnOnAcVoltageSrc};
        });
        QTest::newRow("Set Power Source, both sources on") << 1 << sourcesOn;
        QTest::newRow("Run Tests") << 2 << nothing;
        QTest::newRow("Read Sensors, readings") << 3 << press([](mainForm *c) { return QList{c->cmdReadSensors}; });
        QTest::newRow("Miscellaneous, every option and the versions") << 4 << press([](mainForm *c) {
            return QList{c->cmdPwrSrcAcc[0], c->cmdTkHelpScreensEnabled[1], c->cmdTkAutoTestWaitEnabled[0],
                         c->cmdGetVersions};
        });
        QTest::newRow("ZSI Functions") << 5 << nothing;
        QTest::newRow("Get TU Info, the trip unit read") << 6 << press([](mainForm *c) { return QList{c->cmdGetTuInfo}; });
        QTest::newRow("Bus Statistics, both read") << 7 << press([](mainForm *c) {
            return QList{c->cmdGetZentrabusStatistics, c->cmdGetModbusStatistics};
        });
        QTest::newRow("Trip Unit DB") << 8 << nothing;
        QTest::newRow("Set Switches, as the kit has them") << 9 << nothing;
        QTest::newRow("Pulse Current") << 10 << nothing;
    }

    // The console at its fixed size with each tab selected, the labels its
    // commands fill filled: every tab in view at once, every text whole.
    void console()
    {
        QFETCH(int, tab);
        QFETCH(ConsoleState, state);
        // Started before the console is shown and its commands run. As the first local with a
        // destructor that matters here it is also destroyed after the timer below, so no callback
        // outlives it.
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        mainForm *c = mainForm::instance();
        c->show();
        const QString name = pictureName(QStringLiteral("console"), QTest::currentDataTag());
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // The message boxes the tab's commands end with are looked at too.
        QStringList problems;
        int boxes = 0;
        QTimer answer;
        // A message box runs its own event loop inside the command that raised it, so the code
        // below cannot deal with it in sequence. The timer keeps firing in that nested loop and
        // finds the box there.
        connect(&answer, &QTimer::timeout, c, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("answered").toBool())
                return;
            // look() processes events, so this timer fires again while the box is still up. The
            // mark makes those calls return early; without it the same box would be looked at
            // again from within itself.
            box->setProperty("answered", true);
            ++boxes;
            problems << look(box, name + QStringLiteral("-message-%1").arg(boxes), tag);
            // Queued, so that this handler is finished before the box closes. With the box as
            // context object the click is dropped if the box is destroyed first.
            QTimer::singleShot(0, box, [box] { box->buttons().first()->click(); });
        });
        // Runs before the tab is selected, because selecting a tab can itself start work, which
        // the wait below allows for, and a box raised by it would otherwise block the test.
        answer.start(10);
        c->mainAppTab->setCurrentIndex(tab);
        QVERIFY(QTest::qWaitFor([c] { return c->mainAppTab->tabBar()->isEnabled(); }, 10000));
        state(c);
        problems << look(c, name, tag);
        // Comes before the final check, which returns from the test on a problem and would leave
        // the console on the screen for the next row.
        c->hide();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Each row has a callback that opens a window and blocks until it closes, and one Look for
    // each modal window that appears meanwhile, in the order of their appearance.
    void dialogs_data()
    {
        QTest::addColumn<Open>("open");
        QTest::addColumn<Looks>("looks");

        QTest::newRow("about box") << Open([] {
            frmSplash::instance()->mode = frmSplash::ModeAbout;
            frmSplash::instance()->showModal(nullptr);
        }) << Looks{lookAt<frmSplash>([](frmSplash *d) { d->cmdOK->click(); })};
        QTest::newRow("status dialog, reading the kit") << Open([this] {
            KitConnection kit(KitConnection::InMemory);
            QVERIFY(kit.start());
            // Declared after the kit connection: it wraps the bus in place once the kit has
            // started, and it is destroyed first, putting that bus back while the connection still
            // exists.
            HeldBus held;
            m_held = &held;
            frmSplash::instance()->mode = frmSplash::ModeReadDirectory;
            frmSplash::instance()->showModal(nullptr);
            // The bus is about to go out of scope, so the pointer must not keep its address.
            m_held = nullptr;
        }) << Looks{lookAt<frmSplash>([](frmSplash *d) { return d->lblStatusMsg->isVisible(); },
                                      // The read goes through; the dialog closes by itself.
                                      [this](frmSplash *) { m_held->release(); })};
        // The window counts as ready only when its OK button is visible, so the picture shows the
        // end of the refill and not its progress.
        QTest::newRow("status dialog, strings refilled") << Open([] {
            KitConnection kit(KitConnection::InMemory);
            QVERIFY(kit.start());
            frmSplash::instance()->mode = frmSplash::ModeRefillAndWait;
            frmSplash::instance()->showModal(nullptr);
        }) << Looks{lookAt<frmSplash>([](frmSplash *d) { return d->cmdOK->isVisible(); },
                                      [](frmSplash *d) { d->cmdOK->click(); })};
        QTest::newRow("file selection") << Open([this] {
            // The directory is shared by the program, so it is filled here, just before the dialog
            // opens, and not while the rows are being built.
            TestFileDirectory &directory = testFileDirectory();
            for (const SimKitScenario::TestFile &f : scenario.testFiles)
                directory[f.index] = {f.name, true};
            // As long as a name the kit keeps can be.
            directory[99] = {QStringLiteral("WWWWWWWWWWWWWWWWWWWW"), true};
            SelectEntriesDialog::instance()->showModal(nullptr);
        }) << Looks{lookAt<SelectEntriesDialog>([](SelectEntriesDialog *d) { d->CancelButton->click(); })};
        QTest::newRow("COM port") << Open([] { dlgComPortSelection::showModal(nullptr); })
                                  << Looks{lookAt<dlgComPortSelection>(
                                         [](dlgComPortSelection *d) { d->CancelButton->click(); })};
        const QString result = msg(MsgId::kManualTripTestInjectionLevel) + QStringLiteral("1250.5\r\n")
                               + msg(MsgId::kManualTripTime) + GenPurposeFormatRoutines::formatSeconds(63.25f)
                               + QStringLiteral("\r\n") + msg(MsgId::kManualTripStatus)
                               + GenPurposeFormatRoutines::formatTestStatus(0, 8);
        // The second case has no title, so the box keeps the caption it comes with. The callback
        // copies title and text, since the list they refer to ends with the loop.
        for (const auto &[name, title, text] :
             {std::tuple{"self-dismissing box, breaker warning", msg(MsgId::kGroundFault),
                         msg(MsgId::kTestTripCircuitBreakerCircuit)},
              std::tuple{"self-dismissing box, manual result", QString(), result}}) {
            QTest::newRow(name) << Open([title, text] {
                dlgAutoDismissOkMsgBox box;
                if (!title.isEmpty())
                    box.setWindowCaptionText(title);
                box.setMessageText(text);
                box.showModal();
            }) << Looks{lookAt<dlgAutoDismissOkMsgBox>([](dlgAutoDismissOkMsgBox *d) { d->cmdOkButton->click(); })};
        }
        QTest::newRow("self-dismissing setting") << Open([] { dlgEnableAutoDismiss::showModal(nullptr); })
                                                 << Looks{lookAt<dlgEnableAutoDismiss>(
                                                        [](dlgEnableAutoDismiss *d) { d->cmdCancel->click(); })};
        // Used by two rows: the frequency dialog opened alone, and the voltage calibration, which
        // asks for the frequency first.
        const Look frequency =
            lookAt<dlgAcVoltageFreq>([](dlgAcVoltageFreq *d) { d->OKButton->click(); });
        QTest::newRow("calibration frequency") << Open([] { dlgAcVoltageFreq::instance()->showModal(nullptr); })
                                               << Looks{frequency};
        // Waiting for the level the user measured at the first point.
        const Look measuring = lookAt<newCalibrateForm>([](newCalibrateForm *d) { return d->cmdOK->isEnabled(); },
                                                        [](newCalibrateForm *d) { d->cmdCancel->click(); });
        // The modes are cast to int so that both pairs have one type. The voltage source needs two
        // looks in this order, the frequency dialog and then the measuring one; the current source
        // goes straight to measuring.
        for (const auto &[name, mode] : {std::pair{"calibration, current source", int(newCalibrateForm::CurrentMode)},
                                         std::pair{"calibration, voltage source", int(newCalibrateForm::VoltageMode)}}) {
            QTest::newRow(name) << Open([mode] {
                KitConnection kit(KitConnection::InMemory);
                QVERIFY(kit.start());
                newCalibrateForm::instance()->setCalibrationMode(mode);
                newCalibrateForm::instance()->showModal(nullptr);
            }) << (mode == newCalibrateForm::VoltageMode ? Looks{frequency, measuring} : Looks{measuring});
        }
        QTest::newRow("strings database") << Open([] {
            // Set explicitly because the dialog is a shared instance and would keep a value left
            // by an earlier use.
            staticTripUnitInfoDisplayForm::instance()->forceRefill = false;
            staticTripUnitInfoDisplayForm::instance()->showModal(nullptr);
        }) << Looks{lookAt<staticTripUnitInfoDisplayForm>(
                  [](staticTripUnitInfoDisplayForm *d) { return d->cmdOK->isEnabled(); },
                  [](staticTripUnitInfoDisplayForm *d) { d->cmdOK->click(); })};

        // The longest texts the program shows in its message boxes.
        const QString path = folder.filePath(QStringLiteral("a folder of the user's/with a long name/Feeder 3 LSIG.txt"));
        // The path in the last text is there for its length alone; no such file is created.
        for (const auto &[name, text] :
             {std::pair{"message, peak-current note", msg(MsgId::kNoteMostQRVTripUnits)},
              std::pair{"message, kit error", msg(MsgId::kFollowingErrorOccurredVarnel) + QStringLiteral("Calibration data invalid")},
              std::pair{"message, no reply", CommonRoutines::buildErrorMessage(256, 4)},
              std::pair{"message, save failed", msg(MsgId::kErrorOccurredWhileAttemptingSave) + QLatin1Char(' ')
                                                    + msg(MsgId::kColon) + QLatin1Char(' ') + path}}) {
            QTest::newRow(name) << Open([text] { AppMessageBox::inform(nullptr, text); }) << Looks{messageBox()};
        }
        QTest::newRow("message, retry counts") << Open([] { mainForm::instance()->mnuRetryCounts->trigger(); })
                                               << Looks{messageBox()};
        QTest::newRow("message, confirmation")
            << Open([] { AppMessageBox::confirm(nullptr, msg(MsgId::kOperationRequiresPrerequisiteMessageExchange)); })
            << Looks{messageBox()};
    }

    // Each dialog and message box in the state the user meets it in.
    void dialogs()
    {
        QFETCH(Open, open);
        QFETCH(Looks, looks);
        const QString state = QString::fromLatin1(QTest::currentDataTag());
        ModalDriver driver(20000);
        QStringList problems;
        // All expectations are registered before open() is called, since that call blocks until
        // the last window has closed.
        for (int i = 0; i < looks.size(); ++i) {
            const Look look = looks[i];
            // look and i are copied because they end with each pass of the loop, while the
            // callback runs later, during open(). The other locals are taken by reference and
            // outlive that call.
            driver.expect(state, [&, look, i](QWidget *modal) {
                if (!look.shown(modal))
                    return false;
                // The first window has the plain name and later ones a number: with i = 1 the
                // picture name ends in "-2".
                const QString picture = pictureName(QStringLiteral("dialog"), QTest::currentDataTag())
                                        + (i ? QStringLiteral("-%1").arg(i + 1) : QString());
                // The local Look named look hides the function of that name, hence the scope
                // operator.
                problems << ::look(modal, picture, state);
                // Leaving is queued so that the driver gets its answer before the dialog starts to
                // close. The modal widget as context object cancels the call if it is gone by
                // then.
                QTimer::singleShot(0, modal, [look, modal] { look.leave(modal); });
                return true;
            });
        }
        open();
        // Checked before the problems: a window that never appeared, or never reached its state,
        // adds no problem and would otherwise pass unnoticed.
        QVERIFY2(driver.allHandled(), qPrintable(QStringLiteral("not shown: ") + driver.pending()));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

private:
    // Makes a file name from a row's tag: "console" with "Bus Statistics, both read" gives
    // "console-bus-statistics-both-read". Only the tag is lowered, so the window part must already
    // be in lower case. Tags that differ only in case or punctuation would share one picture.
    static QString pictureName(const QString &window, const char *state)
    {
        QString name = window + QLatin1Char('-') + QString::fromLatin1(state).toLower();
        // Each run of other characters becomes a single hyphen, so the comma and space in a tag
        // give one, not two.
        name.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
        return name;
    }

    // What each pick list offers with the kit's strings and settings.
    QStringList pickListEntries(int listId)
    {
        namespace F = GenPurposeFormatRoutines;
        // Lists 0 to 5 show the texts of a strings-database set.
        static constexpr int kSetOfList[] = {1, 2, 3, 4, 6, 5};
        // The list id indexes the table above, whose last two entries are crossed: list 4 shows
        // set 6 and list 5 shows set 5.
        if (listId < 6) {
            QStringList texts;
            for (const SimKitScenario::StringItem &item : scenario.stringSet(kSetOfList[listId]))
                texts << item.text;
            return texts;
        }
        const breaker b = scannedBreaker();
        // Lists 6, 7, 9, 11, 12, 13, 16 and 18 have no case of their own and get the three plain
        // numbers of the default branch.
        switch (listId) {
        case 8:
        case 15:
        case 17:
            return {F::formatSingleList({0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.95f, 1.0f}),
                    F::formatSingleList({2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f, 15.0f})};
        case 10:
            return {F::formatTrSetting(2, b.tripUnitType(), b.tripUnitFamily()),
                    F::formatTrSetting(24, b.tripUnitType(), b.tripUnitFamily())};
        case 14:
        case 19:
            return {F::formatDelayBand(-0.1f), F::formatDelayBand(0.4f)};
        default:
            return {F::plainNumberText(0.5f), F::plainNumberText(1600.0f), F::plainNumberText(12.75f)};
        }
    }

    // The rows a band sequence leaves: tested, refused by the kit, not testable.
    static void addBandRows(performTestForm *w)
    {
        namespace F = GenPurposeFormatRoutines;
        // completeLastResultRow works on the row added last, so each row has to be completed
        // before the next one is added.
        w->addResultRow({msg(MsgId::kLongTime), QStringLiteral("4320 ") + msg(MsgId::kAmpere), QStringLiteral("6.400"),
                         QStringLiteral("9.600"), {}, {}, {}});
        w->completeLastResultRow(QStringLiteral("7.830"), F::formatTestStatus(0, 7), {});
        w->addResultRow({msg(MsgId::kInstantaneous), QStringLiteral("24000 ") + msg(MsgId::kAmpere),
                         QStringLiteral("0.000"), QStringLiteral("0.050"), {}, {}, {}});
        w->completeLastResultRow(QStringLiteral("---"), msg(MsgId::kErrLabel) + QStringLiteral("17"),
                                 QStringLiteral("Source over temperature"));
        // Not completed afterwards: an untestable band has its explanation in the columns where
        // the others show their current and limit, and gets no result.
        w->addResultRow({msg(MsgId::kGroundFault), msg(MsgId::kNotTestablePart1), msg(MsgId::kNotTestablePart2), {}, {},
                         {}, {}});
    }

    static void addStepRows(performTestForm *w, int count)
    {
        namespace F = GenPurposeFormatRoutines;
        // Each step raises the multiple by 0.25 and the current by 400: three rows read 1.5, 1.75
        // and 2 with 2400, 2800 and 3200, and the twelfth reads 4.25 with 6800. Quarters are exact
        // in a float, so no rounding digits show up in the titles.
        for (int i = 0; i < count; ++i) {
            const QString title = msg(MsgId::kStep) + QStringLiteral("   ") + msg(MsgId::kIeLabel) + QLatin1Char(' ')
                                  + F::formatNumber(1.5f + 0.25f * float(i), u"0.###");
            w->addResultRow({title, QStringLiteral("%1 ").arg(2400 + 400 * i) + msg(MsgId::kAmpere),
                             QStringLiteral("12.500"), QStringLiteral("125.000"), {}, {}, {}});
            w->completeLastResultRow(QStringLiteral("63.250"), F::formatTestStatus(0, 8), {});
        }
    }
};

int main(int argc, char **argv)
{
    // Comes before QApplication, which connects to the display when it is constructed. A value
    // means that the tests already ran in another process and is their exit code; without one this
    // process goes on to run them.
    if (const std::optional<int> code = OwnXServer::runAgainOnIt(argc, argv))
        return *code;
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Needs the QApplication, and precedes the tests because the font rows read the application's
    // font when their data is built.
    LayoutFonts::install();
    TestReadableWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_readablewindows.moc"
