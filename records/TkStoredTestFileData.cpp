/*
 * Holds one stored test file and moves it between three forms: the kit's registers, another record
 * of the same type, and the name(value) text. Each direction hands the nested breaker,
 * configurations and results their own share of the work and handles only the name, the test type
 * and the two masks itself. The order of the steps in fromTestkit is the register layout, while in
 * the text the bands are told apart only by the order of their blocks.
 */
#include "records/TkStoredTestFileData.h"

#include "bus/ModbusRegisterControl.h"
#include "bus/StrConvert.h"
#include "records/SerializationError.h"
#include "records/serializationCommon.h"

namespace {
constexpr int kNameRegisters = 10;
// Writing and reading share these keys, so a block is always looked for under the name it was
// written with.
constexpr QStringView kBreakerKey = u"theBreaker";
constexpr QStringView kConfigKey = u"TripTestConfig";
constexpr QStringView kDataKey = u"TripTestData";
}

qint16 TkStoredTestFileData::bandMaskBit(int position)
{
    // The table is unsigned because 0x8000 does not fit a qint16; the cast keeps the bit pattern,
    // so position 1 gives -32768. Position 0 becomes a huge index and makes at() throw, as
    // position 5 does.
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

// A running index walks the reply, moved on by what each part returns. From startIndex 0 the name
// takes 0 to 9, the breaker 10 to 52, the test type 53, the valid mask 54, the configurations 55
// to 78, the second mask 79 and the results 80 to 95.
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

// Copies member by member, so a field added to the class must be added here too.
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

std::span<const serializationCommon::FieldKey<TkStoredTestFileData>> TkStoredTestFileData::textKeys()
{
    using Key = serializationCommon::FieldKey<TkStoredTestFileData>;
    // The name must stay the first row: serialization splits the table after it to place the
    // breaker block.
    static const Key keys[] = {
        {u"nameAtTestkit", &TkStoredTestFileData::m_nameAtTestkit},
        {u"testType", &TkStoredTestFileData::m_testType},
        {u"validTripTestsMask", &TkStoredTestFileData::m_validTripTestsMask},
        {u"tripTestsMask", &TkStoredTestFileData::m_tripTestsMask},
    };
    return keys;
}

QString TkStoredTestFileData::serialization(int indent) const
{
    using namespace serializationCommon;
    const std::span<const FieldKey<TkStoredTestFileData>> keys = textKeys();
    const int inner = indent + 4;
    QString text = fieldLines(*this, keys.first(1), indent);
    text += blockText(indent, kBreakerKey, m_theBreaker.serialization(inner));
    text += fieldLines(*this, keys.subspan(1), indent);
    for (const TripTestConfig &config : m_tripTestCfgSet)
        text += blockText(indent, kConfigKey, config.serialization(inner));
    for (const TripTestData &data : m_tripTestDataSet)
        text += blockText(indent, kDataKey, data.serialization(inner));
    return text;
}

void TkStoredTestFileData::setSerialization(QStringView new_value)
{
    // Each kind of band block counts its own positions, from 1 for every text.
    int configs = 0;
    int results = 0;
    // Hands out the array index and then counts up, so the fourth block gets index 3 and a fifth
    // throws before any band is touched.
    const auto nextPosition = [](int &count, QStringView key) {
        if (count == bandCount)
            throw SerializationError(SerializationError::kInvalidArgument, key.toString());
        return count++;
    };
    serializationCommon::readTokens(new_value, [&](QStringView name, QStringView value) {
        if (name == kBreakerKey)
            m_theBreaker.setSerialization(value);
        else if (name == kConfigKey)
            m_tripTestCfgSet[nextPosition(configs, name)].setSerialization(value);
        else if (name == kDataKey)
            m_tripTestDataSet[nextPosition(results, name)].setSerialization(value);
        else
            serializationCommon::readField(*this, textKeys(), name, value);
    });
}
