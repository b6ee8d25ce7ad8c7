// The main window's commands: menus, accelerators and toolbar buttons.
#include "config/config_summary.h"
#include "frame/commands.h"
#include "frame/controls.h"
#include "frame/main_window.h"
#include "frame/saved_config_commands.h"
#include "frame/view_export_commands.h"
#include "frame/settings.h"
#include "logging/maths_engine.h"
#include "logging/results_file.h"
#include "resources/resource_ids.h"
#include "views/measure_view.h"
#include "views/results_list.h"
#include "views/results_panels.h"

namespace {

// After "Yes" the measure view is told the last row so that it reads the
// rows back from the file; a reloaded run cannot be mixed with a CSV file.
void OfferReload(HWND window)
{
    if (OfferReloadLastRun(window) != ReloadOffer::Accepted) return;
    // The reloaded selections may hold equations: they are prepared for the
    // rows to come.
    BuildMathsEngine();
    SetResultListColumns(FindControl(kResultsList), false);
    RefreshResultViews(true, false);
    int64_t lastRow = -1;
    if (ReloadResultsFile(window, ResultsFilePath, &lastRow))
        PostMessageA(GetMeasureWindow(), WM_COMMAND, kRowsReloadedCommand, static_cast<LPARAM>(lastRow));
    EnableMenuItem(GetMenu(window), IDM_OPEN_CSV, MF_BYCOMMAND | MF_GRAYED);
}

}  // namespace

LRESULT HandleMainCommand(WPARAM wParam, HWND window, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDM_ABOUT:
        DialogBoxParamA(InstanceHandle, MAKEINTRESOURCEA(IDD_ABOUT), window, AboutDlgProc, 0);
        return 0;
    case 12007:
        OpenWebAddress(window, GetHomePageAddress());
        return 0;
    case IDM_SUPPORT:
        OpenWebAddress(window, GetSupportPageAddress());
        return 0;
    case IDM_FOCUS_NEXT:
        CycleFocus(true);
        return 0;
    case IDM_FOCUS_PREVIOUS:
        CycleFocus(false);
        return 0;
    case IDM_EXPORT_CONFIG_TEXT:
        ExportConfigSummary(window);
        return 0;
    case IDM_SAVE_BITMAP:
    case IDM_COPY_CLIPBOARD:
    case IDM_EXPORT_WORD:
        ExportVisibleView(window, LOWORD(wParam));
        return 0;
    case kOfferReloadCommand:
        OfferReload(window);
        return 0;
    default:
        if (HandleInstrumentCommand(wParam, window, lParam)) return 0;
        if (HandleSavedConfigCommand(wParam, window)) return 0;
        return DefWindowProcA(window, WM_COMMAND, wParam, lParam);
    }
}
