#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

// Whether a window shows every text and control it holds, measured the way
// the window system draws them: each visible label, button, check box,
// radio button, group title, tab and list heading against the room its
// control gives the text (word-wrapped labels by their height at their
// width), every visible control against its parent and the window's client
// area. Only what is visible at the moment of the call counts.
namespace ReadableLayout {

// One line per fault: "<window> [<state>] <control>: needs WxH px, has WxH".
// Controls named in movedAwayOnPurpose may lie outside their parent.
QStringList problems(QWidget *window, const QString &state, const QSet<QString> &movedAwayOnPurpose = {});

// The window's picture as <folder>/<name>.png; the path, empty on failure.
QString savePicture(QWidget *window, const QString &folder, const QString &name);

} // namespace ReadableLayout
