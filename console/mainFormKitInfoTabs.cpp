// The Read Sensors, Miscellaneous, Bus Statistics and Set Switches tabs of
// mainForm: what the kit tells about itself and its switches.

#include "console/mainForm.h"

#include "console/ConsoleCommand.h"
#include "console/KitInfoTexts.h"
#include "console/mainFormInternal.h"
#include "link/CommonRoutines.h"
#include "link/TestkitBusStatistics.h"
#include "link/TestkitSensors.h"
#include "link/TestkitSwitches.h"
#include "link/TestkitVersionInfo.h"
#include "link/testkitToggleOptions.h"
#include "records/LoggerError.h"
#include "records/SensorsLogger.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace mainFormInternal;

namespace {

// The sensor request asks for all four readings.
constexpr int kAllSensors = 0xF;

// Faces of the command buttons: enable, refresh, get and set in light green,
// disable in light red.
const QColor kCommandFace(128, 255, 128);
const QColor kDisableFace(255, 128, 128);

// Changes a copy of the widget's current font, so family and weight stay as they were and only the
// size differs.
void setPointSize(QWidget *w, qreal pointSize)
{
    QFont font = w->font();
    font.setPointSizeF(pointSize);
    w->setFont(font);
}

// pointSize 0 keeps the button's own size.
void setFace(QPushButton *b, const QColor &face, qreal pointSize = 0)
{
    // Only the Button role changes; the caption's colour and the other roles are kept.
    QPalette palette = b->palette();
    palette.setColor(QPalette::Button, face);
    b->setPalette(palette);
    if (pointSize > 0)
        setPointSize(b, pointSize);
}

} // namespace

// The readings label is created hidden and its caption is a placeholder: cmdReadSensors_Click
// hides the label again at each request, and the answer replaces the text before showing it.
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
    // The stretch takes the spare height, which keeps button and label together at the top of the
    // page.
    layout->addStretch();
    connect(cmdReadSensors, &QPushButton::clicked, this, &mainForm::cmdReadSensors_Click);
}

void mainForm::buildMiscellaneousTab(QWidget *page)
{
    // One row for each option, so that the loop below builds the three groups alike. The strings
    // are literals and outlive the row.
    struct Pair
    {
        // A reference to the form's own array: the buttons made in the loop are stored in the
        // member that toggleOption later receives, not in a copy.
        std::array<QPushButton *, 2> &buttons;
        const char *name;
        const char *enableCaption;
        const char *disableCaption;
        // A reference to the label pointer, for the same reason. With a plain pointer the member
        // would stay null and the click handler would hide a null label.
        QLabel *&status;
        const char *statusName;
        const char *statusCaption;
        void (mainForm::*click)(int);
    };
    // The rows are const, yet the loop can still assign through their references, since const
    // covers the row and not what it refers to.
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
    auto *options = new QVBoxLayout;
    for (const Pair &pair : pairs) {
        for (int index = 0; index < 2; ++index) {
            // The index becomes part of the object name: the first row gives cmdPwrSrcAcc(0) for
            // enable and cmdPwrSrcAcc(1) for disable. The same index selects the caption, the face
            // and the argument of the click handler.
            pair.buttons[index] = button(page, QStringLiteral("%1(%2)").arg(QLatin1String(pair.name)).arg(index),
                                         QLatin1String(index == 0 ? pair.enableCaption : pair.disableCaption));
            setFace(pair.buttons[index], index == 0 ? kCommandFace : kDisableFace);
            // The handler and the index are captured by value, because pairs and the loop variable
            // are gone by the time the button is clicked. Capturing pair by reference would leave
            // the lambda with a dangling reference.
            connect(pair.buttons[index], &QPushButton::clicked, this,
                    [this, click = pair.click, index] { (this->*click)(index); });
        }
        // Hidden until the kit has answered a request of this pair; showOptionStatus replaces the
        // caption and shows the label.
        pair.status = label(page, QLatin1String(pair.statusName), QLatin1String(pair.statusCaption), true);
        setPointSize(pair.status, 18);
        // The status line stands between its two buttons.
        options->addWidget(pair.buttons[0]);
        options->addWidget(pair.status);
        options->addWidget(pair.buttons[1]);
    }
    options->addStretch();
    cmdGetVersions = button(page, QStringLiteral("cmdGetVersions"), QStringLiteral("Get Testkit Version Information"));
    setFace(cmdGetVersions, kCommandFace);
    // Starts hidden with a placeholder text, which cmdGetVersions_Click clears before the first
    // request is sent.
    lblTestkitVersionInfo = label(page, QStringLiteral("lblTestkitVersionInfo"), QStringLiteral("Label13"), true);
    // The options one above the other fill the page's height: the versions
    // stand beside them.
    auto *versions = new QVBoxLayout;
    versions->addWidget(cmdGetVersions);
    versions->addWidget(lblTestkitVersionInfo);
    versions->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(options);
    layout->addLayout(versions);
    connect(cmdGetVersions, &QPushButton::clicked, this, &mainForm::cmdGetVersions_Click);
}

void mainForm::buildBusStatisticsTab(QWidget *page)
{
    // Object name and starting caption of one counter label. The caption stands without a number
    // until the first reply, when the whole text is replaced.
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
    // The loop below uses one index for both the table and lblBusCounters, so a row added to or
    // taken from only one of them stops the build instead of running past an end.
    static_assert(std::size(counters) == std::tuple_size_v<decltype(lblBusCounters)>);
    // The split between the groups: labels 0 to 7 are Modbus, 8 to 11 Zentrabus. It must agree
    // with kFirstZentrabusLabel in the Zentrabus reply handler, or the counts would land on the
    // wrong lines.
    constexpr int kModbusCounters = 8;
    cmdGetZentrabusStatistics = button(page, QStringLiteral("cmdGetZentrabusStatistics"),
                                       QStringLiteral("Refresh Zentrabus Statistics"));
    cmdGetModbusStatistics = button(page, QStringLiteral("cmdGetModbusStatistics"),
                                    QStringLiteral("Refresh Modbus Statistics"));
    for (QPushButton *b : {cmdGetZentrabusStatistics, cmdGetModbusStatistics})
        setFace(b, kCommandFace, 13.5);
    // These labels are visible from the start, unlike the status labels of the other tabs, so the
    // page shows its captions before anything has been read.
    for (int i = 0; i < int(lblBusCounters.size()); ++i) {
        lblBusCounters[i] = label(page, QLatin1String(counters[i].name), QLatin1String(counters[i].caption));
        setPointSize(lblBusCounters[i], 12);
    }
    // The Zentrabus group above the Modbus group, each beside its button;
    // twelve lines close together, each button over two of them, to fit the page.
    auto *grid = new QGridLayout(page);
    grid->setVerticalSpacing(2);
    grid->addWidget(cmdGetZentrabusStatistics, 0, 0, 2, 1);
    // Grid rows count from the start of the group: label 8 goes to row 0 and label 11 to row 3.
    for (int i = kModbusCounters; i < int(lblBusCounters.size()); ++i)
        grid->addWidget(lblBusCounters[i], i - kModbusCounters, 1);
    grid->addWidget(cmdGetModbusStatistics, 4, 0, 2, 1);
    // The Modbus group begins at row 4, just below the four Zentrabus lines, and ends at row 11.
    // Another Zentrabus counter would need this offset and the button's row moved down with it.
    for (int i = 0; i < kModbusCounters; ++i)
        grid->addWidget(lblBusCounters[i], 4 + i, 1);
    connect(cmdGetZentrabusStatistics, &QPushButton::clicked, this, &mainForm::cmdGetZentrabusStatistics_Click);
    connect(cmdGetModbusStatistics, &QPushButton::clicked, this, &mainForm::cmdGetModbusStatistics_Click);
}

void mainForm::buildSetSwitchesTab(QWidget *page)
{
    // The ten switches in two columns of five: in one they leave the button no room.
    auto *layout = new QGridLayout(page);
    // Rounds up, so that an odd number of switches would put the extra one in the first column:
    // ten boxes give 11 / 2 = 5, nine would give 10 / 2 = 5.
    const int perColumn = int(chkSwSettings.size() + 1) / 2;
    layout->addWidget(new QLabel(QStringLiteral("Current Switch Settings (checked = enabled)"), page), 0, 0, 1, 2);
    // The index is shared by the captions, chkSwSettings and switchMasks, so the three must keep
    // the same order; otherwise a box would show or set the bit of another switch.
    for (int i = 0; i < int(chkSwSettings.size()); ++i) {
        chkSwSettings[i] = new QCheckBox(QLatin1String(KitInfoTexts::kSwitchCaptions[i]), page);
        chkSwSettings[i]->setObjectName(QStringLiteral("chkSwSettings(%1)").arg(i));
        // Fills the first column downwards, then the second, below the heading in row 0. Box 4
        // goes to row 5, column 0; box 7 goes to row 1 + 2 = 3, column 1.
        layout->addWidget(chkSwSettings[i], 1 + i % perColumn, i / perColumn);
    }
    cmdSetSwitches = button(page, QStringLiteral("cmdSetSwitches"), QStringLiteral("Set Switches"));
    setFace(cmdSetSwitches, kCommandFace, 13.5);
    // The row after the last box: with five boxes to a column this is row 6, across both columns.
    // The empty row 7 below it takes the spare height.
    layout->addWidget(cmdSetSwitches, 1 + perColumn, 0, 1, 2);
    layout->setRowStretch(2 + perColumn, 1);
    // The button alone is connected here, not the boxes: ticking a box changes just the screen
    // until cmdSetSwitches_Click gathers the ticks into a word.
    connect(cmdSetSwitches, &QPushButton::clicked, this, &mainForm::cmdSetSwitches_Click);
}

void mainForm::cmdReadSensors_Click()
{
    // Hidden first, so that old readings cannot pass for new ones while the request runs or after
    // it has failed.
    lblCurrentSensorReadings->hide();
    setTag(cmdReadSensors, QString::number(kFocusAfterCommandTag));
    // Worked out from the last AC frequency kept by the console and captured by value, so the
    // request uses the frequency as it was at the click.
    const float frequency = KitInfoTexts::sensorFrequency(lastAcFrequency);
    ConsoleCommand::on(*this, myTestkitSensorsMgr)
        .ending(&TestkitSensors::sensorMeasurementsObtained,
                [this](int validsMask, int tempCelsius, int tripVoltageMv, float dcCurrentAmps, float acVoltageVrms) {
                    // Passes on the text returned by the handler: empty when the readings were
                    // logged, otherwise the message about the log.
                    return myTestkitSensorsMgr_sensorMeasurementsObtained(validsMask, tempCelsius, tripVoltageMv,
                                                                          dcCurrentAmps, acVoltageVrms);
                })
        .send([this, frequency] { myTestkitSensorsMgr->getSensors(kAllSensors, frequency); });
}

// Shows the readings before it logs them, so a log that cannot be written does not cost the user
// the measurement.
QString mainForm::myTestkitSensorsMgr_sensorMeasurementsObtained(int validsMask, int tempCelsius, int tripVoltageMv,
                                                                 float dcCurrentAmps, float acVoltageVrms)
{
    Q_UNUSED(validsMask);
    lblCurrentSensorReadings->setText(
        KitInfoTexts::sensorReadings(tempCelsius, tripVoltageMv, dcCurrentAmps, acVoltageVrms));
    lblCurrentSensorReadings->show();
    // A LoggerError is turned into a returned text instead of leaving the handler, so the command
    // can still end in the normal way. An exception of another type is not caught here.
    try {
        SensorsLogger::instance()->logData(qint16(tempCelsius), tripVoltageMv, dcCurrentAmps, acVoltageVrms);
    } catch (const LoggerError &) {
        // The message text and the log's file name, with a blank between them. It is returned
        // rather than shown here, as the ending's text for a message box.
        return MessageTable::text(MsgId::kErrorOccurredWhileAttemptingAccess) + QLatin1Char(' ')
               + SensorsLogger::instance()->fileSpec();
    }
    return QString();
}

// The course shared by the three options. For Index 0 it hides the status, tags the disable
// button, sends row.enable and waits for row.enabledEvent, which then shows row.enabledMessage in
// green. Index 1 tags the enable button and uses the disabling half of the row.
void mainForm::toggleOption(std::array<QPushButton *, 2> &pair, int Index, QLabel *status, const OptionRow &row)
{
    status->hide();
    // The focus goes to the other button of the pair.
    setTag(pair[Index == 0 ? 1 : 0], QString::number(kFocusAfterCommandTag));
    // Signal, message and request are all chosen by this one flag, so they come from the same half
    // of the row. Any Index other than 0 means disable.
    const bool enable = Index == 0;
    ConsoleCommand::on(*this, myTestkitToggleOptions)
        .ending(enable ? row.enabledEvent : row.disabledEvent,
                [this, status, enable, messageId = enable ? row.enabledMessage : row.disabledMessage] {
                    // The lambda holds its own copy of the message number and the flag, not the
                    // row, so it does not depend on how long the caller's row lives.
                    showOptionStatus(status, messageId, enable);
                    return QString();
                })
        .send([this, request = enable ? row.enable : row.disable] { (myTestkitToggleOptions->*request)(); });
}

void mainForm::cmdPwrSrcAcc_Click(int Index)
{
    // The order must follow the fields of OptionRow: two requests, two signals, two messages. The
    // members of each pair have the same type, so the compiler would not notice enable and disable
    // swapped.
    static const OptionRow row = {&testkitToggleOptions::enablePowerSrcAccuracy,
                                  &testkitToggleOptions::disablePowerSrcAccuracy,
                                  &testkitToggleOptions::powerSrcAccuracyEnabled,
                                  &testkitToggleOptions::powerSrcAccuracyDisabled,
                                  MsgId::kPowerSrcAccuracyEnabled,
                                  MsgId::kPowerSrcAccuracyDisabled};
    toggleOption(cmdPwrSrcAcc, Index, lblPowerSrcAccuracyStatus, row);
}

// Differs from the other two options only in its row, buttons and label; the steps are those of
// toggleOption.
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

// Also runs through toggleOption. A further option would need such a row and handler, and its own
// entry in the table of buildMiscellaneousTab.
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

// The colour tells the option's state, not the success of the command: an option that was disabled
// as asked is shown in red.
void mainForm::showOptionStatus(QLabel *status, int messageId, bool enabled)
{
    showStatus(status, MessageTable::text(messageId), enabled ? kStatusGreen : kStatusRed);
}

// Unlike the other readings on these tabs, this command names an ending of its own for failure as
// well, which turns the error code into the text to show.
void mainForm::cmdGetVersions_Click()
{
    setTag(cmdGetVersions, QString::number(kFocusAfterCommandTag));
    // Cleared as well as hidden, so that neither the placeholder nor the versions of an earlier
    // read remain in the label if this read fails.
    lblTestkitVersionInfo->clear();
    lblTestkitVersionInfo->hide();
    ConsoleCommand::on(*this, myTestkitVersionInfoMgr)
        .ending(&TestkitVersionInfo::versionInfoObtained,
                [this](int hardwareRev, int appRev, int bootLoaderRev, int mmiDataRev, int eepromDataRev, int appCrc,
                       int bootLoaderCrc) {
                    myTestkitVersionInfoMgr_versionInfoObtained(hardwareRev, appRev, bootLoaderRev, mmiDataRev,
                                                                eepromDataRev, appCrc, bootLoaderCrc);
                    // The versions are already on the page by now, so no text is left for a
                    // message box.
                    return QString();
                })
        // The plain read has no link step to name.
        .ending(&TestkitVersionInfo::handleFailedToComplete,
                [](int errCode) { return CommonRoutines::buildErrorMessage(errCode); })
        .send([this] { myTestkitVersionInfoMgr->getVersionInfo(); });
}

// Runs when the read has succeeded. The text is set before the label is shown, so the cleared
// label never appears empty.
void mainForm::myTestkitVersionInfoMgr_versionInfoObtained(int hardwareRev, int appRev, int bootLoaderRev,
                                                           int mmiDataRev, int eepromDataRev, int appCrc,
                                                           int bootLoaderCrc)
{
    lblTestkitVersionInfo->setText(KitInfoTexts::versionInfo(hardwareRev, appRev, bootLoaderRev, mmiDataRev,
                                                             eepromDataRev, appCrc, bootLoaderCrc));
    lblTestkitVersionInfo->show();
}

// Nothing is hidden or cleared beforehand: the eight labels keep their last counts until the reply
// replaces them, and keep them too if none comes.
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

// Uses the same service as the Modbus command but waits for its own signal, so a reply updates one
// group and leaves the other group's counts alone. The busy state disables both buttons, which
// keeps the user from starting the second read during the first.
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
    // The values are put in the order of the first eight labels in lblBusCounters. This array, the
    // messages below and the table in buildBusStatisticsTab are tied by position alone, so a
    // change of order has to be made in all three.
    const int counters[] = {toTestkitRcvdMsgCount,   broadcastRcvdMsgCount,      unsupportedCmdsRcvdCount,
                            exceptionFramesSentCount, numFramesRcvdValidCrc,      numFramesRcvdInvalidCrc,
                            numFramesRcvdInvalidLength, modbusUartReceiveErrorsCount};
    static constexpr int messages[] = {MsgId::kModbusTestKitMessagesReceived, MsgId::kModbusBroadcastMessagesReceived,
                                       MsgId::kModbusUnsupportedCommandsReceived, MsgId::kModbusExceptionFramesSent,
                                       MsgId::kModbusFramesReceivedValidCRC, MsgId::kModbusFramesReceivedInvalidCRC,
                                       MsgId::kModbusFramesReceivedInvalidLength, MsgId::kModbusUartReceiveErrorCount};
    // For example, i = 4 puts numFramesRcvdValidCrc with the valid-CRC message into
    // lblModbusFramesChecksumValid. The loop ends at 7 and so does not reach the Zentrabus labels.
    for (int i = 0; i < int(std::size(counters)); ++i)
        lblBusCounters[i]->setText(KitInfoTexts::counter(messages[i], counters[i]));
}

void mainForm::myTestkitBusStatisticsMgr_zentrabusStatsObtained(int cmdErrorCount, int checkSumErrorCount,
                                                                int parityErrorCount, int formatErrorCount)
{
    // The Zentrabus labels follow the eight Modbus ones in the shared array; without this offset
    // the counts would overwrite Modbus lines.
    constexpr int kFirstZentrabusLabel = 8;
    const int counters[] = {cmdErrorCount, checkSumErrorCount, parityErrorCount, formatErrorCount};
    static constexpr int messages[] = {MsgId::kZentrabusCommandErrorCount, MsgId::kZentrabusCheckSumErrorCount,
                                       MsgId::kZentrabusParityErrorCount, MsgId::kZentrabusFormatErrorCount};
    // For example, i = 2 is the parity count and goes to label 8 + 2 = 10,
    // lblZentrabusParityErrors.
    for (int i = 0; i < int(std::size(counters)); ++i)
        lblBusCounters[kFirstZentrabusLabel + i]->setText(KitInfoTexts::counter(messages[i], counters[i]));
}

// Has to run before a switch word is shown or built. With masks still at zero, showSwitchSettings
// would tick every box, since 0 & word equals 0, and cmdSetSwitches_Click would send 0 whatever is
// ticked.
void mainForm::initSwitchMasks()
{
    for (int i = 0; i < int(switchMasks.size()); ++i)
        switchMasks[i] = KitInfoTexts::kSwitchMasks[i];
}

// Sets all ten boxes from the word, so ticks the user has made but not yet sent are overwritten.
void mainForm::showSwitchSettings(int currentSwitchSettings)
{
    // Compares with the whole mask, so a mask of several bits would count as on only when all of
    // them are set. With the word 6, a mask of 4 gives 4 and ticks its box, while a mask of 1
    // gives 0 and clears it. Bits outside the ten masks are ignored.
    for (int i = 0; i < int(chkSwSettings.size()); ++i)
        chkSwSettings[i]->setChecked((switchMasks[i] & currentSwitchSettings) == switchMasks[i]);
}

// Runs without a button of its own, so the tab strip is tagged instead and gets the focus after
// the read. The boxes keep their earlier ticks until readFinished brings the word.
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
    // Builds the word from zero: boxes with masks 1 and 4 ticked give 5. An unticked box leaves
    // its bit at 0, so the write carries the state of all ten switches, not just the changed ones,
    // and a bit outside the masks goes out as 0.
    for (int i = 0; i < int(chkSwSettings.size()); ++i) {
        if (chkSwSettings[i]->isChecked())
            word |= switchMasks[i];
    }
    setTag(cmdSetSwitches, QString::number(kFocusAfterCommandTag));
    // The ending has nothing to show, because the boxes already stand as they were sent; the
    // switches are not read back here. The word is captured by value, so a later change of a box
    // cannot alter the request.
    ConsoleCommand::on(*this, myTestkitSwitchesMgr)
        .ending(&TestkitSwitches::writeFinished, [] { return QString(); })
        .send([this, word] { myTestkitSwitchesMgr->writeSwitches(word); });
}

void mainForm::myTestkitSwitchesMgr_readFinished(int currentSwitchSettings)
{
    showSwitchSettings(currentSwitchSettings);
}
