/*
 * Writes one fixed-column record per applied set point through the base class log; the error is
 * passed in ready-made and is not worked out here from the two values.
 */
#include "records/SetPowerSrcLogger.h"

#include "platform/ProgramPaths.h"
#include "records/GenPurposeFormatRoutines.h"

SetPowerSrcLogger *SetPowerSrcLogger::instance()
{
    static SetPowerSrcLogger *log = new SetPowerSrcLogger;
    return log;
}

SetPowerSrcLogger::SetPowerSrcLogger()
    : HeaderedLogger(ProgramPaths::logPath(QStringLiteral("c:\\PwrSrc.log")), true)
{
}

void SetPowerSrcLogger::logData(float specifiedVal, float measuredVal, float percentErr, const QString &sourceType)
{
    if (!isEnabled())
        return;
    using GenPurposeFormatRoutines::formatNumber;
    // "Current Source" takes 14 characters, so 6 blanks bring the set point to column 20. A longer
    // source name would push the set point to the right, but it would not be cut.
    writeRecord(Logger::columnRecord({
        {0, sourceType},
        {20, formatNumber(specifiedVal, u"0.0000")},
        {30, formatNumber(measuredVal, u"0.0000")},
        {40, formatNumber(percentErr, u"0.0")},
    }));
}
