// The main window's commands: menus, accelerators and toolbar buttons.
#include <string>

#include "base/control_ids.h"
#include "base/seams.h"
#include "config/config_summary.h"
#include "frame/commands.h"
#include "frame/controls.h"
#include "frame/main_window.h"
#include "frame/saved_config_commands.h"
#include "frame/view_export_commands.h"
#include "frame/settings.h"
#include "link/comms_log.h"
#include "logging/equation_editor.h"
#include "logging/equation_ids.h"
#include "logging/maths_engine.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "logging/scheduler.h"
#include "panel/config_panel.h"
#include "resources/resource_ids.h"
#include "views/measure_view.h"
#include "views/results_list.h"
#include "views/results_panels.h"
#include "views/trend_graph.h"

namespace {

// After "Yes" the measure view reads the rows back from the file under the
// reloaded selections; a reloaded run cannot be mixed with a CSV file.
void OfferReload(HWND window)
{
    if (OfferReloadLastRun(window) != ReloadOffer::Accepted) return;
    ReloadResultsIntoViews(window);
    EnableMenuItem(GetMenu(window), IDM_OPEN_CSV, MF_BYCOMMAND | MF_GRAYED);
}

// A step of a scheduled test, asked of this thread by the scheduler thread
// in the order of the queue (so after the rows of the test before).
void RunScheduledTestStep(HWND window, int step)
{
    const ScheduledStepTaken taken = TakeScheduledTestStep(step);
    ResultsFileNote note = taken.note;
    HWND view = GetMeasureWindow();
    switch (step) {
    case kStepBegin: {
        if (taken.testRefused) break;
        // As a run started by hand: a change of the settings mid-test would
        // give the test's file rows that do not match its heading.
        SetLoggingMenusGreyed(window, true);
        // The test's own selections: their columns and traces.
        if (view) SetResultListColumns(GetDlgItem(view, kResultsList), false);
        FillAllTraceCombos(false);
        PostMessageA(window, WM_COMMAND, kMainRefreshCommand, 0);
        // The measure view hands the whole-window refresh on to its panels.
        if (view) PostMessageA(view, WM_COMMAND, kRefreshViewCommand, 1);
        break;
    }
    case kStepShowPanel: {
        // The scheduler waits for this before its test takes the links. What
        // the panel tells (a Mode write that fails, a value above its maximum
        // that the page found) is told once the scheduler goes on: an
        // unattended schedule must not wait for an answer.
        const PanelMessages told = PanelMessagesOf([] { ShowConfigPage(GetConfigWindow()); });
        AcknowledgeScheduledStep();
        TellPanelMessages(window, told);
        break;
    }
    case kStepRunning:
        if (view) SetDlgItemTextA(view, kRunButton, "STOP");
        break;
    case kStepEnd:
        if (view) {
            // A schedule runs unattended: its next test must not wait for an
            // answer here. The test's rows are in its own file, and START
            // cleared the results before the schedule began. A delete that
            // fails is told below, once the scheduler goes on.
            ClearResults(view, false, &note);
            SetDlgItemTextA(view, kRunButton, "START");
        }
        AcknowledgeScheduledStep();
        break;
    case kStepMathsErrors:
        // The schedule goes on meanwhile: its next steps are taken in the
        // dialog's own message loop.
        ShowMathsErrors(window);
        break;
    default:
        break;
    }
    // What the step found about the results file is told after the step:
    // the schedule goes on meanwhile, its next steps taken in the box's own
    // message loop.
    TellResultsFileNote(window, note);
}

}  // namespace

LRESULT HandleMainCommand(WPARAM wParam, HWND window, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDM_ABOUT:
        DialogBoxParamA(InstanceHandle, MAKEINTRESOURCEA(IDD_ABOUT), window, AboutDlgProc, 0);
        return 0;
    case kLogoButton:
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
    case IDM_EQUATIONS:
        DialogBoxParamA(InstanceHandle, MAKEINTRESOURCEA(IDD_EQUATION_EDITOR), window, EquationEditorDlgProc, 0);
        BuildMathsEngine();
        return 0;
    case kScheduledTestStepCommand:
        RunScheduledTestStep(window, static_cast<int>(lParam));
        return 0;
    case IDM_SAVE_BITMAP:
    case IDM_COPY_CLIPBOARD:
    case IDM_EXPORT_WORD:
        ExportVisibleView(window, LOWORD(wParam));
        return 0;
    case kOfferReloadCommand:
        OfferReload(window);
        return 0;
    case kRunStoppedForSessionCommand:
        ShowMessageBox(window, kRunStoppedForSessionText, kProductName, MB_OK | MB_ICONINFORMATION);
        return 0;
    case kCommsLogFailedCommand:
        ShowMessageBox(window, kCommsLogFailedText, "Error", MB_OK);
        return 0;
    default:
        if (HandleInstrumentCommand(wParam, window, lParam)) return 0;
        if (HandleSavedConfigCommand(wParam, window)) return 0;
        return DefWindowProcA(window, WM_COMMAND, wParam, lParam);
    }
}
