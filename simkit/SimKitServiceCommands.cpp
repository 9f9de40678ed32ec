#include "simkit/SimKitServiceCommands.h"

#include "simkit/SimKitCommandIds.h"
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitOptions.h"
#include "simkit/SimKitRegisterLayout.h"

#include "bus/motorolaConvert.h"

#include <QJsonArray>

#include <memory>
#include <optional>

namespace SimKitServiceCommands {

namespace {

using namespace SimKitCommandIds;
using SimKitOptions::integer;
using SimKitOptions::number;
using SimKitRegisterLayout::appendFloat;

constexpr int kModbusCounters = 8;
constexpr int kZentrabusCounters = 4;

float floatArg(const SimKitRequest &request, int index)
{
    return motorolaConvert::registersToSingle(quint16(request.arg(index)), quint16(request.arg(index + 1)));
}

// A reply of a single word; the link may not read it at all.
SimKitReply word(int value)
{
    return {0, {quint16(value)}, -1};
}

// The counters of a list, as many as the reply holds, 0 where it is short.
QVector<quint16> counters(const QJsonValue &list, int count)
{
    const QJsonArray values = list.toArray();
    QVector<quint16> r;
    for (int i = 0; i < count; ++i)
        r << quint16(integer(values.at(i), 0));
    return r;
}

class Commands
{
public:
    explicit Commands(SimKitDevice &device) : m_device(device) {}

    QJsonObject options() const { return m_device.scenario().options; }
    QJsonObject source(const char *which) const
    {
        return options().value("sources").toObject().value(which).toObject();
    }

    // 201, 204: the status word, then the level the kit measures.
    SimKitReply sourceOn(const char *which, float level, float *measuredKept) const
    {
        const QJsonObject settings = source(which);
        const float measured = level * (1.0f + number(settings.value("measuringErrorPercent"), 0.0f) / 100.0f);
        if (measuredKept)
            *measuredKept = measured;
        SimKitReply reply;
        reply.errorRegister = 0;
        reply.registers << quint16(integer(settings.value("status"), 0));
        appendFloat(reply.registers, measured);
        return reply;
    }

    // 201 (block: level).
    SimKitReply currentOn(SimKitRequest &request) const { return sourceOn("current", floatArg(request, 3), nullptr); }

    // 204 (block: level, frequency, phase angle).
    SimKitReply voltageOn(SimKitRequest &request)
    {
        return sourceOn("voltage", floatArg(request, 3), &m_presentVoltage);
    }

    SimKitReply voltageOff()
    {
        m_presentVoltage = 0.0f;
        return word(0);
    }

    // 216 (block: frequency): the present level.
    SimKitReply presentVoltage() const
    {
        SimKitReply reply;
        appendFloat(reply.registers, m_presentVoltage);
        return reply;
    }

    // 279 (block: level, on time, off time, duration): the status word.
    SimKitReply pulseTrain() const
    {
        SimKitReply reply = word(int(integer(options().value("sources").toObject().value("pulseStatus"), 0)));
        reply.errorRegister = 0;
        return reply;
    }

    // 211, 213: one code, 0 applied, 1 source failure, 2 sensor failure.
    SimKitReply calibrationTable(const char *key) const
    {
        SimKitReply reply = word(int(integer(options().value("calibration").toObject().value(key), 0)));
        reply.errorRegister = 0;
        return reply;
    }

    // 273 (block: the switch word).
    SimKitReply writeSwitches(SimKitRequest &request)
    {
        m_switches = quint16(request.arg(3));
        return word(0);
    }

    SimKitReply readSwitches()
    {
        if (!m_switches)
            m_switches = quint16(integer(options().value("switches"), 0));
        return word(*m_switches);
    }

    // 277 (block: sensors wanted, AC frequency): temperature, trip voltage,
    // DC current, AC voltage.
    SimKitReply sensors() const
    {
        const QJsonObject s = options().value("sensors").toObject();
        SimKitReply reply;
        reply.registers << quint16(integer(s.value("tempCelsius"), 25))
                        << quint16(integer(s.value("tripVoltageMv"), 24000));
        appendFloat(reply.registers, number(s.value("dcCurrentAmps"), 0.0f));
        appendFloat(reply.registers, number(s.value("acVoltageVrms"), 0.0f));
        return reply;
    }

    // 286, 287: the counters of one bus.
    SimKitReply busCounters(const char *bus, int count) const
    {
        return {0, counters(options().value("busStatistics").toObject().value(bus), count), -1};
    }

private:
    SimKitDevice &m_device;
    float m_presentVoltage = 0.0f;
    std::optional<quint16> m_switches;
};

} // namespace

void install(SimKitDevice &device)
{
    auto c = std::make_shared<Commands>(device);
    // Switching off, the kit options and restoring a calibration: done.
    for (int id : {kCurrentSourceOff, kPowerSourceAccuracy, kLocalHelpScreens, kLocalInterTestWait,
                   kRestoreCurrentCalibration, kRestoreVoltageCalibration})
        device.registerCommand(id, [](SimKitRequest &) { return word(0); });
    device.registerCommand(kCurrentSourceOn, [c](SimKitRequest &r) { return c->currentOn(r); });
    device.registerCommand(kCurrentPulseTrain, [c](SimKitRequest &) { return c->pulseTrain(); });
    device.registerCommand(kVoltageSourceOn, [c](SimKitRequest &r) { return c->voltageOn(r); });
    device.registerCommand(kVoltageSourceOff, [c](SimKitRequest &) { return c->voltageOff(); });
    device.registerCommand(kPresentVoltage, [c](SimKitRequest &) { return c->presentVoltage(); });
    device.registerCommand(kCurrentCalibrationTable,
                           [c](SimKitRequest &) { return c->calibrationTable("currentReply"); });
    device.registerCommand(kVoltageCalibrationTable,
                           [c](SimKitRequest &) { return c->calibrationTable("voltageReply"); });
    device.registerCommand(kWriteSwitches, [c](SimKitRequest &r) { return c->writeSwitches(r); });
    device.registerCommand(kReadSwitches, [c](SimKitRequest &) { return c->readSwitches(); });
    device.registerCommand(kSensors, [c](SimKitRequest &) { return c->sensors(); });
    device.registerCommand(kZentrabusStatistics,
                           [c](SimKitRequest &) { return c->busCounters("zentrabus", kZentrabusCounters); });
    device.registerCommand(kModbusStatistics,
                           [c](SimKitRequest &) { return c->busCounters("modbus", kModbusCounters); });
}

} // namespace SimKitServiceCommands
