#pragma once
// The CSV files: the log of the direct-log data modes (rows appended, or the
// file rewritten with the newest row), the export of a finished run from the
// results file or from the memory rows of high-speed mode, and the import of
// such a file back into the four live selections and a fresh results file.
// The lines themselves are formed by logging/csv_format.h.
//
// An import is all or nothing: the file is read whole into a new results
// file beside the live one, and only when every line was understood and
// written are the old results discarded, the selections replaced and the new
// file put in place. A file that fails changes nothing; only a new file that
// cannot be put in place, after the old results were discarded, leaves no
// results (and says so).
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "logging/csv_format.h"
#include "logging/result_row.h"

constexpr size_t kCsvPathSize = 260;

// The CSV log of data modes 3 and 4, filled by OpenCsvLogFile.
extern char CsvLogPath[kCsvPathSize];
// Set by a successful import, cleared with the results: a run may not add
// to results read in from a CSV file.
extern bool CsvResultsLoaded;


// The messages (caption "Pellucor" unless named).
extern const char* const kCsvNoFileNameText;    // "Please choose a valid filename for CSV logging"
extern const char* const kCsvNoFileSelectedText;  // "Please select a file to log to", "No File selected"
extern const char* const kCsvNoDataText;        // "There is no data to export"
extern const char* const kCsvNoDataCaption;     // "Export to CSV error"
extern const char* const kCsvInvalidText;       // "The CSV file chosen is not valid"
// The placeholder of the measure view's "CSV File:" field.
extern const char* const kCsvFilePlaceholder;   // "Select File..."

// The marker and heading lines of the four live records.
void WriteCsvHeader(FILE* file);
// One row line; the row index selects the note (manual log).
void WriteCsvRow(FILE* file, const ResultRow& row, int64_t index);

// Prepares the CSV log named fileName (the text of the "CSV File:" field)
// and copies the name to out (at most size - 1 characters). With check, the
// name is refused when empty or the placeholder, a file that exists is
// overwritten or appended to as the operator chooses (data mode 3), and the
// marker and heading are written; out stays empty when the operator gave no
// usable file.
void OpenCsvLogFile(HWND owner, const char* fileName, char* out, size_t size, bool check);
// The row of data mode 3 (appended) or 4 (the file replaced by one holding
// this row only) to the CSV log at path. An append ends a line that a crash
// cut off first and leaves nothing of a row it could not write whole; the
// replacement is written beside the file and moved into its place, so that
// the log is never found empty. False, with the Win32 error in *error when
// asked for, when the row could not be written.
bool WriteCsvLogRow(const char* path, const ResultRow& row, bool overwrite, DWORD* error = nullptr);
// A manual-log row appended to the "Log direct to .CSV?" file as line n (its
// note goes with it), after the heading when the file is new or empty; as
// WriteCsvLogRow appends.
bool AppendDirectCsvRow(const std::string& path, const ResultRow& row, int64_t line, DWORD* error = nullptr);
// Appends what write puts into the CSV file at path as WriteCsvLogRow
// appends a row (write is told whether the file was empty).
bool AppendCsvText(const char* path, const std::function<void(FILE* file, bool empty)>& write, DWORD* error = nullptr);

// What an export can be told while it runs: the number of rows (once), each
// row written, and a flag that ends it early. A cancelled or failed export
// leaves no file behind: the rows go to a scratch file that takes the
// path's place only when every row is written.
struct CsvExportProgress {
    std::function<void(int64_t total)> total;
    std::function<void()> step;
    const std::atomic<bool>* cancel = nullptr;
    // The operator already agreed to replace a file at the path.
    bool overwriteConfirmed = false;
};
// NotWritten: no path, or the operator would not replace the file; Failed:
// the file could not be created or written whole (a folder that refuses it,
// a file another program holds, a full disk).
enum class CsvExportOutcome { Written, NoData, NotWritten, Cancelled, Failed };

// The rows of the results file with these indices, in order (row i of the
// export carries note i). Asks before replacing a file that exists.
CsvExportOutcome ExportResultRowsToCsv(HWND owner, const char* path, const std::vector<int64_t>& rowIndices,
                                       const CsvExportProgress& progress = {});
// The rows listed in the results list (list view; item data = row index).
CsvExportOutcome ExportResultsFileToCsv(HWND owner, const char* path);
// The rows row(0) to row(count - 1), in order (a null row ends them).
CsvExportOutcome ExportRowsToCsv(HWND owner, const char* path, int64_t count,
                                 const std::function<const ResultRow*(int64_t)>& row,
                                 const CsvExportProgress& progress = {});
// Memory rows 0 to count - 1.
CsvExportOutcome ExportMemoryResultsToCsv(HWND owner, const char* path, ResultRow* const* rows, int64_t count,
                                          const CsvExportProgress& progress = {});
// The result rows of the results list's lines, in order.
std::vector<int64_t> ListedResultRows();
// Asks for a file ("Select file for CSV logging"), then exports to it; the
// file chosen goes to *path when given (empty when the dialog was cancelled).
CsvExportOutcome SaveResultsFileAsCsv(HWND owner, std::string* path = nullptr);
CsvExportOutcome SaveMemoryResultsAsCsv(HWND owner, ResultRow* const* rows, int64_t count,
                                        std::string* path = nullptr);
// The file chosen in the save dialog, or empty when cancelled.
std::string AskCsvSavePath(HWND owner);

// The row lines left in source, each written to target as a results-file
// row: the value of each column to the item the heading gave it (columns,
// CsvHeading), read with ParseExponentList when exponentForm, else as plain
// numbers; the elapsed times from the first row on the calendar of
// ReadCsvRowTime. complete only when every line was understood (a time of
// day, a finite value for every column) and written.
struct CsvRowsCopied {
    bool complete;
    int64_t rows;
    uint64_t firstFileTime;  // the time of the first row, the base of the elapsed times
};
CsvRowsCopied CopyCsvRowsToResults(FILE* source, bool exponentForm, const std::vector<CsvColumn>& columns,
                                   FILE* target);

// Failed: the file was read whole, but after the present results had been
// cleared it could not take the results file's place; the operator was told
// so, and what became of the earlier results.
enum class CsvImportOutcome { Cancelled, Imported, Invalid, Failed };
// Reads the file at path into a new results file and, on success, calls
// discardResults (which ends the present results and empties the views, and
// returns false when they were to be saved first and were not: then nothing
// changes and the outcome is Cancelled),
// puts the new file at ResultsFilePath, replaces the live selections, sets
// their resend flags and CsvResultsLoaded, and gives the index of the last
// row. Invalid: "The CSV file chosen is not valid" was shown and nothing
// changed.
CsvImportOutcome ImportCsvFile(HWND owner, const char* path, const std::function<bool()>& discardResults,
                               int64_t* lastRow);
// Asks for a file ("CSV Files *.txt"), then ImportCsvFile.
CsvImportOutcome ImportCsvLog(HWND owner, const std::function<bool()>& discardResults, int64_t* lastRow);
