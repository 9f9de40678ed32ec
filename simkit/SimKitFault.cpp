/*
 * Converts faults between their command-line text and SimKitFault values. A single table ties each
 * kind to its spelling and default value: parse searches it by name, while toString and
 * effectiveValue look it up by kind through entryOf. What toString writes, parse reads back to the
 * same settings, apart from the running match counter, which is not part of the text.
 */
#include "simkit/SimKitFault.h"

#include <QStringList>

#include <array>

namespace {

struct KindName
{
    SimKitFault::Kind kind;
    const char *name;
    int defaultValue;
};

// A kind without a row here cannot be parsed, and entryOf would hand back the first row for it, so
// it would print as no-reply.
constexpr std::array<KindName, 8> kKinds{{
    {SimKitFault::NoReply, "no-reply", 0},
    {SimKitFault::Exception, "exception", 2},
    {SimKitFault::KitResult, "kit-result", 0},
    {SimKitFault::WrongDataVersion, "wrong-version", 2},
    {SimKitFault::ShortPointCount, "short-points", 1},
    {SimKitFault::KitError, "kit-error", 1},
    {SimKitFault::NoTripUnit, "no-trip-unit", 1},
    {SimKitFault::RefuseStart, "refuse-start", 1},
}};

const KindName &entryOf(SimKitFault::Kind kind)
{
    for (const KindName &k : kKinds) {
        if (k.kind == kind)
            return k;
    }
    return kKinds[0];
}

// Base 0 lets the prefix choose the radix: "0x10" gives 16 and "010" gives 8. On failure out is
// overwritten with 0.
bool toInt(const QString &text, int &out)
{
    bool ok = false;
    out = text.trimmed().toInt(&ok, 0);
    return ok;
}

} // namespace

int SimKitFault::effectiveValue() const
{
    return value != 0 ? value : entryOf(kind).defaultValue;
}

// "kit-error=12,cmd=307,from=2,times=1" gives kind KitError, value 12, commandId 307, from 2 and
// count 1; step and band keep their "any" defaults. A key given twice keeps its last number.
std::optional<SimKitFault> SimKitFault::parse(const QString &text, QString *error)
{
    auto fail = [error, &text](const QString &why) -> std::optional<SimKitFault> {
        if (error)
            *error = QStringLiteral("fault \"%1\": %2").arg(text, why);
        return std::nullopt;
    };

    // Splitting empty text still yields one part, so first() has an element and the text fails as
    // an unknown kind.
    const QStringList parts = text.split(QLatin1Char(','));
    const QString head = parts.first().trimmed();
    const QString kindName = head.section(QLatin1Char('='), 0, 0);
    SimKitFault fault;
    bool known = false;
    for (const KindName &k : kKinds) {
        if (kindName == QLatin1String(k.name)) {
            fault.kind = k.kind;
            known = true;
        }
    }
    if (!known)
        return fail(QStringLiteral("unknown kind \"%1\"").arg(kindName));
    // The number is required once "=" is present: "kit-error=" fails, while "kit-error" leaves
    // value at 0 and so selects the default.
    if (head.contains(QLatin1Char('=')) && !toInt(head.section(QLatin1Char('='), 1), fault.value))
        return fail(QStringLiteral("value is not a number"));

    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString key = parts[i].section(QLatin1Char('='), 0, 0).trimmed();
        int number = 0;
        if (!toInt(parts[i].section(QLatin1Char('='), 1), number))
            return fail(QStringLiteral("\"%1\" needs a number").arg(key));
        if (key == QLatin1String("cmd"))
            fault.commandId = number;
        else if (key == QLatin1String("step"))
            fault.step = number;
        else if (key == QLatin1String("times"))
            fault.count = number;
        else if (key == QLatin1String("from") && number >= 1)
            fault.from = number;
        else if (key == QLatin1String("from"))
            return fail(QStringLiteral("\"from\" counts from 1"));
        else if (key == QLatin1String("band"))
            fault.band = number;
        else
            return fail(QStringLiteral("unknown key \"%1\"").arg(key));
    }
    return fault;
}

// Settings still at their defaults are left out. The band prefix stays outside toUpper, so 0xE000
// prints as "0xE000" with a small x.
QString SimKitFault::toString() const
{
    QString text = QLatin1String(entryOf(kind).name);
    if (value != 0)
        text += QStringLiteral("=%1").arg(value);
    if (commandId != kAnyCommand)
        text += QStringLiteral(",cmd=%1").arg(commandId);
    if (step != kAnyStep)
        text += QStringLiteral(",step=%1").arg(step);
    if (from != 1)
        text += QStringLiteral(",from=%1").arg(from);
    if (count != kAlways)
        text += QStringLiteral(",times=%1").arg(count);
    if (band != kAnyBand)
        text += QStringLiteral(",band=0x") + QStringLiteral("%1").arg(band, 4, 16, QLatin1Char('0')).toUpper();
    return text;
}
