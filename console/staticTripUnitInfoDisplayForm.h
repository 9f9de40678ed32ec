#pragma once

#include <QDialog>
#include <QList>

#include <array>

class QLabel;
class QListWidget;
class QPushButton;
class ZentPrCmdCompletion;
class testkitStringMgr;

// The modal viewer of the kit's strings database: one list per string set
// except the kit's error texts, either as the PC holds them or read from the
// kit again. While it reads it lends the command link to the strings service,
// and it hands the link's previous completion handler back on every way out.
class staticTripUnitInfoDisplayForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kListCount = 8;

    static staticTripUnitInfoDisplayForm *instance();

    // True: every set is read from the kit again; false: the sets held on the
    // PC are shown, read from the kit only when the database is incomplete.
    bool forceRefill = false;

    // Loads the viewer (its load starts the fill), shows it modally over
    // owner and returns once it has closed and unloaded.
    void showModal(QWidget *owner);

    // The list that shows a string set: sets 1 to 7 lists 0 to 6, set 9 list
    // 7; -1 for any other set (the kit's error texts have no list).
    static int stringSetToListIndex(int set);

    std::array<QListWidget *, kListCount> lstStringSet{};
    std::array<QLabel *, kListCount> lblStringSet{};
    QPushButton *cmdOK = nullptr;

private:
    staticTripUnitInfoDisplayForm();

    void Form_Load();
    void Form_Unload();
    void setStringSetCaptions();
    void fillAllStringLists();
    void startFill();
    void cmdOK_Click();

    void myTestkitStringMgr_newItemObtained(int stringSetType, const QString &theItem);
    void myTestkitStringMgr_populated();
    void myTestkitStringMgr_handleFailedToComplete(int errCode, int additionalErrorInfo);

    testkitStringMgr *myTestkitStringMgr = nullptr;
    ZentPrCmdCompletion *savedCmdCompleteHandler = nullptr;
    QList<QMetaObject::Connection> m_bindings;
};
