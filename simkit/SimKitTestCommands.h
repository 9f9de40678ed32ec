#pragma once

#include <QJsonObject>

#include <utility>

class SimKitDevice;
class SimKitScenario;

// The kit's breaker-scanner and test-execution commands: 298 / 299 scanner
// on / off, 300 breaker parameters, 301 valid options of a parameter slot,
// 302 - 304 manual test start / stop / status, 305 - 307 automatic test
// start / stop / status, 308 automatic-test configuration, 309 trip-band
// points, 311 clear scan error, 314 clear test error.
//
// They serve from the scenario's "options" object, every key optional:
//   "breakerScan": {
//     "breaker": {...}           the breaker at the trip unit, fields by their
//                                record names (default: the first stored test
//                                file's breaker); 300 adopts the pick-list
//                                settings its request names (not unknown, not
//                                fixed by fixedMask) and answers with them
//     "hardwareConnected": true  false: 300 reports no trip unit
//     "fixedMask": "0x00000000"  the 32-bit mask after the breaker in 300
//     "validOptions": {"0": [0, 1], "6": [800, 1600], "8": [[0.4, 1.0], [2]], ...}
//                                per slot 0 - 19 its values; a list-header
//                                slot (8, 15, 17) holds one value list per
//                                range, which the sub-list slot after it
//                                (9, 16, 18) serves by sub-list index
//                                (default: a small built-in set). A slot may
//                                instead hold {"after": FIELD, VALUE: list,
//                                "*": list}: the list for the present value
//                                of that breaker field
//   }
//   "testRun": {
//     "statusPollsBeforeDone": 2 status replies that say "not done" after a
//                                start, before the test is done
//     "startStatus": 0           register 0 of the start replies (302, 305);
//                                a test starts only on 0
//     "manualResult": {"tdActual": 0.25, "errorCode": 0, "status": 5}
//     "automaticResult": {...}   the result of the band under test (default:
//                                the middle of its configured band, passed)
//     "automaticConfig": {"validTripTestMask": "0xE000",
//                         "configs": [{"Irms": 4800, "tdMin": 6.4, "tdMax": 9.6}, x4]}
//     "tripBandCurve": {"k": 100, "floor": 0.05, "minFactor": 0.5}
//   }
//   "replyErrorCodes": {"300": 5, "307": 12}
//                                the kit error code in register 0 of the
//                                replies that carry one (300, 304, 307, 308)
//
// Faults: WrongDataVersion and KitError hit the version and error registers
// of 300, 304, 307 and 308; NoTripUnit makes 300 report no trip unit;
// RefuseStart refuses a start of 302 or 305 (for one band code with band=);
// a ShortPointCount fault makes 309 deliver fewer points than asked for.
namespace SimKitTestCommands {

void install(SimKitDevice &device);

// The trip band at test current ie as the kit computes it: the maximum trip
// time k / ie^2 + floor (an inverse-square curve), the minimum minFactor
// times that. A ground fault (faultStyle 0x1000) uses a tenth of k.
// Returns {tdMin, tdMax}.
std::pair<float, float> tripBandTimes(const QJsonObject &options, float ie, int faultStyle);

} // namespace SimKitTestCommands
