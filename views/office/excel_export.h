#pragma once
// Tables to new Excel workbooks: the logged results and the harmonics table
// of an instrument. The whole table is built as texts first and reaches
// Excel in one Range.Value assignment; then the heading row is formatted and
// Excel is left open and visible with the new workbook.
#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "logging/result_row.h"
#include "views/harmonics_data.h"

constexpr char kExcelCaption[] = "Excel Export Error";

// One cell of a table for Excel: a number or a text. text is how the cell
// reads (for a number too). A number reaches Excel as a number, exact and
// whatever Excel's own decimal mark; a text as a text, never as a formula.
struct ExcelCell {
    std::string text;
    bool isNumber = false;
    double number = 0;
};
// A table for Excel: row 0 holds the headings; every row has the same number
// of cells. A results table of a million rows has tens of millions of cells,
// so it is held compactly: a logged value is kept as its number, and its
// text is written from it, in the table's style, only when it is read. Excel
// takes a number as a number, so the text of most values is never needed.
class ExcelTable {
public:
    ExcelTable() = default;
    ExcelTable(size_t rows, size_t columns);
    // What a cell takes in the table, its texts aside.
    static constexpr size_t kBytesPerCell = sizeof(uint8_t) + sizeof(uint64_t);

    size_t size() const { return rows_; }
    bool empty() const { return rows_ == 0; }
    size_t Columns() const { return columns_; }

    // How the cell reads, whether it is a number, and its number; a cell
    // never set is an empty text.
    std::string Text(size_t row, size_t column) const;
    bool IsNumber(size_t row, size_t column) const;
    double Number(size_t row, size_t column) const;
    ExcelCell Cell(size_t row, size_t column) const { return {Text(row, column), IsNumber(row, column), Number(row, column)}; }

    void SetText(size_t row, size_t column, std::string text);
    // A number that reads as its own text.
    void SetNumber(size_t row, size_t column, std::string text, double number);
    // A logged value, which reads in the results style (0 to 5, see below)
    // with a decimal comma when asked for.
    void SetValue(size_t row, size_t column, double value);
    void SetValueStyle(int style, bool decimalComma);
    // Room for count text cells, set before they are.
    void ReserveTexts(size_t count);

    // Row r as cells, read by value: table[r][c].text.
    class Row {
    public:
        Row(const ExcelTable& table, size_t row) : table_(&table), row_(row) {}
        ExcelCell operator[](size_t column) const { return table_->Cell(row_, column); }
        size_t size() const { return table_->Columns(); }
        bool empty() const { return size() == 0; }
        ExcelCell back() const { return (*this)[size() - 1]; }

        class Iterator {
        public:
            Iterator(const ExcelTable& table, size_t row, size_t column) : table_(&table), row_(row), column_(column) {}
            ExcelCell operator*() const { return table_->Cell(row_, column_); }
            Iterator& operator++()
            {
                ++column_;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return column_ != other.column_; }

        private:
            const ExcelTable* table_;
            size_t row_;
            size_t column_;
        };
        Iterator begin() const { return {*table_, row_, 0}; }
        Iterator end() const { return {*table_, row_, size()}; }

    private:
        const ExcelTable* table_;
        size_t row_;
    };
    Row operator[](size_t row) const { return {*this, row}; }
    class Iterator {
    public:
        Iterator(const ExcelTable& table, size_t row) : table_(table), row_(row) {}
        Row operator*() const { return table_[row_]; }
        Iterator& operator++()
        {
            ++row_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return row_ != other.row_; }

    private:
        const ExcelTable& table_;
        size_t row_;
    };
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, rows_}; }

private:
    enum Kind : uint8_t { kEmpty, kText, kNumber, kValue };
    size_t Index(size_t row, size_t column) const { return row * columns_ + column; }
    size_t rows_ = 0;
    size_t columns_ = 0;
    int style_ = 0;
    bool decimalComma_ = false;
    // Per cell its kind and one slot: a value's number (its bits), or the
    // place of its text (and of a number's number) in the lists below.
    std::vector<Kind> kinds_;
    std::vector<uint64_t> slots_;
    std::vector<std::string> texts_;
    std::vector<double> numbers_;
};

// The rows an Excel worksheet holds, the headings' row included.
constexpr int64_t kWorksheetRows = 1048576;

// Number styles of the results export: 0 Standard, 1 Engineering, 2
// Scientific for rows read from the results file, 3 to 5 the same for the
// rows held in memory (a high-speed run's).
constexpr int kExcelStyleCount = 3;
inline bool IsMemoryStyle(int style) { return style >= kExcelStyleCount; }

// For a text without "E": removes trailing zeros, then a trailing "," or "."
// (meant for texts with a decimal point or comma: "100" would lose its zeros).
void TrimNumberText(char* text);
// The first "." becomes "," (decimal commas).
void UseDecimalComma(std::string& text);
// The same, then TrimNumberText on the part from the comma on.
std::string DecimalCommaNumber(std::string text);

// What a results table is made of, gathered from the live state so that
// building it needs no window.
struct ResultsTableInput {
    std::vector<std::string> valueHeadings;  // one per logged value, instrument 1 to 4, item by item
    int itemCounts[kResultInstrumentCount] = {};
    bool dateColumn = false;   // LogDateColumn
    bool notesColumn = false;  // data mode 0
    int style = 0;
    bool decimalComma = false;  // CsvEuropeanFormat
    // Times are the run's start (a local FILETIME) plus the row's elapsed
    // time: always for memory rows, for file rows when this is set.
    bool runClock = false;
    uint64_t runStartFileTime = 0;
    int rowCount = 0;  // data rows (the list's items)
    // Row of list position p; false ends the filling (the rest stays empty).
    std::function<bool(int position, ResultRow& row)> readRow;
    std::function<std::string(int position)> note;  // at most 127 characters
};
// The values are numbers in the Standard and Scientific styles (texts in
// Engineering, which keeps the SI prefix); a value that is not finite
// stays a text.
ExcelTable BuildResultsTable(const ResultsTableInput& in);

// What one cell takes on its way to Excel: the cell as the table holds it,
// then its element of the array handed to Excel with the text it holds, and
// that element once more in the copy that reaches Excel.
extern const uint64_t kExcelBytesPerCell;
// Whether a table of rows x columns (the headings included) fits in
// freeBytes of memory at kExcelBytesPerCell a cell. The results export
// checks it against the memory free before it builds the table, and refuses
// a table that does not fit with "Result set too large to pass to Excel".
bool ExcelTableFitsMemory(int64_t rows, int64_t columns, uint64_t freeBytes);

// The number format of a results table's values by style.
const char* ResultsNumberFormat(int style);

// What a harmonics table is made of: the pass, the rows the list shows, and
// the list's headings ("Harmonic", "Frequency", then per channel its value,
// ratio and, when present, distortion heading).
struct HarmonicsTableInput {
    const HarmonicsRecord* record = nullptr;
    int rowCount = 0;  // harmonics 1 to rowCount
    std::vector<std::string> headings;
    bool distortion = false;  // a distortion column per channel
    bool peakMode = false;    // the view's "TABLE pk": held peaks and the largest distortion
    bool decimalComma = false;
};
// The harmonic numbers, frequencies and values are numbers, each as its
// text shows it (five decimals); "-" is a text.
ExcelTable BuildHarmonicsTable(const HarmonicsTableInput& in);

// The text as a cell keeps it: one that Excel would take for a formula
// (beginning with "=", "+", "-" or "@") gets Excel's text mark "'" before it.
std::string ExcelCellText(const std::string& text);

// What reached Excel and what it refused, told once at the end of an
// export under kExcelCaption: the first refusal's error, whether the table
// went, and each step that did not (a step refused row after row is named
// once). Nothing is told when every step went.
class ExcelOutcome {
public:
    ExcelOutcome(int rows, int columns);
    // Notes a step (what names what it gives the sheet); true when it went.
    bool Step(HRESULT hr, const std::string& what);
    // The same for the table itself.
    bool TableStep(HRESULT hr);
    void Report(HWND owner) const;

private:
    std::string table_;
    bool tableExported_ = false;
    std::vector<std::string> missing_;
    HRESULT first_ = S_OK;
};

// Starts Excel and passes the table: the cells in one array, the heading
// row bold, size 12, borders of weight 2, light grey and its columns
// auto-fitted, and, when numberFormat is not null, that format from column 2
// row 2 on. Reports under kExcelCaption: a table taller than a worksheet
// (before Excel is started), no server, a server that cannot be created, an
// array that cannot be made, an element that cannot be put, and any call
// Excel refused, with what was and was not exported.
void PassTableToExcel(HWND owner, const ExcelTable& table, const char* numberFormat);

// The table input of the results list's first rowCount lines, from the
// live selections and settings: rows read from the results file (in
// blocks), or for the memory styles taken from memoryRows.
ResultsTableInput ListedResultsTableInput(int rowCount, int style, ResultRow* const* memoryRows);
// The export of the measure view's results list, as many rows as it has
// lines. memoryRows: the rows of high-speed mode, for the memory styles.
void ExportResultsToExcel(HWND owner, HWND list, int style, ResultRow* const* memoryRows);
// The measure view's export of its results list in number style 0 to 2, read
// from where the results are (ResultsHeldInMemory): the rows held in memory
// or the results file.
void ExportListedResultsToExcel(HWND owner, HWND list, int numberStyle);
// The export of the harmonics table of the current instrument: the pass on
// show, a row per harmonic it holds, in the layout it was downloaded under.
void ExportHarmonicsToExcel(HWND owner);
