#include "logging/csv_format.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/numbers.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/timeutil.h"
#include "config/instrument_config.h"
#include "link/slots.h"
#include "logging/equation_store.h"
#include "logging/maths_engine.h"
#include "logging/row_dispatch.h"
#include "logging/row_pipeline.h"
#include "logging/run_state.h"

namespace {

constexpr const char* kTimeHeading = "Time";
constexpr const char* kDateHeading = "Date";
constexpr const char* kVloInputPrefix = "VLOInput";
constexpr const char* kVloOutputPrefix = "VLOOutput";
// The longest field text compared with equation names.
constexpr size_t kEquationFieldSize = 128;
// Imported rows carry this date unless a date column gives another.
constexpr WORD kImportYear = 2009, kImportMonth = 12, kImportDay = 1;

std::string EquationHeading(int k, const MultilogRecord& record, int i)
{
    if (const EquationSlot* slot = GetEquationSlot(k, i)) return std::string(slot->equation.name);
    // Not loaded in the maths engine: the name in the store.
    EquationRecord equation;
    if (ReadEquation(record.items[i].code - kEquationCodeBase, &equation) == 0) return std::string(equation.name);
    return std::string();
}

// A whole decimal number of at most 9 digits (so it cannot overflow), or
// false.
bool ReadSmallNumber(const std::string& text, int* out)
{
    if (text.empty() || text.size() > 9) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    *out = value;
    return true;
}

// "KZB" and an instrument number 1 to 4, as index 0 to 3 (what follows the
// digits does not matter).
bool ReadInstrumentPart(const std::string& text, int* k)
{
    int number = 0;
    if (text.compare(0, 3, "KZB") != 0) return false;
    const size_t digits = text.find_first_not_of("0123456789", 3);
    if (!ReadSmallNumber(text.substr(3, digits == std::string::npos ? std::string::npos : digits - 3), &number))
        return false;
    if (number < 1 || number > kMultilogSlotCount) return false;
    *k = number - 1;
    return true;
}

bool AddItem(CsvHeading& heading, int k, int32_t code, int32_t phase)
{
    int& count = heading.itemCount[k];
    if (count >= kMaxMultilogItems) return false;  // a 61st item is passed over
    heading.items[k].items[count++] = MultilogItem{code, phase};
    return true;
}

// An instrument parameter heading: label, phase, "KZB" and the instrument.
// 1 understood, 0 not a parameter heading, -1 a bad instrument number.
int ReadParameterField(const std::string& field, CsvHeading& heading)
{
    for (int n = 0;; ++n) {
        const CatalogueRow row = GetCatalogueRow(n);
        if (row.id == 0) return 0;
        const int function = static_cast<int>(row.functionIndex);
        const bool phPh = function >= kFirstPhPhFunction && function <= kLastPhPhFunction;
        for (int conversion = 0; conversion < (phPh ? kPhPhConversionCount : 1); ++conversion) {
            const std::string start = "," + FunctionLabel(function, conversion) + " " +
                                      PhaseName(static_cast<int>(row.phase)) + " ";
            if (field.compare(0, start.size(), start) != 0) continue;
            int k = 0;
            if (!ReadInstrumentPart(field.substr(start.size()), &k)) return -1;
            AddItem(heading, k, static_cast<int32_t>(row.code), static_cast<int32_t>(row.phase));
            if (phPh) heading.conversion[k] = conversion;
            return 1;
        }
    }
}

bool ReadEquationField(const std::string& text, CsvHeading& heading)
{
    const std::string name = text.substr(0, kEquationFieldSize - 1);
    const int records = CountEquationRecords();
    for (int n = 1; n < records && n < kVloInputCodeBase - kEquationCodeBase; ++n) {
        EquationRecord equation;
        if (ReadEquation(n, &equation) != 0) break;
        if (equation.flags & kEquationDeleted) continue;
        if (std::strncmp(equation.name, name.c_str(), name.size()) != 0) continue;
        AddItem(heading, 0, kEquationCodeBase + n, 0);
        return true;
    }
    return false;
}

double ReadDouble(const std::string& text)
{
    const double value = std::atof(text.c_str());
    return std::isfinite(value) ? value : 0.0;
}

// The parts of an analogue heading split at "_": the number after the
// prefix (1 to 20) and "KZB" with the instrument; false when either is
// missing or out of range.
bool ReadVloHeadingHead(const std::string& text, size_t prefixLength, std::vector<std::string>& parts, int* number,
                        int* k)
{
    SplitString(text, '_', parts, false);
    return parts.size() >= 2 && ReadSmallNumber(parts[0].substr(prefixLength), number) && *number >= 1 &&
           *number <= kMaxVloNumber && ReadInstrumentPart(parts[1], k);
}

// "VLOInput<n>_KZB<k>[_scale[_name[_unit]]]".
bool ReadVloInputField(const std::string& text, CsvHeading& heading)
{
    std::vector<std::string> parts;
    int number = 0, k = 0;
    if (!ReadVloHeadingHead(text, std::strlen(kVloInputPrefix), parts, &number, &k)) return false;
    AddItem(heading, k, kVloInputCodeBase + number, PhaseVlo);
    VloInputDef& input = heading.inputs[k][number];
    input = VloInputDef{};
    input.number = number;
    if (parts.size() > 2) input.scale = ReadDouble(parts[2]);
    if (parts.size() > 3) CopyBounded(input.name, parts[3].c_str());
    if (parts.size() > 4) CopyBounded(input.unit, parts[4].c_str());
    return true;
}

// "VLOOutput<n>_KZB<k>[_code[_phase[_scale[_offset[_name]]]]]".
bool ReadVloOutputField(const std::string& text, CsvHeading& heading)
{
    std::vector<std::string> parts;
    int number = 0, k = 0;
    if (!ReadVloHeadingHead(text, std::strlen(kVloOutputPrefix), parts, &number, &k)) return false;
    AddItem(heading, k, kVloOutputCodeBase + number, 0);
    VloOutputDef& output = heading.outputs[k][number];
    output = VloOutputDef{};
    output.number = number;
    output.display = 1;
    // The source is only ever compared with item codes: a number that does
    // not fit stays 0.
    int value = 0;
    if (parts.size() > 2 && ReadSmallNumber(parts[2], &value)) output.sourceCode = value;
    if (parts.size() > 3 && ReadSmallNumber(parts[3], &value)) output.sourcePhase = value;
    if (parts.size() > 4) output.scale = ReadDouble(parts[4]);
    if (parts.size() > 5) output.zeroOffset = ReadDouble(parts[5]);
    if (parts.size() == 7) CopyBounded(output.name, parts[6].c_str());
    return true;
}

}  // namespace

CsvStyle CurrentCsvStyle()
{
    CsvStyle style;
    if (CsvEuropeanFormat) {
        style.separator = ';';
        style.decimalMark = ',';
    }
    style.dateColumn = LogDateColumn;
    style.notesColumn = DataMode.load() == 0;
    return style;
}

CsvTiming CurrentCsvTiming()
{
    CsvTiming timing;
    const uint32_t series = InstrumentSlots[0].seriesCode;
    timing.fromRunStart = InstrumentTimeStamps && series != SeriesKzb62 && series != SeriesKzb63;
    timing.runStartFileTime = LoggingRunStartTime;
    return timing;
}

std::string CsvMarkerLine() { return StringPrintf("#%d", kCsvMarkerNumber); }

std::string CsvItemHeading(int k, const MultilogRecord& record, int i)
{
    const MultilogItem& item = record.items[i];
    const int instrument = k + 1;
    if (IsEquationCode(item.code)) return EquationHeading(k, record, i);
    if (IsVloInputCode(item.code)) {
        const int n = item.code - kVloInputCodeBase;
        if (n < 1 || n > kMaxVloNumber) return std::string();
        const VloInputDef& input = record.inputs[n];
        return StringPrintf("VLOInput%d_KZB%d_%0.3f_%.*s_%.*s", n, instrument, input.scale,
                            static_cast<int>(sizeof input.name), input.name, static_cast<int>(sizeof input.unit),
                            input.unit);
    }
    if (IsVloOutputCode(item.code)) {
        const int n = item.code - kVloOutputCodeBase;
        if (n < 1 || n > kMaxVloNumber) return std::string();
        const VloOutputDef& output = record.outputs[n];
        return StringPrintf("VLOOutput%d_KZB%d_%d_%d_%0.3f_%0.3f_%.*s", n, instrument, output.sourceCode,
                            output.sourcePhase, output.scale, output.zeroOffset, static_cast<int>(sizeof output.name),
                            output.name);
    }
    int function = 0, group = 0;
    GetFunctionAndGroup(item.code, item.phase, &function, &group);
    const std::string label = FunctionLabel(function, PhPhConversion(k));
    // The mechanical functions have no phase.
    if (function >= 52 && function <= 55) return StringPrintf("%s KZB%d", label.c_str(), instrument);
    return StringPrintf("%s %s KZB%d", label.c_str(), PhaseName(item.phase), instrument);
}

std::string CsvHeadingLine(const MultilogRecord (&records)[kMultilogSlotCount], const CsvStyle& style)
{
    std::string line = kTimeHeading;
    if (style.dateColumn) line += style.separator + std::string(kDateHeading);
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        const int count = std::min(records[k].itemCount, kMaxMultilogItems);
        for (int i = 0; i < count; ++i) line += style.separator + CsvItemHeading(k, records[k], i);
    }
    if (style.notesColumn) line += style.separator + std::string("Notes");
    return line;
}

std::string CsvValueText(double value, char decimalMark)
{
    char text[64];
    FormatScientific(text, value, 5);
    if (char* point = std::strchr(text, '.')) *point = decimalMark;
    return text;
}

std::string CsvRowLine(const ResultRow& row, const MultilogRecord (&records)[kMultilogSlotCount],
                       const CsvStyle& style, const CsvTiming& timing, const char* note)
{
    // From the run's start, the hours wrap at 24, so that a log that runs
    // past midnight goes on at 00 and still reads back as times of day.
    const DurationParts time = ResultRowTimeOfDay(row, timing.fromRunStart, timing.runStartFileTime);
    std::string line = StringPrintf("%02d:%02d:%02d%c%03d", time.wHour, time.wMinute, time.wSecond,
                                    style.decimalMark, time.wMilliseconds);
    if (style.dateColumn)
        line += StringPrintf("%c%04d/%02d/%02d", style.separator, row.localTime.wYear, row.localTime.wMonth,
                             row.localTime.wDay);
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        const int count = std::min(records[k].itemCount, kResultValuesPerInstrument);
        for (int i = 0; i < count; ++i) line += style.separator + CsvValueText(row.values[k][i], style.decimalMark);
    }
    if (style.notesColumn) {
        line += style.separator;
        if (note) line.append(note, strnlen(note, 127));
    }
    return line;
}

int HasCsvMarker(const char* line)
{
    if (line[0] != '#') return 1;
    return std::atoi(line + 1) == kCsvMarkerNumber ? 2 : 0;
}

int ParseExponentList(const char* text, double* out, int max)
{
    int parsed = 0;
    const char* field = text;
    while (parsed < max) {
        const char* comma = std::strchr(field, ',');
        const size_t length = comma ? static_cast<size_t>(comma - field) : std::strlen(field);
        const std::string whole(field, length);
        const size_t e = whole.find('E');
        const double mantissa = std::atof(whole.substr(0, e).c_str());
        double value = std::isfinite(mantissa) ? std::round(mantissa * 100000.0) / 100000.0 : mantissa;
        if (e != std::string::npos) {
            // Exponents beyond any double saturate instead of overflowing the
            // integer; the power then becomes inf or 0 as it should.
            errno = 0;
            long exponent = std::strtol(whole.c_str() + e + 1, nullptr, 10);
            if (exponent > 4000) exponent = 4000;
            if (exponent < -4000) exponent = -4000;
            double power = 1.0, base = 10.0;
            for (unsigned long bits = static_cast<unsigned long>(exponent < 0 ? -exponent : exponent); bits;
                 bits >>= 1) {
                if (bits & 1u) power *= base;
                base *= base;
            }
            // The power is inverted for a negative exponent and multiplied in
            // (3E-1 is 3 x 0.1), so imported values keep their exact bits.
            if (exponent < 0) power = 1.0 / power;
            value *= power;
        }
        out[parsed++] = value;
        if (!comma) break;
        field = comma + 1;
    }
    return parsed;
}

void TrimTrailingZeros(char* text)
{
    const size_t length = std::strlen(text);
    if (length < 2) return;
    size_t last = length - 1;
    while (last > 0 && text[last] == '0') --last;
    if (last == 0) return;
    if (text[last] == '.' || text[last] == ',')
        text[last] = '\0';
    else
        text[last + 1] = '\0';
}

bool ReadCsvHeading(const char* line, CsvHeading& heading)
{
    heading = CsvHeading{};
    if (std::strncmp(line, kTimeHeading, 4) != 0) return false;
    const char* cursor = std::strchr(line, ',');
    if (cursor && std::strncmp(cursor, ",Date", 5) == 0 && (cursor[5] == ',' || cursor[5] == '\0'))
        cursor = std::strchr(cursor + 1, ',');
    while (cursor) {
        const char* next = std::strchr(cursor + 1, ',');
        // The field with its leading ",".
        const std::string field(cursor, next ? static_cast<size_t>(next - cursor) : std::strlen(cursor));
        const std::string text = field.substr(1);
        cursor = next;
        const int parameter = ReadParameterField(field, heading);
        if (parameter < 0) return false;
        if (parameter > 0) continue;
        if (ReadEquationField(text, heading)) continue;
        if (text.compare(0, std::strlen(kVloInputPrefix), kVloInputPrefix) == 0) {
            if (!ReadVloInputField(text, heading)) return false;
            continue;
        }
        if (text.compare(0, std::strlen(kVloOutputPrefix), kVloOutputPrefix) == 0) {
            if (!ReadVloOutputField(text, heading)) return false;
            continue;
        }
        // Anything else, "Notes" too, is equation record 0, "Unknown Eqn".
        AddItem(heading, 0, kEquationCodeBase, 0);
    }
    return true;
}

void ApplyCsvHeading(const CsvHeading& heading, MultilogRecord (&records)[kMultilogSlotCount])
{
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        RebuildMultilogRecord(k, records[k], heading.items[k]);
        std::memcpy(records[k].inputs, heading.inputs[k], sizeof records[k].inputs);
        std::memcpy(records[k].outputs, heading.outputs[k], sizeof records[k].outputs);
    }
}

void ApplyCsvConversions(const CsvHeading& heading)
{
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        if (heading.conversion[k] >= 0 && SlotConfigs[k]) {
            const int32_t conversion = heading.conversion[k];
            SlotConfigs[k]->SetValueFromInt(134, &conversion);
        }
    }
}

bool ParseCsvHeader(const char* line, MultilogRecord (&records)[kMultilogSlotCount])
{
    auto heading = std::make_unique<CsvHeading>();
    if (!ReadCsvHeading(line, *heading)) return false;
    ApplyCsvHeading(*heading, records);
    ApplyCsvConversions(*heading);
    return true;
}

bool ReadCsvRowTime(const char* line, ResultRow& row, const char** values)
{
    const char* comma = std::strchr(line, ',');
    if (!comma) return false;
    const std::string timeText(line, static_cast<size_t>(comma - line));
    short hour = 0, minute = 0, second = 0, ms = 0;
    if (std::sscanf(timeText.c_str(), "%hd:%hd:%hd.%hd", &hour, &minute, &second, &ms) != 4) return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0 || ms > 999)
        return false;
    SYSTEMTIME time{};
    time.wYear = kImportYear;
    time.wMonth = kImportMonth;
    time.wDay = kImportDay;
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    time.wMilliseconds = static_cast<WORD>(ms);
    FILETIME fileTime;
    if (!SystemTimeToFileTime(&time, &fileTime)) return false;
    row.localFileTime = (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
    *values = comma + 1;
    short year = 0, month = 0, day = 0;
    if (std::sscanf(comma + 1, "%hd/%hd/%hd", &year, &month, &day) == 3) {
        row.localTime = SYSTEMTIME{};
        row.localTime.wYear = static_cast<WORD>(year);
        row.localTime.wMonth = static_cast<WORD>(month);
        row.localTime.wDay = static_cast<WORD>(day);
        const char* next = std::strchr(comma + 1, ',');
        *values = next ? next + 1 : comma + 1 + std::strlen(comma + 1);
    }
    return true;
}
