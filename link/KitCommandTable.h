#pragma once

#include <QtGlobal>

// The ids of the kit commands, by what they do. The simulated kit answers
// the same ids.
namespace KitCommand {
enum : int {
    kCurrentSourceOn = 201,
    kCurrentSourceOff = 202,
    kVoltageSourceOn = 204,
    kVoltageSourceOff = 205,
    kPowerSourceAccuracy = 206,
    kRestoreDefaultCurrentCalibration = 209,
    kRestoreDefaultVoltageCalibration = 210,
    kCurrentCalibration = 211,
    kVoltageCalibration = 213,
    kPresentVoltageLevel = 216,
    kStringsDatabase = 266,
    kWriteSwitches = 273,
    kReadSwitches = 274,
    kSensors = 277,
    kPulseTrain = 279,
    kZentrabusStatistics = 286,
    kModbusStatistics = 287,
    kDeleteTestFiles = 292,
    kTestFileName = 293,
    kTestFileDirectory = 294,
    kFetchTestFile = 295,
    kStartScanner = 298,
    kStopScanner = 299,
    kReadBreakerParameters = 300,
    kValidOptions = 301,
    kStartManualTest = 302,
    kStopManualTest = 303,
    kManualTestStatus = 304,
    kStartAutomaticTest = 305,
    kStopAutomaticTest = 306,
    kAutomaticTestStatus = 307,
    kAutomaticTestConfiguration = 308,
    kTripBandPoints = 309,
    kClearScanError = 311,
    kLocalHelpScreens = 312,
    kLocalInterTestWait = 313,
    kClearTestError = 314,
};
} // namespace KitCommand

// How the link sizes the variable part of a reply from the fixed part
// (r0, r1: its first two registers); the count includes the fixed part.
enum class VariableReply {
    None,
    Text,          // (r0 + 1) / 2 + 1: the length in characters, then the packed text
    List,          // r0 + 1: the count, then one register per element
    SecondCount,   // r1 + 2
    OptionValues,  // r0 + 1, or 2 x r0 + 1 when the request asks for two registers per value
    Points,        // 6 x r0 + 1: the count, then six registers per point
    StringsRequest // Text for an item, List for the count of the error-text set, else none
};

// What the link needs to know of one command: the registers of its fixed
// reply, how its variable reply is sized and how long the kit needs before
// the first result read.
struct KitCommandInfo
{
    int id = 0;
    const char *name = "";
    int fixedReturnLen = 1;
    VariableReply variable = VariableReply::None;
    int resultDelayMs = 10;

    bool hasVariableData() const { return variable != VariableReply::None; }
};

class KitCommandTable
{
public:
    // The row of a command id; an id without its own row gets one fixed
    // reply register, no variable reply and the usual result delay.
    static KitCommandInfo info(int commandId);
};
