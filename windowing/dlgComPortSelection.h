#pragma once

#include <QDialog>

#include <array>

class QGroupBox;
class QPushButton;
class QRadioButton;

// Chooses the COM port through which the program talks to the kit. OK puts
// the port on every register control then loaded and on every one created
// later; Cancel changes nothing.
class dlgComPortSelection : public QDialog
{
    Q_OBJECT

public:
    // Shows a new dialog modally over owner and returns when it has closed.
    static void showModal(QWidget *owner);

    // 0 for COM 1, 1 for COM 2: the choice of the last OK, kept for the run.
    static int selectedPortIndex();

    QGroupBox *Frame1 = nullptr;
    std::array<QRadioButton *, 2> optComPort{};
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    explicit dlgComPortSelection(QWidget *owner);

    void Form_Load();
    void setCaptions();
    void OKButton_Click();
};
