#pragma once
// The saved-configuration dialogs: "Import Config" (template 143) asks which
// named slot an import overwrites when no slot is free, "Export Config"
// (template 144) exports a named slot to a file the operator picks.
#include <windows.h>
#include <commdlg.h>

// Ends with the chosen slot (0 to 9), or -1.
INT_PTR CALLBACK ImportConfigDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ExportConfigDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);


// A file dialog for configuration files (filters "Config Files *.cfg" and
// "All Files *.*", default extension "cfg") into the caller's path buffer.
OPENFILENAMEA ConfigFileDialog(HWND owner, char* path, DWORD size);
