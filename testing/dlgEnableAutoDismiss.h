#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Lets the user decide whether the standard test messages close by
// themselves, and after how many seconds. The setting is kept for the run
// (off, 15 seconds at start); the window exists only while it is shown.
class dlgEnableAutoDismiss : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kMinSecs = 1;
    static constexpr int kMaxSecs = 30;
    static constexpr int kDefaultSecs = 15;

    // Reading the setting does not show the dialog.
    static bool isAutoDismissEnabled();
    static int getAutoDismissSecs();

    // Shows a new dialog modally over owner; returns when it has closed. OK
    // stores what it shows, Cancel nothing.
    static void showModal(QWidget *owner);

    QCheckBox *chkEnableAutoDismiss = nullptr;
    QLineEdit *txtAutoDismissSecs = nullptr;
    // The spinner beside the seconds box: its two arrows step the value as the
    // arrow keys do.
    QWidget *ctlUpDown = nullptr;
    QToolButton *ctlUpDownUp = nullptr;
    QToolButton *ctlUpDownDown = nullptr;
    QLabel *lblAutoDismissSecs = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit dlgEnableAutoDismiss(QWidget *owner);

    void Form_Load();
    void chkEnableAutoDismiss_Click();
    void stepSecs(int delta);
    int secsShown() const;
    void cmdOk_Click();
};
