#pragma once
// The export of the results to a CSV file run behind the progress dialog:
// the rows listed in the results list (or the memory rows of high-speed
// mode) are written on a worker thread that reports the count, and Esc
// cancels. A cancelled export leaves no file behind.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "logging/csv_files.h"

// Exports the rows of the results file with these indices (memory null) or
// memory rows 0 to count - 1 to path, showing the progress dialog over
// owner. The overwrite question and the "no data" message come first, on
// the caller's thread. The export works from its own copy of the indices or
// of the list of memory rows. A dialog that goes without the worker's report
// (the program closing) gives the export up: Cancelled at once, and the
// worker, left to end on its own, stops at its next row without leaving a
// file.
CsvExportOutcome ExportCsvWithProgress(HWND owner, const std::string& path, const std::vector<int64_t>& rowIndices,
                                       ResultRow* const* memoryRows = nullptr, int64_t memoryCount = 0);

// The program closing while an export's dialog is up: the export is
// cancelled, and this waits at most boundMs (taking in this thread's
// messages) for its worker to stop reading the rows it exports. True when
// no export's worker reads rows any more.
bool EndCsvExport(uint32_t boundMs);
// Whether an export's worker may still read its rows: the rows held in
// memory must not be freed meanwhile (a worker that did not stop when the
// program closed leaves them to the process's end).
bool CsvExportReadsRows();
// FreeMemoryRows, unless an export's worker may still read the rows: they
// are then left to the process's end.
void FreeMemoryRowsUnlessExporting();

// The measure view's export to path (the export settings' CSV path) of what
// the results list shows. Without data it says so; with an empty path it
// writes nothing. The export copies the list of rows held in memory, so rows
// that arrive meanwhile (and may move MemoryRows as it grows) never touch
// it. A file that could not be written is reported.
CsvExportOutcome SaveResultsAsCsvWithProgress(HWND view, const char* path);

// Tells the operator that results to be saved as CSV were not: the file at
// failedPath could not be written, or (failedPath empty) the operator
// cancelled the save. kept adds that the results stay as they were, for a
// save that came before clearing them.
void ReportCsvNotSaved(HWND owner, const std::string& failedPath, bool kept);

// Tests only: called on the export's worker once it has begun, before its
// first row, with the export's cancel flag (an empty function removes it).
using CsvExportStartHook = std::function<void(const std::atomic<bool>& cancel)>;
void SetCsvExportStartHook(CsvExportStartHook hook);
