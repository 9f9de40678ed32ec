#pragma once

#include <QString>
#include <QStringList>

// What the console shows for its source and pulse commands, apart from the
// widgets: status lines, the requested-against-measured box and the
// power-source log line.
namespace SourceCommandTexts {

// The texts that set one source apart from the other.
struct Source
{
    int errorMessage;     // "Error setting ... source: "
    int turnedOnMessage;  // "Test Kit ... Source Turned On At "
    int turnedOffMessage; // "Test Kit ... Source Turned Off"
    int unitMessage;      // "Amps", "V rms"
    int specifiedMessage; // "i Specified = ", "v Specified = "
    int measuredMessage;  // "i Measured = ", "v Measured = "
    const char *logName;  // the source name in the power-source log
};

const Source &currentSource();
const Source &voltageSource();

// A switch-on reply as the console shows it.
struct SwitchOn
{
    bool kitError = false;
    // The green status line; empty on a kit error (the label is hidden).
    QString statusLine;
    // One OK box each, in order: the kit's refusal (if any), then the
    // requested level beside the measured one with the percent error.
    QStringList boxes;
    // As the box gives them: magnitudes unless nothing was requested.
    float requested = 0.0f;
    float measured = 0.0f;
    float percentError = 0.0f;
};

// requested is the kept level; it is read, never changed, so a negative
// level keeps its sign for the next switch-on.
SwitchOn switchOn(const Source &source, int errorCode, float requested, float measured);

// The red status line of a switched-off source.
QString turnedOff(const Source &source);

// A pulse reply: the kit's refusal, or empty for a pulse applied.
QString pulseApplied(int errorCode);

// Appends the switch-on to the power-source log (nothing while it is off);
// the text to show when the log cannot be written, else empty.
QString logSwitchOn(const Source &source, const SwitchOn &outcome);

} // namespace SourceCommandTexts
