#pragma once

#include <QString>

class QWidget;

// The program's message boxes: modal, with the application title.
namespace AppMessageBox {

// Only an OK button.
void inform(QWidget *owner, const QString &text);
// OK and Cancel with the warning icon; true only for OK.
bool confirm(QWidget *owner, const QString &text);
// OK and Cancel without icon; true only for OK.
bool confirmWithoutIcon(QWidget *owner, const QString &text);

} // namespace AppMessageBox
