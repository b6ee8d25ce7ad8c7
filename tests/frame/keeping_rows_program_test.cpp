// The real program keeps every row of a run. Closing while it logs: the run
// is ended first (also when its instruments have fallen silent, behind a
// window that says so), the results are offered for saving, and a save that
// does not happen keeps the program open with every row. Selections changed
// after a run: the old rows keep their columns, and START offers to clear
// them before rows of the new selections are logged. Four simulated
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
#include "logging/results_file.h"
#include "program_driver.h"
#include "support/test_env.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int kWatts = 2, kVa = 3;
// What each instrument logs: instrument 1 two values, the others one.
const MultilogItem kItems[4][2] = {
    {{kVa, PhasePh1}, {kWatts, PhasePh1}}, {{kWatts, PhasePh2}}, {{kVa, PhasePh3}}, {{kWatts, PhasePh1}}};
constexpr int kItemCounts[4] = {2, 1, 1, 1};

constexpr const char* kSaveQuestion = "Would you like to save your Multilog results";
constexpr const char* kSaveDialog = "Select file for CSV logging";

// The header of a results file (zeros when it has none).
ResultsFileHeader HeaderOf(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    ResultsFileHeader header{};
    if (bytes.size() >= sizeof header) std::memcpy(&header, bytes.data(), sizeof header);
    return header;
}

// The rows of a results file, read by the file's layout: the header, then
// whole rows (a row still being written is not counted).
std::vector<ResultRow> RowsOf(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    std::vector<ResultRow> rows;
    for (size_t at = kResultsHeaderSize; at + sizeof(ResultRow) <= bytes.size(); at += sizeof(ResultRow)) {
        rows.emplace_back();
        std::memcpy(&rows.back(), bytes.data() + at, sizeof(ResultRow));
    }
    return rows;
}

size_t LineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

class KeepingRowsProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (ProgramComPort(TestGroup::Frame).empty()) GTEST_SKIP() << "no COM port pair";
        ASSERT_EQ(FindWindowA("QvTandrelWClass", nullptr), nullptr) << "a program window is already open";
        folder_ = MakeTempFolder("keeping-rows-program");
        appData_ = std::make_unique<ScopedLocalAppData>(folder_);
        results_ = folder_ + "TandrelResults.DAT";
        ASSERT_TRUE(appData_->WriteSettingsWithResultsIn(folder_));
        // An earlier run's header without rows: reloading it gives the
        // program the four selections.
        static MultilogRecord lists[kMultilogSlotCount];
        std::memset(lists, 0, sizeof lists);
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < kItemCounts[k]; ++i) lists[k].items[i] = kItems[k][i];
        const ResultsFileHeader header = MakeResultsFileHeader(lists, false);
        FILE* file = std::fopen(results_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(&header, sizeof header, 1, file);
        std::fclose(file);

        for (int k = 0; k < 4; ++k) {
            sims_[k] = std::make_unique<kzbsim::Instrument>(SeriesKzb68);
            kzbsim::Instrument& sim = *sims_[k];
            sim.SetIdentity(kzbsim::IdentityFor(SeriesKzb68, ("40000" + std::to_string(k + 1)).c_str()));
            sim.LoadCompleteConfiguration();
            sim.SetInt(13, 3);  // "Fast": a window of 0.1 s
            const double offset = 100.0 * (k + 1);
            // A high-speed list starts with the instrument's time counter.
            sim.SetReadingSource([offset](int r) {
                return std::vector<double>{offset + r, offset - r / 4.0, offset + r / 2.0};
            });
            if (k == 0)
                ASSERT_TRUE(sim.OpenSerial(InstrumentComPort(TestGroup::Frame)));
            else
                ASSERT_TRUE(sim.ListenTcp(TestIpAddress(TestGroup::Frame, 40 + k)));
        }
        ASSERT_TRUE(program_.Start());
        EXPECT_NE(program_.AnswerBox("Pellucor", IDYES), "") << "the reload offer";
        program_.Settle();
        std::vector<DialogInstrument> instruments{{false, ProgramComPort(TestGroup::Frame)}};
        for (int n = 1; n < 4; ++n) instruments.push_back({true, TestIpAddress(TestGroup::Frame, 40 + n)});
        ASSERT_TRUE(ConnectThroughDialog(program_, instruments));
        // Entering and leaving high-speed mode marks every list for sending
        // (the button is usable once the window has caught up with the
        // connection).
        ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(program_.Control(kHighSpeedButton)) != FALSE; }, 60000));
        ASSERT_TRUE(Press(WhenUsable(program_.Control(kHighSpeedButton))));
        EXPECT_NE(program_.AnswerBox("Pellucor", IDOK), "") << "the high-speed warning";
        program_.Settle();
        ASSERT_TRUE(Press(WhenUsable(program_.Control(kHighSpeedButton))));
        program_.Settle();
        ASSERT_TRUE(Tick(WhenUsable(program_.Control(kSoftwareRadio))));
        program_.Settle();
    }

    void TearDown() override
    {
        program_.Stop();
        for (auto& sim : sims_)
            if (sim) sim->Stop();
        appData_.reset();
    }

    std::string RunButtonText() const { return TextOf(program_.Control(kRunButton)); }

    // Presses START at the interval given (none: the instruments' own); the
    // instruments' records begin with this run.
    ::testing::AssertionResult PressStart(const char* interval, bool freeze)
    {
        for (int k = 0; k < 4; ++k) {
            sims_[k]->ClearReceived();
            firstReading_[k] = sims_[k]->SentReadings().size();
        }
        ::testing::AssertionResult step = ::testing::AssertionSuccess();
        if (interval) step = Type(WhenUsable(program_.Control(kIntervalField)), interval);
        if (step && freeze) step = Tick(WhenUsable(program_.Control(kFreezeCheck)));
        if (step) step = Press(WhenUsable(program_.Control(kRunButton)));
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

    // Enters high-speed mode and starts a run at the instruments' speed.
    ::testing::AssertionResult StartHighSpeedRun()
    {
        ::testing::AssertionResult pressed = Press(WhenUsable(program_.Control(kHighSpeedButton)));
        if (!pressed) return pressed;
        program_.Settle();
        if (TextOf(program_.Control(kHighSpeedButton)) != "Exit Highspeed\r\nMode")
            return ::testing::AssertionFailure() << "high-speed mode not entered";
        return StartRun(nullptr, false);
    }
    // The lines of the results list.
    size_t Listed() const
    {
        DWORD_PTR lines = 0;
        SendMessageTimeoutA(program_.Control(kResultsList), LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 10000, &lines);
        return static_cast<size_t>(lines);
    }

    // The readings instrument k sent since the run started.
    std::vector<std::vector<double>> RunReadings(int k) const
    {
        std::vector<std::vector<double>> sent = sims_[k]->SentReadings();
        sent.erase(sent.begin(), sent.begin() + static_cast<long>(firstReading_[k]));
        return sent;
    }

    // Every reading the program received whole is a row, in order. A round
    // that the stop cut short (some instruments asked, their replies drained
    // unread) forms no row, so an instrument may have sent one reading more.
    void ExpectEveryRowReceived(const std::vector<ResultRow>& rows) const
    {
        ASSERT_FALSE(rows.empty());
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k + 1);
            const auto sent = RunReadings(k);
            ASSERT_LE(rows.size(), sent.size());
            EXPECT_GE(rows.size() + 1, sent.size()) << "a reading received whole formed no row";
            for (size_t r = 0; r < rows.size(); ++r)
                for (int i = 0; i < kItemCounts[k]; ++i)
                    ASSERT_EQ(rows[r].values[k][i], sent[r][static_cast<size_t>(i)]) << "row " << r;
        }
    }

    // Closes the program as its close box does.
    void PressClose() const { PostMessageA(program_.main, WM_SYSCOMMAND, SC_CLOSE, 0); }

    bool ProgramEnded(DWORD timeoutMs) const
    {
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, program_.ProcessId());
        if (!process) return true;
        const bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
        CloseHandle(process);
        return ended;
    }

    int ListColumns() const
    {
        DWORD_PTR header = 0, columns = 0;
        SendMessageTimeoutA(program_.Control(kResultsList), LVM_GETHEADER, 0, 0, SMTO_NORMAL, 10000, &header);
        SendMessageTimeoutA(reinterpret_cast<HWND>(header), HDM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 10000, &columns);
        return static_cast<int>(columns);
    }

    static constexpr int kRunButton = 14034, kIntervalField = 14040, kFreezeCheck = 14042, kSoftwareRadio = 14039,
                         kHighSpeedButton = 14066, kResultsList = 14023, kMultilogButton = 14025,
                         kManualLogRadio = 14054, kNotesField = 14060, kAppendButton = 14045;

    std::string folder_;
    std::string results_;
    std::unique_ptr<ScopedLocalAppData> appData_;
    RunningProgram program_;
    std::unique_ptr<kzbsim::Instrument> sims_[4];
    size_t firstReading_[4] = {};
};

TEST_F(KeepingRowsProgramTest, ASaveCancelledWhileClosingKeepsTheProgramOpenWithEveryRow)
{
    ASSERT_TRUE(StartRun("1", false));
    ASSERT_TRUE(WaitUntil([&] { return RowsOf(results_).size() >= 3; }, 60000));
    PressClose();
    // The run ends before the question; Yes, then the save dialog cancelled.
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDYES, 120000), kSaveQuestion);
    HWND dialog = program_.Dialog(kSaveDialog);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Press(GetDlgItem(dialog, IDCANCEL)));
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDOK), "The Multilog results were not saved, so they have been kept.");
    EXPECT_FALSE(ProgramEnded(3000)) << "the program stays open";
    program_.Settle();
    EXPECT_EQ(RunButtonText(), "START");
    const std::vector<ResultRow> rows = RowsOf(results_);
    ExpectEveryRowReceived(rows);

    // Saved at the second close, every row reaches the file.
    const std::string saved = folder_ + "saved.txt";
    PressClose();
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDYES), kSaveQuestion);
    program_.AnswerFileDialog(kSaveDialog, saved);
    EXPECT_TRUE(ProgramEnded(60000));
    EXPECT_EQ(LineCount(ReadFileBytes(saved)), 2 + rows.size()) << "marker, heading and a line per row";
}

TEST_F(KeepingRowsProgramTest, ClosingDuringAHighSpeedRunOffersToSaveTheRowsHeldInMemory)
{
    ASSERT_TRUE(StartHighSpeedRun());
    ASSERT_TRUE(WaitUntil([&] { return Listed() >= 20; }, 60000));
    const size_t received = Listed();
    const std::string saved = folder_ + "memory.txt";
    PressClose();
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDYES, 120000), kSaveQuestion);
    program_.AnswerFileDialog(kSaveDialog, saved);
    EXPECT_TRUE(ProgramEnded(60000));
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
    ASSERT_TRUE(WaitUntil([&] { return Listed() >= 20; }, 60000));
    const size_t received = Listed();

    const LPARAM forced = static_cast<LPARAM>(ENDSESSION_CRITICAL | ENDSESSION_LOGOFF);
    DWORD_PTR allowed = 0, ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutA(program_.main, WM_QUERYENDSESSION, 0, forced, SMTO_NORMAL, 60000, &allowed));
    EXPECT_EQ(allowed, static_cast<DWORD_PTR>(TRUE));
    SendMessageTimeoutA(program_.main, WM_ENDSESSION, TRUE, forced, SMTO_NORMAL, 120000, &ignored);
    EXPECT_TRUE(ProgramEnded(60000));

    EXPECT_EQ(HeaderOf(results_).saved, 0) << "unsaved rows";
    const std::vector<ResultRow> rows = RowsOf(results_);
    EXPECT_GE(rows.size(), received) << "every row received is in the results file";
    const Lines commands = sims_[0]->Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "resolu,normal"), commands.end()) << "the run's stop";
    RunningProgram next;
    ASSERT_TRUE(next.Start());
    EXPECT_EQ(next.AnswerBox("Pellucor", IDNO),
              "The last Multilog results were not saved.\n\nWould you like to reload the last Multilog session");
    EXPECT_TRUE(next.Close());
}

// A restart that allows a question, after a manual log with a note: the
// results are offered for saving before the session may end, and the note
// reaches the file.
TEST_F(KeepingRowsProgramTest, ARestartOffersToSaveAManualLogWithItsNotes)
{
    ASSERT_TRUE(Tick(WhenUsable(program_.Control(kManualLogRadio))));
    program_.Settle();
    ASSERT_TRUE(StartRun("1", false));
    ASSERT_TRUE(WaitUntil([&] { return RowsOf(results_).size() >= 1; }, 60000));
    ASSERT_TRUE(Type(WhenUsable(program_.Control(kNotesField)), "before the restart"));
    ASSERT_TRUE(PressAndWait(WhenUsable(program_.Control(kAppendButton))));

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
    EXPECT_TRUE(ProgramEnded(60000));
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
    ASSERT_TRUE(WaitUntil([&] { return RowsOf(results_).size() >= 2; }, 60000));
    for (auto& sim : sims_) sim->SetFault(kzbsim::Fault::Silent);
    // The next round is asked for and will wait out each instrument's reply
    // time-out in turn.
    const size_t asked = sims_[3]->Commands().size();
    ASSERT_TRUE(WaitUntil([&] { return sims_[3]->Commands().size() > asked; }, 30000));
    PressClose();
    EXPECT_NE(program_.Window("#32770", "Ending the run", 30000), nullptr) << "the wait shows";
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDNO, 120000), kSaveQuestion);
    EXPECT_TRUE(ProgramEnded(60000));
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k + 1);
        const Lines commands = sims_[k]->Commands();
        EXPECT_GE(std::count(commands.begin(), commands.end(), "fast,off"), 3);
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "STOP"), 0);
    }
}

// After STOP in a manual log, MULTILOG chooses new selections; the rows
// logged keep the columns they were logged under until START offers to clear
// them, and Cancel starts nothing.
TEST_F(KeepingRowsProgramTest, NewSelectionsWaitForTheOldRowsToBeCleared)
{
    ASSERT_TRUE(Tick(WhenUsable(program_.Control(kManualLogRadio))));
    program_.Settle();
    ASSERT_TRUE(StartRun("1", false));
    ASSERT_EQ(RunButtonText(), "PAUSE");
    ASSERT_TRUE(WaitUntil([&] { return RowsOf(results_).size() >= 2; }, 60000));
    ASSERT_TRUE(Press(WhenUsable(program_.Control(kRunButton))));
    ASSERT_TRUE(WaitUntil([&] { return RunButtonText() == "START"; }, 60000));
    program_.Settle();
    const std::vector<ResultRow> logged = RowsOf(results_);
    const int columns = ListColumns();

    // Instrument 1 logs watts on phase 2 as well.
    ASSERT_TRUE(Press(WhenUsable(program_.Control(kMultilogButton))));
    HWND dialog = program_.Dialog("KZB1 Multi Log Selection");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Tick(GetDlgItem(dialog, FindCatalogueId(kWatts, PhasePh2))));
    ASSERT_TRUE(Press(GetDlgItem(dialog, IDOK)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 30000));
    program_.Settle();
    EXPECT_EQ(ListColumns(), columns) << "the rows logged keep their columns";

    const std::string offer = "The multilog selections have changed";
    ASSERT_TRUE(Press(WhenUsable(program_.Control(kRunButton))));
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDCANCEL).rfind(offer, 0), 0u);
    program_.Settle();
    EXPECT_EQ(RunButtonText(), "START");
    const std::vector<ResultRow> kept = RowsOf(results_);
    ASSERT_EQ(kept.size(), logged.size()) << "nothing was logged";
    EXPECT_EQ(std::memcmp(kept.data(), logged.data(), kept.size() * sizeof(ResultRow)), 0);
    EXPECT_EQ(HeaderOf(results_).items[0][2].code, 0);

    // OK clears them; the run then logs the new selections in a new file.
    ASSERT_TRUE(PressStart(nullptr, false));
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDOK).rfind(offer, 0), 0u);
    ASSERT_TRUE(RunStarted());
    ASSERT_TRUE(WaitUntil([&] { return RowsOf(results_).size() >= 1; }, 60000));
    const ResultsFileHeader header = HeaderOf(results_);
    EXPECT_EQ(header.items[0][2].code, kWatts);
    EXPECT_EQ(header.items[0][2].phase, PhasePh2);
    EXPECT_GT(ListColumns(), columns);
    ASSERT_TRUE(Press(WhenUsable(program_.Control(kRunButton))));
    ASSERT_TRUE(WaitUntil([&] { return RunButtonText() == "START"; }, 60000));
}

}  // namespace
