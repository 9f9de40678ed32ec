#include "testing/performTestForm.h"

#include "records/TkStoredTestFileData.h"

performTestForm *performTestForm::instance()
{
    static performTestForm *form = new performTestForm;
    return form;
}

void performTestForm::setTestedBreakerInfo(TkStoredTestFileData *theData)
{
    m_testedBreaker = theData ? &theData->theBreaker() : nullptr;
}

void performTestForm::showModal(QWidget *)
{
    ++m_timesShown;
}
