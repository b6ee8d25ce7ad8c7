// (4) Reloading a results file of many rows as the measure view does it,
// and every other pass over all of its rows (the trend points of the four
// panels in turn and together, the CSV export, the Excel export's table, the
// block reader they share, the single-row reader), each beside a plain
// sequential read of the same file in 1 MiB blocks; and what filling four
// fresh arrays with the points costs by itself.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/strings.h"
#include "bench/bench.h"
#include "logging/csv_files.h"
#include "logging/multilog.h"
#include "logging/result_list_rows.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "logging/run_state.h"
#include "views/office/excel_export.h"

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

// Items each instrument logs: what the exports write (a row holds 4 x 60
// values whatever the selections, so the file's size does not depend on it).
constexpr int kItemsPerInstrument = 10;

// The file: the first row appended by the program's writer (which makes the
// header), the rest written behind it in large blocks.
bool WriteResults(const char* path, int64_t rows)
{
    std::memset(MultilogRecords, 0, sizeof MultilogRecords);
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        MultilogRecords[k].slot = k;
        MultilogRecords[k].itemCount = kItemsPerInstrument;
        for (int i = 0; i < kItemsPerInstrument; ++i) MultilogRecords[k].items[i] = {GetFunctionCode(i), 1};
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

// Every data row of the table was filled (its last value cell has a text).
bool TableComplete(const ExcelTable& table, int64_t rows)
{
    if (table.size() != static_cast<size_t>(rows) + 1) return false;
    for (size_t r = 1; r < table.size(); ++r)
        if (table[r].empty() || table[r].back().text.empty()) return false;
    return true;
}

}  // namespace

void ReloadSection(int64_t rows)
{
    char heading[160];
    std::snprintf(heading, sizeof heading, "(4) Reloading %s rows (%s-byte file) and every whole-file pass over them",
                  Grouped(static_cast<double>(rows)).c_str(), Grouped(static_cast<double>(ResultRowOffset(rows))).c_str());
    Heading(heading);
    std::printf("  4 instruments x %d items logged; the trend panels show 4 values each\n", kItemsPerInstrument);
    const std::string folder = MakeWorkFolder("reload");
    const std::string path = folder + "TandrelResults.DAT";
    const std::string csv = folder + "export.txt";
    CopyBounded(ResultsFilePath, path.c_str());
    if (!WriteResults(path.c_str(), rows)) {
        Note("!! the results file could not be written; section skipped");
        RemoveWorkFolder(folder);
        return;
    }
    // Logging in real time (data mode 1), each panel showing its
    // instrument's first four values; the same rows held in memory for the
    // exports' memory forms, which write the same text without reading the
    // file.
    const int32_t dataMode = DataMode.load();
    DataMode = ModeRealTimeTable;
    for (int k = 0; k < kResultInstrumentCount; ++k)
        for (int t = 0; t < kTrendTraces; ++t) ResultsPanelTraces[k].item[t] = t;
    std::vector<ResultRow> held(static_cast<size_t>(rows));
    std::vector<ResultRow*> memoryRows(static_cast<size_t>(rows));
    for (int64_t n = 0; n < rows; ++n) {
        held[static_cast<size_t>(n)] = SampleRow(n);
        memoryRows[static_cast<size_t>(n)] = &held[static_cast<size_t>(n)];
    }
    auto listEveryRow = [rows] {
        ClearResultListRows(nullptr);
        AppendResultListRange(nullptr, rows);
    };
    auto pointsComplete = [rows] {
        for (const PanelTraces& traces : ResultsPanelTraces)
            if (traces.count != rows) return false;
        return true;
    };

    struct Pass {
        const char* what;
        std::function<bool()> run;  // false when the pass did not cover every row
        std::vector<double> seconds;
        bool complete = true;
    };
    std::vector<Pass> passes;
    auto add = [&passes](const char* what, std::function<bool()> run) { passes.push_back({what, std::move(run), {}}); };
    add("reload as the measure view does it (117, data mode 1)", [&] {
        // As clearing the results leaves the views, then the reload.
        ReadResultRow(-1, nullptr);
        ClearResultListRows(nullptr);
        for (int k = 0; k < kResultInstrumentCount; ++k) EmptyPlotPoints(k);
        int64_t last = -1;
        if (!ReloadResultsFile(nullptr, path.c_str(), &last)) return false;
        ResultCount = last;
        DispatchNewRow(RowDispatchWindows{}, last, true);
        return last == rows - 1 && pointsComplete();
    });
    add("trend points of the 4 panels rebuilt, one after another", [&] {
        ResultCount = rows - 1;
        CurrentRow = held.back();
        for (int k = 0; k < kResultInstrumentCount; ++k) {
            EmptyPlotPoints(k);
            RebuildPlotPoints(k);
        }
        return pointsComplete();
    });
    add("trend points of the 4 panels rebuilt together, one pass", [&] {
        ResultCount = rows - 1;
        CurrentRow = held.back();
        for (int k = 0; k < kResultInstrumentCount; ++k) EmptyPlotPoints(k);
        RebuildAllPlotPoints();
        return pointsComplete();
    });
    add("CSV export of every row (ExportResultsFileToCsv)", [&] {
        listEveryRow();
        DeleteFileA(csv.c_str());
        return ExportResultsFileToCsv(nullptr, csv.c_str()) == CsvExportOutcome::Written;
    });
    add("  the same rows from memory: writing alone", [&] {
        DeleteFileA(csv.c_str());
        return ExportMemoryResultsToCsv(nullptr, csv.c_str(), memoryRows.data(), rows) == CsvExportOutcome::Written;
    });
    add("Excel export's table of every row", [&] {
        listEveryRow();
        const ExcelTable table = BuildResultsTable(ListedResultsTableInput(static_cast<int>(rows), 0, nullptr));
        return TableComplete(table, rows);
    });
    // The table keeps the values as numbers, which is how Excel takes
    // them; this writes every cell's text as well, which shows what the
    // number texts cost.
    add("  the same rows from memory, with every cell's text", [&] {
        ResultsTableInput in = ListedResultsTableInput(static_cast<int>(rows), 0, nullptr);
        in.readRow = [&](int position, ResultRow& row) {
            row = *memoryRows[static_cast<size_t>(position)];
            return true;
        };
        const ExcelTable table = BuildResultsTable(in);
        bool texts = TableComplete(table, rows);
        for (size_t r = 1; r < table.size() && texts; ++r)
            for (size_t c = 0; c < table.Columns() && texts; ++c) texts = !table.Text(r, c).empty();
        return texts;
    });
    add("ResultRowReader for every row (how the passes read)", [&] {
        ResultRowReader reader(path.c_str());
        int64_t read = 0;
        for (int64_t n = 0; n < rows; ++n) read += reader.Row(n) ? 1 : 0;
        return read == rows;
    });
    add("ReadResultRow for every row (the single-row reader)", [&] {
        ReadResultRow(-1, nullptr);
        ResultRow row;
        int64_t read = 0;
        for (int64_t n = 0; n < rows; ++n) read += ReadResultRow(n, &row) == 0 ? 1 : 0;
        ReadResultRow(-1, nullptr);
        return read == rows;
    });
    // What storing the points costs by itself: the rebuild grows each
    // panel's array to the newest row + 10,000 points, in memory that is
    // fresh after a clear, and fills it.
    add("baseline: 4 fresh arrays filled with a point per row", [&] {
        bool filled = true;
        for (int k = 0; k < kResultInstrumentCount; ++k) {
            void* memory = std::realloc(nullptr, static_cast<size_t>(rows + kTrendPointStep) * sizeof(TrendPoint));
            auto* points = static_cast<TrendPoint*>(memory);
            if (!points) {
                filled = false;
                continue;
            }
            for (int64_t n = 0; n < rows; ++n) points[n] = TrendPoint{static_cast<uint32_t>(n), {1, 2, 3, 4}};
            filled = filled && points[rows - 1].elapsedMs == static_cast<uint32_t>(rows - 1);
            std::free(points);
        }
        return filled;
    });
    const uint64_t fileBytes = static_cast<uint64_t>(ResultRowOffset(rows));
    add("baseline: sequential ReadFile, one row (1,976 bytes) at a time",
        [&] { return ReadSequentially(path.c_str(), sizeof(ResultRow)) == fileBytes; });
    add("baseline: sequential ReadFile, 1 MiB at a time",
        [&] { return ReadSequentially(path.c_str(), 1 << 20) == fileBytes; });

    // Each pass three times, in turns, from the (by then warm) file cache;
    // the median counts.
    for (int round = 0; round < 3; ++round) {
        for (Pass& pass : passes) {
            const double start = WallSeconds();
            pass.complete = pass.run() && pass.complete;
            pass.seconds.push_back(WallSeconds() - start);
        }
    }
    ReadResultRow(-1, nullptr);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double block = median(passes.back().seconds);
    for (const Pass& pass : passes) {
        if (!pass.complete) std::printf("  !! %s did not cover every row\n", pass.what);
        const double seconds = median(pass.seconds);
        char figure[160];
        std::snprintf(figure, sizeof figure, "%s (%.1fx the 1 MiB read)", RowsAndBytes(seconds, rows).c_str(),
                      seconds / block);
        Line(pass.what, figure);
    }

    ClearResultListRows(nullptr);
    for (int k = 0; k < kResultInstrumentCount; ++k) EmptyPlotPoints(k);
    ResultCount = -1;
    DataMode = dataMode;
    RemoveWorkFolder(folder);
}

}  // namespace bench
