// The inter-harmonics Excel export.
#include "views/office/interharmonics_export.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/progress_dialog.h"
#include "base/seams.h"
#include "base/settings.h"
#include "views/office/automation.h"
#include "views/office/excel_export.h"

namespace {

constexpr int kColumns = 8;
constexpr int kHeadingColor = 0xC8C8C8;
const char* const kHeadings[kColumns] = {"Harmonic",
                                         "Frequency",
                                         "Inter Harmonic Voltage Ph1",
                                         "Inter Harmonic Current Ph1",
                                         "Inter Harmonic Voltage Ph2",
                                         "Inter Harmonic Current Ph2",
                                         "Inter Harmonic Voltage Ph3",
                                         "Inter Harmonic Current Ph3"};

void Report(HWND owner, const char* text) { ShowMessageBox(owner, text, kExcelCaption, MB_OK | MB_ICONINFORMATION); }

// The first failure of the range's get or of the assignment.
HRESULT FillCell(IDispatch* sheet, int column, int row, const char* text)
{
    HRESULT hr = S_OK;
    IDispatch* cell = GetExcelRange(sheet, column, row, column, row, &hr);
    if (SUCCEEDED(hr)) SetRangeValuesFromText(cell, 1, 1, text, &hr);
    ReleaseDispatch(cell);
    return hr;
}

// The first failure among results.
HRESULT FirstFailure(std::initializer_list<HRESULT> results)
{
    for (HRESULT hr : results)
        if (FAILED(hr)) return hr;
    return S_OK;
}

// A line of the file the harmonics view writes holds nine numbers, well
// under this; a longer one is not from that file.
constexpr size_t kMaxLineLength = 1024;

std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(line.substr(start, comma - start));
    fields.push_back(line.substr(start));
    return fields;
}

// The fields of the next line of the file (up to its line feed); none, and
// false, at the end. A line longer than kMaxLineLength is passed over to its
// end and gives no field, so that its row stays empty rather than holding a
// number cut short, and the rows after it still get their own lines.
bool ReadFields(FILE* file, std::vector<std::string>& fields)
{
    fields.clear();
    std::string line;
    bool any = false, tooLong = false;
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
        any = true;
        if (line.size() < kMaxLineLength)
            line += static_cast<char>(c);
        else
            tooLong = true;
    }
    if (c == EOF && !any) return false;
    if (!tooLong) fields = SplitFields(line);
    return true;
}

}  // namespace

std::string InterHarmonicsCellText(const std::string& field, bool decimalComma)
{
    return decimalComma ? "'" + DecimalCommaNumber(field) : field;
}

void ExportInterHarmonicsWorker(HWND owner, const char* path, int lineCount, const InterHarmonicsReporter& report)
{
    auto say = [&](InterHarmonicsReport what, LPARAM lParam) {
        if (report) report(what, lParam);
    };
    // No lines: no sweep has been written out whole, whatever file an
    // earlier one left.
    if (lineCount < 1 || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
        Report(owner, "No results to pass to Excel yet");
        say(InterHarmonicsReport::Finished, 0);
        return;
    }
    say(InterHarmonicsReport::Status, reinterpret_cast<LPARAM>("Preparing..."));
    IDispatch *application = nullptr, *workbooks = nullptr, *workbook = nullptr;
    HRESULT refused = S_OK;
    int started = StartExcel(&application, &workbooks, &workbook, nullptr, &refused);
    if (started == -1 || started == -2) {
        Report(owner, started == -1 ? "Excel server not found on this PC" : "Excel is not registered properly on this PC");
        say(InterHarmonicsReport::Finished, 0);
        CoUninitialize();
        return;
    }
    // Any call Excel refuses is told once at the end, with what reached the
    // workbook and what did not; the rows stop at the first cell refused.
    ExcelOutcome outcome(lineCount + 1, kColumns);
    IDispatch* sheet = nullptr;
    bool filling = outcome.TableStep(started == 0 ? GetObjectProperty(workbook, L"ActiveSheet", &sheet) : refused);
    HRESULT hr = S_OK;
    IDispatch* heading = filling ? GetExcelRange(sheet, 1, 1, kColumns, 1, &hr) : nullptr;
    if (filling && SUCCEEDED(hr))
        hr = FirstFailure({SetRangeBorderWeight(heading, 2), SetRangeLineStyle(heading, 1),
                           SetRangeColor(heading, kHeadingColor), SetRangeBold(heading), SetRangeFontSize(heading, 12)});
    if (filling) outcome.Step(hr, "the headings' format");
    for (int c = 0; c < kColumns && filling; ++c) filling = outcome.TableStep(FillCell(sheet, c + 1, 1, kHeadings[c]));

    // The file may have gone or be held by another program since it was
    // found: then no row is filled, and only a file opened here is closed.
    FILE* file = std::fopen(path, "r");
    say(InterHarmonicsReport::Status, reinterpret_cast<LPARAM>("Exporting Pages..."));
    say(InterHarmonicsReport::Total, lineCount + 1);
    const bool decimalComma = CsvEuropeanFormat;
    for (int row = 2; row <= lineCount + 1; ++row) {
        std::vector<std::string> fields;
        if (file && filling) ReadFields(file, fields);
        if (filling) {
            IDispatch* whole = GetExcelRange(sheet, 1, row, kColumns, row, &hr);
            if (SUCCEEDED(hr)) hr = FirstFailure({SetRangeBorderWeight(whole, 1), SetRangeLineStyle(whole, 1)});
            outcome.Step(hr, "the rows' borders");
            for (int c = 0; c < kColumns && c < static_cast<int>(fields.size()) && filling; ++c)
                filling = outcome.TableStep(
                    FillCell(sheet, c + 1, row, InterHarmonicsCellText(fields[c], decimalComma).c_str()));
            IDispatch* frequency = GetExcelRange(sheet, 2, row, 2, row, &hr);
            if (SUCCEEDED(hr)) SetRangeNumberFormat(frequency, "0.0", &hr);
            outcome.Step(hr, "the frequencies' number format");
            ReleaseDispatch(frequency);
            ReleaseDispatch(whole);
        }
        say(InterHarmonicsReport::Step, 0);
    }
    if (sheet) outcome.Step(AutoFitColumns(sheet, 1, kColumns), "the column widths");
    ReleaseDispatch(heading);
    ReleaseDispatch(sheet);
    ReleaseDispatch(workbook);
    ReleaseDispatch(workbooks);
    // A workbook, even an empty one, is left on screen; without one there is
    // nothing to show.
    if (workbook) outcome.Step(MakeVisible(application), "showing the workbook");
    ReleaseDispatch(application);
    CoUninitialize();
    if (file) std::fclose(file);
    outcome.Report(owner);
    say(InterHarmonicsReport::Finished, 0);
}

namespace {

// The one export job of the program: an export starts only from the
// user-interface thread and runs modally over the main window, which takes
// no input meanwhile. A second start while one runs is refused, so that
// its record stays the running export's.
struct InterHarmonicsJob {
    char path[260];
    int lineCount;
    HWND owner;
};
InterHarmonicsJob TheJob;
ProgressJob TheProgressJob;
bool Exporting = false;

unsigned __stdcall RunInterHarmonicsExport(void* progressJob)
{
    auto* job = static_cast<ProgressJob*>(progressJob);
    const auto* data = static_cast<const InterHarmonicsJob*>(job->data);
    SendMessageA(job->dialog, WM_COMMAND, kProgressStatus, reinterpret_cast<LPARAM>("Exporting..."));
    ExportInterHarmonicsWorker(data->owner, data->path, data->lineCount, [job](InterHarmonicsReport what, LPARAM lParam) {
        switch (what) {
        case InterHarmonicsReport::Status: ReportProgress(job, kProgressStatus, lParam); break;
        case InterHarmonicsReport::Total: ReportProgress(job, kProgressTotal, lParam); break;
        case InterHarmonicsReport::Step: ReportProgress(job, kProgressStep); break;
        case InterHarmonicsReport::Finished: ReportProgress(job, kProgressFinished); break;
        }
    });
    return 1;
}

}  // namespace

void ExportInterHarmonicsToExcel(HWND owner, const char* path, int lineCount)
{
    if (Exporting) return;
    Exporting = true;
    std::snprintf(TheJob.path, sizeof(TheJob.path), "%s", path);
    TheJob.lineCount = lineCount;
    TheJob.owner = owner;
    TheProgressJob = ProgressJob{};
    TheProgressJob.worker = RunInterHarmonicsExport;
    TheProgressJob.data = &TheJob;
    RunProgressJob(owner ? GetAncestor(owner, GA_ROOT) : nullptr, TheProgressJob);
    Exporting = false;
}
