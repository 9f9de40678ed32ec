#pragma once

#include <QString>

#include <optional>

// A fault the simulated kit injects into its answers. Two families:
// - transaction faults (NoReply, Exception) act on one Modbus transaction,
//   chosen by the link step whose register block it touches and, from the
//   command-block write on, by the command id;
// - command faults (KitResult, WrongDataVersion, ShortPointCount) act on the
//   command itself when its block is written; their step is ignored.
// A fault fires on each match until its count runs out (kAlways: forever).
struct SimKitFault
{
    enum Kind {
        NoReply,          // the transaction is dropped unanswered
        Exception,        // Modbus exception `value` (2 when value is 0)
        KitResult,        // the result pair reports done with result code `value`
        WrongDataVersion, // the reply's data-version register reads `value` (2 when 0)
        ShortPointCount   // a point-list reply carries `value` points fewer (1 when 0)
    };

    static constexpr int kAnyCommand = -1;
    static constexpr int kAnyStep = -1;
    static constexpr int kAlways = -1;

    // Link steps by the register block they touch.
    enum Step {
        StepSemaphore = 0,
        StepWriteAccess = 1,
        StepCommandBlock = 2,
        StepRelock = 3,
        StepResultPair = 4,
        StepFixedReply = 5,    // first reply read after a command
        StepVariableReply = 6, // every further reply read of the same command
        StepNone = -1          // a transaction outside the sequence (version registers)
    };

    Kind kind = NoReply;
    int commandId = kAnyCommand;
    int step = kAnyStep;
    int count = kAlways;
    int value = 0;

    // The value in force: the kind's default when value is 0.
    int effectiveValue() const;
    bool isCommandFault() const { return kind == KitResult || kind == WrongDataVersion || kind == ShortPointCount; }

    // Command-line form: KIND[=VALUE][,cmd=ID][,step=N][,times=N], KIND one of
    // no-reply, exception, kit-result, wrong-version, short-points.
    // Example: "no-reply,step=0,times=3", "kit-result=5,cmd=295".
    static std::optional<SimKitFault> parse(const QString &text, QString *error = nullptr);
    // The command-line form of this fault.
    QString toString() const;
};
