#pragma once

#include "records/TripTestConfig.h"
#include "records/TripTestData.h"
#include "records/breaker.h"

#include <QString>
#include <QStringView>
#include <array>
#include <span>

class ModbusRegisterControl;
namespace serializationCommon {
template <typename Record>
struct FieldKey;
}

// One test file as the kit stores it: its name, the breaker it was run on,
// and per protection band the test configuration and result.
//
// The breaker and the four configurations and results are created with the
// record and never replaced, only refilled, so windows may keep references
// to them across fetches and clones.
class TkStoredTestFileData
{
public:
    // Band positions, counted from 1, in the kit's order.
    static constexpr int bandCount = 4;
    static constexpr int longTimePosition = 1;
    static constexpr int shortTimePosition = 2;
    static constexpr int instantaneousPosition = 3;
    static constexpr int groundFaultPosition = 4;
    // Bit of a band position (1 to 4) in validTripTestsMask and tripTestsMask:
    // &H8000 long time, &H4000 short time, &H2000 instantaneous, &H1000 ground fault.
    static qint16 bandMaskBit(int position);

    // Registers of a stored test file in command 295's reply.
    static constexpr int registerCount = 96;

    // The one record the kit road fetches into; created on first use.
    static TkStoredTestFileData *instance();

    QString nameAtTestkit() const { return m_nameAtTestkit; }
    void setNameAtTestkit(const QString &value) { m_nameAtTestkit = value; }
    breaker &theBreaker() { return m_theBreaker; }
    const breaker &theBreaker() const { return m_theBreaker; }
    // 0 manual tests, anything else automatic tests.
    qint16 testType() const { return m_testType; }
    void setTestType(qint16 value) { m_testType = value; }
    qint16 validTripTestsMask() const { return m_validTripTestsMask; }
    void setValidTripTestsMask(qint16 value) { m_validTripTestsMask = value; }
    // position 1 to 4 (band order above); any other position throws
    // std::out_of_range.
    TripTestConfig &tripTestCfgSet(int position);
    const TripTestConfig &tripTestCfgSet(int position) const;
    qint16 tripTestsMask() const { return m_tripTestsMask; }
    void setTripTestsMask(qint16 value) { m_tripTestsMask = value; }
    TripTestData &tripTestDataSet(int position);
    const TripTestData &tripTestDataSet(int position) const;

    // Reads the 96 registers from startIndex; returns 96.
    int fromTestkit(const ModbusRegisterControl &control, int startIndex);
    // The kit never receives a test file: writes nothing, returns 0.
    int toTestkit(ModbusRegisterControl &control, int startIndex) const;
    // Deep copy into this record's own breaker, configurations and results.
    void clone(const TkStoredTestFileData &srcData);
    // The name(value) text: the name line, the "theBreaker" block, the three
    // Integer lines, four "TripTestConfig" and four "TripTestData" blocks,
    // at indent spaces (blocks' contents at indent + 4). Setting it reads the
    // tokens it holds: each "TripTestConfig" (and "TripTestData") block fills
    // the next position from 1; keys it lacks keep their values. Throws
    // SerializationError, kInvalidArgument for a fifth block of either kind;
    // what was set before the fault stays set.
    QString serialization(int indent) const;
    void setSerialization(QStringView new_value);

private:
    static std::span<const serializationCommon::FieldKey<TkStoredTestFileData>> textKeys();

    QString m_nameAtTestkit;
    breaker m_theBreaker;
    qint16 m_testType = 0;
    qint16 m_validTripTestsMask = 0;
    std::array<TripTestConfig, bandCount> m_tripTestCfgSet{};
    qint16 m_tripTestsMask = 0;
    std::array<TripTestData, bandCount> m_tripTestDataSet{};
};
