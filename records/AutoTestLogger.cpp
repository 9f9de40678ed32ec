/*
 * Writes automatic trip test lines through the HeaderedLogger base, from a single instance that is
 * created on first use and not deleted.
 */
#include "records/AutoTestLogger.h"

#include "platform/ProgramPaths.h"
#include "records/GenPurposeFormatRoutines.h"
#include "records/TripTestConfig.h"

AutoTestLogger *AutoTestLogger::instance()
{
    static AutoTestLogger *log = new AutoTestLogger;
    return log;
}

// The path is worked out once, so a program folder set after the first instance() call does not
// move this log.
AutoTestLogger::AutoTestLogger()
    : HeaderedLogger(ProgramPaths::logPath(QStringLiteral("c:\\autotest.log")), true)
{
}

void AutoTestLogger::logDataString(const QString &logString)
{
    writeRecord(logString);
}

void AutoTestLogger::logData(const QString &testTitleStr, const TripTestConfig &testCfg)
{
    // Saves formatting the columns while logging is off.
    if (!isEnabled())
        return;
    using GenPurposeFormatRoutines::formatNumber;
    writeRecord(Logger::columnRecord({
        {0, testTitleStr},
        {20, QStringLiteral("tdMin: ") + formatNumber(testCfg.tdMin(), u"0.000")},
        {35, QStringLiteral("tdMax: ") + formatNumber(testCfg.tdMax(), u"0.000")},
    }));
}
