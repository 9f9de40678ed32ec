#pragma once

#include <functional>

class QProcess;

// Waiting for things outside the process (an X server, a child process's
// files) that send no signal: the condition is checked on a timer while the
// event loop keeps running, so the test's own objects stay responsive.
namespace EventLoopWait {

// True as soon as condition() holds; false once timeoutMs has passed. The
// condition may itself run a nested event loop (a helper process).
bool until(const std::function<bool()> &condition, int timeoutMs, int intervalMs = 50);

// For "nothing follows" over the in-memory kit or a scripted bus with the
// link's delays cut to zero: runs this many event-loop passes without
// waiting, enough for several more link steps to run if any were due.
void passes(int count = 20);

// True once the process has ended (or failed to start); false when it is
// still running after timeoutMs.
bool processEnd(QProcess &process, int timeoutMs);

} // namespace EventLoopWait
