#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks the frequency the voltage source is calibrated at. It can only be
// left with a valid value; the last accepted one is kept for the run and
// proposed again at the next showing.
class dlgAcVoltageFreq : public QDialog
{
    Q_OBJECT

public:
    static constexpr float kLowestFreq = 1.0f;
    static constexpr float kHighestFreq = 100.0f;

    static dlgAcVoltageFreq *instance();

    // Loads the dialog, shows it modally centred on owner and returns once a
    // valid frequency was accepted.
    void showModal(QWidget *owner);

    // Hz; 60 until another value is accepted.
    float currCalFreq = 60.0f;

    QLineEdit *txtAcVoltageCalFreq = nullptr;
    QPushButton *OKButton = nullptr;

private:
    dlgAcVoltageFreq();

    void Form_Load();
    void OKButton_Click();
    void showFrequencyError();
};
