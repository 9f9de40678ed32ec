/*
 * Reads or writes the kit's switch word, with m_pendingOp deciding which signal the reply raises.
 * A write reply carries no value on to the receiver.
 */
#include "link/TestkitSwitches.h"

#include "link/CommandBlockWriter.h"
#include "link/KitCommandTable.h"

#include <stdexcept>

TestkitSwitches::TestkitSwitches(QObject *parent)
    : KitService(parent)
{
}

void TestkitSwitches::readSwitches()
{
    m_pendingOp = OpRead;
    sendCommand(KitCommand::kReadSwitches);
}

void TestkitSwitches::writeSwitches(int theSpecifiedSwitchSettings)
{
    // A word with the top bit set has to be passed as a negative number: -32768 is accepted, 32768
    // throws. The check precedes the assignments, so a refused word changes no state.
    if (qint16(theSpecifiedSwitchSettings) != theSpecifiedSwitchSettings) // one register carries it
        throw std::overflow_error("TestkitSwitches: switch word outside 16 bits");
    m_theSpecifiedSwitchSettings = theSpecifiedSwitchSettings;
    m_pendingOp = OpWrite;
    sendCommand(KitCommand::kWriteSwitches,
                [this](CommandBlockWriter &block) { block.put(m_theSpecifiedSwitchSettings); });
}

void TestkitSwitches::replyReceived()
{
    if (m_pendingOp == OpRead)
        emit readFinished(fixedReply().registerValue(0));
    else
        emit writeFinished();
}
