/*
 * Holds numbered sets of texts with their ids in memory and mirrors them in a cache file. The
 * constructor loads the cache, and a file that fails a check is ignored as a whole. A refill runs
 * from forgetCounts through beginSet for a set and setText for its positions to fillCompleted,
 * which marks the sets full and writes the cache. readCache and writeCache must agree on the
 * layout: a version, then per set a count, a descriptor, the texts, a second descriptor and the
 * ids.
 */
#include "records/StringsDatabase.h"

#include "platform/AnsiCodec.h"
#include "platform/ProgramPaths.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

QString cacheFilePath()
{
    return ProgramPaths::filePath(QStringLiteral("str.db"));
}

// Reads "str.db" strictly: every count and length is checked against what
// is left of the file before anything is allocated for it, so a damaged
// cache is refused instead of read in part.
class CacheReader
{
public:
    explicit CacheReader(QFile &file) : m_file(file), m_stream(&file)
    {
        // QDataStream defaults to big-endian; this must match the order set in writeCache.
        m_stream.setByteOrder(QDataStream::LittleEndian);
    }

    // Works because QDataStream reads straight from the file, so the file's position follows each
    // value read.
    qint64 remaining() const { return m_file.size() - m_file.pos(); }
    bool ok() const { return m_stream.status() == QDataStream::Ok; }

    template<typename T>
    std::optional<T> number()
    {
        T v = 0;
        if (remaining() < qint64(sizeof(T)))
            return std::nullopt;
        m_stream >> v;
        return ok() ? std::optional(v) : std::nullopt;
    }
    std::optional<qint16> int16() { return number<qint16>(); }
    std::optional<qint32> int32() { return number<qint32>(); }

    std::optional<QString> text()
    {
        const std::optional<qint16> length = int16();
        if (!length)
            return std::nullopt;
        // The stored length is unsigned: 40000 bytes arrive as the qint16 -25536, and the cast
        // turns that back into 40000.
        const int n = quint16(*length);
        if (remaining() < n)
            return std::nullopt;
        QByteArray bytes(n, Qt::Uninitialized);
        if (m_stream.readRawData(bytes.data(), n) != n)
            return std::nullopt;
        return AnsiCodec::toUnicode(bytes);
    }

    // The array descriptor the cache puts before each array: one dimension,
    // count elements, lower bound 0.
    bool descriptor(int count)
    {
        // Evaluation from left to right reads the three fields in file order and stops at the
        // first mismatch. A failed read gives an empty optional, which equals no number.
        return int16() == 1 && int32() == count && int32() == 0;
    }

private:
    QFile &m_file;
    QDataStream m_stream;
};

} // namespace

StringsDatabase *StringsDatabase::instance()
{
    static StringsDatabase *db = new StringsDatabase;
    return db;
}

StringsDatabase::StringsDatabase()
{
    readCache();
}

void StringsDatabase::resetForTests()
{
    StringsDatabase *db = instance();
    // Refilled in place, so pointers obtained from instance() earlier stay valid.
    db->m_sets = {};
    db->m_isFull = false;
    db->readCache();
}

const StringsDatabase::StringSet *StringsDatabase::set(int stringSetId) const
{
    // Set ids start at 1 and array indexes at 0: id 1 is the first element, while 0 and kSetCount
    // + 1 give nullptr.
    if (stringSetId < 1 || stringSetId > kSetCount)
        return nullptr;
    return &m_sets[stringSetId - 1];
}

StringsDatabase::StringSet *StringsDatabase::set(int stringSetId)
{
    return const_cast<StringSet *>(std::as_const(*this).set(stringSetId));
}

QString StringsDatabase::getDbString(int stringSetId, int subElementId) const
{
    const StringSet *s = set(stringSetId);
    if (!s)
        return MessageTable::text(MsgId::kUnknown);
    // After forgetCounts the count is -1, so nothing is found even though the old texts are still
    // in the lists.
    const int known = std::min<qsizetype>(s->count, std::min(s->strings.size(), s->ids.size()));
    // This set is searched by id, the others by position. With ids 5 and 9, asking for 9 here
    // gives the second text, while in another set 1 gives the second text whatever its id. If an
    // id occurs twice, the first one wins.
    if (stringSetId == kErrorTextSet) {
        for (int i = 0; i < known; ++i) {
            if (s->ids[i] == subElementId)
                return s->strings[i];
        }
        return MessageTable::text(MsgId::kUnknownError);
    }
    if (subElementId >= 0 && subElementId < known)
        return s->strings[subElementId];
    return MessageTable::text(MsgId::kUnknown);
}

int StringsDatabase::getNumSubElements(int stringSetId) const
{
    const StringSet *s = set(stringSetId);
    // Can be -1, after forgetCounts and before beginSet for that set; 0 is also the answer for an
    // id outside the range.
    return s ? s->count : 0;
}

void StringsDatabase::readCache()
{
    QFile file(cacheFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    CacheReader in(file);
    // An empty optional differs from the version too, so a file shorter than two bytes is refused
    // here.
    if (in.int16() != kCacheVersion)
        return;

    // Filled apart from m_sets, so each early return below leaves the sets in memory and the full
    // mark as they were.
    std::array<StringSet, kSetCount> sets;
    for (StringSet &s : sets) {
        // A count of 100, for example, needs at least 600 bytes left. The negative test comes
        // before reserve() and the loops use the count.
        const std::optional<qint16> count = in.int16();
        // Each text needs at least its 2-byte length and each id 4 bytes.
        if (!count || *count < 0 || qint64(*count) * 6 > in.remaining() || !in.descriptor(*count))
            return;
        s.count = *count;
        s.strings.reserve(s.count);
        for (int i = 0; i < s.count; ++i) {
            std::optional<QString> text = in.text();
            if (!text)
                return;
            s.strings.append(*text);
        }
        if (!in.descriptor(s.count) || qint64(s.count) * 4 > in.remaining())
            return;
        s.ids.reserve(s.count);
        for (int i = 0; i < s.count; ++i)
            s.ids.append(in.int32().value_or(0));
    }
    // Bytes left over mean that the layout was not the expected one, so the file is refused even
    // though the sets themselves were read.
    if (!in.ok() || in.remaining() != 0)
        return;
    m_sets = std::move(sets);
    m_isFull = true;
}

void StringsDatabase::writeCache() const
{
    // A failed write must never leave half a cache behind: the old file stays
    // until the new one is complete.
    QSaveFile file(cacheFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out << qint16(kCacheVersion);
    for (const StringSet &s : m_sets) {
        // A set whose count was forgotten is written as an empty one, since -1 would make
        // readCache refuse the whole file.
        const int count = std::max(s.count, 0);
        out << qint16(count) << qint16(1) << qint32(count) << qint32(0);
        for (int i = 0; i < count; ++i) {
            const QByteArray bytes = AnsiCodec::fromUnicode(s.strings.value(i));
            // 65535 is the largest length the two-byte field can hold; a longer text would wrap
            // round and shift everything after it, so the whole write is given up.
            if (bytes.size() > 0xFFFF) {
                file.cancelWriting();
                return;
            }
            out << quint16(bytes.size());
            out.writeRawData(bytes.constData(), int(bytes.size()));
        }
        out << qint16(1) << qint32(count) << qint32(0);
        for (int i = 0; i < count; ++i)
            out << qint32(s.ids.value(i));
    }
    if (out.status() != QDataStream::Ok) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

void StringsDatabase::forgetCounts()
{
    // Only the counts are marked; the texts and ids stay until beginSet replaces them.
    for (StringSet &s : m_sets)
        s.count = -1;
    m_isFull = false;
}

void StringsDatabase::beginSet(int stringSetId, const QVector<qint32> &ids)
{
    StringSet *s = set(stringSetId);
    if (!s)
        return;
    // Count, ids and texts are set to the same size together, so setText can fill the positions in
    // any order. Calling beginSet again for a set empties its texts.
    s->count = int(ids.size());
    s->ids = ids;
    s->strings = QStringList(ids.size(), QString());
}

void StringsDatabase::setText(int stringSetId, int position, const QString &text)
{
    StringSet *s = set(stringSetId);
    // A position outside the size given to beginSet is ignored; the list never grows here.
    if (s && position >= 0 && position < s->strings.size())
        s->strings[position] = text;
}

qint32 StringsDatabase::idAt(int stringSetId, int position) const
{
    const StringSet *s = set(stringSetId);
    // 0 stands for a missing set or position and cannot be told apart from a stored id of 0.
    return s ? s->ids.value(position) : 0;
}

void StringsDatabase::fillCompleted()
{
    // Does not depend on the write: if the cache cannot be saved, the texts remain usable in this
    // run and the earlier file, if there is one, stays.
    m_isFull = true;
    writeCache();
}
