// The control-state decisions applied to the main window and its views.
#include <windows.h>

#include <initializer_list>

#include "base/control_ids.h"
#include "frame/control_state.h"
#include "frame/controls.h"
#include "panel/config_panel.h"
#include "frame/layout.h"
#include "frame/saved_config_commands.h"
#include "link/connection.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "logging/run_state.h"
#include "views/harmonics_view.h"
#include "views/measure_view.h"
#include "views/view_mode.h"

namespace {
// These are the menu command ids, so kScopeCommand also addresses the menu item that is greyed
// below.
constexpr int kMeasureCommand = 32784, kScopeCommand = 32785, kHarmonicsCommand = 32786, kCaptureCommand = 32787;

void ShowIf(HWND window, bool show)
{
    if (window) ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}

// A control that does not exist counts as unchecked, so the inputs can be gathered without it.
bool ControlChecked(UINT id)
{
    HWND control = FindControl(id);
    return control && SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool Visible(HWND window) { return window && IsWindowVisible(window); }

void ApplyShown(const std::vector<ControlDecision>& decisions)
{
    for (const ControlDecision& d : decisions) ShowIf(FindControl(d.id), d.on);
}

// Applies the list front to back, so a control listed twice may be switched twice and keeps its
// last state. Ids without a window are skipped.
void ApplyEnabled(const std::vector<ControlDecision>& decisions)
{
    for (const ControlDecision& d : decisions)
        if (HWND control = FindControl(d.id)) EnableWindow(control, d.on);
}
}  // namespace

// Clearing masks the connected flags, the selections and the run state only. The data mode,
// high-speed mode, view mode, check boxes, series code and layout are still the live ones.
ConnectionControlInputs GatherControlInputs(bool clear)
{
    ConnectionControlInputs in{};
    MeasureControlInputs& m = in.measure;
    for (int k = 0; k < kSlotCount; ++k) {
        m.connected[k] = !clear && InstrumentSlots[k].connected;
        m.hasSelection[k] = !clear && MultilogRecords[k].itemCount > 0;
        // Built from the masked flag, so it stays false when clear is set even though slots are
        // connected.
        in.any = in.any || m.connected[k];
    }
    m.runState = clear ? RunIdle : RunState.load();
    m.dataMode = DataMode.load();
    m.highSpeedMode = HighSpeedMode.load() != 0;
    m.measureViewMode = MeasureViewMode;
    m.softwareChecked = ControlChecked(kSoftwareRadio);
    m.autoAppendChecked = ControlChecked(kAutoAppendCheck);
    m.csvDirectChecked = ControlChecked(kDirectCsvCheck);
    const InstrumentSlot& current = InstrumentSlots[CurrentSlotIndex];
    in.seriesCode = current.seriesCode;
    in.currentSlotConnected = !clear && current.connected;
    in.panelLayoutMode = PanelLayoutMode;
    return in;
}

// Visibility is settled before the enabled states. The individual shown decisions go first, then
// the list and the panels are swapped as a whole.
MeasureControlDecisions UpdateMeasureControls(const MeasureControlInputs& in)
{
    MeasureControlDecisions out = DecideMeasureControls(in);

    ApplyShown(out.shown);
    HWND list = FindControl(kResultsList);
    if (!out.showResultsList) {
        // The list is hidden before the panels appear, and the other branch hides the panels
        // before the list, so the two are not shown over each other.
        ShowIf(list, false);
        FitPanelSelectors(in.measureViewMode);
        ShowResultsPanels();
    } else {
        for (int k = 0; k < kResultsPanelCount; ++k) ShowIf(GetResultsPanelWindow(k), false);
        // An already visible list is left alone, since this runs at every state update.
        if (list && !IsWindowVisible(list)) ShowWindow(list, SW_SHOW);
    }

    for (int k = 0; k < kResultsPanelCount; ++k)
        if (HWND panel = GetResultsPanelWindow(k)) EnableWindow(panel, TRUE);
    ApplyEnabled(out.enabled);

    // Posted, not sent: the measure view handles the command from the message loop after this
    // update has finished, so leaving high-speed mode cannot nest inside a half-applied update.
    if (out.leaveHighSpeed)
        if (HWND view = GetMeasureWindow()) PostMessageA(view, WM_COMMAND, kLeaveHighSpeedCommand, 0);
    HighlightSelected(out.boldViewButton, kRealTimeButton, kLogButton);
    return out;
}

// The table call gives every control of the view the same state, so the colour button's stricter
// rule must come second. With a KZB62 connected the table switches it on and the next line off
// again.
void UpdateCaptureControls(bool any, bool currentSlotConnected, uint32_t seriesCode)
{
    EnableControlTable(CaptureViewControls, kCaptureViewControlCount, any);
    if (HWND colour = FindControl(kCaptureColour)) EnableWindow(colour, ColourDownloadEnabled(any, currentSlotConnected, seriesCode));
}

// Works from coarse to fine: a whole table is switched first, then the exceptions within it.
// Moving an exception ahead of its table call would let the table overwrite it.
ConnectionControlDecisions UpdateConnectionControls(HWND window, const ConnectionControlInputs& in)
{
    ConnectionControlDecisions out = DecideConnectionControls(in);
    // Stored before the measure controls are updated, because that call gets no layout parameter.
    // The next GatherControlInputs reads the value back, so a corrected layout is the starting
    // point of the following update.
    PanelLayoutMode = out.panelLayoutMode;

    EnableControlTable(MainControls, kMainControlCount, out.mainControlsEnabled);
    // Follows the table call so that these two end up enabled when no instrument is connected.
    if (out.reenableMeasureView) {
        if (HWND measure = GetMeasureWindow()) EnableWindow(measure, TRUE);
        if (HWND button = FindControl(kHideSettingsButton)) EnableWindow(button, TRUE);
    }
    EnableControlTable(ConfigPanelControls, kConfigPanelControlCount, out.configPanelEnabled);
    ShowIf(FindControl(kGroup1Button), out.groupButtonsShown);
    ShowIf(FindControl(kGroup2Button), out.groupButtonsShown);
    SyncConfigGridEnabled();
    // Refines the tables switched above, for example by leaving only the buttons of connected
    // instruments enabled while idle.
    ApplyEnabled(out.enabled);

    if (HMENU menu = GetMenu(window)) {
        EnableMenuItem(menu, 32779, MF_BYCOMMAND | MF_ENABLED);
        EnableMenuItem(menu, 32778, MF_BYCOMMAND | MF_ENABLED);
        EnableMenuItem(menu, kScopeCommand, MF_BYCOMMAND | (out.scopeMenuEnabled ? MF_ENABLED : MF_GRAYED));
        // Windows does not repaint the menu bar by itself when the state of its items changes.
        DrawMenuBar(window);
    }
    BuildSavedConfigMenu(window, false, out.savedConfigMenuEnabled, out.savedConfigLoadEnabled);
    // The logo stays visible and enabled in every state, including when the main table has just
    // been disabled.
    if (HWND logo = FindControl(kLogoButton)) {
        EnableWindow(logo, TRUE);
        ShowWindow(logo, SW_SHOW);
    }

    // Uses the same corrected view as DecideConnectionControls, so the decisions come out the
    // same; this call also applies them to the windows.
    MeasureControlInputs measure = in.measure;
    measure.measureViewMode = out.measureViewMode;
    out.measure = UpdateMeasureControls(measure);

    EnableControlTable(ScopeViewControls, kScopeViewControlCount, out.scopeControlsEnabled);
    // The table call has just enabled "Single" with the rest, so a continuous capture has to
    // switch it off afterwards. With the whole table disabled there is nothing left to do.
    if (out.scopeControlsEnabled && !out.scopeSingleEnabled)
        if (HWND single = FindControl(kScopeSingle)) EnableWindow(single, FALSE);
    UpdateCaptureControls(in.any, in.currentSlotConnected, in.seriesCode);
    UpdateHarmonicsControls(out.mainControlsEnabled, RunState.load(), in.any);
    return out;
}

// Chart and list take turns in the same view, so exactly one of them is asked to show. That is
// done before the early return, which keeps the choice right while the view is disabled.
void UpdateHarmonicsControls(bool enable, int32_t runState, bool anyConnected)
{
    const HarmonicsControlDecision d = DecideHarmonicsControls(enable, runState, anyConnected, HarmonicsViewMode);
    HWND chart = HarmonicsViewControls[kHarmonicsChartRecord].window;
    HWND list = HarmonicsViewControls[kHarmonicsListRecord].window;
    ShowIf(chart, d.chartShown);
    ShowIf(list, !d.chartShown);
    if (!d.enabled) {
        EnableControlTable(HarmonicsViewControls, kHarmonicsViewControlCount, false);
        EnableControlTable(HarmonicsChartControls, kHarmonicsChartControlCount, false);
        return;
    }
    // Disabling switches off both tables as a whole, but enabling goes group by group, because the
    // buttons, file controls and chart controls each follow their own flag. A control added to the
    // view table needs a place in one of these groups, or it stays disabled.
    for (HWND window : {chart, list}) if (window) EnableWindow(window, TRUE);
    for (UINT id : {kHarmonicsViewGroup, kHarmonicsControlGroup, kHarmonicsExportGroup, kHarmonicsDataGroup})
        EnableWindow(FindControl(id), TRUE);
    for (UINT id : {kHarmonicsTableButton, kHarmonicsPeakButton, kHarmonicsGraphButton, kHarmonicsRunButton})
        EnableWindow(FindControl(id), d.startAndModes);
    for (UINT id : {kHarmonicsExportButton, kHarmonicsLogCsvCheck, kHarmonicsSelectFileButton, kHarmonicsCsvEdit})
        EnableWindow(FindControl(id), d.fileControls);
    EnableControlTable(HarmonicsChartControls, kHarmonicsChartControlCount, d.chartControls);
    HighlightSelected(d.boldButton, kHarmonicsTableButton, kHarmonicsGraphButton);
}

// An unknown command returns before any window is touched. The other views are hidden first, so
// two views are not visible together.
void ShowMainView(HWND, int viewCommand)
{
    int shown;
    switch (viewCommand) {
    case kMeasureCommand: shown = MainMeasureView; break;
    case kScopeCommand: shown = MainScopeView; break;
    case kHarmonicsCommand: shown = MainHarmonicsView; break;
    case kCaptureCommand: shown = MainCaptureView; break;
    default: return;
    }
    for (int view : {MainMeasureView, MainScopeView, MainCaptureView, MainHarmonicsView})
        if (view != shown) ShowIf(MainControls[view].window, false);
    ShowIf(MainControls[shown].window, true);
}

// Reads the answer from the windows instead of a stored value. IsWindowVisible is also false when
// a parent is hidden, so the measure command is the result while the main window itself is not
// visible.
int GetMainView()
{
    if (Visible(MainControls[MainScopeView].window)) return kScopeCommand;
    if (Visible(MainControls[MainCaptureView].window)) return kCaptureCommand;
    if (Visible(HarmonicsViewControls[kHarmonicsChartRecord].window)) return kHarmonicsCommand;
    return kMeasureCommand;
}
