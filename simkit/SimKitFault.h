#pragma once

#include <QString>

#include <optional>

// A fault the simulated kit injects into its answers. Two families:
// - transaction faults (NoReply, Exception) act on one Modbus transaction,
//   chosen by the link step whose register block it touches and, from the
//   command-block write on, by the command id;
// - command faults (the other kinds) act on the command itself when its
//   block is written; their step is ignored. NoTripUnit and RefuseStart act
//   only on the commands whose reply can say so (300; 302 and 305), and
//   RefuseStart may be held to one band.
// A fault lets the first from - 1 matches pass, then fires on each match
// until its count runs out (kAlways: forever).
struct SimKitFault
{
    enum Kind {
        NoReply,          // the transaction is dropped unanswered
        Exception,        // Modbus exception `value` (2 when value is 0)
        KitResult,        // the result pair reports done with result code `value`
        WrongDataVersion, // the reply's data-version register reads `value` (2 when 0)
        ShortPointCount,  // a point-list reply carries `value` points fewer (1 when 0)
        KitError,         // the reply's kit-error or status register reads `value` (1 when 0)
        NoTripUnit,       // the breaker-parameter reply says no trip unit is connected
        RefuseStart       // a trip-test start is refused with code `value` (1 when 0)
    };

    static constexpr int kAnyCommand = -1;
    static constexpr int kAnyStep = -1;
    static constexpr int kAlways = -1;
    static constexpr int kAnyBand = -1;

    // Link steps by the register block they touch.
    enum Step {
        StepSemaphore = 0,
        StepWriteAccess = 1,
        StepCommandBlock = 2,
        StepRelock = 3,
        StepResultPair = 4,
        StepFixedReply = 5,    // first reply read after a command
        StepVariableReply = 6, // every further reply read of the same command
        StepPlainRead = 7,     // a read of the version registers, outside the sequence
        StepNone = -1          // a transaction the kit refuses anyway
    };

    Kind kind = NoReply;
    int commandId = kAnyCommand;
    int step = kAnyStep;
    int count = kAlways;
    int value = 0;
    int from = 1;          // the first match that fires, counted from 1
    int band = kAnyBand;   // RefuseStart: the band code of the start it refuses
    int seen = 0;          // matches so far

    // Counts one match; true when the fault fires on it.
    bool fires() { return ++seen >= from; }

    // The value in force: the kind's default when value is 0.
    int effectiveValue() const;
    bool isCommandFault() const { return kind != NoReply && kind != Exception; }

    // Command-line form:
    // KIND[=VALUE][,cmd=ID][,step=N][,from=N][,times=N][,band=CODE], KIND one
    // of no-reply, exception, kit-result, wrong-version, short-points,
    // kit-error, no-trip-unit, refuse-start.
    // Example: "no-reply,step=0,times=3", "kit-error=12,cmd=307,from=2,times=1".
    static std::optional<SimKitFault> parse(const QString &text, QString *error = nullptr);
    // The command-line form of this fault.
    QString toString() const;
};
