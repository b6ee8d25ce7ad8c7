// The progress dialog: its texts as plain functions, and the dialog itself
// driven through the messages its workers post.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <process.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/timeutil.h"
#include "base/settings.h"
#include "base/strings.h"
#include "views/csv_export_job.h"
#include "views/measure_view.h"
#include "frame/main_window.h"
#include "logging/row_dispatch.h"
#include "base/progress_dialog.h"
#include "base/seams.h"
#include "logging/csv_files.h"
#include "logging/multilog.h"
#include "logging/results_file.h"
#include "support/test_env.h"

namespace {

constexpr uint64_t kSecond = 1000, kMinute = 60 * kSecond, kHour = 60 * kMinute;

TEST(ProgressText, CountsPercentagesAndTimeLeft)
{
    struct Case {
        ProgressState state;
        uint64_t now;
        const char* text;
    } cases[] = {
        {{10, 3, false, false, 0}, 0, "Progress: 3/10"},
        {{3, 1, true, false, 0}, 0, "33% complete"},
        {{0, 0, true, false, 0}, 0, "0% complete"},
        {{10, 0, false, true, 0}, 5 * kSecond, "Estimated time remaining: Unknown"},
        // Five items in 5 minutes, five to go: the largest unit alone.
        {{10, 5, false, true, 1000}, 1000 + 5 * kMinute, "Estimated time remaining: 5 Minutes"},
        {{100, 1, false, true, 0}, (2 * kHour + 5 * kMinute) / 99, "Estimated time remaining: 2 Hours"},
        {{4, 4, false, true, 0}, 10 * kSecond, "Estimated time remaining: 0 Seconds"},
        // Percentages win over the time left.
        {{4, 2, true, true, 0}, 10 * kSecond, "50% complete"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressText(c.state, c.now), c.text) << c.text;
}

TEST(ProgressText, ReportsChangeTheStateAsTheWorkerSays)
{
    ProgressState state;
    EXPECT_EQ(SetProgressTotal(state, 3, 0), "Progress: 0/3");
    EXPECT_EQ(StepProgress(state, 0), "Progress: 1/3");
    for (int i = 0; i < 5; ++i) StepProgress(state, 0);
    EXPECT_EQ(state.position, 3);  // never beyond the total
    EXPECT_EQ(SetProgressPosition(state, 99, 0), "Progress: 3/3");
    EXPECT_EQ(SetProgressPosition(state, -5, 0), "Progress: 0/3");

    ToggleProgressPercentMode(state);
    EXPECT_EQ(SetProgressTotal(state, 8, 0), "0% complete");
    SetProgressTimeRemainingMode(state);  // percentages are on: stays off
    EXPECT_FALSE(state.timeRemainingMode);
    ToggleProgressPercentMode(state);  // twice: off again
    EXPECT_FALSE(state.percentMode);
    SetProgressTimeRemainingMode(state);
    EXPECT_EQ(SetProgressTotal(state, 8, 500), "Estimated time remaining: Unknown");
    EXPECT_EQ(state.startMs, 500u);
    EXPECT_EQ(SetProgressTotal(state, 0, 0), "");
}

// ---------------------------------------------------------------------------
// The dialog, run on a thread of its own while the test posts and reads.

struct TestJob {
    ProgressJob job{};
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<uint64_t> startedMs{0};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> workerEnded{false};
    HANDLE workerHandle = nullptr;
    ~TestJob() { CloseHandle(go); }
};

// Waits for go (or a cancel), posts the end, and only then finishes its own
// work on the job.
unsigned __stdcall SlowWorker(void* argument)
{
    auto* test = static_cast<TestJob*>(static_cast<ProgressJob*>(argument)->data);
    test->startedMs = GetTimeMs();
    while (WaitForSingleObject(test->go, 10) == WAIT_TIMEOUT && !test->cancelled) {
    }
    PostMessageA(test->job.dialog, WM_COMMAND, kProgressFinished, 0);
    Sleep(300);
    test->workerEnded = true;
    return 0;
}

unsigned __stdcall CancelWorker(void* argument)
{
    static_cast<TestJob*>(static_cast<ProgressJob*>(argument)->data)->cancelled = true;
    return 0;
}

class ProgressDialog : public testing::Test {
protected:
    void Run(TestJob& test)
    {
        test.job.data = &test;
        dialogThread_ = std::thread([this, &test] {
            result_ = RunProgressJob(nullptr, test.job);
            ended_ = true;
        });
        WaitFor([&] { return test.job.dialog != nullptr && IsWindowVisible(test.job.dialog); });
        dialog_ = test.job.dialog;
    }
    void TearDown() override
    {
        if (dialogThread_.joinable()) dialogThread_.join();
        SetProgressThreadStarter({});
        SetProgressThreadWait(0);
    }
    template <typename Condition>
    static bool WaitFor(Condition condition, uint64_t limitMs = 20000)
    {
        const uint64_t end = GetTimeMs() + limitMs;
        while (!condition()) {
            if (GetTimeMs() > end) return false;
            Sleep(5);
        }
        return true;
    }
    void Post(int id, LPARAM lParam = 0) { PostMessageA(dialog_, WM_COMMAND, static_cast<WPARAM>(id), lParam); }
    // A report handled before the call returns.
    void Send(int id, LPARAM lParam = 0) { SendMessageA(dialog_, WM_COMMAND, static_cast<WPARAM>(id), lParam); }
    std::string Text(int id)
    {
        char text[256] = {};
        GetDlgItemTextA(dialog_, id, text, sizeof text);
        return text;
    }
    bool BarHasMarquee() { return (GetWindowLongPtrA(GetDlgItem(dialog_, IDC_PROGRESS_BAR), GWL_STYLE) & PBS_MARQUEE) != 0; }

    std::thread dialogThread_;
    std::atomic<bool> ended_{false};
    INT_PTR result_ = -1;
    HWND dialog_ = nullptr;
};

TEST_F(ProgressDialog, ShowsCountsPercentagesAndTimeLeft)
{
    TestJob test;
    std::strcpy(test.job.title, "Exporting rows");
    test.job.worker = SlowWorker;
    const uint64_t opened = GetTimeMs();
    Run(test);
    char caption[64] = {};
    GetWindowTextA(dialog_, caption, sizeof caption);
    EXPECT_STREQ(caption, "Exporting rows");
    // A system-modal captioned window of its own, not a pop-up.
    const LONG_PTR style = GetWindowLongPtrA(dialog_, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_FALSE(style & WS_POPUP);
    EXPECT_EQ(Text(IDC_PROGRESS_STATUS), "Setting Up...");
    EXPECT_TRUE(BarHasMarquee());
    // The worker starts a second after the dialog, not before.
    ASSERT_TRUE(WaitFor([&] { return test.startedMs.load() != 0; }));
    EXPECT_GE(test.startedMs.load() - opened, 900u);

    static const char status[] = "Reading rows";
    Send(kProgressStatus, reinterpret_cast<LPARAM>(status));
    EXPECT_EQ(Text(IDC_PROGRESS_STATUS), "Reading rows");
    Send(kProgressTotal, 4);
    EXPECT_EQ(Text(IDC_PROGRESS_TEXT), "Progress: 0/4");
    EXPECT_FALSE(BarHasMarquee());
    Send(kProgressStep);
    EXPECT_EQ(Text(IDC_PROGRESS_TEXT), "Progress: 1/4");
    for (int i = 0; i < 6; ++i) Send(kProgressStep);
    EXPECT_EQ(Text(IDC_PROGRESS_TEXT), "Progress: 4/4");
    EXPECT_EQ(SendDlgItemMessageA(dialog_, IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0), 4);

    Send(kProgressPercentMode, 1);
    Send(kProgressPosition, 2);
    EXPECT_EQ(Text(IDC_PROGRESS_TEXT), "50% complete");
    Send(kProgressPosition, 400);
    EXPECT_EQ(Text(IDC_PROGRESS_TEXT), "100% complete");
    SaveWindowScreenshot(dialog_, TestExecutableFolder() + "progress_dialog.bmp");

    Send(kProgressPercentMode, 1);
    Send(kProgressTimeMode);
    Send(kProgressTotal, 1000);
    EXPECT_EQ(Text(IDC_PROGRESS_TEXT), "Estimated time remaining: Unknown");
    Sleep(20);
    Send(kProgressStep);
    const std::string estimate = Text(IDC_PROGRESS_TEXT);
    EXPECT_EQ(estimate.rfind("Estimated time remaining: ", 0), 0u) << estimate;
    EXPECT_EQ(estimate.find("Unknown"), std::string::npos) << estimate;

    Send(kProgressTotal, 0);
    EXPECT_EQ(Text(IDC_PROGRESS_TEXT), "");
    EXPECT_TRUE(BarHasMarquee());

    SetEvent(test.go);
    ASSERT_TRUE(WaitFor([&] { return ended_.load(); }));
    dialogThread_.join();
    EXPECT_EQ(result_, 0);
    EXPECT_TRUE(test.workerEnded);
    EXPECT_EQ(test.job.workerThread, nullptr);
}

TEST_F(ProgressDialog, EscWithoutACancelFunctionDoesNothing)
{
    TestJob test;  // no worker: only a report ends it
    Run(test);
    Send(IDCANCEL);
    Sleep(1500);
    EXPECT_FALSE(ended_);
    EXPECT_TRUE(IsWindow(dialog_));
    Post(kProgressFinished);
    EXPECT_TRUE(WaitFor([&] { return ended_.load(); }));
}

// Esc cancels; the dialog still ends only once the worker has ended (the
// worker uses the job up to its last line), and closes the worker's handle.
TEST_F(ProgressDialog, CancelledJobIsKeptUntilTheWorkerHasEnded)
{
    TestJob test;
    test.job.worker = SlowWorker;
    test.job.cancel = CancelWorker;
    Run(test);
    ASSERT_TRUE(WaitFor([&] { return test.job.workerThread != nullptr; }));
    HANDLE worker = test.job.workerThread;
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), worker, GetCurrentProcess(), &copy, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    Post(IDCANCEL);
    ASSERT_TRUE(WaitFor([&] { return ended_.load(); }));
    EXPECT_TRUE(test.cancelled);
    EXPECT_TRUE(test.workerEnded);
    EXPECT_EQ(WaitForSingleObject(copy, 0), WAIT_OBJECT_0);
    CloseHandle(copy);
    EXPECT_EQ(test.job.workerThread, nullptr);
    DWORD flags = 0;
    EXPECT_FALSE(GetHandleInformation(worker, &flags));  // closed by the dialog
}

// A second job started while one runs (a screenshot over an export, say)
// gets a dialog of its own: the first keeps its counts, its end closes
// only its own dialog, and each worker's handle is closed by its own.
TEST_F(ProgressDialog, ASecondDialogMeanwhileKeepsItsJobApart)
{
    TestJob first;
    first.job.worker = SlowWorker;
    Run(first);
    ASSERT_TRUE(WaitFor([&] { return first.job.workerThread != nullptr; }));
    HANDLE firstWorker = first.job.workerThread;
    Send(kProgressTotal, 4);
    Send(kProgressStep);

    TestJob second;
    second.job.worker = SlowWorker;
    second.job.data = &second;
    std::atomic<bool> secondEnded{false};
    std::thread secondThread([&] {
        RunProgressJob(nullptr, second.job);
        secondEnded = true;
    });
    ASSERT_TRUE(WaitFor([&] { return second.job.workerThread != nullptr; }));
    HWND secondDialog = second.job.dialog;
    ASSERT_NE(secondDialog, dialog_);
    SendMessageA(secondDialog, WM_COMMAND, kProgressTotal, 10);

    Send(kProgressStep);
    EXPECT_EQ(Text(IDC_PROGRESS_TEXT), "Progress: 2/4") << "the first dialog's own count";

    SetEvent(second.go);
    ASSERT_TRUE(WaitFor([&] { return secondEnded.load(); }));
    secondThread.join();
    EXPECT_EQ(second.job.workerThread, nullptr);
    EXPECT_FALSE(ended_) << "the second job's end closed the first dialog";
    EXPECT_TRUE(IsWindowVisible(dialog_));
    EXPECT_EQ(first.job.workerThread, firstWorker);

    SetEvent(first.go);
    ASSERT_TRUE(WaitFor([&] { return ended_.load(); }));
    dialogThread_.join();
    EXPECT_TRUE(first.workerEnded) << "the first dialog waited for its own worker";
    EXPECT_EQ(first.job.workerThread, nullptr);
    DWORD flags = 0;
    EXPECT_FALSE(GetHandleInformation(firstWorker, &flags)) << "the first worker's handle was left open";
}

// A worker that lingers after its report, or never reports at all: it holds
// the job until the test releases it.
struct LingeringJob : TestJob {
    bool reportsFinished = true;
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ~LingeringJob() { CloseHandle(release); }
};

unsigned __stdcall LingeringWorker(void* argument)
{
    auto* test = static_cast<LingeringJob*>(static_cast<TestJob*>(static_cast<ProgressJob*>(argument)->data));
    if (test->reportsFinished) PostMessageA(test->job.dialog, WM_COMMAND, kProgressFinished, 0);
    WaitForSingleObject(test->release, 120000);
    test->workerEnded = true;
    return 0;
}

// A copy of the worker's handle, taken as soon as the dialog has started it.
HANDLE WorkerHandleOf(LingeringJob& test)
{
    HANDLE copy = nullptr;
    EXPECT_TRUE(PumpMessagesUntil([&] { return test.job.workerThread != nullptr; }, 20000));
    if (test.job.workerThread)
        DuplicateHandle(GetCurrentProcess(), test.job.workerThread, GetCurrentProcess(), &copy, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
    return copy;
}

void ReleaseAndJoin(LingeringJob& test, HANDLE worker)
{
    SetEvent(test.release);
    if (worker) {
        EXPECT_EQ(WaitForSingleObject(worker, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
        CloseHandle(worker);
    }
}

// After its report the worker is waited for a bounded time (10 s; shortened
// here), not for as long as it lingers.
TEST_F(ProgressDialog, AFinishedJobEndsWithoutWaitingForALingeringWorker)
{
    SetProgressThreadWait(1000);
    LingeringJob test;
    test.job.worker = LingeringWorker;
    Run(test);
    HANDLE worker = WorkerHandleOf(test);
    ASSERT_NE(worker, nullptr);
    const bool ended = WaitFor([&] { return ended_.load(); }, 90000);
    EXPECT_TRUE(ended) << "the dialog still waits for its worker";
    EXPECT_FALSE(test.workerEnded);
    if (ended) {
        EXPECT_EQ(result_, 0);
        EXPECT_EQ(test.job.workerThread, nullptr);
    }
    ReleaseAndJoin(test, worker);
}

// A dialog destroyed without the report (its owner goes) does not wait
// without end for a worker that never reports.
TEST_F(ProgressDialog, ADestroyedDialogDoesNotWaitWithoutEnd)
{
    SetProgressThreadWait(1000);
    LingeringJob test;
    test.reportsFinished = false;
    test.job.worker = LingeringWorker;
    test.job.data = static_cast<TestJob*>(&test);
    std::atomic<HWND> owner{nullptr};
    dialogThread_ = std::thread([&] {
        HWND window = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
        owner = window;
        result_ = RunProgressJob(window, test.job);
        ended_ = true;
        if (IsWindow(window)) DestroyWindow(window);
    });
    ASSERT_TRUE(WaitFor([&] { return test.job.dialog != nullptr && IsWindowVisible(test.job.dialog); }));
    HANDLE worker = WorkerHandleOf(test);
    ASSERT_NE(worker, nullptr);
    PostMessageA(owner.load(), WM_CLOSE, 0, 0);
    const bool ended = WaitFor([&] { return ended_.load(); }, 90000);
    EXPECT_TRUE(ended) << "the destroyed dialog still waits for its worker";
    EXPECT_FALSE(test.workerEnded);
    ReleaseAndJoin(test, worker);
}

// A worker thread that cannot be started ends the dialog with a message,
// rather than leaving it open with nothing to end it.
TEST_F(ProgressDialog, AWorkerThatCannotStartEndsTheDialogWithAMessage)
{
    std::atomic<int> starts{0};
    SetProgressThreadStarter([&](ProgressThreadProc, void*) -> HANDLE {
        ++starts;
        return nullptr;
    });
    MessageBoxRecorder boxes;
    TestJob test;
    test.job.worker = SlowWorker;
    Run(test);
    const bool ended = WaitFor([&] { return ended_.load(); }, 30000);
    EXPECT_TRUE(ended) << "the dialog waits for a worker that never started";
    if (!ended) Post(kProgressFinished);
    dialogThread_.join();
    EXPECT_EQ(starts.load(), 1);
    EXPECT_EQ(result_, -1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Unable to start the job");
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_EQ(boxes.shown[0].owner, dialog_);
    EXPECT_EQ(test.job.workerThread, nullptr);
    EXPECT_EQ(test.startedMs.load(), 0u);
}

// The export behind the dialog: Esc ends it without a file, and a file
// that was there stays as it was.
class CsvExportBehindDialog : public ProgressDialog {
protected:
    void SetUp() override
    {
        folder_ = MakeTempFolder("csvexport");
        CopyBounded(ResultsFilePath, (folder_ + "results.dat").c_str());
        std::memset(MultilogRecords, 0, sizeof MultilogRecords);
        MultilogRecords[0].itemCount = 1;
        MultilogRecords[0].items[0] = MultilogItem{2, PhasePh1};
        for (int n = 0; n < 5; ++n) {
            const ResultRow row = RowAtLocalTime(SYSTEMTIME{2026, 12, 4, 17, 10, 0, static_cast<WORD>(n), 0}, n);
            ASSERT_EQ(AppendResultRow(ResultsFilePath, row), n);
        }
    }
    void TearDown() override
    {
        ProgressDialog::TearDown();
        ReadResultRow(-1, nullptr);
        DeleteFileA(ResultsFilePath);
        std::memset(MultilogRecords, 0, sizeof MultilogRecords);
    }
    CsvExportOutcome Export(const std::string& path, bool cancel)
    {
        CsvExportOutcome outcome = CsvExportOutcome::NotWritten;
        std::atomic<bool> done{false};
        // A cancelled export's worker waits before its first row until it
        // sees the cancel, however late the test gets to press Esc.
        SetCsvExportStartHook([&](const std::atomic<bool>& cancelled) {
            if (cancel) WaitFor([&] { return cancelled.load(); });
        });
        std::thread exporter([&] {
            outcome = ExportCsvWithProgress(nullptr, path, {0, 1, 2, 3, 4});
            done = true;
        });
        HWND dialog = nullptr;
        WaitFor([&] { return (dialog = FindOwnWindow("#32770", "Export to CSV")) != nullptr || done; });
        if (cancel && dialog) SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(WaitFor([&] { return done.load(); }));
        exporter.join();
        SetCsvExportStartHook(nullptr);
        return outcome;
    }
    // The dialog's worker is started keeping its handle, so that the test can
    // wait for it after a dialog that waits only briefly has gone.
    void StartWorkerKeepingItsHandle()
    {
        worker_ = nullptr;
        SetProgressThreadStarter([this](ProgressThreadProc procedure, void* job) -> HANDLE {
            HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, procedure, job, 0, nullptr));
            if (thread)
                DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &worker_, 0, FALSE,
                                DUPLICATE_SAME_ACCESS);
            return thread;
        });
        SetProgressThreadWait(50);
    }
    void AwaitTheWorker()
    {
        SetProgressThreadStarter({});
        SetProgressThreadWait(0);
        ASSERT_NE(worker_, nullptr);
        EXPECT_EQ(WaitForSingleObject(worker_, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
        CloseHandle(worker_);
    }
    std::string folder_;
    HANDLE worker_ = nullptr;
};

TEST_F(CsvExportBehindDialog, CancelLeavesNoFileAndFinishingWritesEveryRow)
{
    const std::string path = folder_ + "export.txt";
    EXPECT_EQ(Export(path, true), CsvExportOutcome::Cancelled);
    EXPECT_FALSE(FileExists(path.c_str()));
    EXPECT_FALSE(FileExists((path + ".part").c_str()));

    EXPECT_EQ(Export(path, false), CsvExportOutcome::Written);
    const std::string text = ReadFileBytes(path);
    EXPECT_EQ(text.rfind("#8193685\r\nTime,Watts PH1 KZB1\r\n10:00:00.000,0.00000E0\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("10:00:04.000,4.00000E0\r\n"), std::string::npos) << text;

    // Replacing a file is agreed to first; a cancel then keeps the old one.
    MessageBoxRecorder boxes;
    boxes.answers = {IDOK};
    EXPECT_EQ(Export(path, true), CsvExportOutcome::Cancelled);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(ReadFileBytes(path), text);

    // Nothing to export: the message, and no dialog.
    EXPECT_EQ(ExportCsvWithProgress(nullptr, path, {}), CsvExportOutcome::NoData);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "There is no data to export");
    EXPECT_EQ(boxes.shown[1].caption, "Export to CSV error");
}

// The program closing while the export's worker writes: the dialog goes
// without its report and waits only briefly. The export then returns at once
// as given up, its thread may end, and the worker still has what it uses
// (the rows to write, its flags); it stops at its next row, and no file, whole
// or cut, is left for what it did not finish.
TEST_F(CsvExportBehindDialog, ADialogThatGoesWhileTheWorkerWritesLeavesItWhatItUses)
{
    ResultRow first = RowAtLocalTime(SYSTEMTIME{2026, 12, 4, 17, 11, 0, 0, 0}, 7);
    ResultRow second = RowAtLocalTime(SYSTEMTIME{2026, 12, 4, 17, 11, 0, 1, 0}, 8);
    for (const bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "rows held in memory" : "rows of the results file");
        const std::string path = folder_ + (memory ? "memory.txt" : "file.txt");
        StartWorkerKeepingItsHandle();
        HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::atomic<bool> writing{false};
        SetCsvExportStartHook([&](const std::atomic<bool>&) {
            writing = true;
            WaitForSingleObject(release, 60000);
        });
        std::atomic<HWND> owner{nullptr};
        std::atomic<bool> done{false};
        CsvExportOutcome outcome = CsvExportOutcome::Written;
        // The caller's thread, and with it everything the export held there,
        // is gone before the worker goes on.
        std::thread exporter([&] {
            HWND window = CreateWindowExA(0, "STATIC", "closing", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                          nullptr, GetModuleHandleA(nullptr), nullptr);
            owner = window;
            ResultRow* rows[] = {&first, &second};
            outcome = memory ? ExportCsvWithProgress(window, path, {}, std::vector<ResultRow*>(rows, rows + 2).data(), 2)
                             : ExportCsvWithProgress(window, path, std::vector<int64_t>{0, 1, 2, 3, 4});
            done = true;
            if (IsWindow(window)) DestroyWindow(window);
        });
        EXPECT_TRUE(WaitFor([&] { return writing.load(); }));
        PostMessageA(owner.load(), WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitFor([&] { return done.load(); }, 60000)) << "the close waits for the export";
        exporter.join();
        EXPECT_EQ(outcome, CsvExportOutcome::Cancelled);

        SetEvent(release);
        AwaitTheWorker();
        CloseHandle(release);
        SetCsvExportStartHook(nullptr);
        EXPECT_FALSE(FileExists(path.c_str()));
        EXPECT_FALSE(FileExists((path + ".part").c_str()));
    }
}

// The session ending (or a close) while the export of the rows held in
// memory is behind its dialog: the close's job ending cancels the export and
// waits for its worker before the rows go. A worker that stops is waited for
// and the rows are then freed; one still held at its row keeps them, whether
// the results are kept for the next start or discarded.
TEST_F(CsvExportBehindDialog, TheEndOfTheSessionFreesNoRowsTheExportStillReads)
{
    struct Case {
        bool workerStops;
        uint8_t unsaved;
    };
    for (const Case c : {Case{false, 0}, Case{false, 1}, Case{true, 1}}) {
        SCOPED_TRACE(std::string(c.workerStops ? "a worker that stops" : "a worker held at its row") +
                     (c.unsaved ? ", results kept" : ", results discarded"));
        const std::string path = folder_ + "memory.txt";
        ResultCount = -1;
        ResultRow* first = new ResultRow(RowAtLocalTime(SYSTEMTIME{2026, 12, 4, 17, 11, 0, 0, 0}, 7));
        ResultRow* second = new ResultRow(RowAtLocalTime(SYSTEMTIME{2026, 12, 4, 17, 11, 0, 1, 0}, 8));
        ASSERT_TRUE(KeepMemoryRow(first) && KeepMemoryRow(second));
        ResultsUnsaved = c.unsaved;
        StartWorkerKeepingItsHandle();
        HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::atomic<bool> writing{false};
        SetCsvExportStartHook([&](const std::atomic<bool>& cancel) {
            writing = true;
            if (c.workerStops)
                WaitFor([&] { return cancel.load(); });
            else
                WaitForSingleObject(release, 60000);
        });
        std::atomic<HWND> owner{nullptr};
        std::atomic<bool> done{false};
        std::thread exporter([&] {
            HWND window = CreateWindowExA(0, "STATIC", "Pellucor", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                          nullptr, GetModuleHandleA(nullptr), nullptr);
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MainWndProc));
            owner = window;
            ExportCsvWithProgress(window, path, {}, MemoryRows, 2);
            done = true;
        });
        EXPECT_TRUE(WaitFor([&] { return writing.load(); }));
        SendMessageA(owner.load(), WM_ENDSESSION, TRUE, 0);
        EXPECT_TRUE(WaitFor([&] { return done.load(); }, 60000));
        exporter.join();
        if (c.workerStops)
            EXPECT_EQ(MemoryRows, nullptr) << "the rows go once the worker has stopped";
        else
            EXPECT_TRUE(MemoryRows && MemoryRows[0] == first && MemoryRows[1] == second)
                << "the rows a held worker reads were freed";
        SetEvent(release);
        AwaitTheWorker();
        CloseHandle(release);
        SetCsvExportStartHook(nullptr);
        FreeMemoryRows();
        ResultCount = -1;
        ResultsUnsaved = 0;
        EXPECT_FALSE(FileExists(path.c_str()));
    }
}

// The measure view closing or going while the export of the rows held in
// memory is behind its dialog frees no row the export's worker still reads;
// once no export reads them, they go.
TEST_F(CsvExportBehindDialog, TheMeasureViewGoingFreesNoRowsTheExportStillReads)
{
    for (const UINT message : {WM_CLOSE, WM_DESTROY}) {
        SCOPED_TRACE(message == WM_CLOSE ? "WM_CLOSE" : "WM_DESTROY");
        const std::string path = folder_ + "memory.txt";
        ResultCount = -1;
        ResultRow* first = new ResultRow(RowAtLocalTime(SYSTEMTIME{2026, 12, 4, 17, 11, 0, 0, 0}, 7));
        ResultRow* second = new ResultRow(RowAtLocalTime(SYSTEMTIME{2026, 12, 4, 17, 11, 0, 1, 0}, 8));
        ASSERT_TRUE(KeepMemoryRow(first) && KeepMemoryRow(second));
        HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::atomic<bool> writing{false};
        SetCsvExportStartHook([&](const std::atomic<bool>&) {
            writing = true;
            WaitForSingleObject(release, 60000);
        });
        std::atomic<bool> done{false};
        std::thread exporter([&] {
            ExportCsvWithProgress(nullptr, path, {}, MemoryRows, 2);
            done = true;
        });
        EXPECT_TRUE(WaitFor([&] { return writing.load(); }));
        HWND view = CreateWindowExA(0, "STATIC", "measure", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
        SetWindowLongPtrA(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MeasureViewWndProc));
        SendMessageA(view, message, 0, 0);
        EXPECT_TRUE(MemoryRows && MemoryRows[0] == first && MemoryRows[1] == second)
            << "the rows the export's worker reads were freed";

        SetEvent(release);
        EXPECT_TRUE(WaitFor([&] { return done.load(); }, 60000));
        exporter.join();
        EXPECT_TRUE(WaitFor([] { return !CsvExportReadsRows(); }, 60000));
        SendMessageA(view, message, 0, 0);
        EXPECT_EQ(MemoryRows, nullptr) << "rows no export reads are freed";
        DestroyWindow(view);
        CloseHandle(release);
        SetCsvExportStartHook(nullptr);
        FreeMemoryRows();
        ResultCount = -1;
        DeleteFileA(path.c_str());
    }
}

// Rows held in memory (high-speed mode) replace a file no more unasked than
// rows of the results file: the export and the save offered before the
// results go both ask, and Cancel keeps the file.
TEST_F(CsvExportBehindDialog, RowsHeldInMemoryAskBeforeReplacingAFile)
{
    const std::string path = folder_ + "earlier.txt";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("earlier", file);
    std::fclose(file);
    ResultRow first = RowAtLocalTime(SYSTEMTIME{2026, 12, 4, 17, 11, 0, 0, 0}, 7);
    ResultRow second = RowAtLocalTime(SYSTEMTIME{2026, 12, 4, 17, 11, 0, 1, 0}, 8);
    ResultRow* memory[] = {&first, &second};
    SetFileDialogHook([&](OPENFILENAMEA& ofn, bool) {
        CopyBounded(ofn.lpstrFile, ofn.nMaxFile, path.c_str());
        return true;
    });
    MessageBoxRecorder boxes;
    boxes.answers = {IDCANCEL, IDCANCEL};
    EXPECT_EQ(ExportCsvWithProgress(nullptr, path, {}, memory, 2), CsvExportOutcome::NotWritten);
    EXPECT_EQ(SaveMemoryResultsAsCsv(nullptr, memory, 2), CsvExportOutcome::NotWritten);
    SetFileDialogHook({});
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const auto& box : boxes.shown)
        EXPECT_EQ(box.text, "The file " + path + " exists already.\n\nWould you like to Override this file?");
    EXPECT_EQ(ReadFileBytes(path), "earlier");
}

}  // namespace

namespace {

// The waits of closing and of the salvage: they keep handling the thread's
// messages, end when the awaited thing has happened, and give up at their
// bound (a quit message on the way is left for the main loop).
TEST(WaitHandlingMessages, TakesInPostedMessagesAndEndsAtItsBound)
{
    static int taken = 0;
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_APP) ++taken;
        return DefWindowProcA(window, message, wParam, lParam);
    };
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "WaitTestWindow";
    RegisterClassA(&wc);
    HWND window = CreateWindowA("WaitTestWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_APP, 0, 0);
    EXPECT_TRUE(WaitHandlingMessages([] { return taken == 1; }, 60000));

    // A thread that ends while the wait goes on.
    HANDLE ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread worker([ended] {
        Sleep(200);
        SetEvent(ended);
    });
    EXPECT_TRUE(WaitHandlingMessages([ended] { return WaitForSingleObject(ended, 0) == WAIT_OBJECT_0; }, 60000));
    worker.join();
    CloseHandle(ended);

    PostQuitMessage(7);
    EXPECT_FALSE(WaitHandlingMessages([] { return false; }, 300));
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_FALSE(WaitHandlingMessages([] { return false; }, 300)) << "nothing happens: the bound ends it";
    DestroyWindow(window);
}

// The window that shows the wait stands over the owner, which takes no
// input meanwhile, and goes with the wait.
TEST(WaitShowingProgress, ShowsItsWindowWhileTheWaitLasts)
{
    HWND owner = CreateWindowA("Static", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(owner, nullptr);
    bool shown = false, ownerEnabled = true;
    int asked = 0;
    EXPECT_TRUE(WaitShowingProgress(owner, "Ending the test", "Waiting...", [&] {
        if (FindOwnWindow("#32770", "Ending the test")) {
            shown = true;
            ownerEnabled = IsWindowEnabled(owner) != FALSE;
        }
        return ++asked > 3;
    }, 60000));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(FindOwnWindow("#32770", "Ending the test"), nullptr);
    DestroyWindow(owner);
}

}  // namespace
