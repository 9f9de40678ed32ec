#pragma once

#include "link/ZentPrCmdCompletion.h"

#include <functional>

// Lets a service be the link's completion handler while its own Qt signals
// carry the same names as the interface (handleFailedToComplete): the service
// owns one of these and hands it to zentraPrCmdForm::cmdCompleteHandler.
class LinkCompletion : public ZentPrCmdCompletion
{
public:
    LinkCompletion(std::function<void()> completedOK, std::function<void(int, int)> failed);

    void handleCompletedOK() override;
    void handleFailedToComplete(int errorCode, int stateErrorIncurred) override;

private:
    std::function<void()> m_completedOK;
    std::function<void(int, int)> m_failed;
};
