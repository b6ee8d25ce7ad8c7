// Filing announced rows: the results list, the trend points of each panel
// (rebuilt alone or together), the high-speed rows kept in memory and their
// list texts.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "base/timeutil.h"
#include "link/slots.h"
#include "logging/csv_files.h"
#include "logging/multilog.h"
#include "logging/result_list_rows.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "logging/row_pipeline.h"
#include "logging/run_state.h"
#include "logging/scheduler.h"
#include "base/winutil.h"
#include "support/test_env.h"

namespace {

ResultRow MakeRow(int n)
{
    ResultRow row;
    std::memset(&row, 0, sizeof row);
    row.elapsedMs = static_cast<uint64_t>(n) * 250;
    for (int k = 0; k < kResultInstrumentCount; ++k)
        for (int i = 0; i < 3; ++i) row.values[k][i] = 100.0 * k + i + (n % 7) - 3;
    return row;
}

// Cuts the file at path to size bytes.
bool TruncateFile(const char* path, int64_t size)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER at;
    at.QuadPart = size;
    const bool cut = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return cut;
}

class RowDispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = MakeTempFolder("dispatch");
        CopyBounded(ResultsFilePath, (folder_ + "Results.DAT").c_str());
        ResultCount = -1;
        DataMode = ModeRealTimeTable;
        HighSpeedMode = 0;
        ResumeRowFiles();
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&classes);
        windows_.list = CreateWindowA(WC_LISTVIEWA, "", LVS_REPORT | LVS_OWNERDATA, 0, 0, 300, 200, nullptr, nullptr,
                                      nullptr, nullptr);
        ASSERT_NE(windows_.list, nullptr);
        for (int c = 0; c < 6; ++c) {
            LVCOLUMNA column{};
            column.mask = LVCF_WIDTH;
            column.cx = 40;
            SendMessageA(windows_.list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
        }
        windows_.elapsed = CreateWindowA("Static", "", 0, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        ResetResults();
        FreeMemoryRows();
        for (int k = 0; k < kResultInstrumentCount; ++k) {
            EmptyPlotPoints(k);
            ResultsPanelTraces[k] = PanelTraces{};
        }
        ClearResultListRows(windows_.list);
        DestroyWindow(windows_.list);
        DestroyWindow(windows_.elapsed);
        if (windows_.view) DestroyWindow(windows_.view);
        for (HWND panel : windows_.panels)
            if (panel) DestroyWindow(panel);
        std::memset(MultilogRecords, 0, sizeof MultilogRecords);
        HighSpeedMode = 0;
    }

    int ListRows() const
    {
        FlushResultList(windows_.list);
        return static_cast<int>(SendMessageA(windows_.list, LVM_GETITEMCOUNT, 0, 0));
    }
    static int64_t ListData(int row) { return ResultListRowIndex(row); }

    std::string folder_;
    RowDispatchWindows windows_;
};

TEST_F(RowDispatchTest, ReloadListsEveryRowAndBuildsEveryTrendPoint)
{
    for (int n = 0; n < 1000; ++n) ASSERT_EQ(AppendResultRow(ResultsFilePath, MakeRow(n)), n);
    ResultsPanelTraces[1].item[0] = 2;  // panel 2 follows its instrument's third value
    ResultCount = 999;
    DispatchNewRow(windows_, 999, true);

    ASSERT_EQ(ListRows(), 1000);
    for (int row : {0, 500, 999}) EXPECT_EQ(ListData(row), row);
    const ResultRow last = MakeRow(999);
    EXPECT_EQ(std::memcmp(&CurrentRow, &last, sizeof CurrentRow), 0);
    EXPECT_EQ(ResultsUnsaved, 1) << "reloaded rows are kept nowhere else";
    EXPECT_EQ(GetWindowTextLengthA(windows_.elapsed), 8);
    for (int k = 0; k < kResultInstrumentCount; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(ResultsPanelTraces[k].count, 1000);
        EXPECT_EQ(ResultsPanelTraces[k].points[999].elapsedMs, 999u * 250);
    }
    const PanelTraces& traces = ResultsPanelTraces[1];
    for (int n : {0, 3, 999}) EXPECT_FLOAT_EQ(traces.points[n].values[0], static_cast<float>(MakeRow(n).values[1][2]));
    EXPECT_EQ(traces.points[5].values[1], 0.0f) << "no trace chosen";
    EXPECT_DOUBLE_EQ(traces.minimum[0], 100.0 + 2 - 3);
    EXPECT_DOUBLE_EQ(traces.maximum[0], 100.0 + 2 + 3);

    // The next announced row adds one list row and one point each.
    ASSERT_EQ(AppendResultRow(ResultsFilePath, MakeRow(1000)), 1000);
    ResultCount = 1000;
    DispatchNewRow(windows_, 1000, false);
    EXPECT_EQ(ListRows(), 1001);
    EXPECT_EQ(ResultsUnsaved, 1);
    EXPECT_EQ(ResultsPanelTraces[3].count, 1001);
}

// The four panels rebuilt together, in one pass over the rows, get the
// points and ranges that rebuilding each in turn gives them, whatever each
// held before: from the file (across its blocks, also when it ends in part
// of a row short of ResultCount) or from the rows held in memory.
TEST_F(RowDispatchTest, PanelsRebuiltTogetherGetThePointsOfEachRebuiltAlone)
{
    constexpr int kRows = static_cast<int>(2 * ResultRowReader::kBlockRows + 40);
    struct Case {
        const char* name;
        bool memory;
        int whole;  // rows the file holds whole
    } cases[] = {{"the file", false, kRows}, {"a file ending in part of a row", false, 700}, {"memory", true, kRows}};
    struct Points {
        std::vector<TrendPoint> points;
        double minimum[kTrendTraces], maximum[kTrendTraces];
    };
    auto snapshot = [] {
        std::vector<Points> all;
        for (const PanelTraces& traces : ResultsPanelTraces) {
            Points p{std::vector<TrendPoint>(traces.points, traces.points + traces.count), {}, {}};
            std::memcpy(p.minimum, traces.minimum, sizeof p.minimum);
            std::memcpy(p.maximum, traces.maximum, sizeof p.maximum);
            all.push_back(std::move(p));
        }
        return all;
    };
    // Panel 1 empty, panel 2 with the first 300 points, panel 3 with 1000,
    // panel 4 with every one but the newest; each follows other values.
    auto prepare = [&] {
        for (int k = 0; k < kResultInstrumentCount; ++k) {
            EmptyPlotPoints(k);
            ResultsPanelTraces[k] = PanelTraces{};
            ResultsPanelTraces[k].item[0] = k % 3;
            ResultsPanelTraces[k].item[2] = (k + 1) % 3;
        }
        for (auto [k, count] : {std::pair{1, 300}, {2, 1000}, {3, kRows - 1}}) {
            ResultCount = count - 1;
            CurrentRow = MakeRow(count - 1);
            RebuildPlotPoints(k);
        }
        ResultCount = kRows - 1;
        CurrentRow = MakeRow(kRows - 1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetResults();
        FreeMemoryRows();
        HighSpeedMode = c.memory ? 1 : 0;
        for (int n = 0; n < kRows; ++n) {
            if (c.memory) {
                ASSERT_TRUE(KeepMemoryRow(new ResultRow(MakeRow(n))));
            } else if (n <= c.whole) {
                ASSERT_EQ(AppendRunResultRow(ResultsFilePath, MakeRow(n)), n);
            }
        }
        CloseRunResultsFile();
        // Row `whole` cut short: a run killed while writing it.
        if (!c.memory) {
            ASSERT_TRUE(TruncateFile(ResultsFilePath, ResultRowOffset(c.whole) + 1000));
        }

        prepare();
        for (int k = 0; k < kResultInstrumentCount; ++k) RebuildPlotPoints(k);
        const std::vector<Points> alone = snapshot();
        prepare();
        RebuildAllPlotPoints();
        const std::vector<Points> together = snapshot();

        for (int k = 0; k < kResultInstrumentCount; ++k) {
            SCOPED_TRACE(k);
            ASSERT_EQ(alone[k].points.size(), static_cast<size_t>(c.whole));
            ASSERT_EQ(together[k].points.size(), alone[k].points.size());
            EXPECT_EQ(std::memcmp(together[k].points.data(), alone[k].points.data(),
                                  alone[k].points.size() * sizeof(TrendPoint)),
                      0);
            EXPECT_EQ(std::memcmp(together[k].minimum, alone[k].minimum, sizeof alone[k].minimum), 0);
            EXPECT_EQ(std::memcmp(together[k].maximum, alone[k].maximum, sizeof alone[k].maximum), 0);
        }
        const TrendPoint& last = together[0].points.back();
        EXPECT_EQ(last.elapsedMs, static_cast<uint32_t>(c.whole - 1) * 250u);
        EXPECT_FLOAT_EQ(last.values[0], static_cast<float>(MakeRow(c.whole - 1).values[0][0]));
    }
}

// Reloaded rows (a run killed, or the program closed without the save)
// count as unsaved in every data mode until they are saved or the offer is
// declined; only rows read in from a CSV file are kept elsewhere. The run's
// start comes back from the first row, so that a run appending to them goes
// on from it, on the program's clock and on the instruments' own.
TEST_F(RowDispatchTest, AReloadedRunIsUnsavedAndGoesOnFromItsStart)
{
    // Three rows a second apart, the first ten minutes ago.
    SYSTEMTIME local;
    GetLocalTime(&local);
    FILETIME now;
    SystemTimeToFileTime(&local, &now);
    const uint64_t nowTime = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    constexpr uint64_t kTenMinutes = 600000;
    ResultRow rows[3];
    for (int n = 0; n < 3; ++n) {
        const uint64_t at = nowTime - (kTenMinutes - 1000 * n) * 10000;
        const FILETIME time{static_cast<DWORD>(at), static_cast<DWORD>(at >> 32)};
        FileTimeToSystemTime(&time, &local);
        rows[n] = RowAtLocalTime(local, n);
        rows[n].elapsedMs = 1000 * n;
        rows[n].elapsedMsFull = 1000.0 * n;
        ASSERT_EQ(AppendResultRow(ResultsFilePath, rows[n]), n);
    }
    for (const auto& [mode, csv] : {std::pair{1, false}, {0, false}, {3, false}, {1, true}}) {
        SCOPED_TRACE(StringPrintf("data mode %d%s", mode, csv ? ", read in from a CSV file" : ""));
        DataMode = mode;
        CsvResultsLoaded = csv;
        ResultsUnsaved = 0;
        LoggingRunStartTime = 0;
        ResultCount = 2;
        DispatchNewRow(windows_, 2, true);
        EXPECT_EQ(ResultsUnsaved, csv ? 0 : 1);
        EXPECT_EQ(LoggingRunStartTime, rows[0].localFileTime);
        const uint64_t since = GetTimeMs() - LoggingRunStartMs;
        EXPECT_GE(since, kTenMinutes);
        EXPECT_LT(since, kTenMinutes + 60000);
        ClearResultListRows(windows_.list);
    }
    CsvResultsLoaded = false;

    // A run appends: its rows count on from the first row, also when their
    // time comes from the instrument's own counter.
    DataMode = ModeRealTimeTable;
    MultilogRecords[0].itemCount = 1;
    MultilogRecords[0].items[0] = MultilogItem{3, PhasePh1};
    for (int t : {0, 1}) {
        SCOPED_TRACE(t ? "the instrument's clock" : "the program's clock");
        PollLoopState state;
        LoggingRunParams run;
        double values[kRunInstruments][kMaxMultilogItems + 1] = {};
        values[0][0] = 5000;  // the instrument's counter, when it leads
        values[0][t] = 230.0;
        ASSERT_EQ(FormRow(values, t, -1, state, RowDestination::ResultsFile, run), RowOutcome::Formed);
        EXPECT_GE(AcquiredRow.elapsedMsFull, static_cast<double>(kTenMinutes));
        EXPECT_LT(AcquiredRow.elapsedMsFull, static_cast<double>(kTenMinutes + 60000));
    }
    CloseRunResultsFile();
    MSG message;  // the rows' announcements went to this thread's queue
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST_F(RowDispatchTest, ARowThatCannotBeReadIsDropped)
{
    ASSERT_EQ(AppendResultRow(ResultsFilePath, MakeRow(0)), 0);
    ResultCount = 0;
    DispatchNewRow(windows_, 0, false);
    ResultCount = 1;
    DispatchNewRow(windows_, 1, false);
    EXPECT_EQ(ListRows(), 1);
    EXPECT_EQ(ResultsPanelTraces[0].count, 1);
    const ResultRow first = MakeRow(0);
    EXPECT_EQ(std::memcmp(&CurrentRow, &first, sizeof CurrentRow), 0);
}

TEST_F(RowDispatchTest, OtherDataModesLeaveTheListAlone)
{
    ASSERT_EQ(AppendResultRow(ResultsFilePath, MakeRow(0)), 0);
    for (int mode : {ModeManualLog, ModeDirectCsv, ModeOverwriteCsv}) {
        DataMode = mode;
        ResultCount = 0;
        DispatchNewRow(windows_, 0, false);
        EXPECT_EQ(ListRows(), 0) << mode;
        EXPECT_EQ(ResultsPanelTraces[0].count, 0) << mode;
    }
}

// The direct log: each row appended in mode 3; in mode 4 the file holds the
// newest row alone, without a heading.
TEST_F(RowDispatchTest, CsvLogModesAppendOrRewriteTheLog)
{
    MultilogRecords[0].itemCount = 1;
    MultilogRecords[0].items[0] = MultilogItem{2, PhasePh1};
    for (int n = 0; n < 3; ++n) ASSERT_EQ(AppendResultRow(ResultsFilePath, MakeRow(n)), n);
    CopyBounded(CsvLogPath, (folder_ + "log.txt").c_str());
    // Rows 0 to 2 hold -3, -2 and -1 as their first value.
    const std::string rows[] = {"00:00:00.000,-3.00000E0\r\n", "00:00:00.000,-2.00000E0\r\n",
                                "00:00:00.000,-1.00000E0\r\n"};
    for (int mode : {ModeOverwriteCsv, ModeDirectCsv}) {
        DataMode = mode;
        DeleteFileA(CsvLogPath);
        for (int n = 0; n < 3; ++n) {
            ResultCount = n;
            DispatchNewRow(windows_, n, false);
        }
        EXPECT_EQ(ReadFileBytes(CsvLogPath), mode == 4 ? rows[2] : rows[0] + rows[1] + rows[2]) << mode;
    }
    CsvLogPath[0] = '\0';
}

// A row whose file another program holds without letting anyone write:
// the row is not written there and the run's first such row is reported,
// with the file and the reason; the rows written before stay, and no row of
// the same run follows the gap, even once the file is free again. The next
// run writes again.
TEST_F(RowDispatchTest, ARowItsFileRefusesIsReportedOnceAndNoRowFollowsTheGap)
{
    MultilogRecords[0].itemCount = 1;
    MultilogRecords[0].items[0] = MultilogItem{2, PhasePh1};
    for (int n = 0; n < 4; ++n) ASSERT_EQ(AppendResultRow(ResultsFilePath, MakeRow(n)), n);
    CopyBounded(CsvLogPath, (folder_ + "log.txt").c_str());
    CopyBounded(ScheduleExportDir, folder_.substr(0, folder_.size() - 1).c_str());
    ScheduledRowsStart = SYSTEMTIME{2026, 3, 4, 5, 14, 30, 0, 0};
    const std::string testFile = ScheduledTestFileName(ScheduleExportDir, ScheduledRowsStart);
    const std::string heading = "#8193685\r\nTime,Watts PH1 KZB1\r\n";
    // Rows 0 to 3 hold -3 to 0 as their first value.
    const std::string rows[] = {"00:00:00.000,-3.00000E0\r\n", "00:00:00.000,-2.00000E0\r\n",
                                "00:00:00.000,-1.00000E0\r\n", "00:00:00.000,0.00000E0\r\n"};
    struct Case {
        int mode;
        std::string path;
        std::string before;  // the file after row 0
        std::string resumed; // after row 3 in the next run
    } cases[] = {
        {ModeDirectCsv, CsvLogPath, rows[0], rows[0] + rows[3]},
        {ModeOverwriteCsv, CsvLogPath, rows[0], rows[3]},
        {ModeScheduledTesting, testFile, heading + rows[0], heading + rows[0] + rows[3]},
    };
    auto dispatch = [&](int n) {
        ResultCount = n;
        return DispatchNewRow(windows_, n, false);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        DataMode = c.mode;
        DeleteFileA(c.path.c_str());
        ResumeRowFiles();
        EXPECT_EQ(dispatch(0).error, 0u);
        ASSERT_EQ(ReadFileBytes(c.path), c.before);

        HANDLE held = CreateFileA(c.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const RowWriteFailure failure = dispatch(1);
        EXPECT_EQ(failure.path, c.path);
        EXPECT_NE(failure.error, 0u);
        const std::string text = RowNotWrittenText(failure);
        EXPECT_NE(text.find(c.path), std::string::npos) << text;
        EXPECT_NE(text.find(SystemErrorText(failure.error)), std::string::npos) << text;
        EXPECT_EQ(dispatch(2).error, 0u) << "reported once";
        CloseHandle(held);
        EXPECT_EQ(dispatch(3).error, 0u);
        EXPECT_EQ(ReadFileBytes(c.path), c.before) << "no row after the gap";

        ResumeRowFiles();
        EXPECT_EQ(dispatch(3).error, 0u);
        EXPECT_EQ(ReadFileBytes(c.path), c.resumed);
    }
    CsvLogPath[0] = '\0';
}

TEST_F(RowDispatchTest, HighSpeedRowsAreKeptListedWithTheirTextAndPlotted)
{
    HighSpeedMode = 1;
    MultilogRecords[0].itemCount = 2;
    ResultsPanelTraces[0].item[0] = 1;
    for (int n = 0; n < 3; ++n) {
        auto* row = new ResultRow(MakeRow(n));
        ASSERT_TRUE(KeepMemoryRow(row));
        ASSERT_EQ(ResultCount, n);
        AddMemoryRow(windows_, n, false, *row);
    }
    EXPECT_EQ(ListRows(), 3);
    EXPECT_EQ(ListData(2), 2);
    EXPECT_TRUE(ResultListShowsMemoryRows()) << "the lines show MemoryRowText";
    ASSERT_EQ(ResultsPanelTraces[0].count, 3);
    EXPECT_FLOAT_EQ(ResultsPanelTraces[0].points[2].values[0], static_cast<float>(MakeRow(2).values[0][1]));
    EXPECT_EQ(ResultsPanelTraces[1].count, 0) << "high-speed rows belong to instrument 1";
    EXPECT_EQ(MemoryRowCapacity, 100000);
}

// Rows held in memory stay the results once high-speed mode has been left
// with them: a panel whose traces are chosen anew rebuilds its points from
// them, not from a results file there is none of.
TEST_F(RowDispatchTest, TrendPointsComeFromRowsHeldInMemoryAlsoOutsideHighSpeedMode)
{
    ResultsPanelTraces[0].item[0] = 1;
    HighSpeedMode = 1;
    for (int n = 0; n < 3; ++n) ASSERT_TRUE(KeepMemoryRow(new ResultRow(MakeRow(n))));
    HighSpeedMode = 0;
    CurrentRow = *MemoryRows[2];
    EmptyPlotPoints(0);
    RebuildPlotPoints(0);
    ASSERT_EQ(ResultsPanelTraces[0].count, 3);
    for (int n = 0; n < 3; ++n)
        EXPECT_FLOAT_EQ(ResultsPanelTraces[0].points[n].values[0], static_cast<float>(MakeRow(n).values[0][1])) << n;
}

// The rows held in memory freed while their count is kept (the salvage at
// the session's end) and a row still arriving after them: it is kept at its
// own index, inside the array.
TEST_F(RowDispatchTest, ARowKeptAfterTheHeldRowsWereFreedFindsRoomAtItsIndex)
{
    for (int n = 0; n < 3; ++n) ASSERT_TRUE(KeepMemoryRow(new ResultRow(MakeRow(n))));
    FreeMemoryRows();
    ResultCount = 150000;
    auto* row = new ResultRow(MakeRow(7));
    ASSERT_TRUE(KeepMemoryRow(row));
    EXPECT_EQ(ResultCount, 150001);
    ASSERT_GT(MemoryRowCapacity, ResultCount);
    EXPECT_EQ(MemoryRows[ResultCount], row);
    EXPECT_EQ(MemoryRows[0], nullptr);
}

// Panels whose points are behind by different amounts (one emptied, as a
// new choice of traces leaves it, one fifty rows short) catch up on the next
// row together, each point that of its own row.
TEST_F(RowDispatchTest, PanelsBehindByDifferentAmountsCatchUpTogether)
{
    for (int n = 0; n <= 200; ++n) ASSERT_EQ(AppendResultRow(ResultsFilePath, MakeRow(n)), n);
    for (int k = 0; k < kResultInstrumentCount; ++k) ResultsPanelTraces[k].item[0] = 1;
    ResultCount = 199;
    DispatchNewRow(windows_, 199, true);
    EmptyPlotPoints(0);
    ResultsPanelTraces[2].count = 150;

    ResultCount = 200;
    DispatchNewRow(windows_, 200, false);
    for (int k = 0; k < kResultInstrumentCount; ++k) {
        SCOPED_TRACE(k);
        const PanelTraces& traces = ResultsPanelTraces[k];
        ASSERT_EQ(traces.count, 201);
        for (int n : {0, 149, 150, 151, 199, 200}) {
            EXPECT_EQ(traces.points[n].elapsedMs, static_cast<uint32_t>(n) * 250) << n;
            EXPECT_FLOAT_EQ(traces.points[n].values[0], static_cast<float>(MakeRow(n).values[k][1])) << n;
        }
        EXPECT_DOUBLE_EQ(traces.minimum[0], 100.0 * k + 1 - 3);
        EXPECT_DOUBLE_EQ(traces.maximum[0], 100.0 * k + 1 + 3);
    }
}

// A stand-in results panel that counts the repaints (112, lParam 0) it is
// sent in its user data.
LRESULT CALLBACK CountRepaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kRefreshViewCommand && lParam == 0)
        SetWindowLongPtrA(window, GWLP_USERDATA, GetWindowLongPtrA(window, GWLP_USERDATA) + 1);
    return DefWindowProcA(window, message, wParam, lParam);
}

// Takes the messages waiting for the view and counts the repaint requests
// among them.
int TakeRepaintRequests(HWND view)
{
    int requests = 0;
    MSG message;
    while (PeekMessageA(&message, view, 0, 0, PM_REMOVE))
        if (message.message == WM_COMMAND && LOWORD(message.wParam) == kRepaintPanelsCommand) ++requests;
    return requests;
}

// However many rows come before the view takes the request, it is asked
// once; taking it repaints the visible panels the rows went to (a
// high-speed row: panel 1 alone). A request that never arrived (its view
// gone) does not keep the next view from being asked.
TEST_F(RowDispatchTest, RowsAskTheViewOnceToRepaintThePanelsTheyWentTo)
{
    WNDCLASSA panelClass{};
    panelClass.lpfnWndProc = CountRepaints;
    panelClass.hInstance = GetModuleHandleA(nullptr);
    panelClass.lpszClassName = "RowDispatchPanel";
    RegisterClassA(&panelClass);
    for (int k = 0; k < kResultInstrumentCount; ++k)
        windows_.panels[k] = CreateWindowA("RowDispatchPanel", "", WS_POPUP | (k == 3 ? 0 : WS_VISIBLE), 0, 0, 20, 20,
                                           nullptr, nullptr, nullptr, nullptr);
    auto repaints = [this] {
        std::vector<LONG_PTR> counts;
        for (HWND panel : windows_.panels) counts.push_back(GetWindowLongPtrA(panel, GWLP_USERDATA));
        return counts;
    };
    windows_.view = CreateWindowA("Static", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);

    for (int n = 0; n < 30; ++n) {
        ASSERT_EQ(AppendResultRow(ResultsFilePath, MakeRow(n)), n);
        ResultCount = n;
        DispatchNewRow(windows_, n, false);
    }
    EXPECT_EQ(TakeRepaintRequests(windows_.view), 1);
    EXPECT_EQ(repaints(), std::vector<LONG_PTR>({0, 0, 0, 0})) << "nothing before the view takes the request";
    RepaintRequestedPanels(windows_);
    EXPECT_EQ(repaints(), std::vector<LONG_PTR>({1, 1, 1, 0}));

    FreeMemoryRows();
    ResultCount = -1;
    HighSpeedMode = 1;
    for (int n = 0; n < 3; ++n) {
        auto* row = new ResultRow(MakeRow(n));
        ASSERT_TRUE(KeepMemoryRow(row));
        AddMemoryRow(windows_, n, false, *row);
    }
    EXPECT_EQ(TakeRepaintRequests(windows_.view), 1);
    RepaintRequestedPanels(windows_);
    EXPECT_EQ(repaints(), std::vector<LONG_PTR>({2, 1, 1, 0}));

    // A request on its way to a view that is then destroyed.
    auto* row = new ResultRow(MakeRow(3));
    ASSERT_TRUE(KeepMemoryRow(row));
    AddMemoryRow(windows_, 3, false, *row);
    DestroyWindow(windows_.view);
    windows_.view = CreateWindowA("Static", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    row = new ResultRow(MakeRow(4));
    ASSERT_TRUE(KeepMemoryRow(row));
    AddMemoryRow(windows_, 4, false, *row);
    EXPECT_EQ(TakeRepaintRequests(windows_.view), 1);
    RepaintRequestedPanels(windows_);
    EXPECT_EQ(repaints(), std::vector<LONG_PTR>({3, 1, 1, 0}));
}

TEST(MemoryRowText, TimeOfTheRowByTheInstrumentsClock)
{
    // The run started at 14:30:00.500 on 5 March 2016; the row came 3723.25 s
    // later, and its own clock says 09:08:07.006 on 6 March.
    SYSTEMTIME start{2016, 3, 0, 5, 14, 30, 0, 500};
    SYSTEMTIME own{2016, 3, 0, 6, 9, 8, 7, 6};
    FILETIME startTime, ownTime;
    SystemTimeToFileTime(&start, &startTime);
    SystemTimeToFileTime(&own, &ownTime);
    ResultRow row;
    std::memset(&row, 0, sizeof row);
    row.localFileTime = (uint64_t{ownTime.dwHighDateTime} << 32) | ownTime.dwLowDateTime;
    row.elapsedMs = 3723250;
    row.values[0][0] = 1.5;
    row.values[0][1] = -2.25;
    const uint64_t startFileTime = (uint64_t{startTime.dwHighDateTime} << 32) | startTime.dwLowDateTime;
    struct Case {
        uint32_t series;
        bool date;
        const char* text;
    } cases[] = {
        {SeriesKzb68, false, "1\t15:32:03.750\t1.500000\t-2.250000"},
        {SeriesKzb68, true, "1\t15:32:03.750\t2016/03/06\t1.500000\t-2.250000"},
        {SeriesKzb62, false, "1\t09:08:07.006\t1.500000\t-2.250000"},
        {SeriesKzb63, true, "1\t09:08:07.006\t2016/03/06\t1.500000\t-2.250000"},
    };
    for (const Case& c : cases) EXPECT_EQ(MemoryRowText(0, row, c.series, startFileTime, c.date, 2), c.text);
    EXPECT_EQ(MemoryRowText(41, row, SeriesKzb68, startFileTime, false, 0), "42\t15:32:03.750");
}

TEST(FollowsNewestRow, OnlyWithinOnePointTwoPagesOfTheEnd)
{
    EXPECT_TRUE(FollowsNewestRow(88, 100, 10));
    EXPECT_FALSE(FollowsNewestRow(87, 100, 10));
    EXPECT_TRUE(FollowsNewestRow(0, 5, 10)) << "a list that does not scroll";
}

}  // namespace
