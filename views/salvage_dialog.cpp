/*
 * Saves the high-speed rows held in memory to the results file and frees them, with a dialog
 * showing how far it has got. The dialog starts a timer, waits for the run's thread to end, then
 * calls SalvageMemoryRows, which writes the file through WriteSalvagedRows and offers a CSV file
 * if that fails. Rows arriving late are parked by KeepLateRow in a fixed array and written after
 * the stored ones. The late rows, their count and the two flags are plain shared state without a
 * lock, and the writer reports progress through a callback, so it also works without the dialog.
 */
#include "views/salvage_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "base/disk_file.h"
#include "base/progress_dialog.h"
#include "base/seams.h"
#include "base/strings.h"
#include "logging/csv_files.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "logging/run_control.h"
#include "views/measure_view.h"
#include "views/csv_export_job.h"
#include "views/results_export_ids.h"

namespace {
constexpr UINT_PTR kStartTimer = 1;
constexpr const char* kCaption = "Pellucor";
constexpr const char* kSalvageFailedText =
    "The rows held in memory could not be salvaged to the results file\n%s\n\n%s\n\nWould you like to save "
    "them to a CSV file elsewhere? Otherwise they are lost when Pellucor closes.";
constexpr const char* kNotSavedElsewhereText =
    "The rows held in memory could not be saved to\n%s\n\nWould you like to save them to a CSV file elsewhere? "
    "Otherwise they are lost when Pellucor closes.";
constexpr UINT kStartDelayMs = 1000;
constexpr UINT kMarqueeStepMs = 30;

bool SalvageHasRun = false;

// A message queue holds at most 10,000 posted messages, and the run stops
// posting once it sees the stop: the rows still on their way fit here.
constexpr int64_t kLateRowCapacity = 10000;
// The array owns its rows until FreeRows or AllowSalvageAgain deletes them. It is static because
// it is needed just when the heap has run out.
ResultRow* LateRows[kLateRowCapacity];
int64_t LateRowCount = 0;
bool KeepLate = false;

// Belongs to the dialog and is reset when it opens; counter is the number of the row being
// written, counting from 1.
struct SalvageProgress {
    int64_t total = 0;
    int64_t counter = 0;
};
SalvageProgress Progress;

void SetLine(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

// The zero timeout makes this a poll that never blocks. No thread, or a wait that fails, counts as
// ended, so the salvage is not held up by a bad handle.
bool RunThreadEnded()
{
    return !LoggingRun.thread || WaitForSingleObject(LoggingRun.thread, 0) != WAIT_TIMEOUT;
}

// Row n of the blocks taken one after the other, null past their end.
const ResultRow* SalvagedRow(std::initializer_list<SalvageRows> blocks, int64_t n)
{
    // With blocks of 5 and 3 rows, n = 6 passes the first block, becomes 1 and picks the second
    // row of the second block. A block without an array counts as empty.
    for (const SalvageRows& block : blocks) {
        const int64_t count = block.rows ? block.count : 0;
        if (n < count) return block.rows[n];
        n -= count;
    }
    return nullptr;
}

// The salvage failed: the operator is told which file and why, and the rows
// may go to a CSV file instead, as often as asked. True once they are saved.
bool OfferToSaveElsewhere(HWND dialog, DWORD error, std::initializer_list<SalvageRows> blocks)
{
    int64_t count = 0;
    for (const SalvageRows& block : blocks) count += block.rows ? block.count : 0;
    std::string question = StringPrintf(kSalvageFailedText, ResultsFilePath, ResultsWriteErrorText(error).c_str());
    while (ShowMessageBox(dialog, question.c_str(), kCaption, MB_YESNO | MB_ICONERROR) == IDYES) {
        const std::string path = AskCsvSavePath(dialog);
        // Leaving the path dialog without a choice asks the same question again; only an answer
        // other than Yes gives the rows up.
        if (path.empty()) continue;
        const CsvExportOutcome outcome =
            ExportRowsToCsv(dialog, path.c_str(), count, [blocks](int64_t n) { return SalvagedRow(blocks, n); });
        if (outcome == CsvExportOutcome::Written) return true;
        // The next question names the CSV path that has just failed instead of the results file.
        question = StringPrintf(kNotSavedElsewhereText, path.c_str());
    }
    return false;
}

// Entries are set to null after deletion, so a later pass over the same array cannot delete a row
// twice.
void FreeRows(std::initializer_list<SalvageRows> blocks)
{
    for (const SalvageRows& block : blocks)
        for (int64_t i = 0; block.rows && i < block.count; ++i) {
            delete block.rows[i];
            block.rows[i] = nullptr;
        }
}

void Salvage(HWND dialog)
{
    // The rows the run sent before it ended are taken in (as late rows)
    // before the file is written.
    WaitHandlingMessages(RunThreadEnded, kRunEndBoundMs);
    SalvageMemoryRows(dialog, [dialog](int64_t total, int64_t done) {
        // A done of 0 announces the total. Row numbers start at 1, so the row command never
        // carries the 0 that would mean "count on".
        if (done == 0)
            SendMessageA(dialog, WM_COMMAND, kSalvageTotalCommand, static_cast<LPARAM>(total));
        else
            SendMessageA(dialog, WM_COMMAND, kSalvageRowCommand, static_cast<LPARAM>(done));
    });
    EndDialog(dialog, -1);
}
}  // namespace

void SalvageMemoryRows(HWND owner, const std::function<void(int64_t total, int64_t done)>& progress)
{
    // Late rows alone are reason enough to write a file, even when the main array is gone.
    if (!MemoryRows && LateRowCount == 0) return;
    // The reader (or a run before) may hold the file open; the salvage
    // replaces it.
    ReadResultRow(-1, nullptr);
    CloseRunResultsFile();
    // ResultCount is the index of the last row: 41 means 42 rows, and -1 means none. The capacity
    // bounds the count so that the array is not read past its end.
    const int64_t stored = MemoryRows ? std::min(ResultCount + 1, MemoryRowCapacity) : 0;
    const std::initializer_list<SalvageRows> blocks = {{MemoryRows, stored}, {LateRows, LateRowCount}};
    // Starts out as an error, so that if the foreign file is not moved aside, nothing is written
    // over it and the operator gets the offer below.
    SalvageWrite written{0, kNotAResultsFileError};
    if (MoveForeignResultsFileAside(owner))
        written = WriteSalvagedRows(ResultsFilePath, blocks, MultilogRecords, progress);
    // Nothing is freed before the rows are kept somewhere, or the operator
    // has said they need not be.
    if (written.error != 0) OfferToSaveElsewhere(owner, written.error, blocks);
    // A CSV export's worker that did not stop when the program ended may
    // still read the memory rows: they are left to the process's end.
    if (CsvExportReadsRows()) {
        FreeRows({{LateRows, LateRowCount}});
    } else {
        FreeRows(blocks);
        FreeMemoryRows();
    }
    LateRowCount = 0;
}

SalvageWrite WriteSalvagedRows(const char* path, std::initializer_list<SalvageRows> blocks,
                               const MultilogRecord (&records)[kMultilogSlotCount],
                               const std::function<void(int64_t total, int64_t done)>& progress)
{
    SalvageWrite result;
    HANDLE file = CreateDiskFile(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) {
        result.error = GetLastError();
        return result;
    }
    // Null entries are included in the total and in the progress, but not in result.rows: five
    // entries with one null report 5 steps and 4 rows.
    int64_t total = 0;
    for (const SalvageRows& block : blocks) total += block.rows ? std::max<int64_t>(block.count, 0) : 0;
    if (progress) progress(total, 0);
    // Each write whole or the writing ends, with the file cut back to what
    // was written whole.
    int64_t end = 0;
    auto write = [&](const void* data, DWORD size) {
        DWORD written = 0;
        // Cleared first because a short write can succeed without setting an error; a leftover
        // code would then be reported. If it is still 0, ERROR_WRITE_FAULT stands in, so a failure
        // never looks like success.
        SetLastError(0);
        if (WriteFile(file, data, size, &written, nullptr) && written == size) {
            end += size;
            return true;
        }
        result.error = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
        LARGE_INTEGER at;
        at.QuadPart = end;
        // The file is cut at the end of the last whole write, so a reader does not meet half a
        // row.
        if (SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) SetEndOfFile(file);
        return false;
    };
    const ResultsFileHeader header = MakeResultsFileHeader(records, false);
    // Once going is false, no further row is tried, and the first error is the one returned.
    bool going = write(&header, sizeof header);
    int64_t done = 0;
    for (const SalvageRows& block : blocks) {
        for (int64_t i = 0; going && block.rows && i < block.count; ++i) {
            if (progress) progress(total, ++done);
            const ResultRow* row = block.rows[i];
            if (!row) continue;
            going = write(row, sizeof(ResultRow));
            if (going) ++result.rows;
        }
    }
    // Closing can fail too, but its error is kept only when no earlier one explains the failure.
    if (!CloseHandle(file) && result.error == 0) result.error = GetLastError();
    return result;
}

// Only sets the flag. KeepLateRow does not look at it, so the code that receives rows has to ask
// KeepingLateRows first.
void StartKeepingLateRows() { KeepLate = true; }

bool KeepingLateRows() { return KeepLate; }

// Takes ownership in either case: the row is stored, or deleted when the array is full, so the
// caller must not use or free it afterwards.
void KeepLateRow(ResultRow* row)
{
    if (LateRowCount < kLateRowCapacity) {
        LateRows[LateRowCount++] = row;
        return;
    }
    DebugOutput("Pellucor: no room left for a high-speed row after memory ran out\n");
    delete row;
}

INT_PTR CALLBACK SalvageResultsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextA(dialog, "Salvaging Data...");
        SetLine(dialog, IDC_SALVAGE_LINE1, "Please wait, attempting to salvage results...");
        SetLine(dialog, IDC_SALVAGE_LINE2, "");
        Progress = SalvageProgress{};
        HWND bar = GetDlgItem(dialog, IDC_SALVAGE_PROGRESS);
        // The bar ignores PBM_SETMARQUEE unless it has the marquee style, so the style is added
        // first.
        SetWindowLongPtrA(bar, GWL_STYLE, GetWindowLongPtrA(bar, GWL_STYLE) | PBS_MARQUEE);
        SendMessageA(bar, PBM_SETMARQUEE, TRUE, kMarqueeStepMs);
        SetTimer(dialog, kStartTimer, kStartDelayMs, nullptr);
        return TRUE;
    }
    case WM_TIMER:
        if (wParam == kStartTimer) {
            // The timer is stopped before the salvage starts: the salvage handles messages while
            // it waits, and another tick would start a second one inside the first.
            KillTimer(dialog, kStartTimer);
            SendMessageA(dialog, WM_COMMAND, kSalvageStartCommand, 0);
        }
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kSalvageStartCommand:
            Salvage(dialog);
            return TRUE;
        case kSalvageTotalCommand:
            Progress.total = static_cast<int64_t>(lParam);
            Progress.counter = 0;
            SetLine(dialog, IDC_SALVAGE_LINE2, StringPrintf("0/%lld", static_cast<long long>(Progress.total)));
            return TRUE;
        case kSalvageRowCommand:
            Progress.counter = lParam ? static_cast<int64_t>(lParam) : Progress.counter + 1;
            // The command arrives before its row is written, so one less is shown: 3 of 10 reads
            // "Progress: 2/10".
            SetLine(dialog, IDC_SALVAGE_LINE2,
                    StringPrintf("Progress: %lld/%lld", static_cast<long long>(Progress.counter - 1),
                                 static_cast<long long>(Progress.total)));
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

bool RunSalvageDialog(HWND owner)
{
    if (SalvageHasRun) return false;
    // Set before the dialog opens, because its message loop may lead back here; the nested call
    // then returns false instead of opening a second dialog.
    SalvageHasRun = true;
    DialogBoxParamA(reinterpret_cast<HINSTANCE>(GetModuleHandleA(nullptr)), MAKEINTRESOURCEA(IDD_SALVAGE_RESULTS),
                    owner, SalvageResultsDlgProc, 0);
    return true;
}

bool SalvageDone() { return SalvageHasRun; }

void AllowSalvageAgain()
{
    SalvageHasRun = false;
    KeepLate = false;
    // Rows still parked are deleted unwritten, and the count is cleared so that the next salvage
    // does not meet their pointers.
    for (int64_t i = 0; i < LateRowCount; ++i) delete LateRows[i];
    LateRowCount = 0;
}
