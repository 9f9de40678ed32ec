/*
 * Runs the kit's test-file commands one at a time, with m_operation telling replyReceived how to
 * read the next reply. Counting, deleting and fetching take one command each. A directory read is
 * a chain: the index list marks the present slots, then each name reply stores its text and
 * requests the next present slot until none is left. m_currentIndex carries the position between
 * those replies.
 */
#include "link/TestRecordMgr.h"

#include "link/CommandBlockWriter.h"
#include "link/KitCommandTable.h"
#include "link/TestFileDirEntry.h"
#include "records/TkStoredTestFileData.h"

#include <algorithm>

namespace {

constexpr int kTestFileDataVersion = 3;

} // namespace

TestRecordMgr *TestRecordMgr::instance()
{
    static TestRecordMgr *mgr = new TestRecordMgr;
    return mgr;
}

TestRecordMgr::TestRecordMgr() = default;

// The lambda refers to the caller's argument list, which lives only for the duration of the call,
// so the block has to be filled before send returns.
void TestRecordMgr::send(Operation op, int commandId, std::initializer_list<int> arguments, bool doGetSemaphore)
{
    m_operation = op;
    sendCommand(commandId, [&arguments](CommandBlockWriter &block) {
        for (int value : arguments)
            block.put(value);
    }, doGetSemaphore);
}

void TestRecordMgr::getNumTestRecs()
{
    send(Operation::Count, KitCommand::kTestFileDirectory, {}, true);
}

void TestRecordMgr::deleteSingleTestRec(int recIndex)
{
    m_deleteIndex = recIndex;
    // The first argument selects the mode, 0 for one file and 1 for all; deleteAllTestRecs fills
    // the unused index with 0.
    send(Operation::DeleteOne, KitCommand::kDeleteTestFiles, {0, recIndex}, true);
}

void TestRecordMgr::deleteAllTestRecs()
{
    send(Operation::DeleteAll, KitCommand::kDeleteTestFiles, {1, 0}, true);
}

void TestRecordMgr::getTestRecDir()
{
    m_currentIndex = -1;
    send(Operation::DirectoryIndexes, KitCommand::kTestFileDirectory, {}, true);
}

void TestRecordMgr::getTestRecData(int recIndex)
{
    m_fetchIndex = recIndex;
    send(Operation::Fetch, KitCommand::kFetchTestFile, {recIndex}, true);
}

void TestRecordMgr::replyReceived()
{
    const ModbusRegisterControl &fixed = fixedReply();
    switch (m_operation) {
    case Operation::Count:
        // Cleared before the signal goes out: a directly connected slot may start the next
        // command, and clearing afterwards would wipe the operation it had just set.
        m_operation = Operation::None;
        emit numTestRecsObtained(fixed.registerValue(0));
        break;
    case Operation::DeleteOne:
        m_operation = Operation::None;
        emit deleteTestRecCompleted(fixed.registerValue(0));
        break;
    case Operation::DeleteAll:
        m_operation = Operation::None;
        emit deleteAllTestRecsCompleted(fixed.registerValue(0));
        break;
    case Operation::DirectoryIndexes:
        indexListReceived();
        break;
    case Operation::DirectoryNames:
        nameReceived();
        break;
    case Operation::Fetch:
        m_operation = Operation::None;
        fetchReceived();
        break;
    case Operation::None:
        break;
    }
}

void TestRecordMgr::indexListReceived()
{
    TestFileDirectory &directory = testFileDirectory();
    // Only presence is rebuilt from the new list; the names stay until their own replies overwrite
    // them.
    for (TestFileDirEntry &entry : directory)
        entry.present = false;
    int first = -1;
    // Only indexes that name a slot of the directory count.
    for (int index : listReply()) {
        if (index < 0 || index >= kTestFileDirectorySize)
            continue;
        directory[index].present = true;
        // This is the first valid index in list order, not the lowest. For the list 7, 3, 9 all
        // three are marked present, but names are read for 7 and 9 only.
        if (first < 0)
            first = index;
    }

    // Without a valid index there is no name to ask for, so the directory read ends here.
    if (first < 0) {
        m_operation = Operation::None;
        emit testRecDirObtained();
        return;
    }
    m_currentIndex = first;
    // The name reads continue the sequence opened by getTestRecDir, which passed true for
    // doGetSemaphore; they pass false.
    send(Operation::DirectoryNames, KitCommand::kTestFileName, {m_currentIndex}, false);
}

void TestRecordMgr::nameReceived()
{
    TestFileDirectory &directory = testFileDirectory();
    // m_currentIndex is within 0 to 99 here, since it comes from the range check on the list or
    // from the search below.
    directory[m_currentIndex].name = textReply();

    // Names are read upwards from the first listed index; a present slot
    // below it keeps the name it had.
    const auto next = std::find_if(directory.begin() + m_currentIndex + 1, directory.end(),
                                   [](const TestFileDirEntry &entry) { return entry.present; });
    if (next == directory.end()) {
        m_operation = Operation::None;
        emit testRecDirObtained();
        return;
    }
    m_currentIndex = int(next - directory.begin());
    send(Operation::DirectoryNames, KitCommand::kTestFileName, {m_currentIndex}, false);
}

void TestRecordMgr::fetchReceived()
{
    if (!replyAccepted<TestRecordMgr>(kTestFileDataVersion))
        return;
    TkStoredTestFileData *record = TkStoredTestFileData::instance();
    // The one shared record is refilled, so data received through an earlier signal changes with
    // the next accepted fetch.
    record->fromTestkit(fixedReply(), 2);
    emit dataForTestRecObtained(m_fetchIndex, record);
}
