#pragma once

class SimKitDevice;

// The kit's source, option, calibration and information commands:
// 201 / 202 current source on / off, 279 current pulse train, 204 / 205
// voltage source on / off, 216 present voltage level; 206, 312, 313 kit
// options; 209 / 210 restore the default current / voltage calibration,
// 211 / 213 a new current / voltage calibration table; 273 / 274 write /
// read the switch word, 277 sensors, 286 / 287 Zentrabus / Modbus counters.
//
// They serve from the scenario's "options" object, every key optional:
//   "sources": {
//     "current": {"status": 0, "measuringErrorPercent": 0}
//     "voltage": {"status": 0, "measuringErrorPercent": 0}
//                                the status word of the on replies (201,
//                                204) and how far the level the kit measures
//                                lies from the level asked for (2: 2 % high)
//     "pulseStatus": 0           the status word of 279
//   }
//   "calibration": {"currentReply": 0, "voltageReply": 0}
//                                the reply to a table (211, 213): 0 applied,
//                                1 source failure, 2 sensor failure; any
//                                other value is passed as it stands
//   "switches": "0x0000"         the switch word before the first write
//   "sensors": {"tempCelsius": 25, "tripVoltageMv": 24000,
//               "dcCurrentAmps": 0, "acVoltageVrms": 0}
//   "busStatistics": {"modbus": [8 counters], "zentrabus": [4 counters]}
//
// 216 answers the level measured when the voltage source was switched on,
// 0 while it is off. The switch word reads back what was written last.
// A KitError fault hits the status word of 201, 204 and 279.
namespace SimKitServiceCommands {

void install(SimKitDevice &device);

} // namespace SimKitServiceCommands
