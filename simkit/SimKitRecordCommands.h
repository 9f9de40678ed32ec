#pragma once

class SimKitDevice;

// The kit's commands on its stored test files and strings database:
// 292 delete one / all, 293 name of a stored file, 294 directory, 295 read a
// stored file, 266 strings database (count request with item -1, item request).
namespace SimKitRecordCommands {

// The kit's error id for a test-file index that holds no file (292, 295).
constexpr int kErrorTestFileNotFound = 21;
constexpr int kTestFileDataVersion = 3;

void install(SimKitDevice &device);

} // namespace SimKitRecordCommands
