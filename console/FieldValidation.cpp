#include "console/FieldValidation.h"

#include "records/GenPurposeFormatRoutines.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

namespace FieldValidation {

std::optional<float> toNumber(const QString &text)
{
    QString plain = text.trimmed();
    const QString separator = GenPurposeFormatRoutines::decimalSeparator();
    if (separator != QLatin1String(".")) {
        // A point is not a decimal separator where the region writes another.
        if (plain.contains(QLatin1Char('.')))
            return std::nullopt;
        plain.replace(separator, QStringLiteral("."));
    }
    bool ok = false;
    const float value = plain.toFloat(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool withinBounds(float value, const Field &field)
{
    if (field.aboveLowerOnly)
        return value > field.lower;
    return value >= field.lower && value <= field.upper;
}

std::optional<float> accepted(const QString &text, const Field &field)
{
    const std::optional<float> value = toNumber(text);
    if (!value || !withinBounds(*value, field))
        return std::nullopt;
    return value;
}

QString errorText(const Field &field)
{
    using GenPurposeFormatRoutines::plainNumberText;
    if (field.aboveLowerOnly)
        return MessageTable::text(field.messageId) + plainNumberText(field.lower);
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
