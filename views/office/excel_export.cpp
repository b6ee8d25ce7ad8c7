// Results and harmonics tables to Excel.
#include "views/office/excel_export.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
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


}  // namespace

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

TextTable BuildResultsTable(const ResultsTableInput& in)
{
    std::vector<std::string> headings{Padded("Time")};
    if (in.dateColumn) headings.push_back(Padded("Date"));
    headings.insert(headings.end(), in.valueHeadings.begin(), in.valueHeadings.end());
    if (in.notesColumn) headings.push_back(Padded("Notes"));
    TextTable table(in.rowCount + 1, std::vector<std::string>(headings.size()));
    table[0] = headings;
    const bool runClock = in.runClock || IsMemoryStyle(in.style);
    for (int position = 0; position < in.rowCount; ++position) {
        ResultRow row{};
        if (!in.readRow || !in.readRow(position, row)) break;
        auto& cells = table[position + 1];
        size_t column = 0;
        cells[column++] = TimeText(row, runClock, in.runStartFileTime);
        if (in.dateColumn) {
            char date[32];
            std::snprintf(date, sizeof(date), " %04u/%02u/%02u", row.localTime.wYear, row.localTime.wMonth,
                          row.localTime.wDay);
            cells[column++] = date;
        }
        for (int k = 0; k < kResultInstrumentCount; ++k)
            for (int i = 0; i < in.itemCounts[k] && i < kResultValuesPerInstrument && column < cells.size(); ++i)
                cells[column++] = NumberText(row.values[k][i], in.style);
        if (in.decimalComma)
            for (size_t c = 0; c < column; ++c) UseDecimalComma(cells[c]);
        if (in.notesColumn && in.note) cells.back() = in.note(position).substr(0, kNoteLength);
    }
    return table;
}

TextTable BuildHarmonicsTable(const HarmonicsTableInput& in)
{
    TextTable table(in.rowCount + 1, std::vector<std::string>(in.headings.size()));
    table[0] = in.headings;
    if (!in.record) return table;
    const int rows = in.rowCount < kMaxHarmonics ? in.rowCount : kMaxHarmonics;
    for (int h = 1; h <= rows; ++h) {
        auto& cells = table[h];
        std::vector<std::string> texts{std::to_string(h), Fixed5(h * in.record->frequency)};
        for (int c = 0; c < kFilledHarmonicBlocks; ++c) {
            const HarmonicBlock& block = in.record->blocks[c];
            const HarmonicEntry& entry = block.entries[h - 1];
            texts.push_back(Fixed5(in.peakMode ? entry.valuePeak : entry.value));
            texts.push_back(Fixed5(in.peakMode ? entry.ratioMax : entry.ratio));
            if (in.distortion) texts.push_back(h == 1 ? Fixed5(in.peakMode ? block.thdMax : block.thd) : "-");
        }
        for (size_t c = 0; c < texts.size() && c < cells.size(); ++c)
            cells[c] = in.decimalComma ? DecimalCommaNumber(texts[c]) : texts[c];
    }
    return table;
}

void PassTableToExcel(HWND owner, const TextTable& table, const char* numberFormat)
{
    IDispatch *application = nullptr, *workbooks = nullptr, *workbook = nullptr;
    int started = StartExcel(&application, &workbooks, &workbook, nullptr);
    if (started != 0) {
        CoUninitialize();
        Report(owner, started == -1 ? "Excel server not found on this PC" : "Excel is not registered properly on this PC");
        return;
    }
    const int rows = static_cast<int>(table.size());
    const int columns = rows ? static_cast<int>(table[0].size()) : 0;
    IDispatch* sheet = GetActiveSheet(workbook);
    VARIANT array;
    if (!CreateTextArray(&array, rows, columns)) {
        Report(owner, kTooLarge);
    } else {
        bool complete = true;
        for (int r = 0; r < rows && complete; ++r)
            for (int c = 0; c < columns && complete; ++c)
                complete = SUCCEEDED(PutSafeArrayText(&array, table[r][c].c_str(), r + 1, c + 1));
        if (!complete) Report(owner, kTooLargeAtElement);
        IDispatch* all = GetExcelRange(sheet, 1, 1, columns, rows);
        InvokeDispatch(kDispatchPut, nullptr, all, L"Value", {array});
        ReleaseDispatch(all);
        IDispatch* heading = GetExcelRange(sheet, 1, 1, columns, 1);
        SetRangeBold(heading);
        SetRangeFontSize(heading, 12);
        SetRangeBorderWeight(heading, 2);
        SetRangeColor(heading, kHeadingColor);
        ReleaseDispatch(heading);
        AutoFitColumns(sheet, 1, columns);
        if (numberFormat) {
            IDispatch* values = GetExcelRange(sheet, 2, 2, columns, rows);
            SetRangeNumberFormat(values, numberFormat);
            ReleaseDispatch(values);
        }
        VariantClear(&array);
    }
    MakeVisible(application);
    ReleaseDispatch(sheet);
    ReleaseDispatch(workbook);
    ReleaseDispatch(workbooks);
    ReleaseDispatch(application);
    CoUninitialize();
}

// The value headings are the results list's own, the rows those its lines
// show, the notes those of its positions.
ResultsTableInput ListedResultsTableInput(int rowCount, int style, ResultRow* const* memoryRows)
{
    ResultsTableInput in;
    in.dateColumn = LogDateColumn;
    in.notesColumn = DataMode == 0;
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
    PassTableToExcel(owner, BuildResultsTable(ListedResultsTableInput(rowCount, style, memoryRows)),
                     ResultsNumberFormat(style));
}

void ExportHarmonicsToExcel(HWND owner, HWND list)
{
    const int rowCount = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    if (rowCount <= 0) {
        Report(owner, kNoResults);
        return;
    }
    HarmonicsTableInput in;
    const HarmonicsComputation computation = CurrentHarmonicsComputation();
    in.record = &HarmonicsData[CurrentSlotIndex & (kSlotCount - 1)];
    in.rowCount = rowCount;
    in.headings = HarmonicListHeadings(computation);
    in.distortion = HasDistortionColumn(computation);
    in.peakMode = HarmonicsViewMode == 1;
    in.decimalComma = CsvEuropeanFormat;
    PassTableToExcel(owner, BuildHarmonicsTable(in), nullptr);
}
