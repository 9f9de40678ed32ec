#pragma once

class ModbusRegisterControl;
class TripTestConfig;
class breaker;

// Writes a command block into the link's command-block control register by
// register: the command id, the number of registers after register 0 and the
// constant 1, then the arguments. finish() sets register 1 and the control's
// count from what was written, so records report their own length.
class CommandBlockWriter
{
public:
    // The data version a breaker record is sent with.
    static constexpr int kBreakerDataVersion = 3;

    CommandBlockWriter(ModbusRegisterControl &control, int commandId);

    void put(int value);
    void putSingle(float value);
    // The data version, then the breaker's registers.
    void putBreaker(const breaker &record);
    void putConfig(const TripTestConfig &config);

    int written() const { return m_next; }
    // lengthField: what register 1 carries; the block length less one unless given.
    void finish(int lengthField = -1);
    bool isFinished() const { return m_finished; }

private:
    ModbusRegisterControl &m_control;
    int m_next = 0;
    bool m_finished = false;
};
