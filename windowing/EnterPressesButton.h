#pragma once

#include <QObject>

class QWidget;

// Return and Enter press the push button that has the focus, as Space does,
// in the windows it is installed on. Qt presses a button on Enter only when
// it is a dialog's auto-default button, and an auto-default button also
// becomes the default of a dialog that names none, which Enter in a text
// box would then press: the program's windows keep their buttons plain and
// take Enter on them here.
class EnterPressesButton : public QObject
{
public:
    // Every push button the window holds at that moment takes Enter.
    static void install(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
