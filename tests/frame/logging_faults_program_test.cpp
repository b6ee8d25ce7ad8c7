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
#include "program_driver.h"
#include "support/test_env.h"

namespace {

using Lines = std::vector<std::string>;

constexpr size_t kHeaderBytes = 3008, kRowBytes = 1976;
constexpr int kWatts = 2, kVa = 3, kIntegratedWatts = 19;
constexpr int kResultsList = 14023, kRunButton = 14034, kClearButton = 14035, kSoftwareRadio = 14039,
              kIntervalField = 14040, kScheduledRadio = 14056, kDirectLogRadio = 14057, kCsvField = 14062,
              kHighSpeedButton = 14066;

// Instrument 1 (on the COM port) logs its watts and their integral, which it
// keeps itself; instrument 2 (on the LAN) its VA.
const std::vector<std::pair<int, int>> kLists[2] = {
    {{kWatts, PhasePh1}, {kIntegratedWatts, PhasePh1}},
    {{kVa, PhasePh2}},
};
constexpr size_t kValues[2] = {2, 1};

// The values of each row of the results file, from the file's layout: a
// 3008-byte header, then 1976-byte rows with 4 x 60 doubles from byte 56.
std::vector<std::vector<double>> FileRowValues(const std::string& path, int k)
{
    std::vector<std::vector<double>> rows;
    const std::string bytes = ReadFileBytes(path);
    for (size_t at = kHeaderBytes; at + kRowBytes <= bytes.size(); at += kRowBytes) {
        std::vector<double> values(kValues[k]);
        std::memcpy(values.data(), &bytes[at + 56 + 60 * 8 * static_cast<size_t>(k)], kValues[k] * sizeof(double));
        rows.push_back(values);
    }
    return rows;
}

class LoggingFaultsProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (ProgramComPort(TestGroup::Frame).empty()) GTEST_SKIP() << "no COM port pair";
        ASSERT_EQ(FindWindowA("QvTandrelWClass", nullptr), nullptr) << "a program window is already open";
        const std::string folder = MakeTempFolder("logging-faults");
        appData_ = std::make_unique<ScopedLocalAppData>(folder + "AppData\\");
        results_ = folder + "TandrelResults.DAT";
        csv_ = folder + "log.txt";
        ASSERT_TRUE(appData_->WriteSettingsWithResultsIn(folder));
        WriteHeaderOnly();

        for (int k = 0; k < 2; ++k) {
            sims_[k] = std::make_unique<kzbsim::Instrument>(SeriesKzb68);
            kzbsim::Instrument& sim = *sims_[k];
            sim.SetIdentity(kzbsim::IdentityFor(SeriesKzb68, "40000" + std::to_string(k + 1)));
            sim.LoadCompleteConfiguration();
            sim.SetInt(13, 3);  // "Fast": a window of 0.1 s
            if (k == 0)
                ASSERT_TRUE(sim.OpenSerial(InstrumentComPort(TestGroup::Frame)));
            else
                ASSERT_TRUE(sim.ListenTcp(TestIpAddress(TestGroup::Frame, 61)));
        }
        ASSERT_TRUE(program_.Start());
        // The header left behind gives the selections.
        EXPECT_NE(program_.AnswerBox("Pellucor", IDYES), "");
        program_.Settle();
        view_ = FindWindowExA(program_.main, nullptr, "QvTandrelMeasureWClass", nullptr);
        ASSERT_NE(view_, nullptr);
        ASSERT_TRUE(ConnectThroughDialog(
            program_, {{false, ProgramComPort(TestGroup::Frame)}, {true, TestIpAddress(TestGroup::Frame, 61)}}));
        for (auto& sim : sims_) WaitForQuiet(*sim);
    }

    void TearDown() override
    {
        program_.Stop();
        for (auto& sim : sims_)
            if (sim) sim->Stop();
        appData_.reset();
    }

    // A results file holding only a header with the two item lists, as an
    // earlier run leaves it before its first row.
    void WriteHeaderOnly() const
    {
        std::string bytes(kHeaderBytes, '\0');
        const uint32_t magic = 0x09D2E351;
        std::memcpy(&bytes[0], &magic, 4);
        for (int k = 0; k < 2; ++k)
            for (size_t i = 0; i < kLists[k].size(); ++i) {
                const int32_t pair[2] = {kLists[k][i].first, kLists[k][i].second};
                std::memcpy(&bytes[4 + k * 480 + i * 8], pair, 8);
            }
        FILE* file = std::fopen(results_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    static void WaitForQuiet(const kzbsim::Instrument& sim)
    {
        for (size_t seen = ~size_t{0}; seen != sim.Commands().size();) {
            seen = sim.Commands().size();
            Sleep(500);
        }
    }

    HWND Control(int id) const { return GetDlgItem(view_, id); }
    std::string ButtonText() const { return TextOf(Control(kRunButton)); }

    // Whether the program's window answers within a generous bound.
    bool Answers() const
    {
        DWORD_PTR ignored;
        return SendMessageTimeoutA(program_.main, WM_NULL, 0, 0, SMTO_NORMAL, 15000, &ignored) != 0;
    }

    // Answers the boxes under "Pellucor" until none comes within waitMs: the
    // offer to save the results with No, any other with OK.
    void AnswerBoxes(DWORD waitMs) const
    {
        while (HWND box = program_.Dialog("Pellucor", waitMs)) {
            const std::string text = TextOf(GetDlgItem(box, 0xFFFF));
            const bool saveOffer = text.rfind("Would you like to save", 0) == 0;
            EXPECT_TRUE(Press(GetDlgItem(box, saveOffer ? IDNO : IDOK))) << text;
            WaitUntil([box] { return !IsWindow(box); }, 30000);
            waitMs = 1000;
        }
    }

    // Entering and leaving high-speed mode marks every list for sending, so
    // that START sets the instruments up; then a timed run every second.
    void MarkListsForSending()
    {
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(Press(WhenUsable(Control(kHighSpeedButton))));
            AnswerBoxes(5000);
            program_.Settle();
        }
        ASSERT_EQ(TextOf(Control(kHighSpeedButton)), "Enter Highspeed\r\nMode");
        ASSERT_TRUE(Tick(WhenUsable(Control(kSoftwareRadio))));
        ASSERT_TRUE(Type(WhenUsable(Control(kIntervalField)), "1"));
    }

    // "CLEAR LOG", declining the offer to save the results first.
    void ClearLog() const
    {
        ASSERT_TRUE(Press(WhenUsable(Control(kClearButton))));
        AnswerBoxes(3000);
        program_.Settle();
    }

    // Presses START; true once the button reads "STOP".
    ::testing::AssertionResult Start()
    {
        for (auto& sim : sims_) sim->ClearReceived();
        ::testing::AssertionResult pressed = Press(WhenUsable(Control(kRunButton)));
        if (!pressed) return pressed;
        if (WaitUntil([&] { return ButtonText() == "STOP"; }, 60000)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the button reads \"" << ButtonText() << "\"";
    }

    // Presses the run button while it reads "STOP"; true once it reads "START".
    ::testing::AssertionResult Stop()
    {
        ::testing::AssertionResult pressed = Press(WhenUsable(Control(kRunButton)));
        if (!pressed) return pressed;
        if (WaitUntil([&] { return ButtonText() == "START"; }, 60000)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the button reads \"" << ButtonText() << "\"";
    }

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

    // The run stops with the one message naming the file and the reason.
    void ExpectTheRunStoppedFor(const std::string& path)
    {
        EXPECT_EQ(program_.AnswerBox("Pellucor", IDOK, 60000),
                  RowNotWrittenText(RowWriteFailure{path, ERROR_SHARING_VIOLATION}));
        EXPECT_EQ(program_.Dialog("Pellucor", 3000), nullptr) << "one message";
        EXPECT_TRUE(WaitUntil([&] { return ButtonText() == "START"; }, 30000)) << ButtonText();
    }

    // Starts a run and, once rows are coming, holds the file at path as
    // another program would: the run stops (ExpectTheRunStoppedFor). The
    // file is let go again.
    void RunUntilTheFileIsHeld(const std::string& path)
    {
        ASSERT_TRUE(Start());
        WaitUntil([&] { return FileRowValues(results_, 0).size() >= 2; }, 60000);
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
        WaitUntil([&] { return FileRowValues(results_, 0).size() >= 2; }, 60000);
        ASSERT_TRUE(Stop());
        HANDLE held = Hold(results_);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        // The refusal may stop the run before the button is seen to read
        // "STOP": the message tells.
        ASSERT_TRUE(Press(WhenUsable(Control(kRunButton))));
        ExpectTheRunStoppedFor(results_);
        CloseHandle(held);
    }

    // Each instrument's values of every row of the results file are readings
    // it sent, in order from the first, none left out.
    void ExpectRowsHoldReadings() const
    {
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k + 1);
            const auto rows = FileRowValues(results_, k);
            const auto sent = sims_[k]->SentReadings();
            ASSERT_FALSE(rows.empty());
            ASSERT_LE(rows.size(), sent.size());
            for (size_t r = 0; r < rows.size(); ++r)
                for (size_t i = 0; i < kValues[k]; ++i) ASSERT_EQ(rows[r][i], sent[r][i]) << "row " << r;
        }
    }

    std::unique_ptr<ScopedLocalAppData> appData_;
    RunningProgram program_;
    HWND view_ = nullptr;
    std::unique_ptr<kzbsim::Instrument> sims_[2];
    std::string results_;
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
        MarkListsForSending();
        sims_[k]->SetFault(kzbsim::Fault::Silent);
        for (auto& sim : sims_) sim->ClearReceived();
        ASSERT_TRUE(Press(WhenUsable(Control(kRunButton))));
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(Answers()) << "the window froze while instrument " << k + 1 << " was set up";
            Sleep(1000);
        }
        EXPECT_EQ(program_.AnswerBox("Pellucor", IDOK, 60000),
                  "Logging could not start: instrument " + std::to_string(k + 1) + " did not answer.");
        EXPECT_TRUE(Answers());
        EXPECT_TRUE(WaitUntil([&] { return ButtonText() == "STOP"; }, 30000)) << ButtonText();
        EXPECT_TRUE(Stop());
        const Lines commands = sims_[k]->Commands();
        const Lines setup = {"SUSPEN,ON", "*ESR?", "SUSPEN,OFF"};
        ASSERT_GE(commands.size(), setup.size());
        EXPECT_NE(std::search(commands.begin(), commands.end(), setup.begin(), setup.end()), commands.end());
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "DAV?"), 0);
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "multil,0"), 0);
        sims_[k]->SetFault(kzbsim::Fault::None);
        WaitForQuiet(*sims_[k]);
        ClearLog();
    }
    EXPECT_TRUE(program_.Close());
}

// The results file, then the CSV log of "Direct log to .CSV", held by
// another program so that no row can be written: the run stops, the
// operator is told once which file and why, and the rows before stay.
TEST_F(LoggingFaultsProgramTest, ARowThatCannotBeWrittenStopsTheRunWithOneMessage)
{
    MarkListsForSending();
    {
        SCOPED_TRACE("the results file");
        RunThenHoldTheResultsFileAndStartAgain();
        if (HasFatalFailure()) return;
        ExpectRowsHoldReadings();
        const size_t rows = FileRowValues(results_, 0).size();
        DWORD_PTR listed = 0;
        SendMessageTimeoutA(Control(kResultsList), LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 10000, &listed);
        EXPECT_EQ(listed, rows) << "only the rows written were announced";
        ClearLog();
    }
    {
        SCOPED_TRACE("the direct CSV log");
        ASSERT_TRUE(Tick(WhenUsable(Control(kDirectLogRadio))));
        ASSERT_TRUE(ClickInto(WhenUsable(Control(kCsvField))));
        program_.AnswerFileDialog("Select file for CSV logging", csv_);
        ASSERT_EQ(TextOf(Control(kCsvField)), csv_);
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
        const auto inFile = FileRowValues(results_, 0);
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
    constexpr UINT kGivenBack[] = {32791, 32775, 32792, 32787, 32786, 32793, 32785};
    ASSERT_TRUE(Tick(WhenUsable(Control(kScheduledRadio))));
    ASSERT_TRUE(Press(WhenUsable(Control(kRunButton))));
    HWND scheduler = program_.Dialog("Scheduler");
    ASSERT_NE(scheduler, nullptr);

    // The export folder: the folder browser's own choice, the documents.
    ASSERT_TRUE(ClickInto(GetDlgItem(scheduler, IDC_SCH_EXPORT_DIR)));
    struct Search {
        HWND owner;
        HWND found;
    };
    HWND browser = WaitForWindow(
        [&] {
            Search search{scheduler, nullptr};
            EnumWindows(
                [](HWND window, LPARAM data) -> BOOL {
                    auto* s = reinterpret_cast<Search*>(data);
                    char name[16] = {};
                    GetClassNameA(window, name, sizeof name);
                    if (std::string(name) != "#32770" || !IsWindowVisible(window) ||
                        GetWindow(window, GW_OWNER) != s->owner)
                        return TRUE;
                    s->found = window;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&search));
            return search.found;
        },
        30000);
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
    ASSERT_TRUE(Press(GetDlgItem(scheduler, IDC_SCH_ADD)));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(scheduler, IDC_SCH_START)) != FALSE; }, 30000));
    ASSERT_TRUE(Press(GetDlgItem(scheduler, IDC_SCH_START)));

    HWND progress = program_.Dialog("Schedule Progress");
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(Press(GetDlgItem(progress, IDC_PROG_START_NOW)));
    // The test runs: its menus are greyed and the run button stops it.
    ASSERT_TRUE(WaitUntil([&] { return (MenuCommandState(program_.main, 32775) & MF_GRAYED) != 0; }, 60000));
    ASSERT_TRUE(WaitUntil([&] { return ButtonText() == "STOP"; }, 60000)) << ButtonText();
    ASSERT_TRUE(Press(WhenUsable(Control(kRunButton))));
    // With no test left, the schedule ends by itself.
    ASSERT_TRUE(WaitUntil([&] { return ButtonText() == "START" && !program_.Dialog("Schedule Progress", 100); },
                          60000));
    program_.Settle();
    for (UINT command : kGivenBack) {
        const int state = MenuCommandState(program_.main, command);
        EXPECT_GE(state, 0) << command;
        EXPECT_EQ(state & (MF_GRAYED | MF_DISABLED), 0) << command;
    }
    EXPECT_TRUE(program_.Choose(32775));
    HWND connection = program_.Dialog("Communications");
    ASSERT_NE(connection, nullptr) << "Connection ... opens again";
    ASSERT_TRUE(Press(GetDlgItem(connection, IDCANCEL)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(connection); }, 30000));
    EXPECT_TRUE(program_.Close());
}

}  // namespace
