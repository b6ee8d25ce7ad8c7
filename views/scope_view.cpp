// The oscilloscope view's window, selectors, captures and drawing.
#include "views/scope_view.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/control_ids.h"
#include "base/numbers.h"
#include "base/seams.h"
#include "base/winutil.h"
#include "base/worker_stop.h"
#include "config/instrument_config.h"
#include "config/slot_connection.h"
#include "link/connection.h"
#include "link/link.h"
#include "link/settings_commands.h"
#include "link/slots.h"
#include "logging/run_state.h"
#include "resources/resource_ids.h"
#include "views/scope_capture.h"
#include "views/view_legend.h"

namespace {

// Runs the oscilloscope window: it fills the selectors, starts single and continuous captures and
// paints the result. A single capture fetches into a record of its own; a continuous one shares
// CaptureJob with ScopeCaptureThread, which posts a message for each capture it has ready. Both
// end up in ScopeData for the slot, and a posted kScopeRefresh then renews the summary and
// invalidates the plot, so painting works from stored data and does not talk to the instrument.
// RunState decides whether the continuous button starts, stops or does nothing, and a slot mark
// has to be obtained before either kind of capture opens the link.
constexpr int32_t kModeSetting = 1;
constexpr int32_t kOscilloscopeMode = 6;
constexpr int32_t kGroupingSetting = 23;
constexpr int32_t kAttenuatorSetting = 24;
constexpr int32_t kShuntSetting = 25;
constexpr int32_t kWiringSetting = 82;
constexpr char kScopeCaption[] = "Scope Mode";
constexpr char kStillEndingText[] =
    "The last oscilloscope capture has not ended yet: the instrument still keeps it busy.\n\n"
    "Please try again in a moment.";
static_assert(kScopeSelectorCount == sizeof TraceColours / sizeof TraceColours[0], "one colour per selector");
// Menu items that stay grey while continuous capture runs: "Open CSV
// File ...", "Connection ...", "Harmonics", "Capture", "Measure".
constexpr UINT kBusyMenuItems[] = {IDM_OPEN_CSV, IDM_CONNECTION, IDM_HARMONICS, IDM_CAPTURE, IDM_MEASURE};

// Null until SetScopePhaseRange is called; InitScopeView then offers no phases, just "None" and
// possibly "Neutral".
ScopePhaseRange PhaseRangeRule = nullptr;
// Has static lifetime because the thread holds a pointer to it and can outlast the wait of a STOP.
// While the thread runs, armed says who may touch record and presence: the thread at 1, the window
// at 0.
ScopeCaptureJob CaptureJob{};
int TitleHeight = 0;

HWND Control(HWND view, int id) { return GetDlgItem(view, id); }

// True means the operator has been told and the press is over. Both capture buttons ask this
// before anything is opened.
bool Refuse(HWND view)
{
    if (InstrumentSlots[CurrentSlotIndex].seriesCode != SeriesKzb8) return false;
    ShowMessageBox(view, "The KZB800 Series is unable to perform Oscilloscope measurements", "Incompatable Instrument",
                   MB_ICONINFORMATION);
    return true;
}

// Captures store this answer when they start, because CurrentScreenGroup may have changed by the
// time their data are drawn.
bool SecondScreenGroup(const InstrumentSlot& slot) { return slot.seriesCode == SeriesKzb64 && CurrentScreenGroup == 1; }

// What a press found before it could capture.
enum class ScopeStart { Ready, NoLink, NoReply, NotScope };

// Opens the link and reads the instrument's mode into the configuration,
// asking once (a silent instrument is given up at its first read). Ready
// leaves the link open for the capture; otherwise it is closed again.
// Touches no window: it runs while the view stays answering.
ScopeStart OpenAndReadMode(InstrumentSlot& slot, instrument_config& config)
{
    if (ControlLink(LinkOpen, slot) != 0) return ScopeStart::NoLink;
    try {
        // Lives until the end of this try block, which is why CaptureScopeSingle makes another one
        // for its fetch.
        GiveUpAtFirstSilence promptly;
        config.ReadParameter(kModeSetting, slot, true, nullptr);
    } catch (int) {
        ControlLink(LinkClose, slot);
        return ScopeStart::NoReply;
    }
    // ReadParameter has just put the instrument's answer into the configuration, so this compares
    // the present mode and not one remembered from earlier.
    if (config.GetParameterInfo(kModeSetting).value == kOscilloscopeMode) return ScopeStart::Ready;
    ControlLink(LinkClose, slot);
    return ScopeStart::NotScope;
}

// A press that cannot capture says why, and the slot's last capture is not
// left on show as if it were this press's: the empty grid is.
void RefusePress(HWND view, ScopeStart start, int index)
{
    // A fresh record has valid 0, which makes DrawScopePlot stop after the grid and legend. The
    // refresh is posted before the message box, whose own message loop can then deliver it while
    // the box is open.
    ScopeData[index] = ScopeDataRecord{};
    PostMessageA(view, WM_COMMAND, kScopeRefresh, 0);
    if (start == ScopeStart::NotScope) {
        ShowMessageBox(view, "The connected KZB is not in Oscilloscope mode", kScopeCaption, MB_ICONINFORMATION);
        return;
    }
    // Both arms have to be std::string, and the named copy keeps the characters alive while the
    // box shows them.
    const std::string text = start == ScopeStart::NoLink ? LinkOpenFailureText(InstrumentSlots[index])
                                                         : std::string(ScopeFetchMessage(ScopeFetch::NoReply));
    ShowMessageBox(view, text.c_str(), kScopeCaption, ScopeFetchIcon(ScopeFetch::NoReply));
}

// A capture thread that outlasted its STOP still talks to its instrument:
// nothing new starts on it, and the operator is told.
bool LastCaptureStillEnding(HWND view)
{
    // CaptureJob is reused for each run, so starting again now would overwrite fields the old
    // thread still reads.
    if (!WorkerRuns(CaptureJob.thread)) return false;
    ShowMessageBox(view, kStillEndingText, kScopeCaption, MB_ICONINFORMATION);
    return true;
}

void SetBusyMenus(HWND owner, bool busy) { SetMenuItemsGreyed(owner, kBusyMenuItems, busy); }

// The end of continuous capture: the flag, the thread (bounded, the window
// alive meanwhile), the button and the menus. A thread still in a read after
// the wait keeps its handle and its slot's mark until it ends.
void StopContinuous(HWND view)
{
    // Has to come before the wait: the thread's loops end when RunState is no longer
    // RunScopeCapture, and without this the wait would run to its limit.
    RunState = RunIdle;
    StopWorker(CaptureJob.thread, ScopeStopWaitMs, view);
    SetWindowTextA(Control(view, kScopeContinuous), "Continuous");
    HWND owner = GetParent(view);
    SetBusyMenus(owner, false);
    PostMessageA(owner, WM_COMMAND, kMainRefreshCommand, 0);
}

// Rebuilds one selector: "None", the phases first to last, then the neutral if there is one. The
// phase number is kept as item data, because an entry's position in the list need not equal its
// phase.
void FillSelector(HWND combo, int index, int first, int last, bool neutral, bool dualScreen)
{
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    SetWindowLongPtrA(combo, GWLP_USERDATA, static_cast<LONG_PTR>(TraceColours[index]));
    auto add = [combo](const char* text, int phase) {
        // CB_ADDSTRING returns where the entry landed, which is the position its item data must be
        // attached to.
        const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendMessageA(combo, CB_SETITEMDATA, at, phase);
    };
    add("None", 0);
    int entries = 0;
    // A first of -1, as InitScopeView sets it before asking the rule, adds no phases.
    if (first >= 1) {
        // For the dual-screen series "Phase 5" is stored as (5 - 1) % 3 + 1 = 2, the trace
        // position it has within its group.
        for (int phase = first; phase <= last; ++phase, ++entries) {
            const std::string name = "Phase " + std::to_string(phase);
            // The record keeps three phases per screen group: the dual-screen
            // series' phases 4 to 6 are its second group's 1 to 3.
            add(name.c_str(), dualScreen ? (phase - 1) % 3 + 1 : phase);
        }
    }
    if (neutral) {
        add("Neutral", 4);
        ++entries;
    }
    // Selector k starts on entry k + 1, so the traces differ by default. With one phase and a
    // neutral there are two entries: the first selector shows the phase, the second the neutral,
    // and the other two fall back to "None".
    SendMessageA(combo, CB_SETCURSEL, index + 1 <= entries ? index + 1 : 0, 0);
}

void FillQuantity(HWND combo)
{
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    // The order is the quantity code itself: ReadScopeSelection takes the list position as 0 both,
    // 1 voltage, 2 current.
    for (const char* text : {"Both", "Voltage", "Current"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
}

void Refresh(HWND view)
{
    // Comes before the invalidation because the legend and the scaling of the traces both read the
    // summary when the plot is painted.
    SummariseScopeRanges(ReadScopeSelection(view), ScopeData[CurrentSlotIndex],
                         SecondScreenGroup(InstrumentSlots[CurrentSlotIndex]));
    RECT area;
    GetScopePlotRect(view, &area, false, nullptr);
    // No background erase is asked for: Paint fills the whole area through a buffer, and erasing
    // first would flicker.
    InvalidateRect(view, &area, FALSE);
}

// The texts and colours of the legend for a slot's capture.
struct LegendNames {
    const char* voltage;
    const char* current;
    const char* coupling;
    const char* bandwidth;
};

LegendNames NamesOf(int slot, const ScopeDataRecord& record)
{
    const InstrumentSlot& instrument = InstrumentSlots[slot];
    instrument_config* config = SlotConfigs[slot];
    // Attenuator and shunt are taken from the slot's configuration at the time of drawing, not
    // from the capture. Without a configuration both count as off.
    const bool attenuator = config && config->GetParameterInfo(kAttenuatorSetting).value == 1;
    const bool shunt = config && config->GetParameterInfo(kShuntSetting).value == 1;
    LegendNames names{"", "", "", ""};
    // With no such trace shown the name stays empty, and the legend shows its caption alone.
    if (record.maxVoltageRange != kScopeNone)
        names.voltage = ScopeRangeName(false, record.maxVoltageRange, instrument.seriesCode, instrument.currentOption,
                                       attenuator);
    if (record.maxCurrentRange != kScopeNone)
        names.current = ScopeRangeName(true, record.maxCurrentRange, instrument.seriesCode, instrument.currentOption,
                                       shunt);
    names.coupling = CouplingName(record.commonCoupling);
    names.bandwidth = BandwidthName(record.commonBandwidth);
    return names;
}

// DT_NOPREFIX draws an ampersand as it is instead of underlining the next letter. The rectangle is
// taken by value because DrawTextA wants a writable one and callers pass temporaries.
void DrawTextIn(HDC dc, const char* text, RECT rect, UINT format)
{
    DrawTextA(dc, text, -1, &rect, format | DT_SINGLELINE | DT_NOPREFIX);
}

void DrawTrace(HDC dc, COLORREF colour, const std::vector<POINT>& points)
{
    // ScopeTracePoints gives no points when a range code names no range; the trace is then left
    // out.
    if (points.empty()) return;
    HPEN pen = CreatePen(PS_SOLID, 2, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    Polyline(dc, points.data(), static_cast<int>(points.size()));
    // The old pen goes back first, since a GDI object should not be deleted while it is selected
    // into a device context.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// area is where the drawing goes in dc; origin is the top left of the view's
// drawing area in the view, which places the selectors' texts.
void DrawScopePlot(int slot, const RECT& area, HWND view, HDC dc, POINT origin)
{
    // Draws from back to front: frame and grid, texts, then traces. The selection is read from the
    // window on each drawing, while the samples come from the slot's stored record.
    const ScopeSelection selection = ReadScopeSelection(view);
    const int q = selection.quantity;
    const ScopeDataRecord& record = ScopeData[slot];
    // A capture of the other screen group is not this group's: the empty
    // grid, as before a capture.
    const bool onShow = ScopeCaptureOnShow(record, SecondScreenGroup(InstrumentSlots[slot]));
    const ScopePlotLayout layout = LayoutScopePlot(area, q);

    // The frame function gets a pointer to a copy, so layout.plot keeps its values for the grid
    // and the labels.
    RECT frame = layout.plot;
    DrawBevelFrame(dc, &frame, 4, true, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

    // The grid: tenths across, eighths down; with both quantities a solid
    // middle line parts voltage from current.
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(85, 85, 85));
    HPEN solid = CreatePen(PS_SOLID, 1, RGB(85, 85, 85));
    HGDIOBJ oldPen = SelectObject(dc, dotted);
    // Keeps the gaps of the dotted pen and the ground behind the texts unfilled. It stays in force
    // for all the text below.
    SetBkMode(dc, TRANSPARENT);
    for (int k = 1; k < 10; ++k) {
        const int x = layout.plot.left + k * layout.width / 10;
        MoveToEx(dc, x, layout.plot.top, nullptr);
        LineTo(dc, x, layout.plot.bottom);
    }
    for (int k = 1; k < 8; ++k) {
        const int y = layout.plot.top + k * layout.height / 8;
        SelectObject(dc, (k == 4 && q == 0) ? solid : dotted);
        MoveToEx(dc, layout.plot.left, y, nullptr);
        LineTo(dc, layout.plot.right, y);
    }
    SelectObject(dc, oldPen);
    DeleteObject(dotted);
    DeleteObject(solid);

    // A negative height asks for a character height of 12 units rather than a cell height.
    HFONT bold = CreateFontA(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Segoe UI");
    HGDIOBJ oldFont = SelectObject(dc, bold);

    // Each selector's text in its colour where the selector sits, so that a
    // picture of the drawing alone still names the traces.
    for (int k = 0; k < kScopeSelectorCount; ++k) {
        HWND combo = Control(view, kScopeFirstSelector + k);
        if (!combo || selection.entry[k] == 0) continue;
        char text[64] = "";
        GetWindowTextA(combo, text, sizeof text);
        // The selection field, not the drop-down list below it.
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        if (!GetComboBoxInfo(combo, &info)) continue;
        // rcItem is relative to the combo box. It is mapped to the view and then shifted into the
        // drawing: with origin (6, 30) and area at (0, 0), a field at (100, 50) in the view is
        // drawn at (95, 20).
        RECT rect = info.rcItem;
        MapWindowPoints(combo, view, reinterpret_cast<POINT*>(&rect), 2);
        OffsetRect(&rect, 1 - origin.x + area.left, area.top - origin.y);
        SetTextColor(dc, TraceColours[k]);
        DrawTextIn(dc, text, rect, DT_LEFT | DT_VCENTER);
    }
    SetTextColor(dc, RGB(0, 0, 0));

    char number[32] = "";
    // A capture of the other screen group shows 0 here, as an empty record would.
    FormatEngineering(onShow ? record.timebase : 0, number, sizeof number);
    const std::string timebase = std::string(number) + "s/div";
    DrawTextIn(dc, timebase.c_str(), {area.left + 160, area.bottom - 14, area.left + 160 + layout.width, area.bottom},
               DT_CENTER | DT_VCENTER);

    // Puts a label 20 pixels high, centred on a zero line, ending 10 pixels left of the plot.
    auto label = [&](const char* text, int zero) {
        DrawTextIn(dc, text, {layout.plot.left - 100, zero - 10, layout.plot.left - 10, zero + 10}, DT_RIGHT | DT_VCENTER);
    };
    if (q != 2) label("Voltage", layout.voltageZero);
    if (q != 1) label("Current", layout.currentZero);

    // The legend relies on the summary Refresh made. For a capture of the other screen group that
    // summary holds kScopeNone, so no range is named.
    const LegendNames names = NamesOf(slot, record);
    const std::string cells[4] = {std::string("Voltage Range: ") + names.voltage,
                                  std::string("Current Range: ") + names.current,
                                  std::string("Coupling: ") + names.coupling,
                                  std::string("Bandwidth: ") + names.bandwidth};
    const int cellWidth = layout.width / 4;
    for (int c = 0; c < 4; ++c) {
        const int left = layout.plot.left + c * cellWidth;
        DrawTextIn(dc, cells[c].c_str(), {left, layout.plot.top - 25, left + cellWidth, layout.plot.top - 5},
                   DT_CENTER | DT_VCENTER);
    }
    // The font is released before the return below, so a drawing without traces does not leak it.
    SelectObject(dc, oldFont);
    DeleteObject(bold);

    if (!record.valid || !onShow) return;
    const InstrumentSlot& instrument = InstrumentSlots[slot];
    const uint32_t series = instrument.seriesCode;
    const uint32_t option = instrument.currentOption;
    for (int k = 0; k < kScopeSelectorCount; ++k) {
        const int s = selection.entry[k];
        if (s < 1 || s > 4) continue;
        // Only the traces this capture fetched: one selected since is not
        // in it.
        if (q != 2 && s != 4 && record.fetched.Has(s - 1)) {
            // Each trace is scaled by its own range against the largest one shown, so all voltage
            // traces share one axis: a range of 100 beside one of 300 fills at most a third of the
            // span.
            const ScopeTrace& trace = record.traces[s - 1];
            DrawTrace(dc, TraceColours[k],
                      ScopeTracePoints(trace, layout, layout.voltageZero,
                                       ScopeRangeValue(false, trace.range, series, option),
                                       ScopeRangeValue(false, record.maxVoltageRange, series, option)));
        }
        // The neutral is allowed here, unlike for voltage: entry 4 is trace 3 + 4 = 7, the neutral
        // current.
        if (q != 1 && record.fetched.Has(3 + s)) {
            const ScopeTrace& trace = record.traces[3 + s];
            DrawTrace(dc, TraceColours[k],
                      ScopeTracePoints(trace, layout, layout.currentZero,
                                       ScopeRangeValue(true, trace.range, series, option),
                                       ScopeRangeValue(true, record.maxCurrentRange, series, option)));
        }
    }
}

void Paint(HWND view)
{
    RECT area;
    GetScopePlotRect(view, &area, false, nullptr);
    // The area is in view coordinates and DrawScopeView moves it to the top left corner of the
    // memory bitmap.
    PaintWindowBuffered(view, area, [&](HDC memory) { DrawScopeView(view, CurrentSlotIndex, memory, area); });
}

void EraseAroundPlot(HWND view, HDC dc)
{
    RECT client, area;
    // The plot's own rectangle is passed along to be left out, since Paint covers it completely.
    GetScopePlotRect(view, &area, false, &client);
    FillAroundRect(view, dc, client, area, nullptr);
}

LRESULT SelectorColour(HWND view, HDC dc, HWND control)
{
    // The message may name the combo box or a window inside it, so the parents are climbed until a
    // selector's id is found or the view is reached. For any other control the result is 0 and the
    // default colours apply.
    for (HWND window = control; window && window != view; window = GetParent(window)) {
        const int id = GetDlgCtrlID(window);
        if (id >= kScopeFirstSelector && id < kScopeFirstSelector + kScopeSelectorCount) {
            SetTextColor(dc, TraceColours[id - kScopeFirstSelector]);
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
    }
    return 0;
}

}  // namespace

// A variable rather than the constant itself, so the time StopContinuous waits can be changed at
// run time.
DWORD ScopeStopWaitMs = kScopeStopWaitMs;

void SetScopePhaseRange(ScopePhaseRange rule) { PhaseRangeRule = rule; }

// Gives the drawing area below the title, or the full client area when whole is set. Either
// pointer may be null. A client of 1000 x 600 with a title 30 high gives left 6, top 30, right 720
// and bottom 594.
void GetScopePlotRect(HWND view, RECT* area, bool whole, RECT* client)
{
    RECT rect{};
    GetClientRect(view, &rect);
    if (client) *client = rect;
    if (whole || !area) {
        if (area) *area = rect;
        return;
    }
    const int title = ClientHeightOnce(TitleHeight, Control(view, kScopeTitle));
    *area = {rect.left + 6, rect.top + title, rect.right - 280, rect.bottom - 6};
}

// The device context's corner (0, 0) stands for the area's top left, so any context will do, not
// just the window's. The area's place in the view is passed on separately, because the selector
// texts are located by it.
void DrawScopeView(HWND view, int slot, HDC dc, const RECT& area)
{
    RECT origin = {0, 0, area.right - area.left, area.bottom - area.top};
    FillRect(dc, &origin, ClassBackgroundBrush(view));
    DrawScopePlot(slot, origin, view, dc, {area.left, area.top});
}

ScopeSelection ReadScopeSelection(HWND view)
{
    ScopeSelection selection{};
    const LRESULT quantity = SendMessageA(Control(view, kScopeQuantity), CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 when nothing is selected, which is read as both quantities.
    selection.quantity = (quantity >= 0 && quantity <= 2) ? static_cast<int>(quantity) : 0;
    for (int k = 0; k < kScopeSelectorCount; ++k) {
        HWND combo = Control(view, kScopeFirstSelector + k);
        const LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
        // Position 0 is "None" and -1 is no selection, and both become 0. Other positions are
        // translated by their item data, so a list of "None" and "Phase 2" gives 2 for position 1.
        selection.entry[k] = at > 0 ? static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, at, 0)) : 0;
    }
    return selection;
}

void SetScopeTitle(HWND view, int slot)
{
    char title[64];
    std::snprintf(title, sizeof title, "KZB%d Oscilloscope", slot + 1);
    SetWindowTextA(Control(view, kScopeTitle), title);
    PostMessageA(view, WM_COMMAND, kScopeRefresh, 0);
}

void InitScopeView(HWND view)
{
    const int index = CurrentSlotIndex;
    const InstrumentSlot& slot = InstrumentSlots[index];
    instrument_config* config = SlotConfigs[index];
    // Without a configuration the wiring is unknown and the selectors keep what they have.
    if (!config) return;
    const bool dualScreen = slot.seriesCode == SeriesKzb64;
    int grouping = 0;
    if (dualScreen) {
        // Copies the shown group's settings over the slot's own configuration object, so the
        // wiring and grouping read below, and later the legend, follow that group.
        if (instrument_config* group = GetScreenGroupConfig(CurrentScreenGroup)) *config = *group;
        grouping = config->GetParameterInfo(kGroupingSetting).value;
    }
    const int wiring = config->GetParameterInfo(kWiringSetting).value;
    int first = -1, last = -1;
    if (PhaseRangeRule) PhaseRangeRule(slot, wiring, CurrentScreenGroup, grouping, &first, &last);
    // Single-screen series offer the neutral whatever the wiring. The dual-screen series lacks it
    // with six phases under any grouping but 0, and with four phases under grouping 3.
    const bool neutral =
        !(dualScreen && ((grouping != 0 && slot.phaseCount == 6) || (grouping == 3 && slot.phaseCount == 4)));
    for (int k = 0; k < kScopeSelectorCount; ++k)
        FillSelector(Control(view, kScopeFirstSelector + k), k, first, last, neutral, dualScreen);
    FillQuantity(Control(view, kScopeQuantity));
    // Called directly because setting a selection by message sends no CBN_SELCHANGE, so the new
    // entries would not cause a refresh by themselves.
    Refresh(view);
}

void CaptureScopeSingle(HWND view)
{
    if (LastCaptureStillEnding(view)) return;
    // Fixed at the press: the view goes on answering during the fetch, and the result must go to
    // the slot it was started for even if the current one changes.
    const int index = CurrentSlotIndex;
    // Held on the stack, so each way out of this function lets go of the slot.
    SlotJob mark(index);
    if (!mark.Runs()) {
        ShowMessageBox(view, kInstrumentStillBusyText, kScopeCaption, MB_ICONINFORMATION);
        return;
    }
    InstrumentSlot& slot = InstrumentSlots[index];
    instrument_config& config = *SlotConfigs[index];
    const bool secondGroup = SecondScreenGroup(slot);
    // Window contents are read here, before the fetch begins, so the work below uses values
    // settled at the press.
    const ScopeTracePresence presence = PresenceOfSelection(ReadScopeSelection(view));
    // Fetched into a record of its own, cleared first, while the view goes
    // on painting the slot's last capture.
    auto record = std::make_unique<ScopeDataRecord>();
    ScopeStart start = ScopeStart::NoLink;
    ScopeFetch fetched = ScopeFetch::Ok;
    RunWhileAnswering(view, [&] {
        start = OpenAndReadMode(slot, config);
        // OpenAndReadMode has closed the link itself unless it says Ready.
        if (start != ScopeStart::Ready) return;
        GiveUpAtFirstSilence promptly;
        SendCommand("HOLD#,ON\n", slot);
        // FetchScopePlot reports failure by its result, so the hold is released and the link
        // closed after a failed fetch too.
        fetched = FetchScopePlot(slot, secondGroup, presence, *record);
        SendCommand("HOLD#,OFF\n", slot);
        ControlLink(LinkClose, slot);
    });
    if (start != ScopeStart::Ready) {
        RefusePress(view, start, index);
        return;
    }
    // A capture that failed leaves its cleared record: no picture that looks
    // like its own.
    ScopeData[index] = *record;
    if (fetched != ScopeFetch::Ok)
        ShowMessageBox(view, ScopeFetchMessage(fetched), kScopeCaption, ScopeFetchIcon(fetched));
}

// Starts continuous capture or ends the one running. A start checks the instrument first, then
// fills the job, and creates the thread last.
void ToggleScopeContinuous(HWND view)
{
    HWND owner = GetParent(view);
    // Another run (logging, a harmonics download) is not this button's to end.
    if (RunState.load() == RunScopeCapture) {
        StopContinuous(view);
        return;
    }
    if (RunState.load() != RunIdle) return;
    if (LastCaptureStillEnding(view)) return;
    const int index = CurrentSlotIndex;
    // On the heap because ownership passes to the thread. Until that handover, an early return
    // releases the slot.
    auto mark = std::make_unique<SlotJob>(index);
    if (!mark->Runs()) {
        ShowMessageBox(view, kInstrumentStillBusyText, kScopeCaption, MB_ICONINFORMATION);
        return;
    }
    InstrumentSlot& slot = InstrumentSlots[index];
    instrument_config& config = *SlotConfigs[index];
    ScopeStart start = ScopeStart::NoLink;
    RunWhileAnswering(view, [&] {
        start = OpenAndReadMode(slot, config);
        // This opening serves to check the mode; the thread opens the link again for itself.
        if (start == ScopeStart::Ready) ControlLink(LinkClose, slot);
    });
    if (start != ScopeStart::Ready) {
        RefusePress(view, start, index);
        return;
    }

    // Set before the thread exists: its loop runs while RunState is RunScopeCapture, so a thread
    // started earlier could end at once.
    RunState = RunScopeCapture;
    CaptureJob.owner = owner;
    CaptureJob.view = view;
    CaptureJob.slot = static_cast<uint32_t>(index);
    CaptureJob.secondScreenGroup = SecondScreenGroup(slot);
    CaptureJob.presence = PresenceOfSelection(ReadScopeSelection(view));
    std::memset(&CaptureJob.record, 0, sizeof CaptureJob.record);
    CaptureJob.armed = 1;
    // Handed over before CreateThread, since the thread resets the mark as it ends and may do so
    // at any time after it starts.
    CaptureJob.slotMark = std::move(mark);
    CaptureJob.thread = CreateThread(nullptr, 0, ScopeCaptureThread, &CaptureJob, 0, nullptr);
    if (!CaptureJob.thread) {
        // No thread will let go of the slot, so it is done here, and the run state is put back for
        // the next press.
        CaptureJob.slotMark.reset();
        RunState = RunIdle;
        ShowMessageBox(owner, "The measurement thread failed!!", "Pellucor", MB_ICONINFORMATION);
        return;
    }
    SetBusyMenus(owner, true);
    SetWindowTextA(Control(view, kScopeContinuous), "STOP");
    PostMessageA(owner, WM_COMMAND, kMainRefreshCommand, 0);
}

// Ends a capture without touching the button or the menus, unlike StopContinuous. Another kind of
// run keeps its RunState. The result is StopWorker's for the given time limit.
bool EndScopeCapture(uint32_t timeoutMs, HWND window)
{
    if (RunState.load() == RunScopeCapture) RunState = RunIdle;
    return StopWorker(CaptureJob.thread, timeoutMs, window);
}

bool HandleScopeViewCommand(HWND view, WPARAM wParam, LPARAM)
{
    const int id = LOWORD(wParam);
    switch (id) {
    case kScopeSingle:
        if (!Refuse(view)) {
            CaptureScopeSingle(view);
            // Needed after failures as well: the stored record has been replaced, and its summary
            // fields are still zero until Refresh fills them.
            PostMessageA(view, WM_COMMAND, kScopeRefresh, 0);
        }
        return true;
    case kScopeContinuous:
        if (!Refuse(view)) ToggleScopeContinuous(view);
        return true;
    case kScopeFirstSelector:
    case kScopeFirstSelector + 1:
    case kScopeFirstSelector + 2:
    case kScopeFirstSelector + 3:
    case kScopeQuantity:
        // Other notifications of the combo boxes, such as opening the list, count as handled and
        // change nothing.
        if (HIWORD(wParam) == CBN_SELCHANGE) PostMessageA(view, WM_COMMAND, kScopeRefresh, 0);
        return true;
    case kScopeCaptured:
        // The thread waits until re-armed, so its record holds still here.
        if (RunState.load() == RunScopeCapture && !CaptureJob.armed.load()) {
            // Copied out before re-arming, because from then on the thread may clear and refill
            // the record.
            ScopeData[CaptureJob.slot] = CaptureJob.record;
            // A selection changed during a run takes effect here, for the next capture. It too
            // must be written before armed is set.
            CaptureJob.presence = PresenceOfSelection(ReadScopeSelection(view));
            CaptureJob.armed = 1;
            PostMessageA(view, WM_COMMAND, kScopeRefresh, 0);
        }
        return true;
    case kScopeCaptureEnded:
        // The message can arrive after the operator has pressed STOP; the run is then over and
        // nothing is reported.
        if (RunState.load() == RunScopeCapture) {
            // Stopping comes before the message box, so the button and menus are back to normal
            // while it is open.
            StopContinuous(view);
            ShowMessageBox(view, "No response from the instrument", kScopeCaption, MB_ICONEXCLAMATION);
        }
        return true;
    case kScopeRefresh:
        Refresh(view);
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK ScopeViewWndProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // The plot's size follows the window's, so the surroundings are erased and everything is
        // drawn anew.
        InvalidateRect(view, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        EraseAroundPlot(view, reinterpret_cast<HDC>(wParam));
        // Non-zero tells Windows that the background is done, which keeps it from being erased
        // again in painting.
        return 1;
    case WM_PAINT:
        Paint(view);
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        // A result of 0 means the control is no selector, and the message goes on to the default
        // handling.
        if (LRESULT brush = SelectorColour(view, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
            return brush;
        break;
    case WM_COMMAND:
        if (HandleScopeViewCommand(view, wParam, lParam)) return 0;
        break;
    default:
        break;
    }
    return DefWindowProcA(view, message, wParam, lParam);
}
