#pragma once

#include <QVector>

class SimKitDevice;

// The master's side of one kit command straight against the in-memory kit,
// as the link runs it: semaphore, write access, block, relock, result polls
// until done; then the reply registers.
namespace SimKitCommandRun {

using Words = QVector<quint16>;

struct Run
{
    int result = -1; // the kit's result code; -1 when the result pair failed
    int polls = 0;
    Words reply;
};

// The 43 registers of a breaker record that holds only unknown values, as a
// fresh record of the program writes them.
Words unknownBreaker();
// The block of a command that carries a breaker (300, 302, 305: header with
// data version 3, the breaker, then `tail`).
Words breakerBlock(int commandId, const Words &breaker, const Words &tail = {});

Words accessWord();
Words relock();
Run runCommand(SimKitDevice &kit, const Words &block, int replyCount = 0);

} // namespace SimKitCommandRun
