#pragma once
// The measure view: the child window of the main window from which the
// operator runs logging and looks at the results. Its window procedure
// receives the rows of a run (111, 117, 166) and their request to repaint
// the results panels (171), the auto-append countdown (185) and the refresh
// (112), answers the results list's requests for cell texts, and handles the
// logging controls: MULTILOG, the view buttons, START/STOP/PAUSE, CLEAR LOG,
// ZERO, APPEND with its note, the interval, the data mode, the CSV file
// fields, Export and high-speed mode.
#include <windows.h>

#include <cstdint>
#include <string>

#include "base/control_ids.h"

struct ResultsFileNote;

// What the view needs of the frame, which owns the timer service, the fonts
// and the configuration panel. Set once at start; a missing entry is skipped.
struct MeasureViewServices {
    // Starts the auto-append timer: kAppendButton every period to the view, the time
    // left as 185 in between. Called on the measurement thread. Returns the
    // timer's id.
    uint32_t (*startAutoAppend)(HWND view, int32_t seconds) = nullptr;
    void (*stopAutoAppend)(uint32_t id) = nullptr;
    // Shows the configuration panel's page again (its model changed).
    void (*refreshConfigPanel)() = nullptr;
    // The user-interface font and its bold twin (the high-speed hint).
    HFONT normalFont = nullptr;
    HFONT boldFont = nullptr;
};
void SetMeasureViewServices(const MeasureViewServices& services);

LRESULT CALLBACK MeasureViewWndProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam);

// The measure view's WM_COMMAND handler: 0 for a handled command, -1 for a
// dropped high-speed row and after the salvage, DefWindowProc's result for
// everything else.
LRESULT HandleMeasureViewCommand(HWND view, WPARAM wParam, LPARAM lParam);

// A press of START/STOP/PAUSE: starts, pauses or stops a run, reading the
// view's controls here on the user-interface thread.
void StartStopLogging(HWND view);

// For closing the program: a scheduled test and a logging run still going
// are ended as STOP would end them, and their threads waited for behind a
// small window ("Ending the run") over the main window, at most boundMs
// for each, while the window's messages (the rows still on their way among
// them) are handled. False when a thread has not ended in that time: it
// may still use the links, the equations, the rows and the selections, so
// nothing may be closed or freed yet. The run stays stopped then (nothing
// more is appended), and its stop is completed as STOP completes it once
// its thread has ended, or at once by a press of the run button, which
// waits for the thread as STOP does. A close that comes while a STOP waits
// for the thread (the question whether the session may end) only waits
// too: that STOP completes the stop. False too when the main window went
// meanwhile (the end of the Windows session closed the program under the
// wait): nothing of it is touched then.
bool EndRunsBeforeClosing(HWND view, uint32_t boundMs);
// How long closing (and the salvage) waits for a run's thread. A thread
// ends its poll within its instruments' reply time-outs (5 s each) and its
// stop sequence within about 0.6 s per instrument.
constexpr uint32_t kRunEndBoundMs = 60000;
extern const char* const kEndingRunCaption;

// Enters high-speed mode when it is off (no results from then on: the offer
// to save unsaved ones, then the rows held in memory freed), leaves it
// otherwise. False when it stayed off because the results could not be saved.
bool ToggleHighSpeedMode(HWND view);
// The warning that the high-speed button shows once a run of the program
// shows again at its next press that enters the mode. Tests only.
void ShowHighSpeedWarningAgain();

// With ask set and the results unsaved, asks "Would you like to save your
// Multilog results"; on Yes, or always with ask clear, saves them. True when
// the results may go: saved, not to be saved, or none. When the save was
// cancelled or failed the operator is told, the results stay unsaved and
// the result is false: the caller then discards nothing.
bool PromptSaveResults(HWND owner, bool ask);

// A run or a scheduled test greys the main window's menus that would reach
// the instruments, the results or the way rows are written ("Settings ..."
// among them) while it lasts; clearing the results gives them back.
void SetLoggingMenusGreyed(HWND main, bool greyed);

// The "Multilog Maths Errors" dialog over owner: what maths.log holds.
void ShowMathsErrors(HWND owner);

// Closes and deletes the results file and frees the rows held in memory
// (those a CSV export still reads are left, see FreeMemoryRowsUnlessExporting).
void DiscardResults();

// Clears the results of the current run (offering to save unsaved ones
// first): rows, notes, results file, list lines, trend points, elapsed time.
// Selections chosen while the results were kept then take effect. False,
// with nothing changed, when the results were to be saved and were not.
// Without offerSave nothing is asked: for rows kept elsewhere (a scheduled
// test's, in its own file), whose clearing no one may have to wait for; a
// delete of the results file that fails then goes to *notDeleted, for the
// caller to tell once nothing waits on it (else it is shown at once).
bool ClearResults(HWND view, bool offerSave = true, ResultsFileNote* notDeleted = nullptr);

// "%d Seconds" of the milliseconds left until the next automatic append.
std::string CountdownText(LPARAM millisecondsLeft);
// A note as the notes field gives it: at most 511 characters.
std::string NoteFieldText(HWND view);

// What an interval text means for the controls: "Freeze Display" checked
// below 1 s, and the high-speed hint (bold button) below 0.1 s unless
// high-speed mode is on.
struct IntervalHint {
    bool freeze = false;
    bool boldHighSpeed = false;
};
IntervalHint HintForIntervalText(const std::string& text, bool highSpeedOn);
// The same for "Instrument": from each connected instrument's speed setting
// s and window time w (top speed 4 on KZB62 and KZB63, else 5).
struct InstrumentSpeed {
    uint32_t seriesCode = 0;
    int32_t speed = 0;
    double window = 0.0;
};
IntervalHint HintForInstrumentSpeed(const InstrumentSpeed& instrument, bool highSpeedOn);

// The texts of the view that tests and the frame read.
extern const char* const kDataModeNames[5];
extern const char* const kHighSpeedWarningText;
extern const char* const kOutOfMemoryText;
extern const char* const kOutOfMemoryCaption;
extern const char* const kSaveResultsQuestion;

// The main window's refresh asks the view to leave high-speed mode (when
// instrument 1 is gone or the data mode is not "Log real time table"); a
// view no longer in it ignores the request.
constexpr int kLeaveHighSpeedCommand = 174;
// The auto-append timer's APPEND: the newest row is appended while the run
// goes on. One the timer posted just before the run stopped (a close or STOP
// while it was on its way) appends nothing, where a press of APPEND does.
constexpr int kAutoAppendCommand = 176;
