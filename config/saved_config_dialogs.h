#pragma once
// The saved-configuration dialogs: "Import Config" (template 143) asks which
// named slot an import overwrites when no slot is free, "Export Config"
// (template 144) exports a named slot to a file the operator picks.
#include <windows.h>

// Ends with the chosen slot (0 to 9), or -1.
INT_PTR CALLBACK ImportConfigDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ExportConfigDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);


// The file dialogs' filter of configuration files.
inline constexpr char kConfigFileFilter[] = "Config Files *.cfg\0*.cfg\0All Files *.*\0*.*\0";
