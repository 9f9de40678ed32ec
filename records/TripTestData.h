#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <span>

class ModbusRegisterControl;
namespace serializationCommon {
template <typename Record>
struct FieldKey;
}

// What happened in one band's trip test: the measured trip time (-1.0 when
// there is none), the kit's error code and the test status (0 to 10; 10 is a
// failure at the kit, described by errorCode). A new record holds 0 everywhere.
class TripTestData
{
public:
    static constexpr int registerCount = 4;

    float tdActual() const { return m_tdActual; }
    void setTdActual(float value) { m_tdActual = value; }
    qint16 errorCode() const { return m_errorCode; }
    void setErrorCode(qint16 value) { m_errorCode = value; }
    quint8 status() const { return m_status; }
    void setStatus(quint8 value) { m_status = value; }

    // Writes 4 registers from startIndex; returns 4.
    int toTestkit(ModbusRegisterControl &control, int startIndex) const;
    // Reads 4 registers from startIndex; returns 4.
    int fromTestkit(const ModbusRegisterControl &control, int startIndex);
    void clone(const TripTestData &srcData);
    // The name(value) text: one line per field, "key(value)", at indent
    // spaces. Setting it reads the tokens it holds, sets the fields they name
    // and keeps the others; throws SerializationError, after which the fields
    // set before the fault keep their new values.
    QString serialization(int indent) const;
    void setSerialization(QStringView new_value);

private:
    static std::span<const serializationCommon::FieldKey<TripTestData>> textKeys();

    float m_tdActual = 0.0f;
    qint16 m_errorCode = 0;
    quint8 m_status = 0;
};
