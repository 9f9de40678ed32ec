/*
 * Checks the breaker record against its block of 43 registers in both directions, and against its
 * text form. A list of name, getter and setter per field lets the same table of rows drive reading
 * and writing, while one block with every field set feeds the round-trip, copy and text tests.
 * Blocks pass through a register control at an offset of 4, so a position counted from 0 shows up.
 * Whatever needs names from the strings database first writes or removes str.db in a temporary
 * folder and then resets the string manager, so the program folder has to be set before.
 */
#include "bus/ModbusRegisterControl.h"
#include "link/testkitStringMgr.h"
#include "platform/ProgramPaths.h"
#include "records/breaker.h"
#include "support/StringsDbFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <bit>
#include <cmath>
#include <functional>

namespace {

// Every field by its name, so one table can drive both register directions.
struct FieldAccess
{
    QString name;
    std::function<QVariant(const breaker &)> get;
    std::function<void(breaker &, const QVariant &)> set;
};

// Getter and setter are deduced from member pointers. A setter may take a const reference, so
// decay_t strips S down to the plain value type, which QVariant::value needs; the getter's
// QVariant keeps the exact type, quint8 or float, and describe() depends on that.
template <typename G, typename S>
FieldAccess access(const char *name, G (breaker::*getter)() const, void (breaker::*setter)(S))
{
    using T = std::decay_t<S>;
    return {QString::fromLatin1(name),
            [getter](const breaker &b) { return QVariant::fromValue((b.*getter)()); },
            [setter](breaker &b, const QVariant &v) { (b.*setter)(v.value<T>()); }};
}

// Built on the first call and kept until the program ends, so the references that field() returns
// stay valid. verifySameFields() compares just what is listed here: a field added to breaker and
// not to this list goes unchecked.
const QList<FieldAccess> &fields()
{
    static const QList<FieldAccess> all = {
        access("breakerFamily", &breaker::breakerFamily, &breaker::setBreakerFamily),
        access("breakerType", &breaker::breakerType, &breaker::setBreakerType),
        access("standard", &breaker::standard, &breaker::setStandard),
        access("rating", &breaker::rating, &breaker::setRating),
        access("numPoles", &breaker::numPoles, &breaker::setNumPoles),
        access("tripUnitFamily", &breaker::tripUnitFamily, &breaker::setTripUnitFamily),
        access("tripUnitType", &breaker::tripUnitType, &breaker::setTripUnitType),
        access("commType", &breaker::commType, &breaker::setCommType),
        access("serialNum", &breaker::serialNum, &breaker::setSerialNum),
        access("hwVersion", &breaker::hwVersion, &breaker::setHwVersion),
        access("fwVersion", &breaker::fwVersion, &breaker::setFwVersion),
        access("InVal", &breaker::InVal, &breaker::setInVal),
        access("IoVal", &breaker::IoVal, &breaker::setIoVal),
        access("IrVal", &breaker::IrVal, &breaker::setIrVal),
        access("trVal", &breaker::trVal, &breaker::setTrVal),
        access("idmtlVal", &breaker::idmtlVal, &breaker::setIdmtlVal),
        access("ImVal", &breaker::ImVal, &breaker::setImVal),
        access("IsdVal", &breaker::IsdVal, &breaker::setIsdVal),
        access("tsdVal", &breaker::tsdVal, &breaker::setTsdVal),
        access("IiVal", &breaker::IiVal, &breaker::setIiVal),
        access("IgVal", &breaker::IgVal, &breaker::setIgVal),
        access("tgVal", &breaker::tgVal, &breaker::setTgVal),
        access("IrRangeIndexVal", &breaker::IrRangeIndexVal, &breaker::setIrRangeIndexVal),
        access("IgRangeIndexVal", &breaker::IgRangeIndexVal, &breaker::setIgRangeIndexVal),
        access("IiRangeIndexVal", &breaker::IiRangeIndexVal, &breaker::setIiRangeIndexVal),
        access("protectionParamsMask", &breaker::protectionParamsMask, &breaker::setProtectionParamsMask),
        access("adjustableProtectionParamsMask", &breaker::adjustableProtectionParamsMask,
               &breaker::setAdjustableProtectionParamsMask),
        access("displayedProtectionParamsMask", &breaker::displayedProtectionParamsMask,
               &breaker::setDisplayedProtectionParamsMask),
        access("tripTypesMask", &breaker::tripTypesMask, &breaker::setTripTypesMask),
    };
    return all;
}

// A name that is not listed ends the run through qFatal(), which does not return, so a misspelt
// row cannot pass unnoticed.
const FieldAccess &field(const QString &name)
{
    for (const FieldAccess &f : fields()) {
        if (f.name == name)
            return f;
    }
    qFatal("no field %s", qPrintable(name));
}

// Singles by their bits: -1.0 must not pass for -0.99999994, nor NaN for NaN.
QString describe(const QVariant &v)
{
    // Neighbouring floats can print as the same decimal text, so the eight hex digits of the
    // pattern are added: -1.0 ends in bf800000, the next float above it in bf7fffff. Other types
    // compare by their plain text.
    if (v.typeId() == QMetaType::Float)
        return QStringLiteral("%1 (bits %2)").arg(v.toFloat()).arg(std::bit_cast<quint32>(v.toFloat()), 8, 16, QLatin1Char('0'));
    return v.toString();
}

float fromBits(quint32 bits) { return std::bit_cast<float>(bits); }

// Where the breaker begins in a command block (after id, length, 1, version).
constexpr int kStart = 4;

// A reply in which every field has a value of its own: standard 1, family 2,
// type 0, rating 1, 3 poles, comm 0, trip-unit family 0 and type 1,
// "SN-0042", versions 1.5 and 2.25, In 400, Io 0.8, Ir range 3, Idmtl 1,
// Ir 1, tr 0.5, Im 6, Isd 3, tsd -0.2, Ii range 2, Ii 10, Ig range -2,
// Ig 0.2, tg -0.1, then the four masks.
const QVector<quint16> kEveryField = {
    0x0102, 0x0001, 0x0300, 0x0001,                 // 0-3 byte pairs
    0x534E, 0x2D30, 0x3034, 0x3200, 0x0000,         // 4-8 serial number
    0x3FC0, 0x0000, 0x4010, 0x0000,                 // 9-12 versions
    0x43C8, 0x0000, 0x3F4C, 0xCCCD,                 // 13-16 In, Io
    0x0003, 0x0001,                                 // 17 Ir range, 18 Idmtl
    0x3F80, 0x0000, 0x3F00, 0x0000,                 // 19-22 Ir, tr
    0x40C0, 0x0000, 0x4040, 0x0000, 0xBE4C, 0xCCCD, // 23-28 Im, Isd, tsd
    0x0002, 0x0000, 0x4120, 0x0000,                 // 29 Ii range, 30, 31-32 Ii
    0xFFFE, 0x0000, 0x3E4C, 0xCCCD, 0xBDCC, 0xCCCD, // 33 Ig range, 34, 35-38 Ig, tg
    0xFFC0, 0x8000, 0x1234, 0xE000,                 // 39-42 masks
};

// Block index 0 lands in register kStart and the record is read from the same place, so indexes in
// a test's block equal the field offsets in layoutTable().
breaker breakerFrom(const QVector<quint16> &block)
{
    ModbusRegisterControl control;
    control.setRegisterValues(kStart, block);
    breaker b;
    b.fromTestkit(control, kStart);
    return b;
}

// Each kind of field has its own mark for unknown: 255 for codes, an empty serial number, the bits
// of -1.0 for singles, -1 for range indexes and 0 for masks. A failed check leaves this helper and
// not the calling test, though the test still counts as failed.
void verifyAllUnknown(const breaker &b)
{
    for (quint8 code : {b.breakerFamily(), b.breakerType(), b.standard(), b.rating(), b.numPoles(),
                        b.tripUnitFamily(), b.tripUnitType(), b.commType(), b.idmtlVal()})
        QCOMPARE(code, quint8(255));
    QVERIFY(b.serialNum().isEmpty());
    // QCOMPARE on floats is approximate and would let a neighbour of -1.0 through, so the bits are
    // compared.
    for (float v : {b.hwVersion(), b.fwVersion(), b.InVal(), b.IoVal(), b.IrVal(), b.trVal(), b.ImVal(),
                    b.IsdVal(), b.tsdVal(), b.IiVal(), b.IgVal(), b.tgVal()})
        QCOMPARE(std::bit_cast<quint32>(v), 0xBF800000u);
    for (qint16 index : {b.IrRangeIndexVal(), b.IgRangeIndexVal(), b.IiRangeIndexVal()})
        QCOMPARE(index, qint16(-1));
    for (qint16 mask : {b.protectionParamsMask(), b.adjustableProtectionParamsMask(),
                        b.displayedProtectionParamsMask(), b.tripTypesMask()})
        QCOMPARE(mask, qint16(0));
}

// Going through describe() makes floats count as equal only when their bits are, so a NaN equals
// itself here and the message shows the pattern.
void verifySameFields(const breaker &actual, const breaker &expected)
{
    for (const FieldAccess &f : fields()) {
        const QVariant a = f.get(actual);
        const QVariant e = f.get(expected);
        if (describe(a) != describe(e))
            QFAIL(qPrintable(QStringLiteral("%1: %2, expected %3").arg(f.name, describe(a), describe(e))));
    }
}

} // namespace

// Each test builds its own records and controls; the shared state is the temporary folder and the
// string manager, which loadStrings() puts in a known state for each test that looks up names.
class TestBreaker : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;

    // A complete strings database, or none at all.
    void loadStrings(bool complete)
    {
        const QString path = ProgramPaths::filePath(QStringLiteral("str.db"));
        QFile::remove(path);
        if (complete) {
            // A field's code is the index in its set, counted from 0, while the sets count from 1:
            // family 2 in the first set is FamC, and trip-unit family 1 in set 6 is QRV. The near
            // misses of KX and QRV in set 6 serve the peak-current test.
            const std::array<QStringList, 9> sets = {
                QStringList{"FamA", "FamB", "FamC"},
                QStringList{"TypeA", "TypeB"},
                QStringList{"IEC", "UL"},
                QStringList{"50 kA", "65 kA"},
                QStringList{"T0", "71ZA"},
                QStringList{"Micro", "QRV", "KX", "kx", "KX ", "QRVX"},
                QStringList{"None"},
                QStringList{"Overload"},
                QStringList{"SIT", "VIT"},
            };
            QVERIFY(StringsDbFile::write(path, sets, {42}));
        }
        // The manager is one shared instance that keeps what it has loaded, so it is reset after
        // the file has changed; before that it could hold the previous test's state.
        testkitStringMgr::resetForTests();
        QCOMPARE(testkitStringMgr::instance()->isFull(), complete);
    }

    // Shared by reading and writing: a row holds in both directions, so the two cannot drift
    // apart.
    static void layoutTable()
    {
        // registers: what the field gives on write, in the bits of mask (the
        // mask covers the first register; later ones are whole). On read the
        // other bits hold junk that must not leak into the field. No Single
        // has a low word of 0, so each one's second register counts.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QVector<quint16>>("registers");
        QTest::addColumn<quint16>("mask");
        QTest::addColumn<QVariant>("value");

        // The three helpers fix the QVariant's type to quint8, qint16 or float. A bare literal
        // would arrive as int or double, and describe() would then leave out the bits.
        const auto byte = [](quint8 v) { return QVariant::fromValue(v); };
        const auto integer = [](qint16 v) { return QVariant::fromValue(v); };
        const auto single = [](quint32 bits) { return QVariant::fromValue(fromBits(bits)); };
        // Registers 0 to 3 hold two codes each. With standard 1 and family 2 register 0 is 0x0102:
        // the standard is in the high byte and the family in the low one.
        QTest::newRow("breakerFamily: 0, low byte") << "breakerFamily" << 0 << QVector<quint16>{0x0005} << quint16(0x00FF) << byte(5);
        QTest::newRow("standard: 0, high byte") << "standard" << 0 << QVector<quint16>{0x0300} << quint16(0xFF00) << byte(3);
        QTest::newRow("breakerType: 1, high byte") << "breakerType" << 1 << QVector<quint16>{0x0700} << quint16(0xFF00) << byte(7);
        QTest::newRow("rating: 1, low byte") << "rating" << 1 << QVector<quint16>{0x0009} << quint16(0x00FF) << byte(9);
        QTest::newRow("numPoles: 2, high byte") << "numPoles" << 2 << QVector<quint16>{0x0400} << quint16(0xFF00) << byte(4);
        QTest::newRow("commType: 2, low byte") << "commType" << 2 << QVector<quint16>{0x0002} << quint16(0x00FF) << byte(2);
        QTest::newRow("tripUnitFamily: 3, high byte") << "tripUnitFamily" << 3 << QVector<quint16>{0x0B00} << quint16(0xFF00) << byte(11);
        QTest::newRow("tripUnitType: 3, low byte") << "tripUnitType" << 3 << QVector<quint16>{0x000C} << quint16(0x00FF) << byte(12);
        QTest::newRow("byte 255 (unknown)") << "numPoles" << 2 << QVector<quint16>{0xFF00} << quint16(0xFF00) << byte(255);
        // Two characters to a register, the first in the high byte: 0x5331 is S and 1. Ten
        // characters fill registers 4 to 8 completely, so the reader has to stop by count and not
        // by an end byte.
        QTest::newRow("serialNum: 4-8, ten characters, no end byte")
            << "serialNum" << 4 << QVector<quint16>{0x5331, 0x3233, 0x3435, 0x3637, 0x3839} << quint16(0xFFFF)
            << QVariant(QStringLiteral("S123456789"));
        QTest::newRow("serialNum: 4-8, three characters")
            << "serialNum" << 4 << QVector<quint16>{0x4142, 0x4300, 0x0000, 0x0000, 0x0000} << quint16(0xFFFF)
            << QVariant(QStringLiteral("ABC"));
        QTest::newRow("serialNum: 4-8, empty")
            << "serialNum" << 4 << QVector<quint16>{0x0000, 0x0000, 0x0000, 0x0000, 0x0000} << quint16(0xFFFF)
            << QVariant(QString());
        // The high word comes first: 0x3FCC and 0xCCCD join to 0x3FCCCCCD, about 1.6. Swapped
        // words would give a different number.
        QTest::newRow("hwVersion: 9-10") << "hwVersion" << 9 << QVector<quint16>{0x3FCC, 0xCCCD} << quint16(0xFFFF) << single(0x3FCCCCCD);
        QTest::newRow("fwVersion: 11-12") << "fwVersion" << 11 << QVector<quint16>{0x4013, 0x3333} << quint16(0xFFFF) << single(0x40133333);
        QTest::newRow("InVal: 13-14") << "InVal" << 13 << QVector<quint16>{0x43C8, 0x3333} << quint16(0xFFFF) << single(0x43C83333);
        QTest::newRow("IoVal: 15-16, high word first") << "IoVal" << 15 << QVector<quint16>{0x3F4C, 0xCCCD} << quint16(0xFFFF) << single(0x3F4CCCCD);
        QTest::newRow("IrRangeIndexVal: 17") << "IrRangeIndexVal" << 17 << QVector<quint16>{0xFFFE} << quint16(0xFFFF) << integer(-2);
        QTest::newRow("idmtlVal: 18, low byte") << "idmtlVal" << 18 << QVector<quint16>{0x0003} << quint16(0x00FF) << byte(3);
        QTest::newRow("IrVal: 19-20") << "IrVal" << 19 << QVector<quint16>{0x3F66, 0x6666} << quint16(0xFFFF) << single(0x3F666666);
        QTest::newRow("trVal: 21-22") << "trVal" << 21 << QVector<quint16>{0x3F0C, 0xCCCD} << quint16(0xFFFF) << single(0x3F0CCCCD);
        QTest::newRow("ImVal: 23-24") << "ImVal" << 23 << QVector<quint16>{0x40C3, 0x3333} << quint16(0xFFFF) << single(0x40C33333);
        QTest::newRow("IsdVal: 25-26") << "IsdVal" << 25 << QVector<quint16>{0x4053, 0x3333} << quint16(0xFFFF) << single(0x40533333);
        QTest::newRow("tsdVal: 27-28, negative") << "tsdVal" << 27 << QVector<quint16>{0xBE4C, 0xCCCD} << quint16(0xFFFF) << single(0xBE4CCCCD);
        // Register 30 after this one belongs to no field, as does 34 after the Ig range, so the
        // next single starts at 31.
        QTest::newRow("IiRangeIndexVal: 29") << "IiRangeIndexVal" << 29 << QVector<quint16>{0x0002} << quint16(0xFFFF) << integer(2);
        QTest::newRow("IiVal: 31-32") << "IiVal" << 31 << QVector<quint16>{0x4121, 0x999A} << quint16(0xFFFF) << single(0x4121999A);
        QTest::newRow("IgRangeIndexVal: 33, -32768") << "IgRangeIndexVal" << 33 << QVector<quint16>{0x8000} << quint16(0xFFFF) << integer(-32768);
        QTest::newRow("IgVal: 35-36") << "IgVal" << 35 << QVector<quint16>{0x3E4C, 0xCCCD} << quint16(0xFFFF) << single(0x3E4CCCCD);
        QTest::newRow("tgVal: 37-38") << "tgVal" << 37 << QVector<quint16>{0xBDCC, 0xCCCD} << quint16(0xFFFF) << single(0xBDCCCCCD);
        // 0xFFC0 is 65472, and minus 65536 it is -64 as a qint16; the bits 15 to 6 are the ten
        // settings.
        QTest::newRow("protectionParamsMask: 39, all ten bits") << "protectionParamsMask" << 39 << QVector<quint16>{0xFFC0} << quint16(0xFFFF) << integer(-64);
        QTest::newRow("adjustableProtectionParamsMask: 40") << "adjustableProtectionParamsMask" << 40 << QVector<quint16>{0x8000} << quint16(0xFFFF) << integer(-32768);
        QTest::newRow("displayedProtectionParamsMask: 41") << "displayedProtectionParamsMask" << 41 << QVector<quint16>{0x1234} << quint16(0xFFFF) << integer(0x1234);
        QTest::newRow("tripTypesMask: 42") << "tripTypesMask" << 42 << QVector<quint16>{0xE000} << quint16(0xFFFF) << integer(-8192);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        ProgramPaths::setProgramFolder(m_folder.path());
    }

    void cleanupTestCase()
    {
        ProgramPaths::setProgramFolder(QString());
        testkitStringMgr::resetForTests();
    }

    void newAndCleanedRecordsAreAllUnknown_data()
    {
        QTest::addColumn<bool>("filledThenCleaned");
        QTest::newRow("new record") << false;
        QTest::newRow("every field set, then cleanObj") << true;
    }

    void newAndCleanedRecordsAreAllUnknown()
    {
        QFETCH(bool, filledThenCleaned);
        breaker b;
        if (filledThenCleaned) {
            // Cleaning starts from a record with every field set, so a field that cleanObj()
            // forgets still holds its old value and fails.
            b = breakerFrom(kEveryField);
            b.cleanObj();
        }
        verifyAllUnknown(b);
    }

    void fromTestkit_data() { layoutTable(); }

    void fromTestkit()
    {
        QFETCH(QString, name);
        QFETCH(int, offset);
        QFETCH(QVector<quint16>, registers);
        QFETCH(quint16, mask);
        QFETCH(QVariant, value);

        ModbusRegisterControl control;
        // The bits outside the mask become 0xA5A5 junk: for numPoles 0x0400 turns into 0x04A5 and
        // must still read as 4. A mask of 0xFFFF leaves the register as it is.
        registers[0] = quint16((registers[0] & mask) | (0xA5A5 & ~mask));
        control.setRegisterValues(kStart + offset, registers);
        breaker b;
        QCOMPARE(b.fromTestkit(control, kStart), 43);
        QCOMPARE(describe(field(name).get(b)), describe(value));
    }

    void toTestkit_data() { layoutTable(); }

    void toTestkit()
    {
        QFETCH(QString, name);
        QFETCH(int, offset);
        QFETCH(QVector<quint16>, registers);
        QFETCH(quint16, mask);
        QFETCH(QVariant, value);

        breaker b;
        field(name).set(b, value);
        ModbusRegisterControl control;
        QCOMPARE(b.toTestkit(control, kStart), 43);
        QVector<quint16> written = control.registerValues(kStart + offset, registers.size());
        // The record's other fields are unknown and share the register: family 5 gives 0xFF05,
        // since the standard writes 255. The mask cuts that back to 0x0005.
        written[0] &= mask;
        QCOMPARE(written, registers);
    }

    void toTestkitWritesExactlyItsRegisters()
    {
        // Every one of the 43 registers is written, the serial number's unused
        // bytes, registers 30 and 34 and the high byte of 18 as 0, whatever
        // the control held; nothing outside the 43 registers is touched.
        ModbusRegisterControl control;
        // 4 + 43 + 4 = 51 registers of 0xFFFF: a margin on each side shows writes outside the
        // block, and a register left out inside it would keep 0xFFFF.
        control.setRegisterValues(0, QVector<quint16>(kStart + 43 + 4, 0xFFFF));
        const breaker b = breakerFrom(kEveryField);
        QCOMPARE(b.toTestkit(control, kStart), 43);
        QCOMPARE(control.registerValues(0, kStart), QVector<quint16>(kStart, 0xFFFF));
        QCOMPARE(control.registerValues(kStart + 43, 4), QVector<quint16>(4, 0xFFFF));
        QCOMPARE(control.registerValues(kStart, 43), kEveryField);
    }

    void roundTripIsBitForBit_data()
    {
        QTest::addColumn<QVector<quint16>>("block");
        QTest::addColumn<QVector<quint16>>("expected");

        QTest::newRow("every field set") << kEveryField << kEveryField;

        QVector<quint16> unknown(43, 0);
        for (int n : {0, 1, 2, 3})
            unknown[n] = 0xFFFF;
        // Register 18 has a code in its low byte alone, so unknown is 0x00FF there and not 0xFFFF.
        unknown[18] = 0x00FF;
        // These are the high words of the twelve singles; the low words stay 0, which makes
        // 0xBF800000.
        for (int n : {9, 11, 13, 15, 19, 21, 23, 25, 27, 31, 35, 37})
            unknown[n] = 0xBF80;
        for (int n : {17, 29, 33})
            unknown[n] = 0xFFFF;
        QTest::newRow("every field unknown") << unknown << unknown;

        // Singles travel as bits: NaN payloads, -0.0 and subnormals too.
        QVector<quint16> odd = kEveryField;
        // 0x7F800001 is a signalling NaN, which arithmetic or a conversion to double could turn
        // into a quiet one; 0xBF800001 sits one step from the unknown mark and must not be taken
        // for it.
        const QList<QPair<int, quint32>> patterns = {
            {9, 0x7F800001}, {11, 0xFFC00123}, {13, 0x80000000}, {15, 0x00000001},
            {19, 0x7F800000}, {21, 0xBF800001}, {37, 0x7FFFFFFF}};
        for (const auto &[n, bits] : patterns) {
            odd[n] = quint16(bits >> 16);
            odd[n + 1] = quint16(bits & 0xFFFF);
        }
        QTest::newRow("NaNs, infinity, -0.0, subnormal") << odd << odd;

        // The serial number SN-0042 ends with the 0 in register 7, so register 8 is not part of
        // it. In 0x7F01 the high byte is dropped and the 1 kept; all four come back as in the full
        // block.
        QVector<quint16> junk = kEveryField;
        junk[18] = 0x7F01;
        junk[30] = 0x1234;
        junk[34] = 0xFFFF;
        junk[8] = 0x5859; // behind the serial number's end byte
        QTest::newRow("unread bytes come back as 0") << junk << kEveryField;
    }

    void roundTripIsBitForBit()
    {
        QFETCH(QVector<quint16>, block);
        QFETCH(QVector<quint16>, expected);
        const breaker b = breakerFrom(block);
        ModbusRegisterControl out;
        b.toTestkit(out, kStart);
        QCOMPARE(out.registerValues(kStart, 43), expected);
    }

    void serialNumberIsCutToTenCharacters()
    {
        breaker b;
        // Twelve characters for ten places. The sixth register read is the high word of the
        // unknown hardware version, 0xBF80, so K and L spilling over would show there as 0x4B4C.
        b.setSerialNum(QStringLiteral("ABCDEFGHIJKL"));
        ModbusRegisterControl control;
        b.toTestkit(control, kStart);
        QCOMPARE(control.registerValues(kStart + 4, 6),
                 (QVector<quint16>{0x4142, 0x4344, 0x4546, 0x4748, 0x494A, 0xBF80}));
        breaker back;
        back.fromTestkit(control, kStart);
        QCOMPARE(back.serialNum(), QStringLiteral("ABCDEFGHIJ"));
    }

    void unknownSingleIsOneBitPattern_data()
    {
        QTest::addColumn<quint32>("bits");
        QTest::addColumn<bool>("unknown");
        QTest::newRow("-1.0") << 0xBF800000u << true;
        QTest::newRow("next float below -1.0") << 0xBF800001u << false;
        QTest::newRow("next float above -1.0") << 0xBF7FFFFFu << false;
        QTest::newRow("+1.0") << 0x3F800000u << false;
        QTest::newRow("-0.0") << 0x80000000u << false;
        QTest::newRow("quiet NaN") << 0x7FC00000u << false;
        QTest::newRow("negative NaN") << 0xFFC00000u << false;
        QTest::newRow("0") << 0x00000000u << false;
    }

    void unknownSingleIsOneBitPattern()
    {
        QFETCH(quint32, bits);
        QFETCH(bool, unknown);
        QCOMPARE(breaker::isUnknownSingle(fromBits(bits)), unknown);

        ModbusRegisterControl control;
        // The same pattern once more through a block, at In (13 and 14), so reading must not alter
        // it in a way that makes it known or unknown.
        control.setRegisterValues(kStart + 13, {quint16(bits >> 16), quint16(bits & 0xFFFF)});
        breaker b;
        b.fromTestkit(control, kStart);
        QCOMPARE(breaker::isUnknownSingle(b.InVal()), unknown);
    }

    void cloneCopiesEveryField()
    {
        const breaker source = breakerFrom(kEveryField);
        breaker target;
        target.setSerialNum(QStringLiteral("old"));
        breaker *const before = &target;
        target.clone(source);
        QCOMPARE(&target, before);
        verifySameFields(target, source);

        // Cloning an unknown record back over it restores every unknown.
        target.clone(breaker());
        verifyAllUnknown(target);
    }

    void asString_data()
    {
        QTest::addColumn<bool>("everyField");
        QTest::addColumn<int>("protectionMask");
        QTest::addColumn<int>("displayMode");
        QTest::addColumn<QString>("expected");

        const QString breakerSection = QStringLiteral(
            "Breaker Family:    FamC\r\n"
            "Breaker Type:    TypeA\r\n"
            "Standard:    UL\r\n"
            "Interrupt Rating:    65 kA\r\n"
            "Number of Poles:    3\r\n");
        const QString tripUnitSection = QStringLiteral(
            "Trip Unit Family:    Micro\r\n"
            "Trip Unit Type:    71ZA\r\n"
            "In Val:    400\r\n");
        const QString identificationSection = QStringLiteral(
            "Serial Number:    SN-0042\r\n"
            "Hardware Version:    1.5\r\n"
            "Firmware Version:    2.25\r\n");
        // The amperes are worked out: Io is 0.8 * In 400 = 320. Im and Isd are multiples of 320,
        // so Im is 6 * 320 = 1920; Ii and Ig multiply In, 10 * 400 = 4000 and 0.2 * 400 = 80. The
        // negative times -0.2 and -0.1 print without their sign and with On behind them.
        const QString protectionSection = QStringLiteral(
            "\r\n"
            "Io:    0.8   (320 A)\r\n"
            "Ir:    1.   (320 A)\r\n"
            "tr:    0.5 s\r\n"
            "Idmtl:    VIT\r\n"
            "Im:    6.   (1920 A)\r\n"
            "Isd:    3.   (960 A)\r\n"
            "tsd:    0.2 s  On\r\n"
            "Ii:    10.   (4000 A)\r\n"
            "Ig:    0.2   (80 A)\r\n"
            "tg:    0.1 s  On\r\n");

        // The mode is a set of bits: 1 trip unit, 2 breaker, 4 identification, 8 protection, with
        // 15 for all. The order of the text is fixed, so the breaker comes first although its bit
        // is 2.
        QTest::newRow("breaker section (2)") << true << 0xFFC0 << 2 << breakerSection;
        QTest::newRow("trip-unit section (1)") << true << 0xFFC0 << 1 << tripUnitSection;
        QTest::newRow("identification section (4)") << true << 0xFFC0 << 4 << identificationSection;
        QTest::newRow("protection (8), ten settings, Io first and tg last") << true << 0xFFC0 << 8 << protectionSection;
        QTest::newRow("all sections in order (15)") << true << 0xFFC0 << 15
                                                    << breakerSection + tripUnitSection + identificationSection + protectionSection;
        QTest::newRow("empty protection mask leaves one empty line") << true << 0 << 15
                                                                     << breakerSection + tripUnitSection + identificationSection + "\r\n";
        // Settings run from bit 15 for Io down to bit 6 for tg; 0x0240 sets bits 9 and 6, tsd and
        // tg.
        QTest::newRow("only the set bits, no gaps") << true << 0x0240 << 8
                                                    << QStringLiteral("\r\ntsd:    0.2 s  On\r\ntg:    0.1 s  On\r\n");
        QTest::newRow("no section (0)") << true << 0xFFC0 << 0 << QString();

        QTest::newRow("every field unknown") << false << 0xFFC0 << 15 << QStringLiteral(
            "Breaker Family:    Unknown\r\n"
            "Breaker Type:    Unknown\r\n"
            "Standard:    Unknown\r\n"
            "Interrupt Rating:    Unknown\r\n"
            "Number of Poles:    Unknown\r\n"
            "Trip Unit Family:    Unknown\r\n"
            "Trip Unit Type:    Unknown\r\n"
            "In Val:    Unknown\r\n"
            "Serial Number:    Unknown\r\n"
            "Hardware Version:    Unknown\r\n"
            "Firmware Version:    Unknown\r\n"
            "\r\n"
            "Io:    Unknown\r\n"
            "Ir:    Unknown\r\n"
            "tr:    Unknown\r\n"
            "Idmtl:    Unknown\r\n"
            "Im:    Unknown\r\n"
            "Isd:    Unknown\r\n"
            "tsd:    Unknown\r\n"
            "Ii:    Unknown\r\n"
            "Ig:    Unknown\r\n"
            "tg:    Unknown\r\n");
    }

    void asString()
    {
        QFETCH(bool, everyField);
        QFETCH(int, protectionMask);
        QFETCH(int, displayMode);
        QFETCH(QString, expected);
        loadStrings(true);
        breaker b = everyField ? breakerFrom(kEveryField) : breaker();
        // A new record's mask is 0 and would show no setting, so the row's mask is set after the
        // record is made. The cast turns 0xFFC0 into -64 with the same bits.
        b.setProtectionParamsMask(qint16(protectionMask));
        QCOMPARE(b.asString(quint8(displayMode)), expected);
    }

    void asStringShowsSettingsNearMinusOne_data()
    {
        // 0xBF800001 is about -1.0000001 and prints as -1, so the text shows that the bits decide
        // between Unknown and a number.
        QTest::addColumn<quint32>("bits");
        QTest::addColumn<QString>("line");
        QTest::newRow("-1.0 is unknown") << 0xBF800000u << QStringLiteral("In Val:    Unknown\r\n");
        QTest::newRow("next float below -1.0 is a number") << 0xBF800001u << QStringLiteral("In Val:    -1\r\n");
    }

    void asStringShowsSettingsNearMinusOne()
    {
        QFETCH(quint32, bits);
        QFETCH(QString, line);
        loadStrings(true);
        breaker b = breakerFrom(kEveryField);
        b.setInVal(fromBits(bits));
        // In Val is the last line of the trip-unit section, which is why the end of the text is
        // enough to compare.
        QVERIFY2(b.asString(breaker::showTripUnit).endsWith(line), qPrintable(b.asString(breaker::showTripUnit)));
    }

    void asStringIsEmptyWithoutTheStringsDatabase_data()
    {
        QTest::addColumn<int>("displayMode");
        for (int mode : {1, 2, 4, 8, 15, 255})
            QTest::newRow(qPrintable(QStringLiteral("mode %1").arg(mode))) << mode;
    }

    void asStringIsEmptyWithoutTheStringsDatabase()
    {
        QFETCH(int, displayMode);
        loadStrings(false);
        QCOMPARE(breakerFrom(kEveryField).asString(quint8(displayMode)), QString());
    }

    void usesPeakCurrentTripDetection_data()
    {
        // Just the exact names KX and QRV count. The rows differ from them in case, a trailing
        // blank or a suffix, and 255 has no name in the set.
        QTest::addColumn<bool>("databaseComplete");
        QTest::addColumn<int>("tripUnitFamily");
        QTest::addColumn<bool>("expected");
        // Set 6: 0 Micro, 1 QRV, 2 KX, 3 kx, 4 "KX ", 5 QRVX.
        QTest::newRow("KX") << true << 2 << true;
        QTest::newRow("QRV") << true << 1 << true;
        QTest::newRow("other family") << true << 0 << false;
        QTest::newRow("lower case kx") << true << 3 << false;
        QTest::newRow("KX with a trailing blank") << true << 4 << false;
        QTest::newRow("QRV as a prefix only") << true << 5 << false;
        QTest::newRow("unknown family") << true << 255 << false;
        // The code is still 1, but without the database there is no name to compare, so the answer
        // is false.
        QTest::newRow("QRV, database incomplete") << false << 1 << false;
    }

    void usesPeakCurrentTripDetection()
    {
        QFETCH(bool, databaseComplete);
        QFETCH(int, tripUnitFamily);
        QFETCH(bool, expected);
        loadStrings(databaseComplete);
        breaker b;
        b.setTripUnitFamily(quint8(tripUnitFamily));
        QCOMPARE(b.usesPeakCurrentTripDetection(), expected);
    }
};

QTEST_GUILESS_MAIN(TestBreaker)
#include "tst_breaker.moc"
