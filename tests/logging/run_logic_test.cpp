// The decisions of a logging run that need no instrument: the start checks
// of the run button, the instrument clock and the averages of the row
// pipeline, the frequency check and high-speed mode's effect on the lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <utility>

#include "base/strings.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "logging/results_file.h"
#include "logging/row_pipeline.h"
#include "logging/run_control.h"
#include "logging/run_state.h"
#include "support/test_env.h"

namespace {

TEST(RunStart, SoftwareIntervalChecks)
{
    struct Case {
        const char* text;
        bool freeze;
        const char* refusal;  // null: accepted
    } cases[] = {
        {"", true, kInvalidIntervalText},       {"0.001", true, kInvalidIntervalText},
        {"0.002", true, nullptr},               {"0.5", false, kFreezeDisplayText},
        {"0.5", true, nullptr},                 {"86400", false, nullptr},
        {"86400.5", false, kInvalidIntervalText}, {"abc", true, kInvalidIntervalText},
    };
    RunState = RunIdle;
    for (const Case& c : cases) {
        RunStartControls controls;
        controls.intervalText = c.text;
        controls.freezeDisplay = c.freeze;
        RunStartPlan plan = PlanRunStart(controls);
        EXPECT_EQ(plan.refusal, c.refusal ? c.refusal : "") << c.text;
        if (!c.refusal) {
            EXPECT_TRUE(plan.timed);
            EXPECT_EQ(plan.offerHighSpeed, plan.interval < 0.1) << c.text;
        }
    }
    // A paused run resumes without the offer.
    RunState = RunPaused;
    RunStartControls fast;
    fast.intervalText = "0.05";
    fast.freezeDisplay = true;
    EXPECT_FALSE(PlanRunStart(fast).offerHighSpeed);
    RunState = RunIdle;
}

TEST(RunStart, AutoAppendSeconds)
{
    DataMode = ModeManualLog;
    for (const auto& [text, seconds] : {std::pair{"0", 0}, {"86401", 0}, {"30", 30}, {"86400", 86400}}) {
        RunStartControls controls;
        controls.autoAppend = true;
        controls.autoAppendText = text;
        int32_t got = -1;
        std::string refusal = CheckAutoAppend(controls, &got);
        EXPECT_EQ(got, seconds) << text;
        EXPECT_EQ(refusal.empty(), seconds != 0) << text;
        if (!refusal.empty()) {
            EXPECT_EQ(refusal, "Please specify an auto append time between 1 seconds and 86400 seconds");
        }
    }
    DataMode = ModeRealTimeTable;
}

TEST(RunStart, HighSpeedModeMarksEveryListForResending)
{
    for (bool on : {true, false}) {
        std::memset(MultilogRecords, 0, sizeof MultilogRecords);
        SetHighSpeedMode(on);
        EXPECT_EQ(HighSpeedMode.load(), on ? 1 : 0);
        for (const MultilogRecord& record : MultilogRecords) EXPECT_EQ(record.resend, 1);
    }
    std::memset(MultilogRecords, 0, sizeof MultilogRecords);
}

TEST(RunStart, HighSpeedItemLimit)
{
    std::memset(MultilogRecords, 0, sizeof MultilogRecords);
    for (const auto& [on, items, refusal] :
         {std::tuple{false, 30, ""}, {true, 18, ""},
          {true, 19, "You have entered 19 Multilog Parameters,\nHigh Speed Mode can only take up to 16."}}) {
        SetHighSpeedMode(on);
        MultilogRecords[0].itemCount = items;
        EXPECT_EQ(CheckHighSpeedItems(), refusal) << on << " " << items;
    }
    SetHighSpeedMode(false);
    std::memset(MultilogRecords, 0, sizeof MultilogRecords);
}

class RowPipeline : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = MakeTempFolder("pipeline");
        CopyBounded(ResultsFilePath, (folder_ + "TandrelResults.DAT").c_str());
        std::memset(MultilogRecords, 0, sizeof MultilogRecords);
        std::memset(InstrumentSlots, 0, sizeof InstrumentSlots);
        InstrumentSlots[0].seriesCode = SeriesKzb68;
        ResetRowPipeline();
        state_ = PollLoopState{};
    }
    void TearDown() override
    {
        ReadResultRow(-1, nullptr);
        DiscardResultsFile();
        std::memset(MultilogRecords, 0, sizeof MultilogRecords);
        MSG msg;  // the rows' announcements went to this thread's queue
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void Select(std::initializer_list<MultilogItem> items)
    {
        MultilogItemList list = {};
        int i = 0;
        for (const MultilogItem& item : items) list.items[i++] = item;
        RebuildMultilogRecord(0, MultilogRecords[0], list);
    }
    RowOutcome Form(std::initializer_list<double> reply, int t)
    {
        double values[kRunInstruments][kMaxMultilogItems + 1] = {};
        int i = 0;
        for (double v : reply) values[0][i++] = v;
        return FormRow(values, t, -1, state_, RowDestination::ResultsFile, run_);
    }

    std::string folder_;
    PollLoopState state_;
    LoggingRunParams run_;
};

TEST_F(RowPipeline, InstrumentClockCountsFromTheFirstReadingAcrossTheWrap)
{
    Select({{3, PhasePh1}});
    const struct {
        double counter;
        uint64_t elapsed;
    } readings[] = {{1048000, 0}, {1048500, 500}, {200, 776}, {0, 776 + 1048576 - 200}};
    for (const auto& r : readings) {
        ASSERT_EQ(Form({r.counter, 7.0}, 1), RowOutcome::Formed);
        EXPECT_EQ(AcquiredRow.elapsedMs, r.elapsed) << r.counter;
        EXPECT_EQ(AcquiredRow.values[0][0], 7.0);
    }
    // A counter that reads 0 at the first reading is a reading like any
    // other: the next one counts from it.
    ResetRowPipeline();
    state_ = PollLoopState{};
    ASSERT_EQ(Form({0, 1.0}, 1), RowOutcome::Formed);
    ASSERT_EQ(Form({250, 1.0}, 1), RowOutcome::Formed);
    EXPECT_EQ(AcquiredRow.elapsedMs, 250u);
}

// Between two readings of one instrument its counter's step counts, with
// as many whole wraps (2^20 ms) as bring it nearest the monotonic clock's
// step; between readings of two instruments, whose counters have nothing in
// common, the monotonic clock's step.
TEST_F(RowPipeline, InstrumentClockCountsWholeWrapsFromTheMonotonicStep)
{
    const struct {
        const char* what;
        int source;
        uint64_t counter, nowMs, elapsed;
    } readings[] = {
        {"the first reading", 0, 1000, 10000, 0},
        {"a second on", 0, 2000, 11000, 1000},
        {"an interval of half an hour", 0, 753424, 1811000, 1801000},
        {"exactly one wrap", 0, 753424, 2859576, 2849576},
        {"the clocks a little apart", 0, 754424, 2860616, 2850576},
        {"a wrap within a short step", 0, 200, 3154998, 3144928},
        {"another instrument's counter", 1, 99999, 3155498, 3145428},
        {"a second on by that counter", 1, 100999, 3156498, 3146428},
        {"a pause of three hours", 1, 415239, 13956498, 13946428},
    };
    InstrumentClock clock;
    for (const auto& r : readings)
        EXPECT_EQ(CountInstrumentTime(clock, r.source, r.counter, r.nowMs, 0), r.elapsed) << r.what;
}

TEST_F(RowPipeline, FrequencyIsCheckedAtItsOwnPosition)
{
    Select({{3, PhasePh1}, {1, PhasePh1}});  // volts, then frequency
    EXPECT_EQ(Form({3e6, 50.0}, 0), RowOutcome::Formed);
    EXPECT_EQ(AcquiredRow.values[0][1], 50.0);
    EXPECT_EQ(Form({10.0, 2.5e6}, 0), RowOutcome::FrequencyLimit);
    EXPECT_EQ(Form({1e3, 10.0, 2.5e6}, 1), RowOutcome::FrequencyLimit) << "after the time item";
    ResultRow row;
    EXPECT_EQ(ReadResultRow(0, &row), 0);
    EXPECT_EQ(ReadResultRow(1, &row), -1) << "only the first row was formed";
}

// The program integrates (integrated items beside a THD item). An average
// is the integral over the time it took: a pause, which is not integrated,
// does not water it down. A steady 3600 W averages 3600 W throughout.
TEST_F(RowPipeline, AnAverageIsTheIntegralOverTheTimeIntegrated)
{
    constexpr int kWatts = 2, kIntegratedWatts = 19, kAverageWatts = 29, kVoltageThd = 74;
    Select({{kWatts, PhasePh1}, {kIntegratedWatts, PhasePh1}, {kAverageWatts, PhasePh1}, {kVoltageThd, PhasePh1}});
    const auto row = [this] {
        EXPECT_EQ(Form({3600.0, 0.0, 0.0, 0.0}, 0), RowOutcome::Formed);
        return std::pair{AcquiredRow.values[0][1], AcquiredRow.values[0][2]};
    };
    row();
    Sleep(50);
    const auto [integral, average] = row();
    EXPECT_GT(integral, 0.0);
    EXPECT_NEAR(average, 3600.0, 1e-6);
    // The run pauses and resumes: the next row adds nothing for the pause.
    state_.restartIntegration = true;
    Sleep(300);
    const auto [resumedIntegral, resumedAverage] = row();
    EXPECT_EQ(resumedIntegral, integral);
    EXPECT_NEAR(resumedAverage, 3600.0, 1e-6);
    Sleep(50);
    EXPECT_NEAR(row().second, 3600.0, 1e-6);
}

}  // namespace
