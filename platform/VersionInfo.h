#pragma once

#include <QString>

// The program's version resource: what the captions and the About box show.
namespace VersionInfo {

QString productName();
// The title every message box carries.
QString applicationTitle();
QString companyName();
QString legalCopyright();
int major();
int minor();
int revision();
// "major.minor.revision", each a plain decimal number.
QString versionText();
// Product name, a blank, then the version text.
QString caption();

} // namespace VersionInfo
