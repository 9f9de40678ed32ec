#include "link/testkitStringMgr.h"

#include "link/CommandBlockWriter.h"
#include "link/KitCommandTable.h"
#include "platform/AnsiCodec.h"
#include "platform/ProgramPaths.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace {

constexpr int kCountRequest = -1;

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
        m_stream.setByteOrder(QDataStream::LittleEndian);
    }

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
        return int16() == 1 && int32() == count && int32() == 0;
    }

private:
    QFile &m_file;
    QDataStream m_stream;
};

} // namespace

testkitStringMgr *testkitStringMgr::instance()
{
    static testkitStringMgr *mgr = new testkitStringMgr;
    return mgr;
}

testkitStringMgr::testkitStringMgr()
{
    resetSets();
    readCache();
}

void testkitStringMgr::resetForTests()
{
    testkitStringMgr *mgr = instance();
    mgr->m_sets = {};
    mgr->resetSets();
    mgr->readCache();
}

void testkitStringMgr::resetSets()
{
    // The texts stay until a new fill overwrites them; count -1 hides them.
    for (StringSet &s : m_sets)
        s.count = -1;
    m_currentSet = 1;
    m_position = 0;
    m_isFull = false;
}

const testkitStringMgr::StringSet *testkitStringMgr::set(int stringSetId) const
{
    if (stringSetId < 1 || stringSetId > kSetCount)
        return nullptr;
    return &m_sets[stringSetId - 1];
}

QString testkitStringMgr::getDbString(int stringSetId, int subElementId) const
{
    const StringSet *s = set(stringSetId);
    if (!s)
        return MessageTable::text(MsgId::kUnknown);
    const int known = std::min<qsizetype>(s->count, std::min(s->strings.size(), s->ids.size()));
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

int testkitStringMgr::getNumSubElements(int stringSetId) const
{
    const StringSet *s = set(stringSetId);
    return s ? s->count : 0;
}

void testkitStringMgr::readCache()
{
    QFile file(cacheFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    CacheReader in(file);
    if (in.int16() != kCacheVersion)
        return;

    std::array<StringSet, kSetCount> sets;
    for (StringSet &s : sets) {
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
    if (!in.ok() || in.remaining() != 0)
        return;
    m_sets = std::move(sets);
    m_isFull = true;
}

void testkitStringMgr::writeCache() const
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
        const int count = std::max(s.count, 0);
        out << qint16(count) << qint16(1) << qint32(count) << qint32(0);
        for (int i = 0; i < count; ++i) {
            const QByteArray bytes = AnsiCodec::fromUnicode(s.strings.value(i));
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

void testkitStringMgr::startFill()
{
    if (m_isFull) {
        emit populated();
        return;
    }
    // Whatever an earlier fill left half done is read again from set 1: a set
    // whose count is known has no request that its next reply could answer.
    resetSets();
    sendCountRequest(true);
}

void testkitStringMgr::startFillAlwaysRefill()
{
    resetSets();
    startFill();
}

void testkitStringMgr::sendRequest(int item, bool doGetSemaphore)
{
    const int stringSet = m_currentSet;
    sendCommand(KitCommand::kStringsDatabase, [stringSet, item](CommandBlockWriter &block) {
        block.put(stringSet);
        block.put(item);
    }, doGetSemaphore);
}

void testkitStringMgr::sendCountRequest(bool doGetSemaphore)
{
    sendRequest(kCountRequest, doGetSemaphore);
}

void testkitStringMgr::sendItemRequest()
{
    const StringSet &s = m_sets[m_currentSet - 1];
    sendRequest(m_currentSet == kErrorTextSet ? s.ids[m_position] : m_position, false);
}

void testkitStringMgr::replyReceived()
{
    if (m_currentSet < 1 || m_currentSet > kSetCount)
        return;
    if (m_sets[m_currentSet - 1].count == -1)
        countReceived();
    else
        itemReceived();
}

void testkitStringMgr::countReceived()
{
    StringSet &s = m_sets[m_currentSet - 1];
    int count = std::max<int>(fixedReply().registerValue(0), 0);
    QVector<qint32> ids(count, 0);
    if (m_currentSet == kErrorTextSet && count > 0) {
        // Only the ids the link actually read are believed.
        const QVector<int> listed = listReply();
        ids = QVector<qint32>(listed.begin(), listed.end());
        count = int(ids.size());
    }
    s.count = count;
    s.ids = ids;
    s.strings = QStringList(count, QString());
    m_position = 0;

    if (count > 0)
        sendItemRequest();
    else if (moveToNextSet())
        emit populated();
}

void testkitStringMgr::itemReceived()
{
    StringSet &s = m_sets[m_currentSet - 1];
    const int p = m_position;
    if (p < 0 || p >= s.count) {
        emit handleFailedToComplete(kItemOutsideSet, p);
        return;
    }

    const QString text = textReply();
    s.strings[p] = text;

    // The next request goes out before the event, so a listener that starts
    // a new fill replaces it rather than being overtaken by it.
    const int setId = m_currentSet;
    bool finished = false;
    if (p + 1 < s.count) {
        ++m_position;
        sendItemRequest();
    } else {
        finished = moveToNextSet();
    }
    emit newItemObtained(setId, text);
    if (finished)
        emit populated();
}

bool testkitStringMgr::moveToNextSet()
{
    ++m_currentSet;
    m_position = 0;
    if (m_currentSet <= kSetCount) {
        sendCountRequest(false);
        return false;
    }
    m_isFull = true;
    writeCache();
    return true;
}
