#include "views/salvage_dialog.h"

#include <commctrl.h>

#include "base/strings.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "views/results_export_ids.h"

namespace {
constexpr UINT_PTR kStartTimer = 1;
constexpr UINT kStartDelayMs = 1000;
constexpr UINT kMarqueeStepMs = 30;

bool SalvageHasRun = false;

struct SalvageProgress {
    int64_t total = 0;
    int64_t counter = 0;
};
SalvageProgress Progress;

void SetLine(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

void Salvage(HWND dialog)
{
    // The reader may hold the file open; the salvage replaces it.
    ReadResultRow(-1, nullptr);
    if (MemoryRows) {
        WriteSalvagedRows(ResultsFilePath, MemoryRows, ResultCount + 1, MultilogRecords,
                          [dialog](int64_t total, int64_t done) {
                              if (done == 0)
                                  SendMessageA(dialog, WM_COMMAND, kSalvageTotalCommand, static_cast<LPARAM>(total));
                              else
                                  SendMessageA(dialog, WM_COMMAND, kSalvageRowCommand, static_cast<LPARAM>(done));
                          });
        FreeMemoryRows();
    }
    EndDialog(dialog, -1);
}
}  // namespace

int64_t WriteSalvagedRows(const char* path, ResultRow** rows, int64_t count,
                          const MultilogRecord (&records)[kMultilogSlotCount],
                          const std::function<void(int64_t total, int64_t done)>& progress)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    if (count < 0) count = 0;
    if (progress) progress(count, 0);
    const ResultsFileHeader header = MakeResultsFileHeader(records, false);
    DWORD written = 0;
    WriteFile(file, &header, sizeof header, &written, nullptr);
    int64_t rowsWritten = 0;
    for (int64_t i = 0; i < count; ++i) {
        if (progress) progress(count, i + 1);
        if (!rows[i]) continue;
        if (WriteFile(file, rows[i], sizeof(ResultRow), &written, nullptr) && written == sizeof(ResultRow))
            ++rowsWritten;
        delete rows[i];
        rows[i] = nullptr;
    }
    CloseHandle(file);
    return rowsWritten;
}

INT_PTR CALLBACK SalvageResultsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextA(dialog, "Salvaging Data...");
        SetLine(dialog, IDC_SALVAGE_LINE1, "Please wait, attempting to salvage results...");
        SetLine(dialog, IDC_SALVAGE_LINE2, "");
        Progress = SalvageProgress{};
        SendDlgItemMessageA(dialog, IDC_SALVAGE_PROGRESS, PBM_SETMARQUEE, TRUE, kMarqueeStepMs);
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

void AllowSalvageAgain() { SalvageHasRun = false; }
