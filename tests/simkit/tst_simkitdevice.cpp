// The simulated kit's side of the register sequence: write access, result
// polling, the reply layouts of its record commands (expected blocks written
// out by hand from the kit's register tables), faults and the transcript.
#include "simkit/SimKitBus.h"
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitFault.h"
#include "simkit/SimKitScenario.h"

#include "bus/ModbusRegisterControl.h"
#include "bus/StrConvert.h"
#include "link/ZentraProtocol.h"
#include "link/zentraPrCmdForm.h"
#include "support/CompletionRecorder.h"
#include "support/SimKitCommandRun.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace ZentraProtocol;
using namespace SimKitCommandRun;
using Outcome = SimKitDevice::Outcome;

// One test file with values chosen so that every register is easy to write
// out by hand, plus a small strings database.
const char kScenario[] = R"({
  "testFiles": [
    {"index": 4, "name": "Bay 12", "testType": 1,
     "validTripTestsMask": "0xF000", "tripTestsMask": -16384,
     "breaker": {"breakerFamily": 1, "breakerType": 2, "standard": 3, "rating": 4, "numPoles": 3,
                 "tripUnitFamily": 6, "tripUnitType": 5, "commType": 1, "serialNum": "AB12",
                 "hwVersion": 1.0, "fwVersion": 2.0, "InVal": 100, "IoVal": -1, "IrVal": 0.5,
                 "trVal": 4, "idmtlVal": 7, "ImVal": -1, "IsdVal": 3, "tsdVal": -0.5, "IiVal": 8,
                 "IgVal": 0.25, "tgVal": 1.5, "IrRangeIndexVal": 2, "IgRangeIndexVal": 1,
                 "IiRangeIndexVal": -1, "protectionParamsMask": "0xE7C0",
                 "adjustableProtectionParamsMask": 4660, "displayedProtectionParamsMask": "0x8001",
                 "tripTypesMask": "0xF000", "someLaterField": 9},
     "tripTestConfigs": [{"Irms": 10, "tdMin": 1, "tdMax": 2}, {"Irms": 0.5, "tdMin": 0.25, "tdMax": 0.75},
                         {}, {"Irms": -2}],
     "tripTestResults": [{"tdActual": 1.5, "status": 7}, {"tdActual": -1, "errorCode": -3, "status": 10},
                         {}, {"tdActual": 4, "errorCode": 12, "status": 9}]},
    {"index": 9, "name": "Spare feeder"},
    {"index": 2, "name": "Twenty characters ab and more"}
  ],
  "strings": {"1": ["Molded", "Air"], "3": ["IEC", "UL", "ANSI"],
              "8": [{"id": 5, "text": "No breaker"}, {"id": 9, "text": "Hot"}]},
  "version": [1, 2, 3, 4, 5, 6, "0xBEEF", 65535],
  "unknownTopLevel": true
})";

// Parses the text anew at each call, so a test that changes the kit's data leaves the others
// alone. A helper that returns a value cannot use QVERIFY, hence qFatal when the text does not
// parse.
SimKitScenario testScenario()
{
    QString error;
    auto scenario = SimKitScenario::fromJson(kScenario, &error);
    if (!scenario)
        qFatal("test scenario: %s", qPrintable(error));
    return *scenario;
}

// "ok", "none" (no reply) or "exN".
QString outcomeText(const Outcome &o)
{
    return o.kind == Outcome::Answered ? QStringLiteral("ok")
           : o.kind == Outcome::NoReply ? QStringLiteral("none")
                                        : QStringLiteral("ex%1").arg(o.exceptionCode);
}

// Gives four hex digits per register, such as "0006 4261", so that a failed comparison shows the
// blocks in a form that can be read against the tables.
QString hex(const Words &words)
{
    QStringList parts;
    for (quint16 w : words)
        parts << QStringLiteral("%1").arg(w, 4, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Each test starts from a new kit, which holds state across calls: write access, the last command,
// stored files and fault counts. A full command runs in seven steps: 0 reads the semaphore, 1
// unlocks, 2 writes the command block, 3 locks again, 4 reads the result pair, 5 and 6 read the
// reply. Tests either send these transactions one by one through handle() or leave them to
// runCommand().
class TestSimKitDevice : public QObject
{
    Q_OBJECT

private slots:
    void commandNeedsWriteAccess_data();
    void commandNeedsWriteAccess();
    void resultPairReadsNotDoneForConfiguredPolls();
    void registerBlocks_data();
    void registerBlocks();
    void unknownCommandIsRefusedByResult();

    void directoryListsFilesInStoredOrder();
    void nameReply_data();
    void nameReply();
    void testFileReplyMatchesStoredLayout();
    void testFileReplyForEmptySlotCarriesKitError();
    void stringReplies_data();
    void stringReplies();
    void deleteReplies_data();
    void deleteReplies();

    void faults_data();
    void faults();
    void faultWithCountRunsOut();
    void commandFaults_data();
    void commandFaults();
    void plainReadFaults_data();
    void plainReadFaults();
    void shortPointCountReachesHandler();
    void transcriptLinesAndFile();

    void scenarioLoading_data();
    void scenarioLoading();
    void builtInScenariosAreComplete();
    void faultSpecParsing_data();
    void faultSpecParsing();

    void linkRunsCommandsOverBus();
};

// Each row lists the writes to the access register in order; the last one decides whether the
// command runs.
void TestSimKitDevice::commandNeedsWriteAccess_data()
{
    QTest::addColumn<QVector<Words>>("accessWrites");
    QTest::addColumn<int>("expectedResult");

    QTest::newRow("never unlocked") << QVector<Words>{} << kResultProtectedModeNotEnabled;
    QTest::newRow("unlocked") << QVector<Words>{accessWord()} << 0;
    QTest::newRow("unlocked then relocked") << QVector<Words>{accessWord(), relock()}
                                            << kResultProtectedModeNotEnabled;
    Words garbled = accessWord();
    // Flips one bit in the last of the four registers; a single wrong bit is enough to refuse
    // access.
    garbled[3] ^= 0x0100;
    QTest::newRow("garbled access word") << QVector<Words>{garbled} << kResultProtectedModeNotEnabled;
    // A wrong word does more than fail to unlock: it also ends the access that the correct word
    // before it had given.
    QTest::newRow("garbled word after unlock locks") << QVector<Words>{accessWord(), garbled}
                                                     << kResultProtectedModeNotEnabled;
}

void TestSimKitDevice::commandNeedsWriteAccess()
{
    QFETCH(QVector<Words>, accessWrites);
    QFETCH(int, expectedResult);

    SimKitDevice kit(testScenario());
    // Even a wrong access word is answered normally on the bus. The refusal shows only in the
    // result pair after a command.
    for (const Words &w : accessWrites)
        QCOMPARE(kit.handle(16, kWriteAccessRegister, int(w.size()), w).kind, Outcome::Answered);
    const Words block{294, 2, 1};
    QCOMPARE(kit.handle(16, kCommandBlockRegister, 3, block).kind, Outcome::Answered);
    // The first register is 1 once the command is done, the second holds its result code. A
    // refused command is done as well.
    QCOMPARE(kit.handle(3, kResultPairRegister, 2).values, (Words{1, quint16(expectedResult)}));
    // A command without access is not recorded as received, so the list tells commands that were
    // let through from refused ones.
    QCOMPARE(kit.commandsReceived().size(), expectedResult == 0 ? 1 : 0);
}

void TestSimKitDevice::resultPairReadsNotDoneForConfiguredPolls()
{
    SimKitDevice kit(testScenario());
    kit.setNotDonePolls(3);
    const Run first = runCommand(kit, {294, 2, 1});
    // Three polls answer not done and the fourth answers done.
    QCOMPARE(first.polls, 4);
    QCOMPARE(first.result, 0);
    // Each command starts its own count of not-done polls.
    QCOMPARE(runCommand(kit, {294, 2, 1}).polls, 4);
    // Reading the pair after done keeps answering done.
    QCOMPARE(kit.handle(3, kResultPairRegister, 2).values, (Words{1, 0}));
}

// A block has to lie completely inside one area that allows the function: two registers from 47718
// are answered, three are refused with 2. The expected codes are 1 for the function, 2 for the
// address and 3 for the count.
void TestSimKitDevice::registerBlocks_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("exception"); // 0: answered

    QTest::newRow("semaphore") << 3 << 47715 << 1 << 0;
    QTest::newRow("semaphore and its neighbour") << 3 << 47715 << 2 << 2;
    QTest::newRow("register below semaphore") << 3 << 47714 << 1 << 2;
    QTest::newRow("semaphore written") << 16 << 47715 << 1 << 2;
    QTest::newRow("result pair") << 3 << 47718 << 2 << 0;
    QTest::newRow("result pair and beyond") << 3 << 47718 << 3 << 2;
    QTest::newRow("version registers") << 3 << 40100 << 8 << 0;
    QTest::newRow("version registers and beyond") << 3 << 40100 << 9 << 2;
    QTest::newRow("plain register 40000") << 3 << 40000 << 1 << 2;
    // 125 registers are the most that one Modbus read can carry, and 123 the most that one write
    // can; a read of 126 gets exception 3 and not 2.
    QTest::newRow("reply buffer, longest read") << 3 << 47730 << 125 << 0;
    QTest::newRow("reply buffer, read too long") << 3 << 47730 << 126 << 3;
    QTest::newRow("reply buffer written") << 16 << 47730 << 1 << 2;
    QTest::newRow("command block read") << 3 << 47720 << 1 << 2;
    QTest::newRow("command block, longest write") << 16 << 47720 << 123 << 0;
    QTest::newRow("write access read") << 3 << 40200 << 4 << 2;
    QTest::newRow("write access, five registers") << 16 << 40200 << 5 << 2;
    // The register itself can be read, so the 3 comes from the count alone.
    QTest::newRow("zero count") << 3 << 47715 << 0 << 3;
    QTest::newRow("function 4") << 4 << 47715 << 1 << 1;
}

void TestSimKitDevice::registerBlocks()
{
    QFETCH(int, function);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(int, exception);

    SimKitDevice kit(testScenario());
    // A write needs as many values as its count says; for reads the list stays empty.
    const Outcome outcome = kit.handle(function, start, count, function == 16 ? Words(count, 0) : Words{});
    QCOMPARE(outcome.kind, exception ? Outcome::Exception : Outcome::Answered);
    QCOMPARE(outcome.exceptionCode, exception);
    if (!exception && function == 3)
        QCOMPARE(outcome.values.size(), count);
}

void TestSimKitDevice::unknownCommandIsRefusedByResult()
{
    SimKitDevice kit(testScenario());
    // The bus transactions of an unknown command succeed; the refusal comes as the command's
    // result code.
    QCOMPARE(runCommand(kit, {250, 2, 1}).result, SimKitDevice::kResultInvalidCommand);

    // A command added through the registry is served.
    kit.registerCommand(250, [](SimKitRequest &r) { return SimKitReply{0, {quint16(r.arg(3) * 2)}, -1}; });
    // arg(3) counts from the start of the command block, so it is the fourth word, 21, and the
    // handler returns 42.
    const Run run = runCommand(kit, {250, 3, 1, 21}, 1);
    QCOMPARE(run.result, 0);
    QCOMPARE(run.reply, Words{42});
}

void TestSimKitDevice::directoryListsFilesInStoredOrder()
{
    SimKitDevice kit(testScenario());
    // The reply is the number of files followed by their indexes. 4, 9, 2 is the order in the
    // scenario; nothing sorts them.
    QCOMPARE(runCommand(kit, {294, 2, 1}, 4).reply, (Words{3, 4, 9, 2}));

    // Without files the reply is still valid and holds the count 0.
    SimKitDevice empty(SimKitScenario{});
    QCOMPARE(runCommand(empty, {294, 2, 1}, 1).reply, Words{0});
}

// The first register is the length in characters, then come two characters per register with the
// first in the high byte: "Ba" is 0x4261. The third file's name has more than 20 characters and is
// cut to "Twenty characters ab", which gives the length 0x0014 and ten registers of text.
void TestSimKitDevice::nameReply_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<Words>("expected");

    // "Bay 12": 6 characters in 3 registers, no terminator register.
    QTest::newRow("even length") << 4 << Words{0x0006, 0x4261, 0x7920, 0x3132};
    // "Spare feeder" is 12; check an odd one through the third file's cut.
    QTest::newRow("long name cut to 20 characters")
        << 2 << Words{0x0014, 0x5477, 0x656e, 0x7479, 0x2063, 0x6861, 0x7261, 0x6374, 0x6572, 0x7320, 0x6162};
    // No file has index 50. The command still ends with result 0, and the length 0 is the only
    // sign of it.
    QTest::newRow("empty slot") << 50 << Words{0x0000};
}

void TestSimKitDevice::nameReply()
{
    QFETCH(int, index);
    QFETCH(Words, expected);

    SimKitDevice kit(testScenario());
    // Reads one register more than expected, so that the last check can see whether anything
    // follows the text.
    const Run run = runCommand(kit, {293, 3, 1, quint16(index)}, int(expected.size()) + 1);
    QCOMPARE(run.result, 0);
    QCOMPARE(hex(run.reply.mid(0, expected.size())), hex(expected));
    QCOMPARE(run.reply.last(), quint16(0)); // nothing behind the text
}

void TestSimKitDevice::testFileReplyMatchesStoredLayout()
{
    SimKitDevice kit(testScenario());
    const Run run = runCommand(kit, {295, 3, 1, 4}, 100);
    QCOMPARE(run.result, 0);

    // Breaker codes share registers in pairs: standard 3 and family 1 give 0x0301, type 2 and
    // rating 4 give 0x0204. Floats go high word first, such as 100 as 0x42C8, 0x0000. Negative
    // numbers appear as two's complement, so the tests mask -16384 is 0xC000 and the error code -3
    // is 0xFFFD. The empty third config and result become zeros.
    const Words expected{
        0x0000, 0x0003,                                                 // kit error, data version
        0x4261, 0x7920, 0x3132, 0, 0, 0, 0, 0, 0, 0,                    // name "Bay 12"
        0x0301, 0x0204, 0x0301, 0x0605,                                 // breaker codes in byte pairs
        0x4142, 0x3132, 0x0000, 0x0000, 0x0000,                         // serial "AB12"
        0x3F80, 0x0000, 0x4000, 0x0000, 0x42C8, 0x0000, 0xBF80, 0x0000, // hw, fw, In, Io
        0x0002, 0x0007,                                                 // Ir range, Idmtl
        0x3F00, 0x0000, 0x4080, 0x0000, 0xBF80, 0x0000, 0x4040, 0x0000, // Ir, tr, Im, Isd
        0xBF00, 0x0000,                                                 // tsd
        0xFFFF, 0x0000, 0x4100, 0x0000,                                 // Ii range, unused, Ii
        0x0001, 0x0000, 0x3E80, 0x0000, 0x3FC0, 0x0000,                 // Ig range, unused, Ig, tg
        0xE7C0, 0x1234, 0x8001, 0xF000,                                 // masks
        0x0001, 0xF000,                                                 // test type, valid tests
        0x4120, 0x0000, 0x3F80, 0x0000, 0x4000, 0x0000,                 // long-time config
        0x3F00, 0x0000, 0x3E80, 0x0000, 0x3F40, 0x0000,                 // short-time config
        0, 0, 0, 0, 0, 0,                                               // instantaneous config
        0xC000, 0x0000, 0, 0, 0, 0,                                     // ground-fault config
        0xC000,                                                         // tests recorded
        0x3FC0, 0x0000, 0x0000, 0x0700,                                 // long-time result
        0xBF80, 0x0000, 0xFFFD, 0x0A00,                                 // short-time result
        0, 0, 0, 0,                                                     // instantaneous result
        0x4080, 0x0000, 0x000C, 0x0900,                                 // ground-fault result
        0, 0,                                                           // unused end of the reply
    };
    // Guards the block written by hand: with a register too few or too many, the comparison would
    // be shifted or run past the end.
    QCOMPARE(expected.size(), 100);
    for (int i = 0; i < 100; ++i) {
        // Stops at the first wrong register and names it, which is easier to look up in the block
        // above than a difference of two long lists.
        if (run.reply[i] != expected[i])
            QFAIL(qPrintable(QStringLiteral("reply register %1: %2, expected %3")
                                 .arg(i).arg(run.reply[i], 4, 16).arg(expected[i], 4, 16)));
    }
}

void TestSimKitDevice::testFileReplyForEmptySlotCarriesKitError()
{
    SimKitDevice kit(testScenario());
    const Run run = runCommand(kit, {295, 3, 1, 5}, 100);
    // The command itself succeeds; the error 21 stands in reply register 0. A caller has to look
    // at both places.
    QCOMPARE(run.result, 0);
    QCOMPARE(run.reply.mid(0, 2), (Words{21, 3}));
    // The version 3 is still filled in, but everything behind it is zero.
    QCOMPARE(run.reply.mid(2), Words(98, 0));
}

// Item -1 asks for the number of strings, other items for one text. Set 8 is addressed by the ids
// it holds, so its count is followed by those ids: 2, 5, 9. The other sets count their items from
// 1.
void TestSimKitDevice::stringReplies_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("item");
    QTest::addColumn<Words>("expected");

    QTest::newRow("count of set 3") << 3 << -1 << Words{3};
    QTest::newRow("count of set 8 with error ids") << 8 << -1 << Words{2, 5, 9};
    QTest::newRow("count of an empty set") << 9 << -1 << Words{0};
    // "Air" has three characters, so the second register holds "r" in the high byte and zero in
    // the low byte.
    QTest::newRow("set 1 item 1") << 1 << 1 << Words{3, 0x4169, 0x7200};
    QTest::newRow("set 3 item 2") << 3 << 2 << Words{4, 0x414e, 0x5349};
    QTest::newRow("set 8 by error id") << 8 << 9 << Words{3, 0x486f, 0x7400};
    QTest::newRow("set 8, id not held") << 8 << 1 << Words{0};
    // An item that does not exist gives the length 0 and no error code.
    QTest::newRow("set 3, index past the end") << 3 << 3 << Words{0};
    QTest::newRow("set outside 1 to 9") << 10 << -1 << Words{0};
}

void TestSimKitDevice::stringReplies()
{
    QFETCH(int, set);
    QFETCH(int, item);
    QFETCH(Words, expected);

    SimKitDevice kit(testScenario());
    // As an unsigned register the item -1 goes out as 0xFFFF.
    const Run run = runCommand(kit, {266, 4, 1, quint16(set), quint16(item)}, int(expected.size()));
    QCOMPARE(run.result, 0);
    QCOMPARE(hex(run.reply), hex(expected));
}

// The fourth word chooses between one file (0) and all files (1); for one file the fifth word is
// its index.
void TestSimKitDevice::deleteReplies_data()
{
    QTest::addColumn<Words>("block");
    QTest::addColumn<quint16>("code");
    QTest::addColumn<Words>("directoryAfter");

    QTest::newRow("one present file") << Words{292, 4, 1, 0, 9} << quint16(0) << Words{2, 4, 2};
    // An empty slot gives 21, the same code that reading it gives, and the directory stays as it
    // was.
    QTest::newRow("an empty slot") << Words{292, 4, 1, 0, 7} << quint16(21) << Words{3, 4, 9, 2};
    QTest::newRow("all files") << Words{292, 4, 1, 1, 0} << quint16(0) << Words{0};
}

void TestSimKitDevice::deleteReplies()
{
    QFETCH(Words, block);
    QFETCH(quint16, code);
    QFETCH(Words, directoryAfter);

    SimKitDevice kit(testScenario());
    QCOMPARE(runCommand(kit, block, 1).reply, Words{code});
    // Asks the same kit again, so the row shows what the deletion did to the stored files and not
    // just its reply code.
    QCOMPARE(runCommand(kit, {294, 2, 1}, int(directoryAfter.size())).reply, directoryAfter);
}

// A fault names its kind and, if wanted, the step and the command it is limited to. Without a
// value the kind uses a default: exception gives code 2 and wrong-version gives version 2.
void TestSimKitDevice::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<Words>("block");
    QTest::addColumn<QString>("expected"); // outcome per step 0..6 of the run, see faults()

    // Each row runs the whole sequence once and lists what each transaction got:
    // "ok", "none" (no reply) or "exN"; then the result code and reply register 1.
    QTest::newRow("no reply at the semaphore") << "no-reply,step=0" << Words{294, 2, 1}
                                               << "none ok ok ok ok ok ok | 0 4";
    // Only the read of the result pair is refused, so no result is known and a dash stands in its
    // place. The command has run, and its reply is there.
    QTest::newRow("refused result pair") << "exception,step=4" << Words{294, 2, 1}
                                         << "ok ok ok ok ex2 ok ok | - 4";
    // The kit never takes the block, so no command runs: the later steps are answered, but result
    // and reply registers read 0.
    QTest::newRow("exception 4 on the block write") << "exception=4,step=2" << Words{294, 2, 1}
                                                    << "ok ok ex4 ok ok ok ok | 0 0";
    QTest::newRow("block write of another command") << "no-reply,cmd=295,step=2" << Words{294, 2, 1}
                                                    << "ok ok ok ok ok ok ok | 0 4";
    QTest::newRow("block write of the command") << "no-reply,cmd=295,step=2" << Words{295, 3, 1, 4}
                                                << "ok ok none ok ok ok ok | 0 0";
    // The semaphore is read before the block arrives. At that moment the kit does not know which
    // command will follow, so a command filter cannot match.
    QTest::newRow("command filter never matches the semaphore")
        << "no-reply,cmd=294,step=0" << Words{294, 2, 1} << "ok ok ok ok ok ok ok | 0 4";
    // The value at the end of the row comes from step 5, which is answered; only the second reply
    // read is lost.
    QTest::newRow("variable reply read") << "no-reply,step=6" << Words{294, 2, 1}
                                         << "ok ok ok ok ok ok none | 0 4";
    // A kit result is no bus failure: all seven transactions are answered, and the reply stays
    // empty.
    QTest::newRow("kit result for the command") << "kit-result=5,cmd=295" << Words{295, 3, 1, 4}
                                                << "ok ok ok ok ok ok ok | 5 0";
    QTest::newRow("kit result for another command") << "kit-result=5,cmd=295" << Words{294, 2, 1}
                                                    << "ok ok ok ok ok ok ok | 0 4";
    // Reply register 1 holds the data version for command 295, so this number is the faked version
    // and not a file index.
    QTest::newRow("wrong data version") << "wrong-version=7,cmd=295" << Words{295, 3, 1, 4}
                                        << "ok ok ok ok ok ok ok | 0 7";
    QTest::newRow("wrong data version default") << "wrong-version" << Words{295, 3, 1, 4}
                                                << "ok ok ok ok ok ok ok | 0 2";
    // The directory reply carries no version. Its register 1 is the first file index, 4, and has
    // to stay untouched.
    QTest::newRow("wrong data version leaves replies without one") << "wrong-version" << Words{294, 2, 1}
                                                                    << "ok ok ok ok ok ok ok | 0 4";
}

void TestSimKitDevice::faults()
{
    QFETCH(QString, fault);
    QFETCH(Words, block);
    QFETCH(QString, expected);

    SimKitDevice kit(testScenario());
    kit.addFault(*SimKitFault::parse(fault));

    QStringList got;
    int result = -1;
    // Notes the outcome and hands it back, so a step can be recorded and its values still used.
    auto note = [&got](const Outcome &o) {
        got << outcomeText(o);
        return o;
    };
    // Sends all seven steps, also after a failed one, so each row has the same number of outcomes.
    note(kit.handle(3, kSemaphoreRegister, 1));
    note(kit.handle(16, kWriteAccessRegister, 4, accessWord()));
    note(kit.handle(16, kCommandBlockRegister, int(block.size()), block));
    note(kit.handle(16, kWriteAccessRegister, 1, relock()));
    const Outcome pair = note(kit.handle(3, kResultPairRegister, 2));
    // values[1] exists only in an answered read. Otherwise the result stays -1 and is shown as a
    // dash.
    if (pair.kind == Outcome::Answered)
        result = pair.values[1];
    // Both reply reads use the same register and length. The kit tells them apart by their order
    // alone: the first is step 5, the second step 6.
    const Outcome fixed = note(kit.handle(3, kReplyBufferRegister, 2));
    note(kit.handle(3, kReplyBufferRegister, 2));
    const QString tail = QStringLiteral("| %1 %2").arg(result < 0 ? QStringLiteral("-") : QString::number(result))
                             .arg(fixed.values.value(1));
    // value(1) gives 0 when step 5 had no answer, so the text can be built in every case.
    QCOMPARE(got.join(QLatin1Char(' ')) + QLatin1Char(' ') + tail, expected);
}

void TestSimKitDevice::faultWithCountRunsOut()
{
    SimKitDevice kit(testScenario());
    kit.addFault(*SimKitFault::parse(QStringLiteral("no-reply,step=0,times=2")));
    // Takes effect on command results only, so the three semaphore reads below do not use up its
    // one time.
    kit.addFault(*SimKitFault::parse(QStringLiteral("kit-result=9,times=1")));
    QCOMPARE(kit.handle(3, kSemaphoreRegister, 1).kind, Outcome::NoReply);
    QCOMPARE(kit.handle(3, kSemaphoreRegister, 1).kind, Outcome::NoReply);
    QCOMPARE(kit.handle(3, kSemaphoreRegister, 1).kind, Outcome::Answered);
    QCOMPARE(runCommand(kit, {294, 2, 1}).result, 9);
    QCOMPARE(runCommand(kit, {294, 2, 1}).result, 0);
    // A fault that failed a command left the kit's data alone.
    kit.addFault(*SimKitFault::parse(QStringLiteral("kit-result=9,times=1")));
    // Command 292 with 1 in the fourth word would delete all files. The failed command must not
    // have done so, and all three are still stored.
    QCOMPARE(runCommand(kit, {292, 4, 1, 1, 0}).result, 9);
    QCOMPARE(kit.scenario().testFiles.size(), 3);
}

// Each row sends several commands to one kit and notes one number for each, which shows when a
// fault begins and when it ends.
void TestSimKitDevice::commandFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QVector<Words>>("blocks");
    QTest::addColumn<int>("reported"); // the reply register shown per command; -1: the result code
    QTest::addColumn<QString>("expected");

    const Words manualStatus{304, 2, 1};
    const Words automaticStatus{307, 2, 1};
    const Words directory{294, 2, 1};
    const Words read300 = breakerBlock(300, unknownBreaker());
    // Builds a start command for one band. 302 takes one float behind the band, 10.0; 305 takes
    // three: 10.0, 1.0 and 2.0.
    auto start = [](int command, quint16 band) {
        return command == 302 ? breakerBlock(302, unknownBreaker(), {band, 0x4120, 0x0000})
                              : breakerBlock(305, unknownBreaker(), {band, 0x4120, 0, 0x3F80, 0, 0x4000, 0});
    };

    // from=2 lets the first matching command pass, and times=1 ends the fault after one hit.
    // Without times, as in the next row, it goes on.
    QTest::newRow("kit error in the second status reply only")
        << "kit-error=12,cmd=304,from=2,times=1" << QVector<Words>{manualStatus, manualStatus, manualStatus} << 0
        << "0 12 0";
    QTest::newRow("kit error from the second status reply on")
        << "kit-error=12,cmd=304,from=2" << QVector<Words>{manualStatus, manualStatus, manualStatus} << 0
        << "0 12 12";
    QTest::newRow("kit error in a source's status word")
        << "kit-error=7,cmd=201,times=1" << QVector<Words>{{201, 4, 1, 0x3FC0, 0}, {201, 4, 1, 0x3FC0, 0}} << 0
        << "7 0";
    QTest::newRow("calibration reply outside 0 to 2")
        << "kit-error=3,cmd=213" << QVector<Words>{{213, 9, 1, 1, 0x4270, 0, 0x42F0, 0, 0x42F0, 0}} << 0 << "3";
    // Register 0 of the directory reply is the number of files, so the 3 shows that no error code
    // was written over it.
    QTest::newRow("kit error leaves a reply without one alone") << "kit-error=7" << QVector<Words>{directory} << 0
                                                                 << "3";
    QTest::newRow("kit result from the third command on")
        << "kit-result=5,cmd=294,from=3" << QVector<Words>{directory, directory, directory, directory} << -1
        << "0 0 5 5";
    // Only commands that pass the filter count towards from. The name command in between is
    // skipped, so the second directory command is the third one sent, and it gets the 5.
    QTest::newRow("another command does not count")
        << "kit-result=5,cmd=294,from=2,times=1" << QVector<Words>{directory, {293, 3, 1, 4}, directory, directory}
        << -1 << "0 0 5 0";
    // Register 45 of the reply to 300 reads 1 when a trip unit is connected and 0 when there is
    // none.
    QTest::newRow("no trip unit for two reads, then connected")
        << "no-trip-unit,times=2" << QVector<Words>{read300, read300, read300} << 45 << "0 0 1";
    QTest::newRow("no trip unit from the second read on")
        << "no-trip-unit,from=2" << QVector<Words>{read300, read300, read300} << 45 << "1 0 0";
    // All three starts match the command, but only the one for band 0x4000 is refused.
    QTest::newRow("automatic start refused for one band")
        << "refuse-start=9,cmd=305,band=0x4000"
        << QVector<Words>{start(305, 0x8000), start(305, 0x4000), start(305, 0x2000)} << 0 << "0 9 0";
    QTest::newRow("manual start refused for one band")
        << "refuse-start=9,band=0x8000" << QVector<Words>{start(302, 0x4000), start(302, 0x8000)} << 0 << "0 9";
    // Register 2 of the status turns 1 when a test result is there. The row polls three times
    // because in the next row, where the start is accepted, the 1 comes only at the third poll;
    // fewer polls would prove nothing.
    QTest::newRow("refused start runs no test")
        << "refuse-start=9,band=0x4000"
        << QVector<Words>{start(305, 0x4000), automaticStatus, automaticStatus, automaticStatus} << 2 << "0 0 0 0";
    QTest::newRow("start of another band runs its test")
        << "refuse-start=9,band=0x4000"
        << QVector<Words>{start(305, 0x8000), automaticStatus, automaticStatus, automaticStatus} << 2 << "0 0 0 1";
}

void TestSimKitDevice::commandFaults()
{
    QFETCH(QString, fault);
    QFETCH(QVector<Words>, blocks);
    QFETCH(int, reported);
    QFETCH(QString, expected);

    SimKitDevice kit(testScenario());
    kit.addFault(*SimKitFault::parse(fault));
    QStringList got;
    for (const Words &block : blocks) {
        // Reads 48 registers for every command, enough for register 45, the highest one reported.
        const Run run = runCommand(kit, block, 48);
        got << QString::number(reported < 0 ? run.result : run.reply.value(reported));
    }
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
}

// A plain read is one made outside a command sequence. It counts as step 7, so faults can be aimed
// at it without touching a command.
void TestSimKitDevice::plainReadFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("expected"); // plain read, a whole command, plain read

    QTest::newRow("no reply on the plain read alone") << "no-reply,step=7" << "none ok none";
    // The first plain read passes because of from=2. The command's transactions have other steps
    // and do not count, so the second plain read is the one that is hit.
    QTest::newRow("plain read from the second on, once") << "no-reply,step=7,from=2,times=1" << "ok ok none";
    QTest::newRow("exception on the plain read alone") << "exception=4,step=7" << "ex4 ok ex4";
    // The command's block is taken, so the kit knows 294 when the plain read follows.
    QTest::newRow("a command filter never meets the plain read") << "no-reply,cmd=294,from=2" << "ok failed ok";
    // With neither step nor command given, nothing limits the fault, and it lasts because no times
    // is set.
    QTest::newRow("a fault without step hits every transaction") << "no-reply" << "none failed none";
}

void TestSimKitDevice::plainReadFaults()
{
    QFETCH(QString, fault);
    QFETCH(QString, expected);

    SimKitDevice kit(testScenario());
    kit.addFault(*SimKitFault::parse(fault));
    auto plainRead = [&kit] { return outcomeText(kit.handle(3, kVersionInfoRegister, 8)); };
    QStringList got{plainRead()};
    // Created after the first plain read, so the spy sees the lines of the command only.
    QSignalSpy lines(&kit, &SimKitDevice::transactionHandled);
    runCommand(kit, {294, 2, 1}, 4);
    bool commandUntouched = true;
    // One transaction without "-> ok" is enough to mark the command as failed. The loop is over
    // before the second plain read adds a line of its own.
    for (const QList<QVariant> &line : lines)
        commandUntouched = commandUntouched && line.first().toString().contains(QLatin1String("-> ok"));
    got << (commandUntouched ? QStringLiteral("ok") : QStringLiteral("failed")) << plainRead();
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
}

void TestSimKitDevice::shortPointCountReachesHandler()
{
    SimKitDevice kit(testScenario());
    kit.registerCommand(260, [](SimKitRequest &r) {
        // pointsShort is how the fault reaches a handler: the kit does not cut the reply itself,
        // the handler has to build it with fewer points. Here 5 - 1 = 4.
        const int points = r.arg(3) - r.pointsShort;
        return SimKitReply{0, Words{quint16(points)} + Words(6 * points, 1), -1};
    });
    kit.addFault(*SimKitFault::parse(QStringLiteral("short-points,cmd=260,times=1")));
    QCOMPARE(runCommand(kit, {260, 3, 1, 5}, 1).reply, Words{4});
    // The fault was used up by the first command, so the full count is back.
    QCOMPARE(runCommand(kit, {260, 3, 1, 5}, 1).reply, Words{5});
}

void TestSimKitDevice::transcriptLinesAndFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kit.log"));
    SimKitDevice kit(testScenario());
    // Set before the first transaction, since the file is expected to hold all eight lines.
    kit.setTranscriptFile(path);
    kit.addFault(*SimKitFault::parse(QStringLiteral("no-reply,step=0,times=1")));
    QSignalSpy lines(&kit, &SimKitDevice::transactionHandled);

    kit.handle(3, kSemaphoreRegister, 1);
    runCommand(kit, {294, 2, 1}, 4);
    kit.handle(3, 47000, 1);

    const QStringList got = kit.transcript();
    // One semaphore read without an answer, six transactions of the command and one refused read
    // make eight.
    QCOMPARE(got.size(), 8);
    QCOMPARE(lines.size(), 8);
    // The line ends with the text of the fault that caused the outcome, which tells a planned
    // failure from a real one.
    QCOMPARE(got[0], QStringLiteral("read fn3 47715 n=1 step=0 -> no reply fault no-reply,step=0,times=1"));
    QCOMPARE(got[1], QStringLiteral("read fn3 47715 n=1 step=0 -> ok [0001]"));
    QCOMPARE(got[2], QStringLiteral("write fn16 40200 n=4 step=1 [%1] -> ok").arg(hex(accessWord()).toUpper()));
    QCOMPARE(got[3], QStringLiteral("write fn16 47720 n=3 step=2 [0126 0002 0001] -> ok"));
    // Numbers in the brackets are hexadecimal: 0126 is command 294.
    QCOMPARE(got[4], QStringLiteral("write fn16 40200 n=1 step=3 [%1] -> ok").arg(hex(relock()).toUpper()));
    QCOMPARE(got[5], QStringLiteral("read fn3 47718 n=2 step=4 -> ok [0001 0000]"));
    QCOMPARE(got[6], QStringLiteral("read fn3 47730 n=4 step=5 -> ok [0003 0004 0009 0002]"));
    // Register 47000 belongs to no step of the sequence, so a dash stands in place of the step
    // number.
    QCOMPARE(got[7], QStringLiteral("read fn3 47000 n=1 step=- -> exception 2"));
    // The read that got no reply counts as well: one by hand and one within the command.
    QCOMPARE(kit.transactionCount(0), 2);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The file is read while the kit still exists, so each line has to be on disk as soon as it is
    // logged. It is opened without text mode, which would turn the line ends into a plain "\n".
    QCOMPARE(text.count("\r\n"), 8);
    QVERIFY(text.startsWith("read fn3 47715 n=1 step=0 -> no reply"));
}

// A scenario may leave everything out, but it has to be a JSON object, and each test file needs an
// index of its own that is at most 99.
void TestSimKitDevice::scenarioLoading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");

    QTest::newRow("empty object") << QByteArray("{}") << true;
    QTest::newRow("not JSON") << QByteArray("{\"testFiles\": [") << false;
    QTest::newRow("an array") << QByteArray("[]") << false;
    QTest::newRow("index above 99") << QByteArray(R"({"testFiles": [{"index": 100}]})") << false;
    QTest::newRow("index missing") << QByteArray(R"({"testFiles": [{"name": "x"}]})") << false;
    QTest::newRow("index twice") << QByteArray(R"({"testFiles": [{"index": 1}, {"index": 1}]})") << false;
}

void TestSimKitDevice::scenarioLoading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);

    QString error;
    const auto scenario = SimKitScenario::fromJson(json, &error);
    QCOMPARE(scenario.has_value(), valid);
    // An error text must come with every refusal and must not appear on success.
    QCOMPARE(error.isEmpty(), valid);
}

void TestSimKitDevice::builtInScenariosAreComplete()
{
    const SimKitScenario scenario = SimKitScenario::builtInDefault();
    QCOMPARE(scenario.testFiles.size(), 3);
    // An empty set would leave the program's string requests for it with a count of 0, so the
    // default scenario has to fill every set.
    for (int set = 1; set <= SimKitScenario::kStringSetCount; ++set)
        QVERIFY2(!scenario.stringSet(set).isEmpty(), qPrintable(QString::number(set)));

    // A file that leaves breaker fields out gets the kit's unknown values.
    const SimKitScenario::Breaker unknown = testScenario().testFile(9)->breaker;
    // File 9 names only its index and name. The codes are then 255 and values and range indexes
    // -1, while the masks are 0.
    QCOMPARE(unknown.breakerFamily, quint8(255));
    QCOMPARE(unknown.InVal, -1.0f);
    QCOMPARE(unknown.IrRangeIndexVal, qint16(-1));
    QCOMPARE(unknown.protectionParamsMask, quint16(0));

    auto big = SimKitScenario::fromFile(QStringLiteral(":/simkit/scenarios/big-strings.json"));
    QVERIFY(big);
    QSet<int> ids;
    for (int set = 1; set <= SimKitScenario::kStringSetCount; ++set)
        QVERIFY(big->stringSet(set).size() >= 20);
    for (const auto &item : big->stringSet(SimKitScenario::kErrorTextSet))
        ids.insert(item.id);
    // Error texts are looked up by id, so two entries with the same id would make one of them
    // unreachable; the set is then smaller than the list.
    QCOMPARE(ids.size(), big->stringSet(SimKitScenario::kErrorTextSet).size());
}

// The second column is what toString() makes of the parsed fault. It may differ from the input:
// values come out in decimal and the band in hex, and a setting equal to its default is left out.
void TestSimKitDevice::faultSpecParsing_data()
{
    QTest::addColumn<QString>("faultText");
    QTest::addColumn<QString>("normalised"); // empty: refused

    QTest::newRow("kind alone") << "no-reply" << "no-reply";
    QTest::newRow("every key") << "exception=2,cmd=294,step=4,times=3" << "exception=2,cmd=294,step=4,times=3";
    // 0x51 is 5 * 16 + 1 = 81.
    QTest::newRow("hex value") << "kit-result=0x51" << "kit-result=81";
    QTest::newRow("unknown kind") << "explode" << "";
    QTest::newRow("unknown key") << "no-reply,when=now" << "";
    QTest::newRow("value not a number") << "kit-result=five" << "";
    QTest::newRow("key without number") << "no-reply,step=" << "";
    QTest::newRow("from and band") << "refuse-start=9,cmd=305,from=2,times=1,band=0x4000"
                                   << "refuse-start=9,cmd=305,from=2,times=1,band=0x4000";
    QTest::newRow("band in decimal") << "refuse-start,band=8192" << "refuse-start,band=0x2000";
    QTest::newRow("from the first is the default") << "kit-error=3,from=1" << "kit-error=3";
    // from counts matching commands beginning with 1, so 0 names none and is refused.
    QTest::newRow("from 0") << "no-trip-unit,from=0" << "";
}

void TestSimKitDevice::faultSpecParsing()
{
    QFETCH(QString, faultText);
    QFETCH(QString, normalised);

    QString error;
    const auto fault = SimKitFault::parse(faultText, &error);
    // An empty expectation stands for a refusal, so it must match a parse that returns nothing.
    // The message then has to quote the refused text.
    QCOMPARE(fault.has_value(), !normalised.isEmpty());
    if (fault)
        QCOMPARE(fault->toString(), normalised);
    else
        QVERIFY(error.contains(faultText));
}

// The real link against the kit logic through the in-memory bus.
void TestSimKitDevice::linkRunsCommandsOverBus()
{
    SimKitDevice kit(testScenario());
    // Makes the link poll more than once, so its waiting for the result is tested too.
    kit.setNotDonePolls(2);
    SimKitBus bus(kit);
    // The bus, the link and its handler are reached through global state that outlives this
    // function, while the kit, the bus and the recorder are local. They have to be set before the
    // first command and taken back at the end.
    RegisterBus::setCurrent(&bus);
    zentraPrCmdForm::setDelayOverrideForTests(0);
    zentraPrCmdForm *link = zentraPrCmdForm::instance();
    CompletionRecorder recorder;
    link->cmdCompleteHandler = &recorder;

    // Fills the link's command block: the count first, so that every index written afterwards
    // exists. sendCmd only starts the command; its outcome arrives through the recorder, which has
    // to be waited for before the next send.
    auto send = [link](const QVector<int> &block) {
        ModbusRegisterControl *cmd = link->protectedCmdAS();
        cmd->setRegisterCount(int(block.size()));
        for (int i = 0; i < block.size(); ++i)
            cmd->setRegisterValue(i, block[i]);
        link->sendCmd(true);
    };

    send({294, 2, 1});
    QVERIFY(recorder.waitForOutcome());
    QCOMPARE(recorder.completions, 1);
    QCOMPARE(link->cmdReturnVariableLenDataAS()->registerValues(0, 4), (Words{3, 4, 9, 2}));

    kit.addFault(*SimKitFault::parse(QStringLiteral("kit-result=12,cmd=295")));
    send({295, 3, 1, 4});
    QVERIFY(recorder.waitForOutcome());
    // The link adds 0x4000 to a result code from the kit, so 12 arrives as 16396, and it passes
    // the command number as second argument.
    QCOMPARE(recorder.lastErrorCode, 0x4000 + 12);
    QCOMPARE(recorder.lastSecondArgument, 295);

    kit.addFault(*SimKitFault::parse(QStringLiteral("no-reply,step=0")));
    send({294, 2, 1});
    QVERIFY(recorder.waitForOutcome());
    // A lost semaphore read is a bus failure and has a code without that offset. The second
    // argument is 0 here, not the command number. The fault for 295 is still set but does not
    // concern this command.
    QCOMPARE(recorder.lastErrorCode, 256);
    QCOMPARE(recorder.lastSecondArgument, 0);

    // The link is a shared instance and would keep pointers to the local recorder and bus after
    // they are gone.
    link->cmdCompleteHandler = nullptr;
    zentraPrCmdForm::setDelayOverrideForTests(std::nullopt);
    RegisterBus::setCurrent(nullptr);
}

QTEST_GUILESS_MAIN(TestSimKitDevice)
#include "tst_simkitdevice.moc"
