// The device services (sources, kit options, calibration, kit information)
// against the simulated kit in memory: over the real command link with its
// delays cut to zero, the version registers over the plain register read.
// Every command block, the event of every reply, and a calibration reply
// the kit should not give.
#include "link/CurrentSrc.h"
#include "link/TestkitBusStatistics.h"
#include "link/TestkitSensors.h"
#include "link/TestkitSwitches.h"
#include "link/TestkitVersionInfo.h"
#include "link/VoltageSrc.h"
#include "link/calibrationMgr.h"
#include "link/testkitToggleOptions.h"
#include "simkit/SimKitDevice.h"
#include "support/EventLoopWait.h"
#include "support/KitConnection.h"
#include "support/ServiceRun.h"
#include "support/SignalLog.h"

#include <QJsonDocument>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

using Block = QVector<quint16>;

// serviceOf() maps an operation to its service by comparing with the last enumerator of each
// group, so the order here matters. A new operation belongs inside its service's group; if it
// becomes the last one there, the matching bound in serviceOf() has to move too.
enum Op {
    // CurrentSrc
    CurrentOn1_6A,
    CurrentOff,
    PulseWithoutEnd,
    // VoltageSrc
    VoltageOn110_4V,
    VoltageOff90Degrees,
    PresentVoltage60Hz,
    // testkitToggleOptions
    PowerSrcAccuracyOn,
    PowerSrcAccuracyOff,
    InterTestWaitOn,
    InterTestWaitOff,
    HelpScreensOn,
    HelpScreensOff,
    // calibrationMgr
    RestoreCurrent,
    RestoreVoltage,
    CurrentTableSixPoints,
    VoltageTableTwelvePointsAt60Hz,
    CurrentTableExtraMeasured,
    // TestkitBusStatistics
    ModbusStats,
    ZentrabusStats,
    // TestkitSensors
    AllSensorsAt60Hz,
    // TestkitSwitches
    ReadSwitches,
    WriteSwitches0801,
    WriteSwitchesAllOnes,
    // TestkitVersionInfo
    VersionInfo,
};

// 1, 2, 4 ... and `factor` times each: every float is one high word and a
// zero low word, so the calibration blocks below read value by value.
QVector<float> powersOfTwo(int n, float factor = 1.0f)
{
    // The factor keeps two tables apart: powersOfTwo(3) is 1, 2, 4 and powersOfTwo(3, 1.5f) is
    // 1.5, 3, 6, so swapped tables show up in a block.
    QVector<float> values;
    for (int i = 0; i < n; ++i)
        values.append(factor * float(1 << i));
    return values;
}

// A Single as the event log writes it: widened to a double, every digit.
QString single(float value)
{
    return QVariant(value).toString();
}

} // namespace

// Runs each service of the kit against one simulated device. The data rows name an operation from
// Op; run() finds the service that emits its events, starts the call and returns the events as
// text, and the device then tells which blocks and transactions it saw. Slots differ in what they
// prepare first: scenario options, earlier operations, a replaced command handler or a fault.
class TestDeviceServices : public QObject
{
    Q_OBJECT

private:
    // Declared before the services, so that even without cleanup() it would be destroyed after
    // them, members being destroyed in reverse order.
    std::unique_ptr<KitConnection> m_kit;
    std::unique_ptr<CurrentSrc> m_current;
    std::unique_ptr<VoltageSrc> m_voltage;
    std::unique_ptr<testkitToggleOptions> m_options;
    std::unique_ptr<calibrationMgr> m_calibration;
    std::unique_ptr<TestkitBusStatistics> m_bus;
    std::unique_ptr<TestkitSensors> m_sensors;
    std::unique_ptr<TestkitSwitches> m_switches;
    std::unique_ptr<TestkitVersionInfo> m_version;

    // Valid only between init() and cleanup(), as it dereferences m_kit.
    SimKitDevice &device() { return m_kit->device(); }

    // The bounds are tested in ascending order and the first match wins. RestoreVoltage, for
    // example, lies beyond HelpScreensOff but not beyond CurrentTableExtraMeasured, so it belongs
    // to m_calibration. Whatever is left after the last bound goes to m_version.
    QObject *serviceOf(Op op)
    {
        if (op <= PulseWithoutEnd)
            return m_current.get();
        if (op <= PresentVoltage60Hz)
            return m_voltage.get();
        if (op <= HelpScreensOff)
            return m_options.get();
        if (op <= CurrentTableExtraMeasured)
            return m_calibration.get();
        if (op <= ZentrabusStats)
            return m_bus.get();
        if (op <= AllSensorsAt60Hz)
            return m_sensors.get();
        if (op <= WriteSwitchesAllOnes)
            return m_switches.get();
        return m_version.get();
    }

    // The arguments here and the blocks in commandBlocks_data() belong together: changing 1.6f,
    // for instance, also changes the words 0x3FCC 0xCCCD there and the level expected in
    // replies_data().
    void start(Op op)
    {
        switch (op) {
        case CurrentOn1_6A: m_current->enable(1.6f); break;
        case CurrentOff: m_current->disable(); break;
        // The fourth argument, -1, is what the row names call "without end"; it goes out as an
        // ordinary float, 0xBF80 0x0000.
        case PulseWithoutEnd: m_current->pulse(1.5f, 1.0f, 2.0f, -1.0f); break;
        case VoltageOn110_4V: m_voltage->enable(110.4f, 60.0f, 90.0f); break;
        case VoltageOff90Degrees: m_voltage->disable(90.0f); break;
        case PresentVoltage60Hz: m_voltage->getVoltage(60.0f); break;
        case PowerSrcAccuracyOn: m_options->enablePowerSrcAccuracy(); break;
        case PowerSrcAccuracyOff: m_options->disablePowerSrcAccuracy(); break;
        case InterTestWaitOn: m_options->enableLocalInterTestWait(); break;
        case InterTestWaitOff: m_options->disableLocalInterTestWait(); break;
        case HelpScreensOn: m_options->enableLocalHelpScreens(); break;
        case HelpScreensOff: m_options->disableLocalHelpScreens(); break;
        case RestoreCurrent: m_calibration->restoreDefaultCurrentCalibration(); break;
        case RestoreVoltage: m_calibration->restoreDefaultVoltageCalibration(); break;
        // Measured values are 1.5 times the specified ones, so the two halves of the block cannot
        // be mistaken for each other.
        case CurrentTableSixPoints:
            m_calibration->calibrateCurrentSource(powersOfTwo(6), powersOfTwo(6, 1.5f));
            break;
        case VoltageTableTwelvePointsAt60Hz:
            m_calibration->calibrateVoltageSource(powersOfTwo(12), powersOfTwo(12, 1.5f), 60.0f);
            break;
        // One specified value against three measured ones: the specified list sets the number of
        // points.
        case CurrentTableExtraMeasured:
            m_calibration->calibrateCurrentSource(powersOfTwo(1), powersOfTwo(3, 1.5f));
            break;
        case ModbusStats: m_bus->getModbusStats(); break;
        case ZentrabusStats: m_bus->getZentrabusStats(); break;
        // 15 is the mask 0x000F, one bit for each of the four sensors.
        case AllSensorsAt60Hz: m_sensors->getSensors(15, 60.0f); break;
        case ReadSwitches: m_switches->readSwitches(); break;
        case WriteSwitches0801: m_switches->writeSwitches(0x0801); break;
        case WriteSwitchesAllOnes: m_switches->writeSwitches(-1); break;
        case VersionInfo: m_version->getVersionInfo(); break;
        }
    }

    // The call is passed as a lambda, which leaves it to ServiceRun when to make it. The events
    // come back in the form "name(arguments)", or the bare name for a signal without arguments.
    QStringList run(Op op)
    {
        return ServiceRun::events(serviceOf(op), [this, op] { start(op); });
    }

private slots:
    // QTest calls this before every data row, so each row gets a new device and new services, and
    // no scenario option, fault or transcript carries over.
    void init()
    {
        m_kit = std::make_unique<KitConnection>(KitConnection::InMemory);
        // When this check fails, QTest skips the test function, so the services that were not
        // created are not used.
        QVERIFY(m_kit->start());
        m_current = std::make_unique<CurrentSrc>();
        m_voltage = std::make_unique<VoltageSrc>();
        m_options = std::make_unique<testkitToggleOptions>();
        m_calibration = std::make_unique<calibrationMgr>();
        m_bus = std::make_unique<TestkitBusStatistics>();
        m_sensors = std::make_unique<TestkitSensors>();
        m_switches = std::make_unique<TestkitSwitches>();
        m_version = std::make_unique<TestkitVersionInfo>();
    }

    // Services go first and the kit last, the reverse of init(), so no service outlives the
    // connection it was created on.
    void cleanup()
    {
        m_current.reset();
        m_voltage.reset();
        m_options.reset();
        m_calibration.reset();
        m_bus.reset();
        m_sensors.reset();
        m_switches.reset();
        m_version.reset();
        m_kit.reset();
    }

    void commandBlocks_data()
    {
        // Op is stored as an int, a type QTest already knows, and cast back in the test function.
        QTest::addColumn<int>("op");
        QTest::addColumn<Block>("block");

        // The layout shared by all blocks: command id, number of words from this one to the end,
        // the constant 1, then the arguments. A float takes two words, high word first, so 1.6 is
        // 0x3FCC 0xCCCD and the count is 4 for a block of 5 words.
        QTest::newRow("current on at 1.6 A") << int(CurrentOn1_6A) << Block{0x00C9, 0x0004, 0x0001, 0x3FCC, 0xCCCD};
        QTest::newRow("current off") << int(CurrentOff) << Block{0x00CA, 0x0002, 0x0001};
        // Four floats make eight words, which with the count itself and the constant 1 gives
        // 0x000A.
        QTest::newRow("pulse train 1.5 A, 1 s on, 2 s off, without end")
            << int(PulseWithoutEnd)
            << Block{0x0117, 0x000A, 0x0001, 0x3FC0, 0x0000, 0x3F80, 0x0000, 0x4000, 0x0000, 0xBF80, 0x0000};
        QTest::newRow("voltage on at 110.4 V, 60 Hz, 90 degrees")
            << int(VoltageOn110_4V)
            << Block{0x00CC, 0x0008, 0x0001, 0x42DC, 0xCCCD, 0x4270, 0x0000, 0x42B4, 0x0000};
        // Only the angle is sent: 90 is 0x42B4 0x0000.
        QTest::newRow("voltage off at 90 degrees")
            << int(VoltageOff90Degrees) << Block{0x00CD, 0x0004, 0x0001, 0x42B4, 0x0000};
        QTest::newRow("present voltage at 60 Hz")
            << int(PresentVoltage60Hz) << Block{0x00D8, 0x0004, 0x0001, 0x4270, 0x0000};

        // On and off share one command id and differ only in the last word, 1 or 0. The same holds
        // for the other two options below.
        QTest::newRow("power-source accuracy on") << int(PowerSrcAccuracyOn) << Block{0x00CE, 0x0003, 0x0001, 0x0001};
        QTest::newRow("power-source accuracy off") << int(PowerSrcAccuracyOff) << Block{0x00CE, 0x0003, 0x0001, 0x0000};
        QTest::newRow("local inter-test wait on") << int(InterTestWaitOn) << Block{0x0139, 0x0003, 0x0001, 0x0001};
        QTest::newRow("local inter-test wait off") << int(InterTestWaitOff) << Block{0x0139, 0x0003, 0x0001, 0x0000};
        QTest::newRow("local help screens on") << int(HelpScreensOn) << Block{0x0138, 0x0003, 0x0001, 0x0001};
        QTest::newRow("local help screens off") << int(HelpScreensOff) << Block{0x0138, 0x0003, 0x0001, 0x0000};

        QTest::newRow("restore default current calibration") << int(RestoreCurrent) << Block{0x00D1, 0x0002, 0x0001};
        QTest::newRow("restore default voltage calibration") << int(RestoreVoltage) << Block{0x00D2, 0x0002, 0x0001};
        // The fourth word is the number of points, 6. Twelve words of specified values fill
        // positions 4 to 15 counted from zero, so the measured ones start at 16. The count 0x001B
        // is 27, for 28 words in all.
        QTest::newRow("current table, six points: specified, then measured from register 16")
            << int(CurrentTableSixPoints)
            << Block{0x00D3, 0x001B, 0x0001, 0x0006,
                     0x3F80, 0x0000, 0x4000, 0x0000, 0x4080, 0x0000, 0x4100, 0x0000, 0x4180, 0x0000, 0x4200, 0x0000,
                     0x3FC0, 0x0000, 0x4040, 0x0000, 0x40C0, 0x0000, 0x4140, 0x0000, 0x41C0, 0x0000, 0x4240, 0x0000};
        // The frequency stands between the number of points and the tables, so the specified
        // values start at position 6. Twelve of them take 24 words, which puts the first measured
        // value at 30. The count 0x0035 is 53, for 54 words.
        QTest::newRow("voltage table, twelve points at 60 Hz: measured from register 30")
            << int(VoltageTableTwelvePointsAt60Hz)
            << Block{0x00D5, 0x0035, 0x0001, 0x000C, 0x4270, 0x0000,
                     0x3F80, 0x0000, 0x4000, 0x0000, 0x4080, 0x0000, 0x4100, 0x0000, 0x4180, 0x0000, 0x4200, 0x0000,
                     0x4280, 0x0000, 0x4300, 0x0000, 0x4380, 0x0000, 0x4400, 0x0000, 0x4480, 0x0000, 0x4500, 0x0000,
                     0x3FC0, 0x0000, 0x4040, 0x0000, 0x40C0, 0x0000, 0x4140, 0x0000, 0x41C0, 0x0000, 0x4240, 0x0000,
                     0x42C0, 0x0000, 0x4340, 0x0000, 0x43C0, 0x0000, 0x4440, 0x0000, 0x44C0, 0x0000, 0x4540, 0x0000};
        // Of the measured values 1.5, 3 and 6 only the first goes out, since one point was
        // specified.
        QTest::newRow("current table, measured values beyond the specified ones stay behind")
            << int(CurrentTableExtraMeasured) << Block{0x00D3, 0x0007, 0x0001, 0x0001, 0x3F80, 0x0000, 0x3FC0, 0x0000};

        QTest::newRow("Modbus counters") << int(ModbusStats) << Block{0x011F, 0x0002, 0x0001};
        QTest::newRow("Zentrabus counters") << int(ZentrabusStats) << Block{0x011E, 0x0002, 0x0001};
        QTest::newRow("all four sensors, AC at 60 Hz")
            << int(AllSensorsAt60Hz) << Block{0x0115, 0x0005, 0x0001, 0x000F, 0x4270, 0x0000};
        QTest::newRow("read switches") << int(ReadSwitches) << Block{0x0112, 0x0002, 0x0001};
        QTest::newRow("write switches 0x0801") << int(WriteSwitches0801) << Block{0x0111, 0x0003, 0x0001, 0x0801};
        // A negative value is sent as its 16-bit pattern, so -1 sets every bit.
        QTest::newRow("write switches -1") << int(WriteSwitchesAllOnes) << Block{0x0111, 0x0003, 0x0001, 0xFFFF};
    }

    void commandBlocks()
    {
        QFETCH(int, op);
        QFETCH(Block, block);
        // The number of events is enough here; their content is checked in replies(). The run has
        // to come first, as the next two checks read what the device recorded during it.
        QCOMPARE(run(Op(op)).size(), 1);
        QCOMPARE(device().commandsReceived(), QVector<Block>{block});
        // A request a window starts reads the semaphore first.
        QCOMPARE(device().transactionCount(0), 1);
    }

    // Each call sends its own arguments only, never what an earlier call left.
    void voltageCallsSendOnlyTheirOwnArguments()
    {
        // Switching on leaves 110.4 V, 60 Hz and 90 degrees behind as candidates for a leak into
        // the two shorter calls that follow.
        run(VoltageOn110_4V);
        run(VoltageOff90Degrees);
        run(PresentVoltage60Hz);
        // The first block, voltage on, is skipped because commandBlocks() already covers it.
        QCOMPARE(device().commandsReceived().mid(1),
                 (QVector<Block>{{0x00CD, 0x0004, 0x0001, 0x42B4, 0x0000}, {0x00D8, 0x0004, 0x0001, 0x4270, 0x0000}}));
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("options"); // the kit's answers (simkit/scenarios/README.md)
        // Operations run beforehand to bring the kit into a state; their events are not checked.
        QTest::addColumn<QVector<int>>("before");
        QTest::addColumn<int>("op");
        QTest::addColumn<QStringList>("events");
        // Number of step 5 transactions, the read of the reply. It is 0 for commands that finish
        // without one.
        QTest::addColumn<int>("replyReads");

        // No options at all: the simulated sources then measure exactly what was asked for.
        const QByteArray exact = "{}";
        const QVector<int> none;

        // Sources: the status word and the level measured, whatever the status.
        // Every level read has a low word that is not zero (1.6 A and 110.4 V
        // asked for, 1.2 A and 82.8 V read 25 % low): a service that took
        // only the first register, or the two the wrong way round, shows.
        const QByteArray currentLow = R"({"sources": {"current": {"status": 7, "measuringErrorPercent": -25}}})";
        const QByteArray voltageLow = R"({"sources": {"voltage": {"status": 5, "measuringErrorPercent": -25}}})";
        QTest::newRow("current on") << exact << none << int(CurrentOn1_6A) << QStringList{"enabled(0," + single(1.6f) + ")"} << 1;
        QTest::newRow("current on: status 7 still carries the level")
            << currentLow << none << int(CurrentOn1_6A) << QStringList{"enabled(7," + single(1.2f) + ")"} << 1;
        QTest::newRow("current off reads no reply")
            << exact << none << int(CurrentOff) << QStringList{"disabled"} << 0;
        QTest::newRow("pulse train: the status word")
            << QByteArray(R"({"sources": {"pulseStatus": 3}})") << none << int(PulseWithoutEnd)
            << QStringList{"pulseCommandApplied(3)"} << 1;
        QTest::newRow("voltage on: status 5 still carries the level")
            << voltageLow << none << int(VoltageOn110_4V) << QStringList{"enabled(5," + single(82.8f) + ")"} << 1;
        QTest::newRow("voltage off reads no reply")
            << exact << none << int(VoltageOff90Degrees) << QStringList{"disabled"} << 0;
        // The present level exists only once the source is on, so an earlier operation sets it.
        // The reading is then 110.4 less 25 percent, 82.8.
        QTest::newRow("present voltage while on")
            << voltageLow << QVector<int>{int(VoltageOn110_4V)} << int(PresentVoltage60Hz)
            << QStringList{"presentVLevelObtained(" + single(82.8f) + ")"} << 1;
        // The error in percent acts on a level of zero, so the reading stays 0 even with -25.
        QTest::newRow("present voltage once off")
            << voltageLow << QVector<int>{int(VoltageOn110_4V), int(VoltageOff90Degrees)} << int(PresentVoltage60Hz)
            << QStringList{"presentVLevelObtained(0)"} << 1;

        // Kit options and restoring a calibration: the completed command.
        QTest::newRow("power-source accuracy on")
            << exact << none << int(PowerSrcAccuracyOn) << QStringList{"powerSrcAccuracyEnabled"} << 0;
        QTest::newRow("power-source accuracy off")
            << exact << none << int(PowerSrcAccuracyOff) << QStringList{"powerSrcAccuracyDisabled"} << 0;
        // Unlike the accuracy option above, this one and the help screens do fetch a reply,
        // although its value does not affect the event.
        QTest::newRow("local inter-test wait on")
            << exact << none << int(InterTestWaitOn) << QStringList{"localInterTestWaitEnabled"} << 1;
        QTest::newRow("local inter-test wait off")
            << exact << none << int(InterTestWaitOff) << QStringList{"localInterTestWaitDisabled"} << 1;
        QTest::newRow("local help screens on")
            << exact << none << int(HelpScreensOn) << QStringList{"localHelpScreensEnabled"} << 1;
        QTest::newRow("local help screens off")
            << exact << none << int(HelpScreensOff) << QStringList{"localHelpScreensDisabled"} << 1;
        QTest::newRow("default current calibration restored")
            << exact << none << int(RestoreCurrent) << QStringList{"defCurrentCalibrationRestored"} << 0;
        QTest::newRow("default voltage calibration restored")
            << exact << none << int(RestoreVoltage) << QStringList{"defVoltageCalibrationRestored"} << 0;

        // Calibration tables: 0 applied, 1 source failure, 2 sensor failure;
        // any other code is reported as a source failure.
        const int current = CurrentTableSixPoints;
        // An int rather than an Op, because a streamed value has to match the type of its column.
        const int voltage = VoltageTableTwelvePointsAt60Hz;
        // The code is pasted into the JSON as it stands. A plain number needs nothing more, but a
        // hexadecimal word has to bring its own quotes, since JSON has no hexadecimal numbers.
        const auto currentReply = [](const char *code) {
            return QByteArray(R"({"calibration": {"currentReply": )") + code + "}}";
        };
        const auto voltageReply = [](const char *code) {
            return QByteArray(R"({"calibration": {"voltageReply": )") + code + "}}";
        };
        QTest::newRow("current table applied")
            << currentReply("0") << none << current << QStringList{"newCurrentCalibrationApplied"} << 1;
        QTest::newRow("current table: source failure")
            << currentReply("1") << none << current << QStringList{"currentCalibrationSourceFailure(1)"} << 1;
        // The sensor failure event carries no code, unlike the source failure, which passes it on.
        QTest::newRow("current table: sensor failure")
            << currentReply("2") << none << current << QStringList{"currentCalibrationSensorFailure"} << 1;
        // The unknown code is still handed over unchanged, so the receiver can tell 3 from a real
        // source failure 1.
        QTest::newRow("current table: code 3 ends as a source failure")
            << currentReply("3") << none << current << QStringList{"currentCalibrationSourceFailure(3)"} << 1;
        // The reply word is read as signed, so 0xFFFF arrives as -1.
        QTest::newRow("current table: code -1 ends as a source failure")
            << currentReply(R"("0xFFFF")") << none << current << QStringList{"currentCalibrationSourceFailure(-1)"} << 1;
        QTest::newRow("voltage table applied")
            << voltageReply("0") << none << voltage << QStringList{"newVoltageCalibrationApplied"} << 1;
        QTest::newRow("voltage table: source failure")
            << voltageReply("1") << none << voltage << QStringList{"voltageCalibrationSourceFailure(1)"} << 1;
        QTest::newRow("voltage table: sensor failure")
            << voltageReply("2") << none << voltage << QStringList{"voltageCalibrationSensorFailure"} << 1;
        QTest::newRow("voltage table: code 7 ends as a source failure")
            << voltageReply("7") << none << voltage << QStringList{"voltageCalibrationSourceFailure(7)"} << 1;

        // Kit information: the registers as they stand, signed unless said.
        QTest::newRow("Modbus counters in order, 0xFFFF as -1")
            << QByteArray(R"({"busStatistics": {"modbus": [1, 2, 3, 4, 5, 6, 7, "0xFFFF"]}})") << none
            << int(ModbusStats) << QStringList{"modbusStatsObtained(1,2,3,4,5,6,7,-1)"} << 1;
        // 0x8000 is the lowest signed 16-bit value, so it shows that the counters are not widened
        // as unsigned.
        QTest::newRow("Zentrabus counters in order")
            << QByteArray(R"({"busStatistics": {"zentrabus": [9, 8, 7, "0x8000"]}})") << none
            << int(ZentrabusStats) << QStringList{"zentrabusStatsObtained(9,8,7,-32768)"} << 1;
        // Both readings with a low word of their own, as for the sources.
        QTest::newRow("sensors: the mask asked for, signed temperature, trip voltage up to 65535")
            << QByteArray(R"({"sensors": {"tempCelsius": -5, "tripVoltageMv": "0xFFFF",
                                          "dcCurrentAmps": 1.2345678, "acVoltageVrms": 123.456}})")
            << none << int(AllSensorsAt60Hz)
            << QStringList{"sensorMeasurementsObtained(15,-5,65535," + single(1.2345678f) + "," + single(123.456f) + ")"}
            << 1;
        // 0x0801 is 8 * 256 + 1 = 2049.
        QTest::newRow("switches read 0x0801")
            << QByteArray(R"({"switches": "0x0801"})") << none << int(ReadSwitches)
            << QStringList{"readFinished(2049)"} << 1;
        QTest::newRow("switches read 0x8000 as a negative word")
            << QByteArray(R"({"switches": "0x8000"})") << none << int(ReadSwitches)
            << QStringList{"readFinished(-32768)"} << 1;
        QTest::newRow("switches written") << exact << none << int(WriteSwitches0801) << QStringList{"writeFinished"} << 0;
    }

    void replies()
    {
        QFETCH(QByteArray, options);
        QFETCH(QVector<int>, before);
        QFETCH(int, op);
        QFETCH(QStringList, events);
        QFETCH(int, replyReads);

        // Has to be set before any operation runs, as the earlier ones already depend on it. Text
        // that does not parse yields an empty object, which acts like "{}".
        device().scenario().options = QJsonDocument::fromJson(options).object();
        for (int earlier : before)
            run(Op(earlier));
        // Without this the reply reads of the earlier operations would be counted too: the voltage
        // on that precedes a present voltage has one of its own.
        device().clearTranscript();
        QCOMPARE(run(Op(op)), events);
        QCOMPARE(device().transactionCount(5), replyReads);
    }

    // An option event needs no particular reply: a completed command is the
    // option switched.
    void optionReplyIsNotRead()
    {
        // Replaces the simulated answer to the help screens command with a reply word of 0x1234,
        // neither the 1 that was sent nor a 0. The reply is still fetched, as the row in
        // replies_data() shows, but the event stays the same.
        device().registerCommand(0x0138, [](SimKitRequest &) { return SimKitReply{0, {0x1234}, -1}; });
        QCOMPARE(run(HelpScreensOn), QStringList{"localHelpScreensEnabled"});
    }

    void linkFailurePassedOn_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("event");
        // A result code from the kit is reported as 0x4000 plus the code, with the command id:
        // 16384 + 18 = 16402 for command 201.
        QTest::newRow("current source: the kit's result code")
            << int(CurrentOn1_6A) << "kit-result=18,cmd=201" << "handleFailedToComplete(16402,201)";
        // When the link itself fails, the second argument is the step and not the command id: code
        // 256 at step 4, the read of the result.
        QTest::newRow("voltage source: no reply to the result read")
            << int(PresentVoltage60Hz) << "no-reply,cmd=216,step=4" << "handleFailedToComplete(256,4)";
        // A Modbus exception keeps its own number, so exception 2 at step 2 gives (2,2).
        QTest::newRow("option: the kit refuses the command block")
            << int(InterTestWaitOn) << "exception=2,cmd=313,step=2" << "handleFailedToComplete(2,2)";
        // 81 is 0x51, so the code is 16384 + 81 = 16465, the one CommonRoutines words as an
        // invalid command.
        QTest::newRow("calibration table: the kit's result code")
            << int(VoltageTableTwelvePointsAt60Hz) << "kit-result=81,cmd=213" << "handleFailedToComplete(16465,213)";
        QTest::newRow("bus counters: the kit's result code")
            << int(ModbusStats) << "kit-result=5,cmd=287" << "handleFailedToComplete(16389,287)";
        QTest::newRow("sensors: no reply to the reply read")
            << int(AllSensorsAt60Hz) << "no-reply,cmd=277,step=5" << "handleFailedToComplete(256,5)";
        // This fault is matched by step alone, without a command id.
        QTest::newRow("switches: write access refused")
            << int(WriteSwitches0801) << "exception=2,step=1" << "handleFailedToComplete(2,1)";
        // The version registers are read without the command link, so the event has the error code
        // as its only argument.
        QTest::newRow("version registers: refused, no link step")
            << int(VersionInfo) << "exception=2,step=7" << "handleFailedToComplete(2)";
    }

    void linkFailurePassedOn()
    {
        QFETCH(int, op);
        QFETCH(QString, fault);
        QFETCH(QString, event);
        // The fault has to be in place before the call goes out. Comparing the whole list also
        // proves that no success event comes along with the failure.
        m_kit->addFault(fault);
        QCOMPARE(run(Op(op)), QStringList{event});
    }

    // Checked before anything goes out: no transaction, no event.
    void badArgumentsSendNothing()
    {
        // The logs are attached before the calls, so that an event emitted ahead of an exception
        // would be caught.
        SignalLog calibration(m_calibration.get());
        // Too few measured values throw, whereas too many are accepted, as
        // CurrentTableExtraMeasured shows.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                                 m_calibration->calibrateCurrentSource(powersOfTwo(6), powersOfTwo(5)));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, m_calibration->calibrateVoltageSource(powersOfTwo(2), {}, 60.0f));
        SignalLog switches(m_switches.get());
        // 0x10000 is the first value too large for 16 bits, and -32769 the first one below the
        // signed range.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, m_switches->writeSwitches(0x10000));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, m_switches->writeSwitches(-32769));
        SignalLog sensors(m_sensors.get());
        // The mask has a tighter upper limit than the switches row suggests: 32768 is already one
        // more than a signed 16-bit word holds.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, m_sensors->getSensors(32768, 60.0f));
        // Lets the event loop run, so that anything the rejected calls had queued would turn up
        // before the checks.
        EventLoopWait::passes();
        // Step 0, the semaphore read, opens every request on the command link, so a count of zero
        // means that none was started.
        QCOMPARE(device().transactionCount(0), 0);
        QCOMPARE(calibration.events + switches.events + sensors.events, QStringList{});
    }

    // Eight registers from 40100 in one plain read; 40101 reaches no event.
    void versionRegisters()
    {
        // Each register has a different value, so a swapped pair would show. 0x7777 stands in the
        // second one, 40101, and is missing from the expected event.
        device().scenario().versionRegisters = {0x0102, 0x7777, 0x0305, 0x0101, 0x0003, 0x0002, 0xA5C3, 0x1B7E};
        // The words are signed: 0xA5C3 is 42435, which becomes 42435 - 65536 = -23101, while
        // 0x0102 stays 258.
        QCOMPARE(run(VersionInfo), QStringList{"versionInfoObtained(258,773,257,3,2,-23101,7038)"});
        // The transcript has this single entry, so no semaphore was read and no command block
        // sent.
        QCOMPARE(device().transcript(),
                 QStringList{"read fn3 40100 n=8 step=7 -> ok [0102 7777 0305 0101 0003 0002 A5C3 1B7E]"});
    }
};

// Creates a QCoreApplication, which provides the event loop these services need without requiring
// a display.
QTEST_GUILESS_MAIN(TestDeviceServices)
#include "tst_deviceservices.moc"
