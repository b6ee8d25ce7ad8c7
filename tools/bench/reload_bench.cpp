// (4) Reloading a results file of many rows through the row reader the views
// use (ReloadResultsFile, then ReadResultRow for every row), beside a plain
// sequential read of the same file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/strings.h"
#include "bench/bench.h"
#include "logging/multilog.h"
#include "logging/results_file.h"

namespace bench {

namespace {

ResultRow SampleRow(int64_t n)
{
    ResultRow row;
    std::memset(&row, 0, sizeof row);
    GetLocalTime(&row.localTime);
    row.elapsedMs = static_cast<uint64_t>(n) * 100;
    row.elapsedMsFull = static_cast<double>(row.elapsedMs);
    for (int k = 0; k < kResultInstrumentCount; ++k) {
        for (int i = 0; i < kResultValuesPerInstrument; ++i) row.values[k][i] = static_cast<double>(n) + i * 0.25 + k;
    }
    return row;
}

// The file: the first row appended by the program's writer (which makes the
// header), the rest written behind it in large blocks.
bool WriteResults(const char* path, int64_t rows)
{
    std::memset(MultilogRecords, 0, sizeof MultilogRecords);
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        MultilogRecords[k].slot = k;
        MultilogRecords[k].itemCount = kResultValuesPerInstrument;
        for (int i = 0; i < kResultValuesPerInstrument; ++i) MultilogRecords[k].items[i] = {GetFunctionCode(i), 1};
    }
    if (AppendResultRow(path, SampleRow(0)) != 0) return false;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER end = {};
    SetFilePointerEx(file, end, nullptr, FILE_END);
    std::vector<ResultRow> block;
    bool ok = true;
    for (int64_t n = 1; n < rows && ok; ++n) {
        block.push_back(SampleRow(n));
        if (block.size() == 512 || n == rows - 1) {
            DWORD written = 0;
            const DWORD bytes = static_cast<DWORD>(block.size() * sizeof(ResultRow));
            ok = WriteFile(file, block.data(), bytes, &written, nullptr) && written == bytes;
            block.clear();
        }
    }
    CloseHandle(file);
    return ok;
}

// Reads the whole file front to back in pieces of `chunk` bytes; the bytes read.
uint64_t ReadSequentially(const char* path, DWORD chunk)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    std::vector<char> buffer(chunk);
    uint64_t total = 0;
    DWORD got = 0;
    while (ReadFile(file, buffer.data(), chunk, &got, nullptr) && got > 0) total += got;
    CloseHandle(file);
    return total;
}

std::string RowsAndBytes(double seconds, int64_t rows)
{
    char text[128];
    std::snprintf(text, sizeof text, "%.0f ms: %s rows/s, %.0f MB/s", seconds * 1e3, Rate(rows / seconds).c_str(),
                  rows * static_cast<double>(sizeof(ResultRow)) / seconds / 1e6);
    return text;
}

}  // namespace

void ReloadSection(int64_t rows)
{
    char heading[128];
    std::snprintf(heading, sizeof heading, "(4) Reloading %s rows (%s-byte file)", Grouped(static_cast<double>(rows)).c_str(),
                  Grouped(static_cast<double>(ResultRowOffset(rows))).c_str());
    Heading(heading);
    const std::string folder = MakeWorkFolder("reload");
    const std::string path = folder + "TandrelResults.DAT";
    CopyBounded(ResultsFilePath, path.c_str());
    if (!WriteResults(path.c_str(), rows)) {
        Note("!! the results file could not be written; section skipped");
        RemoveWorkFolder(folder);
        return;
    }

    // Each way three times, in turns, from the (by then warm) file cache; the
    // median counts.
    std::vector<double> reload, byRow, byBlock;
    int64_t reloaded = 0;
    for (int round = 0; round < 3; ++round) {
        double start = WallSeconds();
        int64_t last = -1;
        ReadResultRow(-1, nullptr);
        reloaded = 0;
        if (ReloadResultsFile(nullptr, path.c_str(), &last)) {
            ResultRow row;
            for (int64_t n = 0; n <= last; ++n) reloaded += ReadResultRow(n, &row) == 0 ? 1 : 0;
        }
        reload.push_back(WallSeconds() - start);

        start = WallSeconds();
        ReadSequentially(path.c_str(), sizeof(ResultRow));
        byRow.push_back(WallSeconds() - start);
        start = WallSeconds();
        ReadSequentially(path.c_str(), 1 << 20);
        byBlock.push_back(WallSeconds() - start);
    }
    ReadResultRow(-1, nullptr);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    if (reloaded != rows) std::printf("  !! only %lld of the rows were read back\n", static_cast<long long>(reloaded));
    Line("ReloadResultsFile + ReadResultRow for every row", RowsAndBytes(median(reload), rows));
    Line("baseline: sequential ReadFile, one row (1,976 bytes) at a time", RowsAndBytes(median(byRow), rows));
    Line("baseline: sequential ReadFile, 1 MiB at a time", RowsAndBytes(median(byBlock), rows));
    RemoveWorkFolder(folder);
}

}  // namespace bench
