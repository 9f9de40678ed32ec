#include "simkit/SimKitRegisterLayout.h"

#include "bus/StrConvert.h"
#include "bus/motorolaConvert.h"
#include "platform/AnsiCodec.h"

namespace SimKitRegisterLayout {

namespace {

quint16 bytePair(quint8 high, quint8 low)
{
    return quint16(high << 8 | low);
}

float floatAt(const QVector<quint16> &r, int i)
{
    return motorolaConvert::registersToSingle(r.value(i), r.value(i + 1));
}

} // namespace

void appendFloat(QVector<quint16> &registers, float value)
{
    quint16 first = 0;
    quint16 second = 0;
    motorolaConvert::singleToRegisters(value, first, second);
    registers << first << second;
}

QVector<quint16> fixedText(const QString &text, int registers)
{
    QVector<quint16> packed = StrConvert::stringToRegisters(text);
    packed.resize(registers, 0);
    return packed;
}

QVector<quint16> countedText(const QString &text)
{
    const int length = int(AnsiCodec::fromUnicode(text).size());
    return QVector<quint16>{quint16(length)} + fixedText(text, (length + 1) / 2);
}

QVector<quint16> breaker(const SimKitScenario::Breaker &b)
{
    QVector<quint16> r;
    r.reserve(kBreakerRegisters);
    r << bytePair(b.standard, b.breakerFamily)          // 0
      << bytePair(b.breakerType, b.rating)              // 1
      << bytePair(b.numPoles, b.commType)               // 2
      << bytePair(b.tripUnitFamily, b.tripUnitType);    // 3
    r << fixedText(b.serialNum, 5);                     // 4-8
    appendFloat(r, b.hwVersion);                        // 9-10
    appendFloat(r, b.fwVersion);                        // 11-12
    appendFloat(r, b.InVal);                            // 13-14
    appendFloat(r, b.IoVal);                            // 15-16
    r << quint16(b.IrRangeIndexVal);                    // 17
    r << bytePair(0, b.idmtlVal);                       // 18
    appendFloat(r, b.IrVal);                            // 19-20
    appendFloat(r, b.trVal);                            // 21-22
    appendFloat(r, b.ImVal);                            // 23-24
    appendFloat(r, b.IsdVal);                           // 25-26
    appendFloat(r, b.tsdVal);                           // 27-28
    r << quint16(b.IiRangeIndexVal) << 0;               // 29, 30 unused
    appendFloat(r, b.IiVal);                            // 31-32
    r << quint16(b.IgRangeIndexVal) << 0;               // 33, 34 unused
    appendFloat(r, b.IgVal);                            // 35-36
    appendFloat(r, b.tgVal);                            // 37-38
    r << b.protectionParamsMask << b.adjustableProtectionParamsMask
      << b.displayedProtectionParamsMask << b.tripTypesMask; // 39-42
    return r;
}

SimKitScenario::Breaker breakerFrom(const QVector<quint16> &r)
{
    SimKitScenario::Breaker b;
    b.standard = quint8(r.value(0) >> 8);
    b.breakerFamily = quint8(r.value(0));
    b.breakerType = quint8(r.value(1) >> 8);
    b.rating = quint8(r.value(1));
    b.numPoles = quint8(r.value(2) >> 8);
    b.commType = quint8(r.value(2));
    b.tripUnitFamily = quint8(r.value(3) >> 8);
    b.tripUnitType = quint8(r.value(3));
    b.serialNum = StrConvert::registersToString(r.mid(4, 5));
    b.hwVersion = floatAt(r, 9);
    b.fwVersion = floatAt(r, 11);
    b.InVal = floatAt(r, 13);
    b.IoVal = floatAt(r, 15);
    b.IrRangeIndexVal = qint16(r.value(17));
    b.idmtlVal = quint8(r.value(18));
    b.IrVal = floatAt(r, 19);
    b.trVal = floatAt(r, 21);
    b.ImVal = floatAt(r, 23);
    b.IsdVal = floatAt(r, 25);
    b.tsdVal = floatAt(r, 27);
    b.IiRangeIndexVal = qint16(r.value(29));
    b.IiVal = floatAt(r, 31);
    b.IgRangeIndexVal = qint16(r.value(33));
    b.IgVal = floatAt(r, 35);
    b.tgVal = floatAt(r, 37);
    b.protectionParamsMask = r.value(39);
    b.adjustableProtectionParamsMask = r.value(40);
    b.displayedProtectionParamsMask = r.value(41);
    b.tripTypesMask = r.value(42);
    return b;
}

QVector<quint16> testFile(const SimKitScenario::TestFile &f)
{
    QVector<quint16> r = fixedText(f.name, kTestFileNameRegisters); // 0-9
    r << breaker(f.breaker);                                         // 10-52
    r << quint16(f.testType) << f.validTripTestsMask;                // 53, 54
    for (const auto &c : f.configs) {                                // 55-78
        appendFloat(r, c.Irms);
        appendFloat(r, c.tdMin);
        appendFloat(r, c.tdMax);
    }
    r << f.tripTestsMask;                                            // 79
    for (const auto &d : f.results) {                                // 80-95
        appendFloat(r, d.tdActual);
        r << quint16(d.errorCode) << quint16(d.status << 8);
    }
    return r;
}

} // namespace SimKitRegisterLayout
