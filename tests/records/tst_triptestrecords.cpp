/*
 * Checks how two trip test records map to consecutive 16-bit Modbus registers and back. A record
 * writes itself into a register control with toTestkit and reads itself with fromTestkit; both
 * take a start register and return the number of registers used, six for the three floats of the
 * configuration and four for the test data. Most values are given as 32-bit patterns, so that NaN,
 * negative zero and low mantissa bits are compared exactly. The same two records are also read one
 * behind the other and copied with clone.
 */
#include "bus/ModbusRegisterControl.h"
#include "records/TripTestConfig.h"
#include "records/TripTestData.h"

#include <QtTest>

#include <bit>

namespace {

// Takes over the bit pattern and converts no number: 0x41200000 becomes 10.0f, while a numeric
// cast would give about 1.09e9.
float fromBits(quint32 bits) { return std::bit_cast<float>(bits); }
// Makes comparisons exact. Qt Test compares floats with a tolerance and takes -0.0 and 0.0 as
// equal; their patterns 0x80000000 and 0 differ.
quint32 bitsOf(float value) { return std::bit_cast<quint32>(value); }

// An odd start shows that every field is placed relative to it.
constexpr int kStart = 7;

// The registers a record writes at kStart into a control whose registers
// all held a sentinel; empty when it returns another count or touches a
// register next to its own.
template <typename Record>
QVector<quint16> written(const Record &record, int count)
{
    // No expected row holds this value, so a register that the record forgot to write shows up as
    // a mismatch as well.
    constexpr quint16 sentinel = 0x5A5A;
    ModbusRegisterControl control;
    // Leaves kStart registers in front and one behind. For the configuration this makes 7 + 6 + 1
    // = 14 registers: the record owns 7 to 12, and 6 and 13 are the guards checked below.
    control.setRegisterValues(0, QVector<quint16>(kStart + count + 1, sentinel));
    // The empty result equals no expected row, so a wrong count makes the caller's QCOMPARE fail.
    if (record.toTestkit(control, kStart) != count)
        return {};
    if (quint16(control.registerValue(kStart - 1)) != sentinel
        || quint16(control.registerValue(kStart + count)) != sentinel)
        return {};
    return control.registerValues(kStart, count);
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data only fills a table;
// the slot of the same name then runs once per row.
class TestTripTestRecords : public QObject
{
    Q_OBJECT

private slots:
    void newRecordsHoldZero()
    {
        const TripTestConfig config;
        // Compared as bits, so a field that starts as -0.0 would fail too.
        QCOMPARE(bitsOf(config.Irms()), 0u);
        QCOMPARE(bitsOf(config.tdMin()), 0u);
        QCOMPARE(bitsOf(config.tdMax()), 0u);
        const TripTestData data;
        QCOMPARE(bitsOf(data.tdActual()), 0u);
        QCOMPARE(data.errorCode(), qint16(0));
        QCOMPARE(data.status(), quint8(0));
    }

    // Each float takes two registers, high word first: Irms in 0 and 1, tdMin in 2 and 3, tdMax in
    // 4 and 5. 400.0f is 0x43C80000 and so gives 0x43C8, 0x0000.
    void configLayout_data()
    {
        QTest::addColumn<quint32>("Irms");
        QTest::addColumn<quint32>("tdMin");
        QTest::addColumn<quint32>("tdMax");
        QTest::addColumn<QVector<quint16>>("registers");
        QTest::newRow("400 A, 10 s to 20 s") << 0x43C80000u << 0x41200000u << 0x41A00000u
                                             << QVector<quint16>{0x43C8, 0x0000, 0x4120, 0x0000, 0x41A0, 0x0000};
        // With zero low words, as in the row above, a lost low word would pass. Here each low word
        // is 0xCCCD and has to arrive.
        QTest::newRow("low words carry bits") << 0x3F4CCCCDu << 0x3DCCCCCDu << 0x3E4CCCCDu
                                              << QVector<quint16>{0x3F4C, 0xCCCD, 0x3DCC, 0xCCCD, 0x3E4C, 0xCCCD};
        // These patterns survive only if the bits are moved without arithmetic or a numeric
        // conversion on the way.
        QTest::newRow("-1.0, NaN and -0.0 as bits") << 0xBF800000u << 0x7FC00001u << 0x80000000u
                                                    << QVector<quint16>{0xBF80, 0x0000, 0x7FC0, 0x0001, 0x8000, 0x0000};
    }

    void configLayout()
    {
        QFETCH(quint32, Irms);
        QFETCH(quint32, tdMin);
        QFETCH(quint32, tdMax);
        QFETCH(QVector<quint16>, registers);

        TripTestConfig config;
        config.setIrms(fromBits(Irms));
        config.setTdMin(fromBits(tdMin));
        config.setTdMax(fromBits(tdMax));
        QCOMPARE(written(config, 6), registers);

        // Reads from the registers written out by hand, not from the record's own output, so the
        // same mistake in both directions cannot cancel itself out.
        ModbusRegisterControl control;
        control.setRegisterValues(kStart, registers);
        TripTestConfig back;
        QCOMPARE(back.fromTestkit(control, kStart), 6);
        QCOMPARE(bitsOf(back.Irms()), Irms);
        QCOMPARE(bitsOf(back.tdMin()), tdMin);
        QCOMPARE(bitsOf(back.tdMax()), tdMax);
    }

    // tdActual takes registers 0 and 1, the error code register 2 as two's complement, and the
    // status the high byte of register 3: 7 * 256 = 1792 = 0x0700.
    void dataToTestkit_data()
    {
        QTest::addColumn<quint32>("tdActual");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QVector<quint16>>("registers");
        QTest::newRow("passed: status 7 is register 3 = 1792") << 0x3F000000u << 0 << 7
                                                              << QVector<quint16>{0x3F00, 0x0000, 0x0000, 0x0700};
        QTest::newRow("no trip time: -1.0") << 0xBF800000u << 0 << 6
                                            << QVector<quint16>{0xBF80, 0x0000, 0x0000, 0x0600};
        // -2 as 16 bits is 0xFFFE, and status 10 gives 10 * 256 = 0x0A00.
        QTest::newRow("kit failure with a negative error code") << 0x00000000u << -2 << 10
                                                               << QVector<quint16>{0x0000, 0x0000, 0xFFFE, 0x0A00};
        QTest::newRow("error code -32768, status 255") << 0x3DCCCCCDu << -32768 << 255
                                                       << QVector<quint16>{0x3DCC, 0xCCCD, 0x8000, 0xFF00};
    }

    void dataToTestkit()
    {
        QFETCH(quint32, tdActual);
        QFETCH(int, errorCode);
        QFETCH(int, status);
        QFETCH(QVector<quint16>, registers);

        TripTestData data;
        data.setTdActual(fromBits(tdActual));
        // The columns are int so that rows can use plain literals; the casts narrow them to the
        // record's types. Every row stays within those ranges.
        data.setErrorCode(qint16(errorCode));
        data.setStatus(quint8(status));
        QCOMPARE(written(data, 4), registers);
    }

    void dataFromTestkit_data()
    {
        QTest::addColumn<QVector<quint16>>("registers");
        QTest::addColumn<quint32>("tdActual");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<int>("status");
        QTest::newRow("register 3 = 1792 is status 7") << QVector<quint16>{0x3F00, 0x0000, 0x0000, 0x0700}
                                                       << 0x3F000000u << 0 << 7;
        // 1793 is 7 * 256 + 1; the remainder 1 must not reach the status.
        QTest::newRow("register 3 = 1793: the low byte is ignored") << QVector<quint16>{0x3F00, 0x0000, 0x0000, 0x0701}
                                                                    << 0x3F000000u << 0 << 7;
        QTest::newRow("status with the top bit set") << QVector<quint16>{0x0000, 0x0000, 0x0000, 0xFFFF}
                                                     << 0x00000000u << 0 << 255;
        // 0xFF85 is 65413, and read as a signed 16-bit number it is 65413 - 65536 = -123.
        QTest::newRow("negative error code") << QVector<quint16>{0xBF80, 0x0000, 0xFF85, 0x0A00}
                                             << 0xBF800000u << -123 << 10;
        QTest::newRow("0.1 s: the low word counts") << QVector<quint16>{0x3DCC, 0xCCCD, 0x0000, 0x0700}
                                                    << 0x3DCCCCCDu << 0 << 7;
    }

    void dataFromTestkit()
    {
        QFETCH(QVector<quint16>, registers);
        QFETCH(quint32, tdActual);
        QFETCH(int, errorCode);
        QFETCH(int, status);

        ModbusRegisterControl control;
        control.setRegisterValues(kStart, registers);
        TripTestData data;
        QCOMPARE(data.fromTestkit(control, kStart), 4);
        QCOMPARE(bitsOf(data.tdActual()), tdActual);
        QCOMPARE(data.errorCode(), qint16(errorCode));
        QCOMPARE(data.status(), quint8(status));
    }

    void readingInARowAddsTheCounts()
    {
        // Callers step their register index by what each record returns.
        ModbusRegisterControl control;
        // Registers 0 to 5 hold the configuration 10.0, 1.0 and 2.0; registers 6 to 9 hold the
        // data 1.5, error code 7 and status 8.
        control.setRegisterValues(0, {0x4120, 0x0000, 0x3F80, 0x0000, 0x4000, 0x0000,
                                      0x3FC0, 0x0000, 0x0007, 0x0800});
        TripTestConfig config;
        TripTestData data;
        int index = 0;
        index += config.fromTestkit(control, index);
        // The index is 6 here. The read order has to follow the order of the records in the
        // registers, because neither record marks its own start.
        index += data.fromTestkit(control, index);
        QCOMPARE(index, 10);
        QCOMPARE(config.Irms(), 10.0f);
        QCOMPARE(config.tdMax(), 2.0f);
        QCOMPARE(data.tdActual(), 1.5f);
        QCOMPARE(data.errorCode(), qint16(7));
        QCOMPARE(data.status(), quint8(8));
    }

    void cloneCopiesAllThreeFields()
    {
        TripTestConfig configSource;
        configSource.setIrms(400.0f);
        configSource.setTdMin(fromBits(0xBF800000));
        configSource.setTdMax(fromBits(0x7FC00001));
        TripTestConfig config;
        // The target starts with a value of its own, so the check also shows that clone overwrites
        // what was there.
        config.setIrms(1.0f);
        config.clone(configSource);
        QCOMPARE(bitsOf(config.Irms()), bitsOf(400.0f));
        QCOMPARE(bitsOf(config.tdMin()), 0xBF800000u);
        QCOMPARE(bitsOf(config.tdMax()), 0x7FC00001u);

        TripTestData dataSource;
        dataSource.setTdActual(0.25f);
        dataSource.setErrorCode(-5);
        dataSource.setStatus(10);
        TripTestData data;
        data.setStatus(7);
        data.clone(dataSource);
        QCOMPARE(data.tdActual(), 0.25f);
        QCOMPARE(data.errorCode(), qint16(-5));
        QCOMPARE(data.status(), quint8(10));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTripTestRecords)
#include "tst_triptestrecords.moc"
