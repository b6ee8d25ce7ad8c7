// The configuration panel's grid, page state and window blocks.
#include "panel/config_grid.h"

#include <commctrl.h>

#include <cstdio>
#include <utility>

#include "config/instrument_config.h"
#include "config/param_tables.h"
#include "link/connection.h"
#include "link/slots.h"

// Maps the current instrument to its series group and configuration object, and manages the
// windows of the panel's pages on one shared grid. A page's labels and controls are created hidden
// and without size, and kept in the page's block, where one slot number ties label, control and
// control id together. Placing a slot copies both handles into a grid row, then moves and shows
// them. The grid owns just the up-downs: clearing it hides the page windows, while
// DestroyPageWindows ends them. Clear the grid before placing another page, since placing
// overwrites a cell without hiding the window it held.
SeriesGroup SeriesGroupOf(uint32_t seriesCode)
{
    if (seriesCode == SeriesKzb65) return SeriesGroup::Kzb65;
    if (seriesCode == SeriesKzb62 || seriesCode == SeriesKzb63) return SeriesGroup::Kzb62;
    if (seriesCode == SeriesKzb61 || seriesCode == SeriesKzb8) return SeriesGroup::Kzb61;
    if (seriesCode == SeriesKzb64) return SeriesGroup::Kzb64;
    // Catches unlisted codes too, so a caller always gets a usable group.
    return SeriesGroup::Kzb68;
}

namespace {
// Guards both the slot table and the configuration table, which are indexed by the same number.
bool ValidSlotIndex() { return CurrentSlotIndex >= 0 && CurrentSlotIndex < kSlotCount; }
}  // namespace

SeriesGroup CurrentSeriesGroup()
{
    return ValidSlotIndex() ? SeriesGroupOf(InstrumentSlots[CurrentSlotIndex].seriesCode) : SeriesGroup::Kzb68;
}

// One configuration type stands for its whole group: Kzb63 instruments, for example, use the Kzb62
// names.
const char* const* GroupNameBlock(SeriesGroup group)
{
    switch (group) {
    case SeriesGroup::Kzb65: return ParamNameBlock(ConfigKzb65);
    case SeriesGroup::Kzb62: return ParamNameBlock(ConfigKzb62);
    case SeriesGroup::Kzb61: return ParamNameBlock(ConfigKzb61);
    case SeriesGroup::Kzb64: return ParamNameBlock(ConfigKzb64);
    default: return ParamNameBlock(ConfigKzb68);
    }
}

instrument_config* CurrentPanelConfig() { return ValidSlotIndex() ? SlotConfigs[CurrentSlotIndex] : nullptr; }

// ---------------------------------------------------------------------------
// Grid

ConfigGridCell ConfigGridCells[kGridCellCount] = {};

namespace {
constexpr GridPoint Label(int column, int line)
{
    constexpr int32_t kX[3] = {263, 505, 755};
    // Lines are 25 apart and cells 21 high, leaving a gap of 4. Label(1, 2) is at 505, 82 and its
    // control at 629, 79: three higher, and 124 to the right, which clears the label's width of
    // 115.
    return {kX[column], 32 + 25 * line};
}
constexpr GridPoint Control(int column, int line)
{
    constexpr int32_t kX[3] = {386, 629, 874};
    return {kX[column], 29 + 25 * line};
}
}  // namespace

// Labels fill the first half and controls the second, column by column. PlaceConfigRow relies on
// this: row 7 takes points 7 and 22, which are Label(1, 2) and Control(1, 2).
GridPoint ConfigGridOrigins[kGridPointCount] = {
    Label(0, 0),   Label(0, 1),   Label(0, 2),   Label(0, 3),   Label(0, 4),
    Label(1, 0),   Label(1, 1),   Label(1, 2),   Label(1, 3),   Label(1, 4),
    Label(2, 0),   Label(2, 1),   Label(2, 2),   Label(2, 3),   Label(2, 4),
    Control(0, 0), Control(0, 1), Control(0, 2), Control(0, 3), Control(0, 4),
    Control(1, 0), Control(1, 1), Control(1, 2), Control(1, 3), Control(1, 4),
    Control(2, 0), Control(2, 1), Control(2, 2), Control(2, 3), Control(2, 4),
};
GridPoint ConfigCellSize = {115, 21};

// A negative row clears the whole grid; any other row places one label and control pair. With 30
// cells, half is 15 and row 14 is the last one accepted; a higher row is ignored.
void PlaceConfigRow(int row, HWND label, HWND control, const GridPoint* origins, ConfigGridCell* cells,
                    GridPoint size, int cellCount, bool spin, int16_t low, int16_t high)
{
    const int half = cellCount / 2;
    if (row < 0) {
        for (int i = 0; i < cellCount; ++i) {
            // The window is hidden and not destroyed, because its page block still holds the
            // handle and may place it again. The up-down is known to this cell alone, so it has to
            // be destroyed here.
            if (cells[i].window) ShowWindow(cells[i].window, SW_HIDE);
            if (cells[i].buddy) DestroyWindow(cells[i].buddy);
            cells[i] = {};
        }
        return;
    }
    if (row + half >= cellCount) return;
    cells[row].window = label;
    cells[row + half].window = control;
    for (auto [window, point] : {std::pair{label, origins[row]}, std::pair{control, origins[row + half]}}) {
        // Either half of a row may be missing; the other is still placed.
        if (!window) continue;
        MoveWindow(window, point.x, point.y, size.x, size.y, FALSE);
        ShowWindow(window, SW_SHOW);
    }
    if (control && spin) {
        // Created with no size because UDM_SETBUDDY fits it to the right edge of the control,
        // which must therefore have its final position by now. UDS_NOTHOUSANDS matters to the
        // command engine, which does not take "2,500" as a whole number.
        HWND updown = CreateWindowExA(0, UPDOWN_CLASSA, nullptr,
                                      WS_CHILD | WS_VISIBLE | WS_BORDER | UDS_ARROWKEYS | UDS_ALIGNRIGHT |
                                          UDS_SETBUDDYINT | UDS_NOTHOUSANDS,
                                      0, 0, 0, 0, GetParent(control), nullptr,
                                      reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(control, GWLP_HINSTANCE)), nullptr);
        cells[row + half].buddy = updown;
        if (updown) {
            SendMessageA(updown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(control), 0);
            // The message wants the upper limit in the low word and the lower limit in the high
            // word, hence high before low.
            SendMessageA(updown, UDM_SETRANGE, 0, MAKELPARAM(high, low));
        }
    }
}

void PlaceConfigRowNoSpin(int row, HWND label, HWND control)
{
    PlaceConfigRow(row, label, control, ConfigGridOrigins, ConfigGridCells, ConfigCellSize, kGridCellCount, false,
                   0, 0);
}

void ClearConfigGrid() { PlaceConfigRowNoSpin(-1, nullptr, nullptr); }

void ScaleGridPoints(GridPoint* points, int count, GridPoint* size)
{
    // The control tables' factors are the screen size over itself: design
    // units are pixels. Kept as the tables compute it, product first.
    const int64_t width = GetSystemMetrics(SM_CXSCREEN);
    const int64_t height = GetSystemMetrics(SM_CYSCREEN);
    // GetSystemMetrics returns 0 on failure, which would otherwise become a divisor below.
    if (width <= 0 || height <= 0) return;
    auto scale = [&](GridPoint& p) {
        // The 64-bit width keeps the product from overflowing. At a width of 1920, 263 becomes
        // 504960 and then 263 again.
        p.x = static_cast<int32_t>(p.x * width / width);
        p.y = static_cast<int32_t>(p.y * height / height);
    };
    for (int i = 0; i < count; ++i) scale(points[i]);
    scale(*size);
}

void SyncGridEnabled(const ConfigGridCell* cells, int count)
{
    // Cell 0, the label of row 0, supplies the parent window, so nothing is changed while that
    // cell is empty.
    if (count <= 0 || !cells[0].window) return;
    const BOOL enabled = IsWindowEnabled(GetParent(cells[0].window));
    for (int i = 0; i < count; ++i)
        if (cells[i].window) EnableWindow(cells[i].window, enabled);
}

// ---------------------------------------------------------------------------
// Pages

int32_t ConfigPageIndex = 0;
uint8_t ConfigPageRecreateFlags[kConfigPageCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
int32_t RangeSubpage = 0;

namespace {
constexpr int kBlockHalf = 20;
constexpr int kAppOptionsHalf = 50;
// Each page has room for the largest layout, 50 labels and 50 controls. A page with a capacity of
// 20 uses the first 40 entries, and the rest stay null.
HWND g_pageWindows[kConfigPageCount][2 * kAppOptionsHalf] = {};

bool ValidPage(int pageId) { return pageId >= 0 && pageId < kConfigPageCount; }
}  // namespace

// PagePowerAnalyzerMore takes the last hundred, out of sequence, so each page after it moves down
// by one: the page numbered directly above it gets the hundred its own number would have given.
int ConfigControlIdBase(int pageId)
{
    if (pageId == PagePowerAnalyzerMore) return 26700;
    if (pageId > PagePowerAnalyzerMore) return 25000 + 100 * (pageId - 1);
    return 25000 + 100 * pageId;
}

// The inverse of ConfigControlIdBase, and it must stay in step with it. It searches the bases
// instead of dividing, because ids do not follow page order throughout. The upper bound is the end
// of the hundred starting at 26700.
int PageOfControlId(int id)
{
    if (id < 25000 || id >= 26800) return -1;
    for (int page = 0; page < kConfigPageCount; ++page) {
        int base = ConfigControlIdBase(page);
        if (id >= base && id < base + 100) return page;
    }
    return -1;
}

// Also the distance from a label to its control within the block: slot 3 has its control at index
// 23, or at 53 on PageAppOptions.
int PageSlotCapacity(int pageId) { return pageId == PageAppOptions ? kAppOptionsHalf : kBlockHalf; }

HWND* PageWindowBlock(int pageId) { return ValidPage(pageId) ? g_pageWindows[pageId] : nullptr; }
HWND* PageLabelBlock(int pageId) { return PageWindowBlock(pageId); }

HWND PageLabel(int pageId, int slot)
{
    if (!ValidPage(pageId) || slot < 0 || slot >= PageSlotCapacity(pageId)) return nullptr;
    return g_pageWindows[pageId][slot];
}

HWND PageControl(int pageId, int slot)
{
    if (!ValidPage(pageId) || slot < 0 || slot >= PageSlotCapacity(pageId)) return nullptr;
    return g_pageWindows[pageId][PageSlotCapacity(pageId) + slot];
}

// Leaves the page's block all null, so a second call does nothing and the slot getters return null
// until the page is created again.
void DestroyPageWindows(int pageId)
{
    if (!ValidPage(pageId)) return;
    for (HWND& window : g_pageWindows[pageId]) {
        if (!window) continue;
        // A placed window leaves the grid with its up-down before it goes.
        for (ConfigGridCell& cell : ConfigGridCells) {
            // Emptying the cell keeps a later ClearConfigGrid or SyncGridEnabled from using a
            // destroyed handle.
            if (cell.window != window) continue;
            if (cell.buddy) DestroyWindow(cell.buddy);
            cell = {};
        }
        DestroyWindow(window);
        window = nullptr;
    }
}

void PlaceSlot(int row, int pageId, int slot) { PlaceConfigRowNoSpin(row, PageLabel(pageId, slot), PageControl(pageId, slot)); }

void PlaceSlotSpin(int row, int pageId, int slot, int16_t low, int16_t high)
{
    PlaceConfigRow(row, PageLabel(pageId, slot), PageControl(pageId, slot), ConfigGridOrigins, ConfigGridCells,
                   ConfigCellSize, kGridCellCount, true, low, high);
}

// ---------------------------------------------------------------------------
// Creating labels and controls

void CreateParamLabels(HWND parent, HINSTANCE instance, HWND* labels, int count, const char* const* names,
                       const int* params, HFONT font)
{
    for (int k = 0; k < count; ++k) {
        const int p = params[k];
        // A parameter of -1 marks an unused slot: its entry stays as it was and the later slots
        // keep their numbers.
        if (p == -1) continue;
        const char* text = (names && p >= 0 && p < kNameBlockSize) ? names[p] : "";
        labels[k] = CreateWindowExA(0, "Static", text, WS_CHILD | SS_RIGHT, 0, 0, 0, 0, parent,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(-1)), instance, nullptr);
        if (labels[k]) SendMessageA(labels[k], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}

// Slot k gets the id idBase + k and the block entry offset + k. For PageControl and the command
// engine to find it, idBase must be the page's ConfigControlIdBase and offset its
// PageSlotCapacity.
void CreateParamControls(instrument_config& config, HWND parent, HINSTANCE instance, HWND* block, int count,
                         int idBase, const int* kinds, const int* params, int offset, HFONT font)
{
    struct KindClass {
        const char* className;
        DWORD style;
        DWORD exStyle;
    };
    // Indexed by the kind's value, so the order must match the Kind constants. A new kind needs
    // its row here and a wider bound in the check below.
    static const KindClass kKinds[] = {
        {"ComboBox", WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, 0},
        {"Static", WS_CHILD, 0},
        {"Edit", WS_CHILD, WS_EX_CLIENTEDGE},
        {"Edit", WS_CHILD, WS_EX_CLIENTEDGE},
        {"Edit", WS_CHILD | ES_READONLY, WS_EX_CLIENTEDGE},
    };
    for (int k = 0; k < count; ++k) {
        const int p = params[k];
        if (p == -1) continue;
        if (kinds[k] < 0 || kinds[k] > KindEditReadOnly) continue;
        const KindClass& c = kKinds[kinds[k]];
        HWND window = CreateWindowExA(c.exStyle, c.className, "", c.style, 0, 0, 0, 0, parent,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(idBase + k)), instance, nullptr);
        block[offset + k] = window;
        if (!window) continue;
        SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // A field takes no more than a parameter stores: it never shows a
        // text that the instrument would not get.
        if (kinds[k] == KindEdit || kinds[k] == KindEditNumber)
            SendMessageA(window, EM_LIMITTEXT, kParamTextSize - 1, 0);
        if (kinds[k] != KindCombo) continue;
        if (const ConfigParameter* record = config.GetParameter(p)) {
            // The command engine stores a box's selected index as the parameter's value, so
            // options go in unsorted and in table order. A null option is added as a blank line to
            // keep the later indexes right.
            for (const char* option : record->options)
                SendMessageA(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(option ? option : ""));
        }
    }
}

// The format must take exactly one string. A result longer than 127 characters is cut to fit the
// buffer.
void SetTextFormatted(HWND window, const char* argument, const char* format)
{
    char text[128];
    std::snprintf(text, sizeof text, format, argument);
    SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}
