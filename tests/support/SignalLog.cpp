/*
 * Turns a sender's signals into text without knowing their signatures. The constructor connects
 * each one to a method index that has no declared method behind it; Qt calls qt_metacall with that
 * index, which passes the raw arguments to record. While waitForCount runs its own event loop,
 * record ends that loop once the awaited total is reached.
 */
#include "support/SignalLog.h"

#include <QEventLoop>
#include <QTimer>

SignalLog::SignalLog(const QObject *sender, QObject *parent)
    : QObject(parent)
{
    // Each signal is connected to a method index of its own past QObject's
    // methods; qt_metacall below tells them apart by that index.
    const QMetaObject *meta = sender->metaObject();
    const int memberOffset = QObject::staticMetaObject.methodCount();
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        // The index uses the list size before the append, so it matches the signal's place in
        // m_signals.
        QMetaObject::connect(sender, i, this, memberOffset + int(m_signals.size()), Qt::DirectConnection, nullptr);
        m_signals.append(method);
    }
}

void SignalLog::clear()
{
    events.clear();
    arguments.clear();
}

bool SignalLog::waitForCount(qsizetype count, int timeoutMs)
{
    // The count includes events recorded before the call, back to the last clear.
    if (events.size() >= count)
        return true;
    QEventLoop loop;
    m_waitingLoop = &loop;
    m_waitingFor = count;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    m_waitingLoop = nullptr;
    return events.size() >= count;
}

int SignalLog::qt_metacall(QMetaObject::Call call, int methodId, void **args)
{
    // QObject takes its own methods off the index: if it had 5, index 7 would arrive here as 2,
    // the third recorded signal.
    methodId = QObject::qt_metacall(call, methodId, args);
    if (methodId < 0)
        return methodId;
    if (call == QMetaObject::InvokeMetaMethod) {
        if (methodId < m_signals.size())
            record(methodId, args);
        methodId -= int(m_signals.size());
    }
    return methodId;
}

void SignalLog::record(int signal, void **args)
{
    const QMetaMethod &method = m_signals.at(signal);
    QStringList texts;
    QVariantList values;
    for (int i = 0; i < method.parameterCount(); ++i) {
        const QMetaType type = method.parameterMetaType(i);
        // args[0] is the place of the return value, so parameter i is at i + 1.
        const QVariant value(type, args[i + 1]);
        values.append(value);
        if (type.flags() & QMetaType::IsPointer)
            continue;
        if (type.id() == QMetaType::Bool)
            texts.append(value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        else
            texts.append(value.toString());
    }
    QString text = QString::fromLatin1(method.name());
    // A signal with only pointer arguments therefore reads as its name with empty parentheses.
    if (method.parameterCount() > 0)
        text += QLatin1Char('(') + texts.join(QLatin1Char(',')) + QLatin1Char(')');
    events.append(text);
    arguments.append(values);
    if (m_waitingLoop && events.size() >= m_waitingFor)
        m_waitingLoop->quit();
}
