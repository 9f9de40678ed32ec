#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTimer;

// A message box with one OK button that can close itself after a set time.
// A new box serves each message; the setters only store their values, which
// the box takes over when it is shown.
class dlgAutoDismissOkMsgBox : public QDialog
{
    Q_OBJECT

public:
    explicit dlgAutoDismissOkMsgBox(QWidget *owner = nullptr);

    // Milliseconds after showing until the box closes by itself; 0 or less
    // waits for OK.
    void setAutoDismiss(int timerInterval) { m_timerInterval = timerInterval; }
    void setOkButtonText(const QString &okButtonText) { m_okButtonText = okButtonText; }
    void setWindowCaptionText(const QString &windowCaptionText) { m_windowCaptionText = windowCaptionText; }
    void setMessageText(const QString &messageText) { m_messageText = messageText; }

    // Shows the box modally; returns once it has closed (OK, its timer, or
    // Close from the title bar).
    void showModal();

    QLabel *lblMsg = nullptr;
    QPushButton *cmdOkButton = nullptr;
    QTimer *tmrAutoDismiss = nullptr;

private:
    void Form_Load();
    void dismiss();

    int m_timerInterval = 0;
    QString m_okButtonText;
    QString m_windowCaptionText;
    QString m_messageText;
};
