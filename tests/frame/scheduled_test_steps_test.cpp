// The main window's part of a scheduled test's steps, with a measure view of
// its own: the end of a test clears the results without waiting for an
// answer, since a schedule runs unattended, and a test never starts behind
// rows that an earlier clear could not delete.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/controls.h"
#include "base/seams.h"
#include "base/strings.h"
#include "base/timeutil.h"
#include "config/instrument_config.h"
#include "frame/main_window.h"
#include "kzbsim/kzbsim.h"
#include "link/link.h"
#include "logging/logging_fixture.h"
#include "logging/multilog.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "logging/row_pipeline.h"
#include "logging/run_state.h"
#include "logging/scheduler.h"
#include "panel/config_panel.h"
#include "support/test_env.h"
#include "views/measure_view.h"

namespace {

// A measure view in main with the controls a clear touches: the results
// list, the elapsed time and the run button.
HWND MakeMeasureView(HWND main)
{
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    WNDCLASSA wc{};
    wc.lpfnWndProc = MeasureViewWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ScheduledStepsMeasureView";
    RegisterClassA(&wc);
    HWND view = CreateWindowA(wc.lpszClassName, "", WS_CHILD, 0, 0, 600, 400, main, nullptr, nullptr, nullptr);
    if (!view) return nullptr;
    auto child = [view](const char* className, int id, DWORD style) {
        CreateWindowA(className, "", WS_CHILD | style, 0, 0, 100, 20, view,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    };
    child("SysListView32", kResultsList, LVS_REPORT | LVS_OWNERDATA);
    child("Static", kElapsedTimeField, 0);
    child("Button", kRunButton, BS_PUSHBUTTON);
    return view;
}

TEST(ScheduledTestSteps, TheEndOfATestClearsTheResultsWithoutAQuestion)
{
    HWND main = CreateWindowA("Static", "main", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    HWND view = MakeMeasureView(main);
    ASSERT_NE(view, nullptr);
    HWND runButton = GetDlgItem(view, kRunButton);
    SetWindowTextA(runButton, "STOP");
    const HWND kept = MainControls[MainMeasureView].window;
    MainControls[MainMeasureView].window = view;

    const std::string folder = MakeTempFolder("scheduledsteps");
    CopyBounded(ResultsFilePath, (folder + "TandrelResults.DAT").c_str());
    ResultRow row{};
    for (int n = 0; n < 3; ++n) ASSERT_EQ(AppendResultRow(ResultsFilePath, row), n);
    ResultCount = 2;
    DataMode = ModeScheduledTesting;
    RunState = RunScheduledTest;
    // Results the operator has not saved, in whatever way they came.
    ResultsUnsaved = 1;

    MessageBoxRecorder boxes;
    HandleMainCommand(kScheduledTestStepCommand, main, kStepEnd);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
    EXPECT_EQ(ResultCount, -1);
    EXPECT_EQ(GetFileAttributesA(ResultsFilePath), INVALID_FILE_ATTRIBUTES) << "the test's rows are cleared";
    EXPECT_EQ(RunState.load(), RunIdle);
    char text[16] = {};
    GetWindowTextA(runButton, text, sizeof text);
    EXPECT_STREQ(text, "START");

    MainControls[MainMeasureView].window = kept;
    DestroyWindow(main);
    DataMode = ModeRealTimeTable;
    ResultsUnsaved = 0;
}

// The panel step writes the Mode that the test's set-up chose. A write that
// fails is told once the scheduler has been let go on, never while it waits
// for the step; and a further step's failure, taken in that box's own
// message loop, piles no second box on the first.
TEST(ScheduledTestSteps, AModeWriteThatFailsInThePanelStepIsToldAfterTheStep)
{
    HWND main = CreateWindowA("Static", "main", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    kzbsim::Instrument sim(SeriesKzb68);
    ASSERT_TRUE(ConnectTimedKzb68(sim, TestIpAddress(TestGroup::Frame, 202)));
    SetLanTimeout(300);
    sim.SetHandler([](const std::string& command) -> std::optional<std::string> {
        if (command == "*esr?") return std::string();
        return std::nullopt;
    });
    const int32_t harmonics = 5;
    SlotConfigs[0]->SetValueFromInt(1, &harmonics);
    ForgetModeWrites();
    const int32_t pageKept = ConfigPageIndex;
    ConfigPageIndex = 8;
    RunState = RunScheduledTest;
    SchedulerLinksLent = 1;
    if (!Scheduler.stepDone) Scheduler.stepDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);

    struct Told {
        std::string text;
        bool stepDone;  // the scheduler had been let go on
    };
    std::vector<Told> told;
    bool nextStepDone = false;
    SetMessageBoxHook([&](HWND, const char* text, const char*, UINT) {
        told.push_back({text, WaitForSingleObject(Scheduler.stepDone, 0) == WAIT_OBJECT_0});
        // The next test's panel step comes while the box waits.
        if (told.size() == 1) {
            ResetEvent(Scheduler.stepDone);
            HandleMainCommand(kScheduledTestStepCommand, main, kStepShowPanel);
            nextStepDone = WaitForSingleObject(Scheduler.stepDone, 0) == WAIT_OBJECT_0;
        }
        return IDOK;
    });
    ResetEvent(Scheduler.stepDone);
    HandleMainCommand(kScheduledTestStepCommand, main, kStepShowPanel);
    SetMessageBoxHook(nullptr);

    std::vector<std::string> writes;
    for (const std::string& command : sim.Commands())
        if (command.rfind("config,1,", 0) == 0) writes.push_back(command);
    EXPECT_EQ(writes, (std::vector<std::string>{"config,1,5", "config,1,5"}));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, "Unable to write the Mode to the instrument: it did not answer");
    EXPECT_TRUE(told[0].stepDone) << "the box held the schedule";
    EXPECT_TRUE(nextStepDone);

    SchedulerLinksLent = 0;
    ConfigPageIndex = pageKept;
    ForgetModeWrites();
    ResetLinksSelectionsAndRunFlags();
    sim.Stop();
    DestroyWindow(main);
}

// ---------------------------------------------------------------------------
// A schedule of two tests while another program holds the results file

// A test file's lines: a heading, then each row's index among the results.
void WriteHeading(FILE* file) { std::fputs("heading\n", file); }
void WriteIndex(FILE* file, const ResultRow&, int64_t index)
{
    std::fprintf(file, "%lld\n", static_cast<long long>(index));
}

// The main window: the scheduler's steps go to the program's own handler;
// the rows are filed as the measure view files them.
LRESULT CALLBACK StepsMainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kScheduledTestStepCommand)
        return HandleMainCommand(wParam, window, lParam);
    if (message == WM_COMMAND && LOWORD(wParam) == kNewRowCommand) {
        ResultCount = static_cast<int64_t>(lParam);
        DispatchNewRow(RowDispatchWindows{}, ResultCount, false);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// The other program lets go of the results file when the operator is told
// that it could not be deleted, or only after the schedule.
struct HeldFileCase {
    const char* name;
    bool letGoWhenTold;
};

class HeldResultsFile : public testing::TestWithParam<HeldFileCase> {};

TEST_P(HeldResultsFile, NoTestStartsBehindItsRowsAndNoBoxHoldsTheSchedule)
{
    const HeldFileCase& held = GetParam();
    WNDCLASSA mainClass{};
    mainClass.lpfnWndProc = StepsMainWndProc;
    mainClass.hInstance = GetModuleHandleA(nullptr);
    mainClass.lpszClassName = "ScheduledStepsMain";
    RegisterClassA(&mainClass);
    HWND main = CreateWindowA(mainClass.lpszClassName, "main", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr,
                              nullptr, nullptr, nullptr);
    HWND view = MakeMeasureView(main);
    ASSERT_NE(view, nullptr);

    const std::string folder = MakeTempFolder("heldresults");
    CopyBounded(ResultsFilePath, (folder + "TandrelResults.DAT").c_str());
    CopyBounded(ScheduleExportDir, folder.substr(0, folder.size() - 1).c_str());
    ScheduledTestFileFormat = {WriteHeading, WriteIndex};
    ResultCount = -1;
    ResetRowPipeline();
    DataMode = ModeScheduledTesting;

    kzbsim::Instrument sim(SeriesKzb68);
    ASSERT_TRUE(ConnectTimedKzb68(sim, TestIpAddress(TestGroup::Frame, 201)));
    MultilogItemList items{};
    items.items[0] = {5, PhasePh1};
    MultilogRecord selection{};
    RebuildMultilogRecord(0, selection, items);

    // Two short "Software" tests, each of a few rows.
    SYSTEMTIME now;
    GetLocalTime(&now);
    now.wMilliseconds = 0;
    ScheduledTest tests[2];
    for (int t = 0; t < 2; ++t) {
        tests[t].start = PlusSeconds(now, 3 + 6 * t);
        tests[t].end = PlusSeconds(tests[t].start, 3);
        tests[t].interval = 0.5f;
        tests[t].timed = 1;
        tests[t].records[0] = selection;
        ScheduledTests.push_back(tests[t]);
    }

    // The other program opens the results file while the first test writes
    // it, sharing reading and writing but not its delete.
    HANDLE other = INVALID_HANDLE_VALUE;
    bool opened = false;
    auto letGo = [&other] {
        if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
        other = INVALID_HANDLE_VALUE;
    };
    struct Told {
        std::string text;
        bool stepWaited;  // the scheduler waited for the step that showed it
    };
    std::vector<Told> told;
    SetMessageBoxHook([&](HWND, const char* text, const char*, UINT) {
        told.push_back({text, WaitForSingleObject(Scheduler.stepDone, 0) != WAIT_OBJECT_0});
        if (held.letGoWhenTold) letGo();
        return IDOK;
    });

    const HWND kept = MainControls[MainMeasureView].window;
    MainControls[MainMeasureView].window = view;
    ASSERT_TRUE(StartScheduler(main, main));
    const uint64_t began = GetTimeMs();
    bool ended = false;
    while (!ended && GetTimeMs() - began < 60000) {
        if (!opened && ResultCount >= 1) {
            other = CreateFileA(ResultsFilePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            opened = other != INVALID_HANDLE_VALUE;
        }
        // The schedule is over once the second test's end has passed and the
        // scheduler waits for none.
        GetLocalTime(&now);
        if (CalendarMs(now) > CalendarMs(tests[1].end) + 1500 && RunState.load() == RunIdle) {
            StopScheduler(20000);
            ended = true;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    EXPECT_TRUE(ended) << "the schedule did not end";
    SetMessageBoxHook(nullptr);
    letGo();
    StopScheduler(20000);
    JoinMeasurementThread();
    ResetLinksSelectionsAndRunFlags();
    sim.Stop();
    ScheduledTestFileFormat = {};
    ScheduledTests.clear();
    MainControls[MainMeasureView].window = kept;
    DestroyWindow(main);
    DataMode = ModeRealTimeTable;
    ResultsUnsaved = 0;

    EXPECT_TRUE(opened);
    for (const Told& box : told) EXPECT_FALSE(box.stepWaited) << "a box held the schedule:\n" << box.text;
    auto toldOf = [&told](const char* words) {
        int n = 0;
        for (const Told& box : told) n += box.text.find(words) != std::string::npos;
        return n;
    };
    EXPECT_EQ(toldOf("could not be deleted"), 1);

    const std::vector<std::string> first = Lines(ScheduledTestFileName(ScheduleExportDir, tests[0].start));
    const std::vector<std::string> second = Lines(ScheduledTestFileName(ScheduleExportDir, tests[1].start));
    // Each test's file: its heading, then its rows from index 0 on.
    auto numberedFromZero = [](const std::vector<std::string>& lines) {
        EXPECT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.empty() ? "" : lines[0], "heading");
        for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i], std::to_string(i - 1));
    };
    numberedFromZero(first);
    if (held.letGoWhenTold) {
        // The first test's rows were moved aside, and the operator told
        // where; the second test's rows are numbered from 0 under its own
        // heading.
        EXPECT_EQ(toldOf("it has been kept as"), 1);
        numberedFromZero(second);
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((std::string(ResultsFilePath) + ".*.bak").c_str(), &found);
        EXPECT_NE(search, INVALID_HANDLE_VALUE) << "the left-over rows were kept";
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
    } else {
        // Still held: the second test does not start, and says why; the
        // results file holds the first test's rows, whole and alone.
        EXPECT_EQ(toldOf("This scheduled test was not started"), 1);
        EXPECT_TRUE(second.empty());
        const uint64_t size = ReadFileBytes(ResultsFilePath).size();
        EXPECT_EQ((size - kResultsHeaderSize) % kResultRowSize, 0u);
        EXPECT_EQ(ResultRowCountForSize(size) + 1, static_cast<int64_t>(first.size()));
    }

    DiscardResultsFile();
}

INSTANTIATE_TEST_SUITE_P(, HeldResultsFile,
                         testing::Values(HeldFileCase{"LetGoWhenTold", true}, HeldFileCase{"HeldOn", false}),
                         [](const testing::TestParamInfo<HeldFileCase>& info) { return info.param.name; });

}  // namespace
