#include "simkit/SimKitTestCommands.h"

#include "simkit/SimKitCommandIds.h"
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitOptions.h"
#include "simkit/SimKitRegisterLayout.h"

#include "bus/motorolaConvert.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace SimKitTestCommands {

namespace {

using namespace SimKitCommandIds;
using SimKitOptions::integer;
using SimKitOptions::number;
using SimKitOptions::objectOrDefault;
using SimKitRegisterLayout::appendFloat;

constexpr int kBreakerDataVersion = 3;
constexpr int kTestDataVersion = 1;
constexpr int kGroundFaultStyle = 0x1000;
constexpr int kStatusTestPassed = 7;

// Block registers after the command's three header registers.
constexpr int kBreakerStart = 4;
constexpr int kAfterBreaker = kBreakerStart + SimKitRegisterLayout::kBreakerRegisters; // 47

enum SlotKind { ByteValues, FloatValues, ListHeader, SubList };

// Each parameter slot 0 to 19 as the kit's firmware tables it: its kind, the
// breaker field it sets and its bit in the mask of settings the kit fixes.
struct Slot
{
    SlotKind kind;
    const char *field;
    quint32 fixedBit;
};

constexpr int kSlotCount = 20;
constexpr Slot kSlots[kSlotCount] = {
    {ByteValues, "breakerFamily", 0x40000000},  {ByteValues, "breakerType", 0x20000000},
    {ByteValues, "standard", 0x80000000},       {ByteValues, "rating", 0x10000000},
    {ByteValues, "tripUnitFamily", 0x8000000},  {ByteValues, "tripUnitType", 0x4000000},
    {FloatValues, "InVal", 0x2000000},          {FloatValues, "IoVal", 0x1000000},
    {ListHeader, "IrRangeIndexVal", 0x800000},  {SubList, "IrVal", 0x200000},
    {FloatValues, "trVal", 0x100000},           {ByteValues, "idmtlVal", 0x400000},
    {FloatValues, "ImVal", 0x80000},            {FloatValues, "IsdVal", 0x40000},
    {FloatValues, "tsdVal", 0x20000},           {ListHeader, "IiRangeIndexVal", 0x10000},
    {SubList, "IiVal", 0x8000},                 {ListHeader, "IgRangeIndexVal", 0x4000},
    {SubList, "IgVal", 0x2000},                 {FloatValues, "tgVal", 0x1000}};

SlotKind kindOf(int slot)
{
    return slot >= 0 && slot < kSlotCount ? kSlots[slot].kind : FloatValues;
}

// The options the kit offers when the scenario names none.
const char *const kDefaultValidOptions = R"({
    "0": [0, 1, 2], "1": [0, 2], "2": [0, 1], "3": [1, 3], "4": [0, 1, 2], "5": [0, 2, 5],
    "6": [800, 1600, 3200], "7": [0.5, 0.8, 1.0],
    "8": [[0.4, 0.6, 0.8, 1.0], [0.5, 0.7, 0.9]],
    "10": [2, 4, 8, 12], "11": [0, 1], "12": [1.5, 2, 3], "13": [2, 4, 6, 8],
    "14": [-0.1, -0.2, 0.1, 0.2],
    "15": [[2, 4, 6], [8, 10, 12]], "17": [[0.2, 0.4]],
    "19": [0.1, 0.2, -0.1]
})";

const char *const kDefaultAutomaticConfig = R"({
    "validTripTestMask": "0xE000",
    "configs": [{"Irms": 4800, "tdMin": 6.4, "tdMax": 9.6},
                {"Irms": 14400, "tdMin": 0.14, "tdMax": 0.26},
                {"Irms": 24000, "tdMin": 0.0, "tdMax": 0.05},
                {"Irms": 0, "tdMin": 0, "tdMax": 0}]
})";

struct Result
{
    float tdActual = 0.0f;
    int errorCode = 0;
    int status = 0;
};

Result resultFrom(const QJsonValue &value, Result fallback)
{
    const QJsonObject o = value.toObject();
    return {number(o.value("tdActual"), fallback.tdActual), int(integer(o.value("errorCode"), fallback.errorCode)),
            int(integer(o.value("status"), fallback.status))};
}

void appendResult(QVector<quint16> &r, const Result &result)
{
    appendFloat(r, result.tdActual);
    r << quint16(result.errorCode) << quint16((result.status & 0xFF) << 8);
}

// The reply of a command that only says it was done.
SimKitReply done()
{
    return {0, {0}, -1};
}

// A manual or automatic test as the kit runs it: a status query counts down
// the polls of a running test; once done it stays done, so a second query
// reads the same results.
struct TestRun
{
    bool running = false;
    int pollsLeft = 0;

    void start(int polls)
    {
        running = true;
        pollsLeft = polls;
    }

    bool statusDone()
    {
        if (!running)
            return false;
        if (pollsLeft > 0) {
            --pollsLeft;
            return false;
        }
        return true;
    }
};

class Commands
{
public:
    explicit Commands(SimKitDevice &device) : m_device(device) {}

    QJsonObject options() const { return m_device.scenario().options; }
    QJsonObject testRun() const { return options().value("testRun").toObject(); }
    QJsonObject breakerScan() const { return options().value("breakerScan").toObject(); }

    int replyErrorCode(int commandId) const
    {
        return int(integer(options().value("replyErrorCodes").toObject().value(QString::number(commandId)), 0));
    }

    int pollsBeforeDone() const { return int(integer(testRun().value("statusPollsBeforeDone"), 2)); }

    // The breaker at the trip unit: the scenario's until the first parameter
    // read, from then on the kit's own, with the picks it adopted.
    SimKitScenario::Breaker &scannedBreaker(const SimKitScenario &scenario)
    {
        if (!m_scanned)
            m_scanned = configuredBreaker(scenario);
        return *m_scanned;
    }

    SimKitScenario::Breaker configuredBreaker(const SimKitScenario &scenario) const
    {
        const QJsonValue configured = breakerScan().value("breaker");
        if (configured.isObject()) {
            // Parsed the way the scenario parses a stored file's breaker.
            const QJsonObject file{{"index", 0}, {"breaker", configured}};
            const QByteArray json = QJsonDocument(QJsonObject{{"testFiles", QJsonArray{file}}}).toJson();
            if (auto parsed = SimKitScenario::fromJson(json); parsed && !parsed->testFiles.isEmpty())
                return parsed->testFiles.first().breaker;
        }
        if (!scenario.testFiles.isEmpty())
            return scenario.testFiles.first().breaker;
        return {};
    }

    quint32 fixedMask() const { return quint32(integer(breakerScan().value("fixedMask"), 0)); }

    // The kit takes each setting of the pick lists that the request names
    // (not its unknown value) and the kit does not fix itself.
    void adoptPicks(const SimKitRequest &request)
    {
        const SimKitScenario::Breaker asked = SimKitRegisterLayout::breakerFrom(
            request.block.mid(kBreakerStart, SimKitRegisterLayout::kBreakerRegisters));
        const SimKitScenario::Breaker unknown;
        SimKitScenario::Breaker &kept = scannedBreaker(request.scenario);
        for (const Slot &slot : kSlots) {
            const QString name = QLatin1String(slot.field);
            const double value = asked.field(name).value_or(0.0);
            if (!(fixedMask() & slot.fixedBit) && value != unknown.field(name))
                kept.setField(name, value);
        }
    }

    // 300 (block: data version, the breaker with the picks): error, version,
    // the breaker at the trip unit, whether a trip unit is there, and the
    // 32-bit mask of the settings the kit fixes.
    SimKitReply breakerParameters(SimKitRequest &request)
    {
        adoptPicks(request);
        const bool connected = breakerScan().value("hardwareConnected").toBool(true)
                               && !request.fault(SimKitFault::NoTripUnit);
        const quint32 mask = fixedMask();
        SimKitReply reply;
        reply.dataVersionRegister = 1;
        reply.errorRegister = 0;
        reply.registers << quint16(replyErrorCode(kBreakerParameters)) << quint16(kBreakerDataVersion)
                        << SimKitRegisterLayout::breaker(scannedBreaker(request.scenario))
                        << quint16(connected ? 1 : 0) << quint16(mask >> 16) << quint16(mask & 0xFFFF);
        return reply;
    }

    // A slot's entry in "validOptions": a value list, or an object that picks
    // the list by the present value of a breaker field:
    // {"after": "tripUnitFamily", "3": [...], "*": [...]}.
    static QJsonArray listFor(const QJsonValue &entry, const SimKitScenario::Breaker &b)
    {
        if (!entry.isObject())
            return entry.toArray();
        const QJsonObject choices = entry.toObject();
        const std::optional<double> value = b.field(choices.value("after").toString());
        const QString key = value ? QString::number(*value, 'g', 6) : QString();
        return choices.contains(key) ? choices.value(key).toArray() : choices.value("*").toArray();
    }

    // 301 (block: slot, and for a sub-list slot the sub-list index): the
    // count, then the values: one register each (the value in the low byte)
    // for byte slots and list headers, two (a float) for the others.
    SimKitReply validOptions(SimKitRequest &request)
    {
        const int slot = request.arg(3) & 0xFF;
        const QJsonObject all = objectOrDefault(breakerScan(), "validOptions", kDefaultValidOptions);
        const SimKitScenario::Breaker &b = scannedBreaker(request.scenario);
        QJsonArray values;
        if (kindOf(slot) == SubList)
            values = listFor(all.value(QString::number(slot - 1)), b).at(request.arg(4)).toArray();
        else
            values = listFor(all.value(QString::number(slot)), b);

        SimKitReply reply;
        reply.registers << quint16(values.size());
        for (qsizetype i = 0; i < values.size(); ++i) {
            switch (kindOf(slot)) {
            case ByteValues:
                reply.registers << quint16(integer(values.at(i), 0) & 0xFF);
                break;
            case ListHeader:
                reply.registers << quint16(i);
                break;
            case FloatValues:
            case SubList:
                appendFloat(reply.registers, number(values.at(i), 0.0f));
                break;
            }
        }
        return reply;
    }

    // The code of a start reply (302, 305; block register 47 the band code):
    // the configured start status, or a refusal for this band. A test starts
    // only on 0.
    int startCode(const SimKitRequest &request) const
    {
        const int band = quint16(request.arg(kAfterBreaker));
        if (const int refused = request.fault(SimKitFault::RefuseStart, band))
            return refused;
        return int(integer(testRun().value("startStatus"), 0));
    }

    SimKitReply startManual(SimKitRequest &request)
    {
        const int code = startCode(request);
        if (code == 0)
            m_manual.start(pollsBeforeDone());
        return {0, {quint16(code)}, -1};
    }

    // 305 (block: breaker, band code, configuration).
    SimKitReply startAutomatic(SimKitRequest &request)
    {
        const int code = startCode(request);
        if (code != 0)
            return {0, {quint16(code)}, -1};
        const quint16 band = quint16(request.arg(kAfterBreaker));
        m_automaticBand = band & 0x8000 ? 0 : band & 0x4000 ? 1 : band & 0x2000 ? 2 : 3;
        m_automaticTdMin = floatArg(request, kAfterBreaker + 3);
        m_automaticTdMax = floatArg(request, kAfterBreaker + 5);
        m_automatic.start(pollsBeforeDone());
        return {0, {0}, -1};
    }

    // The head of a status reply: error, version, done flag.
    SimKitReply statusReply(int commandId, bool done) const
    {
        SimKitReply reply;
        reply.dataVersionRegister = 1;
        reply.errorRegister = 0;
        reply.registers << quint16(replyErrorCode(commandId)) << quint16(kTestDataVersion) << quint16(done ? 1 : 0);
        return reply;
    }

    // 304: error, version, done flag, the result record.
    SimKitReply manualStatus(SimKitRequest &)
    {
        const bool done = m_manual.statusDone();
        SimKitReply reply = statusReply(kManualTestStatus, done);
        appendResult(reply.registers, done ? resultFrom(testRun().value("manualResult"), {0.25f, 0, 5}) : Result{});
        return reply;
    }

    // 307: error, version, done flag, four result records in band order.
    SimKitReply automaticStatus(SimKitRequest &)
    {
        const bool done = m_automatic.statusDone();
        SimKitReply reply = statusReply(kAutomaticTestStatus, done);
        const Result passed{(m_automaticTdMin + m_automaticTdMax) / 2.0f, 0, kStatusTestPassed};
        for (int band = 0; band < 4; ++band) {
            const bool tested = done && band == m_automaticBand;
            appendResult(reply.registers, tested ? resultFrom(testRun().value("automaticResult"), passed) : Result{});
        }
        return reply;
    }

    // 308: error, version, mask of testable bands, four configurations.
    SimKitReply automaticConfig(SimKitRequest &) const
    {
        const QJsonObject config = objectOrDefault(testRun(), "automaticConfig", kDefaultAutomaticConfig);
        SimKitReply reply;
        reply.dataVersionRegister = 1;
        reply.errorRegister = 0;
        reply.registers << quint16(replyErrorCode(kAutomaticTestConfig)) << quint16(kTestDataVersion)
                        << quint16(integer(config.value("validTripTestMask"), 0));
        const QJsonArray configs = config.value("configs").toArray();
        for (int band = 0; band < 4; ++band) {
            const QJsonObject c = configs.at(band).toObject();
            appendFloat(reply.registers, number(c.value("Irms"), 0.0f));
            appendFloat(reply.registers, number(c.value("tdMin"), 0.0f));
            appendFloat(reply.registers, number(c.value("tdMax"), 0.0f));
        }
        return reply;
    }

    // 309 (block: breaker, fault style, number of points, first Ie,
    // increment): the count, then tdMin, tdMax and Ie of each point.
    SimKitReply tripBand(SimKitRequest &request) const
    {
        const int faultStyle = quint16(request.arg(kAfterBreaker));
        const int asked = request.arg(kAfterBreaker + 1);
        const float start = floatArg(request, kAfterBreaker + 2);
        const float step = floatArg(request, kAfterBreaker + 4);
        const int count = std::max(0, asked - request.pointsShort);

        SimKitReply reply;
        reply.registers << quint16(count);
        for (int i = 0; i < count; ++i) {
            const float ie = start + float(i) * step;
            const auto [tdMin, tdMax] = tripBandTimes(options(), ie, faultStyle);
            appendFloat(reply.registers, tdMin);
            appendFloat(reply.registers, tdMax);
            appendFloat(reply.registers, ie);
        }
        return reply;
    }

    SimKitReply stopManual()
    {
        m_manual.running = false;
        return done();
    }
    SimKitReply stopAutomatic()
    {
        m_automatic.running = false;
        return done();
    }

private:
    static float floatArg(const SimKitRequest &request, int index)
    {
        return motorolaConvert::registersToSingle(quint16(request.arg(index)), quint16(request.arg(index + 1)));
    }

    SimKitDevice &m_device;
    std::optional<SimKitScenario::Breaker> m_scanned;
    TestRun m_manual;
    TestRun m_automatic;
    int m_automaticBand = 0;
    float m_automaticTdMin = 0.0f;
    float m_automaticTdMax = 0.0f;
};

} // namespace

std::pair<float, float> tripBandTimes(const QJsonObject &options, float ie, int faultStyle)
{
    const QJsonObject curve = options.value("testRun").toObject().value("tripBandCurve").toObject();
    float k = number(curve.value("k"), 100.0f);
    if (faultStyle == kGroundFaultStyle)
        k /= 10.0f;
    const float floor = number(curve.value("floor"), 0.05f);
    const float minFactor = number(curve.value("minFactor"), 0.5f);
    const float current = std::max(ie, 0.01f);
    const float tdMax = k / (current * current) + floor;
    return {minFactor * tdMax, tdMax};
}

void install(SimKitDevice &device)
{
    using namespace SimKitCommandIds;
    auto commands = std::make_shared<Commands>(device);
    // Scanner on and off, clearing a scan or test error: done, nothing to say.
    for (int id : {kScannerOn, kScannerOff, kClearScanError, kClearTestError})
        device.registerCommand(id, [](SimKitRequest &) { return done(); });
    device.registerCommand(kBreakerParameters, [commands](SimKitRequest &r) { return commands->breakerParameters(r); });
    device.registerCommand(kValidOptions, [commands](SimKitRequest &r) { return commands->validOptions(r); });
    device.registerCommand(kStartManualTest, [commands](SimKitRequest &r) { return commands->startManual(r); });
    device.registerCommand(kStopManualTest, [commands](SimKitRequest &) { return commands->stopManual(); });
    device.registerCommand(kManualTestStatus, [commands](SimKitRequest &r) { return commands->manualStatus(r); });
    device.registerCommand(kStartAutomaticTest, [commands](SimKitRequest &r) { return commands->startAutomatic(r); });
    device.registerCommand(kStopAutomaticTest, [commands](SimKitRequest &) { return commands->stopAutomatic(); });
    device.registerCommand(kAutomaticTestStatus, [commands](SimKitRequest &r) { return commands->automaticStatus(r); });
    device.registerCommand(kAutomaticTestConfig, [commands](SimKitRequest &r) { return commands->automaticConfig(r); });
    device.registerCommand(kTripBandPoints, [commands](SimKitRequest &r) { return commands->tripBand(r); });
}

} // namespace SimKitTestCommands
