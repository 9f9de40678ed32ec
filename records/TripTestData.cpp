/*
 * Carries one band's result to and from four registers: the trip time in the first two, then the
 * error code, then the status in the high byte of the last. The text form goes through the table
 * in textKeys in both directions.
 */
#include "records/TripTestData.h"

#include "bus/ModbusRegisterControl.h"
#include "records/RegisterFields.h"
#include "records/serializationCommon.h"

int TripTestData::toTestkit(ModbusRegisterControl &control, int startIndex) const
{
    RegisterFields::writeSingle(control, startIndex, m_tdActual);
    control.setRegisterValue(startIndex + 2, m_errorCode);
    // The status belongs in the high byte, where fromTestkit looks for it: status 10 is written as
    // 0x0A00, or 2560.
    control.setRegisterValue(startIndex + 3, m_status << 8);
    return registerCount;
}

int TripTestData::fromTestkit(const ModbusRegisterControl &control, int startIndex)
{
    m_tdActual = RegisterFields::readSingle(control, startIndex);
    m_errorCode = control.registerValue(startIndex + 2);
    // The kit's low byte of the status register carries nothing of ours.
    m_status = quint8(quint16(control.registerValue(startIndex + 3)) >> 8);
    return registerCount;
}

void TripTestData::clone(const TripTestData &srcData)
{
    *this = srcData;
}

std::span<const serializationCommon::FieldKey<TripTestData>> TripTestData::textKeys()
{
    using Key = serializationCommon::FieldKey<TripTestData>;
    // One table serves both writing and reading, so the keys cannot drift apart.
    static const Key keys[] = {
        {u"tdActual", &TripTestData::m_tdActual},
        {u"errorCode", &TripTestData::m_errorCode},
        {u"status", &TripTestData::m_status},
    };
    return keys;
}

QString TripTestData::serialization(int indent) const
{
    return serializationCommon::fieldLines(*this, textKeys(), indent);
}

void TripTestData::setSerialization(QStringView new_value)
{
    serializationCommon::readFields(*this, textKeys(), new_value);
}
