/*
 * Times benchmark steps and prints the figures. Repeat runs a step for several rounds against the
 * wall clock and the calling thread's CPU clock, and hands back the median round; Rate and Grouped
 * turn numbers into text, which Heading, Line and Note print and flush at once. MakeWorkFolder's
 * path ends in a backslash, and RemoveWorkFolder relies on that when it appends names to it.
 */
#include "bench/bench.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace bench {

double WallSeconds()
{
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency;
}

double ThreadCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    // Covers the calling thread alone: CPU time spent by a server thread answering it is not
    // counted.
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    auto seconds = [](const FILETIME& t) {
        // A FILETIME counts 100 ns units, so 10,000,000 of them make 1 second. The high half is
        // widened before the shift, or its bits would be lost.
        return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
}

Measurement Repeat(const std::function<void()>& step, uint64_t unitsPerStep, double minSeconds, int rounds,
                   const std::function<void()>& afterRound)
{
    std::vector<Measurement> all;
    for (int r = 0; r < rounds; ++r) {
        Measurement m;
        const double cpuStart = ThreadCpuSeconds();
        const double start = WallSeconds();
        // The step runs at least once, even when it alone outlasts minSeconds.
        do {
            step();
            m.count += unitsPerStep;
            m.seconds = WallSeconds() - start;
        } while (m.seconds < minSeconds);
        m.cpuSeconds = ThreadCpuSeconds() - cpuStart;
        all.push_back(m);
        // Called after both clocks are read, so its work stays out of the figures.
        if (afterRound) afterRound();
    }
    std::sort(all.begin(), all.end(),
              [](const Measurement& a, const Measurement& b) { return a.PerSecond() < b.PerSecond(); });
    // One whole round, so count, wall and CPU time belong together. Five rounds give index 2;
    // rounds must be at least 1.
    return all[all.size() / 2];
}

std::string Grouped(double value)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.0f", value);
    const char* p = digits;
    std::string text;
    if (*p == '-') text += *p++;
    for (size_t left = std::strlen(p); left > 0; --left) {
        text += *p++;
        // 1234567 gets a comma after the 1, with 6 digits left, and after the 4, with 3 left.
        if (left > 1 && (left - 1) % 3 == 0) text += ',';
    }
    return text;
}

std::string Rate(double perSecond)
{
    char text[32];
    if (perSecond >= 1e6)
        std::snprintf(text, sizeof text, "%.2f M", perSecond / 1e6);
    else if (perSecond >= 1e3)
        std::snprintf(text, sizeof text, "%.1f k", perSecond / 1e3);
    else
        std::snprintf(text, sizeof text, "%.1f ", perSecond);
    return text;
}

std::string AsciiValues(const std::vector<double>& values)
{
    std::string text;
    char number[32];
    for (size_t i = 0; i < values.size(); ++i) {
        std::snprintf(number, sizeof number, "%.5E", values[i]);
        if (i) text += ',';
        text += number;
    }
    return text;
}

std::string MakeWorkFolder(const char* tag)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    for (int n = 0;; ++n) {
        char path[MAX_PATH];
        std::snprintf(path, sizeof path, "%spellucor_bench_%s_%lu_%d\\", temp, tag, GetCurrentProcessId(), n);
        // Only a name already taken leads to the next n; any other error returns the path as it
        // is.
        if (CreateDirectoryA(path, nullptr) || GetLastError() != ERROR_ALREADY_EXISTS) return path;
    }
}

void RemoveWorkFolder(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            // Following these entries would recurse into the same folder or its parent.
            if (name == "." || name == "..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveWorkFolder(folder + name + "\\");
            else
                DeleteFileA((folder + name).c_str());
        } while (FindNextFileA(search, &found));
        // Closed before the removal below, since an open search handle can keep the directory in
        // use.
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

void Heading(const char* text)
{
    std::printf("\n%s\n", text);
    std::fflush(stdout);
}

void Line(const char* what, const std::string& figure)
{
    std::printf("  %-58s %s\n", what, figure.c_str());
    std::fflush(stdout);
}

void Note(const char* text)
{
    std::printf("  %s\n", text);
    std::fflush(stdout);
}

}  // namespace bench
