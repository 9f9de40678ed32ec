/*
 * Passes the link's two completion callbacks on to the functions given at construction; an empty
 * one throws std::bad_function_call when its callback arrives.
 */
#include "link/LinkCompletion.h"

LinkCompletion::LinkCompletion(std::function<void()> completedOK, std::function<void(int, int)> failed)
    : m_completedOK(std::move(completedOK)), m_failed(std::move(failed))
{
}

void LinkCompletion::handleCompletedOK()
{
    m_completedOK();
}

void LinkCompletion::handleFailedToComplete(int errorCode, int stateErrorIncurred)
{
    m_failed(errorCode, stateErrorIncurred);
}
