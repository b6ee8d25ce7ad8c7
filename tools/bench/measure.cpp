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
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
}

Measurement Repeat(const std::function<void()>& step, uint64_t unitsPerStep, double minSeconds, int rounds)
{
    std::vector<Measurement> all;
    for (int r = 0; r < rounds; ++r) {
        Measurement m;
        const double cpuStart = ThreadCpuSeconds();
        const double start = WallSeconds();
        do {
            step();
            m.count += unitsPerStep;
            m.seconds = WallSeconds() - start;
        } while (m.seconds < minSeconds);
        m.cpuSeconds = ThreadCpuSeconds() - cpuStart;
        all.push_back(m);
    }
    std::sort(all.begin(), all.end(),
              [](const Measurement& a, const Measurement& b) { return a.PerSecond() < b.PerSecond(); });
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
