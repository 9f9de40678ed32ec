#pragma once

#include <QFont>
#include <QString>

// The window layouts name the faces of the system they were drawn on; here
// each is mapped to an installed face with the same letter widths, so a text
// that fits its control there fits it here at the same point size.
namespace LayoutFonts {

// The faces the layouts name.
inline const QString kSansSerif = QStringLiteral("MS Sans Serif");
inline const QString kArial = QStringLiteral("Arial");
inline const QString kFixedPitch = QStringLiteral("Courier New");
// A layout's controls use this size unless they say otherwise.
constexpr double kDefaultPointSize = 8.25;

// What each named face is drawn with.
inline const QString kSansSerifInstalled = QStringLiteral("Liberation Sans");
inline const QString kFixedPitchInstalled = QStringLiteral("Liberation Mono");

// Maps the named faces to the installed ones and makes the layouts' default
// font (sans serif, 8.25 pt) the application's. Call once the application
// object exists.
void install();

// A font of a named face at a point size.
QFont font(const QString &face, double pointSize = kDefaultPointSize, bool bold = false, bool italic = false);

} // namespace LayoutFonts
