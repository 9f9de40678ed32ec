#include "simkit/SimKitRecordCommands.h"

#include "simkit/SimKitCommandIds.h"
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitRegisterLayout.h"

#include <utility>

namespace SimKitRecordCommands {

namespace {

// Error, version and the test file leave the last two registers unused.
constexpr int kTestFileReplyRegisters = 100;
constexpr int kMaxNameCharacters = 2 * SimKitRegisterLayout::kTestFileNameRegisters;

// 294: the number of stored files, then their indexes in directory order.
SimKitReply directory(SimKitRequest &request)
{
    SimKitReply reply;
    reply.registers << quint16(request.scenario.testFiles.size());
    for (const auto &file : request.scenario.testFiles)
        reply.registers << quint16(file.index);
    return reply;
}

// 293 (block: index): the name's length in characters, then the packed name;
// an empty slot answers the empty name.
SimKitReply fileName(SimKitRequest &request)
{
    const auto *file = request.scenario.testFile(request.arg(3));
    return {0, SimKitRegisterLayout::countedText(file ? file->name.left(kMaxNameCharacters) : QString()), -1};
}

// 295 (block: index): kit error, data version, the 96-register test file.
SimKitReply fileData(SimKitRequest &request)
{
    SimKitReply reply;
    reply.dataVersionRegister = 1;
    reply.errorRegister = 0;
    const auto *file = request.scenario.testFile(request.arg(3));
    reply.registers << quint16(file ? 0 : kErrorTestFileNotFound) << quint16(kTestFileDataVersion);
    if (file)
        reply.registers << SimKitRegisterLayout::testFile(*file);
    reply.registers.resize(kTestFileReplyRegisters, 0);
    return reply;
}

// 292 (block: 0 and an index, or 1 for all): the kit's result code.
SimKitReply deleteFiles(SimKitRequest &request)
{
    quint16 code = 0;
    if (request.arg(3) == 1)
        request.scenario.testFiles.clear();
    else if (!request.scenario.removeTestFile(request.arg(4)))
        code = kErrorTestFileNotFound;
    return {0, {code}, -1};
}

// 266 (block: set, item). Item -1 asks for the count (set 8 adds its error
// ids); otherwise the item is an index, in set 8 an error id. An item the set
// does not hold answers the empty text.
SimKitReply stringItem(SimKitRequest &request)
{
    const int set = request.arg(3);
    const int item = request.arg(4);
    // A set the kit does not have reads as empty; only the scenario's own
    // set-up may ask for one that must exist.
    const auto &items = std::as_const(request.scenario).stringSet(set);
    const bool byId = set == SimKitScenario::kErrorTextSet;

    SimKitReply reply;
    if (item == -1) {
        reply.registers << quint16(items.size());
        if (byId) {
            for (const auto &entry : items)
                reply.registers << quint16(entry.id);
        }
        return reply;
    }
    QString text;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (byId ? items[i].id == item : i == item)
            text = items[i].text;
    }
    reply.registers = SimKitRegisterLayout::countedText(text);
    return reply;
}

} // namespace

void install(SimKitDevice &device)
{
    using namespace SimKitCommandIds;
    device.registerCommand(kStringItem, stringItem);
    device.registerCommand(kDeleteTestFiles, deleteFiles);
    device.registerCommand(kTestFileName, fileName);
    device.registerCommand(kTestFileDirectory, directory);
    device.registerCommand(kTestFileData, fileData);
}

} // namespace SimKitRecordCommands
