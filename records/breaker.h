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

// One circuit breaker with its trip unit, as the kit describes it in 43
// registers. Every field but the four masks has an "unknown" value that a
// new record holds and that every display shows as unknown, never as a number.
class breaker
{
public:
    // Unknown values. A Single is unknown only when its bits are exactly those
    // of -1.0: a value that merely compares equal (or rounds) to -1 is a setting.
    static constexpr quint8 unknownCode = 255;
    static constexpr qint16 unknownRangeIndex = -1;
    static constexpr float unknownSingle = -1.0f;
    static bool isUnknownSingle(float value);

    // Registers of one breaker in a kit request or reply.
    static constexpr int registerCount = 43;

    // displayMode bits of asString, in the order the sections appear.
    static constexpr quint8 showBreaker = 2;
    static constexpr quint8 showTripUnit = 1;
    static constexpr quint8 showIdentification = 4;
    static constexpr quint8 showProtection = 8;

    breaker() = default;

    quint8 breakerFamily() const { return m_breakerFamily; }
    void setBreakerFamily(quint8 value) { m_breakerFamily = value; }
    quint8 breakerType() const { return m_breakerType; }
    void setBreakerType(quint8 value) { m_breakerType = value; }
    quint8 standard() const { return m_standard; }
    void setStandard(quint8 value) { m_standard = value; }
    quint8 rating() const { return m_rating; }
    void setRating(quint8 value) { m_rating = value; }
    quint8 numPoles() const { return m_numPoles; }
    void setNumPoles(quint8 value) { m_numPoles = value; }
    quint8 tripUnitFamily() const { return m_tripUnitFamily; }
    void setTripUnitFamily(quint8 value) { m_tripUnitFamily = value; }
    quint8 tripUnitType() const { return m_tripUnitType; }
    void setTripUnitType(quint8 value) { m_tripUnitType = value; }
    quint8 commType() const { return m_commType; }
    void setCommType(quint8 value) { m_commType = value; }
    QString serialNum() const { return m_serialNum; }
    void setSerialNum(const QString &value) { m_serialNum = value; }
    float hwVersion() const { return m_hwVersion; }
    void setHwVersion(float value) { m_hwVersion = value; }
    float fwVersion() const { return m_fwVersion; }
    void setFwVersion(float value) { m_fwVersion = value; }
    float InVal() const { return m_InVal; }
    void setInVal(float value) { m_InVal = value; }
    float IoVal() const { return m_IoVal; }
    void setIoVal(float value) { m_IoVal = value; }
    float IrVal() const { return m_IrVal; }
    void setIrVal(float value) { m_IrVal = value; }
    float trVal() const { return m_trVal; }
    void setTrVal(float value) { m_trVal = value; }
    quint8 idmtlVal() const { return m_idmtlVal; }
    void setIdmtlVal(quint8 value) { m_idmtlVal = value; }
    float ImVal() const { return m_ImVal; }
    void setImVal(float value) { m_ImVal = value; }
    float IsdVal() const { return m_IsdVal; }
    void setIsdVal(float value) { m_IsdVal = value; }
    float tsdVal() const { return m_tsdVal; }
    void setTsdVal(float value) { m_tsdVal = value; }
    float IiVal() const { return m_IiVal; }
    void setIiVal(float value) { m_IiVal = value; }
    float IgVal() const { return m_IgVal; }
    void setIgVal(float value) { m_IgVal = value; }
    float tgVal() const { return m_tgVal; }
    void setTgVal(float value) { m_tgVal = value; }
    qint16 IrRangeIndexVal() const { return m_IrRangeIndexVal; }
    void setIrRangeIndexVal(qint16 value) { m_IrRangeIndexVal = value; }
    qint16 IgRangeIndexVal() const { return m_IgRangeIndexVal; }
    void setIgRangeIndexVal(qint16 value) { m_IgRangeIndexVal = value; }
    qint16 IiRangeIndexVal() const { return m_IiRangeIndexVal; }
    void setIiRangeIndexVal(qint16 value) { m_IiRangeIndexVal = value; }
    qint16 protectionParamsMask() const { return m_protectionParamsMask; }
    void setProtectionParamsMask(qint16 value) { m_protectionParamsMask = value; }
    qint16 adjustableProtectionParamsMask() const { return m_adjustableProtectionParamsMask; }
    void setAdjustableProtectionParamsMask(qint16 value) { m_adjustableProtectionParamsMask = value; }
    qint16 displayedProtectionParamsMask() const { return m_displayedProtectionParamsMask; }
    void setDisplayedProtectionParamsMask(qint16 value) { m_displayedProtectionParamsMask = value; }
    qint16 tripTypesMask() const { return m_tripTypesMask; }
    void setTripTypesMask(qint16 value) { m_tripTypesMask = value; }

    // Copies every field into this record; the record itself stays the same
    // object, so references to it held elsewhere see the new values.
    void clone(const breaker &srcData);
    // Writes registers startIndex..startIndex+42; returns 43.
    int toTestkit(ModbusRegisterControl &control, int startIndex) const;
    // Reads registers startIndex..startIndex+42; returns 43.
    int fromTestkit(const ModbusRegisterControl &control, int startIndex);
    // Labelled lines (label, four spaces, value, CR LF) for the sections
    // selected in displayMode; empty while the strings database is incomplete.
    QString asString(quint8 displayMode) const;
    // The display text of the protection setting of one mask bit (0x8000 Io
    // to 0x0040 tg, Idmtl its name), "Unknown" while it holds its unknown
    // value, empty for a bit that names no setting. The breaker's mask is
    // not looked at: callers decide whether the setting is shown.
    QString protectionSettingText(int maskBit) const;
    // The strings-database name of a code of stringSet (1 to 9), "Unknown"
    // for the unknown code 255.
    static QString codeText(int stringSet, quint8 code);
    // True for the trip-unit families whose kit detects the trip by peak current.
    bool usesPeakCurrentTripDetection() const;
    // Back to the all-unknown state of a new record.
    void cleanObj();
    // The name(value) text: one line per field, "key(value)", at indent
    // spaces. Setting it reads the tokens it holds, sets the fields they name
    // and keeps the others; throws SerializationError, after which the fields
    // set before the fault keep their new values.
    QString serialization(int indent) const;
    void setSerialization(QStringView new_value);

private:
    static std::span<const serializationCommon::FieldKey<breaker>> textKeys();

    quint8 m_breakerFamily = unknownCode;
    quint8 m_breakerType = unknownCode;
    quint8 m_standard = unknownCode;
    quint8 m_rating = unknownCode;
    quint8 m_numPoles = unknownCode;
    quint8 m_tripUnitFamily = unknownCode;
    quint8 m_tripUnitType = unknownCode;
    quint8 m_commType = unknownCode;
    QString m_serialNum;
    float m_hwVersion = unknownSingle;
    float m_fwVersion = unknownSingle;
    float m_InVal = unknownSingle;
    float m_IoVal = unknownSingle;
    float m_IrVal = unknownSingle;
    float m_trVal = unknownSingle;
    quint8 m_idmtlVal = unknownCode;
    float m_ImVal = unknownSingle;
    float m_IsdVal = unknownSingle;
    float m_tsdVal = unknownSingle;
    float m_IiVal = unknownSingle;
    float m_IgVal = unknownSingle;
    float m_tgVal = unknownSingle;
    qint16 m_IrRangeIndexVal = unknownRangeIndex;
    qint16 m_IgRangeIndexVal = unknownRangeIndex;
    qint16 m_IiRangeIndexVal = unknownRangeIndex;
    qint16 m_protectionParamsMask = 0;
    qint16 m_adjustableProtectionParamsMask = 0;
    qint16 m_displayedProtectionParamsMask = 0;
    qint16 m_tripTypesMask = 0;
};
