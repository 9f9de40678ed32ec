/*
 * Builds the display texts from plain numbers: labels and units come from the message table,
 * values from the number formatters, and longer texts are joined with CR LF. It keeps no state;
 * sensorFrequency alone chooses a value rather than a text.
 */
#include "console/KitInfoTexts.h"

#include "records/GenPurposeFormatRoutines.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

#include <QStringList>

namespace {

constexpr float kDefaultSensorFrequency = 60.0f;
constexpr float kLowestFrequency = 1.0f;
constexpr float kHighestFrequency = 100.0f;

QString text(int id)
{
    return MessageTable::text(id);
}

} // namespace

namespace KitInfoTexts {

QString sensorReadings(int tempCelsius, int tripVoltageMv, float dcCurrentAmps, float acVoltageVrms)
{
    using namespace GenPurposeFormatRoutines;
    const QChar blank(QLatin1Char(' '));
    // Computed in double so that the division keeps its fraction: 23 degrees Celsius gives 73.4,
    // where integer arithmetic would give 73.
    const double fahrenheit = double(tempCelsius) * 9.0 / 5.0 + 32.0;
    const QStringList paragraphs = {
        text(MsgId::kTemperature) + QString::number(tempCelsius) + blank + text(MsgId::kDegreesCelsius) + blank
            + text(MsgId::kOpenParen) + plainNumberText(fahrenheit) + blank + text(MsgId::kDegreesFahrenheit)
            + text(MsgId::kCloseParen),
        text(MsgId::kTripVoltage) + QString::number(tripVoltageMv) + blank + text(MsgId::kMilliVolts),
        text(MsgId::kDCCurrent) + formatNumber(dcCurrentAmps, u"0.0000") + blank + text(MsgId::kAmps),
        text(MsgId::kACVoltage) + formatNumber(acVoltageVrms, u"0.0000") + blank + text(MsgId::kVRms),
    };
    // The doubled line break leaves one empty line between readings and none after the last.
    return paragraphs.join(QStringLiteral("\r\n\r\n"));
}

QString versionInfo(int hardwareRev, int appRev, int bootLoaderRev, int mmiDataRev, int eepromDataRev, int appCrc,
                    int bootLoaderCrc)
{
    using namespace GenPurposeFormatRoutines;
    // The hardware revision is shown in decimal, the four other revisions as version words and the
    // two CRC values in hex.
    const QStringList lines = {
        text(MsgId::kHardwareVersionLabel) + QString::number(hardwareRev),
        text(MsgId::kFirmwareVersionLabel) + formatVersionWord(appRev),
        text(MsgId::kBootLoaderVersion) + formatVersionWord(bootLoaderRev),
        text(MsgId::kMMIDataVersion) + formatVersionWord(mmiDataRev),
        text(MsgId::kEEPromDataVersion) + formatVersionWord(eepromDataRev),
        text(MsgId::kApplicationCRCValue) + formatHexWord(appCrc),
        text(MsgId::kBootLoaderCRCValue) + formatHexWord(bootLoaderCrc),
    };
    return lines.join(QStringLiteral("\r\n"));
}

QString counter(int messageId, int value)
{
    return text(messageId) + QString::number(value);
}

float sensorFrequency(float lastAcFrequency)
{
    // Both ends are accepted: 1 and 100 pass through, while 0, 100.5 and NaN give 60.
    if (lastAcFrequency >= kLowestFrequency && lastAcFrequency <= kHighestFrequency)
        return lastAcFrequency;
    return kDefaultSensorFrequency;
}

} // namespace KitInfoTexts
