#pragma once
// The salvage of the rows held in memory (high-speed mode) when memory runs
// out: they are written to the results file, which the next start offers to
// reload, while a dialog shows the progress; then the program ends.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "logging/multilog.h"
#include "logging/result_row.h"

// Rows to salvage: rows[0] to rows[count - 1].
struct SalvageRows {
    ResultRow** rows;
    int64_t count;
};
// What the salvage wrote.
struct SalvageWrite {
    int64_t rows = 0;  // rows written whole
    DWORD error = 0;   // 0 when the header and every row were written
};
// Writes a fresh results file at path (a results file there is replaced):
// the header of the four selections, then the rows of each block in turn; a
// null entry is skipped. Nothing is freed. progress (when set) is called
// with the total count before the header and with i + 1 before the i-th
// row. A failed open, header or row write ends the writing with its error;
// the file then ends after the last row written whole.
SalvageWrite WriteSalvagedRows(const char* path, std::initializer_list<SalvageRows> blocks,
                               const MultilogRecord (&records)[kMultilogSlotCount],
                               const std::function<void(int64_t total, int64_t done)>& progress = {});

// Writes the rows held in memory (MemoryRows, ResultCount + 1 of them) and
// the late rows to ResultsFilePath as WriteSalvagedRows does, with the four
// live selections (another program's file there is moved aside first).
// When that fails, the operator is told which file and why, over owner, and
// is offered to save the rows to a CSV file elsewhere. Then the rows are
// freed. Does nothing when no row is held (the rows of other runs are in
// the results file already). The rows held in memory are the
// user-interface thread's alone, so a run's thread still going does not
// disturb the writing; rows it sends afterwards are not in the file.
// Serves the salvage dialog and the end of the Windows session alike.
void SalvageMemoryRows(HWND owner, const std::function<void(int64_t total, int64_t done)>& progress = {});

// Once memory has run out, the high-speed rows still on their way (queued
// before the run saw the stop, and taken in by the loops of the messages
// that follow) are kept here for the salvage rather than dropped. Keeping
// needs no memory: there is room for as many rows as a message queue holds.
void StartKeepingLateRows();
bool KeepingLateRows();
// Takes a heap row (new); the salvage writes it after MemoryRows.
void KeepLateRow(ResultRow* row);

// The dialog's own commands: start (1 s after it opens), the total number
// of rows (lParam) and one row written (lParam the counter, or 0 to count on).
constexpr int kSalvageStartCommand = 179;
constexpr int kSalvageTotalCommand = 181;
constexpr int kSalvageRowCommand = 182;

// Procedure of the salvage dialog (template 178): 1 s after opening waits
// (at most kRunEndBoundMs, handling the messages) for the run's thread to
// end, so that every row it sent has arrived, then writes MemoryRows
// (ResultCount + 1 rows) and the late rows to ResultsFilePath (another
// program's file there is moved aside first). When that fails, the operator
// is told which file and why, and is offered to save the rows to a CSV file
// elsewhere, again until they are saved or the offer is declined. Only then
// are the rows and the array freed; the dialog ends with -1.
INT_PTR CALLBACK SalvageResultsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the salvage dialog over owner: once only in a run of the program
// (false, doing nothing, when it has already run).
bool RunSalvageDialog(HWND owner);
// Whether the salvage has run in this run of the program.
bool SalvageDone();
// Lets the salvage run again, and rows arriving be taken as before. Tests
// only.
void AllowSalvageAgain();
