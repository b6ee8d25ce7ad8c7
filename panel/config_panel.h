#pragma once
// The configuration panel: the window of class "QvTandrelConfigWClass" in
// which the current instrument's configuration is edited page by page.
#include <windows.h>

#include "panel/config_grid.h"

LRESULT CALLBACK ConfigWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Builds the page of ConfigPageIndex for the current instrument's group
// inside the panel (null: reload values and lay out without creating
// windows). From another thread it asks the panel's thread by a posted
// message.
void ShowConfigPage(HWND panel);
// Marks every page for re-creation, then shows the current page.
void InvalidateConfigPages(HWND panel);
// The page of the instrument's current Mode, after writing a Mode that
// differs from the last one written for the group: connected slots only, and
// only while no run, capture or download has the link (RunState 0, or 3 for
// a paused run, which holds none) and no other job holds the slot. A write
// that does not go through is told (with why) once for the group until one
// goes through, and tried again at the next show. A Mode chosen in the Mode
// box while the link is held elsewhere is refused: the operator is told and
// the page shows the Mode the instrument kept.
void ShowModePage(HWND panel);
// Writes the current instrument's Mode at once, as a view switch does; the
// group's last written Mode stays as it is. A write that does not go through
// is told over owner as the Mode page tells it. False when nothing was
// written, also while another job holds the slot.
bool WriteCurrentMode(HWND owner);
// The Mode last written for each series group (-1 until a first write).
extern int32_t LastModeSeen[kSeriesGroupCount];
// Every group's Mode as never written and no failed write told, as at start.
void ForgetModeWrites();

// The command handler of the current group (what the window procedure calls
// for WM_COMMAND).
LRESULT HandleConfigCommand(HWND panel, UINT message, WPARAM wParam, LPARAM lParam);

// Sets the panel header kPanelHeader to "CONTROL:", a blank and the slot's
// instrument button label.
void SetConfigPanelHeader(int slot);
// Appends the windows of the grid's control cells that exist, row by row, to
// windows and advances count, never beyond max.
void CollectGridControls(HWND* windows, int* count, int max);
// Gives the grid cell windows the enabled state of their parent.
void SyncConfigGridEnabled();
