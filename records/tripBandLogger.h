#pragma once

#include "records/HeaderedLogger.h"

#include <QString>

// "tripBand.log" in the program's folder, without time stamps: a header,
// then one line per trip-band data point the test execution service has
// received (Ie, tab, tdMin, tab, tdMax padded to 20 characters). Every call
// that writes passes LoggerError 2000 to the caller (setIsEnabled,
// logHeader, logData).
class tripBandLogger : public HeaderedLogger
{
public:
    static constexpr int kMaxColumnWidth = 20;

    static tripBandLogger *instance();

    // One line for each of the first numSamples points of the service's last
    // trip-band reply. Asking for more points than it holds writes the lines
    // it has, then throws LoggerError kSubscriptOutOfRange.
    void logData(int numSamples);

    // The log line of one point, without the record gap.
    static QString pointLine(float ie, float tdMin, float tdMax);

protected:
    // "Logging started at: " with the date and time, and two empty lines.
    QString headerRecord() const override;

private:
    tripBandLogger();
};
