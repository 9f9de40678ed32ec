/*
 * Checks how text and single-precision values are packed into 16-bit registers and unpacked again,
 * mostly against register words written out by hand. Text is expected two bytes to a register, the
 * earlier character in the high byte, with a zero byte after the last one. Slots ending in _data
 * supply the rows for the slot named without that ending, while the round-trip slots feed one
 * conversion's output straight into its inverse. No slot leaves state behind, so they can run in
 * any order.
 */
#include "bus/StrConvert.h"
#include "bus/motorolaConvert.h"
#include "platform/AnsiCodec.h"

#include <QtTest>

class TestEncodings : public QObject
{
    Q_OBJECT

private slots:
    void stringToRegisters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<quint16>>("registers");
        QTest::newRow("empty") << QString() << QVector<quint16>{0x0000};
        QTest::newRow("odd length") << QStringLiteral("ABC") << QVector<quint16>{0x4142, 0x4300};
        // A text of n bytes takes n / 2 + 1 registers, rounded down: 0 gives 1, 2 gives 2 and 3
        // gives 2. A full last register is therefore still followed by a terminator.
        QTest::newRow("even length ends with a zero register") << QStringLiteral("AB") << QVector<quint16>{0x4142, 0x0000};
        QTest::newRow("one character") << QStringLiteral("A") << QVector<quint16>{0x4100};
        // The euro sign is the single byte 0x80 in code page 1252, so it shares a register with
        // '1' (0x31).
        QTest::newRow("euro sign in 1252") << QStringLiteral("\u20AC1") << QVector<quint16>{0x8031, 0x0000};
        QTest::newRow("latin-1 letter") << QStringLiteral("\u00E9") << QVector<quint16>{0xE900};
        // A character without a byte in the code page becomes '?', 0x3F, and doesn't fail the
        // conversion.
        QTest::newRow("outside the code page") << QStringLiteral("\u4E2D") << QVector<quint16>{0x3F00};
    }

    void stringToRegisters()
    {
        QFETCH(QString, text);
        QFETCH(QVector<quint16>, registers);
        QCOMPARE(StrConvert::stringToRegisters(text), registers);
    }

    void registersToString_data()
    {
        QTest::addColumn<QVector<quint16>>("registers");
        QTest::addColumn<QString>("text");
        // The low byte of 0x4300 ends the text, so the "DE" in the register after it must not
        // appear.
        QTest::newRow("stops at the zero byte") << QVector<quint16>{0x4142, 0x4300, 0x4445} << QStringLiteral("ABC");
        QTest::newRow("single character") << QVector<quint16>{0x4100} << QStringLiteral("A");
        QTest::newRow("zero high byte first") << QVector<quint16>{0x0041} << QString();
        // The terminator is optional when reading: the end of the registers also ends the text.
        QTest::newRow("no zero byte") << QVector<quint16>{0x4142, 0x4344} << QStringLiteral("ABCD");
        QTest::newRow("no registers") << QVector<quint16>{} << QString();
        QTest::newRow("1252 quotes") << QVector<quint16>{0x9394} << QStringLiteral("\u201C\u201D");
    }

    void registersToString()
    {
        QFETCH(QVector<quint16>, registers);
        QFETCH(QString, text);
        QCOMPARE(StrConvert::registersToString(registers), text);
    }

    void textRoundTrip()
    {
        for (const QString &text : {QStringLiteral("MCCB 3P"), QStringLiteral("x"), QStringLiteral("Niveau \u00E9lev\u00E9 \u2013 5\u20AC")})
            QCOMPARE(StrConvert::registersToString(StrConvert::stringToRegisters(text)), text);
    }

    void everyCodePageByteRoundTrips()
    {
        // Bytes that 1252 leaves undefined, such as 0x81, are included, so each needs a Unicode
        // character of its own; a shared replacement character could not be turned back.
        for (int b = 1; b < 256; ++b) {
            const QByteArray one(1, char(b));
            QCOMPARE(AnsiCodec::fromUnicode(AnsiCodec::toUnicode(one)), one);
        }
    }

    void floats_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<quint16>("first");
        QTest::addColumn<quint16>("second");
        QTest::newRow("1.0") << 1.0f << quint16(0x3F80) << quint16(0x0000);
        QTest::newRow("-1.0 unknown") << -1.0f << quint16(0xBF80) << quint16(0x0000);
        QTest::newRow("0.2") << 0.2f << quint16(0x3E4C) << quint16(0xCCCD);
        QTest::newRow("0") << 0.0f << quint16(0) << quint16(0);
    }

    void floats()
    {
        QFETCH(float, value);
        QFETCH(quint16, first);
        QFETCH(quint16, second);
        const qint32 packed = motorolaConvert::singleToMotorola(value);
        QCOMPARE(quint16(packed & 0xFFFF), first);
        // The first register sits in the low half: 0.2f is 0x3E4CCCCD and packs to 0xCCCD3E4C,
        // which is negative as qint32. The unsigned cast keeps the sign out of the shift.
        QCOMPARE(quint16(quint32(packed) >> 16), second);
        QCOMPARE(motorolaConvert::motorolaToSingle(packed), value);
        QCOMPARE(motorolaConvert::registersToSingle(first, second), value);
    }

    void motorolaExamples()
    {
        QCOMPARE(motorolaConvert::singleToMotorola(1.0f), qint32(0x00003F80));
        QCOMPARE(motorolaConvert::motorolaToSingle(qint32(0x0000BF80)), -1.0f);
    }
};

QTEST_GUILESS_MAIN(TestEncodings)
#include "tst_encodings.moc"
