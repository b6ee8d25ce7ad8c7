#pragma once
// The process's millisecond clock, durations in the shape of a SYSTEMTIME and
// their texts.
#include <windows.h>

#include <cstdint>
#include <string>

// A duration or a calendar date and time, laid out as SYSTEMTIME so that one
// from the system clock or a date-time control passes unchanged: wYear and
// wMonth, wDayOfWeek (never read or written here), wDay, wHour, wMinute,
// wSecond, wMilliseconds.
using DurationParts = SYSTEMTIME;

// Milliseconds of a monotonic clock, the same for every thread.
uint64_t GetTimeMs();
// counter x 1000 / frequency without overflowing 64 bits.
uint64_t CounterToMs(int64_t counter, int64_t frequency);

// With the calendar flag, years and months count as 30.4375-day months and the
// days are added; without it the record is a time of day. A length for
// showing, not a point in time: 31 December and 1 January can give the same
// count. Points in time are compared with CalendarMs.
uint64_t DurationToMs(const DurationParts& parts, bool calendar);
// A local date and time as milliseconds on the real calendar (those of its
// FILETIME), so that every month and leap year has its true length and two
// dates compare and subtract as the clock on the wall does. 0 for a record
// that is no date (a 31 June, a month 13).
uint64_t CalendarMs(const SYSTEMTIME& time);
// Without the calendar flag the hours are not reduced to days. Every field
// keeps the low 16 bits of its value.
DurationParts MsToDuration(uint64_t ms, bool calendar);

// The text of a duration or date. Style bits:
//   0x1    word style ("2 Hours, 5 Minutes"); clear: numeric style ("2:5")
//   0x10   words: leave out years, months, days; numeric: leave out the time
//   0x20   words: leave out hours .. milliseconds; numeric: leave out the date
//   0x100  show seconds
//   0x200  show seconds and milliseconds
//   0x400  numeric: date as "13th September 2016"
//   0x800  numeric: the full year in "/9/2016" (else the year modulo 100)
//   0x1000 words: time units before date units; numeric: date before time
// In use: 0x111 and 0x101 (time left), 0x500 (a date and time), 1 (a length).
std::string FormatDuration(DurationParts parts, uint32_t style);
// MsToDuration with the calendar flag, then FormatDuration.
std::string FormatDurationMs(uint64_t ms, uint32_t style);

// "January" .. "December", otherwise "Unknown".
const char* GetMonthName(int month);
// "st", "nd", "rd" or "th".
const char* GetOrdinalSuffix(int day);
