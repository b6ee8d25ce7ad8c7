/*
 * Reads a millisecond clock and converts between millisecond counts, date and time fields and
 * display text. FormatDurationMs runs the longest path: MsToDuration splits the count into fields,
 * and FormatDuration passes them to the word or the numeric writer. The word writer works from two
 * tables of units; the numeric one builds a time and a date part and joins them. Lengths use an
 * average month, while CalendarMs leaves the calendar to the system.
 */
#include "base/timeutil.h"

#include <iterator>

#include "base/strings.h"

namespace {
// A twelfth of 365.25 days, so twelve of these months make an average year with its leap-day
// share.
constexpr double kDaysPerMonth = 30.4375;
constexpr uint64_t kMsPerDay = 86400000;
constexpr uint64_t kMsPerHour = 3600000;
constexpr uint64_t kMsPerMinute = 60000;

// The performance counter's frequency, read once; 0 when there is none.
int64_t CounterFrequency()
{
    static const int64_t frequency = [] {
        LARGE_INTEGER value;
        return QueryPerformanceFrequency(&value) ? value.QuadPart : 0;
    }();
    return frequency;
}

// Higher bits are lost: 70000 hours are stored as 4464.
WORD Low16(uint64_t value) { return static_cast<WORD>(value & 0xFFFF); }
}  // namespace

uint64_t GetTimeMs()
{
    int64_t frequency = CounterFrequency();
    // Without a performance counter the system's tick count, also in milliseconds, serves as the
    // clock.
    if (frequency <= 0) return GetTickCount();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return CounterToMs(counter.QuadPart, frequency);
}

uint64_t CounterToMs(int64_t counter, int64_t frequency)
{
    // counter x 1000 overflows once the counter passes 2^63 / 1000 (about
    // 10 days of a 10 MHz counter): scale whole seconds and the rest apart.
    int64_t seconds = counter / frequency;
    int64_t rest = counter % frequency;
    return static_cast<uint64_t>(seconds * 1000 + rest * 1000 / frequency);
}

// The year and month part is cut to whole days before the days are added: 1 year, 1 month and 4
// days are 13 x 30.4375 = 395.6875, so 395 + 4 = 399 days. MsToDuration keeps such fractions, so a
// round trip need not return the same count.
uint64_t DurationToMs(const DurationParts& parts, bool calendar)
{
    uint64_t days = 0;
    if (calendar)
        days = parts.wDay + static_cast<uint64_t>((parts.wYear * 12.0 + parts.wMonth) * kDaysPerMonth);
    return (((days * 24 + parts.wHour) * 60 + parts.wMinute) * 60 + parts.wSecond) * 1000 + parts.wMilliseconds;
}

uint64_t CalendarMs(const SYSTEMTIME& time)
{
    FILETIME file;
    if (!SystemTimeToFileTime(&time, &file)) return 0;
    // FILETIME holds one 64-bit count in two 32-bit halves; the cast comes first so that the shift
    // does not lose the high half.
    const uint64_t ticks = (static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    return ticks / 10000;  // 100 ns ticks
}

DurationParts MsToDuration(uint64_t ms, bool calendar)
{
    DurationParts parts{};
    if (calendar) {
        // Each larger unit is taken off in milliseconds and the days are counted anew. 400 days
        // give 1 year (365.25 days), then 1 month (30.4375), then 4 days; the 0.3125 day left over
        // becomes 7 hours and 30 minutes below.
        uint64_t days = ms / 1000 / 60 / 60 / 24;
        uint64_t years = static_cast<uint64_t>(days / kDaysPerMonth / 12.0);
        ms -= static_cast<uint64_t>(years * 12 * kDaysPerMonth * 24 * 60 * 60 * 1000);
        days = ms / 1000 / 60 / 60 / 24;
        uint64_t months = static_cast<uint64_t>(days / kDaysPerMonth);
        ms -= static_cast<uint64_t>(kDaysPerMonth * months * 24 * 60 * 60 * 1000);
        days = ms / 1000 / 60 / 60 / 24;
        ms -= days * kMsPerDay;
        parts.wYear = Low16(years);
        parts.wMonth = Low16(months);
        parts.wDay = Low16(days);
    }
    uint64_t hours = ms / 1000 / 60 / 60;
    ms -= hours * kMsPerHour;
    uint64_t minutes = ms / 1000 / 60;
    ms -= minutes * kMsPerMinute;
    uint64_t seconds = ms / 1000;
    parts.wHour = Low16(hours);
    parts.wMinute = Low16(minutes);
    parts.wSecond = Low16(seconds);
    parts.wMilliseconds = Low16(ms - seconds * 1000);
    return parts;
}

namespace {
// One row per unit: its text in the singular, the field that holds its value and the style bits
// that govern it.
struct WordUnit {
    const char* format;
    WORD DurationParts::*field;
    bool dateUnit;
    uint32_t needs;  // style bits of which one must be set; 0 for none
};
const WordUnit kDateUnits[] = {
    {"%d Year", &DurationParts::wYear, true, 0},
    {"%d Month", &DurationParts::wMonth, true, 0},
    {"%d Day", &DurationParts::wDay, true, 0},
};
const WordUnit kTimeUnits[] = {
    {"%d Hour", &DurationParts::wHour, false, 0},
    {"%d Minute", &DurationParts::wMinute, false, 0},
    {"%d Second", &DurationParts::wSecond, false, 0x300},
    {"%d Millisecond", &DurationParts::wMilliseconds, false, 0x200},
};

// Adds each wanted unit that is not 0, followed by a comma and a blank, so the text may end in a
// separator that WordDuration cuts off.
void AppendWords(std::string& text, const DurationParts& parts, uint32_t style, const WordUnit* units, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const WordUnit& unit = units[i];
        if (style & (unit.dateUnit ? 0x10u : 0x20u)) continue;
        if (unit.needs && !(style & unit.needs)) continue;
        int value = parts.*unit.field;
        if (value == 0) continue;
        text += StringPrintf(unit.format, value);
        // The plural "s" goes between the unit's name and the separator: "1 Hour, " but "2 Hours,
        // ".
        text += value == 1 ? ", " : "s, ";
    }
}

std::string WordDuration(const DurationParts& parts, uint32_t style)
{
    std::string text;
    if (style & 0x1000) {
        AppendWords(text, parts, style, kTimeUnits, std::size(kTimeUnits));
        AppendWords(text, parts, style, kDateUnits, std::size(kDateUnits));
    } else {
        AppendWords(text, parts, style, kDateUnits, std::size(kDateUnits));
        AppendWords(text, parts, style, kTimeUnits, std::size(kTimeUnits));
    }
    size_t comma = text.rfind(',');
    // The last comma always belongs to the separator after the final unit. Style 0x111 turns 2 h,
    // 5 min and 5 s into "2 Hours, 5 Minutes, 5 Seconds".
    if (comma != std::string::npos) text.erase(comma);
    return text.empty() ? "0 Seconds" : text;
}

// Numbers are not padded with zeros. Style 0x500 writes 13 September 2016, 14:05:09 as "14:5:9
// 13th September 2016".
std::string NumericDuration(const DurationParts& parts, uint32_t style)
{
    std::string time;
    if (!(style & 0x10)) {
        time = StringPrintf("%d:%d", parts.wHour, parts.wMinute);
        if (style & 0x300) time += StringPrintf(":%d", parts.wSecond);
        if (style & 0x200) time += StringPrintf(".%d", parts.wMilliseconds);
    }
    std::string date;
    if (!(style & 0x20)) {
        date = StringPrintf("%d", parts.wDay);
        if (style & 0x400)
            date += StringPrintf("%s %s %d", GetOrdinalSuffix(parts.wDay), GetMonthName(parts.wMonth), parts.wYear);
        else
            date += StringPrintf("/%d/%d", parts.wMonth, (style & 0x800) ? parts.wYear : parts.wYear % 100);
    }
    const std::string& first = (style & 0x1000) ? date : time;
    const std::string& second = (style & 0x1000) ? time : date;
    // With one part left out no blank is added.
    if (first.empty() || second.empty()) return first + second;
    return first + " " + second;
}
}  // namespace

std::string FormatDuration(DurationParts parts, uint32_t style)
{
    return (style & 0x1) ? WordDuration(parts, style) : NumericDuration(parts, style);
}

// The calendar flag is set, so long counts are split into years, months and days; a style with
// 0x10 and 0x1 then leaves those out of the text.
std::string FormatDurationMs(uint64_t ms, uint32_t style) { return FormatDuration(MsToDuration(ms, true), style); }

const char* GetMonthName(int month)
{
    static const char* const kNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    // Months count from 1; the range test comes before the table is read, so 0 or 13 gives
    // "Unknown".
    return month >= 1 && month <= 12 ? kNames[month - 1] : "Unknown";
}

const char* GetOrdinalSuffix(int day)
{
    switch (day) {
    case 1: case 21: case 31: return "st";
    case 2: case 22: return "nd";
    case 3: case 23: return "rd";
    // 11, 12 and 13 land here too, since the cases list whole days and not last digits.
    default: return "th";
    }
}
