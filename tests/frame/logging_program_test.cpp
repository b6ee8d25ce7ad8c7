// Logging runs end to end: the real program, connected to four simulated
// instruments (one on the COM port, three on the LAN), runs timed, free-running
// and high-speed runs from its measure view, pressed as an operator does.
// The rows are checked by reading the results file back by its layout; the
// conversations on the wire and an equation evaluated into the rows are
// checked too.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/control_ids.h"
#include "base/numbers.h"
#include "kzbsim/kzbsim.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "resources/resource_ids.h"
#include "support/press.h"
#include "support/program_bench.h"
#include "support/test_env.h"
#include "views/measure_view.h"

namespace {

using Lines = std::vector<std::string>;
using Readings = std::vector<std::vector<double>>;

// equation.dat: the header record and one equation.
void WriteEquationStore(const std::string& path, const char* name, const char* text)
{
    std::vector<char> bytes(2048, 0);
    std::strcpy(&bytes[1], "Unknown Eqn");
    std::strcpy(&bytes[1024 + 1], name);
    std::strcpy(&bytes[1024 + 32], text);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

size_t CountOf(const Lines& lines, const std::string& line)
{
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

constexpr int kVa = 3, kWatts = 2, kEquation = 10001;

// Instrument 1 on the COM port logs VA and watts of phase 1 and the
// equation "twice the watts plus one"; 2 to 4 on the LAN log one or two
// values each.
const std::vector<SelectionItems> kLists = {
    {{kVa, PhasePh1}, {kWatts, PhasePh1}, {kEquation, 0}},
    {{kWatts, PhasePh2}, {kVa, PhasePh3}},
    {{kVa, PhasePh2}},
    {{kWatts, PhasePh3}, {kVa, PhasePh1}},
};
const Lines kListLines[4] = {
    {"multil,1,1,3", "multil,2,1,2"},
    {"multil,1,2,2", "multil,2,3,3"},
    {"multil,1,2,3"},
    {"multil,1,3,2", "multil,2,1,3"},
};
// The instrument values of each list (the equation is computed).
constexpr int kSent[4] = {2, 2, 1, 2};
// How long a close may take, its save offer declined: well under an
// instrument's reply time-out, which it must not wait out.
constexpr DWORD kClosingAtOnceMs = kLongestUnansweredMs;

class LoggingProgramTest : public ProgramBench {
protected:
    void SetUp() override
    {
        if (ProgramComPort(TestGroup::Frame).empty()) GTEST_SKIP() << "no COM port pair";
        SetUpBench("logging-program", kFourKzb68s, "30000", [](kzbsim::Instrument& sim, size_t k) {
                       const double scale = static_cast<double>(k + 1);
                       sim.SetReadingSource([scale](int r) {
                           return std::vector<double>{230.5 + r + scale / 8, -12.25 * r - scale, 0.5 * r + scale};
                       });
                   });
        if (HasFatalFailure()) return;
        equationStore_ = folders_->DataFolder() + "equation.dat";
        WriteEquationStore(equationStore_, "Twice", "WattsPH1KZB1 * 2 + 1");
        StartOnTheLastRunsSelections(kLists);
        if (HasFatalFailure()) return;
        Connect(4);
    }

    size_t ListedLines() const { return static_cast<size_t>(ListedRows()); }

    // Presses START and waits until the run shows "STOP".
    void StartRun()
    {
        ReadyInstruments();
        ASSERT_TRUE(PressRunButton("STOP")) << program_.OpenWindows();
    }

    // Presses STOP; true when the run ended within the bound.
    bool StopRun()
    {
        const bool stopped = PressRunButton("START", 30000);
        program_.Settle();
        return stopped;
    }

    void WaitForRows(size_t rows, DWORD timeoutMs = 60000) const
    {
        WaitUntil([&] { return ReadResultRows(results_).size() >= rows; }, timeoutMs);
    }

    // "MULTILOG", then Cancel: the selection dialog closes without a change,
    // and the view builds the list's columns again.
    void ChooseSelectionsAndCancel() const
    {
        ASSERT_TRUE(PressControl(kMultilogButton));
        HWND selection = program_.Dialog("KZB1 Multi Log Selection");
        ASSERT_NE(selection, nullptr);
        ASSERT_TRUE(Press(GetDlgItem(selection, IDCANCEL)));
        ASSERT_TRUE(WaitUntil([selection] { return !IsWindow(selection); }, 30000));
        program_.Settle();
    }

    // Instrument k's cells of each file row equal what its simulator sent in
    // this run, in order from the run's first reading: not one reading is
    // lost. Instrument 1's equation cell is computed from its watts.
    void ExpectRowsHoldReadings(const std::vector<ResultRow>& rows) const
    {
        EXPECT_EQ(ReadResultsHeader(results_).magic, kResultsFileMagic);
        ASSERT_FALSE(rows.empty());
        for (size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(k + 1);
            const Readings sent = RunReadings(k);
            ASSERT_LE(rows.size(), sent.size());
            for (size_t r = 0; r < rows.size(); ++r)
                for (int i = 0; i < kSent[k]; ++i)
                    ASSERT_EQ(rows[r].values[k][i], sent[r][static_cast<size_t>(i)]) << "row " << r << " value " << i;
        }
        for (size_t r = 0; r < rows.size(); ++r)
            ASSERT_DOUBLE_EQ(rows[r].values[0][2], rows[r].values[0][1] * 2 + 1) << "row " << r;
    }

    // A free-running round in which one instrument's line comes too late
    // forms no row by design, and the others' lines of that round go with
    // it; on a loaded machine that can happen. So each instrument's rows are
    // its readings in order with at most such whole rounds left out: every
    // row is a reading of this run, later than the row before.
    void ExpectRowsFollowReadings(const std::vector<ResultRow>& rows) const
    {
        EXPECT_EQ(ReadResultsHeader(results_).magic, kResultsFileMagic);
        ASSERT_FALSE(rows.empty());
        for (size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(k + 1);
            const Readings sent = RunReadings(k);
            size_t next = 0;
            for (size_t r = 0; r < rows.size(); ++r) {
                auto same = [&](const std::vector<double>& reading) {
                    for (int i = 0; i < kSent[k]; ++i)
                        if (rows[r].values[k][i] != reading[static_cast<size_t>(i)]) return false;
                    return true;
                };
                while (next < sent.size() && !same(sent[next])) ++next;
                ASSERT_LT(next, sent.size()) << "row " << r << " is no later reading of this run";
                ++next;
            }
        }
        for (size_t r = 0; r < rows.size(); ++r)
            ASSERT_DOUBLE_EQ(rows[r].values[0][2], rows[r].values[0][1] * 2 + 1) << "row " << r;
    }

    std::string equationStore_;
};

TEST_F(LoggingProgramTest, TimedFreeRunningAndHighSpeedRunsLogWhatTheInstrumentsSent)
{
    ASSERT_TRUE(MarkListsForSending());

    {
        SCOPED_TRACE("timed at 1 s");
        ASSERT_TRUE(TypeInto(kIntervalField, "1"));
        StartRun();
        WaitForRows(3);
        ASSERT_TRUE(StopRun());
        const std::vector<ResultRow> rows = ReadResultRows(results_);
        ASSERT_GE(rows.size(), 3u);
        ExpectRowsHoldReadings(rows);
        EXPECT_EQ(rows[0].elapsedMs, 0u);
        EXPECT_NEAR(static_cast<double>(rows[2].elapsedMs), 2000.0, 900.0);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k + 1);
            Lines expected = AcceptedSetupLines(kListLines[k]);
            expected.insert(expected.end(), RunReadings(k).size(), "MULTI#?");
            EXPECT_EQ(sims_[k]->Commands(), expected);
        }
        // The list holds a row per row of the file (new lines reach it
        // together, a moment later); the elapsed time shows.
        WaitUntil([&] { return ListedLines() == rows.size(); }, 30000);
        EXPECT_EQ(ListedLines(), rows.size());
        EXPECT_EQ(Text(kElapsedTimeField).size(), 8u);
        ASSERT_TRUE(ClearLog());
        EXPECT_TRUE(ReadResultRows(results_).empty());
    }
    {
        SCOPED_TRACE("timed at 0.1 s with Freeze Display");
        ASSERT_TRUE(TypeInto(kIntervalField, "0.1"));
        ASSERT_TRUE(TickControl(kFreezeCheck));
        StartRun();
        WaitForRows(10);
        ASSERT_TRUE(StopRun());
        const std::vector<ResultRow> rows = ReadResultRows(results_);
        ASSERT_GE(rows.size(), 10u);
        ExpectRowsHoldReadings(rows);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k + 1);
            const Lines commands = sims_[k]->Commands();
            // Each instrument gets the "fast,on" block in its own preparation
            // and in every later one, the "fast,off" block in its own stop and
            // every earlier one; the lists are not sent again.
            EXPECT_EQ(CountOf(commands, "fast,on"), 8u * static_cast<size_t>(4 - k));
            EXPECT_EQ(CountOf(commands, "fast,off"), 3u * static_cast<size_t>(k + 1));
            EXPECT_EQ(CountOf(commands, "MULTI#?"), RunReadings(k).size());
            EXPECT_EQ(CountOf(commands, "SUSPEN,ON"), 0u);
        }
        ASSERT_TRUE(ClearLog());
    }
    {
        SCOPED_TRACE("free-running");
        ASSERT_TRUE(TickControl(kFreezeCheck, false));
        ASSERT_TRUE(TickControl(kInstrumentRadio));
        StartRun();
        WaitForRows(5);
        ASSERT_TRUE(StopRun());
        const std::vector<ResultRow> rows = ReadResultRows(results_);
        ASSERT_GE(rows.size(), 5u);
        ExpectRowsFollowReadings(rows);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k + 1);
            const Lines commands = sims_[k]->Commands();
            EXPECT_GE(CountOf(commands, "multilog,50?"), 1u);
            EXPECT_EQ(CountOf(commands, "MULTI#?"), 0u);
        }
        ASSERT_TRUE(ClearLog());
    }
    {
        SCOPED_TRACE("high-speed");
        ASSERT_TRUE(PressAnswering(kHighSpeedButton));
        ASSERT_EQ(Text(kHighSpeedButton), "Exit Highspeed\r\nMode");
        StartRun();
        HWND list = Control(kResultsList);
        auto listed = [&] { return ListedLines(); };
        WaitUntil([&] { return listed() >= 20; }, 60000);
        ASSERT_TRUE(StopRun());
        const size_t rows = listed();
        ASSERT_GE(rows, 20u);
        const Lines commands = sims_[0]->Commands();
        EXPECT_EQ(CountOf(commands, "primary,on"), 1u);
        EXPECT_EQ(CountOf(commands, "resolu,binary"), 1u);
        EXPECT_GE(CountOf(commands, "multilog,2000?"), 1u);
        EXPECT_EQ(CountOf(commands, "primary,off"), 1u);
        EXPECT_EQ(CountOf(commands, "resolu,normal"), 1u);
        // Only instrument 1 streams; its rows are listed with their values
        // (after the instrument's time counter when the reading has one).
        EXPECT_EQ(CountOf(sims_[1]->Commands(), "multilog,2000?"), 0u);
        // The values of each reading, after the instrument's time counter
        // when it has one; the list starts at the run's first reading.
        Readings sent = RunReadings(0);
        for (std::vector<double>& reading : sent)
            if (reading.size() == 3) reading.erase(reading.begin());
        auto text = [](double value) {
            char cell[64];
            std::snprintf(cell, sizeof cell, "%f", value);
            return std::string(cell);
        };
        ASSERT_LE(rows, sent.size());
        for (int r : {0, 1, static_cast<int>(rows) - 1}) {
            SCOPED_TRACE(r);
            const std::vector<double>& reading = sent[static_cast<size_t>(r)];
            ASSERT_EQ(reading.size(), 2u);
            EXPECT_EQ(RemoteCellText(program_.ProcessId(), list, r, 0), std::to_string(r + 1));
            EXPECT_EQ(RemoteCellText(program_.ProcessId(), list, r, 2), text(reading[0]));
            EXPECT_EQ(RemoteCellText(program_.ProcessId(), list, r, 3), text(reading[1]));
            EXPECT_EQ(RemoteCellText(program_.ProcessId(), list, r, 4), text(reading[1] * 2 + 1));
        }
    }
    // The rows held in memory are offered for saving; nothing else holds
    // the close up.
    EXPECT_TRUE(CloseDecliningTheSave({kSaveResultsQuestion}, kClosingAtOnceMs));
}

// An instrument falls silent mid-run, on the COM port and on the LAN: the
// program goes on answering while the run waits out its reply time-out,
// STOP ends the run, and every row received before is in the results file
// as the instruments sent it.
TEST_F(LoggingProgramTest, AnInstrumentFallingSilentNeitherHangsTheProgramNorLosesRows)
{
    ASSERT_TRUE(MarkListsForSending());
    ASSERT_TRUE(TypeInto(kIntervalField, "1"));
    for (int k : {0, 2}) {
        SCOPED_TRACE(k == 0 ? "instrument 1 on the COM port" : "instrument 3 on the LAN");
        StartRun();
        WaitForRows(2);
        sims_[k]->SetFault(kzbsim::Fault::Silent);
        const size_t before = ReadResultRows(results_).size();
        ASSERT_GE(before, 2u);
        // The first thing asked of the silent instrument goes unanswered; it
        // is asked again only once the run has waited out the reply time-out.
        // The window answers all the while.
        const size_t asked = sims_[k]->Commands().size();
        const Answering answering = WatchAnswering(
            program_.main, [&] { return sims_[k]->Commands().size() >= asked + 2; }, 60000);
        EXPECT_TRUE(answering.done) << "the silent instrument was not asked again";
        EXPECT_LT(answering.worstGapMs, kLongestUnansweredMs) << "the window did not answer while the run waited";
        EXPECT_TRUE(StopRun());
        const std::vector<ResultRow> rows = ReadResultRows(results_);
        ASSERT_GE(rows.size(), before);
        ExpectRowsHoldReadings(rows);
        if (k == 2) break;  // closing with the instrument still silent, below
        sims_[k]->SetFault(kzbsim::Fault::None);
        WaitForQuiet();
        ASSERT_TRUE(ClearLog());
    }
    // Closing ends at once, although instrument 3 still says nothing: the
    // rows are offered for saving, and the close waits for no reply of it.
    EXPECT_TRUE(CloseDecliningTheSave({kSaveResultsQuestion}, kClosingAtOnceMs));
}

TEST_F(LoggingProgramTest, AFailingEquationReachesMathsLogAndTheOperator)
{
    // The equation now names instrument 1's watts on phase 2, which its list
    // does not hold; choosing the selections (here: cancelled) prepares the
    // equations again.
    WriteEquationStore(equationStore_, "Twice", "WattsPH2KZB1 * 2 + 1");
    ChooseSelectionsAndCancel();

    const std::string message = "The variable <WattsPH2KZB1> is not in your multilog selection";
    // maths.log lies in the program's own temporary folder.
    FILE* log = std::fopen((folders_->TempFolder() + "maths.log").c_str(), "rb");
    ASSERT_NE(log, nullptr);
    char text[1024] = {};
    std::fread(text, 1, sizeof text - 1, log);
    std::fclose(log);
    EXPECT_EQ(std::string(text), message + "\r\n");

    // START shows the operator the log instead of starting a run.
    ASSERT_TRUE(TypeInto(kIntervalField, "1"));
    ASSERT_TRUE(PressControl(kRunButton));
    HWND errors = program_.Dialog("Multilog Maths Errors");
    ASSERT_NE(errors, nullptr) << Text(kRunButton) << "\n" << program_.OpenWindows();
    EXPECT_NE(TextOf(GetDlgItem(errors, 1398)).find(message), std::string::npos) << TextOf(GetDlgItem(errors, 1398));
    ASSERT_TRUE(Press(GetDlgItem(errors, IDCANCEL)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(errors); }, 30000));
    program_.Settle();
    EXPECT_EQ(Text(kRunButton), "START");
    for (auto& sim : sims_) EXPECT_EQ(CountOf(sim->Commands(), "MULTI#?"), 0u);
    EXPECT_TRUE(program_.Close());
}

TEST_F(LoggingProgramTest, ARunKilledMidWayLeavesEveryCompleteRowForTheNextStart)
{
    ASSERT_TRUE(MarkListsForSending());
    ASSERT_TRUE(TypeInto(kIntervalField, "1"));
    StartRun();
    WaitForRows(3);
    program_.Stop();  // ends the process at once, mid-run
    const std::vector<ResultRow> rows = ReadResultRows(results_);
    ASSERT_GE(rows.size(), 3u);
    ExpectRowsHoldReadings(rows);

    ASSERT_TRUE(program_.Start(*folders_));
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDYES),
              "The last Multilog results were not saved.\n\nWould you like to reload the last Multilog session");
    program_.Settle();
    view_ = MeasureViewOf(program_);
    ASSERT_NE(view_, nullptr);
    // The list holds every row of the killed run, and the file keeps them
    // as they were.
    HWND list = Control(kResultsList);
    DWORD_PTR items = 0;
    WaitUntil(
        [&] {
            SendMessageTimeoutA(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 10000, &items);
            return items >= rows.size();
        },
        30000);
    EXPECT_EQ(items, rows.size());
    const std::vector<ResultRow> kept = ReadResultRows(results_);
    ASSERT_EQ(kept.size(), rows.size());
    EXPECT_EQ(std::memcmp(kept.data(), rows.data(), rows.size() * sizeof(ResultRow)), 0);
}

// What the operator watches of a run in the measure view: the list filling
// live, the panels as tables and as graphs (photographed beside the test
// executables), and in a manual log the notes of the appended rows, which a
// refresh of the list keeps.
TEST_F(LoggingProgramTest, TheMeasureViewShowsARunLiveAndKeepsTheNotesOfAManualLog)
{
    ASSERT_TRUE(MarkListsForSending());
    HWND list = Control(kResultsList);
    auto listed = [&] { return ListedLines(); };
    auto shot = [&](const char* name) {
        program_.Settle();
        RedrawWindow(program_.main, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Sleep(500);
        EXPECT_TRUE(SaveWindowScreenshot(program_.main, TestExecutableFolder() + name)) << name;
    };
    const size_t reloaded = listed();
    ASSERT_TRUE(TypeInto(kIntervalField, "0.5"));
    ASSERT_TRUE(TickControl(kFreezeCheck));
    StartRun();
    WaitUntil([&] { return listed() >= reloaded + 4; }, 60000);
    EXPECT_GE(listed(), reloaded + 4) << "the list fills while the run goes on";
    // The run reads the configuration objects: "Saved Config" Load and
    // Import, which rewrite them, wait for its end; Save does not.
    EXPECT_TRUE(MenuCommandState(program_.main, IDM_LOAD_CONFIG_FIRST) & MF_GRAYED);
    EXPECT_TRUE(MenuCommandState(program_.main, IDM_IMPORT_CONFIG) & MF_GRAYED);
    EXPECT_FALSE(MenuCommandState(program_.main, IDM_SAVE_CONFIG_FIRST) & (MF_GRAYED | MF_DISABLED));
    shot("measure_view_table.bmp");
    ASSERT_TRUE(PressToEnd(kGraphButton));  // GRAPH
    WaitUntil([&] { return listed() >= reloaded + 8; }, 60000);
    shot("measure_view_graph.bmp");
    ASSERT_TRUE(PressToEnd(kLogButton));  // LOG
    // The press posts the refresh that lays the view out again.
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(list) != FALSE; }, 30000)) << "LOG shows the list";
    shot("measure_view_list.bmp");
    ASSERT_TRUE(StopRun());

    const std::vector<ResultRow> rows = ReadResultRows(results_);
    WaitUntil([&] { return listed() == reloaded + rows.size(); }, 30000);
    ASSERT_EQ(listed(), reloaded + rows.size()) << "a line for every row";
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    // Number, time, then every instrument's values: 3 + 2 + 1 + 2.
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 2 + 8);
    const int last = static_cast<int>(listed()) - 1;
    char value[128];
    FormatEngineering(rows.back().values[3][1], value, sizeof value);
    EXPECT_EQ(RemoteCellText(program_.ProcessId(), list, last, 0), std::to_string(rows.size()));
    EXPECT_EQ(RemoteCellText(program_.ProcessId(), list, last, 9), std::string(value) + "VA")
        << "instrument 4's second value, the last column";

    // A manual log: two appends with notes.
    ASSERT_TRUE(ClearLog());
    EXPECT_EQ(listed(), 0u);
    ASSERT_TRUE(TickControl(kManualLogRadio));
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 2 + 8 + 1) << "a notes column";
    for (auto& sim : sims_) WaitUntil([&] { return sim->StreamRemaining() == 0; }, 30000);
    ASSERT_TRUE(PressControl(kRunButton));
    ASSERT_TRUE(WaitUntil([&] { return Text(kRunButton) == "PAUSE"; }, 60000)) << Text(kRunButton);
    const char* notes[] = {"warm-up\r\nfinished", "load step"};
    for (size_t n = 0; n < 2; ++n) {
        WaitForRows(2 * n + 1);  // each append takes a newer row
        ASSERT_TRUE(TypeInto(kNotesField, notes[n]));
        ASSERT_TRUE(PressToEnd(kAppendButton));
        EXPECT_EQ(Text(kNotesField), "") << "the field is emptied";
    }
    ASSERT_TRUE(PressControl(kRunButton));
    ASSERT_TRUE(WaitUntil([&] { return Text(kRunButton) == "START"; }, 30000));
    program_.Settle();
    WaitUntil([&] { return listed() == 2u; }, 30000);
    ASSERT_EQ(listed(), 2u);
    ChooseSelectionsAndCancel();  // rebuilds the columns
    EXPECT_EQ(RemoteCellText(program_.ProcessId(), list, 0, 10), "warm-up finished");
    EXPECT_EQ(RemoteCellText(program_.ProcessId(), list, 1, 10), "load step");
    ASSERT_TRUE(PressToEnd(kLogButton));
    shot("measure_view_notes.bmp");
    ASSERT_TRUE(ClearLog());
    EXPECT_TRUE(program_.Close());
}

}  // namespace
