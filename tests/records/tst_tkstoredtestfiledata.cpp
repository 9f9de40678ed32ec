/*
 * Checks how a stored test file is decoded from a block of Modbus registers into a breaker, four
 * band configurations and four band results. A hand-built reply is placed in a
 * ModbusRegisterControl, and fromTestkit reads it from the offset where the file starts, after the
 * two leading registers. The tests then compare the decoded values, the limits on band positions
 * and the refusal to write back. The last ones take addresses of members before a clone or a load,
 * because references held elsewhere must stay valid and show the new contents.
 */
#include "bus/ModbusRegisterControl.h"
#include "records/TkStoredTestFileData.h"

#include <QtTest>

#include <bit>

namespace {

// QCOMPARE treats nearly equal floats as equal; comparing the bits demands the exact register
// contents.
quint32 bitsOf(float value) { return std::bit_cast<quint32>(value); }

// Command 295's reply: kit error 0, data version 3, then the stored file.
constexpr int kFileStart = 2;

// The stored file "Test01": breaker standard 3 / family 5, In 400, trip
// types &HE000; automatic tests; valid bands &HF000; configurations with
// Irms 100, 200, 300, 50 A; recorded bands &HA000; results with statuses
// 7, 8, 5 and 10 (kit error -3).
QVector<quint16> reply295()
{
    QVector<quint16> r(kFileStart + 96, 0);
    r[0] = 0;
    r[1] = 3;
    QVector<quint16> file(96, 0);
    // Two characters per register, high byte first: 0x5465 is "Te". The zero register ends the
    // name, and the 0x5858 ("XX") behind it must not show up in the result.
    const QVector<quint16> name = {0x5465, 0x7374, 0x3031, 0x0000, 0x0000, 0x5858};
    std::copy(name.begin(), name.end(), file.begin());
    // One register holds two codes: standard 3 in the high byte, family 5 in the low byte.
    file[10] = 0x0305;
    // Floats take two registers, high word first. 0x43C8 followed by the zero already there gives
    // 0x43C80000, which is 400.0.
    file[10 + 13] = 0x43C8;
    file[10 + 42] = 0xE000;
    file[53] = 0x0001;
    file[54] = 0xF000;
    const quint16 irmsHigh[4] = {0x42C8, 0x4348, 0x4396, 0x4248};
    for (int i = 0; i < 4; ++i) {
        // Each configuration takes six registers, three floats of two, so the four fill 55 to 78
        // and the recorded mask follows at 79.
        file[55 + 6 * i] = irmsHigh[i];
        file[55 + 6 * i + 2] = 0x3F80; // tdMin 1 s
        file[55 + 6 * i + 4] = 0x4000; // tdMax 2 s
    }
    // Only bands 1 and 3 are marked as recorded, yet all four results are filled below: decoding
    // must not depend on this mask.
    file[79] = 0xA000;
    const quint16 status[4] = {0x0700, 0x0800, 0x0500, 0x0A00};
    for (int i = 0; i < 4; ++i) {
        file[80 + 4 * i] = quint16(0x3F00 + i); // tdActual, distinct per band
        // The error code is a signed 16-bit value, so 0xFFFD reads as -3. The status sits in the
        // high byte of the register after it: 0x0700 is 7.
        file[80 + 4 * i + 2] = i == 3 ? 0xFFFD : 0x0000;
        file[80 + 4 * i + 3] = status[i];
    }
    std::copy(file.begin(), file.end(), r.begin() + kFileStart);
    return r;
}

void loadReply(TkStoredTestFileData &record)
{
    ModbusRegisterControl control;
    control.setRegisterValues(0, reply295());
    // The count returned is the length of the file alone, without the two registers in front of
    // it.
    QCOMPARE(record.fromTestkit(control, kFileStart), 96);
}

} // namespace

class TestTkStoredTestFileData : public QObject
{
    Q_OBJECT

private slots:
    void newRecord()
    {
        const TkStoredTestFileData record;
        QVERIFY(record.nameAtTestkit().isEmpty());
        // An empty breaker is marked by its unknown values, whereas the masks, configurations and
        // results of a new record start at zero.
        QCOMPARE(record.theBreaker().breakerFamily(), breaker::unknownCode);
        QVERIFY(breaker::isUnknownSingle(record.theBreaker().InVal()));
        QCOMPARE(record.testType(), qint16(0));
        QCOMPARE(record.validTripTestsMask(), qint16(0));
        QCOMPARE(record.tripTestsMask(), qint16(0));
        for (int position = 1; position <= TkStoredTestFileData::bandCount; ++position) {
            QCOMPARE(bitsOf(record.tripTestCfgSet(position).Irms()), 0u);
            QCOMPARE(bitsOf(record.tripTestDataSet(position).tdActual()), 0u);
            QCOMPARE(record.tripTestDataSet(position).status(), quint8(0));
        }
    }

    void fromTestkitReadsTheWholeFile()
    {
        TkStoredTestFileData record;
        loadReply(record);
        QCOMPARE(record.nameAtTestkit(), QStringLiteral("Test01"));
        // The breaker's first register is reply register 12.
        QCOMPARE(record.theBreaker().standard(), quint8(3));
        QCOMPARE(record.theBreaker().breakerFamily(), quint8(5));
        QCOMPARE(record.theBreaker().InVal(), 400.0f);
        // Masks are signed 16-bit values, so those with the top bit set come out negative: 0xE000
        // is 57344 - 65536 = -8192. Likewise 0xF000 gives -4096 and 0xA000 gives -24576.
        QCOMPARE(record.theBreaker().tripTypesMask(), qint16(-8192));
        QCOMPARE(record.testType(), qint16(1));
        QCOMPARE(record.validTripTestsMask(), qint16(-4096));
        QCOMPARE(record.tripTestsMask(), qint16(-24576));
    }

    void bandPositions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<float>("Irms");
        QTest::addColumn<quint32>("tdActual");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("maskBit");
        // Positions count from 1. For position p the configuration starts at 55 + 6(p - 1), the
        // result at 80 + 4(p - 1), and the mask bit is 0x8000 shifted right by p - 1; position 3
        // thus gives 67, 88 and 0x2000.
        QTest::newRow("1 long time: file offsets 55 and 80") << 1 << 100.0f << 0x3F000000u << 0 << 7 << 0x8000;
        QTest::newRow("2 short time: file offsets 61 and 84") << 2 << 200.0f << 0x3F010000u << 0 << 8 << 0x4000;
        QTest::newRow("3 instantaneous: file offsets 67 and 88") << 3 << 300.0f << 0x3F020000u << 0 << 5 << 0x2000;
        QTest::newRow("4 ground fault: file offsets 73 and 92") << 4 << 50.0f << 0x3F030000u << -3 << 10 << 0x1000;
    }

    void bandPositions()
    {
        QFETCH(int, position);
        QFETCH(float, Irms);
        QFETCH(quint32, tdActual);
        QFETCH(int, errorCode);
        QFETCH(int, status);
        QFETCH(int, maskBit);

        TkStoredTestFileData record;
        loadReply(record);
        const TripTestConfig &config = record.tripTestCfgSet(position);
        QCOMPARE(config.Irms(), Irms);
        QCOMPARE(config.tdMin(), 1.0f);
        QCOMPARE(config.tdMax(), 2.0f);
        const TripTestData &data = record.tripTestDataSet(position);
        QCOMPARE(bitsOf(data.tdActual()), tdActual);
        QCOMPARE(data.errorCode(), qint16(errorCode));
        QCOMPARE(data.status(), quint8(status));
        QCOMPARE(TkStoredTestFileData::bandMaskBit(position), qint16(quint16(maskBit)));
    }

    void nameOfTwentyCharactersHasNoEndByte()
    {
        ModbusRegisterControl control;
        QVector<quint16> reply = reply295();
        // Fills all ten name registers, up to 0x4A4B ("JK") for i = 9, leaving no zero byte. The
        // reader has to stop by length, as the next register belongs to the breaker; the standard
        // checked below must still be 3.
        for (int i = 0; i < 10; ++i)
            reply[kFileStart + i] = quint16(0x4142 + 0x0101 * i); // "AB", "BC", ...
        control.setRegisterValues(0, reply);
        TkStoredTestFileData record;
        record.fromTestkit(control, kFileStart);
        QCOMPARE(record.nameAtTestkit(), QStringLiteral("ABBCCDDEEFFGGHHIIJJK"));
        QCOMPARE(record.theBreaker().standard(), quint8(3));
    }

    void positionsOutsideOneToFourAreRefused_data()
    {
        QTest::addColumn<int>("position");
        QTest::newRow("0") << 0;
        QTest::newRow("5") << 5;
        QTest::newRow("-1") << -1;
    }

    void positionsOutsideOneToFourAreRefused()
    {
        QFETCH(int, position);
        TkStoredTestFileData record;
        // The const reference makes the check cover access through a read-only record too.
        const TkStoredTestFileData &constRecord = record;
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, record.tripTestCfgSet(position));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, constRecord.tripTestDataSet(position));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, TkStoredTestFileData::bandMaskBit(position));
    }

    void toTestkitWritesNothing()
    {
        TkStoredTestFileData record;
        loadReply(record);
        ModbusRegisterControl control;
        // A nonzero pattern is used so that even a written zero would be noticed.
        control.setRegisterValues(0, QVector<quint16>(100, 0x5A5A));
        QCOMPARE(record.toTestkit(control, 0), 0);
        QCOMPARE(control.registerValues(0, 100), QVector<quint16>(100, 0x5A5A));
    }

    void membersAreRefilledInPlace()
    {
        // A window keeps a reference to the breaker (and to band records)
        // across fetches and clones: they must see the new contents.
        TkStoredTestFileData target;
        // Taken before the clone, so that the address checks below tell refilling a member from
        // replacing it.
        const breaker *theBreaker = &target.theBreaker();
        const TripTestConfig *groundFaultConfig = &target.tripTestCfgSet(4);
        const TripTestData *longTimeResult = &target.tripTestDataSet(1);

        TkStoredTestFileData source;
        loadReply(source);
        target.clone(source);
        QCOMPARE(&target.theBreaker(), theBreaker);
        QCOMPARE(&target.tripTestCfgSet(4), groundFaultConfig);
        QCOMPARE(&target.tripTestDataSet(1), longTimeResult);
        QCOMPARE(theBreaker->InVal(), 400.0f);
        QCOMPARE(groundFaultConfig->Irms(), 50.0f);
        QCOMPARE(longTimeResult->status(), quint8(7));
        QCOMPARE(target.nameAtTestkit(), QStringLiteral("Test01"));
        QCOMPARE(target.testType(), qint16(1));
        QCOMPARE(target.validTripTestsMask(), qint16(-4096));
        QCOMPARE(target.tripTestsMask(), qint16(-24576));

        // A deep copy: the source's later changes stay in the source.
        source.theBreaker().setInVal(630.0f);
        source.tripTestCfgSet(4).setIrms(1.0f);
        QCOMPARE(theBreaker->InVal(), 400.0f);
        QCOMPARE(groundFaultConfig->Irms(), 50.0f);

        // Cloning a new record empties the same members again.
        target.clone(TkStoredTestFileData());
        // The cloned record was a temporary and is already destroyed here, so the target must hold
        // its own values.
        QVERIFY(breaker::isUnknownSingle(theBreaker->InVal()));
        QCOMPARE(bitsOf(groundFaultConfig->Irms()), 0u);
        QCOMPARE(longTimeResult->status(), quint8(0));
        QVERIFY(target.nameAtTestkit().isEmpty());
    }

    void fromTestkitRefillsInPlace()
    {
        // The shared record keeps its contents for the rest of the process; the other tests use
        // records of their own and do not depend on when this one runs.
        TkStoredTestFileData *shared = TkStoredTestFileData::instance();
        QCOMPARE(TkStoredTestFileData::instance(), shared);
        const breaker *theBreaker = &shared->theBreaker();
        const TripTestData *groundFaultResult = &shared->tripTestDataSet(4);
        loadReply(*shared);
        QCOMPARE(theBreaker->standard(), quint8(3));
        QCOMPARE(groundFaultResult->errorCode(), qint16(-3));
    }
};

QTEST_GUILESS_MAIN(TestTkStoredTestFileData)
#include "tst_tkstoredtestfiledata.moc"
