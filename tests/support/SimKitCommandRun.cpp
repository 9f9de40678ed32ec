/*
 * Plays one command by calling the kit's handle directly, with no bus or event loop in between.
 * The other functions build the register words that a test or runCommand sends.
 */
#include "support/SimKitCommandRun.h"

#include "simkit/SimKitDevice.h"

#include "bus/StrConvert.h"
#include "link/ZentraProtocol.h"

namespace SimKitCommandRun {

using namespace ZentraProtocol;
using Outcome = SimKitDevice::Outcome;

Words unknownBreaker()
{
    // The position of a word is its meaning: the zeros at 30 and 34 keep the value pairs at 31 and
    // 35, and a word added or dropped shifts all that follow.
    return Words{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,         // 0-3 byte pairs
                 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, // 4-8 serial number
                 0xBF80, 0x0000, 0xBF80, 0x0000,         // 9-12 hw, fw version
                 0xBF80, 0x0000, 0xBF80, 0x0000,         // 13-16 In, Io
                 0xFFFF, 0x00FF,                         // 17 Ir range index, 18 Idmtl
                 0xBF80, 0x0000, 0xBF80, 0x0000, 0xBF80, 0x0000, 0xBF80, 0x0000, 0xBF80, 0x0000, // 19-28
                 0xFFFF, 0x0000, 0xBF80, 0x0000,         // 29 Ii range index, 31-32 Ii
                 0xFFFF, 0x0000, 0xBF80, 0x0000,         // 33 Ig range index, 35-36 Ig
                 0xBF80, 0x0000,                         // 37-38 tg
                 0x0000, 0x0000, 0x0000, 0x0000};        // 39-42 masks
}

Words breakerBlock(int commandId, const Words &breaker, const Words &tail)
{
    // With a breaker of 43 words and no tail, the second word is 3 + 43 = 46.
    return Words{quint16(commandId), quint16(3 + breaker.size() + tail.size()), 0x0001, 0x0003} + breaker + tail;
}

Words accessWord()
{
    // Cut to the register count that runCommand announces for this write.
    return StrConvert::stringToRegisters(writeAccessWord()).mid(0, kWriteAccessRegisterCount);
}

Words relock()
{
    return StrConvert::stringToRegisters(relockWord()).mid(0, kRelockRegisterCount);
}

Run runCommand(SimKitDevice &kit, const Words &block, int replyCount)
{
    Run run;
    // The outcomes of these four steps are not looked at; the caller learns of the command's fate
    // from the result pair.
    kit.handle(3, kSemaphoreRegister, 1);
    kit.handle(16, kWriteAccessRegister, kWriteAccessRegisterCount, accessWord());
    kit.handle(16, kCommandBlockRegister, int(block.size()), block);
    kit.handle(16, kWriteAccessRegister, kRelockRegisterCount, relock());
    for (;;) {
        const Outcome pair = kit.handle(3, kResultPairRegister, 2);
        ++run.polls;
        // A first word of 0 means poll again. Pairs of 0, 0 and then 1, 12 give polls 2 and result
        // 12.
        if (pair.kind != Outcome::Answered || pair.values.value(0) != 0) {
            run.result = pair.kind == Outcome::Answered ? pair.values.value(1) : -1;
            break;
        }
    }
    if (replyCount > 0)
        run.reply = kit.handle(3, kReplyBufferRegister, replyCount).values;
    return run;
}

} // namespace SimKitCommandRun
