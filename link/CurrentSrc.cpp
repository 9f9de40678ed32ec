/*
 * Sends one kit command per call and records in m_pendingOp which one, because the shared reply
 * handler has nothing else to choose the signal by. A further call before the reply overwrites
 * that record and the stored arguments.
 */
#include "link/CurrentSrc.h"

#include "link/CommandBlockWriter.h"
#include "link/KitCommandTable.h"
#include "records/RegisterFields.h"

CurrentSrc::CurrentSrc(QObject *parent)
    : KitService(parent)
{
}

void CurrentSrc::enable(float specifiedILevel)
{
    m_specifiedILevel = specifiedILevel;
    // Set before sending, so the reply cannot be taken for that of the previous operation.
    m_pendingOp = OpEnable;
    sendCommand(KitCommand::kCurrentSourceOn,
                [this](CommandBlockWriter &block) { block.putSingle(m_specifiedILevel); });
}

void CurrentSrc::disable()
{
    m_pendingOp = OpDisable;
    sendCommand(KitCommand::kCurrentSourceOff);
}

void CurrentSrc::pulse(float specifiedILevel, float onTimeSecs, float offTimeSecs, float durationSecs)
{
    m_specifiedILevel = specifiedILevel;
    m_onTimeSecs = onTimeSecs;
    m_offTimeSecs = offTimeSecs;
    m_durationSecs = durationSecs;
    m_pendingOp = OpPulse;
    // The order of the four floats is the block's layout. At two registers each they follow the
    // three head registers, making 11 in all and a length field of 10.
    sendCommand(KitCommand::kPulseTrain, [this](CommandBlockWriter &block) {
        block.putSingle(m_specifiedILevel);
        block.putSingle(m_onTimeSecs);
        block.putSingle(m_offTimeSecs);
        block.putSingle(m_durationSecs);
    });
}

void CurrentSrc::replyReceived()
{
    switch (m_pendingOp) {
    case OpEnable:
        // The level measured counts also when the status word is not 0.
        emit enabled(fixedReply().registerValue(0), RegisterFields::readSingle(fixedReply(), 1));
        break;
    case OpDisable:
        emit disabled();
        break;
    case OpPulse:
        emit pulseCommandApplied(fixedReply().registerValue(0));
        break;
    }
}
