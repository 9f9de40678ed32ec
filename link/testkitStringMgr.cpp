#include "link/testkitStringMgr.h"

#include "link/CommandBlockWriter.h"
#include "link/KitCommandTable.h"

#include <algorithm>

namespace {

constexpr int kCountRequest = -1;

} // namespace

testkitStringMgr *testkitStringMgr::instance()
{
    static testkitStringMgr *mgr = new testkitStringMgr;
    return mgr;
}

// The shared database reads "str.db" on its first use, by this service or by
// a record; sets a record had read stay known here.
testkitStringMgr::testkitStringMgr() : m_db(*StringsDatabase::instance())
{
}

void testkitStringMgr::resetForTests()
{
    testkitStringMgr *mgr = instance();
    StringsDatabase::resetForTests();
    mgr->m_currentSet = 1;
    mgr->m_position = 0;
}

void testkitStringMgr::resetSets()
{
    // The texts stay until a new fill overwrites them; count -1 hides them.
    m_db.forgetCounts();
    m_currentSet = 1;
    m_position = 0;
}

QString testkitStringMgr::getDbString(int stringSetId, int subElementId) const
{
    return m_db.getDbString(stringSetId, subElementId);
}

int testkitStringMgr::getNumSubElements(int stringSetId) const
{
    return m_db.getNumSubElements(stringSetId);
}

bool testkitStringMgr::isFull() const
{
    return m_db.isFull();
}

void testkitStringMgr::startFill()
{
    if (m_db.isFull()) {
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
    sendRequest(m_currentSet == kErrorTextSet ? m_db.idAt(m_currentSet, m_position) : m_position, false);
}

void testkitStringMgr::replyReceived()
{
    if (m_currentSet < 1 || m_currentSet > kSetCount)
        return;
    if (m_db.getNumSubElements(m_currentSet) == -1)
        countReceived();
    else
        itemReceived();
}

void testkitStringMgr::countReceived()
{
    int count = std::max<int>(fixedReply().registerValue(0), 0);
    QVector<qint32> ids(count, 0);
    if (m_currentSet == kErrorTextSet && count > 0) {
        // Only the ids the link actually read are believed.
        const QVector<int> listed = listReply();
        ids = QVector<qint32>(listed.begin(), listed.end());
        count = int(ids.size());
    }
    m_db.beginSet(m_currentSet, ids);
    m_position = 0;

    if (count > 0)
        sendItemRequest();
    else if (moveToNextSet())
        emit populated();
}

void testkitStringMgr::itemReceived()
{
    const int count = m_db.getNumSubElements(m_currentSet);
    const int p = m_position;
    if (p < 0 || p >= count) {
        emit handleFailedToComplete(kItemOutsideSet, p);
        return;
    }

    const QString text = textReply();
    m_db.setText(m_currentSet, p, text);

    // The next request goes out before the event, so a listener that starts
    // a new fill replaces it rather than being overtaken by it.
    const int setId = m_currentSet;
    bool finished = false;
    if (p + 1 < count) {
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
    m_db.fillCompleted();
    return true;
}
