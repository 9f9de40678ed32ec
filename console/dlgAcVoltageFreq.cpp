/*
 * Asks for the voltage calibration frequency in a modal dialog that exists once and is reused.
 * showModal refills the box from currCalFreq, places the dialog and blocks in exec until it
 * closes. The OK handler checks the text and either stores the number and closes, or restores the
 * kept value and stays open. Callers read the result from currCalFreq.
 */
#include "console/dlgAcVoltageFreq.h"

#include "console/FieldValidation.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "windowing/AppMessageBox.h"
#include "windowing/Twips.h"
#include "windowing/disableSysClose.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

using Twips::px;
const FieldValidation::Field kFrequency{MsgId::kACVoltageSourceFrequency, dlgAcVoltageFreq::kLowestFreq,
                                        dlgAcVoltageFreq::kHighestFreq};

} // namespace

dlgAcVoltageFreq *dlgAcVoltageFreq::instance()
{
    // No owner: the accepted frequency outlives the window it was asked over.
    static QPointer<dlgAcVoltageFreq> window;
    // QPointer turns null if the dialog is ever deleted; the next call then builds a new one,
    // which starts at 60 Hz again.
    if (!window)
        window = new dlgAcVoltageFreq;
    return window;
}

dlgAcVoltageFreq::dlgAcVoltageFreq()
{
    setObjectName(QStringLiteral("dlgAcVoltageFreq"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFixedSize(px(3495), px(900));
    txtAcVoltageCalFreq = new QLineEdit(this);
    txtAcVoltageCalFreq->setObjectName(QStringLiteral("txtAcVoltageCalFreq"));
    txtAcVoltageCalFreq->setGeometry(px(120), px(240), px(1815), px(375));
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(px(2160), px(180), px(1215), px(495));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &dlgAcVoltageFreq::OKButton_Click);
}

void dlgAcVoltageFreq::showModal(QWidget *owner)
{
    Form_Load();
    // The fixed size is set in the constructor, so rect() is right before the first showing. Owner
    // centre minus half the dialog's size gives its top left corner.
    if (owner)
        move(owner->frameGeometry().center() - rect().center());
    exec();
}

void dlgAcVoltageFreq::Form_Load()
{
    disableSysClose::removeSystemMenuClose(this);
    setWindowTitle(MessageTable::text(MsgId::kEnterCalibrationFrequencyHz));
    OKButton->setText(MessageTable::text(MsgId::kOk));
    txtAcVoltageCalFreq->setText(FieldValidation::keptText(currCalFreq));
}

void dlgAcVoltageFreq::OKButton_Click()
{
    const std::optional<float> freq = FieldValidation::accepted(txtAcVoltageCalFreq->text(), kFrequency);
    // A rejected entry leaves currCalFreq untouched.
    if (!freq) {
        showFrequencyError();
        return;
    }
    currCalFreq = *freq;
    accept();
}

void dlgAcVoltageFreq::showFrequencyError()
{
    AppMessageBox::inform(this, FieldValidation::errorText(kFrequency));
    txtAcVoltageCalFreq->setText(FieldValidation::keptText(currCalFreq));
    // Selected, so the next key typed replaces the restored value.
    txtAcVoltageCalFreq->selectAll();
    txtAcVoltageCalFreq->setFocus();
}
