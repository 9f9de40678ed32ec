#include "app/menuCmdProcessing.h"

namespace menuCmdProcessing {

void openTestFileFromTestkit() {}
void openTestFileFromPc() {}
void refreshTestkitStrings() {}
void showAboutBox() {}
bool purgeTestFileFromTestkit(int) { return false; }
int findFreeViewSlot() { return -1; }
int countStoredTestFiles() { return 0; }

} // namespace menuCmdProcessing
