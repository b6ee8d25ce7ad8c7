// (6) and (7) Logging runs in this process against simulated instruments on
// loopback, through the measurement thread as the program starts it: a
// high-speed run of one instrument streaming binary rows, with the loop's
// pause as the program has it and as long as Windows' default timer tick;
// then timed runs of four instruments, the time between the rows they
// announce beside the interval asked.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/strings.h"
#include "bench/bench.h"
#include "config/instrument_config.h"
#include "kzbsim/kzbsim.h"
#include "link/lan.h"
#include "link/link.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "logging/results_file.h"
#include "logging/row_pipeline.h"
#include "logging/run_control.h"
#include "logging/run_state.h"

namespace bench {

namespace {

// Loopback addresses no test, no demonstration and no other section uses.
constexpr char kHighSpeedIp[] = "127.250.0.3";
const char* const kTimedIps[kRunInstruments] = {"127.250.0.4", "127.250.0.5", "127.250.0.6", "127.250.0.7"};

constexpr int kStreamRowsPerSecond = 500;
constexpr double kHighSpeedSeconds = 20.0;
constexpr double kTimedSeconds = 20.0;
constexpr double kWindowsTickMs = 15.6;

// Volts and amps of phase 1, watts of phase 2.
MultilogItemList ThreeItems()
{
    MultilogItemList list = {};
    list.items[0] = {3, PhasePh1};
    list.items[1] = {4, PhasePh1};
    list.items[2] = {5, PhasePh2};
    return list;
}

// The stand-in for the measure view: a message-only window that counts the
// rows the run hands over (freeing the heap rows of high-speed mode) and
// notes when each announced row came.
struct RowsReceived {
    uint64_t heapRows = 0;
    std::vector<double> announcedAt;  // seconds, one per command 111
};
RowsReceived* g_received = nullptr;

LRESULT CALLBACK CounterWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && g_received) {
        if (LOWORD(wParam) == kHighSpeedRowCommand) {
            delete reinterpret_cast<ResultRow*>(lParam);
            ++g_received->heapRows;
        } else if (LOWORD(wParam) == kNewRowCommand) {
            g_received->announcedAt.push_back(WallSeconds());
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class CounterWindow {
public:
    CounterWindow()
    {
        window_ = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CounterWndProc));
        g_received = &received;
    }
    ~CounterWindow()
    {
        Pump(0);
        g_received = nullptr;
        DestroyWindow(window_);
    }
    HWND Handle() const { return window_; }

    // Delivers what the run posts for the given time (at least one look).
    void Pump(double seconds)
    {
        const double end = WallSeconds() + seconds;
        do {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        } while (WallSeconds() < end);
    }

    RowsReceived received;

private:
    HWND window_ = nullptr;
};

// Instrument k as a KZB68 on the LAN at ip, at the given speed and window,
// with the selection of three items (its list to be sent).
bool PlaceInstrument(int k, kzbsim::Instrument& sim, const char* ip, int speed, const char* window)
{
    sim.LoadDefaultConfiguration();
    sim.SetInt(13, speed);
    sim.SetText(12, window);
    if (!sim.ListenTcp(ip)) return false;
    InstrumentSlot& slot = InstrumentSlots[k];
    std::memset(&slot, 0, sizeof slot);
    slot.interfaceType = InterfaceLan;
    slot.seriesCode = SeriesKzb68;
    slot.phaseCount = 3;
    slot.connected = 1;
    slot.tcpSocket = kClosedSocket;
    slot.serialPort = INVALID_HANDLE_VALUE;
    CopyBounded(slot.identity, kzbsim::IdentityFor(SeriesKzb68).c_str());
    CopyBounded(slot.ipAddress, ip);
    SlotConfigs[k] = &Kzb68xxConfigs[k];
    int32_t value = speed;
    SlotConfigs[k]->SetValueFromInt(13, &value);
    SlotConfigs[k]->SetValueFromText(12, window);
    value = 2;  // no application mode that makes the timed loop wait for data
    SlotConfigs[k]->SetValueFromInt(70, &value);
    RebuildMultilogRecord(k, MultilogRecords[k], ThreeItems());
    MultilogRecords[k].resend = 1;
    return true;
}

void ClearInstruments()
{
    for (InstrumentSlot& slot : InstrumentSlots) {
        if (slot.linkOpen) ControlLink(LinkClose, slot);
        std::memset(&slot, 0, sizeof slot);
    }
    std::memset(MultilogRecords, 0, sizeof MultilogRecords);
}

// Runs the measurement thread as the run button does, for the given time,
// and stops it as the button does; the seconds it ran until STOP. atStop is
// called as STOP is pressed.
double RunFor(CounterWindow& counter, double interval, bool timed, double seconds,
              const std::function<void()>& atStop = {})
{
    ResetRowPipeline();
    ResultCount = -1;
    DataMode = ModeRealTimeTable;
    RunState = RunLogging;
    const double start = WallSeconds();
    if (!StartMeasurementThread(nullptr, counter.Handle(), interval, timed, true, 0)) return 0;
    counter.Pump(seconds);
    if (atStop) atStop();
    const double ran = WallSeconds() - start;
    StopLoggingRun();
    counter.Pump(0.2);
    RunState = RunIdle;
    return ran;
}

void HighSpeedRun(double pauseMs, const char* label)
{
    const double programPause = HighSpeedLoopPause.load();
    kzbsim::Instrument sim(SeriesKzb68);
    if (!PlaceInstrument(0, sim, kHighSpeedIp, 5, "0.002")) {
        Note("!! the simulated instrument could not listen; run skipped");
        return;
    }
    sim.SetStreamRate(kStreamRowsPerSecond);
    SetHighSpeedMode(true);
    HighSpeedLoopPause = pauseMs;
    CounterWindow counter;
    // What the instrument sends once STOP is pressed is drained by the stop
    // sequence, as it is meant to be: the rows to keep are those sent before.
    double sent = 0;
    const double ran = RunFor(counter, 0.002, false, kHighSpeedSeconds,
                              [&] { sent = static_cast<double>(sim.SentReadings().size()); });
    HighSpeedLoopPause = programPause;
    SetHighSpeedMode(false);
    const double kept = static_cast<double>(counter.received.heapRows);
    sim.Stop();
    ClearInstruments();
    if (ran <= 0 || sent <= 0) {
        Note("!! the run did not start or nothing was sent; run skipped");
        return;
    }
    char figure[200];
    std::snprintf(figure, sizeof figure, "%.1f rows/s kept of %.1f sent/s before STOP (ratio %.3f; %s sent, %s not kept)",
                  kept / ran, sent / ran, kept / sent, Grouped(sent).c_str(), Grouped(sent - kept).c_str());
    Line(label, figure);
}

double Percentile(std::vector<double> sorted, double fraction)
{
    if (sorted.empty()) return 0;
    std::sort(sorted.begin(), sorted.end());
    const size_t rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

void TimedRun(double interval)
{
    std::vector<std::unique_ptr<kzbsim::Instrument>> sims;
    for (int k = 0; k < kRunInstruments; ++k) {
        sims.push_back(std::make_unique<kzbsim::Instrument>(SeriesKzb68));
        if (!PlaceInstrument(k, *sims.back(), kTimedIps[k], 4, "0.050")) {
            Note("!! a simulated instrument could not listen; run skipped");
            ClearInstruments();
            return;
        }
    }
    const std::string folder = MakeWorkFolder("timed");
    CopyBounded(ResultsFilePath, (folder + "TandrelResults.DAT").c_str());
    CounterWindow counter;
    RunFor(counter, interval, true, kTimedSeconds);
    for (auto& sim : sims) sim->Stop();
    ClearInstruments();
    ReadResultRow(-1, nullptr);
    DiscardResultsFile();
    RemoveWorkFolder(folder);

    const std::vector<double>& at = counter.received.announcedAt;
    std::vector<double> gaps;
    for (size_t i = 1; i < at.size(); ++i) gaps.push_back((at[i] - at[i - 1]) * 1000.0);
    char label[80];
    std::snprintf(label, sizeof label, "interval %.0f ms: time between rows", interval * 1000.0);
    char figure[160];
    std::snprintf(figure, sizeof figure, "median %.1f ms, 99th percentile %.1f ms (%s rows)", Percentile(gaps, 0.5),
                  Percentile(gaps, 0.99), Grouped(static_cast<double>(at.size())).c_str());
    Line(label, figure);
}

}  // namespace

void HighSpeedSection()
{
    char heading[200];
    std::snprintf(heading, sizeof heading,
                  "(6) A high-speed run: a simulated KZB68 at %s streaming binary rows at %d/s, %.0f s per run",
                  kHighSpeedIp, kStreamRowsPerSecond, kHighSpeedSeconds);
    Heading(heading);
    char label[80];
    std::snprintf(label, sizeof label, "loop pause %.1f ms (as the program has it)", HighSpeedLoopPause.load());
    HighSpeedRun(HighSpeedLoopPause.load(), label);
    std::snprintf(label, sizeof label, "loop pause %.1f ms (Windows' default timer tick)", kWindowsTickMs);
    HighSpeedRun(kWindowsTickMs, label);
}

void TimedSection()
{
    char heading[200];
    std::snprintf(heading, sizeof heading,
                  "(7) Timed runs of four simulated KZB68s at %s to %s, %.0f s per run (rows announced by 111)",
                  kTimedIps[0], kTimedIps[kRunInstruments - 1], kTimedSeconds);
    Heading(heading);
    TimedRun(0.1);
    TimedRun(0.05);
}

}  // namespace bench
