#pragma once

#include <QString>

#include <optional>

// A number the user typed into a box, as the box's type holds it. A text
// converts only when it is a finite number within the type's range, written
// with the user's regional decimal separator (where that is not a point, a
// point is refused rather than misread); blanks around it are ignored. Not a
// number, an infinity, a value beyond the type, an empty or blank text: no
// number. What a caller does then is its own affair.
//
//   const std::optional<float> level = TypedNumber::toSingle(box->text());
//   if (!level)
//       return refuse();
namespace TypedNumber {

// A 32-bit float.
std::optional<float> toSingle(const QString &text);
// A 16-bit whole number: digits with an optional sign, no separator.
std::optional<qint16> toInteger(const QString &text);

} // namespace TypedNumber
