#pragma once

#include "link/KitService.h"

// What the kit measures: its temperature, the trip voltage, the DC current
// and the AC voltage at a given frequency.
class TestkitSensors : public KitService
{
    Q_OBJECT

public:
    explicit TestkitSensors(QObject *parent = nullptr);

    // whichSensors: the mask of the sensors wanted; it travels in one
    // register, so a value outside -32768 to 32767 throws
    // std::overflow_error and nothing is sent.
    void getSensors(int whichSensors, float whichAcVoltageFreq);

signals:
    // validsMask is the mask asked for, not a reply value.
    void sensorMeasurementsObtained(int validsMask, int tempCelsius, int tripVoltageMv, float dcCurrentAmps,
                                    float acVoltageVrms);

private:
    void replyReceived() override;

    int m_whichSensors = 0;
    float m_whichAcVoltageFreq = 0.0f;
};
