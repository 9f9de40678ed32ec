#pragma once

#include <QObject>
#include <QVector>

// One register block of the kit, as the program uses a serial Modbus master
// control: stored settings, register values by index, a transaction run on
// request and a completion event. Every control on one COM port shares one
// connection (see SerialRegisterBus).
class ModbusRegisterControl : public QObject
{
    Q_OBJECT

public:
    explicit ModbusRegisterControl(QObject *parent = nullptr);
    ModbusRegisterControl(int functionCode, int registerCount, int startRegister,
                          QObject *parent = nullptr);
    ~ModbusRegisterControl() override;

    // COM port number.
    int adapter() const { return m_adapter; }
    void setAdapter(int comPort) { m_adapter = comPort; }

    int functionCode() const { return m_function; }
    void setFunctionCode(int code) { m_function = code; }

    int startRegister() const { return m_start; }
    void setStartRegister(int reg) { m_start = reg; }

    int registerCount() const { return m_count; }
    void setRegisterCount(int count);

    // Index 0 is the start register. Values stay between transactions; an
    // index never written reads 0.
    qint16 registerValue(int index) const;
    void setRegisterValue(int index, int value);
    // Indexes from..from+n-1 as unsigned words.
    QVector<quint16> registerValues(int from, int n) const;
    void setRegisterValues(int from, const QVector<quint16> &values);

    // Runs the transaction; returns at once. The outcome arrives as
    // transactionCompleted on the event loop. A run started before the
    // previous one completed supersedes it: the older outcome is dropped.
    void refresh();

    // Result of the last completed transaction.
    int result() const { return m_result; }
    bool isBusy() const { return m_busy; }

signals:
    void transactionCompleted(int result);

private:
    void finish(quint64 ticket, int result, const QVector<quint16> &values);

    int m_adapter = 1;
    int m_function = 3;
    int m_start = 40000;
    int m_count = 1;
    QVector<quint16> m_values;
    int m_result = 0;
    bool m_busy = false;
    quint64 m_ticket = 0;
};
