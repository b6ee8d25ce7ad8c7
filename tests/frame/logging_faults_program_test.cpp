// Logging runs of the real program when something goes wrong, driven as an
// operator drives them: an instrument that does not answer when START sets
// it up (on the COM port and on the LAN), a results file or CSV log that
// another program holds so that no row can be written to it, and a scheduled
// test stopped by hand. The operator is told once and plainly, the window
// never stops answering, and every row written before stays. Its own ctest
// entry with the other logging runs of the program.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kzbsim/kzbsim.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "logging/multilog_ids.h"
#include "logging/row_dispatch.h"
#include "logging/scheduler_ids.h"
#include "person_steps.h"
#include "resources/resource_ids.h"
#include "support/press.h"
#include "support/program_bench.h"
#include "support/test_env.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int kWatts = 2, kVa = 3, kIntegratedWatts = 19;

// Instrument 1 (on the COM port) logs its watts and their integral, which it
// keeps itself; instrument 2 (on the LAN) its VA.
const std::vector<SelectionItems> kLists = {
    {{kWatts, PhasePh1}, {kIntegratedWatts, PhasePh1}},
    {{kVa, PhasePh2}},
};

class LoggingFaultsProgramTest : public ProgramBench {
protected:
    void SetUp() override
    {
        if (ProgramComPort(TestGroup::Frame).empty()) GTEST_SKIP() << "no COM port pair";
        SetUpBench("logging-faults", {{SeriesKzb68, false, 0}, {SeriesKzb68, true, 61}}, "40000");
        if (HasFatalFailure()) return;
        csv_ = folder_ + "log.txt";
        StartOnTheLastRunsSelections(kLists);
        if (HasFatalFailure()) return;
        Connect(2);
    }

    // Instrument k's values of each row of the results file.
    std::vector<std::vector<double>> FileRowValues(size_t k) const
    {
        std::vector<std::vector<double>> rows;
        for (const ResultRow& row : ReadResultRows(results_))
            rows.emplace_back(row.values[k], row.values[k] + kLists[k].size());
        return rows;
    }

    // Marks every list for sending, so that START sets the instruments up;
    // then a timed run every second.
    void PrepareTimedRun() const
    {
        ASSERT_TRUE(MarkListsForSending());
        ASSERT_EQ(Text(kHighSpeedButton), "Enter Highspeed\r\nMode");
        ASSERT_TRUE(TypeInto(kIntervalField, "1"));
    }

    // Presses START; true once the button reads "STOP".
    ::testing::AssertionResult Start()
    {
        for (auto& sim : sims_) sim->ClearReceived();
        return PressRunButton("STOP");
    }

    // Presses the run button while it reads "STOP"; true once it reads "START".
    ::testing::AssertionResult Stop() { return PressRunButton("START"); }

    // Opens the file for reading as another program would, letting no one
    // write; the program has the CSV log open only while it writes a row,
    // the results file while a run runs.
    static HANDLE Hold(const std::string& path)
    {
        HANDLE held = INVALID_HANDLE_VALUE;
        WaitUntil(
            [&] {
                held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
                return held != INVALID_HANDLE_VALUE;
            },
            30000);
        return held;
    }

    // The run stops with the one message naming the file and the reason:
    // once the run has ended and the program has handled all that was
    // posted to it before, no second one is made.
    void ExpectTheRunStoppedFor(const std::string& path)
    {
        EXPECT_EQ(program_.AnswerBox("Pellucor", IDOK, 60000),
                  RowNotWrittenText(RowWriteFailure{path, ERROR_SHARING_VIOLATION}));
        EXPECT_TRUE(WaitUntil([&] { return Text(kRunButton) == "START"; }, 30000)) << Text(kRunButton);
        EXPECT_TRUE(program_.CatchUp());
        EXPECT_FALSE(program_.Holds("#32770", "Pellucor")) << "one message";
    }

    // Starts a run and, once rows are coming, holds the file at path as
    // another program would: the run stops (ExpectTheRunStoppedFor). The
    // file is let go again.
    void RunUntilTheFileIsHeld(const std::string& path)
    {
        ASSERT_TRUE(Start());
        WaitUntil([&] { return FileRowValues(0).size() >= 2; }, 60000);
        HANDLE held = Hold(path);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        ExpectTheRunStoppedFor(path);
        CloseHandle(held);
    }

    // The results file is the run's own while it runs: a run logs a few
    // rows and is stopped, another program then holds the file, and START
    // again stops at once (ExpectTheRunStoppedFor). The file is let go again.
    void RunThenHoldTheResultsFileAndStartAgain()
    {
        ASSERT_TRUE(Start());
        WaitUntil([&] { return FileRowValues(0).size() >= 2; }, 60000);
        ASSERT_TRUE(Stop());
        HANDLE held = Hold(results_);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        // The refusal may stop the run before the button is seen to read
        // "STOP": the message tells.
        ASSERT_TRUE(PressControl(kRunButton));
        ExpectTheRunStoppedFor(results_);
        CloseHandle(held);
    }

    // Each instrument's values of every row of the results file are readings
    // it sent, in order from the first, none left out.
    void ExpectRowsHoldReadings() const
    {
        for (size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k + 1);
            const auto rows = FileRowValues(k);
            const auto sent = sims_[k]->SentReadings();
            ASSERT_FALSE(rows.empty());
            ASSERT_LE(rows.size(), sent.size());
            for (size_t r = 0; r < rows.size(); ++r)
                for (size_t i = 0; i < kLists[k].size(); ++i) ASSERT_EQ(rows[r][i], sent[r][i]) << "row " << r;
        }
    }

    std::string csv_;
};

// START against an instrument that answers nothing: its set-up is given up
// after one reply time-out and the operator is told which instrument; the
// window answers all the while (instrument 1's integrating selection has
// START wait until the instruments are prepared), and the run button ends
// the run.
TEST_F(LoggingFaultsProgramTest, StartAgainstASilentInstrumentNamesItAndKeepsTheWindowAnswering)
{
    for (int k : {0, 1}) {
        SCOPED_TRACE(k == 0 ? "instrument 1 on the COM port" : "instrument 2 on the LAN");
        PrepareTimedRun();
        sims_[k]->SetFault(kzbsim::Fault::Silent);
        for (auto& sim : sims_) sim->ClearReceived();
        ASSERT_TRUE(PressControl(kRunButton));
        // The set-up waits out the instrument's reply time-out before the
        // operator is told; the window answers all the while, and after.
        const Answering setUp =
            WatchAnswering(program_.main, [&] { return program_.Dialog("Pellucor", 0) != nullptr; }, 60000);
        EXPECT_TRUE(setUp.done) << "no message";
        EXPECT_LT(setUp.worstGapMs, kLongestUnansweredMs) << "the window froze while instrument " << k + 1
                                                          << " was set up";
        EXPECT_EQ(program_.AnswerBox("Pellucor", IDOK, 0),
                  "Logging could not start: instrument " + std::to_string(k + 1) + " did not answer.");
        const Answering after =
            WatchAnswering(program_.main, [&] { return Text(kRunButton) == "STOP"; }, 30000);
        EXPECT_TRUE(after.done) << Text(kRunButton);
        EXPECT_LT(after.worstGapMs, kLongestUnansweredMs);
        EXPECT_TRUE(Stop());
        const Lines commands = sims_[k]->Commands();
        const Lines setup = {"SUSPEN,ON", "*ESR?", "SUSPEN,OFF"};
        ASSERT_GE(commands.size(), setup.size());
        EXPECT_NE(std::search(commands.begin(), commands.end(), setup.begin(), setup.end()), commands.end());
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "DAV?"), 0);
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "multil,0"), 0);
        sims_[k]->SetFault(kzbsim::Fault::None);
        WaitForQuiet();
        ASSERT_TRUE(ClearLog());
    }
    EXPECT_TRUE(program_.Close());
}

// The results file, then the CSV log of "Direct log to .CSV", held by
// another program so that no row can be written: the run stops, the
// operator is told once which file and why, and the rows before stay.
TEST_F(LoggingFaultsProgramTest, ARowThatCannotBeWrittenStopsTheRunWithOneMessage)
{
    PrepareTimedRun();
    {
        SCOPED_TRACE("the results file");
        RunThenHoldTheResultsFileAndStartAgain();
        if (HasFatalFailure()) return;
        ExpectRowsHoldReadings();
        const size_t rows = FileRowValues(0).size();
        DWORD_PTR listed = 0;
        SendMessageTimeoutA(Control(kResultsList), LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 10000, &listed);
        EXPECT_EQ(listed, rows) << "only the rows written were announced";
        ASSERT_TRUE(ClearLog());
    }
    {
        SCOPED_TRACE("the direct CSV log");
        ASSERT_TRUE(TickControl(kDirectCsvRadio));
        ASSERT_TRUE(WhenUsable(kCsvField));
        ASSERT_TRUE(ClickInto(Control(kCsvField)));
        program_.AnswerFileDialog("Select file for CSV logging", csv_);
        ASSERT_EQ(Text(kCsvField), csv_);
        RunUntilTheFileIsHeld(csv_);
        if (HasFatalFailure()) return;
        // The log holds its marker, its heading and whole lines of the rows
        // before, each as the results file holds it.
        const std::string text = ReadFileBytes(csv_);
        std::vector<std::string> lines;
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find("\r\n", at);
            ASSERT_NE(end, std::string::npos) << "a line without its end: " << text.substr(at);
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        ASSERT_GE(lines.size(), 3u) << text;
        EXPECT_EQ(lines[0], "#8193685");
        EXPECT_EQ(lines[1].rfind("Time,", 0), 0u);
        const auto inFile = FileRowValues(0);
        ASSERT_LE(lines.size() - 2, inFile.size());
        for (size_t r = 0; r + 2 < lines.size(); ++r) {
            double watts = 0.0;
            ASSERT_EQ(std::sscanf(lines[r + 2].c_str(), "%*[^,],%lf", &watts), 1) << lines[r + 2];
            EXPECT_DOUBLE_EQ(watts, inFile[r][0]) << "row " << r;
        }
    }
    EXPECT_TRUE(program_.Close());
}

// A scheduled test started at once and stopped by hand: once the schedule
// has ended, the menus that a run greys are given back, as clearing the
// results gives them back.
TEST_F(LoggingFaultsProgramTest, AfterAScheduleTheMenusAreGivenBack)
{
    constexpr UINT kGivenBack[] = {IDM_OPEN_CSV, IDM_CONNECTION, IDM_EQUATIONS, IDM_CAPTURE,
                                   IDM_HARMONICS, IDM_SETTINGS, IDM_SCOPE};
    ASSERT_TRUE(TickControl(kScheduledTestingRadio));
    ASSERT_TRUE(PressControl(kRunButton));
    HWND scheduler = program_.Dialog("Scheduler");
    ASSERT_NE(scheduler, nullptr);

    // The export folder: the folder browser's own choice, the documents.
    ASSERT_TRUE(ClickInto(GetDlgItem(scheduler, IDC_SCH_EXPORT_DIR)));
    HWND browser = WaitForFolderBrowser(program_, scheduler);
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(Press(GetDlgItem(browser, IDOK)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(browser); }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return !TextOf(GetDlgItem(scheduler, IDC_SCH_EXPORT_DIR)).empty(); }, 30000));

    // Instrument 1's watts for the test.
    ASSERT_TRUE(Press(GetDlgItem(scheduler, IDC_SCH_MULTILOG)));
    HWND selection = program_.Dialog("KZB1 Multi Log Selection");
    ASSERT_NE(selection, nullptr);
    ASSERT_TRUE(Tick(GetDlgItem(selection, FindCatalogueId(kWatts, PhasePh1))));
    ASSERT_TRUE(Press(GetDlgItem(selection, IDOK)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(selection); }, 30000));
    // The Scheduler takes presses again once its owner is enabled again.
    ASSERT_TRUE(Press(::WhenUsable(GetDlgItem(scheduler, IDC_SCH_ADD))));
    ASSERT_TRUE(Press(::WhenUsable(GetDlgItem(scheduler, IDC_SCH_START))));

    HWND progress = program_.Dialog("Schedule Progress");
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(Press(GetDlgItem(progress, IDC_PROG_START_NOW)));
    // The test runs: its menus are greyed and the run button stops it.
    ASSERT_TRUE(WaitUntil([&] { return (MenuCommandState(program_.main, IDM_CONNECTION) & MF_GRAYED) != 0; }, 60000));
    ASSERT_TRUE(WaitUntil([&] { return Text(kRunButton) == "STOP"; }, 60000)) << Text(kRunButton);
    ASSERT_TRUE(PressControl(kRunButton));
    // With no test left, the schedule ends by itself.
    ASSERT_TRUE(WaitUntil([&] { return Text(kRunButton) == "START" && !program_.Dialog("Schedule Progress", 100); },
                          60000));
    program_.Settle();
    const MenuBar menus = ReadMenuBar(program_.main);
    for (UINT command : kGivenBack) {
        const int state = menus.State(command);
        EXPECT_GE(state, 0) << command;
        EXPECT_EQ(state & (MF_GRAYED | MF_DISABLED), 0) << command;
    }
    EXPECT_TRUE(program_.Choose(IDM_CONNECTION));
    HWND connection = program_.Dialog("Communications");
    ASSERT_NE(connection, nullptr) << "Connection ... opens again";
    ASSERT_TRUE(Press(GetDlgItem(connection, IDCANCEL)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(connection); }, 30000));
    EXPECT_TRUE(program_.Close());
}

}  // namespace
