#pragma once

#include "records/TkStoredTestFileData.h"
#include "simkit/SimKitScenario.h"

namespace KitStoredFile {

// A stored file of a simulated-kit scenario as the program reads it from the
// kit's registers.
TkStoredTestFileData asRead(const SimKitScenario::TestFile &stored);

} // namespace KitStoredFile
