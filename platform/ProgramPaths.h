#pragma once

#include <QString>

// Where the program keeps its files: the report, the strings cache and the
// logs all live in "the program's folder", which is the executable's folder
// unless a test redirects it.
namespace ProgramPaths {

QString programFolder();

// Redirects every file of the program (tests only). An empty path restores
// the executable's folder.
void setProgramFolder(const QString &folder);

// A file beside the program, e.g. "TabFile.txt" or "str.db".
QString filePath(const QString &fileName);

// Logs are named the way the kit software always named them ("c:\Trips.log");
// they are kept as the bare file name in the program's folder.
QString logPath(const QString &windowsName);

} // namespace ProgramPaths
