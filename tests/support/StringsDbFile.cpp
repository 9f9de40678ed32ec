/*
 * Writes nine string sets one after the other, each as a count, its texts with their lengths, and
 * an id array of the same size. The install functions build the sets, write them to the program's
 * folder and then reset testkitStringMgr, in that order, so that it reads the finished file.
 */
#include "StringsDbFile.h"

#include "link/testkitStringMgr.h"
#include "platform/AnsiCodec.h"
#include "platform/ProgramPaths.h"
#include "simkit/SimKitScenario.h"

#include <QDataStream>
#include <QFile>

namespace {

// A one-dimensional array descriptor: dimensions, element count, lower bound.
void writeDescriptor(QDataStream &out, qint32 count)
{
    // The integer types fix the layout at 2 + 4 + 4 = 10 bytes.
    out << qint16(1) << count << qint32(0);
}

} // namespace

bool StringsDbFile::write(const QString &filePath, const std::array<QStringList, 9> &texts,
                          const QList<qint32> &errorIds)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out << qint16(2);
    for (int set = 1; set <= 9; ++set) {
        const QStringList &strings = texts[set - 1];
        const qint32 count = qint32(strings.size());
        // The count is written here in 16 bits and again in the descriptor in 32, so a set can
        // hold at most 32767 texts.
        out << qint16(count);
        writeDescriptor(out, count);
        for (const QString &text : strings) {
            const QByteArray bytes = AnsiCodec::fromUnicode(text);
            // The length is that of the encoded bytes, not of the characters. The raw write avoids
            // the length prefix that QDataStream would add to a QByteArray.
            out << qint16(bytes.size());
            out.writeRawData(bytes.constData(), int(bytes.size()));
        }
        writeDescriptor(out, count);
        // With the ids 5 and 9, a third text in set 8 would get 0.
        for (qint32 i = 0; i < count; ++i)
            out << (set == 8 ? errorIds.value(i, 0) : qint32(0));
    }
    // Flushing brings out write errors that the file's buffer has held back.
    return out.status() == QDataStream::Ok && file.flush();
}

bool StringsDbFile::installTwoPerSet()
{
    std::array<QStringList, 9> sets;
    for (int s = 0; s < 9; ++s)
        sets[s] = QStringList{QStringLiteral("S%1 zero").arg(s + 1), QStringLiteral("S%1 one").arg(s + 1)};
    if (!write(ProgramPaths::filePath(QStringLiteral("str.db")), sets, {5, 9}))
        return false;
    testkitStringMgr::resetForTests();
    return testkitStringMgr::instance()->isFull();
}

bool StringsDbFile::installFrom(const SimKitScenario &scenario)
{
    std::array<QStringList, 9> sets;
    QList<qint32> errorIds;
    for (int set = 1; set <= SimKitScenario::kStringSetCount; ++set) {
        for (const SimKitScenario::StringItem &item : scenario.stringSet(set)) {
            sets[set - 1] << item.text;
            // Ids are collected in the order of their texts, which is how write pairs them.
            if (set == SimKitScenario::kErrorTextSet)
                errorIds << item.id;
        }
    }
    if (!write(ProgramPaths::filePath(QStringLiteral("str.db")), sets, errorIds))
        return false;
    testkitStringMgr::resetForTests();
    return testkitStringMgr::instance()->isFull();
}
