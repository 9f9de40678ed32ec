#pragma once

#include "link/FailureCode.h"
#include "link/KitService.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

// The kit's strings database on the PC: nine sets of texts that turn the
// kit's codes into words, filled item by item from the kit (command 266),
// kept for the run and cached in "str.db" in the program's folder, which is
// read when the shared instance is created.
//
// Set ids: 1 breaker families, 2 breaker types, 3 standards, 4 interrupt
// ratings, 5 trip-unit types, 6 trip-unit families, 7 communication types,
// 8 the kit's error texts (looked up by error id), 9 Idmtl types.
class testkitStringMgr : public KitService
{
    Q_OBJECT

public:
    static constexpr int kSetCount = 9;
    static constexpr int kErrorTextSet = 8;
    static constexpr int kCacheVersion = 2;
    static constexpr int kItemOutsideSet = FailureCode::kInvalidStringIndex;

    static testkitStringMgr *instance();

    // Raises populated before returning when the database is full; otherwise
    // reads all nine sets from the kit, starting again at set 1.
    void startFill();
    // Forgets what was read and reads all nine sets from the kit.
    void startFillAlwaysRefill();

    // Set 8 is looked up by the kit's error id ("Unknown Error" when absent),
    // the others by index ("Unknown" when outside the set or the set id is
    // outside 1 to 9).
    QString getDbString(int stringSetId, int subElementId) const;
    // -1 while the set has not been read; 0 for a set id outside 1 to 9.
    int getNumSubElements(int stringSetId) const;
    bool isFull() const { return m_isFull; }

    // Tests only: forgets every set and reads "str.db" again from the
    // (possibly redirected) program folder, as a newly created instance does.
    static void resetForTests();

signals:
    void populated();
    // handleFailedToComplete (of the base) carries a link failure, or
    // kItemOutsideSet with the item's position.
    void newItemObtained(int stringSetType, const QString &theItem);

private:
    struct StringSet
    {
        int count = -1;
        QStringList strings;
        QVector<qint32> ids;
    };

    testkitStringMgr();

    void resetSets();
    void readCache();
    void writeCache() const;
    void sendCountRequest(bool doGetSemaphore);
    void sendItemRequest();
    void sendRequest(int item, bool doGetSemaphore);
    void replyReceived() override;
    void countReceived();
    void itemReceived();
    // Moves on to the next set; true when that completed the database.
    bool moveToNextSet();
    const StringSet *set(int stringSetId) const;

    std::array<StringSet, kSetCount> m_sets;
    bool m_isFull = false;
    int m_currentSet = 1;
    // Position of the item being requested within the current set; for set 8
    // the request carries the id at this position. Advancing by position keeps
    // a list with repeated ids finite.
    int m_position = 0;
};
