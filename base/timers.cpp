/*
 * Delivers window messages after a delay or at an interval, from lists of entries walked on a
 * timer queue. Add puts a stamped copy of an entry in the list; Tick takes the list through
 * BeginTick, collects deliveries and hands them to EndTick, which releases the mutex before it
 * sends or posts. Removal by id runs on a thread of its own under the same mutex. Two atomics keep
 * ticks from overlapping and let Stop wait for removals. Stop ends the ticks first and frees the
 * entries last.
 */
#include "base/timers.h"

#include <process.h>

#include <cstdlib>
#include <string>

#include "base/seams.h"
#include "base/timeutil.h"

namespace {
// Atomic because one thread sets it while a tick or removal thread may read it.
std::atomic<HWND> g_fatalErrorWindow{nullptr};

constexpr DWORD kFirstTickMs = 10;
constexpr DWORD kTickPeriodMs = 100;

// The argument of a removal thread, which frees it; RemoveOnOwnThread frees it when no thread
// could be started.
struct RemovalBlock {
    TimerService* service;
    uint32_t id;
};

// An abandoned wait also gives ownership: the previous owner ended without releasing. Both results
// therefore oblige the caller to release the mutex.
bool Acquired(DWORD waitResult) { return waitResult == WAIT_OBJECT_0 || waitResult == WAIT_ABANDONED; }

VOID CALLBACK PeriodicTimerProc(PVOID service, BOOLEAN)
{
    auto* periodic = static_cast<PeriodicTimerService*>(service);
    periodic->Tick(GetTimeMs());
}

VOID CALLBACK OneShotTimerProc(PVOID service, BOOLEAN)
{
    auto* oneShot = static_cast<OneShotTimerService*>(service);
    oneShot->Tick(GetTimeMs());
}

// The process-wide services; their lists live until the very end of the
// program, after the stops registered with atexit have run.
PeriodicTimerService g_periodicTimers;
OneShotTimerService g_oneShotTimers;
}  // namespace

void SetTimerFatalErrorWindow(HWND mainWindow) { g_fatalErrorWindow = mainWindow; }

void ReportTimerFatalError(const char* id)
{
    std::string text = std::string("A Fatal Error Occured\nid: ") + id;
    ShowMessageBox(nullptr, text.c_str(), "", MB_OK | MB_ICONHAND);
    // The failure is found on a tick or removal thread, which has no message
    // loop: the quit goes to the thread of the main window instead.
    HWND window = g_fatalErrorWindow;
    if (window && IsWindow(window)) PostMessageA(window, WM_QUIT, 0, 0);
    else PostQuitMessage(0);
}

// A null clock selects GetTimeMs. Add stamps entries with this clock, so the now given to Tick
// must be on the same scale.
TimerService::TimerService(TimerClock clock, const char* emptyListFatalId, const char* walkFatalId)
    : clock_(clock ? clock : GetTimeMs),
      emptyListFatalId_(emptyListFatalId),
      walkFatalId_(walkFatalId),
      mutex_(CreateMutexA(nullptr, FALSE, nullptr))
{
}

TimerService::~TimerService()
{
    // After an earlier Stop this finds no queue and frees only what was added since. The mutex is
    // closed last because Stop still locks it.
    Stop();
    if (mutex_) CloseHandle(mutex_);
}

void TimerService::StartTicks(WAITORTIMERCALLBACK callback)
{
    // A running service keeps its queue, its tick timer and its id counter.
    if (queue_) return;
    WaitForSingleObject(mutex_, INFINITE);
    idCounter_ = 0;
    ReleaseMutex(mutex_);
    queue_ = CreateTimerQueue();
    if (queue_)
        CreateTimerQueueTimer(&tickTimer_, queue_, callback, this, kFirstTickMs, kTickPeriodMs, WT_EXECUTEDEFAULT);
}

// Must not run on a tick's own thread, as it would wait for itself.
void TimerService::Stop()
{
    // Waits for a running tick, then deletes the queue once no callback runs.
    if (tickTimer_) DeleteTimerQueueTimer(queue_, tickTimer_, INVALID_HANDLE_VALUE);
    // INVALID_HANDLE_VALUE makes the call wait until the callbacks have finished, so no tick can
    // walk the entries freed below.
    if (queue_) DeleteTimerQueueEx(queue_, INVALID_HANDLE_VALUE);
    tickTimer_ = nullptr;
    queue_ = nullptr;
    while (pendingRemovals_ > 0) Sleep(1);
    if (!mutex_) return;
    // Removal threads need this mutex to finish, so it is taken only after the pending count has
    // dropped to 0.
    WaitForSingleObject(mutex_, INFINITE);
    for (TimerEntry* entry : entries_) delete entry;
    entries_.clear();
    ReleaseMutex(mutex_);
}

size_t TimerService::EntryCount()
{
    WaitForSingleObject(mutex_, INFINITE);
    size_t count = entries_.size();
    ReleaseMutex(mutex_);
    return count;
}

uint32_t TimerService::Add(const TimerEntry& entry)
{
    auto* added = new TimerEntry(entry);
    WaitForSingleObject(mutex_, INFINITE);
    // Time and id are set under the mutex, whatever the caller's entry held in those fields.
    added->startTime = clock_();
    added->id = ++idCounter_;
    entries_.push_back(added);
    // Read before the release: from then on a tick or a removal may free the entry.
    uint32_t id = added->id;
    ReleaseMutex(mutex_);
    return id;
}

bool TimerService::RemoveOnOwnThread(uint32_t id)
{
    auto* block = new RemovalBlock{this, id};
    // Counted before the thread starts, so that Stop cannot miss a removal that is about to run.
    ++pendingRemovals_;
    if (_beginthread(RemoveTimerThread, 0, block) == static_cast<uintptr_t>(-1)) {
        // No thread took over the block, so it is freed and uncounted here; otherwise Stop would
        // wait forever.
        delete block;
        --pendingRemovals_;
    }
    return true;
}

void __cdecl TimerService::RemoveTimerThread(void* block)
{
    auto* removal = static_cast<RemovalBlock*>(block);
    TimerService* service = removal->service;
    // Unlike a tick, a removal does not give up on a busy list: it retries in waits of 1 ms until
    // it owns the mutex.
    while (!Acquired(WaitForSingleObjectEx(service->mutex_, 1, TRUE))) {
    }
    bool erased = false;
    for (auto it = service->entries_.begin(); it != service->entries_.end(); ++it) {
        if ((*it)->id == removal->id) {
            delete *it;
            service->entries_.erase(it);
            erased = true;
            // The erase made the iterator invalid, so the loop must end here.
            break;
        }
    }
    service->Unlock(erased ? "t00009" : "t00010");
    delete removal;
    // This has to be the last use of the service: once the count is 0, Stop may return and the
    // service may be destroyed.
    --service->pendingRemovals_;
}

bool TimerService::BeginTick()
{
    // A tick still sending to a slow progress window no longer holds the list;
    // the next one gives up as it would on a busy list, so that ticks never
    // overlap and each delivers in turn.
    if (ticking_.exchange(true)) return false;
    if (Acquired(WaitForSingleObjectEx(mutex_, 1, TRUE))) return true;
    // Without this reset every later tick would be turned away.
    ticking_ = false;
    return false;
}

void TimerService::EndTick(const std::vector<TimerDelivery>& deliveries, const char* fatalId)
{
    // The sends wait for the progress window's thread, which may itself be
    // waiting for the list: they must come after the release.
    bool released = ReleaseMutex(mutex_);
    for (const TimerDelivery& d : deliveries) {
        if (d.send) SendMessageA(d.window, d.message, d.wParam, d.lParam);
        else PostMessageA(d.window, d.message, d.wParam, d.lParam);
    }
    // Cleared only after the last delivery, which keeps two ticks from mixing their messages.
    ticking_ = false;
    if (!released) ReportTimerFatalError(fatalId);
}

void TimerService::Unlock(const char* fatalId)
{
    if (!ReleaseMutex(mutex_)) ReportTimerFatalError(fatalId);
}

namespace {
bool IsDue(const TimerEntry& entry, uint64_t now)
{
    // The sum is made in double because intervals may have fractions: start 1000 and interval
    // 250.5 come due at 1251.
    return static_cast<double>(now) >= static_cast<double>(entry.startTime) + entry.interval;
}

// With the command flag the message travels as the id of a WM_COMMAND.
TimerDelivery MessageTo(HWND window, uint32_t message, uint8_t commandFlag, LPARAM lParam, bool send)
{
    // The message number moves to wParam: 10006 with the flag arrives as WM_COMMAND with wParam
    // 10006.
    if (commandFlag) return {window, WM_COMMAND, message, lParam, send};
    return {window, message, 0, lParam, send};
}

// The time left of an entry with the progress flag, for the tick at now.
void CollectProgress(std::vector<TimerDelivery>& out, const TimerEntry& entry, uint64_t now)
{
    if (!entry.progressFlag) return;
    // Start 5000, interval 1000 and now 5730 leave 270. Signed arithmetic lets an overdue entry
    // come out negative, to be raised to 0 below, where unsigned numbers would wrap.
    double leftMs = static_cast<double>(entry.startTime) + entry.interval - static_cast<double>(now);
    int64_t left = static_cast<int64_t>(leftMs);
    if (left < 0) left = 0;
    LPARAM lParam = static_cast<LPARAM>(static_cast<uint32_t>(left));
    out.push_back(MessageTo(entry.progressWindow, entry.progressMessage, entry.commandFlag, lParam, true));
}

void CollectExpiry(std::vector<TimerDelivery>& out, const TimerEntry& entry, LPARAM lParam)
{
    out.push_back(MessageTo(entry.targetWindow, entry.message, entry.commandFlag, lParam, false));
}

TimerEntry NewEntry(double interval, HWND target, uint32_t message, uint8_t commandFlag)
{
    TimerEntry entry{};
    entry.targetWindow = target;
    entry.message = message;
    entry.interval = interval;
    entry.commandFlag = commandFlag;
    return entry;
}
}  // namespace

// The two ids tell apart a failed release after an empty list and one after a walk.
PeriodicTimerService::PeriodicTimerService(TimerClock clock) : TimerService(clock, "t00002", "t00003") {}

void PeriodicTimerService::Start() { StartTicks(PeriodicTimerProc); }

uint32_t PeriodicTimerService::AddPeriodicTimer(double interval, HWND target, uint32_t message,
                                                uint8_t commandFlag)
{
    return Add(NewEntry(interval, target, message, commandFlag));
}

uint32_t PeriodicTimerService::AddPeriodicTimerWithProgress(double interval, HWND target, uint32_t message,
                                                            HWND progressWindow, uint32_t progressMessage,
                                                            uint8_t commandFlag)
{
    TimerEntry entry = NewEntry(interval, target, message, commandFlag);
    entry.progressFlag = 1;
    entry.progressWindow = progressWindow;
    entry.progressMessage = progressMessage;
    return Add(entry);
}

bool PeriodicTimerService::RemovePeriodicTimer(uint32_t id) { return RemoveOnOwnThread(id); }

void PeriodicTimerService::Tick(uint64_t now)
{
    if (!BeginTick()) return;
    std::vector<TimerDelivery> deliveries;
    if (entries_.empty()) {
        // Even an empty list goes through EndTick, which releases the mutex and lets the next tick
        // in.
        EndTick(deliveries, emptyListFatalId_);
        return;
    }
    for (TimerEntry* entry : entries_) {
        CollectProgress(deliveries, *entry, now);  // before the start moves: 0 at an expiry
        // An entry whose message is 0 or negative as a signed number posts no expiry and keeps its
        // start time; it can still report progress.
        if (static_cast<int32_t>(entry->message) > 0 && IsDue(*entry, now)) {
            uint64_t elapsed = now - entry->startTime;
            // The new period starts at the tick, not at the due time. With interval 250 and ticks
            // at 100, 200 and 300 after the start, the expiry comes at 300 with lParam 300, and
            // the next is due at 550.
            entry->startTime = now;
            CollectExpiry(deliveries, *entry, static_cast<LPARAM>(static_cast<uint32_t>(elapsed)));
        }
    }
    EndTick(deliveries, walkFatalId_);
}

OneShotTimerService::OneShotTimerService(TimerClock clock) : TimerService(clock, "t00006", "t00007") {}

void OneShotTimerService::Start() { StartTicks(OneShotTimerProc); }

uint32_t OneShotTimerService::AddOneShotTimer(double delay, HWND target, uint32_t message, uint8_t commandFlag)
{
    TimerEntry entry = NewEntry(delay, target, message, commandFlag);
    entry.active = 1;
    return Add(entry);
}

void OneShotTimerService::Tick(uint64_t now)
{
    if (!BeginTick()) return;
    std::vector<TimerDelivery> deliveries;
    if (entries_.empty()) {
        EndTick(deliveries, emptyListFatalId_);
        return;
    }
    // Erasing a fired entry starts the walk again from the first entry.
    auto it = entries_.begin();
    while (it != entries_.end()) {
        TimerEntry* entry = *it;
        // An entry that fired is freed when a walk meets it again, usually on the next tick; until
        // then EntryCount includes it. Its deliveries hold copies of the values, so freeing it
        // does not affect them.
        if (!entry->active) {
            delete entry;
            entries_.erase(it);
            if (entries_.empty()) break;
            it = entries_.begin();
            continue;
        }
        CollectProgress(deliveries, *entry, now);
        if (IsDue(*entry, now)) {
            CollectExpiry(deliveries, *entry, 0);
            entry->active = 0;
        }
        ++it;
    }
    EndTick(deliveries, walkFatalId_);
}

PeriodicTimerService& StartPeriodicTimers()
{
    // The static's initializer runs once, even when several threads make the first call together,
    // so the service starts once and one stop is registered.
    static const bool started = [] {
        g_periodicTimers.Start();
        std::atexit(StopPeriodicTimers);
        return true;
    }();
    (void)started;
    return g_periodicTimers;
}

OneShotTimerService& StartOneShotTimers()
{
    static const bool started = [] {
        g_oneShotTimers.Start();
        std::atexit(StopOneShotTimers);
        return true;
    }();
    (void)started;
    return g_oneShotTimers;
}

void StopPeriodicTimers() { g_periodicTimers.Stop(); }
void StopOneShotTimers() { g_oneShotTimers.Stop(); }
