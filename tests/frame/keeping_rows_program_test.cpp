// The real program keeps every row of a run. Closing while it logs: the run
// is ended first (also when its instruments have fallen silent, behind a
// window that says so), the results are offered for saving, and a save that
// does not happen keeps the program open with every row. Selections changed
// after a run (their items, or what a value means): the old rows keep their
// columns, and START offers to clear them before rows of the new selections
// are logged. Four simulated
// instruments, one on the COM port and three on the LAN; the program is
// pressed only where a person can.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/numbers.h"
#include "base/strings.h"
#include "kzbsim/kzbsim.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "logging/multilog_ids.h"
#include "person_steps.h"
#include "support/press.h"
#include "support/program_bench.h"
#include "support/test_env.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int kWatts = 2, kVa = 3, kVoltageThd = 74;
// What each instrument logs: instrument 1 two values, the others one.
const std::vector<SelectionItems> kItems = {
    {{kVa, PhasePh1}, {kWatts, PhasePh1}}, {{kWatts, PhasePh2}}, {{kVa, PhasePh3}}, {{kWatts, PhasePh1}}};

constexpr const char* kSaveQuestion = "Would you like to save your Multilog results";
constexpr const char* kSaveDialog = "Select file for CSV logging";

size_t LineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

class KeepingRowsProgramTest : public ProgramBench {
protected:
    void SetUp() override
    {
        if (ProgramComPort(TestGroup::Frame).empty()) GTEST_SKIP() << "no COM port pair";
        SetUpBench("keeping-rows-program", kFourKzb68s, "40000", [](kzbsim::Instrument& sim, size_t k) {
                       const double offset = 100.0 * static_cast<double>(k + 1);
                       // A high-speed list starts with the instrument's time counter.
                       sim.SetReadingSource([offset](int r) {
                           return std::vector<double>{offset + r, offset - r / 4.0, offset + r / 2.0};
                       });
                   });
        if (HasFatalFailure()) return;
        StartOnTheLastRunsSelections(kItems);
        if (HasFatalFailure()) return;
        Connect(4);
        if (HasFatalFailure()) return;
        // The warning comes the first time, and nothing else: no results
        // wait to be saved.
        std::vector<std::string> shown;
        ASSERT_TRUE(MarkListsForSending(&shown));
        ASSERT_EQ(shown.size(), 1u) << "the high-speed warning alone";
        EXPECT_EQ(shown[0].rfind("In high speed mode you cannot:", 0), 0u) << shown[0];
    }

    std::string RunButtonText() const { return Text(kRunButton); }

    // Presses START at the interval given (none: the instruments' own); the
    // instruments' records begin with this run.
    ::testing::AssertionResult PressStart(const char* interval, bool freeze)
    {
        ReadyInstruments();
        ::testing::AssertionResult step = ::testing::AssertionSuccess();
        if (interval) step = TypeInto(kIntervalField, interval);
        if (step && freeze) step = TickControl(kFreezeCheck);
        if (step) step = PressControl(kRunButton);
        return step;
    }
    // True once the run shows "STOP" (or "PAUSE", in a manual log).
    ::testing::AssertionResult RunStarted() const
    {
        if (!WaitUntil([&] { return RunButtonText() == "STOP" || RunButtonText() == "PAUSE"; }, 60000))
            return ::testing::AssertionFailure() << "the run did not start: " << RunButtonText();
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult StartRun(const char* interval, bool freeze)
    {
        ::testing::AssertionResult pressed = PressStart(interval, freeze);
        return pressed ? RunStarted() : pressed;
    }

    // Every reading the program received whole is a row, in order. A round
    // that the stop cut short (some instruments asked, their replies drained
    // unread) forms no row, so an instrument may have sent one reading more.
    void ExpectEveryRowReceived(const std::vector<ResultRow>& rows) const
    {
        ASSERT_FALSE(rows.empty());
        for (size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(k + 1);
            const auto sent = RunReadings(k);
            ASSERT_LE(rows.size(), sent.size());
            EXPECT_GE(rows.size() + 1, sent.size()) << "a reading received whole formed no row";
            for (size_t r = 0; r < rows.size(); ++r)
                for (size_t i = 0; i < kItems[k].size(); ++i)
                    ASSERT_EQ(rows[r].values[k][i], sent[r][i]) << "row " << r;
        }
    }

    // Enters high-speed mode and starts a run at the instruments' speed. The
    // warning was shown at the set-up and no results wait: no box comes.
    ::testing::AssertionResult StartHighSpeedRun()
    {
        std::vector<std::string> shown;
        ::testing::AssertionResult pressed = PressAnswering(kHighSpeedButton, DeclineTheSave, &shown);
        if (!pressed) return pressed;
        if (!shown.empty()) return ::testing::AssertionFailure() << "entering high-speed mode showed \"" << shown[0] << "\"";
        if (Text(kHighSpeedButton) != "Exit Highspeed\r\nMode")
            return ::testing::AssertionFailure() << "high-speed mode not entered";
        return StartRun(nullptr, false);
    }

    // The instruments fall silent during a run, once the next round has
    // been asked for: it will wait out each one's reply time-out in turn.
    void SilenceTheInstrumentsMidRound()
    {
        for (auto& sim : sims_) sim->SetFault(kzbsim::Fault::Silent);
        const size_t asked = sims_[3]->Commands().size();
        ASSERT_TRUE(WaitUntil([&] { return sims_[3]->Commands().size() > asked; }, 30000));
    }

    // Windows ends the session at once (a forced log-off, which allows no
    // question), and the program ends.
    void ForcedLogOff()
    {
        const LPARAM forced = static_cast<LPARAM>(ENDSESSION_CRITICAL | ENDSESSION_LOGOFF);
        DWORD_PTR allowed = 0, ignored = 0;
        ASSERT_TRUE(SendMessageTimeoutA(program_.main, WM_QUERYENDSESSION, 0, forced, SMTO_NORMAL, 60000, &allowed));
        EXPECT_EQ(allowed, static_cast<DWORD_PTR>(TRUE));
        SendMessageTimeoutA(program_.main, WM_ENDSESSION, TRUE, forced, SMTO_NORMAL, 120000, &ignored);
        EXPECT_TRUE(program_.Ended(60000));
    }

    // The results file is kept unsaved, and the next start offers to reload it.
    void ExpectTheNextStartOffersTheReload()
    {
        EXPECT_EQ(ReadResultsHeader(results_).saved, 0) << "unsaved rows";
        RunningProgram next;
        ASSERT_TRUE(next.Start(*folders_));
        EXPECT_EQ(next.AnswerBox("Pellucor", IDNO),
                  "The last Multilog results were not saved.\n\nWould you like to reload the last Multilog session");
        EXPECT_TRUE(next.Close());
    }

    int ListColumns() const
    {
        DWORD_PTR header = 0, columns = 0;
        SendMessageTimeoutA(Control(kResultsList), LVM_GETHEADER, 0, 0, SMTO_NORMAL, 10000, &header);
        SendMessageTimeoutA(reinterpret_cast<HWND>(header), HDM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 10000, &columns);
        return static_cast<int>(columns);
    }
};

TEST_F(KeepingRowsProgramTest, ASaveCancelledWhileClosingKeepsTheProgramOpenWithEveryRow)
{
    ASSERT_TRUE(StartRun("1", false));
    ASSERT_TRUE(WaitUntil([&] { return ReadResultRows(results_).size() >= 3; }, 60000));
    ASSERT_TRUE(PressClose(program_.main));
    // The run ends before the question; Yes, then the save dialog cancelled.
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDYES, 120000), kSaveQuestion);
    HWND dialog = program_.Dialog(kSaveDialog);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Press(GetDlgItem(dialog, IDCANCEL)));
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDOK), "The Multilog results were not saved, so they have been kept.");
    // That box was the close's last word: once the program has handled all
    // that was posted to it, its window is still there.
    EXPECT_TRUE(program_.CatchUp()) << "the program stays open";
    EXPECT_TRUE(IsWindowVisible(program_.main) && !program_.Ended(0)) << "the program stays open";
    EXPECT_EQ(RunButtonText(), "START");
    const std::vector<ResultRow> rows = ReadResultRows(results_);
    ExpectEveryRowReceived(rows);

    // Saved at the second close, every row reaches the file.
    const std::string saved = folder_ + "saved.txt";
    ASSERT_TRUE(PressClose(program_.main));
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDYES), kSaveQuestion);
    program_.AnswerFileDialog(kSaveDialog, saved);
    EXPECT_TRUE(program_.Ended(60000));
    EXPECT_EQ(LineCount(ReadFileBytes(saved)), 2 + rows.size()) << "marker, heading and a line per row";
}

TEST_F(KeepingRowsProgramTest, ClosingDuringAHighSpeedRunOffersToSaveTheRowsHeldInMemory)
{
    ASSERT_TRUE(StartHighSpeedRun());
    ASSERT_TRUE(WaitUntil([&] { return ListedRows() >= 20; }, 60000));
    const size_t received = static_cast<size_t>(ListedRows());
    const std::string saved = folder_ + "memory.txt";
    ASSERT_TRUE(PressClose(program_.main));
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDYES, 120000), kSaveQuestion);
    program_.AnswerFileDialog(kSaveDialog, saved);
    EXPECT_TRUE(program_.Ended(60000));
    // Every row received is a line (more came until the run had ended),
    // starting with the run's first reading: its values after the counter.
    const std::string text = ReadFileBytes(saved);
    EXPECT_GE(LineCount(text), 2 + received) << text.substr(0, 400);
    auto sent = RunReadings(0);
    ASSERT_FALSE(sent.empty());
    std::vector<double> first = sent[0];
    if (first.size() == 3) first.erase(first.begin());
    ASSERT_EQ(first.size(), 2u);
    char va[32], watts[32];
    FormatScientific(va, first[0], 5);
    FormatScientific(watts, first[1], 5);
    const size_t firstRow = text.find('\n', text.find('\n') + 1) + 1;
    EXPECT_NE(text.find(std::string(",") + va + "," + watts, firstRow), std::string::npos) << text.substr(0, 400);
}

// Windows ends the session at once (a forced log-off) during a high-speed
// run: no question can be asked, so the run ends and the rows held in
// memory are written into the results file, which the next start offers to
// reload.
TEST_F(KeepingRowsProgramTest, AForcedLogOffKeepsTheRowsHeldInMemoryForTheNextStart)
{
    ASSERT_TRUE(StartHighSpeedRun());
    ASSERT_TRUE(WaitUntil([&] { return ListedRows() >= 20; }, 60000));
    const size_t received = static_cast<size_t>(ListedRows());
    ASSERT_NO_FATAL_FAILURE(ForcedLogOff());
    EXPECT_GE(ReadResultRows(results_).size(), received) << "every row received is in the results file";
    const Lines commands = sims_[0]->Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "resolu,normal"), commands.end()) << "the run's stop";
    ExpectTheNextStartOffersTheReload();
}

// Windows ends the session while the instruments have fallen silent in a
// run. Windows gives the program only seconds, and the reply time-outs (5 s
// each) must not hold what the session's end owes: the instruments get the
// goodbye on their open links while the run's thread still waits for their
// replies, before the run's own stop, and the rows logged stay in the
// results file for the next start.
TEST_F(KeepingRowsProgramTest, ALogOffWhileTheInstrumentsAreSilentSaysGoodbyeBeforeTheirTimeOuts)
{
    ASSERT_TRUE(StartRun("0.5", true));
    ASSERT_TRUE(WaitUntil([&] { return ReadResultRows(results_).size() >= 2; }, 60000));
    ASSERT_NO_FATAL_FAILURE(SilenceTheInstrumentsMidRound());
    const size_t logged = ReadResultRows(results_).size();
    ASSERT_NO_FATAL_FAILURE(ForcedLogOff());
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k + 1);
        const Lines commands = sims_[k]->Commands();
        const auto stop = std::find(commands.begin(), commands.end(), "STOP");
        ASSERT_NE(stop, commands.end()) << "no goodbye";
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "STOP"), 1);
        EXPECT_NE(std::find(stop, commands.end(), "fast,off"), commands.end()) << "the run's own stop came first";
    }
    EXPECT_GE(ReadResultRows(results_).size(), logged);
    ExpectTheNextStartOffersTheReload();
}

// Closing waits for a run whose instruments have fallen silent, and Windows
// ends the session meanwhile. The session's end keeps the rows and says its
// goodbye once; the close that was waiting then stops where it is, and the
// program ends without a fault.
TEST_F(KeepingRowsProgramTest, ALogOffWhileAClosingWaitsForSilentInstrumentsEndsTheClose)
{
    ASSERT_TRUE(StartRun("0.5", true));
    ASSERT_TRUE(WaitUntil([&] { return ReadResultRows(results_).size() >= 2; }, 60000));
    ASSERT_NO_FATAL_FAILURE(SilenceTheInstrumentsMidRound());
    const size_t logged = ReadResultRows(results_).size();
    ASSERT_TRUE(PressClose(program_.main));
    ASSERT_NE(program_.Window("#32770", "Ending the run", 30000), nullptr) << "the close waits";
    ASSERT_NO_FATAL_FAILURE(ForcedLogOff());
    DWORD code = 1;
    EXPECT_TRUE(program_.ExitCode(&code));
    EXPECT_EQ(code, 0u) << "the program ended without a fault";
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k + 1);
        const Lines commands = sims_[k]->Commands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "STOP"), 1) << "one goodbye";
    }
    EXPECT_GE(ReadResultRows(results_).size(), logged);
    ExpectTheNextStartOffersTheReload();
}

// A restart that allows a question, after a manual log with a note: the
// results are offered for saving before the session may end, and the note
// reaches the file.
TEST_F(KeepingRowsProgramTest, ARestartOffersToSaveAManualLogWithItsNotes)
{
    ASSERT_TRUE(TickControl(kManualLogRadio));
    program_.Settle();
    ASSERT_TRUE(StartRun("1", false));
    ASSERT_TRUE(WaitUntil([&] { return ReadResultRows(results_).size() >= 1; }, 60000));
    ASSERT_TRUE(TypeInto(kNotesField, "before the restart"));
    ASSERT_TRUE(PressToEnd(kAppendButton));

    std::atomic<DWORD_PTR> allowed{2};
    std::thread windows([&] {
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutA(program_.main, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 180000, &answer))
            allowed = answer;
    });
    const std::string saved = folder_ + "restart.txt";
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDYES, 60000), kSaveQuestion);
    program_.AnswerFileDialog(kSaveDialog, saved);
    windows.join();
    EXPECT_EQ(allowed.load(), static_cast<DWORD_PTR>(TRUE));
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(program_.main, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 120000, &ignored);
    EXPECT_TRUE(program_.Ended(60000));
    EXPECT_NE(ReadFileBytes(saved).find("before the restart"), std::string::npos) << ReadFileBytes(saved);
    EXPECT_FALSE(FileExists(results_.c_str())) << "saved results go as at a close";
}

// The run's thread is still waiting for replies that never come: closing
// waits for it behind a window that says so, and the instruments get the
// run's own stop. The run closed their links, and closing opens none, so no
// closing "STOP" follows.
TEST_F(KeepingRowsProgramTest, ClosingWhileTheInstrumentsAreSilentWaitsForTheRunToEnd)
{
    ASSERT_TRUE(StartRun("0.5", true));
    ASSERT_TRUE(WaitUntil([&] { return ReadResultRows(results_).size() >= 2; }, 60000));
    ASSERT_NO_FATAL_FAILURE(SilenceTheInstrumentsMidRound());
    ASSERT_TRUE(PressClose(program_.main));
    EXPECT_NE(program_.Window("#32770", "Ending the run", 30000), nullptr) << "the wait shows";
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDNO, 120000), kSaveQuestion);
    EXPECT_TRUE(program_.Ended(60000));
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k + 1);
        const Lines commands = sims_[k]->Commands();
        EXPECT_GE(std::count(commands.begin(), commands.end(), "fast,off"), 3);
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "STOP"), 0);
    }
}

// Windows asks whether the session may end: the run is stopped and the
// results offered for saving before the program says yes. Another program
// then says no, and the session goes on: the operator is told that the run
// was stopped, which nothing else would show. A session that goes on after
// a question that stopped no run brings no word.
TEST_F(KeepingRowsProgramTest, ALogOffThatAnotherProgramRefusesSaysTheRunWasStopped)
{
    ASSERT_TRUE(StartRun("1", false));
    ASSERT_TRUE(WaitUntil([&] { return ReadResultRows(results_).size() >= 1; }, 60000));
    const LPARAM logOff = static_cast<LPARAM>(ENDSESSION_LOGOFF);
    for (bool running : {true, false}) {
        SCOPED_TRACE(running ? "a run going" : "no run");
        std::atomic<DWORD_PTR> allowed{2};
        std::thread windows([&] {
            DWORD_PTR answer = 0;
            if (SendMessageTimeoutA(program_.main, WM_QUERYENDSESSION, 0, logOff, SMTO_NORMAL, 180000, &answer))
                allowed = answer;
        });
        // The rows were declined at the first question: the second asks none.
        if (running) { EXPECT_EQ(program_.AnswerBox("Pellucor", IDNO, 120000), kSaveQuestion); }
        windows.join();
        EXPECT_EQ(allowed.load(), static_cast<DWORD_PTR>(TRUE));
        DWORD_PTR ignored = 0;
        ASSERT_TRUE(SendMessageTimeoutA(program_.main, WM_ENDSESSION, FALSE, logOff, SMTO_NORMAL, 60000, &ignored));
        if (running) {
            EXPECT_EQ(program_.AnswerBox("Pellucor", IDOK),
                      "The logging run was stopped when Windows asked to end the session.\n\n"
                      "The session goes on: start the run again to go on logging.");
        }
        EXPECT_TRUE(program_.CatchUp());
        EXPECT_EQ(program_.OpenWindows(), "") << "no other word";
        EXPECT_EQ(RunButtonText(), "START");
        EXPECT_FALSE(program_.Ended(0)) << "the program goes on";
    }
}

// After STOP in a manual log, MULTILOG chooses new selections; the rows
// logged keep the columns they were logged under until START offers to clear
// them, and Cancel starts nothing.
TEST_F(KeepingRowsProgramTest, NewSelectionsWaitForTheOldRowsToBeCleared)
{
    ASSERT_TRUE(TickControl(kManualLogRadio));
    program_.Settle();
    ASSERT_TRUE(StartRun("1", false));
    ASSERT_EQ(RunButtonText(), "PAUSE");
    ASSERT_TRUE(WaitUntil([&] { return ReadResultRows(results_).size() >= 2; }, 60000));
    ASSERT_TRUE(PressControl(kRunButton));
    ASSERT_TRUE(WaitUntil([&] { return RunButtonText() == "START"; }, 60000));
    program_.Settle();
    const std::vector<ResultRow> logged = ReadResultRows(results_);
    const int columns = ListColumns();

    // Instrument 1 logs watts on phase 2 as well.
    ASSERT_TRUE(PressControl(kMultilogButton));
    HWND dialog = program_.Dialog("KZB1 Multi Log Selection");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Tick(GetDlgItem(dialog, FindCatalogueId(kWatts, PhasePh2))));
    ASSERT_TRUE(Press(GetDlgItem(dialog, IDOK)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 30000));
    program_.Settle();
    EXPECT_EQ(ListColumns(), columns) << "the rows logged keep their columns";

    const std::string offer = "The multilog selections have changed";
    ASSERT_TRUE(PressControl(kRunButton));
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDCANCEL).rfind(offer, 0), 0u);
    program_.Settle();
    EXPECT_EQ(RunButtonText(), "START");
    const std::vector<ResultRow> kept = ReadResultRows(results_);
    ASSERT_EQ(kept.size(), logged.size()) << "nothing was logged";
    EXPECT_EQ(std::memcmp(kept.data(), logged.data(), kept.size() * sizeof(ResultRow)), 0);
    EXPECT_EQ(ReadResultsHeader(results_).items[0][2].code, 0);

    // OK clears them; the run then logs the new selections in a new file.
    ASSERT_TRUE(PressStart(nullptr, false));
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDOK).rfind(offer, 0), 0u);
    ASSERT_TRUE(RunStarted());
    ASSERT_TRUE(WaitUntil([&] { return ReadResultRows(results_).size() >= 1; }, 60000));
    const ResultsFileHeader header = ReadResultsHeader(results_);
    EXPECT_EQ(header.items[0][2].code, kWatts);
    EXPECT_EQ(header.items[0][2].phase, PhasePh2);
    EXPECT_GT(ListColumns(), columns);
    ASSERT_TRUE(PressControl(kRunButton));
    ASSERT_TRUE(WaitUntil([&] { return RunButtonText() == "START"; }, 60000));

    // Watts on phase 2 unticked again: while the change waits, instrument 1's
    // store record is the rows' selection; CLEAR LOG makes the one
    // confirmed its record again, as MULTILOG's Load finds it.
    const std::string store = folders_->DataFolder() + "multilog3.dat";
    const auto logsPhase2 = [&] {
        const auto record = ReadStoredRecord(store, 0);
        return record->items[2].code == kWatts && record->items[2].phase == PhasePh2;
    };
    ASSERT_TRUE(PressControl(kMultilogButton));
    dialog = program_.Dialog("KZB1 Multi Log Selection");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Tick(GetDlgItem(dialog, FindCatalogueId(kWatts, PhasePh2)), false));
    ASSERT_TRUE(Press(GetDlgItem(dialog, IDOK)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 30000));
    program_.Settle();
    EXPECT_TRUE(logsPhase2()) << "the rows' selection is kept while they are";
    ASSERT_TRUE(ClearLog());
    EXPECT_FALSE(logsPhase2()) << "the selection confirmed is stored once the rows are gone";
}

// After a manual log, MULTILOG keeps instrument 1's items but switches its
// THD formula: the rows logged hold THD values of the other formula, so the
// change waits as a change of items does, and START offers to clear them.
// Cancel sends nothing to the instrument and keeps the rows; OK clears
// them, and the run sets the new formula.
TEST_F(KeepingRowsProgramTest, AThdFormulaChangedAfterARunWaitsForTheOldRowsToBeCleared)
{
    // Instrument 1 logs its voltage THD as well, with "Series THD".
    ASSERT_TRUE(PressControl(kMultilogButton));
    HWND dialog = program_.Dialog("KZB1 Multi Log Selection");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(TickThdValue(program_, dialog, kVoltageThd, PhasePh1, IDC_THD_SERIES));
    ASSERT_TRUE(Press(GetDlgItem(dialog, IDOK)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 30000));
    ASSERT_TRUE(TickControl(kManualLogRadio));
    program_.Settle();
    ASSERT_TRUE(StartRun("1", false));
    ASSERT_TRUE(WaitUntil([&] { return ReadResultRows(results_).size() >= 2; }, 60000));
    ASSERT_TRUE(PressRunButton("START"));
    Lines commands = sims_[0]->Commands();
    ASSERT_NE(std::find(commands.begin(), commands.end(), "HARMON,THDS"), commands.end());
    program_.Settle();
    const std::string logged = ReadFileBytes(results_);
    const int columns = ListColumns();

    // The same items, the other formula.
    ASSERT_TRUE(PressControl(kMultilogButton));
    dialog = program_.Dialog("KZB1 Multi Log Selection");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(SwitchThdFormula(dialog, "Series", "Difference"));
    ASSERT_TRUE(Press(GetDlgItem(dialog, IDOK)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 30000));
    program_.Settle();
    EXPECT_EQ(ListColumns(), columns);

    const std::string offer = "The multilog selections have changed";
    ReadyInstruments();
    std::vector<std::string> shown;
    auto cancel = [&](const std::string& text) { return text.rfind(offer, 0) == 0 ? IDCANCEL : IDOK; };
    ASSERT_TRUE(PressAnswering(kRunButton, cancel, &shown));
    ASSERT_EQ(shown.size(), 1u) << "START added rows of the other formula: " << RunButtonText();
    EXPECT_EQ(shown[0].rfind(offer, 0), 0u) << shown[0];
    EXPECT_TRUE(program_.CatchUp());
    EXPECT_EQ(RunButtonText(), "START");
    EXPECT_TRUE(sims_[0]->Commands().empty()) << sims_[0]->Commands()[0];
    EXPECT_EQ(ReadFileBytes(results_), logged) << "the rows are kept as they were";

    // OK clears them; the run then logs with "Difference THD".
    shown.clear();
    ASSERT_TRUE(PressAnswering(kRunButton, DeclineTheSave, &shown));
    ASSERT_EQ(shown.size(), 1u) << "no row was appended to the list: nothing to save";
    EXPECT_EQ(shown[0].rfind(offer, 0), 0u) << shown[0];
    ASSERT_TRUE(RunStarted());
    ASSERT_TRUE(WaitUntil([&] { return ReadResultRows(results_).size() >= 1; }, 60000));
    ASSERT_TRUE(PressRunButton("START"));
    commands = sims_[0]->Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "HARMON,THDD"), commands.end());
    EXPECT_EQ(std::find(commands.begin(), commands.end(), "HARMON,THDS"), commands.end());
    EXPECT_LT(ReadResultRows(results_)[0].elapsedMs, 1000u) << "the run's first row is row 0";
}

}  // namespace
