/*
 * Turns record fields into name(value) text and such text back into fields. On reading, readTokens
 * has getToken cut one balanced token at a time off the front of a view, and its callback receives
 * the name and value. Numeric values then pass through toByte, toInteger or toSingle, which share
 * one parser for regional number text. Names and values are views into the caller's characters, so
 * that text must outlive them. Number faults carry the key of the field being read.
 */
#include "records/serializationCommon.h"

#include "records/GenPurposeFormatRoutines.h"
#include "records/SerializationError.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Both codes lie below 32, so isSeparator has to exempt them; otherwise an escaped parenthesis at
// the start of a value would be skipped as a separator.
constexpr QChar kOpenEscape(27);
constexpr QChar kCloseEscape(28);

// Accepts ASCII digits only. QChar::isDigit would also accept digits of other scripts, which
// toLatin1 in takeDigits cannot represent.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Takes the digits at the front of text into out; false when there are none.
bool takeDigits(QStringView &text, QByteArray &out)
{
    qsizetype n = 0;
    while (n < text.size() && isDigit(text[n]))
        ++n;
    out += text.first(n).toLatin1();
    text = text.sliced(n);
    return n > 0;
}

[[noreturn]] void raise(int number, QStringView key)
{
    throw SerializationError(number, key.toString());
}

// Saturates far beyond any double's exponent.
long long exponentValue(const QByteArray &digits)
{
    // The cap is applied after each digit, so the product stays near a million at most and an
    // exponent of any length cannot overflow.
    long long value = 0;
    for (char c : digits)
        value = std::min(value * 10 + (c - '0'), 100000LL);
    return value;
}

// Decimal position of the first significant digit: 1 for "5", 3 for "500",
// 0 for "0.5", -1 for "0.05".
long long leadingMagnitude(const QByteArray &integer, const QByteArray &fraction)
{
    for (qsizetype i = 0; i < integer.size(); ++i) {
        if (integer[i] != '0')
            return integer.size() - i;
    }
    qsizetype zeros = 0;
    while (zeros < fraction.size() && fraction[zeros] == '0')
        ++zeros;
    return -zeros;
}

// A number as the writers write it: sign, digits, the regional decimal
// separator and digits, an exponent; surrounding blanks allowed. The
// non-finite texts of plain number text read back as what they were written
// from. Raises kTypeMismatch for any other text and kOverflow for a number
// beyond a double's range; one too small for a double reads as zero.
double numberOrRaise(QStringView value, QStringView key)
{
    QStringView text = value.trimmed();
    if (text == u"NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == u"Inf")
        return std::numeric_limits<double>::infinity();
    if (text == u"-Inf")
        return -std::numeric_limits<double>::infinity();

    bool negative = false;
    // The sign is taken off here because std::from_chars does not accept a leading plus.
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    QByteArray integer;
    QByteArray fraction;
    bool digits = takeDigits(text, integer);
    const QString separator = GenPurposeFormatRoutines::decimalSeparator();
    if (!separator.isEmpty() && text.startsWith(separator)) {
        text = text.sliced(separator.size());
        // The call must stand before "|| digits": the other way round, short-circuiting would
        // leave the fraction unread whenever there were integer digits. Digits on one side of the
        // separator are enough.
        digits = takeDigits(text, fraction) || digits;
    }
    if (!digits)
        raise(SerializationError::kTypeMismatch, key);
    bool negativeExponent = false;
    QByteArray exponent;
    if (!text.isEmpty() && (text.front() == u'E' || text.front() == u'e')) {
        text = text.sliced(1);
        if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
            negativeExponent = text.front() == u'-';
            text = text.sliced(1);
        }
        if (!takeDigits(text, exponent))
            raise(SerializationError::kTypeMismatch, key);
    }
    // Whatever is left over makes the whole text invalid, such as the letter in "12A" or the
    // digits after a blank in "1 000".
    if (!text.isEmpty())
        raise(SerializationError::kTypeMismatch, key);

    // Rebuilds the parts in the form std::from_chars reads in any locale. With a decimal comma,
    // "-,5E+3" becomes "-0.5e3".
    const QByteArray ascii = (negative ? "-" : "") + (integer.isEmpty() ? "0" : integer) + '.'
                             + fraction + 'e' + (negativeExponent ? "-" : "")
                             + (exponent.isEmpty() ? "0" : exponent);
    double number = 0;
    const auto [end, error] = std::from_chars(ascii.cbegin(), ascii.cend(), number);
    if (error == std::errc::result_out_of_range) {
        // from_chars reports numbers too large and too small with the same error, so the decimal
        // magnitude decides. "1E400" gives 1 + 400, above zero, and raises; "0.001E-400" gives -2
        // - 400 and reads as zero, keeping its sign.
        const long long e = exponentValue(exponent);
        if (leadingMagnitude(integer, fraction) + (negativeExponent ? -e : e) > 0)
            raise(SerializationError::kOverflow, key);
        return negative ? -0.0 : 0.0;
    }
    if (error != std::errc() || end != ascii.cend())
        raise(SerializationError::kTypeMismatch, key);
    return number;
}

// A whole number in [low, high] after rounding half to even.
long long wholeNumber(QStringView value, QStringView key, long long low, long long high)
{
    const double number = numberOrRaise(value, key);
    if (std::isnan(number))
        raise(SerializationError::kTypeMismatch, key);
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4. The range is checked after rounding, so for a byte 255.4 passes as 255 and 255.5
    // fails as 256. Infinities fail here too, which keeps the cast within range.
    const double rounded = std::nearbyint(number);
    if (!(rounded >= double(low) && rounded <= double(high)))
        raise(SerializationError::kOverflow, key);
    return static_cast<long long>(rounded);
}

} // namespace

namespace serializationCommon {

bool isSeparator(QChar c)
{
    const char16_t code = c.unicode();
    return (code <= 32 || code > 126) && c != kOpenEscape && c != kCloseEscape;
}

void skipSeparators(QStringView &text)
{
    qsizetype n = 0;
    while (n < text.size() && isSeparator(text[n]))
        ++n;
    text = text.sliced(n);
}

void getToken(QStringView &text, QStringView &name, QStringView &value)
{
    // Works on a copy, so a throw leaves the caller's text unchanged.
    QStringView rest = text;
    skipSeparators(rest);
    if (rest.isEmpty()) {
        text = rest;
        name = {};
        value = {};
        return;
    }
    qsizetype open = rest.indexOf(u'(');
    // Without a "(" the search below does not run, close stays -1 and the same error is thrown as
    // for an unbalanced one.
    if (open < 0)
        open = rest.size();
    // Depth counts the open parentheses, so nested tokens stay inside the value: "a(b(1)) c(2)"
    // yields name "a" and value "b(1)", and leaves " c(2)" for the next call.
    qsizetype depth = 1;
    qsizetype close = -1;
    for (qsizetype i = open + 1; i < rest.size(); ++i) {
        if (rest[i] == u'(') {
            ++depth;
        } else if (rest[i] == u')' && --depth == 0) {
            close = i;
            break;
        }
    }
    if (close < 0)
        throw SerializationError(SerializationError::kUnbalancedParentheses,
                                 QStringLiteral("serializationCommon.getToken"));
    name = rest.first(open);
    value = rest.sliced(open + 1, close - open - 1);
    skipSeparators(name);
    skipSeparators(value);
    text = rest.sliced(close + 1);
}

QString escapeParentheses(QString text)
{
    return text.replace(u'(', kOpenEscape).replace(u')', kCloseEscape);
}

QString unescapeParentheses(QString text)
{
    return text.replace(kOpenEscape, u'(').replace(kCloseEscape, u')');
}

void readTokens(QStringView text, const std::function<void(QStringView, QStringView)> &onToken)
{
    QStringView name;
    QStringView value;
    for (;;) {
        getToken(text, name, value);
        if (name.isEmpty())
            return;
        onToken(name, value);
    }
}

QString fieldLine(int indent, QStringView key, const QString &value)
{
    QString line(indent, u' ');
    line.append(key).append(u'(').append(value).append(QLatin1String(")\r\n"));
    return line;
}

QString blockText(int indent, QStringView key, const QString &content)
{
    // The content must already be indented and end in CR LF, because the closing line's pad is
    // appended directly to it.
    const QString pad(indent, u' ');
    QString block = pad;
    block.append(key).append(QLatin1String("(\r\n")).append(content).append(pad).append(QLatin1String(")\r\n"));
    return block;
}

quint8 toByte(QStringView value, QStringView key)
{
    return quint8(wholeNumber(value, key, 0, 255));
}

qint16 toInteger(QStringView value, QStringView key)
{
    return qint16(wholeNumber(value, key, -32768, 32767));
}

float toSingle(QStringView value, QStringView key)
{
    const double number = numberOrRaise(value, key);
    // Checked before narrowing, since converting a finite double beyond the float range is
    // undefined. NaN and the infinities pass through unchanged.
    if (std::isfinite(number) && std::fabs(number) > double(FLT_MAX))
        raise(SerializationError::kOverflow, key);
    return float(number);
}

QString valueText(quint8 value)
{
    // The byte is promoted to int, so 65 is written as "65" and not as a character.
    return QString::number(value);
}

QString valueText(qint16 value)
{
    return QString::number(value);
}

QString valueText(float value)
{
    return GenPurposeFormatRoutines::plainNumberText(value);
}

} // namespace serializationCommon
