#pragma once
// The real program among simulated instruments, and the steps of a person
// at its measure view that the whole-program tests share: pressing START
// and STOP, clearing the results, marking every list for sending, reading
// the results file back.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/control_ids.h"
#include "kzbsim/kzbsim.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "logging/result_row.h"
#include "logging/results_file.h"
#include "support/program.h"

// The measure view of the program's main window.
HWND MeasureViewOf(const RunningProgram& program);

// The number of lines of a list view (of any process).
int ListLines(HWND list);

// The results file, read by its layout (logging/results_file.h): its header
// (zeros when it has none), and its whole rows (a row still being written
// is not counted).
ResultsFileHeader ReadResultsHeader(const std::string& path);
std::vector<ResultRow> ReadResultRows(const std::string& path);

// Record `number` of a multilog store (multilog3.dat), zeros when the file
// does not hold it whole.
std::unique_ptr<MultilogRecord> ReadStoredRecord(const std::string& path, int number);

// The items of one instrument's selection, each a parameter code and its
// phase (logging/multilog.h).
using SelectionItems = std::vector<std::pair<int, int>>;

// A results file holding only a header with the instruments' item lists:
// what a run leaves before its first row. Reloading it gives the program
// these selections. False when it cannot be written.
bool WriteResultsHeaderOnly(const std::string& path, const std::vector<SelectionItems>& lists);

// One simulated instrument: its series, and whether the program reaches it
// on the LAN (at TestIpAddress(Frame, address)) or as "USB" through the COM
// port pair.
struct BenchInstrument {
    int series;
    bool lan;
    int address;
};

// Four KZB68s: instrument 1 on the COM port, 2 to 4 on the LAN.
const std::vector<BenchInstrument> kFourKzb68s = {
    {SeriesKzb68, false, 0}, {SeriesKzb68, true, 41}, {SeriesKzb68, true, 42}, {SeriesKzb68, true, 43}};

// The program on folders of its own, whose settings keep the results file
// in the bench's folder, among simulated instruments that read at their
// "Fast" speed (every 0.1 s). Suites derive their fixture from it; a suite
// with an instrument on the COM port skips where there is no port pair.
class ProgramBench : public ::testing::Test {
protected:
    // Everything short of starting the program. Instrument n (from 1) says
    // it is serial serialBase + n; prepare, when given, sets each one up
    // further before it is placed.
    void SetUpBench(const char* tag, const std::vector<BenchInstrument>& instruments,
                    const std::string& serialBase = "7000",
                    const std::function<void(kzbsim::Instrument&, size_t)>& prepare = {});

    void TearDown() override;

    void StartProgram();
    // Starts the program over a results file that an earlier run left with
    // only its header, naming these selections: the reload offer, answered
    // Yes, gives the program them.
    void StartOnTheLastRunsSelections(const std::vector<SelectionItems>& lists);

    // The first `count` instruments of the bench, through the connection
    // dialog; then until the instruments have heard the last of it.
    void Connect(size_t count);

    // Until none of the instruments has received anything for a while.
    void WaitForQuiet() const;

    HWND Control(int id) const { return program_.Control(id); }

    // The pressing helper's steps on the control with the id, once a person
    // can use it: the refresh of the controls follows the change that asks
    // for it a moment later, and a person waits for it (30 s at most).
    ::testing::AssertionResult PressControl(int id) const;
    ::testing::AssertionResult TickControl(int id, bool checked = true) const;
    ::testing::AssertionResult TypeInto(int id, const std::string& text) const;
    ::testing::AssertionResult ChooseCommand(UINT command) const;
    bool WhenUsable(int id) const;
    // Presses it to its end (see PressAndWait); one that shows boxes takes
    // PressAnswering, which answers them as answer says.
    ::testing::AssertionResult PressToEnd(int id) const;
    ::testing::AssertionResult PressAnswering(int id, const BoxAnswer& answer = DeclineTheSave,
                                              std::vector<std::string>* shown = nullptr) const;

    std::string Text(int id) const { return TextOf(Control(id)); }
    int ListedRows() const { return ListLines(Control(kResultsList)); }

    // Before a run: the stream of a run before may still come over the COM
    // port, where no hang-up ends it; then each instrument's record starts
    // afresh, and RunReadings counts from here.
    void ReadyInstruments();
    // The readings instrument k sent since ReadyInstruments.
    std::vector<std::vector<double>> RunReadings(size_t k) const;

    // Presses "START" (or "STOP", "PAUSE") and waits until the button reads
    // `after` (at most timeoutMs); a box that appears instead is named.
    ::testing::AssertionResult PressRunButton(const char* after, DWORD timeoutMs = 60000);

    // "CLEAR LOG", declining the offer to save the results (which comes when
    // there are results not saved); done once the press has been handled,
    // and the results list must then be empty. Any other box fails it.
    ::testing::AssertionResult ClearLog() const;

    // Entering and leaving high-speed mode marks every list for sending, so
    // that START sets the instruments up (the warning, shown the first time,
    // answered OK, an offer to save results answered No; any other box
    // fails it); then the "Software" interval again. The texts of the boxes
    // answered are added to shown (when given).
    ::testing::AssertionResult MarkListsForSending(std::vector<std::string>* shown = nullptr) const;

    // Closes the program as its close box does, answering each box as
    // DeclineTheSave does, until it has ended (the test fails when it does
    // not); the texts of the boxes, in order, and (when asked) how long the
    // close took, from the press to the program's end.
    std::vector<std::string> CloseAsked(DWORD* tookMs = nullptr);
    // The same, declining to save the results: true once the program has
    // ended, after exactly the boxes expected and within withinMs.
    ::testing::AssertionResult CloseDecliningTheSave(const std::vector<std::string>& expected, DWORD withinMs);

    std::string folder_;   // ends in a backslash
    std::string results_;  // the results file
    std::unique_ptr<ProgramFolders> folders_;
    std::vector<BenchInstrument> bench_;
    std::vector<std::unique_ptr<kzbsim::Instrument>> sims_;
    std::vector<size_t> firstReading_;
    RunningProgram program_;
    HWND view_ = nullptr;
};
