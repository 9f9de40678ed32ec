#pragma once

class QWidget;

namespace disableSysClose {

// Takes Close off a window: no title-bar close button, close requests from
// outside the program ignored, Esc does not close it. The window then closes
// only through its own buttons or menus.
void removeSystemMenuClose(QWidget *window);

// True once removeSystemMenuClose has been applied to the window.
bool isSystemCloseRemoved(const QWidget *window);

} // namespace disableSysClose
