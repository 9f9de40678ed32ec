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

// What one band's trip test is to do: the test current and the trip-time
// band the trip must fall into. A new record holds 0 in every field.
class TripTestConfig
{
public:
    static constexpr int registerCount = 6;

    float Irms() const { return m_Irms; }
    void setIrms(float value) { m_Irms = value; }
    float tdMin() const { return m_tdMin; }
    void setTdMin(float value) { m_tdMin = value; }
    float tdMax() const { return m_tdMax; }
    void setTdMax(float value) { m_tdMax = value; }

    // Writes 6 registers from startIndex; returns 6.
    int toTestkit(ModbusRegisterControl &control, int startIndex) const;
    // Reads 6 registers from startIndex; returns 6.
    int fromTestkit(const ModbusRegisterControl &control, int startIndex);
    void clone(const TripTestConfig &srcData);
    // The name(value) text: one line per field, "key(value)", at indent
    // spaces. Setting it reads the tokens it holds, sets the fields they name
    // and keeps the others; throws SerializationError, after which the fields
    // set before the fault keep their new values.
    QString serialization(int indent) const;
    void setSerialization(QStringView new_value);

private:
    static std::span<const serializationCommon::FieldKey<TripTestConfig>> textKeys();

    float m_Irms = 0.0f;
    float m_tdMin = 0.0f;
    float m_tdMax = 0.0f;
};
