#pragma once

// The commands that the main window's and the document windows' menus share.
namespace menuCmdProcessing {

// The start-up road: directory, selection, strings check, fetch, report.
void openTestFileFromTestkit();
// Reads a PC test file chosen in the main window's file dialog into a
// document window and shows it.
void openTestFileFromPc();
void refreshTestkitStrings();
void showAboutBox();
// True when the kit deleted the file.
bool purgeTestFileFromTestkit(int recIndex);
// 1-based number of the first free document-window slot, or -1.
int findFreeViewSlot();
int countStoredTestFiles();

} // namespace menuCmdProcessing
