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
// Writes a fresh results file at path (whatever was there is replaced): the
// header of the four selections, then the rows of each block in turn, each
// freed (delete) and its entry set to null as it is written; a null entry is
// skipped. progress (when set) is called with the total count before the
// header and with i + 1 before the i-th row. Returns the number of rows
// written, or -1 when the file cannot be created (the rows are then left as
// they were).
int64_t WriteSalvagedRows(const char* path, std::initializer_list<SalvageRows> blocks,
                          const MultilogRecord (&records)[kMultilogSlotCount],
                          const std::function<void(int64_t total, int64_t done)>& progress = {});

// Writes the rows held in memory (MemoryRows, ResultCount + 1 of them) and
// the late rows to ResultsFilePath as WriteSalvagedRows does, with the four
// live selections, and frees them all; does nothing when no row is held
// (the rows of other runs are in the results file already). The run's
// thread must have ended. Serves the salvage dialog and the end of the
// Windows session alike.
void SalvageMemoryRows(const std::function<void(int64_t total, int64_t done)>& progress = {});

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
// (ResultCount + 1 rows) and the late rows to ResultsFilePath, frees them
// and the array, and ends with -1.
INT_PTR CALLBACK SalvageResultsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the salvage dialog over owner: once only in a run of the program
// (false, doing nothing, when it has already run).
bool RunSalvageDialog(HWND owner);
// Whether the salvage has run in this run of the program.
bool SalvageDone();
// Lets the salvage run again, and rows arriving be taken as before. Tests
// only.
void AllowSalvageAgain();
