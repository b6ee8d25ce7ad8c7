// A person at the real program, on the virtual display, with one simulated
// instrument on the COM port ("USB") and one on the LAN: every step is a
// press, tick, text, pick or menu command of the pressing helper, so each
// reaches only a control that is visible and enabled, or a menu item that is
// not greyed. Each step's outcome is checked briefly (rows arrive, the file
// has rows, the view shows); what the rows hold is for the logging tests.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "base/strings.h"
#include "config/saved_configs.h"
#include "link/slots.h"
#include "logging/multilog_ids.h"
#include "person_steps.h"
#include "resources/resource_ids.h"
#include "support/test_env.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int kWatts = 2, kVa = 3;

// Instrument 1 logs its watts and VA on phase 1, instrument 2 its watts on
// phase 2.
const std::vector<SelectionItems> kSelections = {{{kWatts, PhasePh1}, {kVa, PhasePh1}}, {{kWatts, PhasePh2}}};

size_t CountOf(const Lines& lines, const std::string& line)
{
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// The lines of a text file, without their line ends.
Lines FileLines(const std::string& path)
{
    Lines lines;
    std::ifstream file(path, std::ios::binary);
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The files of a folder whose names match the pattern.
std::vector<std::string> FilesIn(const std::string& folder, const char* pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

class OperatorProgramTest : public ProgramBench {
protected:
    void SetUp() override
    {
        if (ProgramComPort(TestGroup::Frame).empty()) GTEST_SKIP() << "no COM port pair";
        SetUpBench("operator-program", {{SeriesKzb68, false, 0}, {SeriesKzb68, true, 61}});
        if (HasFatalFailure()) return;
        StartProgram();
        if (HasFatalFailure()) return;
        Connect(2);
    }

    void ChooseSelections()
    {
        ASSERT_TRUE(PressControl(kMultilogButton));
        ASSERT_TRUE(ChooseInSelectionDialog(program_, kSelections));
    }

    // START, until the results list holds `rows` lines, then STOP.
    void RunUntilListed(int rows)
    {
        ReadyInstruments();
        ASSERT_TRUE(PressRunButton("STOP"));
        EXPECT_TRUE(WaitUntil([&] { return ListedRows() >= rows; }, 120000)) << ListedRows() << " rows listed";
        ASSERT_TRUE(PressRunButton("START"));
    }

    // In the open Scheduler: one test into a new folder, started at once
    // and run until its file holds `lines` lines, then STOP, which ends it;
    // the schedule, now empty, ends too. The lines of the test's file.
    Lines RunOneScheduledTest(size_t lines)
    {
        const std::string folder = NewScheduleFolder("operator");
        auto fileLines = [&] {
            const std::vector<std::string> files = FilesIn(folder, "Scheduled Test #*.txt");
            return files.size() == 1 ? FileLines(folder + files[0]) : Lines{};
        };
        EXPECT_TRUE(ScheduleTestAndStartNow(program_, folder, {{{kWatts, PhasePh1}}}));
        EXPECT_TRUE(WaitUntil([&] { return Text(kRunButton) == "STOP"; }, 60000)) << Text(kRunButton);
        EXPECT_TRUE(WaitUntil([&] { return fileLines().size() >= lines; }, 60000)) << fileLines().size() << " lines";
        EXPECT_TRUE(PressRunButton("START"));
        // START shows as soon as the test has ended; with no test left the
        // schedule has ended with it. Its end gives the instruments back:
        // READ KZB can be pressed again.
        EXPECT_TRUE(WaitUntil([&] { return static_cast<bool>(CanUse(Control(kReadKzbButton))); }, 60000))
            << CanUse(Control(kReadKzbButton)).message();
        return fileLines();
    }

    // READ KZB or SET UP KZB, to its end (pressed again after a setting
    // that got no reply in time): each transfer releases the instrument with
    // five "SUSPEN,OFF".
    void TransferConfiguration(int button)
    {
        sims_[0]->ClearReceived();
        ASSERT_TRUE(WhenUsable(button));
        int presses = 0;
        ASSERT_TRUE(PressTransferToItsEnd(program_, Control(button), RecordOf(*sims_[0]), &presses));
        const size_t released = 5u * static_cast<size_t>(presses);
        ASSERT_TRUE(WaitUntil([&] { return CountOf(sims_[0]->Commands(), "SUSPEN,OFF") == released; }, 30000))
            << CountOf(sims_[0]->Commands(), "SUSPEN,OFF") << " of " << released;
    }
};

TEST_F(OperatorProgramTest, ChoosesSelectionsAndRunsTimedFreeRunningAndHighSpeedRuns)
{
    ChooseSelections();
    {
        SCOPED_TRACE("timed at 1 s");
        ASSERT_TRUE(TypeInto(kIntervalField, "1"));  // "Software" is ticked from the start
        RunUntilListed(3);
        for (auto& sim : sims_) EXPECT_GE(CountOf(sim->Commands(), "MULTI#?"), 3u) << "a poll per tick";
        ASSERT_TRUE(ClearLog());
    }
    {
        SCOPED_TRACE("free-running at the instruments' own speed");
        ASSERT_TRUE(TickControl(kInstrumentRadio));
        RunUntilListed(5);
        for (auto& sim : sims_) {
            EXPECT_GE(CountOf(sim->Commands(), "multilog,50?"), 1u);
            EXPECT_EQ(CountOf(sim->Commands(), "MULTI#?"), 0u);
        }
        ASSERT_TRUE(ClearLog());
    }
    {
        SCOPED_TRACE("high-speed");
        ASSERT_TRUE(PressControl(kHighSpeedButton));
        EXPECT_EQ(program_.AnswerBox("Pellucor", IDOK).rfind("In high speed mode you cannot:", 0), 0u);
        ASSERT_TRUE(WaitUntil([&] { return Text(kHighSpeedButton) == "Exit Highspeed\r\nMode"; }, 30000));
        RunUntilListed(20);
        EXPECT_GE(CountOf(sims_[0]->Commands(), "multilog,2000?"), 1u);
        EXPECT_EQ(CountOf(sims_[1]->Commands(), "multilog,2000?"), 0u) << "only instrument 1 runs at high speed";
        ASSERT_TRUE(ClearLog());
        ASSERT_TRUE(PressControl(kHighSpeedButton));
        EXPECT_TRUE(WaitUntil([&] { return Text(kHighSpeedButton) == "Enter Highspeed\r\nMode"; }, 30000));
    }
    EXPECT_TRUE(program_.Close());
}

TEST_F(OperatorProgramTest, LogsByHandDirectlyToACsvFileAndOnASchedule)
{
    ChooseSelections();
    {
        SCOPED_TRACE("by hand with APPEND");
        ASSERT_TRUE(TickControl(kManualLogRadio));
        ASSERT_TRUE(TypeInto(kIntervalField, "1"));
        ASSERT_TRUE(PressRunButton("PAUSE"));
        // The run reads a row a second; APPEND lists the newest one.
        ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(results_).size() > kResultsHeaderSize; }, 60000));
        for (const char* note : {"warm-up", "load step"}) {
            ASSERT_TRUE(TypeInto(kNotesField, note));
            const int before = ListedRows();
            ASSERT_TRUE(PressControl(kAppendButton));
            EXPECT_TRUE(WaitUntil([&] { return ListedRows() == before + 1 && Text(kNotesField).empty(); }, 30000))
                << ListedRows() << " rows, note \"" << Text(kNotesField) << "\"";
        }
        ASSERT_TRUE(PressRunButton("START"));
        EXPECT_EQ(ListedRows(), 2) << "only the appended rows are listed";
        ASSERT_TRUE(ClearLog());
    }
    {
        SCOPED_TRACE("directly to a CSV file");
        ASSERT_TRUE(TickControl(kDirectCsvRadio));
        const std::string csv = folder_ + "direct log.txt";
        ASSERT_TRUE(WhenUsable(kCsvField));
        ASSERT_TRUE(ClickInto(Control(kCsvField)));  // the field asks for its file
        program_.AnswerFileDialog("Select file for CSV logging", csv);
        ASSERT_EQ(Text(kCsvField), csv);
        ASSERT_TRUE(PressRunButton("STOP"));
        EXPECT_TRUE(WaitUntil([&] { return FileLines(csv).size() >= 5; }, 60000));
        ASSERT_TRUE(PressRunButton("START"));
        const Lines lines = FileLines(csv);
        ASSERT_GE(lines.size(), 5u) << "the marker, the heading and three rows";
        EXPECT_EQ(lines[0], "#8193685");
        EXPECT_EQ(lines[1].rfind("Time,", 0), 0u) << lines[1];
    }
    {
        SCOPED_TRACE("a scheduled test");
        ASSERT_TRUE(TickControl(kScheduledTestingRadio));
        ASSERT_TRUE(PressControl(kRunButton));  // START opens the Scheduler
        // The direct log's rows are still the results: they are cleared first.
        EXPECT_EQ(program_.AnswerBox("Pellucor", IDOK).rfind("Scheduled tests start on cleared results", 0), 0u);
        EXPECT_GE(RunOneScheduledTest(5).size(), 5u);
    }
    EXPECT_TRUE(program_.Close());
}

// A schedule after a manual log whose appended rows were not saved: START
// offers to clear them (Cancel keeps them and opens no Scheduler), then to
// save them; the test's file starts with its heading, and the end of the
// test waits for no answer.
TEST_F(OperatorProgramTest, AScheduleAfterAnAppendRunStartsOnClearedResults)
{
    ChooseSelections();
    ASSERT_TRUE(TickControl(kManualLogRadio));
    ASSERT_TRUE(TypeInto(kIntervalField, "1"));
    ASSERT_TRUE(PressRunButton("PAUSE"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(results_).size() > kResultsHeaderSize; }, 60000));
    ASSERT_TRUE(PressControl(kAppendButton));
    ASSERT_TRUE(WaitUntil([&] { return ListedRows() == 1; }, 30000));
    ASSERT_TRUE(PressRunButton("START"));
    const size_t rowsBytes = ReadFileBytes(results_).size();

    ASSERT_TRUE(TickControl(kScheduledTestingRadio));
    const std::string offer = "Scheduled tests start on cleared results";
    ASSERT_TRUE(PressControl(kRunButton));
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDCANCEL).rfind(offer, 0), 0u);
    program_.Settle();
    EXPECT_EQ(program_.Dialog("Scheduler", 0), nullptr) << "Cancel opens no Scheduler";
    EXPECT_EQ(ListedRows(), 1);
    EXPECT_EQ(ReadFileBytes(results_).size(), rowsBytes);

    ASSERT_TRUE(PressControl(kRunButton));
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDOK).rfind(offer, 0), 0u);
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDNO), "Would you like to save your Multilog results");
    const Lines lines = RunOneScheduledTest(4);
    EXPECT_EQ(program_.Dialog("Pellucor", 0), nullptr) << "the end of the test asked";
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "#8193685");
    EXPECT_EQ(lines[1].rfind("Time,", 0), 0u) << lines[1];
    EXPECT_EQ(ListedRows(), 0);
    EXPECT_TRUE(program_.Close());
}

TEST_F(OperatorProgramTest, OpensEveryViewAndReadsWritesSavesAndLoadsTheConfiguration)
{
    struct View {
        UINT command;
        const char* windowClass;
    };
    const View views[] = {{IDM_SCOPE, "QvTandrelScopeWClass"},
                          {IDM_HARMONICS, "QvTandrelHarmonicsWClass"},
                          {IDM_CAPTURE, "QvTandrelCaptureWClass"},
                          {IDM_MEASURE, "QvTandrelMeasureWClass"}};
    for (const View& view : views) {
        SCOPED_TRACE(view.windowClass);
        ASSERT_TRUE(ChooseCommand(view.command));
        EXPECT_TRUE(WaitUntil(
            [&] {
                for (const View& other : views)
                    if ((IsWindowVisible(FindWindowExA(program_.main, nullptr, other.windowClass, nullptr)) != FALSE) !=
                        (&other == &view))
                        return false;
                return true;
            },
            60000));
    }

    // Saved into slot 0 at the instrument's speed "Fast" (3).
    CopyBounded(ConfigSlotBasePath, (folders_->DataFolder() + "config3").c_str());
    ASSERT_TRUE(ChooseCommand(IDM_SAVE_CONFIG_FIRST));
    HWND prompt = program_.Dialog("Save");
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(Type(GetDlgItem(prompt, IDC_NAME_EDIT), "Bench at Fast"));
    ASSERT_TRUE(Press(GetDlgItem(prompt, IDOK)));
    ASSERT_TRUE(WaitUntil([&] { return ConfigSlotName(0) == "Bench at Fast"; }, 30000));

    // READ KZB takes "Medium" (2) from the instrument; when its keys have
    // set "Slow" (1) since, SET UP KZB writes "Medium" back.
    sims_[0]->SetInt(13, 2);
    TransferConfiguration(kReadKzbButton);
    sims_[0]->SetInt(13, 1);
    TransferConfiguration(kSetUpKzbButton);
    EXPECT_EQ(sims_[0]->Setting(13), "2");

    // Loading slot 0 brings "Fast" back, and SET UP KZB writes it.
    ASSERT_TRUE(ChooseCommand(IDM_LOAD_CONFIG_FIRST));
    TransferConfiguration(kSetUpKzbButton);
    EXPECT_EQ(sims_[0]->Setting(13), "3");
    EXPECT_TRUE(program_.Close());
}

}  // namespace
