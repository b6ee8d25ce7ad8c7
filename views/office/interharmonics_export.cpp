// The inter-harmonics Excel export.
#include "views/office/interharmonics_export.h"

#include <cstdio>
#include <cstring>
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

void FillCell(IDispatch* sheet, int column, int row, const char* text)
{
    IDispatch* cell = GetExcelRange(sheet, column, row, column, row);
    SetRangeValuesFromText(cell, 1, 1, text);
    ReleaseDispatch(cell);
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
    int started = StartExcel(&application, &workbooks, &workbook, nullptr);
    if (started != 0) {
        Report(owner, started == -1 ? "Excel server not found on this PC" : "Excel is not registered properly on this PC");
        say(InterHarmonicsReport::Finished, 0);
        CoUninitialize();
        return;
    }
    IDispatch* sheet = GetActiveSheet(workbook);
    IDispatch* heading = GetExcelRange(sheet, 1, 1, kColumns, 1);
    SetRangeBorderWeight(heading, 2);
    SetRangeLineStyle(heading, 1);
    SetRangeColor(heading, kHeadingColor);
    SetRangeBold(heading);
    SetRangeFontSize(heading, 12);
    for (int c = 0; c < kColumns; ++c) FillCell(sheet, c + 1, 1, kHeadings[c]);

    // The file may have gone or be held by another program since it was
    // found: then no row is filled, and only a file opened here is closed.
    FILE* file = std::fopen(path, "r");
    say(InterHarmonicsReport::Status, reinterpret_cast<LPARAM>("Exporting Pages..."));
    say(InterHarmonicsReport::Total, lineCount + 1);
    const bool decimalComma = CsvEuropeanFormat;
    for (int row = 2; row <= lineCount + 1; ++row) {
        std::vector<std::string> fields;
        if (file) ReadFields(file, fields);
        IDispatch* whole = GetExcelRange(sheet, 1, row, kColumns, row);
        SetRangeBorderWeight(whole, 1);
        SetRangeLineStyle(whole, 1);
        for (int c = 0; c < kColumns && c < static_cast<int>(fields.size()); ++c)
            FillCell(sheet, c + 1, row, InterHarmonicsCellText(fields[c], decimalComma).c_str());
        IDispatch* frequency = GetExcelRange(sheet, 2, row, 2, row);
        SetRangeNumberFormat(frequency, "0.0");
        ReleaseDispatch(frequency);
        ReleaseDispatch(whole);
        say(InterHarmonicsReport::Step, 0);
    }
    AutoFitColumns(sheet, 1, kColumns);
    ReleaseDispatch(heading);
    ReleaseDispatch(sheet);
    ReleaseDispatch(workbook);
    ReleaseDispatch(workbooks);
    MakeVisible(application);
    say(InterHarmonicsReport::Finished, 0);
    ReleaseDispatch(application);
    CoUninitialize();
    if (file) std::fclose(file);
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
