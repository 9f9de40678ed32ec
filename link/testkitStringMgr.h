#pragma once

#include "link/FailureCode.h"
#include "link/KitService.h"
#include "records/StringsDatabase.h"

#include <QString>

// The kit's strings database on the PC: fills the shared StringsDatabase
// item by item from the kit (command 266) and answers its look-ups, so the
// windows need only this service. The texts are kept for the run and cached
// in "str.db" in the program's folder, which is read when the database is
// first used.
class testkitStringMgr : public KitService
{
    Q_OBJECT

public:
    static constexpr int kSetCount = StringsDatabase::kSetCount;
    static constexpr int kErrorTextSet = StringsDatabase::kErrorTextSet;
    static constexpr int kCacheVersion = StringsDatabase::kCacheVersion;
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
    bool isFull() const;

    // Tests only: forgets every set and reads "str.db" again from the
    // (possibly redirected) program folder, as a newly created instance does.
    static void resetForTests();

signals:
    void populated();
    // handleFailedToComplete (of the base) carries a link failure, or
    // kItemOutsideSet with the item's position.
    void newItemObtained(int stringSetType, const QString &theItem);

private:
    testkitStringMgr();

    void resetSets();
    void sendCountRequest(bool doGetSemaphore);
    void sendItemRequest();
    void sendRequest(int item, bool doGetSemaphore);
    void replyReceived() override;
    void countReceived();
    void itemReceived();
    // Moves on to the next set; true when that completed the database.
    bool moveToNextSet();

    StringsDatabase &m_db;
    int m_currentSet = 1;
    // Position of the item being requested within the current set; for set 8
    // the request carries the id at this position. Advancing by position keeps
    // a list with repeated ids finite.
    int m_position = 0;
};
