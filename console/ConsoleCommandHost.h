#pragma once

#include <QString>

// What a console command needs of the window that runs it: the busy
// convention around the request and one OK box for each text the outcome
// leaves to show. Kept apart from the window so the command code stays free
// of widgets and can be driven by a plain object in a test.
class ConsoleCommandHost
{
public:
    virtual void disableControlsForCommand() = 0;
    virtual void commandFinished() = 0;
    // One modal OK box without icon, with the application title.
    virtual void showCommandText(const QString &text) = 0;

protected:
    ~ConsoleCommandHost() = default;
};
