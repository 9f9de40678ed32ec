// The Run Tests, Get TU Info and Trip Unit DB tabs of mainForm: the test
// window, the trip-unit scan and the kit's strings database, all of which
// need that database complete.

#include "console/mainForm.h"

#include "console/TripUnitInfoScan.h"
#include "console/mainFormInternal.h"
#include "console/staticTripUnitInfoDisplayForm.h"
#include "link/testkitStringMgr.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "testing/TestWindowStateMachine.h"
#include "testing/performTestForm.h"
#include "windowing/AppMessageBox.h"

#include <QLabel>
#include <QPushButton>

using namespace mainFormInternal;

// Both viewer buttons share one instance, so each sets forceRefill itself; otherwise the choice
// made by the other button could still apply.
void mainForm::cmdShowStaticTripUnitInfo_Click()
{
    staticTripUnitInfoDisplayForm *viewer = staticTripUnitInfoDisplayForm::instance();
    viewer->forceRefill = false;
    viewer->showModal(this);
}

void mainForm::cmdGetStaticTripUnitInfo_Click()
{
    if (!AppMessageBox::confirm(this, MessageTable::text(MsgId::kOperationTakeSeveralMinutesComplete)))
        return;
    staticTripUnitInfoDisplayForm *viewer = staticTripUnitInfoDisplayForm::instance();
    viewer->forceRefill = true;
    viewer->showModal(this);
}

// Gate for the test and trip unit buttons. When it returns false it has already told the user to
// refresh the strings first, so callers just return.
bool mainForm::stringsDatabaseReady()
{
    if (testkitStringMgr::instance()->isFull())
        return true;
    showCommandText(MessageTable::text(MsgId::kFirstRefreshTestKitStrings));
    return false;
}

// The mode is set before the window is shown, because the instance is shared and may still hold
// the mode of an earlier test.
void mainForm::showTestWindow(int testMode)
{
    performTestForm *testWindow = performTestForm::instance();
    testWindow->setTestMode(testMode);
    testWindow->showModal(nullptr);
}

void mainForm::cmdManualTest_Click()
{
    if (stringsDatabaseReady())
        showTestWindow(TestWindowStateMachine::ModeManual);
}

void mainForm::cmdAutoTest_Click()
{
    if (stringsDatabaseReady())
        showTestWindow(TestWindowStateMachine::ModeAutomatic);
}

// The check mark of "Allow Continuous-Run Tests" stays as it was.
void mainForm::cmdGetTripBand_Click()
{
    if (!stringsDatabaseReady())
        return;
    showTestWindow(TestWindowStateMachine::ModeTripBand);
    performTestForm::instance()->setAllowContinuousRunTests(true);
}

// Hides the results of an earlier scan before starting a new one, so that old text is not taken
// for the new answer. The labels reappear in myTripUnitInfoScan_tripUnitInfoObtained.
void mainForm::cmdGetTuInfo_Click()
{
    if (!stringsDatabaseReady())
        return;
    setTag(cmdGetTuInfo, QString::number(kFocusAfterCommandTag));
    lblDynBrSysParms->hide();
    lblDynPrParms->hide();
    myTripUnitInfoScan->start();
}

// Each text is set before its label is shown, since both labels were hidden when the scan began.
void mainForm::myTripUnitInfoScan_tripUnitInfoObtained(const QString &breakerSystem, const QString &protectionSettings)
{
    lblDynBrSysParms->setText(breakerSystem);
    lblDynBrSysParms->show();
    lblDynPrParms->setText(protectionSettings);
    lblDynPrParms->show();
}
