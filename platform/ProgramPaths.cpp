/*
 * Builds file paths on one base folder: the process-wide override while it is non-empty, else the
 * executable's directory.
 */
#include "platform/ProgramPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString &overrideFolder()
{
    static QString folder;
    return folder;
}
} // namespace

namespace ProgramPaths {

QString programFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString &folder)
{
    overrideFolder() = folder;
}

QString filePath(const QString &fileName)
{
    return QDir(programFolder()).filePath(fileName);
}

QString logPath(const QString &windowsName)
{
    QString name = windowsName;
    // A backslash is no separator to Qt on Linux, so both kinds are searched: "c:\Trips.log" is
    // cut at index 2 and leaves "Trips.log".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    return filePath(name);
}

} // namespace ProgramPaths
