/*
 * Runs one register transaction at a time through the current RegisterBus and keeps its values in
 * a local buffer. A refresh sends the settings, plus buffered values for function 16; the
 * completion stores the result, copies in what function 3 read and then signals. Each control is
 * enrolled in the registry from construction to destruction.
 */
#include "bus/ModbusRegisterControl.h"

#include "bus/RegisterBus.h"
#include "bus/RegisterControlRegistry.h"

#include <QPointer>

ModbusRegisterControl::ModbusRegisterControl(QObject *parent)
    : QObject(parent)
{
    RegisterControlRegistry::enrol(this);
}

ModbusRegisterControl::ModbusRegisterControl(int functionCode, int registerCount, int startRegister,
                                             QObject *parent)
    : QObject(parent), m_function(functionCode), m_start(startRegister)
{
    setRegisterCount(registerCount);
    RegisterControlRegistry::enrol(this);
}

ModbusRegisterControl::~ModbusRegisterControl()
{
    RegisterControlRegistry::withdraw(this);
}

void ModbusRegisterControl::setRegisterCount(int count)
{
    m_count = count;
    // The buffer only grows: lowering the count leaves the higher registers readable.
    if (count > m_values.size())
        m_values.resize(count);
}

qint16 ModbusRegisterControl::registerValue(int index) const
{
    if (index < 0 || index >= m_values.size())
        return 0;
    // Registers read back signed: a stored 65535 returns -1.
    return qint16(m_values[index]);
}

void ModbusRegisterControl::setRegisterValue(int index, int value)
{
    if (index < 0)
        return;
    if (index >= m_values.size())
        m_values.resize(index + 1);
    m_values[index] = quint16(value);
}

QVector<quint16> ModbusRegisterControl::registerValues(int from, int n) const
{
    QVector<quint16> out(std::max(n, 0), 0);
    for (int i = 0; i < n; ++i)
        out[i] = quint16(registerValue(from + i));
    return out;
}

void ModbusRegisterControl::setRegisterValues(int from, const QVector<quint16> &values)
{
    for (int i = 0; i < values.size(); ++i)
        setRegisterValue(from + i, values[i]);
}

void ModbusRegisterControl::refresh()
{
    RegisterTransaction t;
    t.adapter = m_adapter;
    t.functionCode = m_function;
    t.startRegister = m_start;
    t.count = m_count;
    if (m_function == 16)
        t.values = registerValues(0, m_count);

    // Ticket and busy flag are set before execute, so a completion arriving inside that call
    // already matches.
    const quint64 ticket = ++m_ticket;
    m_busy = true;
    // Becomes null if the control is destroyed before the bus answers.
    QPointer<ModbusRegisterControl> self(this);
    RegisterBus::current()->execute(t, [self, ticket](int result, const QVector<quint16> &values) {
        if (self)
            self->finish(ticket, result, values);
    });
}

void ModbusRegisterControl::finish(quint64 ticket, int result, const QVector<quint16> &values)
{
    // With tickets 4 and 5 out, the completion of 4 changes nothing and the control stays busy
    // until 5 finishes.
    if (ticket != m_ticket)
        return; // a superseded run
    m_busy = false;
    m_result = result;
    // A failed read keeps the earlier values.
    if (result == 0 && m_function == 3)
        setRegisterValues(0, values);
    // Emitted last, so a slot sees the final state and may call refresh again.
    emit transactionCompleted(result);
}
