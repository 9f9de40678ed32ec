#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class TkStoredTestFileData;

// The modal status dialog: runs exactly one kit operation per showing and
// reports how it went in lastOperationSuccessful. In mode 0 it is the About box.
class frmSplash : public QDialog
{
    Q_OBJECT

public:
    enum Mode {
        ModeAbout = 0,
        ModeRefillAndWait = 1,
        ModeReadDirectory = 3,
        ModeFetchTestFile = 4,
        ModeRefillAndClose = 5,
        ModePurgeTestFile = 6
    };

    static frmSplash *instance();

    int mode = ModeAbout;
    int OperatingTestFileIndex = 0;
    bool lastOperationSuccessful() const { return m_lastOperationSuccessful; }

    // Loads the dialog (its load step starts the operation of `mode`), shows
    // it modally over owner and returns when it has closed.
    void showModal(QWidget *owner);

    QLabel *lblBaseProductName = nullptr;
    QLabel *imgLogo = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblStatusMsg = nullptr;
    QProgressBar *progBarStatus = nullptr;
    QPushButton *cmdOK = nullptr;
    QLabel *lblCompany = nullptr;
    QLabel *lblCopyright = nullptr;

protected:
    // Esc and a close request from the title bar do nothing while the
    // operation runs: its outcome is still to come, and the caller's road
    // must not go on without it. Once it has ended they close the dialog as
    // OK does.
    void reject() override;

private:
    frmSplash();

    void Form_Load();
    void Form_Unload();
    void startOperation();
    void setBusy(bool busy);
    void succeed();
    void showFailure(const QString &text);
    void closeDialog();

    void myTestkitStringMgr_newItemObtained(int stringSetType, const QString &theItem);
    void myTestkitStringMgr_populated();
    void myTestkitStringMgr_handleFailedToComplete(int errCode, int additionalErrorInfo);
    void myTestRecordMgr_testRecDirObtained();
    void myTestRecordMgr_dataForTestRecObtained(int testRecIndex, TkStoredTestFileData *tfData);
    void myTestRecordMgr_deleteTestRecCompleted(int resultCode);
    void myTestRecordMgr_errorAtTestkit(int errorCode);
    void myTestRecordMgr_handleFailedToComplete(int errCode, int additionalErrorInfo);
    void myTestRecordMgr_wrongDataVersionFromTestkit(int rcvdVersionNumber);

    bool m_lastOperationSuccessful = false;
    bool m_busyCursor = false;
    QList<QMetaObject::Connection> m_bindings;
};
