#pragma once
// Two process-wide software timer services, periodic and one-shot: any thread
// can ask for a window message after a delay or at an interval without owning
// a window timer. Each service keeps its entries in a list guarded by a mutex
// of its own and walks it every 100 ms (first walk 10 ms after its start) on
// the system's timer-queue threads.
//
// Usage: StartOneShotTimers().AddOneShotTimer(1000, dialog, 10006, 1);
//        uint32_t id = StartPeriodicTimers().AddPeriodicTimer(1000, dialog, 185, 0);
//        StartPeriodicTimers().RemovePeriodicTimer(id);
//
// A tick holds its list's mutex only while it walks the list and collects what
// is due; it sends the progress updates and posts the expiries after releasing
// it. So the thread of a progress window may add to the list at any time, and
// nothing a tick does under the mutex waits for another thread's message queue.
// Removals run on a short-lived thread and never block their caller.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <vector>

struct TimerEntry {
    HWND targetWindow;        // receives the expiry
    uint32_t message;         // message, or the WM_COMMAND id with the command flag
    double interval;          // ms: the period, or the delay of a one-shot entry
    uint64_t startTime;       // GetTimeMs of the add; a periodic entry moves it at each expiry
    uint32_t id;              // from the service's counter, first id 1
    uint8_t commandFlag;      // set: post WM_COMMAND with the message as wParam
    uint8_t progressFlag;     // set: every tick sends the time left to the progress window
    HWND progressWindow;
    uint32_t progressMessage; // follows the command flag as the expiry does
    uint8_t active;           // one-shot entries: set by the add, cleared when fired
};

// A progress update to send or an expiry to post, collected by a tick's walk.
struct TimerDelivery {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool send;  // set: SendMessageA; clear: PostMessageA
};

using TimerClock = uint64_t (*)();

// What the two services share: the list, its mutex, the id counter, the
// tick timer and the removal by id.
class TimerService {
public:
    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;
    virtual ~TimerService();

    // One walk of the list at time now (ms of the service's clock). The
    // timer queue calls it with the clock's time.
    virtual void Tick(uint64_t now) = 0;

    // Ends the ticks, waits for a running tick and for pending removals, and
    // frees every entry. The process-wide services stop at program exit.
    void Stop();

    // Entries in the list now.
    size_t EntryCount();

protected:
    TimerService(TimerClock clock, const char* emptyListFatalId, const char* walkFatalId);

    uint32_t Add(const TimerEntry& entry);
    bool RemoveOnOwnThread(uint32_t id);
    void StartTicks(WAITORTIMERCALLBACK callback);

    // Takes the list for a walk. False: skip this tick, because the previous
    // tick is still delivering or the list stays busy for 1 ms.
    bool BeginTick();
    // Releases the list, then sends and posts what the walk collected, in
    // order. A failed release is fatal under fatalId, reported after that.
    void EndTick(const std::vector<TimerDelivery>& deliveries, const char* fatalId);
    // Releases the list; a failed release is fatal under the id of the place.
    void Unlock(const char* fatalId);

    std::list<TimerEntry*> entries_;
    TimerClock clock_;
    const char* emptyListFatalId_;
    const char* walkFatalId_;

private:
    static void __cdecl RemoveTimerThread(void* block);

    HANDLE mutex_;
    uint32_t idCounter_ = 0;
    HANDLE queue_ = nullptr;
    HANDLE tickTimer_ = nullptr;
    std::atomic<int> pendingRemovals_{0};
    std::atomic<bool> ticking_{false};  // a tick is walking or still delivering
};

class PeriodicTimerService : public TimerService {
public:
    explicit PeriodicTimerService(TimerClock clock = nullptr);
    // Starts the ticks on the system's timer queue (once).
    void Start();

    uint32_t AddPeriodicTimer(double interval, HWND target, uint32_t message, uint8_t commandFlag);
    uint32_t AddPeriodicTimerWithProgress(double interval, HWND target, uint32_t message, HWND progressWindow,
                                          uint32_t progressMessage, uint8_t commandFlag);
    // Hands the removal to a short-lived thread and returns true at once. An
    // id that is not in the list changes nothing.
    bool RemovePeriodicTimer(uint32_t id);

    // Posts the expiry of every due entry whose message is above 0 (signed),
    // with lParam the ms since its previous expiry; the next period counts
    // from this tick.
    void Tick(uint64_t now) override;
};

class OneShotTimerService : public TimerService {
public:
    explicit OneShotTimerService(TimerClock clock = nullptr);
    void Start();

    uint32_t AddOneShotTimer(double delay, HWND target, uint32_t message, uint8_t commandFlag);

    // Posts each due active entry once (lParam 0) and erases fired entries.
    void Tick(uint64_t now) override;
};

// The process-wide services. The first call starts the service and registers
// its stop at program exit; later calls return it.
PeriodicTimerService& StartPeriodicTimers();
OneShotTimerService& StartOneShotTimers();
void StopPeriodicTimers();
void StopOneShotTimers();

// The window whose thread runs the program's message loop. A fatal error of a
// timer list ends the program there (a tick's thread has no message loop).
void SetTimerFatalErrorWindow(HWND mainWindow);

// Shows "A Fatal Error Occured\nid: <id>" (no owner, empty caption,
// MB_ICONHAND) and ends the message loop of the window given above.
void ReportTimerFatalError(const char* id);
