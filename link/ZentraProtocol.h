#pragma once

#include <QString>

// The kit's command protocol as it lies in its holding registers. The
// simulated kit includes this header too, so both sides agree on every value.
namespace ZentraProtocol {

// Conventional holding-register numbers (4xxxx); the wire address is n - 40001.
constexpr int kSemaphoreRegister = 47715;
constexpr int kWriteAccessRegister = 40200;
constexpr int kResultPairRegister = 47718;
constexpr int kCommandBlockRegister = 47720;
constexpr int kReplyBufferRegister = 47730;
constexpr int kVersionInfoRegister = 40100;

constexpr int kWriteAccessRegisterCount = 4;
constexpr int kRelockRegisterCount = 1;

// Seven lower-case letters, two per register, first in the high byte.
inline QString writeAccessWord() { return QStringLiteral("trevond"); }
// One character in the high byte of one register.
inline QString relockWord() { return QStringLiteral("x"); }

constexpr int kFirstCommandId = 201;
constexpr int kLastCommandId = 314;
// Completes right after the block write: no relock, no result.
constexpr int kImmediateCommandId = 401;

// The kit's result code for a command block written without write access.
constexpr int kResultProtectedModeNotEnabled = 0xC8;

} // namespace ZentraProtocol
