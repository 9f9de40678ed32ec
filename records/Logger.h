#pragma once

#include <QDateTime>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

// The base text log: one file, switched on (which empties it) and off, one
// record appended per call, optionally after the date and time. The file is
// opened and closed for every record so that nothing stays open between calls.
// Text is Windows-1252 with CR LF line ends.
class Logger
{
public:
    // Records start at this character position (1-based) of their line, so
    // that stamped and unstamped logs line up.
    static constexpr int kRecordColumn = 30;

    QString fileSpec() const { return m_fileSpec; }
    void setFileSpec(const QString &newSetting) { m_fileSpec = newSetting; }

    bool isEnabled() const { return m_isEnabled; }
    // True creates or empties the file at once. Throws LoggerError 2000
    // ("Logger.isEnabled") when it cannot; the log stays switched on, so every
    // later record fails the same way until the file can be written.
    void setIsEnabled(bool newSetting);

    bool doTimeStampLogging() const { return m_doTimeStampLogging; }
    void setDoTimeStampLogging(bool newSetting) { m_doTimeStampLogging = newSetting; }

    // Appends [stamp] gap record CR LF while switched on; does nothing while
    // off, whatever fileSpec holds. Throws LoggerError 2000
    // ("Logger.logRecord") when the file cannot be appended to; the record is
    // then lost.
    void logRecord(const QString &record);

    // The current date (short format) and time (long format, no time zone) of
    // the system's regional settings, one blank between them.
    static QString currentDateTimeText();
    // Tests only: every stamp shows this moment instead of the system clock;
    // std::nullopt goes back to the clock.
    static void setNowForTests(std::optional<QDateTime> now);

    // A record of fields at fixed columns (counted from 0 at the start of the
    // record): blanks are appended before each field up to its column; the
    // last field is not padded. A field that runs past the next column is
    // kept whole and gets one blank after it, so no value is lost and the
    // fields still stand apart; the columns after it line up again as soon
    // as there is room.
    static QString columnRecord(std::initializer_list<std::pair<int, QString>> fields);

private:
    QString m_fileSpec;
    bool m_isEnabled = false;
    bool m_doTimeStampLogging = false;
};
