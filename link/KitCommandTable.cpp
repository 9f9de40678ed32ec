/*
 * Holds the reply layout of the kit commands as a constant table and looks a command up by its id.
 * Rows leave out trailing fields, which then take the defaults of KitCommandInfo: no variable
 * reply unless one is named, and a result delay of 10 ms throughout.
 */
#include "link/KitCommandTable.h"

#include <algorithm>
#include <iterator>

namespace {

using namespace KitCommand;
using V = VariableReply;

// Every command the program sends, and the ids without a sender whose reply
// differs from the usual single fixed register.
constexpr KitCommandInfo kRows[] = {
    {kCurrentSourceOn, "current source on", 3},
    {kCurrentSourceOff, "current source off", 0},
    {kVoltageSourceOn, "voltage source on", 3},
    {kVoltageSourceOff, "voltage source off", 0},
    {kPowerSourceAccuracy, "power-source accuracy", 0},
    {207, "", 0},
    {208, "", 0},
    {kRestoreDefaultCurrentCalibration, "restore default current calibration", 0},
    {kRestoreDefaultVoltageCalibration, "restore default voltage calibration", 0},
    {kCurrentCalibration, "current calibration", 1},
    {kVoltageCalibration, "voltage calibration", 1},
    {215, "", 2},
    {kPresentVoltageLevel, "present voltage level", 2},
    {217, "", 0},
    {218, "", 0},
    {kStringsDatabase, "strings database", 1, V::StringsRequest},
    {kWriteSwitches, "write switches", 0},
    {kReadSwitches, "read switches", 1},
    {kSensors, "sensors", 6},
    {kPulseTrain, "pulse train", 1},
    {kZentrabusStatistics, "Zentrabus statistics", 4},
    {kModbusStatistics, "Modbus statistics", 8},
    {kDeleteTestFiles, "delete test files", 1},
    {kTestFileName, "test file name", 1, V::Text},
    {kTestFileDirectory, "test file directory", 1, V::List},
    {kFetchTestFile, "fetch test file", 100},
    {297, "", 2, V::SecondCount},
    {kStartScanner, "start scanner", 1},
    {kStopScanner, "stop scanner", 1},
    {kReadBreakerParameters, "read breaker parameters", 48},
    {kValidOptions, "valid options", 1, V::OptionValues},
    {kStartManualTest, "start manual test", 1},
    {kStopManualTest, "stop manual test", 1},
    {kManualTestStatus, "manual test status", 7},
    {kStartAutomaticTest, "start automatic test", 1},
    {kStopAutomaticTest, "stop automatic test", 1},
    {kAutomaticTestStatus, "automatic test status", 19},
    {kAutomaticTestConfiguration, "automatic test configuration", 27},
    {kTripBandPoints, "trip-band points", 1, V::Points},
    {kClearScanError, "clear scan error", 1},
    {kLocalHelpScreens, "local help screens", 1},
    {kLocalInterTestWait, "local inter-test wait", 1},
    {kClearTestError, "clear test error", 1},
};

} // namespace

// Never reports an unknown id as an error. A command whose reply is not a single fixed register
// therefore needs a row, or its caller is told to expect just one register. The result is a copy,
// though its name still points to a string literal.
KitCommandInfo KitCommandTable::info(int commandId)
{
    // Searches from the top and stops at the first match, so the rows may stand in any order, but
    // a second row with the same id would never be used.
    const auto row = std::find_if(std::begin(kRows), std::end(kRows),
                                  [commandId](const KitCommandInfo &r) { return r.id == commandId; });
    if (row != std::end(kRows))
        return *row;
    // Id 310, for instance, has no row: it comes back with its own id, an empty name, one fixed
    // register, no variable part and the 10 ms delay. Changing a default in KitCommandInfo changes
    // this answer and the rows that omit the field.
    KitCommandInfo usual;
    usual.id = commandId;
    return usual;
}
