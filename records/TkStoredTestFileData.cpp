#include "records/TkStoredTestFileData.h"

#include "link/bus/ModbusRegisterControl.h"
#include "link/bus/StrConvert.h"

namespace {
constexpr int kNameRegisters = 10;
}

qint16 TkStoredTestFileData::bandMaskBit(int position)
{
    static constexpr std::array<quint16, bandCount> bits{0x8000, 0x4000, 0x2000, 0x1000};
    return qint16(bits.at(position - 1));
}

TkStoredTestFileData *TkStoredTestFileData::instance()
{
    static TkStoredTestFileData shared;
    return &shared;
}

TripTestConfig &TkStoredTestFileData::tripTestCfgSet(int position)
{
    return m_tripTestCfgSet.at(position - 1);
}

const TripTestConfig &TkStoredTestFileData::tripTestCfgSet(int position) const
{
    return m_tripTestCfgSet.at(position - 1);
}

TripTestData &TkStoredTestFileData::tripTestDataSet(int position)
{
    return m_tripTestDataSet.at(position - 1);
}

const TripTestData &TkStoredTestFileData::tripTestDataSet(int position) const
{
    return m_tripTestDataSet.at(position - 1);
}

int TkStoredTestFileData::fromTestkit(const ModbusRegisterControl &control, int startIndex)
{
    int index = startIndex;
    m_nameAtTestkit = StrConvert::registersToString(control.registerValues(index, kNameRegisters));
    index += kNameRegisters;
    index += m_theBreaker.fromTestkit(control, index);
    m_testType = control.registerValue(index++);
    m_validTripTestsMask = control.registerValue(index++);
    for (TripTestConfig &config : m_tripTestCfgSet)
        index += config.fromTestkit(control, index);
    m_tripTestsMask = control.registerValue(index++);
    for (TripTestData &data : m_tripTestDataSet)
        index += data.fromTestkit(control, index);
    return index - startIndex;
}

int TkStoredTestFileData::toTestkit(ModbusRegisterControl &, int) const
{
    return 0;
}

void TkStoredTestFileData::clone(const TkStoredTestFileData &srcData)
{
    m_nameAtTestkit = srcData.m_nameAtTestkit;
    m_theBreaker.clone(srcData.m_theBreaker);
    m_testType = srcData.m_testType;
    m_validTripTestsMask = srcData.m_validTripTestsMask;
    m_tripTestsMask = srcData.m_tripTestsMask;
    for (int i = 0; i < bandCount; ++i) {
        m_tripTestCfgSet[i].clone(srcData.m_tripTestCfgSet[i]);
        m_tripTestDataSet[i].clone(srcData.m_tripTestDataSet[i]);
    }
}
