#pragma once

#include <QString>

#include <array>

// One slot of the kit's directory of stored test files.
class TestFileDirEntry
{
public:
    // As the kit names the file, line breaks removed; a slot whose file is
    // gone keeps the name it last had.
    QString name;
    bool present = false;
};

constexpr int kTestFileDirectorySize = 100;
using TestFileDirectory = std::array<TestFileDirEntry, kTestFileDirectorySize>;

// The program's one directory, indexed by the kit's test-file index 0 to 99.
// Only the directory read of TestRecordMgr writes it.
TestFileDirectory &testFileDirectory();
