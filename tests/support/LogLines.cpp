/*
 * Reads the bytes a log holds and builds those of one expected line.
 */
#include "LogLines.h"

#include "records/Logger.h"

#include <QFile>

namespace LogLines {

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray stamped(const QString &record)
{
    // Read at the call, so the clock must still show the time at which the line was logged.
    const QString stamp = Logger::currentDateTimeText();
    // Padding to one less than kRecordColumn starts the record in that column, counted from 1.
    return (stamp.leftJustified(Logger::kRecordColumn - 1, QLatin1Char(' ')) + record + QStringLiteral("\r\n"))
        .toLatin1();
}

} // namespace LogLines
