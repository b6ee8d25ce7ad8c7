// Scheduled testing: the rules of a schedule, the scheduler thread and the
// tests' result files.
#include "logging/scheduler.h"

#include <process.h>
#include <share.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/control_ids.h"
#include "base/strings.h"
#include "base/timeutil.h"
#include "link/link.h"
#include "link/slots.h"
#include "logging/maths_engine.h"
#include "logging/row_dispatch.h"
#include "logging/run_control.h"
#include "logging/run_state.h"
#include "logging/scheduler_ids.h"

const char* const kSpeedNames[kSpeedCount] = {"Very slow", "Slow", "Medium", "Fast", "Very Fast", "Window"};
const float kSpeedIntervals[kSpeedCount - 1] = {15.0f, 3.0f, 1.0f, 0.1f, 0.05f};

std::list<ScheduledTest> ScheduledTests;
ScheduledTest CurrentTest;
char ScheduleExportDir[MAX_PATH];
SchedulerBlock Scheduler;
SYSTEMTIME ScheduledRowsStart;
ScheduledFileFormat ScheduledTestFileFormat;

namespace {

constexpr double kMinInterval = 0.002;
constexpr double kMaxInterval = 86400.0;
constexpr uint64_t kMaxTestMs = 30ull * 86400000ull;
constexpr double kMaxScheduleMs = 3.15576e10;  // 365.25 days
constexpr int kSpeedParameter = 13;
constexpr int kWindowParameter = 12;

std::string TimeAndDate(const SYSTEMTIME& t)
{
    return StringPrintf("%02d:%02d:%02d   %02d/%02d/%04d", t.wHour, t.wMinute, t.wSecond, t.wDay, t.wMonth, t.wYear);
}

SYSTEMTIME LocalNow()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now;
}

}  // namespace

SYSTEMTIME AddMinutes(const SYSTEMTIME& time, int minutes)
{
    FILETIME file;
    if (!SystemTimeToFileTime(&time, &file)) return time;
    ULARGE_INTEGER value{};
    value.LowPart = file.dwLowDateTime;
    value.HighPart = file.dwHighDateTime;
    value.QuadPart += static_cast<ULONGLONG>(minutes) * 60ull * 10000000ull;
    file.dwLowDateTime = value.LowPart;
    file.dwHighDateTime = value.HighPart;
    SYSTEMTIME result = time;
    FileTimeToSystemTime(&file, &result);
    return result;
}

int ValidateScheduledTestAt(const ScheduledTest& test, const SYSTEMTIME& now, const std::list<ScheduledTest>& schedule)
{
    const uint64_t start = CalendarMs(test.start), end = CalendarMs(test.end);
    const double length = static_cast<double>(end) - static_cast<double>(start);
    const double interval = test.interval;
    if (start > end) return 1;
    if (start < CalendarMs(now)) return 8;
    if (interval < kMinInterval) return 6;
    if (interval > kMaxInterval) return 7;
    const bool fastSpeed = !test.timed && (test.speed == 3 || test.speed == 4);
    const bool shortInterval = (test.timed || test.speed == kWindowSpeed) && interval < 1.0;
    if (!test.freezeDisplay && (fastSpeed || shortInterval)) return 9;
    if (interval * 1000.0 > length) return 2;
    if (length > static_cast<double>(kMaxTestMs)) return 3;
    if (!schedule.empty()) {
        // The schedule, with this test, may span a year from its first start.
        uint64_t first = start, last = end;
        for (const ScheduledTest& other : schedule) {
            first = std::min(first, CalendarMs(other.start));
            last = std::max(last, CalendarMs(other.end));
        }
        if (static_cast<double>(last) - static_cast<double>(first) > kMaxScheduleMs) return 4;
    }
    for (const ScheduledTest& other : schedule)
        if (start <= CalendarMs(other.end) && CalendarMs(other.start) <= end) return 5;
    return 0;
}

int ValidateScheduledTest(ScheduledTest test) { return ValidateScheduledTestAt(test, LocalNow(), ScheduledTests); }

std::string ScheduleRefusalText(int code)
{
    switch (code) {
    case 1: return "The End of the test needs to be after the test has started";
    case 2: return "The duration of the test needs to be at least as long as the interval";
    case 3: return "A test cannot have a duration of over a 30 days";
    case 4: return "You cannot schedule tests for over a year from the start test";
    case 5: return "This test time test clashes with another test's times";
    case 6: return StringPrintf("Interval is too small. Minimum interval is %0.3f seconds", kMinInterval);
    case 7: return StringPrintf("Interval is too large, Maximum Interval is %d seconds (%d minutes)", 86400, 1440);
    case 8: return "Tests cannot start earlier than the current time";
    case 9: return "Freeze Display need to be checked for fast tests";
    default: return {};
    }
}

bool ScheduledTestLess(ScheduledTest a, ScheduledTest b) { return CalendarMs(a.start) < CalendarMs(b.start); }

std::string ScheduleRowText(const ScheduledTest& test)
{
    const std::string times = TimeAndDate(test.start) + "\t" + TimeAndDate(test.end) + "\t";
    if (test.timed) return times + StringPrintf("%0.3f", test.interval);
    if (test.speed == kWindowSpeed) return times + StringPrintf("%s (%0.3f)", kSpeedNames[kWindowSpeed], test.interval);
    return times + kSpeedNames[std::clamp(test.speed, 0, kSpeedCount - 1)];
}

std::string ScheduledTestFileName(const char* directory, const SYSTEMTIME& s)
{
    return StringPrintf("%s\\Scheduled Test #%02d-%02d-%04d @%02dh %02dm %02ds.txt", directory, s.wDay, s.wMonth,
                        s.wYear, s.wHour, s.wMinute, s.wSecond);
}

int32_t InstrumentSpeedValue(uint32_t seriesCode, int32_t speed)
{
    const bool lowSeries = seriesCode == SeriesKzb62 || seriesCode == SeriesKzb63;
    if (lowSeries && speed == kWindowSpeed) return 4;
    if (lowSeries && speed == 4) return 3;
    return speed;
}

std::vector<std::string> ScheduledSpeedCommands(uint32_t seriesCode, const ScheduledTest& test)
{
    std::vector<std::string> lines{
        StringPrintf("config,%d,%d\n", kSpeedParameter, InstrumentSpeedValue(seriesCode, test.speed))};
    if (test.speed == kWindowSpeed) lines.push_back(StringPrintf("config,%d,%0.3f\n", kWindowParameter, test.interval));
    return lines;
}

double ParseSiNumber(const char* text, uint8_t* valid)
{
    if (valid) *valid = 1;
    double sum = 0.0, part = 0.0, fraction = 0.0;
    bool point = false, inExponent = false, negative = false, negativeExponent = false;
    int exponent = 0;
    auto endPart = [&](double multiplier) {
        sum += part * multiplier;
        part = 0.0;
        point = false;
    };
    for (const char* p = text; p && *p; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            const int digit = c - '0';
            if (inExponent) {
                exponent = exponent * 10 + digit;
            } else if (point) {
                part += digit * fraction;
                fraction /= 10.0;
            } else {
                part = part * 10.0 + digit;
            }
            continue;
        }
        double multiplier = 0.0;
        switch (c) {
        case '.':
        case ',':
            if (point && valid) *valid = 0;
            point = true;
            fraction = 0.1;
            continue;
        case '-':
            (inExponent ? negativeExponent : negative) = true;
            continue;
        case 'E':
        case 'e':
            endPart(1.0);
            inExponent = true;
            if (p[1] == '+') ++p;
            continue;
        case 'p': case 'P': multiplier = 1e-12; break;
        case 'n': case 'N': multiplier = 1e-9; break;
        case 'u': case 'U': multiplier = 1e-6; break;
        case 'm': multiplier = 1e-3; break;
        case 'k': case 'K': multiplier = 1e3; break;
        case 'M': multiplier = 1e6; break;
        case 'g': case 'G': multiplier = 1e9; break;
        case 't': case 'T': multiplier = 1e12; break;
        default:
            if (valid)
                *valid = 0;
            else
                endPart(1.0);
            continue;
        }
        endPart(multiplier);
    }
    const double value = (sum + part) * std::pow(10.0, negativeExponent ? -exponent : exponent);
    return negative ? -value : value;
}

// ---------------------------------------------------------------------------
// The rows' files

ScheduledStepTaken TakeScheduledTestStep(int step)
{
    ScheduledStepTaken taken;
    if (step != kStepBegin) return taken;
    // Behind rows left over, the test's rows would be numbered after them,
    // in its file and on the graphs. Still held by another program, they
    // keep the test from starting; the schedule goes on.
    taken.testRefused = !MoveLeftOverRowsAsideForScheduledTest(&taken.note);
    Scheduler.testRefused = taken.testRefused ? 1 : 0;
    if (taken.testRefused) {
        AcknowledgeScheduledStep();
        return taken;
    }
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        MultilogRecords[k] = CurrentTest.records[k];
        MultilogRecords[k].slot = k;
        MultilogRecords[k].resend = 1;
    }
    // The store holds the selections that the Scheduler's dialog confirmed
    // last, perhaps another test's: a crash during this test finds there
    // the selections its rows are logged with.
    StoreLiveSelections();
    BuildMathsEngine();
    ScheduledRowsStart = CurrentTest.start;
    ResumeRowFiles();
    AcknowledgeScheduledStep();
    return taken;
}

void AcknowledgeScheduledStep()
{
    if (Scheduler.stepDone) SetEvent(Scheduler.stepDone);
}

bool AppendScheduledTestRow(int64_t n, const ResultRow& row, DWORD* error, std::string* path)
{
    const std::string name = ScheduledTestFileName(ScheduleExportDir, ScheduledRowsStart);
    if (path) *path = name;
    return AppendCsvText(
        name.c_str(),
        [n, &row](FILE* file, bool empty) {
            // The heading goes wherever the file holds nothing yet, whatever
            // the row's index among the results.
            if (empty && ScheduledTestFileFormat.heading) ScheduledTestFileFormat.heading(file);
            if (ScheduledTestFileFormat.row) ScheduledTestFileFormat.row(file, row, n);
        },
        error);
}

// ---------------------------------------------------------------------------
// The scheduler thread

namespace {

void PostStep(const SchedulerBlock& block, ScheduledTestStep step)
{
    PostRunReport(block.owner, kScheduledTestStepCommand, step);
}

// A step that the scheduler must see done before it goes on: the begin step
// puts the test's selections in place, which the instruments' set-up reads;
// the panel step may write to an instrument before the test's thread takes
// the links; the end step clears the results file, which the next test's
// thread writes again. It stops waiting when the scheduler is told to end or
// the window has gone; false then.
bool PostStepAndWait(SchedulerBlock& block, ScheduledTestStep step)
{
    ResetEvent(block.stepDone);
    if (!PostRunReport(block.owner, kScheduledTestStepCommand, step)) return false;
    while (WaitForSingleObject(block.stepDone, 100) == WAIT_TIMEOUT)
        if (!block.running.load() || !IsWindow(block.owner)) return false;
    return true;
}

void SendSpeedSettings(const ScheduledTest& test)
{
    for (InstrumentSlot& slot : InstrumentSlots) {
        if (!slot.connected || ControlLink(LinkOpen, slot) != 0) continue;
        DrainInput(slot, 100);
        for (const std::string& line : ScheduledSpeedCommands(slot.seriesCode, test)) SendCommand(line.c_str(), slot);
        ControlLink(LinkClose, slot);
    }
}

bool TestGoesOn(const SchedulerBlock& block, const ScheduledTest& test)
{
    return block.running.load() && ScheduledTestActive.load() && CalendarMs(LocalNow()) < CalendarMs(test.end);
}

// Whether a test is left after this one. The schedule's end is decided
// here, before the test's end step shows START: after the last test that
// button starts again rather than stopping a schedule that is over, and no
// Schedule Progress window opens (the main window disabled) only to find
// nothing left.
bool TestLeft(const SchedulerBlock& block)
{
    if (!ScheduledTests.empty()) return true;
    if (block.running.load()) LogRunEvent("**END OF SCHEDULED TESTS**");
    RunState = RunIdle;
    return false;
}

// Runs the current test; false when the schedule ends with it.
bool RunTest(SchedulerBlock& block)
{
    RunState = RunScheduledTest;
    // From here on the run button ends this test (it clears the flag), also
    // while the test still gets ready and holds no link.
    ScheduledTestActive = 1;
    const ScheduledTest test = CurrentTest;
    // The selections and equations are taken up on the user-interface
    // thread, which reads them.
    if (!PostStepAndWait(block, kStepBegin) || block.testRefused.load()) {
        ScheduledTestActive = 0;
        RunState = RunIdle;
        return TestLeft(block);
    }
    int32_t equationCount = 0;
    if (SetUpThdAndIntegrator(equationCount)) {
        // The panel writes the Mode that the set-up changed. It writes
        // nothing while a test has the links, so the test lends them for the
        // step and takes them again once it is done.
        SchedulerLinksLent = 1;
        PostStepAndWait(block, kStepShowPanel);
        SchedulerLinksLent = 0;
    }
    PostStep(block, kStepRunning);
    // A test ended before it took the links sends nothing and starts no run.
    if (block.running.load() && ScheduledTestActive.load()) {
        if (!test.timed) SendSpeedSettings(test);
        if (StartMeasurementThread(block.owner, block.resultsWindow, test.interval, test.timed != 0,
                                   test.freezeDisplay != 0, equationCount)) {
            while (TestGoesOn(block, test)) SleepEx(1000, TRUE);
        }
    }
    ScheduledTestActive = 0;
    JoinMeasurementThread();
    // Equations that failed to prepare (the test did not run) or failed
    // while it ran are shown, as after a run started by hand.
    if (LoggingRun.mathsError) PostStep(block, kStepMathsErrors);
    const bool left = TestLeft(block);
    PostStepAndWait(block, kStepEnd);
    return left;
}

}  // namespace

unsigned __stdcall SchedulerThread(void* argument)
{
    auto& block = *static_cast<SchedulerBlock*>(argument);
    SetHighSpeedMode(false);
    LogRunEvent("**SCHEDULED TESTING BEGINS**");
    HINSTANCE instance = GetModuleHandleA(nullptr);
    bool ended = false;
    while (block.running.load()) {
        const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SCHEDULE_PROGRESS), block.owner,
                                               ScheduleProgressDlgProc, reinterpret_cast<LPARAM>(&block));
        if (result == 2 || result == -1) break;
        if (result != kStartTestResult) continue;
        if (!RunTest(block)) {
            // The last test has ended the run state already, and the run
            // button may have started something else since.
            ended = true;
            break;
        }
    }
    if (!ended) RunState = RunIdle;
    block.running = 0;
    PostMessageA(block.owner, WM_COMMAND, kMainRefreshCommand, 0);
    return 0;
}

bool StartScheduler(HWND owner, HWND resultsWindow)
{
    if (Scheduler.thread) {
        if (WaitForSingleObject(Scheduler.thread, 0) != WAIT_OBJECT_0) return false;
        CloseHandle(Scheduler.thread);
        Scheduler.thread = nullptr;
    }
    if (!Scheduler.stepDone) Scheduler.stepDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Scheduler.owner = owner;
    Scheduler.resultsWindow = resultsWindow;
    Scheduler.running = 1;
    Scheduler.thread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, SchedulerThread, &Scheduler, 0, nullptr));
    if (!Scheduler.thread) Scheduler.running = 0;
    return Scheduler.thread != nullptr;
}

bool StopScheduler(uint32_t timeoutMs)
{
    if (!Scheduler.thread) return true;
    Scheduler.running = 0;
    ScheduledTestActive = 0;
    if (WaitForSingleObject(Scheduler.thread, timeoutMs) != WAIT_OBJECT_0) return false;
    CloseHandle(Scheduler.thread);
    Scheduler.thread = nullptr;
    return true;
}
