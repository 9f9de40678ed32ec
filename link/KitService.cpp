#include "link/KitService.h"

#include "bus/StrConvert.h"
#include "link/CommandBlockWriter.h"
#include "link/zentraPrCmdForm.h"
#include "records/GenPurposeFormatRoutines.h"

#include <QHash>

#include <algorithm>

namespace {

// The completions of the services that exist, so a handler the link holds is
// recognised as a service's by its address alone: whatever else it points
// to may be gone.
QHash<const ZentPrCmdCompletion *, KitService *> &liveServices()
{
    static QHash<const ZentPrCmdCompletion *, KitService *> services;
    return services;
}

} // namespace

KitService::KitService(QObject *parent)
    : QObject(parent)
{
    liveServices().insert(&m_completion, this);
}

KitService::~KitService()
{
    // The request still out belongs to no one now: its outcome must reach
    // neither this object nor the lender, who never sent it.
    liveServices().remove(&m_completion);
    zentraPrCmdForm *link = zentraPrCmdForm::instance();
    if (link->cmdCompleteHandler == &m_completion)
        link->cmdCompleteHandler = nullptr;
}

void KitService::takeLink()
{
    zentraPrCmdForm *link = zentraPrCmdForm::instance();
    // A request this one replaces (of this service or another) lends
    // nothing: what it had borrowed goes back when this request ends.
    ZentPrCmdCompletion *holder = link->cmdCompleteHandler;
    const KitService *replaced = liveServices().value(holder);
    m_lender = replaced ? replaced->m_lender : holder;
    link->cmdCompleteHandler = &m_completion;
}

void KitService::giveLinkBack()
{
    zentraPrCmdForm *link = zentraPrCmdForm::instance();
    if (link->cmdCompleteHandler == &m_completion)
        link->cmdCompleteHandler = m_lender;
    m_lender = nullptr;
}

void KitService::sendCommand(int commandId, const BlockArguments &arguments, bool doGetSemaphore)
{
    takeLink();
    zentraPrCmdForm *link = zentraPrCmdForm::instance();
    CommandBlockWriter block(*link->protectedCmdAS(), commandId);
    if (arguments)
        arguments(block);
    if (!block.isFinished())
        block.finish();
    link->sendCmd(doGetSemaphore);
}

void KitService::sendAgain()
{
    takeLink();
    zentraPrCmdForm::instance()->sendCmd(false);
}

void KitService::linkFailed(int errorCode, int stateErrorIncurred)
{
    emit handleFailedToComplete(errorCode, stateErrorIncurred);
}

void KitService::Completion::handleCompletedOK()
{
    m_service.giveLinkBack();
    m_service.replyReceived();
}

void KitService::Completion::handleFailedToComplete(int errorCode, int stateErrorIncurred)
{
    m_service.giveLinkBack();
    m_service.linkFailed(errorCode, stateErrorIncurred);
}

const ModbusRegisterControl &KitService::fixedReply()
{
    return *zentraPrCmdForm::instance()->cmdReturnDataBufferAS();
}

const ModbusRegisterControl &KitService::variableReply()
{
    return *zentraPrCmdForm::instance()->cmdReturnVariableLenDataAS();
}

QString KitService::textReply()
{
    const ModbusRegisterControl &reply = variableReply();
    const int length = fixedReply().registerValue(0);
    const int textRegisters = length > 0 ? std::min((length + 1) / 2, reply.registerCount() - 1) : 0;
    return GenPurposeFormatRoutines::removeLineBreaks(
        StrConvert::registersToString(reply.registerValues(1, textRegisters)));
}

QVector<int> KitService::listReply()
{
    const ModbusRegisterControl &reply = variableReply();
    const int count = fixedReply().registerValue(0);
    const int read = count > 0 ? std::min(count, reply.registerCount() - 1) : 0;
    QVector<int> values;
    values.reserve(read);
    for (int i = 1; i <= read; ++i)
        values.append(reply.registerValue(i));
    return values;
}
