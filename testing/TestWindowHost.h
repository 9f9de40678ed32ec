#pragma once

#include <QString>
#include <QStringList>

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

    // A self-dismissing box; an empty title stands for the application title.
    virtual void displayAutoDismissingMessageBox(const QString &text, const QString &title) = 0;

    // The manual settings panel: what the user typed and picked.
    struct ManualSettingsInput
    {
        QString start, increment, end;
        bool stepMode = false;
        int faultType = 0x8000;
    };
    virtual void fillManualSettings(float start, float increment, float end, int faultType, bool stepMode) = 0;
    virtual ManualSettingsInput manualSettingsInput() const = 0;
    virtual void showManualStartPanel(const QString &setup) = 0;
    virtual void setManualSetupText(const QString &setup) = 0;

    // A pick list; spanPanel for the range lists. The window keeps listId
    // and hands it back with the position picked.
    virtual void showUserSelectList(int listId, const QString &title, const QStringList &entries, int selected,
                                    bool spanPanel) = 0;

    // The automatic panel and its step options.
    struct AutoStepInput
    {
        QString start, increment, end;
        bool stepMode = false;
        bool groundFault = false;
    };
    virtual void showAutoPanel(const QString &setup, float start, float increment, float end, bool groundFaultOffered,
                               bool groundFaultSelected, bool stepMode) = 0;
    virtual AutoStepInput autoStepInput() const = 0;
    // Step mode: the step inputs are disabled; without it their frame hides.
    virtual void freezeAutoStepSettings(bool stepMode) = 0;
    // Seven columns; the window keeps at most ten rows, dropping the first.
    virtual void addResultRow(const QStringList &columns) = 0;
    // Fills columns 4 to 6 of the last row.
    virtual void completeLastResultRow(const QString &tdActual, const QString &result, const QString &last) = 0;
    virtual void clearResults() = 0;
    // Cancel goes, the start button becomes OK.
    virtual void showAutoTestsFinished() = 0;
};
