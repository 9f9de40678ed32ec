/*
 * Runs one kit operation behind a modal status dialog, or shows the About box. showModal resets
 * the texts and the result, connects to the two managers and enters the event loop, from which
 * startOperation launches the work selected by mode. The managers answer through signals; each
 * final handler first ends the busy state, then either records success or shows the failure and
 * offers OK. Form_Unload drops the connections, so the single reused instance listens only while
 * it is showing.
 */
#include "app/frmSplash.h"

#include "link/CommonRoutines.h"
#include "link/FailureCode.h"
#include "link/TestRecordMgr.h"
#include "link/testkitStringMgr.h"
#include "records/TkStoredTestFileData.h"
#include "platform/VersionInfo.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "windowing/AppMessageBox.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

QPixmap logoPicture()
{
    QPixmap picture(64, 64);
    // A new QPixmap has undefined contents, so it must be cleared before the shapes are painted.
    // The area outside the rounded square then shows the dialog's background.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1f, 0x4e, 0x79));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(4, 4, 56, 56, 8, 8);
    painter.setPen(QPen(QColor(0xff, 0xd5, 0x4f), 5));
    painter.drawPolyline(QPolygon({QPoint(36, 10), QPoint(22, 34), QPoint(40, 34), QPoint(26, 56)}));
    return picture;
}

} // namespace

// One object serves successive showings, so mode and OperatingTestFileIndex keep their last values
// until they are set again. The result of a showing stays readable until the next one starts.
frmSplash *frmSplash::instance()
{
    // Shown with the main window as owner, the dialog goes when that window
    // is unloaded; the next reference loads a new one.
    static QPointer<frmSplash> dialog;
    if (!dialog)
        dialog = new frmSplash;
    return dialog;
}

frmSplash::frmSplash()
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(frame);
    auto *grid = new QGridLayout(frame);

    QFont big = font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    QFont status = font();
    status.setPointSize(status.pointSize() + 4);
    status.setBold(true);
    QFont bold = font();
    bold.setBold(true);
    QFont small = font();
    // Two points smaller than the dialog font but never below 6: a 9-point font gives 7, a 7-point
    // font gives 6.
    small.setPointSize(std::max(6, small.pointSize() - 2));
    const QString paleYellow = QStringLiteral("background-color: #ffffc0;");

    lblBaseProductName = new QLabel(frame);
    lblBaseProductName->setFont(big);
    imgLogo = new QLabel(frame);
    imgLogo->setPixmap(logoPicture());
    lblVersion = new QLabel(frame);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblStatusMsg = new QLabel(frame);
    lblStatusMsg->setObjectName(QStringLiteral("lblStatusMsg"));
    lblStatusMsg->setFont(status);
    // Reserves two lines of text plus 8 pixels, so a message that wraps once still fits: a line
    // spacing of 20 gives a minimum of 48.
    lblStatusMsg->setMinimumHeight(QFontMetrics(status).lineSpacing() * 2 + 8);
    lblStatusMsg->setStyleSheet(paleYellow);
    lblStatusMsg->setAlignment(Qt::AlignCenter);
    lblStatusMsg->setWordWrap(true);
    progBarStatus = new QProgressBar(frame);
    progBarStatus->setObjectName(QStringLiteral("progBarStatus"));
    progBarStatus->setRange(0, 100);
    cmdOK = new QPushButton(frame);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setFont(bold);
    cmdOK->setStyleSheet(paleYellow);
    // Enter answers the dialog once OK is offered.
    cmdOK->setDefault(true);
    lblCompany = new QLabel(frame);
    lblCompany->setFont(small);
    lblCompany->setAlignment(Qt::AlignRight);
    lblCopyright = new QLabel(frame);
    lblCopyright->setFont(small);
    lblCopyright->setAlignment(Qt::AlignRight);

    grid->addWidget(lblBaseProductName, 0, 0, 1, 3);
    grid->addWidget(imgLogo, 1, 0, 2, 1);
    grid->addWidget(lblVersion, 1, 2);
    grid->addWidget(lblStatusMsg, 2, 1, 1, 2);
    grid->addWidget(progBarStatus, 3, 0, 1, 3);
    grid->addWidget(cmdOK, 4, 0);
    grid->addWidget(lblCopyright, 4, 1, 1, 2);
    grid->addWidget(lblCompany, 5, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    // The parts that appear while an operation runs keep their place when
    // hidden, so the fixed-size dialog never cuts them off.
    for (QWidget *w : {static_cast<QWidget *>(lblStatusMsg), static_cast<QWidget *>(progBarStatus),
                       static_cast<QWidget *>(cmdOK)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    setMinimumWidth(560);

    connect(cmdOK, &QPushButton::clicked, this, &frmSplash::closeDialog);
}

void frmSplash::showModal(QWidget *owner)
{
    // The one-argument setParent would clear the window flags and embed the dialog in its owner as
    // a plain child, so the flags are passed along.
    if (parentWidget() != owner)
        setParent(owner, windowFlags());
    Form_Load();
    exec();
    Form_Unload();
}

void frmSplash::Form_Load()
{
    lblCompany->setText(VersionInfo::companyName());
    lblBaseProductName->setText(VersionInfo::productName());
    lblVersion->setText(MessageTable::text(MsgId::kVersion) + QLatin1Char(' ') + VersionInfo::versionText());
    cmdOK->setText(MessageTable::text(MsgId::kOk));
    lblStatusMsg->setText(MessageTable::text(MsgId::kContactingVarnelPleaseWait));
    lblCopyright->setText(VersionInfo::legalCopyright());
    setWindowTitle(VersionInfo::productName());
    lblStatusMsg->hide();
    progBarStatus->hide();
    cmdOK->hide();
    adjustSize();
    // The size is fixed only after the texts are in place, because the hint depends on them. The
    // three controls just hidden still count towards it through their retained size.
    setFixedSize(sizeHint());

    // Cleared before anything starts, so a showing that fails, is closed early or is only the
    // About box reports false.
    m_lastOperationSuccessful = false;
    testkitStringMgr *strings = testkitStringMgr::instance();
    TestRecordMgr *records = TestRecordMgr::instance();
    // The connections are kept so that Form_Unload can remove exactly these. If they stayed, a
    // second showing would add another set and each signal would run its handler twice.
    m_bindings = {
        connect(strings, &testkitStringMgr::newItemObtained, this, &frmSplash::myTestkitStringMgr_newItemObtained),
        connect(strings, &testkitStringMgr::populated, this, &frmSplash::myTestkitStringMgr_populated),
        connect(strings, &testkitStringMgr::handleFailedToComplete, this, &frmSplash::myTestkitStringMgr_handleFailedToComplete),
        connect(records, &TestRecordMgr::testRecDirObtained, this, &frmSplash::myTestRecordMgr_testRecDirObtained),
        connect(records, &TestRecordMgr::dataForTestRecObtained, this, &frmSplash::myTestRecordMgr_dataForTestRecObtained),
        connect(records, &TestRecordMgr::deleteTestRecCompleted, this, &frmSplash::myTestRecordMgr_deleteTestRecCompleted),
        connect(records, &TestRecordMgr::errorAtTestkit, this, &frmSplash::myTestRecordMgr_errorAtTestkit),
        connect(records, &TestRecordMgr::handleFailedToComplete, this, &frmSplash::myTestRecordMgr_handleFailedToComplete),
        connect(records, &TestRecordMgr::wrongDataVersionFromTestkit, this, &frmSplash::myTestRecordMgr_wrongDataVersionFromTestkit),
    };

    // The operation starts once the dialog's own event loop runs, so that an
    // answer arriving at once still finds the dialog up to close.
    QTimer::singleShot(0, this, &frmSplash::startOperation);
}

void frmSplash::Form_Unload()
{
    for (const QMetaObject::Connection &c : std::as_const(m_bindings))
        disconnect(c);
    m_bindings.clear();
    // Covers a showing that ends while still marked busy; after a normal finish the handler has
    // already cleared the state and this does nothing.
    setBusy(false);
}

// Chooses the operation from mode. A value without a case, such as 2, starts nothing and leaves
// the dialog idle, so Esc can still close it.
void frmSplash::startOperation()
{
    switch (mode) {
    case ModeAbout:
        cmdOK->show();
        break;
    case ModeRefillAndWait:
    case ModeRefillAndClose:
        // The reused bar still holds the 100 of the last successful refill.
        progBarStatus->setValue(0);
        progBarStatus->show();
        lblStatusMsg->show();
        // Busy is set before the manager is called, here and in the cases below. Should an answer
        // arrive during the call, its handler clears the state; the reverse order would set it
        // again afterwards and block closing for good.
        setBusy(true);
        testkitStringMgr::instance()->startFillAlwaysRefill();
        break;
    case ModeReadDirectory:
        lblStatusMsg->show();
        setBusy(true);
        TestRecordMgr::instance()->getTestRecDir();
        break;
    case ModeFetchTestFile:
        lblStatusMsg->show();
        setBusy(true);
        TestRecordMgr::instance()->getTestRecData(OperatingTestFileIndex);
        break;
    case ModePurgeTestFile:
        lblStatusMsg->show();
        setBusy(true);
        TestRecordMgr::instance()->deleteSingleTestRec(OperatingTestFileIndex);
        break;
    default:
        break;
    }
}

void frmSplash::reject()
{
    // Only this route is blocked while busy. The OK button and the handlers close through accept,
    // which does not pass here.
    if (m_busyCursor)
        return;
    QDialog::reject();
}

// Qt stacks override cursors, so each push needs exactly one pop. The early return for an
// unchanged state ensures this: when a handler and then Form_Unload both pass false, the cursor is
// restored once.
void frmSplash::setBusy(bool busy)
{
    if (busy == m_busyCursor)
        return;
    m_busyCursor = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmSplash::succeed()
{
    m_lastOperationSuccessful = true;
}

// Blocks until the message is dismissed, then leaves the dialog open with OK on offer and the
// result still false. Handlers clear the busy state first, otherwise the message would appear
// under the wait cursor and Esc would not close the dialog afterwards.
void frmSplash::showFailure(const QString &text)
{
    AppMessageBox::inform(this, text);
    cmdOK->show();
}

void frmSplash::closeDialog()
{
    // The dialog can already have been closed by the time a handler gets here, for instance while
    // a message box was running its own event loop. A second close is then ignored.
    if (isVisible())
        accept();
}

// The bar moves as items arrive and stops at 89 for set 9; 100 is set only when populated arrives.
void frmSplash::myTestkitStringMgr_newItemObtained(int stringSetType, const QString &)
{
    // Sets 1 to 9 give 0, 11, 22, ..., 89; halves would go to the even value.
    progBarStatus->setValue(int(std::nearbyint((stringSetType - 1) * 100.0 / 9.0)));
}

void frmSplash::myTestkitStringMgr_populated()
{
    setBusy(false);
    succeed();
    progBarStatus->setValue(100);
    lblStatusMsg->setText(MessageTable::text(MsgId::kOperationComplete));
    // The two refill modes differ only here: one keeps the completion text up until the user
    // clicks OK, the other closes at once.
    if (mode == ModeRefillAndWait)
        cmdOK->show();
    else if (mode == ModeRefillAndClose)
        closeDialog();
}

void frmSplash::myTestkitStringMgr_handleFailedToComplete(int errCode, int additionalErrorInfo)
{
    setBusy(false);
    showFailure(CommonRoutines::buildErrorMessage(errCode, additionalErrorInfo));
}

void frmSplash::myTestRecordMgr_testRecDirObtained()
{
    setBusy(false);
    succeed();
    closeDialog();
}

// Both arguments are ignored, since the dialog reports only that the fetch succeeded and does not
// pass the data on.
void frmSplash::myTestRecordMgr_dataForTestRecObtained(int, TkStoredTestFileData *)
{
    setBusy(false);
    succeed();
    closeDialog();
}

void frmSplash::myTestRecordMgr_deleteTestRecCompleted(int resultCode)
{
    setBusy(false);
    // Zero means the purge was done. Any other code is looked up in string set 8 for its text, and
    // the early return keeps the result false and the dialog open.
    if (resultCode != 0) {
        // The kit refused the purge: say why instead of claiming it is gone.
        showFailure(MessageTable::text(MsgId::kFollowingErrorOccurredVarnel) + testkitStringMgr::instance()->getDbString(8, resultCode));
        return;
    }
    // Success is recorded before the message box blocks, so the result already holds while the
    // user reads it.
    succeed();
    AppMessageBox::inform(this, MessageTable::text(MsgId::kTestFilePurgedVarnel));
    closeDialog();
}

// Codes reported by the kit get their text from the string manager, whereas the failures handled
// next are worded by CommonRoutines.
void frmSplash::myTestRecordMgr_errorAtTestkit(int errorCode)
{
    setBusy(false);
    showFailure(MessageTable::text(MsgId::kFollowingErrorOccurredVarnel) + testkitStringMgr::instance()->getDbString(8, errorCode));
}

void frmSplash::myTestRecordMgr_handleFailedToComplete(int errCode, int additionalErrorInfo)
{
    setBusy(false);
    showFailure(CommonRoutines::buildErrorMessage(errCode, additionalErrorInfo));
}

void frmSplash::myTestRecordMgr_wrongDataVersionFromTestkit(int rcvdVersionNumber)
{
    setBusy(false);
    // The version received travels as the additional error information, so the message can be
    // built from it.
    showFailure(CommonRoutines::buildErrorMessage(FailureCode::kWrongTestRecordDataVersion, rcvdVersionNumber));
}
