#include "records/TypedNumber.h"

#include "records/GenPurposeFormatRoutines.h"

#include <cmath>

namespace {

// The text in the form Qt's own conversions read (a point as separator), or
// nothing when it holds a point the region does not write.
std::optional<QString> withPoint(const QString &text)
{
    QString plain = text.trimmed();
    const QString separator = GenPurposeFormatRoutines::decimalSeparator();
    if (separator != QLatin1String(".")) {
        if (plain.contains(QLatin1Char('.')))
            return std::nullopt;
        plain.replace(separator, QStringLiteral("."));
    }
    return plain;
}

} // namespace

namespace TypedNumber {

// Qt's conversion refuses a value too large (or too small to be told from 0)
// for a float, but reads "nan" and "inf" as numbers: those are refused here.
std::optional<float> toSingle(const QString &text)
{
    const std::optional<QString> plain = withPoint(text);
    if (!plain)
        return std::nullopt;
    bool ok = false;
    const float value = plain->toFloat(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint16> toInteger(const QString &text)
{
    bool ok = false;
    const qint16 value = text.trimmed().toShort(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace TypedNumber
