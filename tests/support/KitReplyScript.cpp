/*
 * Hooks itself into the bus as its responder, so each transaction ends up in answer(), which sorts
 * it by step number. Step 2 records the command block and picks its reply, step 4 reports
 * completion, and step 5 serves the reply picked at the last step 2, so a command must be written
 * before its reply is read.
 */
#include "support/KitReplyScript.h"

KitReplyScript::KitReplyScript(ScriptedRegisterBus &bus)
{
    // The lambda keeps this object's pointer, so the script must outlive the bus's use of it.
    bus.setResponder([this](const RegisterTransaction &t) { return answer(t); });
}

void KitReplyScript::queueReply(int commandId, const QVector<quint16> &reply)
{
    m_queues[commandId].append(reply);
}

void KitReplyScript::setReply(int commandId, const QVector<quint16> &reply)
{
    m_queues[commandId] = {reply};
}

void KitReplyScript::setReplyFunction(std::function<QVector<quint16>(const QVector<quint16> &)> function)
{
    m_function = std::move(function);
}

void KitReplyScript::failStep(int step, int result, int fromCommand)
{
    m_failStep = step;
    m_failResult = result;
    m_failFrom = fromCommand;
}

QVector<int> KitReplyScript::commandIds() const
{
    QVector<int> ids;
    for (const QVector<quint16> &block : blocks)
        ids.append(block.value(0));
    return ids;
}

ScriptedRegisterBus::Answer KitReplyScript::answer(const RegisterTransaction &t)
{
    ScriptedRegisterBus::Answer a;
    const int step = ScriptedRegisterBus::stepOf(t);
    // A block written in step 2 is not in blocks yet, so it is counted ahead: with fromCommand 2,
    // the second write sees 1 + 1 = 2 and fails. A failed write is not recorded.
    const int commandsSoFar = int(blocks.size()) + (step == 2 ? 1 : 0);
    if (step == m_failStep && commandsSoFar >= m_failFrom) {
        a.result = m_failResult;
        return a;
    }
    switch (step) {
    case 2: {
        blocks.append(t.values);
        const int id = t.values.value(0);
        if (m_function) {
            m_current = m_function(t.values);
        } else {
            QVector<QVector<quint16>> &queue = m_queues[id];
            m_current = queue.isEmpty() ? QVector<quint16>{} : queue.first();
            if (queue.size() > 1)
                queue.removeFirst();
        }
        break;
    }
    case 4:
        a.values = {1, 0};
        break;
    case 5:
        replyReadCounts.append(t.count);
        a.values = m_current.mid(0, t.count);
        break;
    default:
        break;
    }
    return a;
}
