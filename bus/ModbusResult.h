#pragma once

// Transaction results of the register control. A Modbus exception reply is
// reported as its exception code (1 to 255).
namespace ModbusResult {

constexpr int kSuccess = 0;
constexpr int kRefusedRegister = 2;      // exception 2: illegal data address
constexpr int kNoReply = 256;            // time-out, garbled reply, reply never finished
constexpr int kBadReply = 257;           // a reply of the wrong length or shape
constexpr int kWriteFailed = 258;        // the port would not take the request
constexpr int kPortLost = 259;           // the port failed under an open connection
constexpr int kBadRequest = 260;         // function, count or register out of range
constexpr int kPortCannotBeOpened = 1280;

} // namespace ModbusResult
