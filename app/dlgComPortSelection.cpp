/*
 * Lets the user choose the COM port in a modal dialog. showModal builds a fresh dialog on the
 * stack, loads its captions and the current choice, and blocks until it closes. The port itself
 * lives in RegisterControlRegistry, read at load and written only when OK is clicked, so Cancel
 * leaves it untouched. Ports count from 1 there and buttons from 0 here.
 */
#include "app/dlgComPortSelection.h"

#include "app/disableSysClose.h"
#include "bus/RegisterControlRegistry.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

void dlgComPortSelection::showModal(QWidget *owner)
{
    dlgComPortSelection dialog(owner);
    dialog.Form_Load();
    dialog.exec();
}

int dlgComPortSelection::selectedPortIndex()
{
    // Port 1 gives index 0. Form_Load uses the result to pick a button, so the stored port must
    // lie between 1 and the number of buttons.
    return RegisterControlRegistry::comPort() - 1;
}

dlgComPortSelection::dlgComPortSelection(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("dlgComPortSelection"));
    setModal(true);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *options = new QVBoxLayout(Frame1);
    for (int i = 0; i < int(optComPort.size()); ++i) {
        optComPort[i] = new QRadioButton(Frame1);
        optComPort[i]->setObjectName(QStringLiteral("optComPort%1").arg(i));
        options->addWidget(optComPort[i]);
    }
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Frame1, 1);
    layout->addLayout(buttons);
    // The captions are set only after construction, so the layout must keep fitting the dialog to
    // its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(OKButton, CancelButton);

    connect(OKButton, &QPushButton::clicked, this, &dlgComPortSelection::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void dlgComPortSelection::Form_Load()
{
    disableSysClose::removeSystemMenuClose(this);
    setCaptions();
    optComPort.at(selectedPortIndex())->setChecked(true);
    OKButton->setFocus();
}

void dlgComPortSelection::setCaptions()
{
    setWindowTitle(MessageTable::text(MsgId::kSelectCOMPort));
    Frame1->setTitle(MessageTable::text(MsgId::kSelectCOMPort));
    OKButton->setText(MessageTable::text(MsgId::kOk));
    CancelButton->setText(MessageTable::text(MsgId::kCancel));
    optComPort[0]->setText(MessageTable::text(MsgId::kCom1));
    optComPort[1]->setText(MessageTable::text(MsgId::kCom2));
}

void dlgComPortSelection::OKButton_Click()
{
    // Starting from the current port means that OK with no button checked applies that same port
    // again. With the second button checked, i is 1 and port 2 is applied.
    int index = selectedPortIndex();
    for (int i = 0; i < int(optComPort.size()); ++i) {
        if (optComPort[i]->isChecked()) {
            index = i;
            break;
        }
    }
    RegisterControlRegistry::applyComPort(index + 1);
    accept();
}
