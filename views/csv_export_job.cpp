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
#include "base/shared_progress_job.h"
#include "base/winutil.h"
#include "logging/result_list_rows.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "views/measure_view.h"

namespace {

constexpr const char* kExportingText = "Exporting...";
// The bar moves in at most this many positions, so that a long export does
// not fill the dialog's message queue.
constexpr int64_t kPositionsShown = 500;

// What the export and its worker share (see SharedProgressJob): the rows
// to write are the record's own, a copy of their indices or of the list of
// memory rows, so that a worker that outlives its dialog (the program
// closing) never reads what the caller has freed.
struct ExportJob : SharedProgressJob {
    std::string path;
    std::vector<int64_t> rowIndices;
    std::vector<ResultRow*> memoryRows;
    std::atomic<bool> cancel{false};
    CsvExportOutcome outcome = CsvExportOutcome::NotWritten;
};

CsvExportStartHook StartHook;

// The export whose dialog is up (its record is held by the caller until
// RunProgressJob returns, so a close inside the dialog's loop finds it
// whole), and the workers that have yet to finish reading their rows.
ExportJob* RunningExport = nullptr;
std::atomic<int> WorkersReadingRows{0};

void Report(const ExportJob& export_, int id, LPARAM lParam = 0)
{
    ReportProgress(&export_.progress, id, lParam);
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
    HWND owner = export_.progress.dialog;
    export_.outcome = !export_.memoryRows.empty()
                          ? ExportMemoryResultsToCsv(owner, export_.path.c_str(), export_.memoryRows.data(),
                                                     static_cast<int64_t>(export_.memoryRows.size()), progress)
                          : ExportResultRowsToCsv(owner, export_.path.c_str(), export_.rowIndices, progress);
    --WorkersReadingRows;
    Report(export_, kProgressFinished);
    if (export_.LetGo()) delete &export_;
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
    auto* export_ = new ExportJob;
    std::strcpy(export_->progress.title, "Export to CSV");
    export_->progress.worker = ExportWorker;
    export_->progress.cancel = CancelExport;
    export_->progress.data = export_;
    export_->path = path;
    if (memoryRows)
        export_->memoryRows.assign(memoryRows, memoryRows + memoryCount);
    else
        export_->rowIndices = rowIndices;
    ++WorkersReadingRows;
    RunningExport = export_;
    RunProgressJob(owner, export_->progress);
    RunningExport = nullptr;
    if (!export_->progress.workerStarted) --WorkersReadingRows;
    // A worker still running here lost its dialog without its report (the
    // program closing): it stops at its next row, and a file it has not
    // finished never takes the path's place. Once it has reported, the stop
    // changes nothing.
    export_->cancel = true;
    if (!export_->CallerLetsGo()) return CsvExportOutcome::Cancelled;
    const CsvExportOutcome outcome = export_->outcome;
    delete export_;
    return outcome;
}

bool EndCsvExport(uint32_t boundMs)
{
    if (RunningExport) RunningExport->cancel = true;
    return WaitHandlingMessages([] { return !CsvExportReadsRows(); }, boundMs);
}

bool CsvExportReadsRows() { return WorkersReadingRows.load() > 0; }

void FreeMemoryRowsUnlessExporting()
{
    if (!CsvExportReadsRows()) FreeMemoryRows();
}

CsvExportOutcome SaveResultsAsCsvWithProgress(HWND view, const char* path)
{
    HWND owner = GetParent(view);
    // Without a file from the export settings nothing is written; "no data"
    // is still said first.
    const std::string target = path ? path : "";
    CsvExportOutcome outcome;
    if (ResultsHeldInMemory()) {
        const int64_t count = ListedMemoryRowCount();
        outcome = ExportCsvWithProgress(owner, target, {}, count > 0 ? MemoryRows : nullptr, count);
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
