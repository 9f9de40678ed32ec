// The PC test file reader: any bytes a user may open as a test file.
// Reading must end in a record or in SerializationError, never in anything
// else; what was read must then write and read back unchanged.
#include "records/PcStoredTestFileData.h"
#include "records/SerializationError.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    PcStoredTestFileData record;
    try {
        record.readFileContents(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const SerializationError &) {
        return 0;
    }
    const QByteArray written = record.fileContents();
    PcStoredTestFileData again;
    again.readFileContents(written); // any error escapes and is reported as a crash
    if (again.fileContents() != written)
        std::abort();
    return 0;
}
