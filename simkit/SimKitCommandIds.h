/*
 * Maps the simulated kit's command names onto the constants of KitCommand, so a number changed
 * there carries over here at compile time. An id takes effect once a handler is registered under
 * it with SimKitDevice::registerCommand; the numbers must differ, since handlers are stored by id.
 */
#pragma once

#include "link/KitCommandTable.h"

// Every command id the simulated kit serves, under the names the kit's code
// uses; the numbers are the program's command table's.
namespace SimKitCommandIds {

// Sources
constexpr int kCurrentSourceOn = KitCommand::kCurrentSourceOn;
// The KitCommand qualifier is needed where both names are the same: without it the constant would
// refer to itself in its own initializer.
constexpr int kCurrentSourceOff = KitCommand::kCurrentSourceOff;
constexpr int kVoltageSourceOn = KitCommand::kVoltageSourceOn;
constexpr int kVoltageSourceOff = KitCommand::kVoltageSourceOff;
// This name and the next differ from their sources, kPresentVoltageLevel and kPulseTrain, so
// search for both when tracing a command.
constexpr int kPresentVoltage = KitCommand::kPresentVoltageLevel;
constexpr int kCurrentPulseTrain = KitCommand::kPulseTrain;

// Options and calibration
constexpr int kPowerSourceAccuracy = KitCommand::kPowerSourceAccuracy;
constexpr int kRestoreCurrentCalibration = KitCommand::kRestoreDefaultCurrentCalibration;
constexpr int kRestoreVoltageCalibration = KitCommand::kRestoreDefaultVoltageCalibration;
// The two table ids add "Table" to the source names and are separate from the restore commands
// above.
constexpr int kCurrentCalibrationTable = KitCommand::kCurrentCalibration;
constexpr int kVoltageCalibrationTable = KitCommand::kVoltageCalibration;
constexpr int kLocalHelpScreens = KitCommand::kLocalHelpScreens;
constexpr int kLocalInterTestWait = KitCommand::kLocalInterTestWait;

// Kit information
constexpr int kStringItem = KitCommand::kStringsDatabase;
constexpr int kWriteSwitches = KitCommand::kWriteSwitches;
constexpr int kReadSwitches = KitCommand::kReadSwitches;
constexpr int kSensors = KitCommand::kSensors;
constexpr int kZentrabusStatistics = KitCommand::kZentrabusStatistics;
constexpr int kModbusStatistics = KitCommand::kModbusStatistics;

// Stored test files
constexpr int kDeleteTestFiles = KitCommand::kDeleteTestFiles;
constexpr int kTestFileName = KitCommand::kTestFileName;
constexpr int kTestFileDirectory = KitCommand::kTestFileDirectory;
// Named kFetchTestFile in the source table.
constexpr int kTestFileData = KitCommand::kFetchTestFile;

// Breaker scanner and trip tests
constexpr int kScannerOn = KitCommand::kStartScanner;
// The scanner's On and Off correspond to Start and Stop in the source table, while the test
// commands below keep Start and Stop.
constexpr int kScannerOff = KitCommand::kStopScanner;
constexpr int kBreakerParameters = KitCommand::kReadBreakerParameters;
constexpr int kValidOptions = KitCommand::kValidOptions;
constexpr int kStartManualTest = KitCommand::kStartManualTest;
constexpr int kStopManualTest = KitCommand::kStopManualTest;
constexpr int kManualTestStatus = KitCommand::kManualTestStatus;
constexpr int kStartAutomaticTest = KitCommand::kStartAutomaticTest;
constexpr int kStopAutomaticTest = KitCommand::kStopAutomaticTest;
constexpr int kAutomaticTestStatus = KitCommand::kAutomaticTestStatus;
constexpr int kAutomaticTestConfig = KitCommand::kAutomaticTestConfiguration;
constexpr int kTripBandPoints = KitCommand::kTripBandPoints;
// Scan and test errors are cleared by separate ids, so each needs its own handler.
constexpr int kClearScanError = KitCommand::kClearScanError;
constexpr int kClearTestError = KitCommand::kClearTestError;

} // namespace SimKitCommandIds
