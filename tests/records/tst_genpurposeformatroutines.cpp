/*
 * Checks the texts that the formatting routines give for numbers, trip unit settings, times,
 * status codes, version words and lists, mostly from tables of inputs and expected strings. A slot
 * ending in _data fills the table, and the slot of the same name then runs once per row. Two
 * pieces of process-wide state are involved: the decimal separator, which cleanup() resets after
 * each row, and the strings database, which loadStrings() rebuilds for the tests that look texts
 * up. initTestCase() has to run first, as it sets the folder that database is written to.
 */
#include "records/GenPurposeFormatRoutines.h"

#include "link/testkitStringMgr.h"
#include "platform/ProgramPaths.h"
#include "support/StringsDbFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace GenPurposeFormatRoutines;

namespace {

// The bits of -1.0, the records' "unknown".
const float unknown = -1.0f;

} // namespace

class TestGenPurposeFormatRoutines : public QObject
{
    Q_OBJECT

private:
    // Holds str.db and is deleted with its contents when the test object goes.
    QTemporaryDir m_folder;

    // A complete strings database holding the one trip unit whose tr is a code
    // (type 1 "71ZA", family 1 "QRV"), or none at all.
    void loadStrings(bool complete);

private slots:
    void initTestCase();
    void cleanup();

    void plainFloatText_data();
    void plainFloatText();
    void plainDoubleText_data();
    void plainDoubleText();
    void pattern_data();
    void pattern();
    void roundToPlaces_data();
    void roundToPlaces();
    void regionalSeparator();

    void settingWithAmps_data();
    void settingWithAmps();
    void trSetting_data();
    void trSetting();
    void timesAndCurrents_data();
    void timesAndCurrents();
    void testStatus_data();
    void testStatus();
    void words_data();
    void words();
    void singleList_data();
    void singleList();
    void removeLineBreaks_data();
    void removeLineBreaks();
};

// Replaces the database file and makes the string manager start again from it. A failed check in
// here returns from this helper only; the calling test is marked as failed but goes on.
void TestGenPurposeFormatRoutines::loadStrings(bool complete)
{
    const QString path = ProgramPaths::filePath(QStringLiteral("str.db"));
    // Removed in both cases, so that "not complete" really means no file, even after a row that
    // wrote one.
    QFile::remove(path);
    if (complete) {
        // A text's position in its list is its code. The fifth list makes type 1 "71ZA" and type 2
        // the longer "71ZAX"; the sixth makes family 1 "QRV" and family 2 "qrv". These near misses
        // are there for trSetting(). The numbers 17 and 42 are the error codes of the two texts in
        // the eighth list, so 42 reads "Breaker Open".
        const std::array<QStringList, 9> sets = {
            QStringList{"FamA"},          QStringList{"TypeA"}, QStringList{"IEC"},
            QStringList{"50 kA"},         QStringList{"T0", "71ZA", "71ZAX"},
            QStringList{"Micro", "QRV", "qrv"}, QStringList{"None"},
            QStringList{"TEST MNGR PARAMETER ERROR", "Breaker Open"},
            QStringList{"SIT"},
        };
        QVERIFY(StringsDbFile::write(path, sets, {17, 42}));
    }
    // The manager is a shared instance, so it is reset after the file has changed; otherwise a row
    // could still see the texts of the row before.
    testkitStringMgr::resetForTests();
    QCOMPARE(testkitStringMgr::instance()->isFull(), complete);
}

void TestGenPurposeFormatRoutines::initTestCase()
{
    QVERIFY(m_folder.isValid());
    ProgramPaths::setProgramFolder(m_folder.path());
    // The expected texts are written with a point, so a run under a different separator stops here
    // instead of failing row by row.
    QCOMPARE(decimalSeparator(), QStringLiteral("."));
}

void TestGenPurposeFormatRoutines::cleanup()
{
    // Runs after failed rows too, so the comma set by regionalSeparator() cannot reach a later
    // test.
    setDecimalSeparatorForTests(std::nullopt);
}

void TestGenPurposeFormatRoutines::plainFloatText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0.8") << 0.8f << "0.8";
    QTest::newRow("400") << 400.0f << "400";
    QTest::newRow("-1") << -1.0f << "-1";
    // A float gets at most seven significant digits, and trailing zeros are dropped.
    QTest::newRow("one third") << 1.0f / 3.0f << "0.3333333";
    QTest::newRow("two thirds rounds") << 2.0f / 3.0f << "0.6666667";
    QTest::newRow("zero") << 0.0f << "0";
    // Negative zero loses its sign.
    QTest::newRow("negative zero") << -0.0f << "0";
    QTest::newRow("0.1 is not its binary expansion") << 0.1f << "0.1";
    QTest::newRow("0.15") << 0.15f << "0.15";
    QTest::newRow("small negative") << -0.001234f << "-0.001234";
    QTest::newRow("smallest fixed") << 0.0001f << "0.0001";
    // 0.0001 is the smallest power of ten still written in fixed form. One step below, the text
    // turns to an exponent with a sign and at least two digits.
    QTest::newRow("below fixed") << 0.00001f << "1E-05";
    QTest::newRow("tiny with mantissa") << -2.5e-7f << "-2.5E-07";
    QTest::newRow("seven integer digits") << 1234567.0f << "1234567";
    // Seven integer digits fit; eight do not, so 12345678 is rounded to 1.234568 and takes an
    // exponent.
    QTest::newRow("eight integer digits") << 12345678.0f << "1.234568E+07";
    QTest::newRow("ten million") << 1e7f << "1E+07";
    // At seven digits 2.9999998 rounds to 3.000000, and dropping the zeros leaves "3".
    QTest::newRow("rounding carries through the nines") << 2.9999998f << "3";
    QTest::newRow("largest float") << 3.4028235e38f << "3.402823E+38";
    QTest::newRow("fraction of a large value") << 123456.7f << "123456.7";
    QTest::newRow("not a number") << std::nanf("") << "NaN";
}

void TestGenPurposeFormatRoutines::plainFloatText()
{
    QFETCH(float, value);
    QFETCH(QString, expected);

    // The column has to be float: the argument's type picks the overload, and a double would be
    // given fifteen digits.
    QCOMPARE(plainNumberText(value), expected);
}

void TestGenPurposeFormatRoutines::plainDoubleText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0.1") << 0.1 << "0.1";
    QTest::newRow("one third") << 1.0 / 3.0 << "0.333333333333333";
    // Widening does not restore the decimal value. The float nearest 0.1 is about
    // 0.100000001490116, and fifteen digits are enough to show it, where seven are not.
    QTest::newRow("float widened keeps its binary digits") << double(0.1f) << "0.100000001490116";
    QTest::newRow("fifteen digits") << 123456789012345.0 << "123456789012345";
    // One digit more than fits: the last two digits, 56, round to 6 and the text changes to an
    // exponent.
    QTest::newRow("sixteen digits") << 1234567890123456.0 << "1.23456789012346E+15";
    QTest::newRow("negative") << -2.5 << "-2.5";
    QTest::newRow("tiny") << 1e-300 << "1E-300";
}

void TestGenPurposeFormatRoutines::plainDoubleText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);

    QCOMPARE(plainNumberText(value), expected);
}

// In a pattern, 0 forces a digit and # shows one only when it is needed, while the separator stays
// whenever the pattern has one. Halves round away from zero, and the half is judged on the exact
// binary value.
void TestGenPurposeFormatRoutines::pattern_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    // The documented examples.
    QTest::newRow("0: 2.5 rounds up") << 2.5 << "0" << "3";
    QTest::newRow("0: 0.4") << 0.4 << "0" << "0";
    QTest::newRow("0.0: 0.25") << 0.25 << "0.0" << "0.3";
    QTest::newRow("0.0: 2") << 2.0 << "0.0" << "2.0";
    QTest::newRow("0.##: 0.8") << double(0.8f) << "0.##" << "0.8";
    QTest::newRow("0.##: 1.256") << double(1.256f) << "0.##" << "1.26";
    // Both # places are empty for 5, yet the separator remains, giving "5.".
    QTest::newRow("0.##: 5 keeps the separator") << 5.0 << "0.##" << "5.";
    QTest::newRow(".000: 0.123") << double(0.123f) << ".000" << ".123";
    // A pattern with no integer place hides just a zero integer part: 0.123 gives ".123", but 1.5
    // still shows its 1.
    QTest::newRow(".000: 1.5") << 1.5 << ".000" << "1.500";
    QTest::newRow(".###: 0.25") << 0.25 << ".###" << ".25";
    QTest::newRow(".###: 12 keeps the separator") << 12.0 << ".###" << "12.";

    // The other pictures in use.
    QTest::newRow("0.0000") << double(1.23456f) << "0.0000" << "1.2346";
    QTest::newRow("0.000") << double(0.0625f) << "0.000" << "0.063";
    QTest::newRow("0.###") << double(2.1f) << "0.###" << "2.1";
    // 0.4 rounds to 0, and a lone # shows nothing for zero, so the result is an empty string and
    // not "0".
    QTest::newRow("#: below a half is empty") << 0.4 << "#" << "";
    QTest::newRow("#: zero is empty") << 0.0 << "#" << "";
    QTest::newRow("#: a half shows 1") << 0.5 << "#" << "1";
    QTest::newRow("#: whole number") << double(1234.5f) << "#" << "1235";

    // Halves decided on the binary value, not on its short decimal text.
    QTest::newRow("0.15f lies above the half") << double(0.15f) << "0.0" << "0.2";
    // The float 0.35 is about 0.349999994, below the half, so it gives 0.3. Rounding the short
    // text "0.35" would wrongly give 0.4.
    QTest::newRow("0.35f lies below the half") << double(0.35f) << "0.0" << "0.3";
    QTest::newRow("0.125 is an exact half") << 0.125 << "0.00" << "0.13";
    QTest::newRow("1.005f lies below the half") << double(1.005f) << "0.00" << "1.00";
    QTest::newRow("0.0005 double lies above") << 0.0005 << ".000" << ".001";

    QTest::newRow("carry into the integer") << 9.96 << "0.0" << "10.0";
    // The carry produces an integer digit that the pattern has no place for, and it must still
    // appear.
    QTest::newRow("carry past the point") << 0.9996 << ".000" << "1.000";
    QTest::newRow("zero, .000") << 0.0 << ".000" << ".000";
    QTest::newRow("zero, 0.##") << 0.0 << "0.##" << "0.";
    QTest::newRow("negative half away from zero") << -2.5 << "0" << "-3";
    QTest::newRow("negative fraction") << double(-1.256f) << "0.##" << "-1.26";
    QTest::newRow("negative below 1 without integer digit") << -0.25 << ".###" << "-.25";
    // The sign is decided after rounding: -0.04 becomes 0.0, which carries no minus.
    QTest::newRow("negative rounding to zero has no sign") << -0.04 << "0.0" << "0.0";
    QTest::newRow("negative zero") << -0.0 << "0.0000" << "0.0000";
    QTest::newRow("large value, every digit") << 1e10 << "0.0" << "10000000000.0";
    QTest::newRow("large float, binary digits") << double(123456789.0f) << "0.000" << "123456792.000";
}

void TestGenPurposeFormatRoutines::pattern()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);

    QCOMPARE(formatNumber(value, pattern), expected);
}

// Unlike the patterns above, an exact half goes to the even digit here. The rounded value is then
// written as plain number text, so trailing zeros vanish and the seven-digit limit still applies.
void TestGenPurposeFormatRoutines::roundToPlaces_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0.25 exact half to even") << 0.25f << 1 << "0.2";
    // The tie between 0.7 and 0.8 goes to the even 8, as the tie between 0.2 and 0.3 went to 2 in
    // the row before.
    QTest::newRow("0.75 exact half to even") << 0.75f << 1 << "0.8";
    QTest::newRow("0.15f lies above the half") << 0.15f << 1 << "0.2";
    QTest::newRow("0.35f lies below the half") << 0.35f << 1 << "0.3";
    QTest::newRow("2.5 to 0 places") << 2.5f << 0 << "2";
    QTest::newRow("3.5 to 0 places") << 3.5f << 0 << "4";
    QTest::newRow("0.125 to 2 places") << 0.125f << 2 << "0.12";
    QTest::newRow("0.375 to 2 places") << 0.375f << 2 << "0.38";
    QTest::newRow("negative half") << -0.25f << 1 << "-0.2";
    QTest::newRow("negative to zero") << -0.04f << 1 << "0";
    QTest::newRow("no trailing zeros") << 1.0f << 3 << "1";
    QTest::newRow("version") << 2.1f << 3 << "2.1";
    QTest::newRow("more places than digits") << 123.456f << 2 << "123.46";
    QTest::newRow("carry") << 9.96f << 1 << "10";
    // Two places would leave 1234567.75, the nearest float, but the seven-digit limit then cuts it
    // to 1234568.
    QTest::newRow("still seven digits at most") << 1234567.8f << 2 << "1234568";
    QTest::newRow("large value") << 1e20f << 2 << "1E+20";
}

void TestGenPurposeFormatRoutines::roundToPlaces()
{
    QFETCH(float, value);
    QFETCH(int, places);
    QFETCH(QString, expected);

    QCOMPARE(roundToPlacesText(value, places), expected);
}

void TestGenPurposeFormatRoutines::regionalSeparator()
{
    // From here each routine has to use the comma. The patterns below still spell their separator
    // as a point, since in a pattern it is a fixed symbol.
    setDecimalSeparatorForTests(QStringLiteral(","));

    QCOMPARE(plainNumberText(0.8f), QStringLiteral("0,8"));
    QCOMPARE(plainNumberText(12345678.0f), QStringLiteral("1,234568E+07"));
    QCOMPARE(plainNumberText(400.0f), QStringLiteral("400"));
    QCOMPARE(formatNumber(5.0, u"0.##"), QStringLiteral("5,"));
    QCOMPARE(formatNumber(0.123, u".000"), QStringLiteral(",123"));
    QCOMPARE(roundToPlacesText(0.25f, 1), QStringLiteral("0,2"));
    QCOMPARE(formatSeconds(1.5f), QStringLiteral("1,500 s"));
    // The separator applies inside each number; the " - " between the values stays the same, and
    // the whole value 1 shows none.
    QCOMPARE(formatSingleList({0.5f, 1.0f}), QStringLiteral("0,5 - 1"));
}

void TestGenPurposeFormatRoutines::settingWithAmps_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QList<float>>("args");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("expected");

    // Io: (Io, In)
    QTest::newRow("Io with amps") << "Io" << QList<float>{0.8f, 400} << 0 << "0.8   (320 A)";
    QTest::newRow("Io 0 is Off") << "Io" << QList<float>{0, 400} << 0 << "Off";
    QTest::newRow("Io 0 is Off, In unknown") << "Io" << QList<float>{0, unknown} << 0 << "Off";
    QTest::newRow("Io, In unknown") << "Io" << QList<float>{0.8f, unknown} << 0 << "0.8";
    // Unknown means exactly -1. The neighbouring float counts as a real current, so amps are
    // shown, rounded to -1.
    QTest::newRow("Io, In merely near -1") << "Io" << QList<float>{1, -1.0000001f} << 0 << "1.   (-1 A)";
    // 0.5 * 5 = 2.5, and the half goes away from zero to 3 A.
    QTest::newRow("Io amps rounded half away") << "Io" << QList<float>{0.5f, 5} << 0 << "0.5   (3 A)";

    // Ir: (Ir, In, Io)
    QTest::newRow("Ir, Io bit clear ignores Io")
        << "Ir" << QList<float>{1, 400, 0.5f} << 0 << "1.   (400 A)";
    // Mask bit 0x8000 brings Io into the product: 1 * 400 * 0.5 = 200. With the bit clear the row
    // above gives 400.
    QTest::newRow("Ir, Io bit set") << "Ir" << QList<float>{1, 400, 0.5f} << 0x8000 << "1.   (200 A)";
    // An Io of 0 counts as 1 in the product, 0.9 * 400 * 1 = 360, so that the amps do not collapse
    // to 0.
    QTest::newRow("Ir, Io bit set, Io 0 counts 1")
        << "Ir" << QList<float>{0.9f, 400, 0} << 0x8000 << "0.9   (360 A)";
    // A factor that is needed but unknown removes the amps part; the setting itself is still
    // shown. The next row has the bit clear, so the same unknown Io does no harm.
    QTest::newRow("Ir, Io unknown") << "Ir" << QList<float>{1, 400, unknown} << 0x8000 << "1.";
    QTest::newRow("Ir, Io unknown but bit clear")
        << "Ir" << QList<float>{1, 400, unknown} << 0 << "1.   (400 A)";
    QTest::newRow("Ir, In unknown") << "Ir" << QList<float>{0.95f, unknown, 1} << 0 << "0.95";
    QTest::newRow("Ir 0") << "Ir" << QList<float>{0, 400, 1} << 0x8000 << "Off";

    // Im or Isd: (value, In, Ir, Io)
    QTest::newRow("Im, both bits")
        << "IrMultiple" << QList<float>{6, 400, 0.8f, 0.5f} << 0xC000 << "6.   (960 A)";
    // Without mask bits the product is 6 * 400 = 2400. The row above sets 0x8000 for Io and 0x4000
    // for Ir, which gives 6 * 400 * 0.8 * 0.5 = 960.
    QTest::newRow("Im, no bits")
        << "IrMultiple" << QList<float>{6, 400, 0.8f, 0.5f} << 0 << "6.   (2400 A)";
    QTest::newRow("Im, Ir unknown and bit set")
        << "IrMultiple" << QList<float>{6, 400, unknown, 1} << 0x4000 << "6.";
    QTest::newRow("Im, Ir unknown and bit clear")
        << "IrMultiple" << QList<float>{6, 400, unknown, 1} << 0x8000 << "6.   (2400 A)";
    // Ir 0 is treated as Io 0 is: it counts as 1, so 2.5 * 400 = 1000.
    QTest::newRow("Im, Ir 0 with bit set counts 1")
        << "IrMultiple" << QList<float>{2.5f, 400, 0, 1} << 0x4000 << "2.5   (1000 A)";
    QTest::newRow("Im, Io unknown and bit set")
        << "IrMultiple" << QList<float>{6, 400, 1, unknown} << 0x8000 << "6.";
    QTest::newRow("Im, In unknown")
        << "IrMultiple" << QList<float>{1.5f, unknown, 1, 1} << 0 << "1.5";
    QTest::newRow("Isd 0") << "IrMultiple" << QList<float>{0, 400, 1, 1} << 0 << "Off";

    // Ii or Ig: (value, In)
    QTest::newRow("Ii with amps") << "InMultiple" << QList<float>{12, 400} << 0 << "12.   (4800 A)";
    QTest::newRow("Ig fraction") << "InMultiple" << QList<float>{0.25f, 1200} << 0 << "0.25   (300 A)";
    QTest::newRow("Ii, In unknown") << "InMultiple" << QList<float>{12, unknown} << 0 << "12.";
    QTest::newRow("Ig 0") << "InMultiple" << QList<float>{0, 400} << 0 << "Off";
}

void TestGenPurposeFormatRoutines::settingWithAmps()
{
    QFETCH(QString, function);
    QFETCH(QList<float>, args);
    QFETCH(int, mask);
    QFETCH(QString, expected);

    // The function name in the row decides how many entries of args are read, so each list must be
    // at least as long as its routine needs. Any other name ends up in formatInMultiple().
    QString got;
    if (function == QLatin1String("Io"))
        got = formatIoSetting(args[0], args[1]);
    else if (function == QLatin1String("Ir"))
        got = formatIrSetting(args[0], args[1], args[2], mask);
    else if (function == QLatin1String("IrMultiple"))
        got = formatIrMultiple(args[0], args[1], args[2], args[3], mask);
    else
        got = formatInMultiple(args[0], args[1]);
    QCOMPARE(got, expected);
}

void TestGenPurposeFormatRoutines::trSetting_data()
{
    QTest::addColumn<bool>("databaseFull");
    QTest::addColumn<float>("tr");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("expected");

    // For type "71ZA" with family "QRV", tr is a code and not a time: 0, 1 and 2 stand for "10 A",
    // "10" and "20". Zero therefore does not read "Off" here.
    QTest::newRow("special unit, code 0") << true << 0.0f << 1 << 1 << "10 A";
    QTest::newRow("special unit, code 1") << true << 1.0f << 1 << 1 << "10";
    QTest::newRow("special unit, code 2") << true << 2.0f << 1 << 1 << "20";
    // The code has to match exactly; 1.5 is not rounded to a neighbour but gives an empty text.
    QTest::newRow("special unit, 1.5 is no code") << true << 1.5f << 1 << 1 << "";
    QTest::newRow("special unit, 3 is no code") << true << 3.0f << 1 << 1 << "";
    QTest::newRow("other type") << true << 1.0f << 0 << 1 << "1. s";
    // Type 2 is "71ZAX", which merely begins with the special text, so whole texts are compared
    // and tr is shown as seconds.
    QTest::newRow("type text longer") << true << 1.0f << 2 << 1 << "1. s";
    QTest::newRow("family case differs") << true << 1.0f << 1 << 2 << "1. s";
    // Codes that have no text in the database are treated as an ordinary unit.
    QTest::newRow("unknown codes") << true << 2.0f << 255 << 255 << "2. s";
    QTest::newRow("ordinary 0 is Off") << true << 0.0f << 0 << 0 << "Off";
    QTest::newRow("ordinary fraction") << true << 2.5f << 0 << 0 << "2.5 s";
    QTest::newRow("ordinary rounded") << true << 0.125f << 0 << 0 << "0.13 s";
    // The same ids that were special above fall back to seconds, because without a full database
    // the texts cannot be recognised.
    QTest::newRow("incomplete database, special ids") << false << 1.0f << 1 << 1 << "1. s";
    QTest::newRow("incomplete database, 0") << false << 0.0f << 1 << 1 << "Off";
}

void TestGenPurposeFormatRoutines::trSetting()
{
    QFETCH(bool, databaseFull);
    QFETCH(float, tr);
    QFETCH(int, type);
    QFETCH(int, family);
    QFETCH(QString, expected);

    // Has to come before the call below, which looks the type and family up in the database.
    loadStrings(databaseFull);
    QCOMPARE(formatTrSetting(tr, type, family), expected);
}

void TestGenPurposeFormatRoutines::timesAndCurrents_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("expected");

    // The sign of a delay is its on flag and the magnitude is the time, so -0.2 reads "0.2 s  On".
    QTest::newRow("delay flag on") << "delay" << -0.2f << "0.2 s  On";
    QTest::newRow("delay 0 is off") << "delay" << 0.0f << "0.0 s  Off";
    QTest::newRow("delay flag off") << "delay" << 0.3f << "0.3 s  Off";
    QTest::newRow("delay half away") << "delay" << -0.25f << "0.3 s  On";
    // Negative zero has its sign bit set but is not below zero, so it counts as off.
    QTest::newRow("delay negative zero is off") << "delay" << -0.0f << "0.0 s  Off";
    QTest::newRow("seconds below 1") << "seconds" << 0.123f << ".123 s";
    QTest::newRow("seconds above 1") << "seconds" << 1.5f << "1.500 s";
    QTest::newRow("seconds rounded") << "seconds" << 12.3456f << "12.346 s";
    // -1 has no special meaning for seconds and is formatted like any other value.
    QTest::newRow("seconds unknown") << "seconds" << -1.0f << "-1.000 s";
    QTest::newRow("amps below 1") << "amps" << 0.25f << ".25 A";
    // Up to three decimals are shown when needed, and the separator stays after a whole number.
    QTest::newRow("amps whole") << "amps" << 400.0f << "400. A";
    QTest::newRow("amps rounded") << "amps" << 1.23456f << "1.235 A";
    QTest::newRow("whole amps half") << "wholeAmps" << 2.5f << "3 A";
    QTest::newRow("whole amps below half") << "wholeAmps" << 0.4f << "0 A";
    QTest::newRow("whole amps large") << "wholeAmps" << 1234.5f << "1235 A";
}

void TestGenPurposeFormatRoutines::timesAndCurrents()
{
    QFETCH(QString, function);
    QFETCH(float, value);
    QFETCH(QString, expected);

    QString got;
    if (function == QLatin1String("delay"))
        got = formatDelayBand(value);
    else if (function == QLatin1String("seconds"))
        got = formatSeconds(value);
    else if (function == QLatin1String("amps"))
        got = formatAmps(value);
    else
        got = formatWholeAmps(value);
    QCOMPARE(got, expected);
}

void TestGenPurposeFormatRoutines::testStatus_data()
{
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");

    // The error code 17 has a text in the database, yet status 0 ignores it.
    QTest::newRow("0") << 17 << 0 << "Test Idle";
    QTest::newRow("1") << 0 << 1 << "Initializing Test";
    QTest::newRow("2") << 0 << 2 << "Testing";
    QTest::newRow("3") << 0 << 3 << "Stopping Test";
    QTest::newRow("4") << 0 << 4 << "Test Stopped";
    QTest::newRow("5") << 0 << 5 << "Test Tripped";
    QTest::newRow("6") << 0 << 6 << "Test Timed Out";
    QTest::newRow("7") << 0 << 7 << "Test Passed";
    QTest::newRow("8") << 0 << 8 << "Test Failed";
    QTest::newRow("9 ignores the error code") << 42 << 9 << "Hardware Trip";
    // Status 10 is the one that takes its text from the error code: 42 is found in the database.
    QTest::newRow("10, kit text") << 42 << 10 << "Breaker Open";
    // 5 is neither 17 nor 42, so the lookup fails and a fixed text takes its place.
    QTest::newRow("10, code missing from the kit texts") << 5 << 10 << "Unknown Error";
    // Status values above 10 or below 0 give an empty string, not an error.
    QTest::newRow("11") << 42 << 11 << "";
    QTest::newRow("255") << 42 << 255 << "";
    QTest::newRow("negative") << 42 << -1 << "";
}

void TestGenPurposeFormatRoutines::testStatus()
{
    QFETCH(int, errorCode);
    QFETCH(int, status);
    QFETCH(QString, expected);

    loadStrings(true);
    QCOMPARE(formatTestStatus(errorCode, status), expected);
}

void TestGenPurposeFormatRoutines::words_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("version");

    // The version is the high byte, a point and the low byte, each in decimal: 0x0A is 10 and 0x05
    // is 5.
    QTest::newRow("0x0A05") << 0x0A05 << "0A05" << "10.5";
    QTest::newRow("0x0102") << 0x0102 << "0102" << "1.2";
    // The low byte 0x10 is 16 in decimal, so this is "3.16" and not "3.10".
    QTest::newRow("0x0310") << 0x0310 << "0310" << "3.16";
    // Only the low 16 bits are used, so a sign-extended word still gives four hex digits.
    QTest::newRow("-1") << -1 << "FFFF" << "255.255";
    QTest::newRow("0") << 0 << "0000" << "0.0";
    QTest::newRow("upper case") << 0xBEEF << "BEEF" << "190.239";
    QTest::newRow("signed 16-bit") << -32768 << "8000" << "128.0";
}

void TestGenPurposeFormatRoutines::words()
{
    QFETCH(int, word);
    QFETCH(QString, hex);
    QFETCH(QString, version);

    QCOMPARE(formatHexWord(word), hex);
    QCOMPARE(formatVersionWord(word), version);
}

void TestGenPurposeFormatRoutines::singleList_data()
{
    QTest::addColumn<QList<float>>("values");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QList<float>{} << "";
    QTest::newRow("one") << QList<float>{1.5f} << "1.5";
    QTest::newRow("three") << QList<float>{0.5f, 1, 1.5f} << "0.5 - 1 - 1.5";
    // The entries are plain number texts, so a negative one keeps its own minus after the " - "
    // between values.
    QTest::newRow("plain texts") << QList<float>{1.0f / 3.0f, -2, 12345678} << "0.3333333 - -2 - 1.234568E+07";
}

void TestGenPurposeFormatRoutines::singleList()
{
    QFETCH(QList<float>, values);
    QFETCH(QString, expected);

    QCOMPARE(formatSingleList(values), expected);
}

void TestGenPurposeFormatRoutines::removeLineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // A hyphen right before a line break marks a split word, so it goes together with the break.
    // The next row shows that other hyphens stay.
    QTest::newRow("hyphenated word joined") << "Fam-\r\nily" << "Family";
    QTest::newRow("earlier hyphen kept") << "A-B Fam-\r\nily" << "A-B Family";
    // A break without a hyphen is removed with no blank in its place, so the two words run
    // together.
    QTest::newRow("break without hyphen") << "Circuit\r\nBreaker" << "CircuitBreaker";
    QTest::newRow("hyphen before LF only") << "Fam-\nily" << "Family";
    QTest::newRow("hyphen before CR only") << "Fam-\rily" << "Family";
    QTest::newRow("lone breaks") << "a\rb\nc\r\n" << "abc";
    QTest::newRow("hyphen after the break stays") << "a\r\n-b" << "a-b";
    // Taking out the inner "-\r" leaves "x-\r", again a hyphen before a break. A single pass over
    // such pairs, followed by removing lone breaks, would leave "x-".
    QTest::newRow("stacked hyphens") << "x--\r\r" << "x";
    QTest::newRow("only a split") << "-\r\n" << "";
    QTest::newRow("no breaks") << "No-breaks here" << "No-breaks here";
    QTest::newRow("empty") << "" << "";
}

void TestGenPurposeFormatRoutines::removeLineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // The namespace is spelled out because the plain name would find this class's own slot, which
    // takes no argument.
    QCOMPARE(GenPurposeFormatRoutines::removeLineBreaks(text), expected);
}

// No GUI application object is needed, as the checks deal with text alone.
QTEST_GUILESS_MAIN(TestGenPurposeFormatRoutines)
#include "tst_genpurposeformatroutines.moc"
