#pragma once

#include "testing/TestWindowHost.h"

#include <QDialog>
#include <QSize>

#include <array>
#include <functional>

class QCheckBox;
class QFrame;
class QLineEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QBoxLayout;
class TestWindowStateMachine;
class TkStoredTestFileData;
class breaker;

// The modal window in which the kit tests the breaker: 0 manual trip test,
// 1 automatic trip tests, 2 trip-band acquisition. One instance serves every
// caller and keeps its settings between showings. Its logic lives in
// TestWindowStateMachine; the window shows panels, locks its controls while a
// request runs and closes when the machine says so.
class performTestForm : public QDialog, public TestWindowHost
{
    Q_OBJECT

public:
    static performTestForm *instance();

    // The window takes its size from the console's outer size. The console,
    // a floor above, hands in how to get it before any load: asking loads
    // the console hidden, and the console's load sets this window's options.
    static void setConsoleOuterSize(std::function<QSize()> source);

    bool doQuickBreakerScan() const;
    void setDoQuickBreakerScan(bool on);
    bool allowContinuousRunTests() const;
    void setAllowContinuousRunTests(bool on);
    int testMode() const;
    void setTestMode(int mode);

    // Keeps a reference to the file's breaker (not a copy).
    void setTestedBreakerInfo(TkStoredTestFileData *theData);
    breaker *testedBreaker() const;

    // Loads the window (its load starts the mode), shows it modally unless
    // the load already ended the run, and returns once it has closed.
    void showModal(QWidget *owner);
    int timesShown() const { return m_timesShown; }
    bool isLoaded() const { return m_loaded; }

    TestWindowStateMachine *machine() const { return m_machine; }

    QString manualTestSettingsAsString() const;

    // A new self-dismissing box for each message: the given title or the
    // application title, closing by itself after the run's setting when
    // that is on. Returns once the box has closed.
    void displayAutoDismissingMessageBox(const QString &textMsg, const QString &titleStr = QString()) override;

    // TestWindowHost
    void showMessage(const QString &text) override;
    void unloadWindow() override;
    void setCaption(const QString &caption) override;
    void showPleaseWait() override;
    void showManualSettingsPanel() override;
    void lockControlsDuringTest() override;
    void unlockControlsAfterTest() override;
    bool isOverloadSelected() const override;
    void fillManualSettings(float start, float increment, float end, int faultType, bool stepMode) override;
    ManualSettingsInput manualSettingsInput() const override;
    void showManualStartPanel(const QString &setup) override;
    void setManualSetupText(const QString &setup) override;
    void showUserSelectList(int listId, const QString &title, const QStringList &entries, int selected,
                            bool spanPanel) override;
    void showAutoPanel(const QString &setup, float start, float increment, float end, bool groundFaultOffered,
                       bool groundFaultSelected, bool stepMode) override;
    AutoStepInput autoStepInput() const override;
    void freezeAutoStepSettings(bool stepMode) override;
    void addResultRow(const QStringList &columns) override;
    void completeLastResultRow(const QString &tdActual, const QString &result, const QString &last) override;
    void clearResults() override;
    void showAutoTestsFinished() override;

    static constexpr int kMaxResultRows = 10;

    // Hides the label and every panel, then shows this panel centred.
    void showCenteredFrame(QFrame *frame);

    QLabel *lblPleaseWait = nullptr;
    QFrame *frameManualTripTestSettings = nullptr;
    QFrame *frameGoManualTripTest = nullptr;
    QFrame *frameUserSelect = nullptr;
    QFrame *frameGoAutoTest = nullptr;
    QFrame *frameGetTripBandData = nullptr;

    std::array<QLineEdit *, 3> txtManualTripTestSetting{};
    std::array<QLabel *, 3> lblManualTripTestSetting{};
    QCheckBox *chkDoStepModeManual = nullptr;
    QRadioButton *optLongTimeFault = nullptr;
    QRadioButton *optShortTimeFault = nullptr;
    QRadioButton *optInstFault = nullptr;
    QRadioButton *optGroundFault = nullptr;
    QPushButton *cmdCfgManualTripTestOK = nullptr;
    QPushButton *cmdCfgManualTripTestCancel = nullptr;
    QLabel *lblManualTripTestSetup = nullptr;
    QPushButton *cmdGoManualtripTest = nullptr;
    QPushButton *cmdCancelManualTripTest = nullptr;
    QPushButton *cmdDummyManual = nullptr;
    QLabel *lblUserSelectTitle = nullptr;
    QListWidget *lstUserSelect = nullptr;
    QPushButton *cmdUserSelectOK = nullptr;
    QPushButton *cmdUserSelectCancel = nullptr;
    QLabel *lblAutoTestSetup = nullptr;
    QFrame *frameGoAutoStepTest = nullptr;
    QCheckBox *chkDoStepModeAuto = nullptr;
    std::array<QRadioButton *, 2> optFaultStyleAutoStepTest{};
    std::array<QLineEdit *, 3> txtAutoStepSetting{};
    std::array<QLabel *, 3> lblAutoStepSetting{};
    QTreeWidget *lvAutoTestResults = nullptr;
    QPushButton *cmdAutoTestButton = nullptr;
    QPushButton *cmdCancelAutoTest = nullptr;
    QPushButton *cmdDummyAuto = nullptr;
    QPushButton *cmdDoGetTripBandData = nullptr;
    QPushButton *cmdCancelGetTripBandData = nullptr;
    std::array<QRadioButton *, 2> optFaultStyle{};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    performTestForm();

    void Form_Load();
    void Form_Unload();
    std::array<QFrame *, 5> panels() const;
    bool isTestPanel(const QFrame *frame) const;
    void lockTestPanel(QPushButton *start, QPushButton *dummy, QPushButton *cancel);
    void buildManualSettings();
    void buildAutoStepOptions(QBoxLayout *into);
    void sizeResultColumns();
    void enableManualStepSettings();
    void enableAutoStepSettings();
    void lstUserSelect_pick();

    TestWindowStateMachine *m_machine = nullptr;
    bool m_loaded = false;
    int m_timesShown = 0;
    int userSelectListLeft = 0;
    int userSelectListWidth = 0;
};
