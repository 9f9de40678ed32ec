/*
 * The log is attached before the operation starts, so an event raised inside start itself is
 * recorded too.
 */
#include "support/ServiceRun.h"

#include "support/EventLoopWait.h"
#include "support/SignalLog.h"

namespace ServiceRun {

QStringList events(QObject *service, const std::function<void()> &start, int timeoutMs)
{
    SignalLog log(service);
    start();
    if (!log.waitForCount(1, timeoutMs))
        return {QStringLiteral("no event")};
    EventLoopWait::passes();
    return log.events;
}

} // namespace ServiceRun
