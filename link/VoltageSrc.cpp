/*
 * Switches the kit's voltage source on or off and reads its present level. Each call stores its
 * arguments and the pending operation, then sends; replyReceived uses that operation to choose the
 * signal and the place of the level in the reply.
 */
#include "link/VoltageSrc.h"

#include "link/CommandBlockWriter.h"
#include "link/KitCommandTable.h"
#include "records/RegisterFields.h"

VoltageSrc::VoltageSrc(QObject *parent)
    : KitService(parent)
{
}

void VoltageSrc::enable(float specifiedVLevel, float specifiedVFreq, float specifiedVPhaseAngle)
{
    m_specifiedVLevel = specifiedVLevel;
    m_specifiedVFreq = specifiedVFreq;
    m_specifiedVPhaseAngle = specifiedVPhaseAngle;
    m_pendingOp = OpEnable;
    // The kit gets level, frequency and phase angle in this order, two registers each.
    sendCommand(KitCommand::kVoltageSourceOn, [this](CommandBlockWriter &block) {
        block.putSingle(m_specifiedVLevel);
        block.putSingle(m_specifiedVFreq);
        block.putSingle(m_specifiedVPhaseAngle);
    });
}

void VoltageSrc::disable(float specifiedVPhaseAngle)
{
    // Replaces the angle stored by enable; level and frequency keep their last values.
    m_specifiedVPhaseAngle = specifiedVPhaseAngle;
    m_pendingOp = OpDisable;
    sendCommand(KitCommand::kVoltageSourceOff,
                [this](CommandBlockWriter &block) { block.putSingle(m_specifiedVPhaseAngle); });
}

void VoltageSrc::getVoltage(float specifiedVFreq)
{
    m_specifiedVFreq = specifiedVFreq;
    m_pendingOp = OpGetVoltage;
    sendCommand(KitCommand::kPresentVoltageLevel,
                [this](CommandBlockWriter &block) { block.putSingle(m_specifiedVFreq); });
}

void VoltageSrc::replyReceived()
{
    switch (m_pendingOp) {
    case OpEnable:
        // Register 0 is passed on as an integer, so the float starts at register 1; the reply to
        // getVoltage has no such leading word and starts at 0.
        emit enabled(fixedReply().registerValue(0), RegisterFields::readSingle(fixedReply(), 1));
        break;
    case OpDisable:
        emit disabled();
        break;
    case OpGetVoltage:
        emit presentVLevelObtained(RegisterFields::readSingle(fixedReply(), 0));
        break;
    }
}
