// What the main window needs of the configuration panel: its window class
// and the header. The pages and their grid of label/control cells are built
// by the page builders; until a page exists there is nothing to show, to
// collect or to enable.
#include "panel/config_panel.h"

#include <cstdio>

#include "frame/controls.h"
#include "frame/ui_labels.h"

namespace {
constexpr int kGridCellCount = 30;  // 15 label cells, then 15 control cells
HWND g_gridCells[kGridCellCount] = {};
}  // namespace

LRESULT CALLBACK ConfigWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

void ShowConfigPage(HWND) {}

void InvalidateConfigPages(HWND panel) { ShowConfigPage(panel); }

void SetConfigPanelHeader(int slot)
{
    if (slot < 0 || slot > 3) return;
    char header[64];
    std::snprintf(header, sizeof header, "%s %s", UiLabelTexts[LabelControl], UiLabelTexts[LabelInstrument1 + slot]);
    SetWindowTextA(FindControl(13009), header);
}

void CollectGridControls(HWND* windows, int* count, int max)
{
    for (HWND cell : g_gridCells) {
        if (*count >= max) return;
        if (cell) windows[(*count)++] = cell;
    }
}

void SyncConfigGridEnabled()
{
    if (!g_gridCells[0]) return;
    BOOL enabled = IsWindowEnabled(GetParent(g_gridCells[0]));
    for (HWND cell : g_gridCells) {
        if (cell) EnableWindow(cell, enabled);
    }
}
