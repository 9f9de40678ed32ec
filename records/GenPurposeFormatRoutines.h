#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Turns record values into the texts that windows, logs and the report show.
// Every number text uses one decimal separator, the user's regional one.
namespace GenPurposeFormatRoutines {

// The regional decimal separator that every number text is written (and
// must be read back) with.
QString decimalSeparator();
// Tests only: replaces the regional separator; std::nullopt restores it.
void setDecimalSeparatorForTests(std::optional<QString> separator);

// Plain number text: the shortest decimal text of at most 7 (float) or 15
// (double) significant digits, no trailing zeros, no thousands separator,
// "0" before the separator below 1, and exponent form ("1.5E+08",
// "2.5E-05") when the exponent is below -4 or reaches the digit limit.
QString plainNumberText(float value);
QString plainNumberText(double value);

// The number in a picture of '0' (digit always shown), '#' (digit shown only
// when significant) and '.' (the decimal separator, always written when the
// picture has one): "0.0000", "0.000", "0.###", "0.##", "0.0", ".000", "#".
// Rounded half away from zero from the value's exact binary value.
QString formatNumber(double value, QStringView pattern);

// The report's "to n places": rounded to places decimals from the float's
// exact binary value, exact halves to the even digit, then plain number text.
QString roundToPlacesText(float value, int places);

// Settings with their equivalent in amperes, e.g. "0.8   (320 A)"; "Off"
// for a setting of 0, the setting alone when a factor is unknown (-1.0).
QString formatIoSetting(float Io, float In);
QString formatIrSetting(float Ir, float In, float Io, int mask);
QString formatIrMultiple(float value, float In, float Ir, float Io, int mask);
QString formatInMultiple(float value, float In);
QString formatTrSetting(float tr, int tripUnitType, int tripUnitFamily);

// A tsd or tg delay; a negative value means the flag is on: "0.2 s  On".
QString formatDelayBand(float value);
QString formatSeconds(float value);
QString formatAmps(float value);
QString formatWholeAmps(float value);

// Status 0 to 9 as its own text, 10 as the kit's text for errorCode, any
// other status empty.
QString formatTestStatus(int errorCode, int status);

QString formatHexWord(int word);     // 0x0A05 -> "0A05", -1 -> "FFFF"
QString formatVersionWord(int word); // 0x0310 -> "3.16"

// Plain number texts joined by " - "; empty for an empty list.
QString formatSingleList(const QList<float> &values);

// Removes CR and LF, each with a hyphen right before it, so that a word the
// kit split across lines is joined again.
QString removeLineBreaks(const QString &text);

} // namespace GenPurposeFormatRoutines
