#pragma once

#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QVariantList>

class QEventLoop;

// Every signal a service raises, as text in the order raised: the signal's
// name and its arguments, "errorAtTestkit(12)" ("tripBandDataAcquired" for
// one without arguments). Numbers and texts are written
// as they are (a Boolean as 1 or 0); pointer arguments are left out of the
// text and kept in arguments. Records from its construction until it is
// destroyed; the signals of QObject itself are not recorded.
class SignalLog : public QObject
{
public:
    explicit SignalLog(const QObject *sender, QObject *parent = nullptr);

    QStringList events;
    // The arguments of each event, in the same order.
    QList<QVariantList> arguments;

    void clear();
    // Runs the event loop until `count` events are recorded in all; false on
    // time-out.
    bool waitForCount(qsizetype count, int timeoutMs = 5000);

    int qt_metacall(QMetaObject::Call call, int methodId, void **args) override;

private:
    void record(int signal, void **args);

    QList<QMetaMethod> m_signals;
    QEventLoop *m_waitingLoop = nullptr;
    qsizetype m_waitingFor = 0;
};
