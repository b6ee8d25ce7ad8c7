// The four results panels as windows, under a stand-in for the measure view
// and the main window (it files the rows posted to it as the measure view
// does and lays the panels out on the main window's refresh): value tables
// and trend graphs painted from real rows, the refresh that repaints only
// the numbers, scrolling that follows the newest row, "View All" /
// "View Full", and a timed run against four simulated instruments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/strings.h"
#include "base/timeutil.h"
#include "config/instrument_config.h"
#include "frame/controls.h"
#include "frame/layout.h"
#include "kzbsim/kzbsim.h"
#include "link/lan.h"
#include "link/link.h"
#include "logging/csv_files.h"
#include "logging/logging_fixture.h"
#include "logging/multilog.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "logging/row_pipeline.h"
#include "logging/run_control.h"
#include "logging/run_state.h"
#include "support/drawing.h"
#include "support/test_env.h"
#include "views/results_panels.h"
#include "views/trend_graph.h"
#include "views/value_table.h"
#include "views/view_mode.h"

namespace {

constexpr int kStageWidth = 1000, kStageHeight = 640;
// Parameter codes of the catalogue: RMS Voltage, RMS Current, Watts, Power Factor.
constexpr int kCodeVolts = 50, kCodeAmps = 51, kCodeWatts = 2, kCodePf = 5;

// ---------------------------------------------------------------------------
// The stand-in: a top-level window holding the four panels.

class Stage;
Stage* g_stage = nullptr;

class Stage {
public:
    Stage()
    {
        WNDCLASSA stage{};
        stage.lpfnWndProc = StageProc;
        stage.hInstance = GetModuleHandleA(nullptr);
        stage.lpszClassName = "PellucorPanelStage";
        stage.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClassA(&stage);
        WNDCLASSA panel{};
        panel.lpfnWndProc = ResultsPanelWndProc;
        panel.hInstance = GetModuleHandleA(nullptr);
        panel.lpszClassName = kResultsPanelClass;
        panel.cbWndExtra = sizeof(LONG);
        panel.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClassA(&panel);  // already registered by an earlier test: fine

        g_stage = this;
        PrepareControlTables();
        CreateUiFonts();
        window = CreateWindowExA(0, "PellucorPanelStage", "Results panels", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40,
                                 40, kStageWidth, kStageHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        for (int k = 0; k < 4; ++k) {
            panels[k] = CreateWindowExA(0, kResultsPanelClass, nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_BORDER, 0, 0,
                                        kStageWidth / 2, kStageHeight / 2, window, nullptr, nullptr, nullptr);
            SetWindowLongA(panels[k], 0, k);
            CreateControlTable(panels[k], ResultsPanelControls[k], kResultsPanelControlCount);
            for (ControlRecord& record : ResultsPanelControls[k])
                SendMessageA(record.window, WM_SETFONT, reinterpret_cast<WPARAM>(UiFonts[record.font]), FALSE);
            ShowWindow(ResultsPanelControls[k][0].window, SW_SHOW);
            ShowWindow(ResultsPanelControls[k][1].window, SW_SHOW);
        }
        ResultsPanelServices services;
        services.mainWindow = window;
        services.panelWindow = [](int k) { return g_stage ? g_stage->panels[std::clamp(k, 0, 3)] : nullptr; };
        services.layoutMode = &PanelLayoutMode;
        services.fitPanelSelectors = [](int mode) { g_stage->FitSelectors(mode); };
        SetResultsPanelServices(services);
        InitTraceSettings();
        Arrange();
    }

    ~Stage()
    {
        SetResultsPanelServices(ResultsPanelServices{});
        DestroyWindow(window);
        for (auto& table : ResultsPanelControls)
            for (ControlRecord& record : table) record.window = record.parent = nullptr;
        g_stage = nullptr;
        Pump();
    }

    RowDispatchWindows Windows() const
    {
        RowDispatchWindows windows;
        for (int k = 0; k < 4; ++k) windows.panels[k] = panels[k];
        return windows;
    }

    static void Pump() { PumpMessages(); }

    // Pumps until done() or the time is up.
    static bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) { return PumpMessagesUntil(done, timeoutMs); }

    // The panels of PanelLayoutMode: one fills the stage, several share it
    // side by side, all four in quarters (as the main window's refresh does).
    void Arrange()
    {
        std::vector<int> shown;
        for (int k = 0; k < 4; ++k)
            if (PanelShownInLayout(PanelLayoutMode, k)) shown.push_back(k);
        for (int k = 0; k < 4; ++k) ShowWindow(panels[k], SW_HIDE);
        const int n = static_cast<int>(shown.size());
        for (int i = 0; i < n; ++i) {
            RECT r;
            if (n == 4)
                r = {i % 2 * kStageWidth / 2, i / 2 * kStageHeight / 2, kStageWidth / 2, kStageHeight / 2};
            else
                r = {i * kStageWidth / n, 0, kStageWidth / n, kStageHeight};
            MoveWindow(panels[shown[i]], r.left, r.top, r.right, r.bottom, TRUE);
            ShowWindow(panels[shown[i]], SW_SHOW);
        }
        // The panels' own controls keep to their edges by the frame's layout.
        for (auto& table : ResultsPanelControls)
            for (ControlRecord& record : table)
                if (ComputeAnchoredRect(record))
                    MoveWindow(record.window, record.current.x, record.current.y, record.current.w, record.current.h,
                               TRUE);
        FitSelectors(MeasureViewMode);
    }

    void FitSelectors(int mode)
    {
        for (int k = 0; k < 4; ++k)
            for (int i = 2; i < kResultsPanelControlCount; ++i)
                ShowWindow(ResultsPanelControls[k][i].window, mode == kViewGraph ? SW_SHOW : SW_HIDE);
    }

    HWND Combo(int k, int j) const { return GetDlgItem(panels[k], PanelControlId(kPanelFirstComboId + j, k)); }
    HWND ScrollBar(int k) const { return GetDlgItem(panels[k], PanelControlId(kPanelScrollBarId, k)); }
    HWND ViewAllButton(int k) const { return GetDlgItem(panels[k], PanelControlId(kPanelViewAllId, k)); }

    SCROLLINFO Scroll(int k) const
    {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(ScrollBar(k), SB_CTL, &info);
        return info;
    }

    HWND window = nullptr;
    HWND panels[4] = {};
    int mainRefreshes = 0;

private:
    static LRESULT CALLBACK StageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_COMMAND && g_stage) {
            const int id = LOWORD(wParam);
            if (id == kNewRowCommand || id == kRowsReloadedCommand) {
                ResultCount = static_cast<int64_t>(static_cast<LONG_PTR>(lParam));
                DispatchNewRow(g_stage->Windows(), ResultCount, id == kRowsReloadedCommand);
                return 0;
            }
            if (id == kMainRefreshCommand) {
                ++g_stage->mainRefreshes;
                g_stage->Arrange();
                return 0;
            }
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
};

// The panel as it paints itself, drawn into a bitmap of its drawing area.
using PanelPicture = Drawing;

PanelPicture Picture(HWND panel, int k)
{
    RECT area;
    GetResultsPanelRect(panel, &area, false, nullptr);
    return DrawInto(panel, area, [&](HDC memory) { DrawResultsPanel(panel, k, memory, area); });
}

const COLORREF kYellow = RGB(255, 255, 0);

// A scroll bar's thumb is at its end: the position is as far as the page
// lets it go (the system keeps it within max - page + 1).
bool ThumbAtEnd(const SCROLLINFO& bar)
{
    return bar.nPos == std::max(bar.nMin, bar.nMax - static_cast<int>(bar.nPage) + 1);
}

MultilogItemList ItemList(std::initializer_list<MultilogItem> items)
{
    MultilogItemList list = {};
    int i = 0;
    for (const MultilogItem& item : items) list.items[i++] = item;
    return list;
}

const MultilogItemList kFourItems =
    ItemList({{kCodeVolts, PhasePh1}, {kCodeAmps, PhasePh1}, {kCodeWatts, PhasePh1}, {kCodePf, PhasePh1}});

// ---------------------------------------------------------------------------
// Panels fed from a results file written here

class ResultsPanelWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = MakeTempFolder("panels");
        CopyBounded(ResultsFilePath, (folder_ + "TandrelResults.DAT").c_str());
        ResultCount = -1;
        DataMode = ModeRealTimeTable;
        RunState = RunIdle;
        HighSpeedMode = 0;
        MeasureViewMode = kViewRealTime;
        PanelLayoutMode = 0;
        std::memset(MultilogRecords, 0, sizeof MultilogRecords);
        for (int k = 0; k < 4; ++k) {
            std::memset(&InstrumentSlots[k], 0, sizeof InstrumentSlots[k]);
            ForgetValueGrid(k);
        }
        stage_ = std::make_unique<Stage>();
    }

    void TearDown() override
    {
        stage_.reset();
        SetGraphFollowLatest(false);
        for (int k = 0; k < 4; ++k) EmptyPlotPoints(k);
        ReadResultRow(-1, nullptr);
        DiscardResultsFile();
        std::memset(MultilogRecords, 0, sizeof MultilogRecords);
        ResultCount = -1;
        RunState = RunIdle;
        MeasureViewMode = kViewRealTime;
        PanelLayoutMode = 0;
    }

    // Appends rows first..last of instrument 0: a rising ramp, a sine, a
    // constant and a ramp that falls below zero, one row a second.
    static void AppendRows(int first, int last)
    {
        for (int n = first; n <= last; ++n) {
            ResultRow row{};
            row.elapsedMs = static_cast<uint64_t>(n) * 1000;
            row.values[0][0] = n;
            row.values[0][1] = 100 * std::sin(n / 20.0);
            row.values[0][2] = 230;
            row.values[0][3] = 5 - n * 0.05;
            ASSERT_EQ(AppendResultRow(ResultsFilePath, row), n);
        }
    }

    // Refills the traces and repaints as the measure view does after a
    // change, then waits for the posted work.
    void Refresh(bool refill)
    {
        RefreshResultViews(refill, false);
        Stage::Pump();
        for (HWND panel : stage_->panels) UpdateWindow(panel);
    }

    std::string folder_;
    std::unique_ptr<Stage> stage_;
};

// The selection field of a trace combo (the combo's edit, whose colour
// request the combo passes to the panel) shows the trace's colour.
TEST_F(ResultsPanelWindows, TraceCombosShowTheirSelectionInTheTracesColour)
{
    RebuildMultilogRecord(0, MultilogRecords[0], ItemList({{kCodeVolts, PhasePh1}, {kCodeAmps, PhasePh2}}));
    Refresh(true);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(SelectionFieldColour(stage_->Combo(0, j)), TraceColours[j]) << "combo " << j + 1;
}

TEST_F(ResultsPanelWindows, FirstFillSelectsTheFirstItemsAndKeepsThemWhileTheyAreLogged)
{
    RebuildMultilogRecord(0, MultilogRecords[0],
                          ItemList({{kCodeVolts, PhasePh1}, {kCodeAmps, PhasePh2}, {kCodeWatts, PhasePh3}}));
    Refresh(true);
    const char* expected[] = {"RMS Voltage PH1", "RMS Current PH2", "Watts PH3", "None"};
    for (int j = 0; j < 4; ++j) {
        HWND combo = stage_->Combo(0, j);
        EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 4);
        const LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
        char text[64] = {};
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, expected[j]) << "combo " << j + 1;
        EXPECT_EQ(GetWindowLongPtrA(combo, GWLP_USERDATA), static_cast<LONG_PTR>(TraceColours[j]));
    }
    EXPECT_EQ(ResultsPanelTraces[0].item[0], 0);
    EXPECT_EQ(ResultsPanelTraces[0].item[2], 2);
    EXPECT_EQ(ResultsPanelTraces[0].item[3], -1);
    EXPECT_STREQ(TraceConfig[0].slots[1].label, "RMS Current PH2");

    // Combo 1 chooses "Watts PH3"; then the selection loses "RMS Voltage PH1"
    // and gains an item in front: each combo keeps its item where it is still
    // logged and falls back to "None" where it is not.
    HWND first = stage_->Combo(0, 0);
    SendMessageA(first, CB_SETCURSEL, 3, 0);
    SendMessageA(stage_->panels[0], WM_COMMAND, MAKEWPARAM(PanelControlId(kPanelFirstComboId, 0), CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(first));
    EXPECT_EQ(ResultsPanelTraces[0].item[0], 2);
    RebuildMultilogRecord(0, MultilogRecords[0],
                          ItemList({{kCodePf, PhasePh1}, {kCodeWatts, PhasePh3}, {kCodeAmps, PhasePh2}}));
    Refresh(true);
    EXPECT_EQ(ResultsPanelTraces[0].item[0], 1);   // Watts PH3, now item 2
    EXPECT_EQ(ResultsPanelTraces[0].item[1], 2);   // RMS Current PH2, now item 3
    EXPECT_EQ(ResultsPanelTraces[0].item[2], 1);   // Watts PH3 too
    EXPECT_EQ(ResultsPanelTraces[0].item[3], -1);
    EXPECT_EQ(SendMessageA(stage_->Combo(0, 3), CB_GETCURSEL, 0, 0), 0);

    // "None" switches a trace off.
    HWND second = stage_->Combo(0, 1);
    SendMessageA(second, CB_SETCURSEL, 0, 0);
    SendMessageA(stage_->panels[0], WM_COMMAND, MAKEWPARAM(PanelControlId(kPanelFirstComboId + 1, 0), CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(second));
    EXPECT_EQ(ResultsPanelTraces[0].item[1], -1);
}

// An analogue input's trace is drawn when its combo shows it chosen, whether
// the input came from the selection dialog (no phase) or from a CSV file
// read in (the accessory's phase).
TEST_F(ResultsPanelWindows, AnAnalogueInputsTraceIsDrawnAlsoAfterACsvFileIsReadIn)
{
    std::string text = "#8193685\r\nTime,Watts PH1 KZB1,VLOInput3_KZB1_2.500_Probe_degC\r\n";
    for (int n = 0; n < 40; ++n)
        text += StringPrintf("10:00:%02d.000,%d.00000E0,%.5fE1\r\n", n, n, 5 + 4 * std::sin(n / 4.0));
    const std::string path = folder_ + "inputs.txt";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(text.c_str(), file);
    std::fclose(file);
    for (const bool readIn : {true, false}) {
        SCOPED_TRACE(readIn ? "read in from a CSV file" : "chosen in the selection dialog");
        int64_t lastRow = -1;
        ASSERT_EQ(ImportCsvFile(nullptr, path.c_str(), {}, &lastRow), CsvImportOutcome::Imported);
        ASSERT_EQ(MultilogRecords[0].itemCount, 2);
        ASSERT_EQ(MultilogRecords[0].items[1].code, kVloInputCodeBase + 3);
        if (!readIn) MultilogRecords[0].items[1].phase = 0;
        MeasureViewMode = kViewGraph;
        Refresh(true);
        PostMessageA(stage_->window, WM_COMMAND, kRowsReloadedCommand, static_cast<LPARAM>(lastRow));
        Stage::Pump();
        HWND panel = stage_->panels[0];
        UpdateWindow(panel);
        EXPECT_EQ(SendMessageA(stage_->Combo(0, 1), CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(ResultsPanelTraces[0].item[1], 1);
        const PanelPicture picture = Picture(panel, 0);
        const RECT plot = TrendPlotRect(RECT{0, 0, picture.width, picture.height}).rect;
        EXPECT_GT(picture.Count(plot, TraceColours[1]), 20);
    }
}

TEST_F(ResultsPanelWindows, ARowRepaintsOnlyTheValueCellsOfATable)
{
    RebuildMultilogRecord(0, MultilogRecords[0], kFourItems);
    AppendRows(0, 2);
    Refresh(true);
    PostMessageA(stage_->window, WM_COMMAND, kRowsReloadedCommand, 2);
    Stage::Pump();
    HWND panel = stage_->panels[0];
    UpdateWindow(panel);

    RECT area;
    GetResultsPanelRect(panel, &area, false, nullptr);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    auto centre = [&](RECT r) {
        OffsetRect(&r, area.left, area.top);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    auto pending = [&](POINT p) {
        GetUpdateRgn(panel, region, FALSE);
        return PtInRegion(region, p.x, p.y) != FALSE;
    };
    // Four items on a wide panel: 2 x 2. A new row: the numbers only.
    SendMessageA(panel, WM_COMMAND, kPanelRefreshCommand, 0);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(pending(centre(ValueCellRect(0, i)))) << "value " << i;
    RECT caption = ValueCellRect(0, 0);
    caption.top -= 10;
    caption.bottom = caption.top + 1;
    EXPECT_FALSE(pending(centre(caption)));
    ValidateRect(panel, nullptr);
    // A full refresh repaints the whole drawing area; so does a row in "GRAPH".
    SendMessageA(panel, WM_COMMAND, kPanelRefreshCommand, 1);
    EXPECT_TRUE(pending(centre(caption)));
    ValidateRect(panel, nullptr);
    MeasureViewMode = kViewGraph;
    SendMessageA(panel, WM_COMMAND, kPanelRefreshCommand, 0);
    EXPECT_TRUE(pending(centre(caption)));
    DeleteObject(region);

    // The table shows the newest row: yellow figures in every value cell.
    MeasureViewMode = kViewRealTime;
    ForgetValueGrid(0);
    const PanelPicture picture = Picture(panel, 0);
    for (int i = 0; i < 4; ++i) EXPECT_GT(picture.Count(ValueCellRect(0, i), kYellow), 0) << "value " << i;
    EXPECT_EQ(CurrentRow.values[0][0], 2.0);
}

TEST_F(ResultsPanelWindows, GraphScrollsAwayFromTheNewestRowAndFollowsItAgain)
{
    RebuildMultilogRecord(0, MultilogRecords[0], kFourItems);
    MeasureViewMode = kViewGraph;
    PanelLayoutMode = 4;  // instruments 1 and 2 side by side
    AppendRows(0, 599);
    Refresh(true);
    RunState = RunLogging;
    SetGraphFollowLatest(true);
    PostMessageA(stage_->window, WM_COMMAND, kRowsReloadedCommand, 599);
    Stage::Pump();
    HWND panel = stage_->panels[0];
    UpdateWindow(panel);

    EXPECT_EQ(ResultsPanelTraces[0].count, 600);
    const int h = GraphVisibleRows / 2;
    ASSERT_GT(h, 20);
    ASSERT_LE(h, 200);
    SCROLLINFO bar = stage_->Scroll(0);
    EXPECT_EQ(bar.nMax, 599);
    EXPECT_EQ(static_cast<int>(bar.nPage), h);
    EXPECT_TRUE(ThumbAtEnd(bar)) << bar.nPos;
    // The scroll bar sits under the plot.
    RECT barRect, area;
    GetWindowRect(stage_->ScrollBar(0), &barRect);
    MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&barRect), 2);
    GetResultsPanelRect(panel, &area, false, nullptr);
    EXPECT_EQ(barRect.left, area.left - 4 + 98);
    EXPECT_EQ(barRect.right - barRect.left, GraphVisibleRows + 8);
    EXPECT_EQ(barRect.bottom, area.bottom);

    // Two pages back: no longer following; a new row leaves the window alone.
    HWND scroll = stage_->ScrollBar(0);
    const int end = stage_->Scroll(0).nPos;
    for (int i = 0; i < 2; ++i) {
        SendMessageA(panel, WM_HSCROLL, SB_PAGELEFT, reinterpret_cast<LPARAM>(scroll));
        Stage::Pump();
        UpdateWindow(panel);
    }
    EXPECT_EQ(GraphFollowLatest[0], 0);
    EXPECT_EQ(stage_->Scroll(0).nPos, end - 2 * h);
    AppendRows(600, 600);
    PostMessageA(stage_->window, WM_COMMAND, kNewRowCommand, 600);
    Stage::Pump();
    UpdateWindow(panel);
    EXPECT_EQ(ResultsPanelTraces[0].count, 601);
    EXPECT_EQ(stage_->Scroll(0).nPos, end - 2 * h);
    EXPECT_EQ(stage_->Scroll(0).nMax, 600);

    // Back to the end: following again, the next row moves the window.
    for (int i = 0; i < 3; ++i) SendMessageA(panel, WM_HSCROLL, SB_PAGERIGHT, reinterpret_cast<LPARAM>(scroll));
    EXPECT_EQ(GraphFollowLatest[0], 1);
    AppendRows(601, 601);
    PostMessageA(stage_->window, WM_COMMAND, kNewRowCommand, 601);
    Stage::Pump();
    UpdateWindow(panel);
    bar = stage_->Scroll(0);
    EXPECT_EQ(bar.nMax, 601);
    EXPECT_TRUE(ThumbAtEnd(bar)) << bar.nPos;

    // The four traces are drawn in their colours.
    const PanelPicture picture = Picture(panel, 0);
    const RECT plot = TrendPlotRect(RECT{0, 0, picture.width, picture.height}).rect;
    for (int j = 0; j < 4; ++j) EXPECT_GT(picture.Count(plot, TraceColours[j]), 20) << "trace " << j + 1;
}

TEST_F(ResultsPanelWindows, GraphWithoutRowsWithOneRowOrAFlatTraceDraws)
{
    RebuildMultilogRecord(0, MultilogRecords[0], kFourItems);
    MeasureViewMode = kViewGraph;
    Refresh(true);
    HWND panel = stage_->panels[0];
    const PanelPicture empty = Picture(panel, 0);  // no rows, no points
    // The lower half of the plot, clear of the legends.
    RECT plot = TrendPlotRect(RECT{0, 0, empty.width, empty.height}).rect;
    plot.top = (plot.top + plot.bottom) / 2;
    EXPECT_EQ(empty.Count(plot, TraceColours[1]), 0);
    AppendRows(0, 0);
    PostMessageA(stage_->window, WM_COMMAND, kRowsReloadedCommand, 0);
    Stage::Pump();
    EXPECT_EQ(Picture(panel, 0).Count(plot, TraceColours[1]), 0);  // fewer than 3 rows: no curves
    // Three rows at one time with flat values: the curves collapse to the left edge.
    for (int n = 1; n <= 2; ++n) {
        ResultRow row{};
        AppendResultRow(ResultsFilePath, row);
    }
    PostMessageA(stage_->window, WM_COMMAND, kRowsReloadedCommand, 2);
    Stage::Pump();
    UpdateWindow(panel);
    EXPECT_EQ(ResultsPanelTraces[0].count, 3);
    Picture(panel, 0);
}

TEST_F(ResultsPanelWindows, ViewAllAndViewFullSwitchBetweenOnePanelAndTheConnectedOnes)
{
    for (int k : {1, 2, 3}) InstrumentSlots[k].connected = 1;
    PanelLayoutMode = 13;
    stage_->Arrange();
    // "View Full" on panel 3: panel 3 alone, every button "View All".
    SendMessageA(stage_->panels[2], WM_COMMAND, PanelControlId(kPanelViewAllId, 2), 0);
    EXPECT_EQ(PanelLayoutMode, 2);
    Stage::Pump();
    EXPECT_GE(stage_->mainRefreshes, 1);
    for (int k = 0; k < 4; ++k) {
        char text[32] = {};
        GetWindowTextA(stage_->ViewAllButton(k), text, sizeof text);
        EXPECT_STREQ(text, "View All");
        EXPECT_EQ(IsWindowVisible(stage_->panels[k]) != FALSE, k == 2) << "panel " << k + 1;
    }
    // "View All": back to the three connected instruments.
    SendMessageA(stage_->panels[2], WM_COMMAND, PanelControlId(kPanelViewAllId, 2), 0);
    EXPECT_EQ(PanelLayoutMode, 13);
    Stage::Pump();
    for (int k = 0; k < 4; ++k) {
        char text[32] = {};
        GetWindowTextA(stage_->ViewAllButton(k), text, sizeof text);
        EXPECT_STREQ(text, "View Full");
        EXPECT_EQ(IsWindowVisible(stage_->panels[k]) != FALSE, k != 0) << "panel " << k + 1;
    }
}

// ---------------------------------------------------------------------------
// A timed run against four simulated instruments

class ResultsPanelsLive : public ResultsPanelWindows {
protected:
    void TearDown() override
    {
        if (RunState.load() == RunLogging) StopLoggingRun();
        JoinMeasurementThread();
        Stage::Pump();
        for (InstrumentSlot& slot : InstrumentSlots) {
            if (slot.linkOpen) ControlLink(LinkClose, slot);
            std::memset(&slot, 0, sizeof slot);
        }
        for (auto& sim : sims_) sim->Stop();
        SetLanTimeout(5000);
        ResultsPanelWindows::TearDown();
    }

    bool AddInstrument(int k, const MultilogItemList& items)
    {
        auto sim = std::make_unique<kzbsim::Instrument>(SeriesKzb68);
        sim->LoadDefaultConfiguration();
        sim->SetInt(13, 2);  // a reading a second
        sim->SetText(12, "1.000");
        // Each value its own wave, so that the traces differ; three decimals
        // travel exactly as text.
        sim->SetReadingSource([k](int reading) {
            std::vector<double> values;
            for (int j = 0; j < 6; ++j)
                values.push_back(std::round(1000 * (100.0 * (k + j + 1) + 40.0 * std::sin(reading * (j + 1) * 0.9 + k))) / 1000);
            return values;
        });
        const std::string ip = TestIpAddress(TestGroup::Views, k + 1);
        if (!sim->ListenTcp(ip)) return false;
        InstrumentSlot& slot = InstrumentSlots[k];
        MarkConnectedKzb68(slot);
        slot.interfaceType = InterfaceLan;
        CopyBounded(slot.ipAddress, ip.c_str());
        SlotConfigs[k] = &Kzb68xxConfigs[k];
        int32_t value = 2;
        SlotConfigs[k]->SetValueFromInt(13, &value);
        SlotConfigs[k]->SetValueFromText(12, "1.000");
        SlotConfigs[k]->SetValueFromInt(70, &value);
        RebuildMultilogRecord(k, MultilogRecords[k], items);
        MultilogRecords[k].resend = 1;
        sims_.push_back(std::move(sim));
        return true;
    }

    // Waits (pumping) until row n has been filed.
    bool WaitForRow(int64_t n) { return Stage::PumpUntil([n] { return ResultCount >= n; }, 30000); }

    std::vector<std::unique_ptr<kzbsim::Instrument>> sims_;
};

TEST_F(ResultsPanelsLive, TimedRunFillsTheFourPanelsAsTablesAndGraphs)
{
    const MultilogItemList lists[4] = {
        kFourItems,
        ItemList({{kCodeVolts, PhasePh1}, {kCodeVolts, PhasePh2}, {kCodeVolts, PhasePh3}, {kCodeAmps, PhasePh1},
                  {kCodeAmps, PhasePh2}, {kCodeAmps, PhasePh3}}),
        ItemList({{kCodeWatts, PhasePh1}, {kCodeWatts, PhasePh2}, {kCodeWatts, PhasePh3}, {kCodeWatts, PhaseSum1}}),
        ItemList({{kCodeVolts, PhasePh1}, {kCodeAmps, PhasePh1}, {kCodeWatts, PhasePh1}, {kCodePf, PhasePh1},
                  {kCodeVolts, PhasePh2}}),
    };
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(AddInstrument(k, lists[k])) << "instrument " << k + 1;
    PanelLayoutMode = 14;
    Refresh(true);

    RunState = RunLogging;
    ASSERT_TRUE(StartMeasurementThread(nullptr, stage_->window, 1.0, true, false, 0));
    SetGraphFollowLatest(true);
    ASSERT_TRUE(WaitForRow(2));

    // Each table shows its instrument's values of the newest row.
    const int64_t shown = ResultCount;
    for (int k = 0; k < 4; ++k) {
        const std::vector<std::vector<double>> sent = sims_[k]->SentReadings();
        ASSERT_GT(sent.size(), static_cast<size_t>(shown));
        for (int i = 0; i < MultilogRecords[k].itemCount; ++i)
            EXPECT_DOUBLE_EQ(CurrentRow.values[k][i], sent[static_cast<size_t>(shown)][static_cast<size_t>(i)])
                << "instrument " << k + 1 << " item " << i;
        ForgetValueGrid(k);
        const PanelPicture picture = Picture(stage_->panels[k], k);
        for (int i = 0; i < MultilogRecords[k].itemCount; ++i)
            EXPECT_GT(picture.Count(ValueCellRect(k, i), kYellow), 0) << "instrument " << k + 1 << " item " << i;
    }
    for (HWND panel : stage_->panels) UpdateWindow(panel);
    EXPECT_TRUE(SaveWindowScreenshot(stage_->window, TestExecutableFolder() + "results_panels_table.bmp"));

    // "GRAPH": the traces follow the newest row on every panel.
    MeasureViewMode = kViewGraph;
    Refresh(false);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(IsWindowVisible(stage_->Combo(k, 3)));
    ASSERT_TRUE(WaitForRow(shown + 2));
    for (HWND panel : stage_->panels) UpdateWindow(panel);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(ResultsPanelTraces[k].count, ResultCount + 1) << "instrument " << k + 1;
        for (int j = 0; j < 4; ++j) EXPECT_EQ(ResultsPanelTraces[k].item[j], j) << "instrument " << k + 1;
        const SCROLLINFO bar = stage_->Scroll(k);
        EXPECT_EQ(bar.nMax, ResultCount) << "instrument " << k + 1;
        EXPECT_TRUE(ThumbAtEnd(bar)) << "instrument " << k + 1;
    }
    EXPECT_TRUE(SaveWindowScreenshot(stage_->window, TestExecutableFolder() + "results_panels_graph.bmp"));

    StopLoggingRun();
    SetGraphFollowLatest(false);
    Stage::Pump();
}

}  // namespace
