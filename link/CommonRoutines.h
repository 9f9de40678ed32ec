#pragma once

#include <QString>

#include <optional>

// The routines that every window shares for failures and source readings.
namespace CommonRoutines {

// The one text that a window shows for a failure code of the link, the plain
// register read or the application. additionalErrorInfo is the second
// argument of the handleFailedToComplete event (link step, command id, index,
// state or version); callers without one (the plain register read) leave it
// out, and then no link step is named.
QString buildErrorMessage(int errCode, std::optional<int> additionalErrorInfo = std::nullopt);

// Percentage by which measured differs from expected. Unless expected is 0,
// both of the caller's variables are replaced by their magnitudes.
float percentError(float &expected, float &measured);

} // namespace CommonRoutines
