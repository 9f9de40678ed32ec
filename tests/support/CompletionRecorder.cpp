/*
 * Counts and stores how a request ended, then emits outcome(), which ends the wait in
 * waitForOutcome().
 */
#include "support/CompletionRecorder.h"

#include <QSignalSpy>

void CompletionRecorder::handleCompletedOK()
{
    ++completions;
    if (onCompleted)
        onCompleted();
    emit outcome();
}

void CompletionRecorder::handleFailedToComplete(int errorCode, int stateErrorIncurred)
{
    ++failures;
    lastErrorCode = errorCode;
    lastSecondArgument = stateErrorIncurred;
    emit outcome();
}

bool CompletionRecorder::waitForOutcome(int timeoutMs)
{
    // Sees only outcomes emitted from here on; an earlier one does not count.
    QSignalSpy spy(this, &CompletionRecorder::outcome);
    return spy.wait(timeoutMs);
}
