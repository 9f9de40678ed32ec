#pragma once

#include "records/HeaderedLogger.h"

#include <QString>

class TripTestConfig;

// "c:\autotest.log" (kept in the program's folder), time-stamped: free text
// lines and the trip-time band of each automatic trip test. setIsEnabled,
// logHeader, logDataString and logData raise LoggerError 2000.
class AutoTestLogger : public HeaderedLogger
{
public:
    static AutoTestLogger *instance();

    // The text as it stands.
    void logDataString(const QString &logString);
    // testTitleStr at 0, "tdMin: " at 20 and "tdMax: " at 35, each band
    // limit "0.000".
    void logData(const QString &testTitleStr, const TripTestConfig &testCfg);

private:
    AutoTestLogger();
};
