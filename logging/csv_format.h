#pragma once
// The text form of logged results: the lines of a CSV log, of a scheduled
// test's file and of an export (the marker line, the heading line, one line
// per row), and the readers of those lines that the importer uses. Plain
// functions over strings and records; the files themselves are handled in
// logging/csv_files.h.
//
// Everything read here comes from a file the operator picked, so nothing in
// a line is trusted: numbers that index something are range-checked before
// use, texts are copied bounded, and a heading is understood whole or not at
// all (nothing is changed by a heading that fails).
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "logging/multilog.h"
#include "logging/result_row.h"

// The number in the first line of every file we write ("#8193685").
constexpr int kCsvMarkerNumber = 8193685;
// The longest row line the importer reads, with its line end: well above
// the longest the writer forms (a time, a date, 240 values and a note). No
// heading the writer forms for one value is longer either.
constexpr int kCsvLineSize = 8192;
// The longest heading line the importer reads: a heading per value of the
// four instruments, the time, the date and the notes, each as long as a row
// line may be.
constexpr size_t kCsvHeadingLineSize = (kMultilogSlotCount * kMaxMultilogItems + 3) * kCsvLineSize;

// What shapes the lines: the field separator and decimal mark ("," and "."
// normally, ";" and "," in the European format), the date column after the
// time, and the Notes column of the manual log.
struct CsvStyle {
    char separator = ',';
    char decimalMark = '.';
    bool dateColumn = false;
    bool notesColumn = false;
};
// The style of the settings (CsvEuropeanFormat, LogDateColumn) and DataMode.
CsvStyle CurrentCsvStyle();

// How the time column is formed: the row's own clock, or (instrument time
// stamps, when instrument 1 is neither a KZB62 nor a KZB63) the time of day
// of the run's start plus the row's elapsed milliseconds.
struct CsvTiming {
    bool fromRunStart = false;
    uint64_t runStartFileTime = 0;
};
// The timing of the settings (InstrumentTimeStamps), instrument 1's series
// and LoggingRunStartTime.
CsvTiming CurrentCsvTiming();

// "#8193685".
std::string CsvMarkerLine();
// The heading of item i of instrument k's record (k 0 to 3).
std::string CsvItemHeading(int k, const MultilogRecord& record, int i);
// "Time", the Date column, one heading per logged value of the four records
// (instrument 1 to 4, item order, first itemCount items), the Notes column;
// no line end.
std::string CsvHeadingLine(const MultilogRecord (&records)[kMultilogSlotCount], const CsvStyle& style);
// One row line (no line end): time, date, one value per heading, the note.
std::string CsvRowLine(const ResultRow& row, const MultilogRecord (&records)[kMultilogSlotCount],
                       const CsvStyle& style, const CsvTiming& timing, const char* note);
// The same line added to the end of line, which an export reuses row after row.
void AppendCsvRowLine(std::string& line, const ResultRow& row, const MultilogRecord (&records)[kMultilogSlotCount],
                      const CsvStyle& style, const CsvTiming& timing, const char* note);
// One value as the files carry it: scientific with 5 decimals (2.30500E2),
// the first "." replaced by the decimal mark.
std::string CsvValueText(double value, char decimalMark);
// A heading or a note as a field of a line: kept in its own field whatever
// the operator typed. Line breaks become blanks (a row is one line); a text
// holding the separator or a double quote is put in double quotes with its
// own quotes doubled, as spreadsheets read it (Temp, inlet is written
// "Temp, inlet" with its quotes).
std::string CsvTextField(const std::string& text, char separator);
// An analogue scale or zero offset in a heading: at least three decimals
// (2.500) and as many more as it takes to read back the same number
// (0.0025), so that an import gives the next run the scale that was logged.
std::string CsvScaleText(double value);
// The fields of a line of the "," format. A field that begins with a double
// quote runs to its closing quote, a doubled quote in it read as one and a
// "," as text; any other field runs to the next "," as it always has.
void SplitCsvFields(const char* line, std::vector<std::string>& fields);

// 2 for the marker line, 0 for "#" followed by another number, 1 otherwise.
int HasCsvMarker(const char* line);

// Parses fields of the form mantissa "E" exponent, separated by ",", at
// most max of them; the mantissa is rounded to 5 decimals. Returns the
// number of fields parsed. A field without "E" reads as its mantissa alone.
int ParseExponentList(const char* text, double* out, int max);

// Removes trailing zeros from a number text in place (2.500 becomes 2.5,
// 0.000 becomes 0, 1200 becomes 12, 100 stays).
void TrimTrailingZeros(char* text);

// Where the values of one column of the rows go: item `item` of instrument
// `instrument` (0 to 3), or nowhere (instrument -1) for a column that would
// have been a 61st item (its heading is then in notImported).
struct CsvColumn {
    int instrument;
    int item;
};
// The four records a heading line stands for, where each value column goes
// (in the order of the line, after the time and date), and the
// phase-to-phase "Conversion" (configuration parameter 134) it implies per
// instrument (-1: leave as it is). Nothing live is touched until
// ApplyCsvHeading.
struct CsvHeading {
    MultilogItemList items[kMultilogSlotCount] = {};
    int itemCount[kMultilogSlotCount] = {};
    VloInputDef inputs[kMultilogSlotCount][kVloDefinitionCount] = {};
    VloOutputDef outputs[kMultilogSlotCount][kVloDefinitionCount] = {};
    int conversion[kMultilogSlotCount] = {-1, -1, -1, -1};
    std::vector<CsvColumn> columns;
    std::vector<std::string> notImported;
};
// Reads a heading line into heading; false when any field is not
// understood (the line does not begin with "Time", an instrument number
// outside 1 to 4, an analogue heading with too few parts or a number outside
// 1 to 20, a field longer than any heading). A field is an equation when
// its whole text is the name of one. "Date" after "Time" is the date column
// when the rows carry dates (datedRows); otherwise it is a value's heading,
// an equation's named "Date" for one.
bool ReadCsvHeading(const char* line, CsvHeading& heading, bool datedRows = true);
// Whether a row line carries a date after its time, as the rows of a file
// logged with "Log Date" do.
bool CsvRowHasDate(const char* line);
// What the operator is told of columns that took no item (an instrument
// already held 60): their headings, the first 20 of them named.
std::string CsvColumnsNotImportedText(const std::vector<std::string>& headings);
// Rebuilds the records from the heading (RebuildMultilogRecord, then the
// input and output definitions). A scale or zero offset of three decimals
// that is a definition's present value rounded (a file written before
// headings carried every digit) keeps the present value.
void ApplyCsvHeading(const CsvHeading& heading, MultilogRecord (&records)[kMultilogSlotCount]);
// Sets the conversions the heading implies in the instruments'
// configuration objects (memory only).
void ApplyCsvConversions(const CsvHeading& heading);
// ReadCsvHeading, then on success ApplyCsvHeading and ApplyCsvConversions.
bool ParseCsvHeader(const char* line, MultilogRecord (&records)[kMultilogSlotCount]);

// The day the rows of an import are on, carried from row to row.
struct CsvRowCalendar {
    bool started = false;
    uint64_t day = 0;        // FILETIME of the midnight of the row before
    uint64_t timeOfDay = 0;  // its time of day, in FILETIME ticks
};
// Reads the time field of a row (fields as SplitCsvFields gives them) and a
// date field when one follows. The row's FILETIME is its time of day on the
// date of the date field; without one (or with one that is no date) on the
// day of the row before, or the next day when the time of day went back (a
// log past midnight), starting on 1 December 2009. False for a line with a
// single field or a time that is not a time of day. firstValue receives the
// index of the first value field.
//
// A dated row's time and date are the file's own: see SettleMidnightRun.
bool ReadCsvRowTime(const std::vector<std::string>& fields, ResultRow& row, size_t* firstValue,
                    CsvRowCalendar& calendar);
// With instrument time stamps a row's time comes from the instrument's
// counter and its date from the PC's clock, which disagree for a moment
// around midnight, for one row or for several in a row. A dated row's
// FILETIME within ten minutes of midnight has another reading: the same time
// on the date across that midnight (OtherMidnightReading gives it; false for
// a time further from midnight).
bool OtherMidnightReading(uint64_t fileTime, uint64_t* other);
// times: the FILETIMEs of consecutive dated rows, each within ten minutes of
// midnight, between the row before (already settled) and the row after
// (either may be null). In order with both as they stand, they stay: a log
// at a day's interval, or a run resumed a day later, stays as it was logged.
// Otherwise each row goes on the earlier of its two readings that keeps the
// order from the row before, when the last then comes no later than the row
// after; where no such order is, they stay. Returns whether any changed.
bool SettleMidnightRun(std::vector<uint64_t>& times, const uint64_t* before, const uint64_t* after);
// The row's FILETIME, and the date of its SYSTEMTIME, set to fileTime.
void PutRowAt(ResultRow& row, uint64_t fileTime);
