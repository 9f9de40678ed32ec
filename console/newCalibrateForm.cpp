/*
 * Runs a modal dialog that calibrates the current or the voltage source, as calibrationMode
 * selects. For each level in a table it switches the source on, lets the user type the level
 * measured, and switches the source off again. No loop drives this: completion signals and the
 * buttons call advanceCalibration, which picks the next command from currentStep, levelNext and
 * the done flags. Once all levels are entered, Calibrate hands the applied and measured tables to
 * calibrationMgr, whose result closes the dialog. calibrationMode must be set before showModal,
 * which creates the services on entry and deletes them on return.
 */
#include "console/newCalibrateForm.h"

#include "console/ConsoleCommand.h"
#include "console/dlgAcVoltageFreq.h"
#include "console/mainForm.h"
#include "link/CommonRoutines.h"
#include "link/CurrentSrc.h"
#include "link/VoltageSrc.h"
#include "link/calibrationMgr.h"
#include "link/testkitToggleOptions.h"
#include "records/GenPurposeFormatRoutines.h"
#include "records/TypedNumber.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "windowing/AppMessageBox.h"
#include "windowing/EnterPressesButton.h"
#include "windowing/Twips.h"
#include "windowing/disableSysClose.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

using Twips::px;

// The table sizes set the number of steps, 6 for current and 12 for voltage. Neither may exceed
// kRowCount, because the current step also indexes the label rows.
const QVector<float> kCurrentLevels = {0.03f, 0.1f, 0.21f, 0.25f, 0.3f, 0.5f};
const QVector<float> kVoltageLevels = {0.03f, 0.07f, 0.135f, 0.15f, 0.45f, 0.7f,
                                       0.8f,  2.0f,  3.9f,   5.0f,  14.0f, 20.0f};

// Places a label by its row number, in twips. Row 11 starts at 1200 + 360 * 11 = 5160; a row 12
// would start at 5520, level with the top of the buttons.
QLabel *rowLabel(QWidget *parent, const QString &name, int left, int width, int row)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(px(left), px(1200 + 360 * row), px(width), px(255));
    // Without this the label would not paint its Window colour, and the highlight of the current
    // step would lose its background.
    l->setAutoFillBackground(true);
    return l;
}

} // namespace

// Creates the window on first use and then reuses it. The QPointer turns null if the window is
// destroyed, so the next call makes a new one instead of returning a dangling pointer.
newCalibrateForm *newCalibrateForm::instance()
{
    // No owner: the level tables and the frequency are kept for the run.
    static QPointer<newCalibrateForm> window;
    if (!window)
        window = new newCalibrateForm;
    return window;
}

// The measured tables get the sizes of the applied ones at once, so cmdOK_Click can write by step
// index without growing them.
newCalibrateForm::newCalibrateForm()
    : appliedCurrentLevels(kCurrentLevels),
      appliedVoltageLevels(kVoltageLevels),
      measuredCurrentLevels(kCurrentLevels.size(), 0.0f),
      measuredVoltageLevels(kVoltageLevels.size(), 0.0f)
{
    setObjectName(QStringLiteral("newCalibrateForm"));
    setWindowTitle(QStringLiteral("Perform New Calibration..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFixedSize(px(7590), px(6465));

    lblVoltageCalFreq = new QLabel(this);
    lblVoltageCalFreq->setObjectName(QStringLiteral("lblVoltageCalFreq"));
    lblVoltageCalFreq->setGeometry(px(240), px(240), px(2760), px(255));
    lblAppliedTitle = new QLabel(this);
    lblAppliedTitle->setObjectName(QStringLiteral("lblAppliedTitle"));
    lblAppliedTitle->setGeometry(px(3120), px(240), px(1800), px(735));
    lblAppliedTitle->setWordWrap(true);
    lblMeasuredTitle = new QLabel(this);
    lblMeasuredTitle->setObjectName(QStringLiteral("lblMeasuredTitle"));
    lblMeasuredTitle->setGeometry(px(5040), px(240), px(1800), px(735));
    lblMeasuredTitle->setWordWrap(true);
    for (int i = 0; i < kRowCount; ++i) {
        lblApplied[i] = rowLabel(this, QStringLiteral("lblApplied%1").arg(i), 3480, 1215, i);
        lblMeasured[i] = rowLabel(this, QStringLiteral("lblMeasured%1").arg(i), 5280, 1335, i);
    }

    frmMeasuredLevel = new QGroupBox(this);
    frmMeasuredLevel->setObjectName(QStringLiteral("frmMeasuredLevel"));
    frmMeasuredLevel->setGeometry(px(240), px(2160), px(2640), px(1455));
    txtMeasuredLevel = new QLineEdit(frmMeasuredLevel);
    txtMeasuredLevel->setObjectName(QStringLiteral("txtMeasuredLevel"));
    txtMeasuredLevel->setGeometry(px(240), px(360), px(1455), px(375));
    txtMeasuredLevel->installEventFilter(this);
    cmdOK = new QPushButton(frmMeasuredLevel);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(px(1800), px(360), px(615), px(375));
    cmdDoCalibration = new QPushButton(this);
    cmdDoCalibration->setObjectName(QStringLiteral("cmdDoCalibration"));
    cmdDoCalibration->setGeometry(px(1320), px(5520), px(1935), px(495));
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(px(3480), px(5520), px(1935), px(495));
    // Enter in the entry box only moves the focus; no button is pressed by
    // a key the user did not aim at it. A button with the focus takes Enter.
    for (QPushButton *b : {cmdOK, cmdDoCalibration, cmdCancel})
        b->setAutoDefault(false);
    EnterPressesButton::install(this);

    connect(cmdOK, &QPushButton::clicked, this, &newCalibrateForm::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &newCalibrateForm::cmdCancel_Click);
    connect(cmdDoCalibration, &QPushButton::clicked, this, &newCalibrateForm::cmdDoCalibration_Click);
}

// Form_Load must run before exec, since activation starts the sequence and needs the services and
// cleared flags. exec returns after accept or reject, and only then are the services deleted.
void newCalibrateForm::showModal(QWidget *owner)
{
    Form_Load();
    if (owner)
        move(owner->frameGeometry().center() - rect().center());
    exec();
    Form_Unload();
}

int newCalibrateForm::pointCount() const
{
    return calibrationMode == VoltageMode ? int(appliedVoltageLevels.size()) : int(appliedCurrentLevels.size());
}

// The step must be below pointCount(), because at() does not accept an index past the end. After
// the last entry currentStep equals pointCount() and may not be passed here.
float newCalibrateForm::appliedLevel(int step) const
{
    return calibrationMode == VoltageMode ? appliedVoltageLevels.at(step) : appliedCurrentLevels.at(step);
}

// Puts the reused window back to its starting state: new services, cleared flags, and titles and
// rows for the current mode.
void newCalibrateForm::Form_Load()
{
    disableSysClose::removeSystemMenuClose(this);
    cmdOK->setText(MessageTable::text(MsgId::kOk));
    cmdCancel->setText(MessageTable::text(MsgId::kCancel));
    cmdDoCalibration->setText(MessageTable::text(MsgId::kCalibrate));

    // Made anew for each showing and deleted in Form_Unload, so the connections below do not pile
    // up from one showing to the next.
    myTestkitToggleOptions = new testkitToggleOptions(this);
    myISrc = new CurrentSrc(this);
    myVSrc = new VoltageSrc(this);
    myCalibrationMgr = new calibrationMgr(this);
    // Accuracy switched off, and either source switched off, need nothing from the user, so these
    // signals lead straight to the next command.
    connect(myTestkitToggleOptions, &testkitToggleOptions::powerSrcAccuracyDisabled, this,
            &newCalibrateForm::advanceCalibration);
    connect(myTestkitToggleOptions, &testkitToggleOptions::powerSrcAccuracyEnabled, this,
            &newCalibrateForm::myTestkitToggleOptions_powerSrcAccuracyEnabled);
    // The level that comes with the signal is ignored; the measured value is the one the user
    // types.
    connect(myISrc, &CurrentSrc::enabled, this,
            [this](int errorCode, float) { source_enabled(errorCode, MsgId::kErrorSettingCurrentSource); });
    connect(myVSrc, &VoltageSrc::enabled, this,
            [this](int errorCode, float) { source_enabled(errorCode, MsgId::kErrorSettingVoltageSource); });
    connect(myISrc, &CurrentSrc::disabled, this, &newCalibrateForm::advanceCalibration);
    connect(myVSrc, &VoltageSrc::disabled, this, &newCalibrateForm::advanceCalibration);
    for (KitService *service : std::initializer_list<KitService *>{myTestkitToggleOptions, myISrc, myVSrc,
                                                                   myCalibrationMgr})
        connect(service, &KitService::handleFailedToComplete, this,
                &newCalibrateForm::services_handleFailedToComplete);
    const struct
    {
        void (calibrationMgr::*event)();
        int messageId;
        bool success;
    } results[] = {
        {&calibrationMgr::newCurrentCalibrationApplied, MsgId::kNewCalibrationSettingsApplied, true},
        {&calibrationMgr::currentCalibrationSensorFailure, MsgId::kCalibrationSensorFailure, false},
        {&calibrationMgr::newVoltageCalibrationApplied, MsgId::kNewCalibrationSettingsApplied, true},
        {&calibrationMgr::voltageCalibrationSensorFailure, MsgId::kCalibrationSensorFailure, false},
    };
    // The lambda copies r, because the results array is gone by the time an event arrives.
    for (const auto &r : results)
        connect(myCalibrationMgr, r.event, this,
                [this, r] { calibrationResult(r.messageId, r.success); });
    // Any reply code other than applied or sensor failure arrives here.
    for (auto event : {&calibrationMgr::currentCalibrationSourceFailure, &calibrationMgr::voltageCalibrationSourceFailure})
        connect(myCalibrationMgr, event, this,
                [this](int) { calibrationResult(MsgId::kCalibrationSourceFailure, false); });

    currentStep = 0;
    accuracyOffDone = false;
    accuracyOnDone = false;
    sourceOffDone = false;
    cancelRequested = false;
    // The first source command must be a switch-on; advanceCalibration flips this flag with each
    // level command.
    levelNext = true;
    cmdDoCalibration->setEnabled(false);
    cmdCancel->setEnabled(false);
    // Qt also activates the dialog again whenever a window it opened (a
    // message box, the frequency dialog) closes; only the first activation
    // of a showing starts the sequence, in either mode.
    firstActivation = true;

    if (calibrationMode == VoltageMode) {
        lblAppliedTitle->setText(MessageTable::text(MsgId::kAppliedACVoltageVRms));
        lblMeasuredTitle->setText(MessageTable::text(MsgId::kMeasuredACVoltageVRms));
        frmMeasuredLevel->setTitle(MessageTable::text(MsgId::kMeasuredACVoltage));
        lblVoltageCalFreq->setText(MessageTable::text(MsgId::kCalFreq));
        lblVoltageCalFreq->show();
    } else {
        lblAppliedTitle->setText(MessageTable::text(MsgId::kAppliedDCCurrentAmps));
        lblMeasuredTitle->setText(MessageTable::text(MsgId::kMeasuredDCCurrentAmps));
        frmMeasuredLevel->setTitle(MessageTable::text(MsgId::kMeasuredDCCurrent));
        lblVoltageCalFreq->hide();
    }
    // With the current table, rows 0 to 5 are shown and the rest are hidden. The measured labels
    // are blanked although the tables keep earlier values; each of those is overwritten before
    // Calibrate is enabled.
    for (int i = 0; i < kRowCount; ++i) {
        const bool inTable = i < pointCount();
        lblApplied[i]->setVisible(inTable);
        lblMeasured[i]->setVisible(inTable);
        if (inTable) {
            lblApplied[i]->setText(GenPurposeFormatRoutines::plainNumberText(appliedLevel(i)));
            lblMeasured[i]->setText(QStringLiteral(" "));
        }
    }
    highlightCurrentStep();
}

bool newCalibrateForm::event(QEvent *e)
{
    const bool handled = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return handled;
}

void newCalibrateForm::Form_Activate()
{
    if (!firstActivation)
        return;
    // Cleared first: no activation that arrives while the frequency dialog
    // is up may start a second sequence.
    firstActivation = false;
    // The frequency is chosen before the first command because every voltage switch-on uses
    // calFrequency, and so does the final calibration.
    if (calibrationMode == VoltageMode) {
        dlgAcVoltageFreq *freqDialog = dlgAcVoltageFreq::instance();
        freqDialog->showModal(this);
        lblVoltageCalFreq->setText(MessageTable::text(MsgId::kCalFreq)
                                   + GenPurposeFormatRoutines::plainNumberText(freqDialog->currCalFreq)
                                   + QLatin1Char(' ') + MessageTable::text(MsgId::kHz));
        calFrequency = freqDialog->currCalFreq;
    }
    advanceCalibration();
}

// Deleting the services also drops their connections, so no late reply can reach the closed
// dialog. The next Form_Load creates new ones.
void newCalibrateForm::Form_Unload()
{
    // The dialog has left its event loop: no service event is on the stack.
    delete myTestkitToggleOptions;
    delete myISrc;
    delete myVSrc;
    delete myCalibrationMgr;
    myTestkitToggleOptions = nullptr;
    myISrc = nullptr;
    myVSrc = nullptr;
    myCalibrationMgr = nullptr;
    unsetCursor();
}

void newCalibrateForm::advanceCalibration()
{
    disableCalibrationInput();
    if (!accuracyOffDone) {
        // Each done flag is set before its command is sent, so the reply finds it set and moves on
        // instead of sending the same command again.
        accuracyOffDone = true;
        myTestkitToggleOptions->disablePowerSrcAccuracy();
        return;
    }
    // A cancel takes the same way out as the normal end, so the source is switched off and
    // accuracy enabled again before the dialog closes.
    if (currentStep > pointCount() - 1 || cancelRequested) {
        if (!sourceOffDone) {
            sourceOffDone = true;
            if (calibrationMode == VoltageMode)
                myVSrc->disable(kPhaseAngle);
            else
                myISrc->disable();
        } else if (!accuracyOnDone) {
            accuracyOnDone = true;
            myTestkitToggleOptions->enablePowerSrcAccuracy();
        }
        return;
    }
    // Flipped on each pass: the switch-on clears it, so the call after the user's entry switches
    // off, and that completion switches on the next level.
    const bool switchOn = levelNext;
    levelNext = !levelNext;
    if (calibrationMode == VoltageMode) {
        if (switchOn)
            myVSrc->enable(appliedVoltageLevels.at(currentStep), calFrequency, kPhaseAngle);
        else
            myVSrc->disable(kPhaseAngle);
    } else {
        if (switchOn)
            myISrc->enable(appliedCurrentLevels.at(currentStep));
        else
            myISrc->disable();
    }
}

// Code 0 means the source is on and the level can be measured. Any other code is shown to the user
// and ends the dialog.
void newCalibrateForm::source_enabled(int errorCode, int errorMessageId)
{
    if (errorCode == 0) {
        promptForMeasuredLevel();
        return;
    }
    AppMessageBox::inform(this, ConsoleCommand::kitErrorText(errorMessageId, errorCode));
    abortCalibration();
}

// Hands control to the user; the sequence waits here until OK or Cancel is pressed. The box starts
// with the applied level, selected, so that typing replaces it.
void newCalibrateForm::promptForMeasuredLevel()
{
    txtMeasuredLevel->setText(GenPurposeFormatRoutines::plainNumberText(appliedLevel(currentStep)));
    txtMeasuredLevel->selectAll();
    // Must come before setFocus, because a disabled widget cannot take the focus.
    txtMeasuredLevel->setEnabled(true);
    txtMeasuredLevel->setFocus();
    cmdOK->setEnabled(true);
    cmdCancel->setEnabled(true);
    unsetCursor();
    highlightCurrentStep();
}

// Text that is not a number clears the box and leaves the step unchanged, so the user can try
// again with the source command state untouched.
void newCalibrateForm::cmdOK_Click()
{
    const std::optional<float> measured = TypedNumber::toSingle(txtMeasuredLevel->text());
    if (!measured) {
        AppMessageBox::inform(this, MessageTable::text(MsgId::kEnterRealNumberValue));
        txtMeasuredLevel->clear();
        return;
    }
    QVector<float> &table = calibrationMode == VoltageMode ? measuredVoltageLevels : measuredCurrentLevels;
    table[currentStep] = *measured;
    lblMeasured[currentStep]->setText(txtMeasuredLevel->text());
    // Advanced before the call below, which compares currentStep with the number of levels to see
    // whether the sequence is finished.
    ++currentStep;
    advanceCalibration();
}

// Enter in the level box moves the focus to OK, so a second Enter confirms the value. Returning
// true keeps the key from the box and the dialog.
bool newCalibrateForm::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == txtMeasuredLevel && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdOK->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Once the sequence has switched the source off, there is nothing left to wind down and the dialog
// closes at once. Before that, the cancel is noted and the dialog closes when accuracy has been
// enabled again.
void newCalibrateForm::cmdCancel_Click()
{
    if (sourceOffDone) {
        reject();
        return;
    }
    cancelRequested = true;
    advanceCalibration();
}

// Last reply of the sequence. After a cancel it closes the dialog; otherwise all levels have been
// entered and Calibrate becomes available for the first time.
void newCalibrateForm::myTestkitToggleOptions_powerSrcAccuracyEnabled()
{
    if (cancelRequested) {
        reject();
        return;
    }
    cmdDoCalibration->setEnabled(true);
    cmdCancel->setEnabled(true);
    unsetCursor();
}

// The applied and measured tables match by index, so entry i of one belongs to entry i of the
// other. The voltage calibration also needs the frequency.
void newCalibrateForm::cmdDoCalibration_Click()
{
    disableCalibrationInput();
    if (calibrationMode == VoltageMode)
        myCalibrationMgr->calibrateVoltageSource(appliedVoltageLevels, measuredVoltageLevels, calFrequency);
    else
        myCalibrationMgr->calibrateCurrentSource(appliedCurrentLevels, measuredCurrentLevels);
}

// A failed calibration closes the dialog with accept() too; the outcome reaches the console
// through showCalStatus, if the main form is loaded.
void newCalibrateForm::calibrationResult(int messageId, bool wasCalSuccessful)
{
    AppMessageBox::inform(this, MessageTable::text(messageId));
    if (mainForm *console = mainForm::loaded())
        console->showCalStatus(calibrationMode, wasCalSuccessful);
    accept();
}

void newCalibrateForm::services_handleFailedToComplete(int errCode, int additionalErrorInfo)
{
    AppMessageBox::inform(this, CommonRoutines::buildErrorMessage(errCode, additionalErrorInfo));
    abortCalibration();
}

// reject() ends the exec() in showModal, which then runs Form_Unload.
void newCalibrateForm::abortCalibration()
{
    unsetCursor();
    reject();
}

// Blocks input while a command is running. promptForMeasuredLevel and the accuracy-enabled handler
// undo it. setCursor does not stack, so one unsetCursor is enough after several calls.
void newCalibrateForm::disableCalibrationInput()
{
    for (QWidget *w : std::initializer_list<QWidget *>{txtMeasuredLevel, cmdOK, cmdDoCalibration, cmdCancel})
        w->setEnabled(false);
    setCursor(Qt::WaitCursor);
}

// Swaps text and background colours on the row of currentStep and resets all the others, which
// clears the previous highlight. The colours come from the dialog's palette, since a label's own
// may already be swapped.
void newCalibrateForm::highlightCurrentStep()
{
    const QPalette system = palette();
    const QColor background = system.color(QPalette::Window);
    const QColor text = system.color(QPalette::ButtonText);
    for (int i = 0; i < kRowCount; ++i) {
        const bool current = i == currentStep;
        for (QLabel *l : {lblApplied[i], lblMeasured[i]}) {
            QPalette p = l->palette();
            p.setColor(QPalette::Window, current ? text : background);
            p.setColor(QPalette::WindowText, current ? background : text);
            l->setPalette(p);
        }
    }
}
