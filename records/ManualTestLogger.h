#pragma once

#include "records/HeaderedLogger.h"

class TripTestData;

// "c:\mnltest.log" (kept in the program's folder), time-stamped: the result
// of each manual trip test. setIsEnabled, logHeader and logData raise
// LoggerError 2000.
class ManualTestLogger : public HeaderedLogger
{
public:
    static ManualTestLogger *instance();

    // The band name of faultType (0x8000, 0x4000, 0x2000 or 0x1000; empty
    // for any other code) at 0, the injected current at 20, the trip time
    // ("0.###") at 30 and the test status at 40.
    void logData(float injectedIRms, int faultType, const TripTestData &resultsData);

private:
    ManualTestLogger();
};
