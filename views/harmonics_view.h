#pragma once
// The harmonics view: the main-window view that starts and stops the
// harmonics download, shows the current instrument's last pass as a table
// (list kHarmonicsList) or as the harmonics chart, logs each changed pass to the
// harmonics CSV file and writes an inter-harmonics sweep out.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/control_ids.h"
#include "views/harmonics_data.h"

// 0 "TABLE" (latest values), 1 "TABLE pk" (held peaks), 2 "GRAPH".
extern int32_t HarmonicsViewMode;
constexpr size_t kHarmonicsPathSize = 260;
// The CSV file of the running download; empty when it does not log.
extern char HarmonicsCsvPath[kHarmonicsPathSize];
// "TandrelInterHarmonics.DAT" in the temporary folder, built at WM_CREATE;
// empty when the whole path does not fit (then no sweep is written there).
extern char InterHarmonicsTempPath[kHarmonicsPathSize];
// The harmonic count of the sweep whose lines that file holds; 0 when no
// sweep's are there (a sweep that failed, or whose file could not be
// written, removes the file), so that EXPORT never sends one sweep's lines
// under another's count.
extern int32_t InterHarmonicsFileLines;

LRESULT CALLBACK HarmonicsViewWndProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT HandleHarmonicsViewCommand(int id, HWND view, UINT message, WPARAM wParam, LPARAM lParam);

// Columns of list kHarmonicsList for the record on show; the frame calls it
// once when it has created the list (InitHarmonicsList).
void InsertHarmonicColumns(HWND list);
// Makes the list show the record on show: its columns and rows are rebuilt
// when that record's layout or harmonic count differs from what the list
// was built for (another instrument's record, a new download's); otherwise
// every cell's text is asked for again.
void RefreshHarmonicsList();
// The record on show has changed (a pass came, another instrument was
// selected): the list and, when shown, the chart follow it.
void ShowCurrentHarmonics();
// A new pass, now its instrument's record: the record on show is shown
// again, and the pass's rows go into the CSV file of the download (when it
// logs), in the pass's own layout, whichever instrument is on show.
void AppendHarmonicsCsvRow(const HarmonicsRecord& pass);
// Takes the file named in edit kHarmonicsCsvEdit for the CSV rows and
// copies its name into path (size bytes); count >= 1 gives the time-based
// layout. The file is only checked here: it is replaced by the heading and
// the first rows when they go in, so that a download that brings none
// leaves it as it was. Shows a message and leaves path empty when the file
// cannot be written.
void WriteHarmonicsCsvHeader(HWND owner, char* path, size_t size, int32_t count);

// The computation of the current instrument's configuration.
HarmonicsComputation CurrentHarmonicsComputation();
// The layout a record is shown and exported in: the computation it was
// downloaded under; for a slot with no pass, the current configuration's.
HarmonicsComputation RecordComputation(const HarmonicsRecord& record);
// The harmonics a record holds, as list rows: its count, at most a pass's.
int RecordHarmonicRows(const HarmonicsRecord& record);

// ---- Plain texts (no window) ----

// The list's headings: "Harmonic", "Frequency", then per channel its value,
// ratio and (with a distortion column) distortion heading.
std::vector<std::string> HarmonicListHeadings(HarmonicsComputation computation);
// The text of one list cell (row r is harmonic r + 1); peak: held peaks.
std::string HarmonicCellText(const HarmonicsRecord& record, int row, int column, bool peak,
                             HarmonicsComputation computation);

struct HarmonicsCsvFormat {
    HarmonicsComputation computation;
    bool european;  // ';' and decimal commas
};
// The heading line (with its "\n"): standard for count < 1, else time-based
// over harmonics 1 to count.
std::string HarmonicsCsvHeading(const HarmonicsCsvFormat& format, int32_t count);
// The lines a pass appends: standard (one per harmonic and an empty line) or
// time-based (one line).
std::string HarmonicsCsvRows(const HarmonicsRecord& record, const HarmonicsCsvFormat& format,
                             const SYSTEMTIME& time, bool timeBased);

// "%0.8E" with a signed three-digit exponent, as the inter-harmonics files
// carry it whatever the C library's own width: 50 gives "5.00000000E+001".
std::string FormatInterHarmonicNumber(double value);
// Writes the sweep: the temporary file (7500 lines of nine fields) and,
// when csvPath is not empty, the CSV file. A file that cannot be written
// whole is removed and false in the result.
struct InterHarmonicsFilesWritten {
    bool temp = false;  // also false for an empty tempPath
    bool csv = true;    // also true when no CSV file was asked for
};
InterHarmonicsFilesWritten WriteInterHarmonicsFiles(const char* tempPath, const char* csvPath, double frequencyStep);

// What UpdateHarmonicsControls does with the view's and the chart's controls
// (the frame applies it to the windows).
struct HarmonicsControlDecision {
    bool chartShown;     // the chart shown and the list hidden, or the other way round
    bool enabled;        // false: every control of both tables disabled, nothing else applies
    bool startAndModes;  // kHarmonicsRunButton START/STOP and the mode buttons kHarmonicsTableButton to kHarmonicsGraphButton
    bool fileControls;   // kHarmonicsExportButton EXPORT, kHarmonicsLogCsvCheck to kHarmonicsCsvEdit
    bool chartControls;  // every control of the chart
    int boldButton;      // the mode button shown bold
};
HarmonicsControlDecision DecideHarmonicsControls(bool enable, int32_t runState, bool anyConnected,
                                                 int32_t viewMode);
