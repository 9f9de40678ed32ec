#pragma once

#include "records/RunTimeError.h"

// The run-time error a log raises when its file cannot be emptied or
// appended to. Callers catch it and tell the user which file failed; the
// error itself carries no description, only its number and where it arose.
class LoggerError : public RunTimeError
{
public:
    static constexpr int kFileAccess = 2000;
    // A point asked for that the test execution service does not hold.
    static constexpr int kSubscriptOutOfRange = 9;

    using RunTimeError::RunTimeError;
};
