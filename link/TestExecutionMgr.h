#pragma once

#include "link/KitService.h"
#include "records/TripTestConfig.h"
#include "records/TripTestData.h"

#include <QString>
#include <QVector>

#include <array>
#include <functional>

class CommandBlockWriter;
class breaker;

// Drives trip tests on the kit: starts, polls and stops manual and automatic
// tests, reads the kit's automatic-test configuration for a breaker, clears a
// test error and asks for trip-band data points. One command per call; the
// outcome arrives as exactly one of the signals below (16-bit kit values are
// carried as int).
class TestExecutionMgr : public KitService
{
    Q_OBJECT

public:
    // The command in progress.
    enum PendingOp {
        OpStartAutomatic = 0,
        OpStartManual = 1,
        OpStopAutomatic = 2,
        OpStopManual = 3,
        OpAutomaticStatus = 4,
        OpManualStatus = 5,
        OpAutomaticConfig = 6,
        OpTripBand = 7,
        OpClearTestError = 8
    };

    static constexpr int kStatusDataVersion = 1;
    static constexpr int kBandCount = 4;

    static TestExecutionMgr *instance();

    // The indexed getters report a bad index as a message box with the
    // application title and an OK button; the window layer installs the box.
    // Without one the text goes to the warning log.
    using MessageBoxHandler = std::function<void(const QString &text)>;
    static void setMessageBoxHandler(MessageBoxHandler handler);

    bool silentMode() const { return m_silentMode; }
    void setSilentMode(bool theSetting) { m_silentMode = theSetting; }

    // Points of the last accepted trip-band reply; empty until the first one.
    QVector<float> ieVals() const { return m_ieVals; }
    QVector<float> tdMinVals() const { return m_tdMinVals; }
    QVector<float> tdMaxVals() const { return m_tdMaxVals; }

    // Element Index And 3 (long time, short time, instantaneous, ground
    // fault). The element is refilled in place by later replies, so the
    // reference stays valid and current. An Index above 3 is reported
    // (messages 171/172) unless silentMode; a negative one silently wraps.
    TripTestConfig &automaticTripTestCfgObject(int Index);
    TripTestData &automaticTripTestDataObject(int Index);

    // The breaker and configuration are written into the request at once;
    // they are not copied, and the caller keeps them.
    void startAutomaticTripTest(breaker &automaticTestBreakerCfg, int whichTripTest,
                                TripTestConfig &whichTripTestConfig);
    void stopAutomaticTripTest();
    void getAutomaticTripTestStatus();
    void getAutomaticTripTestConfiguration(breaker &automaticTestBreakerCfg);
    void startManualTripTest(breaker &manualTestBreakerCfg, int whichTripTest, float whichIRmsValue);
    void stopManualTripTest();
    void getManualTripTestStatus();
    // numSamples from 1 to 20: the reply of 6 x numSamples + 1 registers must
    // fit one register read.
    void getTripBandDataPoints(breaker &cfgdBreaker, int numSamples, float startingIeVal,
                               float incrIeVal, int faultStyle);
    void clearTestError(int theErrToClear);

signals:
    void manualTestStopRequestIssued();
    void automaticTestStopRequestIssued();
    void manualTestStartRequestIssued(int status);
    void automaticTestStartRequestIssued(int status);
    void errorAtTestkit(int errCode);
    void wrongDataVersionFromTestkit(int rcvdVersionNumber);
    void manualTripTestStatusObtained(bool isTestComplete, TripTestData *theResults);
    void tripBandDataAcquired();
    void automaticTripTestStatusObtained(bool isTestComplete);
    void automaticTripTestCfgInfoObtained(int validTripTestMask);
    void clearTestErrorCalled();

private:
    TestExecutionMgr();

    void send(PendingOp op, int commandId);
    void writeArguments(CommandBlockWriter &block);
    void replyReceived() override;
    void statusReplied();
    void tripBandReplied();

    PendingOp m_pendingOp = OpStartAutomatic;
    breaker *m_breaker = nullptr;
    int m_whichTripTest = 0;
    float m_whichIRmsValue = 0.0f;
    TripTestConfig *m_tripTestConfig = nullptr;
    int m_numSamples = 0;
    float m_startingIeVal = 0.0f;
    float m_incrIeVal = 0.0f;
    int m_faultStyle = 0;
    int m_theErrToClear = 0;
    bool m_statusDoneSeen = false;
    bool m_silentMode = false;

    std::array<TripTestConfig, kBandCount> m_automaticTripTestCfgs{};
    std::array<TripTestData, kBandCount> m_automaticTripTestResults{};
    TripTestData m_manualTripTestResult;

    QVector<float> m_ieVals;
    QVector<float> m_tdMinVals;
    QVector<float> m_tdMaxVals;
};
