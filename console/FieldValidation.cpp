/*
 * Parses a typed number, tests it against its field's bounds and builds the matching message; text
 * that is no number and a number out of bounds both come back as an empty result.
 */
#include "console/FieldValidation.h"

#include "records/GenPurposeFormatRoutines.h"
#include "records/TypedNumber.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

namespace FieldValidation {

bool withinBounds(float value, const Field &field)
{
    if (field.aboveLowerOnly)
        return value > field.lower;
    // A NaN fails these comparisons, and the one above, so it is refused.
    return value >= field.lower && value <= field.upper;
}

std::optional<float> accepted(const QString &text, const Field &field)
{
    const std::optional<float> value = TypedNumber::toSingle(text);
    if (!value || !withinBounds(*value, field))
        return std::nullopt;
    return value;
}

QString errorText(const Field &field)
{
    using GenPurposeFormatRoutines::plainNumberText;
    if (field.aboveLowerOnly)
        return MessageTable::text(field.messageId) + plainNumberText(field.lower);
    // Blanks are added only around the "and" text; any before the lower bound must come with the
    // messages.
    const QString blank(QLatin1Char(' '));
    return MessageTable::text(field.messageId) + MessageTable::text(MsgId::kEnterValueBetween)
           + plainNumberText(field.lower) + blank + MessageTable::text(MsgId::kAnd) + blank
           + plainNumberText(field.upper);
}

QString keptText(float value)
{
    return GenPurposeFormatRoutines::plainNumberText(value);
}

} // namespace FieldValidation
