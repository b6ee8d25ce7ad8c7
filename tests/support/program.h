#pragma once
// Drives the real program, started as its own process, as a person does:
// its windows are found by class and caption among the windows of that one
// process (never among the whole desktop's, which other test executables
// share), and every press, tick, text, pick and menu command goes through
// support/press.h, so it reaches only a visible, enabled control or a menu
// item that is not greyed. Message boxes are read through their text and
// answered with their buttons.
//
// Each program runs on folders of its own (ProgramFolders): its data folder
// and its temporary folder, so that programs started side by side by
// several test executables never share a settings file, a results file, a
// "maths.log" or a "dlcap.bmp".
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "config/instrument_config.h"
#include "kzbsim/kzbsim.h"
#include "support/test_env.h"

// build/bin/pellucor.exe beside the test's build/tests folder.
std::string ProgramPath();

// Polls (every 100 ms) until found() gives a window or the time is up.
template <typename Find>
HWND WaitForWindow(Find found, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND window = found()) return window;
        if (GetTickCount() - start > timeoutMs) return nullptr;
        Sleep(100);
    }
}

// Polls until done() holds or the time is up; the last answer.
template <typename Done>
bool WaitUntil(Done done, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (GetTickCount() - start > timeoutMs) return done();
        Sleep(100);
    }
}

// The text of a window of any process (at most 1023 characters).
std::string TextOf(HWND window);

// A visible top-level window of the process with the class and (when
// given) caption, or null.
HWND FindProcessWindow(DWORD processId, const char* className, const char* caption);

// The first edit control inside a window, a visible one unless shownOnly
// is false (the file dialogs keep theirs in a combo box).
HWND FindEdit(HWND parent, bool shownOnly = true);

// The window with the id anywhere below root, or null.
HWND FindDescendant(HWND root, int id);

// The folders of one program: under root, the data folder that LOCALAPPDATA
// leads it to, and a temporary folder (TMP and TEMP).
class ProgramFolders {
public:
    // root: an existing folder ending in a backslash; the temporary folder
    // is made in it.
    explicit ProgramFolders(const std::string& root);

    const std::string& Root() const { return root_; }
    // The program's data folder, ending in a backslash (made by the program
    // at its first start, or by the two calls below).
    std::string DataFolder() const { return root_ + "Quorvanten\\Tandrel\\"; }
    // The program's temporary folder, ending in a backslash.
    std::string TempFolder() const { return root_ + "Temp\\"; }

    // Makes the data folder; false when it cannot be made.
    bool MakeDataFolder() const;
    // Makes the data folder with a settings file that keeps the results file,
    // "TandrelResults.DAT", in resultsFolder (ending in a backslash); false
    // when it cannot be written.
    bool WriteSettingsWithResultsIn(const std::string& resultsFolder) const;

    // The environment of this process with LOCALAPPDATA, TMP and TEMP
    // pointing at these folders, as a block for CreateProcess.
    std::vector<char> Environment() const;

private:
    std::string root_;
};

// The program's process and main window.
class RunningProgram {
public:
    ~RunningProgram() { Stop(); }

    // Starts the program on the folders and waits until its start-up
    // commands have run.
    bool Start(const ProgramFolders& folders);
    // Starts it without waiting for its main window (a notice at start-up
    // comes before the window shows); WaitForMainWindow then does the rest.
    bool Launch(const ProgramFolders& folders);
    bool WaitForMainWindow();

    // Waits until the program's window thread answers a message sent to it:
    // it is not stuck. A sent message goes ahead of those posted to the
    // thread, so these may still be waiting (CatchUp waits for them).
    void Settle() const;

    // Waits until the window thread has handled every message posted to it
    // before the call, and so made every box they bring: a harmless marker
    // is posted behind them and its effect awaited. False when that did not
    // come in time (or the window went).
    bool CatchUp(DWORD timeoutMs = 60000) const;

    // Whether the program has a top-level window of the class and caption,
    // shown or not yet: a dialog shows only once its own message loop first
    // finds nothing to do, a moment after it is made.
    bool Holds(const char* className, const char* caption) const;

    HWND Window(const char* className, const char* caption, DWORD timeoutMs = 30000) const;
    HWND Dialog(const char* caption, DWORD timeoutMs = 30000) const { return Window("#32770", caption, timeoutMs); }

    // The text of the message box with the caption, answered by pressing its
    // button (empty when none appeared in time; a button the box does not
    // show fails the test).
    std::string AnswerBox(const char* caption, int button, DWORD timeoutMs = 30000) const;

    // Answers the file dialog with the caption with a path, typed into its
    // name field, and its OK button.
    void AnswerFileDialog(const char* caption, const std::string& path) const;

    // Chooses a command of the main window's menu, as a person does: only
    // when neither the item nor its menu is greyed.
    ::testing::AssertionResult Choose(UINT command) const;
    // The same, waited for to its end (see ChooseMenuAndWait).
    ::testing::AssertionResult ChooseToEnd(UINT command, DWORD timeoutMs = 120000) const;

    // The control with the id anywhere in the main window (its views and
    // panels included), or null.
    HWND Control(int id) const { return FindDescendant(main, id); }

    // Closes the program in order, as its close box does (only while a
    // person could reach it), and waits until the process has ended; ends
    // it by force when it does not go. False when it could not be closed in
    // order.
    ::testing::AssertionResult Close();

    // The visible top-level windows of the program other than its main
    // window, a line each ("class: caption / text"): what a failed step left
    // open.
    std::string OpenWindows() const;
    // Whether the main window is gone, shown or hidden, whether its thread
    // answers, and its title: where a close that did not end stands.
    std::string MainWindowState() const;

    // Whether the process has ended (waiting at most timeoutMs), and with
    // which exit code (false while it runs).
    bool Ended(DWORD timeoutMs) const;
    bool ExitCode(DWORD* code) const;

    // Ends the process at once.
    void Stop();

    DWORD ProcessId() const { return process_.dwProcessId; }

    HWND main = nullptr;

private:
    PROCESS_INFORMATION process_{};
};

// How a box of the program is answered: the button to press, given its
// text.
using BoxAnswer = std::function<int(const std::string& text)>;

// Whether a box's text is the offer to save unsaved results.
bool IsSaveOffer(const std::string& text);

// The answer of most steps: the offer to save unsaved results with No (the
// steps that keep them say so), any other box with OK.
int DeclineTheSave(const std::string& text);

// Presses the button as PressAndWait does, and while the press is handled
// answers each box under the caption that it shows, as answer says; true
// once the press has been handled to its end. The texts of the boxes
// answered are added to shown (when given).
::testing::AssertionResult PressAnsweringBoxes(const RunningProgram& program, HWND button, const BoxAnswer& answer,
                                               std::vector<std::string>* shown = nullptr,
                                               const char* caption = "Pellucor", DWORD timeoutMs = 120000);

// Closes the program as its close box does (only while a person could
// reach it) and answers each box under the caption that comes, as answer
// says, until the process has ended; false when it did not end in time.
::testing::AssertionResult CloseAnsweringBoxes(RunningProgram& program, const BoxAnswer& answer,
                                               const char* caption = "Pellucor", DWORD timeoutMs = 120000);

// What WatchAnswering saw of a window.
struct Answering {
    bool done = false;        // done() came to hold within the time
    DWORD worstGapMs = 0;     // the longest a question waited for its answer
};

// Keeps asking the window a question it answers at once (a sent WM_NULL)
// until done() holds or timeoutMs is up, and measures how long each one
// waited for its answer: a window whose thread waits out an instrument's
// reply time-out shows a gap that long (compare with kLongestUnansweredMs).
Answering WatchAnswering(HWND window, const std::function<bool()>& done, DWORD timeoutMs);

// One instrument of the connection dialog: on the LAN at an address, or on
// the USB virtual COM port of that name.
struct DialogInstrument {
    bool lan;
    std::string where;  // "127.x.y.z" or "COMn"
};

// A simulated instrument's record of its exchanges so far: an Instrument's
// own (RecordOf), or the file that a kzbsim.exe of its own process writes
// (RecordInFile; kzbsim.exe --record).
using ExchangeRecord = std::function<std::vector<kzbsim::Instrument::Exchange>()>;
ExchangeRecord RecordOf(const kzbsim::Instrument& sim);
ExchangeRecord RecordInFile(const std::string& path);

// Whether the instrument, by its record, answered late what the transfer
// box (its text) names: a setting that got no reply ("ret:0"). The asks
// that went unanswered are the last ones about that setting from `from` on:
// its read tries ("config,N?", asked again at once after a silence), or the
// status query ("*esr?") after its write. Each must have been answered more
// than the program's reply time-out after the instrument's reply before it,
// the earliest the program could have asked; a reply sooner than that was
// lost by the program, and no ask at all was never made.
::testing::AssertionResult InstrumentAnsweredLate(const std::string& box,
                                                  const std::vector<kzbsim::Instrument::Exchange>& record,
                                                  size_t from);

// "READ KZB" or "SET UP KZB" (the button given), handled to its end, with
// the record of the instrument it transfers. On a loaded machine the
// simulated instrument may answer later than the program waits, and the
// program rightly tells that a setting got no reply ("ret:0"). Such a box is
// answered as an operator would and the button pressed again, three presses
// at most, but only where the record shows that the instrument answered
// late (InstrumentAnsweredLate); any other box fails. The number of presses
// made is put in presses (when given).
::testing::AssertionResult PressTransferToItsEnd(const RunningProgram& program, HWND button,
                                                 const ExchangeRecord& record, int* presses = nullptr);

// "Connection ..." from the menu: the connection dialog once it shows.
::testing::AssertionResult OpenConnectionDialog(const RunningProgram& program, HWND& dialog);

// Instrument n's column of the connection dialog (n from 0), filled as an
// operator does: the interface, then the address or the port.
::testing::AssertionResult FillConnectionColumn(HWND dialog, int n, const DialogInstrument& instrument);

// The number of instruments and each one's column.
::testing::AssertionResult FillConnectionDialog(HWND dialog, const std::vector<DialogInstrument>& instruments);

// "Connect" in the connection dialog; true once the dialog has ended, the
// program has taken up the new connection, its title lists instruments 1 to
// count and no other, and the controls have followed. A box that appears
// instead is named in the failure.
::testing::AssertionResult PressConnect(const RunningProgram& program, HWND dialog, int count,
                                        DWORD timeoutMs = 180000);

// Connects the instruments as an operator does: "Connection ..." from the
// menu, the number of instruments, each one's interface and address or port,
// then "Connect"; true once the title lists every instrument.
::testing::AssertionResult ConnectThroughDialog(const RunningProgram& program,
                                                const std::vector<DialogInstrument>& instruments,
                                                DWORD timeoutMs = 180000);

// The text of a cell of a list view of another process (the program), and
// the heading of one of its columns, read through a buffer in that process;
// empty when it cannot be read.
std::string RemoteCellText(DWORD processId, HWND list, int row, int column);
std::string RemoteColumnHeading(DWORD processId, HWND list, int column);

// Puts a simulated instrument where the program's tests find it: on the LAN
// at the frame tests' address n, or at the instrument's end of their COM port
// pair.
bool PlaceInstrument(kzbsim::Instrument& sim, bool lan, int address);

// Waits until none of the instruments has received anything new for half a
// second (at most timeoutMs), so that the last commands of an exchange are
// in.
void WaitForQuiet(const std::vector<const kzbsim::Instrument*>& instruments, DWORD timeoutMs = 60000);
