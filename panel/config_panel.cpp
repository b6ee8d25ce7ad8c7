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

// A running or scheduled test, a harmonics download or a continuous capture
// has the instruments' links; a paused run (3) holds none.
enum class ModeWrite { Written, Busy, Failed };

struct ModeWriteOutcome {
    ModeWrite result;
    std::string why;  // what the operator is told of a failed write
};

// Writes the Mode of config to instrument index. Nothing is written while
// another job holds the slot (Busy).
ModeWriteOutcome WriteMode(instrument_config& config, int index, SeriesGroup which)
{
    SlotJob job(index);
    if (!job.Runs()) return {ModeWrite::Busy, {}};
    InstrumentSlot& slot = InstrumentSlots[index];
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
    if (why.empty()) return {ModeWrite::Written, {}};
    return {ModeWrite::Failed, why};
}

// Where the panel's messages go instead of a box while a caller holds them
// (HeldPanelMessages).
PanelMessages* HeldMessages = nullptr;

// Set while a message is being told: the box's own message loop may take
// further steps of an unattended schedule, whose messages would otherwise
// pile up box on box.
bool TellingPanelMessage = false;

void HoldPanelMessage(const PanelMessage& message)
{
    for (const PanelMessage& held : *HeldMessages)
        if (held.kind == message.kind &&
            (message.kind == PanelMessage::Kind::ModeWriteFailed || held.text == message.text))
            return;
    HeldMessages->push_back(message);
}

void TellPanelMessage(HWND owner, PanelMessage::Kind kind, const std::string& text)
{
    if (!text.empty()) TellPanelMessages(owner, {{kind, text}});
}

void TellModeWriteFailure(HWND owner, const std::string& why)
{
    TellPanelMessage(owner, PanelMessage::Kind::ModeWriteFailed, why);
}

}  // namespace

void TellPanelMessages(HWND owner, const PanelMessages& messages)
{
    if (HeldMessages) {
        for (const PanelMessage& message : messages) HoldPanelMessage(message);
        return;
    }
    if (TellingPanelMessage) return;
    TellingPanelMessage = true;
    for (const PanelMessage& message : messages) {
        const bool mode = message.kind == PanelMessage::Kind::ModeWriteFailed;
        ShowMessageBox(owner ? owner : GetConfigWindow(), message.text.c_str(), mode ? "Error" : "Incorrect Value",
                       mode ? MB_OK | MB_ICONEXCLAMATION : MB_OK);
    }
    TellingPanelMessage = false;
}

namespace {

// Whether the current instrument can be written now: connected, and no run,
// capture or download has its link (another job holding the slot is found
// by the write itself).
bool CurrentModeWritable()
{
    return InstrumentSlots[CurrentSlotIndex].connected && !RunHoldsLinks();
}

// Writes a Mode that differs from the last one written for the group, and
// tells a failure. While something else has the slot's link nothing is
// written: the next show of the page writes it. Only a write that went
// through counts as written.
void WriteChangedMode(HWND panel, instrument_config& config, SeriesGroup which)
{
    int32_t& cache = LastModeSeen[static_cast<int>(which)];
    const int32_t mode = config.GetParameterInfo(kModeParam).value;
    // A slot without an instrument has nothing to write to; its Mode is
    // written when the mode page is shown with the instrument connected.
    if (mode == cache || !CurrentModeWritable()) return;
    const ModeWriteOutcome outcome = WriteMode(config, CurrentSlotIndex, which);
    if (outcome.result == ModeWrite::Written) cache = mode;
    TellModeWriteFailure(panel, outcome.why);
}

// The page of the current configuration's Mode, without a write.
void BuildModePage(HWND panel, instrument_config& config, SeriesGroup which)
{
    BuildPage(panel, ModePageOf(GroupPanelOf(which), which, config.GetParameterInfo(kModeParam).value,
                                InstrumentSlots[CurrentSlotIndex].seriesCode));
}

// Writes the Mode config holds now to the current instrument. A write that
// does not go through leaves the instrument in its Mode: the configuration
// takes back before, the Mode it held until the change.
ModeWriteOutcome WriteModeOrTakeBack(instrument_config& config, const ConfigParameter& before, SeriesGroup which)
{
    const ModeWriteOutcome outcome = WriteMode(config, CurrentSlotIndex, which);
    if (outcome.result == ModeWrite::Failed) *config.GetParameter(kModeParam) = before;
    return outcome;
}

}  // namespace

bool WriteCurrentMode(HWND owner, const ConfigParameter& before)
{
    instrument_config* config = CurrentPanelConfig();
    if (!config) return false;
    const ModeWriteOutcome outcome = WriteModeOrTakeBack(*config, before, CurrentSeriesGroup());
    TellModeWriteFailure(owner, outcome.why);
    return outcome.result == ModeWrite::Written;
}

void ForgetModeWrites()
{
    for (int32_t& mode : LastModeSeen) mode = -1;
}

void ShowModePage(HWND panel)
{
    instrument_config* config = CurrentPanelConfig();
    if (!config) return;
    const SeriesGroup which = CurrentSeriesGroup();
    WriteChangedMode(panel, *config, which);
    BuildModePage(panel, *config, which);
}

HeldPanelMessages::HeldPanelMessages() : previous_(HeldMessages) { HeldMessages = &messages_; }

HeldPanelMessages::~HeldPanelMessages() { HeldMessages = previous_; }

// ---------------------------------------------------------------------------
// Commands

namespace {

// Posted to the panel when a page field loses the focus (wParam and lParam
// those of its EN_KILLFOCUS): where the focus went is known once it has
// settled.
constexpr UINT kFieldLeftMessage = WM_APP + 0x62;

// A field that the focus left for another program or for a message box
// (the program's own included), or that the system took it from: it was not
// checked, and it takes the focus back when the main window is active again.
HWND FieldLeftUnchecked = nullptr;

// Whether the focus is on a window inside the panel's own top-level window:
// the operator moved on within the program. It is not while another program
// has it (this thread then has none) or a message box or dialog took it;
// nor when the top-level window itself has it, which no click or key of the
// operator's gives it: the system does, as it restores the window from
// minimised.
bool FocusWithinProgram(HWND panel)
{
    HWND focus = GetFocus();
    HWND root = GetAncestor(panel, GA_ROOT);
    return focus && focus != root && GetAncestor(focus, GA_ROOT) == root;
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
        TellPanelMessage(panel_, PanelMessage::Kind::IncorrectValue, text);
    }

private:
    HWND panel_;
};

// The trace lists and value tables follow a changed conversion.
void RefreshResultViews()
{
    if (MainWindowHandle) PostMessageA(MainWindowHandle, WM_COMMAND, kMainRefreshCommand, 0);
    for (int panel = 0; panel < kResultsPanelCount; ++panel)
        if (HWND window = GetResultsPanelWindow(panel)) PostMessageA(window, WM_COMMAND, kPanelRefreshCommand, 1);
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
// still has, and the operator is told. True when refused.
bool RefuseModeChangeWhileBusy(HWND panel, instrument_config& config, const ConfigParameter& before)
{
    const int index = CurrentSlotIndex;
    if (!InstrumentSlots[index].connected || (!RunHoldsLinks() && !IsSlotBusy(index))) return false;
    *config.GetParameter(kModeParam) = before;
    const std::string text = "The instrument is in use (a logging run, a download, a capture or a transfer), so its "
                             "Mode cannot be changed now. It stays " +
                             GetOptionString(before.options, before.value) + ".";
    ShowMessageBox(panel, text.c_str(), "Pellucor", MB_OK | MB_ICONINFORMATION);
    return true;
}

// A Mode chosen in the Mode box goes to the instrument at once, whatever
// Mode was last written to another instrument of the group. A write that
// does not go through leaves the instrument in its Mode: the configuration
// takes that Mode back and its page is shown, and the operator is told.
void WriteChosenMode(HWND panel, instrument_config& config, const ConfigParameter& before)
{
    const SeriesGroup which = CurrentSeriesGroup();
    std::string why;
    if (!RefuseModeChangeWhileBusy(panel, config, before) && CurrentModeWritable()) {
        const int32_t mode = config.GetParameterInfo(kModeParam).value;
        const ModeWriteOutcome outcome = WriteModeOrTakeBack(config, before, which);
        if (outcome.result == ModeWrite::Written) LastModeSeen[static_cast<int>(which)] = mode;
        why = outcome.why;
    }
    BuildModePage(panel, config, which);
    TellModeWriteFailure(panel, why);
}

// A page control's command, as the engine takes it.
LRESULT HandlePageControl(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    instrument_config* config = CurrentPanelConfig();
    if (!config) return DefWindowProcA(panel, message, wParam, lParam);
    const GroupPanel& group = GroupPanelOf(CurrentSeriesGroup());
    const int id = LOWORD(wParam);
    WindowPageControls controls(panel);
    const int pageId = PageOfControlId(id);
    const ConfigParameter modeBefore = *config->GetParameter(kModeParam);
    const CommandResult result = HandlePageCommand(group.tables, group.tableCount, group.highestMode + 1,
                                                   kModePageIds, CurrentPanelContext(), controls, id, HIWORD(wParam));
    if (!result.known) return DefWindowProcA(panel, message, wParam, lParam);
    if (result.viewsChanged) RefreshResultViews();
    if (result.restartRange) PostMessageA(panel, WM_COMMAND, kRangeButton, 0);
    if (result.modeChanged) {
        WriteChosenMode(panel, *config, modeBefore);
    } else if (result.action == PageAction::Rebuild) {
        BuildPage(panel, pageId);
        SetFocus(reinterpret_cast<HWND>(lParam));
    } else if (result.action == PageAction::Relayout) {
        LayoutPage(pageId);
        SetFocus(reinterpret_cast<HWND>(lParam));
    }
    return 0;
}

// A field the focus left, once the focus has settled. It is checked only
// when the operator moved on within the program: not when another program
// or a message box took the focus, nor when the system gave it to the main
// window itself (the operator may come back and go on typing; from the main
// window the field takes the focus back at once), nor when the field came
// back to the focus, nor when a build hid
// or destroyed it or the program closed (the text is then replaced or gone).
void CheckLeftField(HWND panel, WPARAM wParam, LPARAM lParam)
{
    HWND field = reinterpret_cast<HWND>(lParam);
    if (FieldLeftUnchecked == field) FieldLeftUnchecked = nullptr;
    if (!IsWindow(field) || !IsWindowVisible(field) || GetFocus() == field) return;
    if (!FocusWithinProgram(panel)) {
        FieldLeftUnchecked = field;
        if (GetFocus() == GetAncestor(panel, GA_ROOT)) RefocusFieldLeftUnchecked();
        return;
    }
    HandlePageControl(panel, WM_COMMAND, wParam, lParam);
}

}  // namespace

LRESULT HandleConfigCommand(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    instrument_config* config = CurrentPanelConfig();
    const int id = LOWORD(wParam);
    if (!config) return DefWindowProcA(panel, message, wParam, lParam);

    if (id >= kAcquButton && id <= kAdvancedButton) {
        const GroupPanel& group = GroupPanelOf(CurrentSeriesGroup());
        return HandleButton(panel, id, group, *config) ? 0 : DefWindowProcA(panel, message, wParam, lParam);
    }
    if (HIWORD(wParam) == kNotifyEditKillFocus && PageOfControlId(id) >= 0) {
        PostMessageA(panel, kFieldLeftMessage, wParam, lParam);
        return 0;
    }
    return HandlePageControl(panel, message, wParam, lParam);
}

bool RefocusFieldLeftUnchecked()
{
    HWND field = FieldLeftUnchecked;
    FieldLeftUnchecked = nullptr;
    if (!field || !IsWindow(field) || !IsWindowVisible(field) || !IsWindowEnabled(field)) return false;
    SetFocus(field);
    return true;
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
        case kFieldLeftMessage:
            CheckLeftField(window, wParam, lParam);
            return 0;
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
