/*
 * Checks the error texts and the percent-error arithmetic of CommonRoutines, table by table. Each
 * _data slot lists rows of inputs with the expected outcome, and the slot of the same name without
 * the suffix runs once per row. One table starts a stage earlier, turning a raw kit result into a
 * failure code with zentraPrCmdForm before the text is built, so both classes have to agree on the
 * code ranges. The rows sit mostly on the borders of those ranges. No state is shared between
 * rows.
 */
#include "link/CommonRoutines.h"
#include "link/zentraPrCmdForm.h"

#include <QtTest>

#include <optional>

// QTest stores column values as QVariant, so the optional has to be a known metatype before
// addColumn and QFETCH name it. The macro has to stand at global scope, outside the anonymous
// namespace.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// A typed empty optional. Streaming std::nullopt into a row would give the value another type than
// the column, which QTest rejects.
const std::optional<int> none;

} // namespace

class TestCommonRoutines : public QObject
{
    Q_OBJECT

private slots:
    void buildErrorMessage_data();
    void buildErrorMessage();
    void kitResultCodesReachTheirRow_data();
    void kitResultCodesReachTheirRow();
    void percentError_data();
    void percentError();
};

// Every expected text is spelled out, so a wrong table text fails here too.
void TestCommonRoutines::buildErrorMessage_data()
{
    // Values are streamed into a row in the order of these columns and with exactly these types,
    // so a reordered column means changing every row.
    QTest::addColumn<int>("errCode");
    QTest::addColumn<std::optional<int>>("info");
    QTest::addColumn<QString>("expected");

    // Code 256 adds the step by name for 0, 4 and 6. Steps 7 and -1 have no name and appear as
    // bare numbers, and an absent step drops the whole suffix.
    const QString noKit = QStringLiteral("Could not locate Varnel.\r\nCheck cabling.");
    QTest::newRow("no reply, step 4")
        << 256 << std::optional(4)
        << noKit + "\r\n\r\n(Command state: Getting Result of command)";
    // Step 0 is a real step with a name, so the text has to tell it apart from an absent one. A
    // plain test for non-zero would lose this line.
    QTest::newRow("no reply, step 0")
        << 256 << std::optional(0) << noKit + "\r\n\r\n(Command state: Getting semaphore)";
    QTest::newRow("no reply, step 6")
        << 256 << std::optional(6) << noKit + "\r\n\r\n(Command state: Getting non-fixed return data)";
    QTest::newRow("no reply without step") << 256 << none << noKit;
    QTest::newRow("no reply, step beyond the names")
        << 256 << std::optional(7) << noKit + "\r\n\r\n(Command state: 7)";
    QTest::newRow("no reply, negative step")
        << 256 << std::optional(-1) << noKit + "\r\n\r\n(Command state: -1)";

    const QString noPort = QStringLiteral(
        "Error opening COM port.  Port is most likely already\t\r\nin use by another application.");
    // The step is left out of this text, so a row with step 0 and one without a step expect the
    // same string.
    QTest::newRow("port cannot be opened") << 1280 << std::optional(0) << noPort;
    QTest::newRow("port cannot be opened without step") << 1280 << none << noPort;

    // Code 2 lies inside the range of the generic Modbus text but has its own row, and step 5 does
    // not show.
    QTest::newRow("refused register")
        << 2 << std::optional(5) << QStringLiteral("Inaccessible Modbus Register.  Operation Aborted.");

    // 0x3000 reads the second argument as a command id, not as a step. The codes on either side,
    // 0x2FFF and 0x3001, give quite different texts further down.
    QTest::newRow("command id outside the table")
        << 0x3000 << std::optional(315)
        << QStringLiteral("Illegal command sent to Varnel\r\n\r\n(Command Id: 315)");
    QTest::newRow("string index") << 0x5001 << std::optional(12)
        << QStringLiteral("Invalid index while processing strings set from Varnel\r\n\r\n(Index: 12)");
    QTest::newRow("pick-list id")
        << 0x5002 << none
        << QStringLiteral(" Invalid PickList List Id processed by application.  Processing Aborted.");

    const QString wrongVersion = QStringLiteral(
        "The data received from the Varnel\t\r\nis not correctly formatted for this version\t\r\n"
        "of the application.  Processing aborted.\r\n\r\n");
    // Code and info are appended in decimal: 0x500A is 20490, so info 7 gives "(20490 7)".
    QTest::newRow("version, test execution") << 0x500A << std::optional(7) << wrongVersion + "(20490 7)";
    QTest::newRow("version, breaker parameters") << 0x500B << std::optional(0) << wrongVersion + "(20491 0)";
    QTest::newRow("version, test record") << 0x500C << std::optional(2) << wrongVersion + "(20492 2)";

    const QString unexpected = QStringLiteral(
        "Unexpected Event Message received by application. Processing Aborted.\r\n\r\n");
    QTest::newRow("unexpected event, first") << 0x5003 << std::optional(4) << unexpected + "(20483 4)";
    QTest::newRow("unexpected event, last") << 0x5007 << std::optional(19) << unexpected + "(20487 19)";

    // These codes show only their own number. The info is dropped even when given, as with 12 for
    // 0x5008.
    const QString unknown = QStringLiteral("Unknown error occurred.\r\n\r\n(Error Code: ");
    QTest::newRow("timer tick hides its state") << 0x5008 << std::optional(12) << unknown + "20488)";
    QTest::newRow("second timer tick") << 0x5009 << std::optional(3) << unknown + "20489)";
    QTest::newRow("just above the Modbus range") << 0x3001 << std::optional(2) << unknown + "12289)";
    QTest::newRow("between kit and application codes") << 0x5000 << none << unknown + "20480)";
    QTest::newRow("above the application codes") << 0x500D << std::optional(1) << unknown + "20493)";

    // The generic text covers -1 and 0 as well as codes up to 0x2FFF, and puts a known step on a
    // line of its own after the code.
    const QString generic = QStringLiteral("Generic modbus error occurred.\r\n\r\n(Error Code: ");
    QTest::newRow("Modbus error, step 2")
        << 3 << std::optional(2) << generic + "3)\r\n(Command state: Sending command)";
    QTest::newRow("Modbus error without step") << 3 << none << generic + "3)";
    QTest::newRow("negative transaction result")
        << -1 << std::optional(1) << generic + "-1)\r\n(Command state: Enabling send)";
    QTest::newRow("zero") << 0 << none << generic + "0)";
    QTest::newRow("top of the Modbus range")
        << 0x2FFF << std::optional(3) << generic + "12287)\r\n(Command state: Disabling send)";

    // 0x4051 and 0x40C8 are kit codes with texts of their own, so they have to be matched before
    // the general kit text below.
    QTest::newRow("invalid command at the kit") << 0x4051 << std::optional(266)
        << QStringLiteral("Invalid command received by Varnel\r\n\r\n(Command Id: 266)");
    QTest::newRow("protected mode not enabled") << 0x40C8 << std::optional(295)
        << QStringLiteral("Protected Mode not enabled.  Operation aborted.\r\n\r\n(Command Id: 295)");

    const QString kitFailure =
        QStringLiteral("Failure from Varnel while processing protected command\r\n\r\n(");
    // The kit's own code is the offset from 0x4000, written before the command id: 0x4005 with 295
    // gives "5:295", and 0x4FFF gives 4095.
    QTest::newRow("kit code 5, command 295") << 0x4005 << std::optional(295) << kitFailure + "5:295)";
    QTest::newRow("lowest kit code") << 0x4001 << std::optional(201) << kitFailure + "1:201)";
    QTest::newRow("highest kit code") << 0x4FFF << std::optional(314) << kitFailure + "4095:314)";
    QTest::newRow("bare kit offset") << 0x4000 << std::optional(293) << kitFailure + "0:293)";
}

void TestCommonRoutines::buildErrorMessage()
{
    QFETCH(int, errCode);
    QFETCH(std::optional<int>, info);
    QFETCH(QString, expected);

    QCOMPARE(CommonRoutines::buildErrorMessage(errCode, info), expected);
}

// The link moves kit result codes that have no room beside 0x4000 out of the
// 16-bit range; they must read as unknown, never as a kit or own code.
void TestCommonRoutines::kitResultCodesReachTheirRow_data()
{
    QTest::addColumn<int>("kitResult");
    QTest::addColumn<QString>("expected");

    QTest::newRow("kit code 1")
        << 1 << QStringLiteral("Failure from Varnel while processing protected command\r\n\r\n(1:295)");
    QTest::newRow("kit code 0x51")
        << 0x51 << QStringLiteral("Invalid command received by Varnel\r\n\r\n(Command Id: 295)");
    // Added to 0x4000 this result would land on 0x5001, the string index error. The expected 86017
    // is 0x15001, which is 0x10000 higher and so matches no row.
    QTest::newRow("kit code 0x1001 (would read as 0x5001)")
        << 0x1001 << QStringLiteral("Unknown error occurred.\r\n\r\n(Error Code: 86017)");
    QTest::newRow("kit code 0xFFFF")
        << 0xFFFF << QStringLiteral("Unknown error occurred.\r\n\r\n(Error Code: 147455)");
}

void TestCommonRoutines::kitResultCodesReachTheirRow()
{
    QFETCH(int, kitResult);
    QFETCH(QString, expected);

    // The column is an int, so the value is narrowed to the 16-bit word that the conversion takes.
    const int code = zentraPrCmdForm::kitResultFailureCode(quint16(kitResult));
    QCOMPARE(CommonRoutines::buildErrorMessage(code, 295), expected);
}

void TestCommonRoutines::percentError_data()
{
    // The two "After" columns exist because the call changes its arguments: percentError works on
    // the caller's variables.
    QTest::addColumn<float>("expected");
    QTest::addColumn<float>("measured");
    QTest::addColumn<float>("result");
    QTest::addColumn<float>("expectedAfter");
    QTest::addColumn<float>("measuredAfter");

    // Both values become magnitudes, so -2 and -2.1 turn into 2 and 2.1, and (2.1 - 2) / 2 gives 5
    // percent.
    QTest::newRow("both negative") << -2.0f << -2.1f << 5.0f << 2.0f << 2.1f;
    QTest::newRow("measured negative") << 2.0f << -2.1f << 5.0f << 2.0f << 2.1f;
    // The result keeps its sign: (3 - 4) / 4 is -25 percent.
    QTest::newRow("below expected") << 4.0f << 3.0f << -25.0f << 4.0f << 3.0f;
    QTest::newRow("exact") << 1.5f << 1.5f << 0.0f << 1.5f << 1.5f;
    // Nothing can be divided by an expected zero, so a non-zero reading counts as 100 percent.
    QTest::newRow("zero expected, reading") << 0.0f << 0.01f << 100.0f << 0.0f << 0.01f;
    QTest::newRow("zero expected, negative reading keeps its sign")
        << 0.0f << -0.5f << 100.0f << 0.0f << -0.5f;
    QTest::newRow("both zero") << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f;
}

void TestCommonRoutines::percentError()
{
    QFETCH(float, expected);
    QFETCH(float, measured);
    QFETCH(float, result);
    QFETCH(float, expectedAfter);
    QFETCH(float, measuredAfter);

    const float got = CommonRoutines::percentError(expected, measured);
    // A tolerance relative to zero would be zero, and "less than" could then not hold even for an
    // exact match.
    if (result == 0.0f)
        QCOMPARE(got, 0.0f);
    else
        QVERIFY2(qAbs(got - result) < 1e-4f * qAbs(result), qPrintable(QString::number(got)));
    QCOMPARE(expected, expectedAfter);
    QCOMPARE(measured, measuredAfter);
}

QTEST_GUILESS_MAIN(TestCommonRoutines)
#include "tst_commonroutines.moc"
