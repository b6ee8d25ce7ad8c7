#pragma once
// The configuration panel: the window of class "QvTandrelConfigWClass" in
// which the current instrument's configuration is edited page by page.
#include <windows.h>

LRESULT CALLBACK ConfigWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Builds the current page for the current instrument inside the panel, or
// refreshes the values of the page already built.
void ShowConfigPage(HWND panel);
// Marks every page for re-creation, then shows the current page.
void InvalidateConfigPages(HWND panel);
// Sets the panel header 13009 to "CONTROL:", a blank and the slot's
// instrument button label.
void SetConfigPanelHeader(int slot);
// Appends the windows of the grid cells that exist, row by row, to windows
// and advances count, never beyond max.
void CollectGridControls(HWND* windows, int* count, int max);
// Gives the grid cell windows the enabled state of their parent.
void SyncConfigGridEnabled();
