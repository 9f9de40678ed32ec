/*
 * Runs register transactions against an in-memory device and reports each outcome as a result code
 * with any values read.
 */
#include "simkit/SimKitBus.h"

#include "simkit/SimKitDevice.h"

#include "bus/ModbusResult.h"

#include <QTimer>

SimKitBus::SimKitBus(SimKitDevice &device, QObject *parent)
    : QObject(parent)
    , m_device(device)
{
}

void SimKitBus::execute(const RegisterTransaction &transaction, Completion done)
{
    // The zero timer keeps done from running inside execute. The transaction is captured by copy
    // because it must outlast the call. With this as context, destroying the bus drops pending
    // transactions without calling done.
    QTimer::singleShot(0, this, [this, transaction, done = std::move(done)] {
        const SimKitDevice::Outcome outcome = m_device.handle(transaction.functionCode, transaction.startRegister,
                                                              transaction.count, transaction.values);
        switch (outcome.kind) {
        case SimKitDevice::Outcome::Answered:
            done(ModbusResult::kSuccess, outcome.values);
            break;
        case SimKitDevice::Outcome::Exception:
            done(outcome.exceptionCode, {});
            break;
        case SimKitDevice::Outcome::NoReply:
            done(ModbusResult::kNoReply, {});
            break;
        }
    });
}
