/*
 * Checks how breaker, trip-test and test-file records are turned into nested name(value) text and
 * read back, and which error each kind of bad text raises. The fill helpers give records known
 * values; the tests then compare whole serialized texts, so a field that changes unasked shows up
 * as well. Reading a text into a record changes the fields it names and keeps the rest, while
 * reading file contents starts from a new record and takes effect only if the whole text is good.
 * The decimal separator is process-wide state, given back after each test.
 */
#include "records/GenPurposeFormatRoutines.h"
#include "records/PcStoredTestFileData.h"
#include "records/SerializationError.h"
#include "records/serializationCommon.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Control characters that take the place of parentheses in the comments, so that free text with
// unbalanced ones cannot upset the matching in getToken.
const QChar kOpenEscape(27);
const QChar kCloseEscape(28);

// Every field away from its value in a new record, masks with bit 15 set,
// texts with balanced parentheses.
void fillBreaker(breaker &b)
{
    b.setBreakerFamily(1);
    b.setBreakerType(2);
    b.setStandard(3);
    b.setRating(4);
    b.setNumPoles(3);
    b.setTripUnitFamily(6);
    b.setTripUnitType(7);
    b.setCommType(8);
    // Written without escapes: the parentheses balance, so the reader's matching still finds the
    // right end of the value.
    b.setSerialNum(QStringLiteral("SN(42)x"));
    b.setHwVersion(1.5f);
    b.setFwVersion(2.25f);
    b.setInVal(400.0f);
    b.setIoVal(0.8f);
    b.setIrVal(0.95f);
    b.setTrVal(12.0f);
    b.setIdmtlVal(9);
    b.setImVal(1.5f);
    b.setIsdVal(2.5f);
    b.setTsdVal(-0.2f);
    b.setIiVal(8.0f);
    b.setIgVal(0.3f);
    // Large enough to be written in exponent form, as 1.5E+08.
    b.setTgVal(1.5e8f);
    b.setIrRangeIndexVal(5);
    b.setIgRangeIndexVal(-2);
    b.setIiRangeIndexVal(300);
    // Masks are signed 16-bit numbers and appear in the text as such: 0xFFC0 is written as -64 and
    // 0x8000 as -32768.
    b.setProtectionParamsMask(qint16(0xFFC0));
    b.setAdjustableProtectionParamsMask(qint16(0x8000));
    b.setDisplayedProtectionParamsMask(0x1234);
    b.setTripTypesMask(qint16(0xE000));
}

void fillConfig(TripTestConfig &config, int position)
{
    // Values depend on the position, so a block read into the wrong place changes the text.
    // Position 1 gets 100, 0.5 and 10.25.
    config.setIrms(100.0f * position);
    config.setTdMin(0.5f * position);
    config.setTdMax(10.0f * position + 0.25f);
}

void fillData(TripTestData &data, int position)
{
    // Position 4 gets a negative time, so that a sign is covered too; its error code is -20 and
    // its status 9.
    data.setTdActual(position == 4 ? -1.0f : 0.125f * position);
    data.setErrorCode(qint16(-5 * position));
    data.setStatus(quint8(position + 5));
}

void fillTestFile(TkStoredTestFileData &file)
{
    file.setNameAtTestkit(QStringLiteral("Feeder (3)"));
    fillBreaker(file.theBreaker());
    file.setTestType(1);
    file.setValidTripTestsMask(qint16(0xF000));
    file.setTripTestsMask(qint16(0xA000));
    // Positions count from 1 up to and including bandCount.
    for (int position = 1; position <= TkStoredTestFileData::bandCount; ++position) {
        fillConfig(file.tripTestCfgSet(position), position);
        fillData(file.tripTestDataSet(position), position);
    }
}

void fillPcFile(PcStoredTestFileData &file)
{
    // Holds a balanced pair, then a lone close and a lone open parenthesis, besides a line break
    // and a tab, so it survives only if the comments are escaped.
    file.setTheTestComments(QStringLiteral("Tripped early (see note)\r\n\tsecond line) ("));
    fillTestFile(file.theTestFileData());
}

// A record's text after reading text into a record filled by fill.
template <typename Record>
QString afterReading(const std::function<void(Record &)> &fill, const QString &text)
{
    Record record;
    // Filled before reading, so that fields the text does not name show whether they kept their
    // values.
    fill(record);
    record.setSerialization(text);
    return record.serialization(0);
}

QString tkText(const std::function<void(TkStoredTestFileData &)> &edit)
{
    TkStoredTestFileData file;
    // Starts from the same values as afterReading with fillTestFile, so the two texts differ only
    // where edit and the text read disagree.
    fillTestFile(file);
    edit(file);
    return file.serialization(0);
}

// A row of everyRecordRoundTrips: the record's text at indent 3, the text of
// a new record that read it, and the text of a new record.
template <typename Record>
void addRoundTripRow(const char *name, const std::function<void(Record &)> &fill)
{
    Record record;
    fill(record);
    const QString text = record.serialization(3);
    // Reads into a record that was not filled; a field missing from the text, or not read, then
    // keeps its new value and shows up as a difference.
    Record readBack;
    readBack.setSerialization(text);
    QTest::newRow(name) << text << readBack.serialization(3) << Record().serialization(3);
}

using TestFileEdit = std::function<void(TkStoredTestFileData &)>;

// The number of the SerializationError that reading raises; 0 when reading
// raises nothing. Any other exception fails the test.
template <typename Read>
int errorNumberOf(Read read)
{
    // Only SerializationError is caught; anything else goes on to the test framework. A return of
    // 0 therefore means that the read finished.
    try {
        read();
    } catch (const SerializationError &error) {
        return error.number();
    }
    return 0;
}

} // namespace

// Lets the edit function travel in a test data column. The macro specializes a Qt template and so
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TestFileEdit)

class TestSerialization : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and data row, also when a check failed and returned early, so a test
    // that sets the separator need not restore it.
    void cleanup() { GenPurposeFormatRoutines::setDecimalSeparatorForTests(std::nullopt); }

    // Write, read into a new record, write again: every field must come back,
    // so the two texts agree only when no field was lost on the way.
    void everyRecordRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readBack");
        QTest::addColumn<QString>("newRecord");

        addRoundTripRow<breaker>("breaker", fillBreaker);
        // The record type is spelled out because the compiler cannot deduce it from a lambda
        // passed as a std::function.
        addRoundTripRow<TripTestConfig>("TripTestConfig", [](TripTestConfig &c) { fillConfig(c, 3); });
        addRoundTripRow<TripTestData>("TripTestData", [](TripTestData &d) { fillData(d, 2); });
        addRoundTripRow<TkStoredTestFileData>("TkStoredTestFileData", fillTestFile);
        addRoundTripRow<PcStoredTestFileData>("PcStoredTestFileData", fillPcFile);
    }

    void everyRecordRoundTrips()
    {
        QFETCH(QString, text);
        QFETCH(QString, readBack);
        QFETCH(QString, newRecord);
        // Without this, a fill that changed nothing would let a reader that does nothing pass.
        QVERIFY(text != newRecord);
        QCOMPARE(readBack, text);
    }

    void singlesComeBackToSevenDigits()
    {
        TripTestConfig config;
        // One third has no exact seven-digit form, so what comes back is the written 0.3333333 and
        // not the single that was set.
        config.setIrms(1.0f / 3.0f);
        config.setTdMin(-123456789.0f);
        config.setTdMax(2.5e-5f);
        TripTestConfig readBack;
        readBack.setSerialization(config.serialization(0));
        QCOMPARE(readBack.serialization(0),
                 QStringLiteral("Irms(0.3333333)\r\ntdMin(-1.234568E+08)\r\ntdMax(2.5E-05)\r\n"));
        // QCOMPARE allows singles a small tolerance; the text comparison above is the one that
        // pins the digits.
        QCOMPARE(readBack.Irms(), 0.3333333f);
        QCOMPARE(readBack.tdMin(), -1.234568e8f);
        QCOMPARE(readBack.tdMax(), 2.5e-5f);
    }

    void fieldLinesAndKeys()
    {
        TripTestData data;
        fillData(data, 1);
        // The argument of serialization() is the number of blanks before each line, and each line
        // ends in CR LF.
        QCOMPARE(data.serialization(2), QStringLiteral("  tdActual(0.125)\r\n  errorCode(-5)\r\n  status(6)\r\n"));

        breaker b;
        fillBreaker(b);
        const QStringList lines = b.serialization(1).split(QLatin1String("\r\n"));
        // 29 fields, and the empty piece that split() leaves after the last CR LF.
        QCOMPARE(lines.size(), 30);
        QVERIFY(lines.last().isEmpty());
        const QStringList expected = {
            "breakerFamily(1)", "breakerType(2)", "standard(3)", "rating(4)", "numPoles(3)",
            "tripUnitFamily(6)", "tripUnitType(7)", "commType(8)", "serialNum(SN(42)x)",
            "hwVersion(1.5)", "fwVersion(2.25)", "InVal(400)", "IoVal(0.8)", "IrVal(0.95)",
            "trVal(12)", "idmtlVal(9)", "ImVal(1.5)", "IsdVal(2.5)", "tsdVal(-0.2)", "IiVal(8)",
            "IgVal(0.3)", "tgVal(1.5E+08)", "IrRangeIndexVal(5)", "IgRangeIndexVal(-2)",
            "IiRangeIndexVal(300)", "protectionParamsMask(-64)",
            "adjustableProtectionParamsMask(-32768)", "displayedProtectionParamsMask(4660)",
            "tripTypesMask(-8192)"};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(lines[i], u' ' + expected[i]);
    }

    // The PC file as the document window saves it, line by line.
    void pcFileLayout()
    {
        PcStoredTestFileData file;
        fillPcFile(file);
        file.setTheTestComments(QStringLiteral("Ir (long) ok"));
        const QString text = QString::fromLatin1(file.fileContents());
        // The file ends with one empty line after the closing parenthesis of the test file data.
        QVERIFY(text.endsWith(QLatin1String(")\r\n\r\n")));
        const QStringList lines = text.split(QLatin1String("\r\n"));
        QCOMPARE(lines.size(), 80); // 79 lines, then nothing after the last CR LF
        QCOMPARE(lines[0], QStringLiteral("theTestComments(Ir ") + kOpenEscape + QStringLiteral("long")
                               + kCloseEscape + QStringLiteral(" ok)"));
        // Escaping happens in the written text; the record itself keeps the plain parentheses.
        QCOMPARE(file.theTestComments(), QStringLiteral("Ir (long) ok"));
        QCOMPARE(lines[1], QStringLiteral("theTestFileData("));
        QCOMPARE(lines[2], QStringLiteral("    nameAtTestkit(Feeder (3))"));
        QCOMPARE(lines[3], QStringLiteral("    theBreaker("));
        QCOMPARE(lines[4], QStringLiteral("        breakerFamily(1)"));
        // The 29 breaker fields fill entries 4 to 32, each indented by eight blanks, four for
        // every level of nesting.
        QCOMPARE(lines[32], QStringLiteral("        tripTypesMask(-8192)"));
        QCOMPARE(lines[33], QStringLiteral("    )"));
        QCOMPARE(lines.mid(34, 3), QStringList({"    testType(1)", "    validTripTestsMask(-4096)",
                                                 "    tripTestsMask(-24576)"}));
        QCOMPARE(lines.mid(37, 5), QStringList({"    TripTestConfig(", "        Irms(100)",
                                                 "        tdMin(0.5)", "        tdMax(10.25)", "    )"}));
        // Blocks take five lines each, so the fourth configuration block starts at 37 + 3 * 5 = 52
        // and the fourth result block at 57 + 3 * 5 = 72.
        QCOMPARE(lines[52], QStringLiteral("    TripTestConfig("));
        QCOMPARE(lines.mid(72, 5), QStringList({"    TripTestData(", "        tdActual(-1)",
                                                 "        errorCode(-20)", "        status(9)", "    )"}));
        QCOMPARE(lines[77], QStringLiteral(")"));
        QCOMPARE(lines[78], QString());
    }

    void getToken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("rest");

        QTest::newRow("plain") << "a(1)b(2)" << "a" << "1" << "b(2)";
        // Character 127 is the first one above 126, the limit beyond which characters count as
        // separators.
        QTest::newRow("separators before the name skipped") << " \t\r\n\x7Fkey(v)" << "key" << "v" << "";
        QTest::newRow("characters above 126 are separators")
            << QStringLiteral("\u00E9\u20ACkey(v)") << "key" << "v" << "";
        // The uneven trimming matters to free text: a comment may end in a tab or line break and
        // keep it, but loses those at its start.
        QTest::newRow("value: leading separators go, trailing stay") << "k( \r\n v \r\n)" << "k" << "v \r\n" << "";
        QTest::newRow("name keeps a trailing space") << "k (v)" << "k " << "v" << "";
        // The value runs to the parenthesis that closes the first one, so inner tokens come out
        // whole and can be read by a further call.
        QTest::newRow("nested tokens stay in the value") << "b(x(1)y(z(2)))c(3)" << "b" << "x(1)y(z(2))" << "c(3)";
        // Characters 27 and 28 lie below the blank like the separators, but dropping them would
        // lose a parenthesis at the start of a comment.
        QTest::newRow("escapes are not separators")
            << QString(kOpenEscape) + "k(v" + kCloseEscape + ")" << QString(kOpenEscape) + "k"
            << "v" + QString(kCloseEscape) << "";
        // The first close parenthesis that brings the depth to zero ends the value. Nothing is
        // raised here; the leftover "c)" turns up in the next name.
        QTest::newRow("lone close parenthesis cuts the value short") << "n(ab)c)d(1)" << "n" << "ab" << "c)d(1)";
        QTest::newRow("empty name") << "(v)rest" << "" << "v" << "rest";
        QTest::newRow("empty value") << "k()" << "k" << "" << "";
        QTest::newRow("empty text") << "" << "" << "" << "";
        // 0xFF is not valid UTF-8, so the text holds the replacement character in its place, which
        // is above 126 as well.
        QTest::newRow("separators only") << " \r\n\t\x01\xFF" << "" << "" << "";
    }

    void getToken()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, rest);

        // getToken moves this view past the token it has read, so "a(1)b(2)" leaves "b(2)" for the
        // next call.
        QStringView remaining = text;
        QStringView gotName;
        QStringView gotValue;
        serializationCommon::getToken(remaining, gotName, gotValue);
        QCOMPARE(gotName.toString(), name);
        QCOMPARE(gotValue.toString(), value);
        QCOMPARE(remaining.toString(), rest);
    }

    void getTokenRaisesOnUnbalancedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no parenthesis") << "abc";
        QTest::newRow("close parenthesis only") << "  ) ";
        // The inner pair closes, but the outer parenthesis is still open when the text ends.
        QTest::newRow("open parenthesis never closed") << "a(b(c)";
        QTest::newRow("open parenthesis at the end") << "a(";
    }

    void getTokenRaisesOnUnbalancedText()
    {
        QFETCH(QString, text);
        QStringView remaining = text;
        QStringView name;
        QStringView value;
        try {
            serializationCommon::getToken(remaining, name, value);
            QFAIL("no error raised");
        } catch (const SerializationError &error) {
            QCOMPARE(error.number(), 1000);
            QCOMPARE(error.source(), QStringLiteral("serializationCommon.getToken"));
        }
        // A failed read does not move the view on, so the caller still has the text it started
        // with.
        QCOMPARE(remaining.toString(), text);
    }

    void escapes()
    {
        const QString text = QStringLiteral("a(b)c");
        const QString escaped = serializationCommon::escapeParentheses(text);
        // One character replaces one character, so the length stays the same.
        QCOMPARE(escaped, QStringLiteral("a") + kOpenEscape + u'b' + kCloseEscape + u'c');
        QCOMPARE(serializationCommon::unescapeParentheses(escaped), text);
    }

    // Reading a text into a filled test file: what it must change, and that
    // everything else keeps its value.
    void readingTestFileText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TestFileEdit>("expected");

        const TestFileEdit unchanged = [](TkStoredTestFileData &) {};
        QTest::newRow("empty text") << "" << unchanged;
        QTest::newRow("separators only") << " \r\n\t " << unchanged;
        // The blank between two tokens is a separator before the next name, which is why keys may
        // stand on one line.
        QTest::newRow("keys change their own fields only")
            << "theBreaker(standard(9) numPoles(4))"
            << TestFileEdit([](TkStoredTestFileData &f) {
                   f.theBreaker().setStandard(9);
                   f.theBreaker().setNumPoles(4);
               });
        // The unknown key is passed over together with its value and raises nothing.
        QTest::newRow("keys in another order, unknown keys, missing keys")
            << "tripTestsMask(5) colour(red) testType(0) nameAtTestkit(N)"
            << TestFileEdit([](TkStoredTestFileData &f) {
                   f.setTripTestsMask(5);
                   f.setTestType(0);
                   f.setNameAtTestkit(QStringLiteral("N"));
               });
        QTest::newRow("mask -32768")
            << "theBreaker(protectionParamsMask(-32768))"
            << TestFileEdit([](TkStoredTestFileData &f) { f.theBreaker().setProtectionParamsMask(qint16(0x8000)); });
        // Repeated blocks carry no position; each kind counts its own from 1. The second
        // configuration block names only tdMax, so Irms at position 2 stays 200, and the result
        // block goes to position 1.
        QTest::newRow("two configuration blocks fill positions 1 and 2")
            << "TripTestConfig(Irms(7)) TripTestConfig(tdMax(8)) TripTestData(status(0))"
            << TestFileEdit([](TkStoredTestFileData &f) {
                   f.tripTestCfgSet(1).setIrms(7);
                   f.tripTestCfgSet(2).setTdMax(8);
                   f.tripTestDataSet(1).setStatus(0);
               });
        // The name read is "testType " with its blank, which is handled like any unknown key.
        QTest::newRow("name with a space before its parenthesis matches no key")
            << "testType (0)" << unchanged;
        QTest::newRow("keys are case-sensitive") << "TESTTYPE(0) theBreaker(Standard(9))" << unchanged;
        // Reading stops quietly at the empty name, so the testType(0) behind it is not reached.
        QTest::newRow("empty name ends reading") << "(x) testType(0)" << unchanged;
        QTest::newRow("name with balanced parentheses")
            << "nameAtTestkit(A (1) B)"
            << TestFileEdit([](TkStoredTestFileData &f) { f.setNameAtTestkit(QStringLiteral("A (1) B")); });
        // The name ends at "A", and reading goes on with "B) testType" as an unknown key of value
        // 0. testType keeps its 1, and the mask after it is read normally.
        QTest::newRow("lone close parenthesis in the name cuts it short")
            << "nameAtTestkit(A)B) testType(0) validTripTestsMask(2)"
            << TestFileEdit([](TkStoredTestFileData &f) {
                   f.setNameAtTestkit(QStringLiteral("A"));
                   f.setValidTripTestsMask(2); // "B) testType" is a name of its own
               });
        // getToken drops the blank before +7 but leaves the one after it, so the number reader has
        // to accept trailing blanks.
        QTest::newRow("numbers with blanks, sign and exponent")
            << "testType( +7 ) theBreaker(InVal(2.5E+03) IgVal(-.5))"
            << TestFileEdit([](TkStoredTestFileData &f) {
                   f.setTestType(7);
                   f.theBreaker().setInVal(2500);
                   f.theBreaker().setIgVal(-0.5f);
               });
        // 2.5 goes down to 2 and 3.5 up to 4; rounding halves upward would give 3 for the first.
        QTest::newRow("whole numbers rounded half to even")
            << "testType(2.5) theBreaker(standard(3.5))"
            << TestFileEdit([](TkStoredTestFileData &f) {
                   f.setTestType(2);
                   f.theBreaker().setStandard(4);
               });
        // Comparing texts makes this row possible, since NaN does not equal itself as a number.
        QTest::newRow("non-finite singles as written")
            << "TripTestData(tdActual(NaN)) TripTestData(tdActual(-Inf))"
            << TestFileEdit([](TkStoredTestFileData &f) {
                   f.tripTestDataSet(1).setTdActual(std::numeric_limits<float>::quiet_NaN());
                   f.tripTestDataSet(2).setTdActual(-std::numeric_limits<float>::infinity());
               });
        // Too small is no error, while 1E+400 in malformedFiles is out of range.
        QTest::newRow("number too small for a double reads as zero")
            << "theBreaker(IgVal(1E-400))"
            << TestFileEdit([](TkStoredTestFileData &f) { f.theBreaker().setIgVal(0); });
    }

    void readingTestFileText()
    {
        QFETCH(QString, text);
        QFETCH(TestFileEdit, expected);
        // Both sides start from the filled test file, so a changed field that the text did not
        // name fails the row.
        QCOMPARE(afterReading<TkStoredTestFileData>(fillTestFile, text), tkText(expected));
    }

    void readingComments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("comments");

        QTest::newRow("parentheses, lines and tabs")
            << "theTestComments(a " + QString(kOpenEscape) + "b" + kCloseEscape + "\r\n\tc)" << "a (b)\r\n\tc";
        // The escape characters cannot be told from text that held them already; on reading, both
        // become parentheses.
        QTest::newRow("escape characters come back as parentheses")
            << "theTestComments(" + QString(kCloseEscape) + "x" + kOpenEscape + ")" << ")x(";
        QTest::newRow("balanced parentheses unescaped") << "theTestComments(a (b) c)" << "a (b) c";
        // The accented letter is above 126 and counts as a separator at the start of the value.
        // Inside the value, such letters stay.
        QTest::newRow("leading separators are lost")
            << QStringLiteral("theTestComments( \r\n\u00E9x y)") << "x y";
    }

    void readingComments()
    {
        QFETCH(QString, text);
        QFETCH(QString, comments);
        PcStoredTestFileData file;
        file.setSerialization(text);
        QCOMPARE(file.theTestComments(), comments);
    }

    void commentsRoundTrip_data()
    {
        QTest::addColumn<QString>("comments");
        // Starts with a close parenthesis, which survives because its escape character is not
        // dropped as a leading separator.
        QTest::newRow("lone parentheses") << ") unbalanced ((";
        QTest::newRow("lines and tabs") << "one\r\n\ttwo\r\nthree\t";
        QTest::newRow("Windows-1252 letters") << QStringLiteral("caf\u00E9 \u20AC5");
        QTest::newRow("empty") << "";
    }

    void commentsRoundTrip()
    {
        QFETCH(QString, comments);
        PcStoredTestFileData file;
        fillPcFile(file);
        file.setTheTestComments(comments);
        PcStoredTestFileData readBack;
        // Goes through the file's bytes and not just its text, so the Windows-1252 coding is
        // covered too.
        readBack.readFileContents(file.fileContents());
        QCOMPARE(readBack.theTestComments(), comments);
    }

    // Each malformed file raises our one error type with its number; no other
    // exception and no crash.
    void malformedFiles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");

        PcStoredTestFileData valid;
        fillPcFile(valid);
        const QString whole = valid.serialization(0);
        // Wraps a fragment as a test file, so that the fault lies inside a nested value.
        const auto inTestFile = [](const QString &inner) { return "theTestFileData(" + inner + ")"; };
        const QString config = QStringLiteral("TripTestConfig(Irms(1))");
        const QString data = QStringLiteral("TripTestData(status(1))");

        // The rows expect 1000 for text whose parentheses do not match up, 6 for a number out of
        // range, 13 for text that is no number of the wanted kind, and 5 for more blocks than
        // there are positions.
        QTest::newRow("no parenthesis at all") << "not a test file" << 1000;
        QTest::newRow("text after the file") << whole + "x" << 1000;
        // The wrapper's own parenthesis gets used up by the name, so the outer value is never
        // closed.
        QTest::newRow("lone open parenthesis in a name") << inTestFile("nameAtTestkit(a(b)") << 1000;
        QTest::newRow("file cut short") << whole.left(whole.size() / 2) << 1000;
        // The name closes after "a", and the "b" left over has no parenthesis of its own.
        QTest::newRow("lone close parenthesis in a name") << inTestFile("nameAtTestkit(a)b)") << 1000;
        // A byte field ends at 255, and an integer field runs from -32768 to 32767; these rows are
        // one step outside.
        QTest::newRow("byte of 256") << inTestFile("theBreaker(standard(256))") << 6;
        QTest::newRow("status of -1") << inTestFile(data + "TripTestData(status(-1))") << 6;
        QTest::newRow("integer of 32768") << inTestFile("testType(32768)") << 6;
        QTest::newRow("integer of -32769") << inTestFile("tripTestsMask(-32769)") << 6;
        // The largest single is about 3.4E+38. This number fits a double, so the check must be
        // made against the single's own range.
        QTest::newRow("single beyond its range") << inTestFile("TripTestConfig(Irms(3.5E+38))") << 6;
        QTest::newRow("number beyond a double") << inTestFile("TripTestConfig(tdMin(1E+400))") << 6;
        // Infinity is out of range for a whole number, whereas NaN, further down, is no number at
        // all. Singles accept both.
        QTest::newRow("infinite whole number") << inTestFile("testType(Inf)") << 6;
        QTest::newRow("word for a number") << inTestFile("TripTestData(status(seven))") << 13;
        QTest::newRow("empty number") << inTestFile("testType()") << 13;
        QTest::newRow("hexadecimal number") << inTestFile("testType(&H10)") << 13;
        QTest::newRow("number followed by text") << inTestFile("theBreaker(InVal(400 A))") << 13;
        QTest::newRow("exponent without digits") << inTestFile("theBreaker(InVal(4E+))") << 13;
        QTest::newRow("NaN for a whole number") << inTestFile("testType(NaN)") << 13;
        // There are four positions, so the fifth block has nowhere to go. The result row puts a
        // configuration block first, to show that the two counts are separate.
        QTest::newRow("fifth configuration block") << inTestFile(config.repeated(5)) << 5;
        QTest::newRow("fifth result block") << inTestFile(config + data.repeated(5)) << 5;
    }

    void malformedFiles()
    {
        QFETCH(QString, text);
        QFETCH(int, number);

        PcStoredTestFileData file;
        fillPcFile(file);
        const QString before = file.serialization(0);
        QCOMPARE(errorNumberOf([&] { file.readFileContents(text.toLatin1()); }), number);
        // readFileContents is all or nothing: after the error the record still holds what it had
        // before the call.
        QCOMPARE(file.serialization(0), before);
        // The record's own reading keeps what came before the fault.
        QCOMPARE(errorNumberOf([&] { file.setSerialization(text); }), number);
    }

    void fieldsBeforeTheFaultKeepTheirValues()
    {
        TkStoredTestFileData file;
        // Fields are stored as they are read: testType and numPoles are set before rating(x)
        // raises, and the name behind the fault is not reached.
        QCOMPARE(errorNumberOf([&] { file.setSerialization(u"testType(3) theBreaker(numPoles(4) rating(x)) nameAtTestkit(N)"); }),
                 13);
        QCOMPARE(file.testType(), qint16(3));
        QCOMPARE(file.theBreaker().numPoles(), quint8(4));
        QVERIFY(file.nameAtTestkit().isEmpty());
    }

    // Numbers are written and read with the one regional separator.
    void decimalSeparator_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("foreign");
        // The foreign text uses the other separator and must raise 13; it must not be read as 0 or
        // 8.
        QTest::newRow("point") << "." << "Irms(0.8)\r\ntdMin(1.5E+08)\r\ntdMax(-0.25)\r\n" << "Irms(0,8)";
        QTest::newRow("comma") << "," << "Irms(0,8)\r\ntdMin(1,5E+08)\r\ntdMax(-0,25)\r\n" << "Irms(0.8)";
    }

    void decimalSeparator()
    {
        QFETCH(QString, separator);
        QFETCH(QString, written);
        QFETCH(QString, foreign);
        GenPurposeFormatRoutines::setDecimalSeparatorForTests(separator);

        TripTestConfig config;
        config.setIrms(0.8f);
        config.setTdMin(1.5e8f);
        config.setTdMax(-0.25f);
        QCOMPARE(config.serialization(0), written);
        TripTestConfig readBack;
        readBack.setSerialization(written);
        QCOMPARE(readBack.serialization(0), written);
        QCOMPARE(errorNumberOf([&] { readBack.setSerialization(foreign); }), 13);
    }

    // The shared record serves one file after another: each file must show
    // only what it holds itself.
    void sharedRecordReadsEachFileAfresh()
    {
        PcStoredTestFileData full;
        fillPcFile(full);
        PcStoredTestFileData *shared = PcStoredTestFileData::instance();
        // Fills the shared record with a complete file first, so that leftovers would show after
        // the next one.
        shared->readFileContents(full.fileContents());
        QCOMPARE(shared->serialization(0), full.serialization(0));

        shared->readFileContents("theTestFileData(nameAtTestkit(Second))\r\n");
        PcStoredTestFileData expected;
        // The second file names one field only. All others must equal those of a new record, not
        // those of the first file.
        expected.theTestFileData().setNameAtTestkit(QStringLiteral("Second"));
        QCOMPARE(shared->serialization(0), expected.serialization(0));

        // A file that fails half way leaves nothing of itself behind.
        QCOMPARE(errorNumberOf([&] { shared->readFileContents("theTestComments(bad) theTestFileData(testType(x))"); }),
                 13);
        QCOMPARE(shared->serialization(0), expected.serialization(0));
    }

    void filesOnDisk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("test file.txt"));
        PcStoredTestFileData file;
        fillPcFile(file);
        file.setTheTestComments(QStringLiteral("caf\u00E9"));
        QVERIFY(file.writeFile(path));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        // The file was opened without the Text flag, so this compares the bytes on disk, line ends
        // included.
        QCOMPARE(bytes, file.fileContents());
        // One byte, 0xE9, for the accented letter; UTF-8 would take two.
        QVERIFY(bytes.startsWith("theTestComments(caf\xE9)\r\n"));

        PcStoredTestFileData readBack;
        readBack.readFile(path);
        QCOMPARE(readBack.serialization(0), file.serialization(0));

        QCOMPARE(errorNumberOf([&] { readBack.readFile(dir.filePath(QStringLiteral("missing.txt"))); }),
                 SerializationError::kFileAccess);
        // Writing reports failure by returning false, while reading a missing file raises an
        // error.
        QVERIFY(!file.writeFile(dir.filePath(QStringLiteral("no folder/file.txt"))));
    }
};

// Runs without a display, since records, texts and files need none.
QTEST_GUILESS_MAIN(TestSerialization)
#include "tst_serialization.moc"
