// The harmonics download against simulated instruments of every series: the
// worker's passes and sweeps as the view receives them, the conversation on
// the wire, its failures, and START/STOP through the view with its list, CSV
// file and chart (screenshots of both beside the test executable).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "base/strings.h"
#include "config/instrument_config.h"
#include "kzbsim/kzbsim.h"
#include "link/connection.h"
#include "link/lan.h"
#include "link/link.h"
#include "logging/run_state.h"
#include "support/test_env.h"
#include "views/harmonics_chart.h"
#include "views/harmonics_download.h"
#include "views/harmonics_view.h"
#include "harmonics_fixture.h"

namespace {

// The simulator's handlers and the counts below compare this with a whole command string, so it
// has to match what the worker sends character for character.
constexpr const char* kPassCommand = kHarmonicsPassCommandText;
// Used twice in Run: as the default time before the worker is told to stop, and as the extra time
// the loop then goes on. By default that is 20 s + 20 s = 40 s; with a stop after 1000 ms it is 21
// s.
constexpr DWORD kGenerousMs = 20000;
// The worker's reply time-out in the tests of an instrument that does not
// answer: short, yet long enough for every answer that does come.
constexpr uint32_t kShortReplyTimeoutMs = 2000;

// These names become suffixes of parameterized test names, which gtest wants unique within a suite
// and made of letters, digits and underscores. Two series both falling to "other" would clash.
const char* SeriesName(uint32_t series)
{
    switch (series) {
    case SeriesKzb68: return "KZB68";
    case SeriesKzb65: return "KZB65";
    case SeriesKzb62: return "KZB62";
    case SeriesKzb61: return "KZB61";
    case SeriesKzb64: return "KZB64";
    default: return "other";
    }
}

// Matches whole commands only, so "start" is not counted inside a longer command. The cast lets
// the result be compared with plain int literals.
int CountOf(const std::vector<std::string>& commands, const std::string& command)
{
    return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

// A simulated instrument of a series in Harmonic Analyzer mode on slot 0,
// and a window that collects what the worker posts.
class HarmonicsDownloadTest : public ::testing::Test {
protected:
    // Run has joined its worker by now, so nothing posts to the window any more. The slots go
    // first because closing an open link may still talk to the instrument, which sim_ keeps alive
    // until the fixture is destroyed.
    void TearDown() override
    {
        ResetHarmonicsSlots();
        if (window_) DestroyWindow(window_);
    }

    // May be called repeatedly in one test: the new instrument is built and listening before the
    // assignment destroys the old one. The static counter therefore gives each call its own
    // address, starting at 21, so that the two do not collide.
    kzbsim::Instrument& Start(uint32_t series, int harmonics, int computation)
    {
        static int address = 20;
        sim_ = StartHarmonicsInstrument(series, ++address, 5, harmonics, computation);
        EXPECT_TRUE(sim_) << "the simulated instrument listens";
        // All three get the same value, which the pass test expects back as a record coupling of
        // 1.
        for (int id : {30, 182, 206}) sim_->SetInt(id, 1);
        const int32_t mode = 5;
        // The fixture gives the program's object only settings 99 and 70, so the mode is set here
        // to agree with the one the simulator was started in.
        SlotConfigs[0]->SetValueFromInt(1, &mode);
        // A message-only window is enough, as it merely gives the worker somewhere to post. Its
        // queue belongs to the test's thread, which is why Run must do the peeking on that thread.
        // A second Start reuses it.
        if (!window_) window_ = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
        return *sim_;
    }

    // One WM_COMMAND from the worker: the low word of wParam, and lParam, which carries the
    // failure reason or the outcome of a sweep.
    struct Posted {
        int command;
        LPARAM value;
    };

    // Runs the worker on its own thread as START would, taking each pass as
    // the view does, and stops after `passes` passes (0: when the worker
    // ends by itself). False when it did not end in time.
    bool Run(int passes, bool sweep, DWORD stopAfterMs = kGenerousMs)
    {
        // The job and RunState are shared with the worker and must be ready before the thread
        // starts; setting RunState to RunIdle is how the loop below asks it to stop.
        ResetHarmonicsJob(CurrentHarmonicsJob, nullptr, window_, 0, sweep);
        progress_ = ProgressJob{};
        progress_.data = &CurrentHarmonicsJob;
        RunState = RunHarmonicsDownload;
        std::atomic<bool> ended{false};
        std::thread worker([&] {
            HarmonicsDownloadThread(&progress_);
            ended = true;
        });
        const DWORD start = GetTickCount();
        int taken = 0;
        // Pumps messages past stopAfterMs, leaving the worker time to react to RunIdle. The
        // unsigned subtraction stays right when GetTickCount wraps.
        while (!ended && GetTickCount() - start < stopAfterMs + kGenerousMs) {
            MSG msg;
            while (PeekMessageA(&msg, window_, 0, 0, PM_REMOVE)) {
                if (msg.message != WM_COMMAND) continue;
                posted_.push_back({LOWORD(msg.wParam), msg.lParam});
                if (LOWORD(msg.wParam) == kHarmonicsPassCommand) {
                    // Copied before passTaken is set, since that flag hands the shared record back
                    // to the worker. The first pass goes to index 0 and each later one to index 1,
                    // so after two passes index 1 holds the second.
                    std::memcpy(&passes_[taken < 2 ? taken : 1], &CurrentHarmonicsJob.record, sizeof(HarmonicsRecord));
                    // RunIdle is set before passTaken below; the other way round, the released
                    // worker could begin one more pass before seeing the stop. With `passes` 0
                    // this never stops it.
                    if (++taken >= passes && passes > 0) RunState = RunIdle;
                    CurrentHarmonicsJob.passTaken = 1;
                }
            }
            if (GetTickCount() - start > stopAfterMs) RunState = RunIdle;
            Sleep(5);
        }
        // Repeats the stop request for the case where the loop ran out of time. The join has no
        // limit and cannot be skipped, as the thread's lambda refers to locals of this function.
        RunState = RunIdle;
        worker.join();
        MSG msg;
        // Picks up what was posted between the last peek and the thread's end, typically a failure
        // or the end of a sweep. A pass found here is listed but neither copied nor counted.
        while (PeekMessageA(&msg, window_, 0, 0, PM_REMOVE))
            if (msg.message == WM_COMMAND) posted_.push_back({LOWORD(msg.wParam), msg.lParam});
        passesTaken_ = taken;
        return ended;
    }

    // Keeps the order and any repeats, so comparing the result with a one-element vector also
    // proves that the command was posted exactly once.
    std::vector<LPARAM> PostedValues(int command) const
    {
        std::vector<LPARAM> values;
        for (const Posted& p : posted_)
            if (p.command == command) values.push_back(p.value);
        return values;
    }

    std::unique_ptr<kzbsim::Instrument> sim_;
    HWND window_ = nullptr;
    ProgressJob progress_{};
    // Grows over successive Run calls; a test that runs several cases clears it before each.
    std::vector<Posted> posted_;
    // Static, so it keeps its contents from one test to the next. Check passesTaken_ before
    // reading an entry.
    static HarmonicsRecord passes_[2];
    int passesTaken_ = 0;
};
HarmonicsRecord HarmonicsDownloadTest::passes_[2];

class HarmonicsDownloadOfEachSeries : public HarmonicsDownloadTest,
                                      public ::testing::WithParamInterface<uint32_t> {};

// Two passes are the least that can tell a current figure from a held one: values and ratios must
// be those of the second pass, maxima must cover both.
TEST_P(HarmonicsDownloadOfEachSeries, PassesCarryTheInstrumentsHarmonicsAndPeaks)
{
    const uint32_t series = GetParam();
    kzbsim::Instrument& sim = Start(series, 5, 0);
    const bool hasBandwidth = series != SeriesKzb61;
    if (hasBandwidth) {
        // The three bandwidth settings deliberately disagree (0, 1, 0), so the record has to say
        // kMixedPhases instead of one value.
        sim.SetInt(31, 0);
        sim.SetInt(183, 1);
        sim.SetInt(207, 0);
    } else {
        ASSERT_FALSE(sim.HasSetting(31)) << "the KZB61 series has no bandwidth setting";
    }
    ASSERT_TRUE(Run(2, false));
    ASSERT_EQ(passesTaken_, 2);
    EXPECT_TRUE(PostedValues(kHarmonicsFailedCommand).empty());

    // This is the simulator's pass 1, counted from 0, hence the last argument 1 below. Only
    // ratioMax looks back at pass 0; the expected valuePeak relies on the simulator's second value
    // being no smaller than its first.
    const HarmonicsRecord& r = passes_[1];
    EXPECT_EQ(r.harmonicCount, 5);
    EXPECT_EQ(r.computation, 0);
    EXPECT_EQ(r.coupling, 1);
    EXPECT_EQ(r.bandwidth, hasBandwidth ? kMixedPhases : kNotRead);
    EXPECT_EQ(r.frequency, kzbsim::HarmonicsFrequency());
    for (int k = 0; k < kFilledHarmonicBlocks; ++k) {
        for (int h = 1; h <= 5; ++h) {
            const HarmonicEntry& e = r.blocks[k].entries[h - 1];
            // Entries are floats while the simulator computes wider values, so the expectation is
            // narrowed the same way before an exact comparison.
            EXPECT_EQ(e.value, static_cast<float>(kzbsim::HarmonicValue(k, h, 1))) << "block " << k << " h " << h;
            EXPECT_EQ(e.ratio, static_cast<float>(kzbsim::HarmonicRatio(k, h, 1)));
            EXPECT_EQ(e.ratioMax, static_cast<float>(std::max(kzbsim::HarmonicRatio(k, h, 0), kzbsim::HarmonicRatio(k, h, 1))));
            EXPECT_EQ(e.valuePeak, static_cast<float>(kzbsim::HarmonicValue(k, h, 1)));
        }
        // Among the simulator's five harmonics the first is the one expected to set the block's
        // peak.
        EXPECT_EQ(r.blocks[k].peak, static_cast<float>(kzbsim::HarmonicValue(k, 1, 1)));
        EXPECT_EQ(r.blocks[k].thd, kzbsim::DistortionFigure(k)) << "block " << k;
        EXPECT_EQ(r.blocks[k].thdMax, kzbsim::DistortionFigure(k));
        EXPECT_EQ(r.blocks[k].rangeIndex, 0u);
    }

    // The closing command can arrive after the worker has ended, so the command list is copied
    // only once it is there; copied earlier, it might be incomplete.
    EXPECT_TRUE(LastCommandBecomes(sim, "hold,off"));
    const std::vector<std::string> commands = sim.Commands();
    // "config,31?" is expected from the KZB61 too, although it has no such setting: the worker
    // asks, and the record then holds kNotRead.
    for (const char* asked : {"config,101?", "config,99?", "config,30?", "config,31?", "config,182?", "config,183?",
                              "config,206?", "config,207?", "harmon,phase1?", "harmon,phase3?", "harmon,neutral?"})
        EXPECT_GE(CountOf(commands, asked), 1) << asked;
    EXPECT_GE(CountOf(commands, kPassCommand), 2);
    EXPECT_EQ(InstrumentSlots[0].linkOpen, 0) << "the worker closes the link it opened";
}

INSTANTIATE_TEST_SUITE_P(Series, HarmonicsDownloadOfEachSeries,
                         ::testing::Values(SeriesKzb68, SeriesKzb65, SeriesKzb62, SeriesKzb61, SeriesKzb64),
                         [](const auto& info) { return std::string(SeriesName(info.param)); });

class InterHarmonicsSweep : public HarmonicsDownloadTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(InterHarmonicsSweep, WaitsForTheInstrumentThenReadsSevenBlocks)
{
    kzbsim::Instrument& sim = Start(GetParam(), 418, 7);  // more than a pass may hold
    // The sweep's record is expected to take its frequency, 0.5, from this setting.
    sim.SetText(68, "0.5");
    // Filled with a value that cannot pass for a cleared one. The sweep's 418 lines occupy indexes
    // 0 to 417, so index 418 reads 0.0 only if the worker cleared the blocks first.
    for (auto& block : InterHarmonicsBlocks) std::fill(std::begin(block), std::end(block), 99.0);
    ASSERT_TRUE(IsInterHarmonicsDownload(*SlotConfigs[0]));
    ASSERT_TRUE(Run(0, true));

    EXPECT_EQ(PostedValues(kInterHarmonicsEndCommand), std::vector<LPARAM>{1});
    EXPECT_TRUE(PostedValues(kHarmonicsFailedCommand).empty());
    EXPECT_TRUE(CurrentHarmonicsJob.sweepRead);
    EXPECT_EQ(CurrentHarmonicsJob.record.frequency, 0.5);
    for (int k = 0; k < kFilledHarmonicBlocks; ++k) {
        // The first two lines, one in the middle and the last. The tolerance is relative: an
        // expected 1000 may be off by 0.01.
        for (int n : {1, 2, 200, 418}) {
            const double expected = kzbsim::InterHarmonicValue(k, n);
            EXPECT_NEAR(InterHarmonicsBlocks[k][n - 1], expected, std::fabs(expected) * 1e-5) << k << "/" << n;
        }
        EXPECT_EQ(InterHarmonicsBlocks[k][418], 0.0) << "the blocks are cleared before each sweep";
    }
    EXPECT_TRUE(LastCommandBecomes(sim, "hold,off"));
    const std::vector<std::string> commands = sim.Commands();
    // A sweep is started and fetched once, with only the polling repeated, and it never sends the
    // pass command.
    EXPECT_EQ(CountOf(commands, "resolu,binary"), 1);
    EXPECT_EQ(CountOf(commands, "start"), 1);
    EXPECT_EQ(CountOf(commands, "dav?"), 3) << "two polls before the sweep is in, then the one that finds it";
    EXPECT_EQ(CountOf(commands, "harmon,phases,series?"), 1);
    EXPECT_EQ(CountOf(commands, kPassCommand), 0);
}

INSTANTIATE_TEST_SUITE_P(Series, InterHarmonicsSweep, ::testing::Values(SeriesKzb68, SeriesKzb65),
                         [](const auto& info) { return std::string(SeriesName(info.param)); });

// Computation 7 means a sweep on a KZB68 or KZB65 but not on a KZB64, so the choice must depend on
// the series as well as the number. The missing "start" shows that no sweep was begun.
TEST_F(HarmonicsDownloadTest, Kzb64HarmonicRmsDownloadsAsPasses)
{
    kzbsim::Instrument& sim = Start(SeriesKzb64, 3, 7);
    ASSERT_FALSE(IsInterHarmonicsDownload(*SlotConfigs[0]));
    ASSERT_TRUE(Run(1, false));
    EXPECT_EQ(passesTaken_, 1);
    EXPECT_EQ(CountOf(sim.Commands(), "start"), 0);
}

TEST_F(HarmonicsDownloadTest, AFailedSweepSaysSoAndReadsNothing)
{
    struct Case {
        const char* what;
        bool connected;
        const char* harmonics;  // setting 101 as the instrument answers it
        LPARAM failure;
    } cases[] = {
        {"not connected", false, "100", HarmonicsNoLink},
        {"no harmonic count", true, "lots", HarmonicsSettingFailed},
        {"too many lines", true, "7501", HarmonicsSettingFailed},  // outside the setting's range
    };
    for (const Case& c : cases) {
        posted_.clear();
        kzbsim::Instrument& sim = Start(SeriesKzb68, 100, 7);
        sim.SetText(101, c.harmonics);
        // Has to follow Start, which marks the slot connected each time; likewise the text of
        // setting 101 replaces the count of 100 that Start has just set.
        InstrumentSlots[0].connected = c.connected ? 1 : 0;
        // The 99.0 must be gone afterwards: a failed sweep also clears the blocks, leaving no
        // figures of an earlier one.
        for (auto& block : InterHarmonicsBlocks) block[0] = 99.0;
        ASSERT_TRUE(Run(0, true)) << c.what;
        // A failed sweep posts two messages, the reason and then an end with value 0, so the view
        // learns both why and that it is over.
        EXPECT_EQ(PostedValues(kHarmonicsFailedCommand), std::vector<LPARAM>{c.failure}) << c.what;
        EXPECT_EQ(PostedValues(kInterHarmonicsEndCommand), std::vector<LPARAM>{0}) << c.what;
        EXPECT_FALSE(CurrentHarmonicsJob.sweepRead);
        EXPECT_EQ(InterHarmonicsBlocks[0][0], 0.0) << c.what;
        EXPECT_EQ(CountOf(sim.Commands(), "start"), 0) << c.what;
    }
}

TEST_F(HarmonicsDownloadTest, MoreThan417HarmonicsEndPassesBeforeTheFirst)
{
    // 418 is the first count over the limit. The worker reports it without requesting a pass, yet
    // still finishes with "hold,off".
    kzbsim::Instrument& sim = Start(SeriesKzb62, 418, 1);
    ASSERT_TRUE(Run(0, false));
    EXPECT_EQ(PostedValues(kHarmonicsFailedCommand), std::vector<LPARAM>{HarmonicsOver417});
    EXPECT_EQ(CountOf(sim.Commands(), kPassCommand), 0);
    EXPECT_TRUE(LastCommandBecomes(sim, "hold,off"));
}

// A block of the wrong length drops the pass, and the download ends there
// and tells why, rather than waiting for a pass that will never be made.
TEST_F(HarmonicsDownloadTest, ABlockOfTheWrongLengthEndsTheDownloadAndSaysSo)
{
    // Four harmonics make 4 value and ratio pairs, 8 values a block; block 3 is sent with 7 and
    // then with 9.
    for (int delta : {-1, +1}) {
        posted_.clear();
        kzbsim::Instrument& sim = Start(SeriesKzb68, 4, 1);
        // Returning nullopt leaves a command to the simulator's own answer, so only the pass reply
        // is replaced.
        sim.SetHandler([delta](const std::string& command) -> std::optional<std::string> {
            if (command != kPassCommand) return std::nullopt;
            return HarmonicsPassReply(4, 8 + delta);
        });
        ASSERT_TRUE(Run(0, false));
        EXPECT_EQ(passesTaken_, 0) << delta;
        EXPECT_EQ(PostedValues(kHarmonicsFailedCommand), std::vector<LPARAM>{HarmonicsShortBlock}) << delta;
        // Exactly one request: a malformed block is not retried.
        EXPECT_EQ(CountOf(sim.Commands(), kPassCommand), 1) << delta;
        EXPECT_TRUE(LastCommandBecomes(sim, "hold,off")) << delta;
    }
}

TEST_F(HarmonicsDownloadTest, StopEndsAWorkerWaitingForAReply)
{
    kzbsim::Instrument& sim = Start(SeriesKzb68, 4, 1);
    SetHarmonicsReplyTimeout(kShortReplyTimeoutMs);
    sim.SetHandler([](const std::string& command) -> std::optional<std::string> {
        if (command == kPassCommand) return std::string();  // never answered
        return std::nullopt;
    });
    const auto start = std::chrono::steady_clock::now();
    // No pass ever arrives, so the stop comes from the 1000 ms limit, while the worker is still
    // inside its 2000 ms reply time-out. The 25 s bound leaves room above the loop's 21 s.
    ASSERT_TRUE(Run(1, false, 1000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25));
    EXPECT_EQ(passesTaken_, 0);
}

// An instrument that stops answering mid-download: the first reply that
// never comes ends the download, which tells the view why (each read waits
// the worker's reply time-out, 10 s, shortened here).
TEST_F(HarmonicsDownloadTest, AnInstrumentFallingSilentEndsTheDownloadAndSaysSo)
{
    const struct {
        bool sweep;
        const char* unanswered;
    } cases[] = {{false, kPassCommand}, {true, "dav?"}};
    for (const auto& c : cases) {
        posted_.clear();
        // Computation 7 makes the KZB68 sweep, 1 makes it send passes.
        kzbsim::Instrument& sim = Start(SeriesKzb68, 4, c.sweep ? 7 : 1);
        SetHarmonicsReplyTimeout(kShortReplyTimeoutMs);
        // The handler holds its own copy of the text, as it stays installed after this iteration's
        // locals are gone.
        const std::string unanswered = c.unanswered;
        sim.SetHandler([unanswered](const std::string& command) -> std::optional<std::string> {
            if (command == unanswered) return std::string();  // never answered
            return std::nullopt;
        });
        ASSERT_TRUE(Run(0, c.sweep)) << c.unanswered;
        EXPECT_EQ(PostedValues(kHarmonicsFailedCommand), std::vector<LPARAM>{HarmonicsNoReply}) << c.unanswered;
        EXPECT_EQ(CountOf(sim.Commands(), c.unanswered), 1) << c.unanswered;
        EXPECT_TRUE(LastCommandBecomes(sim, "hold,off")) << c.unanswered;
        if (c.sweep) {
            EXPECT_EQ(PostedValues(kInterHarmonicsEndCommand), std::vector<LPARAM>{0});
        }
    }
}

TEST(HarmonicsReplies, ApplyingABlockKeepsPeaksAndRatioMaxima)
{
    static HarmonicBlock block;
    std::memset(&block, 0, sizeof block);
    // Value and ratio alternate: harmonic 1 has 10 and then 5, harmonic 2 has -20 and then 15.
    // Peaks compare magnitudes, so -20 outlasts 15 and the block's peak is 20. Ratio maxima
    // compare signed numbers from the zeroed start: -5 never counts and 2 wins.
    const double first[] = {10, -5, -20, 3};
    const double second[] = {5, 2, 15, 1};
    EXPECT_TRUE(ApplyHarmonicBlockReply(block, 2, first, 4));
    EXPECT_TRUE(ApplyHarmonicBlockReply(block, 2, second, 4));
    EXPECT_EQ(block.entries[0].value, 5.f);
    EXPECT_EQ(block.entries[0].ratioMax, 2.f);
    EXPECT_EQ(block.entries[1].ratioMax, 3.f) << "held from the first";
    EXPECT_EQ(block.entries[1].valuePeak, -20.f) << "a negative value keeps its sign as the peak";
    EXPECT_EQ(block.peak, 20.f);
    // Two harmonics need exactly 4 values. Counts of 3 and 5 are refused before anything is
    // written, which the byte comparison checks over the whole block.
    HarmonicBlock before = block;
    EXPECT_FALSE(ApplyHarmonicBlockReply(block, 2, first, 3));
    EXPECT_FALSE(ApplyHarmonicBlockReply(block, 2, first, 5));
    EXPECT_EQ(std::memcmp(&before, &block, sizeof block), 0);
}

TEST(HarmonicsReplies, DistortionFromTheEighthAndNinthValues)
{
    static HarmonicBlock voltage, current;
    std::memset(&voltage, 0, sizeof voltage);
    std::memset(&current, 0, sizeof current);
    // One reply serves a pair of blocks: index 7 is the voltage's figure and index 8 the
    // current's. Passing a count of 8 hides the ninth value, which resets both figures but not
    // their maxima.
    const double nine[] = {0, 0, 0, 0, 0, 0, 0, 4.5, 7.25};
    ApplyDistortionReply(&voltage, current, nine, 9);
    EXPECT_EQ(voltage.thd, 4.5);
    EXPECT_EQ(current.thd, 7.25);
    ApplyDistortionReply(&voltage, current, nine, 8);
    EXPECT_EQ(voltage.thd, 0.0) << "eight values or fewer carry no figures";
    EXPECT_EQ(current.thd, 0.0);
    EXPECT_EQ(voltage.thdMax, 4.5) << "the maximum stays";
    EXPECT_EQ(current.thdMax, 7.25);
}

}  // namespace

namespace {

// Closing asks the download to end: a worker still reading after the wait
// keeps its handle, and asking again does not take it for ended.
TEST(EndHarmonicsDownload, AWorkerThatOutlastsTheWaitHoldsTheClosingBack)
{
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(release, nullptr);
    HANDLE worker = CreateThread(
        nullptr, 0, [](void* event) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(event), 60000); },
        release, 0, nullptr);
    ASSERT_NE(worker, nullptr);
    CurrentHarmonicsJob.thread = worker;
    RunState = RunHarmonicsDownload;

    EXPECT_FALSE(EndHarmonicsDownload(nullptr, 200));
    EXPECT_EQ(RunState.load(), RunIdle);
    EXPECT_EQ(CurrentHarmonicsJob.thread, worker);
    // RunState is already RunIdle at this second call; the answer must come from the thread that
    // still runs, not from that state.
    EXPECT_FALSE(EndHarmonicsDownload(nullptr, 200));

    SetEvent(release);
    EXPECT_TRUE(EndHarmonicsDownload(nullptr, 20000));
    EXPECT_EQ(CurrentHarmonicsJob.thread, nullptr);
    CloseHandle(release);
}

}  // namespace
