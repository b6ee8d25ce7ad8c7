#pragma once
// The main window's "Save to Bitmap", "Copy to Clipboard" and "Export to
// Word": a picture of the view that is visible.
#include <windows.h>

// Runs the command id (32778, 32779 or 119) over the main window.
void ExportVisibleView(HWND window, int id);
