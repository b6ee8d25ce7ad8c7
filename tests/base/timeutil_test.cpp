/*
 * Checks the conversions between milliseconds and calendar parts, the two text styles for such
 * parts, and the clock. Most tests walk a table of inputs and expected results, with Parts
 * building the structures. The two directions of conversion use different month lengths, so the
 * tables are not mirror images of each other, and a value need not survive a round trip.
 */
#include "base/timeutil.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Takes plain ints so that the tables need no casts. Values are cut to 16 bits, and the day of the
// week is left at 0.
DurationParts Parts(int years, int months, int days, int hours, int minutes, int seconds, int ms)
{
    DurationParts parts{};
    parts.wYear = static_cast<WORD>(years);
    parts.wMonth = static_cast<WORD>(months);
    parts.wDayOfWeek = 0;
    parts.wDay = static_cast<WORD>(days);
    parts.wHour = static_cast<WORD>(hours);
    parts.wMinute = static_cast<WORD>(minutes);
    parts.wSecond = static_cast<WORD>(seconds);
    parts.wMilliseconds = static_cast<WORD>(ms);
    return parts;
}

// Compares field by field so that a failure names the unit that is wrong. The day of the week is
// not compared.
void ExpectParts(const DurationParts& actual, const DurationParts& expected, uint64_t ms, bool calendar)
{
    EXPECT_EQ(actual.wYear, expected.wYear) << ms << " calendar " << calendar;
    EXPECT_EQ(actual.wMonth, expected.wMonth) << ms << " calendar " << calendar;
    EXPECT_EQ(actual.wDay, expected.wDay) << ms << " calendar " << calendar;
    EXPECT_EQ(actual.wHour, expected.wHour) << ms << " calendar " << calendar;
    EXPECT_EQ(actual.wMinute, expected.wMinute) << ms << " calendar " << calendar;
    EXPECT_EQ(actual.wSecond, expected.wSecond) << ms << " calendar " << calendar;
    EXPECT_EQ(actual.wMilliseconds, expected.wMilliseconds) << ms << " calendar " << calendar;
}

// Both constants are in milliseconds.
constexpr uint64_t kDay = 86400000;
constexpr uint64_t kHour = 3600000;

TEST(MsToDuration, SplitsIntoUnits)
{
    // One of each unit. Without the calendar, days are folded into the hours, so the same value
    // gives 25 hours instead of 1 day and 1 hour.
    const uint64_t dayHourMinuteSecondMs = kDay + kHour + 60000 + 1000 + 1;
    const struct {
        uint64_t ms;
        bool calendar;
        DurationParts parts;
    } cases[] = {
        {0, false, Parts(0, 0, 0, 0, 0, 0, 0)},
        {0, true, Parts(0, 0, 0, 0, 0, 0, 0)},
        {dayHourMinuteSecondMs, false, Parts(0, 0, 0, 25, 1, 1, 1)},
        {dayHourMinuteSecondMs, true, Parts(0, 0, 1, 1, 1, 1, 1)},
        {30 * kDay, true, Parts(0, 0, 30, 0, 0, 0, 0)},
        {31 * kDay, true, Parts(0, 1, 0, 13, 30, 0, 0)},
        {400 * kDay, true, Parts(1, 1, 4, 7, 30, 0, 0)},
        {50 * kHour, false, Parts(0, 0, 0, 50, 0, 0, 0)},
        {50 * kHour, true, Parts(0, 0, 2, 2, 0, 0, 0)},
        {65536 * kHour + 5 * 60000, false, Parts(0, 0, 0, 0, 5, 0, 0)},  // hours keep their low 16 bits
        {999, false, Parts(0, 0, 0, 0, 0, 0, 999)},
    };
    // The calendar splits by average lengths, a year of 365.25 days and a month of 30.4375. 31
    // days leave 0.5625 of a day, or 13:30, after one month. 400 days leave 34.75 after the year
    // and 4.3125 after the month, which is 4 days and 7:30. 30 days are short of a month and stay
    // days.
    for (const auto& c : cases) ExpectParts(MsToDuration(c.ms, c.calendar), c.parts, c.ms, c.calendar);
}

TEST(DurationToMs, CalendarAndTimeOfDay)
{
    const struct {
        DurationParts parts;
        bool calendar;
        uint64_t ms;
    } cases[] = {
        {Parts(0, 1, 0, 0, 0, 0, 0), true, 30 * kDay},
        {Parts(0, 2, 0, 0, 0, 0, 0), true, 60 * kDay},
        {Parts(0, 12, 0, 0, 0, 0, 0), true, 365 * kDay},
        {Parts(0, 13, 0, 0, 0, 0, 0), true, 395 * kDay},
        {Parts(1, 0, 0, 0, 0, 0, 0), true, 365 * kDay},
        {Parts(0, 0, 1, 1, 1, 1, 1), true, kDay + kHour + 60000 + 1000 + 1},
        {Parts(2016, 9, 13, 14, 5, 3, 7), false, 14 * kHour + 5 * 60000 + 3000 + 7},
    };
    // In this direction twelve months make a year of 365 days and the months left over count 30
    // each, so 13 months are 365 + 30 = 395 days. Without the calendar flag the date is ignored
    // and just the time of day counts.
    for (const auto& c : cases) EXPECT_EQ(DurationToMs(c.parts, c.calendar), c.ms);
    // Not inverses: a month is 30 days one way, 30.4375 the other.
    EXPECT_EQ(MsToDuration(DurationToMs(Parts(0, 1, 0, 0, 0, 0, 0), true), true).wDay, 30);
}

TEST(FormatDuration, WordStyle)
{
    const struct {
        DurationParts parts;
        uint32_t style;
        const char* text;
    } cases[] = {
        {Parts(0, 0, 0, 2, 5, 3, 0), 0x111, "2 Hours, 5 Minutes, 3 Seconds"},
        {Parts(0, 0, 1, 1, 1, 1, 0), 0x1, "1 Day, 1 Hour, 1 Minute"},
        {Parts(0, 0, 0, 0, 0, 0, 0), 0x111, "0 Seconds"},
        {Parts(0, 0, 0, 0, 0, 0, 999), 0x111, "0 Seconds"},
        {Parts(0, 0, 0, 0, 0, 0, 999), 0x201, "999 Milliseconds"},
        {Parts(0, 0, 0, 0, 0, 1, 1), 0x201, "1 Second, 1 Millisecond"},
        {Parts(2, 1, 3, 0, 0, 0, 0), 0x1, "2 Years, 1 Month, 3 Days"},
        {Parts(2, 1, 3, 4, 0, 0, 0), 0x11, "4 Hours"},
        {Parts(2, 1, 3, 4, 0, 9, 0), 0x121, "2 Years, 1 Month, 3 Days"},
        {Parts(0, 0, 3, 4, 5, 0, 0), 0x1001, "4 Hours, 5 Minutes, 3 Days"},
        {Parts(0, 0, 0, 0, 0, 7, 0), 0x1, "0 Seconds"},  // seconds need 0x100
        {Parts(0, 0, 0, 0, 0, 7, 0), 0x101, "7 Seconds"},
    };
    // Bit 0x1 selects words. Units of zero are left out, and "0 Seconds" stands in when nothing
    // remains. 0x100 adds seconds, 0x200 seconds and milliseconds, 0x10 drops the date, 0x20 drops
    // the time, and 0x1000 puts the time before the date.
    for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.parts, c.style), c.text) << std::hex << c.style;
}

TEST(FormatDuration, NumericStyle)
{
    const DurationParts when = Parts(2016, 9, 13, 14, 5, 3, 7);
    const std::pair<uint32_t, const char*> cases[] = {
        {0x500, "14:5:3 13th September 2016"},
        {0x1500, "13th September 2016 14:5:3"},
        {0x0, "14:5 13/9/16"},
        {0x800, "14:5 13/9/2016"},
        {0x200, "14:5:3.7 13/9/16"},
        {0x110, "13/9/16"},
        {0x120, "14:5:3"},
        {0x130, ""},
        {0x100, "14:5:3 13/9/16"},
    };
    // Without bit 0x1 the time comes first, and 0x1000 reverses that, the opposite of the word
    // style. 0x400 writes the date out, 0x800 gives a four-digit year, and 0x10 with 0x20 leaves
    // an empty text. Numbers are not padded: ".7" means 7 milliseconds.
    for (auto [style, text] : cases) EXPECT_EQ(FormatDuration(when, style), text) << std::hex << style;
}

TEST(FormatDuration, OrdinalDaysInTheNumericStyle)
{
    // 11, 12 and 13 take "th" although they end in 1, 2 and 3, while 21, 22 and 23 follow their
    // last digit. Day 0 is accepted as well.
    const std::pair<int, const char*> cases[] = {
        {1, "st"}, {21, "st"}, {31, "st"}, {2, "nd"}, {22, "nd"}, {3, "rd"}, {23, "rd"},
        {11, "th"}, {12, "th"}, {13, "th"}, {4, "th"}, {30, "th"}, {0, "th"},
    };
    for (auto [day, suffix] : cases) {
        EXPECT_STREQ(GetOrdinalSuffix(day), suffix) << day;
        // 0x400 writes the date out and 0x10 drops the time, leaving the day with its suffix, the
        // month and the year.
        EXPECT_EQ(FormatDuration(Parts(2020, 1, day, 0, 0, 0, 0), 0x410),
                  std::to_string(day) + suffix + " January 2020");
    }
}

TEST(FormatDurationMs, UsesTheCalendar)
{
    // 31 days exceed the average month by 13.5 hours, hence the hours and minutes.
    EXPECT_EQ(FormatDurationMs(31 * kDay, 1), "1 Month, 13 Hours, 30 Minutes");
    EXPECT_EQ(FormatDurationMs(0, 1), "0 Seconds");
}

TEST(GetMonthName, NamesAndUnknown)
{
    EXPECT_STREQ(GetMonthName(1), "January");
    EXPECT_STREQ(GetMonthName(9), "September");
    EXPECT_STREQ(GetMonthName(12), "December");
    EXPECT_STREQ(GetMonthName(0), "Unknown");
    EXPECT_STREQ(GetMonthName(13), "Unknown");
}

TEST(CounterToMs, NoOverflowForLargeCounts)
{
    const struct {
        int64_t counter, frequency;
        uint64_t ms;
    } cases[] = {
        {0, 10000000, 0},
        {12345, 1000, 12345},
        {10000000 + 9999, 10000000, 1000},
        {3579545, 3579545, 1000},
        // 2^62 ticks of a 10 MHz counter: counter x 1000 alone would overflow.
        {int64_t{1} << 62, 10000000, 461168601842738ull},
        {INT64_MAX, 1000000000, 9223372036854ull},
    };
    // Results are rounded down: 10009999 ticks at 10 MHz are 1000.9999 ms and give 1000.
    for (const auto& c : cases) EXPECT_EQ(CounterToMs(c.counter, c.frequency), c.ms) << c.counter;
}

TEST(GetTimeMs, MonotonicMillisecondsOnEveryThread)
{
    uint64_t before = GetTimeMs();
    Sleep(50);
    uint64_t after = GetTimeMs();
    // The lower bound sits under the 50 ms slept to allow for timer granularity, and the upper one
    // is wide enough for a loaded machine.
    EXPECT_GE(after - before, 40u);
    EXPECT_LT(after - before, 10000u);
    uint64_t other = 0;
    // Joined at once, so the other thread's reading falls between the two taken here; the checks
    // below need that order to compare clocks across threads.
    std::thread([&other] { other = GetTimeMs(); }).join();
    EXPECT_GE(other, after);
    EXPECT_GE(GetTimeMs(), other);
}

}  // namespace
