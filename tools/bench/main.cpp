// The benchmark program: prints each figure of the program's own code beside
// a baseline measured in the same run. Not a test: nothing is asserted.
//   bench.exe [decode|link|row|reload|list|highspeed|timed]...   (all of them when none is named)
#include <cstdio>
#include <cstring>

#include "bench/bench.h"

int main(int argc, char** argv)
{
    auto wanted = [&](const char* name) {
        if (argc < 2) return true;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], name) == 0) return true;
        }
        return false;
    };
    std::printf("Pellucor benchmarks (each figure is the median of several rounds)\n");
    if (wanted("decode")) bench::DecodeSection();
    if (wanted("link")) bench::LinkSection();
    if (wanted("row")) bench::RowSection();
    if (wanted("reload")) bench::ReloadSection(100000);
    if (wanted("list")) bench::ListSection(1000000);
    if (wanted("highspeed")) bench::HighSpeedSection();
    if (wanted("timed")) bench::TimedSection();
    return 0;
}
