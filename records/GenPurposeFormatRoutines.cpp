/*
 * Turns numbers, settings and codes into display text. There are two ways to a number text:
 * plainText starts from the shortest digits that read back as the value, while formatNumber and
 * roundToPlacesText round an ExactDecimal. The setting, delay and ampere texts are built on
 * formatNumber, with units and words from the message table. Number texts ask decimalSeparator()
 * on each use, so a changed override takes effect at once.
 */
#include "records/GenPurposeFormatRoutines.h"

#include "records/StringsDatabase.h"
#include "records/breaker.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

#include <QLocale>

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr int kTripUnitTypeSet = 5;
constexpr int kTripUnitFamilySet = 6;
constexpr int kStatusTimedOut = 6;
constexpr int kStatusKitError = 10;
constexpr int kIoMaskBit = 0x8000;
constexpr int kIrMaskBit = 0x4000;

constexpr int kFloatDigits = 7;
constexpr int kDoubleDigits = 15;

std::optional<QString> &separatorOverride()
{
    static std::optional<QString> separator;
    return separator;
}

QString msg(int id)
{
    return MessageTable::text(id);
}

// A finite value written out with every digit of its binary value, so that
// rounding decides on the true value rather than on a decimal approximation
// of it (0.15f lies above 0.15, 0.125 is an exact half).
struct ExactDecimal
{
    bool negative = false;
    std::string integer;  // no sign, at least one digit
    std::string fraction; // every significant fractional digit

    explicit ExactDecimal(double value)
    {
        // 1074 places hold the smallest double exactly; 309 integer digits the largest.
        std::array<char, 1100 + 320> buffer;
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::fixed, 1074);
        std::string text(buffer.data(), result.ptr);
        if (!text.empty() && text.front() == '-') {
            negative = true;
            text.erase(0, 1);
        }
        const std::size_t point = text.find('.');
        integer = text.substr(0, point);
        fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
        // Without the padding zeros, the size of fraction tells roundTo whether there is anything
        // to cut: 0.125 keeps "125", a whole number keeps nothing.
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
    }

    // Cuts the fraction to places digits, rounding the magnitude.
    void roundTo(int places, bool halfToEven)
    {
        places = std::max(places, 0);
        // A fraction that is short enough is padded, not rounded: "5" to 3 places becomes "500".
        if (int(fraction.size()) <= places) {
            fraction.resize(places, '0');
            return;
        }
        const char first = fraction[places];
        const bool beyondHalf = fraction.find_first_not_of('0', places + 1) != std::string::npos;
        fraction.resize(places);
        const char last = places > 0 ? fraction.back() : integer.back();
        // To 2 places, 0.125 has first '5', nothing beyond it and last '2': half to even keeps
        // 0.12, half away from zero gives 0.13. 0.15f has more digits after its 5, so to 1 place
        // both modes give 0.2.
        bool up = first > '5' || (first == '5' && (beyondHalf || !halfToEven || (last - '0') % 2 == 1));
        if (!up)
            return;
        // The carry runs from right to left through the fraction and on into the integer. For 9.96
        // to 1 place, both 9s turn to 0 and the carry is still set, so a 1 goes in front: 10.0.
        for (std::string *part : {&fraction, &integer}) {
            for (auto it = part->rbegin(); it != part->rend() && up; ++it) {
                up = *it == '9';
                *it = up ? '0' : char(*it + 1);
            }
        }
        if (up)
            integer.insert(integer.begin(), '1');
    }

    bool isZero() const
    {
        // An empty integer counts as zero too; formatNumber may have stripped it before asking.
        return integer.find_first_not_of('0') == std::string::npos
               && fraction.find_first_not_of('0') == std::string::npos;
    }
};

QString nonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
}

// Shortest text that reads back as the value, cut to maxDigits significant
// digits when it needs more.
template <typename T>
QString plainText(T value, int maxDigits)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    if (value == 0)
        return QStringLiteral("0");

    std::array<char, 64> buffer;
    // Scientific form yields the digits and the exponent separately. 1234.5 gives "1.2345e+03":
    // digits "12345" and exponent 3, so the separator goes after the fourth digit.
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                std::chars_format::scientific);
    std::string text(buffer.data(), result.ptr);
    std::size_t e = text.find('e');
    // Counts the characters before the 'e', less a minus sign and a point.
    const std::size_t digitCount = e - (text[0] == '-') - (text.find('.') < e ? 1 : 0);
    if (int(digitCount) > maxDigits) {
        // Converts again from the value, so it is rounded only once. The precision counts digits
        // after the point, hence one less: 16777216 as a float needs 8 digits and becomes
        // "1.677722e+07".
        result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                               std::chars_format::scientific, maxDigits - 1);
        text.assign(buffer.data(), result.ptr);
        e = text.find('e');
    }

    const bool negative = text[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (text[i] != '.')
            digits += text[i];
    }
    // The cut can leave zeros at the end; one digit must stay for the code below.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // Read only after the cut, because rounding up can carry into the next power of ten.
    const int exponent = std::stoi(text.substr(e + 1));

    const QString separator = GenPurposeFormatRoutines::decimalSeparator();
    QString out = negative ? QStringLiteral("-") : QString();
    if (exponent < -4 || exponent >= maxDigits) {
        out += QChar::fromLatin1(digits[0]);
        if (digits.size() > 1)
            out += separator + QString::fromLatin1(digits.substr(1));
        out += QStringLiteral("E%1%2").arg(QChar(exponent < 0 ? u'-' : u'+'))
                   .arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    } else if (exponent < 0) {
        // 0.00025 has digits "25" and exponent -4, so three zeros follow the separator.
        out += u'0' + separator + QString(-exponent - 1, u'0') + QString::fromLatin1(digits);
    } else {
        const std::size_t integerDigits = std::size_t(exponent) + 1;
        if (digits.size() <= integerDigits) {
            // 1500 has digits "15" and exponent 3, so two zeros fill it up to four integer digits.
            out += QString::fromLatin1(digits) + QString(integerDigits - digits.size(), u'0');
        } else {
            out += QString::fromLatin1(digits.substr(0, integerDigits)) + separator
                   + QString::fromLatin1(digits.substr(integerDigits));
        }
    }
    return out;
}

// A value with its unit: "0.123 s", "12 A".
QString withUnit(const QString &number, int unitId)
{
    return number + u' ' + msg(unitId);
}

// "v" alone when a factor is unknown, else "v   (amps A)".
QString settingWithAmps(float setting, float amps, bool factorUnknown)
{
    // Zero is tested before the factors, so a setting of 0 reads as off even when a factor is
    // unknown.
    if (setting == 0.0f)
        return msg(MsgId::kOff);
    const QString value = GenPurposeFormatRoutines::formatNumber(setting, u"0.##");
    if (factorUnknown)
        return value;
    return value + QStringLiteral("   ") + msg(MsgId::kOpenParen)
           + withUnit(GenPurposeFormatRoutines::formatNumber(amps, u"0"), MsgId::kAmpere)
           + msg(MsgId::kCloseParen);
}

// A factor takes part only when its mask bit is set and it is not 0; otherwise 1 leaves the
// product as it is. An unknown factor whose bit is clear therefore does not suppress the amperes.
float maskedFactor(float value, int mask, int bit)
{
    return (mask & bit) && value != 0.0f ? value : 1.0f;
}

bool isSpecialTrUnit(int tripUnitType, int tripUnitFamily)
{
    const StringsDatabase *strings = StringsDatabase::instance();
    // Until the strings database is full, a unit counts as an ordinary one.
    return strings->isFull()
           && strings->getDbString(kTripUnitTypeSet, tripUnitType) == QLatin1String("71ZA")
           && strings->getDbString(kTripUnitFamilySet, tripUnitFamily) == QLatin1String("QRV");
}

// Removes every c, from the left, together with a hyphen right before it.
void removeJoiningHyphen(QString &text, QChar c)
{
    // The search resumes where the removal closed the gap, which is one place further left when a
    // hyphen went too.
    for (qsizetype at = text.indexOf(c); at >= 0; at = text.indexOf(c, at)) {
        if (at > 0 && text[at - 1] == u'-') {
            text.remove(at - 1, 2);
            --at;
        } else {
            text.remove(at, 1);
        }
    }
}

} // namespace

namespace GenPurposeFormatRoutines {

QString decimalSeparator()
{
    if (separatorOverride())
        return *separatorOverride();
    return QLocale::system().decimalPoint();
}

void setDecimalSeparatorForTests(std::optional<QString> separator)
{
    separatorOverride() = std::move(separator);
}

QString plainNumberText(float value)
{
    return plainText(value, kFloatDigits);
}

QString plainNumberText(double value)
{
    return plainText(value, kDoubleDigits);
}

QString formatNumber(double value, QStringView pattern)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    const qsizetype point = pattern.indexOf(u'.');
    const QStringView integerPattern = point < 0 ? pattern : pattern.left(point);
    const QStringView fractionPattern = point < 0 ? QStringView() : pattern.mid(point + 1);
    // The zeros set the least number of digits, the length of the fraction part the greatest.
    // "0.##" asks for one integer digit and up to two decimals: 3.456 gives "3.46", and 3 gives
    // "3." because the separator stays.
    const int minIntegerDigits = int(integerPattern.count(u'0'));
    const int minFractionDigits = int(fractionPattern.count(u'0'));

    ExactDecimal decimal(value);
    decimal.roundTo(int(fractionPattern.size()), false);

    std::string &integer = decimal.integer;
    // Strips every leading zero, then the pattern's minimum is filled up again: 0.25 is ".250"
    // with ".000" but "0.250" with "0.000". The min covers an integer of zeros only, where the
    // search finds nothing.
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    if (int(integer.size()) < minIntegerDigits)
        integer.insert(0, minIntegerDigits - integer.size(), '0');
    std::string &fraction = decimal.fraction;
    while (int(fraction.size()) > minFractionDigits && fraction.back() == '0')
        fraction.pop_back();

    // A value that rounds to nothing is shown without a sign: "-0.0" is noise.
    QString out = decimal.negative && !decimal.isZero() ? QStringLiteral("-") : QString();
    out += QString::fromLatin1(integer);
    if (point >= 0)
        out += decimalSeparator() + QString::fromLatin1(fraction);
    return out;
}

QString roundToPlacesText(float value, int places)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    // Widening a float to double is exact, so rounding sees the float's own value: 2.675f is
    // slightly below 2.675 and gives 2.67 to 2 places.
    ExactDecimal decimal(value);
    decimal.roundTo(places, true);
    // The point is fixed here because from_chars accepts no regional separator. Reading the text
    // back as a float lets plainNumberText drop padding zeros, and "-0.00" ends up as "0".
    const std::string text = (decimal.negative ? "-" : "") + decimal.integer + '.' + decimal.fraction;
    float rounded = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return plainNumberText(rounded);
}

QString formatIoSetting(float Io, float In)
{
    return settingWithAmps(Io, Io * In, breaker::isUnknownSingle(In));
}

QString formatIrSetting(float Ir, float In, float Io, int mask)
{
    const float fIo = maskedFactor(Io, mask, kIoMaskBit);
    // Here Ir is the setting itself, so only Io is subject to the mask.
    return settingWithAmps(Ir, fIo * In * Ir,
                           breaker::isUnknownSingle(In) || breaker::isUnknownSingle(fIo));
}

QString formatIrMultiple(float value, float In, float Ir, float Io, int mask)
{
    const float fIo = maskedFactor(Io, mask, kIoMaskBit);
    const float fIr = maskedFactor(Ir, mask, kIrMaskBit);
    // With value 2, In 400, Ir 0.5 and Io 0.8, mask 0xC000 gives 320 A; mask 0x4000 leaves Io out
    // and gives 400 A.
    return settingWithAmps(value, fIo * value * In * fIr,
                           breaker::isUnknownSingle(In) || breaker::isUnknownSingle(fIr)
                               || breaker::isUnknownSingle(fIo));
}

QString formatInMultiple(float value, float In)
{
    return settingWithAmps(value, value * In, breaker::isUnknownSingle(In));
}

QString formatTrSetting(float tr, int tripUnitType, int tripUnitFamily)
{
    // For this unit tr is a code and not a time: 0, 1 and 2 choose fixed texts, other values give
    // an empty text.
    if (isSpecialTrUnit(tripUnitType, tripUnitFamily)) {
        if (tr == 0.0f)
            return msg(MsgId::kSpecialTr10A);
        if (tr == 1.0f)
            return msg(MsgId::kSpecialTr10);
        if (tr == 2.0f)
            return msg(MsgId::kSpecialTr20);
        return QString();
    }
    if (tr == 0.0f)
        return msg(MsgId::kOff);
    return withUnit(formatNumber(tr, u"0.##"), MsgId::kSeconds);
}

QString formatDelayBand(float value)
{
    // The sign carries only the flag, so the delay is shown as a magnitude. Neither 0 nor -0 is
    // below 0, so a zero delay always reads as off.
    return withUnit(formatNumber(std::fabs(value), u"0.0"), MsgId::kSeconds) + QStringLiteral("  ")
           + msg(value < 0.0f ? MsgId::kOn : MsgId::kOff);
}

QString formatSeconds(float value)
{
    return withUnit(formatNumber(value, u".000"), MsgId::kSeconds);
}

QString formatAmps(float value)
{
    return withUnit(formatNumber(value, u".###"), MsgId::kAmpere);
}

QString formatWholeAmps(float value)
{
    return withUnit(formatNumber(value, u"0"), MsgId::kAmpere);
}

QString formatTestStatus(int errorCode, int status)
{
    // Statuses 0 to 5 and 7 to 9 have consecutive texts; the timed-out text
    // was added after them.
    if (status >= 0 && status < kStatusTimedOut)
        return msg(MsgId::kTestIdle + status);
    if (status == kStatusTimedOut)
        return msg(MsgId::kTestTimedOut);
    // The timed-out status has no place in the consecutive texts, hence the extra 1: status 7
    // gives kTestPassed itself, 9 the second text after it.
    if (status > kStatusTimedOut && status < kStatusKitError)
        return msg(MsgId::kTestPassed + status - kStatusTimedOut - 1);
    if (status == kStatusKitError)
        return StringsDatabase::instance()->getDbString(StringsDatabase::kErrorTextSet, errorCode);
    return QString();
}

QString formatHexWord(int word)
{
    // The mask keeps the low 16 bits, so a negative int still gives four digits.
    return QStringLiteral("%1").arg(word & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

QString formatVersionWord(int word)
{
    return QStringLiteral("%1.%2").arg((word >> 8) & 0xFF).arg(word & 0xFF);
}

QString formatSingleList(const QList<float> &values)
{
    QStringList texts;
    texts.reserve(values.size());
    for (float value : values)
        texts.append(plainNumberText(value));
    return texts.join(QStringLiteral(" - "));
}

QString removeLineBreaks(const QString &text)
{
    QString result = text;
    // In "trip-\r\nunit" this pass takes the hyphen with the CR, and the next removes the bare LF:
    // "tripunit".
    removeJoiningHyphen(result, u'\r');
    removeJoiningHyphen(result, u'\n');
    return result;
}

} // namespace GenPurposeFormatRoutines
