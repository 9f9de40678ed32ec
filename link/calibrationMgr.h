#pragma once

#include "link/KitService.h"

#include <QVector>

// Hands the kit a new calibration table for its DC current source or its AC
// voltage source (levels set and levels measured, pairwise) and restores the
// default calibration of either. The kit answers a table with one code: 0
// applied, 1 a source failure, 2 a sensor failure.
class calibrationMgr : public KitService
{
    Q_OBJECT

public:
    enum PendingOp {
        OpCurrentTable = 0,  // 211
        OpVoltageTable = 1,  // 213
        OpRestoreCurrent = 2, // 209
        OpRestoreVoltage = 3  // 210
    };

    explicit calibrationMgr(QObject *parent = nullptr);

    // Value i of measuredValues was measured with the source set to value i
    // of specifiedValues. Fewer measured than specified values throws
    // std::out_of_range and sends nothing. The arrays are copied at the call.
    void calibrateCurrentSource(const QVector<float> &specifiedValues, const QVector<float> &measuredValues);
    void calibrateVoltageSource(const QVector<float> &specifiedValues, const QVector<float> &measuredValues,
                                float voltageFreq);
    void restoreDefaultCurrentCalibration();
    void restoreDefaultVoltageCalibration();

signals:
    void defCurrentCalibrationRestored();
    void defVoltageCalibrationRestored();
    // replyCode: 1, or any code the kit answers that is neither 0 nor 2, so
    // a dialog waiting for the outcome always hears one.
    void currentCalibrationSourceFailure(int replyCode);
    void currentCalibrationSensorFailure();
    void newCurrentCalibrationApplied();
    void voltageCalibrationSourceFailure(int replyCode);
    void voltageCalibrationSensorFailure();
    void newVoltageCalibrationApplied();

private:
    void takeTable(const QVector<float> &specifiedValues, const QVector<float> &measuredValues);
    void putTable(CommandBlockWriter &block) const;
    void replyReceived() override;

    PendingOp m_pendingOp = OpCurrentTable;
    QVector<float> m_specifiedValues;
    QVector<float> m_measuredValues;
    float m_voltageFreq = 0.0f;
};
