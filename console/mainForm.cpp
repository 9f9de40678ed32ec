#include "console/mainForm.h"

#include "console/ConsoleCommand.h"
#include "console/FieldValidation.h"
#include "console/KitInfoTexts.h"
#include "console/SourceCommandTexts.h"
#include "console/TripUnitInfoScan.h"
#include "console/newCalibrateForm.h"
#include "console/staticTripUnitInfoDisplayForm.h"
#include "link/BreakerParamsMgr.h"
#include "link/CommonRoutines.h"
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
#include "records/TypedNumber.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "testing/TestWindowStateMachine.h"
#include "testing/dlgEnableAutoDismiss.h"
#include "testing/performTestForm.h"
#include "windowing/AppMessageBox.h"
#include "windowing/Twips.h"
#include "windowing/disableSysClose.h"
#include "windowing/dlgComPortSelection.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using Twips::px;
constexpr char kTagProperty[] = "Tag";
constexpr int kFocusAfterCommandTag = 1;
constexpr int kDisabledWhileBusyTag = 100;
constexpr int kSetPowerSourceTab = 1;
constexpr int kMiscellaneousTab = 4;
constexpr int kTripUnitDbTab = 8;
constexpr int kSetSwitchesTab = 9;
// The sensor request asks for all four readings.
constexpr int kAllSensors = 0xF;
constexpr int kPulseCurrentTab = 10;

// The numeric boxes of the Set Power Source and Pulse Current tabs.
const FieldValidation::Field kDcLevelField{MsgId::kDCCurrentSourceAmplitude, -2.38f, 2.38f};
const FieldValidation::Field kAcAmplitudeField{MsgId::kACVoltageSourceAmplitude, 0.0f, 22.5f};
const FieldValidation::Field kAcFrequencyField{MsgId::kACVoltageSourceFrequency, 1.0f, 100.0f};
const FieldValidation::Field kAcPhaseField{MsgId::kACVoltageSourcePhaseAngle, 0.0f, 360.0f};
const FieldValidation::Field kPulseOnTimeField{MsgId::kDCCurrentSourceTime, 0.0f, 60.0f};
const FieldValidation::Field kPulseOffTimeField{MsgId::kDCCurrentSourceOffTime, 0.0f, 60.0f};
const FieldValidation::Field kPulseDurationField{MsgId::kDCCurrentSourceDurationEnter, 0.0f, 0.0f, true};
constexpr float kIndefinitePulse = -1.0f;
const QColor kStatusGreen(0, 255, 0);
const QColor kStatusRed(255, 0, 0);

void showStatus(QLabel *label, const QString &text, const QColor &colour)
{
    label->setText(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->show();
}

mainForm *&theWindow()
{
    static mainForm *window = nullptr;
    return window;
}


// A Tag that is empty or not a number never matches.
bool tagIs(const QObject *control, int number)
{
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

QPushButton *button(QWidget *page, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, page);
    b->setObjectName(name);
    return b;
}

QLabel *label(QWidget *page, const QString &name, const QString &text = QString(), bool hidden = false)
{
    auto *l = new QLabel(text, page);
    l->setObjectName(name);
    l->setVisible(!hidden);
    return l;
}

QLineEdit *box(QWidget *page, const QString &name)
{
    auto *b = new QLineEdit(page);
    b->setObjectName(name);
    return b;
}

// Faces of the command buttons: enable, refresh, get and set in light green,
// disable in light red.
const QColor kCommandFace(128, 255, 128);
const QColor kDisableFace(255, 128, 128);

void setPointSize(QWidget *w, qreal pointSize)
{
    QFont font = w->font();
    font.setPointSizeF(pointSize);
    w->setFont(font);
}

// pointSize 0 keeps the button's own size.
void setFace(QPushButton *b, const QColor &face, qreal pointSize = 0)
{
    QPalette palette = b->palette();
    palette.setColor(QPalette::Button, face);
    b->setPalette(palette);
    if (pointSize > 0)
        setPointSize(b, pointSize);
}

} // namespace

mainForm *mainForm::instance()
{
    if (!theWindow()) {
        theWindow() = new mainForm;
        theWindow()->Form_Load();
    }
    return theWindow();
}

mainForm *mainForm::loaded()
{
    return theWindow();
}

void mainForm::unloadForm()
{
    mainForm *window = theWindow();
    if (!window)
        return;
    window->Form_Unload();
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
    client->setAutoFillBackground(true);
    QPalette cyan = client->palette();
    cyan.setColor(QPalette::Window, QColor(0x00, 0xFF, 0xFF));
    client->setPalette(cyan);
    setCentralWidget(client);

    mainAppTab = new QTabWidget(client);
    mainAppTab->setObjectName(QStringLiteral("mainAppTab"));
    mainAppTab->setGeometry(px(120), px(240), px(9780), px(5655));
    buildTabs();
    buildMenus();
    // Fixed single border: the size does not change.
    setFixedSize(px(kClientWidthTwips), px(kClientHeightTwips) + menuBar()->sizeHint().height());
    connect(mainAppTab, &QTabWidget::currentChanged, this, &mainForm::mainAppTab_Click);
}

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
    column(power, {label(power, QStringLiteral("lblDcCurrentSetting"), QStringLiteral("DC Current Setting (Amps):")),
                   txtDcCurrentSrcSetting, cmdTurnOnDcCurrentSrc, cmdTurnOffDcCurrentSrc, lblCurrentSourceEnabledStatus,
                   label(power, QStringLiteral("lblAcAmplitude"), QStringLiteral("Rms Voltage (Volts) :")),
                   txtAcVoltageSrcAmplitudeSetting,
                   label(power, QStringLiteral("lblAcFrequency"), QStringLiteral("AC Frequency (Hz) :")),
                   txtAcVoltageSrcFreqSetting,
                   label(power, QStringLiteral("lblAcPhase"), QStringLiteral("Phase Angle (Degrees) :")),
                   txtAcVoltageSrcPhaseSetting, cmdTurnOnAcVoltageSrc, cmdTurnOffAcVoltageSrc,
                   lblVoltageSourceEnabledStatus});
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
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    for (QLabel *l : {lblDynBrSysParms, lblDynPrParms}) {
        l->setStyleSheet(QStringLiteral("background-color: white;"));
        l->setFont(arial);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    column(tuInfo, {cmdGetTuInfo, lblDynBrSysParms, lblDynPrParms});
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
    QFont pulseFont = cmdPulseCurrent->font();
    pulseFont.setPointSizeF(12);
    cmdPulseCurrent->setFont(pulseFont);
    cmdPulseCurrent->setStyleSheet(QStringLiteral("background-color: rgb(128, 255, 128);"));

    connect(cmdTurnOnDcCurrentSrc, &QPushButton::clicked, this, &mainForm::cmdTurnOnDcCurrentSrc_Click);
    connect(cmdTurnOffDcCurrentSrc, &QPushButton::clicked, this, &mainForm::cmdTurnOffDcCurrentSrc_Click);
    connect(cmdTurnOnAcVoltageSrc, &QPushButton::clicked, this, &mainForm::cmdTurnOnAcVoltageSrc_Click);
    connect(cmdTurnOffAcVoltageSrc, &QPushButton::clicked, this, &mainForm::cmdTurnOffAcVoltageSrc_Click);
    connect(cmdPulseCurrent, &QPushButton::clicked, this, &mainForm::cmdPulseCurrent_Click);
    connect(chkPulseCurrentIndefinite, &QCheckBox::toggled, this, &mainForm::chkPulseCurrentIndefinite_Click);
    for (QLineEdit *b : {txtDcCurrentSrcSetting, txtAcVoltageSrcAmplitudeSetting, txtAcVoltageSrcFreqSetting,
                         txtAcVoltageSrcPhaseSetting})
        b->installEventFilter(this);
}

void mainForm::buildMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("File"));
    mnuSelectCOMPort = mnuFile->addAction(QStringLiteral("Select COM port..."));
    setTag(mnuSelectCOMPort, QString::number(kDisabledWhileBusyTag));
    mnuEnabledQuickBreakerScan = mnuFile->addAction(QStringLiteral("Do Quick Breaker Scan"));
    mnuEnabledQuickBreakerScan->setCheckable(true);
    mnuAllowContinuousRunTests = mnuFile->addAction(QStringLiteral("Allow Continuous-Run Tests"));
    mnuAllowContinuousRunTests->setCheckable(true);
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
        connect(entry, &QAction::triggered, this, [this, entry, handler] {
            if (entry->isCheckable())
                entry->setChecked(!entry->isChecked());
            (this->*handler)();
        });
    };
    clicked(mnuEnabledQuickBreakerScan, &mainForm::mnuEnabledQuickBreakerScan_Click);
    clicked(mnuAllowContinuousRunTests, &mainForm::mnuAllowContinuousRunTests_Click);
    clicked(mnuRetryCounts, &mainForm::mnuRetryCounts_Click);
    const std::pair<QAction *, HeaderedLogger *> logs[] = {
        {mnuLogSensors, SensorsLogger::instance()},
        {mnuLogAutoTestResults, AutoTestLogger::instance()},
        {mnuLogManualTestResults, ManualTestLogger::instance()},
        {mnuLogSetPowerSource, SetPowerSrcLogger::instance()},
        {mnuLogAutoTestOneLineMode, SingLineAutTstLog::instance()},
        {mnuLogDiagnostics, MaintenanceLogger::instance()},
    };
    for (const auto &[entry, log] : logs) {
        connect(entry, &QAction::triggered, this, [this, entry = entry, log = log] {
            entry->setChecked(!entry->isChecked());
            switchLog(entry, log);
        });
    }
    connect(mnuSelectCOMPort, &QAction::triggered, this, [this] { dlgComPortSelection::showModal(this); });
    clicked(mnuAutoDismissStandardTestMsgs, &mainForm::mnuAutoDismissStandardTestMsgs_Click);
    connect(mnuExit, &QAction::triggered, this, &mainForm::mnuExit_Click, Qt::QueuedConnection);
}

void mainForm::Form_Load()
{
    disableSysClose::removeSystemMenuClose(this);
    performTestForm *testWindow = performTestForm::instance();
    testWindow->setDoQuickBreakerScan(mnuEnabledQuickBreakerScan->isChecked());
    testWindow->setAllowContinuousRunTests(mnuAllowContinuousRunTests->isChecked());
    zentraPrCmdForm::instance()->load();
    genModbusReadWriteForm::instance()->load();
    initSwitchMasks();
    currentTab = kRunTestsTab;
    if (mainAppTab->currentIndex() == kRunTestsTab)
        mainAppTab_Click();
    else
        mainAppTab->setCurrentIndex(kRunTestsTab);
    setWindowTitle(VersionInfo::caption());
    myBreakerParmsMgr = new BreakerParamsMgr(this);
    myISrc = new CurrentSrc(this);
    myVSrc = new VoltageSrc(this);
    myTestkitToggleOptions = new testkitToggleOptions(this);
    myCalibrationMgr = new calibrationMgr(this);
    myTestkitBusStatisticsMgr = new TestkitBusStatistics(this);
    myTestkitVersionInfoMgr = new TestkitVersionInfo(this);
    myTestkitSensorsMgr = new TestkitSensors(this);
    myTestkitSwitchesMgr = new TestkitSwitches(this);
    myTripUnitInfoScan = new TripUnitInfoScan(*myBreakerParmsMgr, *this, this);
    connect(myTripUnitInfoScan, &TripUnitInfoScan::tripUnitInfoObtained, this,
            &mainForm::myTripUnitInfoScan_tripUnitInfoObtained);
    mnuEnabledQuickBreakerScan_Click();
}

void mainForm::Form_Unload()
{
    genModbusReadWriteForm::instance()->unload();
    zentraPrCmdForm::instance()->unload();
}

int mainForm::outerHeight() const
{
    return px(kClientHeightTwips) + menuBar()->sizeHint().height() + kTitleBarPx + 2 * kBorderPx;
}

int mainForm::outerWidth() const
{
    return px(kClientWidthTwips) + 2 * kBorderPx;
}

void mainForm::registerWithTestWindow()
{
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
        chkPulseCurrentIndefinite->setChecked(lastPulseIndefinite);
        break;
    default:
        break;
    }
}

void mainForm::buildReadSensorsTab(QWidget *page)
{
    cmdReadSensors = button(page, QStringLiteral("cmdReadSensors"), QStringLiteral("Refresh Sensor Readings"));
    setFace(cmdReadSensors, kCommandFace, 13.5);
    lblCurrentSensorReadings = label(page, QStringLiteral("lblCurrentSensorReadings"),
                                     QStringLiteral("Current Sensor Readings"), true);
    setPointSize(lblCurrentSensorReadings, 12);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(cmdReadSensors);
    layout->addWidget(lblCurrentSensorReadings);
    layout->addStretch();
    connect(cmdReadSensors, &QPushButton::clicked, this, &mainForm::cmdReadSensors_Click);
}

void mainForm::buildMiscellaneousTab(QWidget *page)
{
    struct Pair
    {
        std::array<QPushButton *, 2> &buttons;
        const char *name;
        const char *enableCaption;
        const char *disableCaption;
        QLabel *&status;
        const char *statusName;
        const char *statusCaption;
        void (mainForm::*click)(int);
    };
    const Pair pairs[] = {
        {cmdPwrSrcAcc, "cmdPwrSrcAcc", "Enable Power Source Accuracy", "Disable Power Source Accuracy",
         lblPowerSrcAccuracyStatus, "lblPowerSrcAccuracyStatus", "Power Src Acc Status", &mainForm::cmdPwrSrcAcc_Click},
        {cmdTkHelpScreensEnabled, "cmdTkHelpScreensEnabled", "Enable Testkit Help Screens",
         "Disable Testkit Help Screens", lblTestkitHelpScreens, "lblTestkitHelpScreens", "Testkit Help Screens",
         &mainForm::cmdTkHelpScreensEnabled_Click},
        {cmdTkAutoTestWaitEnabled, "cmdTkAutoTestWaitEnabled", "Enable Testkit Inter-Test Wait",
         "Disable Testkit Inter-Test Wait", lblLocalInterTestWait, "lblLocalInterTestWait",
         "Local Inter-Test Wait Disabled", &mainForm::cmdTkAutoTestWaitEnabled_Click},
    };
    auto *layout = new QVBoxLayout(page);
    for (const Pair &pair : pairs) {
        for (int index = 0; index < 2; ++index) {
            pair.buttons[index] = button(page, QStringLiteral("%1(%2)").arg(QLatin1String(pair.name)).arg(index),
                                         QLatin1String(index == 0 ? pair.enableCaption : pair.disableCaption));
            setFace(pair.buttons[index], index == 0 ? kCommandFace : kDisableFace);
            connect(pair.buttons[index], &QPushButton::clicked, this,
                    [this, click = pair.click, index] { (this->*click)(index); });
        }
        pair.status = label(page, QLatin1String(pair.statusName), QLatin1String(pair.statusCaption), true);
        setPointSize(pair.status, 18);
        // The status line stands between its two buttons.
        layout->addWidget(pair.buttons[0]);
        layout->addWidget(pair.status);
        layout->addWidget(pair.buttons[1]);
    }
    cmdGetVersions = button(page, QStringLiteral("cmdGetVersions"), QStringLiteral("Get Testkit Version Information"));
    setFace(cmdGetVersions, kCommandFace);
    lblTestkitVersionInfo = label(page, QStringLiteral("lblTestkitVersionInfo"), QStringLiteral("Label13"), true);
    layout->addWidget(cmdGetVersions);
    layout->addWidget(lblTestkitVersionInfo);
    layout->addStretch();
    connect(cmdGetVersions, &QPushButton::clicked, this, &mainForm::cmdGetVersions_Click);
}

void mainForm::buildBusStatisticsTab(QWidget *page)
{
    struct Counter
    {
        const char *name;
        const char *caption;
    };
    // In reply order: the eight Modbus counters, then the four Zentrabus ones.
    static constexpr Counter counters[] = {
        {"lblModbusMsgsToMe", "Modbus Testkit Messages Received: "},
        {"lblModbusBroadcastMsgsReceived", "Modbus Broadcast Messages Received:"},
        {"lblNumModbusInvalidCmds", "Modbus Unsupported Commands Received: "},
        {"lblExceptionFramesSent", "Modbus Exception Frames Sent: "},
        {"lblModbusFramesChecksumValid", "Modbus Frames received with valid CRC: "},
        {"lblModbusFramesChecksumInvalid", "Modbus Frames received with invalid CRC: "},
        {"lblModbusFrameLengthErrs", "Modbus Frames received with invalid length: "},
        {"lblModbusPortRxErrs", "Modbus UART Receive Errors: "},
        {"lblZentrabusCmdErrors", "Zentrabus Command Errors Count: "},
        {"lblZentrabusCheckSumErrors", "Zentrabus Check Sum Errors Count: "},
        {"lblZentrabusParityErrors", "Zentrabus Parity Errors Count:"},
        {"lblZentrabusFormatErrors", "Zentrabus Format Errors Count:"},
    };
    static_assert(std::size(counters) == std::tuple_size_v<decltype(lblBusCounters)>);
    constexpr int kModbusCounters = 8;
    cmdGetZentrabusStatistics = button(page, QStringLiteral("cmdGetZentrabusStatistics"),
                                       QStringLiteral("Refresh Zentrabus Statistics"));
    cmdGetModbusStatistics = button(page, QStringLiteral("cmdGetModbusStatistics"),
                                    QStringLiteral("Refresh Modbus Statistics"));
    for (QPushButton *b : {cmdGetZentrabusStatistics, cmdGetModbusStatistics})
        setFace(b, kCommandFace, 13.5);
    for (int i = 0; i < int(lblBusCounters.size()); ++i) {
        lblBusCounters[i] = label(page, QLatin1String(counters[i].name), QLatin1String(counters[i].caption));
        setPointSize(lblBusCounters[i], 12);
    }
    // The Zentrabus group above the Modbus group, each beside its button.
    auto *grid = new QGridLayout(page);
    grid->addWidget(cmdGetZentrabusStatistics, 0, 0);
    for (int i = kModbusCounters; i < int(lblBusCounters.size()); ++i)
        grid->addWidget(lblBusCounters[i], i - kModbusCounters, 1);
    grid->addWidget(cmdGetModbusStatistics, 4, 0);
    for (int i = 0; i < kModbusCounters; ++i)
        grid->addWidget(lblBusCounters[i], 4 + i, 1);
    connect(cmdGetZentrabusStatistics, &QPushButton::clicked, this, &mainForm::cmdGetZentrabusStatistics_Click);
    connect(cmdGetModbusStatistics, &QPushButton::clicked, this, &mainForm::cmdGetModbusStatistics_Click);
}

void mainForm::buildSetSwitchesTab(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Current Switch Settings (checked = enabled)"), page));
    for (int i = 0; i < int(chkSwSettings.size()); ++i) {
        chkSwSettings[i] = new QCheckBox(QLatin1String(KitInfoTexts::kSwitchCaptions[i]), page);
        chkSwSettings[i]->setObjectName(QStringLiteral("chkSwSettings(%1)").arg(i));
        layout->addWidget(chkSwSettings[i]);
    }
    cmdSetSwitches = button(page, QStringLiteral("cmdSetSwitches"), QStringLiteral("Set Switches"));
    setFace(cmdSetSwitches, kCommandFace, 13.5);
    layout->addWidget(cmdSetSwitches);
    layout->addStretch();
    connect(cmdSetSwitches, &QPushButton::clicked, this, &mainForm::cmdSetSwitches_Click);
}

void mainForm::cmdReadSensors_Click()
{
    lblCurrentSensorReadings->hide();
    setTag(cmdReadSensors, QString::number(kFocusAfterCommandTag));
    const float frequency = KitInfoTexts::sensorFrequency(lastAcFrequency);
    ConsoleCommand::on(*this, myTestkitSensorsMgr)
        .ending(&TestkitSensors::sensorMeasurementsObtained,
                [this](int validsMask, int tempCelsius, int tripVoltageMv, float dcCurrentAmps, float acVoltageVrms) {
                    return myTestkitSensorsMgr_sensorMeasurementsObtained(validsMask, tempCelsius, tripVoltageMv,
                                                                          dcCurrentAmps, acVoltageVrms);
                })
        .send([this, frequency] { myTestkitSensorsMgr->getSensors(kAllSensors, frequency); });
}

QString mainForm::myTestkitSensorsMgr_sensorMeasurementsObtained(int validsMask, int tempCelsius, int tripVoltageMv,
                                                                 float dcCurrentAmps, float acVoltageVrms)
{
    Q_UNUSED(validsMask);
    lblCurrentSensorReadings->setText(
        KitInfoTexts::sensorReadings(tempCelsius, tripVoltageMv, dcCurrentAmps, acVoltageVrms));
    lblCurrentSensorReadings->show();
    try {
        SensorsLogger::instance()->logData(qint16(tempCelsius), tripVoltageMv, dcCurrentAmps, acVoltageVrms);
    } catch (const LoggerError &) {
        return MessageTable::text(MsgId::kErrorOccurredWhileAttemptingAccess) + QLatin1Char(' ')
               + SensorsLogger::instance()->fileSpec();
    }
    return QString();
}

void mainForm::toggleOption(std::array<QPushButton *, 2> &pair, int Index, QLabel *status, const OptionRow &row)
{
    status->hide();
    // The focus goes to the other button of the pair.
    setTag(pair[Index == 0 ? 1 : 0], QString::number(kFocusAfterCommandTag));
    const bool enable = Index == 0;
    ConsoleCommand::on(*this, myTestkitToggleOptions)
        .ending(enable ? row.enabledEvent : row.disabledEvent,
                [this, status, enable, messageId = enable ? row.enabledMessage : row.disabledMessage] {
                    showOptionStatus(status, messageId, enable);
                    return QString();
                })
        .send([this, request = enable ? row.enable : row.disable] { (myTestkitToggleOptions->*request)(); });
}

void mainForm::cmdPwrSrcAcc_Click(int Index)
{
    static const OptionRow row = {&testkitToggleOptions::enablePowerSrcAccuracy,
                                  &testkitToggleOptions::disablePowerSrcAccuracy,
                                  &testkitToggleOptions::powerSrcAccuracyEnabled,
                                  &testkitToggleOptions::powerSrcAccuracyDisabled,
                                  MsgId::kPowerSrcAccuracyEnabled,
                                  MsgId::kPowerSrcAccuracyDisabled};
    toggleOption(cmdPwrSrcAcc, Index, lblPowerSrcAccuracyStatus, row);
}

void mainForm::cmdTkHelpScreensEnabled_Click(int Index)
{
    static const OptionRow row = {&testkitToggleOptions::enableLocalHelpScreens,
                                  &testkitToggleOptions::disableLocalHelpScreens,
                                  &testkitToggleOptions::localHelpScreensEnabled,
                                  &testkitToggleOptions::localHelpScreensDisabled,
                                  MsgId::kLocalHelpScreensEnabled,
                                  MsgId::kLocalHelpScreensDisabled};
    toggleOption(cmdTkHelpScreensEnabled, Index, lblTestkitHelpScreens, row);
}

void mainForm::cmdTkAutoTestWaitEnabled_Click(int Index)
{
    static const OptionRow row = {&testkitToggleOptions::enableLocalInterTestWait,
                                  &testkitToggleOptions::disableLocalInterTestWait,
                                  &testkitToggleOptions::localInterTestWaitEnabled,
                                  &testkitToggleOptions::localInterTestWaitDisabled,
                                  MsgId::kLocalInterTestWaitEnabled,
                                  MsgId::kLocalInterTestWaitDisabled};
    toggleOption(cmdTkAutoTestWaitEnabled, Index, lblLocalInterTestWait, row);
}

void mainForm::showOptionStatus(QLabel *status, int messageId, bool enabled)
{
    showStatus(status, MessageTable::text(messageId), enabled ? kStatusGreen : kStatusRed);
}

void mainForm::cmdGetVersions_Click()
{
    setTag(cmdGetVersions, QString::number(kFocusAfterCommandTag));
    lblTestkitVersionInfo->clear();
    lblTestkitVersionInfo->hide();
    ConsoleCommand::on(*this, myTestkitVersionInfoMgr)
        .ending(&TestkitVersionInfo::versionInfoObtained,
                [this](int hardwareRev, int appRev, int bootLoaderRev, int mmiDataRev, int eepromDataRev, int appCrc,
                       int bootLoaderCrc) {
                    myTestkitVersionInfoMgr_versionInfoObtained(hardwareRev, appRev, bootLoaderRev, mmiDataRev,
                                                                eepromDataRev, appCrc, bootLoaderCrc);
                    return QString();
                })
        // The plain read has no link step to name.
        .ending(&TestkitVersionInfo::handleFailedToComplete,
                [](int errCode) { return CommonRoutines::buildErrorMessage(errCode); })
        .send([this] { myTestkitVersionInfoMgr->getVersionInfo(); });
}

void mainForm::myTestkitVersionInfoMgr_versionInfoObtained(int hardwareRev, int appRev, int bootLoaderRev,
                                                           int mmiDataRev, int eepromDataRev, int appCrc,
                                                           int bootLoaderCrc)
{
    lblTestkitVersionInfo->setText(KitInfoTexts::versionInfo(hardwareRev, appRev, bootLoaderRev, mmiDataRev,
                                                             eepromDataRev, appCrc, bootLoaderCrc));
    lblTestkitVersionInfo->show();
}

void mainForm::cmdGetModbusStatistics_Click()
{
    setTag(cmdGetModbusStatistics, QString::number(kFocusAfterCommandTag));
    ConsoleCommand::on(*this, myTestkitBusStatisticsMgr)
        .ending(&TestkitBusStatistics::modbusStatsObtained,
                [this](int toTestkitRcvdMsgCount, int broadcastRcvdMsgCount, int unsupportedCmdsRcvdCount,
                       int exceptionFramesSentCount, int numFramesRcvdValidCrc, int numFramesRcvdInvalidCrc,
                       int numFramesRcvdInvalidLength, int modbusUartReceiveErrorsCount) {
                    myTestkitBusStatisticsMgr_modbusStatsObtained(
                        toTestkitRcvdMsgCount, broadcastRcvdMsgCount, unsupportedCmdsRcvdCount,
                        exceptionFramesSentCount, numFramesRcvdValidCrc, numFramesRcvdInvalidCrc,
                        numFramesRcvdInvalidLength, modbusUartReceiveErrorsCount);
                    return QString();
                })
        .send([this] { myTestkitBusStatisticsMgr->getModbusStats(); });
}

void mainForm::cmdGetZentrabusStatistics_Click()
{
    setTag(cmdGetZentrabusStatistics, QString::number(kFocusAfterCommandTag));
    ConsoleCommand::on(*this, myTestkitBusStatisticsMgr)
        .ending(&TestkitBusStatistics::zentrabusStatsObtained,
                [this](int cmdErrorCount, int checkSumErrorCount, int parityErrorCount, int formatErrorCount) {
                    myTestkitBusStatisticsMgr_zentrabusStatsObtained(cmdErrorCount, checkSumErrorCount,
                                                                     parityErrorCount, formatErrorCount);
                    return QString();
                })
        .send([this] { myTestkitBusStatisticsMgr->getZentrabusStats(); });
}

void mainForm::myTestkitBusStatisticsMgr_modbusStatsObtained(int toTestkitRcvdMsgCount, int broadcastRcvdMsgCount,
                                                             int unsupportedCmdsRcvdCount,
                                                             int exceptionFramesSentCount, int numFramesRcvdValidCrc,
                                                             int numFramesRcvdInvalidCrc,
                                                             int numFramesRcvdInvalidLength,
                                                             int modbusUartReceiveErrorsCount)
{
    const int counters[] = {toTestkitRcvdMsgCount,   broadcastRcvdMsgCount,      unsupportedCmdsRcvdCount,
                            exceptionFramesSentCount, numFramesRcvdValidCrc,      numFramesRcvdInvalidCrc,
                            numFramesRcvdInvalidLength, modbusUartReceiveErrorsCount};
    static constexpr int messages[] = {MsgId::kModbusTestKitMessagesReceived, MsgId::kModbusBroadcastMessagesReceived,
                                       MsgId::kModbusUnsupportedCommandsReceived, MsgId::kModbusExceptionFramesSent,
                                       MsgId::kModbusFramesReceivedValidCRC, MsgId::kModbusFramesReceivedInvalidCRC,
                                       MsgId::kModbusFramesReceivedInvalidLength, MsgId::kModbusUartReceiveErrorCount};
    for (int i = 0; i < int(std::size(counters)); ++i)
        lblBusCounters[i]->setText(KitInfoTexts::counter(messages[i], counters[i]));
}

void mainForm::myTestkitBusStatisticsMgr_zentrabusStatsObtained(int cmdErrorCount, int checkSumErrorCount,
                                                                int parityErrorCount, int formatErrorCount)
{
    constexpr int kFirstZentrabusLabel = 8;
    const int counters[] = {cmdErrorCount, checkSumErrorCount, parityErrorCount, formatErrorCount};
    static constexpr int messages[] = {MsgId::kZentrabusCommandErrorCount, MsgId::kZentrabusCheckSumErrorCount,
                                       MsgId::kZentrabusParityErrorCount, MsgId::kZentrabusFormatErrorCount};
    for (int i = 0; i < int(std::size(counters)); ++i)
        lblBusCounters[kFirstZentrabusLabel + i]->setText(KitInfoTexts::counter(messages[i], counters[i]));
}

void mainForm::initSwitchMasks()
{
    for (int i = 0; i < int(switchMasks.size()); ++i)
        switchMasks[i] = KitInfoTexts::kSwitchMasks[i];
}

void mainForm::showSwitchSettings(int currentSwitchSettings)
{
    for (int i = 0; i < int(chkSwSettings.size()); ++i)
        chkSwSettings[i]->setChecked((switchMasks[i] & currentSwitchSettings) == switchMasks[i]);
}

void mainForm::readSwitchesOnTabSelect()
{
    setTag(mainAppTab, QString::number(kFocusAfterCommandTag));
    ConsoleCommand::on(*this, myTestkitSwitchesMgr)
        .ending(&TestkitSwitches::readFinished,
                [this](int currentSwitchSettings) {
                    myTestkitSwitchesMgr_readFinished(currentSwitchSettings);
                    return QString();
                })
        .send([this] { myTestkitSwitchesMgr->readSwitches(); });
}

void mainForm::cmdSetSwitches_Click()
{
    // The word is taken before the busy state begins.
    int word = 0;
    for (int i = 0; i < int(chkSwSettings.size()); ++i) {
        if (chkSwSettings[i]->isChecked())
            word |= switchMasks[i];
    }
    setTag(cmdSetSwitches, QString::number(kFocusAfterCommandTag));
    ConsoleCommand::on(*this, myTestkitSwitchesMgr)
        .ending(&TestkitSwitches::writeFinished, [] { return QString(); })
        .send([this, word] { myTestkitSwitchesMgr->writeSwitches(word); });
}

void mainForm::myTestkitSwitchesMgr_readFinished(int currentSwitchSettings)
{
    showSwitchSettings(currentSwitchSettings);
}

void mainForm::cmdDoDefCurrentCalibrate_Click()
{
    lblCurrentSrcCalStatus->hide();
    setTag(cmdDoDefCurrentCalibrate, QString::number(kFocusAfterCommandTag));
    ConsoleCommand::on(*this, myCalibrationMgr)
        .ending(&calibrationMgr::defCurrentCalibrationRestored,
                [this] { return showCalibrateTabStatus(lblCurrentSrcCalStatus, MsgId::kDefaultCurrentCalibrationRestored); })
        .send([this] { myCalibrationMgr->restoreDefaultCurrentCalibration(); });
}

void mainForm::cmdDoDefVoltageCalibrate_Click()
{
    lblVoltageSrcCalStatus->hide();
    setTag(cmdDoDefVoltageCalibrate, QString::number(kFocusAfterCommandTag));
    ConsoleCommand::on(*this, myCalibrationMgr)
        .ending(&calibrationMgr::defVoltageCalibrationRestored,
                [this] { return showCalibrateTabStatus(lblVoltageSrcCalStatus, MsgId::kDefaultVoltageCalibrationRestored); })
        .send([this] { myCalibrationMgr->restoreDefaultVoltageCalibration(); });
}

// A new calibration runs in its own modal dialog with services of its own,
// so the console stays as it is meanwhile.
void mainForm::cmdDoNewCurrentCalibrate_Click()
{
    lblCurrentSrcCalStatus->hide();
    newCalibrateForm::instance()->setCalibrationMode(newCalibrateForm::CurrentMode);
    newCalibrateForm::instance()->showModal(this);
}

void mainForm::cmdDoNewVoltageCalibrate_Click()
{
    lblVoltageSrcCalStatus->hide();
    newCalibrateForm::instance()->setCalibrationMode(newCalibrateForm::VoltageMode);
    newCalibrateForm::instance()->showModal(this);
}

void mainForm::showCalStatus(int theCalType, bool wasCalSuccessful)
{
    QLabel *status = nullptr;
    int messageId = 0;
    if (theCalType == newCalibrateForm::CurrentMode) {
        status = lblCurrentSrcCalStatus;
        messageId = MsgId::kNewCurrentCalibrationSettingsApplied;
    } else if (theCalType == newCalibrateForm::VoltageMode) {
        status = lblVoltageSrcCalStatus;
        messageId = MsgId::kNewVoltageCalibrationSettingsApplied;
    } else {
        return;
    }
    if (wasCalSuccessful)
        showCalibrateTabStatus(status, messageId);
    else
        status->hide();
}

QString mainForm::showCalibrateTabStatus(QLabel *status, int messageId)
{
    status->setText(MessageTable::text(messageId));
    QPalette black = status->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    status->setPalette(black);
    status->show();
    return QString();
}

void mainForm::cmdShowStaticTripUnitInfo_Click()
{
    staticTripUnitInfoDisplayForm *viewer = staticTripUnitInfoDisplayForm::instance();
    viewer->forceRefill = false;
    viewer->showModal(this);
}

void mainForm::cmdGetStaticTripUnitInfo_Click()
{
    if (!AppMessageBox::confirm(this, MessageTable::text(MsgId::kOperationTakeSeveralMinutesComplete)))
        return;
    staticTripUnitInfoDisplayForm *viewer = staticTripUnitInfoDisplayForm::instance();
    viewer->forceRefill = true;
    viewer->showModal(this);
}

bool mainForm::stringsDatabaseReady()
{
    if (testkitStringMgr::instance()->isFull())
        return true;
    showCommandText(MessageTable::text(MsgId::kFirstRefreshTestKitStrings));
    return false;
}

void mainForm::showTestWindow(int testMode)
{
    performTestForm *testWindow = performTestForm::instance();
    testWindow->setTestMode(testMode);
    testWindow->showModal(nullptr);
}

void mainForm::cmdManualTest_Click()
{
    if (stringsDatabaseReady())
        showTestWindow(TestWindowStateMachine::ModeManual);
}

void mainForm::cmdAutoTest_Click()
{
    if (stringsDatabaseReady())
        showTestWindow(TestWindowStateMachine::ModeAutomatic);
}

// The check mark of "Allow Continuous-Run Tests" stays as it was.
void mainForm::cmdGetTripBand_Click()
{
    if (!stringsDatabaseReady())
        return;
    showTestWindow(TestWindowStateMachine::ModeTripBand);
    performTestForm::instance()->setAllowContinuousRunTests(true);
}

void mainForm::cmdGetTuInfo_Click()
{
    if (!stringsDatabaseReady())
        return;
    setTag(cmdGetTuInfo, QString::number(kFocusAfterCommandTag));
    lblDynBrSysParms->hide();
    lblDynPrParms->hide();
    myTripUnitInfoScan->start();
}

void mainForm::myTripUnitInfoScan_tripUnitInfoObtained(const QString &breakerSystem, const QString &protectionSettings)
{
    lblDynBrSysParms->setText(breakerSystem);
    lblDynBrSysParms->show();
    lblDynPrParms->setText(protectionSettings);
    lblDynPrParms->show();
}

void mainForm::showFieldError(QLineEdit *box, const FieldValidation::Field &field, float kept)
{
    showCommandText(FieldValidation::errorText(field));
    box->setText(FieldValidation::keptText(kept));
    box->selectAll();
}

std::optional<float> mainForm::checkedField(QLineEdit *box, const FieldValidation::Field &field, float kept)
{
    const std::optional<float> value = FieldValidation::accepted(box->text(), field);
    if (!value)
        showFieldError(box, field, kept);
    return value;
}

void mainForm::cmdTurnOnDcCurrentSrc_Click()
{
    const std::optional<float> level = checkedField(txtDcCurrentSrcSetting, kDcLevelField, lastDcLevel);
    if (!level)
        return;
    setTag(cmdTurnOffDcCurrentSrc, QStringLiteral("1"));
    ConsoleCommand::on(*this, myISrc)
        .ending(&CurrentSrc::enabled, [this](int errorCode, float measured) { return myISrc_enabled(errorCode, measured); })
        .send([this, level] { myISrc->enable(*level); });
    lastDcLevel = *level;
}

void mainForm::cmdTurnOffDcCurrentSrc_Click()
{
    setTag(cmdTurnOnDcCurrentSrc, QStringLiteral("1"));
    ConsoleCommand::on(*this, myISrc)
        .ending(&CurrentSrc::disabled, [this] { return myISrc_disabled(); })
        .send([this] { myISrc->disable(); });
}

void mainForm::cmdTurnOnAcVoltageSrc_Click()
{
    struct Entry
    {
        QLineEdit *box;
        const FieldValidation::Field &field;
        float kept;
        std::optional<float> value;
    };
    std::array<Entry, 3> entries{{{txtAcVoltageSrcAmplitudeSetting, kAcAmplitudeField, lastAcAmplitude, {}},
                                  {txtAcVoltageSrcFreqSetting, kAcFrequencyField, lastAcFrequency, {}},
                                  {txtAcVoltageSrcPhaseSetting, kAcPhaseField, lastAcPhase, {}}}};
    // All three are converted before any range is tested: a text that does
    // not convert is named even when an earlier value is out of range.
    for (Entry &e : entries) {
        e.value = TypedNumber::toSingle(e.box->text());
        if (!e.value) {
            showFieldError(e.box, e.field, e.kept);
            return;
        }
    }
    for (const Entry &e : entries) {
        if (!FieldValidation::withinBounds(*e.value, e.field)) {
            showFieldError(e.box, e.field, e.kept);
            return;
        }
    }
    lastAcAmplitude = *entries[0].value;
    lastAcFrequency = *entries[1].value;
    lastAcPhase = *entries[2].value;
    setTag(cmdTurnOffAcVoltageSrc, QStringLiteral("1"));
    ConsoleCommand::on(*this, myVSrc)
        .ending(&VoltageSrc::enabled, [this](int errorCode, float measured) { return myVSrc_enabled(errorCode, measured); })
        .send([this] { myVSrc->enable(lastAcAmplitude, lastAcFrequency, lastAcPhase); });
}

void mainForm::cmdTurnOffAcVoltageSrc_Click()
{
    const std::optional<float> phase = checkedField(txtAcVoltageSrcPhaseSetting, kAcPhaseField, lastAcPhase);
    if (!phase)
        return;
    lastAcPhase = *phase;
    setTag(cmdTurnOnAcVoltageSrc, QStringLiteral("1"));
    ConsoleCommand::on(*this, myVSrc)
        .ending(&VoltageSrc::disabled, [this] { return myVSrc_disabled(); })
        .send([this, phase] { myVSrc->disable(*phase); });
}

void mainForm::cmdPulseCurrent_Click()
{
    const std::optional<float> level = checkedField(txtPulseLevel, kDcLevelField, lastPulseLevel);
    if (!level)
        return;
    const std::optional<float> onTime = checkedField(txtPulseOnTime, kPulseOnTimeField, lastPulseOnTime);
    if (!onTime)
        return;
    const std::optional<float> offTime = checkedField(txtPulseOffTime, kPulseOffTimeField, lastPulseOffTime);
    if (!offTime)
        return;
    const bool indefinite = chkPulseCurrentIndefinite->isChecked();
    std::optional<float> duration = kIndefinitePulse;
    if (indefinite) {
        if (!AppMessageBox::confirmWithoutIcon(this, MessageTable::text(MsgId::kChoosingPulseIndefinitelyRequiresCycle)))
            return;
    } else {
        duration = checkedField(txtPulseDuration, kPulseDurationField, lastPulseDuration);
        if (!duration)
            return;
    }
    lastPulseLevel = *level;
    lastPulseOnTime = *onTime;
    lastPulseOffTime = *offTime;
    lastPulseIndefinite = indefinite;
    if (!indefinite)
        lastPulseDuration = *duration;
    setTag(cmdPulseCurrent, QStringLiteral("1"));
    ConsoleCommand::on(*this, myISrc)
        .ending(&CurrentSrc::pulseCommandApplied, [this](int errorCode) { return myISrc_pulseCommandApplied(errorCode); })
        .send([this, level, onTime, offTime, duration] { myISrc->pulse(*level, *onTime, *offTime, *duration); });
}

void mainForm::chkPulseCurrentIndefinite_Click()
{
    txtPulseDuration->setEnabled(!chkPulseCurrentIndefinite->isChecked());
}

QStringList mainForm::sourceSwitchedOn(const SourceCommandTexts::Source &source, QLabel *status, int errorCode,
                                       float requested, float measured)
{
    if (currentTab != kSetPowerSourceTab)
        return {};
    const SourceCommandTexts::SwitchOn outcome = SourceCommandTexts::switchOn(source, errorCode, requested, measured);
    if (outcome.kitError)
        status->hide();
    else
        showStatus(status, outcome.statusLine, kStatusGreen);
    QStringList boxes = outcome.boxes;
    boxes << SourceCommandTexts::logSwitchOn(source, outcome);
    return boxes;
}

QStringList mainForm::sourceSwitchedOff(const SourceCommandTexts::Source &source, QLabel *status)
{
    if (currentTab == kSetPowerSourceTab)
        showStatus(status, SourceCommandTexts::turnedOff(source), kStatusRed);
    return {};
}

QStringList mainForm::myISrc_enabled(int errorCode, float iLevelMeasured)
{
    return sourceSwitchedOn(SourceCommandTexts::currentSource(), lblCurrentSourceEnabledStatus, errorCode, lastDcLevel,
                            iLevelMeasured);
}

QStringList mainForm::myISrc_disabled()
{
    return sourceSwitchedOff(SourceCommandTexts::currentSource(), lblCurrentSourceEnabledStatus);
}

QStringList mainForm::myISrc_pulseCommandApplied(int errorCode)
{
    return {SourceCommandTexts::pulseApplied(errorCode)};
}

QStringList mainForm::myVSrc_enabled(int errorCode, float vLevelMeasured)
{
    return sourceSwitchedOn(SourceCommandTexts::voltageSource(), lblVoltageSourceEnabledStatus, errorCode,
                            lastAcAmplitude, vLevelMeasured);
}

QStringList mainForm::myVSrc_disabled()
{
    return sourceSwitchedOff(SourceCommandTexts::voltageSource(), lblVoltageSourceEnabledStatus);
}

bool mainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const std::pair<QObject *, QWidget *> chain[] = {
                {txtDcCurrentSrcSetting, cmdTurnOnDcCurrentSrc},
                {txtAcVoltageSrcAmplitudeSetting, txtAcVoltageSrcFreqSetting},
                {txtAcVoltageSrcFreqSetting, txtAcVoltageSrcPhaseSetting},
                {txtAcVoltageSrcPhaseSetting, cmdTurnOnAcVoltageSrc},
            };
            for (const auto &[box, next] : chain) {
                if (watched == box) {
                    next->setFocus();
                    return true;
                }
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void mainForm::mnuEnabledQuickBreakerScan_Click()
{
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
    return text.join(QStringLiteral("\r\n"));
}

void mainForm::mnuAutoDismissStandardTestMsgs_Click()
{
    dlgEnableAutoDismiss::showModal(this);
    mnuAutoDismissStandardTestMsgs->setChecked(dlgEnableAutoDismiss::isAutoDismissEnabled());
}

void mainForm::mnuRetryCounts_Click()
{
    AppMessageBox::inform(this, retryCountsText());
}

void mainForm::switchLog(QAction *entry, HeaderedLogger *log)
{
    entry->setChecked(!entry->isChecked());
    try {
        log->setIsEnabled(entry->isChecked());
    } catch (const LoggerError &) {
        entry->setChecked(false);
        AppMessageBox::inform(this, MessageTable::text(MsgId::kErrorOccurredWhileAttemptingAccess) + QLatin1Char(' ')
                                        + log->fileSpec());
    }
}

void mainForm::mnuExit_Click()
{
    unloadForm();
}

QString mainForm::tag(const QObject *control)
{
    return control->property(kTagProperty).toString();
}

void mainForm::setTag(QObject *control, const QString &value)
{
    control->setProperty(kTagProperty, value);
}

QList<QPushButton *> mainForm::commandButtons() const
{
    return mainAppTab->findChildren<QPushButton *>();
}

QList<QAction *> mainForm::menuEntries() const
{
    QList<QAction *> entries = mnuFile->actions();
    entries += mnuDiagnostics->actions();
    return entries;
}

void mainForm::disableControlsForCommand()
{
    mainAppTab->tabBar()->setEnabled(false);
    for (QPushButton *b : commandButtons())
        b->setEnabled(false);
    for (QAction *entry : menuEntries())
        if (tagIs(entry, kDisabledWhileBusyTag))
            entry->setEnabled(false);
    setCursor(Qt::WaitCursor);
}

void mainForm::enableControlsAfterCommand()
{
    mainAppTab->tabBar()->setEnabled(true);
    for (QPushButton *b : commandButtons())
        b->setEnabled(true);
    for (QAction *entry : menuEntries())
        entry->setEnabled(true);
    QList<QWidget *> focusable{mainAppTab};
    for (QPushButton *b : commandButtons())
        focusable << b;
    for (QWidget *w : focusable) {
        if (tagIs(w, kFocusAfterCommandTag)) {
            setTag(w, QStringLiteral("0"));
            w->setFocus();
        }
    }
    unsetCursor();
}

void mainForm::commandFinished()
{
    enableControlsAfterCommand();
}

void mainForm::showCommandText(const QString &text)
{
    AppMessageBox::inform(this, text);
}
