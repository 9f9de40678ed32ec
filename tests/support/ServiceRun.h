#pragma once

#include <QStringList>

#include <functional>

class QObject;

namespace ServiceRun {

// Starts one operation of a service and waits for the first event it
// raises, then runs enough event-loop passes for a second one to show.
// Every event raised, as SignalLog writes them; "no event" on time-out.
QStringList events(QObject *service, const std::function<void()> &start, int timeoutMs = 5000);

} // namespace ServiceRun
