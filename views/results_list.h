#pragma once
// The results list (the measure view's "LOG" view): one line per logged row,
// one column per logged value of every instrument, with row number, time, an
// optional date and, in a manual log, the operator's note. The list is an
// owner-data list view: its cell texts are made when it paints, from the
// results file (or the rows held in memory in high-speed mode), so it holds
// no copies of the values.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "logging/multilog.h"
#include "logging/result_row.h"
#include "logging/run_state.h"

// One column of the list and what fills it.
struct ResultColumn {
    enum Kind { RowNumber, Time, Date, Value, Notes } kind;
    std::string heading;
    int instrument = 0;  // Value: instrument 0 to 3
    int item = 0;        // Value: item index in that instrument's selection
    std::string unit;    // Value: the text behind the number
};

// What the columns are made from, gathered from the live state so that the
// layout itself needs no window.
struct ResultColumnInputs {
    const MultilogRecord* records = nullptr;  // the four selections
    int conversion[kResultInstrumentCount] = {};  // "Conversion" of each instrument (ph-ph labels)
    // Names of the equation items, by instrument and item (empty: none known).
    std::string equationNames[kResultInstrumentCount][kMaxMultilogItems];
    bool dateColumn = false;
    int dataMode = ModeRealTimeTable;
};

// The columns in order: row number, "Time", "Date" (when asked), then each
// instrument's items in selection order, and "Notes" in a manual log.
std::vector<ResultColumn> BuildResultColumns(const ResultColumnInputs& in);
// The inputs from the live selections, settings and DataMode.
ResultColumnInputs LiveResultColumnInputs();

// How a row is shown in the time column.
struct ResultTimeBase {
    bool runClock = false;  // the run's start plus the elapsed time (instrument time stamps)
    uint64_t runStartFileTime = 0;
};
ResultTimeBase LiveResultTimeBase();

// The text of one cell of a file row: line `position` shows result row
// `row`, read into `values`.
std::string ResultCellText(const std::vector<ResultColumn>& columns, int column, int position, int64_t row,
                           const ResultRow& values, const ResultTimeBase& time);

// Shown cut to this many characters in the list.
constexpr int kListNoteLength = 127;

// Deletes every column but the first; unless removeOnly, adds the columns of
// BuildResultColumns (headings measured with the list's font) and keeps them
// for the cell texts.
void SetResultListColumns(HWND list, bool removeOnly);

// Answers the list's LVN_GETDISPINFO: the text of the asked cell, written
// within the buffer the notification gives.
void GetResultCellText(NMLVDISPINFOA* info);

// Copies text into a buffer of size bytes (size 0: nothing), cut to fit and
// always terminated.
void CopyCellText(const std::string& text, char* buffer, int size);
