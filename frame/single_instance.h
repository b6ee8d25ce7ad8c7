#pragma once
// One copy of the program per data folder. Two copies on one data folder
// would share the settings file and the results file: the second would offer
// the first one's live run for reloading as "not saved", and whichever
// closed first would delete the other's results. Copies with data folders of
// their own (another user, or programs started side by side each with its
// own LOCALAPPDATA) do not meet.
#include <windows.h>

#include <string>

// The name of the object that marks the copy of a data folder: the session's
// namespace and a hash of the folder's path, its case ignored (Windows
// paths are not case-sensitive).
std::string InstanceObjectName(const char* dataFolder);

// Claims the data folder for this copy; false when another copy holds it,
// with *running set to that copy's main window (null when it has none yet,
// or when its marker may not be opened by this copy).
// The claim lasts as long as the process.
bool ClaimDataFolder(const char* dataFolder, HWND* running);
// Records this copy's main window, so that a later copy can bring it forward.
void AnnounceMainWindow(HWND window);

// The second copy's way out: says that the program is already running, then
// brings the first copy's window forward (restored when minimised).
void ShowAlreadyRunning(HWND running);
