#include "testing/performTestForm.h"

#include "app/AppMessageBox.h"
#include "app/disableSysClose.h"
#include "console/mainForm.h"
#include "platform/VersionInfo.h"
#include "testing/TestWindowStateMachine.h"
#include "testing/dlgAutoDismissOkMsgBox.h"
#include "testing/dlgEnableAutoDismiss.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr double kWidthOfConsole = 0.9;

int px(int twips)
{
    return twips / kTwipsPerPixel;
}

QFrame *panel(QWidget *parent, const QString &name, int widthTwips, int heightTwips)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::Box);
    frame->resize(px(widthTwips), px(heightTwips));
    frame->hide();
    return frame;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

performTestForm *performTestForm::instance()
{
    static QPointer<performTestForm> window;
    if (!window)
        window = new performTestForm;
    return window;
}

performTestForm::performTestForm()
{
    setObjectName(QStringLiteral("performTestForm"));
    setWindowTitle(QStringLiteral("Performing Test..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
    m_machine = new TestWindowStateMachine(*this, this);

    lblPleaseWait = new QLabel(QStringLiteral("Please Wait... (Getting Test and Trip Curve Data)"), this);
    lblPleaseWait->setObjectName(QStringLiteral("lblPleaseWait"));
    QFont big = lblPleaseWait->font();
    big.setPointSize(24);
    big.setBold(true);
    lblPleaseWait->setFont(big);
    lblPleaseWait->setWordWrap(true);
    lblPleaseWait->setAlignment(Qt::AlignCenter);
    lblPleaseWait->hide();

    frameManualTripTestSettings = panel(this, QStringLiteral("frameManualTripTestSettings"), 6000, 3600);
    auto *manualTitle = new QLabel(QStringLiteral("Secondary Test Injection Settings: "), frameManualTripTestSettings);
    cmdCfgManualTripTestOK = button(frameManualTripTestSettings, QStringLiteral("cmdCfgManualTripTestOK"), QStringLiteral("OK"));
    cmdCfgManualTripTestCancel = button(frameManualTripTestSettings, QStringLiteral("cmdCfgManualTripTestCancel"),
                                        QStringLiteral("Cancel"));
    auto *manualSettings = new QVBoxLayout(frameManualTripTestSettings);
    manualSettings->addWidget(manualTitle);
    manualSettings->addStretch();
    auto *manualSettingsButtons = new QHBoxLayout;
    manualSettingsButtons->addWidget(cmdCfgManualTripTestOK);
    manualSettingsButtons->addWidget(cmdCfgManualTripTestCancel);
    manualSettings->addLayout(manualSettingsButtons);

    frameGoManualTripTest = panel(this, QStringLiteral("frameGoManualTripTest"), 8000, 4800);
    lblManualTripTestSetup = new QLabel(frameGoManualTripTest);
    lblManualTripTestSetup->setObjectName(QStringLiteral("lblManualTripTestSetup"));
    cmdGoManualtripTest = button(frameGoManualTripTest, QStringLiteral("cmdGoManualtripTest"), QStringLiteral("Start Test"));
    cmdCancelManualTripTest = button(frameGoManualTripTest, QStringLiteral("cmdCancelManualTripTest"), QStringLiteral("Cancel"));
    cmdDummyManual = button(frameGoManualTripTest, QStringLiteral("cmdDummyManual"), QStringLiteral("dummy"));
    cmdDummyManual->setEnabled(false);
    auto *goManual = new QVBoxLayout(frameGoManualTripTest);
    goManual->addWidget(lblManualTripTestSetup, 1);
    auto *goManualButtons = new QHBoxLayout;
    goManualButtons->addWidget(cmdGoManualtripTest);
    goManualButtons->addWidget(cmdCancelManualTripTest);
    goManual->addLayout(goManualButtons);

    frameUserSelect = panel(this, QStringLiteral("frameUserSelect"), 6000, 4800);
    lblUserSelectTitle = new QLabel(frameUserSelect);
    lblUserSelectTitle->setObjectName(QStringLiteral("lblUserSelectTitle"));
    lblUserSelectTitle->setGeometry(px(120), px(120), px(5760), px(360));
    lstUserSelect = new QListWidget(frameUserSelect);
    lstUserSelect->setObjectName(QStringLiteral("lstUserSelect"));
    lstUserSelect->setGeometry(px(120), px(600), px(5760), px(3360));
    cmdUserSelectOK = button(frameUserSelect, QStringLiteral("cmdUserSelectOK"), QStringLiteral("OK"));
    cmdUserSelectOK->setGeometry(px(1200), px(4200), px(1440), px(420));
    cmdUserSelectCancel = button(frameUserSelect, QStringLiteral("cmdUserSelectCancel"), QStringLiteral("Cancel"));
    cmdUserSelectCancel->setGeometry(px(3360), px(4200), px(1440), px(420));

    frameGoAutoTest = panel(this, QStringLiteral("frameGoAutoTest"), 9000, 5400);
    lblAutoTestSetup = new QLabel(frameGoAutoTest);
    lblAutoTestSetup->setObjectName(QStringLiteral("lblAutoTestSetup"));
    lvAutoTestResults = new QTreeWidget(frameGoAutoTest);
    lvAutoTestResults->setObjectName(QStringLiteral("lvAutoTestResults"));
    cmdAutoTestButton = button(frameGoAutoTest, QStringLiteral("cmdAutoTestButton"), QStringLiteral("Start Auto Tests"));
    cmdCancelAutoTest = button(frameGoAutoTest, QStringLiteral("cmdCancelAutoTest"), QStringLiteral("Cancel"));
    cmdDummyAuto = button(frameGoAutoTest, QStringLiteral("cmdDummyAuto"), QStringLiteral("dummy"));
    cmdDummyAuto->setEnabled(false);
    auto *goAuto = new QVBoxLayout(frameGoAutoTest);
    goAuto->addWidget(lblAutoTestSetup);
    goAuto->addWidget(lvAutoTestResults, 1);
    auto *goAutoButtons = new QHBoxLayout;
    goAutoButtons->addWidget(cmdAutoTestButton);
    goAutoButtons->addWidget(cmdCancelAutoTest);
    goAuto->addLayout(goAutoButtons);

    frameGetTripBandData = panel(this, QStringLiteral("frameGetTripBandData"), 4800, 2400);
    optFaultStyle[0] = new QRadioButton(QStringLiteral("Overload"), frameGetTripBandData);
    optFaultStyle[1] = new QRadioButton(QStringLiteral("Ground Fault"), frameGetTripBandData);
    optFaultStyle[0]->setChecked(true);
    cmdDoGetTripBandData = button(frameGetTripBandData, QStringLiteral("cmdDoGetTripBandData"), QStringLiteral("OK"));
    cmdCancelGetTripBandData = button(frameGetTripBandData, QStringLiteral("cmdCancelGetTripBandData"), QStringLiteral("Cancel"));
    auto *tripBand = new QVBoxLayout(frameGetTripBandData);
    tripBand->addWidget(optFaultStyle[0]);
    tripBand->addWidget(optFaultStyle[1]);
    auto *tripBandButtons = new QHBoxLayout;
    tripBandButtons->addWidget(cmdDoGetTripBandData);
    tripBandButtons->addWidget(cmdCancelGetTripBandData);
    tripBand->addLayout(tripBandButtons);
    connect(cmdDoGetTripBandData, &QPushButton::clicked, m_machine, &TestWindowStateMachine::cmdDoGetTripBandData_Click);
    connect(cmdCancelGetTripBandData, &QPushButton::clicked, m_machine,
            &TestWindowStateMachine::cmdCancelGetTripBandData_Click);
}

bool performTestForm::doQuickBreakerScan() const { return m_machine->doQuickBreakerScan(); }
void performTestForm::setDoQuickBreakerScan(bool on) { m_machine->setDoQuickBreakerScan(on); }
bool performTestForm::allowContinuousRunTests() const { return m_machine->allowContinuousRunTests(); }
void performTestForm::setAllowContinuousRunTests(bool on) { m_machine->setAllowContinuousRunTests(on); }
int performTestForm::testMode() const { return m_machine->testMode(); }
void performTestForm::setTestMode(int mode) { m_machine->setTestMode(mode); }
void performTestForm::setTestedBreakerInfo(TkStoredTestFileData *theData) { m_machine->setTestedBreakerInfo(theData); }
breaker *performTestForm::testedBreaker() const { return m_machine->testedBreaker(); }
QString performTestForm::manualTestSettingsAsString() const { return m_machine->manualTestSettingsAsString(); }

void performTestForm::showModal(QWidget *owner)
{
    ++m_timesShown;
    if (m_loaded)
        return;
    // The window keeps no owner: one instance serves every caller for the
    // whole run, and an owner's unloading must not take it along.
    Form_Load();
    if (owner)
        move(owner->frameGeometry().center() - rect().center());
    // The load may already have ended the run (a failure at the first step).
    if (m_loaded)
        exec();
}

void performTestForm::Form_Load()
{
    m_loaded = true;
    disableSysClose::removeSystemMenuClose(this);
    userSelectListLeft = lstUserSelect->x();
    userSelectListWidth = lstUserSelect->width();
    // Reading the console's size loads it hidden; its load sets this
    // window's options.
    mainForm *console = mainForm::instance();
    // The console's outer size; this window has the same frame without a menu bar.
    const int height = console->outerHeight();
    const int width = int(kWidthOfConsole * console->outerWidth());
    resize(width - 2 * mainForm::kBorderPx, height - mainForm::kTitleBarPx - 2 * mainForm::kBorderPx);
    lblPleaseWait->setGeometry(0, 0, this->width(), this->height());
    const int offScreen = 2 * (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size().width() : 1920);
    cmdDummyManual->move(offScreen, cmdDummyManual->y());
    cmdDummyAuto->move(offScreen, cmdDummyAuto->y());
    for (QFrame *frame : panels())
        frame->hide();
    lblPleaseWait->hide();
    m_machine->load();
}

void performTestForm::Form_Unload()
{
    m_machine->unload();
    unsetCursor();
}

void performTestForm::unloadWindow()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    Form_Unload();
    if (isVisible())
        done(QDialog::Rejected);
}

void performTestForm::showMessage(const QString &text)
{
    AppMessageBox::inform(isVisible() ? this : nullptr, text);
}

void performTestForm::displayAutoDismissingMessageBox(const QString &textMsg, const QString &titleStr)
{
    dlgAutoDismissOkMsgBox box(isVisible() ? this : nullptr);
    box.setWindowCaptionText(titleStr.isEmpty() ? VersionInfo::applicationTitle() : titleStr);
    box.setMessageText(textMsg);
    if (dlgEnableAutoDismiss::isAutoDismissEnabled())
        box.setAutoDismiss(int(qint16(dlgEnableAutoDismiss::getAutoDismissSecs() * 1000)));
    box.showModal();
}

void performTestForm::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void performTestForm::showPleaseWait()
{
    lblPleaseWait->show();
}

void performTestForm::showManualSettingsPanel()
{
    showCenteredFrame(frameManualTripTestSettings);
}

bool performTestForm::isOverloadSelected() const
{
    return optFaultStyle[0]->isChecked();
}

std::array<QFrame *, 5> performTestForm::panels() const
{
    return {frameManualTripTestSettings, frameGoManualTripTest, frameUserSelect, frameGoAutoTest, frameGetTripBandData};
}

bool performTestForm::isTestPanel(const QFrame *frame) const
{
    return frame == frameGoManualTripTest || frame == frameGoAutoTest;
}

void performTestForm::showCenteredFrame(QFrame *frame)
{
    lblPleaseWait->hide();
    for (QFrame *f : panels())
        f->hide();
    frame->move((width() - frame->width()) / 2, (height() - frame->height()) / 2);
    frame->show();
}

// Focus goes where a key press cannot cancel the test by accident: to the
// off-screen dummy while continuous runs are allowed, else to Cancel. Once
// Cancel has been pressed only the hourglass is left.
void performTestForm::lockTestPanel(QPushButton *start, QPushButton *dummy, QPushButton *cancel)
{
    start->setEnabled(false);
    dummy->setEnabled(false);
    cancel->setEnabled(false);
    if (m_machine->cancelRequested()) {
        setCursor(Qt::WaitCursor);
        return;
    }
    cancel->setEnabled(true);
    cancel->setFocus();
    if (m_machine->allowContinuousRunTests()) {
        dummy->setEnabled(true);
        dummy->setFocus();
    }
}

void performTestForm::lockControlsDuringTest()
{
    for (QFrame *f : panels())
        if (!isTestPanel(f))
            f->setEnabled(false);
    if (!frameGoManualTripTest->isHidden())
        lockTestPanel(cmdGoManualtripTest, cmdDummyManual, cmdCancelManualTripTest);
    else if (!frameGoAutoTest->isHidden())
        lockTestPanel(cmdAutoTestButton, cmdDummyAuto, cmdCancelAutoTest);
    else
        setCursor(Qt::WaitCursor);
}

void performTestForm::unlockControlsAfterTest()
{
    for (QFrame *f : panels())
        if (!isTestPanel(f))
            f->setEnabled(true);
    if (!frameGoAutoTest->isHidden()) {
        cmdAutoTestButton->setEnabled(true);
        cmdAutoTestButton->setFocus();
        cmdDummyAuto->setEnabled(false);
    }
    unsetCursor();
}
