/*
 * Each transaction is recorded first, then answered by the responder or the default. A zero timer
 * delivers the answer, so a completion runs only after execute has returned.
 */
#include "support/ScriptedRegisterBus.h"

#include "link/ZentraProtocol.h"

#include <QTimer>

ScriptedRegisterBus::ScriptedRegisterBus(QObject *parent)
    : QObject(parent)
{
    RegisterBus::setCurrent(this);
}

ScriptedRegisterBus::~ScriptedRegisterBus()
{
    if (RegisterBus::current() == this)
        RegisterBus::setCurrent(nullptr);
}

int ScriptedRegisterBus::stepOf(const RegisterTransaction &t)
{
    using namespace ZentraProtocol;
    switch (t.startRegister) {
    case kSemaphoreRegister: return 0;
    // Write access and relock go to the same register, so only the count tells step 1 from step 3.
    case kWriteAccessRegister: return t.count == kWriteAccessRegisterCount ? 1 : 3;
    case kCommandBlockRegister: return 2;
    case kResultPairRegister: return 4;
    case kReplyBufferRegister: return 5;
    default: return -1;
    }
}

int ScriptedRegisterBus::countOf(int step) const
{
    return int(std::count_if(transactions.begin(), transactions.end(),
                             [step](const RegisterTransaction &t) { return stepOf(t) == step; }));
}

void ScriptedRegisterBus::execute(const RegisterTransaction &transaction, Completion done)
{
    transactions.append(transaction);
    Answer answer;
    if (m_responder) {
        answer = m_responder(transaction);
    } else if (stepOf(transaction) == 4) {
        // The first word says the command is done, the second is its result code.
        answer.values = {1, 0};
    }
    if (transaction.functionCode == 3 && answer.result == 0 && answer.values.size() < transaction.count)
        answer.values.resize(transaction.count);
    // The bus is the timer's context, so answers still pending when it is destroyed are dropped.
    QTimer::singleShot(0, this, [done = std::move(done), answer] { done(answer.result, answer.values); });
}
