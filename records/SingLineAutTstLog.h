#pragma once

#include "records/HeaderedLogger.h"

class breaker;
class TripTestConfig;
class TripTestData;

// "c:\Trips.log" (kept in the program's folder), time-stamped: one
// fixed-column row per automatic trip test under a line of column titles,
// to be read as a table. setIsEnabled, logHeader and logData raise
// LoggerError 2000.
class SingLineAutTstLog : public HeaderedLogger
{
public:
    static SingLineAutTstLog *instance();

    // The breaker's ratings and trip-unit settings (those its mask holds),
    // the test's current and trip-time band, the measured time, the status,
    // the band (theTripTestType 0 long time to 3 ground fault) and the
    // breaker's names. While the strings database is incomplete the row is
    // empty: the line holds only the stamp and the gap.
    void logData(const breaker &theBreakerCfg, const TripTestConfig &theTripTestCfg,
                 const TripTestData &theTripTestResults, int theTripTestType);

protected:
    // The column titles and two empty lines.
    QString headerRecord() const override;

private:
    SingLineAutTstLog();
};
