// The strings-database cache "str.db", read from the program's folder when
// the strings manager starts: any bytes a damaged or foreign file may hold.
#include "link/testkitStringMgr.h"
#include "platform/ProgramPaths.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!folder().isValid())
        std::abort();
    ProgramPaths::setProgramFolder(folder().path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QFile file(ProgramPaths::filePath(QStringLiteral("str.db")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
    file.close();

    testkitStringMgr::resetForTests();
    const testkitStringMgr *strings = testkitStringMgr::instance();
    for (int set = 0; set <= testkitStringMgr::kSetCount + 1; ++set) {
        const int count = strings->getNumSubElements(set);
        // A database is either complete or not read at all.
        if (strings->isFull() != (count >= 0) && set >= 1 && set <= testkitStringMgr::kSetCount)
            std::abort();
        for (int item = -1; item <= std::min(count, 300); ++item)
            (void)strings->getDbString(set, item);
    }
    return 0;
}
