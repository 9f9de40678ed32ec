#pragma once

// Every command id the simulated kit serves, in one place, so the kit can
// later take its ids from the program's command table with one include.
namespace SimKitCommandIds {

// Sources
constexpr int kCurrentSourceOn = 201;
constexpr int kCurrentSourceOff = 202;
constexpr int kVoltageSourceOn = 204;
constexpr int kVoltageSourceOff = 205;
constexpr int kPresentVoltage = 216;
constexpr int kCurrentPulseTrain = 279;

// Options and calibration
constexpr int kPowerSourceAccuracy = 206;
constexpr int kRestoreCurrentCalibration = 209;
constexpr int kRestoreVoltageCalibration = 210;
constexpr int kCurrentCalibrationTable = 211;
constexpr int kVoltageCalibrationTable = 213;
constexpr int kLocalHelpScreens = 312;
constexpr int kLocalInterTestWait = 313;

// Kit information
constexpr int kStringItem = 266;
constexpr int kWriteSwitches = 273;
constexpr int kReadSwitches = 274;
constexpr int kSensors = 277;
constexpr int kZentrabusStatistics = 286;
constexpr int kModbusStatistics = 287;

// Stored test files
constexpr int kDeleteTestFiles = 292;
constexpr int kTestFileName = 293;
constexpr int kTestFileDirectory = 294;
constexpr int kTestFileData = 295;

// Breaker scanner and trip tests
constexpr int kScannerOn = 298;
constexpr int kScannerOff = 299;
constexpr int kBreakerParameters = 300;
constexpr int kValidOptions = 301;
constexpr int kStartManualTest = 302;
constexpr int kStopManualTest = 303;
constexpr int kManualTestStatus = 304;
constexpr int kStartAutomaticTest = 305;
constexpr int kStopAutomaticTest = 306;
constexpr int kAutomaticTestStatus = 307;
constexpr int kAutomaticTestConfig = 308;
constexpr int kTripBandPoints = 309;
constexpr int kClearScanError = 311;
constexpr int kClearTestError = 314;

} // namespace SimKitCommandIds
