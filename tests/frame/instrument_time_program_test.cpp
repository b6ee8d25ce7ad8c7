// Instrument time stamps end to end: the real program with "Use KZB Time"
// ticked in its settings, four simulated instruments connected through the
// connection dialog, instrument 1 choosing nothing and instruments 2 to 4
// logging at 1 s. Instrument 1 is never read, so the rows are timed by the
// counter of instrument 2 (on the COM port), and their elapsed times go on.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/control_ids.h"
#include "frame/settings_ids.h"
#include "kzbsim/kzbsim.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "person_steps.h"
#include "resources/resource_ids.h"
#include "support/press.h"
#include "support/program_bench.h"
#include "support/test_env.h"
#include "views/measure_view.h"

namespace {

constexpr int kVa = 3, kWatts = 2;
constexpr uint64_t kCounterWrap = 1048576;

class InstrumentTimeProgramTest : public ProgramBench {
protected:
    void SetUp() override
    {
        if (ProgramComPort(TestGroup::Frame).empty()) GTEST_SKIP() << "no COM port pair";
        SetUpBench("instrument-time-program",
                   {{SeriesKzb68, true, 51}, {SeriesKzb68, false, 0}, {SeriesKzb68, true, 52}, {SeriesKzb68, true, 53}});
        if (HasFatalFailure()) return;
        StartProgram();
        if (HasFatalFailure()) return;
        Connect(4);
    }

    // "Settings ..." from the menu, "Use KZB Time" ticked, OK.
    ::testing::AssertionResult UseInstrumentTime() const
    {
        ::testing::AssertionResult chosen = ChooseCommand(IDM_SETTINGS);
        if (!chosen) return chosen;
        HWND dialog = program_.Dialog("Pellucor Settings");
        if (!dialog) return ::testing::AssertionFailure() << "no settings dialog";
        ::testing::AssertionResult ticked = Tick(GetDlgItem(dialog, IDC_SETTINGS_KZB_TIME));
        if (!ticked) return ticked;
        ::testing::AssertionResult ok = Press(GetDlgItem(dialog, IDOK));
        if (!ok) return ok;
        if (!WaitUntil([dialog] { return !IsWindow(dialog); }, 30000))
            return ::testing::AssertionFailure() << "the settings dialog stayed open";
        program_.Settle();
        return ::testing::AssertionSuccess();
    }
};

TEST_F(InstrumentTimeProgramTest, RowsTimedByTheInstrumentsGoOnWhenInstrumentOneChoosesNothing)
{
    ASSERT_TRUE(UseInstrumentTime());
    ASSERT_TRUE(PressControl(kMultilogButton));
    ASSERT_TRUE(ChooseInSelectionDialog(program_, {{}, {{kWatts, PhasePh1}}, {{kVa, PhasePh2}}, {{kWatts, PhasePh3}}}))
        << program_.OpenWindows();
    program_.Settle();

    ASSERT_TRUE(TypeInto(kIntervalField, "1"));
    ReadyInstruments();
    ASSERT_TRUE(PressRunButton("STOP")) << program_.OpenWindows();
    WaitUntil([&] { return ReadResultRows(results_).size() >= 4; }, 60000);
    // The operator sees the time go on.
    EXPECT_TRUE(WaitUntil([&] { return Text(kElapsedTimeField) >= "00:00:03"; }, 30000)) << Text(kElapsedTimeField);
    ASSERT_TRUE(PressRunButton("START", 30000));
    program_.Settle();

    const std::vector<ResultRow> rows = ReadResultRows(results_);
    ASSERT_GE(rows.size(), 4u);
    for (const std::string& command : sims_[0]->Commands()) EXPECT_NE(command, "MULTI#?") << "instrument 1 is read";
    // Instrument 2's readings: its time counter, then its watts.
    const std::vector<std::vector<double>> sent = RunReadings(1);
    ASSERT_LE(rows.size(), sent.size());
    const auto counter = [&](size_t r) { return static_cast<uint64_t>(sent[r][0]); };
    EXPECT_EQ(rows[0].elapsedMs, 0u);
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(sent[r].size(), 2u);
        ASSERT_EQ(rows[r].values[1][0], sent[r][1]);
        ASSERT_EQ(rows[r].elapsedMs, (counter(r) + kCounterWrap - counter(0)) % kCounterWrap);
        if (r > 0) { ASSERT_GT(rows[r].elapsedMs, rows[r - 1].elapsedMs) << "the time goes on"; }
    }
    EXPECT_TRUE(CloseDecliningTheSave({kSaveResultsQuestion}, kLongestUnansweredMs));
}

}  // namespace
