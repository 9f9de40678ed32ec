/*
 * Writes one labelled, fixed-column record per sensor reading through the base class log, working
 * out the Fahrenheit value from the Celsius one.
 */
#include "records/SensorsLogger.h"

#include "platform/ProgramPaths.h"
#include "records/GenPurposeFormatRoutines.h"

SensorsLogger *SensorsLogger::instance()
{
    static SensorsLogger *log = new SensorsLogger;
    return log;
}

SensorsLogger::SensorsLogger()
    : HeaderedLogger(ProgramPaths::logPath(QStringLiteral("c:\\Sensors.log")), true)
{
}

void SensorsLogger::logData(qint16 tempCelsius, qint32 tripVoltageMv, float dcCurrentAmps, float acVoltageVrms)
{
    if (!isEnabled())
        return;
    using namespace GenPurposeFormatRoutines;
    // The conversion to double comes first so that the division keeps its fraction: 21 gives 37.8
    // + 32 = 69.8, where whole numbers would give 69.
    const double fahrenheit = double(tempCelsius) * 9.0 / 5.0 + 32.0;
    // Labels count towards the column width: "Temp (C): 25" takes 12 characters, so 8 blanks
    // follow before column 20.
    writeRecord(Logger::columnRecord({
        {0, QStringLiteral("Temp (C): ") + QString::number(tempCelsius)},
        {20, QStringLiteral("Temp (F): ") + plainNumberText(fahrenheit)},
        {40, QStringLiteral("Trip Voltage(mV): ") + QString::number(tripVoltageMv)},
        {70, QStringLiteral("Idc (Amps): ") + formatNumber(dcCurrentAmps, u"0.0000")},
        {95, QStringLiteral("Vac (rms Volts): ") + formatNumber(acVoltageVrms, u"0.0000")},
    }));
}
