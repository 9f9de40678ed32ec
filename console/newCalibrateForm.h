#pragma once

#include <QDialog>
#include <QVector>

#include <array>

class CurrentSrc;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class VoltageSrc;
class calibrationMgr;
class testkitToggleOptions;

// The step-by-step calibration of the kit's DC current source or AC voltage
// source: power-source accuracy off, each calibration level applied in turn
// and the level measured by the user's own instrument typed in, source and
// accuracy back as they were, then the table of applied and measured levels
// sent to the kit. The outcome goes to the console's Calibrate tab. It drives
// the kit through service instances of its own, made for each showing.
class newCalibrateForm : public QDialog
{
    Q_OBJECT

public:
    enum Mode { CurrentMode = 1, VoltageMode = 2 };
    static constexpr int kRowCount = 12;
    // Every voltage-source command of a calibration uses this phase angle.
    static constexpr float kPhaseAngle = 90.0f;

    static newCalibrateForm *instance();

    // 1 current source, 2 voltage source; set before showing.
    void setCalibrationMode(int mode) { calibrationMode = mode; }

    // Loads the dialog, shows it modally centred on owner and returns once
    // it has unloaded.
    void showModal(QWidget *owner);

    // Kept for the run.
    QVector<float> appliedCurrentLevels;
    QVector<float> appliedVoltageLevels;
    QVector<float> measuredCurrentLevels;
    QVector<float> measuredVoltageLevels;
    float calFrequency = 60.0f;

    QLabel *lblAppliedTitle = nullptr;
    QLabel *lblMeasuredTitle = nullptr;
    std::array<QLabel *, kRowCount> lblApplied{};
    std::array<QLabel *, kRowCount> lblMeasured{};
    QGroupBox *frmMeasuredLevel = nullptr;
    QLineEdit *txtMeasuredLevel = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdDoCalibration = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLabel *lblVoltageCalFreq = nullptr;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    newCalibrateForm();

    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdDoCalibration_Click();

    void advanceCalibration();
    void promptForMeasuredLevel();
    void disableCalibrationInput();
    void highlightCurrentStep();
    void abortCalibration();

    void source_enabled(int errorCode, int errorMessageId);
    void services_handleFailedToComplete(int errCode, int additionalErrorInfo);
    void myTestkitToggleOptions_powerSrcAccuracyEnabled();
    // One OK box, the outcome on the console's Calibrate tab, then unload.
    void calibrationResult(int messageId, bool wasCalSuccessful);

    int pointCount() const;
    float appliedLevel(int step) const;

    int calibrationMode = CurrentMode;
    int currentStep = 0;
    bool levelNext = true;
    bool cancelRequested = false;
    bool accuracyOffDone = false;
    bool sourceOffDone = false;
    bool accuracyOnDone = false;
    bool firstActivation = false;

    CurrentSrc *myISrc = nullptr;
    VoltageSrc *myVSrc = nullptr;
    testkitToggleOptions *myTestkitToggleOptions = nullptr;
    calibrationMgr *myCalibrationMgr = nullptr;
};
