/*
 * Builds the columns of the results list and supplies the text of its cells when the list asks.
 * SetResultListColumns gathers the live settings, turns them into column descriptions, keeps these
 * in ListColumns and inserts matching list columns. GetResultCellText later maps a list position
 * to a row, reads it and uses the same ListColumns to format the cell, so the columns must be set
 * before such rows show text. High-speed rows held in memory go another way: their text comes as
 * one tab-separated line, from which the field is cut.
 */
#include "views/results_list.h"

#include <cstring>

#include "base/numbers.h"
#include "base/settings.h"
#include "base/strings.h"
#include "link/slots.h"
#include "logging/maths_engine.h"
#include "logging/result_list_rows.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "logging/row_notes.h"
#include "logging/row_pipeline.h"
#include "logging/run_state.h"

namespace {

constexpr int kNumberColumnWidth = 40;
constexpr int kFixedColumnWidth = 100;
// Applied before kColumnMargin is added, so the narrowest value column is 100 + 16 = 116 pixels.
constexpr int kMinimumValueWidth = 100;
constexpr int kColumnMargin = 16;
constexpr int kNotesWidthWithoutFont = 150;
constexpr int kValueTextSize = 128;

// The columns the list shows now, kept by SetResultListColumns for the cell
// texts.
std::vector<ResultColumn> ListColumns;

// The item's code decides where the heading comes from; a code that is no parameter, equation or
// VLO input is taken as a VLO output. Only parameters and named-range VLO inputs set the unit;
// otherwise the caller's string stays as it was.
std::string ValueHeading(const MultilogRecord& record, int k, int i, const ResultColumnInputs& in,
                         std::string* unit)
{
    const MultilogItem& item = record.items[i];
    if (IsParameterCode(item.code)) {
        const int function = record.functionIndex[i];
        *unit = FunctionUnit(function);
        const std::string label = FunctionLabel(function, in.conversion[k]);
        const std::string instrument = StringPrintf("KZB%d", k + 1);
        // Functions 52 to 55 get no phase name in the heading, only the label and the instrument.
        if (function >= 52 && function <= 55) return label + " " + instrument;
        return label + " " + PhaseName(item.phase) + " " + instrument;
    }
    if (IsEquationCode(item.code)) return in.equationNames[k][i];
    if (IsVloInputCode(item.code)) {
        const int number = item.code - kVloInputCodeBase;
        // The number indexes record.inputs, so it is checked first; 0 is refused too, as numbering
        // starts at 1.
        if (number < 1 || number >= kVloDefinitionCount) return StringPrintf("VLO Input%d", number);
        const VloInputDef& input = record.inputs[number];
        *unit = std::string(input.unit, strnlen(input.unit, sizeof input.unit));
        // The length is bounded by the array's size, so a name that fills it without a terminating
        // zero is still read correctly.
        const std::string name(input.name, strnlen(input.name, sizeof input.name));
        return name.empty() ? StringPrintf("VLO Input%d", number) : name;
    }
    const int number = item.code - kVloOutputCodeBase;
    if (number < 1 || number >= kVloDefinitionCount) return StringPrintf("VLO Output%d", number);
    const VloOutputDef& output = record.outputs[number];
    const std::string name(output.name, strnlen(output.name, sizeof output.name));
    return name.empty() ? StringPrintf("VLO Output%d", number) : name;
}

// Gives -1 without a device context or when measuring fails; callers turn that into a default
// width.
int TextWidth(HDC dc, const std::string& text)
{
    SIZE size{};
    if (!dc || !GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size)) return -1;
    return size.cx;
}

void InsertColumn(HWND list, int position, const std::string& heading, int width)
{
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    column.pszText = const_cast<char*>(heading.c_str());
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&column));
}

// Fields count from 0, and a line with too few gives an empty text. In "a\tb\tc", field 1 starts
// at offset 2 and ends at the tab at 3, giving "b". For the last field no tab is found, and the
// huge length makes substr run to the end.
std::string TabField(const std::string& line, int field)
{
    size_t start = 0;
    for (int f = 0; f < field; ++f) {
        start = line.find('\t', start);
        if (start == std::string::npos) return std::string();
        ++start;
    }
    return line.substr(start, line.find('\t', start) - start);
}

}  // namespace

std::vector<ResultColumn> BuildResultColumns(const ResultColumnInputs& in)
{
    std::vector<ResultColumn> columns;
    columns.push_back({ResultColumn::RowNumber, ""});
    columns.push_back({ResultColumn::Time, "Time"});
    if (in.dateColumn) columns.push_back({ResultColumn::Date, "Date"});
    for (int k = 0; in.records && k < kResultInstrumentCount; ++k) {
        const MultilogRecord& record = in.records[k];
        // A negative count gives no value columns, and one above kResultValuesPerInstrument is cut
        // to it.
        const int count = record.itemCount < 0 ? 0 : std::min(record.itemCount, kResultValuesPerInstrument);
        for (int i = 0; i < count; ++i) {
            ResultColumn column{ResultColumn::Value, ""};
            column.instrument = k;
            column.item = i;
            column.heading = ValueHeading(record, k, i, in, &column.unit);
            columns.push_back(std::move(column));
        }
    }
    if (in.dataMode == ModeManualLog) columns.push_back({ResultColumn::Notes, "Notes"});
    return columns;
}

// The records are referred to in place, while the equation names are copied; an item without an
// equation slot keeps an empty name.
ResultColumnInputs LiveResultColumnInputs()
{
    ResultColumnInputs in;
    in.records = MultilogRecords;
    for (int k = 0; k < kResultInstrumentCount; ++k) {
        in.conversion[k] = PhPhConversion(k);
        for (int i = 0; i < kMaxMultilogItems; ++i)
            if (const EquationSlot* slot = GetEquationSlot(k, i))
                in.equationNames[k][i].assign(slot->equation.name,
                                              strnlen(slot->equation.name, sizeof slot->equation.name));
    }
    in.dateColumn = LogDateColumn;
    in.dataMode = DataMode.load();
    return in;
}

ResultTimeBase LiveResultTimeBase()
{
    ResultTimeBase time;
    // The first instrument's series alone decides for the whole list whether the run clock is
    // used.
    const uint32_t series = InstrumentSlots[0].seriesCode;
    time.runClock = InstrumentTimeStamps && series != SeriesKzb62 && series != SeriesKzb63;
    time.runStartFileTime = LoggingRunStartTime;
    return time;
}

// Both position and row are needed: the note is looked up by the place in the list, the row number
// comes from the stored row's index.
std::string ResultCellText(const std::vector<ResultColumn>& columns, int column, int position, int64_t row,
                           const ResultRow& values, const ResultTimeBase& time)
{
    if (column < 0 || static_cast<size_t>(column) >= columns.size()) return std::string();
    const ResultColumn& c = columns[static_cast<size_t>(column)];
    switch (c.kind) {
    case ResultColumn::RowNumber:
        // Rows are counted from 0 but shown from 1.
        return StringPrintf("%lld", static_cast<long long>(row + 1));
    case ResultColumn::Time: {
        const SYSTEMTIME t = ResultRowTimeOfDay(values, time.runClock, time.runStartFileTime);
        return StringPrintf("%02d:%02d:%02d.%03d", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    }
    case ResultColumn::Date: {
        const SYSTEMTIME d = ResultRowCalendar(values);
        return StringPrintf("%04d/%02d/%02d", d.wYear, d.wMonth, d.wDay);
    }
    case ResultColumn::Value: {
        char text[kValueTextSize] = {};
        FormatEngineering(values.values[c.instrument][c.item], text, sizeof text);
        return text + c.unit;
    }
    case ResultColumn::Notes: {
        const char* note = GetNoteText(position);
        return note ? std::string(note, strnlen(note, kListNoteLength)) : std::string();
    }
    }
    return std::string();
}

void SetResultListColumns(HWND list, bool removeOnly)
{
    if (!list) return;
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    int count = header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    while (count > 1 && SendMessageA(list, LVM_DELETECOLUMN, 1, 0)) --count;
    // Cleared before the early return, so that after a mere removal the cell texts come out empty
    // instead of following columns that are gone.
    ListColumns.clear();
    if (removeOnly) return;

    ListColumns = BuildResultColumns(LiveResultColumnInputs());
    // Column 0 (the row number) stays once it exists: a list view does not
    // let its first column go.
    if (count == 0) InsertColumn(list, 0, ListColumns[0].heading, kNumberColumnWidth);
    // The list's own font is selected for measuring, since a device context from GetDC does not
    // carry it.
    HDC dc = GetDC(list);
    HGDIOBJ old = nullptr;
    if (dc) {
        if (HFONT font = reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0))) old = SelectObject(dc, font);
    }
    for (size_t c = 1; c < ListColumns.size(); ++c) {
        const ResultColumn& column = ListColumns[c];
        int width = kFixedColumnWidth;
        if (column.kind == ResultColumn::Value) {
            const int extent = TextWidth(dc, column.heading);
            // A heading 130 pixels wide gives 146; one of 60, or a failed measurement of -1, gives
            // 116.
            width = std::max(extent, kMinimumValueWidth) + kColumnMargin;
        } else if (column.kind == ResultColumn::Notes) {
            const int extent = TextWidth(dc, std::string(100, 'W'));
            width = (extent < 0 ? kNotesWidthWithoutFont : extent) + kColumnMargin;
        }
        // The index in ListColumns is also the list's column index, which lets GetResultCellText
        // look a cell up by iSubItem.
        InsertColumn(list, static_cast<int>(c), column.heading, width);
    }
    if (dc) {
        // The previous font goes back before the device context is released, so the list's font is
        // not left selected in it.
        if (old) SelectObject(dc, old);
        ReleaseDC(list, dc);
    }
}

void CopyCellText(const std::string& text, char* buffer, int size)
{
    if (!buffer || size <= 0) return;
    // One byte is kept for the terminator: 12 characters into a buffer of 10 leave the first 9.
    const size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

void GetResultCellText(NMLVDISPINFOA* info)
{
    // Requests that do not ask for text are left untouched.
    if (!info || !(info->item.mask & LVIF_TEXT)) return;
    const int position = info->item.iItem;
    const int column = info->item.iSubItem;
    const int64_t row = ResultListRowIndex(position);
    std::string text;
    if (row >= 0 && ResultListShowsMemoryRows()) {
        // The lines of high-speed rows: instrument 1's values as they came.
        if (MemoryRows && row < MemoryRowCapacity && MemoryRows[row])
            text = TabField(MemoryRowText(row, *MemoryRows[row], InstrumentSlots[0].seriesCode, LoggingRunStartTime,
                                          LogDateColumn, MultilogRecords[0].itemCount),
                            column);
    } else if (row >= 0) {
        // When the row cannot be read, its number still shows in column 0 and the other cells stay
        // blank.
        ResultRow values;
        if (ReadResultRow(row, &values) == 0)
            text = ResultCellText(ListColumns, column, position, row, values, LiveResultTimeBase());
        else if (column == 0)
            text = StringPrintf("%lld", static_cast<long long>(row + 1));
    }
    // Reached for a negative row index as well, so the buffer then gets an empty string and not
    // leftover text.
    CopyCellText(text, info->item.pszText, info->item.cchTextMax);
}
