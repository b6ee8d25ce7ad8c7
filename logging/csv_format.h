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

#include "logging/multilog.h"
#include "logging/result_row.h"

// The number in the first line of every file we write ("#8193685").
constexpr int kCsvMarkerNumber = 8193685;
// The longest line the importer reads, with its line end.
constexpr int kCsvLineSize = 8192;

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
// One value as the files carry it: scientific with 5 decimals (2.30500E2),
// the first "." replaced by the decimal mark.
std::string CsvValueText(double value, char decimalMark);

// 2 for the marker line, 0 for "#" followed by another number, 1 otherwise.
int HasCsvMarker(const char* line);

// Parses fields of the form mantissa "E" exponent, separated by ",", at
// most max of them; the mantissa is rounded to 5 decimals. Returns the
// number of fields parsed. A field without "E" reads as its mantissa alone.
int ParseExponentList(const char* text, double* out, int max);

// Removes trailing zeros from a number text in place (2.500 becomes 2.5,
// 0.000 becomes 0, 1200 becomes 12, 100 stays).
void TrimTrailingZeros(char* text);

// The four records a heading line stands for, and the phase-to-phase
// "Conversion" (configuration parameter 134) it implies per instrument
// (-1: leave as it is). Nothing live is touched until ApplyCsvHeading.
struct CsvHeading {
    MultilogItemList items[kMultilogSlotCount] = {};
    int itemCount[kMultilogSlotCount] = {};
    VloInputDef inputs[kMultilogSlotCount][kVloDefinitionCount] = {};
    VloOutputDef outputs[kMultilogSlotCount][kVloDefinitionCount] = {};
    int conversion[kMultilogSlotCount] = {-1, -1, -1, -1};
};
// Reads a heading line into heading; false when any field is not
// understood (the line does not begin with "Time", an instrument number
// outside 1 to 4, an analogue heading with too few parts or a number outside
// 1 to 20).
bool ReadCsvHeading(const char* line, CsvHeading& heading);
// Rebuilds the records from the heading (RebuildMultilogRecord, then the
// input and output definitions).
void ApplyCsvHeading(const CsvHeading& heading, MultilogRecord (&records)[kMultilogSlotCount]);
// Sets the conversions the heading implies in the instruments'
// configuration objects (memory only).
void ApplyCsvConversions(const CsvHeading& heading);
// ReadCsvHeading, then on success ApplyCsvHeading and ApplyCsvConversions.
bool ParseCsvHeader(const char* line, MultilogRecord (&records)[kMultilogSlotCount]);

// Reads the time field of a row line (up to the first ","): hours,
// minutes, seconds and milliseconds on 1 December 2009, and a date column
// when one follows. False for a line without "," or a time that is not a
// time of day. values receives where the values begin.
bool ReadCsvRowTime(const char* line, ResultRow& row, const char** values);
