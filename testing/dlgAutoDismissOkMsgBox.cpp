/*
 * Builds a fixed-size box with a label, one button and a single-shot timer, and runs it modally.
 * showModal has Form_Load copy the stored texts and interval into the widgets, then blocks in
 * exec. The button and the timer both lead to dismiss, so either way out gives the same accepted
 * result.
 */
#include "testing/dlgAutoDismissOkMsgBox.h"

#include "platform/VersionInfo.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
// Window layout in pixels (15 twips each).
constexpr QSize kClientSize(402, 100);
constexpr QRect kMessageRect(16, 16, 353, 49);
// The label ends at y = 16 + 49 = 65; the button spans 72 to 97, clear of it and within the height
// of 100.
constexpr QRect kOkButtonRect(152, 72, 81, 25);
} // namespace

dlgAutoDismissOkMsgBox::dlgAutoDismissOkMsgBox(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_okButtonText(MessageTable::text(MsgId::kOk))
    , m_windowCaptionText(VersionInfo::applicationTitle())
{
    setObjectName(QStringLiteral("dlgAutoDismissOkMsgBox"));
    setModal(true);
    setFixedSize(kClientSize);

    cmdOkButton = new QPushButton(this);
    cmdOkButton->setObjectName(QStringLiteral("cmdOkButton"));
    cmdOkButton->setGeometry(kOkButtonRect);
    cmdOkButton->setDefault(true);
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setGeometry(kMessageRect);
    lblMsg->setWordWrap(true);
    lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tmrAutoDismiss = new QTimer(this);
    tmrAutoDismiss->setObjectName(QStringLiteral("tmrAutoDismiss"));
    tmrAutoDismiss->setSingleShot(true);
    // A coarse timer may be off by 5 percent, half a second in a 10-second wait.
    tmrAutoDismiss->setTimerType(Qt::PreciseTimer);

    connect(cmdOkButton, &QPushButton::clicked, this, &dlgAutoDismissOkMsgBox::dismiss);
    connect(tmrAutoDismiss, &QTimer::timeout, this, &dlgAutoDismissOkMsgBox::dismiss);
    // Close from the title bar or Esc ends the box as well; its timer must not
    // outlive the showing.
    connect(this, &QDialog::finished, tmrAutoDismiss, &QTimer::stop);
}

void dlgAutoDismissOkMsgBox::showModal()
{
    Form_Load();
    exec();
}

void dlgAutoDismissOkMsgBox::Form_Load()
{
    setWindowTitle(m_windowCaptionText);
    lblMsg->setText(m_messageText);
    cmdOkButton->setText(m_okButtonText);
    tmrAutoDismiss->stop();
    // Zero must not reach the timer: it would fire as soon as exec runs the event loop and close
    // the box unread.
    if (m_timerInterval > 0) {
        tmrAutoDismiss->setInterval(m_timerInterval);
        tmrAutoDismiss->start();
    }
    cmdOkButton->setFocus();
}

void dlgAutoDismissOkMsgBox::dismiss()
{
    tmrAutoDismiss->stop();
    accept();
}
