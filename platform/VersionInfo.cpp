/*
 * Holds the fixed product texts and takes the version numbers from macros, which must be defined
 * at compile time; the version text and caption are put together from these.
 */
#include "platform/VersionInfo.h"

namespace VersionInfo {

QString productName() { return QStringLiteral("VRNL Report Generator"); }
QString applicationTitle() { return QStringLiteral("trevond"); }
QString companyName() { return QStringLiteral("trevond"); }
QString legalCopyright() { return QStringLiteral("Copyright (C) trevond developers"); }
int major() { return TREVOND_VERSION_MAJOR; }
int minor() { return TREVOND_VERSION_MINOR; }
int revision() { return TREVOND_VERSION_PATCH; }

QString versionText()
{
    // Each arg fills the lowest marker left, so 2, 0 and 7 give "2.0.7".
    return QStringLiteral("%1.%2.%3").arg(major()).arg(minor()).arg(revision());
}

QString caption()
{
    return productName() + QLatin1Char(' ') + versionText();
}

} // namespace VersionInfo
