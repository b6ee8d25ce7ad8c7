// The real program at start finds the results file that an earlier run left
// behind and offers to reload it; reloaded rows are the operator's until they
// are saved or the save is declined, and a run appended to them goes on from
// their start. A file at the results path that is not the program's is never
// written over: the run keeps it whole under a name of its own first.
// Pressed as a person presses, with a simulated instrument on the LAN or on
// the COM port.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/strings.h"
#include "link/slots.h"
#include "logging/equation_ids.h"
#include "logging/multilog.h"
#include "logging/multilog_ids.h"
#include "person_steps.h"
#include "resources/resource_ids.h"
#include "support/program_bench.h"
#include "support/test_env.h"

namespace {

constexpr const char* kReloadQuestion =
    "The last Multilog results were not saved.\n\nWould you like to reload the last Multilog session";
constexpr const char* kSaveQuestion = "Would you like to save your Multilog results";
constexpr int kWatts = 2, kVoltAmperes = 3;

// A results file from the layout: the magic, empty item lists, the saved
// flag 0 and the given number of zero rows plus part of one more.
std::string LeftOverResults(int rows, size_t partial)
{
    std::string bytes(kResultsHeaderSize + kResultRowSize * rows + partial, '\0');
    const uint32_t magic = 0x09D2E351;
    std::memcpy(bytes.data(), &magic, sizeof magic);
    return bytes;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class ResultsReloadProgramTest : public ProgramBench {
protected:
    void Leave(const std::string& path, const std::string& bytes)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    // Instrument 1's watts on phase 1, at the interval the program starts
    // with (1 s, "Software").
    void ChooseWatts()
    {
        ASSERT_TRUE(PressControl(kMultilogButton));
        ASSERT_TRUE(ChooseInSelectionDialog(program_, {{{kWatts, PhasePh1}}}));
    }

    // START, until the results file holds more than `rows` rows, then STOP.
    void LogBeyond(size_t rows)
    {
        ASSERT_TRUE(PressRunButton("STOP"));
        EXPECT_TRUE(WaitUntil([&] { return ReadResultRows(results_).size() > rows; }, 60000));
        ASSERT_TRUE(PressRunButton("START"));
    }

    // Started again after the program was killed: "Yes" to the reload
    // offer, then until the list shows the rows.
    void RestartAndReload(size_t rows)
    {
        StartProgram();
        ASSERT_EQ(program_.AnswerBox("Pellucor", IDYES), kReloadQuestion);
        EXPECT_TRUE(WaitUntil([&] { return ListedRows() == static_cast<int>(rows); }, 60000)) << ListedRows();
    }

    // START, answering the boxes it shows (kept in shown), until the run
    // shows "STOP".
    void StartAnswering(std::vector<std::string>* shown)
    {
        ASSERT_TRUE(PressAnswering(kRunButton, DeclineTheSave, shown));
        ASSERT_TRUE(WaitUntil([&] { return Text(kRunButton) == "STOP"; }, 60000)) << Text(kRunButton);
    }
};

TEST_F(ResultsReloadProgramTest, NoDeletesTheLeftOverResultsAtOnce)
{
    SetUpBench("reload-no", {});
    Leave(results_, LeftOverResults(3, 500));
    StartProgram();
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDNO), kReloadQuestion);
    program_.Settle();
    EXPECT_FALSE(Exists(results_));
    EXPECT_TRUE(program_.Close());
}

// Reloaded rows are kept nowhere else: closing offers the save, and "No"
// lets them go with the program.
TEST_F(ResultsReloadProgramTest, YesKeepsThemUntilTheSaveIsDeclined)
{
    SetUpBench("reload-yes", {});
    Leave(results_, LeftOverResults(3, 500));
    StartProgram();
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDYES), kReloadQuestion);
    program_.Settle();
    EXPECT_TRUE(Exists(results_));
    EXPECT_EQ(CloseAsked(), std::vector<std::string>{kSaveQuestion});
    EXPECT_FALSE(Exists(results_));
}

TEST_F(ResultsReloadProgramTest, ADamagedFileIsReportedAndNotOffered)
{
    SetUpBench("reload-damaged", {});
    std::string damaged = LeftOverResults(3, 0);
    damaged[0] ^= '\xFF';
    Leave(results_, damaged);
    StartProgram();
    const std::string text = program_.AnswerBox("Pellucor", IDOK);
    EXPECT_NE(text.find("damaged"), std::string::npos) << text;
    program_.Settle();
    EXPECT_EQ(ReadFileBytes(results_), damaged);
    // A question would follow the report at once: once the program has
    // handled all that was posted to it, none is made.
    EXPECT_TRUE(program_.CatchUp());
    EXPECT_FALSE(program_.Holds("#32770", "Pellucor")) << "no reload question after the report";
    EXPECT_TRUE(program_.Close());
    EXPECT_EQ(ReadFileBytes(results_), damaged) << "closing leaves it too";
}

// A results file of the program's own whose header is damaged (a saved flag
// out of range) is reported at the start and not offered; it may hold rows
// kept nowhere else, so CLEAR LOG and then the close keep it whole under a
// name of its own and say where, rather than delete it.
TEST_F(ResultsReloadProgramTest, ADamagedFileOfOursIsKeptAsideByClearLogAndByTheClose)
{
    SetUpBench("reload-damaged-ours", {});
    std::string damaged = LeftOverResults(3, 0);
    damaged[1924] = 7;
    Leave(results_, damaged);
    StartProgram();
    const std::string text = program_.AnswerBox("Pellucor", IDOK);
    EXPECT_NE(text.find("damaged"), std::string::npos) << text;
    program_.Settle();
    std::vector<std::string> shown;
    ASSERT_TRUE(PressAnswering(kClearLogButton, DeclineTheSave, &shown));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("kept as\n" + results_ + ".1.bak"), std::string::npos) << shown[0];
    EXPECT_FALSE(Exists(results_));
    EXPECT_EQ(ReadFileBytes(results_ + ".1.bak"), damaged);

    Leave(results_, damaged);
    const std::vector<std::string> asked = CloseAsked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("kept as\n" + results_ + ".2.bak"), std::string::npos) << asked[0];
    EXPECT_FALSE(Exists(results_));
    EXPECT_EQ(ReadFileBytes(results_ + ".2.bak"), damaged);
}

// A run on the LAN, the program killed (a crash, a log-off), started again
// and the rows reloaded: a run appended to them counts on from their start,
// and after the next kill and reload, closing offers the save.
TEST_F(ResultsReloadProgramTest, AKilledRunReloadedGoesOnAndIsOfferedForSavingAtClose)
{
    SetUpBench("reload-killed", {{SeriesKzb68, true, 1}});
    StartProgram();
    Connect(1);
    ChooseWatts();
    LogBeyond(2);
    const std::vector<ResultRow> logged = ReadResultRows(results_);
    ASSERT_GE(logged.size(), 3u);
    program_.Stop();

    RestartAndReload(logged.size());
    Connect(1);
    LogBeyond(logged.size());
    const std::vector<ResultRow> appended = ReadResultRows(results_);
    ASSERT_GT(appended.size(), logged.size());
    EXPECT_EQ(std::memcmp(appended.data(), logged.data(), logged.size() * sizeof(ResultRow)), 0);
    EXPECT_GT(appended[logged.size()].elapsedMs, logged.back().elapsedMs) << "the run goes on from the first row";
    program_.Stop();

    RestartAndReload(appended.size());
    EXPECT_EQ(CloseAsked(), std::vector<std::string>{kSaveQuestion});
    EXPECT_FALSE(Exists(results_));
}

// Another program's file at the results path: the start only says it is
// not reloaded; START keeps it byte for byte under a name of its own, says
// where, and the run's rows go to a results file of their own. So again for
// another such file found there later (after CLEAR LOG). The instrument is
// on the COM port.
TEST_F(ResultsReloadProgramTest, FilesThatAreNotOursAreKeptByteForByteAndTheRunLogsBesideThem)
{
    if (ProgramComPort(TestGroup::Frame).empty()) GTEST_SKIP() << "no COM port pair";
    SetUpBench("reload-foreign", {{SeriesKzb68, false, 0}});
    std::string first(5000, '\0');
    for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<char>(i * 7);
    const std::string second = "Someone's notes, kept where the results go.\r\n";
    Leave(results_, first);
    StartProgram();
    const std::string told = program_.AnswerBox("Pellucor", IDOK);
    EXPECT_NE(told.find("not a results file"), std::string::npos) << told;
    program_.Settle();
    EXPECT_EQ(ReadFileBytes(results_), first);

    Connect(1);
    ChooseWatts();
    struct Round {
        const std::string* bytes;
        std::string kept;
    } rounds[] = {{&first, results_ + ".1.bak"}, {&second, results_ + ".2.bak"}};
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.kept);
        if (round.bytes == &second) {
            ASSERT_TRUE(ClearLog());
            ASSERT_FALSE(Exists(results_));
            Leave(results_, second);
        }
        std::vector<std::string> shown;
        StartAnswering(&shown);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("kept as\n" + round.kept), std::string::npos) << shown[0];
        EXPECT_TRUE(WaitUntil([&] { return ReadResultRows(results_).size() >= 2; }, 60000));
        ASSERT_TRUE(PressRunButton("START"));
        EXPECT_EQ(ReadFileBytes(round.kept), *round.bytes);
    }
    EXPECT_EQ(ReadFileBytes(results_ + ".1.bak"), first);
    EXPECT_EQ(CloseAsked(), std::vector<std::string>{kSaveQuestion});
}

// Rows whose save was declined as high-speed mode was entered never come
// back: not in the reload offer after a kill, not under the rows of a run
// logged once the mode is left, whose rows start afresh at index 0 with the
// selections chosen meanwhile. The instrument is on the LAN.
TEST_F(ResultsReloadProgramTest, RowsDeclinedOnEnteringHighSpeedModeNeverComeBack)
{
    SetUpBench("reload-highspeed", {{SeriesKzb68, true, 1}});
    StartProgram();
    Connect(1);
    ChooseWatts();
    for (bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed in high-speed mode" : "high-speed mode left");
        // A manual log ends with its rows kept (one listed by APPEND, so
        // not saved): high-speed mode can be entered on them.
        ASSERT_TRUE(TickControl(kManualLogRadio));
        ASSERT_TRUE(PressRunButton("PAUSE"));
        ASSERT_TRUE(WaitUntil([&] { return ReadResultRows(results_).size() >= 3; }, 60000));
        ASSERT_TRUE(PressToEnd(kAppendButton));
        ASSERT_TRUE(PressRunButton("START"));
        program_.Settle();
        const std::vector<ResultRow> declined = ReadResultRows(results_);
        if (!killed) {
            // Instrument 1 logs its volt-amperes too: the choice waits for
            // the rows logged to go.
            ASSERT_TRUE(PressControl(kMultilogButton));
            ASSERT_TRUE(ChooseInSelectionDialog(program_, {{{kWatts, PhasePh1}, {kVoltAmperes, PhasePh1}}}));
        }
        std::vector<std::string> shown;
        ASSERT_TRUE(PressAnswering(kHighSpeedButton, DeclineTheSave, &shown));
        ASSERT_EQ(Text(kHighSpeedButton), "Exit Highspeed\r\nMode");
        EXPECT_EQ(std::count(shown.begin(), shown.end(), kSaveQuestion), 1);
        EXPECT_FALSE(Exists(results_)) << "the rows declined are gone";
        if (killed) {
            program_.Stop();
            StartProgram();
            // The reload offer, had it come, would still be waiting for its
            // answer once the instrument is connected.
            Connect(1);
            EXPECT_EQ(program_.Dialog("Pellucor", 0), nullptr) << "no reload offer";
            EXPECT_EQ(ListedRows(), 0);
            ChooseWatts();
            continue;
        }
        ASSERT_TRUE(PressAnswering(kHighSpeedButton));
        ASSERT_EQ(Text(kHighSpeedButton), "Enter Highspeed\r\nMode");
        ASSERT_TRUE(TickControl(kSoftwareRadio));
        shown.clear();
        StartAnswering(&shown);
        EXPECT_TRUE(shown.empty()) << shown[0];
        ASSERT_TRUE(WaitUntil([&] { return ReadResultRows(results_).size() >= 2; }, 60000));
        ASSERT_TRUE(PressRunButton("START"));
        program_.Settle();
        const std::vector<ResultRow> rows = ReadResultRows(results_);
        EXPECT_EQ(ListedRows(), static_cast<int>(rows.size())) << "every row of the file is one of this run's";
        EXPECT_LT(rows[0].elapsedMs, 1000u) << "the run's first row is row 0";
        EXPECT_GT(rows[0].values[0][0], declined.back().values[0][0]) << "a reading after the declined rows";
        const ResultsFileHeader header = ReadResultsHeader(results_);
        EXPECT_EQ(header.items[0][1].code, kVoltAmperes);
    }
    EXPECT_EQ(CloseAsked(), std::vector<std::string>{kSaveQuestion});
    EXPECT_FALSE(Exists(results_));
}

// A CSV import's copy of its rows (its header says they are kept elsewhere)
// left by a program killed after the import: the next start lets it go, so
// that a run logs into a results file of its own, from row 0, and its rows
// are offered after the next kill. The instrument is on the LAN.
TEST_F(ResultsReloadProgramTest, AnImportsCopyLeftByAKillTakesNoRunBehindIt)
{
    SetUpBench("reload-import-copy", {{SeriesKzb68, true, 1}});
    std::string copy = LeftOverResults(3, 0);
    const int32_t watts[2] = {kWatts, PhasePh1};
    std::memcpy(&copy[offsetof(ResultsFileHeader, items)], watts, sizeof watts);  // the run's own selection
    copy[offsetof(ResultsFileHeader, saved)] = 1;                                  // kept elsewhere
    Leave(results_, copy);
    StartProgram();
    Connect(1);
    EXPECT_EQ(program_.Dialog("Pellucor", 0), nullptr) << "nothing to offer";
    ChooseWatts();
    LogBeyond(1);
    program_.Settle();
    const std::vector<ResultRow> rows = ReadResultRows(results_);
    EXPECT_EQ(ListedRows(), static_cast<int>(rows.size())) << "every row of the file is one of this run's";
    EXPECT_EQ(ReadResultsHeader(results_).saved, 0);
    program_.Stop();

    RestartAndReload(rows.size());
    EXPECT_EQ(CloseAsked(), std::vector<std::string>{kSaveQuestion});
}

// Instrument 1 logs its voltage THD with "Series THD" and the program's own
// integral and average of its watts (integrated items beside THD items are
// integrated by the program): THD, Watts (ticked with its integral),
// Integrated Watts and Average Integrated Watts, all on phase 1.
constexpr int kVoltageThd = 74, kIntegratedWatts = 19, kAverageIntegratedWatts = 29;
constexpr int kIntegralCell = 2, kAverageCell = 3;
constexpr const char* kNotWholeOffer = "The present results were reloaded, but not all that their run needs";

// A run killed and its rows reloaded at the next start, carried on by START,
// with the instrument on the LAN or on the COM port.
class ReloadedRunProgramTest : public ResultsReloadProgramTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        const bool lan = GetParam();
        if (!lan && ProgramComPort(TestGroup::Frame).empty()) GTEST_SKIP() << "no COM port pair";
        SetUpBench(lan ? "reloaded-run-lan" : "reloaded-run-com", {{SeriesKzb68, lan, 1}});
    }

    // The selection with Series THD, as a person makes it: the first THD
    // value asks for the formula.
    void ChooseSeriesThdAndIntegrals()
    {
        ASSERT_TRUE(PressControl(kMultilogButton));
        HWND dialog = WaitForSelectionDialog(program_);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(TickThdValue(program_, dialog, kVoltageThd, PhasePh1, IDC_THD_SERIES));
        for (int code : {kIntegratedWatts, kAverageIntegratedWatts})
            ASSERT_TRUE(Tick(GetDlgItem(dialog, FindCatalogueId(code, PhasePh1))));
        ASSERT_EQ(ListLines(GetDlgItem(dialog, IDC_ML_SELECTED_LIST)), 4) << "Watts comes with its integral";
        ASSERT_TRUE(Press(GetDlgItem(dialog, IDOK)));
        ASSERT_TRUE(WaitUntil([dialog] { return !IsWindow(dialog); }, 30000));
    }

    // The first run (a manual log ends with its rows kept and the
    // selections free to change), then the program killed with its rows in
    // the file. beforeRun comes after the selection, beforeKill after the
    // run.
    std::vector<ResultRow> LogAndKill(bool manual, const std::function<void()>& beforeKill = {},
                                      const std::function<void()>& beforeRun = {})
    {
        StartProgram();
        Connect(1);
        ChooseSeriesThdAndIntegrals();
        if (beforeRun) beforeRun();
        if (manual) {
            EXPECT_TRUE(TickControl(kManualLogRadio));
            EXPECT_TRUE(PressRunButton("PAUSE"));
            EXPECT_TRUE(WaitUntil([&] { return ReadResultRows(results_).size() > 2; }, 60000));
            EXPECT_TRUE(PressRunButton("START"));
        } else {
            LogBeyond(2);
        }
        const std::vector<ResultRow> logged = ReadResultRows(results_);
        const std::vector<std::string> commands = sims_[0]->Commands();
        EXPECT_NE(std::find(commands.begin(), commands.end(), "HARMON,THDS"), commands.end());
        if (beforeKill) beforeKill();
        program_.Stop();
        return logged;
    }

    // The commands that change a setting of the instrument.
    static std::vector<std::string> SettingCommands(const std::vector<std::string>& commands)
    {
        std::vector<std::string> settings;
        for (const std::string& c : commands)
            if (c.rfind("HARMON,", 0) == 0 || c.rfind("MODE,", 0) == 0 || c.rfind("config,", 0) == 0 ||
                c.rfind("APPLIC,", 0) == 0 || c.rfind("LCR,", 0) == 0)
                settings.push_back(c);
        return settings;
    }

    // Started again after the kill, the rows reloaded and carried on by
    // START (which asks nothing) go on as they were logged: the instrument
    // keeps the THD formula they were measured with (only "HARMON,THDS"
    // goes out, as at every start of that selection, and no other setting),
    // the rows logged stay as they were, and the integral and average of
    // the first new row go on from the last row's rather than from 0.
    void CarryOnAsLogged(const std::vector<ResultRow>& logged)
    {
        RestartAndReload(logged.size());
        Connect(1);
        sims_[0]->ClearReceived();
        LogBeyond(logged.size());
        const std::vector<ResultRow> rows = ReadResultRows(results_);
        ASSERT_GT(rows.size(), logged.size());
        const std::vector<std::string> settings = SettingCommands(sims_[0]->Commands());
        EXPECT_FALSE(settings.empty());
        for (const std::string& c : settings) EXPECT_EQ(c, "HARMON,THDS");
        EXPECT_EQ(std::memcmp(rows.data(), logged.data(), logged.size() * sizeof(ResultRow)), 0);
        const ResultRow& last = logged.back();
        const ResultRow& next = rows[logged.size()];
        EXPECT_GE(next.values[0][kIntegralCell], last.values[0][kIntegralCell]) << "the integral goes on";
        EXPECT_NEAR(next.values[0][kAverageCell], last.values[0][kAverageCell], 1e-6 * last.values[0][kAverageCell])
            << "the average goes on";
        for (size_t n = logged.size(); n + 1 < rows.size(); ++n)
            EXPECT_GE(rows[n + 1].values[0][kIntegralCell], rows[n].values[0][kIntegralCell]) << n;
    }

    // The equation editor's own "Multilog" (the values an equation may
    // use): instrument 1's watts chosen and confirmed there, which the
    // multilog store keeps too, then the editor closed.
    void ChooseInTheEquationEditor()
    {
        ASSERT_TRUE(ChooseCommand(IDM_EQUATIONS));
        HWND editor = program_.Dialog("Equation Editor");
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(Press(GetDlgItem(editor, IDC_EQ_MULTILOG)));
        ASSERT_TRUE(ChooseInSelectionDialog(program_, {{{kWatts, PhasePh1}}}));
        ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(editor); }, 30000));
        ASSERT_TRUE(Press(GetDlgItem(editor, IDCANCEL)));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(editor); }, 30000));
    }
};

// A run killed mid-way, its rows reloaded and carried on.
TEST_P(ReloadedRunProgramTest, ACarriedOnRunKeepsItsThdFormulaAndItsIntegrals)
{
    const std::vector<ResultRow> logged = LogAndKill(false);
    ASSERT_GE(logged.size(), 3u);
    ASSERT_GT(logged.back().values[0][kIntegralCell], 0.0);
    CarryOnAsLogged(logged);
}

// After a manual log, MULTILOG switches instrument 1 to "Difference THD":
// the change waits while the rows are kept, and the multilog store keeps
// the rows' own selection rather than the one confirmed, so that after a
// kill the reloaded rows carry on with "Series THD", never "HARMON,THDD".
TEST_P(ReloadedRunProgramTest, AFormulaSwitchThatWaitsLeavesTheRowsTheirsToCarryOn)
{
    const std::vector<ResultRow> logged = LogAndKill(true, [this] {
        ASSERT_TRUE(PressControl(kMultilogButton));
        HWND dialog = WaitForSelectionDialog(program_);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(SwitchThdFormula(dialog, "Series", "Difference"));
        ASSERT_TRUE(Press(GetDlgItem(dialog, IDOK)));
        ASSERT_TRUE(WaitUntil([dialog] { return !IsWindow(dialog); }, 30000));
    });
    ASSERT_GE(logged.size(), 3u);
    CarryOnAsLogged(logged);
}

// The equation editor's selections go into the multilog store too: chosen
// there before a run, and again after the rows were reloaded (before START,
// the editor can be opened), they leave the rows theirs, and after each
// kill the reloaded rows carry on as they were logged rather than being
// offered to be cleared.
TEST_P(ReloadedRunProgramTest, TheEquationEditorsSelectionsLeaveTheRowsTheirsToCarryOn)
{
    const std::vector<ResultRow> logged = LogAndKill(false, {}, [this] { ChooseInTheEquationEditor(); });
    ASSERT_GE(logged.size(), 3u);
    RestartAndReload(logged.size());
    Connect(1);
    ChooseInTheEquationEditor();
    program_.Stop();
    CarryOnAsLogged(logged);
}

// The multilog store went with the kill (deleted meanwhile), so the THD
// formula of the rows comes back with nothing: START offers to clear them.
// Cancel sends nothing to the instrument and keeps the rows; OK (the save
// declined) clears them and the run starts afresh.
TEST_P(ReloadedRunProgramTest, ARunThatCannotBeGivenBackWholeIsOfferedToBeCleared)
{
    const std::vector<ResultRow> logged = LogAndKill(true);
    ASSERT_GE(logged.size(), 3u);
    ASSERT_TRUE(DeleteFileA((folders_->DataFolder() + "multilog3.dat").c_str()));

    RestartAndReload(logged.size());
    Connect(1);
    sims_[0]->ClearReceived();
    const std::string before = ReadFileBytes(results_);
    std::vector<std::string> shown;
    auto cancel = [](const std::string& text) { return text.rfind(kNotWholeOffer, 0) == 0 ? IDCANCEL : IDOK; };
    ASSERT_TRUE(PressAnswering(kRunButton, cancel, &shown));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind(kNotWholeOffer, 0), 0u) << shown[0];
    EXPECT_EQ(Text(kRunButton), "START");
    EXPECT_TRUE(program_.CatchUp());
    EXPECT_TRUE(sims_[0]->Commands().empty()) << sims_[0]->Commands()[0];
    EXPECT_EQ(ReadFileBytes(results_), before);

    shown.clear();
    StartAnswering(&shown);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind(kNotWholeOffer, 0), 0u) << shown[0];
    EXPECT_EQ(shown[1], kSaveQuestion);
    ASSERT_TRUE(WaitUntil([&] { return !ReadResultRows(results_).empty(); }, 60000));
    ASSERT_TRUE(PressRunButton("START"));
    EXPECT_LT(ReadResultRows(results_)[0].elapsedMs, 1000u) << "the run's first row is row 0";
}

INSTANTIATE_TEST_SUITE_P(Links, ReloadedRunProgramTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Lan" : "Com"; });

}  // namespace
