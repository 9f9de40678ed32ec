/*
 * Writes trip-band points to a log file, one record per point. logData formats each point with
 * pointLine and passes the line to the inherited writeRecord; while logging is disabled it returns
 * without checking its lists.
 */
#include "records/tripBandLogger.h"

#include "platform/ProgramPaths.h"
#include "records/GenPurposeFormatRoutines.h"
#include "records/LoggerError.h"

tripBandLogger *tripBandLogger::instance()
{
    // Created on first use and never deleted, so the pointer stays valid until the process ends.
    static tripBandLogger *log = new tripBandLogger;
    return log;
}

tripBandLogger::tripBandLogger()
    : HeaderedLogger(ProgramPaths::filePath(QStringLiteral("tripBand.log")), false)
{
}

QString tripBandLogger::headerRecord() const
{
    return QStringLiteral("Logging started at: ") + Logger::currentDateTimeText() + QStringLiteral("\r\n\r\n");
}

QString tripBandLogger::pointLine(float ie, float tdMin, float tdMax)
{
    const QString tdMaxText = GenPurposeFormatRoutines::plainNumberText(tdMax);
    // leftJustified only pads: a longer text is kept whole.
    return GenPurposeFormatRoutines::plainNumberText(ie) + QLatin1Char('\t')
           + GenPurposeFormatRoutines::plainNumberText(tdMin) + QLatin1Char('\t')
           + tdMaxText.leftJustified(kMaxColumnWidth, QLatin1Char(' '));
}

void tripBandLogger::logData(int numSamples, const QVector<float> &ie, const QVector<float> &tdMin,
                             const QVector<float> &tdMax)
{
    if (!isEnabled())
        return;
    for (int i = 0; i < numSamples; ++i) {
        // With 5 samples and a shortest list of 3, three lines are written before i = 3 throws.
        if (i >= ie.size() || i >= tdMin.size() || i >= tdMax.size())
            throw LoggerError(LoggerError::kSubscriptOutOfRange, QStringLiteral("tripBandLogger.logData"));
        writeRecord(pointLine(ie[i], tdMin[i], tdMax[i]));
    }
}
