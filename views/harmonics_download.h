#pragma once
// The harmonics download: the START/STOP of the harmonics view and the worker
// that fetches the current instrument's harmonics, either pass after pass
// (until STOP) or as one inter-harmonics sweep run under the progress dialog.
//
// The worker never touches a window other than by posting: WM_COMMAND
// kHarmonicsPassCommand after each complete pass, kInterHarmonicsEndCommand
// when a sweep run ends, and kHarmonicsFailedCommand with a HarmonicsFailure
// when it could not download; the view shows what needs showing, and ends a
// passes download whose worker has given up. RunState at RunHarmonicsDownload
// is the download's stop flag; PassTaken hands each pass to the view.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/progress_dialog.h"
#include "link/slots.h"
#include "views/harmonics_data.h"

// WM_COMMAND ids posted to the view.
constexpr int kHarmonicsPassCommand = 111;      // lParam 0: a pass is in the job's record
constexpr int kInterHarmonicsEndCommand = 186;  // lParam 1: the sweep was read, 0: it was not
constexpr int kHarmonicsFailedCommand = 188;    // lParam: HarmonicsFailure

enum HarmonicsFailure : int {
    HarmonicsNoLink = 1,         // not connected, or the link would not open
    HarmonicsSettingFailed = 2,  // a setting read failed
    HarmonicsOver417 = 3,        // passes: more harmonics than a record holds
    HarmonicsOver7500 = 4,       // sweep: more lines than the blocks hold
    HarmonicsNoReply = 5,        // a reply did not come within the reply time-out
    HarmonicsShortBlock = 6,     // a block did not hold the harmonics expected
};

struct HarmonicsJob {
    HWND owner = nullptr;  // the main window
    HWND view = nullptr;   // receives the posted results
    HANDLE thread = nullptr;
    uint32_t slot = 0;
    std::atomic<uint8_t> passTaken{0};
    bool interHarmonics = false;  // this run is a sweep
    bool sweepRead = false;       // the sweep's blocks came in whole
    HarmonicsRecord record{};
    // Set by START before it starts a worker, cleared by the worker as it
    // ends, after it has closed the link and let go of slotMark, the mark
    // of its slot that START hands it.
    std::atomic<bool> workerAlive{false};
    std::unique_ptr<SlotJob> slotMark;
};

// The one download of the program.
extern HarmonicsJob CurrentHarmonicsJob;
extern bool InterHarmonicsMode;
// The chart re-registers its tooltip regions when any of these is set; the
// download sets the first two at each start of its worker.
extern std::atomic<uint8_t> HarmonicTooltipsStale[3];

// Clears the job's record and flags and fills it for a new download of the
// slot (workerAlive and slotMark are START's and the worker's).
void ResetHarmonicsJob(HarmonicsJob& job, HWND owner, HWND view, uint32_t slot, bool interHarmonics);

// The worker: data is the ProgressJob whose `data` is the HarmonicsJob (its
// dialog null for a passes download). Returns 0.
unsigned __stdcall HarmonicsDownloadThread(void* progressJob);

// START/STOP of the view (user-interface thread). START asks the
// instrument its mode (and the harmonic count of the time-based CSV layout)
// on a link opened for it, with a short reply time-out and one try, the
// window alive meanwhile; it starts nothing while the last download's worker
// has not ended, and says so.
void ToggleHarmonicsDownload(HWND view);
// The stop of a passes download, as STOP does it: also when its worker has
// given up by itself (the view then ends the download it shows).
void StopHarmonicsDownload(HWND view);

// Tests only: how long the worker waits for each reply of the instrument
// (10 s; 0 puts that back), so that a test of a silent instrument need not
// wait the whole of it.
void SetHarmonicsReplyTimeout(uint32_t milliseconds);

// Ends a running download as STOP (a sweep: Esc) would, for closing the
// program, waiting at most timeoutMs for its worker to let go of its link
// (the window's messages handled meanwhile). False, the worker's handle
// kept, while the worker has not ended: also when asked again after such a
// wait.
bool EndHarmonicsDownload(HWND window, DWORD timeoutMs);

// How long STOP waits for the worker, which checks RunState between its
// reads: one read's time-out and the time a longest reply takes at 19200
// baud, with room to spare. The window stays alive meanwhile.
constexpr DWORD kHarmonicsStopWaitMs = 45000;
// What STOP waits (kHarmonicsStopWaitMs); tests shorten it.
extern DWORD HarmonicsStopWaitMs;

// The pure steps of a pass, for the worker and for tests.
// Updates block from a reply of count values (pairs of value and ratio, one
// per harmonic); false, leaving the block as it was, unless count is exactly
// 2 x harmonicCount.
bool ApplyHarmonicBlockReply(HarmonicBlock& block, int32_t harmonicCount, const double* values, int count);
// Sets the Thd of the two blocks of a phase reply (voltage from the 8th value,
// current from the 9th) or of the neutral block (9th); a reply of 8 values or
// fewer sets 0. voltage may be null (the neutral). Keeps ThdMax.
void ApplyDistortionReply(HarmonicBlock* voltage, HarmonicBlock& current, const double* values, int count);
