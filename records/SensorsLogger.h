#pragma once

#include "records/HeaderedLogger.h"

#include <QtGlobal>

// "c:\Sensors.log" (kept in the program's folder), time-stamped: each
// reading of the kit's sensors. setIsEnabled, logHeader and logData raise
// LoggerError 2000.
class SensorsLogger : public HeaderedLogger
{
public:
    static SensorsLogger *instance();

    // The temperature in Celsius at 0 and in Fahrenheit at 20, the trip
    // voltage at 40, the DC current at 70 and the AC voltage at 95, each
    // after its label.
    void logData(qint16 tempCelsius, qint32 tripVoltageMv, float dcCurrentAmps, float acVoltageVrms);

private:
    SensorsLogger();
};
