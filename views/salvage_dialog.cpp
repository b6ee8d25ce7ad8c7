#include "views/salvage_dialog.h"

#include <commctrl.h>

#include <algorithm>

#include "base/progress_dialog.h"
#include "base/seams.h"
#include "base/strings.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "logging/run_control.h"
#include "views/measure_view.h"
#include "views/results_export_ids.h"

namespace {
constexpr UINT_PTR kStartTimer = 1;
constexpr UINT kStartDelayMs = 1000;
constexpr UINT kMarqueeStepMs = 30;

bool SalvageHasRun = false;

// A message queue holds at most 10,000 posted messages, and the run stops
// posting once it sees the stop: the rows still on their way fit here.
constexpr int64_t kLateRowCapacity = 10000;
ResultRow* LateRows[kLateRowCapacity];
int64_t LateRowCount = 0;
bool KeepLate = false;

struct SalvageProgress {
    int64_t total = 0;
    int64_t counter = 0;
};
SalvageProgress Progress;

void SetLine(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

bool RunThreadEnded()
{
    return !LoggingRun.thread || WaitForSingleObject(LoggingRun.thread, 0) != WAIT_TIMEOUT;
}

void Salvage(HWND dialog)
{
    // The rows the run sent before it ended are taken in (as late rows)
    // before the file is written.
    WaitHandlingMessages(RunThreadEnded, kRunEndBoundMs);
    SalvageMemoryRows([dialog](int64_t total, int64_t done) {
        if (done == 0)
            SendMessageA(dialog, WM_COMMAND, kSalvageTotalCommand, static_cast<LPARAM>(total));
        else
            SendMessageA(dialog, WM_COMMAND, kSalvageRowCommand, static_cast<LPARAM>(done));
    });
    EndDialog(dialog, -1);
}
}  // namespace

void SalvageMemoryRows(const std::function<void(int64_t total, int64_t done)>& progress)
{
    if (!MemoryRows && LateRowCount == 0) return;
    // The reader (or a run before) may hold the file open; the salvage
    // replaces it.
    ReadResultRow(-1, nullptr);
    CloseRunResultsFile();
    const int64_t stored = MemoryRows ? ResultCount + 1 : 0;
    WriteSalvagedRows(ResultsFilePath, {{MemoryRows, stored}, {LateRows, LateRowCount}}, MultilogRecords, progress);
    FreeMemoryRows();
    LateRowCount = 0;
}

int64_t WriteSalvagedRows(const char* path, std::initializer_list<SalvageRows> blocks,
                          const MultilogRecord (&records)[kMultilogSlotCount],
                          const std::function<void(int64_t total, int64_t done)>& progress)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    int64_t total = 0;
    for (const SalvageRows& block : blocks) total += block.rows ? std::max<int64_t>(block.count, 0) : 0;
    if (progress) progress(total, 0);
    const ResultsFileHeader header = MakeResultsFileHeader(records, false);
    DWORD written = 0;
    WriteFile(file, &header, sizeof header, &written, nullptr);
    int64_t done = 0, rowsWritten = 0;
    for (const SalvageRows& block : blocks) {
        if (!block.rows) continue;
        for (int64_t i = 0; i < block.count; ++i) {
            if (progress) progress(total, ++done);
            ResultRow*& row = block.rows[i];
            if (!row) continue;
            if (WriteFile(file, row, sizeof(ResultRow), &written, nullptr) && written == sizeof(ResultRow))
                ++rowsWritten;
            delete row;
            row = nullptr;
        }
    }
    CloseHandle(file);
    return rowsWritten;
}

void StartKeepingLateRows() { KeepLate = true; }

bool KeepingLateRows() { return KeepLate; }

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
        SetWindowLongPtrA(bar, GWL_STYLE, GetWindowLongPtrA(bar, GWL_STYLE) | PBS_MARQUEE);
        SendMessageA(bar, PBM_SETMARQUEE, TRUE, kMarqueeStepMs);
        SetTimer(dialog, kStartTimer, kStartDelayMs, nullptr);
        return TRUE;
    }
    case WM_TIMER:
        if (wParam == kStartTimer) {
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
    for (int64_t i = 0; i < LateRowCount; ++i) delete LateRows[i];
    LateRowCount = 0;
}
