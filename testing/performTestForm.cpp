/*
 * Builds and runs the one modal window for breaker tests: a set of panels, of which one is on show
 * at a time, over a large wait text. A state machine decides what happens next. Button clicks and
 * list picks go to it, and it drives the window through the methods that show panels, read inputs,
 * add result rows and lock controls. The console must register its size source before the first
 * showModal, which resets the window, starts the machine and then blocks until unloadWindow ends
 * the run. The same instance serves each run, so whatever one run locks, hides or renames has to
 * be put back for the next.
 */
#include "testing/performTestForm.h"

#include "platform/VersionInfo.h"
#include "records/GenPurposeFormatRoutines.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "testing/TestWindowStateMachine.h"
#include "testing/dlgAutoDismissOkMsgBox.h"
#include "testing/dlgEnableAutoDismiss.h"
#include "windowing/AppMessageBox.h"
#include "windowing/EnterPressesButton.h"
#include "windowing/LayoutFonts.h"
#include "windowing/Twips.h"
#include "windowing/WindowFrame.h"
#include "windowing/disableSysClose.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using Twips::px;
// Share of the console's outer width this window takes: a console 1200 pixels wide gives 1080.
constexpr double kWidthOfConsole = 0.9;

// Holds the size source in a function-local static and returns it by reference, so that
// setConsoleOuterSize can replace it. It is empty until then, and Form_Load stops the program if
// it still is.
std::function<QSize()> &consoleOuterSize()
{
    static std::function<QSize()> source;
    return source;
}

// The parent owns the frame. The explicit hide matters: without it the panel would appear together
// with the window, whereas now it waits for showCenteredFrame.
QFrame *panel(QWidget *parent, const QString &name, int widthTwips, int heightTwips)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::Box);
    frame->resize(px(widthTwips), px(heightTwips));
    frame->hide();
    return frame;
}

// In a dialog, push buttons are auto-default unless told otherwise, and Enter in an input box
// could then click one of them. That is switched off here because EnterPressesButton, installed at
// the end of the constructor, deals with Enter.
QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The window is made on first use. The QPointer turns null if the window is ever destroyed, so the
// next call makes a new one instead of returning a dangling pointer.
performTestForm *performTestForm::instance()
{
    static QPointer<performTestForm> window;
    if (!window)
        window = new performTestForm;
    return window;
}

void performTestForm::setConsoleOuterSize(std::function<QSize()> source)
{
    consoleOuterSize() = std::move(source);
}

// Creates every widget once; Form_Load later resets their state for each run. The connections
// stand at the end because they need the buttons and check boxes that buildManualSettings and
// buildAutoStepOptions create.
performTestForm::performTestForm()
{
    setObjectName(QStringLiteral("performTestForm"));
    setWindowTitle(QStringLiteral("Performing Test..."));
    // CustomizeWindowHint drops the default decorations, so the window has only those listed here,
    // without minimize or maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
    // None of the panels exist yet when the machine receives the window, so its constructor must
    // not call back into methods that use them.
    m_machine = new TestWindowStateMachine(*this, this);

    lblPleaseWait = new QLabel(QStringLiteral("Please Wait... (Getting Test and Trip Curve Data)"), this);
    lblPleaseWait->setObjectName(QStringLiteral("lblPleaseWait"));
    QFont big = lblPleaseWait->font();
    big.setPointSize(24);
    big.setBold(true);
    lblPleaseWait->setFont(big);
    lblPleaseWait->setWordWrap(true);
    lblPleaseWait->setAlignment(Qt::AlignCenter);
    lblPleaseWait->hide();

    frameManualTripTestSettings = panel(this, QStringLiteral("frameManualTripTestSettings"), 6000, 3600);
    buildManualSettings();

    frameGoManualTripTest = panel(this, QStringLiteral("frameGoManualTripTest"), 8000, 4800);
    lblManualTripTestSetup = new QLabel(frameGoManualTripTest);
    lblManualTripTestSetup->setObjectName(QStringLiteral("lblManualTripTestSetup"));
    lblManualTripTestSetup->setFont(LayoutFonts::font(LayoutFonts::kFixedPitch));
    cmdGoManualtripTest = button(frameGoManualTripTest, QStringLiteral("cmdGoManualtripTest"), QStringLiteral("Start Test"));
    cmdCancelManualTripTest = button(frameGoManualTripTest, QStringLiteral("cmdCancelManualTripTest"), QStringLiteral("Cancel"));
    // The dummy button is in no layout on purpose: a layout would move it back into view after
    // Form_Load has placed it off screen. The same goes for cmdDummyAuto.
    cmdDummyManual = button(frameGoManualTripTest, QStringLiteral("cmdDummyManual"), QStringLiteral("dummy"));
    cmdDummyManual->setEnabled(false);
    auto *goManual = new QVBoxLayout(frameGoManualTripTest);
    goManual->addWidget(lblManualTripTestSetup, 1);
    auto *goManualButtons = new QHBoxLayout;
    goManualButtons->addWidget(cmdGoManualtripTest);
    goManualButtons->addWidget(cmdCancelManualTripTest);
    goManual->addLayout(goManualButtons);

    frameUserSelect = panel(this, QStringLiteral("frameUserSelect"), 6000, 4800);
    lblUserSelectTitle = new QLabel(frameUserSelect);
    lblUserSelectTitle->setObjectName(QStringLiteral("lblUserSelectTitle"));
    // This panel is placed by hand and has no layout, so showCenteredFrame leaves its size alone
    // and showUserSelectList can change the list's geometry directly.
    lblUserSelectTitle->setGeometry(px(120), px(120), px(5760), px(360));
    lstUserSelect = new QListWidget(frameUserSelect);
    lstUserSelect->setObjectName(QStringLiteral("lstUserSelect"));
    lstUserSelect->setGeometry(px(120), px(600), px(5760), px(3360));
    cmdUserSelectOK = button(frameUserSelect, QStringLiteral("cmdUserSelectOK"), QStringLiteral("OK"));
    cmdUserSelectOK->setGeometry(px(1200), px(4200), px(1440), px(420));
    cmdUserSelectCancel = button(frameUserSelect, QStringLiteral("cmdUserSelectCancel"), QStringLiteral("Cancel"));
    cmdUserSelectCancel->setGeometry(px(3360), px(4200), px(1440), px(420));

    frameGoAutoTest = panel(this, QStringLiteral("frameGoAutoTest"), 9000, 5400);
    lblAutoTestSetup = new QLabel(frameGoAutoTest);
    lblAutoTestSetup->setObjectName(QStringLiteral("lblAutoTestSetup"));
    lvAutoTestResults = new QTreeWidget(frameGoAutoTest);
    lvAutoTestResults->setObjectName(QStringLiteral("lvAutoTestResults"));
    lvAutoTestResults->setRootIsDecorated(false);
    // The column order is shared with completeLastResultRow, which writes columns 4, 5 and 6 by
    // number, and with sizeResultColumns. The seventh column has no heading.
    lvAutoTestResults->setHeaderLabels({QStringLiteral("Test"), QStringLiteral("Injection Current"),
                                        QStringLiteral("tdMin(s)"), QStringLiteral("tdMax(s)"),
                                        QStringLiteral("tdActual(s)"), QStringLiteral("Result"), QString()});
    cmdAutoTestButton = button(frameGoAutoTest, QStringLiteral("cmdAutoTestButton"), QStringLiteral("Start Auto Tests"));
    cmdCancelAutoTest = button(frameGoAutoTest, QStringLiteral("cmdCancelAutoTest"), QStringLiteral("Cancel"));
    cmdDummyAuto = button(frameGoAutoTest, QStringLiteral("cmdDummyAuto"), QStringLiteral("dummy"));
    cmdDummyAuto->setEnabled(false);
    // The breaker's summary runs to some twenty lines: the step options
    // stand beside it, so that the results list keeps room for its rows.
    lblAutoTestSetup->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Has to follow setHeaderLabels, since the headings count towards the column widths.
    sizeResultColumns();
    auto *goAuto = new QVBoxLayout(frameGoAutoTest);
    auto *setup = new QHBoxLayout;
    setup->addWidget(lblAutoTestSetup, 0, Qt::AlignTop);
    buildAutoStepOptions(setup);
    goAuto->addLayout(setup);
    goAuto->addWidget(lvAutoTestResults, 1);
    // The buttons keep their own width and stand in the middle of the row,
    // so the lone OK of a finished run is centred under the list.
    auto *goAutoButtons = new QHBoxLayout;
    goAutoButtons->addStretch(1);
    for (QPushButton *b : {cmdAutoTestButton, cmdCancelAutoTest}) {
        b->setMinimumWidth(px(1440));
        goAutoButtons->addWidget(b);
    }
    goAutoButtons->addStretch(1);
    goAuto->addLayout(goAutoButtons);

    frameGetTripBandData = panel(this, QStringLiteral("frameGetTripBandData"), 4800, 2400);
    optFaultStyle[0] = new QRadioButton(QStringLiteral("Overload"), frameGetTripBandData);
    optFaultStyle[1] = new QRadioButton(QStringLiteral("Ground Fault"), frameGetTripBandData);
    optFaultStyle[0]->setChecked(true);
    cmdDoGetTripBandData = button(frameGetTripBandData, QStringLiteral("cmdDoGetTripBandData"), QStringLiteral("OK"));
    cmdCancelGetTripBandData = button(frameGetTripBandData, QStringLiteral("cmdCancelGetTripBandData"), QStringLiteral("Cancel"));
    auto *tripBand = new QVBoxLayout(frameGetTripBandData);
    tripBand->addWidget(optFaultStyle[0]);
    tripBand->addWidget(optFaultStyle[1]);
    auto *tripBandButtons = new QHBoxLayout;
    tripBandButtons->addWidget(cmdDoGetTripBandData);
    tripBandButtons->addWidget(cmdCancelGetTripBandData);
    tripBand->addLayout(tripBandButtons);
    TestWindowStateMachine *m = m_machine;
    connect(cmdCfgManualTripTestOK, &QPushButton::clicked, m, &TestWindowStateMachine::cmdCfgManualTripTestOK_Click);
    connect(cmdCfgManualTripTestCancel, &QPushButton::clicked, m,
            &TestWindowStateMachine::cmdCfgManualTripTestCancel_Click);
    connect(cmdGoManualtripTest, &QPushButton::clicked, m, &TestWindowStateMachine::cmdGoManualtripTest_Click);
    connect(cmdCancelManualTripTest, &QPushButton::clicked, m, &TestWindowStateMachine::cmdCancelManualTripTest_Click);
    // Picks go through the window and not straight to the machine, because the window adds which
    // list is on show and which row is current.
    connect(cmdUserSelectOK, &QPushButton::clicked, this, &performTestForm::lstUserSelect_pick);
    connect(lstUserSelect, &QListWidget::itemDoubleClicked, this, &performTestForm::lstUserSelect_pick);
    // Enter in the list picks too (not itemActivated: with a double-click
    // it would come as a second pick, of the list shown after the first).
    lstUserSelect->installEventFilter(this);
    connect(cmdUserSelectCancel, &QPushButton::clicked, m, &TestWindowStateMachine::cmdUserSelectCancel_Click);
    connect(cmdAutoTestButton, &QPushButton::clicked, m, &TestWindowStateMachine::cmdAutoTestButton_Click);
    connect(cmdCancelAutoTest, &QPushButton::clicked, m, &TestWindowStateMachine::cmdCancelAutoTest_Click);
    connect(chkDoStepModeManual, &QCheckBox::stateChanged, this, &performTestForm::enableManualStepSettings);
    connect(chkDoStepModeAuto, &QCheckBox::stateChanged, this, &performTestForm::enableAutoStepSettings);
    connect(cmdDoGetTripBandData, &QPushButton::clicked, m_machine, &TestWindowStateMachine::cmdDoGetTripBandData_Click);
    connect(cmdCancelGetTripBandData, &QPushButton::clicked, m_machine,
            &TestWindowStateMachine::cmdCancelGetTripBandData_Click);
    EnterPressesButton::install(this);
}

// The run's options live in the machine alone; these methods pass them through and keep no copy
// that could differ.
bool performTestForm::doQuickBreakerScan() const { return m_machine->doQuickBreakerScan(); }
void performTestForm::setDoQuickBreakerScan(bool on) { m_machine->setDoQuickBreakerScan(on); }
bool performTestForm::allowContinuousRunTests() const { return m_machine->allowContinuousRunTests(); }
void performTestForm::setAllowContinuousRunTests(bool on) { m_machine->setAllowContinuousRunTests(on); }
int performTestForm::testMode() const { return m_machine->testMode(); }
void performTestForm::setTestMode(int mode) { m_machine->setTestMode(mode); }
void performTestForm::setTestedBreakerInfo(TkStoredTestFileData *theData) { m_machine->setTestedBreakerInfo(theData); }
breaker *performTestForm::testedBreaker() const { return m_machine->testedBreaker(); }
QString performTestForm::manualTestSettingsAsString() const { return m_machine->manualTestSettingsAsString(); }

// Loads the window, centres it over the owner and blocks until the run ends. A call made while a
// run is loaded returns at once without starting a second one.
void performTestForm::showModal(QWidget *owner)
{
    // Counts every call, including one that returns just below because a run is already loaded.
    ++m_timesShown;
    if (m_loaded)
        return;
    // The window keeps no owner: one instance serves every caller for the
    // whole run, and an owner's unloading must not take it along.
    Form_Load();
    // Comes after Form_Load because the centring needs the size set there. Without an owner no
    // position is set.
    if (owner)
        move(owner->frameGeometry().center() - rect().center());
    // The load may already have ended the run (a failure at the first step).
    if (m_loaded)
        exec();
}

// Brings the reused window back to its starting state, sizes it from the console and hands over to
// the machine. It runs before the window is visible.
void performTestForm::Form_Load()
{
    // Set before anything else, so that unloadWindow takes effect if the machine gives up during
    // its load, and so that a nested showModal returns.
    m_loaded = true;
    disableSysClose::removeSystemMenuClose(this);
    userSelectListLeft = lstUserSelect->x();
    userSelectListWidth = lstUserSelect->width();
    // Reading the console's size loads it hidden; its load sets this
    // window's options.
    if (!consoleOuterSize())
        qFatal("The test window was loaded before the console told it its size");
    // The first pair of parentheses fetches the stored function, the second calls it.
    const QSize console = consoleOuterSize()();
    // The console's outer size; this window has the same frame without a menu bar.
    const int height = console.height();
    // The console's size includes its frame but resize() takes the size without one, so the
    // borders on both sides and the title bar are taken off. For a 1200 x 800 console the outer
    // size becomes 1080 x 800, and the client area is that less the frame parts.
    const int width = int(kWidthOfConsole * console.width());
    resize(width - 2 * WindowFrame::kBorderPx, height - WindowFrame::kTitleBarPx - 2 * WindowFrame::kBorderPx);
    lblPleaseWait->setGeometry(0, 0, this->width(), this->height());
    // More than any panel of a fixed size could hold: the whole client area.
    frameGoAutoTest->resize(this->size());
    // Twice the screen's width, for example 3840 on a 1920 pixel screen, puts the dummies beyond
    // the window's right edge. They are moved and not hidden because a hidden button cannot take
    // the keyboard focus, which is what lockTestPanel needs them for.
    const int offScreen = 2 * (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size().width() : 1920);
    cmdDummyManual->move(offScreen, cmdDummyManual->y());
    cmdDummyAuto->move(offScreen, cmdDummyAuto->y());
    // The one instance is shown again for each run: it starts as the layout
    // stores it, not locked as the last run may have left it.
    for (QFrame *frame : panels()) {
        frame->hide();
        frame->setEnabled(true);
    }
    for (QPushButton *b : {cmdGoManualtripTest, cmdCancelManualTripTest, cmdAutoTestButton, cmdCancelAutoTest})
        b->setEnabled(true);
    cmdDummyManual->setEnabled(false);
    cmdDummyAuto->setEnabled(false);
    lblPleaseWait->hide();
    // Must stay last: the machine may show a panel or the wait text while loading, and the resets
    // above would undo it.
    m_machine->load();
}

// The hourglass set by the lock methods would otherwise still be there at the next run, as the
// window object lives on.
void performTestForm::Form_Unload()
{
    m_machine->unload();
    unsetCursor();
}

// Ends the run from any point. During the load the window is not yet visible, so there is no
// dialog loop to leave; the cleared flag then keeps showModal from calling exec().
void performTestForm::unloadWindow()
{
    if (!m_loaded)
        return;
    // Cleared before the machine unloads, so that a second call made from there returns at once.
    m_loaded = false;
    Form_Unload();
    if (isVisible())
        done(QDialog::Rejected);
}

// While the load is running the window is not on screen and cannot serve as the parent, so the
// message gets none.
void performTestForm::showMessage(const QString &text)
{
    AppMessageBox::inform(isVisible() ? this : nullptr, text);
}

// Blocks until the box has closed, by the user or by its timer if the user has switched that on.
// An empty title is replaced by the application's title.
void performTestForm::displayAutoDismissingMessageBox(const QString &textMsg, const QString &titleStr)
{
    dlgAutoDismissOkMsgBox box(isVisible() ? this : nullptr);
    box.setWindowCaptionText(titleStr.isEmpty() ? VersionInfo::applicationTitle() : titleStr);
    box.setMessageText(textMsg);
    // The seconds become milliseconds in a 16-bit value, whose limit is 32767. The dialog's
    // maximum of 30 seconds gives 30000 and fits; a maximum of 33 or more would overflow, so
    // kMaxSecs cannot be raised freely.
    if (dlgEnableAutoDismiss::isAutoDismissEnabled())
        box.setAutoDismiss(int(qint16(dlgEnableAutoDismiss::getAutoDismissSecs() * 1000)));
    box.showModal();
}

void performTestForm::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

// The label was created before the panels and so lies beneath them: a panel still on show covers
// it. showCenteredFrame takes it down again.
void performTestForm::showPleaseWait()
{
    lblPleaseWait->show();
}

void performTestForm::showManualSettingsPanel()
{
    showCenteredFrame(frameManualTripTestSettings);
}

bool performTestForm::isOverloadSelected() const
{
    return optFaultStyle[0]->isChecked();
}

// Every panel that takes turns in the window must be listed here, or it would not be hidden when
// another is shown, nor reset at load, nor locked during a test. frameGoAutoStepTest is not listed
// because it is part of frameGoAutoTest.
std::array<QFrame *, 5> performTestForm::panels() const
{
    return {frameManualTripTestSettings, frameGoManualTripTest, frameUserSelect, frameGoAutoTest, frameGetTripBandData};
}

// These two hold the Cancel button of a running test. They are locked button by button, since
// disabling the whole frame would disable Cancel with it.
bool performTestForm::isTestPanel(const QFrame *frame) const
{
    return frame == frameGoManualTripTest || frame == frameGoAutoTest;
}

// Swaps the visible panel. A panel with a layout grows to its size hint but not beyond the window:
// one of 400 x 240 with a hint of 420 x 300 in a window of 1000 x 700 becomes 420 x 300 and is
// placed at 290, 200. Fill the panel before calling this, because the hint depends on its content.
void performTestForm::showCenteredFrame(QFrame *frame)
{
    lblPleaseWait->hide();
    for (QFrame *f : panels())
        f->hide();
    // A panel laid out by its layout grows to what its content needs.
    if (frame->layout())
        frame->resize(frame->size().expandedTo(frame->sizeHint()).boundedTo(size()));
    frame->move((width() - frame->width()) / 2, (height() - frame->height()) / 2);
    frame->show();
}

// Focus goes where a key press cannot cancel the test by accident: to the
// off-screen dummy while continuous runs are allowed, else to Cancel. Once
// Cancel has been pressed only the hourglass is left.
void performTestForm::lockTestPanel(QPushButton *start, QPushButton *dummy, QPushButton *cancel)
{
    // All three go off first, so that after a cancel request none can be pressed again.
    start->setEnabled(false);
    dummy->setEnabled(false);
    cancel->setEnabled(false);
    if (m_machine->cancelRequested()) {
        setCursor(Qt::WaitCursor);
        return;
    }
    // Enabling comes before setFocus because a disabled button does not accept the focus.
    cancel->setEnabled(true);
    cancel->setFocus();
    // Cancel stays enabled and can still be clicked; only the keyboard focus moves on to the
    // dummy.
    if (m_machine->allowContinuousRunTests()) {
        dummy->setEnabled(true);
        dummy->setFocus();
    }
}

// Called when a test or a read starts. Panels without a running test are disabled whole; if
// neither test panel is up there is nothing to cancel, and the hourglass shows instead.
void performTestForm::lockControlsDuringTest()
{
    for (QFrame *f : panels())
        if (!isTestPanel(f))
            f->setEnabled(false);
    // Asks isHidden and not isVisible: during the load the window itself is not on screen, so
    // isVisible would be false even for the panel already chosen.
    if (!frameGoManualTripTest->isHidden())
        lockTestPanel(cmdGoManualtripTest, cmdDummyManual, cmdCancelManualTripTest);
    else if (!frameGoAutoTest->isHidden())
        lockTestPanel(cmdAutoTestButton, cmdDummyAuto, cmdCancelAutoTest);
    else
        setCursor(Qt::WaitCursor);
}

// Gives back the start button of the automatic test panel only. The manual test panel's buttons
// stay as the lock left them until the next Form_Load enables them.
void performTestForm::unlockControlsAfterTest()
{
    for (QFrame *f : panels())
        if (!isTestPanel(f))
            f->setEnabled(true);
    if (!frameGoAutoTest->isHidden()) {
        cmdAutoTestButton->setEnabled(true);
        cmdAutoTestButton->setFocus();
        cmdDummyAuto->setEnabled(false);
    }
    unsetCursor();
}

// Runs before the constructor's connections, which use the buttons and the check box made here. In
// the setting arrays index 0 is the start, 1 the increment and 2 the end, as in the automatic step
// settings.
void performTestForm::buildManualSettings()
{
    QFrame *f = frameManualTripTestSettings;
    auto *title = new QLabel(QStringLiteral("Secondary Test Injection Settings: "), f);
    const std::array<QString, 3> labels{QStringLiteral("Starting Current Amplitude (Amps rms) :"),
                                        QStringLiteral("Incremental Increase (Amps rms) :"),
                                        QStringLiteral("Ending Current Amplitude (Amps rms) :")};
    auto *grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        lblManualTripTestSetting[i] = new QLabel(labels[i], f);
        txtManualTripTestSetting[i] = new QLineEdit(f);
        txtManualTripTestSetting[i]->setObjectName(QStringLiteral("txtManualTripTestSetting%1").arg(i));
        grid->addWidget(lblManualTripTestSetting[i], i, 0);
        grid->addWidget(txtManualTripTestSetting[i], i, 1);
    }
    chkDoStepModeManual = new QCheckBox(QStringLiteral("Run in Step-Test Mode?"), f);
    chkDoStepModeManual->setObjectName(QStringLiteral("chkDoStepModeManual"));
    // Radio buttons with the same parent exclude one another, so the four fault types get a frame
    // of their own to form one group.
    auto *faults = new QFrame(f);
    auto *faultLayout = new QVBoxLayout(faults);
    faultLayout->addWidget(new QLabel(QStringLiteral("Fault Type: "), faults));
    optLongTimeFault = new QRadioButton(QStringLiteral("Long Time"), faults);
    optShortTimeFault = new QRadioButton(QStringLiteral("Short Time"), faults);
    optInstFault = new QRadioButton(QStringLiteral("Instantaneous"), faults);
    optGroundFault = new QRadioButton(QStringLiteral("Ground Fault"), faults);
    for (QRadioButton *o : {optLongTimeFault, optShortTimeFault, optInstFault, optGroundFault})
        faultLayout->addWidget(o);
    optLongTimeFault->setChecked(true);
    cmdCfgManualTripTestOK = button(f, QStringLiteral("cmdCfgManualTripTestOK"), QStringLiteral("OK"));
    cmdCfgManualTripTestCancel = button(f, QStringLiteral("cmdCfgManualTripTestCancel"), QStringLiteral("Cancel"));
    auto *layout = new QVBoxLayout(f);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addWidget(chkDoStepModeManual);
    layout->addWidget(faults);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdCfgManualTripTestOK);
    buttons->addWidget(cmdCfgManualTripTestCancel);
    layout->addLayout(buttons);
}

// Adds the step options beside the breaker summary. No fault type is selected here; showAutoPanel
// does that before the panel appears.
void performTestForm::buildAutoStepOptions(QBoxLayout *into)
{
    frameGoAutoStepTest = new QFrame(frameGoAutoTest);
    frameGoAutoStepTest->setObjectName(QStringLiteral("frameGoAutoStepTest"));
    QFrame *f = frameGoAutoStepTest;
    auto *grid = new QGridLayout(f);
    grid->addWidget(new QLabel(QStringLiteral("Automatic Step Test Options: "), f), 0, 0, 1, 2);
    chkDoStepModeAuto = new QCheckBox(QStringLiteral("Run in Step-Test Mode?"), f);
    chkDoStepModeAuto->setObjectName(QStringLiteral("chkDoStepModeAuto"));
    grid->addWidget(chkDoStepModeAuto, 1, 0, 1, 2);
    auto *faults = new QGroupBox(QStringLiteral("Fault Type"), f);
    auto *faultRow = new QHBoxLayout(faults);
    optFaultStyleAutoStepTest[0] = new QRadioButton(QStringLiteral("Overload"), faults);
    optFaultStyleAutoStepTest[1] = new QRadioButton(QStringLiteral("Ground Fault"), faults);
    faultRow->addWidget(optFaultStyleAutoStepTest[0]);
    faultRow->addWidget(optFaultStyleAutoStepTest[1]);
    grid->addWidget(faults, 2, 0, 1, 2);
    const std::array<QString, 3> labels{QStringLiteral("Starting Ie: "), QStringLiteral("Incremental Increase:"),
                                        QStringLiteral("Ending Ie:")};
    // Rows 0 to 2 of the grid hold the title, the check box and the fault types, so the inputs
    // take rows 3 to 5.
    for (int i = 0; i < 3; ++i) {
        lblAutoStepSetting[i] = new QLabel(labels[i], f);
        txtAutoStepSetting[i] = new QLineEdit(f);
        txtAutoStepSetting[i]->setObjectName(QStringLiteral("txtAutoStepSetting%1").arg(i));
        grid->addWidget(lblAutoStepSetting[i], 3 + i, 0);
        grid->addWidget(txtAutoStepSetting[i], 3 + i, 1);
    }
    into->addWidget(f, 1, Qt::AlignTop);
}

namespace {

// The text is left selected so that typing replaces the proposed value.
void fillSelected(QLineEdit *box, float value)
{
    box->setText(GenPurposeFormatRoutines::plainNumberText(value));
    box->selectAll();
}

// The grey state first, so that the change to the wanted state always runs
// the handler that enables or disables the step inputs; the user then
// toggles between on and off only.
void setStepBox(QCheckBox *box, bool on)
{
    box->setCheckState(Qt::PartiallyChecked);
    box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    // Setting the grey state made the box tristate. Without this reset the user's clicks would go
    // through grey as well, and the handlers ignore that state.
    box->setTristate(false);
}

} // namespace

// Runs on each state change of the check box and skips the grey step that setStepBox passes
// through. The loop starts at 1 because the starting current is entered in both modes; only the
// increment and the end belong to step mode.
void performTestForm::enableManualStepSettings()
{
    if (chkDoStepModeManual->checkState() == Qt::PartiallyChecked)
        return;
    const bool on = chkDoStepModeManual->checkState() == Qt::Checked;
    for (int i = 1; i < 3; ++i) {
        txtManualTripTestSetting[i]->setEnabled(on);
        lblManualTripTestSetting[i]->setEnabled(on);
    }
}

// Unlike on the manual panel, the start value is switched too, along with the fault types: here
// the whole group applies to step mode only.
void performTestForm::enableAutoStepSettings()
{
    if (chkDoStepModeAuto->checkState() == Qt::PartiallyChecked)
        return;
    const bool on = chkDoStepModeAuto->checkState() == Qt::Checked;
    for (QRadioButton *o : optFaultStyleAutoStepTest)
        o->setEnabled(on);
    for (int i = 0; i < 3; ++i) {
        txtAutoStepSetting[i]->setEnabled(on);
        lblAutoStepSetting[i]->setEnabled(on);
    }
}

// Loads the saved settings into the panel without showing it; showManualSettingsPanel does that.
void performTestForm::fillManualSettings(float start, float increment, float end, int faultType, bool stepMode)
{
    fillSelected(txtManualTripTestSetting[0], start);
    fillSelected(txtManualTripTestSetting[2], end);
    fillSelected(txtManualTripTestSetting[1], increment);
    // The saved code alone decides: a code that is no band (0 before the
    // first OK) selects the layout's Long Time, never what an earlier
    // showing left selected.
    switch (faultType) {
    case 0x4000: optShortTimeFault->setChecked(true); break;
    case 0x2000: optInstFault->setChecked(true); break;
    case 0x1000: optGroundFault->setChecked(true); break;
    default: optLongTimeFault->setChecked(true); break;
    }
    // The state change runs enableManualStepSettings, so the increment and end boxes are enabled
    // or disabled to match.
    setStepBox(chkDoStepModeManual, stepMode);
}

// Returns the three values as typed, neither parsed nor checked, so the receiver has to do both.
TestWindowHost::ManualSettingsInput performTestForm::manualSettingsInput() const
{
    ManualSettingsInput in;
    in.start = txtManualTripTestSetting[0]->text();
    in.increment = txtManualTripTestSetting[1]->text();
    in.end = txtManualTripTestSetting[2]->text();
    in.stepMode = chkDoStepModeManual->checkState() == Qt::Checked;
    // The reverse of the switch in fillManualSettings, so the two must change together: Short Time
    // gives 0x4000, which selects Short Time again at the next fill. 0x8000 has no case there and
    // reaches Long Time through the default.
    in.faultType = optLongTimeFault->isChecked()    ? 0x8000
                   : optShortTimeFault->isChecked() ? 0x4000
                   : optInstFault->isChecked()      ? 0x2000
                                                    : 0x1000;
    return in;
}

// The text is set first so that the panel is sized for it.
void performTestForm::showManualStartPanel(const QString &setup)
{
    setManualSetupText(setup);
    showCenteredFrame(frameGoManualTripTest);
}

// Changes the text only. On a panel already shown, the frame keeps its size and place.
void performTestForm::setManualSetupText(const QString &setup)
{
    lblManualTripTestSetup->setText(setup);
}

// One list widget serves several lists. The list's id is stored on the widget and goes back to the
// machine with the picked row, so that a row number is read against the right list. With spanPanel
// the list covers the panel's full width; otherwise it takes the left edge and width read at load.
void performTestForm::showUserSelectList(int listId, const QString &title, const QStringList &entries, int selected,
                                         bool spanPanel)
{
    lstUserSelect->setProperty("listId", listId);
    lblUserSelectTitle->setText(title);
    lstUserSelect->clear();
    if (spanPanel)
        lstUserSelect->setGeometry(0, lstUserSelect->y(), frameUserSelect->width(), lstUserSelect->height());
    else
        lstUserSelect->setGeometry(userSelectListLeft, lstUserSelect->y(), userSelectListWidth, lstUserSelect->height());
    lstUserSelect->addItems(entries);
    // A value of -1 leaves no row current.
    lstUserSelect->setCurrentRow(selected);
    showCenteredFrame(frameUserSelect);
}

// Makes Return and the keypad's Enter pick the current entry. Returning true ends the key press
// here, so neither the list nor the dialog acts on it as well.
bool performTestForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstUserSelect && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            lstUserSelect_pick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void performTestForm::lstUserSelect_pick()
{
    // Only the list on show can be picked from; a second click while the
    // read it started runs finds the panel locked.
    if (frameUserSelect->isHidden() || !frameUserSelect->isEnabled())
        return;
    // The row is -1 if no entry is current, and it is passed on as it is.
    m_machine->processUserSelection(lstUserSelect->property("listId").toInt(), lstUserSelect->currentRow());
}

// Besides filling in the values, this undoes what the previous run left behind:
// freezeAutoStepSettings may have hidden or disabled the step options, and showAutoTestsFinished
// hid Cancel and renamed the start button.
void performTestForm::showAutoPanel(const QString &setup, float start, float increment, float end,
                                    bool groundFaultOffered, bool groundFaultSelected, bool stepMode)
{
    lblAutoTestSetup->setText(setup);
    fillSelected(txtAutoStepSetting[0], start);
    fillSelected(txtAutoStepSetting[1], increment);
    fillSelected(txtAutoStepSetting[2], end);
    optFaultStyleAutoStepTest[1]->setVisible(groundFaultOffered);
    optFaultStyleAutoStepTest[groundFaultSelected ? 1 : 0]->setChecked(true);
    frameGoAutoStepTest->show();
    chkDoStepModeAuto->setEnabled(true);
    // Its state change runs enableAutoStepSettings, which sets the inputs and fault types that a
    // freeze had disabled.
    setStepBox(chkDoStepModeAuto, stepMode);
    cmdAutoTestButton->setText(QStringLiteral("Start Auto Tests"));
    cmdCancelAutoTest->show();
    showCenteredFrame(frameGoAutoTest);
}

TestWindowHost::AutoStepInput performTestForm::autoStepInput() const
{
    AutoStepInput in;
    in.start = txtAutoStepSetting[0]->text();
    in.increment = txtAutoStepSetting[1]->text();
    in.end = txtAutoStepSetting[2]->text();
    in.stepMode = chkDoStepModeAuto->checkState() == Qt::Checked;
    // Anything but Overload counts as ground fault, as there are only two choices.
    in.groundFault = !optFaultStyleAutoStepTest[0]->isChecked();
    return in;
}

// Called with the mode the tests will run in. Without step mode the options disappear altogether;
// with it they stay readable but can no longer be changed. showAutoPanel opens them again.
void performTestForm::freezeAutoStepSettings(bool stepMode)
{
    if (!stepMode) {
        frameGoAutoStepTest->hide();
        return;
    }
    chkDoStepModeAuto->setEnabled(false);
    for (QRadioButton *o : optFaultStyleAutoStepTest)
        o->setEnabled(false);
    for (int i = 0; i < 3; ++i) {
        txtAutoStepSetting[i]->setEnabled(false);
        lblAutoStepSetting[i]->setEnabled(false);
    }
}

// Keeps the list at no more than kMaxResultRows by dropping the oldest rows first.
// takeTopLevelItem hands the row over to the caller, hence the delete; the new item is appended by
// its constructor.
void performTestForm::addResultRow(const QStringList &columns)
{
    while (lvAutoTestResults->topLevelItemCount() >= kMaxResultRows)
        delete lvAutoTestResults->takeTopLevelItem(0);
    auto *row = new QTreeWidgetItem(lvAutoTestResults, columns);
    lvAutoTestResults->scrollToItem(row);
}

// Fills in the outcome of the row added last, so the row must be added before its result arrives.
// With an empty list nothing happens.
void performTestForm::completeLastResultRow(const QString &tdActual, const QString &result, const QString &last)
{
    const int count = lvAutoTestResults->topLevelItemCount();
    if (count == 0)
        return;
    QTreeWidgetItem *row = lvAutoTestResults->topLevelItem(count - 1);
    row->setText(4, tdActual);
    row->setText(5, result);
    row->setText(6, last);
}

// The columns start as wide as their headings and the texts their rows are
// known to hold, so that neither is cut, and from then on are the user's: a
// result row arriving does not move them. Numbers and the kit's error texts
// are not known ahead; the user widens their column if need be.
void performTestForm::sizeResultColumns()
{
    // The widths are found by filling the list with sample rows, letting the header measure them
    // and clearing the list again.
    const auto msg = [](int id) { return MessageTable::text(id); };
    // A step's Ie with two whole digits and the three decimals its format
    // shows.
    const QStringList titles{msg(MsgId::kLongTime), msg(MsgId::kShortTime), msg(MsgId::kInstantaneous),
                             msg(MsgId::kGroundFault), TestWindowStateMachine::autoStepTitle(88.888f)};
    // Every test state but the kit's own error, whose text comes from the
    // strings database.
    QStringList states;
    for (int status = 0; status < 10; ++status)
        states << GenPurposeFormatRoutines::formatTestStatus(0, status);
    // The two lists differ in length: five titles against ten states give ten rows. value()
    // returns an empty string past the end, so rows 5 to 9 simply have no title.
    const qsizetype rows = std::max(titles.size(), states.size());
    for (qsizetype row = 0; row < rows; ++row)
        new QTreeWidgetItem(lvAutoTestResults, {titles.value(row), msg(MsgId::kNotTestablePart1),
                                                msg(MsgId::kNotTestablePart2), QString(), QStringLiteral("---"),
                                                states.value(row), QString()});
    QHeaderView *header = lvAutoTestResults->header();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Measures the sample rows, so it must come before the clear. The widths remain afterwards
    // because the sections are in interactive mode.
    header->resizeSections(QHeaderView::ResizeToContents);
    lvAutoTestResults->clear();
}

void performTestForm::clearResults()
{
    lvAutoTestResults->clear();
}

// Turns the start button into the lone OK. Its click still arrives at cmdAutoTestButton_Click, so
// the machine must tell from its own state whether to start or to close.
void performTestForm::showAutoTestsFinished()
{
    cmdCancelAutoTest->hide();
    cmdAutoTestButton->setText(MessageTable::text(MsgId::kOk));
}
