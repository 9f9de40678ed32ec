/*
 * Converts a breaker's data between the kit's registers, the name(value) text and the lines shown
 * to the user. toTestkit and fromTestkit share one fixed layout of offsets and must change
 * together. For display, asString picks sections by flag and turns codes into words through the
 * shared StringsDatabase, which must be full first. Codes and floats each have a marker for
 * "unknown", and it is tested before a value is looked up or formatted.
 */
#include "records/breaker.h"

#include "bus/ModbusRegisterControl.h"
#include "bus/StrConvert.h"
#include "records/GenPurposeFormatRoutines.h"
#include "records/RegisterFields.h"
#include "records/StringsDatabase.h"
#include "records/serializationCommon.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

#include <bit>
#include <utility>

namespace {

constexpr int kSerialNumRegisters = 5;
// Each register holds two characters, so five registers take at most 10.
constexpr int kSerialNumMaxChars = 2 * kSerialNumRegisters;

// Going through quint16 first keeps the sign of a negative register out of the shift: 0xFF00,
// which is -256 as a qint16, gives 255.
quint8 highByte(qint16 reg) { return quint8(quint16(reg) >> 8); }
quint8 lowByte(qint16 reg) { return quint8(quint16(reg) & 0xFF); }
// The inverse of highByte and lowByte: 2 and 5 make 0x0205, which splits into 2 and 5 again.
int bytePair(quint8 high, quint8 low) { return (high << 8) | low; }

QString unknownText() { return MessageTable::text(MsgId::kUnknown); }

QString numberText(float value)
{
    return breaker::isUnknownSingle(value) ? unknownText()
                                           : GenPurposeFormatRoutines::plainNumberText(value);
}

void appendLine(QString &text, int labelId, const QString &value)
{
    text += MessageTable::text(labelId) + QLatin1String("    ") + value + QLatin1String("\r\n");
}

} // namespace

// The marker is tested before the lookup, so an unknown code never serves as an index into the
// set. The set numbers are those listed at StringsDatabase.
QString breaker::codeText(int stringSet, quint8 code)
{
    if (code == unknownCode)
        return unknownText();
    return StringsDatabase::instance()->getDbString(stringSet, code);
}

// Compares the bits, so only the exact marker counts as unknown; a value merely close to it is an
// ordinary number.
bool breaker::isUnknownSingle(float value)
{
    return std::bit_cast<quint32>(value) == std::bit_cast<quint32>(unknownSingle);
}

void breaker::clone(const breaker &srcData)
{
    *this = srcData;
}

int breaker::toTestkit(ModbusRegisterControl &control, int startIndex) const
{
    // Cutting the text here and resizing below give exactly five registers whatever the length, so
    // the serial number fills offsets 4 to 8 and cannot run into the hardware version at 9.
    QVector<quint16> serial = StrConvert::stringToRegisters(m_serialNum.left(kSerialNumMaxChars));
    serial.resize(kSerialNumRegisters); // zero in every byte the text does not reach

    const int n = startIndex;
    // Two codes share each of the first four registers, the first argument in the high byte.
    // fromTestkit must split them in the same order.
    control.setRegisterValue(n + 0, bytePair(m_standard, m_breakerFamily));
    control.setRegisterValue(n + 1, bytePair(m_breakerType, m_rating));
    control.setRegisterValue(n + 2, bytePair(m_numPoles, m_commType));
    control.setRegisterValue(n + 3, bytePair(m_tripUnitFamily, m_tripUnitType));
    control.setRegisterValues(n + 4, serial);
    RegisterFields::writeSingle(control, n + 9, m_hwVersion);
    RegisterFields::writeSingle(control, n + 11, m_fwVersion);
    RegisterFields::writeSingle(control, n + 13, m_InVal);
    RegisterFields::writeSingle(control, n + 15, m_IoVal);
    control.setRegisterValue(n + 17, m_IrRangeIndexVal);
    control.setRegisterValue(n + 18, m_idmtlVal);
    RegisterFields::writeSingle(control, n + 19, m_IrVal);
    RegisterFields::writeSingle(control, n + 21, m_trVal);
    RegisterFields::writeSingle(control, n + 23, m_ImVal);
    RegisterFields::writeSingle(control, n + 25, m_IsdVal);
    RegisterFields::writeSingle(control, n + 27, m_tsdVal);
    control.setRegisterValue(n + 29, m_IiRangeIndexVal);
    // This register holds no field; it is set to zero, and the float after it starts at offset 31.
    // Offset 34 is treated the same way.
    control.setRegisterValue(n + 30, 0);
    RegisterFields::writeSingle(control, n + 31, m_IiVal);
    control.setRegisterValue(n + 33, m_IgRangeIndexVal);
    control.setRegisterValue(n + 34, 0);
    RegisterFields::writeSingle(control, n + 35, m_IgVal);
    RegisterFields::writeSingle(control, n + 37, m_tgVal);
    control.setRegisterValue(n + 39, m_protectionParamsMask);
    control.setRegisterValue(n + 40, m_adjustableProtectionParamsMask);
    control.setRegisterValue(n + 41, m_displayedProtectionParamsMask);
    control.setRegisterValue(n + 42, m_tripTypesMask);
    // The last offset written is 42, so the block spans 43 registers.
    return registerCount;
}

// Reads the layout toTestkit writes and overwrites every field carried there. The return value
// matters: TkStoredTestFileData adds it to its index to find the test type behind the breaker.
int breaker::fromTestkit(const ModbusRegisterControl &control, int startIndex)
{
    const int n = startIndex;
    const auto reg = [&control, n](int offset) { return control.registerValue(n + offset); };

    m_standard = highByte(reg(0));
    m_breakerFamily = lowByte(reg(0));
    m_breakerType = highByte(reg(1));
    m_rating = lowByte(reg(1));
    m_numPoles = highByte(reg(2));
    m_commType = lowByte(reg(2));
    m_tripUnitFamily = highByte(reg(3));
    m_tripUnitType = lowByte(reg(3));
    m_serialNum = StrConvert::registersToString(control.registerValues(n + 4, kSerialNumRegisters));
    m_hwVersion = RegisterFields::readSingle(control, n + 9);
    m_fwVersion = RegisterFields::readSingle(control, n + 11);
    m_InVal = RegisterFields::readSingle(control, n + 13);
    m_IoVal = RegisterFields::readSingle(control, n + 15);
    m_IrRangeIndexVal = reg(17);
    // The code sits in the low byte of a register of its own; the high byte is dropped.
    m_idmtlVal = lowByte(reg(18));
    m_IrVal = RegisterFields::readSingle(control, n + 19);
    m_trVal = RegisterFields::readSingle(control, n + 21);
    m_ImVal = RegisterFields::readSingle(control, n + 23);
    m_IsdVal = RegisterFields::readSingle(control, n + 25);
    m_tsdVal = RegisterFields::readSingle(control, n + 27);
    m_IiRangeIndexVal = reg(29);
    // Offset 30 is passed over, since toTestkit only puts a zero there.
    m_IiVal = RegisterFields::readSingle(control, n + 31);
    m_IgRangeIndexVal = reg(33);
    m_IgVal = RegisterFields::readSingle(control, n + 35);
    m_tgVal = RegisterFields::readSingle(control, n + 37);
    m_protectionParamsMask = reg(39);
    m_adjustableProtectionParamsMask = reg(40);
    m_displayedProtectionParamsMask = reg(41);
    m_tripTypesMask = reg(42);
    return registerCount;
}

QString breaker::asString(quint8 displayMode) const
{
    // With a database that is not full, codes the kit does know could come out as "Unknown", so no
    // text at all is given.
    if (!StringsDatabase::instance()->isFull())
        return {};

    QString text;
    // The display modes are bits, so several sections can be asked for in one call; they appear in
    // the fixed order below.
    if (displayMode & showBreaker) {
        appendLine(text, MsgId::kBreakerFamily, codeText(1, m_breakerFamily));
        appendLine(text, MsgId::kBreakerType, codeText(2, m_breakerType));
        appendLine(text, MsgId::kStandard, codeText(3, m_standard));
        appendLine(text, MsgId::kInterruptRating, codeText(4, m_rating));
        // The number of poles is a plain count, shown as digits rather than looked up in a string
        // set.
        appendLine(text, MsgId::kNumberPoles, m_numPoles == unknownCode ? unknownText() : QString::number(m_numPoles));
    }
    if (displayMode & showTripUnit) {
        // Families are set 6 and types set 5, the reverse of the order in which the two lines
        // appear.
        appendLine(text, MsgId::kTripUnitFamily, codeText(6, m_tripUnitFamily));
        appendLine(text, MsgId::kTripUnitType, codeText(5, m_tripUnitType));
        appendLine(text, MsgId::kInVal, numberText(m_InVal));
    }
    if (displayMode & showIdentification) {
        appendLine(text, MsgId::kSerialNumber, m_serialNum.isEmpty() ? unknownText() : m_serialNum);
        appendLine(text, MsgId::kHardwareVersion, numberText(m_hwVersion));
        appendLine(text, MsgId::kFirmwareVersion, numberText(m_fwVersion));
    }
    if (displayMode & showProtection) {
        // In the order the lines appear: mask bit, label.
        static constexpr std::pair<int, int> settings[] = {
            {0x8000, MsgId::kIo}, {0x4000, MsgId::kIr}, {0x2000, MsgId::kTr}, {0x1000, MsgId::kIdmtl},
            {0x0800, MsgId::kIm}, {0x0400, MsgId::kIsd}, {0x0200, MsgId::kTsd}, {0x0100, MsgId::kIi},
            {0x0080, MsgId::kIg}, {0x0040, MsgId::kTg},
        };
        // This blank line is added even when no setting follows.
        text += QLatin1String("\r\n");
        for (const auto &[bit, labelId] : settings) {
            // Only settings the breaker has get a line: a mask of 0xC000 shows Io and Ir and
            // nothing else.
            if (m_protectionParamsMask & bit)
                appendLine(text, labelId, protectionSettingText(bit));
        }
    }
    return text;
}

// Expects exactly one bit of the protection mask; a combination of bits matches no case and gives
// an empty text.
QString breaker::protectionSettingText(int maskBit) const
{
    using namespace GenPurposeFormatRoutines;
    const int mask = m_protectionParamsMask;
    // A setting that holds its unknown value never reaches its formatter,
    // which would turn -1.0 into a number.
    const auto shown = [](float value, const auto &format) {
        // The formatter comes in as a callable and runs only for a known value.
        return isUnknownSingle(value) ? unknownText() : format();
    };
    switch (maskBit) {
    case 0x8000:
        return shown(m_IoVal, [&] { return formatIoSetting(m_IoVal, m_InVal); });
    case 0x4000:
        return shown(m_IrVal, [&] { return formatIrSetting(m_IrVal, m_InVal, m_IoVal, mask); });
    case 0x2000:
        return shown(m_trVal, [&] { return formatTrSetting(m_trVal, m_tripUnitType, m_tripUnitFamily); });
    case 0x1000:
        // This setting is a code, not a float, so codeText makes the test for unknown.
        return codeText(9, m_idmtlVal);
    case 0x0800:
        // Im and Isd share a formatter that also takes Ir, Io and the mask, while Ii and Ig below
        // are formatted from In alone.
        return shown(m_ImVal, [&] { return formatIrMultiple(m_ImVal, m_InVal, m_IrVal, m_IoVal, mask); });
    case 0x0400:
        return shown(m_IsdVal, [&] { return formatIrMultiple(m_IsdVal, m_InVal, m_IrVal, m_IoVal, mask); });
    case 0x0200:
        return shown(m_tsdVal, [&] { return formatDelayBand(m_tsdVal); });
    case 0x0100:
        return shown(m_IiVal, [&] { return formatInMultiple(m_IiVal, m_InVal); });
    case 0x0080:
        return shown(m_IgVal, [&] { return formatInMultiple(m_IgVal, m_InVal); });
    case 0x0040:
        return shown(m_tgVal, [&] { return formatDelayBand(m_tgVal); });
    }
    return {};
}

// Decides by the family's text, not its code, so it depends on the strings read from the kit. The
// match is exact, including case. False can also mean that the database is not full yet, so an
// answer kept from before the fill may no longer hold.
bool breaker::usesPeakCurrentTripDetection() const
{
    const StringsDatabase *strings = StringsDatabase::instance();
    if (!strings->isFull())
        return false;
    const QString family = strings->getDbString(6, m_tripUnitFamily);
    return family == QLatin1String("KX") || family == QLatin1String("QRV");
}

// Assigns a new record's values in place, so references to this breaker stay valid.
void breaker::cleanObj()
{
    *this = breaker();
}

std::span<const serializationCommon::FieldKey<breaker>> breaker::textKeys()
{
    using Key = serializationCommon::FieldKey<breaker>;
    // The row order is the order of the text lines and is independent of the register layout. A
    // new field needs a row here to appear in the text, and its own offset in both toTestkit and
    // fromTestkit to reach the kit.
    static const Key keys[] = {
        {u"breakerFamily", &breaker::m_breakerFamily},
        {u"breakerType", &breaker::m_breakerType},
        {u"standard", &breaker::m_standard},
        {u"rating", &breaker::m_rating},
        {u"numPoles", &breaker::m_numPoles},
        {u"tripUnitFamily", &breaker::m_tripUnitFamily},
        {u"tripUnitType", &breaker::m_tripUnitType},
        {u"commType", &breaker::m_commType},
        {u"serialNum", &breaker::m_serialNum},
        {u"hwVersion", &breaker::m_hwVersion},
        {u"fwVersion", &breaker::m_fwVersion},
        {u"InVal", &breaker::m_InVal},
        {u"IoVal", &breaker::m_IoVal},
        {u"IrVal", &breaker::m_IrVal},
        {u"trVal", &breaker::m_trVal},
        {u"idmtlVal", &breaker::m_idmtlVal},
        {u"ImVal", &breaker::m_ImVal},
        {u"IsdVal", &breaker::m_IsdVal},
        {u"tsdVal", &breaker::m_tsdVal},
        {u"IiVal", &breaker::m_IiVal},
        {u"IgVal", &breaker::m_IgVal},
        {u"tgVal", &breaker::m_tgVal},
        {u"IrRangeIndexVal", &breaker::m_IrRangeIndexVal},
        {u"IgRangeIndexVal", &breaker::m_IgRangeIndexVal},
        {u"IiRangeIndexVal", &breaker::m_IiRangeIndexVal},
        {u"protectionParamsMask", &breaker::m_protectionParamsMask},
        {u"adjustableProtectionParamsMask", &breaker::m_adjustableProtectionParamsMask},
        {u"displayedProtectionParamsMask", &breaker::m_displayedProtectionParamsMask},
        {u"tripTypesMask", &breaker::m_tripTypesMask},
    };
    return keys;
}

QString breaker::serialization(int indent) const
{
    return serializationCommon::fieldLines(*this, textKeys(), indent);
}

// Fields the text does not name keep their values, so call cleanObj first when nothing of the old
// breaker may remain.
void breaker::setSerialization(QStringView new_value)
{
    serializationCommon::readFields(*this, textKeys(), new_value);
}
