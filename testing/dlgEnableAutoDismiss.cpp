#include "testing/dlgEnableAutoDismiss.h"

#include "records/TypedNumber.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "windowing/disableSysClose.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct Setting
{
    bool autoDismissEnabled = false;
    int autoDismissSecs = dlgEnableAutoDismiss::kDefaultSecs;
};

Setting &setting()
{
    static Setting s;
    return s;
}

} // namespace

bool dlgEnableAutoDismiss::isAutoDismissEnabled()
{
    return setting().autoDismissEnabled;
}

int dlgEnableAutoDismiss::getAutoDismissSecs()
{
    return setting().autoDismissSecs;
}

void dlgEnableAutoDismiss::showModal(QWidget *owner)
{
    dlgEnableAutoDismiss dialog(owner);
    dialog.Form_Load();
    dialog.exec();
}

dlgEnableAutoDismiss::dlgEnableAutoDismiss(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("dlgEnableAutoDismiss"));
    setModal(true);

    chkEnableAutoDismiss = new QCheckBox(this);
    chkEnableAutoDismiss->setObjectName(QStringLiteral("chkEnableAutoDismiss"));
    txtAutoDismissSecs = new QLineEdit(this);
    txtAutoDismissSecs->setObjectName(QStringLiteral("txtAutoDismissSecs"));
    txtAutoDismissSecs->setMaxLength(2);
    txtAutoDismissSecs->setFixedWidth(40);
    // The value changes only through the arrows: nothing may be pasted,
    // dropped or committed by an input method into it either (the event
    // filter takes what the box would otherwise take).
    txtAutoDismissSecs->setContextMenuPolicy(Qt::NoContextMenu);
    txtAutoDismissSecs->setAcceptDrops(false);
    txtAutoDismissSecs->installEventFilter(this);

    ctlUpDown = new QWidget(this);
    ctlUpDown->setObjectName(QStringLiteral("ctlUpDown"));
    ctlUpDownUp = new QToolButton(ctlUpDown);
    ctlUpDownUp->setArrowType(Qt::UpArrow);
    ctlUpDownUp->setAutoRepeat(true);
    ctlUpDownDown = new QToolButton(ctlUpDown);
    ctlUpDownDown->setArrowType(Qt::DownArrow);
    ctlUpDownDown->setAutoRepeat(true);
    auto *arrows = new QVBoxLayout(ctlUpDown);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(ctlUpDownUp);
    arrows->addWidget(ctlUpDownDown);

    lblAutoDismissSecs = new QLabel(this);
    lblAutoDismissSecs->setObjectName(QStringLiteral("lblAutoDismissSecs"));
    cmdOk = new QPushButton(this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *secs = new QHBoxLayout;
    secs->addWidget(txtAutoDismissSecs);
    secs->addWidget(ctlUpDown);
    secs->addWidget(lblAutoDismissSecs, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(chkEnableAutoDismiss);
    layout->addLayout(secs);
    layout->addLayout(buttons);
    // Fixed, and as large as the texts set at load need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(chkEnableAutoDismiss, &QCheckBox::stateChanged, this, &dlgEnableAutoDismiss::chkEnableAutoDismiss_Click);
    connect(ctlUpDownUp, &QToolButton::clicked, this, [this] { stepSecs(+1); });
    connect(ctlUpDownDown, &QToolButton::clicked, this, [this] { stepSecs(-1); });
    connect(cmdOk, &QPushButton::clicked, this, &dlgEnableAutoDismiss::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void dlgEnableAutoDismiss::Form_Load()
{
    disableSysClose::removeSystemMenuClose(this);
    setWindowTitle(MessageTable::text(MsgId::kCloseBreakerWarningMessageSettings));
    cmdOk->setText(MessageTable::text(MsgId::kOk));
    cmdCancel->setText(MessageTable::text(MsgId::kCancel));
    chkEnableAutoDismiss->setText(MessageTable::text(MsgId::kDoAutoDismissal));
    lblAutoDismissSecs->setText(MessageTable::text(MsgId::kSecondsUntilAutoDismissal));
    txtAutoDismissSecs->setText(QString::number(setting().autoDismissSecs));
    // Through the grayed state first, so the final state always counts as a
    // change and the seconds input follows it.
    chkEnableAutoDismiss->setCheckState(Qt::PartiallyChecked);
    chkEnableAutoDismiss->setCheckState(setting().autoDismissEnabled ? Qt::Checked : Qt::Unchecked);
    // The user toggles between on and off only.
    chkEnableAutoDismiss->setTristate(false);
}

void dlgEnableAutoDismiss::chkEnableAutoDismiss_Click()
{
    const Qt::CheckState state = chkEnableAutoDismiss->checkState();
    if (state == Qt::PartiallyChecked)
        return;
    const bool on = state == Qt::Checked;
    txtAutoDismissSecs->setEnabled(on);
    ctlUpDown->setEnabled(on);
}

// The shown value as a whole number within the offered range.
int dlgEnableAutoDismiss::secsShown() const
{
    const std::optional<qint16> v = TypedNumber::toInteger(txtAutoDismissSecs->text());
    if (!v)
        return setting().autoDismissSecs;
    return std::clamp(int(*v), kMinSecs, kMaxSecs);
}

void dlgEnableAutoDismiss::stepSecs(int delta)
{
    txtAutoDismissSecs->setText(QString::number(std::clamp(secsShown() + delta, kMinSecs, kMaxSecs)));
    txtAutoDismissSecs->setCursorPosition(0);
}

bool dlgEnableAutoDismiss::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != txtAutoDismissSecs)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        switch (static_cast<QKeyEvent *>(event)->key()) {
        // Moving between controls and the dialog's own keys stay as they are.
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            break;
        case Qt::Key_Up:
            stepSecs(+1);
            return true;
        case Qt::Key_Down:
            stepSecs(-1);
            return true;
        default:
            // Typing is not taken: the value stays one the arrows made.
            txtAutoDismissSecs->setCursorPosition(0);
            return true;
        }
        break;
    case QEvent::InputMethod:
        // Nor is what an input method composes for the box.
        txtAutoDismissSecs->setCursorPosition(0);
        return true;
    case QEvent::MouseButtonRelease:
        // The window system's selection is pasted where the middle button
        // is released.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton)
            return true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void dlgEnableAutoDismiss::cmdOk_Click()
{
    if (chkEnableAutoDismiss->checkState() == Qt::Checked) {
        setting().autoDismissEnabled = true;
        setting().autoDismissSecs = secsShown();
    } else {
        setting().autoDismissEnabled = false;
    }
    accept();
}
