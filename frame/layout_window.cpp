// The layout applied to the control tables and their windows.
#include "frame/layout.h"

#include <initializer_list>

#include "base/control_ids.h"

namespace {
// The results panel (0 to 3) whose window record this is, or -1.
int PanelOfRecord(const ControlRecord* record)
{
    // The match is by address, not by contents, so a copy of a panel's record gives -1. Callers
    // must pass the table entry itself.
    for (int k = 0; k < kResultsPanelCount; ++k)
        if (record == &MeasureViewControls[kResultsPanelRecords[k]]) return k;
    return -1;
}

// Every record in layout order: views before the tables of their children,
// the four results panels record position by record position.
template <typename Visit>
void ForEachRecordInLayoutOrder(Visit visit)
{
    // Visits one table from first record to last; the visitor gets a reference, so what it
    // computes lands in the table itself.
    auto table = [&](ControlRecord* records, int count) {
        for (int i = 0; i < count; ++i) visit(records[i]);
    };
    table(MainControls, kMainControlCount);
    table(ConfigPanelControls, kConfigPanelControlCount);
    table(MeasureViewControls, kMeasureViewControlCount);
    // Record i of all four panels comes before record i + 1 of the first, so the index loop stays
    // outside the panel loop.
    for (int i = 0; i < kResultsPanelControlCount; ++i)
        for (int k = 0; k < kResultsPanelCount; ++k) visit(ResultsPanelControls[k][i]);
    table(ScopeViewControls, kScopeViewControlCount);
    table(CaptureViewControls, kCaptureViewControlCount);
    table(HarmonicsViewControls, kHarmonicsViewControlCount);
    table(HarmonicsChartControls, kHarmonicsChartControlCount);
}

// Each results panel takes its rectangle for the layout mode; the results
// list (and, with harmonics set, the harmonics chart and list) take their own.
void SelectPanelVariants(bool harmonicsToo)
{
    // For a panel that the mode does not show, PanelVariantRecord gives the panel's own record, so
    // its rectangle falls back to its own design.
    for (int k = 0; k < kResultsPanelCount; ++k)
        SelectLayoutVariant(MeasureViewControls, kResultsPanelRecords[k], PanelVariantRecord(PanelLayoutMode, k));
    // Naming a record as its own variant resets it to its design. That drops the height an earlier
    // ShiftViewsForSettingsPanel added, which would otherwise pile up with each layout.
    SelectLayoutVariant(MeasureViewControls, kResultsListRecord, kResultsListRecord);
    if (harmonicsToo) {
        SelectLayoutVariant(HarmonicsViewControls, kHarmonicsChartRecord, kHarmonicsChartRecord);
        SelectLayoutVariant(HarmonicsViewControls, kHarmonicsListRecord, kHarmonicsListRecord);
    }
}

// A record whose window was not created has a null handle and is passed over, so callers need no
// test of their own.
void ShowIf(HWND window, bool show)
{
    if (window) ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}

// A window's own shown state, whether or not its parents are visible yet (the
// layout also runs while the main window is being created, still hidden).
bool Shown(HWND window) { return window && (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE); }
}  // namespace

void ReadScreenSize()
{
    ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
}

// This adds to the design size in place, so it must run once only, and before ScaleControlTable
// copies the design into the scaled and current rectangles.
void AddFrameToWindowSize(ControlRecord& record)
{
    record.design.w += FrameGrowth(GetSystemMetrics(SM_CXFRAME));
    record.design.h += FrameGrowth(GetSystemMetrics(SM_CYFRAME));
}

// The tables are designed for the screen they run on: the scale factor is 1.
void ScaleControlTable(ControlRecord* table, int count)
{
    for (int i = 0; i < count; ++i) table[i].scaled = table[i].current = table[i].design;
}

// The design rectangles are completed first and copied last: a design changed after its table has
// been scaled would not reach the scaled or current rectangle.
void PrepareControlTables()
{
    // The four main views occupy the same area, so the measure view's design is the one place
    // where that area is set.
    for (int view : {MainScopeView, MainCaptureView, MainHarmonicsView})
        MainControls[view].design = MainControls[MainMeasureView].design;
    ReadScreenSize();
    ScaleControlTable(&MainWindowRecord, 1);
    const int scrollHeight = GetSystemMetrics(SM_CYHSCROLL);
    // The scroll bar's id differs from panel to panel by kPanelIdStep, so panel 2 looks for
    // kPanelScrollBarId + 2 * kPanelIdStep. Its height follows the system's setting.
    for (int k = 0; k < kResultsPanelCount; ++k)
        for (ControlRecord& record : ResultsPanelControls[k])
            if (record.id == static_cast<UINT>(kPanelScrollBarId + kPanelIdStep * k)) record.design.h = scrollHeight;
    for (const ControlTable& table : AllControlTables) ScaleControlTable(table.records, table.count);
}

// Only the design of j is read and no design is written, so a layout can be selected again and
// again, and i equal to j restores the record.
void SelectLayoutVariant(ControlRecord* table, int i, int j)
{
    table[i].scaled = table[i].current = table[j].design;
}

// RelayoutControls does not visit the main window's record, so its current size stays the initial
// one. With 1024 recorded and the window dragged to 1100 wide, dx is 76.
Growth MainWindowGrowth()
{
    RECT outer;
    if (!MainWindowRecord.window || !GetWindowRect(MainWindowRecord.window, &outer)) return {0, 0};
    return {(outer.right - outer.left) - MainWindowRecord.current.w,
            (outer.bottom - outer.top) - MainWindowRecord.current.h};
}

// Gathers the live inputs for the plain function of the same name. The growth is read only for a
// stretched record and the parent's size only for an anchored one; otherwise they stay 0.
bool ComputeAnchoredRect(ControlRecord& record)
{
    AnchorContext context{};
    if (record.stretch != 0) context.growth = MainWindowGrowth();
    context.panel = PanelOfRecord(&record);
    context.layoutMode = PanelLayoutMode;
    if (record.anchor != 0) {
        RECT client{};
        // This is the parent's size at this moment, so the parent must have been moved before its
        // children are computed. The layout order sees to that.
        if (record.parent) GetClientRect(record.parent, &client);
        context.parentWidth = client.right - client.left;
        context.parentHeight = client.bottom - client.top;
    }
    return ComputeAnchoredRect(record.scaled, record.current, record.stretch, record.anchor, context);
}

void RelayoutControls()
{
    // There is room for every record that ForEachRecordInLayoutOrder visits, since count is not
    // checked below. A table added there must be added to this sum too.
    HWND anchored[kMainControlCount + kConfigPanelControlCount + kMeasureViewControlCount +
                  kResultsPanelCount * kResultsPanelControlCount + kScopeViewControlCount + kCaptureViewControlCount +
                  kHarmonicsViewControlCount + kHarmonicsChartControlCount];
    int count = 0;
    ForEachRecordInLayoutOrder([&](ControlRecord& record) {
        // The rectangle is computed before the window is tested, so a record without a window
        // still gets its current rectangle updated.
        if (!ComputeAnchoredRect(record) || !record.window) return;
        MoveWindow(record.window, record.current.x, record.current.y, record.current.w, record.current.h, TRUE);
        if (record.anchor != 0) anchored[count++] = record.window;
    });
    // Anchored controls are repainted once more after the last move, when their neighbours are in
    // place too.
    for (int i = 0; i < count; ++i) InvalidateRect(anchored[i], nullptr, FALSE);
}

void LayoutMainViews(bool hidden)
{
    ShowIf(MainControls[MainConfigPanel].window, !hidden);

    // When the configuration panel comes back, the visible view is hidden while everything moves
    // and shown again at the end. When the panel goes away the handle stays null, and both ShowIf
    // calls do nothing.
    HWND hiddenView = nullptr;
    if (!hidden)
        for (int view : {MainMeasureView, MainScopeView, MainCaptureView, MainHarmonicsView}) {
            HWND window = MainControls[view].window;
            if (Shown(window)) hiddenView = window;
        }
    ShowIf(hiddenView, false);

    for (int view : {MainMeasureView, MainScopeView, MainCaptureView, MainHarmonicsView})
        SelectLayoutVariant(MainControls, view, hidden ? MainFullAreaVariant : MainMeasureView);
    // The order matters here: the variants reset the rectangles, the shift adds to them, and the
    // relayout then computes from the result and moves the windows.
    SelectPanelVariants(true);
    if (hidden) ShiftViewsForSettingsPanel(false);
    RelayoutControls();

    ShowIf(hiddenView, true);
}

void ShowResultsPanels()
{
    // A mode outside 0 to 14 leaves the panels shown or hidden as they are; the layout below still
    // runs.
    if (PanelLayoutMode >= 0 && PanelLayoutMode < kPanelLayoutModes)
        for (int k = 0; k < kResultsPanelCount; ++k)
            ShowIf(GetResultsPanelWindow(k), PanelShownInLayout(PanelLayoutMode, k));
    SelectPanelVariants(false);
    // The harmonics rectangles were not reset above, so they must not be shifted either: their
    // height would grow with every change of the panel layout.
    if (!Shown(MainControls[MainConfigPanel].window)) ShiftViewsForSettingsPanel(true);
    RelayoutControls();
}

// All changes are added to what the rectangles hold, so the caller must have reset them with
// SelectPanelVariants just before, and must call RelayoutControls afterwards to move the windows.
void ShiftViewsForSettingsPanel(bool keepHarmonics)
{
    // The height given up is the distance between the tops of the two designs: a view at y 250 and
    // a full area at y 50 would give 200.
    const int d = MainControls[MainMeasureView].design.y - MainControls[MainFullAreaVariant].design.y;
    const SettingsPanelShift shift = ComputeSettingsPanelShift(PanelLayoutMode, keepHarmonics, d);
    for (int k = 0; k < kResultsPanelCount; ++k) {
        ControlRecord& panel = MeasureViewControls[kResultsPanelRecords[k]];
        panel.scaled.h += shift.panelHeight;
        panel.current.h += shift.panelHeight;
        // Indexes 2 and 3 are the panels that make up the lower row in the quarters layout.
        if (k >= 2) panel.scaled.y += shift.bottomPanelY;
    }
    MeasureViewControls[kResultsListRecord].scaled.h += shift.listHeight;
    HarmonicsViewControls[kHarmonicsChartRecord].scaled.h += shift.harmonicsHeight;
    HarmonicsViewControls[kHarmonicsChartRecord].current.h += shift.harmonicsHeight;
    HarmonicsViewControls[kHarmonicsListRecord].scaled.h += shift.harmonicsHeight;
}

void FitPanelSelectors(int measureViewMode)
{
    RECT outer{};
    // Without a main window the rectangle stays zero, and the decision is made for a height of 0.
    if (MainWindowRecord.window) GetWindowRect(MainWindowRecord.window, &outer);
    const PanelSelectorState state =
        DecidePanelSelectors(measureViewMode, PanelLayoutMode, outer.bottom - outer.top, SettingsPanelHidden);
    for (int k = 0; k < kResultsPanelCount; ++k) {
        // The decision holds for all four panels alike; only the ids differ. Row 1 of panel 2 is
        // kPanelFirstComboId + 2 * kPanelIdStep + 1.
        for (int r = 0; r < 4; ++r) ShowIf(FindControl(kPanelFirstComboId + kPanelIdStep * k + r), state.comboRow[r]);
        ShowIf(FindControl(kPanelScrollBarId + kPanelIdStep * k), state.scrollBars);
    }
}
