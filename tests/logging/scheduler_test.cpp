// Scheduled testing: the rules of a schedule as plain functions, the
// Scheduler dialog driven through window messages, and whole schedules run
// unattended against a simulated instrument (suite ScheduledTestingLong): a
// file per test with its rows, the speed settings before each test, the
// steps of every test taken on the user-interface thread in order with the
// rows, and a test stopped by hand.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <tuple>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/controls.h"
#include "base/seams.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/timeutil.h"
#include "config/instrument_config.h"
#include "kzbsim/kzbsim.h"
#include "kzbsim/program_settings.h"
#include "link/lan.h"
#include "link/link.h"
#include "logging/equation_store.h"
#include "logging/maths_engine.h"
#include "logging/multilog.h"
#include "logging/multilog_dialog.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "panel/config_grid.h"
#include "panel/config_panel.h"
#include "logging/row_pipeline.h"
#include "logging/run_control.h"
#include "logging/run_state.h"
#include "logging/scheduler.h"
#include "logging/scheduler_ids.h"
#include "logging_fixture.h"
#include "support/test_env.h"

namespace {

SYSTEMTIME At(int year, int month, int day, int hour, int minute, int second = 0)
{
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    return t;
}

ScheduledTest Timed(SYSTEMTIME start, SYSTEMTIME end, float interval = 1.0f, bool timed = true, int speed = 2,
                   bool freeze = false)
{
    ScheduledTest test;
    test.start = start;
    test.end = end;
    test.interval = interval;
    test.timed = timed ? 1 : 0;
    test.speed = speed;
    test.freezeDisplay = freeze ? 1 : 0;
    return test;
}

// ---------------------------------------------------------------------------
// Rules

TEST(SchedulerRules, ValidationGivesTheFirstFailingCheck)
{
    const SYSTEMTIME now = At(2026, 3, 5, 12, 0);
    const std::list<ScheduledTest> schedule{Timed(At(2026, 3, 5, 14, 0), At(2026, 3, 5, 15, 0))};
    const struct {
        const char* what;
        ScheduledTest test;
        int code;
    } cases[] = {
        {"valid", Timed(At(2026, 3, 5, 12, 10), At(2026, 3, 5, 12, 20)), 0},
        {"end before start", Timed(At(2026, 3, 5, 12, 20), At(2026, 3, 5, 12, 10)), 1},
        {"starts in the past", Timed(At(2026, 3, 5, 11, 59), At(2026, 3, 5, 12, 20)), 8},
        {"interval too small", Timed(At(2026, 3, 5, 12, 10), At(2026, 3, 5, 12, 20), 0.001f, true, 2, true), 6},
        {"interval too large", Timed(At(2026, 3, 5, 12, 10), At(2026, 3, 7, 12, 20), 86401.0f), 7},
        {"fast software test unfrozen", Timed(At(2026, 3, 5, 12, 10), At(2026, 3, 5, 12, 20), 0.5f), 9},
        {"fast software test frozen", Timed(At(2026, 3, 5, 12, 10), At(2026, 3, 5, 12, 20), 0.5f, true, 2, true), 0},
        {"speed Fast unfrozen", Timed(At(2026, 3, 5, 12, 10), At(2026, 3, 5, 12, 20), 0.1f, false, 3), 9},
        {"speed Very Fast unfrozen", Timed(At(2026, 3, 5, 12, 10), At(2026, 3, 5, 12, 20), 0.05f, false, 4), 9},
        {"short window unfrozen", Timed(At(2026, 3, 5, 12, 10), At(2026, 3, 5, 12, 20), 0.5f, false, 5), 9},
        {"slow instrument speed", Timed(At(2026, 3, 5, 12, 10), At(2026, 3, 5, 12, 20), 15.0f, false, 0), 0},
        {"start equals end", Timed(At(2026, 3, 5, 12, 10), At(2026, 3, 5, 12, 10)), 2},
        {"shorter than the interval", Timed(At(2026, 3, 5, 12, 10), At(2026, 3, 5, 12, 10, 30), 60.0f), 2},
        {"over 30 days", Timed(At(2026, 3, 5, 16, 0), At(2026, 4, 6, 16, 0)), 3},
        {"a year past the first test", Timed(At(2027, 3, 10, 12, 0), At(2027, 3, 10, 13, 0)), 4},
        {"encloses a scheduled test", Timed(At(2026, 3, 5, 13, 0), At(2026, 3, 5, 16, 0)), 5},
        {"ends as the scheduled test starts", Timed(At(2026, 3, 5, 13, 0), At(2026, 3, 5, 14, 0)), 5},
        {"midnight crossing", Timed(At(2026, 3, 5, 23, 0), At(2026, 3, 6, 1, 0)), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ValidateScheduledTestAt(c.test, now, schedule), c.code) << c.what;

    // 23:00 to 01:00 the next day is two hours long.
    EXPECT_EQ(CalendarMs(At(2026, 3, 6, 1, 0)) - CalendarMs(At(2026, 3, 5, 23, 0)), 2u * 3600u * 1000u);
    EXPECT_EQ(ScheduleRefusalText(7), "Interval is too large, Maximum Interval is 86400 seconds (1440 minutes)");
    EXPECT_EQ(ScheduleRefusalText(6), "Interval is too small. Minimum interval is 0.002 seconds");
    EXPECT_EQ(ScheduleRefusalText(0), "");
}

// Dates at the ends of months, where a count of equal months puts the 31st
// and the next 1st on one day (31 Aug and 1 Sep 2026, 31 Dec 2025 and
// 1 Jan 2026) or three days apart (28 Feb and 1 Mar).
TEST(SchedulerRules, TestsAreCheckedAndOrderedOnTheCalendar)
{
    const SYSTEMTIME june = At(2025, 6, 1, 12, 0);
    const std::list<ScheduledTest> none;
    const struct {
        const char* what;
        SYSTEMTIME now;
        ScheduledTest test;
        std::list<ScheduledTest> schedule;
        int code;
    } cases[] = {
        {"31 Aug 22:00 to 1 Sep 02:00", june, Timed(At(2026, 8, 31, 22, 0), At(2026, 9, 1, 2, 0)), none, 0},
        {"the same hours on 31 Dec and 1 Jan", june, Timed(At(2026, 1, 1, 8, 0), At(2026, 1, 1, 10, 0)),
         {Timed(At(2025, 12, 31, 8, 0), At(2025, 12, 31, 10, 0))}, 0},
        {"1 Jan while it is 31 Dec", At(2025, 12, 31, 9, 0), Timed(At(2026, 1, 1, 8, 0), At(2026, 1, 1, 10, 0)), none, 0},
        {"31 Dec while it is 1 Jan", At(2026, 1, 1, 8, 0), Timed(At(2025, 12, 31, 9, 0), At(2025, 12, 31, 10, 0)), none,
         8},
        {"1 Feb to 3 Mar is 30 days", june, Timed(At(2026, 2, 1, 8, 0), At(2026, 3, 3, 8, 0)), none, 0},
        {"2 Aug to 1 Sep is over 30 days", june, Timed(At(2026, 8, 2, 8, 0), At(2026, 9, 1, 9, 0)), none, 3},
        {"29 Feb to 30 Mar of a leap year is 30 days", june, Timed(At(2028, 2, 29, 8, 0), At(2028, 3, 30, 8, 0)), none,
         0},
    };
    for (const auto& c : cases) EXPECT_EQ(ValidateScheduledTestAt(c.test, c.now, c.schedule), c.code) << c.what;

    // The progress dialog starts the first test once its start is not later
    // than now, and the schedule is sorted by start.
    EXPECT_LT(CalendarMs(At(2025, 12, 31, 9, 0)), CalendarMs(At(2026, 1, 1, 8, 0)));
    EXPECT_EQ(CalendarMs(At(2026, 9, 1, 2, 0)) - CalendarMs(At(2026, 8, 31, 22, 0)), 4u * 3600u * 1000u);
    EXPECT_TRUE(ScheduledTestLess(Timed(At(2025, 12, 31, 10, 0), At(2025, 12, 31, 11, 0)),
                                  Timed(At(2026, 1, 1, 8, 0), At(2026, 1, 1, 9, 0))));
    EXPECT_FALSE(ScheduledTestLess(Timed(At(2026, 1, 1, 8, 0), At(2026, 1, 1, 9, 0)),
                                   Timed(At(2025, 12, 31, 10, 0), At(2025, 12, 31, 11, 0))));
}

TEST(SchedulerRules, CalendarCarriesRowsNamesAndSpeedCommands)
{
    const SYSTEMTIME later = AddMinutes(At(2026, 12, 31, 23, 57, 30), 5);
    EXPECT_EQ(std::make_tuple(later.wYear, later.wMonth, later.wDay, later.wHour, later.wMinute, later.wSecond),
              std::make_tuple(2027, 1, 1, 0, 2, 30));

    const SYSTEMTIME start = At(2016, 3, 5, 14, 30), end = At(2016, 3, 5, 15, 0, 5);
    EXPECT_EQ(ScheduleRowText(Timed(start, end, 2.5f)), "14:30:00   05/03/2016\t15:00:05   05/03/2016\t2.500");
    EXPECT_EQ(ScheduleRowText(Timed(start, end, 1.5f, false, 5)),
              "14:30:00   05/03/2016\t15:00:05   05/03/2016\tWindow (1.500)");
    EXPECT_EQ(ScheduleRowText(Timed(start, end, 0.1f, false, 3)), "14:30:00   05/03/2016\t15:00:05   05/03/2016\tFast");
    EXPECT_EQ(ScheduledTestFileName("C:\\out", start), "C:\\out\\Scheduled Test #05-03-2016 @14h 30m 00s.txt");

    EXPECT_TRUE(ScheduledTestLess(Timed(start, end), Timed(end, end)));
    EXPECT_FALSE(ScheduledTestLess(Timed(end, end), Timed(start, end)));

    using Lines = std::vector<std::string>;
    EXPECT_EQ(ScheduledSpeedCommands(SeriesKzb62, Timed(start, end, 1.5f, false, 5)),
              (Lines{"config,13,4\n", "config,12,1.500\n"}));
    EXPECT_EQ(ScheduledSpeedCommands(SeriesKzb63, Timed(start, end, 0.05f, false, 4)), (Lines{"config,13,3\n"}));
    EXPECT_EQ(ScheduledSpeedCommands(SeriesKzb68, Timed(start, end, 1.5f, false, 5)),
              (Lines{"config,13,5\n", "config,12,1.500\n"}));
    EXPECT_EQ(ScheduledSpeedCommands(SeriesKzb68, Timed(start, end, 0.05f, false, 4)), (Lines{"config,13,4\n"}));
}

// Without a watcher in the way, a test's file holds the CSV log's marker and
// heading once, then one CSV row per row; also when the test's first row is
// not the first of the results (rows left from before it), since the
// heading goes into whichever file is empty.
TEST(ScheduledTestFile, RowsFollowOneCsvHeadingInTheirTestsFile)
{
    const std::string folder = MakeTempFolder("scheduledfile");
    CopyBounded(ScheduleExportDir, folder.substr(0, folder.size() - 1).c_str());
    std::memset(MultilogRecords, 0, sizeof MultilogRecords);
    MultilogRecords[0].itemCount = 1;
    MultilogRecords[0].items[0] = MultilogItem{2, PhasePh1};
    for (const int first : {0, 7}) {
        SCOPED_TRACE(first);
        ScheduledRowsStart = SYSTEMTIME{2026, 12, 4, 17, 10, static_cast<WORD>(first), 0, 0};
        for (int n = 0; n < 2; ++n) {
            const ResultRow row = RowAtLocalTime(SYSTEMTIME{2026, 12, 4, 17, 10, 0, static_cast<WORD>(n), 0}, n);
            AppendScheduledTestRow(first + n, row);
        }
        EXPECT_EQ(ReadFileBytes(ScheduledTestFileName(ScheduleExportDir, ScheduledRowsStart)),
                  "#8193685\r\nTime,Watts PH1 KZB1\r\n10:00:00.000,0.00000E0\r\n10:00:01.000,1.00000E0\r\n");
    }
    std::memset(MultilogRecords, 0, sizeof MultilogRecords);
}

TEST(SchedulerRules, SiNumbers)
{
    const struct {
        const char* text;
        double value;
        bool valid;
    } cases[] = {
        {"0.5", 0.5, true},     {"200m", 0.2, true},   {"2,5", 2.5, true},      {"1.000E+0", 1.0, true},
        {"1.5E3", 1500.0, true}, {"2E-3", 0.002, true}, {"-4", -4.0, true},      {"3k", 3000.0, true},
        {"1M", 1e6, true},       {"5u", 5e-6, true},    {"1k5", 1005.0, true},   {"1.2.3", -1.0, false},
        {"7x", 7.0, false},
    };
    for (const auto& c : cases) {
        uint8_t valid = 9;
        const double value = ParseSiNumber(c.text, &valid);
        if (c.value >= 0.0 || c.valid) { EXPECT_NEAR(value, c.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << c.text; }
        EXPECT_EQ(valid != 0, c.valid) << c.text;
    }
    EXPECT_DOUBLE_EQ(ParseSiNumber("7x2"), 9.0);  // without a flag an odd character ends the part
}

// ---------------------------------------------------------------------------
// The Scheduler dialog

template <typename Done>
bool WaitUntil(Done done, int timeoutMs = 20000)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (done()) return true;
        Sleep(50);
    }
    return done();
}

HWND FindDialog(const char* caption)
{
    HWND found = nullptr;
    WaitUntil([&] {
        found = FindOwnWindow("#32770", caption);
        return found && IsWindowVisible(found);
    });
    return found && IsWindowVisible(found) ? found : nullptr;
}

std::string Text(HWND dialog, int id)
{
    char text[512] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

class SchedulerDialog : public testing::Test {
protected:
    void SetUp() override
    {
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_DATE_CLASSES};
        InitCommonControlsEx(&classes);
        ScheduleExportDir[0] = '\0';
    }
    void TearDown() override
    {
        ScheduledTests.clear();
        ScheduleExportDir[0] = '\0';
        if (config_) {
            InstrumentSlots[0] = savedSlot_;
            SlotConfigs[0] = savedConfig_;
            SetLocalAppDataOverride(nullptr);
            ResolveDataFolder();
        }
    }
    // Instrument 1 connected, so that the selection dialog offers its
    // values, with a data folder of the test's own for the multilog store.
    void ConnectInstrumentOne()
    {
        savedSlot_ = InstrumentSlots[0];
        savedConfig_ = SlotConfigs[0];
        config_ = kzbsim::NewProgramConfig(SeriesKzb68);
        InstrumentSlots[0] = InstrumentSlot{};
        InstrumentSlots[0].connected = 1;
        InstrumentSlots[0].seriesCode = SeriesKzb68;
        InstrumentSlots[0].phaseCount = 3;
        SlotConfigs[0] = config_.get();
        RegisterPanelClass(GetModuleHandleA(nullptr));
        SelectionSlotIndex = 0;
        SetLocalAppDataOverride(MakeTempFolder("schedsel").c_str());
        ResolveDataFolder();
        CreateFolderPathFromString(std::string(DataFolder) + "\\");
    }
    // "Multilog": Watts PH1 for instrument 1, and OK.
    static void ChooseWatts(HWND dialog)
    {
        PostMessageA(dialog, WM_COMMAND, IDC_SCH_MULTILOG, 0);
        HWND selection = FindDialog("KZB1 Multi Log Selection");
        ASSERT_NE(selection, nullptr);
        SendMessageA(GetDlgItem(selection, FindCatalogueId(2, PhasePh1)), BM_CLICK, 0, 0);
        SendMessageA(selection, WM_COMMAND, IDOK, 0);
        WaitUntil([&] { return !IsWindow(selection); });
        SendMessageA(dialog, WM_NULL, 0, 0);
    }
    INT_PTR Run(const std::function<void(HWND)>& script)
    {
        std::thread driver([&] {
            HWND dialog = FindDialog("Scheduler");
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return;
            script(dialog);
            if (IsWindow(dialog)) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SCHEDULER), nullptr,
                                               SchedulerDlgProc, 0);
        driver.join();
        return result;
    }
    static void Press(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, id, 0); }
    static void ChooseSpeed(HWND dialog, int speed)
    {
        SendDlgItemMessageA(dialog, IDC_SCH_SPEED, CB_SETCURSEL, speed, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_SCH_SPEED, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_SCH_SPEED)));
    }
    static void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

    std::unique_ptr<instrument_config> config_;
    InstrumentSlot savedSlot_{};
    instrument_config* savedConfig_ = nullptr;
};

TEST_F(SchedulerDialog, OpensWithAValidPendingTestAndRefusesBadOnes)
{
    MessageBoxRecorder boxes;
    std::string message, duration, changedDuration, interval, windowTime;
    bool addEnabled = false, startEnabled = true, speedShown = true, freezeAfterFast = false;
    std::string freezeMessage;
    const INT_PTR result = Run([&](HWND dialog) {
        message = Text(dialog, IDC_SCH_MESSAGE);
        duration = Text(dialog, IDC_SCH_DURATION);
        // A time picker's change shows the length: the end stays 5 minutes on.
        NMDATETIMECHANGE change{};
        change.nmhdr.hwndFrom = GetDlgItem(dialog, IDC_SCH_END_TIME);
        change.nmhdr.idFrom = IDC_SCH_END_TIME;
        change.nmhdr.code = DTN_DATETIMECHANGE;
        SendDlgItemMessageA(dialog, IDC_SCH_END_TIME, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&change.st));
        SendMessageA(dialog, WM_NOTIFY, IDC_SCH_END_TIME, reinterpret_cast<LPARAM>(&change));
        changedDuration = Text(dialog, IDC_SCH_DURATION);
        interval = Text(dialog, IDC_SCH_INTERVAL);
        windowTime = Text(dialog, IDC_SCH_WINDOW_TIME);
        addEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_SCH_ADD));
        startEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_SCH_START));
        speedShown = IsWindowVisible(GetDlgItem(dialog, IDC_SCH_SPEED));
        Press(dialog, IDC_SCH_ADD);  // no multilog items anywhere
        Click(dialog, IDC_SCH_INSTRUMENT);
        ChooseSpeed(dialog, 3);  // "Fast" ticks "Freeze Display"
        freezeAfterFast = IsDlgButtonChecked(dialog, IDC_SCH_FREEZE) == BST_CHECKED;
        Click(dialog, IDC_SCH_FREEZE);
        freezeMessage = Text(dialog, IDC_SCH_MESSAGE);
        Press(dialog, IDC_SCH_REMOVE);
        Press(dialog, IDC_SCH_START);  // no export directory
        SendMessageA(dialog, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(result, 8);
    EXPECT_EQ(message, "");
    EXPECT_EQ(duration, "Duration: ");  // shown only once a date or time changes
    EXPECT_EQ(changedDuration, "Duration:  " + FormatDurationMs(5 * 60 * 1000, 1));
    EXPECT_EQ(interval, "1.0");
    EXPECT_EQ(windowTime, "1.000E+0");
    EXPECT_TRUE(addEnabled);
    EXPECT_FALSE(startEnabled);
    EXPECT_FALSE(speedShown);
    EXPECT_TRUE(freezeAfterFast);
    EXPECT_EQ(freezeMessage, "Freeze Display need to be checked for fast tests");
    std::vector<std::string> shown;
    for (const auto& box : boxes.shown) shown.push_back(box.caption + ": " + box.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"Schedule Test Error: No multilog parameters have been selected",
                                               "Error: Select an item to remove it",
                                               "Error: No Export Directory selected"}));
}

TEST_F(SchedulerDialog, AddsATestWithItsSelectionsRemovesItAndStarts)
{
    ConnectInstrumentOne();
    CopyBounded(ScheduleExportDir, "C:\\results");

    MessageBoxRecorder boxes;
    std::vector<std::string> rows, rowsAfterRemove;
    std::string folder, clash;
    bool addAfterClash = true, startAfterAdd = false, startAfterRemove = true;
    const INT_PTR result = Run([&](HWND dialog) {
        folder = Text(dialog, IDC_SCH_EXPORT_DIR);
        ChooseWatts(dialog);

        Press(dialog, IDC_SCH_ADD);
        SaveWindowScreenshot(dialog, TestExecutableFolder() + "scheduler_dialog.bmp");
        HWND list = GetDlgItem(dialog, IDC_SCH_LIST);
        for (int i = 0; i < SendMessageA(list, LVM_GETITEMCOUNT, 0, 0); ++i)
            rows.push_back(ListViewCellText(list, i, 0) + "|" + ListViewCellText(list, i, 2));
        // The pending test now clashes with the one added.
        clash = Text(dialog, IDC_SCH_MESSAGE);
        addAfterClash = IsWindowEnabled(GetDlgItem(dialog, IDC_SCH_ADD));
        startAfterAdd = IsWindowEnabled(GetDlgItem(dialog, IDC_SCH_START));

        LVITEMA item{};
        item.stateMask = LVIS_SELECTED;
        item.state = LVIS_SELECTED;
        SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
        Press(dialog, IDC_SCH_REMOVE);
        rowsAfterRemove.push_back(std::to_string(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)));
        startAfterRemove = IsWindowEnabled(GetDlgItem(dialog, IDC_SCH_START));

        Press(dialog, IDC_SCH_ADD);
        Press(dialog, IDC_SCH_START);
    });

    EXPECT_EQ(result, 1);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(folder, "C:\\results");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].substr(rows[0].size() - 6), "|1.000");
    EXPECT_EQ(clash, "This test time test clashes with another test's times");
    EXPECT_FALSE(addAfterClash);
    EXPECT_TRUE(startAfterAdd);
    EXPECT_EQ(rowsAfterRemove, (std::vector<std::string>{"0"}));
    EXPECT_FALSE(startAfterRemove);
    ASSERT_EQ(ScheduledTests.size(), 1u);
    EXPECT_EQ(ScheduledTests.front().records[0].itemCount, 1);
    EXPECT_EQ(ScheduledTests.front().records[0].items[0].code, 2);
}

// "Software" and "Instrument" each take the interval that their fields
// show, whatever the other one set last: the test added runs at the
// interval shown, and an "Instrument" test at "Window" sends the window
// time shown.
TEST_F(SchedulerDialog, TheIntervalSourceTakesTheIntervalItsFieldsShow)
{
    ConnectInstrumentOne();
    const struct {
        const char* what;
        std::function<void(HWND)> steps;
        float interval;
        bool timed;
        std::vector<std::string> speedCommands;  // to a KZB68
    } cases[] = {
        {"5 s typed, then Instrument at Fast, then Software",
         [](HWND dialog) {
             SetDlgItemTextA(dialog, IDC_SCH_INTERVAL, "5");
             Click(dialog, IDC_SCH_INSTRUMENT);
             ChooseSpeed(dialog, 3);
             Click(dialog, IDC_SCH_SOFTWARE);
         },
         5.0f, true, {}},
        {"Window of 2 s, then 5 s typed under Software, then Instrument",
         [](HWND dialog) {
             Click(dialog, IDC_SCH_INSTRUMENT);
             ChooseSpeed(dialog, kWindowSpeed);
             SetDlgItemTextA(dialog, IDC_SCH_WINDOW_TIME, "2");
             Click(dialog, IDC_SCH_SOFTWARE);
             SetDlgItemTextA(dialog, IDC_SCH_INTERVAL, "5");
             Click(dialog, IDC_SCH_INSTRUMENT);
         },
         2.0f, false, {"config,13,5\n", "config,12,2.000\n"}},
        {"5 s typed, then Instrument at its first speed shown",
         [](HWND dialog) {
             SetDlgItemTextA(dialog, IDC_SCH_INTERVAL, "5");
             Click(dialog, IDC_SCH_INSTRUMENT);
         },
         kSpeedIntervals[2], false, {"config,13,2\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool addEnabled = false;
        Run([&](HWND dialog) {
            ChooseWatts(dialog);
            c.steps(dialog);
            addEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_SCH_ADD));
            Press(dialog, IDC_SCH_ADD);
            Press(dialog, IDCANCEL);
        });
        EXPECT_TRUE(addEnabled);
        ASSERT_EQ(ScheduledTests.size(), 1u);
        const ScheduledTest& test = ScheduledTests.front();
        EXPECT_EQ(test.interval, c.interval);
        EXPECT_EQ(test.timed, c.timed ? 1 : 0);
        if (!c.timed) { EXPECT_EQ(ScheduledSpeedCommands(SeriesKzb68, test), c.speedCommands); }
    }
}

// The progress dialog between tests: "Skip" on the last test ends the
// schedule at once, "Start Now" starts the first test.
TEST_F(SchedulerDialog, ProgressSkipsToTheEndOrStartsNow)
{
    std::vector<std::string> markers;
    std::mutex lock;
    SetDebugOutputHook([&](const char* text) {
        std::lock_guard<std::mutex> guard(lock);
        markers.push_back(text);
    });
    auto runProgress = [&](int button) {
        std::thread driver([&] {
            HWND dialog = FindDialog("Schedule Progress");
            ASSERT_NE(dialog, nullptr);
            char text[128] = "";
            WaitUntil([&] {
                GetDlgItemTextA(dialog, IDC_PROG_COUNT, text, sizeof text);
                return std::string(text) == "There are 2 tests left on the schedule";
            });
            EXPECT_STREQ(text, "There are 2 tests left on the schedule");
            PostMessageA(dialog, WM_COMMAND, button, 0);
        });
        const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SCHEDULE_PROGRESS),
                                               nullptr, ScheduleProgressDlgProc, 0);
        driver.join();
        return result;
    };
    SYSTEMTIME now;
    GetLocalTime(&now);
    const ScheduledTest first = Timed(AddMinutes(now, 60), AddMinutes(now, 70));
    const ScheduledTest second = Timed(AddMinutes(now, 80), AddMinutes(now, 90));

    ScheduledTests = {first, second};
    EXPECT_EQ(runProgress(IDC_PROG_START_NOW), kStartTestResult);
    EXPECT_EQ(CalendarMs(CurrentTest.start), CalendarMs(first.start));
    ASSERT_EQ(ScheduledTests.size(), 1u);

    ScheduledTests.push_front(first);
    std::thread skipper([&] {
        HWND dialog = FindDialog("Schedule Progress");
        ASSERT_NE(dialog, nullptr);
        SendMessageA(dialog, WM_COMMAND, IDC_PROG_SKIP, 0);
        if (IsWindow(dialog)) PostMessageA(dialog, WM_COMMAND, IDC_PROG_SKIP, 0);
    });
    const INT_PTR skipped = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SCHEDULE_PROGRESS),
                                            nullptr, ScheduleProgressDlgProc, 0);
    skipper.join();
    SetDebugOutputHook(nullptr);
    EXPECT_EQ(skipped, 2);
    EXPECT_TRUE(ScheduledTests.empty());
    std::vector<std::string> kinds;
    for (const std::string& line : markers) kinds.push_back(line.substr(line.find("**")));
    EXPECT_EQ(kinds, (std::vector<std::string>{"**SCHEDULED TEST STARTED MANUALLY**\n", "**SCHEDULED TEST SKIPPED**\n",
                                               "**SCHEDULED TEST SKIPPED**\n", "**END OF SCHEDULED TESTS**\n"}));
}

// ---------------------------------------------------------------------------
// Schedules run against a simulated instrument

// The stand-in for the main window and the measure view: it takes the
// scheduler's steps and the rows as the program's windows do (the logging
// engine's part of each), and records the order in which they came.
struct UiRecord {
    std::vector<std::string> events;  // "begin", "panel", "running", "end", "maths", "row"
    DWORD threadOfSteps = 0;
    std::function<void()> onBegin;  // what the begin step does here, after taking it
    std::function<void()> onPanel;  // what the panel step does here
    std::function<void()> onEnd;    // what the end step does here, before it is acknowledged
    // Begin steps that found the test's selections already in place: the
    // scheduler thread had written them while this thread might read them.
    int selectionsWrittenElsewhere = 0;
};
UiRecord* g_ui = nullptr;

LRESULT CALLBACK UiWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COMMAND || !g_ui) return DefWindowProcA(window, message, wParam, lParam);
    const int command = LOWORD(wParam);
    if (command == kNewRowCommand) {
        g_ui->events.push_back("row");
        ResultCount = static_cast<int64_t>(lParam);
        DispatchNewRow(RowDispatchWindows{}, ResultCount, false);
    } else if (command == kScheduledTestStepCommand) {
        static const char* const names[] = {"", "begin", "panel", "running", "end", "maths"};
        g_ui->events.push_back(lParam >= 1 && lParam <= 5 ? names[lParam] : "?");
        g_ui->threadOfSteps = GetCurrentThreadId();
        if (lParam == kStepBegin &&
            std::memcmp(MultilogRecords[0].items, CurrentTest.records[0].items, sizeof MultilogRecords[0].items) == 0)
            ++g_ui->selectionsWrittenElsewhere;
        TakeScheduledTestStep(static_cast<int>(lParam));
        if (lParam == kStepBegin && g_ui->onBegin) g_ui->onBegin();
        if (lParam == kStepShowPanel) {
            if (g_ui->onPanel) g_ui->onPanel();
            AcknowledgeScheduledStep();
        }
        if (lParam == kStepEnd) {
            if (g_ui->onEnd) g_ui->onEnd();
            ResetResults();
            AcknowledgeScheduledStep();
        }
    }
    return 0;
}

// Each row of a test file is the row's time (FILETIME ticks) and instrument
// 1's first two values, after a heading.
void WriteHeading(FILE* file) { std::fputs("heading\n", file); }
void WriteRow(FILE* file, const ResultRow& row, int64_t)
{
    std::fprintf(file, "%llu %.6f %.6f\n", static_cast<unsigned long long>(row.localFileTime), row.values[0][0],
                 row.values[0][1]);
}

struct FileRow {
    uint64_t at = 0;
    double first = 0.0, second = 0.0;
};
// The rows of a test file's lines (after the heading); false for a line
// that is no row.
bool ParseRow(const std::string& line, FileRow* row)
{
    unsigned long long at = 0;
    if (std::sscanf(line.c_str(), "%llu %lf %lf", &at, &row->first, &row->second) != 3) return false;
    row->at = at;
    return true;
}

uint64_t FileTicks(const SYSTEMTIME& time)
{
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    return (static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

SYSTEMTIME WholeSecondsFromNow(int seconds)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    now.wMilliseconds = 0;
    FILETIME file{};
    SystemTimeToFileTime(&now, &file);
    ULARGE_INTEGER value{{file.dwLowDateTime, file.dwHighDateTime}};
    value.QuadPart += static_cast<ULONGLONG>(seconds + 1) * 10000000ull;
    file = {value.LowPart, value.HighPart};
    SYSTEMTIME later{};
    FileTimeToSystemTime(&file, &later);
    return later;
}

class ScheduledTestingLong : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = MakeTempFolder("schedule");
        CopyBounded(ResultsFilePath, (folder_ + "TandrelResults.DAT").c_str());
        CopyBounded(ScheduleExportDir, folder_.substr(0, folder_.size() - 1).c_str());
        ScheduledTestFileFormat = {WriteHeading, WriteRow};
        ResultCount = -1;
        ResetRowPipeline();
        TimedLoopState = {};
        FreeRunningLoopState = {};
        FastLoopState = {};
        DataMode = ModeScheduledTesting;
        ScheduledTests.clear();
        g_ui = &ui_;
        WNDCLASSA wc{};
        wc.lpfnWndProc = UiWndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "PellucorScheduleTestMain";
        RegisterClassA(&wc);
        window_ = CreateWindowA(wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, wc.hInstance,
                                nullptr);
        SetDebugOutputHook([this](const char* text) {
            std::lock_guard<std::mutex> lock(markersLock_);
            markers_.push_back(text);
        });

        ASSERT_TRUE(ConnectTimedKzb68(sim_, TestIpAddress(TestGroup::Logging, 5)));
        MultilogItemList items{};
        items.items[0] = {5, PhasePh1};
        RebuildMultilogRecord(0, selection_, items);
    }

    void TearDown() override
    {
        StopScheduler(20000);
        Pump();
        SetDebugOutputHook(nullptr);
        JoinMeasurementThread();
        ResetLinksSelectionsAndRunFlags();
        sim_.Stop();
        ReadResultRow(-1, nullptr);
        DiscardResultsFile();
        DestroyWindow(window_);
        g_ui = nullptr;
        ScheduledTestFileFormat = {};
        ScheduledTests.clear();
        DataMode = ModeRealTimeTable;
    }

    ScheduledTest Make(const SYSTEMTIME& start, int seconds, float interval, bool timed, int speed, bool freeze)
    {
        ScheduledTest test = Timed(start, PlusSeconds(start, seconds), interval, timed, speed, freeze);
        test.records[0] = selection_;
        return test;
    }

    void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageA(GetActiveWindow(), &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    }

    // Pumps until the scheduler thread has ended or timeoutMs passed; between
    // pauseFrom and pauseTo (ms from now) only sent messages are taken and
    // the posted ones pile up. until() may end the wait early.
    bool PumpUntilSchedulerEnds(uint64_t timeoutMs, uint64_t pauseFrom = 0, uint64_t pauseTo = 0,
                                const std::function<bool()>& until = {})
    {
        const uint64_t start = GetTimeMs();
        while (GetTimeMs() - start < timeoutMs) {
            const uint64_t now = GetTimeMs() - start;
            if (now >= pauseFrom && now < pauseTo) {
                // Behind with its queue, the thread still answers what other
                // threads send it (as any message loop does first).
                MSG msg;
                PeekMessageA(&msg, nullptr, WM_APP + 0x3FFF, WM_APP + 0x3FFF, PM_NOREMOVE);
                Sleep(20);
                continue;
            }
            if (Scheduler.thread && WaitForSingleObject(Scheduler.thread, 0) == WAIT_OBJECT_0) {
                Pump();
                return true;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            Pump();
            if (until && until()) return true;
        }
        return false;
    }

    // The lines of a test's file, or none when it is missing.
    std::vector<std::string> FileLines(const SYSTEMTIME& start)
    {
        std::vector<std::string> lines;
        std::ifstream file(ScheduledTestFileName(ScheduleExportDir, start));
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    size_t Markers(const std::string& marker)
    {
        std::lock_guard<std::mutex> lock(markersLock_);
        return static_cast<size_t>(std::count_if(markers_.begin(), markers_.end(), [&](const std::string& line) {
            return line.find(marker) != std::string::npos;
        }));
    }

    size_t Count(const std::string& event) const
    {
        return static_cast<size_t>(std::count(ui_.events.begin(), ui_.events.end(), event));
    }

    std::string folder_;
    HWND window_ = nullptr;
    UiRecord ui_;
    kzbsim::Instrument sim_{SeriesKzb68};
    MultilogRecord selection_{};
    std::mutex markersLock_;
    std::vector<std::string> markers_;
};

TEST_F(ScheduledTestingLong, ThreeTestsRunUnattendedEachIntoItsOwnFile)
{
    const SYSTEMTIME base = WholeSecondsFromNow(2);
    const ScheduledTest tests[] = {
        Make(base, 4, 0.5f, true, 2, true),                    // "Software", every 0.5 s
        Make(PlusSeconds(base, 6), 4, 1.5f, false, 5, false),  // "Instrument", "Window" of 1.5 s
        Make(PlusSeconds(base, 12), 4, 1.0f, false, 2, false), // "Instrument", "Medium"
    };
    for (const ScheduledTest& test : tests) ScheduledTests.push_back(test);
    // Where each end step finds the schedule: the run button reads START
    // from then on, and a press of it stops a schedule only while one goes
    // on. After the last test the schedule has ended already, so no Schedule
    // Progress window (the main window disabled) comes after that START.
    auto atEnd = std::make_shared<std::vector<std::pair<int32_t, size_t>>>();  // RunState, end markers logged
    ui_.onEnd = [this, atEnd] { atEnd->emplace_back(RunState.load(), Markers("**END OF SCHEDULED TESTS**")); };
    ASSERT_TRUE(StartScheduler(window_, window_));
    // The posted messages are left waiting from before the end of the first
    // test until after the second is due, so that the first test's last rows
    // are still queued then.
    SYSTEMTIME now;
    GetLocalTime(&now);
    const uint64_t nowMs = CalendarMs(now);
    EXPECT_TRUE(PumpUntilSchedulerEnds(60000, CalendarMs(tests[0].end) - nowMs - 1500,
                                       CalendarMs(tests[1].start) - nowMs + 2500));
    EXPECT_EQ(RunState.load(), RunIdle);
    EXPECT_EQ(ScheduledTestActive.load(), 0);

    // One file per test, named by its start, each row taken within its test.
    for (const ScheduledTest& test : tests) {
        SCOPED_TRACE(ScheduledTestFileName(ScheduleExportDir, test.start));
        const std::vector<std::string> lines = FileLines(test.start);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "heading");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "heading"), 1);
        const uint64_t from = FileTicks(test.start), to = FileTicks(PlusSeconds(test.end, 2));
        for (size_t i = 1; i < lines.size(); ++i) {
            FileRow row;
            ASSERT_TRUE(ParseRow(lines[i], &row)) << lines[i];
            EXPECT_GE(row.at, from) << "row " << i;
            EXPECT_LE(row.at, to) << "row " << i;
        }
    }

    // The settings before each "Instrument" test, none before "Software".
    const std::vector<std::string> commands = sim_.Commands();
    std::vector<std::string> settings;
    for (const std::string& command : commands)
        if (command.rfind("config,1", 0) == 0) settings.push_back(command);
    EXPECT_EQ(settings, (std::vector<std::string>{"config,13,5", "config,12,1.500", "config,13,2"}));

    // Every step on this thread; each test begins, runs, files its rows and
    // ends before the next begins.
    EXPECT_EQ(ui_.threadOfSteps, GetCurrentThreadId());
    std::string order;
    for (const std::string& event : ui_.events) {
        const char letter = event == "begin" ? 'B' : event == "panel" ? 'P' : event == "running" ? 'S'
                          : event == "end"   ? 'E' : 'r';
        if (letter == 'r' && !order.empty() && order.back() == 'r') continue;
        order += letter;
    }
    EXPECT_EQ(order, "BSrEBSrEBSrE");

    EXPECT_EQ(Markers("**SCHEDULED TESTING BEGINS**"), 1u);
    EXPECT_EQ(Markers("**START SCHEDULED TEST**"), 3u);
    EXPECT_EQ(Markers("**END OF SCHEDULED TESTS**"), 1u);
    EXPECT_EQ(*atEnd, (std::vector<std::pair<int32_t, size_t>>{{1, 0}, {1, 0}, {0, 1}}));
}

// The equations are prepared for each test's own selections, on the
// user-interface thread: one computes its cells with muParser, one that
// muParser refuses keeps its test from running, leaves its message in the
// maths log and is shown to the operator before the test ends.
TEST_F(ScheduledTestingLong, EachTestPreparesItsEquations)
{
    SetLocalAppDataOverride(MakeTempFolder("schedeqn").c_str());
    ResolveDataFolder();
    CreateFolderPathFromString(std::string(DataFolder) + "\\");
    ASSERT_EQ(InitEquationFile(), EquationFileInit::Created);
    int function = 0, group = 0;
    ASSERT_GE(GetFunctionAndGroup(5, PhasePh1, &function, &group), 0);
    const std::string variable = std::string(FunctionVariableName(function)) + "PH1KZB1";
    EquationRecord equation{};
    std::strcpy(equation.name, "Double");
    std::strcpy(equation.text, (variable + "*2").c_str());
    ASSERT_EQ(StoreEquation(equation, -1), 1);
    std::strcpy(equation.name, "Broken");
    std::strcpy(equation.text, (variable + "*").c_str());
    ASSERT_EQ(StoreEquation(equation, -1), 2);

    const SYSTEMTIME base = WholeSecondsFromNow(2);
    ScheduledTest tests[] = {Make(base, 4, 0.5f, true, 2, true), Make(PlusSeconds(base, 6), 3, 0.5f, true, 2, true)};
    for (int n = 0; n < 2; ++n) {
        MultilogItemList items{};
        items.items[0] = {5, PhasePh1};
        items.items[1] = {kEquationCodeBase + 1 + n, 0};
        RebuildMultilogRecord(0, tests[n].records[0], items);
        ScheduledTests.push_back(tests[n]);
    }
    ASSERT_TRUE(StartScheduler(window_, window_));
    EXPECT_TRUE(PumpUntilSchedulerEnds(60000));
    ReleaseEquationParsers();
    SetLocalAppDataOverride(nullptr);
    ResolveDataFolder();

    const std::vector<std::string> lines = FileLines(tests[0].start);
    ASSERT_GE(lines.size(), 2u) << ReadMathsLog();
    for (size_t i = 1; i < lines.size(); ++i) {
        FileRow row;
        ASSERT_TRUE(ParseRow(lines[i], &row)) << lines[i];
        EXPECT_NE(row.first, 0.0);
        EXPECT_NEAR(row.second, 2.0 * row.first, 1e-5) << lines[i];
    }
    EXPECT_TRUE(FileLines(tests[1].start).empty());
    EXPECT_NE(ReadMathsLog().find("Error in equation Broken -> "), std::string::npos) << ReadMathsLog();
    EXPECT_EQ(ui_.selectionsWrittenElsewhere, 0);
    std::vector<std::string> steps;
    for (const std::string& event : ui_.events)
        if (event != "row") steps.push_back(event);
    EXPECT_EQ(steps, (std::vector<std::string>{"begin", "running", "end", "begin", "running", "maths", "end"}));
}

// A test whose selection asks for THD sets the instrument up for it; the
// configuration panel shows the changed Mode, and writes it to the
// instrument, before the measurement thread takes the instrument's link,
// however late this thread comes to the step.
TEST_F(ScheduledTestingLong, ThePanelShowsTheNewModeBeforeTheRunTakesTheLink)
{
    const SYSTEMTIME start = WholeSecondsFromNow(1);
    ScheduledTest test = Make(start, 8, 0.5f, true, 2, true);
    test.records[0].thdCount = test.records[0].itemCount;
    ScheduledTests.push_back(test);
    // The panel shows the Mode page, as the program's panel step does.
    ForgetModeWrites();
    ConfigPageIndex = 8;
    std::vector<std::string> commandsAtPanel;
    int32_t runStateAtPanel = -1;
    ui_.onPanel = [&] {
        // The mode lines go out without a reply to wait for: give the
        // instrument time to take them in. No run can start meanwhile, since
        // the scheduler waits for this step.
        WaitUntil([&] {
            const std::vector<std::string> seen = sim_.Commands();
            return std::find(seen.begin(), seen.end(), "HARMON,THDS") != seen.end();
        }, 10000);
        commandsAtPanel = sim_.Commands();
        // The schedule stays running for the run button while the panel
        // writes: a press now stops it rather than starting anew.
        runStateAtPanel = RunState.load();
        ShowConfigPage(GetConfigWindow());
    };
    ASSERT_TRUE(StartScheduler(window_, window_));
    // The posted steps wait well past the test's start; the test runs on
    // once its panel step is done.
    EXPECT_TRUE(PumpUntilSchedulerEnds(60000, 0, 4000));
    ConfigPageIndex = 0;
    ASSERT_EQ(Count("panel"), 1u);
    EXPECT_EQ(runStateAtPanel, RunScheduledTest);
    EXPECT_NE(std::find(commandsAtPanel.begin(), commandsAtPanel.end(), "HARMON,THDS"), commandsAtPanel.end());
    for (const std::string& command : commandsAtPanel) EXPECT_NE(command.rfind("multil", 0), 0u) << command;
    EXPECT_GE(Count("row"), 1u);
    // The Harmonic Analyzer Mode went out after the set-up's lines and before
    // the test's multilog list.
    const std::vector<std::string> commands = sim_.Commands();
    const auto mode = std::find(commands.begin(), commands.end(), "config,1,5");
    ASSERT_NE(mode, commands.end());
    EXPECT_NE(std::find(commands.begin(), mode, "HARMON,THDS"), mode);
    EXPECT_EQ(std::find_if(commands.begin(), mode, [](const std::string& c) { return c.rfind("multil", 0) == 0; }),
              mode);
    EXPECT_NE(std::find_if(mode, commands.end(), [](const std::string& c) { return c.rfind("multil", 0) == 0; }),
              commands.end());
}

// The run button pressed while a test gets ready (its begin step, or the
// panel step that writes the Mode its set-up chose) ends that test: it never
// takes the links, sends no list and files no row, and the schedule ends.
TEST_F(ScheduledTestingLong, ARunButtonPressBeforeTheTestTakesTheLinksEndsIt)
{
    for (const char* step : {"begin", "panel"}) {
        SCOPED_TRACE(step);
        ui_.events.clear();
        sim_.ClearReceived();
        const SYSTEMTIME start = WholeSecondsFromNow(1);
        ScheduledTest test = Make(start, 120, 0.5f, true, 2, true);
        test.records[0].thdCount = test.records[0].itemCount;  // so that a panel step comes
        ScheduledTests.push_back(test);
        const bool atBegin = std::string(step) == "begin";
        ui_.onBegin = atBegin ? std::function<void()>(StopScheduledTest) : nullptr;
        ui_.onPanel = atBegin ? nullptr : std::function<void()>(StopScheduledTest);
        ASSERT_TRUE(StartScheduler(window_, window_));
        EXPECT_TRUE(PumpUntilSchedulerEnds(30000));
        EXPECT_EQ(RunState.load(), RunIdle);
        EXPECT_EQ(Count("row"), 0u);
        ASSERT_FALSE(ui_.events.empty());
        EXPECT_EQ(ui_.events.back(), "end");
        for (const std::string& command : sim_.Commands()) EXPECT_NE(command.rfind("multil", 0), 0u) << command;
        EXPECT_TRUE(FileLines(start).size() <= 1u);
        StopScheduler(20000);
    }
    ui_.onBegin = ui_.onPanel = nullptr;
    EXPECT_EQ(Markers("**SCHEDULED TEST MANUALLY STOPPED**"), 2u);
}

TEST_F(ScheduledTestingLong, StoppingMidTestEndsCleanly)
{
    const struct {
        const char* how;
        bool byButton;
    } ways[] = {{"the run button", true}, {"closing the program", false}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ui_.events.clear();
        const SYSTEMTIME start = WholeSecondsFromNow(1);
        ScheduledTests.push_back(Make(start, 120, 0.5f, true, 2, true));
        ASSERT_TRUE(StartScheduler(window_, window_));
        EXPECT_TRUE(PumpUntilSchedulerEnds(30000, 0, 0, [&] { return Count("row") >= 3; }));
        ASSERT_GE(Count("row"), 3u);
        const uint64_t stopped = GetTimeMs();
        if (way.byButton) {
            StopScheduledTest();
            EXPECT_TRUE(PumpUntilSchedulerEnds(20000));
        } else {
            EXPECT_TRUE(StopScheduler(20000));
            Pump();
        }
        EXPECT_LT(GetTimeMs() - stopped, 20000u);
        EXPECT_EQ(RunState.load(), RunIdle);
        EXPECT_EQ(LoggingRun.thread, nullptr);
        EXPECT_EQ(ui_.events.back(), "end");
        const std::vector<std::string> lines = FileLines(start);
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "heading");
    }
    EXPECT_EQ(Markers("**SCHEDULED TEST MANUALLY STOPPED**"), 1u);
}

}  // namespace
