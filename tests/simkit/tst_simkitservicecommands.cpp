// The simulated kit's source, option, calibration and information commands,
// block in and reply out against the in-memory kit (blocks and replies
// written out by hand from the kit's command tables), its version registers
// and the texts of the default scenario that the program looks for.
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitScenario.h"

#include "link/ZentraProtocol.h"
#include "support/SimKitCommandRun.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

using namespace SimKitCommandRun;
using Blocks = QVector<Words>;

// Text that does not parse gives an empty object, the same as "{}", so a typo in a row's options
// shows up as default behaviour and not as a JSON error.
QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// Blocks used before the command under test.
// 110.4 V: a level whose low word is not zero, as 82.8 V, 25 % lower.
const Words kVoltageOn110_4V{0x00CC, 0x0008, 0x0001, 0x42DC, 0xCCCD, 0x4270, 0x0000, 0x0000, 0x0000};
// The second word counts itself and everything after it: this block has five words, so it holds 4.
// A hand-written block must keep that count in step with its length.
const Words kVoltageOff{0x00CD, 0x0004, 0x0001, 0x0000, 0x0000};
// Floats travel high word first, so 0x4270, 0x0000 is 60.0, the same value the voltage-on block
// carries after its level.
const Words kPresentVoltage60Hz{0x00D8, 0x0004, 0x0001, 0x4270, 0x0000};
const Words kReadSwitches{0x0112, 0x0002, 0x0001};

} // namespace

// Lets QtTest store the list in a data column. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Blocks)

class TestSimKitServiceCommands : public QObject
{
    Q_OBJECT

private slots:
    void replies_data();
    void replies();
    void versionRegistersComeFromTheScenario();
    void defaultScenarioTexts_data();
    void defaultScenarioTexts();
};

// A row names the scenario options, the blocks that bring the kit into its state, the block under
// test and the exact reply words. Rows share nothing, because replies() builds a new kit for each
// of them.
void TestSimKitServiceCommands::replies_data()
{
    // "{}" is not the same as empty: it replaces the scenario's options with an empty object, so
    // the row sees the kit's built-in defaults.
    QTest::addColumn<QByteArray>("options"); // empty: the default scenario's
    QTest::addColumn<Blocks>("before");
    QTest::addColumn<Words>("block");
    QTest::addColumn<Words>("reply");

    // Status 7 is a value no default gives, so finding it in the reply's first word proves it came
    // from the options.
    const QByteArray current = R"({"sources": {"current": {"status": 7, "measuringErrorPercent": -25}}})";
    const QByteArray voltage = R"({"sources": {"voltage": {"measuringErrorPercent": -25}}})";

    // Sources: the status word, then the level measured. The levels have
    // low words that are not zero (1.6 A reads 1.2 A), so both registers of
    // each count, in the request and in the reply.
    QTest::newRow("current on, status and a reading 25 % low")
        << current << Blocks{} << Words{0x00C9, 0x0004, 0x0001, 0x3FCC, 0xCCCD} << Words{0x0007, 0x3F99, 0x999A};
    // With no error percentage the level comes back bit for bit: 0x3FCC, 0xCCCD (1.6) goes in and
    // comes out, behind status 0.
    QTest::newRow("current on, exact by default")
        << QByteArray("{}") << Blocks{} << Words{0x00C9, 0x0004, 0x0001, 0x3FCC, 0xCCCD}
        << Words{0x0000, 0x3FCC, 0xCCCD};
    // 110.4 x 0.75 = 82.8, which is 0x42A5, 0x999A.
    QTest::newRow("voltage on 110.4 V reads 82.8 V") << voltage << Blocks{} << kVoltageOn110_4V
                                                     << Words{0x0000, 0x42A5, 0x999A};
    // This reply has no status word in front: its two registers are the level alone, still 25 %
    // low because the reading error applies here too.
    QTest::newRow("present level while on") << voltage << Blocks{kVoltageOn110_4V} << kPresentVoltage60Hz
                                            << Words{0x42A5, 0x999A};
    // Switching off must clear the remembered level, so the reply is 0.0 and not the 82.8 of the
    // row above.
    QTest::newRow("present level once off") << voltage << Blocks{kVoltageOn110_4V, kVoltageOff}
                                            << kPresentVoltage60Hz << Words{0x0000, 0x0000};
    QTest::newRow("present level never on") << voltage << Blocks{} << kPresentVoltage60Hz << Words{0x0000, 0x0000};
    // The block carries the floats 1.5, 1.0, 2.0 and -1.0, yet the reply is the status word alone,
    // with no level measured.
    QTest::newRow("pulse train status word")
        << QByteArray(R"({"sources": {"pulseStatus": 3}})") << Blocks{}
        << Words{0x0117, 0x000A, 0x0001, 0x3FC0, 0x0000, 0x3F80, 0x0000, 0x4000, 0x0000, 0xBF80, 0x0000}
        << Words{0x0003};
    QTest::newRow("current off") << QByteArray() << Blocks{} << Words{0x00CA, 0x0002, 0x0001} << Words{0x0000};

    // Calibration tables: one code, passed as it stands.
    const Words currentTable{0x00D3, 0x000B, 0x0001, 0x0002, 0x3F80, 0x0000, 0x4000, 0x0000,
                             0x3F80, 0x0000, 0x4000, 0x0000};
    // After the constant 1 come a word of 1 and the floats 60.0, 120.0 and 120.0; the current
    // table has a word of 2 and four floats instead.
    const Words voltageTable{0x00D5, 0x0009, 0x0001, 0x0001, 0x4270, 0x0000, 0x42F0, 0x0000, 0x42F0, 0x0000};
    QTest::newRow("current table applied") << QByteArray("{}") << Blocks{} << currentTable << Words{0x0000};
    QTest::newRow("current table, source failure")
        << QByteArray(R"({"calibration": {"currentReply": 1}})") << Blocks{} << currentTable << Words{0x0001};
    // The configured code is not clamped or checked: 5 in the options is 5 in the reply, so a test
    // can hand the program a code it does not expect.
    QTest::newRow("current table, value outside 0 to 2")
        << QByteArray(R"({"calibration": {"currentReply": 5}})") << Blocks{} << currentTable << Words{0x0005};
    // The two codes differ on purpose: a reply of 1 would mean that the voltage command had read
    // the current table's setting.
    QTest::newRow("voltage table, sensor failure")
        << QByteArray(R"({"calibration": {"currentReply": 1, "voltageReply": 2}})") << Blocks{} << voltageTable
        << Words{0x0002};
    QTest::newRow("restore default voltage calibration")
        << QByteArray() << Blocks{} << Words{0x00D2, 0x0002, 0x0001} << Words{0x0000};

    // Kit options.
    QTest::newRow("power-source accuracy on") << QByteArray() << Blocks{} << Words{0x00CE, 0x0003, 0x0001, 0x0001}
                                              << Words{0x0000};
    QTest::newRow("local help screens off") << QByteArray() << Blocks{} << Words{0x0138, 0x0003, 0x0001, 0x0000}
                                            << Words{0x0000};
    QTest::newRow("local inter-test wait on") << QByteArray() << Blocks{} << Words{0x0139, 0x0003, 0x0001, 0x0001}
                                              << Words{0x0000};

    // Switches: the scenario's word until a write, then the word written.
    const QByteArray switches = R"({"switches": "0x0801"})";
    // JSON has no hexadecimal numbers, so the word is given as a string and the kit converts it.
    QTest::newRow("switches before any write") << switches << Blocks{} << kReadSwitches << Words{0x0801};
    // A write replaces the whole word. Were it merged with the scenario's 0x0801, the read would
    // give 0x8801.
    QTest::newRow("switches read back a write")
        << switches << Blocks{{0x0111, 0x0003, 0x0001, 0x8000}} << kReadSwitches << Words{0x8000};
    // Likewise between two writes: 0x0004 and then 0x1000 reads 0x1000, not 0x1004.
    QTest::newRow("switches, last write wins")
        << switches << Blocks{{0x0111, 0x0003, 0x0001, 0x0004}, {0x0111, 0x0003, 0x0001, 0x1000}} << kReadSwitches
        << Words{0x1000};

    // Sensors and bus counters from the scenario.
    const Words sensors{0x0115, 0x0005, 0x0001, 0x000F, 0x4270, 0x0000};
    // The first two words are whole numbers, -5 as two's complement 0xFFFB and 65535 as unsigned
    // 0xFFFF; the DC current and the AC voltage follow as floats.
    QTest::newRow("sensors")
        << QByteArray(R"({"sensors": {"tempCelsius": -5, "tripVoltageMv": 65535, "dcCurrentAmps": 0.1,
                                      "acVoltageVrms": 123.456}})")
        << Blocks{} << sensors << Words{0xFFFB, 0xFFFF, 0x3DCC, 0xCCCD, 0x42F6, 0xE979};
    // Defaults are 25 (0x0019) and 24000 (0x5DC0), then 0.0 for both floats.
    QTest::newRow("sensors by default") << QByteArray("{}") << Blocks{} << sensors
                                        << Words{0x0019, 0x5DC0, 0x0000, 0x0000, 0x0000, 0x0000};
    // Numbers and hexadecimal strings may be mixed in one list.
    QTest::newRow("Modbus counters")
        << QByteArray(R"({"busStatistics": {"modbus": [1, 2, 3, 4, 5, 6, 7, "0xFFFF"]}})") << Blocks{}
        << Words{0x011F, 0x0002, 0x0001} << Words{1, 2, 3, 4, 5, 6, 7, 0xFFFF};
    // Four registers are read but the list has two entries, so the rest are filled with zeros.
    QTest::newRow("Zentrabus counters, short list")
        << QByteArray(R"({"busStatistics": {"zentrabus": [9, 8]}})") << Blocks{} << Words{0x011E, 0x0002, 0x0001}
        << Words{9, 8, 0, 0};
}

void TestSimKitServiceCommands::replies()
{
    QFETCH(QByteArray, options);
    QFETCH(Blocks, before);
    QFETCH(Words, block);
    QFETCH(Words, reply);

    SimKitDevice kit;
    if (!options.isEmpty())
        kit.scenario().options = json(options);
    // QCOMPARE leaves the function when it fails, so the block under test never runs on a kit
    // whose preparation went wrong.
    for (const Words &earlier : before)
        QCOMPARE(runCommand(kit, earlier).result, 0);
    const Run run = runCommand(kit, block, int(reply.size()));
    QCOMPARE(run.result, 0);
    QCOMPARE(run.reply, reply);
}

// Reads the eight version registers in one go and then the last two alone, to show that a read may
// start inside the range: offset 6 gives the seventh and eighth words.
void TestSimKitServiceCommands::versionRegistersComeFromTheScenario()
{
    SimKitDevice kit;
    kit.scenario().versionRegisters = {0x0102, 0x0000, 0x0305, 0x0101, 3, 2, 0xA5C3, 0x1B7E};
    const SimKitDevice::Outcome read = kit.handle(3, ZentraProtocol::kVersionInfoRegister, 8);
    QCOMPARE(read.values, (Words{0x0102, 0x0000, 0x0305, 0x0101, 0x0003, 0x0002, 0xA5C3, 0x1B7E}));
    QCOMPARE(kit.handle(3, ZentraProtocol::kVersionInfoRegister + 6, 2).values, (Words{0xA5C3, 0x1B7E}));
}

// A text reply starts with its length in characters, followed by two characters per word, high
// byte first. An odd length leaves the last low byte 0: 25 characters take 13 words, 3 characters
// take 2.
void TestSimKitServiceCommands::defaultScenarioTexts_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("item");
    QTest::addColumn<Words>("reply");

    QTest::newRow("the parameter error the test window looks for")
        << 8 << 44
        << Words{25, 0x5445, 0x5354, 0x204D, 0x4E47, 0x5220, 0x5041, 0x5241, 0x4D45, 0x5445, 0x5220, 0x4552,
                 0x524F, 0x5200};
    QTest::newRow("the special trip unit type") << 5 << 7 << Words{4, 0x3731, 0x5A41};
    QTest::newRow("its family") << 6 << 3 << Words{3, 0x5152, 0x5600};
}

// The scenario is left untouched, so a change to the default texts that the program relies on
// fails here.
void TestSimKitServiceCommands::defaultScenarioTexts()
{
    QFETCH(int, set);
    QFETCH(int, item);
    QFETCH(Words, reply);

    SimKitDevice kit;
    QCOMPARE(runCommand(kit, {0x010A, 0x0004, 0x0001, quint16(set), quint16(item)}, int(reply.size())).reply, reply);
}

// Runs with a core application, without a display. The .moc include below is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSimKitServiceCommands)
#include "tst_simkitservicecommands.moc"
