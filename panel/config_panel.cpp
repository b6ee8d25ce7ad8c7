// The panel window: page dispatch, the Mode page with its write, and the
// window side of the command engine.
#include "panel/config_panel.h"

#include <cstdio>
#include <string>

#include "base/control_ids.h"
#include "base/controls.h"
#include "base/seams.h"
#include "base/ui_labels.h"
#include "base/winutil.h"
#include "config/instrument_config.h"
#include "link/connection.h"
#include "link/link.h"
#include "link/settings_commands.h"
#include "link/slots.h"
#include "logging/run_state.h"
#include "panel/group_panels.h"
#include "panel/page_frame.h"
#include "panel/phase_range.h"
#include "panel/series_pages.h"

int32_t LastModeSeen[kSeriesGroupCount] = {-1, -1, -1, -1, -1};

namespace {

// Posted to the panel by a thread that may not touch its windows.
constexpr UINT kShowPageMessage = WM_APP + 0x61;  // wParam 1: invalidate first

bool OnOtherThread(HWND panel) { return panel && GetWindowThreadProcessId(panel, nullptr) != GetCurrentThreadId(); }

void BuildPage(HWND panel, int pageId)
{
    const GroupPanel& group = GroupPanelOf(CurrentSeriesGroup());
    if (pageId >= 0 && pageId < kConfigPageCount && group.builders[pageId]) group.builders[pageId](panel);
}

void LayoutPage(int pageId)
{
    const GroupPanel& group = GroupPanelOf(CurrentSeriesGroup());
    if (pageId >= 0 && pageId < kConfigPageCount && group.layouts[pageId]) group.layouts[pageId]();
}

void ShowPageNow(HWND panel)
{
    const GroupPanel& group = GroupPanelOf(CurrentSeriesGroup());
    if (ConfigPageIndex >= 0 && ConfigPageIndex <= 7) BuildPage(panel, ConfigPageIndex);
    else if (ConfigPageIndex == 8) ShowModePage(panel);
    else if (ConfigPageIndex == 9) {
        if (group.hasMoreOptions) BuildPage(panel, PagePowerAnalyzerMore);
        else ShowModePage(panel);
    }
}

}  // namespace

const int kModePageIds[9] = {PageRmsVoltmeter,  PagePhaseMeter,    PagePowerAnalyzer,
                             PageImpedanceAnalyzer, PagePowerIntegrator, PageHarmonicAnalyzer,
                             PageOscilloscope,  PageFluctuatingHarmonics, PageFlickermeter};

int ModePageOf(const GroupPanel& group, SeriesGroup which, int mode, uint32_t seriesCode)
{
    const auto value = static_cast<uint32_t>(mode);
    if (value > static_cast<uint32_t>(group.highestMode)) return PagePowerAnalyzer;
    if (which == SeriesGroup::Kzb61 && value == 6 && seriesCode != SeriesKzb61) return PagePowerAnalyzer;
    return kModePageIds[value];
}

namespace {
// Another thread's request goes to the panel's own thread; lParam 1 keeps a
// refresh without the panel window one.
bool PostedToPanelThread(HWND panel, WPARAM invalidate)
{
    HWND target = panel ? panel : GetConfigWindow();
    if (!OnOtherThread(target)) return false;
    PostMessageA(target, kShowPageMessage, invalidate, panel ? 0 : 1);
    return true;
}
}  // namespace

void ShowConfigPage(HWND panel)
{
    if (PostedToPanelThread(panel, 0)) return;
    ShowPageNow(panel);
}

void InvalidateConfigPages(HWND panel)
{
    if (PostedToPanelThread(panel, 1)) return;
    for (uint8_t& flag : ConfigPageRecreateFlags) flag = 1;
    ShowPageNow(panel);
}

namespace {

// Per group: a failed Mode write has been told, and no write has gone
// through since. The operator hears of a failure once, whatever Mode or
// path (the Mode page, a view switch) it came from.
bool ModeFailureTold[kSeriesGroupCount] = {};

// A running or scheduled test, a harmonics download or a continuous capture
// has the instruments' links; a paused run (3) holds none.
enum class ModeWrite { Written, Busy, Failed };

// Writes the Mode of config to instrument index. Nothing is written while
// another job holds the slot (Busy). A write that does not go through is
// told over owner, with why, once for the group until one goes through.
ModeWrite WriteMode(HWND owner, instrument_config& config, int index, SeriesGroup which)
{
    SlotJob job(index);
    if (!job.Runs()) return ModeWrite::Busy;
    InstrumentSlot& slot = InstrumentSlots[index];
    bool& told = ModeFailureTold[static_cast<int>(which)];
    // A Mode of a larger series (a configuration made for a KZB68, loaded for
    // a KZB65) is not sent: this instrument has no such mode.
    const int32_t mode = config.GetParameterInfo(kModeParam).value;
    const int highest = GroupPanelOf(which).highestMode;
    char outside[160];
    std::snprintf(outside, sizeof outside,
                  "The Mode %d is outside the modes of this instrument (0 to %d) and was not written to it",
                  static_cast<int>(mode), highest);
    std::string why;
    if (mode < 0 || mode > highest) {
        why = outside;
    } else if (ControlLink(LinkOpen, slot) != 0) {
        why = "Unable to write the Mode to the instrument:\n" + LinkOpenFailureText(slot);
    } else {
        try {
            if (!config.WriteParameter(kModeParam, slot, true)) why = outside;
        } catch (int) {
            why = "Unable to write the Mode to the instrument: it did not answer";
        }
    }
    ControlLink(LinkClose, slot);
    if (why.empty()) {
        told = false;
        return ModeWrite::Written;
    }
    if (!told) {
        told = true;
        ShowMessageBox(owner ? owner : GetConfigWindow(), why.c_str(), "Error", MB_OK | MB_ICONEXCLAMATION);
    }
    return ModeWrite::Failed;
}

// Writes a Mode that differs from the last one written for the group. While
// something else has the slot's link (a run, a capture, a download, another
// job) nothing is written: the next show of the page writes it. Only a write
// that went through counts as written.
void WriteChangedMode(HWND panel, instrument_config& config, SeriesGroup which)
{
    const int index = CurrentSlotIndex;
    int32_t& cache = LastModeSeen[static_cast<int>(which)];
    const int32_t mode = config.GetParameterInfo(kModeParam).value;
    // A slot without an instrument has nothing to write to; its Mode is
    // written when the mode page is shown with the instrument connected.
    if (mode == cache || !InstrumentSlots[index].connected || RunHoldsLinks()) return;
    if (WriteMode(panel, config, index, which) == ModeWrite::Written) cache = mode;
}

}  // namespace

bool WriteCurrentMode(HWND owner)
{
    instrument_config* config = CurrentPanelConfig();
    if (!config) return false;
    return WriteMode(owner, *config, CurrentSlotIndex, CurrentSeriesGroup()) == ModeWrite::Written;
}

void ForgetModeWrites()
{
    for (int32_t& mode : LastModeSeen) mode = -1;
    for (bool& told : ModeFailureTold) told = false;
}

void ShowModePage(HWND panel)
{
    instrument_config* config = CurrentPanelConfig();
    if (!config) return;
    const SeriesGroup which = CurrentSeriesGroup();
    WriteChangedMode(panel, *config, which);
    const GroupPanel& group = GroupPanelOf(which);
    BuildPage(panel, ModePageOf(group, which, config->GetParameterInfo(kModeParam).value,
                                InstrumentSlots[CurrentSlotIndex].seriesCode));
}

// ---------------------------------------------------------------------------
// Commands

namespace {

// Set while the panel's message box waits: the box takes the focus from the
// field it is about, and that field is not to be checked again for it.
bool TellingOperator = false;

// A field that loses the focus is checked only when the operator leaves it:
// not while the panel's message waits, and not when a build hides or
// destroys it, nor when the program closes and its window goes (the text
// is then replaced or gone).
bool LeftByOperator(HWND field)
{
    return !TellingOperator && field && IsWindowVisible(field);
}

// The background of a page's field whose text no write sends (a ',', a ';'
// or a control character, from a file or an instrument): the page shows
// that it was refused until the operator types another.
constexpr COLORREF kRefusedFieldColour = RGB(255, 200, 200);

HBRUSH RefusedFieldBrush(HDC dc, HWND field)
{
    if (PageOfControlId(GetDlgCtrlID(field)) < 0) return nullptr;
    char text[128] = "";
    GetWindowTextA(field, text, sizeof text);
    if (FitsSettingCommand(text)) return nullptr;
    static HBRUSH brush = CreateSolidBrush(kRefusedFieldColour);
    SetBkColor(dc, kRefusedFieldColour);
    return brush;
}

class WindowPageControls : public PageControls {
public:
    explicit WindowPageControls(HWND panel) : panel_(panel) {}
    int Selection(int pageId, int slot) override
    {
        HWND box = PageControl(pageId, slot);
        return box ? static_cast<int>(SendMessageA(box, CB_GETCURSEL, 0, 0)) : -1;
    }
    std::string EditText(int pageId, int slot) override
    {
        char text[128];
        GetEditLine(PageControl(pageId, slot), text, sizeof text);
        return text;
    }
    void SetEditText(int pageId, int slot, const std::string& text) override
    {
        SetWindowTextA(PageControl(pageId, slot), text.c_str());
    }
    void RestoreEditText(int pageId, int slot, const std::string& text) override
    {
        PageLoad load;
        SetWindowTextA(PageControl(pageId, slot), text.c_str());
    }
    void ShowIncorrectValue(const std::string& text) override
    {
        TellingOperator = true;
        ShowMessageBox(panel_, text.c_str(), "Incorrect Value", MB_OK);
        TellingOperator = false;
    }

private:
    HWND panel_;
};

// The trace lists and value tables follow a changed conversion.
void RefreshResultViews()
{
    if (MainWindowHandle) PostMessageA(MainWindowHandle, WM_COMMAND, kMainRefreshCommand, 0);
    for (int panel = 0; panel < kResultsPanelCount; ++panel)
        if (HWND window = GetResultsPanelWindow(panel)) PostMessageA(window, WM_COMMAND, 112, 1);
}

// The Range page's next phase, by the wiring and the instrument.
void StepRangeSubpage(HWND panel, instrument_config& config)
{
    const InstrumentSlot slot = InstrumentSlots[CurrentSlotIndex];
    const int w = config.GetParameterInfo(82).value;
    const int n = slot.phaseCount;
    const bool skipPhase2 = n >= 3 && w == 6;
    const bool allPhases = RangePhasesIndependent();
    int first = 0, last = 0;
    WiringPhaseSpan(w, &first, &last);
    if (first == -1 || last == -1) {
        PostMessageA(panel, WM_COMMAND, kRangeButton, 0);
    } else if (first == last || RangeSubpage == last - first) {
        RangeSubpage = 0;
    } else if (skipPhase2 && !allPhases && (RangeSubpage == 0 || RangeSubpage == 1)) {
        RangeSubpage = 2;
    } else {
        RangeSubpage = RangeSubpage == 0 ? 1 : 2;
    }
    BuildPage(panel, PageRange);
}

bool HandleAdvancedOptions(HWND panel, const GroupPanel& group, instrument_config& config)
{
    switch (ConfigPageIndex) {
    case 0: BuildPage(panel, PageAdvancedAcqu); break;
    case 1: PostMessageA(panel, WM_COMMAND, kAcquButton, 0); break;
    case 3: StepRangeSubpage(panel, config); break;
    case 8:
    case 9:
        if (group.hasMoreOptions)
            BuildPage(panel, ConfigPageIndex == 8 ? PagePowerAnalyzerMore : PagePowerAnalyzer);
        else if (group.modeAdvancedShowsPowerAnalyzer)
            BuildPage(panel, PagePowerAnalyzer);
        break;
    default: break;
    }
    return true;
}

// A page button; false for the ones that lead nowhere.
bool HandleButton(HWND panel, int id, const GroupPanel& group, instrument_config& config)
{
    switch (id) {
    case kAcquButton: BuildPage(panel, PageAcqu); return true;
    case kCouplingButton: BuildPage(panel, PageCoupling); return true;
    case kRangeButton:
        RangeSubpage = 0;
        BuildPage(panel, PageRange);
        return true;
    case kDataLogButton: BuildPage(panel, PageDataLog); return true;
    case kAppButton: BuildPage(panel, PageAppOptions); return true;
    case kAuxButton: BuildPage(panel, PageAux); return true;
    case kSysButton: BuildPage(panel, PageSystem); return true;
    case kModeButton: ShowModePage(panel); return true;
    case kProgButton: PostMessageA(GetParent(panel), WM_COMMAND, 32842, CurrentSlotIndex); return true;
    case kAdvancedButton: return HandleAdvancedOptions(panel, group, config);
    default: return false;
    }
}

// A Mode chosen in the Mode box while something else has the instrument's
// link cannot reach it: the configuration takes back the Mode the instrument
// still has, and the operator is told.
void RefuseModeChangeWhileBusy(HWND panel, instrument_config& config, const ConfigParameter& before)
{
    const int index = CurrentSlotIndex;
    if (!InstrumentSlots[index].connected || (!RunHoldsLinks() && !IsSlotBusy(index))) return;
    *config.GetParameter(kModeParam) = before;
    const std::string text = "The instrument is in use (a logging run, a download, a capture or a transfer), so its "
                             "Mode cannot be changed now. It stays " +
                             GetOptionString(before.options, before.value) + ".";
    ShowMessageBox(panel, text.c_str(), "Pellucor", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

LRESULT HandleConfigCommand(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    instrument_config* config = CurrentPanelConfig();
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (!config) return DefWindowProcA(panel, message, wParam, lParam);
    const GroupPanel& group = GroupPanelOf(CurrentSeriesGroup());

    if (id >= kAcquButton && id <= kAdvancedButton) {
        return HandleButton(panel, id, group, *config) ? 0 : DefWindowProcA(panel, message, wParam, lParam);
    }

    if (code == kNotifyEditKillFocus && !LeftByOperator(reinterpret_cast<HWND>(lParam))) return 0;
    WindowPageControls controls(panel);
    const int pageId = PageOfControlId(id);
    const ConfigParameter modeBefore = *config->GetParameter(kModeParam);
    const CommandResult result = HandlePageCommand(group.tables, group.tableCount, group.highestMode + 1,
                                                   kModePageIds, CurrentPanelContext(), controls, id, code);
    if (!result.known) return DefWindowProcA(panel, message, wParam, lParam);
    if (result.viewsChanged) RefreshResultViews();
    if (result.restartRange) PostMessageA(panel, WM_COMMAND, kRangeButton, 0);
    if (result.modeChanged) {
        // A refused change shows the page of the Mode the instrument kept.
        RefuseModeChangeWhileBusy(panel, *config, modeBefore);
        ShowModePage(panel);
    } else if (result.action == PageAction::Rebuild) {
        BuildPage(panel, pageId);
        SetFocus(reinterpret_cast<HWND>(lParam));
    } else if (result.action == PageAction::Relayout) {
        LayoutPage(pageId);
        SetFocus(reinterpret_cast<HWND>(lParam));
    }
    return 0;
}

LRESULT CALLBACK ConfigWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Nothing thrown below may cross the system's frames.
    try {
        switch (message) {
        case WM_CREATE:
            ScaleGridPoints(ConfigGridOrigins, kGridPointCount, &ConfigCellSize);
            return 0;
        case WM_COMMAND:
            HandleConfigCommand(window, message, wParam, lParam);
            return 0;
        case WM_CTLCOLOREDIT:
            if (HBRUSH brush = RefusedFieldBrush(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
                return reinterpret_cast<LRESULT>(brush);
            break;
        case kShowPageMessage: {
            HWND panel = lParam ? nullptr : window;
            if (wParam) InvalidateConfigPages(panel);
            else ShowConfigPage(panel);
            return 0;
        }
        default:
            break;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void SetConfigPanelHeader(int slot)
{
    if (slot < 0 || slot > 3) return;
    char header[128];
    std::snprintf(header, sizeof header, "%s %s", UiLabelTexts[LabelControl], UiLabelTexts[LabelInstrument1 + slot]);
    SetWindowTextA(FindControl(kPanelHeader), header);
}

void CollectGridControls(HWND* windows, int* count, int max)
{
    for (int cell = kGridRowCount; cell < kGridCellCount; ++cell) {
        if (*count >= max) return;
        if (ConfigGridCells[cell].window) windows[(*count)++] = ConfigGridCells[cell].window;
    }
}

void SyncConfigGridEnabled() { SyncGridEnabled(ConfigGridCells, kGridCellCount); }
