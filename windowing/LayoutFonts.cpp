/*
 * Registers the font substitutions and builds fonts under the layouts' own face names, leaving the
 * replacement to Qt's font matching.
 */
#include "windowing/LayoutFonts.h"

#include <QApplication>

namespace LayoutFonts {

void install()
{
    QFont::insertSubstitution(kSansSerif, kSansSerifInstalled);
    QFont::insertSubstitution(kArial, kSansSerifInstalled);
    QFont::insertSubstitution(kFixedPitch, kFixedPitchInstalled);
    QApplication::setFont(font(kSansSerif));
}

QFont font(const QString &face, double pointSize, bool bold, bool italic)
{
    QFont f(face);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    // Steers Qt towards another typewriter face when no named one is found.
    if (face == kFixedPitch)
        f.setStyleHint(QFont::TypeWriter);
    return f;
}

} // namespace LayoutFonts
