#pragma once
// The frame's part of the control tables: the main window's own record, the
// fonts made at start, focus cycling and the creation of every table.
#include <windows.h>

#include "base/controls.h"

extern ControlRecord MainWindowRecord;

void CreateUiFonts();

// Tab and Shift+Tab over the main window's controls.
void CycleFocus(bool forward);

// SetTipText and FillAroundRect, which the views use too: base/winutil.h.

// Builds every control table under the main window while it is being created.
void CreateMainControls(HWND mainWindow);

// Windows to which CycleFocus moves, in its order (at most max).
int CollectFocusOrder(HWND* windows, int max);
