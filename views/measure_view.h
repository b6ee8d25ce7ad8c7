#pragma once
// The measure view: the child window of the main window from which the
// operator runs logging and looks at the results. Its window procedure
// receives the rows of a run (111, 117, 166), the auto-append countdown
// (185) and the refresh (112), answers the results list's requests for cell
// texts, and handles the logging controls: MULTILOG, the view buttons,
// START/STOP/PAUSE, CLEAR LOG, ZERO, APPEND with its note, the interval,
// the data mode, the CSV file fields, Export and high-speed mode.
#include <windows.h>

#include <cstdint>
#include <string>

// What the view needs of the frame, which owns the timer service, the fonts
// and the configuration panel. Set once at start; a missing entry is skipped.
struct MeasureViewServices {
    // Starts the auto-append timer: 14045 every period to the view, the time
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

// Ends a logging run that is still going (RunState 2) as STOP would, without
// touching the view: for closing the program. Waits for the measurement
// thread at most timeoutMs; false when it did not end in that time.
bool EndActiveRun(uint32_t timeoutMs);

// Enters high-speed mode when it is off (the results emptied first, with the
// offer to save them), leaves it otherwise.
void ToggleHighSpeedMode(HWND view);

// With ask set and the results unsaved, asks "Would you like to save your
// Multilog results"; on Yes, or always with ask clear, saves them. The
// results count as saved afterwards.
void PromptSaveResults(HWND owner, bool ask);

// The "Multilog Maths Errors" dialog over owner: what maths.log holds.
void ShowMathsErrors(HWND owner);

// Closes and deletes the results file and frees the rows held in memory.
void DiscardResults();

// Clears the results of the current run (offering to save unsaved ones
// first): rows, notes, results file, list lines, trend points, elapsed time.
void ClearResults(HWND view);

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

// The ids of the view's controls that the frame refers to.
constexpr int kRunButton = 14034;
constexpr int kElapsedTimeField = 14044;
constexpr int kResultsList = 14023;
