// The PC test file reader: any bytes a user may open as a test file, read
// with either decimal separator. Reading must end in a record or in
// SerializationError, never in anything else; what was read must then write
// and read back unchanged.
#include "records/GenPurposeFormatRoutines.h"
#include "records/PcStoredTestFileData.h"
#include "records/SerializationError.h"

#include <cstdint>
#include <cstdlib>

namespace {

void readAndWriteBack(const QByteArray &contents)
{
    PcStoredTestFileData record;
    try {
        record.readFileContents(contents);
    } catch (const SerializationError &) {
        return;
    }
    const QByteArray written = record.fileContents();
    PcStoredTestFileData again;
    again.readFileContents(written); // any error escapes and is reported as a crash
    if (again.fileContents() != written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray contents(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const char *separator : {".", ","}) {
        GenPurposeFormatRoutines::setDecimalSeparatorForTests(QString::fromLatin1(separator));
        readAndWriteBack(contents);
    }
    return 0;
}
