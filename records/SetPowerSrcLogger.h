#pragma once

#include "records/HeaderedLogger.h"

#include <QString>

// "c:\PwrSrc.log" (kept in the program's folder), time-stamped: each source
// set point applied from the console with the measured value and the
// percentage error. setIsEnabled, logHeader and logData raise LoggerError
// 2000.
class SetPowerSrcLogger : public HeaderedLogger
{
public:
    static SetPowerSrcLogger *instance();

    // sourceType at 0 ("Current Source", "Voltage Source"), the set point at
    // 20 and the measured value at 30 (both "0.0000"), the error at 40 ("0.0").
    void logData(float specifiedVal, float measuredVal, float percentErr, const QString &sourceType);

private:
    SetPowerSrcLogger();
};
