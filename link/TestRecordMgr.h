#pragma once

#include "link/KitService.h"
#include "records/TkStoredTestFileData.h"

#include <initializer_list>

// Works on the test files stored in the kit: counts them, reads the kit's
// directory with the files' names into testFileDirectory(), fetches one file
// into TkStoredTestFileData::instance(), deletes one or all. Every call ends
// in exactly one of the signals below.
class TestRecordMgr : public KitService
{
    Q_OBJECT

public:
    static TestRecordMgr *instance();

    void getNumTestRecs();
    void deleteSingleTestRec(int recIndex);
    void deleteAllTestRecs();
    // Reads the list of stored indexes, then the name of each, in ascending
    // order from the first index the kit lists.
    void getTestRecDir();
    void getTestRecData(int recIndex);

signals:
    void numTestRecsObtained(int numTestRecs);
    void deleteTestRecCompleted(int resultCode);
    void deleteAllTestRecsCompleted(int resultCode);
    // The directory is testFileDirectory(), complete.
    void testRecDirObtained();
    void dataForTestRecObtained(int testRecIndex, TkStoredTestFileData *tfData);
    void errorAtTestkit(int errorCode);
    void wrongDataVersionFromTestkit(int rcvdVersionNumber);

private:
    enum class Operation { None, Count, DeleteOne, DeleteAll, DirectoryIndexes, DirectoryNames, Fetch };

    TestRecordMgr();

    void send(Operation op, int commandId, std::initializer_list<int> arguments, bool doGetSemaphore);
    void replyReceived() override;
    void indexListReceived();
    void nameReceived();
    void fetchReceived();

    Operation m_operation = Operation::None;
    int m_currentIndex = -1;
    int m_deleteIndex = 0;
    int m_fetchIndex = 0;
};
