#pragma once

#include "bus/ModbusResult.h"

// The failure codes that handleFailedToComplete events carry and that
// CommonRoutines::buildErrorMessage turns into texts. Up to kLastModbusError
// they are the register control's transaction results (ModbusResult).
namespace FailureCode {

constexpr int kRefusedRegister = ModbusResult::kRefusedRegister;
constexpr int kNoReply = ModbusResult::kNoReply;
constexpr int kPortCannotBeOpened = ModbusResult::kPortCannotBeOpened;
constexpr int kLastModbusError = 0x2FFF;

// A command id outside the kit's range; the second value is the id.
constexpr int kIllegalCommand = 0x3000;

// The kit reports the command failed: kKitResult + its result code, with
// the command id as second value.
constexpr int kKitResult = 0x4000;
constexpr int kLastKitResult = 0x4FFF;
constexpr int kInvalidCommandAtKit = kKitResult + 0x51;
constexpr int kProtectedModeNotEnabled = kKitResult + 0xC8;
// A kit result code outside 1 to 0xFFF is moved above the 16-bit range, so
// it never reads as one of the application's own codes.
constexpr int kKitResultOutOfRange = 0x14000;

// The application's own codes.
constexpr int kInvalidStringIndex = 0x5001;       // second value: the position
constexpr int kInvalidPickListId = 0x5002;
// An event or timer tick a window does not expect in its state (second
// value: the state).
constexpr int kUnexpectedDataObtained = 0x5003;
constexpr int kUnexpectedNoHardware = 0x5004;
constexpr int kUnexpectedKitError = 0x5005;
constexpr int kUnexpectedScannerStarted = 0x5006;
constexpr int kUnexpectedScannerStopped = 0x5007;
constexpr int kUnexpectedScannerDelayTick = 0x5008;
constexpr int kUnexpectedStatusPollTick = 0x5009;
// A reply of a data version this program does not read (second value: the
// version received).
constexpr int kWrongTestExecutionDataVersion = 0x500A;
constexpr int kWrongBreakerDataVersion = 0x500B;
constexpr int kWrongTestRecordDataVersion = 0x500C;

} // namespace FailureCode
