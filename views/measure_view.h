#pragma once
// The measure view: the child window of the main window from which the
// operator chooses what to log and runs logging. Its window procedure
// handles the commands of its controls that exist so far.
#include <windows.h>

LRESULT CALLBACK MeasureViewWndProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam);

// The measure view's WM_COMMAND handler; false for a command it does not
// handle.
bool HandleMeasureViewCommand(HWND view, WPARAM wParam, LPARAM lParam);
