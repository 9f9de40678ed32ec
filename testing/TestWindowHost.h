#pragma once

#include <QString>

// What the test window's state machine asks of the window that shows it. The
// machine decides; the window only shows. Every call returns when its work
// is done (a message box once it has been answered).
class TestWindowHost
{
public:
    virtual ~TestWindowHost() = default;

    // A modal box with the application title and only an OK button.
    virtual void showMessage(const QString &text) = 0;
    // Closes the window; its unload step calls the machine's unload.
    virtual void unloadWindow() = 0;
    virtual void setCaption(const QString &caption) = 0;
    virtual void showPleaseWait() = 0;
    virtual void showManualSettingsPanel() = 0;
    // Around every request the user should not interrupt.
    virtual void lockControlsDuringTest() = 0;
    virtual void unlockControlsAfterTest() = 0;
    // The trip-band panel's fault style: Overload (else Ground Fault).
    virtual bool isOverloadSelected() const = 0;
};
