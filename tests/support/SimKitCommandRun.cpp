#include "support/SimKitCommandRun.h"

#include "simkit/SimKitDevice.h"

#include "link/bus/StrConvert.h"
#include "link/ZentraProtocol.h"

namespace SimKitCommandRun {

using namespace ZentraProtocol;
using Outcome = SimKitDevice::Outcome;

Words accessWord()
{
    return StrConvert::stringToRegisters(writeAccessWord()).mid(0, kWriteAccessRegisterCount);
}

Words relock()
{
    return StrConvert::stringToRegisters(relockWord()).mid(0, kRelockRegisterCount);
}

Run runCommand(SimKitDevice &kit, const Words &block, int replyCount)
{
    Run run;
    kit.handle(3, kSemaphoreRegister, 1);
    kit.handle(16, kWriteAccessRegister, kWriteAccessRegisterCount, accessWord());
    kit.handle(16, kCommandBlockRegister, int(block.size()), block);
    kit.handle(16, kWriteAccessRegister, kRelockRegisterCount, relock());
    for (;;) {
        const Outcome pair = kit.handle(3, kResultPairRegister, 2);
        ++run.polls;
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
