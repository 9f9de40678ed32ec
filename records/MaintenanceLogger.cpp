/*
 * Routes trace lines to the base class log and drops any LoggerError on the way, so tracing cannot
 * stop its caller.
 */
#include "records/MaintenanceLogger.h"

#include "platform/ProgramPaths.h"
#include "records/LoggerError.h"

MaintenanceLogger *MaintenanceLogger::instance()
{
    static MaintenanceLogger *log = new MaintenanceLogger;
    return log;
}

MaintenanceLogger::MaintenanceLogger()
    : HeaderedLogger(ProgramPaths::logPath(QStringLiteral("c:\\maint.log")), true)
{
}

void MaintenanceLogger::logHeader()
{
    try {
        // The class name is needed: a plain logHeader() would call this override again without
        // end.
        HeaderedLogger::logHeader();
    } catch (const LoggerError &) {
    }
}

void MaintenanceLogger::logData(const QString &logString)
{
    try {
        writeRecord(logString);
    } catch (const LoggerError &) {
    }
}
