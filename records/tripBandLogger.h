#pragma once

#include "records/HeaderedLogger.h"

#include <QString>
#include <QVector>

// "tripBand.log" in the program's folder, without time stamps: a header,
// then one line per trip-band data point of the kit's reply (Ie, tab, tdMin,
// tab, tdMax padded to 20 characters). Every call that writes passes
// LoggerError 2000 to the caller (setIsEnabled, logHeader, logData).
class tripBandLogger : public HeaderedLogger
{
public:
    static constexpr int kMaxColumnWidth = 20;

    static tripBandLogger *instance();

    // One line for each of the first numSamples points of a trip-band reply,
    // as the test execution service holds it (ieVals, tdMinVals, tdMaxVals).
    // Asking for more points than the shortest list holds writes the lines
    // it has, then throws LoggerError kSubscriptOutOfRange.
    void logData(int numSamples, const QVector<float> &ie, const QVector<float> &tdMin,
                 const QVector<float> &tdMax);

    // The log line of one point, without the record gap.
    static QString pointLine(float ie, float tdMin, float tdMax);

protected:
    // "Logging started at: " with the date and time, and two empty lines.
    QString headerRecord() const override;

private:
    tripBandLogger();
};
