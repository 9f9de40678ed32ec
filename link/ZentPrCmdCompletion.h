#pragma once

// What a sender of kit commands implements to hear how its request ended.
class ZentPrCmdCompletion
{
public:
    virtual ~ZentPrCmdCompletion() = default;

    // The reply is in zentraPrCmdForm's cmdReturnDataBufferAS (fixed reply) or
    // cmdReturnVariableLenDataAS (fixed and variable reply), index 0 = 47730.
    virtual void handleCompletedOK() = 0;

    // errorCode: the transaction result, FailureCode::kIllegalCommand, or
    // FailureCode::kKitResult + the kit's result code. stateErrorIncurred:
    // the link step (0-6) or the command id.
    virtual void handleFailedToComplete(int errorCode, int stateErrorIncurred) = 0;
};
