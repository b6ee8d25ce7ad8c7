// Logging runs against simulated instruments over a COM port and the LAN:
// the rows that reach the results file (or the measure view, in high-speed
// mode) hold exactly what the instruments sent, the set-up, poll and stop
// conversations are exact, and faults mid-run neither hang the run nor lose
// the rows already received. A hidden window stands in for the measure view
// and receives the posted row commands.
//
// The runs themselves take seconds each; they form the suite LoggingRunLong.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

#include "base/seams.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/timeutil.h"
#include "config/instrument_config.h"
#include "kzbsim/kzbsim.h"
#include "link/lan.h"
#include "link/link.h"
#include "logging/multilog.h"
#include "logging/results_file.h"
#include "logging/row_pipeline.h"
#include "logging/run_control.h"
#include "logging/run_state.h"
#include "logging_fixture.h"
#include "support/test_env.h"

namespace {

using Lines = std::vector<std::string>;
using Readings = std::vector<std::vector<double>>;

// ---------------------------------------------------------------------------
// The stand-in for the measure view

struct Posted {
    int command;
    LPARAM lParam;
};

std::vector<Posted>* g_posted = nullptr;
std::vector<ResultRow>* g_memoryRows = nullptr;

LRESULT CALLBACK ViewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && g_posted) {
        int command = LOWORD(wParam);
        if (command == kHighSpeedRowCommand) {
            std::unique_ptr<ResultRow> row(reinterpret_cast<ResultRow*>(lParam));
            if (g_memoryRows && row) g_memoryRows->push_back(*row);
        }
        g_posted->push_back({command, lParam});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class HiddenView {
public:
    HiddenView()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ViewWndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "PellucorRunTestView";
        RegisterClassA(&wc);
        window_ = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        g_posted = &posted;
        g_memoryRows = &memoryRows;
    }
    ~HiddenView()
    {
        DestroyWindow(window_);
        g_posted = nullptr;
        g_memoryRows = nullptr;
    }
    HWND Window() const { return window_; }

    void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // Pumps until done() holds, or the time is up.
    template <typename Done>
    bool PumpUntil(Done done, DWORD timeoutMs)
    {
        const uint64_t start = GetTimeMs();
        while (!done()) {
            if (GetTimeMs() - start > timeoutMs) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            Pump();
        }
        return true;
    }
    // Pumps until `count` commands of that id came, or the time is up.
    bool WaitFor(int command, size_t count, DWORD timeoutMs)
    {
        return PumpUntil([&] { return Count(command) >= count; }, timeoutMs);
    }
    size_t Count(int command) const
    {
        return static_cast<size_t>(
            std::count_if(posted.begin(), posted.end(), [&](const Posted& p) { return p.command == command; }));
    }
    std::vector<LPARAM> Params(int command) const
    {
        std::vector<LPARAM> params;
        for (const Posted& p : posted) {
            if (p.command == command) params.push_back(p.lParam);
        }
        return params;
    }

    std::vector<Posted> posted;
    std::vector<ResultRow> memoryRows;

private:
    HWND window_ = nullptr;
};

// ---------------------------------------------------------------------------
// The instruments

enum class Via { Com, Lan };

// The run's reply time-out in the tests of an instrument that does not
// answer: short, yet long enough for every answer that does come.
constexpr uint32_t kShortRunReplyTimeoutMs = 2000;

constexpr int kCodeVolts = 3;
constexpr int kCodeAmps = 4;
constexpr int kCodeWatts = 5;

MultilogItemList ItemList(std::initializer_list<MultilogItem> items)
{
    MultilogItemList list = {};
    int i = 0;
    for (const MultilogItem& item : items) list.items[i++] = item;
    return list;
}

class LoggingRunLong : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = MakeTempFolder("runs");
        CopyBounded(ResultsFilePath, (folder_ + "TandrelResults.DAT").c_str());
        ResultCount = -1;
        ResetRowPipeline();
        TimedLoopState = {};
        FreeRunningLoopState = {};
        FastLoopState = {};
        DataMode = ModeRealTimeTable;
    }

    void TearDown() override
    {
        if (RunState.load() == RunLogging) StopLoggingRun();
        JoinMeasurementThread();
        ResetLinksSelectionsAndRunFlags();
        for (auto& sim : sims_) sim->Stop();
        ReadResultRow(-1, nullptr);
        DiscardResultsFile();
    }

    // Instrument k (0-based) on the given transport, a KZB68 at the given
    // speed, with a selection of the given items (its list to be sent).
    kzbsim::Instrument* AddInstrument(int k, Via via, const MultilogItemList& items, int speed = 2,
                                      const char* window = "1.000")
    {
        if (via == Via::Com && ProgramComPort(TestGroup::Logging).empty()) return nullptr;
        auto sim = std::make_unique<kzbsim::Instrument>(SeriesKzb68);
        sim->LoadDefaultConfiguration();
        sim->SetInt(13, speed);
        sim->SetText(12, window);
        InstrumentSlot& slot = InstrumentSlots[k];
        MarkConnectedKzb68(slot);
        if (via == Via::Lan) {
            static int address = 150;
            std::string ip = TestIpAddress(TestGroup::Logging, ++address);
            if (!sim->ListenTcp(ip)) return nullptr;
            slot.interfaceType = InterfaceLan;
            CopyBounded(slot.ipAddress, ip.c_str());
        } else {
            if (!sim->OpenSerial(InstrumentComPort(TestGroup::Logging))) return nullptr;
            slot.interfaceType = InterfaceSerial;
            slot.baudRate = 19200;
            CopyBounded(slot.comPort, ProgramComPort(TestGroup::Logging).c_str());
        }
        SlotConfigs[k] = &Kzb68xxConfigs[k];
        int32_t value = speed;
        SlotConfigs[k]->SetValueFromInt(13, &value);
        SlotConfigs[k]->SetValueFromText(12, window);
        value = 2;
        SlotConfigs[k]->SetValueFromInt(70, &value);
        RebuildMultilogRecord(k, MultilogRecords[k], items);
        MultilogRecords[k].resend = 1;
        sims_.push_back(std::move(sim));
        return sims_.back().get();
    }

    bool Start(double interval, bool timed, bool fast = false)
    {
        RunState = RunLogging;
        return StartMeasurementThread(nullptr, view_.Window(), interval, timed, fast, 0);
    }

    // Stops the run as the button does and returns how long it took (ms).
    uint64_t Stop()
    {
        const uint64_t start = GetTimeMs();
        StopLoggingRun();
        const uint64_t took = GetTimeMs() - start;
        view_.Pump();
        return took;
    }

    // Rows of the results file, read back through the reader.
    std::vector<ResultRow> FileRows()
    {
        std::vector<ResultRow> rows;
        ReadResultRow(-1, nullptr);
        for (int64_t n = 0;; ++n) {
            ResultRow row;
            if (ReadResultRow(n, &row) != 0) break;
            rows.push_back(row);
        }
        ReadResultRow(-1, nullptr);
        return rows;
    }

    // The cells of instrument k in each row, compared with the readings the
    // simulator sent (skipping `skip` leading values, the time counter).
    static void ExpectRowsHoldReadings(const std::vector<ResultRow>& rows, int k, const Readings& readings,
                                       size_t skip = 0)
    {
        ASSERT_LE(rows.size(), readings.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::vector<double>& sent = readings[r];
            for (size_t i = skip; i < sent.size(); ++i)
                ASSERT_DOUBLE_EQ(rows[r].values[k][i - skip], sent[i]) << "row " << r << " value " << i;
        }
    }

    // A run timed at 1 s until three rows are announced, then STOP: every
    // row holds readings that instruments 1 and 2 sent.
    void RunUntilThreeRowsHoldWhatWasSent(const kzbsim::Instrument& first, const kzbsim::Instrument& second)
    {
        ASSERT_TRUE(Start(1.0, true));
        ASSERT_TRUE(view_.WaitFor(kNewRowCommand, 3, 60000));
        Stop();
        const std::vector<ResultRow> rows = FileRows();
        ASSERT_GE(rows.size(), 3u);
        ExpectRowsHoldReadings(rows, 0, first.SentReadings());
        ExpectRowsHoldReadings(rows, 1, second.SentReadings());
    }

    static Lines Repeated(const std::string& line, size_t n) { return Lines(n, line); }
    static Lines Join(std::initializer_list<Lines> parts)
    {
        Lines all;
        for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    static size_t CountOf(const Lines& lines, const std::string& line)
    {
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }

    std::string folder_;
    HiddenView view_;
    std::vector<std::unique_ptr<kzbsim::Instrument>> sims_;
};

const MultilogItemList kThreeItems = ItemList({{kCodeVolts, PhasePh1}, {kCodeAmps, PhasePh1}, {kCodeWatts, PhasePh2}});
const Lines kThreeItemLines = {"multil,1,1,3", "multil,2,1,4", "multil,3,2,5"};

TEST_F(LoggingRunLong, TimedRunAtOneSecondLogsWhatEachInstrumentSent)
{
    kzbsim::Instrument* com = AddInstrument(0, Via::Com, kThreeItems);
    if (!com) GTEST_SKIP() << "no COM port pair";
    kzbsim::Instrument* lan = AddInstrument(1, Via::Lan, ItemList({{kCodeWatts, PhasePh3}, {kCodeVolts, PhasePh2}}));
    ASSERT_TRUE(lan);
    lan->SetReadingSource([](int r) { return std::vector<double>{-2.5 * r, 230.125 + r}; });

    ASSERT_TRUE(Start(1.0, true));
    ASSERT_TRUE(view_.WaitFor(kNewRowCommand, 3, 20000));
    EXPECT_LT(Stop(), 20000u);

    const std::vector<ResultRow> rows = FileRows();
    ASSERT_GE(rows.size(), 3u);
    // Each row is announced with its index, in order.
    std::vector<LPARAM> announced = view_.Params(kNewRowCommand);
    for (size_t i = 0; i < announced.size(); ++i) EXPECT_EQ(announced[i], static_cast<LPARAM>(i));
    EXPECT_EQ(announced.size(), rows.size());
    ExpectRowsHoldReadings(rows, 0, com->SentReadings());
    ExpectRowsHoldReadings(rows, 1, lan->SentReadings());
    // Without the time item the elapsed time is the wall time from the first row.
    EXPECT_EQ(rows[0].elapsedMs, 0u);
    EXPECT_NEAR(static_cast<double>(rows[2].elapsedMs), 2000.0, 900.0);
    EXPECT_EQ(rows[2].elapsedMsFull, static_cast<double>(rows[2].elapsedMs));

    // Set-up, one "MULTI#?" per period, nothing at the stop of a slow run.
    const Lines polls = Repeated("MULTI#?", com->SentReadings().size());
    EXPECT_EQ(com->Commands(), Join({AcceptedSetupLines(kThreeItemLines), polls}));
    EXPECT_EQ(lan->Commands(), Join({AcceptedSetupLines({"multil,1,3,5", "multil,2,2,3"}),
                                     Repeated("MULTI#?", lan->SentReadings().size())}));
    EXPECT_EQ(MultilogRecords[0].resend, 0);
}

// A reply that the reply time-out cut off forms no row, however many values
// it shows: every row holds readings the instruments sent, over either link.
TEST_F(LoggingRunLong, TimedReplyCutOffByTheTimeOutFormsNoRow)
{
    kzbsim::Instrument* com = AddInstrument(0, Via::Com, kThreeItems);
    if (!com) GTEST_SKIP() << "no COM port pair";
    kzbsim::Instrument* lan = AddInstrument(1, Via::Lan, kThreeItems);
    ASSERT_TRUE(lan);
    // Each answers its third poll with three values whose line never ends.
    for (kzbsim::Instrument* sim : {com, lan}) {
        auto polls = std::make_shared<int>(0);
        sim->SetHandler([polls](const std::string& command) -> std::optional<std::string> {
            if (command == "MULTI#?" && ++*polls == 3) return std::string("1,2,3");
            return std::nullopt;
        });
    }
    SetRunReplyTimeout(kShortRunReplyTimeoutMs);  // the cut reply waits it out twice
    RunUntilThreeRowsHoldWhatWasSent(*com, *lan);
}

// A "DAV?" answered only after the run's time-out arrives while the wait
// asks again, and the answer to that ask follows it: neither may answer the
// "MULTI#?" after the wait, or a status would be logged as a reading. The
// COM instrument is late in the first poll, the LAN one in the second, each
// while it is the last one waited for (the first ask of each is the
// set-up's).
TEST_F(LoggingRunLong, LateDataAnswerIsNeverTakenForAReading)
{
    const MultilogItemList oneItem = ItemList({{kCodeWatts, PhasePh1}});
    kzbsim::Instrument* com = AddInstrument(0, Via::Com, oneItem, 0);  // "Very Slow": waited for
    if (!com) GTEST_SKIP() << "no COM port pair";
    kzbsim::Instrument* lan = AddInstrument(1, Via::Lan, oneItem, 0);
    ASSERT_TRUE(lan);
    const std::pair<kzbsim::Instrument*, int> lateAt[] = {{com, 2}, {lan, 3}};
    for (const auto& [sim, late] : lateAt) {
        auto asked = std::make_shared<int>(0);
        sim->SetHandler([asked, late = late](const std::string& command) -> std::optional<std::string> {
            if (command != "DAV?") return std::nullopt;
            const int n = ++*asked;
            if (n == late) Sleep(kShortRunReplyTimeoutMs + 500);
            if (n == late + 1) Sleep(50);
            return std::string("4\r\n");
        });
    }
    SetRunReplyTimeout(kShortRunReplyTimeoutMs);
    RunUntilThreeRowsHoldWhatWasSent(*com, *lan);
}

TEST_F(LoggingRunLong, TimedRunAtATenthSendsTheFastBlocksToEveryOpenLink)
{
    kzbsim::Instrument* com = AddInstrument(0, Via::Com, kThreeItems);
    if (!com) GTEST_SKIP() << "no COM port pair";
    kzbsim::Instrument* lan = AddInstrument(1, Via::Lan, kThreeItems);
    ASSERT_TRUE(lan);

    ASSERT_TRUE(Start(0.1, true, true));
    ASSERT_TRUE(view_.WaitFor(kNewRowCommand, 10, 20000));
    EXPECT_LT(Stop(), 20000u);

    const std::vector<ResultRow> rows = FileRows();
    ASSERT_GE(rows.size(), 10u);
    ExpectRowsHoldReadings(rows, 0, com->SentReadings());
    ExpectRowsHoldReadings(rows, 1, lan->SentReadings());

    // Instrument 1 gets the fast block in its own preparation and again in
    // instrument 2's; at the stop its link closes first, so it hears
    // "fast,off" once and instrument 2 twice.
    const Lines setup = AcceptedSetupLines(kThreeItemLines);
    EXPECT_EQ(com->Commands(), Join({setup, Repeated("fast,on", 16), Repeated("MULTI#?", com->SentReadings().size()),
                                     Repeated("fast,off", 3)}));
    EXPECT_EQ(lan->Commands(), Join({setup, Repeated("fast,on", 8), Repeated("MULTI#?", lan->SentReadings().size()),
                                     Repeated("fast,off", 6)}));
}

TEST_F(LoggingRunLong, FreeRunningRunCountsTheInstrumentClockAcrossItsWrap)
{
    InstrumentTimeStamps = true;
    kzbsim::Instrument* com = AddInstrument(0, Via::Com, kThreeItems, 4);  // 50 ms windows
    if (!com) GTEST_SKIP() << "no COM port pair";
    com->SetTimeCounter(1048576 - 700);  // wraps about 0.7 s into the run

    ASSERT_TRUE(Start(0.05, false, true));
    ASSERT_TRUE(view_.WaitFor(kNewRowCommand, 60, 30000));
    EXPECT_LT(Stop(), 20000u);

    const std::vector<ResultRow> rows = FileRows();
    const Readings sent = com->SentReadings();
    ASSERT_GE(rows.size(), 60u);
    ExpectRowsHoldReadings(rows, 0, sent, 1);
    // Elapsed: the instrument's counter from the first row, carried over the
    // wrap at 2^20.
    for (size_t r = 0; r < rows.size(); ++r) {
        const uint64_t expected = (static_cast<uint64_t>(sent[r][0]) + 1048576 - static_cast<uint64_t>(sent[0][0])) % 1048576;
        ASSERT_EQ(rows[r].elapsedMs, expected) << "row " << r;
    }

    // The stream is asked for again after every 49th line.
    const Lines commands = com->Commands();
    const Lines setup = AcceptedSetupLines({"multil,1,1,0", "multil,2,1,3", "multil,3,1,4", "multil,4,2,5"});
    ASSERT_GE(commands.size(), setup.size());
    EXPECT_EQ(Lines(commands.begin(), commands.begin() + static_cast<long>(setup.size())), setup);
    EXPECT_GE(CountOf(commands, "multilog,50?"), 2u);
    EXPECT_EQ(CountOf(commands, "fast,on"), 8u);
    EXPECT_EQ(CountOf(commands, "fast,off"), 3u);
    EXPECT_EQ(commands.back(), "fast,off");
}

TEST_F(LoggingRunLong, HighSpeedRunReadsBinaryValuesWhoseBytesHoldLineEnds)
{
    // 524298 and 525952 have a byte 0x0A / 0x0D in their binary form; the
    // others are ordinary. All fit the 20-bit mantissa exactly.
    kzbsim::Instrument* lan = AddInstrument(0, Via::Lan, kThreeItems, 5, "0.020");
    ASSERT_TRUE(lan);
    lan->SetReadingSource([](int r) {
        return std::vector<double>{r % 2 ? 524298.0 : 525952.0, -0.5 * (r + 1), 3.0 + 0.125 * r};
    });
    ASSERT_FALSE(kzbsim::CanSendPacked(524298.0));
    ASSERT_FALSE(kzbsim::CanSendPacked(525952.0));
    SetHighSpeedMode(true);
    ResultCount = -1;

    ASSERT_TRUE(Start(0.02, false, true));
    ASSERT_TRUE(view_.WaitFor(kHighSpeedRowCommand, 40, 30000));
    EXPECT_LT(Stop(), 20000u);

    const Readings sent = lan->SentReadings();
    ASSERT_GE(view_.memoryRows.size(), 40u);
    ExpectRowsHoldReadings(view_.memoryRows, 0, sent, 1);
    EXPECT_FALSE(std::ifstream(ResultsFilePath).good()) << "high-speed rows stay in memory";

    const Lines commands = lan->Commands();
    const Lines head = Join({AcceptedSetupLines({"multil,1,1,0", "multil,2,1,3", "multil,3,1,4", "multil,4,2,5"}),
                             Repeated("fast,on", 8), Lines{"primary,on", "resolu,binary", "multilog,2000?"}});
    ASSERT_GE(commands.size(), head.size());
    EXPECT_EQ(Lines(commands.begin(), commands.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(Lines(commands.end() - 5, commands.end()),
              (Lines{"fast,off", "fast,off", "fast,off", "primary,off", "resolu,normal"}));
}

TEST_F(LoggingRunLong, HighSpeedRunReadsEveryWaitingRowBeforeItPauses)
{
    // A pause far longer than the rows' period: while the loop pauses, rows
    // pile up, and each pause must be followed by reading all of them.
    struct RestorePause {
        double kept = HighSpeedLoopPause.load();
        ~RestorePause() { HighSpeedLoopPause = kept; }
    } restore;
    HighSpeedLoopPause = 1000.0;
    kzbsim::Instrument* lan = AddInstrument(0, Via::Lan, kThreeItems, 5, "0.005");
    ASSERT_TRUE(lan);
    SetHighSpeedMode(true);
    ResultCount = -1;

    ASSERT_TRUE(Start(0.005, false, true));
    for (int i = 0; i < 3000 && lan->SentReadings().size() < 300; ++i) view_.WaitFor(kHighSpeedRowCommand, SIZE_MAX, 10);
    lan->SetFault(kzbsim::Fault::Silent);  // the stream sends no more
    const Readings sent = lan->SentReadings();
    ASSERT_GE(sent.size(), 300u);
    // Read one row per pause, they would take minutes.
    EXPECT_TRUE(view_.WaitFor(kHighSpeedRowCommand, sent.size(), 30000));
    Stop();
    EXPECT_EQ(view_.memoryRows.size(), sent.size());
    ExpectRowsHoldReadings(view_.memoryRows, 0, sent, 1);
}

// A fault that strikes once rows are flowing, in either kind of loop.
struct FaultCase {
    const char* name;
    kzbsim::Fault fault;
    bool timed;
};

class LoggingRunFaults : public LoggingRunLong, public testing::WithParamInterface<FaultCase> {};

TEST_P(LoggingRunFaults, RunStopsInBoundedTimeAndKeepsItsRows)
{
    const FaultCase& c = GetParam();
    kzbsim::Instrument* lan = AddInstrument(0, Via::Lan, kThreeItems, 4);
    ASSERT_TRUE(lan);
    // A poll that is never answered ends at the run's reply time-out.
    SetRunReplyTimeout(kShortRunReplyTimeoutMs);
    ASSERT_TRUE(Start(c.timed ? 0.1 : 0.05, c.timed, true));
    ASSERT_TRUE(view_.WaitFor(kNewRowCommand, 5, 20000));
    lan->SetFault(c.fault, 0, "12,abc,,\x01");
    view_.WaitFor(kNewRowCommand, 1000, 1500);  // let the fault last a while
    const size_t before = FileRows().size();
    EXPECT_LT(Stop(), 20000u);
    EXPECT_EQ(RunState.load(), RunPaused);

    const std::vector<ResultRow> rows = FileRows();
    ASSERT_GE(rows.size(), 5u);
    EXPECT_LE(rows.size(), before + 1);
    ExpectRowsHoldReadings(rows, 0, lan->SentReadings());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LoggingRunFaults,
    testing::Values(FaultCase{"TimedSilent", kzbsim::Fault::Silent, true},
                    FaultCase{"TimedGarbage", kzbsim::Fault::Garbage, true},
                    FaultCase{"TimedHangUp", kzbsim::Fault::HangUp, true},
                    FaultCase{"StreamSilent", kzbsim::Fault::Silent, false},
                    FaultCase{"StreamGarbage", kzbsim::Fault::Garbage, false},
                    FaultCase{"StreamHangUp", kzbsim::Fault::HangUp, false}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// An instrument whose list is not its record's (another unit connected in
// its slot, or one still holding an earlier list) answers every reading
// with another number of values: the run forms no row, and says so once,
// naming the instrument, while it goes on polling: a timed run with the
// instrument on the COM port, a free-running one with it on the LAN.
enum class RunKind { Timed, Stream, HighSpeed };
struct MiscountCase {
    const char* name;
    Via via;
    RunKind kind;
};

class LoggingRunMiscount : public LoggingRunLong, public testing::WithParamInterface<MiscountCase> {};

TEST_P(LoggingRunMiscount, ARunThatDropsEveryReadingForItsCountTellsOnce)
{
    const MiscountCase& c = GetParam();
    kzbsim::Instrument* first = AddInstrument(0, Via::Lan, kThreeItems, 3);
    kzbsim::Instrument* second = AddInstrument(1, c.via, kThreeItems, 3);
    if (!second) GTEST_SKIP() << "no COM port pair";
    ASSERT_TRUE(first);
    // The second holds two items, and its record of three is taken for sent.
    second->SetMultilogList({{1, PhasePh1, kCodeVolts}, {2, PhasePh1, kCodeAmps}});
    MultilogRecords[1].resend = 0;
    ASSERT_TRUE(Start(0.1, c.kind == RunKind::Timed, true));
    ASSERT_TRUE(view_.WaitFor(kCountMismatchCommand, 1, 30000)) << "the run said nothing";
    // Polled on, it says nothing more.
    const size_t told = second->SentReadings().size();
    EXPECT_TRUE(view_.PumpUntil([&] { return second->SentReadings().size() >= told + 10; }, 30000));
    Stop();
    EXPECT_EQ(view_.Params(kCountMismatchCommand), std::vector<LPARAM>{1});
    EXPECT_EQ(view_.Count(kNewRowCommand), 0u);
    EXPECT_EQ(CountMismatchText(1), "Nothing is being logged: instrument 2 returns another number of values than its "
                                    "multilog selection asks for.\nStop the run and choose that instrument's values "
                                    "again with MULTILOG.");
}

INSTANTIATE_TEST_SUITE_P(
    Miscount, LoggingRunMiscount,
    testing::Values(MiscountCase{"TimedCom", Via::Com, RunKind::Timed},
                    MiscountCase{"StreamLan", Via::Lan, RunKind::Stream}),
    [](const testing::TestParamInfo<MiscountCase>& info) { return std::string(info.param.name); });

// The same when an instrument's list changes under a run that has formed
// rows (another unit put in its place, or one that lost its list): from
// then on every reading is dropped, and the run says so once: a timed run
// with the instrument on the COM port, a free-running and a high-speed one
// with it on the LAN.
class LoggingRunLateMiscount : public LoggingRunLong, public testing::WithParamInterface<MiscountCase> {};

TEST_P(LoggingRunLateMiscount, AListChangedAfterRowsWereFormedIsToldOnce)
{
    const MiscountCase& c = GetParam();
    const bool highSpeed = c.kind == RunKind::HighSpeed;
    kzbsim::Instrument* changed = nullptr;
    if (highSpeed) {
        changed = AddInstrument(0, c.via, kThreeItems, 5, "0.01");
        ASSERT_TRUE(changed);
        SetHighSpeedMode(true);
    } else {
        ASSERT_TRUE(AddInstrument(0, Via::Lan, kThreeItems, 3));
        changed = AddInstrument(1, c.via, kThreeItems, 3);
        if (!changed) GTEST_SKIP() << "no COM port pair";
    }
    const int slot = highSpeed ? 0 : 1;
    const int rowCommand = highSpeed ? kHighSpeedRowCommand : kNewRowCommand;
    ASSERT_TRUE(Start(highSpeed ? 0.02 : 0.1, c.kind == RunKind::Timed, true));
    ASSERT_TRUE(view_.WaitFor(rowCommand, 3, 30000));

    changed->SetMultilogList({{1, PhasePh1, kCodeVolts}, {2, PhasePh1, kCodeAmps}});
    ASSERT_TRUE(view_.WaitFor(kCountMismatchCommand, 1, 30000)) << "the run said nothing";
    const size_t rows = view_.Count(rowCommand);
    const size_t told = changed->SentReadings().size();
    EXPECT_TRUE(view_.PumpUntil([&] { return changed->SentReadings().size() >= told + 10; }, 30000));
    Stop();
    EXPECT_EQ(view_.Params(kCountMismatchCommand), std::vector<LPARAM>{slot});
    EXPECT_EQ(view_.Count(rowCommand), rows) << "no row after the list changed";
}

INSTANTIATE_TEST_SUITE_P(LateMiscount, LoggingRunLateMiscount,
                         testing::Values(MiscountCase{"TimedCom", Via::Com, RunKind::Timed},
                                         MiscountCase{"StreamLan", Via::Lan, RunKind::Stream},
                                         MiscountCase{"HighSpeedLan", Via::Lan, RunKind::HighSpeed}),
                         [](const testing::TestParamInfo<MiscountCase>& info) { return std::string(info.param.name); });

// A stream that falls silent is asked for again once its line is overdue,
// and the run goes on with the new stream's lines. The silence begins just
// after the run renewed the stream: the lines of it still on their way are
// far fewer than the next renewal needs, so only the silence can bring the
// "multilog,50?" awaited while the instrument says nothing. Until that
// comes, the instrument stays silent.
TEST_F(LoggingRunLong, StreamThatFallsSilentIsAskedAgainAndResumes)
{
    const std::string request = "multilog,50?";
    kzbsim::Instrument* lan = AddInstrument(0, Via::Lan, kThreeItems, 4);
    ASSERT_TRUE(lan);
    ASSERT_TRUE(Start(0.05, false, true));
    ASSERT_TRUE(view_.WaitFor(kNewRowCommand, 5, 20000));
    const size_t asked = CountOf(lan->Commands(), request);
    ASSERT_TRUE(PumpMessagesUntil([&] { return CountOf(lan->Commands(), request) > asked; }, 20000))
        << "the stream was not renewed";
    lan->SetFault(kzbsim::Fault::Silent);
    const size_t silentFrom = lan->Commands().size();
    const bool askedAgain = PumpMessagesUntil(
        [&] {
            const Lines commands = lan->Commands();
            return std::find(commands.begin() + static_cast<long>(silentFrom), commands.end(), request) !=
                   commands.end();
        },
        20000);
    lan->SetFault(kzbsim::Fault::None);
    ASSERT_TRUE(askedAgain) << "the silent stream was not asked for again";
    const size_t resumedFrom = view_.Count(kNewRowCommand) + 5;
    EXPECT_TRUE(view_.WaitFor(kNewRowCommand, resumedFrom, 20000)) << "the rows did not resume";
    Stop();
    ExpectRowsHoldReadings(FileRows(), 0, lan->SentReadings());
}

TEST_F(LoggingRunLong, TimedRunSkipsNoDataAndOverLimitReadings)
{
    kzbsim::Instrument* lan = AddInstrument(0, Via::Lan, ItemList({{kCodeVolts, PhasePh1}, {1, PhasePh1}}));
    ASSERT_TRUE(lan);
    // Reading 2 reports a frequency above the KZB68's limit, in the second
    // value: the first value (volts) is far above it in every reading.
    lan->SetReadingSource([](int r) { return std::vector<double>{3e6 + r, r == 2 ? 2.5e6 : 50.0 + r}; });
    lan->ScriptNoData(2);
    ASSERT_TRUE(Start(0.1, true, true));
    ASSERT_TRUE(view_.WaitFor(kNewRowCommand, 4, 20000));
    Stop();

    const std::vector<ResultRow> rows = FileRows();
    ASSERT_GE(rows.size(), 4u);
    const Readings sent = lan->SentReadings();
    EXPECT_EQ(rows[0].values[0][1], sent[0][1]);
    EXPECT_EQ(rows[1].values[0][1], sent[1][1]);
    EXPECT_EQ(rows[2].values[0][1], sent[3][1]) << "the reading over the limit forms no row";
    EXPECT_EQ(CountOf(lan->Commands(), "MULTI#?"), sent.size() + 2) << "two polls were answered NODATA";
}

TEST_F(LoggingRunLong, PreparationThatFailsIsPostedAndEndsTheRun)
{
    MessageBoxRecorder boxes;
    kzbsim::Instrument* first = AddInstrument(0, Via::Lan, kThreeItems);
    ASSERT_TRUE(first);
    kzbsim::Instrument* refusing = AddInstrument(1, Via::Lan, kThreeItems);
    ASSERT_TRUE(refusing);
    refusing->ScriptStatus({0, 0}, 32);  // refuses its first list line
    // Instrument 3 has no one listening.
    AddInstrument(2, Via::Lan, kThreeItems)->Stop();
    // Instrument 4 listens but answers nothing: it is given up after one
    // reply time-out, not after four tries of the list's first line and 50
    // asks for data.
    kzbsim::Instrument* silent = AddInstrument(3, Via::Lan, kThreeItems);
    ASSERT_TRUE(silent);
    silent->SetFault(kzbsim::Fault::Silent);
    // Its first query waits the link's reply time-out, which the run sets
    // once the instrument before it is prepared.
    SetLanTimeout(kShortRunReplyTimeoutMs);
    SetRunReplyTimeout(kShortRunReplyTimeoutMs);

    ASSERT_TRUE(Start(1.0, true));
    ASSERT_TRUE(view_.WaitFor(kRunFailedCommand, 3, 60000));
    EXPECT_EQ(view_.Params(kRunFailedCommand),
              (std::vector<LPARAM>{RunFailureCode(RunFailure::ListRefused, 1),
                                   RunFailureCode(RunFailure::LinkNotOpened, 2),
                                   RunFailureCode(RunFailure::NoAnswer, 3)}));
    EXPECT_EQ(RunFailureText(RunFailureCode(RunFailure::LinkNotOpened, 2)),
              "Logging could not start: the link to instrument 3 could not be opened.");
    EXPECT_EQ(RunFailureText(RunFailureCode(RunFailure::NoAnswer, 3)),
              "Logging could not start: instrument 4 did not answer.");
    EXPECT_EQ(CountOf(silent->Commands(), "DAV?"), 0u);
    EXPECT_EQ(RunState.load(), RunLogging) << "the next press completes the stop";
    EXPECT_LT(Stop(), 20000u);
    EXPECT_EQ(view_.Count(kNewRowCommand), 0u);
    EXPECT_TRUE(boxes.shown.empty()) << "the thread shows no dialog";
    EXPECT_EQ(MultilogRecords[1].resend, 1) << "the refused list is sent again next time";
    EXPECT_EQ(CountOf(first->Commands(), "MULTI#?"), 0u);
}

// A start whose lists need no sending still asks each instrument once
// ("*ESR?", which the set-up's own first query is) and names one that does
// not answer within its reply time-out: an instrument switched off since the
// run before gives a run that says so, rather than one that logs nothing.
// The lists' own set-up is that check when they are sent again.
TEST_F(LoggingRunLong, AStartNamesAnInstrumentThatFellSilentSinceTheRunBefore)
{
    kzbsim::Instrument* com = AddInstrument(0, Via::Com, kThreeItems);
    if (!com) GTEST_SKIP() << "no COM port pair";
    kzbsim::Instrument* lan = AddInstrument(1, Via::Lan, kThreeItems);
    ASSERT_TRUE(lan);
    ASSERT_TRUE(Start(0.5, true, true));
    ASSERT_TRUE(view_.WaitFor(kNewRowCommand, 2, 20000));
    Stop();
    ASSERT_EQ(MultilogRecords[0].resend + MultilogRecords[1].resend, 0) << "the lists are on the instruments";

    // Both answer: the one line more each hears is the question itself.
    com->ClearReceived();
    lan->ClearReceived();
    const size_t rowsBefore = view_.Count(kNewRowCommand);
    ASSERT_TRUE(Start(0.5, true, true));
    ASSERT_TRUE(view_.WaitFor(kNewRowCommand, rowsBefore + 2, 20000));
    Stop();
    EXPECT_EQ(view_.Count(kRunFailedCommand), 0u);
    for (kzbsim::Instrument* sim : {com, lan}) {
        const Lines commands = sim->Commands();
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.front(), "*ESR?");
        EXPECT_EQ(CountOf(commands, "*ESR?"), 1u);
        EXPECT_EQ(CountOf(commands, "MULTI#?") + CountOf(commands, "fast,on") + CountOf(commands, "fast,off") + 1,
                  commands.size())
            << "nothing else is new";
    }

    // Both switched off: each is named, on either link, and nothing is polled.
    com->SetFault(kzbsim::Fault::Silent);
    lan->SetFault(kzbsim::Fault::Silent);
    com->ClearReceived();
    lan->ClearReceived();
    ASSERT_TRUE(Start(0.5, true, true));
    ASSERT_TRUE(view_.WaitFor(kRunFailedCommand, 2, 30000)) << "the run said nothing";
    EXPECT_EQ(view_.Params(kRunFailedCommand), (std::vector<LPARAM>{RunFailureCode(RunFailure::NoAnswer, 0),
                                                                    RunFailureCode(RunFailure::NoAnswer, 1)}));
    EXPECT_LT(Stop(), 20000u);
    for (kzbsim::Instrument* sim : {com, lan}) EXPECT_EQ(CountOf(sim->Commands(), "MULTI#?"), 0u);
}

// A run's stop drains each LAN link with a short reply time-out and then
// puts the usual one back: the next start, which sends its lists again
// (after the settings, say), does not give up on a LAN instrument that takes
// longer than the drain's time-out to answer.
TEST_F(LoggingRunLong, TheNextStartWaitsTheUsualTimeForALanInstrument)
{
    kzbsim::Instrument* lan = AddInstrument(0, Via::Lan, kThreeItems);
    ASSERT_TRUE(lan);
    ASSERT_TRUE(Start(1.0, true));
    ASSERT_TRUE(view_.WaitFor(kNewRowCommand, 1, 20000));
    Stop();
    lan->SetFault(kzbsim::Fault::Late, 300);
    MultilogRecords[0].resend = 1;
    const size_t rowsBefore = view_.Count(kNewRowCommand);
    ASSERT_TRUE(Start(1.0, true));
    EXPECT_TRUE(view_.WaitFor(kNewRowCommand, rowsBefore + 1, 30000));
    EXPECT_EQ(view_.Count(kRunFailedCommand), 0u);
    Stop();
    EXPECT_EQ(MultilogRecords[0].resend, 0) << "the list was taken";
}

// The question a start asks an instrument whose list is still on it waits
// the run's own reply time-out, not whatever the LAN's shared time-out was
// left at by the exchange before (a screen-group switch leaves 1000 ms): a
// LAN instrument answering within the run's time is not named silent.
TEST_F(LoggingRunLong, AStartAsksAnInstrumentKeepingItsListWithTheRunsReplyTime)
{
    kzbsim::Instrument* lan = AddInstrument(0, Via::Lan, kThreeItems);
    ASSERT_TRUE(lan);
    ASSERT_TRUE(Start(1.0, true));
    ASSERT_TRUE(view_.WaitFor(kNewRowCommand, 1, 20000));
    Stop();
    ASSERT_EQ(MultilogRecords[0].resend, 0) << "the list is on the instrument";
    SetReplyTimeout(1000, InstrumentSlots[0]);
    lan->SetFault(kzbsim::Fault::Late, 1500);
    const size_t rowsBefore = view_.Count(kNewRowCommand);
    ASSERT_TRUE(Start(1.0, true));
    EXPECT_TRUE(view_.WaitFor(kNewRowCommand, rowsBefore + 1, 30000));
    EXPECT_EQ(view_.Count(kRunFailedCommand), 0u);
    Stop();
}

// The results file held by another program that lets no one write: the
// run keeps the file open while it runs, so it is taken while the run is
// paused; the next run's first row is not announced, the thread reports it
// once and ends its run on the instrument by itself; every row before is in
// the file and announced.
TEST_F(LoggingRunLong, ARowTheResultsFileRefusesIsReportedOnceAndEndsTheRun)
{
    kzbsim::Instrument* lan = AddInstrument(0, Via::Lan, kThreeItems, 4);
    ASSERT_TRUE(lan);
    ASSERT_TRUE(Start(0.1, true, true));
    ASSERT_TRUE(view_.WaitFor(kNewRowCommand, 3, 20000));
    Stop();
    HANDLE held = CreateFileA(ResultsFilePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << "the paused run has let the file go";
    ASSERT_TRUE(Start(0.1, true, true));
    ASSERT_TRUE(view_.WaitFor(kRowNotWrittenCommand, 1, 20000));
    EXPECT_EQ(WaitForSingleObject(LoggingRun.thread, 20000), static_cast<DWORD>(WAIT_OBJECT_0))
        << "the thread polls no more";
    view_.Pump();
    CloseHandle(held);
    EXPECT_EQ(view_.Params(kRowNotWrittenCommand), std::vector<LPARAM>{ERROR_SHARING_VIOLATION});
    EXPECT_EQ(lan->Commands().back(), "fast,off") << "the run was ended on the instrument";
    Stop();

    const std::vector<ResultRow> rows = FileRows();
    const std::vector<LPARAM> announced = view_.Params(kNewRowCommand);
    ASSERT_EQ(announced.size(), rows.size()) << "every row written is announced, and nothing else";
    for (size_t i = 0; i < announced.size(); ++i) EXPECT_EQ(announced[i], static_cast<LPARAM>(i));
    ExpectRowsHoldReadings(rows, 0, lan->SentReadings());
}

// A full queue refuses posts; the rows' posts are tried again until taken,
// so that none is dropped: each row reaches the window once, in order.
TEST_F(LoggingRunLong, APostTheQueueRefusesIsTriedAgain)
{
    struct Case {
        const char* name;
        bool highSpeed;
    } cases[] = {{"timed", false}, {"high-speed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kzbsim::Instrument* lan = AddInstrument(0, Via::Lan, kThreeItems, 5, "0.050");
        ASSERT_TRUE(lan);
        view_.posted.clear();
        view_.memoryRows.clear();
        ResultCount = -1;
        SetHighSpeedMode(c.highSpeed);
        std::mutex lock;
        std::map<LPARAM, int> refusals;
        SetPostMessageHook([&](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
            const int command = LOWORD(wParam);
            if (message == WM_COMMAND && (command == kNewRowCommand || command == kHighSpeedRowCommand)) {
                std::lock_guard<std::mutex> guard(lock);
                if (refusals[lParam]++ < 2) return false;
            }
            return PostMessageA(window, message, wParam, lParam) != FALSE;
        });
        ASSERT_TRUE(Start(0.1, !c.highSpeed, true));
        ASSERT_TRUE(view_.WaitFor(c.highSpeed ? kHighSpeedRowCommand : kNewRowCommand, 10, 30000));
        Stop();
        SetPostMessageHook({});
        if (c.highSpeed) {
            ASSERT_GE(view_.memoryRows.size(), 10u);
            ExpectRowsHoldReadings(view_.memoryRows, 0, lan->SentReadings(), 1);
        } else {
            const std::vector<ResultRow> rows = FileRows();
            const std::vector<LPARAM> announced = view_.Params(kNewRowCommand);
            ASSERT_EQ(announced.size(), rows.size());
            for (size_t i = 0; i < announced.size(); ++i) EXPECT_EQ(announced[i], static_cast<LPARAM>(i));
        }
        SetHighSpeedMode(false);
        lan->Stop();
        ReadResultRow(-1, nullptr);
        DiscardResultsFile();
    }
}

// Two instruments streaming together; one reading of instrument 1 is a
// value short. That round forms no row, but instrument 2's line of it is
// read all the same: every row pairs the same reading of both, after the
// short one as before.
TEST_F(LoggingRunLong, AShortLineLeavesNoInstrumentAReadingBehind)
{
    kzbsim::Instrument* first = AddInstrument(0, Via::Lan, kThreeItems, 3);
    kzbsim::Instrument* second = AddInstrument(1, Via::Lan, kThreeItems, 3);
    ASSERT_TRUE(first && second);
    first->SetReadingSource([](int r) {
        std::vector<double> values{1000.0 + r, 2000.0 + r, 3000.0 + r};
        if (r == 3) values.pop_back();
        return values;
    });
    ASSERT_TRUE(Start(0.1, false, true));
    ASSERT_TRUE(view_.WaitFor(kNewRowCommand, 10, 30000));
    Stop();

    const std::vector<ResultRow> rows = FileRows();
    ASSERT_GE(rows.size(), 10u);
    EXPECT_EQ(rows[3].values[0][0], 1004.0) << "the short reading formed no row";
    EXPECT_EQ(view_.Count(kCountMismatchCommand), 0u) << "one short reading among rows is no news";
    // The second instrument's readings are 1000 (j + 1) + r as well.
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rows[r].values[1][0], rows[r].values[0][0]) << "row " << r;
}

// The program integrates (integrated items beside a THD item): the first
// row after a pause and a new start adds nothing for the pause, as the
// first row of new results adds nothing for the time before it.
TEST_F(LoggingRunLong, AResumedRunIntegratesFromTheResumeNotAcrossThePause)
{
    constexpr int kWatts = 2, kIntegratedWatts = 19, kVoltageThd = 74;
    const MultilogItemList list = ItemList({{kWatts, PhasePh1}, {kIntegratedWatts, PhasePh1}, {kVoltageThd, PhasePh1}});
    kzbsim::Instrument* lan = AddInstrument(0, Via::Lan, list);
    ASSERT_TRUE(lan);
    lan->SetReadingSource([](int) { return std::vector<double>{3600.0, 0.0, 0.0}; });  // 1 W hour a second
    ASSERT_TRUE(Start(0.2, true, true));
    ASSERT_TRUE(view_.WaitFor(kNewRowCommand, 3, 20000));
    Stop();
    ASSERT_EQ(RunState.load(), RunPaused) << "paused";
    const size_t before = FileRows().size();
    Sleep(1500);
    ASSERT_TRUE(Start(0.2, true, true));
    ASSERT_TRUE(view_.WaitFor(kNewRowCommand, before + 3, 20000));
    Stop();

    const std::vector<ResultRow> rows = FileRows();
    ASSERT_GE(rows.size(), before + 3);
    EXPECT_EQ(rows[0].values[0][1], 0.0);
    EXPECT_GT(rows[1].values[0][1], rows[0].values[0][1]) << "the integral grows while the run goes on";
    EXPECT_EQ(rows[before].values[0][1], rows[before - 1].values[0][1]) << "the pause is not integrated";
    EXPECT_GT(rows[before + 1].values[0][1], rows[before].values[0][1]);
}

// ---------------------------------------------------------------------------
// Instrument time stamps and the high-speed integral, over each link: the
// instrument read first (the one whose counter times the rows) is on the
// link of the parameter.

// The run's clock, put ahead by what a test says has passed, so that spans
// of half an hour need not be waited for.
std::atomic<uint64_t> g_runClockAheadMs{0};
uint64_t RunClockAhead() { return GetTimeMs() + g_runClockAheadMs.load(); }

class InstrumentTimeRuns : public LoggingRunLong, public testing::WithParamInterface<Via> {
protected:
    void TearDown() override
    {
        LoggingRunLong::TearDown();
        SetRunClock(nullptr);
        g_runClockAheadMs = 0;
    }
    // The instrument's counter and the run's clock move on together, as
    // that much time passing would.
    static void Pass(kzbsim::Instrument& sim, uint32_t ms)
    {
        sim.AdvanceTimeCounter(ms);
        g_runClockAheadMs += ms;
    }
    static uint64_t CounterStep(double from, double to)
    {
        const uint64_t wrap = kInstrumentCounterWrap;
        return (static_cast<uint64_t>(to) + wrap - static_cast<uint64_t>(from)) % wrap;
    }
};

// Instrument 1 chooses nothing and is never read: the rows' elapsed times
// follow the counter of instrument 2, the first one read, and go on.
TEST_P(InstrumentTimeRuns, TheCounterComesFromTheFirstInstrumentRead)
{
    InstrumentTimeStamps = true;
    const Via other = GetParam() == Via::Com ? Via::Lan : Via::Com;
    ASSERT_TRUE(AddInstrument(0, Via::Lan, MultilogItemList{}));
    kzbsim::Instrument* second = AddInstrument(1, GetParam(), ItemList({{kCodeWatts, PhasePh1}}));
    kzbsim::Instrument* third = AddInstrument(2, other, ItemList({{kCodeVolts, PhasePh2}}));
    if (!second || !third) GTEST_SKIP() << "no COM port pair";
    third->SetTimeCounter(500000);  // a counter of its own, far from the second's

    ASSERT_TRUE(Start(0.5, true));
    ASSERT_TRUE(view_.WaitFor(kNewRowCommand, 4, 30000));
    Stop();

    const std::vector<ResultRow> rows = FileRows();
    const Readings sent = second->SentReadings();
    ASSERT_GE(rows.size(), 4u);
    ExpectRowsHoldReadings(rows, 1, sent, 1);
    ExpectRowsHoldReadings(rows, 2, third->SentReadings(), 1);
    EXPECT_EQ(rows[0].elapsedMs, 0u);
    for (size_t r = 1; r < rows.size(); ++r)
        ASSERT_EQ(rows[r].elapsedMs, CounterStep(sent[0][0], sent[r][0])) << "row " << r;
    EXPECT_GT(rows.back().elapsedMs, 1000u) << "the rows' time goes on";
}

// The counter wraps every 2^20 ms (17.5 minutes). An interval of half an
// hour, and then a pause of half an hour, advance the rows by the half hour
// and what really passed, not by what is left of it after the wraps.
TEST_P(InstrumentTimeRuns, SpansLongerThanTheCounterWrapCountEveryWrap)
{
    constexpr uint32_t kHalfHour = 1800000;
    InstrumentTimeStamps = true;
    kzbsim::Instrument* sim = AddInstrument(0, GetParam(), ItemList({{kCodeWatts, PhasePh1}}));
    if (!sim) GTEST_SKIP() << "no COM port pair";
    SetRunClock(RunClockAhead);
    // The third reading is taken half an hour after the second.
    auto polls = std::make_shared<int>(0);
    sim->SetHandler([sim, polls](const std::string& command) -> std::optional<std::string> {
        if (command == "MULTI#?" && ++*polls == 3) Pass(*sim, kHalfHour);
        return std::nullopt;
    });
    ASSERT_TRUE(Start(0.5, true));
    ASSERT_TRUE(view_.WaitFor(kNewRowCommand, 4, 30000));
    Stop();
    ASSERT_EQ(RunState.load(), RunPaused);
    const size_t before = FileRows().size();
    Pass(*sim, kHalfHour);
    ASSERT_TRUE(Start(0.5, true));
    ASSERT_TRUE(view_.WaitFor(kNewRowCommand, before + 2, 30000));
    Stop();

    const std::vector<ResultRow> rows = FileRows();
    const Readings sent = sim->SentReadings();
    ASSERT_GE(rows.size(), before + 2);
    ExpectRowsHoldReadings(rows, 0, sent, 1);
    for (size_t r = 1; r < rows.size(); ++r) {
        const uint64_t passed = r == 2 || r == before ? kHalfHour : 0;
        // The counter shows the step less its wraps; what really passed
        // beside the half hour is the rest.
        const uint64_t real = CounterStep(static_cast<double>(passed % kInstrumentCounterWrap),
                                          static_cast<double>(CounterStep(sent[r - 1][0], sent[r][0])));
        ASSERT_LT(real, 60000u) << "row " << r;
        ASSERT_EQ(rows[r].elapsedMs - rows[r - 1].elapsedMs, passed + real) << "row " << r;
    }
}

// The program integrates (integrated items beside a THD item) in a
// high-speed run too, every interval from the run's first row on: the loop
// knows that row by itself, not by the rows the view has taken (this
// stand-in takes none). The run's clock steps 50 ms from row to row.
TEST_P(InstrumentTimeRuns, AHighSpeedRunIntegratesEveryIntervalFromItsFirstRow)
{
    constexpr int kWatts = 2, kIntegratedWatts = 19, kVoltageThd = 74;
    kzbsim::Instrument* sim = AddInstrument(
        0, GetParam(), ItemList({{kWatts, PhasePh1}, {kIntegratedWatts, PhasePh1}, {kVoltageThd, PhasePh1}}), 5,
        "0.050");
    if (!sim) GTEST_SKIP() << "no COM port pair";
    sim->SetReadingSource([](int) { return std::vector<double>{3600.0, 0.0, 0.0}; });  // 1 W hour a second
    SetHighSpeedMode(true);
    ResultCount = -1;
    SetRunClock([] { return g_runClockAheadMs += 50; });

    ASSERT_TRUE(Start(0.05, false, true));
    ASSERT_TRUE(view_.WaitFor(kHighSpeedRowCommand, 20, 30000));
    Stop();

    const std::vector<ResultRow>& rows = view_.memoryRows;
    ASSERT_GE(rows.size(), 20u);
    for (size_t r = 0; r < rows.size(); ++r)
        ASSERT_NEAR(rows[r].values[0][1], 0.05 * static_cast<double>(r), 1e-9) << "row " << r;
}

INSTANTIATE_TEST_SUITE_P(Links, InstrumentTimeRuns, testing::Values(Via::Com, Via::Lan),
                         [](const testing::TestParamInfo<Via>& info) {
                             return std::string(info.param == Via::Com ? "Com" : "Lan");
                         });

}  // namespace
