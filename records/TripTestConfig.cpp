/*
 * Carries three floats to and from the kit, each taking two registers, at offsets 0, 2 and 4 from
 * startIndex. The same three fields are written to and read from text through the one table in
 * textKeys.
 */
#include "records/TripTestConfig.h"

#include "records/RegisterFields.h"
#include "records/serializationCommon.h"

int TripTestConfig::toTestkit(ModbusRegisterControl &control, int startIndex) const
{
    RegisterFields::writeSingle(control, startIndex, m_Irms);
    RegisterFields::writeSingle(control, startIndex + 2, m_tdMin);
    RegisterFields::writeSingle(control, startIndex + 4, m_tdMax);
    return registerCount;
}

// Must use the same offsets as toTestkit; the returned count lets a caller step to the next
// configuration.
int TripTestConfig::fromTestkit(const ModbusRegisterControl &control, int startIndex)
{
    m_Irms = RegisterFields::readSingle(control, startIndex);
    m_tdMin = RegisterFields::readSingle(control, startIndex + 2);
    m_tdMax = RegisterFields::readSingle(control, startIndex + 4);
    return registerCount;
}

void TripTestConfig::clone(const TripTestConfig &srcData)
{
    *this = srcData;
}

std::span<const serializationCommon::FieldKey<TripTestConfig>> TripTestConfig::textKeys()
{
    using Key = serializationCommon::FieldKey<TripTestConfig>;
    // Pairs each text key with its member; a field without a row here would be neither written nor
    // read.
    static const Key keys[] = {
        {u"Irms", &TripTestConfig::m_Irms},
        {u"tdMin", &TripTestConfig::m_tdMin},
        {u"tdMax", &TripTestConfig::m_tdMax},
    };
    return keys;
}

QString TripTestConfig::serialization(int indent) const
{
    return serializationCommon::fieldLines(*this, textKeys(), indent);
}

void TripTestConfig::setSerialization(QStringView new_value)
{
    serializationCommon::readFields(*this, textKeys(), new_value);
}
