// Results and harmonics tables to Excel.
#include "views/office/excel_export.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "base/numbers.h"
#include "base/seams.h"
#include "base/settings.h"
#include "link/connection.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "logging/result_list_rows.h"
#include "logging/results_file.h"
#include "logging/row_notes.h"
#include "logging/run_state.h"
#include "views/harmonics_view.h"
#include "views/results_list.h"
#include "views/office/automation.h"

namespace {

constexpr char kNoResults[] = "No results to pass to Excel yet";
constexpr char kTooLarge[] = "Result set too large to pass to Excel";
constexpr char kTooLargeAtElement[] = "Result set too large to pass to Excel (2)";
constexpr int kHeadingColor = 0xC8C8C8;
constexpr int kNoteLength = 127;

void Report(HWND owner, const char* text) { ShowMessageBox(owner, text, kExcelCaption, MB_OK | MB_ICONINFORMATION); }

std::string Padded(const char* word)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%-15s", word);
    return text;
}

std::string NumberText(double value, int style)
{
    char text[128];
    switch (style % kExcelStyleCount) {
    case 1:
        FormatEngineering(value, text, sizeof(text));
        break;
    case 2:
        FormatScientific(text, value, 5);
        break;
    default:
        std::snprintf(text, sizeof(text), "%.10lf", value);
        TrimNumberText(text);
    }
    return text;
}

std::string TimeText(const ResultRow& row, bool runClock, uint64_t runStart)
{
    unsigned hours, minutes, seconds, ms;
    if (runClock) {
        uint64_t total = (runStart / 10000) % 86400000ull + row.elapsedMs;
        hours = static_cast<unsigned>(total / 3600000 % 24);
        minutes = static_cast<unsigned>(total / 60000 % 60);
        seconds = static_cast<unsigned>(total / 1000 % 60);
        ms = static_cast<unsigned>(total % 1000);
    } else {
        hours = row.localTime.wHour;
        minutes = row.localTime.wMinute;
        seconds = row.localTime.wSecond;
        ms = row.localTime.wMilliseconds;
    }
    char text[32];
    std::snprintf(text, sizeof(text), " %02u:%02u:%02u.%03u", hours, minutes, seconds, ms);
    return text;
}

std::string Fixed5(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.5f", value);
    return text;
}

ExcelCell TextCell(std::string text) { return ExcelCell{std::move(text), false, 0}; }

// A number with the text it reads as; one that is not finite (an equation's
// division by zero) has no number Excel could hold and stays a text.
ExcelCell NumberCell(std::string text, double value) { return ExcelCell{std::move(text), std::isfinite(value), value}; }

// A harmonics figure: the number as its text shows it.
ExcelCell ShownNumberCell(const std::string& text, bool decimalComma)
{
    return NumberCell(decimalComma ? DecimalCommaNumber(text) : text, std::strtod(text.c_str(), nullptr));
}

// Refuses, before Excel is started, a table taller than a worksheet: Excel
// would refuse the whole assignment and leave an empty sheet.
bool FitsWorksheet(HWND owner, int64_t rows)
{
    if (rows <= kWorksheetRows) return true;
    char text[256];
    std::snprintf(text, sizeof(text),
                  "The table has %lld rows with its headings, more than an Excel worksheet holds (%lld).\n\n"
                  "Nothing was exported to Excel. The results can be exported to a .CSV file instead.",
                  static_cast<long long>(rows), static_cast<long long>(kWorksheetRows));
    Report(owner, text);
    return false;
}

HRESULT FirstFailure(std::initializer_list<HRESULT> results)
{
    for (HRESULT hr : results)
        if (FAILED(hr)) return hr;
    return S_OK;
}


}  // namespace

ExcelOutcome::ExcelOutcome(int rows, int columns)
{
    char text[96];
    std::snprintf(text, sizeof(text), "the table of %d rows and %d columns", rows, columns);
    table_ = text;
}

bool ExcelOutcome::Step(HRESULT hr, const std::string& what)
{
    if (SUCCEEDED(hr)) return true;
    if (missing_.empty()) first_ = hr;
    // A step made row by row is named once.
    if (std::find(missing_.begin(), missing_.end(), what) == missing_.end()) missing_.push_back(what);
    return false;
}

bool ExcelOutcome::TableStep(HRESULT hr)
{
    tableExported_ = Step(hr, table_);
    return tableExported_;
}

void ExcelOutcome::Report(HWND owner) const
{
    if (missing_.empty()) return;
    std::string missing;
    for (const std::string& what : missing_) missing += (missing.empty() ? "" : ", ") + what;
    char text[512];
    std::snprintf(text, sizeof(text),
                  "Excel refused a call of the export (error 0x%08lX).\n\nExported: %s.\nNot exported: %s.",
                  static_cast<unsigned long>(first_), tableExported_ ? table_.c_str() : "nothing", missing.c_str());
    ::Report(owner, text);
}

void TrimNumberText(char* text)
{
    if (std::strchr(text, 'E')) return;
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == '0') text[--length] = '\0';
    if (length > 0 && (text[length - 1] == '.' || text[length - 1] == ',')) text[--length] = '\0';
}

void UseDecimalComma(std::string& text)
{
    size_t point = text.find('.');
    if (point != std::string::npos) text[point] = ',';
}

std::string DecimalCommaNumber(std::string text)
{
    UseDecimalComma(text);
    size_t comma = text.find(',');
    if (comma == std::string::npos) return text;
    std::vector<char> tail(text.begin() + comma, text.end());
    tail.push_back('\0');
    TrimNumberText(tail.data());
    return text.substr(0, comma) + tail.data();
}

const char* ResultsNumberFormat(int style)
{
    switch (style % kExcelStyleCount) {
    case 1: return "";
    case 2: return " 0.0000E+00";
    default: return " 0.00##########";
    }
}

ExcelTable BuildResultsTable(const ResultsTableInput& in)
{
    std::vector<ExcelCell> headings{TextCell(Padded("Time"))};
    if (in.dateColumn) headings.push_back(TextCell(Padded("Date")));
    for (const std::string& heading : in.valueHeadings) headings.push_back(TextCell(heading));
    if (in.notesColumn) headings.push_back(TextCell(Padded("Notes")));
    ExcelTable table(in.rowCount + 1, std::vector<ExcelCell>(headings.size()));
    table[0] = headings;
    const bool runClock = in.runClock || IsMemoryStyle(in.style);
    // Engineering texts keep their SI prefix; the other styles' values are
    // numbers, their texts only how they read.
    const bool numbers = in.style % kExcelStyleCount != 1;
    for (int position = 0; position < in.rowCount; ++position) {
        ResultRow row{};
        if (!in.readRow || !in.readRow(position, row)) break;
        auto& cells = table[position + 1];
        size_t column = 0;
        cells[column++] = TextCell(TimeText(row, runClock, in.runStartFileTime));
        if (in.dateColumn) {
            char date[32];
            std::snprintf(date, sizeof(date), " %04u/%02u/%02u", row.localTime.wYear, row.localTime.wMonth,
                          row.localTime.wDay);
            cells[column++] = TextCell(date);
        }
        for (int k = 0; k < kResultInstrumentCount; ++k)
            for (int i = 0; i < in.itemCounts[k] && i < kResultValuesPerInstrument && column < cells.size(); ++i) {
                const double value = row.values[k][i];
                cells[column++] = numbers ? NumberCell(NumberText(value, in.style), value)
                                          : TextCell(NumberText(value, in.style));
            }
        if (in.decimalComma)
            for (size_t c = 0; c < column; ++c) UseDecimalComma(cells[c].text);
        if (in.notesColumn && in.note) cells.back() = TextCell(in.note(position).substr(0, kNoteLength));
    }
    return table;
}

ExcelTable BuildHarmonicsTable(const HarmonicsTableInput& in)
{
    ExcelTable table(in.rowCount + 1, std::vector<ExcelCell>(in.headings.size()));
    for (size_t c = 0; c < in.headings.size(); ++c) table[0][c] = TextCell(in.headings[c]);
    if (!in.record) return table;
    const int rows = in.rowCount < kMaxHarmonics ? in.rowCount : kMaxHarmonics;
    for (int h = 1; h <= rows; ++h) {
        auto& cells = table[h];
        std::vector<ExcelCell> figures{NumberCell(std::to_string(h), h),
                                       ShownNumberCell(Fixed5(h * in.record->frequency), in.decimalComma)};
        for (int c = 0; c < kFilledHarmonicBlocks; ++c) {
            const HarmonicBlock& block = in.record->blocks[c];
            const HarmonicEntry& entry = block.entries[h - 1];
            figures.push_back(ShownNumberCell(Fixed5(in.peakMode ? entry.valuePeak : entry.value), in.decimalComma));
            figures.push_back(ShownNumberCell(Fixed5(in.peakMode ? entry.ratioMax : entry.ratio), in.decimalComma));
            if (in.distortion) {
                const double distortion = in.peakMode ? block.thdMax : block.thd;
                figures.push_back(h == 1 ? ShownNumberCell(Fixed5(distortion), in.decimalComma) : TextCell("-"));
            }
        }
        for (size_t c = 0; c < figures.size() && c < cells.size(); ++c) cells[c] = figures[c];
    }
    return table;
}

std::string ExcelCellText(const std::string& text)
{
    if (!text.empty() && std::strchr("=+-@", text[0])) return "'" + text;
    return text;
}

void PassTableToExcel(HWND owner, const ExcelTable& table, const char* numberFormat)
{
    const int rows = static_cast<int>(table.size());
    const int columns = rows ? static_cast<int>(table[0].size()) : 0;
    if (!FitsWorksheet(owner, static_cast<int64_t>(table.size()))) return;
    IDispatch *application = nullptr, *workbooks = nullptr, *workbook = nullptr;
    HRESULT refused = S_OK;
    int started = StartExcel(&application, &workbooks, &workbook, nullptr, &refused);
    if (started == -1 || started == -2) {
        CoUninitialize();
        Report(owner, started == -1 ? "Excel server not found on this PC" : "Excel is not registered properly on this PC");
        return;
    }
    ExcelOutcome outcome(rows, columns);
    IDispatch* sheet = nullptr;
    if (started != 0)
        outcome.TableStep(refused);
    else
        outcome.TableStep(GetObjectProperty(workbook, L"ActiveSheet", &sheet));
    VARIANT array;
    if (!sheet) {
        // Nothing to put the table on.
    } else if (!CreateTextArray(&array, rows, columns)) {
        Report(owner, kTooLarge);
    } else {
        bool complete = true;
        for (int r = 0; r < rows && complete; ++r)
            for (int c = 0; c < columns && complete; ++c) {
                const ExcelCell& cell = table[r][c];
                const HRESULT put = cell.isNumber
                                        ? PutSafeArrayNumber(&array, cell.number, r + 1, c + 1)
                                        : PutSafeArrayText(&array, ExcelCellText(cell.text).c_str(), r + 1, c + 1);
                complete = SUCCEEDED(put);
            }
        if (!complete) Report(owner, kTooLargeAtElement);
        HRESULT hr = S_OK;
        IDispatch* all = GetExcelRange(sheet, 1, 1, columns, rows, &hr);
        if (SUCCEEDED(hr)) hr = InvokeDispatch(kDispatchPut, nullptr, all, L"Value", {array});
        ReleaseDispatch(all);
        // Formats of an empty sheet would be no use: they follow the table.
        if (outcome.TableStep(hr)) {
            IDispatch* heading = GetExcelRange(sheet, 1, 1, columns, 1, &hr);
            if (SUCCEEDED(hr))
                hr = FirstFailure({SetRangeBold(heading), SetRangeFontSize(heading, 12),
                                   SetRangeBorderWeight(heading, 2), SetRangeColor(heading, kHeadingColor)});
            ReleaseDispatch(heading);
            outcome.Step(hr, "the headings' format");
            outcome.Step(AutoFitColumns(sheet, 1, columns), "the column widths");
            if (numberFormat) {
                IDispatch* values = GetExcelRange(sheet, 2, 2, columns, rows, &hr);
                if (SUCCEEDED(hr)) SetRangeNumberFormat(values, numberFormat, &hr);
                ReleaseDispatch(values);
                outcome.Step(hr, "the values' number format");
            }
        }
        VariantClear(&array);
    }
    // A workbook, even an empty one, is left on screen; without one there is
    // nothing to show.
    if (workbook) outcome.Step(MakeVisible(application), "showing the workbook");
    ReleaseDispatch(sheet);
    ReleaseDispatch(workbook);
    ReleaseDispatch(workbooks);
    ReleaseDispatch(application);
    CoUninitialize();
    outcome.Report(owner);
}

// The value headings are the results list's own, the rows those its lines
// show, the notes those of its positions.
ResultsTableInput ListedResultsTableInput(int rowCount, int style, ResultRow* const* memoryRows)
{
    ResultsTableInput in;
    in.dateColumn = LogDateColumn;
    in.notesColumn = DataMode == ModeManualLog;
    in.style = style;
    in.decimalComma = CsvEuropeanFormat;
    const ResultTimeBase time = LiveResultTimeBase();
    in.runClock = time.runClock;
    in.runStartFileTime = time.runStartFileTime;
    in.rowCount = rowCount;
    for (int k = 0; k < kResultInstrumentCount; ++k) in.itemCounts[k] = MultilogRecords[k].itemCount;
    for (const ResultColumn& column : BuildResultColumns(LiveResultColumnInputs()))
        if (column.kind == ResultColumn::Value) in.valueHeadings.push_back(column.heading);
    if (IsMemoryStyle(style)) {
        in.readRow = [memoryRows](int position, ResultRow& row) {
            if (!memoryRows || !memoryRows[position]) return false;
            row = *memoryRows[position];
            return true;
        };
    } else {
        // The lines show the rows in order: read in blocks, not a row at a time.
        auto reader = std::make_shared<ResultRowReader>(ResultsFilePath);
        in.readRow = [reader](int position, ResultRow& row) {
            const ResultRow* read = reader->Row(ResultListRowIndex(position));
            if (!read) return false;
            row = *read;
            return true;
        };
    }
    in.note = [](int position) {
        const char* note = GetNoteText(position);
        return std::string(note ? note : "");
    };
    return in;
}

void ExportResultsToExcel(HWND owner, HWND list, int style, ResultRow* const* memoryRows)
{
    FlushResultList(list);
    const int rowCount = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    if (rowCount <= 0 || (IsMemoryStyle(style) && !memoryRows)) {
        Report(owner, kNoResults);
        return;
    }
    // Before the table is built: a table too tall would only fill memory.
    if (!FitsWorksheet(owner, static_cast<int64_t>(rowCount) + 1)) return;
    PassTableToExcel(owner, BuildResultsTable(ListedResultsTableInput(rowCount, style, memoryRows)),
                     ResultsNumberFormat(style));
}

void ExportHarmonicsToExcel(HWND owner)
{
    const HarmonicsRecord& record = HarmonicsData[CurrentSlotIndex & (kSlotCount - 1)];
    const int rowCount = RecordHarmonicRows(record);
    if (rowCount <= 0) {
        Report(owner, kNoResults);
        return;
    }
    HarmonicsTableInput in;
    const HarmonicsComputation computation = RecordComputation(record);
    in.record = &record;
    in.rowCount = rowCount;
    in.headings = HarmonicListHeadings(computation);
    in.distortion = HasDistortionColumn(computation);
    in.peakMode = HarmonicsViewMode == 1;
    in.decimalComma = CsvEuropeanFormat;
    PassTableToExcel(owner, BuildHarmonicsTable(in), nullptr);
}
