/*
 * Fills the control from register 0 upward through one running index, m_next, which the
 * constructor and the argument writers advance, so arguments land in call order.
 */
#include "link/CommandBlockWriter.h"

#include "bus/ModbusRegisterControl.h"
#include "bus/motorolaConvert.h"
#include "records/TripTestConfig.h"
#include "records/breaker.h"

CommandBlockWriter::CommandBlockWriter(ModbusRegisterControl &control, int commandId)
    : m_control(control)
{
    put(commandId);
    // Holds the place of the length, which is unknown until finish() overwrites it.
    put(0);
    put(1);
}

void CommandBlockWriter::put(int value)
{
    m_control.setRegisterValue(m_next++, value);
}

void CommandBlockWriter::putSingle(float value)
{
    quint16 first = 0;
    quint16 second = 0;
    motorolaConvert::singleToRegisters(value, first, second);
    put(first);
    put(second);
}

void CommandBlockWriter::putBreaker(const breaker &record)
{
    put(kBreakerDataVersion);
    m_next += record.toTestkit(m_control, m_next);
}

void CommandBlockWriter::putConfig(const TripTestConfig &config)
{
    m_next += config.toTestkit(m_control, m_next);
}

void CommandBlockWriter::finish(int lengthField)
{
    m_control.setRegisterCount(m_next);
    // One float after the head leaves m_next at 5, so register 1 gets 4.
    m_control.setRegisterValue(1, lengthField < 0 ? m_next - 1 : lengthField);
    m_finished = true;
}
