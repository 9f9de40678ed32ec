#pragma once

#include "records/HeaderedLogger.h"

#include <QString>

// "c:\maint.log" (kept in the program's folder), time-stamped: the trace line
// of every event the test window handles. A failing trace must never
// interrupt the test window, so logHeader and logData swallow every file
// error and the record is lost; only setIsEnabled raises LoggerError 2000
// (the file cannot be emptied).
class MaintenanceLogger : public HeaderedLogger
{
public:
    static MaintenanceLogger *instance();

    // Never raises.
    void logHeader() override;
    // The text as it stands. Never raises.
    void logData(const QString &logString);

private:
    MaintenanceLogger();
};
