// The Calibrate tab of mainForm: restoring the sources' default calibration
// here, a new one in its own dialog.

#include "console/mainForm.h"

#include "console/ConsoleCommand.h"
#include "console/mainFormInternal.h"
#include "console/newCalibrateForm.h"
#include "link/calibrationMgr.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

#include <QLabel>
#include <QPushButton>

using namespace mainFormInternal;

// Hiding the label first keeps the result of an earlier restore from being read as the result of
// this one. Here it is shown again only when defCurrentCalibrationRestored arrives, so after a
// restore without that signal it stays hidden.
void mainForm::cmdDoDefCurrentCalibrate_Click()
{
    lblCurrentSrcCalStatus->hide();
    // Tagged before the command starts, because the end of the busy state gives the focus to the
    // control tagged 1.
    setTag(cmdDoDefCurrentCalibrate, QString::number(kFocusAfterCommandTag));
    ConsoleCommand::on(*this, myCalibrationMgr)
        .ending(&calibrationMgr::defCurrentCalibrationRestored,
                [this] { return showCalibrateTabStatus(lblCurrentSrcCalStatus, MsgId::kDefaultCurrentCalibrationRestored); })
        .send([this] { myCalibrationMgr->restoreDefaultCurrentCalibration(); });
}

// Takes the same course as the current source's restore, through the same myCalibrationMgr, but
// waits for the voltage signal and touches only the voltage label.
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
    // One dialog instance serves both sources, so the mode has to be set before it is shown.
    newCalibrateForm::instance()->setCalibrationMode(newCalibrateForm::CurrentMode);
    newCalibrateForm::instance()->showModal(this);
}

void mainForm::cmdDoNewVoltageCalibrate_Click()
{
    lblVoltageSrcCalStatus->hide();
    newCalibrateForm::instance()->setCalibrationMode(newCalibrateForm::VoltageMode);
    newCalibrateForm::instance()->showModal(this);
}

// An unknown type returns before a label is chosen, so status is not null below. A failed
// calibration shows no text here.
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

// The empty return value lets the restore commands use this directly as their ending;
// showCalStatus ignores it.
QString mainForm::showCalibrateTabStatus(QLabel *status, int messageId)
{
    status->setText(MessageTable::text(messageId));
    // A changed copy of the label's own palette is set back, so its other colours stay as they
    // were.
    QPalette black = status->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    status->setPalette(black);
    status->show();
    return QString();
}
