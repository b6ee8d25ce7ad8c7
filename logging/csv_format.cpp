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
// Imported rows start on this date unless a date column gives another.
constexpr WORD kImportYear = 2009, kImportMonth = 12, kImportDay = 1;
constexpr uint64_t kTicksPerMs = 10000;  // FILETIME counts 100 ns
constexpr uint64_t kTicksPerDay = 86400000ull * kTicksPerMs;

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

// The item of one column, headed text. A 61st item is passed over, but its
// column stays in the rows: its values are read and go nowhere, and the
// operator is told.
void AddItem(CsvHeading& heading, const std::string& text, int k, int32_t code, int32_t phase)
{
    int& count = heading.itemCount[k];
    if (count >= kMaxMultilogItems) {
        heading.columns.push_back(CsvColumn{-1, -1});
        heading.notImported.push_back(text);
        return;
    }
    heading.items[k].items[count] = MultilogItem{code, phase};
    heading.columns.push_back(CsvColumn{k, count});
    ++count;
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
            const std::string start =
                FunctionLabel(function, conversion) + " " + PhaseName(static_cast<int>(row.phase)) + " ";
            if (field.compare(0, start.size(), start) != 0) continue;
            int k = 0;
            if (!ReadInstrumentPart(field.substr(start.size()), &k)) return -1;
            AddItem(heading, field, k, static_cast<int32_t>(row.code), static_cast<int32_t>(row.phase));
            if (phPh) heading.conversion[k] = conversion;
            return 1;
        }
    }
}

// The equation whose whole name the field is: "Power1" is not "Power10".
bool ReadEquationField(const std::string& text, CsvHeading& heading)
{
    const std::string name = text.substr(0, kEquationFieldSize - 1);
    const int records = CountEquationRecords();
    for (int n = 1; n < records && n < kVloInputCodeBase - kEquationCodeBase; ++n) {
        EquationRecord equation;
        if (ReadEquation(n, &equation) != 0) break;
        if (equation.flags & kEquationDeleted) continue;
        if (name != std::string(equation.name, strnlen(equation.name, sizeof equation.name))) continue;
        AddItem(heading, text, 0, kEquationCodeBase + n, 0);
        return true;
    }
    return false;
}

double ReadDouble(const std::string& text)
{
    const double value = std::atof(text.c_str());
    return std::isfinite(value) ? value : 0.0;
}

// An analogue heading cut at its first count - 1 "_": the last part is the
// rest, "_" and all, so that a name holding "_" comes back whole.
std::vector<std::string> SplitParts(const std::string& text, size_t count)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() + 1 < count) {
        const size_t next = text.find('_', start);
        if (next == std::string::npos) break;
        parts.push_back(text.substr(start, next - start));
        start = next + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The parts of an analogue heading (at most count): the number after the
// prefix (1 to 20) and "KZB" with the instrument; false when either is
// missing or out of range.
bool ReadVloHeadingHead(const std::string& text, size_t prefixLength, size_t count, std::vector<std::string>& parts,
                        int* number, int* k)
{
    parts = SplitParts(text, count);
    return parts.size() >= 2 && ReadSmallNumber(parts[0].substr(prefixLength), number) && *number >= 1 &&
           *number <= kMaxVloNumber && ReadInstrumentPart(parts[1], k);
}

// "VLOInput<n>_KZB<k>[_scale[_name[_unit]]]": the unit is what follows the
// last "_" (units cannot hold one), the name all between.
bool ReadVloInputField(const std::string& text, CsvHeading& heading)
{
    std::vector<std::string> parts;
    int number = 0, k = 0;
    if (!ReadVloHeadingHead(text, std::strlen(kVloInputPrefix), 4, parts, &number, &k)) return false;
    AddItem(heading, text, k, kVloInputCodeBase + number, PhaseVlo);
    VloInputDef& input = heading.inputs[k][number];
    input = VloInputDef{};
    input.number = number;
    if (parts.size() > 2) input.scale = ReadDouble(parts[2]);
    if (parts.size() > 3) {
        const std::string& rest = parts[3];
        const size_t last = rest.rfind('_');
        CopyBounded(input.name, rest.substr(0, last).c_str());
        if (last != std::string::npos) CopyBounded(input.unit, rest.substr(last + 1).c_str());
    }
    return true;
}

// "VLOOutput<n>_KZB<k>[_code[_phase[_scale[_offset[_name]]]]]": the name is
// all after the offset.
bool ReadVloOutputField(const std::string& text, CsvHeading& heading)
{
    std::vector<std::string> parts;
    int number = 0, k = 0;
    if (!ReadVloHeadingHead(text, std::strlen(kVloOutputPrefix), 7, parts, &number, &k)) return false;
    AddItem(heading, text, k, kVloOutputCodeBase + number, 0);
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

// What a heading of three decimals gives for a value that is now live: the
// live value when the heading's is that value rounded.
double NoLessExact(double read, double live)
{
    return ReadDouble(StringPrintf("%0.3f", live)) == read ? live : read;
}

// The FILETIME of midnight of a date; false for a record that is no date.
bool DayStart(WORD year, WORD month, WORD day, uint64_t* ticks)
{
    SYSTEMTIME date{};
    date.wYear = year;
    date.wMonth = month;
    date.wDay = day;
    const uint64_t ms = CalendarMs(date);
    *ticks = ms * kTicksPerMs;
    return ms != 0;
}

// A date field, "%04d/%02d/%02d" as the writer forms it.
bool ReadDateField(const std::string& field, short* year, short* month, short* day)
{
    return std::sscanf(field.c_str(), "%hd/%hd/%hd", year, month, day) == 3;
}

// How near midnight a row's time of day may lie for its date to be doubted:
// the instrument's time and the PC's date disagree for a moment there, by
// the time a reading takes and what the two clocks drift apart over a long
// run. Wider, it would take a row logged a day after one near the same
// midnight (a paused run resumed) for a row of the same night.
constexpr uint64_t kDoubtfulDateTicks = 10ull * 60000 * kTicksPerMs;

// The row's FILETIME and the date of its SYSTEMTIME on another day.
void PutRowOnDay(ResultRow& row, uint64_t day, uint64_t timeOfDay)
{
    row.localFileTime = day + timeOfDay;
    const FILETIME midnight{static_cast<DWORD>(day), static_cast<DWORD>(day >> 32)};
    SYSTEMTIME date{};
    if (!FileTimeToSystemTime(&midnight, &date)) return;
    row.localTime.wYear = date.wYear;
    row.localTime.wMonth = date.wMonth;
    row.localTime.wDay = date.wDay;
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
    style.notesColumn = DataMode.load() == ModeManualLog;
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
        return StringPrintf("VLOInput%d_KZB%d_%s_%.*s_%.*s", n, instrument, CsvScaleText(input.scale).c_str(),
                            static_cast<int>(sizeof input.name), input.name, static_cast<int>(sizeof input.unit),
                            input.unit);
    }
    if (IsVloOutputCode(item.code)) {
        const int n = item.code - kVloOutputCodeBase;
        if (n < 1 || n > kMaxVloNumber) return std::string();
        const VloOutputDef& output = record.outputs[n];
        return StringPrintf("VLOOutput%d_KZB%d_%d_%d_%s_%s_%.*s", n, instrument, output.sourceCode,
                            output.sourcePhase, CsvScaleText(output.scale).c_str(),
                            CsvScaleText(output.zeroOffset).c_str(), static_cast<int>(sizeof output.name),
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
        for (int i = 0; i < count; ++i)
            line += style.separator + CsvTextField(CsvItemHeading(k, records[k], i), style.separator);
    }
    if (style.notesColumn) line += style.separator + std::string("Notes");
    return line;
}

namespace {

// One value as the files carry it, appended to line without a string of its
// own: an export writes tens of millions of them.
void AppendCsvValue(std::string& line, double value, char decimalMark)
{
    char text[32];
    char* end = WriteScientific(text, value, 5);
    if (char* point = std::find(text, end, '.'); point != end) *point = decimalMark;
    line.append(text, end);
}

}  // namespace

std::string CsvValueText(double value, char decimalMark)
{
    std::string text;
    AppendCsvValue(text, value, decimalMark);
    return text;
}

void AppendCsvRowLine(std::string& line, const ResultRow& row, const MultilogRecord (&records)[kMultilogSlotCount],
                      const CsvStyle& style, const CsvTiming& timing, const char* note)
{
    // From the run's start, the hours wrap at 24, so that a log that runs
    // past midnight goes on at 00 and still reads back as times of day.
    const DurationParts time = ResultRowTimeOfDay(row, timing.fromRunStart, timing.runStartFileTime);
    // "hh:mm:ss.mmm" (the decimal mark before the milliseconds), then
    // ",yyyy/mm/dd".
    char text[64];
    char* p = WriteClockTime(text, time.wHour, time.wMinute, time.wSecond, style.decimalMark, time.wMilliseconds);
    if (style.dateColumn) {
        *p++ = style.separator;
        p = WriteCalendarDate(p, row.localTime.wYear, row.localTime.wMonth, row.localTime.wDay);
    }
    int counts[kMultilogSlotCount];
    size_t values = 0;
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        counts[k] = std::clamp(records[k].itemCount, 0, kResultValuesPerInstrument);
        values += static_cast<size_t>(counts[k]);
    }
    // A separator and at most 13 characters a value ("-1.23457E-100").
    line.reserve(line.size() + static_cast<size_t>(p - text) + 14 * values + 1);
    line.append(text, p);
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        for (int i = 0; i < counts[k]; ++i) {
            line += style.separator;
            AppendCsvValue(line, row.values[k][i], style.decimalMark);
        }
    }
    if (style.notesColumn) {
        line += style.separator;
        if (note) line += CsvTextField(std::string(note, strnlen(note, 127)), style.separator);
    }
}

std::string CsvRowLine(const ResultRow& row, const MultilogRecord (&records)[kMultilogSlotCount],
                       const CsvStyle& style, const CsvTiming& timing, const char* note)
{
    std::string line;
    AppendCsvRowLine(line, row, records, style, timing, note);
    return line;
}

std::string CsvTextField(const std::string& text, char separator)
{
    std::string field = text;
    std::replace(field.begin(), field.end(), '\r', ' ');
    std::replace(field.begin(), field.end(), '\n', ' ');
    if (field.find(separator) == std::string::npos && field.find('"') == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string CsvScaleText(double value)
{
    if (std::isfinite(value)) {
        for (int decimals = 3; decimals <= 17; ++decimals) {
            std::string text = StringPrintf("%.*f", decimals, value);
            if (std::strtod(text.c_str(), nullptr) == value) return text;
        }
        return StringPrintf("%.17g", value);
    }
    return StringPrintf("%0.3f", value);
}

void SplitCsvFields(const char* line, std::vector<std::string>& fields)
{
    // The strings of the line before are reused: an import splits every row.
    size_t count = 0;
    const char* cursor = line;
    for (;;) {
        if (count == fields.size()) fields.emplace_back();
        std::string& field = fields[count++];
        field.clear();
        if (*cursor == '"') {
            for (++cursor; *cursor; ++cursor) {
                if (*cursor == '"') {
                    if (cursor[1] != '"') {
                        ++cursor;
                        break;
                    }
                    ++cursor;
                }
                field += *cursor;
            }
        }
        // Unquoted text, or what follows a closing quote, up to the next ",".
        const char* comma = std::strchr(cursor, ',');
        const size_t length = comma ? static_cast<size_t>(comma - cursor) : std::strlen(cursor);
        field.append(cursor, length);
        if (!comma) break;
        cursor = comma + 1;
    }
    fields.resize(count);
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

bool ReadCsvHeading(const char* line, CsvHeading& heading, bool datedRows)
{
    heading = CsvHeading{};
    if (std::strncmp(line, kTimeHeading, 4) != 0) return false;
    std::vector<std::string> fields;
    SplitCsvFields(line, fields);
    size_t first = 1;
    if (datedRows && fields.size() > 1 && fields[1] == kDateHeading) first = 2;
    for (size_t f = first; f < fields.size(); ++f) {
        const std::string& text = fields[f];
        if (text.size() >= static_cast<size_t>(kCsvLineSize)) return false;
        const int parameter = ReadParameterField(text, heading);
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
        AddItem(heading, text, 0, kEquationCodeBase, 0);
    }
    return true;
}

void ApplyCsvHeading(const CsvHeading& heading, MultilogRecord (&records)[kMultilogSlotCount])
{
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        struct Definitions {
            VloInputDef inputs[kVloDefinitionCount];
            VloOutputDef outputs[kVloDefinitionCount];
        };
        auto live = std::make_unique<Definitions>();
        std::memcpy(live->inputs, records[k].inputs, sizeof live->inputs);
        std::memcpy(live->outputs, records[k].outputs, sizeof live->outputs);
        RebuildMultilogRecord(k, records[k], heading.items[k]);
        std::memcpy(records[k].inputs, heading.inputs[k], sizeof records[k].inputs);
        std::memcpy(records[k].outputs, heading.outputs[k], sizeof records[k].outputs);
        for (int n = 1; n <= kMaxVloNumber; ++n) {
            VloInputDef& input = records[k].inputs[n];
            if (input.number != 0 && live->inputs[n].number == input.number)
                input.scale = NoLessExact(input.scale, live->inputs[n].scale);
            VloOutputDef& output = records[k].outputs[n];
            if (output.number != 0 && live->outputs[n].number == output.number) {
                output.scale = NoLessExact(output.scale, live->outputs[n].scale);
                output.zeroOffset = NoLessExact(output.zeroOffset, live->outputs[n].zeroOffset);
            }
        }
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

bool CsvRowHasDate(const char* line)
{
    std::vector<std::string> fields;
    SplitCsvFields(line, fields);
    short year = 0, month = 0, day = 0;
    return fields.size() > 1 && ReadDateField(fields[1], &year, &month, &day);
}

std::string CsvColumnsNotImportedText(const std::vector<std::string>& headings)
{
    constexpr size_t kNamed = 20;
    std::string text =
        headings.size() == 1
            ? StringPrintf("This column of the CSV file was not imported: its instrument already held the %d values "
                           "it can take.\n",
                           kMaxMultilogItems)
            : StringPrintf("These %d columns of the CSV file were not imported: their instrument already held the "
                           "%d values it can take.\n",
                           static_cast<int>(headings.size()), kMaxMultilogItems);
    for (size_t i = 0; i < headings.size() && i < kNamed; ++i) text += "\n" + headings[i];
    if (headings.size() > kNamed) text += StringPrintf("\n... and %d more", static_cast<int>(headings.size() - kNamed));
    return text;
}

bool ParseCsvHeader(const char* line, MultilogRecord (&records)[kMultilogSlotCount])
{
    auto heading = std::make_unique<CsvHeading>();
    if (!ReadCsvHeading(line, *heading)) return false;
    ApplyCsvHeading(*heading, records);
    ApplyCsvConversions(*heading);
    return true;
}

bool OtherMidnightReading(uint64_t fileTime, uint64_t* other)
{
    const uint64_t timeOfDay = fileTime % kTicksPerDay;
    const uint64_t day = fileTime - timeOfDay;
    if (timeOfDay < kDoubtfulDateTicks) {
        *other = fileTime + kTicksPerDay;  // just after midnight, on the date before it
        return true;
    }
    if (timeOfDay >= kTicksPerDay - kDoubtfulDateTicks && day >= kTicksPerDay) {
        *other = fileTime - kTicksPerDay;  // just before midnight, on the date after it
        return true;
    }
    return false;
}

bool SettleMidnightRun(std::vector<uint64_t>& times, const uint64_t* before, const uint64_t* after)
{
    const auto fitsAfter = [&](uint64_t t) { return !after || t <= *after; };
    uint64_t previous = before ? *before : 0;
    bool inOrder = true;
    for (uint64_t t : times) {
        if (t < previous) inOrder = false;
        previous = t;
    }
    if (times.empty() || (inOrder && fitsAfter(times.back()))) return false;
    // Each row on the earlier of its two readings that keeps the order: the
    // run then stays as near the row before as the rows allow.
    std::vector<uint64_t> settled;
    settled.reserve(times.size());
    previous = before ? *before : 0;
    for (uint64_t t : times) {
        uint64_t other = t;
        OtherMidnightReading(t, &other);
        const uint64_t earlier = std::min(t, other), later = std::max(t, other);
        const uint64_t chosen = earlier >= previous ? earlier : later;
        if (chosen < previous) return false;
        settled.push_back(chosen);
        previous = chosen;
    }
    if (!fitsAfter(settled.back())) return false;
    times = std::move(settled);
    return true;
}

void PutRowAt(ResultRow& row, uint64_t fileTime)
{
    const uint64_t timeOfDay = fileTime % kTicksPerDay;
    PutRowOnDay(row, fileTime - timeOfDay, timeOfDay);
}

bool ReadCsvRowTime(const std::vector<std::string>& fields, ResultRow& row, size_t* firstValue,
                    CsvRowCalendar& calendar)
{
    if (fields.size() < 2) return false;
    short hour = 0, minute = 0, second = 0, ms = 0;
    if (std::sscanf(fields[0].c_str(), "%hd:%hd:%hd.%hd", &hour, &minute, &second, &ms) != 4) return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0 || ms > 999)
        return false;
    const uint64_t timeOfDay =
        (((static_cast<uint64_t>(hour) * 60 + static_cast<uint64_t>(minute)) * 60 + static_cast<uint64_t>(second)) *
             1000 +
         static_cast<uint64_t>(ms)) *
        kTicksPerMs;
    *firstValue = 1;
    uint64_t day = 0;
    bool dated = false;
    short year = 0, month = 0, date = 0;
    if (ReadDateField(fields[1], &year, &month, &date)) {
        row.localTime = SYSTEMTIME{};
        row.localTime.wYear = static_cast<WORD>(year);
        row.localTime.wMonth = static_cast<WORD>(month);
        row.localTime.wDay = static_cast<WORD>(date);
        *firstValue = 2;
        dated = DayStart(row.localTime.wYear, row.localTime.wMonth, row.localTime.wDay, &day);
    }
    if (!dated) {
        if (!calendar.started) {
            DayStart(kImportYear, kImportMonth, kImportDay, &day);
        } else {
            day = calendar.day;
            if (timeOfDay < calendar.timeOfDay) day += kTicksPerDay;
        }
    }
    row.localFileTime = day + timeOfDay;
    calendar.started = true;
    calendar.day = day;
    calendar.timeOfDay = timeOfDay;
    return true;
}
