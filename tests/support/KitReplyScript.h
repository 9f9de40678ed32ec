#pragma once

#include "support/ScriptedRegisterBus.h"

#include <QHash>
#include <QVector>

// Makes a ScriptedRegisterBus answer like a kit for service tests: each
// command block written is recorded, the result pair says done at once with
// the scripted result code, and reads of the reply buffer serve the reply
// scripted for the command just written. Replies queue per command id; the
// last one of a queue repeats.
class KitReplyScript
{
public:
    explicit KitReplyScript(ScriptedRegisterBus &bus);

    void queueReply(int commandId, const QVector<quint16> &reply);
    void setReply(int commandId, const QVector<quint16> &reply);
    // Called instead of the queue when set: the reply to a command block.
    void setReplyFunction(std::function<QVector<quint16>(const QVector<quint16> &block)> function);
    // A link failure: the given transaction result for every transaction of
    // this step from the n-th command on (1-based).
    void failStep(int step, int result, int fromCommand = 1);

    // Every command block as it reached the kit.
    QVector<QVector<quint16>> blocks;
    QVector<int> commandIds() const;
    // Register counts of the reply-buffer reads, in order.
    QVector<int> replyReadCounts;

private:
    ScriptedRegisterBus::Answer answer(const RegisterTransaction &t);

    QHash<int, QVector<QVector<quint16>>> m_queues;
    std::function<QVector<quint16>(const QVector<quint16> &)> m_function;
    QVector<quint16> m_current;
    int m_failStep = -1;
    int m_failResult = 0;
    int m_failFrom = 1;
};
