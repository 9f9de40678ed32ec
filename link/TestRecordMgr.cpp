#include "link/TestRecordMgr.h"

#include "link/CommandBlockWriter.h"
#include "link/bus/ModbusRegisterControl.h"
#include "link/bus/StrConvert.h"
#include "link/TestFileDirEntry.h"
#include "link/zentraPrCmdForm.h"
#include "records/GenPurposeFormatRoutines.h"
#include "records/TkStoredTestFileData.h"

#include <algorithm>

namespace {

constexpr int kDeleteCommand = 292;
constexpr int kNameCommand = 293;
constexpr int kDirectoryCommand = 294;
constexpr int kFetchCommand = 295;
constexpr int kTestFileDataVersion = 3;

} // namespace

TestRecordMgr *TestRecordMgr::instance()
{
    static TestRecordMgr *mgr = new TestRecordMgr;
    return mgr;
}

TestRecordMgr::TestRecordMgr()
    : m_completion([this] { onCompletedOK(); },
                   [this](int errCode, int info) { emit handleFailedToComplete(errCode, info); })
{
}

void TestRecordMgr::send(Operation op, int commandId, std::initializer_list<int> arguments, bool doGetSemaphore)
{
    m_operation = op;
    zentraPrCmdForm *link = zentraPrCmdForm::instance();
    link->cmdCompleteHandler = &m_completion;
    CommandBlockWriter block(*link->protectedCmdAS(), commandId);
    for (int value : arguments)
        block.put(value);
    block.finish();
    link->sendCmd(doGetSemaphore);
}

void TestRecordMgr::getNumTestRecs()
{
    send(Operation::Count, kDirectoryCommand, {}, true);
}

void TestRecordMgr::deleteSingleTestRec(int recIndex)
{
    m_deleteIndex = recIndex;
    send(Operation::DeleteOne, kDeleteCommand, {0, recIndex}, true);
}

void TestRecordMgr::deleteAllTestRecs()
{
    send(Operation::DeleteAll, kDeleteCommand, {1, 0}, true);
}

void TestRecordMgr::getTestRecDir()
{
    m_currentIndex = -1;
    send(Operation::DirectoryIndexes, kDirectoryCommand, {}, true);
}

void TestRecordMgr::getTestRecData(int recIndex)
{
    m_fetchIndex = recIndex;
    send(Operation::Fetch, kFetchCommand, {recIndex}, true);
}

void TestRecordMgr::onCompletedOK()
{
    const ModbusRegisterControl *fixed = zentraPrCmdForm::instance()->cmdReturnDataBufferAS();
    const Operation op = m_operation;
    switch (op) {
    case Operation::Count:
        m_operation = Operation::None;
        emit numTestRecsObtained(fixed->registerValue(0));
        break;
    case Operation::DeleteOne:
        m_operation = Operation::None;
        emit deleteTestRecCompleted(fixed->registerValue(0));
        break;
    case Operation::DeleteAll:
        m_operation = Operation::None;
        emit deleteAllTestRecsCompleted(fixed->registerValue(0));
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
    zentraPrCmdForm *link = zentraPrCmdForm::instance();
    const ModbusRegisterControl *reply = link->cmdReturnVariableLenDataAS();
    const int n = link->cmdReturnDataBufferAS()->registerValue(0);
    // Only the indexes the link actually read count, and only those that
    // name a slot of the directory.
    const int listed = n > 0 ? std::min(n, reply->registerCount() - 1) : 0;

    TestFileDirectory &directory = testFileDirectory();
    for (TestFileDirEntry &entry : directory)
        entry.present = false;
    int first = -1;
    for (int i = 1; i <= listed; ++i) {
        const int index = reply->registerValue(i);
        if (index < 0 || index >= kTestFileDirectorySize)
            continue;
        directory[index].present = true;
        if (first < 0)
            first = index;
    }

    if (first < 0) {
        m_operation = Operation::None;
        emit testRecDirObtained();
        return;
    }
    m_currentIndex = first;
    send(Operation::DirectoryNames, kNameCommand, {m_currentIndex}, false);
}

void TestRecordMgr::nameReceived()
{
    zentraPrCmdForm *link = zentraPrCmdForm::instance();
    const ModbusRegisterControl *reply = link->cmdReturnVariableLenDataAS();
    const int length = link->cmdReturnDataBufferAS()->registerValue(0);
    const int textRegisters = length > 0 ? std::min((length + 1) / 2, reply->registerCount() - 1) : 0;
    TestFileDirectory &directory = testFileDirectory();
    directory[m_currentIndex].name = GenPurposeFormatRoutines::removeLineBreaks(
        StrConvert::registersToString(reply->registerValues(1, textRegisters)));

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
    send(Operation::DirectoryNames, kNameCommand, {m_currentIndex}, false);
}

void TestRecordMgr::fetchReceived()
{
    const ModbusRegisterControl *fixed = zentraPrCmdForm::instance()->cmdReturnDataBufferAS();
    const int errorCode = fixed->registerValue(0);
    const int version = fixed->registerValue(1);
    if (errorCode != 0) {
        emit errorAtTestkit(errorCode);
        return;
    }
    if (version != kTestFileDataVersion) {
        emit wrongDataVersionFromTestkit(version);
        return;
    }
    TkStoredTestFileData *record = TkStoredTestFileData::instance();
    record->fromTestkit(*fixed, 2);
    emit dataForTestRecObtained(m_fetchIndex, record);
}
