#pragma once

#include <QByteArray>
#include <QString>

// What a log file holds, for comparing logs byte for byte.
namespace LogLines {

// The whole file, or "<missing>" when it cannot be read.
QByteArray fileContents(const QString &path);

// One written line of a time-stamped log: the stamp of the log's clock,
// blanks up to the record column, the record, CR LF (Latin-1 texts only).
QByteArray stamped(const QString &record);

} // namespace LogLines
