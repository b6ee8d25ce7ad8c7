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

constexpr char kExcelCaption[] = "Excel Export Error";

// Row 0 holds the headings; every row has the same number of cells.
using TextTable = std::vector<std::vector<std::string>>;

// Number styles of the results export: 0 Standard, 1 Engineering, 2
// Scientific for rows read from the results file, 3 to 5 the same for the
// rows held in memory (high-speed mode).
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
TextTable BuildResultsTable(const ResultsTableInput& in);

// The number format of a results table's values by style.
const char* ResultsNumberFormat(int style);

// One harmonics channel: entry h - 1 of harmonic h holds its four figures
// (value, ratio, largest ratio, peak value), and the channel's two
// distortion figures (latest, largest).
struct HarmonicsChannelFigures {
    std::vector<std::array<double, 4>> entries;
    double distortion[2] = {};
};
enum class DistortionColumns { None, Thd, Hvf };
struct HarmonicsTableInput {
    int harmonicCount = 0;  // data rows
    double fundamental = 0;
    bool peakMode = false;    // the view's "TABLE pk": fourth and third figure, the largest distortion
    bool degrees = false;     // ratios are phase angles: the second headings show the degree sign
    DistortionColumns distortion = DistortionColumns::None;
    bool decimalComma = false;
    HarmonicsChannelFigures channels[7];  // PH1 V, PH1 A, PH2 V, PH2 A, PH3 V, PH3 A, NEU A
};
std::vector<std::string> HarmonicsTableHeadings(bool degrees, DistortionColumns distortion);
TextTable BuildHarmonicsTable(const HarmonicsTableInput& in);

// Starts Excel and passes the table: the values in one array, the heading
// row bold, size 12, borders of weight 2, light grey and its columns
// auto-fitted, and, when numberFormat is not null, that format from column 2
// row 2 on. Reports under kExcelCaption: no server, a server that cannot be
// created, an array that cannot be made, an element that cannot be put.
void PassTableToExcel(HWND owner, const TextTable& table, const char* numberFormat);

// The export of the measure view's results list (list: its items in list
// order, each item's data the row's index in the results file) or of the
// current instrument's harmonics table. memoryRows: the rows of high-speed
// mode, for the memory styles.
void ExportResultsToExcel(HWND owner, HWND list, int style, ResultRow* const* memoryRows);
void ExportHarmonicsToExcel(HWND owner, const HarmonicsTableInput& table);
