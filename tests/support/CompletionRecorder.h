#pragma once

#include "link/ZentPrCmdCompletion.h"

#include <QObject>

#include <functional>

// Stands in for a sender of kit commands: records how each request ended and
// can run a follow-up from inside the handler, as a service would.
class CompletionRecorder : public QObject, public ZentPrCmdCompletion
{
    Q_OBJECT

public:
    void handleCompletedOK() override;
    void handleFailedToComplete(int errorCode, int stateErrorIncurred) override;

    // Waits (event loop, no sleeping) until the next outcome; false on time-out.
    bool waitForOutcome(int timeoutMs = 5000);

    int completions = 0;
    int failures = 0;
    int lastErrorCode = 0;
    int lastSecondArgument = 0;
    // Called from inside handleCompletedOK, before the outcome is signalled.
    std::function<void()> onCompleted;

signals:
    void outcome();
};
