#include "simkit/SimKitScenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <type_traits>

// Resources of a static library need an explicit init, outside any namespace.
static void initScenarioResources()
{
    Q_INIT_RESOURCE(simkit);
}

namespace {

using Breaker = SimKitScenario::Breaker;

template <typename T>
struct Field
{
    const char *name;
    T Breaker::*member;
};

const Field<quint8> kByteFields[] = {
    {"breakerFamily", &Breaker::breakerFamily}, {"breakerType", &Breaker::breakerType},
    {"standard", &Breaker::standard},           {"rating", &Breaker::rating},
    {"numPoles", &Breaker::numPoles},           {"tripUnitFamily", &Breaker::tripUnitFamily},
    {"tripUnitType", &Breaker::tripUnitType},   {"commType", &Breaker::commType},
    {"idmtlVal", &Breaker::idmtlVal},
};

const Field<float> kFloatFields[] = {
    {"hwVersion", &Breaker::hwVersion}, {"fwVersion", &Breaker::fwVersion},
    {"InVal", &Breaker::InVal},         {"IoVal", &Breaker::IoVal},
    {"IrVal", &Breaker::IrVal},         {"trVal", &Breaker::trVal},
    {"ImVal", &Breaker::ImVal},         {"IsdVal", &Breaker::IsdVal},
    {"tsdVal", &Breaker::tsdVal},       {"IiVal", &Breaker::IiVal},
    {"IgVal", &Breaker::IgVal},         {"tgVal", &Breaker::tgVal},
};

const Field<qint16> kIntegerFields[] = {
    {"IrRangeIndexVal", &Breaker::IrRangeIndexVal},
    {"IgRangeIndexVal", &Breaker::IgRangeIndexVal},
    {"IiRangeIndexVal", &Breaker::IiRangeIndexVal},
};

const Field<quint16> kMaskFields[] = {
    {"protectionParamsMask", &Breaker::protectionParamsMask},
    {"adjustableProtectionParamsMask", &Breaker::adjustableProtectionParamsMask},
    {"displayedProtectionParamsMask", &Breaker::displayedProtectionParamsMask},
    {"tripTypesMask", &Breaker::tripTypesMask},
};

const char *const kSetNames[SimKitScenario::kStringSetCount] = {
    "Breaker family", "Breaker type", "Standard", "Interrupt rating", "Trip unit type",
    "Trip unit family", "Communication type", "Kit error", "Idmtl type"};

// A register-sized number: a JSON number or a text such as "0xF000".
// Masks may be written signed (-4096) or unsigned (61440).
int wordValue(const QJsonValue &value, int fallback)
{
    if (value.isString()) {
        bool ok = false;
        const int n = value.toString().toInt(&ok, 0);
        return ok ? n : fallback;
    }
    return value.isDouble() ? value.toInt(fallback) : fallback;
}

// Calls visit with the member of the numeric field called name; false when
// there is none.
template <typename Visit>
bool withField(const QString &name, Visit &&visit)
{
    auto search = [&name, &visit](const auto &table) {
        for (const auto &f : table) {
            if (name == QLatin1String(f.name)) {
                visit(f.member);
                return true;
            }
        }
        return false;
    };
    return search(kByteFields) || search(kFloatFields) || search(kIntegerFields);
}

Breaker breakerFrom(const QJsonObject &o)
{
    Breaker b;
    for (const auto &f : kByteFields)
        b.*f.member = quint8(wordValue(o.value(QLatin1String(f.name)), b.*f.member));
    for (const auto &f : kFloatFields)
        b.*f.member = float(o.value(QLatin1String(f.name)).toDouble(b.*f.member));
    for (const auto &f : kIntegerFields)
        b.*f.member = qint16(wordValue(o.value(QLatin1String(f.name)), b.*f.member));
    for (const auto &f : kMaskFields)
        b.*f.member = quint16(wordValue(o.value(QLatin1String(f.name)), b.*f.member));
    b.serialNum = o.value(QLatin1String("serialNum")).toString();
    return b;
}

SimKitScenario::TestFile testFileFrom(const QJsonObject &o)
{
    SimKitScenario::TestFile f;
    f.index = o.value(QLatin1String("index")).toInt(-1);
    f.name = o.value(QLatin1String("name")).toString();
    f.breaker = breakerFrom(o.value(QLatin1String("breaker")).toObject());
    f.testType = qint16(wordValue(o.value(QLatin1String("testType")), 0));
    f.validTripTestsMask = quint16(wordValue(o.value(QLatin1String("validTripTestsMask")), 0));
    f.tripTestsMask = quint16(wordValue(o.value(QLatin1String("tripTestsMask")), 0));
    const QJsonArray configs = o.value(QLatin1String("tripTestConfigs")).toArray();
    for (qsizetype i = 0; i < std::min<qsizetype>(configs.size(), 4); ++i) {
        const QJsonObject c = configs[i].toObject();
        f.configs[i] = {float(c.value(QLatin1String("Irms")).toDouble()),
                        float(c.value(QLatin1String("tdMin")).toDouble()),
                        float(c.value(QLatin1String("tdMax")).toDouble())};
    }
    const QJsonArray results = o.value(QLatin1String("tripTestResults")).toArray();
    for (qsizetype i = 0; i < std::min<qsizetype>(results.size(), 4); ++i) {
        const QJsonObject r = results[i].toObject();
        f.results[i] = {float(r.value(QLatin1String("tdActual")).toDouble()),
                        qint16(wordValue(r.value(QLatin1String("errorCode")), 0)),
                        quint8(wordValue(r.value(QLatin1String("status")), 0))};
    }
    return f;
}

} // namespace

std::optional<double> SimKitScenario::Breaker::field(const QString &name) const
{
    std::optional<double> value;
    withField(name, [this, &value](auto member) { value = double(this->*member); });
    return value;
}

bool SimKitScenario::Breaker::setField(const QString &name, double value)
{
    return withField(name, [this, value](auto member) {
        using Type = std::remove_reference_t<decltype(this->*member)>;
        this->*member = Type(value);
    });
}

QVector<SimKitScenario::StringItem> &SimKitScenario::stringSet(int set)
{
    Q_ASSERT(set >= 1 && set <= kStringSetCount);
    return m_stringSets[std::clamp(set, 1, kStringSetCount) - 1];
}

const QVector<SimKitScenario::StringItem> &SimKitScenario::stringSet(int set) const
{
    static const QVector<StringItem> none;
    return (set < 1 || set > kStringSetCount) ? none : m_stringSets[set - 1];
}

const SimKitScenario::TestFile *SimKitScenario::testFile(int index) const
{
    for (const TestFile &f : testFiles) {
        if (f.index == index)
            return &f;
    }
    return nullptr;
}

bool SimKitScenario::removeTestFile(int index)
{
    return testFiles.removeIf([index](const TestFile &f) { return f.index == index; }) > 0;
}

void SimKitScenario::padStringSets(int minimum)
{
    for (int set = 1; set <= kStringSetCount; ++set) {
        QVector<StringItem> &items = stringSet(set);
        int nextId = 1;
        for (const StringItem &item : items)
            nextId = std::max(nextId, item.id + 1);
        while (items.size() < minimum) {
            const int id = set == kErrorTextSet ? nextId++ : 0;
            items.append({id, QStringLiteral("%1 %2").arg(QLatin1String(kSetNames[set - 1])).arg(items.size() + 1)});
        }
    }
}

std::optional<SimKitScenario> SimKitScenario::fromJson(const QByteArray &json, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<SimKitScenario> {
        if (error)
            *error = why;
        return std::nullopt;
    };

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("JSON error at %1: %2").arg(parseError.offset).arg(parseError.errorString()));
    if (!doc.isObject())
        return fail(QStringLiteral("the scenario must be a JSON object"));
    const QJsonObject root = doc.object();

    SimKitScenario scenario;
    for (const QJsonValue &v : root.value(QLatin1String("testFiles")).toArray()) {
        const TestFile file = testFileFrom(v.toObject());
        if (file.index < 0 || file.index >= kMaxTestFiles)
            return fail(QStringLiteral("test file \"%1\": index must be 0 to 99").arg(file.name));
        if (scenario.testFile(file.index))
            return fail(QStringLiteral("test file index %1 appears twice").arg(file.index));
        scenario.testFiles.append(file);
    }

    const QJsonObject strings = root.value(QLatin1String("strings")).toObject();
    for (int set = 1; set <= kStringSetCount; ++set) {
        for (const QJsonValue &v : strings.value(QString::number(set)).toArray()) {
            if (v.isObject())
                scenario.stringSet(set).append({v[QLatin1String("id")].toInt(), v[QLatin1String("text")].toString()});
            else
                scenario.stringSet(set).append({0, v.toString()});
        }
    }

    const QJsonArray version = root.value(QLatin1String("version")).toArray();
    for (qsizetype i = 0; i < std::min<qsizetype>(version.size(), 8); ++i)
        scenario.versionRegisters[i] = quint16(wordValue(version[i], 0));

    scenario.options = root.value(QLatin1String("options")).toObject();
    const int minimum = scenario.options.value(QLatin1String("minStringsPerSet")).toInt(0);
    if (minimum > 0)
        scenario.padStringSets(minimum);
    return scenario;
}

std::optional<SimKitScenario> SimKitScenario::fromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QString why;
    auto scenario = fromJson(file.readAll(), &why);
    if (!scenario && error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    return scenario;
}

SimKitScenario SimKitScenario::builtInDefault()
{
    initScenarioResources();
    // The file is part of the build; a broken one fails every test that loads it.
    auto scenario = fromFile(QStringLiteral(":/simkit/scenarios/default.json"));
    Q_ASSERT(scenario);
    return scenario.value_or(SimKitScenario{});
}
