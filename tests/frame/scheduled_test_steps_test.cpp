// The main window's part of a scheduled test's steps, with a measure view of
// its own: the end of a test clears the results without waiting for an
// answer, since a schedule runs unattended.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "base/controls.h"
#include "base/strings.h"
#include "frame/main_window.h"
#include "logging/results_file.h"
#include "logging/run_state.h"
#include "logging/scheduler.h"
#include "support/test_env.h"
#include "views/measure_view.h"

namespace {

TEST(ScheduledTestSteps, TheEndOfATestClearsTheResultsWithoutAQuestion)
{
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    WNDCLASSA wc{};
    wc.lpfnWndProc = MeasureViewWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ScheduledStepsMeasureView";
    RegisterClassA(&wc);
    HWND main = CreateWindowA("Static", "main", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    HWND view = CreateWindowA(wc.lpszClassName, "", WS_CHILD, 0, 0, 600, 400, main, nullptr, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    auto child = [view](const char* className, int id, DWORD style) {
        return CreateWindowA(className, "", WS_CHILD | style, 0, 0, 100, 20, view,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    };
    child("SysListView32", kResultsList, LVS_REPORT | LVS_OWNERDATA);
    child("Static", kElapsedTimeField, 0);
    HWND runButton = child("Button", kRunButton, BS_PUSHBUTTON);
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

}  // namespace
