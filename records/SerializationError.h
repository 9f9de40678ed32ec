#pragma once

#include "records/RunTimeError.h"

// The one run-time error that reading a record from its name(value) text
// raises, and so the one type that the opener of a PC test file catches.
// number() tells the cause; source() where it arose.
class SerializationError : public RunTimeError
{
public:
    // A "(" that is never balanced, or text left over with no "(" at all;
    // source "serializationCommon.getToken".
    static constexpr int kUnbalancedParentheses = 1000;
    // A value that is not a number; source: the key of the value.
    static constexpr int kTypeMismatch = 13;
    // A number outside its field's range (256 for a byte field); source: the
    // key of the value.
    static constexpr int kOverflow = 6;
    // A fifth "TripTestConfig" or "TripTestData" block; source: the block's key.
    static constexpr int kInvalidArgument = 5;
    // A PC test file that cannot be opened or read; source: the file's path.
    static constexpr int kFileAccess = 75;

    using RunTimeError::RunTimeError;
};
