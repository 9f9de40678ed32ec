#pragma once

#include "records/Logger.h"

#include <QString>

// "tripBand.log" in the program's folder: a header, then one line per
// trip-band data point the test execution service has received (Ie, tab,
// tdMin, tab, tdMax padded to 20 characters). Errors of its Logger
// (LoggerError) pass to the caller.
class tripBandLogger
{
public:
    static constexpr int kMaxColumnWidth = 20;

    static tripBandLogger *instance();

    QString fileSpec() const { return m_logger.fileSpec(); }
    void setFileSpec(const QString &newSetting) { m_logger.setFileSpec(newSetting); }

    bool isEnabled() const { return m_logger.isEnabled(); }
    // Switching on empties the file every time; only the switch from off to
    // on writes the header.
    void setIsEnabled(bool newSetting);

    void logHeader();
    // One line for each of the first numSamples points of the service's last
    // trip-band reply. Asking for more points than it holds writes the lines
    // it has, then throws LoggerError kSubscriptOutOfRange.
    void logData(int numSamples);

    // The log line of one point, without the record gap.
    static QString pointLine(float ie, float tdMin, float tdMax);

private:
    tripBandLogger();

    Logger m_logger;
    QString m_buffer;
};
