#pragma once

// mainForm is one class in several files, so that each tab's commands read
// on their own:
// - mainForm.cpp: the frame: load and unload, the tab strip with the pages
//   that have no builder of their own, the tab change, the menus, the log
//   switches, the retry counts and the busy convention;
// - mainFormCalibrateTab.cpp: Calibrate;
// - mainFormSourceTabs.cpp: Set Power Source and Pulse Current;
// - mainFormKitInfoTabs.cpp: Read Sensors, Miscellaneous, Bus Statistics and
//   Set Switches, with their pages;
// - mainFormTestAndTripUnitTabs.cpp: Run Tests, Get TU Info and Trip Unit DB;
// - mainFormInternal.h: what those files share.

#include "console/ConsoleCommandHost.h"
#include "windowing/RowTabBar.h"
#include "windowing/RowTabWidget.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <optional>

class BreakerParamsMgr;
class TripUnitInfoScan;
class CurrentSrc;
class TestkitBusStatistics;
class TestkitSensors;
class TestkitSwitches;
class TestkitVersionInfo;
class VoltageSrc;
class calibrationMgr;
class testkitToggleOptions;
class HeaderedLogger;
namespace FieldValidation {
struct Field;
}
namespace SourceCommandTexts {
struct Source;
}
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The diagnostics and calibration console: a tab strip of eleven tabs, a File
// and a Diagnostics menu, and the busy convention every console command
// follows. One shared window, loaded on first use (the test window loads it
// hidden to take its size) and kept until it is unloaded. It drives the kit
// only through its own private service instances.
class mainForm : public QMainWindow, public ConsoleCommandHost
{
    Q_OBJECT

public:
    // The client area, in twips (15 per pixel): part of the contract, since
    // the test window takes its size from the console's outer size.
    static constexpr int kClientWidthTwips = 9840;
    static constexpr int kClientHeightTwips = 6240;
    static constexpr int kTabCount = 11;
    static constexpr int kRunTestsTab = 2;

    // The loaded console, loading it hidden (its load step runs) when it is not.
    static mainForm *instance();
    // The loaded console or nullptr; never loads.
    static mainForm *loaded();
    // Runs the unload step and deletes the window; nothing if not loaded.
    static void unloadForm();

    // Tells the test window how to load the console and read its outer
    // size; needed before the test window's first load.
    static void registerWithTestWindow();

    // Outer height and width as the window system gives them.
    int outerHeight() const;
    int outerWidth() const;

    int currentTab = 0;
    float lastDcLevel = 0.0f;
    float lastAcAmplitude = 0.0f;
    float lastAcFrequency = 0.0f;
    float lastAcPhase = 0.0f;
    float lastPulseLevel = 0.0f;
    float lastPulseOnTime = 0.0f;
    float lastPulseOffTime = 0.0f;
    float lastPulseDuration = 0.0f;
    bool lastPulseIndefinite = false;

    // The console's own service instances, not the shared ones.
    BreakerParamsMgr *myBreakerParmsMgr = nullptr;
    CurrentSrc *myISrc = nullptr;
    VoltageSrc *myVSrc = nullptr;
    testkitToggleOptions *myTestkitToggleOptions = nullptr;
    calibrationMgr *myCalibrationMgr = nullptr;
    TestkitBusStatistics *myTestkitBusStatisticsMgr = nullptr;
    TestkitVersionInfo *myTestkitVersionInfoMgr = nullptr;
    TestkitSensors *myTestkitSensorsMgr = nullptr;
    TestkitSwitches *myTestkitSwitchesMgr = nullptr;

    RowTabWidget *mainAppTab = nullptr;

    QMenu *mnuFile = nullptr;
    QAction *mnuSelectCOMPort = nullptr;
    QAction *mnuEnabledQuickBreakerScan = nullptr;
    QAction *mnuAllowContinuousRunTests = nullptr;
    QAction *mnuAutoDismissStandardTestMsgs = nullptr;
    QAction *mnuExit = nullptr;
    QMenu *mnuDiagnostics = nullptr;
    QAction *mnuRetryCounts = nullptr;
    QAction *mnuLogSensors = nullptr;
    QAction *mnuLogAutoTestResults = nullptr;
    QAction *mnuLogManualTestResults = nullptr;
    QAction *mnuLogSetPowerSource = nullptr;
    QAction *mnuLogAutoTestOneLineMode = nullptr;
    QAction *mnuLogDiagnostics = nullptr;

    // Tab 0, Calibrate.
    QPushButton *cmdDoNewCurrentCalibrate = nullptr;
    QPushButton *cmdDoDefCurrentCalibrate = nullptr;
    QPushButton *cmdDoNewVoltageCalibrate = nullptr;
    QPushButton *cmdDoDefVoltageCalibrate = nullptr;
    QLabel *lblCurrentSrcCalStatus = nullptr;
    QLabel *lblVoltageSrcCalStatus = nullptr;
    // Tab 1, Set Power Source.
    QLineEdit *txtDcCurrentSrcSetting = nullptr;
    QPushButton *cmdTurnOnDcCurrentSrc = nullptr;
    QPushButton *cmdTurnOffDcCurrentSrc = nullptr;
    QLineEdit *txtAcVoltageSrcAmplitudeSetting = nullptr;
    QLineEdit *txtAcVoltageSrcFreqSetting = nullptr;
    QLineEdit *txtAcVoltageSrcPhaseSetting = nullptr;
    QPushButton *cmdTurnOnAcVoltageSrc = nullptr;
    QPushButton *cmdTurnOffAcVoltageSrc = nullptr;
    QLabel *lblCurrentSourceEnabledStatus = nullptr;
    QLabel *lblVoltageSourceEnabledStatus = nullptr;
    // Tab 2, Run Tests.
    QPushButton *cmdManualTest = nullptr;
    QPushButton *cmdAutoTest = nullptr;
    QPushButton *cmdGetTripBand = nullptr;
    // Tab 3, Read Sensors.
    QPushButton *cmdReadSensors = nullptr;
    QLabel *lblCurrentSensorReadings = nullptr;
    // Tab 4, Miscellaneous. Each option pair: 0 enables, 1 disables.
    std::array<QPushButton *, 2> cmdPwrSrcAcc{};
    std::array<QPushButton *, 2> cmdTkHelpScreensEnabled{};
    std::array<QPushButton *, 2> cmdTkAutoTestWaitEnabled{};
    QLabel *lblPowerSrcAccuracyStatus = nullptr;
    QLabel *lblTestkitHelpScreens = nullptr;
    QLabel *lblLocalInterTestWait = nullptr;
    QPushButton *cmdGetVersions = nullptr;
    QLabel *lblTestkitVersionInfo = nullptr;
    // Tab 6, Get TU Info.
    QPushButton *cmdGetTuInfo = nullptr;
    QLabel *lblDynBrSysParms = nullptr;
    QLabel *lblDynPrParms = nullptr;
    // The trip-unit scan behind cmdGetTuInfo, with the scan's state
    // (breakerScanState, noHardwareRetryCount, scanErrorCode).
    TripUnitInfoScan *myTripUnitInfoScan = nullptr;
    // Tab 7, Bus Statistics.
    QPushButton *cmdGetZentrabusStatistics = nullptr;
    QPushButton *cmdGetModbusStatistics = nullptr;
    // The eight Modbus counters, then the four Zentrabus counters, in the
    // order the kit replies with them.
    std::array<QLabel *, 12> lblBusCounters{};
    // Tab 8, Trip Unit DB.
    QPushButton *cmdShowStaticTripUnitInfo = nullptr;
    QPushButton *cmdGetStaticTripUnitInfo = nullptr;
    // Tab 9, Set Switches.
    std::array<QCheckBox *, 10> chkSwSettings{};
    // The switch bit of each check box, filled by the load step.
    std::array<int, 10> switchMasks{};
    QPushButton *cmdSetSwitches = nullptr;
    // Tab 10, Pulse Current.
    QLineEdit *txtPulseLevel = nullptr;
    QLineEdit *txtPulseOnTime = nullptr;
    QLineEdit *txtPulseOffTime = nullptr;
    QLineEdit *txtPulseDuration = nullptr;
    QCheckBox *chkPulseCurrentIndefinite = nullptr;
    QPushButton *cmdPulseCurrent = nullptr;

    // The busy convention: while a kit command runs the tab strip, every
    // command button and the menu entries tagged 100 are disabled and the
    // pointer is the hourglass; afterwards everything is enabled and the
    // control tagged 1 gets the focus back.
    void disableControlsForCommand() override;
    void enableControlsAfterCommand();
    void commandFinished() override;
    void showCommandText(const QString &text) override;

    // The outcome of a new calibration on the Calibrate tab: type 1 the
    // current source, 2 the voltage source; a failed one hides the label.
    void showCalStatus(int theCalType, bool wasCalSuccessful);

    // The five retry-count lines, joined by CR LF.
    QString retryCountsText() const;

    // Tags carry the busy convention ("1" focus afterwards, "100" disabled
    // while busy); kept as the "Tag" property of a control or menu entry.
    static QString tag(const QObject *control);
    static void setTag(QObject *control, const QString &value);

private:
    mainForm();

    void Form_Load();
    void Form_Unload();
    void buildTabs();
    void buildMenus();
    void cmdDoDefCurrentCalibrate_Click();
    void cmdDoDefVoltageCalibrate_Click();
    void cmdDoNewCurrentCalibrate_Click();
    void cmdDoNewVoltageCalibrate_Click();
    // Shows the message on a Calibrate-tab status label in black; no text
    // is left for a message box.
    QString showCalibrateTabStatus(QLabel *status, int messageId);
    void cmdShowStaticTripUnitInfo_Click();
    // Tab 2: the test window in its mode, modal, without an owner.
    void cmdManualTest_Click();
    void cmdAutoTest_Click();
    void cmdGetTripBand_Click();
    void showTestWindow(int testMode);
    // Tab 6.
    void cmdGetTuInfo_Click();
    void myTripUnitInfoScan_tripUnitInfoObtained(const QString &breakerSystem, const QString &protectionSettings);
    // Commands whose texts come from the strings database refuse to run,
    // with message 145, while it is incomplete.
    bool stringsDatabaseReady();
    void cmdGetStaticTripUnitInfo_Click();
    void mainAppTab_Click();
    void buildReadSensorsTab(QWidget *page);
    void buildMiscellaneousTab(QWidget *page);
    void buildBusStatisticsTab(QWidget *page);
    void buildSetSwitchesTab(QWidget *page);
    void cmdReadSensors_Click();
    // Shows the readings and logs them; the text to show when the log
    // cannot be written, else an empty text.
    QString myTestkitSensorsMgr_sensorMeasurementsObtained(int validsMask, int tempCelsius, int tripVoltageMv,
                                                           float dcCurrentAmps, float acVoltageVrms);
    // One row of the option table: its two requests, their events and texts.
    struct OptionRow
    {
        void (testkitToggleOptions::*enable)();
        void (testkitToggleOptions::*disable)();
        void (testkitToggleOptions::*enabledEvent)();
        void (testkitToggleOptions::*disabledEvent)();
        int enabledMessage;
        int disabledMessage;
    };
    void toggleOption(std::array<QPushButton *, 2> &pair, int Index, QLabel *status, const OptionRow &row);
    void cmdPwrSrcAcc_Click(int Index);
    void cmdTkHelpScreensEnabled_Click(int Index);
    void cmdTkAutoTestWaitEnabled_Click(int Index);
    // An option's answer: its status label shows the message in its colour.
    void showOptionStatus(QLabel *status, int messageId, bool enabled);
    void cmdGetVersions_Click();
    void myTestkitVersionInfoMgr_versionInfoObtained(int hardwareRev, int appRev, int bootLoaderRev, int mmiDataRev,
                                                     int eepromDataRev, int appCrc, int bootLoaderCrc);
    void cmdGetModbusStatistics_Click();
    void cmdGetZentrabusStatistics_Click();
    void myTestkitBusStatisticsMgr_modbusStatsObtained(int toTestkitRcvdMsgCount, int broadcastRcvdMsgCount,
                                                       int unsupportedCmdsRcvdCount, int exceptionFramesSentCount,
                                                       int numFramesRcvdValidCrc, int numFramesRcvdInvalidCrc,
                                                       int numFramesRcvdInvalidLength,
                                                       int modbusUartReceiveErrorsCount);
    void myTestkitBusStatisticsMgr_zentrabusStatsObtained(int cmdErrorCount, int checkSumErrorCount,
                                                          int parityErrorCount, int formatErrorCount);
    // Selecting the Set Switches tab reads the word; the focus returns to
    // the tab strip.
    void readSwitchesOnTabSelect();
    void cmdSetSwitches_Click();
    void myTestkitSwitchesMgr_readFinished(int currentSwitchSettings);
    void initSwitchMasks();
    void showSwitchSettings(int currentSwitchSettings);
    void mnuEnabledQuickBreakerScan_Click();
    void mnuAllowContinuousRunTests_Click();
    void mnuRetryCounts_Click();
    void mnuAutoDismissStandardTestMsgs_Click();
    void mnuExit_Click();

    // Tab 1, Set Power Source, and tab 10, Pulse Current.
    void cmdTurnOnDcCurrentSrc_Click();
    void cmdTurnOffDcCurrentSrc_Click();
    void cmdTurnOnAcVoltageSrc_Click();
    void cmdTurnOffAcVoltageSrc_Click();
    void cmdPulseCurrent_Click();
    void chkPulseCurrentIndefinite_Click();
    QStringList myISrc_enabled(int errorCode, float iLevelMeasured);
    QStringList myISrc_disabled();
    QStringList myISrc_pulseCommandApplied(int errorCode);
    QStringList myVSrc_enabled(int errorCode, float vLevelMeasured);
    QStringList myVSrc_disabled();
    // The source's status line, the box of both levels and the log line;
    // a switch-on seen on another tab only ends the command.
    QStringList sourceSwitchedOn(const SourceCommandTexts::Source &source, QLabel *status, int errorCode,
                                 float requested, float measured);
    QStringList sourceSwitchedOff(const SourceCommandTexts::Source &source, QLabel *status);
    // The box's number, or nullopt after the field's message with the box
    // put back to its kept value.
    std::optional<float> checkedField(QLineEdit *box, const FieldValidation::Field &field, float kept);
    void showFieldError(QLineEdit *box, const FieldValidation::Field &field, float kept);
    // Enter in a box of tab 1 moves the focus on instead of typing; a box
    // without the focus keeps its selection when the window becomes active.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Inverts the entry's mark and switches its log to match; a log that
    // cannot be written leaves the entry unmarked with message 334.
    void switchLog(QAction *entry, HeaderedLogger *log);
    QList<QPushButton *> commandButtons() const;
    QList<QAction *> menuEntries() const;
    // The control that had the focus when a command disabled it.
    QPointer<QWidget> m_focusBeforeCommand;
};
