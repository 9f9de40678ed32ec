#pragma once
// A record that reaches into the widgets: the floor check must refuse it.
#include <QMessageBox>
