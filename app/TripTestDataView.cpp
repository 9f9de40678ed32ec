#include "app/TripTestDataView.h"

TripTestDataView::TripTestDataView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_DontShowOnScreen, false);
    hide();
}
