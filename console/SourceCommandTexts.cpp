/*
 * Turns replies to source and pulse commands into display texts, without touching a widget. A
 * Source record holds the message ids of one source, so the same code serves the current and the
 * voltage source. switchOn condenses a reply into a SwitchOn record, and logSwitchOn writes the
 * numbers of that record, so log and box rest on the same values. Ids become text only when a
 * reply is handled.
 */
#include "console/SourceCommandTexts.h"

#include "console/ConsoleCommand.h"
#include "link/CommonRoutines.h"
#include "records/GenPurposeFormatRoutines.h"
#include "records/LoggerError.h"
#include "records/SetPowerSrcLogger.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

namespace SourceCommandTexts {

namespace {

QString level(float value)
{
    return GenPurposeFormatRoutines::formatNumber(value, u"0.0000");
}

QString msg(int id)
{
    return MessageTable::text(id);
}

} // namespace

const Source &currentSource()
{
    // Built at the first call and kept for the run, so the returned reference stays valid. The
    // initialisers follow the field order of Source; as the ids are plain ints, two swapped ones
    // would still compile.
    static const Source source{MsgId::kErrorSettingCurrentSource, MsgId::kCurrentSourceTurnedOnAt,
                               MsgId::kCurrentSourceTurnedOff,    MsgId::kAmps,
                               MsgId::kISpecified,                MsgId::kIMeasured,
                               "Current Source"};
    return source;
}

const Source &voltageSource()
{
    static const Source source{MsgId::kErrorSettingVoltageSource, MsgId::kVoltageSourceTurnedOnAt,
                               MsgId::kVoltageSourceTurnedOff,    MsgId::kVRms,
                               MsgId::kVSpecified,                MsgId::kVMeasured,
                               "Voltage Source"};
    return source;
}

SwitchOn switchOn(const Source &source, int errorCode, float requested, float measured)
{
    SwitchOn outcome;
    outcome.kitError = errorCode != 0;
    // A refusal leaves statusLine empty and puts its box first. The measurement box is added in
    // both cases: two boxes after a refusal, one after a success.
    if (outcome.kitError)
        outcome.boxes << ConsoleCommand::kitErrorText(source.errorMessage, errorCode);
    else
        outcome.statusLine = msg(source.turnedOnMessage) + level(measured) + QLatin1Char(' ') + msg(source.unitMessage);
    // percentError replaces what it is handed by magnitudes: it works on the
    // copies, never on the caller's kept level.
    outcome.requested = requested;
    outcome.measured = measured;
    outcome.percentError = CommonRoutines::percentError(outcome.requested, outcome.measured);
    outcome.boxes << msg(source.specifiedMessage) + level(outcome.requested) + QStringLiteral("\r\n")
                         + msg(source.measuredMessage) + level(outcome.measured) + QStringLiteral("\r\n")
                         + msg(MsgId::kPercentErrorLabel)
                         + GenPurposeFormatRoutines::formatNumber(outcome.percentError, u"0.0");
    return outcome;
}

QString turnedOff(const Source &source)
{
    return msg(source.turnedOffMessage);
}

QString pulseApplied(int errorCode)
{
    if (errorCode == 0)
        return QString();
    return ConsoleCommand::kitErrorText(MsgId::kErrorPulsingCurrentSource, errorCode);
}

QString logSwitchOn(const Source &source, const SwitchOn &outcome)
{
    SetPowerSrcLogger *log = SetPowerSrcLogger::instance();
    try {
        log->logData(outcome.requested, outcome.measured, outcome.percentError, QString::fromLatin1(source.logName));
    } catch (const LoggerError &) {
        // A log that cannot be written becomes a text for the caller, so the switch-on itself
        // still counts.
        return msg(MsgId::kErrorOccurredWhileAttemptingAccess) + QLatin1Char(' ') + log->fileSpec();
    }
    return QString();
}

} // namespace SourceCommandTexts
