/*
 * Runs the console's main window: it builds the tab pages and menus, owns the link managers and
 * switches its controls in and out of a busy state around kit commands. instance() creates the
 * single window and then runs Form_Load, which needs the finished controls; unloadForm undoes
 * both. Choosing a tab copies the kept values into that tab's boxes. A command begins with
 * disableControlsForCommand and ends with commandFinished; TripUnitInfoScan uses the same pair,
 * with this window as its host.
 */
#include "console/mainForm.h"

#include "console/FieldValidation.h"
#include "console/TripUnitInfoScan.h"
#include "console/mainFormInternal.h"
#include "link/BreakerParamsMgr.h"
#include "link/CurrentSrc.h"
#include "link/TestkitBusStatistics.h"
#include "link/TestkitSensors.h"
#include "link/TestkitSwitches.h"
#include "link/TestkitVersionInfo.h"
#include "link/VoltageSrc.h"
#include "link/calibrationMgr.h"
#include "link/genModbusReadWriteForm.h"
#include "link/testkitStringMgr.h"
#include "link/testkitToggleOptions.h"
#include "link/zentraPrCmdForm.h"
#include "platform/VersionInfo.h"
#include "records/AutoTestLogger.h"
#include "records/LoggerError.h"
#include "records/MaintenanceLogger.h"
#include "records/ManualTestLogger.h"
#include "records/SensorsLogger.h"
#include "records/SetPowerSrcLogger.h"
#include "records/SingLineAutTstLog.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "testing/dlgEnableAutoDismiss.h"
#include "testing/performTestForm.h"
#include "windowing/AppMessageBox.h"
#include "windowing/EnterPressesButton.h"
#include "windowing/LayoutFonts.h"
#include "windowing/Twips.h"
#include "windowing/WindowFrame.h"
#include "windowing/disableSysClose.h"
#include "windowing/dlgComPortSelection.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace mainFormInternal;

namespace {

using Twips::px;
// Tags are stored as text in a dynamic property, so buttons, the tab widget and menu actions can
// carry them alike.
constexpr char kTagProperty[] = "Tag";
// Marks the menu entries that are switched off during a command. Buttons need no such mark,
// because the busy state takes them all.
constexpr int kDisabledWhileBusyTag = 100;

// Hands out the pointer itself by reference, so instance() and unloadForm() can assign through it.
// It is null while no window is loaded.
mainForm *&theWindow()
{
    static mainForm *window = nullptr;
    return window;
}

// A Tag that is empty or not a number never matches.
bool tagIs(const QObject *control, int number)
{
    // toInt gives 0 for text it cannot read, so without ok an empty tag would match the number 0.
    bool ok = false;
    const int value = mainForm::tag(control).trimmed().toInt(&ok);
    return ok && value == number;
}

// A box that shows a kept value with its whole text selected.
void showValue(QLineEdit *box, float value)
{
    box->setText(FieldValidation::keptText(value));
    box->selectAll();
}

QLineEdit *box(QWidget *page, const QString &name)
{
    // The page is the parent, so Qt deletes the box together with it.
    auto *b = new QLineEdit(page);
    b->setObjectName(name);
    return b;
}

} // namespace

mainForm *mainForm::instance()
{
    if (!theWindow()) {
        // The pointer is stored before Form_Load runs, so code reached from there can call
        // instance() and gets this window instead of building a second one.
        theWindow() = new mainForm;
        theWindow()->Form_Load();
    }
    return theWindow();
}

mainForm *mainForm::loaded()
{
    // Unlike instance(), this never creates the window; the result is null before the first
    // instance() and after unloadForm().
    return theWindow();
}

void mainForm::unloadForm()
{
    mainForm *window = theWindow();
    if (!window)
        return;
    window->Form_Unload();
    // Cleared before the delete, so loaded() does not hand out a window that is being destroyed. A
    // second unloadForm() finds null and returns.
    theWindow() = nullptr;
    delete window;
}

mainForm::mainForm()
{
    setObjectName(QStringLiteral("mainForm"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto *client = new QWidget(this);
    client->setFixedSize(px(kClientWidthTwips), px(kClientHeightTwips));
    // A plain child widget does not paint its own background unless this is set; the colour below
    // would stay invisible without it.
    client->setAutoFillBackground(true);
    QPalette cyan = client->palette();
    cyan.setColor(QPalette::Window, QColor(0x00, 0xFF, 0xFF));
    client->setPalette(cyan);
    setCentralWidget(client);

    mainAppTab = new RowTabWidget(client);
    mainAppTab->setObjectName(QStringLiteral("mainAppTab"));
    // As wide as the layout draws it; at the layout's Left (120) it would end
    // 60 twips past the client area's right edge, so it stands centred.
    constexpr int tabWidth = 9780;
    // By the figures above the client area is 120 + 9780 - 60 = 9840 twips wide, so the tab starts
    // at (9840 - 9780) / 2 = 30 twips.
    mainAppTab->setGeometry(px((kClientWidthTwips - tabWidth) / 2), px(240), px(tabWidth), px(5655));
    buildTabs();
    EnterPressesButton::install(this);
    // The menus have to be there before the fixed size is worked out, since the menu bar's size
    // hint depends on its entries.
    buildMenus();
    // Fixed single border: the size does not change.
    setFixedSize(px(kClientWidthTwips), px(kClientHeightTwips) + menuBar()->sizeHint().height());
    // Connected last, so a page change raised while the tabs are being added does not reach
    // mainAppTab_Click.
    connect(mainAppTab, &RowTabWidget::currentChanged, this, &mainForm::mainAppTab_Click);
}

// The order of the page() calls gives the tab indexes, from Calibrate at 0 to Pulse Current at 10.
// mainAppTab_Click and Form_Load compare the index with the k...Tab constants, so a page that is
// moved or inserted needs those constants changed too.
void mainForm::buildTabs()
{
    auto page = [this](const char *caption) {
        auto *w = new QWidget;
        mainAppTab->addTab(w, QString::fromLatin1(caption));
        return w;
    };
    auto column = [](QWidget *w, std::initializer_list<QWidget *> widgets) {
        auto *layout = new QVBoxLayout(w);
        for (QWidget *c : widgets)
            layout->addWidget(c);
        // The stretch takes up the spare height, which keeps the controls together at the top of
        // the page.
        layout->addStretch();
    };

    QWidget *calibrate = page("Calibrate");
    cmdDoNewCurrentCalibrate = button(calibrate, QStringLiteral("cmdDoNewCurrentCalibrate"),
                                      QStringLiteral("Set new current source calibration"));
    cmdDoDefCurrentCalibrate = button(calibrate, QStringLiteral("cmdDoDefCurrentCalibrate"),
                                      QStringLiteral("Restore Default current source calibration"));
    lblCurrentSrcCalStatus = label(calibrate, QStringLiteral("lblCurrentSrcCalStatus"), QString(), true);
    cmdDoNewVoltageCalibrate = button(calibrate, QStringLiteral("cmdDoNewVoltageCalibrate"),
                                      QStringLiteral("Set new voltage source calibration"));
    cmdDoDefVoltageCalibrate = button(calibrate, QStringLiteral("cmdDoDefVoltageCalibrate"),
                                      QStringLiteral("Restore Default voltage source calibration"));
    lblVoltageSrcCalStatus = label(calibrate, QStringLiteral("lblVoltageSrcCalStatus"), QString(), true);
    // Taken from one label and given to both; setFont copies the font, so later changes to this
    // object would not reach them.
    QFont bold = lblCurrentSrcCalStatus->font();
    bold.setBold(true);
    lblCurrentSrcCalStatus->setFont(bold);
    lblVoltageSrcCalStatus->setFont(bold);
    column(calibrate, {cmdDoNewCurrentCalibrate, cmdDoDefCurrentCalibrate, lblCurrentSrcCalStatus,
                       cmdDoNewVoltageCalibrate, cmdDoDefVoltageCalibrate, lblVoltageSrcCalStatus});
    connect(cmdDoDefCurrentCalibrate, &QPushButton::clicked, this, &mainForm::cmdDoDefCurrentCalibrate_Click);
    connect(cmdDoDefVoltageCalibrate, &QPushButton::clicked, this, &mainForm::cmdDoDefVoltageCalibrate_Click);
    connect(cmdDoNewCurrentCalibrate, &QPushButton::clicked, this, &mainForm::cmdDoNewCurrentCalibrate_Click);
    connect(cmdDoNewVoltageCalibrate, &QPushButton::clicked, this, &mainForm::cmdDoNewVoltageCalibrate_Click);

    QWidget *power = page("Set Power Source");
    txtDcCurrentSrcSetting = box(power, QStringLiteral("txtDcCurrentSrcSetting"));
    cmdTurnOnDcCurrentSrc = button(power, QStringLiteral("cmdTurnOnDcCurrentSrc"), QStringLiteral("Turn On Current Source"));
    cmdTurnOffDcCurrentSrc = button(power, QStringLiteral("cmdTurnOffDcCurrentSrc"), QStringLiteral("Turn Off Current Source"));
    lblCurrentSourceEnabledStatus = label(power, QStringLiteral("lblCurrentSourceEnabledStatus"), QString(), true);
    txtAcVoltageSrcAmplitudeSetting = box(power, QStringLiteral("txtAcVoltageSrcAmplitudeSetting"));
    txtAcVoltageSrcFreqSetting = box(power, QStringLiteral("txtAcVoltageSrcFreqSetting"));
    txtAcVoltageSrcPhaseSetting = box(power, QStringLiteral("txtAcVoltageSrcPhaseSetting"));
    cmdTurnOnAcVoltageSrc = button(power, QStringLiteral("cmdTurnOnAcVoltageSrc"), QStringLiteral("Turn On Voltage Source"));
    cmdTurnOffAcVoltageSrc = button(power, QStringLiteral("cmdTurnOffAcVoltageSrc"), QStringLiteral("Turn Off Voltage Source"));
    lblVoltageSourceEnabledStatus = label(power, QStringLiteral("lblVoltageSourceEnabledStatus"), QString(), true);
    columns(power,
            {{label(power, QStringLiteral("lblDcCurrentSetting"), QStringLiteral("DC Current Setting (Amps):")),
              txtDcCurrentSrcSetting, cmdTurnOnDcCurrentSrc, cmdTurnOffDcCurrentSrc},
             {label(power, QStringLiteral("lblAcAmplitude"), QStringLiteral("Rms Voltage (Volts) :")),
              txtAcVoltageSrcAmplitudeSetting,
              label(power, QStringLiteral("lblAcFrequency"), QStringLiteral("AC Frequency (Hz) :")),
              txtAcVoltageSrcFreqSetting,
              label(power, QStringLiteral("lblAcPhase"), QStringLiteral("Phase Angle (Degrees) :")),
              txtAcVoltageSrcPhaseSetting, cmdTurnOnAcVoltageSrc, cmdTurnOffAcVoltageSrc}},
            {lblCurrentSourceEnabledStatus, lblVoltageSourceEnabledStatus});
    // One font object is altered step by step and copied at each setFont: 12 point for the boxes,
    // 13.5 for the buttons, 13.5 bold for the status labels. Moving a loop changes the size it
    // applies.
    QFont sourceFont = txtDcCurrentSrcSetting->font();
    sourceFont.setPointSizeF(12);
    for (QLineEdit *b : {txtDcCurrentSrcSetting, txtAcVoltageSrcAmplitudeSetting, txtAcVoltageSrcFreqSetting,
                         txtAcVoltageSrcPhaseSetting})
        b->setFont(sourceFont);
    sourceFont.setPointSizeF(13.5);
    for (QPushButton *b : {cmdTurnOnDcCurrentSrc, cmdTurnOffDcCurrentSrc, cmdTurnOnAcVoltageSrc, cmdTurnOffAcVoltageSrc})
        b->setFont(sourceFont);
    sourceFont.setBold(true);
    lblCurrentSourceEnabledStatus->setFont(sourceFont);
    lblVoltageSourceEnabledStatus->setFont(sourceFont);
    for (QPushButton *b : {cmdTurnOnDcCurrentSrc, cmdTurnOnAcVoltageSrc})
        b->setStyleSheet(QStringLiteral("background-color: rgb(128, 255, 128);"));
    for (QPushButton *b : {cmdTurnOffDcCurrentSrc, cmdTurnOffAcVoltageSrc})
        b->setStyleSheet(QStringLiteral("background-color: rgb(255, 128, 128);"));

    QWidget *tests = page("Run Tests");
    cmdManualTest = button(tests, QStringLiteral("cmdManualTest"), QStringLiteral("Run Manual Secondary Injection Test"));
    cmdAutoTest = button(tests, QStringLiteral("cmdAutoTest"), QStringLiteral("Run Automatic Secondary Injection Test"));
    cmdGetTripBand = button(tests, QStringLiteral("cmdGetTripBand"), QStringLiteral("Get Trip Band Data Points"));
    column(tests, {cmdManualTest, cmdAutoTest, cmdGetTripBand});
    // The test window is modal and holds the console until it closes, so
    // these buttons do without the busy convention.
    connect(cmdManualTest, &QPushButton::clicked, this, &mainForm::cmdManualTest_Click);
    connect(cmdAutoTest, &QPushButton::clicked, this, &mainForm::cmdAutoTest_Click);
    connect(cmdGetTripBand, &QPushButton::clicked, this, &mainForm::cmdGetTripBand_Click);

    buildReadSensorsTab(page("Read Sensors"));
    buildMiscellaneousTab(page("Miscellaneous"));

    QWidget *zsi = page("ZSI Functions");
    column(zsi, {label(zsi, QStringLiteral("lblNotImplemented"), QStringLiteral("Not Implemented"))});

    QWidget *tuInfo = page("Get TU Info");
    cmdGetTuInfo = button(tuInfo, QStringLiteral("cmdGetTuInfo"), QStringLiteral("Get Trip Unit Information"));
    lblDynBrSysParms = label(tuInfo, QStringLiteral("lblDynBrSysParms"), QString(), true);
    lblDynPrParms = label(tuInfo, QStringLiteral("lblDynPrParms"), QString(), true);
    const QFont arial = LayoutFonts::font(LayoutFonts::kArial);
    for (QLabel *l : {lblDynBrSysParms, lblDynPrParms}) {
        l->setStyleSheet(QStringLiteral("background-color: white;"));
        l->setFont(arial);
        // The blocks run over several lines, and a QLabel would otherwise centre them vertically.
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    columns(tuInfo, {{cmdGetTuInfo, lblDynBrSysParms}, {lblDynPrParms}});
    connect(cmdGetTuInfo, &QPushButton::clicked, this, &mainForm::cmdGetTuInfo_Click);

    buildBusStatisticsTab(page("Bus Statistics"));

    QWidget *db = page("Trip Unit DB");
    cmdShowStaticTripUnitInfo = button(db, QStringLiteral("cmdShowStaticTripUnitInfo"), QStringLiteral("Display Testkit Strings DB"));
    cmdGetStaticTripUnitInfo = button(db, QStringLiteral("cmdGetStaticTripUnitInfo"), QStringLiteral("Refresh Testkit Strings DB"));
    column(db, {cmdShowStaticTripUnitInfo, cmdGetStaticTripUnitInfo});
    // The strings viewer is modal and keeps the link to itself while it
    // reads, so these two buttons do without the busy convention.
    connect(cmdShowStaticTripUnitInfo, &QPushButton::clicked, this, &mainForm::cmdShowStaticTripUnitInfo_Click);
    connect(cmdGetStaticTripUnitInfo, &QPushButton::clicked, this, &mainForm::cmdGetStaticTripUnitInfo_Click);

    buildSetSwitchesTab(page("Set Switches"));

    QWidget *pulse = page("Pulse Current");
    txtPulseLevel = box(pulse, QStringLiteral("txtPulseLevel"));
    txtPulseOnTime = box(pulse, QStringLiteral("txtPulseOnTime"));
    txtPulseOffTime = box(pulse, QStringLiteral("txtPulseOffTime"));
    txtPulseDuration = box(pulse, QStringLiteral("txtPulseDuration"));
    chkPulseCurrentIndefinite = new QCheckBox(QStringLiteral("Pulse Indefinitely"), pulse);
    chkPulseCurrentIndefinite->setObjectName(QStringLiteral("chkPulseCurrentIndefinite"));
    cmdPulseCurrent = button(pulse, QStringLiteral("cmdPulseCurrent"), QStringLiteral("Start Pulse"));
    column(pulse, {label(pulse, QStringLiteral("lblPulseHeading"), QStringLiteral("----- Pulse Current Source Settings ----")),
                   label(pulse, QStringLiteral("lblPulseLevel"), QStringLiteral("Current Source Level (Amps):")),
                   txtPulseLevel, label(pulse, QStringLiteral("lblPulseOnTime"), QStringLiteral("On Time (secs): ")),
                   txtPulseOnTime, label(pulse, QStringLiteral("lblPulseOffTime"), QStringLiteral("Off Time (secs): ")),
                   txtPulseOffTime, chkPulseCurrentIndefinite,
                   label(pulse, QStringLiteral("lblPulseDuration"), QStringLiteral("Duration (secs): ")), txtPulseDuration,
                   cmdPulseCurrent});
    // The layout's tab order: the check box before the duration it stands
    // for, not after it as the boxes were made.
    setTabOrder(txtPulseOffTime, chkPulseCurrentIndefinite);
    // Each call places its second widget behind its first, so the chain is built from front to
    // back: off time, check box, duration, button.
    setTabOrder(chkPulseCurrentIndefinite, txtPulseDuration);
    setTabOrder(txtPulseDuration, cmdPulseCurrent);
    QFont pulseFont = cmdPulseCurrent->font();
    pulseFont.setPointSizeF(12);
    cmdPulseCurrent->setFont(pulseFont);
    cmdPulseCurrent->setStyleSheet(QStringLiteral("background-color: rgb(128, 255, 128);"));

    connect(cmdTurnOnDcCurrentSrc, &QPushButton::clicked, this, &mainForm::cmdTurnOnDcCurrentSrc_Click);
    connect(cmdTurnOffDcCurrentSrc, &QPushButton::clicked, this, &mainForm::cmdTurnOffDcCurrentSrc_Click);
    connect(cmdTurnOnAcVoltageSrc, &QPushButton::clicked, this, &mainForm::cmdTurnOnAcVoltageSrc_Click);
    connect(cmdTurnOffAcVoltageSrc, &QPushButton::clicked, this, &mainForm::cmdTurnOffAcVoltageSrc_Click);
    connect(cmdPulseCurrent, &QPushButton::clicked, this, &mainForm::cmdPulseCurrent_Click);
    // toggled also fires when code changes the mark, as mainAppTab_Click does on restoring the
    // kept choice, so the handler runs then too.
    connect(chkPulseCurrentIndefinite, &QCheckBox::toggled, this, &mainForm::chkPulseCurrentIndefinite_Click);
    // The filter is installed box by box: these eight pass their events to this window's
    // eventFilter before they handle them. A new value box has to be added here to be treated the
    // same way.
    for (QLineEdit *b : {txtDcCurrentSrcSetting, txtAcVoltageSrcAmplitudeSetting, txtAcVoltageSrcFreqSetting,
                         txtAcVoltageSrcPhaseSetting, txtPulseLevel, txtPulseOnTime, txtPulseOffTime, txtPulseDuration})
        b->installEventFilter(this);
}

void mainForm::buildMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("File"));
    mnuSelectCOMPort = mnuFile->addAction(QStringLiteral("Select COM port..."));
    // Tagged so that the port cannot be changed while a command is waiting for the kit's answer.
    setTag(mnuSelectCOMPort, QString::number(kDisabledWhileBusyTag));
    mnuEnabledQuickBreakerScan = mnuFile->addAction(QStringLiteral("Do Quick Breaker Scan"));
    mnuEnabledQuickBreakerScan->setCheckable(true);
    mnuAllowContinuousRunTests = mnuFile->addAction(QStringLiteral("Allow Continuous-Run Tests"));
    mnuAllowContinuousRunTests->setCheckable(true);
    // This is only the starting mark; Form_Load passes it on to the test window.
    mnuAllowContinuousRunTests->setChecked(true);
    mnuAutoDismissStandardTestMsgs = mnuFile->addAction(QStringLiteral("Auto Dismiss Standard Messages During Test..."));
    mnuAutoDismissStandardTestMsgs->setCheckable(true);
    mnuExit = mnuFile->addAction(QStringLiteral("Exit"));

    mnuDiagnostics = menuBar()->addMenu(QStringLiteral("Diagnostics"));
    mnuRetryCounts = mnuDiagnostics->addAction(QStringLiteral("Get Retry Counts"));
    mnuLogSensors = mnuDiagnostics->addAction(QStringLiteral("Log Sensor Readings"));
    mnuLogAutoTestResults = mnuDiagnostics->addAction(QStringLiteral("Log AutoTest Results"));
    mnuLogManualTestResults = mnuDiagnostics->addAction(QStringLiteral("Log Manual Test Results"));
    mnuLogSetPowerSource = mnuDiagnostics->addAction(QStringLiteral("Log 'Set Power Source' operations"));
    mnuLogAutoTestOneLineMode = mnuDiagnostics->addAction(QStringLiteral("Log AutoTest Results - One-Line Mode"));
    mnuLogDiagnostics = mnuDiagnostics->addAction(QStringLiteral("Log Application Diagnostics"));
    for (QAction *entry : {mnuLogSensors, mnuLogAutoTestResults, mnuLogManualTestResults, mnuLogSetPowerSource,
                           mnuLogAutoTestOneLineMode, mnuLogDiagnostics})
        entry->setCheckable(true);

    // Clicking a menu entry toggles a checkable one before its handler runs;
    // the handlers invert the mark themselves, so the entries are toggled
    // back first.
    const auto clicked = [this](QAction *entry, void (mainForm::*handler)()) {
        // Example: an unmarked entry is marked by Qt on the click, unmarked again here, and marked
        // by its handler. The handlers can therefore also be called directly from code, as
        // Form_Load does, with the same effect as a click. setChecked raises no triggered signal,
        // so this does not call itself.
        connect(entry, &QAction::triggered, this, [this, entry, handler] {
            if (entry->isCheckable())
                entry->setChecked(!entry->isChecked());
            (this->*handler)();
        });
    };
    clicked(mnuEnabledQuickBreakerScan, &mainForm::mnuEnabledQuickBreakerScan_Click);
    clicked(mnuAllowContinuousRunTests, &mainForm::mnuAllowContinuousRunTests_Click);
    clicked(mnuRetryCounts, &mainForm::mnuRetryCounts_Click);
    // Pairs each log entry with its logger, so one handler, switchLog, serves them all. A new log
    // needs its entry here and in the list of checkable entries above.
    const std::pair<QAction *, HeaderedLogger *> logs[] = {
        {mnuLogSensors, SensorsLogger::instance()},
        {mnuLogAutoTestResults, AutoTestLogger::instance()},
        {mnuLogManualTestResults, ManualTestLogger::instance()},
        {mnuLogSetPowerSource, SetPowerSrcLogger::instance()},
        {mnuLogAutoTestOneLineMode, SingLineAutTstLog::instance()},
        {mnuLogDiagnostics, MaintenanceLogger::instance()},
    };
    for (const auto &[entry, log] : logs) {
        // The names of a structured binding cannot be captured directly in C++17, hence the
        // copies. Both are pointers, so the copies stay good after the loop has ended.
        connect(entry, &QAction::triggered, this, [this, entry = entry, log = log] {
            entry->setChecked(!entry->isChecked());
            switchLog(entry, log);
        });
    }
    connect(mnuSelectCOMPort, &QAction::triggered, this, [this] { dlgComPortSelection::showModal(this); });
    clicked(mnuAutoDismissStandardTestMsgs, &mainForm::mnuAutoDismissStandardTestMsgs_Click);
    // Queued because the handler deletes this window and the action with it. A direct call would
    // destroy the action while it is still raising its signal.
    connect(mnuExit, &QAction::triggered, this, &mainForm::mnuExit_Click, Qt::QueuedConnection);
}

void mainForm::Form_Load()
{
    disableSysClose::removeSystemMenuClose(this);
    performTestForm *testWindow = performTestForm::instance();
    // Both options are handed over here so that the test window starts in step with the menu
    // marks; later changes go through the two click handlers.
    testWindow->setDoQuickBreakerScan(mnuEnabledQuickBreakerScan->isChecked());
    testWindow->setAllowContinuousRunTests(mnuAllowContinuousRunTests->isChecked());
    zentraPrCmdForm::instance()->load();
    genModbusReadWriteForm::instance()->load();
    initSwitchMasks();
    currentTab = kRunTestsTab;
    // Setting the index that is already current raises no change signal, so the handler is called
    // directly in that case. The managers are created further down, so the page opened here has to
    // do without them; Run Tests falls into the handler's default branch.
    if (mainAppTab->currentIndex() == kRunTestsTab)
        mainAppTab_Click();
    else
        mainAppTab->setCurrentIndex(kRunTestsTab);
    setWindowTitle(VersionInfo::caption());
    // The managers are children of this window, so Qt deletes them with it and Form_Unload does
    // not have to.
    myBreakerParmsMgr = new BreakerParamsMgr(this);
    myISrc = new CurrentSrc(this);
    myVSrc = new VoltageSrc(this);
    myTestkitToggleOptions = new testkitToggleOptions(this);
    myCalibrationMgr = new calibrationMgr(this);
    myTestkitBusStatisticsMgr = new TestkitBusStatistics(this);
    myTestkitVersionInfoMgr = new TestkitVersionInfo(this);
    myTestkitSensorsMgr = new TestkitSensors(this);
    myTestkitSwitchesMgr = new TestkitSwitches(this);
    // Made after the breaker manager, since it keeps a reference to it and connects to its signals
    // at once. This window serves as its host for the busy state and the message boxes.
    myTripUnitInfoScan = new TripUnitInfoScan(*myBreakerParmsMgr, *this, this);
    connect(myTripUnitInfoScan, &TripUnitInfoScan::tripUnitInfoObtained, this,
            &mainForm::myTripUnitInfoScan_tripUnitInfoObtained);
    // The entry was built without a mark, so this call inverts it to marked and passes true to the
    // test window. Quick breaker scan is therefore on at start, replacing the false handed over
    // above.
    mnuEnabledQuickBreakerScan_Click();
}

void mainForm::Form_Unload()
{
    // Unloaded in the reverse of the order in which Form_Load loaded them.
    genModbusReadWriteForm::instance()->unload();
    zentraPrCmdForm::instance()->unload();
}

int mainForm::outerHeight() const
{
    // Added up from constants and the menu bar's hint instead of being read from the window frame,
    // which is not known until the window has been shown. The border counts twice, for top and
    // bottom.
    return px(kClientHeightTwips) + menuBar()->sizeHint().height() + WindowFrame::kTitleBarPx
        + 2 * WindowFrame::kBorderPx;
}

int mainForm::outerWidth() const
{
    return px(kClientWidthTwips) + 2 * WindowFrame::kBorderPx;
}

void mainForm::registerWithTestWindow()
{
    // The test window receives a function, not a size, so the size is worked out when it is asked
    // for. The call goes through instance(), which builds the console if none is loaded.
    performTestForm::setConsoleOuterSize([] {
        const mainForm *console = instance();
        return QSize(console->outerWidth(), console->outerHeight());
    });
}

void mainForm::mainAppTab_Click()
{
    currentTab = mainAppTab->currentIndex();
    switch (currentTab) {
    case kSetPowerSourceTab:
        // The boxes are refilled from the kept values at every visit, so text that was typed but
        // never taken over is dropped. The status labels are hidden because they tell of a command
        // from an earlier visit.
        showValue(txtDcCurrentSrcSetting, lastDcLevel);
        showValue(txtAcVoltageSrcAmplitudeSetting, lastAcAmplitude);
        showValue(txtAcVoltageSrcFreqSetting, lastAcFrequency);
        showValue(txtAcVoltageSrcPhaseSetting, lastAcPhase);
        lblCurrentSourceEnabledStatus->hide();
        lblVoltageSourceEnabledStatus->hide();
        break;
    case kMiscellaneousTab:
        lblPowerSrcAccuracyStatus->hide();
        lblTestkitHelpScreens->hide();
        lblLocalInterTestWait->hide();
        break;
    case kTripUnitDbTab:
        // The strings can be displayed only once the table is full; until then the refresh button
        // is the one to use.
        cmdShowStaticTripUnitInfo->setEnabled(testkitStringMgr::instance()->isFull());
        break;
    case kSetSwitchesTab:
        readSwitchesOnTabSelect();
        break;
    case kPulseCurrentTab:
        showValue(txtPulseLevel, lastPulseLevel);
        showValue(txtPulseOnTime, lastPulseOnTime);
        showValue(txtPulseOffTime, lastPulseOffTime);
        showValue(txtPulseDuration, lastPulseDuration);
        // Raises toggled only if the mark really changes, so the check box handler does not run at
        // every visit.
        chkPulseCurrentIndefinite->setChecked(lastPulseIndefinite);
        break;
    default:
        break;
    }
}

void mainForm::mnuEnabledQuickBreakerScan_Click()
{
    // Inverts the mark itself; the menu lambda has already taken back Qt's own toggle. The test
    // window is then given the new state, so the two stay equal.
    mnuEnabledQuickBreakerScan->setChecked(!mnuEnabledQuickBreakerScan->isChecked());
    performTestForm::instance()->setDoQuickBreakerScan(mnuEnabledQuickBreakerScan->isChecked());
}

void mainForm::mnuAllowContinuousRunTests_Click()
{
    mnuAllowContinuousRunTests->setChecked(!mnuAllowContinuousRunTests->isChecked());
    performTestForm::instance()->setAllowContinuousRunTests(mnuAllowContinuousRunTests->isChecked());
}

QString mainForm::retryCountsText() const
{
    struct Line
    {
        int messageId;
        int step;
    };
    // Each line ties a message to the step whose retries it reports, and the array order is the
    // order in the box. A further step needs only one more entry.
    static constexpr Line lines[] = {
        {MsgId::kRetriesGettingSemaphore, zentraPrCmdForm::StepSemaphore},
        {MsgId::kRetriesSendingCommand, zentraPrCmdForm::StepSendCommand},
        {MsgId::kRetriesGettingZentraCommandReturn, zentraPrCmdForm::StepGetResult},
        {MsgId::kRetriesGettingFixedReturnData, zentraPrCmdForm::StepFixedReply},
        {MsgId::kRetriesGettingVariableLengthReturn, zentraPrCmdForm::StepVariableReply},
    };
    QStringList text;
    for (const Line &l : lines)
        text << MessageTable::text(l.messageId)
                    + QString::number(zentraPrCmdForm::instance()->retryCountCumulative(l.step));
    // join puts the line break between the lines and none after the last.
    return text.join(QStringLiteral("\r\n"));
}

void mainForm::mnuAutoDismissStandardTestMsgs_Click()
{
    dlgEnableAutoDismiss::showModal(this);
    // The mark is read back from the setting after the dialog has closed, not inverted, so it is
    // right whichever way the dialog was left.
    mnuAutoDismissStandardTestMsgs->setChecked(dlgEnableAutoDismiss::isAutoDismissEnabled());
}

void mainForm::mnuRetryCounts_Click()
{
    AppMessageBox::inform(this, retryCountsText());
}

void mainForm::switchLog(QAction *entry, HeaderedLogger *log)
{
    // Inverted first, because the logger is then given the state the mark shows. The menu lambda
    // has undone Qt's toggle before this call.
    entry->setChecked(!entry->isChecked());
    try {
        log->setIsEnabled(entry->isChecked());
    } catch (const LoggerError &) {
        // setIsEnabled can fail on the log file. The mark is then taken off, whichever way it was
        // being switched, and the box names the file.
        entry->setChecked(false);
        AppMessageBox::inform(this, MessageTable::text(MsgId::kErrorOccurredWhileAttemptingAccess) + QLatin1Char(' ')
                                        + log->fileSpec());
    }
}

void mainForm::mnuExit_Click()
{
    // Deletes this object, so nothing may follow that touches a member.
    unloadForm();
}

QString mainForm::tag(const QObject *control)
{
    // A control that was never tagged has no such property and gives an empty string, which tagIs
    // treats as no match.
    return control->property(kTagProperty).toString();
}

void mainForm::setTag(QObject *control, const QString &value)
{
    control->setProperty(kTagProperty, value);
}

QList<QPushButton *> mainForm::commandButtons() const
{
    // Searches the pages at any depth, hidden ones included, and does so anew at each call, so
    // buttons added later are covered without a list to maintain.
    return mainAppTab->findChildren<QPushButton *>();
}

QList<QAction *> mainForm::menuEntries() const
{
    // Takes the direct entries of the two menus only; an entry inside a submenu would not be
    // reached by the busy state.
    QList<QAction *> entries = mnuFile->actions();
    entries += mnuDiagnostics->actions();
    return entries;
}

void mainForm::disableControlsForCommand()
{
    // Qt would hand the focus of a control it disables on to the next one, a
    // text box among them, where a key typed while the kit answers would
    // replace the value the next command sends. The focus waits on no
    // control instead, as it would on the disabled one.
    QWidget *focused = focusWidget();
    // Only the tab bar and the command buttons are about to be disabled. A text box that has the
    // focus keeps it, since the boxes stay enabled.
    if (focused && (focused == mainAppTab->tabBar() || commandButtons().contains(focused))) {
        m_focusBeforeCommand = focused;
        // Has to come before the disabling below, which would otherwise move the focus on by
        // itself.
        focused->clearFocus();
    }
    // Only the tab bar is disabled, which stops page changes. Disabling mainAppTab would take
    // every control on its pages along with it.
    mainAppTab->tabBar()->setEnabled(false);
    for (QPushButton *b : commandButtons())
        b->setEnabled(false);
    // Entries without the tag stay usable during a command.
    for (QAction *entry : menuEntries())
        if (tagIs(entry, kDisabledWhileBusyTag))
            entry->setEnabled(false);
    setCursor(Qt::WaitCursor);
}

void mainForm::enableControlsAfterCommand()
{
    // Controls are enabled before any focus is given, because Qt does not focus a disabled widget.
    mainAppTab->tabBar()->setEnabled(true);
    // Earlier states are not remembered, so every button comes back enabled. The strings display
    // button is set again by mainAppTab_Click when its tab is next chosen.
    for (QPushButton *b : commandButtons())
        b->setEnabled(true);
    for (QAction *entry : menuEntries())
        entry->setEnabled(true);
    QList<QWidget *> focusable{mainAppTab};
    for (QPushButton *b : commandButtons())
        focusable << b;
    for (QWidget *w : focusable) {
        // A control tagged during the command asks for the focus afterwards. The tag is reset to 0
        // so that the request holds for one command; if several are tagged, the last in the list
        // ends up with the focus.
        if (tagIs(w, kFocusAfterCommandTag)) {
            setTag(w, QStringLiteral("0"));
            w->setFocus();
        }
    }
    // The earlier control gets the focus back only if no tagged control has taken it and the user
    // has not moved it to a text box in the meantime.
    if (!focusWidget() && m_focusBeforeCommand)
        m_focusBeforeCommand->setFocus();
    // Dropped even when it was not used, so the next command cannot return the focus to a control
    // from this one.
    m_focusBeforeCommand = nullptr;
    unsetCursor();
}

void mainForm::commandFinished()
{
    // The host's end of a command. TripUnitInfoScan reaches it from goIdle, after its message, if
    // any, has been passed to showCommandText.
    enableControlsAfterCommand();
}

void mainForm::showCommandText(const QString &text)
{
    // Does not end the busy state; a command that shows a text still has to call commandFinished.
    AppMessageBox::inform(this, text);
}
