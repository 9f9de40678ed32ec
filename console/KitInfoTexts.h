#pragma once

#include <QString>

#include <array>

// What the console's kit information tabs show, made from the values the kit
// services report: no widgets, so the texts are tested without a window.
namespace KitInfoTexts {

// The four readings as four paragraphs separated by an empty line.
QString sensorReadings(int tempCelsius, int tripVoltageMv, float dcCurrentAmps, float acVoltageVrms);

// The seven version lines joined by CR LF.
QString versionInfo(int hardwareRev, int appRev, int bootLoaderRev, int mmiDataRev, int eepromDataRev, int appCrc,
                    int bootLoaderCrc);

// A counter after its message text; the services hand counters on signed.
QString counter(int messageId, int value);

// The frequency the sensor request carries: the last accepted voltage-source
// frequency when it lies from 1 to 100, else 60.
float sensorFrequency(float lastAcFrequency);

// The kit's switch bits, one per check box, top to bottom. The two gain bits
// are not in ascending order.
inline constexpr std::array<int, 10> kSwitchMasks = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x1000, 0x800};
inline constexpr std::array<const char *, 10> kSwitchCaptions = {
    "Enable Vsrc", "Apply Vsrc", "Test Vsrc", "Vrange", "TU Test", "Rev I", "Fwd I", "Enable Isrc", "Igain", "Vgain"};

} // namespace KitInfoTexts
