#pragma once

#include "bus/RegisterBus.h"

#include <QObject>
#include <QVector>

#include <functional>

// A register bus whose answers a test scripts. It records every transaction
// and answers each one on the next event-loop pass. Without a responder it
// behaves as a kit that is always done at once with result 0 and reads zeros.
class ScriptedRegisterBus : public QObject, public RegisterBus
{
    Q_OBJECT

public:
    struct Answer
    {
        int result = 0;
        QVector<quint16> values; // for reads; padded with zeros to the count
    };
    using Responder = std::function<Answer(const RegisterTransaction &transaction)>;

    // Installs itself as the current bus; the destructor puts the serial bus back.
    explicit ScriptedRegisterBus(QObject *parent = nullptr);
    ~ScriptedRegisterBus() override;

    void setResponder(Responder responder) { m_responder = std::move(responder); }
    void execute(const RegisterTransaction &transaction, Completion done) override;

    // The link step a transaction belongs to, told by its block: 0 semaphore,
    // 1 write access, 2 command block, 3 relock, 4 result pair, 5 reply buffer
    // (fixed and variable reply reads are told apart by the test).
    static int stepOf(const RegisterTransaction &transaction);

    QVector<RegisterTransaction> transactions;
    // How many transactions touched each step's block.
    int countOf(int step) const;

private:
    Responder m_responder;
};
