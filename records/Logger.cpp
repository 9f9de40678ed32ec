/*
 * Formats records and appends them to the log's file, opening it anew for each call. logRecord
 * joins an optional stamp from currentDateTimeText, the gap from recordPrefix and the record, then
 * encodes and writes the line. setIsEnabled must come first, since records are dropped while the
 * switch is off. columnRecord only builds text and touches neither the file nor the switch; its
 * columns count from the start of the record, not of the line.
 */
#include "records/Logger.h"

#include "platform/AnsiCodec.h"
#include "records/LoggerError.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

namespace {

// The text before a record: the stamp (if any), then blanks up to the record
// column. A stamp that already reaches the column gets one blank, so the
// record stays on the stamp's line.
QString recordPrefix(const QString &stamp)
{
    // With the record column at 30, 29 characters come before it: no stamp gives 29 blanks, a
    // stamp of 19 characters gets 10, and one of 29 gets a single blank, which moves the record to
    // column 31.
    const int before = Logger::kRecordColumn - 1;
    if (stamp.size() >= before)
        return stamp + QLatin1Char(' ');
    return stamp + QString(before - stamp.size(), QLatin1Char(' '));
}

std::optional<QDateTime> &nowOverride()
{
    static std::optional<QDateTime> now;
    return now;
}

} // namespace

void Logger::setIsEnabled(bool newSetting)
{
    // Set before the file is tried, so a throw below leaves the log switched on.
    m_isEnabled = newSetting;
    if (!newSetting)
        return;
    QFile file(m_fileSpec);
    if (m_fileSpec.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw LoggerError(LoggerError::kFileAccess, QStringLiteral("Logger.isEnabled"));
    file.close();
}

void Logger::logRecord(const QString &record)
{
    if (!m_isEnabled)
        return;
    const QString stamp = m_doTimeStampLogging ? currentDateTimeText() : QString();
    const QByteArray line = AnsiCodec::fromUnicode(recordPrefix(stamp) + record + QStringLiteral("\r\n"));

    QFile file(m_fileSpec);
    bool ok = !m_fileSpec.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Append);
    // The byte count is compared with the encoded line, not with the QString. QFile buffers its
    // writes, so a full disk may show only in flush(); without that step the record could be lost
    // unnoticed.
    ok = ok && file.write(line) == line.size();
    ok = ok && file.flush();
    file.close();
    if (!ok)
        throw LoggerError(LoggerError::kFileAccess, QStringLiteral("Logger.logRecord"));
}

QString Logger::currentDateTimeText()
{
    const QLocale locale = QLocale::system();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Drops the time zone and the blanks before it: "HH:mm:ss tttt" becomes "HH:mm:ss".
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    // Date and time are taken from one moment, so a stamp made around midnight cannot pair the old
    // date with the new time.
    const QDateTime now = nowOverride().value_or(QDateTime::currentDateTime());
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(now.time(), timeFormat);
}

void Logger::setNowForTests(std::optional<QDateTime> now)
{
    nowOverride() = std::move(now);
}

QString Logger::columnRecord(std::initializer_list<std::pair<int, QString>> fields)
{
    QString record;
    for (const auto &[column, text] : fields) {
        // For a field at column 20, a record of 14 characters gets 6 blanks, while one of 22 gets
        // a single blank and the field starts at 23.
        if (record.size() < column)
            record += QString(column - record.size(), QLatin1Char(' '));
        else if (record.size() > column)
            record += QLatin1Char(' ');
        record += text;
    }
    return record;
}
