// Results and harmonics tables to Excel.
#include "views/office/excel_export.h"

#include <commctrl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>

#include "base/numbers.h"
#include "base/seams.h"
#include "base/settings.h"
#include "link/connection.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "logging/result_list_rows.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "logging/row_notes.h"
#include "logging/run_state.h"
#include "views/harmonics_view.h"
#include "views/results_list.h"
#include "views/office/automation.h"

namespace {

// Turns logged results or one harmonics record into an ExcelTable and hands that to a new Excel
// workbook in a single array assignment. An export gathers its live state into an input struct, a
// builder fills the table from that struct, and PassTableToExcel starts Excel, copies the cells
// into a SAFEARRAY, formats the sheet and releases what it got. Building ends before Excel starts,
// so size and memory refusals for results cost no Excel process. ExcelOutcome collects refused
// calls along the way and shows them in one message after COM is closed.
constexpr char kNoResults[] = "No results to pass to Excel yet";
// Shown when the memory check fails, when memory runs out while the table is built, and when the
// array for Excel cannot be made. The text marked (2) belongs to a later point: the array exists
// but filling it stopped, and what was filled is still passed on.
constexpr char kTooLarge[] = "Result set too large to pass to Excel";
constexpr char kTooLargeAtElement[] = "Result set too large to pass to Excel (2)";
// The three colour bytes are equal (200 each), so the value reads the same whether red or blue is
// the low byte.
constexpr int kHeadingColor = 0xC8C8C8;
// A text of the length a value or time reads, as an element of the array
// handed to Excel holds it (wide characters, its length and the heap's own).
constexpr uint64_t kElementTextBytes = 64;
constexpr int kNoteLength = 127;

void Report(HWND owner, const char* text) { ShowMessageBox(owner, text, kExcelCaption, MB_OK | MB_ICONINFORMATION); }

// Left-justifies the word in 15 characters, so "Time" gets 11 trailing spaces; a word longer than
// 31 characters would be cut by the buffer.
std::string Padded(const char* word)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%-15s", word);
    return text;
}

// The texts of a results table's values, which hold 127 characters at most.
constexpr size_t kNumberTextLength = 127;

// The remainder by kExcelStyleCount makes file and memory styles share a format: style 4 gives 1,
// Engineering, just as style 1 does. Standard writes ten decimals and then trims, so 2.5 goes from
// "2.5000000000" to "2.5" and 3 ends as "3".
std::string NumberText(double value, int style)
{
    char text[kFixedTextSize];
    switch (style % kExcelStyleCount) {
    case 1:
        FormatEngineering(value, text, kNumberTextLength + 1);
        break;
    case 2:
        FormatScientific(text, value, 5);
        break;
    default:
        WriteFixed(text, value, 10);
        // The cut comes before TrimNumberText, which looks for the end of the text and so must see
        // the final length. For a shorter text this writes behind its terminator and changes
        // nothing.
        text[kNumberTextLength] = '\0';
        TrimNumberText(text);
    }
    return text;
}

// Gives the time of day with a leading space, either from the run's start plus the row's elapsed
// time or from the row's own local time. The space stays in text[0] because the clock is written
// from text + 1.
std::string TimeText(const ResultRow& row, bool runClock, uint64_t runStart)
{
    unsigned hours, minutes, seconds, ms;
    if (runClock) {
        // A FILETIME counts units of 100 ns, so dividing by 10000 gives milliseconds and the
        // remainder by 86400000 the time since midnight. The sum may pass midnight, which the % 24
        // on the hours wraps: a start at 23:59:59.500 (86399500) plus 1000 ms is 86400500 and
        // reads 00:00:00.500.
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
    char text[48] = " ";
    return std::string(text, WriteClockTime(text + 1, hours, minutes, seconds, '.', ms));
}

// " yyyy/mm/dd".
std::string DateText(const SYSTEMTIME& time)
{
    char text[32] = " ";
    return std::string(text, WriteCalendarDate(text + 1, time.wYear, time.wMonth, time.wDay));
}

// A harmonics figure's text, of 63 characters at most.
std::string Fixed5(double value)
{
    char text[kFixedTextSize];
    const char* end = WriteFixed(text, value, 5);
    return std::string(text, std::min<size_t>(static_cast<size_t>(end - text), 63));
}

// Values are numbers in every style but Engineering, which keeps the SI
// prefix in a text.
bool ValuesAreNumbers(int style) { return style % kExcelStyleCount != 1; }

// Refuses, before Excel is started, a table taller than a worksheet: Excel
// would refuse the whole assignment and leave an empty sheet.
bool FitsWorksheet(HWND owner, int64_t rows)
{
    // The limit counts the heading row, so 1048575 results with their headings just fit and one
    // more is refused.
    if (rows <= kWorksheetRows) return true;
    char text[256];
    std::snprintf(text, sizeof(text),
                  "The table has %lld rows with its headings, more than an Excel worksheet holds (%lld).\n\n"
                  "Nothing was exported to Excel. The results can be exported to a .CSV file instead.",
                  static_cast<long long>(rows), static_cast<long long>(kWorksheetRows));
    Report(owner, text);
    return false;
}

// The physical memory free now; when it cannot be told, no limit (memory
// that runs out is still caught as the table is built).
uint64_t FreeMemoryBytes()
{
    MEMORYSTATUSEX status{};
    // GlobalMemoryStatusEx fails unless dwLength holds the structure's size beforehand.
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : std::numeric_limits<uint64_t>::max();
}

// The order here is the column order BuildResultsTable fills: time, optional date, values, and
// notes last. The number of headings is also the table's width, so a column added here needs its
// cells there.
std::vector<std::string> ResultsTableHeadings(const ResultsTableInput& in)
{
    std::vector<std::string> headings{Padded("Time")};
    if (in.dateColumn) headings.push_back(Padded("Date"));
    for (const std::string& heading : in.valueHeadings) headings.push_back(heading);
    if (in.notesColumn) headings.push_back(Padded("Notes"));
    return headings;
}

// The results are already computed when this runs: the braced list at the call makes every setter
// call first, in order, so a refused bold does not keep the font size from being tried.
HRESULT FirstFailure(std::initializer_list<HRESULT> results)
{
    for (HRESULT hr : results)
        if (FAILED(hr)) return hr;
    return S_OK;
}


}  // namespace

// The same text names the table in both halves of the final message, as what was exported or as
// what was missing.
ExcelOutcome::ExcelOutcome(int rows, int columns)
{
    char text[96];
    std::snprintf(text, sizeof(text), "the table of %d rows and %d columns", rows, columns);
    table_ = text;
}

// The error code is taken only while nothing is missing yet, so the message shows the first
// refusal even when later steps fail with other codes. Success codes other than S_OK count as
// done.
bool ExcelOutcome::Step(HRESULT hr, const std::string& what)
{
    if (SUCCEEDED(hr)) return true;
    if (missing_.empty()) first_ = hr;
    // A step made row by row is named once.
    if (std::find(missing_.begin(), missing_.end(), what) == missing_.end()) missing_.push_back(what);
    return false;
}

// Each call overwrites the flag, so a later table step replaces the verdict of an earlier one:
// getting the sheet comes first, the assignment of the values after it.
bool ExcelOutcome::TableStep(HRESULT hr)
{
    tableExported_ = Step(hr, table_);
    return tableExported_;
}

// Joins the missing steps with ", " and stays silent when there are none. The message box call
// needs its leading :: because this member hides the free function of the same name.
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

// Works in place on a terminated text: "1.2300" becomes "1.23", and "5.000" becomes "5." and then
// "5". A text with "E" is left alone, since the zeros at its end belong to the exponent, as in
// "1.5E+10".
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

// Only the part from the comma on is trimmed, which protects the zeros of the whole number:
// "50.00000" becomes "50,00000", its tail ",00000" trims to nothing, and "50" remains. "0.12500"
// gives "0,125", and "100", having no mark, comes back unchanged.
std::string DecimalCommaNumber(std::string text)
{
    UseDecimalComma(text);
    size_t comma = text.find(',');
    if (comma == std::string::npos) return text;
    std::vector<char> tail(text.begin() + comma, text.end());
    // TrimNumberText measures with strlen, so the copied tail needs its own terminator.
    tail.push_back('\0');
    TrimNumberText(tail.data());
    return text.substr(0, comma) + tail.data();
}

// Engineering gets an empty format because its cells are texts; SetRangeNumberFormat then sets
// nothing and reports success. The Standard format shows at least two decimals and further ones
// only where the number has digits.
const char* ResultsNumberFormat(int style)
{
    switch (style % kExcelStyleCount) {
    case 1: return "";
    case 2: return " 0.0000E+00";
    default: return " 0.00##########";
    }
}

ExcelTable::ExcelTable(size_t rows, size_t columns)
    : rows_(rows), columns_(columns), kinds_(rows * columns, kEmpty), slots_(rows * columns, 0)
{
}

// A logged value's text is made anew on each call from the current style and decimal mark, so it
// follows a later SetValueStyle. Texts given by SetText or SetNumber are returned as stored. Row
// and column are not checked against the table's size.
std::string ExcelTable::Text(size_t row, size_t column) const
{
    const size_t i = Index(row, column);
    switch (kinds_[i]) {
    case kText:
    case kNumber:
        return texts_[slots_[i]];
    case kValue: {
        std::string text = NumberText(std::bit_cast<double>(slots_[i]), style_);
        if (decimalComma_) UseDecimalComma(text);
        return text;
    }
    default:
        return std::string();
    }
}

// A NaN or an infinity answers false even in a numeric style, and PassTableToExcel then sends the
// cell's text instead.
bool ExcelTable::IsNumber(size_t row, size_t column) const
{
    const size_t i = Index(row, column);
    switch (kinds_[i]) {
    case kNumber:
        return std::isfinite(numbers_[slots_[i]]);
    case kValue:
        return ValuesAreNumbers(style_) && std::isfinite(std::bit_cast<double>(slots_[i]));
    default:
        return false;
    }
}

// The 0 for a text or an empty cell cannot be told from a real 0, so ask IsNumber first, as
// PassTableToExcel does.
double ExcelTable::Number(size_t row, size_t column) const
{
    const size_t i = Index(row, column);
    switch (kinds_[i]) {
    case kNumber:
        return numbers_[slots_[i]];
    case kValue:
        // An Engineering value is a text alone.
        return ValuesAreNumbers(style_) ? std::bit_cast<double>(slots_[i]) : 0;
    default:
        return 0;
    }
}

// The slot holds the text's place, taken before the push. Setting a cell again appends another
// text and leaves the old one in the list, so cells are best set once.
void ExcelTable::SetText(size_t row, size_t column, std::string text)
{
    const size_t i = Index(row, column);
    kinds_[i] = kText;
    slots_[i] = texts_.size();
    texts_.push_back(std::move(text));
}

// The resize fills numbers_ up to the length of texts_ before both grow by one. With three texts
// stored and no numbers yet, numbers_ is padded to three, and the new text and number both land at
// place 3, which the slot records.
void ExcelTable::SetNumber(size_t row, size_t column, std::string text, double number)
{
    const size_t i = Index(row, column);
    kinds_[i] = kNumber;
    slots_[i] = texts_.size();
    // Texts and numbers go in pairs, so one place serves both.
    numbers_.resize(texts_.size());
    texts_.push_back(std::move(text));
    numbers_.push_back(number);
}

// Stores the double's exact bits in the slot and adds nothing to the text lists, which is what
// keeps a value cell at kBytesPerCell.
void ExcelTable::SetValue(size_t row, size_t column, double value)
{
    const size_t i = Index(row, column);
    kinds_[i] = kValue;
    slots_[i] = std::bit_cast<uint64_t>(value);
}

void ExcelTable::ReserveTexts(size_t count) { texts_.reserve(count); }

void ExcelTable::SetValueStyle(int style, bool decimalComma)
{
    style_ = style;
    decimalComma_ = decimalComma;
}

// With a 24-byte VARIANT (64-bit) this is 9 + 2 * (24 + 64) = 185 bytes a cell, so 1,000,001 rows
// of 20 columns need about 3.7 GB. The factor 2 stands for the array built here and its copy on
// the way to Excel.
const uint64_t kExcelBytesPerCell = ExcelTable::kBytesPerCell + 2 * (sizeof(VARIANT) + kElementTextBytes);

bool ExcelTableFitsMemory(int64_t rows, int64_t columns, uint64_t freeBytes)
{
    if (rows <= 0 || columns <= 0) return true;
    const uint64_t cells = static_cast<uint64_t>(rows) * static_cast<uint64_t>(columns);
    // Dividing the free memory, instead of multiplying the cells, cannot overflow, even for the
    // maximum that FreeMemoryBytes gives when the amount is unknown.
    return cells <= freeBytes / kExcelBytesPerCell;
}

// Fills row 0 with the headings and row position + 1 with each result. The table has its full
// height from the start, so when readRow ends the filling early the remaining rows stay as empty
// cells.
ExcelTable BuildResultsTable(const ResultsTableInput& in)
{
    const std::vector<std::string> headings = ResultsTableHeadings(in);
    ExcelTable table(static_cast<size_t>(std::max(in.rowCount, 0)) + 1, headings.size());
    for (size_t c = 0; c < headings.size(); ++c) table.SetText(0, c, headings[c]);
    table.SetValueStyle(in.style, in.decimalComma);
    // Memory styles take the run clock whatever the input says; file rows only when it asks for
    // it.
    const bool runClock = in.runClock || IsMemoryStyle(in.style);
    const size_t columns = headings.size();
    table.ReserveTexts(table.size() * (1 + (in.dateColumn ? 1 : 0) + (in.notesColumn ? 1 : 0)));
    // One row read into again and again: a row is nearly 2 kB.
    ResultRow row{};
    for (int position = 0; position < in.rowCount; ++position) {
        if (!in.readRow || !in.readRow(position, row)) break;
        const size_t r = static_cast<size_t>(position) + 1;
        size_t column = 0;
        // The decimal comma reaches the time too ("12:03:04,005"), not the notes.
        std::string time = TimeText(row, runClock, in.runStartFileTime);
        if (in.decimalComma) UseDecimalComma(time);
        table.SetText(r, column++, std::move(time));
        if (in.dateColumn) table.SetText(r, column++, DateText(row.localTime));
        for (int k = 0; k < kResultInstrumentCount; ++k)
            for (int i = 0; i < in.itemCounts[k] && i < kResultValuesPerInstrument && column < columns; ++i)
                table.SetValue(r, column++, row.values[k][i]);
        // The note goes to the last column by its index, not by the running column, so it stays
        // under its heading even if fewer values than headings were written. It is looked up by
        // list position, and substr leaves a shorter note whole.
        if (in.notesColumn && in.note) table.SetText(r, columns - 1, in.note(position).substr(0, kNoteLength));
    }
    return table;
}

// Without a record only the headings are filled. With distortion each channel takes three columns
// after the number and the frequency, so the second channel starts at 0-based column 5; without it
// two, starting at column 4. Cells beyond the headings are dropped.
ExcelTable BuildHarmonicsTable(const HarmonicsTableInput& in)
{
    ExcelTable table(static_cast<size_t>(std::max(in.rowCount, 0)) + 1, in.headings.size());
    for (size_t c = 0; c < in.headings.size(); ++c) table.SetText(0, c, in.headings[c]);
    if (!in.record) return table;
    // A figure is a number as its text shows it.
    auto setFigure = [&](size_t row, size_t column, const std::string& text) {
        if (column >= table.Columns()) return;
        // The number is read back from the five-decimal text, so 0.123456789 goes to Excel as
        // 0.12346, the figure shown. strtod gets the text before the comma is put in, as it would
        // stop at a comma under the C locale.
        table.SetNumber(row, column, in.decimalComma ? DecimalCommaNumber(text) : text,
                        std::strtod(text.c_str(), nullptr));
    };
    // Keeps entries[h - 1] within the harmonics a block holds; a larger rowCount just leaves empty
    // rows at the bottom.
    const int rows = in.rowCount < kMaxHarmonics ? in.rowCount : kMaxHarmonics;
    for (int h = 1; h <= rows; ++h) {
        const auto r = static_cast<size_t>(h);
        size_t column = 0;
        if (column < table.Columns()) table.SetNumber(r, column, std::to_string(h), h);
        ++column;
        // A harmonic's frequency is its number times the record's: harmonic 3 of a 50 Hz record
        // reads 150.00000.
        setFigure(r, column++, Fixed5(h * in.record->frequency));
        for (int c = 0; c < kFilledHarmonicBlocks; ++c) {
            const HarmonicBlock& block = in.record->blocks[c];
            const HarmonicEntry& entry = block.entries[h - 1];
            setFigure(r, column++, Fixed5(in.peakMode ? entry.valuePeak : entry.value));
            setFigure(r, column++, Fixed5(in.peakMode ? entry.ratioMax : entry.ratio));
            if (in.distortion) {
                // Distortion belongs to the whole channel, so it is written once in the row of
                // harmonic 1 and the other rows show "-".
                const double distortion = in.peakMode ? block.thdMax : block.thd;
                if (h == 1)
                    setFigure(r, column, Fixed5(distortion));
                else if (column < table.Columns())
                    table.SetText(r, column, "-");
                ++column;
            }
        }
    }
    return table;
}

// The "-" that BuildHarmonicsTable puts in its distortion columns takes this path and is sent as
// "'-", which Excel shows as a plain dash.
std::string ExcelCellText(const std::string& text)
{
    if (!text.empty() && std::strchr("=+-@", text[0])) return "'" + text;
    return text;
}

void PassTableToExcel(HWND owner, const ExcelTable& table, const char* numberFormat)
{
    const int rows = static_cast<int>(table.size());
    const int columns = rows ? static_cast<int>(table.Columns()) : 0;
    // Checked here as well as in ExportResultsToExcel, because the harmonics export comes straight
    // to this function.
    if (!FitsWorksheet(owner, static_cast<int64_t>(table.size()))) return;
    IDispatch *application = nullptr, *workbooks = nullptr, *workbook = nullptr;
    HRESULT refused = S_OK;
    // StartExcel initialises COM whatever it returns, so each way out below this line has to call
    // CoUninitialize once.
    int started = StartExcel(&application, &workbooks, &workbook, nullptr, &refused);
    // Only these two results leave here. After -3 some objects may already be held, so control
    // goes on to the common end, which shows a workbook if there is one and releases the objects.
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
    // Left uninitialised until CreateTextArray succeeds; it is read and cleared only in the branch
    // that follows success.
    VARIANT array;
    if (!sheet) {
        // Nothing to put the table on.
    } else if (!CreateTextArray(&array, rows, columns)) {
        Report(owner, kTooLarge);
    } else {
        // Turns false at the first element that fails and ends both loops. The array is still
        // assigned afterwards, so the user gets the message and the part filled so far.
        bool complete = true;
        try {
            for (int r = 0; r < rows && complete; ++r)
                for (int c = 0; c < columns && complete; ++c) {
                    // A number's text is never written: Excel takes the number.
                    const HRESULT put =
                        table.IsNumber(r, c)
                            ? PutSafeArrayNumber(&array, table.Number(r, c), r + 1, c + 1)
                            : PutSafeArrayText(&array, ExcelCellText(table.Text(r, c)).c_str(), r + 1, c + 1);
                    complete = SUCCEEDED(put);
                }
        } catch (const std::bad_alloc&) {
            // Memory ran out on the way: the rows filled so far go, as when
            // an element cannot be put.
            complete = false;
        }
        if (!complete) Report(owner, kTooLargeAtElement);
        HRESULT hr = S_OK;
        IDispatch* all = GetExcelRange(sheet, 1, 1, columns, rows, &hr);
        // The braces copy only the VARIANT structure, not the cells, so the SAFEARRAY still
        // belongs to array and is freed by the VariantClear below.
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
            // Runs after the bold 12-point font is set, since the widths are fitted to the text as
            // it is formatted at that moment.
            outcome.Step(AutoFitColumns(sheet, 1, columns), "the column widths");
            if (numberFormat) {
                // Starts at column 2, row 2, which leaves out the headings and the time column.
                // The failure of the range call or of the format lands in the same hr, so one step
                // covers both.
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
    // The objects must be released before CoUninitialize, as their interface pointers are not
    // usable afterwards. The message comes last, so no Excel object is held while it waits for the
    // user.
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
    // Copies the settings once, so a change made during the build does not alter the table's
    // layout. The row and note callbacks still read live data, and memoryRows is kept as a bare
    // pointer that must stay valid while the input is in use.
    ResultsTableInput in;
    in.dateColumn = LogDateColumn;
    in.notesColumn = DataMode == ModeManualLog;
    in.style = style;
    in.decimalComma = CsvEuropeanFormat;
    const ResultTimeBase time = LiveResultTimeBase();
    in.runClock = time.runClock;
    in.runStartFileTime = time.runStartFileTime;
    in.rowCount = rowCount;
    // The item counts and the value headings must describe the same columns in the same order,
    // because BuildResultsTable matches them by position alone.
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
    // Set even without a notes column; BuildResultsTable calls it only when there is one. A
    // position without a note gives an empty text.
    in.note = [](int position) {
        const char* note = GetNoteText(position);
        return std::string(note ? note : "");
    };
    return in;
}

// Checks from cheap to costly: line count, worksheet height, memory, and only then the build. A
// memory style without memoryRows is answered like an empty list.
void ExportResultsToExcel(HWND owner, HWND list, int style, ResultRow* const* memoryRows)
{
    // Comes before the count is read, because that count fixes the table's height and the
    // positions asked for.
    FlushResultList(list);
    const int rowCount = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    if (rowCount <= 0 || (IsMemoryStyle(style) && !memoryRows)) {
        Report(owner, kNoResults);
        return;
    }
    // Before the table is built: a table too tall would only fill memory.
    if (!FitsWorksheet(owner, static_cast<int64_t>(rowCount) + 1)) return;
    // The same for a table that the memory free now cannot hold on its way
    // to Excel; and memory that runs out all the same while it is built
    // ends the export with the same words, not out of the window procedure.
    ExcelTable table;
    try {
        const ResultsTableInput in = ListedResultsTableInput(rowCount, style, memoryRows);
        // Uses the very function BuildResultsTable takes its width from, so the memory check and
        // the table agree on the columns.
        const auto columns = static_cast<int64_t>(ResultsTableHeadings(in).size());
        if (!ExcelTableFitsMemory(static_cast<int64_t>(rowCount) + 1, columns, FreeMemoryBytes())) {
            Report(owner, kTooLarge);
            return;
        }
        table = BuildResultsTable(in);
    } catch (const std::bad_alloc&) {
        Report(owner, kTooLarge);
        return;
    }
    PassTableToExcel(owner, table, ResultsNumberFormat(style));
}

// Moves the style into the memory range when the rows are held in memory: 2 (Scientific) becomes
// 5, which selects memoryRows and the run clock but keeps the number format.
void ExportListedResultsToExcel(HWND owner, HWND list, int numberStyle)
{
    const bool memory = ResultsHeldInMemory();
    ExportResultsToExcel(owner, list, numberStyle + (memory ? kExcelStyleCount : 0), memory ? MemoryRows : nullptr);
}

void ExportHarmonicsToExcel(HWND owner)
{
    // The mask keeps the index inside the array; it works as a wrap only while kSlotCount is a
    // power of two.
    const HarmonicsRecord& record = HarmonicsData[CurrentSlotIndex & (kSlotCount - 1)];
    const int rowCount = RecordHarmonicRows(record);
    if (rowCount <= 0) {
        Report(owner, kNoResults);
        return;
    }
    HarmonicsTableInput in;
    // Headings and the distortion flag come from the same computation, so the number of columns
    // per channel agrees between them.
    const HarmonicsComputation computation = RecordComputation(record);
    in.record = &record;
    in.rowCount = rowCount;
    in.headings = HarmonicListHeadings(computation);
    in.distortion = HasDistortionColumn(computation);
    in.peakMode = HarmonicsViewMode == 1;
    in.decimalComma = CsvEuropeanFormat;
    // The table is finished before PassTableToExcel begins, so the live record is not read during
    // the calls to Excel. The null format skips the number format step.
    PassTableToExcel(owner, BuildHarmonicsTable(in), nullptr);
}
