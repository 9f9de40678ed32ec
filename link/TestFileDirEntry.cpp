/*
 * Holds the one shared directory, built on first call with every slot absent.
 */
#include "link/TestFileDirEntry.h"

TestFileDirectory &testFileDirectory()
{
    static TestFileDirectory directory;
    return directory;
}
