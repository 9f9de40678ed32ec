#pragma once

#include "records/PcStoredTestFileData.h"
#include "records/TkStoredTestFileData.h"
#include "windowing/AnsiPlainTextEdit.h"
#include "windowing/CommonFileDialog.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <array>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPrinter;

// Document window for one test file: a fixed form of labels laid out in
// twips, the user's comments, and the commands of its own menu bar (which
// the main window shows while this window is the active child). Loaded
// hidden; a slot is free while its Tag is empty.
class TripTestDataView : public QWidget
{
    Q_OBJECT

public:
    explicit TripTestDataView(QWidget *parent = nullptr);

    // Empty: the slot is free. "1": a PC test file is shown. Otherwise the
    // kit directory index (0 to 99, decimal) of the kit test file shown.
    QString Tag;

    // Fill the window with its own copy of the test file; neither sets the
    // caption or Tag nor shows the window.
    void displayTestFileFromPc(const PcStoredTestFileData &thePcStoredData);
    void displayTestFileFromTestkit(const TkStoredTestFileData &theData);

    // Writes "TabFile.txt" in the program's folder from theData, then runs the
    // test window in trip-band mode and returns when it has closed. The
    // window itself is neither shown nor changed.
    void createTabDelimitedReport(TkStoredTestFileData &theData);

    // The report's 44 lines (key, tab, value), without line ends.
    static QStringList tabDelimitedReportLines(const TkStoredTestFileData &theData);

    // An image of the window on one page of printer, at the window's size
    // (1440 twips to the inch). False when the printer could not be used or
    // the print system did not take the job.
    bool printForm(QPrinter &printer);

    // The menus of the window's menu bar, in order.
    QList<QMenu *> menus() const { return m_menus; }
    // Runs the first-activation step (the main window calls it when this
    // window becomes its active child).
    void Form_Activate();

    // The test file shown: its comments as read, or as the user last left
    // them in the box.
    const PcStoredTestFileData &testFile() const { return myTestFile; }
    bool isFromPc() const { return m_isFromPc; }
    QString currentFileName() const { return m_currentFileName; }

    std::array<QLabel *, 3> lblTitle{};
    std::array<QLabel *, 6> lblBreakerParms{};
    std::array<QLabel *, 6> lblBreakerParmsVal{};
    std::array<QLabel *, 6> lblTripUnitParms{};
    std::array<QLabel *, 6> lblTripUnitParmsVal{};
    std::array<QLabel *, 10> lblProtectionParms{};
    std::array<QLabel *, 10> lblProtectionParmVal{};
    QLabel *lblInjectionCurrentColumn = nullptr;
    QLabel *lblTdMinColumn = nullptr;
    QLabel *lblTdMaxColumn = nullptr;
    QLabel *lblTripTimeColumn = nullptr;
    QLabel *lblStatusColumn = nullptr;
    std::array<QLabel *, 4> lblTestType{};
    std::array<QLabel *, 4> lblInjectionCurrentData{};
    std::array<QLabel *, 4> lblTdMinData{};
    std::array<QLabel *, 4> lblTdMaxData{};
    std::array<QLabel *, 4> lblTripTimeData{};
    std::array<QLabel *, 4> lblStatusData{};
    QLabel *lblAnnotate = nullptr;
    AnsiPlainTextEdit *txtAnnotate = nullptr;
    // The double rules under the three section titles.
    QFrame *Line1 = nullptr, *Line2 = nullptr, *Line3 = nullptr, *Line4 = nullptr, *Line5 = nullptr, *Line6 = nullptr;
    CommonFileDialog CommonDialog1;

    QAction *menuEntrySelectComPort = nullptr;
    QAction *menuEntryOpenTestkitConnection = nullptr;
    QAction *menuEntryOpenFiles = nullptr;
    QAction *menuEntryRefreshTestkitStrings = nullptr;
    QAction *menuEntrySave = nullptr;
    QAction *menuEntrySaveAs = nullptr;
    QAction *menuEntryPrint = nullptr;
    QAction *menuEntryPurgeSingleFromTestKit = nullptr;
    QAction *menuEntryExit = nullptr;
    QAction *menuEntryCascade = nullptr;
    QAction *menuEntryTileHorizontally = nullptr;
    QAction *menuEntryTileVertically = nullptr;
    QAction *menuEntryArrangeIcons = nullptr;
    QAction *menuEntryAbout = nullptr;

protected:
    bool event(QEvent *e) override;

private:
    void Form_Load();
    void buildControls();
    void buildMenus();
    void setColumnCaptions();
    void showTestFileData(const TkStoredTestFileData &data);
    void collapseProtectionSection();
    void fillWindowMenu();

    void txtAnnotate_Change();
    void menuEntrySave_Click();
    void menuEntrySaveAs_Click();
    // Writes the test file to path; on failure says so and returns false.
    bool saveTo(const QString &path);
    void menuEntryPrint_Click();
    void menuEntryPurgeSingleFromTestKit_Click();
    void menuEntryExit_Click();
    void arrange(int how);

    QLabel *addLabel(int left, int top, int width, int height, const QFont &font, bool shown);
    QFrame *addLine(int y);

    PcStoredTestFileData myTestFile;
    bool m_isFromPc = false;
    QString m_currentFileName;
    bool m_activated = false;
    // Set while the window itself fills the comments box.
    bool m_fillingComments = false;
    QList<QMenu *> m_menus;
    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_windowListEntries;
};
