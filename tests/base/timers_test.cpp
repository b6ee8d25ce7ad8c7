/*
 * Checks the periodic and one-shot timer services in two ways. Most tests call Tick by hand with
 * made-up times and compare the messages that reach a recording window, where expiries arrive as
 * posted messages and progress updates as synchronous sends. The locking tests run a tick on a
 * second thread, so that a send to a window blocks until that window's thread answers. The last
 * tests use the process-wide services in real time, so there the test thread must keep pumping
 * messages while it waits.
 */
#include "base/timers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

#include "base/control_ids.h"
#include "base/timeutil.h"
#include "support/test_env.h"

namespace {

// A message-only window that records what it is sent and, when pumped, what
// was posted to it.
struct Recorded {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Recorded&) const = default;
};

// GoogleTest finds this by name and uses it to print the values of a failed comparison.
void PrintTo(const Recorded& r, std::ostream* os)
{
    *os << "{" << r.message << ", " << r.wParam << ", " << r.lParam << "}";
}

// Keeps two channels apart: sends run through Proc and land in sent, while posted messages are
// taken off the queue by TakePosted without being dispatched. The window belongs to the thread
// that constructs it, so pumping and destruction must happen on that thread.
class RecordingWindow {
public:
    RecordingWindow()
    {
        // A function-local static registers the class once per process; a second registration
        // under the same name would fail.
        static const ATOM atom = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = Proc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "PellucorTimerTestWindow";
            return RegisterClassA(&wc);
        }();
        (void)atom;
        hwnd = CreateWindowExA(0, "PellucorTimerTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleA(nullptr), this);
        // Set after creation has returned, so messages sent during creation find a null pointer in
        // Proc and are not recorded.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~RecordingWindow() { DestroyWindow(hwnd); }

    // Takes every posted message waiting for this window.
    std::vector<Recorded> TakePosted()
    {
        // PeekMessageA also runs sends waiting from other threads, so this call can add to sent
        // and release a tick that is blocked in a progress update.
        std::vector<Recorded> out;
        MSG msg;
        while (PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE)) out.push_back({msg.message, msg.wParam, msg.lParam});
        return out;
    }

    HWND hwnd;
    std::vector<Recorded> sent;
    std::function<void()> onSent;  // runs after each recorded send, inside it

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<RecordingWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        // Limited to the message numbers that the tests use for progress, so the system's own
        // messages do not get into the record.
        if (self && (message == WM_COMMAND || message == 185 || message == 186)) {
            self->sent.push_back({message, wParam, lParam});
            if (self->onSent) self->onSent();
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
};

// The services under test read this clock; the ticks are driven by hand.
std::atomic<uint64_t> g_fakeNow{1000000};
// Gives the services their time when a timer is added. It stays at 1000000 during a test, so
// timers are added at offset 0, and the moving time comes from the argument of Tick. The value is
// atomic because ticks and adds may run on other threads.
uint64_t FakeClock() { return g_fakeNow; }

class TimerWalk : public ::testing::Test {
protected:
    void SetUp() override { g_fakeNow = 1000000; }
    uint64_t At(uint64_t offset) { return 1000000 + offset; }
    RecordingWindow window;
};

TEST_F(TimerWalk, PeriodicEntryFiresEachIntervalWithElapsedTime)
{
    PeriodicTimerService timers(FakeClock);
    // The last argument picks the message form. With 1 the number travels as the wParam of a
    // WM_COMMAND; with 0 it is the message itself and wParam is 0. The lParam carries the elapsed
    // milliseconds in both forms.
    EXPECT_EQ(timers.AddPeriodicTimer(250, window.hwnd, kAppendButton, 1), 1u);
    EXPECT_EQ(timers.AddPeriodicTimer(250, window.hwnd, 185, 0), 2u);

    timers.Tick(At(100));
    timers.Tick(At(200));
    EXPECT_TRUE(window.TakePosted().empty());
    timers.Tick(At(300));  // due at 250: fires late, counts from 300
    EXPECT_EQ(window.TakePosted(), (std::vector<Recorded>{{WM_COMMAND, kAppendButton, 300}, {185, 0, 300}}));
    // The late expiry at 300 restarted the count, so the next one is due at 550: 500 is too early,
    // and 600 reports 600 - 300 = 300.
    timers.Tick(At(500));
    EXPECT_TRUE(window.TakePosted().empty());
    timers.Tick(At(600));
    EXPECT_EQ(window.TakePosted(), (std::vector<Recorded>{{WM_COMMAND, kAppendButton, 300}, {185, 0, 300}}));
    EXPECT_EQ(timers.EntryCount(), 2u);
}

TEST_F(TimerWalk, PeriodicIntervalOfZeroOrLessFiresAtEveryTick)
{
    PeriodicTimerService timers(FakeClock);
    timers.AddPeriodicTimer(0, window.hwnd, 500, 0);
    timers.AddPeriodicTimer(-10, window.hwnd, 501, 0);
    // An elapsed time of 100 meets both intervals at each tick, and the report is the time since
    // the previous tick, not since the add.
    for (uint64_t t : {100, 200, 300}) {
        timers.Tick(At(t));
        EXPECT_EQ(window.TakePosted(), (std::vector<Recorded>{{500, 0, 100}, {501, 0, 100}})) << t;
    }
}

TEST_F(TimerWalk, PeriodicMessageNotAboveZeroOnlyReportsProgress)
{
    PeriodicTimerService timers(FakeClock);
    timers.AddPeriodicTimerWithProgress(100, window.hwnd, 0, window.hwnd, 185, 1);
    // 0x80000000 is below zero when read as a signed number, so it is treated like message 0: no
    // post at expiry, but progress is still sent.
    timers.AddPeriodicTimerWithProgress(100, window.hwnd, 0x80000000u, window.hwnd, 186, 0);
    timers.Tick(At(50));
    timers.Tick(At(500));
    EXPECT_TRUE(window.TakePosted().empty());
    // Progress is the time left, held at zero: 100 - 50 = 50 at the first tick, and 0 at 500, well
    // past the interval.
    EXPECT_EQ(window.sent, (std::vector<Recorded>{{WM_COMMAND, 185, 50}, {186, 0, 50}, {WM_COMMAND, 185, 0},
                                                  {186, 0, 0}}));
}

TEST_F(TimerWalk, ProgressCountsDownAndReportsZeroAtExpiry)
{
    PeriodicTimerService timers(FakeClock);
    timers.AddPeriodicTimerWithProgress(1000, window.hwnd, kAppendButton, window.hwnd, 185, 1);
    for (uint64_t t : {100, 200, 950, 1000, 1100}) timers.Tick(At(t));
    // The lParam is the interval minus the elapsed time, such as 1000 - 950 = 50. Expiry at 1000
    // reports 0 and restarts the count, so the tick at 1100 shows 900 again.
    EXPECT_EQ(window.sent, (std::vector<Recorded>{{WM_COMMAND, 185, 900},
                                                  {WM_COMMAND, 185, 800},
                                                  {WM_COMMAND, 185, 50},
                                                  {WM_COMMAND, 185, 0},
                                                  {WM_COMMAND, 185, 900}}));
    EXPECT_EQ(window.TakePosted(), (std::vector<Recorded>{{WM_COMMAND, kAppendButton, 1000}}));
}

TEST_F(TimerWalk, OneShotPostsOnceAndLeavesTheList)
{
    OneShotTimerService timers(FakeClock);
    timers.AddOneShotTimer(1000, window.hwnd, 10006, 1);
    timers.AddOneShotTimer(0, window.hwnd, WM_APP + 1, 0);
    timers.AddOneShotTimer(-5, window.hwnd, 0, 0);  // this service fires any message

    timers.Tick(At(100));
    EXPECT_EQ(window.TakePosted(), (std::vector<Recorded>{{WM_APP + 1, 0, 0}, {0, 0, 0}}));
    // A fired entry stays in the list until the next tick, which removes it without posting again.
    // The count therefore drops from 3 to 1 at 200, and the last entry, fired at 5000, goes at
    // 5100.
    EXPECT_EQ(timers.EntryCount(), 3u);
    timers.Tick(At(200));
    EXPECT_TRUE(window.TakePosted().empty());
    EXPECT_EQ(timers.EntryCount(), 1u);
    timers.Tick(At(5000));
    EXPECT_EQ(window.TakePosted(), (std::vector<Recorded>{{WM_COMMAND, 10006, 0}}));
    timers.Tick(At(5100));
    EXPECT_EQ(timers.EntryCount(), 0u);
    timers.Tick(At(9000));
    EXPECT_TRUE(window.TakePosted().empty());
}

void WaitForCount(TimerService& timers, size_t count)
{
    // Removal may finish after the remove call has returned, so the count is polled. A timeout
    // passes silently, and callers have to check the count afterwards.
    for (int i = 0; i < 5000 && timers.EntryCount() != count; ++i) Sleep(2);
}

TEST_F(TimerWalk, RemovalByIdOnItsOwnService)
{
    PeriodicTimerService periodic(FakeClock);
    OneShotTimerService oneShot(FakeClock);
    uint32_t a = periodic.AddPeriodicTimer(100, window.hwnd, 600, 0);
    uint32_t b = periodic.AddPeriodicTimer(100, window.hwnd, 601, 0);
    EXPECT_EQ(oneShot.AddOneShotTimer(10000, window.hwnd, 602, 0), 1u);  // ids count per service
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);

    EXPECT_TRUE(periodic.RemovePeriodicTimer(a));
    WaitForCount(periodic, 1);
    EXPECT_EQ(periodic.EntryCount(), 1u);
    EXPECT_EQ(oneShot.EntryCount(), 1u);
    // The result is true for an id already removed and for one never given, so it does not tell
    // whether an entry was found.
    EXPECT_TRUE(periodic.RemovePeriodicTimer(a));  // again: nothing changes
    EXPECT_TRUE(periodic.RemovePeriodicTimer(77));
    // Gives a removal still under way time to finish, so that a wrongly removed entry would show
    // in the count.
    Sleep(100);
    EXPECT_EQ(periodic.EntryCount(), 1u);

    periodic.Tick(At(100));
    EXPECT_EQ(window.TakePosted(), (std::vector<Recorded>{{601, 0, 100}}));
    EXPECT_EQ(periodic.AddPeriodicTimer(100, window.hwnd, 603, 0), 3u);  // ids are never given twice
}

// One tick on a thread of its own, as the timer queue runs it. A raw thread,
// so that a test can end a tick that never returns and report the hang.
class TickThread {
public:
    TickThread(TimerService& timers, uint64_t now) : timers_(timers), now_(now)
    {
        // The thread may start at once, so the members that Run reads are set by the initializer
        // list beforehand. handle_ is assigned later and Run does not touch it.
        handle_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    ~TickThread()
    {
        // The thread uses this object, so it has to be gone before the members are.
        EndWithin(20000);
        CloseHandle(handle_);
    }
    TickThread(const TickThread&) = delete;
    TickThread& operator=(const TickThread&) = delete;

    bool Ended(DWORD timeoutMs) { return WaitForSingleObject(handle_, timeoutMs) == WAIT_OBJECT_0; }

    // Waits for the tick; one still running then is ended by force, which
    // abandons any list mutex it holds so that its waiters go on.
    bool EndWithin(DWORD timeoutMs)
    {
        if (Ended(timeoutMs)) return true;
        TerminateThread(handle_, 1);
        // TerminateThread only requests the end; this wait makes sure that the thread has stopped.
        WaitForSingleObject(handle_, 20000);
        return false;
    }

    // Answers sends to this thread's windows until the tick has ended.
    bool AnswerSendsUntilEnded(DWORD timeoutMs)
    {
        uint64_t end = GetTimeMs() + timeoutMs;
        while (!Ended(0) && GetTimeMs() < end) {
            // Wakes when the tick ends or a send arrives. The 20 ms limit also lets the loop check
            // its deadline.
            MsgWaitForMultipleObjects(1, &handle_, FALSE, 20, QS_SENDMESSAGE);
            MSG msg;
            // The peek is made for its side effect of running waiting sends. The flags restrict it
            // to those and remove nothing, so posted messages stay in the queue for a later
            // TakePosted.
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        return Ended(0);
    }

private:
    static DWORD WINAPI Run(void* self)
    {
        auto* tick = static_cast<TickThread*>(self);
        tick->timers_.Tick(tick->now_);
        return 0;
    }

    TimerService& timers_;
    uint64_t now_;
    HANDLE handle_;
};

// True once another thread's send to this thread's windows waits to be answered.
bool WaitForIncomingSend(DWORD timeoutMs)
{
    uint64_t end = GetTimeMs() + timeoutMs;
    // The high word tells what is in the queue now, the low word only what arrived since the last
    // check. Looking does not answer the send, so the sender stays blocked.
    while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) {
        if (GetTimeMs() >= end) return false;
        Sleep(1);
    }
    return true;
}

class TimerLocking : public TimerWalk {};

// The thread that owns a progress window adds a timer while a tick is sending
// it a progress update: from its own code while the send waits to be answered,
// and from its handler of that update. Neither may wait for the other.
TEST_F(TimerLocking, ProgressWindowsThreadAddsWhileATickSendsToIt)
{
    for (bool fromHandler : {false, true}) {
        SCOPED_TRACE(fromHandler ? "add from the progress handler" : "add while the send waits");
        PeriodicTimerService timers(FakeClock);
        std::atomic<HWND> progressWindow{nullptr};
        std::atomic<DWORD> ownerThreadId{0};
        std::atomic<bool> sendWasWaiting{false};
        std::atomic<uint32_t> addedId{0};
        // Manual reset, so the event stays set however late the test thread starts to wait.
        HANDLE added = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::vector<Recorded> sent;

        std::thread owner([&] {
            // Created on this thread because a send is handled by the thread that owns the window.
            RecordingWindow window;
            auto add = [&] {
                addedId = timers.AddPeriodicTimer(1000, window.hwnd, 600, 0);
                SetEvent(added);
            };
            if (fromHandler)
                window.onSent = [&] {
                    // Adds once only, even if further updates arrive.
                    if (!addedId) add();
                };
            ownerThreadId = GetCurrentThreadId();
            progressWindow = window.hwnd;
            if (!fromHandler) {
                // An empty record proves that the update is still unanswered when the add begins.
                // The message loop below answers it afterwards.
                sendWasWaiting = WaitForIncomingSend(20000) && window.sent.empty();
                add();
            }
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
            // Copied out before the window is destroyed; the test reads the copy after the join.
            sent = window.sent;
        });
        while (!progressWindow) Sleep(1);
        timers.AddPeriodicTimerWithProgress(1000, progressWindow, kAppendButton, progressWindow, 185, 1);

        bool finished;
        {
            TickThread tick(timers, At(100));
            bool addEnded = WaitForSingleObject(added, 20000) == WAIT_OBJECT_0;
            // When the add did not end in time, the tick gets no further grace and is ended at
            // once, which frees the owner thread if it waits for the list. EndWithin stands first
            // so that it runs in either case.
            finished = tick.EndWithin(addEnded ? 20000 : 0) && addEnded;
        }
        EXPECT_TRUE(finished) << "the tick and the progress window's thread waited for each other";
        // Ends the owner's message loop; without it the join would wait forever.
        PostThreadMessageA(ownerThreadId, WM_QUIT, 0, 0);
        owner.join();
        CloseHandle(added);

        if (!fromHandler) EXPECT_TRUE(sendWasWaiting);
        // The progress entry took id 1, so the add made during the tick gets 2.
        EXPECT_EQ(addedId, 2u);
        EXPECT_EQ(timers.EntryCount(), 2u);
        if (finished) EXPECT_EQ(sent, (std::vector<Recorded>{{WM_COMMAND, 185, 900}}));
    }
}

// A tick that finds the previous one still delivering gives up, as one that
// finds the list busy does: nothing is sent or posted twice or out of turn.
TEST_F(TimerLocking, TickSkipsWhileThePreviousOneStillSends)
{
    PeriodicTimerService timers(FakeClock);
    timers.AddPeriodicTimerWithProgress(100, window.hwnd, kAppendButton, window.hwnd, 185, 1);
    timers.AddPeriodicTimer(100, window.hwnd, 600, 0);
    {
        TickThread slow(timers, At(50));
        // This thread has not pumped yet, so the slow tick is now held inside its send, which is
        // the state the next call needs.
        ASSERT_TRUE(WaitForIncomingSend(20000));
        timers.Tick(At(200));  // both entries due, but the tick of 50 is still in its send
        EXPECT_TRUE(slow.AnswerSendsUntilEnded(20000));
    }
    EXPECT_EQ(window.sent, (std::vector<Recorded>{{WM_COMMAND, 185, 50}}));
    EXPECT_TRUE(window.TakePosted().empty());

    timers.Tick(At(300));
    EXPECT_EQ(window.sent, (std::vector<Recorded>{{WM_COMMAND, 185, 50}, {WM_COMMAND, 185, 0}}));
    // The elapsed time is 300, counted from the add: the skipped tick at 200 neither fired nor
    // restarted the entries.
    EXPECT_EQ(window.TakePosted(), (std::vector<Recorded>{{WM_COMMAND, kAppendButton, 300}, {600, 0, 300}}));
}

// The process-wide services on the system's timer queue, with real time.
// Bounds are generous: a loaded machine may run the ticks late.
std::vector<Recorded> PumpUntil(RecordingWindow& window, size_t count, DWORD timeoutMs)
{
    std::vector<Recorded> posted;
    uint64_t end = GetTimeMs() + timeoutMs;
    while (posted.size() < count && GetTimeMs() < end) {
        // Wakes on input or after 20 ms. TakePosted then also answers progress sends, without
        // which the timer thread would stay blocked. The result can be shorter than count on a
        // timeout, or longer when several messages arrive together.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        for (const Recorded& r : window.TakePosted()) posted.push_back(r);
    }
    return posted;
}

TEST(TimerServices, OneShotFiresOnTheTimerQueue)
{
    RecordingWindow window;
    OneShotTimerService& timers = StartOneShotTimers();
    EXPECT_EQ(&StartOneShotTimers(), &timers);
    uint64_t before = GetTimeMs();
    timers.AddOneShotTimer(300, window.hwnd, 10006, 1);
    std::vector<Recorded> posted = PumpUntil(window, 1, 20000);
    ASSERT_EQ(posted, (std::vector<Recorded>{{WM_COMMAND, 10006, 0}}));
    // Leaves 10 ms of slack below the interval for clock granularity.
    EXPECT_GE(GetTimeMs() - before, 290u);
    WaitForCount(timers, 0);
    EXPECT_EQ(timers.EntryCount(), 0u);
}

TEST(TimerServices, PeriodicWithProgressUntilRemoved)
{
    RecordingWindow window;
    PeriodicTimerService& timers = StartPeriodicTimers();
    EXPECT_EQ(&StartPeriodicTimers(), &timers);
    // The service is shared by the whole process, so the count is compared with its starting
    // value, not with zero.
    size_t entriesBefore = timers.EntryCount();
    uint32_t id = timers.AddPeriodicTimerWithProgress(300, window.hwnd, kAppendButton, window.hwnd, 185, 1);
    std::vector<Recorded> posted = PumpUntil(window, 2, 30000);
    ASSERT_EQ(posted.size(), 2u);
    for (const Recorded& r : posted) {
        EXPECT_EQ(r.message, UINT{WM_COMMAND});
        EXPECT_EQ(r.wParam, static_cast<WPARAM>(kAppendButton));
        EXPECT_GE(r.lParam, 300);  // real time since the add or the previous expiry
    }
    ASSERT_FALSE(window.sent.empty());
    for (const Recorded& r : window.sent) {
        EXPECT_EQ(r.wParam, 185u);
        EXPECT_LE(r.lParam, 300);
    }

    EXPECT_TRUE(timers.RemovePeriodicTimer(id));
    // WaitForCount would not do here: it only sleeps, while a tick may be blocked in a progress
    // send that this thread has to answer.
    for (int i = 0; i < 5000 && timers.EntryCount() != entriesBefore; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
        window.TakePosted();
    }
    EXPECT_EQ(timers.EntryCount(), entriesBefore);
    // Drops expiries posted before the removal took effect. The 800 ms that follow span more than
    // two intervals, so a live timer would show up.
    window.TakePosted();
    EXPECT_TRUE(PumpUntil(window, 1, 800).empty());
}

TEST(TimerFatalError, EndsTheMainWindowsMessageLoop)
{
    MessageBoxRecorder boxes;
    std::atomic<HWND> mainWindow{nullptr};
    std::atomic<bool> loopEnded{false};
    std::atomic<DWORD> uiThreadId{0};
    std::thread ui([&] {
        uiThreadId = GetCurrentThreadId();
        RecordingWindow window;
        mainWindow = window.hwnd;
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        loopEnded = true;
    });
    while (!mainWindow) Sleep(1);
    SetTimerFatalErrorWindow(mainWindow);

    std::thread tick([] { ReportTimerFatalError("t00003"); });
    tick.join();
    for (int i = 0; i < 2000 && !loopEnded; ++i) Sleep(5);
    EXPECT_TRUE(loopEnded);
    // On failure the loop is ended from here, so that the join returns and the test can report.
    if (!loopEnded) PostThreadMessageA(uiThreadId, WM_QUIT, 0, 0);
    ui.join();
    // The window died with its thread, so the process-wide handle must not outlast this test.
    SetTimerFatalErrorWindow(nullptr);

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "A Fatal Error Occured\nid: t00003");
    EXPECT_EQ(boxes.shown[0].caption, "");
    EXPECT_EQ(boxes.shown[0].type, unsigned{MB_OK | MB_ICONHAND});
}

}  // namespace
