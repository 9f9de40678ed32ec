#pragma once

// What a reader of plain registers implements to hear how its read ended.
class ModbusCmdCompletion
{
public:
    virtual ~ModbusCmdCompletion() = default;

    // The values are in genModbusReadWriteForm's genModbusAS, index 0 = the
    // start register.
    virtual void handleCompletedOK() = 0;

    // errorCode: the register control's status of the last try.
    virtual void handleFailedToComplete(int errorCode) = 0;
};
