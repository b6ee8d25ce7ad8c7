// The measure view's window procedure, driven through its messages: manual
// appends with notes, the interval and data-mode controls, high-speed mode
// and the salvage of rows held in memory.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/control_ids.h"
#include "base/numbers.h"
#include "base/progress_dialog.h"
#include "base/seams.h"
#include "base/winutil.h"
#include "base/strings.h"
#include "config/instrument_config.h"
#include "harmonics_fixture.h"
#include "kzbsim/kzbsim.h"
#include "link/lan.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "logging/result_list_rows.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "logging/row_notes.h"
#include "logging/row_pipeline.h"
#include "logging/csv_files.h"
#include "logging/run_control.h"
#include "logging/run_state.h"
#include "support/test_env.h"
#include "views/csv_export_job.h"
#include "views/measure_view.h"
#include "views/results_list.h"
#include "views/results_panels.h"
#include "views/salvage_dialog.h"

namespace {

constexpr const char* kViewClass = "MeasureViewUnderTest";

ResultRow MakeRow(int n)
{
    ResultRow row;
    std::memset(&row, 0, sizeof row);
    row.elapsedMs = static_cast<uint64_t>(n) * 1000;
    row.values[0][0] = 10.0 + n;
    row.values[0][1] = -1.0 * n;
    return row;
}

class MeasureView : public ::testing::Test {
protected:
    void SetUp() override
    {
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&classes);
        WNDCLASSA wc{};
        wc.lpfnWndProc = MeasureViewWndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kViewClass;
        RegisterClassA(&wc);

        folder_ = MakeTempFolder("measureview");
        CopyBounded(ResultsFilePath, (folder_ + "Results.DAT").c_str());
        std::memset(MultilogRecords, 0, sizeof MultilogRecords);
        for (int i = 0; i < 2; ++i) {
            MultilogRecords[0].items[i] = {2, 1};
            MultilogRecords[0].functionIndex[i] = 1;
        }
        MultilogRecords[0].itemCount = 2;
        ResultCount = -1;
        RunState = RunIdle;
        DataMode = ModeManualLog;
        HighSpeedMode = 0;
        ResultsUnsaved = 0;
        ShowHighSpeedWarningAgain();

        parent_ = CreateWindowA("Static", "parent", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr, nullptr,
                                nullptr);
        view_ = CreateWindowA(kViewClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, parent_, nullptr, nullptr,
                              nullptr);
        ASSERT_NE(view_, nullptr);
        list_ = Child("SysListView32", kResultsList, LVS_REPORT | LVS_OWNERDATA);
        ClearResultListRows(list_);
        ClearRowNotes();
        Child("Edit", kNotesField, ES_MULTILINE);
        Child("Edit", kIntervalField, 0);
        Child("Static", kElapsedTimeField, 0);
        Child("Static", kCountdownField, 0);
        Child("Button", kFreezeCheck, BS_AUTOCHECKBOX);
        Child("Button", kInstrumentRadio, BS_AUTORADIOBUTTON | WS_GROUP);
        Child("Button", kSoftwareRadio, BS_AUTORADIOBUTTON);
        Child("Button", kHighSpeedButton, BS_PUSHBUTTON | BS_MULTILINE);
        Child("Edit", kCsvField, 0);
        for (int id = kManualLogRadio; id <= kOverwriteCsvRadio; ++id)
            Child("Button", id, BS_AUTORADIOBUTTON | (id == kManualLogRadio ? WS_GROUP : 0));
        SendMessageA(GetDlgItem(view_, kManualLogRadio), BM_SETCHECK, BST_CHECKED, 0);
        SetResultListColumns(list_, false);
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        SetFileDialogHook({});
        ClearResultListRows(list_);
        DestroyWindow(parent_);
        DiscardResults();
        ResetResults();
        ClearRowNotes();
        for (int k = 0; k < kResultInstrumentCount; ++k) EmptyPlotPoints(k);
        if (HighSpeedMode.load()) SetHighSpeedMode(false);
        std::memset(MultilogRecords, 0, sizeof MultilogRecords);
        RunState = RunIdle;
        DataMode = ModeRealTimeTable;
    }

    HWND Child(const char* className, int id, DWORD style)
    {
        return CreateWindowA(className, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 200, view_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    LRESULT Command(int id, LPARAM lParam = 0, int code = 0)
    {
        return SendMessageA(view_, WM_COMMAND, MAKEWPARAM(id, code), lParam);
    }
    int Lines() const
    {
        FlushResultList(list_);
        return static_cast<int>(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0));
    }
    bool IsChecked(int id) const { return SendMessageA(GetDlgItem(view_, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    std::string Text(int id) const
    {
        char text[512] = {};
        GetWindowTextA(GetDlgItem(view_, id), text, sizeof text);
        return text;
    }
    // Rows up to count - 1 in the results file, the newest announced.
    void LogRows(int count)
    {
        for (int n = static_cast<int>(ResultCount + 1); n < count; ++n)
            ASSERT_EQ(AppendResultRow(ResultsFilePath, MakeRow(n)), n);
        ResultCount = count - 1;
    }
    // Enters or leaves high-speed mode through its button: exactly the boxes
    // expected show (their texts, in order), each answered OK. The warning
    // comes at the first entry of each test (SetUp lets it show again).
    ::testing::AssertionResult PressHighSpeed(const std::vector<std::string>& expected)
    {
        MessageBoxRecorder boxes;
        Command(kHighSpeedButton);
        std::vector<std::string> shown;
        for (const MessageBoxRecorder::Shown& box : boxes.shown) shown.push_back(box.text);
        if (shown == expected) return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure() << "the high-speed button showed";
        for (const std::string& text : shown) failure << " \"" << text << "\"";
        return failure << " (" << shown.size() << " boxes, " << expected.size() << " expected)";
    }
    // High-speed mode with rows 0 to count - 1 held in memory, the run
    // paused (rows that arrive are still taken).
    void HoldRowsInMemory(int count)
    {
        DataMode = ModeRealTimeTable;
        EXPECT_TRUE(PressHighSpeed({kHighSpeedWarningText}));
        ASSERT_EQ(HighSpeedMode.load(), 1);
        RunState = RunPaused;
        for (int n = 0; n < count; ++n) ASSERT_EQ(Command(kHighSpeedRowCommand, reinterpret_cast<LPARAM>(new ResultRow(MakeRow(n)))), 0);
        ASSERT_EQ(ResultCount, count - 1);
    }
    // Rows 0 to count - 1 logged to the results file in "Log real time
    // table": listed, and not yet saved.
    void LogListedRows(int count)
    {
        DataMode = ModeRealTimeTable;
        for (int n = 0; n < count; ++n) {
            ASSERT_EQ(AppendResultRow(ResultsFilePath, MakeRow(n)), n);
            Command(kNewRowCommand, n);
        }
        ASSERT_EQ(Lines(), count);
        ASSERT_EQ(ResultsUnsaved, 1);
    }
    // Answers every message box as the operator would: text gives the
    // answer (IDOK for any other), and each text shown is kept in order.
    void AnswerBoxes(std::vector<std::string>* shown, std::vector<std::pair<std::string, int>> answers)
    {
        SetMessageBoxHook([shown, answers](HWND, const char* text, const char*, UINT) {
            shown->push_back(text);
            for (const auto& [asked, answer] : answers)
                if (asked == text) return answer;
            return IDOK;
        });
    }
    // The CSV file at path holds the marker line, the heading and rows 0 to
    // count - 1 (as MakeRow makes them), in order.
    static void ExpectExportedRows(const std::string& path, int count)
    {
        const std::string text = ReadFileBytes(path);
        size_t lines = 0, at = 0;
        for (int n = 0; n < count; ++n) {
            char value[32];
            std::snprintf(value, sizeof value, ",%.5fE1", (10.0 + n) / 10);
            at = text.find(value, at);
            ASSERT_NE(at, std::string::npos) << "row " << n << "\n" << text;
        }
        for (char c : text) lines += c == '\n' ? 1 : 0;
        EXPECT_EQ(lines, 2u + count) << "marker, heading and the rows\n" << text;
    }
    // The first value of instrument 1 in each row of the results file.
    static std::vector<double> FileRowValues()
    {
        std::vector<double> values;
        ResultRow row;
        for (int64_t n = 0; ReadResultRow(n, &row) == 0; ++n) values.push_back(row.values[0][0]);
        ReadResultRow(-1, nullptr);
        return values;
    }

    std::string folder_;
    HWND parent_ = nullptr;
    HWND view_ = nullptr;
    HWND list_ = nullptr;
};

// The auto-append timer's APPEND appends while the run goes on; one that
// was on its way when the run stopped (a close that gave up, STOP) appends
// the newest row no second time. A press of APPEND still appends.
TEST_F(MeasureView, AnAutoAppendThatArrivesAfterTheRunStoppedAppendsNothing)
{
    LogRows(3);
    RunState = RunLogging;
    PostMessageA(view_, WM_COMMAND, kAutoAppendCommand, 1000);
    PumpMessages();
    ASSERT_EQ(Lines(), 1);
    PostMessageA(view_, WM_COMMAND, kAutoAppendCommand, 2000);
    RunState = RunIdle;
    PumpMessages();
    EXPECT_EQ(Lines(), 1) << "the newest row was appended twice";
    Command(kAppendButton);
    EXPECT_EQ(Lines(), 2) << "a press of APPEND appends";
}

TEST_F(MeasureView, AppendAddsALineWithItsNoteForTheNewestRow)
{
    Command(kAppendButton);
    EXPECT_EQ(Lines(), 0) << "nothing to append without results";

    LogRows(3);
    SetWindowTextA(GetDlgItem(view_, kNotesField), "first\r\nsample");
    Command(kAppendButton);
    LogRows(5);  // two more rows arrive, the newest is appended
    Command(kAppendButton);
    ASSERT_EQ(Lines(), 2);
    EXPECT_EQ(ResultListRowIndex(0), 2);
    EXPECT_EQ(ResultListRowIndex(1), 4);
    EXPECT_EQ(ResultsUnsaved, 1);
    EXPECT_EQ(Text(kNotesField), "") << "the field is emptied for the next note";
    EXPECT_STREQ(GetNoteText(0), "first sample");
    EXPECT_EQ(GetNoteText(1), std::string());

    // The list asks the view for its cells: number, values and the note.
    const int notes = Header_GetItemCount(ListView_GetHeader(list_)) - 1;
    EXPECT_EQ(notes, 2 + 2) << "number, time, two values, notes";
    EXPECT_EQ(ListViewCellText(list_, 0, 0), "3");
    EXPECT_EQ(ListViewCellText(list_, 1, 0), "5");
    char value[128];
    FormatEngineering(14.0, value, sizeof value);
    EXPECT_EQ(ListViewCellText(list_, 1, 2), std::string(value) + "W");
    EXPECT_EQ(ListViewCellText(list_, 0, notes), "first sample");
}

// A row that cannot be written (its file held by a program that lets no one
// write, or the disk full): a running run stops, and the operator is told
// once which file and why.
TEST_F(MeasureView, ARowThatCannotBeWrittenStopsTheRunWithOneMessage)
{
    Child("Button", kDirectCsvCheck, BS_AUTOCHECKBOX);
    Child("Edit", kDirectCsvField, 0);
    const std::string log = folder_ + "log.txt";
    {
        FILE* file = std::fopen(log.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    LogRows(2);
    struct Case {
        const char* name;
        int dataMode;
        std::string path;
        DWORD error;
        std::function<void()> rows;  // what writes two rows
    } cases[] = {
        {"the manual log's own CSV file", ModeManualLog, log, ERROR_SHARING_VIOLATION,
         [&] {
             SendMessageA(GetDlgItem(view_, kDirectCsvCheck), BM_SETCHECK, BST_CHECKED, 0);
             SetWindowTextA(GetDlgItem(view_, kDirectCsvField), log.c_str());
             Command(kAppendButton);
         }},
        {"the direct log", ModeDirectCsv, log, ERROR_SHARING_VIOLATION,
         [&] {
             CopyBounded(CsvLogPath, log.c_str());
             for (int n = 0; n < 2; ++n) Command(kNewRowCommand, n);
         }},
        {"the results file", ModeRealTimeTable, ResultsFilePath, ERROR_DISK_FULL,
         [&] {
             for (int n = 0; n < 2; ++n) Command(kRowNotWrittenCommand, ERROR_DISK_FULL);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataMode = c.dataMode;
        RunState = RunLogging;
        ResumeRowFiles();
        HANDLE held = CreateFileA(log.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        MessageBoxRecorder boxes;
        c.rows();
        CloseHandle(held);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, RowNotWrittenText(RowWriteFailure{c.path, c.error}));
        EXPECT_NE(boxes.shown[0].text.find(c.path), std::string::npos);
        EXPECT_EQ(boxes.shown[0].caption, "Pellucor");
        EXPECT_EQ(RunState.load(), c.dataMode == ModeRealTimeTable ? RunPaused : RunIdle) << "the run stopped";
    }
    CsvLogPath[0] = '\0';
    RunState = RunIdle;
}

// A run whose readings are all dropped for their count tells the view once;
// the view tells the operator, and the run goes on.
TEST_F(MeasureView, ARunThatLogsNothingForACountMismatchIsToldToTheOperator)
{
    RunState = RunLogging;
    MessageBoxRecorder boxes;
    Command(kCountMismatchCommand, 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, CountMismatchText(1));
    EXPECT_EQ(boxes.shown[0].caption, "Pellucor");
    EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(RunState.load(), RunLogging);
    RunState = RunIdle;
}

TEST_F(MeasureView, RowsReadFromACsvFileTakeNoRunOfAnyDataMode)
{
    CsvResultsLoaded = true;
    SetWindowTextA(GetDlgItem(view_, kIntervalField), "1");
    for (int mode : {ModeManualLog, ModeRealTimeTable, ModeScheduledTesting, ModeDirectCsv, ModeOverwriteCsv}) {
        DataMode = mode;
        MessageBoxRecorder boxes;
        Command(kRunButton);
        EXPECT_EQ(boxes.shown.size(), 1u) << mode;
        if (!boxes.shown.empty()) {
            EXPECT_EQ(boxes.shown[0].text, kCsvResultsText) << mode;
        }
        EXPECT_EQ(RunState.load(), RunIdle) << mode;
    }
    CsvResultsLoaded = false;
    DataMode = ModeRealTimeTable;
}

// A run whose selection asks for THD sets its instrument up for it on the
// run's own thread, so the window goes on meanwhile; the configuration panel
// then shows the changed Mode. The run owns the links by then, so the
// panel's refresh is one that writes nothing to the instrument.
int g_panelRefreshes = 0;
int32_t g_runStateAtRefresh = -1;
void RecordPanelRefresh()
{
    ++g_panelRefreshes;
    g_runStateAtRefresh = RunState.load();
}

TEST_F(MeasureView, ThePanelShowsTheModeTheRunsSetUpChose)
{
    const InstrumentSlot savedSlot = InstrumentSlots[0];
    instrument_config* const savedConfig = SlotConfigs[0];
    const std::unique_ptr<kzbsim::Instrument> sim = StartHarmonicsInstrument(SeriesKzb68, 150, 2, 50, 0);
    ASSERT_NE(sim, nullptr);
    MultilogRecords[0].thdCount = MultilogRecords[0].itemCount;

    g_panelRefreshes = 0;
    MeasureViewServices services;
    services.refreshConfigPanel = RecordPanelRefresh;
    SetMeasureViewServices(services);
    SetWindowTextA(GetDlgItem(view_, kIntervalField), "1");
    SendMessageA(GetDlgItem(view_, kSoftwareRadio), BM_SETCHECK, BST_CHECKED, 0);
    Command(kRunButton);
    EXPECT_EQ(RunState.load(), RunLogging);
    EXPECT_TRUE(PumpMessagesUntil([] { return g_panelRefreshes > 0; }, 60000));
    EXPECT_EQ(g_panelRefreshes, 1);
    EXPECT_EQ(g_runStateAtRefresh, RunLogging);
    EXPECT_EQ(SlotConfigs[0]->GetParameterInfo(1).value, 5);

    StopLoggingRun();
    SetMeasureViewServices(MeasureViewServices{});
    ResetHarmonicsSlots();
    InstrumentSlots[0] = savedSlot;
    SlotConfigs[0] = savedConfig;
}

TEST_F(MeasureView, ANoteLongerThanTheListsBufferIsCutInsideIt)
{
    LogRows(1);
    SetWindowTextA(GetDlgItem(view_, kNotesField), std::string(400, 'q').c_str());
    Command(kAppendButton);
    const int notes = Header_GetItemCount(ListView_GetHeader(list_)) - 1;
    // The list's own request, with a buffer of 20 characters.
    std::vector<char> buffer(64, '#');
    NMLVDISPINFOA info{};
    info.hdr.hwndFrom = list_;
    info.hdr.idFrom = kResultsList;
    info.hdr.code = LVN_GETDISPINFOA;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = 0;
    info.item.iSubItem = notes;
    info.item.pszText = buffer.data();
    info.item.cchTextMax = 20;
    SendMessageA(view_, WM_NOTIFY, kResultsList, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(std::string(buffer.data()), std::string(19, 'q'));
    for (size_t i = 20; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << i;
    ASSERT_EQ(Lines(), 1);
    EXPECT_EQ(ListViewCellText(list_, 0, notes).size(), 127u) << "shown cut to 127 characters";
}

TEST_F(MeasureView, TheTenThousandAndFirstAppendKeepsItsNoteInTheField)
{
    LogRows(1);
    for (int n = 0; n < kRowNoteCount; ++n) Command(kAppendButton);
    ASSERT_EQ(Lines(), kRowNoteCount);
    SetWindowTextA(GetDlgItem(view_, kNotesField), "no room");
    Command(kAppendButton);
    EXPECT_EQ(Lines(), kRowNoteCount + 1);
    EXPECT_EQ(Text(kNotesField), "no room");
    EXPECT_EQ(GetNoteText(kRowNoteCount), nullptr);
}

TEST_F(MeasureView, IntervalTextChecksFreezeDisplay)
{
    struct Case {
        const char* text;
        bool freeze;
        bool bold;
    } cases[] = {{"1", false, false}, {"0.5", true, false}, {"0.05", true, true}, {"abc", false, false},
                 {"", false, false}, {"86400", false, false}};
    for (const Case& c : cases) {
        const IntervalHint hint = HintForIntervalText(c.text, false);
        EXPECT_EQ(hint.freeze, c.freeze) << c.text;
        EXPECT_EQ(hint.boldHighSpeed, c.bold) << c.text;
    }
    EXPECT_FALSE(HintForIntervalText("0.05", true).boldHighSpeed) << "no hint while high-speed mode is on";

    SetWindowTextA(GetDlgItem(view_, kIntervalField), "0.5");
    Command(kIntervalField, 0, EN_CHANGE);
    EXPECT_TRUE(IsChecked(kFreezeCheck));
    SetWindowTextA(GetDlgItem(view_, kIntervalField), "2");
    Command(kIntervalField, 0, EN_CHANGE);
    EXPECT_FALSE(IsChecked(kFreezeCheck));
}

TEST_F(MeasureView, InstrumentSpeedHints)
{
    struct Case {
        uint32_t series;
        int32_t speed;
        double window;
        bool freeze;
        bool bold;
    } cases[] = {
        {SeriesKzb68, 2, 0.0, false, false}, {SeriesKzb68, 3, 0.0, true, false}, {SeriesKzb68, 4, 0.0, true, false},
        {SeriesKzb68, 5, 2.0, false, false}, {SeriesKzb68, 5, 0.5, true, false}, {SeriesKzb68, 5, 0.05, true, true},
        {SeriesKzb62, 4, 0.05, true, true},  {SeriesKzb62, 3, 9.0, true, false},
    };
    for (const Case& c : cases) {
        const IntervalHint hint = HintForInstrumentSpeed({c.series, c.speed, c.window}, false);
        EXPECT_EQ(hint.freeze, c.freeze) << c.series << " " << c.speed << " " << c.window;
        EXPECT_EQ(hint.boldHighSpeed, c.bold) << c.series << " " << c.speed << " " << c.window;
    }
}

TEST_F(MeasureView, ADataModeChangeIsLoggedOnceAndRebuildsTheColumns)
{
    std::vector<std::string> lines;
    SetDebugOutputHook([&](const char* text) { lines.push_back(text); });
    const int withNotes = Header_GetItemCount(ListView_GetHeader(list_));
    Command(kManualLogRadio);  // already "Manual log"
    EXPECT_TRUE(lines.empty()) << lines.front();

    SendMessageA(GetDlgItem(view_, kManualLogRadio), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(GetDlgItem(view_, kRealTimeTableRadio), BM_SETCHECK, BST_CHECKED, 0);
    Command(kRealTimeTableRadio);
    SetDebugOutputHook({});
    EXPECT_EQ(DataMode.load(), ModeRealTimeTable);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\t**DATA MODE SET TO: Log real time table**\n"), std::string::npos) << lines[0];
    EXPECT_EQ(Header_GetItemCount(ListView_GetHeader(list_)), withNotes - 1) << "no notes column";
}

TEST_F(MeasureView, TheRefreshGivesEveryLoggedValueItsColumn)
{
    LogRows(1);
    Command(kAppendButton);
    ASSERT_EQ(Lines(), 1);
    // The selections change: instrument 3 logs four values as well.
    for (int i = 0; i < 4; ++i) {
        MultilogRecords[2].items[i] = {2, 2};
        MultilogRecords[2].functionIndex[i] = 1;
    }
    MultilogRecords[2].itemCount = 4;
    Command(112);
    HWND header = ListView_GetHeader(list_);
    ASSERT_EQ(Header_GetItemCount(header), 2 + 2 + 4 + 1) << "number, time, 2 + 4 values, notes";
    char heading[64] = {};
    HDITEMA item{};
    item.mask = HDI_TEXT;
    item.pszText = heading;
    item.cchTextMax = sizeof heading;
    Header_GetItem(header, 7, &item);
    EXPECT_STREQ(heading, "Watts PH2 KZB3");
    EXPECT_EQ(ListViewCellText(list_, 0, 8), "") << "the line has no note";
    char value[128];
    FormatEngineering(MakeRow(0).values[2][3], value, sizeof value);
    EXPECT_EQ(ListViewCellText(list_, 0, 7), std::string(value) + "W") << "the last value column";
}

TEST_F(MeasureView, ReenteringHighSpeedModeOffersTheSaveAndFreesTheOldRows)
{
    DataMode = ModeRealTimeTable;
    ASSERT_TRUE(PressHighSpeed({kHighSpeedWarningText}));
    ASSERT_EQ(HighSpeedMode.load(), 1);
    RunState = RunLogging;
    for (int n = 0; n < 3; ++n) ASSERT_EQ(Command(kHighSpeedRowCommand, reinterpret_cast<LPARAM>(new ResultRow(MakeRow(n)))), 0);
    RunState = RunIdle;
    ASSERT_EQ(ResultCount, 2);
    ASSERT_EQ(Lines(), 3);
    ASSERT_EQ(ResultsUnsaved, 1);
    EXPECT_EQ(ListViewCellText(list_, 2, 0), "3");
    EXPECT_EQ(ListViewCellText(list_, 2, 2), StringPrintf("%f", MakeRow(2).values[0][0]));

    ASSERT_TRUE(PressHighSpeed({}));  // leave
    ASSERT_EQ(HighSpeedMode.load(), 0);
    {
        MessageBoxRecorder boxes;
        boxes.answers = {IDNO};
        Command(kHighSpeedButton);  // enter again
        ASSERT_EQ(boxes.shown.size(), 1u) << "the warning is shown once only";
        EXPECT_EQ(boxes.shown[0].text, kSaveResultsQuestion);
    }
    EXPECT_EQ(HighSpeedMode.load(), 1);
    EXPECT_EQ(MemoryRows, nullptr) << "the old rows are freed";
    EXPECT_EQ(ResultCount, -1);
    EXPECT_EQ(Lines(), 0);
    EXPECT_EQ(ResultsUnsaved, 0);

    // The next run's rows start again at index 0.
    RunState = RunLogging;
    Command(kHighSpeedRowCommand, reinterpret_cast<LPARAM>(new ResultRow(MakeRow(7))));
    RunState = RunIdle;
    EXPECT_EQ(ResultCount, 0);
    ASSERT_NE(MemoryRows, nullptr);
    EXPECT_EQ(MemoryRows[0]->values[0][0], MakeRow(7).values[0][0]);
}

// Entering high-speed mode starts the results again at index 0: the rows
// of the results file, their save declined, go with the answer, but the
// instruments' integrators are not zeroed and the comms log records no
// clearing.
TEST_F(MeasureView, EnteringHighSpeedModeLetsTheDeclinedRowsGoAndLeavesTheInstrumentsAlone)
{
    kzbsim::Instrument sim(SeriesKzb68);
    const std::string ip = TestIpAddress(TestGroup::Views, 180);
    ASSERT_TRUE(sim.ListenTcp(ip));
    InstrumentSlot& slot = InstrumentSlots[0];
    std::memset(&slot, 0, sizeof slot);
    slot.seriesCode = SeriesKzb68;
    slot.connected = 1;
    slot.tcpSocket = kClosedSocket;
    slot.serialPort = INVALID_HANDLE_VALUE;
    slot.interfaceType = InterfaceLan;
    CopyBounded(slot.ipAddress, ip.c_str());
    MultilogRecords[0].integratedCount = 1;  // an integrating selection
    DataMode = ModeRealTimeTable;
    LogRows(3);
    ResultsUnsaved = 1;
    std::vector<std::string> logged;
    {
        struct Hooked {
            explicit Hooked(std::vector<std::string>& lines)
            {
                SetDebugOutputHook([&lines](const char* text) { lines.push_back(text ? text : ""); });
            }
            ~Hooked() { SetDebugOutputHook(nullptr); }
        } hooked(logged);
        MessageBoxRecorder boxes;
        boxes.answers = {IDNO, IDNO};  // the warning goes on, and no save
        Command(kHighSpeedButton);
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[0].text, kHighSpeedWarningText);
        EXPECT_EQ(boxes.shown[1].text, kSaveResultsQuestion);
    }
    EXPECT_EQ(HighSpeedMode.load(), 1);
    EXPECT_EQ(ResultCount, -1);
    EXPECT_EQ(GetFileAttributesA(ResultsFilePath), INVALID_FILE_ATTRIBUTES) << "the declined rows are gone";
    for (const std::string& line : logged) EXPECT_EQ(line.find("CLEAR RESULTS"), std::string::npos) << line;
    Sleep(200);
    EXPECT_TRUE(sim.Commands().empty()) << sim.Commands().front();
    std::memset(&slot, 0, sizeof slot);
    sim.Stop();
}

// START with the interval of an instrument below 0.1 s hints at high-speed
// mode: its button turns bold, whatever the answer to the offer.
TEST_F(MeasureView, AStartBelowATenthOfASecondMakesTheHighSpeedButtonBold)
{
    HFONT normal = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Segoe UI");
    HFONT bold = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Segoe UI");
    MeasureViewServices services;
    services.normalFont = normal;
    services.boldFont = bold;
    SetMeasureViewServices(services);
    InstrumentSlot& slot = InstrumentSlots[0];
    std::memset(&slot, 0, sizeof slot);
    slot.seriesCode = SeriesKzb68;
    slot.connected = 1;
    SlotConfigs[0] = PoolConfigFor(0, SeriesKzb68, 0);
    const int32_t topSpeed = 5;
    SlotConfigs[0]->SetValueFromInt(13, &topSpeed);
    SlotConfigs[0]->SetValueFromText(12, "0.05");
    Child("Button", kRunButton, BS_PUSHBUTTON);
    SendMessageA(GetDlgItem(view_, kInstrumentRadio), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(GetDlgItem(view_, kHighSpeedButton), WM_SETFONT, reinterpret_cast<WPARAM>(normal), FALSE);
    DataMode = ModeRealTimeTable;
    {
        MessageBoxRecorder boxes;
        boxes.answers = {IDCANCEL};  // the high-speed offer
        Command(kRunButton);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text.rfind("When measuring with an interval of less than 100ms", 0), 0u);
    }
    EXPECT_EQ(RunState.load(), RunIdle);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(GetDlgItem(view_, kHighSpeedButton), WM_GETFONT, 0, 0)), bold);
    SetMeasureViewServices(MeasureViewServices{});
    std::memset(&slot, 0, sizeof slot);
    DeleteObject(normal);
    DeleteObject(bold);
}

// The export settings' CSV choice: without data it says so before anything
// else; without a file it writes nothing and asks for none.
TEST_F(MeasureView, ACsvExportWithoutAFileWritesNothing)
{
    int fileDialogs = 0;
    SetFileDialogHook([&](OPENFILENAMEA&, bool) {
        ++fileDialogs;
        return false;
    });
    {
        MessageBoxRecorder boxes;
        SaveResultsAsCsvWithProgress(view_, "");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "There is no data to export");
        EXPECT_EQ(fileDialogs, 0);
    }
    DataMode = ModeRealTimeTable;
    LogRows(2);
    for (int n = 0; n < 2; ++n) AppendResultListRow(list_, n, false, false);
    {
        MessageBoxRecorder boxes;
        SaveResultsAsCsvWithProgress(view_, "");
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(fileDialogs, 0);
    }
    SetFileDialogHook({});
}

TEST_F(MeasureView, AHighSpeedRowOutsideARunIsDropped)
{
    DataMode = ModeRealTimeTable;
    ASSERT_TRUE(PressHighSpeed({kHighSpeedWarningText}));
    EXPECT_EQ(Command(kHighSpeedRowCommand, reinterpret_cast<LPARAM>(new ResultRow(MakeRow(0)))), -1);
    EXPECT_EQ(Command(kHighSpeedRowCommand, 0), -1);
    EXPECT_EQ(ResultCount, -1);
    EXPECT_EQ(Lines(), 0);
}

int64_t FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (int64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

TEST_F(MeasureView, TheSalvageWritesAFreshFileOnceOnly)
{
    DataMode = ModeRealTimeTable;
    ASSERT_TRUE(PressHighSpeed({kHighSpeedWarningText}));
    // A results file of ours with other rows is at the path meanwhile.
    for (int n = 0; n < 5; ++n) ASSERT_EQ(AppendResultRow(ResultsFilePath, MakeRow(100 + n)), n);
    RunState = RunLogging;
    for (int n = 0; n < 3; ++n) Command(kHighSpeedRowCommand, reinterpret_cast<LPARAM>(new ResultRow(MakeRow(n))));
    ASSERT_EQ(ResultCount, 2);

    AllowSalvageAgain();
    {
        MessageBoxRecorder boxes;
        // The measurement thread's report: the view runs the salvage.
        EXPECT_EQ(Command(kRunOutOfMemoryCommand), -1);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, kOutOfMemoryText);
        EXPECT_EQ(boxes.shown[0].caption, kOutOfMemoryCaption);
        EXPECT_EQ(boxes.shown[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONSTOP));
    }
    EXPECT_EQ(RunState.load(), RunIdle);
    EXPECT_EQ(MemoryRows, nullptr);
    ASSERT_EQ(FileSize(ResultsFilePath), kResultsHeaderSize + 3 * kResultRowSize) << "one header, three rows";
    for (int n = 0; n < 3; ++n) {
        ResultRow row;
        ASSERT_EQ(ReadResultRow(n, &row), 0) << n;
        EXPECT_EQ(row.values[0][0], MakeRow(n).values[0][0]) << n;
    }
    ReadResultRow(-1, nullptr);

    {
        // A second report (the view's own, then the thread's) changes nothing.
        MessageBoxRecorder boxes;
        Command(kRunOutOfMemoryCommand);
        EXPECT_TRUE(boxes.shown.empty());
    }
    EXPECT_EQ(FileSize(ResultsFilePath), kResultsHeaderSize + 3 * kResultRowSize);
    AllowSalvageAgain();
}

// The salvage cannot write the results file (another program holds it): it
// says so, naming the file and the reason, and while the rows are still
// held it offers to save them, those still on their way included, to a CSV
// file elsewhere, as often as asked.
TEST_F(MeasureView, ASalvageThatFailsSaysSoAndOffersToSaveElsewhereBeforeFreeing)
{
    HoldRowsInMemory(3);
    RunState = RunLogging;
    for (int n = 3; n < 5; ++n)
        PostMessageA(view_, WM_COMMAND, kHighSpeedRowCommand, reinterpret_cast<LPARAM>(new ResultRow(MakeRow(n))));
    HANDLE holder = CreateFileA(ResultsFilePath, GENERIC_READ, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const std::string saved = folder_ + "elsewhere.txt";
    int dialogs = 0;
    SetFileDialogHook([&](OPENFILENAMEA& ofn, bool save) {
        EXPECT_TRUE(save);
        // The first choice is cancelled: the offer comes again.
        if (++dialogs == 1) return false;
        CopyBounded(ofn.lpstrFile, ofn.nMaxFile, saved.c_str());
        return true;
    });
    std::vector<std::string> shown;
    std::vector<bool> rowsHeld;
    SetMessageBoxHook([&](HWND, const char* text, const char*, UINT) {
        PumpMessages();  // a message box runs a message loop of its own
        shown.push_back(text);
        rowsHeld.push_back(MemoryRows != nullptr);
        return shown.size() == 1 ? IDOK : IDYES;
    });
    AllowSalvageAgain();
    EXPECT_EQ(Command(kRunOutOfMemoryCommand), -1);
    SetMessageBoxHook({});
    SetFileDialogHook({});
    CloseHandle(holder);
    AllowSalvageAgain();

    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], kOutOfMemoryText);
    for (size_t i : {1u, 2u}) {
        EXPECT_NE(shown[i].find(ResultsFilePath), std::string::npos) << shown[i];
        EXPECT_NE(shown[i].find(SystemErrorText(ERROR_SHARING_VIOLATION)), std::string::npos) << shown[i];
        EXPECT_TRUE(rowsHeld[i]) << "nothing is freed while the offer stands";
    }
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(MemoryRows, nullptr);
    const std::string text = ReadFileBytes(saved);
    size_t lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 2u + 5u) << "marker, heading and the five rows\n" << text;
    EXPECT_NE(text.find(",1.40000E1"), std::string::npos) << "the last row on its way\n" << text;
}

// A file of another program at the results path is not replaced by the
// salvage: it is kept under a name of its own, and the operator told.
TEST_F(MeasureView, TheSalvageKeepsAnotherProgramsFile)
{
    const std::string foreign = "someone's own file\r\n";
    {
        FILE* file = std::fopen(ResultsFilePath, "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(foreign.c_str(), file);
        std::fclose(file);
    }
    HoldRowsInMemory(2);
    RunState = RunLogging;
    AllowSalvageAgain();
    {
        MessageBoxRecorder boxes;
        EXPECT_EQ(Command(kRunOutOfMemoryCommand), -1);
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_NE(boxes.shown[1].text.find(std::string(ResultsFilePath) + ".1.bak"), std::string::npos)
            << boxes.shown[1].text;
    }
    AllowSalvageAgain();
    EXPECT_EQ(ReadFileBytes(std::string(ResultsFilePath) + ".1.bak"), foreign);
    EXPECT_EQ(FileRowValues(), (std::vector<double>{10.0, 11.0}));
}

// The save of rows held in memory writes one row per list line, but never
// reads past the rows the array holds.
TEST_F(MeasureView, SavingRowsHeldInMemoryStaysWithinTheirArray)
{
    // Five rows in an array that counts room for three: the list shows five
    // lines.
    MemoryRows = static_cast<ResultRow**>(std::calloc(5, sizeof(ResultRow*)));
    ASSERT_NE(MemoryRows, nullptr);
    for (int n = 0; n < 5; ++n) {
        MemoryRows[n] = new ResultRow(MakeRow(n));
        AppendResultListRow(list_, n, true);
    }
    MemoryRowCapacity = 3;
    ResultCount = 2;
    const std::string path = folder_ + "memory.txt";
    SetFileDialogHook([&](OPENFILENAMEA& ofn, bool) {
        CopyBounded(ofn.lpstrFile, ofn.nMaxFile, path.c_str());
        return true;
    });
    MessageBoxRecorder boxes;
    EXPECT_TRUE(PromptSaveResults(view_, false));
    SetFileDialogHook({});
    const std::string text = ReadFileBytes(path);
    size_t lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 2u + 3u) << text;
    MemoryRowCapacity = 5;
    FreeMemoryRows();
}

// Results are cleared (CLEAR LOG, entering high-speed mode) only when they
// were saved or the operator chose not to: a save that does not happen keeps
// the results file, the rows and the list, and says so.
TEST_F(MeasureView, ResultsThatWereNotSavedAreNotCleared)
{
    const std::string held = folder_ + "held.txt";
    // Another program holds this file open and lets nobody write it.
    HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    struct Save {
        const char* name;
        std::string path;  // empty: the save dialog is cancelled
        std::string told;
    } saves[] = {
        {"save dialog cancelled", "", "The Multilog results were not saved, so they have been kept."},
        {"file held by another program", held,
         "The Multilog results could not be saved to " + held + ".\n\nThey have been kept."},
    };
    struct Way {
        const char* name;
        int command;
    } ways[] = {{"CLEAR LOG", kClearLogButton}, {"entering high-speed mode", kHighSpeedButton}};
    for (const Save& save : saves) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(save.name) + ", " + way.name);
            ClearResultListRows(list_);
            DiscardResults();
            ResetResults();
            LogListedRows(3);
            SetFileDialogHook([&save](OPENFILENAMEA& ofn, bool) {
                if (save.path.empty()) return false;
                CopyBounded(ofn.lpstrFile, ofn.nMaxFile, save.path.c_str());
                return true;
            });
            std::vector<std::string> shown;
            AnswerBoxes(&shown, {{kSaveResultsQuestion, IDYES}});
            Command(way.command);
            SetMessageBoxHook({});
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back(), save.told);
            EXPECT_EQ(HighSpeedMode.load(), 0);
            EXPECT_EQ(ResultCount, 2);
            EXPECT_EQ(Lines(), 3);
            EXPECT_EQ(ResultsUnsaved, 1) << "still to be saved";
            EXPECT_EQ(FileRowValues(), (std::vector<double>{10.0, 11.0, 12.0}));
        }
    }
    CloseHandle(holder);
    EXPECT_EQ(ReadFileBytes(held), "") << "the held file is left as it was";
}

// The export of the rows held in memory works from a copy of their list: a
// row arriving meanwhile grows the array, which then moves, and the export
// still writes the rows it started with.
TEST_F(MeasureView, RowsArrivingDuringAnExportLeaveItsRowsAlone)
{
    HoldRowsInMemory(3);
    // The next row lands at the end of the array's room, so that it grows;
    // the rows between were never logged.
    ResultCount = MemoryRowCapacity - 1;
    ResultRow** before = MemoryRows;
    SetCsvExportStartHook([&](const std::atomic<bool>&) {
        SendMessageA(view_, WM_COMMAND, kHighSpeedRowCommand, reinterpret_cast<LPARAM>(new ResultRow(MakeRow(7))));
    });
    const std::string path = folder_ + "export.txt";
    EXPECT_EQ(SaveResultsAsCsvWithProgress(view_, path.c_str()), CsvExportOutcome::Written);
    SetCsvExportStartHook({});
    EXPECT_NE(MemoryRows, before) << "the array moved while the export ran";
    ASSERT_NE(MemoryRows[ResultCount], nullptr);
    EXPECT_EQ(MemoryRows[ResultCount]->values[0][0], MakeRow(7).values[0][0]) << "the new row is kept";
    ExpectExportedRows(path, 3);
}

// Rows held in memory stay the results once high-speed mode has been left
// with them (until they are cleared): the CSV export writes them, rather
// than the rows of a results file there is none of.
TEST_F(MeasureView, RowsKeptAfterLeavingHighSpeedModeAreExported)
{
    HoldRowsInMemory(3);
    Command(kLeaveHighSpeedCommand);
    ASSERT_EQ(HighSpeedMode.load(), 0);
    ASSERT_EQ(GetFileAttributesA(ResultsFilePath), INVALID_FILE_ATTRIBUTES);
    const std::string path = folder_ + "export.txt";
    MessageBoxRecorder boxes;
    EXPECT_EQ(SaveResultsAsCsvWithProgress(view_, path.c_str()), CsvExportOutcome::Written);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
    ExpectExportedRows(path, 3);
}

// START after the high-speed offer is accepted logs to memory: the CSV log
// file of a direct-log data mode is left as it was, not opened to be
// overwritten.
TEST_F(MeasureView, AcceptingTheHighSpeedOfferLeavesTheCsvLogAlone)
{
    for (int mode : {ModeDirectCsv, ModeOverwriteCsv}) {
        SCOPED_TRACE(mode);
        const std::string log = folder_ + "log" + std::to_string(mode) + ".txt";
        FILE* file = std::fopen(log.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("an earlier log\r\n", file);
        std::fclose(file);
        SetWindowTextA(GetDlgItem(view_, kCsvField), log.c_str());
        DataMode = mode;
        SendMessageA(GetDlgItem(view_, kInstrumentRadio), BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageA(GetDlgItem(view_, kSoftwareRadio), BM_SETCHECK, BST_CHECKED, 0);
        SetWindowTextA(GetDlgItem(view_, kIntervalField), "0.05");
        SendMessageA(GetDlgItem(view_, kFreezeCheck), BM_SETCHECK, BST_CHECKED, 0);
        std::vector<std::string> shown;
        AnswerBoxes(&shown, {{kHighSpeedOfferText, IDYES}});
        Command(kRunButton);
        SetMessageBoxHook({});
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0], kHighSpeedOfferText);
        EXPECT_EQ(HighSpeedMode.load(), 1);
        EXPECT_EQ(DataMode.load(), ModeRealTimeTable);
        EXPECT_EQ(RunState.load(), RunLogging);
        Command(kRunButton);  // stop
        EXPECT_EQ(ReadFileBytes(log), "an earlier log\r\n");
        SetHighSpeedMode(false);
        RunState = RunIdle;
    }
}

// Rows logged with other selections than the live ones take no new rows:
// START offers to clear them first, and Cancel starts nothing.
// An instrument still marked busy (the worker of a view's download that
// outlasted its STOP) is not taken by a run: START says so and starts none.
TEST_F(MeasureView, ARunDoesNotTakeAnInstrumentStillInUse)
{
    const InstrumentSlot savedSlot = InstrumentSlots[0];
    instrument_config* const savedConfig = SlotConfigs[0];
    const std::unique_ptr<kzbsim::Instrument> sim = StartHarmonicsInstrument(SeriesKzb68, 151, 2, 50, 0);
    ASSERT_NE(sim, nullptr);
    SetWindowTextA(GetDlgItem(view_, kIntervalField), "1");
    SendMessageA(GetDlgItem(view_, kSoftwareRadio), BM_SETCHECK, BST_CHECKED, 0);
    DataMode = ModeRealTimeTable;
    {
        SlotJob stillInUse(0);
        MessageBoxRecorder boxes;
        Command(kRunButton);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
                  "An instrument is still busy with a download or capture that has not ended yet.\n\n"
                  "Please try again in a moment.");
        EXPECT_EQ(RunState.load(), RunIdle);
    }
    // Once it is free, the same press starts the run.
    Command(kRunButton);
    EXPECT_EQ(RunState.load(), RunLogging);
    StopLoggingRun();
    ResetHarmonicsSlots();
    InstrumentSlots[0] = savedSlot;
    SlotConfigs[0] = savedConfig;
}

TEST_F(MeasureView, StartOffersToClearResultsOfOtherSelections)
{
    DataMode = ModeDirectCsv;
    LogRows(2);
    // The selections have changed since: instrument 1 logs a third value.
    MultilogRecords[0].items[2] = {3, 1};
    MultilogRecords[0].functionIndex[2] = 1;
    MultilogRecords[0].itemCount = 3;
    SetWindowTextA(GetDlgItem(view_, kIntervalField), "1");
    std::vector<std::string> shown;
    SetMessageBoxHook([&shown](HWND, const char* text, const char*, UINT) {
        shown.push_back(text);
        return shown.size() == 1 ? IDCANCEL : IDOK;
    });
    Command(kRunButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("The multilog selections have changed"), std::string::npos) << shown[0];
    EXPECT_EQ(RunState.load(), RunIdle);
    EXPECT_EQ(FileRowValues(), (std::vector<double>{10.0, 11.0}));

    // OK clears them; the start then goes on (here to the CSV log, which no
    // file was chosen for).
    shown.clear();
    SetMessageBoxHook([&shown](HWND, const char* text, const char*, UINT) {
        shown.push_back(text);
        return IDOK;
    });
    Command(kRunButton);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("The multilog selections have changed"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1], kCsvNoFileNameText);
    EXPECT_EQ(ResultCount, -1);
    EXPECT_TRUE(FileRowValues().empty());
    // With the results gone, nothing is offered.
    shown.clear();
    Command(kRunButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], kCsvNoFileNameText);
}

// CLEAR LOG while another program holds the results file (deny-write):
// the delete fails and says so, and the rows stay in the file. START on no
// results never adds a run to them: held still, it says why and starts
// nothing; let go, the file is kept whole under a name of its own and the
// run's first row is row 0 of a file of its own.
TEST_F(MeasureView, ARunNeverFollowsRowsThatWereClearedButCouldNotBeDeleted)
{
    LogListedRows(3);
    const std::string cleared = ReadFileBytes(ResultsFilePath);
    HANDLE holder = CreateFileA(ResultsFilePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    std::vector<std::string> shown;
    AnswerBoxes(&shown, {{kSaveResultsQuestion, IDNO}});
    Command(kClearLogButton);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].find("could not be deleted"), std::string::npos) << shown[1];
    ASSERT_EQ(ResultCount, -1);

    // A start in "Direct CSV" mode, which stops at once for want of a log
    // file: enough to show what START does with the rows left behind.
    DataMode = ModeDirectCsv;
    SetWindowTextA(GetDlgItem(view_, kIntervalField), "1");
    shown.clear();
    Command(kRunButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("could not be moved aside"), std::string::npos) << shown[0];
    EXPECT_EQ(RunState.load(), RunIdle);
    EXPECT_EQ(ReadFileBytes(ResultsFilePath), cleared);

    CloseHandle(holder);
    shown.clear();
    Command(kRunButton);
    SetMessageBoxHook({});
    const std::string kept = std::string(ResultsFilePath) + ".1.bak";
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.front().find("kept as\n" + kept), std::string::npos) << shown.front();
    EXPECT_EQ(shown.back(), kCsvNoFileNameText);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(ReadFileBytes(kept), cleared);
    EXPECT_EQ(AppendResultRow(ResultsFilePath, MakeRow(7)), 0) << "the run's first row is row 0";
    DeleteFileA(kept.c_str());
}

// High-speed mode left with rows held in memory (the main window's refresh
// leaves it when instrument 1 is disconnected during a pause): a run
// outside the mode writes the results file, so START offers to clear them
// first (they would stay the results that are listed and saved, and the
// run's rows, numbered from 0 beside them, would be lost); Cancel keeps
// them and starts nothing.
TEST_F(MeasureView, ARunOutsideHighSpeedModeTakesNoRowsHeldInMemory)
{
    HoldRowsInMemory(3);
    Command(kLeaveHighSpeedCommand);
    ASSERT_EQ(HighSpeedMode.load(), 0);
    DataMode = ModeDirectCsv;
    SendMessageA(GetDlgItem(view_, kInstrumentRadio), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(GetDlgItem(view_, kSoftwareRadio), BM_SETCHECK, BST_CHECKED, 0);
    SetWindowTextA(GetDlgItem(view_, kIntervalField), "1");
    std::vector<std::string> shown;
    SetMessageBoxHook([&shown](HWND, const char* text, const char*, UINT) {
        shown.push_back(text);
        return IDCANCEL;
    });
    Command(kRunButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("held in memory"), std::string::npos) << shown[0];
    EXPECT_EQ(RunState.load(), RunPaused) << "still paused";
    EXPECT_EQ(ResultCount, 2);
    EXPECT_NE(MemoryRows, nullptr);

    // OK, and No to the save: the rows go, and the start goes on (here to
    // the CSV log, which no file was chosen for).
    shown.clear();
    AnswerBoxes(&shown, {{kSaveResultsQuestion, IDNO}});
    Command(kRunButton);
    SetMessageBoxHook({});
    EXPECT_EQ(shown.back(), kCsvNoFileNameText);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), kSaveResultsQuestion), 1);
    EXPECT_EQ(ResultCount, -1);
    EXPECT_EQ(MemoryRows, nullptr);
    EXPECT_EQ(Lines(), 0);
}

// START in "Scheduled testing" while results are kept: the schedule's tests
// start on cleared results, so START offers to clear them (and to save them
// first); Cancel, or a save that did not happen, opens no Scheduler.
TEST_F(MeasureView, AScheduleStartsOnlyOnClearedResults)
{
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_DATE_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    // The Scheduler, when it opens, is closed as Cancel would close it.
    struct SchedulerCloser {
        std::atomic<bool> done{false};
        std::atomic<int> opened{0};
        std::thread thread{[this] {
            while (!done) {
                HWND scheduler = FindWindowA("#32770", "Scheduler");
                if (scheduler && IsWindowVisible(scheduler)) {
                    ++opened;
                    PostMessageA(scheduler, WM_COMMAND, IDCANCEL, 0);
                    while (IsWindow(scheduler) && !done) Sleep(10);
                }
                Sleep(10);
            }
        }};
        ~SchedulerCloser()
        {
            done = true;
            thread.join();
        }
    } closer;
    const std::string kOffer = "Scheduled tests start on cleared results";
    struct Case {
        const char* name;
        int offer;     // the answer to the offer
        int save;      // the answer to the save question
        bool opened;   // the Scheduler opened, on cleared results
    } cases[] = {
        {"Cancel", IDCANCEL, IDNO, false},
        {"the save not made", IDOK, IDYES, false},
        {"OK, not saved", IDOK, IDNO, true},
    };
    SetFileDialogHook([](OPENFILENAMEA&, bool) { return false; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataMode = ModeManualLog;
        LogRows(3);
        Command(kAppendButton);  // APPEND
        ASSERT_EQ(ResultsUnsaved, 1);
        DataMode = ModeScheduledTesting;
        closer.opened = 0;
        std::vector<std::string> shown;
        SetMessageBoxHook([&shown, &c, &kOffer](HWND, const char* text, const char*, UINT) {
            shown.push_back(text);
            if (shown.back().rfind(kOffer, 0) == 0) return c.offer;
            return shown.back() == kSaveResultsQuestion ? c.save : IDOK;
        });
        Command(kRunButton);
        SetMessageBoxHook({});
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0].rfind(kOffer, 0), 0u) << shown[0];
        EXPECT_EQ(closer.opened.load(), c.opened ? 1 : 0);
        EXPECT_EQ(FileRowValues().empty(), c.opened);
        EXPECT_EQ(ResultCount, c.opened ? -1 : 2);
        EXPECT_EQ(RunState.load(), RunIdle);
    }
    SetFileDialogHook({});
    // With no results there is nothing to offer.
    std::vector<std::string> shown;
    AnswerBoxes(&shown, {});
    Command(kRunButton);
    SetMessageBoxHook({});
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(closer.opened.load(), 2);
}

// Entering high-speed mode starts the results afresh: the rows held in
// memory time and integrate from their own first row, not from the run
// before.
TEST_F(MeasureView, EnteringHighSpeedModeStartsTheRunClockAndIntegralsAfresh)
{
    constexpr int kWatts = 2, kIntegratedWatts = 19, kVoltageThd = 74;
    MultilogItemList items = {};
    items.items[0] = {kWatts, PhasePh1};
    items.items[1] = {kIntegratedWatts, PhasePh1};
    items.items[2] = {kVoltageThd, PhasePh1};
    RebuildMultilogRecord(0, MultilogRecords[0], items);
    // The run before began long ago and left an integral.
    LoggingRunStartTime = 1;
    LoggingRunStartMs = 1;
    Accumulators[0][PhasePh1][kWatts] = 5.0;
    DataMode = ModeRealTimeTable;
    ASSERT_TRUE(PressHighSpeed({kHighSpeedWarningText}));
    ASSERT_EQ(HighSpeedMode.load(), 1);

    double values[kRunInstruments][kMaxMultilogItems + 1] = {};
    values[0][0] = 3600.0;
    LoggingRunParams run;
    run.resultsWindow = view_;
    PollLoopState loop;
    RunState = RunLogging;
    ASSERT_EQ(FormRow(values, 0, 0, loop, RowDestination::Memory, run), RowOutcome::Formed);
    PumpMessages();
    RunState = RunIdle;
    ASSERT_EQ(ResultCount, 0);
    ASSERT_NE(MemoryRows[0], nullptr);
    EXPECT_EQ(MemoryRows[0]->elapsedMs, 0u);
    EXPECT_EQ(MemoryRows[0]->values[0][0], 3600.0);
    EXPECT_EQ(MemoryRows[0]->values[0][1], 0.0) << "nothing integrated yet";
    ResetRowPipeline();
}

// The main window's refresh asks the view to leave high-speed mode, perhaps
// twice before the first request is handled: it leaves once and stays out,
// with its rows.
TEST_F(MeasureView, TwoRequestsToLeaveHighSpeedModeLeaveItOnce)
{
    HoldRowsInMemory(2);
    MessageBoxRecorder boxes;
    PostMessageA(view_, WM_COMMAND, kLeaveHighSpeedCommand, 0);
    PostMessageA(view_, WM_COMMAND, kLeaveHighSpeedCommand, 0);
    PumpMessages();
    EXPECT_EQ(HighSpeedMode.load(), 0);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(ResultCount, 1);
    ASSERT_NE(MemoryRows, nullptr);
    EXPECT_EQ(MemoryRows[1]->values[0][0], MakeRow(1).values[0][0]);
}

// When memory runs out, the rows still queued for the view arrive while the
// message says so; they are salvaged with the others.
TEST_F(MeasureView, RowsQueuedWhenMemoryRunsOutAreSalvagedToo)
{
    HoldRowsInMemory(3);
    RunState = RunLogging;
    for (int n = 3; n < 5; ++n)
        PostMessageA(view_, WM_COMMAND, kHighSpeedRowCommand, reinterpret_cast<LPARAM>(new ResultRow(MakeRow(n))));
    AllowSalvageAgain();
    // A message box runs a message loop of its own.
    SetMessageBoxHook([](HWND, const char*, const char*, UINT) {
        PumpMessages();
        return IDOK;
    });
    EXPECT_EQ(Command(kRunOutOfMemoryCommand), -1);
    SetMessageBoxHook({});
    EXPECT_EQ(MemoryRows, nullptr);
    EXPECT_EQ(FileRowValues(), (std::vector<double>{10.0, 11.0, 12.0, 13.0, 14.0}));
    AllowSalvageAgain();
}

// The out-of-memory box has no owner: while it shows, and while the rows
// are salvaged, the main window takes no press (a CLEAR LOG would free the
// rows before they are written, a START begin a run the close does not
// stop); it is given back for the close.
TEST_F(MeasureView, TheMainWindowTakesNoPressUntilTheRowsAreSalvaged)
{
    HoldRowsInMemory(3);
    RunState = RunLogging;
    AllowSalvageAgain();
    std::vector<bool> enabled;
    SetMessageBoxHook([&](HWND, const char*, const char*, UINT) {
        enabled.push_back(IsWindowEnabled(parent_) != FALSE);
        return IDOK;
    });
    EXPECT_EQ(Command(kRunOutOfMemoryCommand), -1);
    SetMessageBoxHook({});
    EXPECT_EQ(enabled, std::vector<bool>{false});
    EXPECT_TRUE(IsWindowEnabled(parent_)) << "given back for the close";
    EXPECT_EQ(FileRowValues(), (std::vector<double>{10.0, 11.0, 12.0}));
    AllowSalvageAgain();
}

// ---------------------------------------------------------------------------
// The results panels under the view: rows ask the view once to repaint them.

// The repaints (112, lParam 0) each results panel was sent; the panel's own
// procedure then has the message.
int g_panelRepaints[kPanelCount] = {};

LRESULT CALLBACK CountPanelRepaints(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LONG k = GetWindowLongA(panel, 0);
    if (message == WM_COMMAND && LOWORD(wParam) == kPanelRefreshCommand && lParam == 0 && k >= 0 && k < kPanelCount)
        ++g_panelRepaints[k];
    return CallWindowProcA(ResultsPanelWndProc, panel, message, wParam, lParam);
}

class MeasureViewPanels : public MeasureView {
protected:
    void SetUp() override
    {
        MeasureView::SetUp();
        WNDCLASSA panel{};
        panel.lpfnWndProc = ResultsPanelWndProc;
        panel.hInstance = GetModuleHandleA(nullptr);
        panel.lpszClassName = kResultsPanelClass;
        panel.cbWndExtra = sizeof(LONG);
        RegisterClassA(&panel);  // perhaps already registered by another test: fine
        ShowWindow(parent_, SW_SHOWNOACTIVATE);  // a panel is visible only under a visible view
        for (int k = 0; k < kPanelCount; ++k) panels_[k] = MakePanel(k, k != 3);
        std::fill(std::begin(g_panelRepaints), std::end(g_panelRepaints), 0);
        DataMode = ModeRealTimeTable;
        for (int k = 0; k < kPanelCount; ++k) ResultsPanelTraces[k].item[0] = 0;
    }
    void TearDown() override
    {
        MeasureView::TearDown();
        for (PanelTraces& traces : ResultsPanelTraces) traces = PanelTraces{};
    }

    // Results panel k, numbered as the frame does, shown or hidden.
    HWND MakePanel(int k, bool shown)
    {
        HWND panel = CreateWindowA(kResultsPanelClass, "", WS_CHILD | (shown ? WS_VISIBLE : 0), 0, 0, 200, 150, view_,
                                   nullptr, nullptr, nullptr);
        SetWindowLongA(panel, 0, k);
        SetWindowLongPtrA(panel, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountPanelRepaints));
        return panel;
    }
    // Rows first to last reach the results file and are announced, all of
    // them before the view takes its messages; then it takes them.
    void RowsInABurst(int first, int last)
    {
        for (int n = first; n <= last; ++n) {
            ASSERT_EQ(AppendResultRow(ResultsFilePath, MakeRow(n)), n);
            PostMessageA(view_, WM_COMMAND, kNewRowCommand, n);
        }
        PumpMessages();
    }
    // Every panel holds the point of every row, built from the row's values.
    void ExpectEveryRowPlotted(int rows)
    {
        ASSERT_EQ(ResultCount, rows - 1);
        EXPECT_EQ(CurrentRow.elapsedMs, MakeRow(rows - 1).elapsedMs);
        for (int k = 0; k < kPanelCount; ++k) {
            SCOPED_TRACE(k);
            ASSERT_EQ(ResultsPanelTraces[k].count, rows);
            for (int n = 0; n < rows; ++n) {
                ASSERT_EQ(ResultsPanelTraces[k].points[n].elapsedMs, MakeRow(n).elapsedMs) << n;
                ASSERT_EQ(ResultsPanelTraces[k].points[n].values[0], static_cast<float>(MakeRow(n).values[k][0])) << n;
            }
        }
    }
    void ExpectRepaints(std::vector<int> expected)
    {
        EXPECT_EQ(std::vector<int>(std::begin(g_panelRepaints), std::end(g_panelRepaints)), expected);
    }

    HWND panels_[kPanelCount] = {};
};

TEST_F(MeasureViewPanels, ABurstOfRowsRepaintsEachVisiblePanelOnceWithEveryRow)
{
    RowsInABurst(0, 39);
    EXPECT_EQ(Lines(), 40);
    ExpectEveryRowPlotted(40);
    ExpectRepaints({1, 1, 1, 0});  // panel 4 is hidden

    // The next rows ask again, once.
    RowsInABurst(40, 44);
    ExpectEveryRowPlotted(45);
    ExpectRepaints({2, 2, 2, 0});
}

// The view has found its panels with the first rows; then panel 2 is made
// anew and panel 4 shown. The rows after that repaint the new panel 2 and
// panel 4 too.
TEST_F(MeasureViewPanels, APanelMadeAnewAfterTheFirstRowsStillGetsItsRepaint)
{
    RowsInABurst(0, 9);
    ExpectRepaints({1, 1, 1, 0});
    DestroyWindow(panels_[1]);
    panels_[1] = MakePanel(1, true);
    ShowWindow(panels_[3], SW_SHOW);
    std::fill(std::begin(g_panelRepaints), std::end(g_panelRepaints), 0);

    RowsInABurst(10, 19);
    ExpectEveryRowPlotted(20);
    ExpectRepaints({1, 1, 1, 1});
}

// A high-speed row is instrument 1's alone: the burst repaints panel 1 only.
TEST_F(MeasureViewPanels, HighSpeedRowsRepaintTheFirstPanelOnly)
{
    // Entering high-speed mode refreshes the panels and their trace
    // selectors, as CLEAR LOG does; then instrument 1's first value is
    // traced again, as a person would choose it before the run.
    ASSERT_TRUE(PressHighSpeed({kHighSpeedWarningText}));
    ASSERT_EQ(HighSpeedMode.load(), 1);
    PumpMessages();
    ResultsPanelTraces[0].item[0] = 0;
    std::fill(std::begin(g_panelRepaints), std::end(g_panelRepaints), 0);
    RunState = RunPaused;
    for (int n = 0; n < 30; ++n) ASSERT_EQ(Command(kHighSpeedRowCommand, reinterpret_cast<LPARAM>(new ResultRow(MakeRow(n)))), 0);
    PumpMessages();
    ASSERT_EQ(ResultsPanelTraces[0].count, 30);
    EXPECT_EQ(ResultsPanelTraces[0].points[29].values[0], static_cast<float>(MakeRow(29).values[0][0]));
    ExpectRepaints({1, 0, 0, 0});
}

TEST(SalvagedRows, EveryStoredRowFollowsOneHeader)
{
    const std::string path = MakeTempFolder("salvage") + "Results.DAT";
    MultilogRecord records[kMultilogSlotCount];
    std::memset(records, 0, sizeof records);
    records[0].items[0] = {2, 1};
    records[0].itemCount = 1;
    // An older run's results file is replaced.
    ASSERT_EQ(AppendResultRow(path.c_str(), MakeRow(100)), 0);
    ASSERT_EQ(AppendResultRow(path.c_str(), MakeRow(101)), 1);

    ResultRow* rows[4] = {new ResultRow(MakeRow(0)), nullptr, new ResultRow(MakeRow(2)), new ResultRow(MakeRow(3))};
    std::vector<std::pair<int64_t, int64_t>> progress;
    const SalvageWrite written = WriteSalvagedRows(path.c_str(), {{rows, 3}}, records,
                                                   [&](int64_t total, int64_t done) { progress.emplace_back(total, done); });
    EXPECT_EQ(written.rows, 2) << "a missing row is skipped; the fourth was never stored";
    EXPECT_EQ(written.error, 0u);
    const std::vector<std::pair<int64_t, int64_t>> expected = {{3, 0}, {3, 1}, {3, 2}, {3, 3}};
    EXPECT_EQ(progress, expected);
    ASSERT_NE(rows[0], nullptr) << "the caller frees the rows once they are kept";
    for (ResultRow* row : rows) delete row;

    EXPECT_EQ(FileSize(path), kResultsHeaderSize + 2 * kResultRowSize);
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ResultsFileHeader header{};
    ASSERT_EQ(std::fread(&header, sizeof header, 1, file), 1u);
    std::fclose(file);
    EXPECT_EQ(header.magic, kResultsFileMagic);
    EXPECT_EQ(header.items[0][0].code, 2);
    EXPECT_EQ(header.saved, 0);

    ResultRow* none[1] = {nullptr};
    const std::string nowhere = MakeTempFolder("salvage") + "no\\such\\folder\\r.dat";
    EXPECT_EQ(WriteSalvagedRows(nowhere.c_str(), {{none, 1}}, records).error,
              static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace

namespace {

// What the end of the Windows session does to the main window while a close
// waits for the run: it ends the run itself (here: the run's thread let go
// and joined) and destroys the window.
HANDLE SessionEndRelease = nullptr;
WNDPROC ParentProcedure = nullptr;
LRESULT CALLBACK EndingSession(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_APP) return CallWindowProcA(ParentProcedure, window, message, wParam, lParam);
    SetEvent(SessionEndRelease);
    WaitForSingleObject(LoggingRun.thread, 20000);
    CloseHandle(LoggingRun.thread);
    LoggingRun.thread = nullptr;
    DestroyWindow(window);
    return 0;
}

// The session ends while a close waits for a run whose instruments are
// silent: the close's wait ends with it and says the run was not ended by
// it, so the close goes no further (no STOP for a view that is gone, no
// question after the session's own salvage).
TEST_F(MeasureView, ACloseWaitingForTheRunStopsWhenTheSessionsEndTakesTheWindow)
{
    SessionEndRelease = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(SessionEndRelease, nullptr);
    LoggingRun.thread = CreateThread(
        nullptr, 0, [](void* event) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(event), 60000); },
        SessionEndRelease, 0, nullptr);
    ASSERT_NE(LoggingRun.thread, nullptr);
    RunState = RunLogging;
    ParentProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EndingSession)));
    ASSERT_TRUE(PostMessageA(parent_, WM_APP, 0, 0)) << "comes while the close waits";

    EXPECT_FALSE(EndRunsBeforeClosing(view_, 60000));
    EXPECT_FALSE(IsWindow(parent_));
    CloseHandle(SessionEndRelease);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// A close that gives up on a run whose instrument keeps it waiting

// The frame's auto-append timer, as the view asks for it: started with this
// id, and the id it was stopped with (0: not stopped).
std::atomic<bool> AutoAppendStarted{false};
std::atomic<uint32_t> AutoAppendStopped{0};
// Set while the auto-append is going: a going one posts APPEND, which
// appends the newest row once more.
std::atomic<bool> AutoAppendGoing{false};
constexpr uint32_t kAutoAppendTimer = 7;

// A manual log with "Auto Append?" started from the view, against an
// instrument over the LAN or a COM port that can be made to hold its next
// reply until released: the run's thread then waits for it (its reply
// time-out is long) while the close's bound passes.
class CloseGivingUp : public MeasureView, public ::testing::WithParamInterface<HarmonicsLink> {
protected:
    void SetUp() override
    {
        if (GetParam() == HarmonicsLink::Com && ProgramComPort(TestGroup::Views).empty())
            GTEST_SKIP() << "no COM port pair";
        MeasureView::SetUp();
        if (HasFatalFailure()) return;
        held_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        sim_ = StartHarmonicsInstrument(SeriesKzb68, 154, 0, 2, 0, GetParam());
        ASSERT_NE(sim_, nullptr);
        sim_->SetHandler([this](const std::string& command) -> std::optional<std::string> {
            if (!command.empty() && command.back() == '?' && holding_.exchange(false)) {
                SetEvent(held_);
                WaitForSingleObject(release_, 60000);
            }
            return std::nullopt;
        });
        SetRunReplyTimeout(60000);
        MeasureViewServices services;
        services.startAutoAppend = [](HWND, int32_t) {
            AutoAppendStarted = true;
            AutoAppendGoing = true;
            return kAutoAppendTimer;
        };
        services.stopAutoAppend = [](uint32_t id) {
            AutoAppendStopped = id;
            AutoAppendGoing = false;
        };
        SetMeasureViewServices(services);
        Child("Button", kRunButton, BS_PUSHBUTTON);
        Child("Button", kAutoAppendCheck, BS_AUTOCHECKBOX);
        Child("Edit", kAutoAppendField, 0);
        SetWindowTextA(GetDlgItem(view_, kIntervalField), "1");
        SendMessageA(GetDlgItem(view_, kSoftwareRadio), BM_SETCHECK, BST_CHECKED, 0);
        SendMessageA(GetDlgItem(view_, kAutoAppendCheck), BM_SETCHECK, BST_CHECKED, 0);
        SetWindowTextA(GetDlgItem(view_, kAutoAppendField), "5");
    }
    void TearDown() override
    {
        if (release_) SetEvent(release_);
        StopLoggingRun();
        SetMeasureViewServices({});
        sim_.reset();
        ResetHarmonicsSlots();
        SetRunReplyTimeout(0);
        for (HANDLE event : {held_, release_})
            if (event) CloseHandle(event);
        MeasureView::TearDown();
    }

    // START: the run goes on, its auto-append started, and its thread waits
    // for the reply that the instrument holds.
    void StartAndHoldTheNextReply()
    {
        AutoAppendStarted = false;
        AutoAppendStopped = 0;
        ResetEvent(release_);
        Command(kRunButton);
        ASSERT_EQ(RunState.load(), RunLogging);
        ASSERT_EQ(Text(kRunButton), "PAUSE");
        ASSERT_TRUE(WaitHandlingMessages([] { return AutoAppendStarted.load(); }, 30000));
        holding_ = true;
        ASSERT_EQ(WaitForSingleObject(held_, 30000), WAIT_OBJECT_0) << "the run asked nothing more";
    }

    std::unique_ptr<kzbsim::Instrument> sim_;
    std::atomic<bool> holding_{false};
    HANDLE held_ = nullptr;
    HANDLE release_ = nullptr;
};

// The close's bound passes while the run's thread still waits: the close
// gives up, and the run is stopped all the same. Nothing is appended from
// then on (the auto-append timer goes at once), and the stop is completed
// as STOP completes it, its thread joined and the button back at START,
// once the thread has ended, or at once by a press of the button, which
// waits for the thread. Either way the next START starts a run.
TEST_P(CloseGivingUp, LeavesTheRunStoppedAndTheNextStartStartsOne)
{
    MessageBoxRecorder boxes;
    for (bool pressed : {false, true}) {
        SCOPED_TRACE(pressed ? "the button pressed meanwhile" : "the thread left to end");
        ASSERT_NO_FATAL_FAILURE(StartAndHoldTheNextReply());
        EXPECT_FALSE(EndRunsBeforeClosing(view_, 100));
        EXPECT_EQ(AutoAppendStopped.load(), kAutoAppendTimer) << "the auto-append goes on";
        EXPECT_NE(RunState.load(), RunLogging);
        SetEvent(release_);
        if (pressed)
            Command(kRunButton);
        else
            EXPECT_TRUE(WaitHandlingMessages([this] { return Text(kRunButton) == "START"; }, 30000));
        EXPECT_EQ(Text(kRunButton), "START");
        EXPECT_EQ(LoggingRun.thread, nullptr) << "the run's thread was not joined";
    }
    Command(kRunButton);
    EXPECT_EQ(RunState.load(), RunLogging);
    Command(kRunButton);
    EXPECT_EQ(Text(kRunButton), "START");
    for (const auto& shown : boxes.shown) EXPECT_NE(shown.text, kThreadFailedText);
}

// The close comes while the run's thread still prepares the instruments
// (it starts the auto-append only once they are ready): the thread goes on
// preparing after the close has given up, and must not start an auto-append
// for a run that was stopped, which would append the newest row again and
// again until the stop is completed.
TEST_P(CloseGivingUp, ACloseWhileTheRunPreparesLeavesNoAutoAppendGoing)
{
    MessageBoxRecorder boxes;
    // A run and its stop first: the instrument then holds the list, and the
    // next start only asks whether it answers.
    ASSERT_NO_FATAL_FAILURE(StartAndHoldTheNextReply());
    SetEvent(release_);
    Command(kRunButton);
    ASSERT_EQ(Text(kRunButton), "START");
    ASSERT_EQ(LoggingRun.thread, nullptr);

    AutoAppendStarted = false;
    ResetEvent(release_);
    holding_ = true;
    Command(kRunButton);
    ASSERT_EQ(WaitForSingleObject(held_, 30000), WAIT_OBJECT_0) << "the run asked nothing";
    ASSERT_FALSE(AutoAppendStarted.load()) << "the instruments were not being prepared";
    EXPECT_FALSE(EndRunsBeforeClosing(view_, 100));
    SetEvent(release_);
    // The thread ends by itself; the view's messages wait meanwhile, so the
    // stop is not completed yet.
    ASSERT_NE(LoggingRun.thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(LoggingRun.thread, 30000), WAIT_OBJECT_0);
    EXPECT_FALSE(AutoAppendGoing.load()) << "an auto-append goes on after the run was stopped";
    EXPECT_TRUE(WaitHandlingMessages([this] { return Text(kRunButton) == "START"; }, 30000));
    EXPECT_FALSE(AutoAppendGoing.load());
    EXPECT_EQ(LoggingRun.thread, nullptr);
    for (const auto& shown : boxes.shown) EXPECT_NE(shown.text, kThreadFailedText);
}

// What a timer of the test does inside a wait of the view's: a close (the
// question whether the Windows session may end) that comes while STOP waits
// for the run's thread.
std::function<void()> InsideTheWait;
void CALLBACK RunInsideTheWait(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (InsideTheWait) InsideTheWait();
}

// STOP waits for the run's thread, and a close comes meanwhile: one that
// sees the thread end leaves the stop to STOP, which ends as it would
// without it; one that gives up leaves STOP still waiting, so that a press
// of the button meanwhile does nothing. Neither leaves STOP waiting for
// ever, and the next START starts a run.
TEST_P(CloseGivingUp, ACloseWhileStopWaitsForTheRunLeavesTheStopToIt)
{
    MessageBoxRecorder boxes;
    for (bool givesUp : {false, true}) {
        SCOPED_TRACE(givesUp ? "the close gives up, then the button is pressed" : "the close sees the thread end");
        ASSERT_NO_FATAL_FAILURE(StartAndHoldTheNextReply());
        std::optional<bool> closed;
        InsideTheWait = [&] {
            if (!givesUp) SetEvent(release_);
            closed = EndRunsBeforeClosing(view_, givesUp ? 100 : 30000);
            if (givesUp) {
                Command(kRunButton);
                SetEvent(release_);
            }
        };
        ASSERT_NE(SetTimer(nullptr, 0, 10, RunInsideTheWait), 0u);
        // A STOP that waits for ever is ended by a quit message after a
        // minute, so that the test fails rather than hangs.
        const DWORD uiThread = GetCurrentThreadId();
        HANDLE stopped = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::atomic<bool> waitedForEver{false};
        std::thread watchdog([&] {
            if (WaitForSingleObject(stopped, 60000) == WAIT_OBJECT_0) return;
            waitedForEver = true;
            SetEvent(release_);
            PostThreadMessageA(uiThread, WM_QUIT, 0, 0);
        });
        Command(kRunButton);
        SetEvent(stopped);
        watchdog.join();
        CloseHandle(stopped);
        InsideTheWait = nullptr;
        MSG quit;
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        ASSERT_FALSE(waitedForEver.load()) << "STOP waited for ever";
        ASSERT_TRUE(closed.has_value()) << "no close came during the wait";
        EXPECT_EQ(*closed, !givesUp);
        EXPECT_EQ(Text(kRunButton), "START");
        EXPECT_EQ(LoggingRun.thread, nullptr);
    }
    Command(kRunButton);
    EXPECT_EQ(RunState.load(), RunLogging);
    Command(kRunButton);
    EXPECT_EQ(Text(kRunButton), "START");
    for (const auto& shown : boxes.shown) EXPECT_NE(shown.text, kThreadFailedText);
}

INSTANTIATE_TEST_SUITE_P(Links, CloseGivingUp, ::testing::Values(HarmonicsLink::Lan, HarmonicsLink::Com),
                         [](const ::testing::TestParamInfo<HarmonicsLink>& info) {
                             return std::string(LinkName(info.param));
                         });

}  // namespace
