#include "views/csv_export_job.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <utility>

#include "base/seams.h"
#include "base/strings.h"
#include "base/progress_dialog.h"
#include "base/winutil.h"
#include "logging/result_list_rows.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "logging/run_state.h"
#include "views/measure_view.h"

namespace {

constexpr const char* kExportingText = "Exporting...";
// The bar moves in at most this many positions, so that a long export does
// not fill the dialog's message queue.
constexpr int64_t kPositionsShown = 500;

struct ExportJob {
    ProgressJob job{};
    std::string path;
    const std::vector<int64_t>* rowIndices = nullptr;
    ResultRow* const* memoryRows = nullptr;
    int64_t memoryCount = 0;
    std::atomic<bool> cancel{false};
    CsvExportOutcome outcome = CsvExportOutcome::NotWritten;
};

CsvExportStartHook StartHook;

void Report(const ExportJob& export_, int id, LPARAM lParam = 0)
{
    PostMessageA(export_.job.dialog, WM_COMMAND, static_cast<WPARAM>(id), lParam);
}

unsigned __stdcall ExportWorker(void* argument)
{
    auto& export_ = *static_cast<ExportJob*>(static_cast<ProgressJob*>(argument)->data);
    Report(export_, kProgressStatus, reinterpret_cast<LPARAM>(kExportingText));
    int64_t total = 0, done = 0, every = 1;
    CsvExportProgress progress;
    progress.cancel = &export_.cancel;
    progress.overwriteConfirmed = true;
    progress.total = [&](int64_t count) {
        total = std::min<int64_t>(count, INT_MAX);
        every = std::max<int64_t>(1, total / kPositionsShown);
        Report(export_, kProgressTotal, static_cast<LPARAM>(total));
        if (StartHook) StartHook(export_.cancel);
    };
    progress.step = [&] {
        ++done;
        if (done % every == 0 || done == total) Report(export_, kProgressPosition, static_cast<LPARAM>(done));
    };
    HWND owner = export_.job.dialog;
    export_.outcome = export_.memoryRows
                          ? ExportMemoryResultsToCsv(owner, export_.path.c_str(), export_.memoryRows,
                                                     export_.memoryCount, progress)
                          : ExportResultRowsToCsv(owner, export_.path.c_str(), *export_.rowIndices, progress);
    Report(export_, kProgressFinished);
    return 0;
}

unsigned __stdcall CancelExport(void* argument)
{
    static_cast<ExportJob*>(static_cast<ProgressJob*>(argument)->data)->cancel = true;
    return 0;
}

}  // namespace

void SetCsvExportStartHook(CsvExportStartHook hook) { StartHook = std::move(hook); }

CsvExportOutcome ExportCsvWithProgress(HWND owner, const std::string& path, const std::vector<int64_t>& rowIndices,
                                       ResultRow* const* memoryRows, int64_t memoryCount)
{
    const bool noData = memoryRows ? (!memoryRows[0] || memoryCount <= 0) : rowIndices.empty();
    if (noData) {
        ShowMessageBox(owner, kCsvNoDataText, kCsvNoDataCaption, MB_OK | MB_ICONINFORMATION);
        return CsvExportOutcome::NoData;
    }
    if (path.empty() || !ConfirmFileOverwrite(owner, path.c_str())) return CsvExportOutcome::NotWritten;
    ExportJob export_;
    std::strcpy(export_.job.title, "Export to CSV");
    export_.job.worker = ExportWorker;
    export_.job.cancel = CancelExport;
    export_.job.data = &export_;
    export_.path = path;
    export_.rowIndices = &rowIndices;
    export_.memoryRows = memoryRows;
    export_.memoryCount = memoryCount;
    RunProgressJob(owner, export_.job);
    return export_.outcome;
}

CsvExportOutcome SaveResultsAsCsvWithProgress(HWND view, const char* path)
{
    HWND owner = GetParent(view);
    // Without a file from the export settings nothing is written; "no data"
    // is still said first.
    const std::string target = path ? path : "";
    CsvExportOutcome outcome;
    if (HighSpeedMode.load()) {
        const int64_t count = ListedMemoryRowCount();
        const std::vector<ResultRow*> rows(MemoryRows, MemoryRows + count);
        outcome = ExportCsvWithProgress(owner, target, {}, rows.empty() ? nullptr : rows.data(), count);
    } else {
        outcome = ExportCsvWithProgress(owner, target, ListedResultRows());
    }
    if (outcome == CsvExportOutcome::Failed) ReportCsvNotSaved(owner, target, false);
    return outcome;
}

void ReportCsvNotSaved(HWND owner, const std::string& failedPath, bool kept)
{
    std::string text;
    if (!failedPath.empty()) text = StringPrintf("The Multilog results could not be saved to %s.", failedPath.c_str());
    if (kept)
        text += failedPath.empty() ? "The Multilog results were not saved, so they have been kept."
                                   : "\n\nThey have been kept.";
    ShowMessageBox(owner, text.c_str(), "Pellucor", MB_OK | MB_ICONWARNING);
}
