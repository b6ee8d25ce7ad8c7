#pragma once
// The benchmark program's shared pieces: clocks, repeated measurement and
// the printed lines. Each section measures the program's own code beside a
// bare baseline over the same bytes, in the same run.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// Wall-clock seconds from the performance counter.
double WallSeconds();
// CPU seconds (user and kernel) of the calling thread.
double ThreadCpuSeconds();

struct Measurement {
    double seconds = 0;     // wall time of the counted work
    double cpuSeconds = 0;  // CPU time of the calling thread for it
    uint64_t count = 0;     // units of work done (values, round trips, rows)
    double PerSecond() const { return seconds > 0 ? count / seconds : 0; }
    double MicrosPerUnit() const { return count ? seconds * 1e6 / count : 0; }
    double CpuMicrosPerUnit() const { return count ? cpuSeconds * 1e6 / count : 0; }
};

// Runs step (which does `unitsPerStep` units of work) until at least
// minSeconds have passed, `rounds` times, and returns the round with the
// median rate: one slow round on a busy machine does not set the figure.
// afterRound (when given) runs between the rounds, outside the clocks.
Measurement Repeat(const std::function<void()>& step, uint64_t unitsPerStep, double minSeconds, int rounds = 5,
                   const std::function<void()>& afterRound = {});

// "12,345,678" style, and a rate with its unit prefix ("3.21 M").
std::string Grouped(double value);
std::string Rate(double perSecond);

// Prints a section heading and a line of one figure beside its baseline.
void Heading(const char* text);
void Line(const char* what, const std::string& figure);
void Note(const char* text);

// Comma-separated values in the scientific form of six significant digits
// ("-1.23456E+02"), the way the instruments write a value reply in ASCII.
std::string AsciiValues(const std::vector<double>& values);

// A fresh folder under the temporary folder (ending in a backslash), and
// removing it with everything in it.
std::string MakeWorkFolder(const char* tag);
void RemoveWorkFolder(const std::string& folder);

// The sections.
void DecodeSection();
void LinkSection();
void RowSection();
void ReloadSection(int64_t rows);
void ListSection(int64_t rows);
void HighSpeedSection();
void TimedSection();

}  // namespace bench
