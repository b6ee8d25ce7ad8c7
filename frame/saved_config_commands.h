#pragma once
// The "Saved Config" menu of the main window and its commands: Load, Save
// and Delete of the ten slots (33200 + n, 33300 + n, 33400 + n), "Export..."
// (120) and "Import..." (121).
#include <windows.h>

// Runs the command when it is one of these; false for any other id.
bool HandleSavedConfigCommand(WPARAM wParam, HWND window);

// Migrates the legacy stores into the slots first ("config.dat" only with
// rebuild), then builds the "Saved Config" menu (item 1 of the first menu)
// anew with the slots' names when rebuild is set, and enables or greys it,
// and within it "Load" and "Import..." by loadEnable. A rebuild after a
// command of the menu keeps the states last given.
void BuildSavedConfigMenu(HWND window, bool rebuild, bool enable, bool loadEnable);
