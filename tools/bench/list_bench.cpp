// (5) The results list at scale: a million lines appended one by one as a
// run appends them, and one page repainted at the start, the middle and the
// end, each beside ReadResultRow alone for the rows that page shows.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/control_ids.h"
#include "base/strings.h"
#include "bench/bench.h"
#include "logging/multilog.h"
#include "logging/result_list_rows.h"
#include "logging/results_file.h"
#include "views/results_list.h"

namespace bench {

namespace {

constexpr const char* kHostClass = "PellucorBenchListHost";

// What the list asked for while it painted.
struct PaintCounts {
    uint64_t cells = 0;
    double cellSeconds = 0;  // spent making the cells' texts
    std::set<int> lines;
    std::vector<std::string> texts;  // of the first paint
};
PaintCounts Counts;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->idFrom == kResultsList && header->code == LVN_GETDISPINFOA) {
            auto* info = reinterpret_cast<NMLVDISPINFOA*>(lParam);
            ++Counts.cells;
            Counts.lines.insert(info->item.iItem);
            const double start = WallSeconds();
            GetResultCellText(info);
            Counts.cellSeconds += WallSeconds() - start;
            if (Counts.texts.size() < 4096 && (info->item.mask & LVIF_TEXT)) Counts.texts.push_back(info->item.pszText);
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

ResultRow SampleRow(int64_t n)
{
    ResultRow row;
    std::memset(&row, 0, sizeof row);
    GetLocalTime(&row.localTime);
    SystemTimeToFileTime(&row.localTime, reinterpret_cast<FILETIME*>(&row.localFileTime));
    row.elapsedMs = static_cast<uint64_t>(n) * 100;
    for (int k = 0; k < kResultInstrumentCount; ++k)
        for (int i = 0; i < kResultValuesPerInstrument; ++i) row.values[k][i] = n * 0.001 + i + k * 100.0;
    return row;
}

// A results file of `rows` rows: real rows around the three pages measured,
// the rest left as the zeros of a file extended to its full size (sparse
// where the file system allows), which the reader treats as any other row.
bool WriteResults(const char* path, int64_t rows, const std::vector<int64_t>& pageStarts, int pageRows)
{
    DeleteFileA(path);
    if (AppendResultRow(path, SampleRow(0)) != 0) return false;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    LARGE_INTEGER end;
    end.QuadPart = ResultRowOffset(rows);
    ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    for (int64_t start : pageStarts) {
        for (int64_t n = std::max<int64_t>(0, start - pageRows); ok && n < std::min(rows, start + 2 * pageRows); ++n) {
            const ResultRow row = SampleRow(n);
            LARGE_INTEGER at;
            at.QuadPart = ResultRowOffset(n);
            DWORD written = 0;
            ok = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
                 WriteFile(file, &row, sizeof row, &written, nullptr) && written == sizeof row;
        }
    }
    CloseHandle(file);
    return ok;
}

std::string Millis(double seconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    return text;
}

}  // namespace

void ListSection(int64_t rows)
{
    char heading[128];
    std::snprintf(heading, sizeof heading, "(5) The results list at %s rows", Grouped(static_cast<double>(rows)).c_str());
    Heading(heading);

    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kHostClass;
    RegisterClassA(&wc);
    // The size of the list in the program's window as it starts.
    HWND host = CreateWindowA(kHostClass, "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 340, nullptr,
                              nullptr, nullptr, nullptr);
    HWND list = CreateWindowA(WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL |
                                                    LVS_SHOWSELALWAYS,
                              6, 6, 850, 286, host, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kResultsList)), nullptr,
                              nullptr);
    if (!host || !list) {
        Note("!! no window (is there a display?); section skipped");
        return;
    }

    // A typical selection: 18 values of instrument 1, 6 of instrument 2.
    std::memset(MultilogRecords, 0, sizeof MultilogRecords);
    for (int k = 0; k < 2; ++k) {
        MultilogRecords[k].slot = k;
        MultilogRecords[k].itemCount = k == 0 ? 18 : 6;
        for (int i = 0; i < MultilogRecords[k].itemCount; ++i) {
            MultilogRecords[k].items[i] = {GetFunctionCode(i + 1), 1};
            MultilogRecords[k].functionIndex[i] = i + 1;
        }
    }
    SetResultListColumns(list, false);

    const int pageRows = std::max(1, static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0)));
    const std::vector<int64_t> pageStarts = {0, rows / 2, rows - pageRows};
    const std::string folder = MakeWorkFolder("list");
    const std::string path = folder + "TandrelResults.DAT";
    CopyBounded(ResultsFilePath, path.c_str());
    if (!WriteResults(path.c_str(), rows, pageStarts, pageRows)) {
        Note("!! the results file could not be written; section skipped");
        DestroyWindow(host);
        RemoveWorkFolder(folder);
        return;
    }

    // Appending as a run does: one line per row, the list told of new lines
    // by its own timer, so messages are let through as a run's rows would
    // be; the list follows its end.
    auto pump = [] {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    };
    ClearResultListRows(list);
    double start = WallSeconds();
    for (int64_t n = 0; n < rows; ++n) {
        AppendResultListRow(list, n, false, true);
        if (n % 1000 == 999) pump();
    }
    FlushResultList(list);
    pump();
    const double appendOne = WallSeconds() - start;
    // The same with the list told of every line at once: what the coalescing
    // saves (fewer rows: it is slow).
    const int64_t eachRows = std::min<int64_t>(rows, 200);
    ClearResultListRows(list);
    start = WallSeconds();
    for (int64_t n = 0; n < eachRows; ++n) {
        AppendResultListRow(list, n, false, true);
        FlushResultList(list);
    }
    const double appendTold = WallSeconds() - start;
    ClearResultListRows(list);
    start = WallSeconds();
    AppendResultListRange(list, rows);
    FlushResultList(list);
    const double appendRange = WallSeconds() - start;
    char text[160];
    std::snprintf(text, sizeof text, "%s, %.2f us per row", Millis(appendOne).c_str(), appendOne * 1e6 / rows);
    Line("AppendResultListRow, one line at a time (list told by its timer)", text);
    std::snprintf(text, sizeof text, "%s for %lld rows, %.2f us per row", Millis(appendTold).c_str(),
                  static_cast<long long>(eachRows), appendTold * 1e6 / eachRows);
    Line("the same, the list told of each line at once", text);
    Line("AppendResultListRange, all lines at once (a reload)", Millis(appendRange));
    std::snprintf(text, sizeof text, "%d lines", static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)));
    Line("lines the list holds", text);

    const char* names[] = {"start", "middle", "end"};
    for (size_t p = 0; p < pageStarts.size(); ++p) {
        const int64_t first = pageStarts[p];
        // Shows the page: its last line at the bottom, then its first at the top.
        SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(first + pageRows - 1), FALSE);
        SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(first), FALSE);
        UpdateWindow(list);
        Counts = PaintCounts{};
        uint64_t paints = 0;
        const Measurement paint = Repeat(
            [&] {
                ++paints;
                // Reading another row first: the page's rows are read again.
                ResultRow scratch;
                ReadResultRow(first == 0 ? rows - 1 : 0, &scratch);
                RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            },
            1, 0.3, 5);
        const uint64_t cellsPerPaint = paints ? Counts.cells / paints : 0;
        const double textSeconds = paints ? Counts.cellSeconds / paints : 0;
        const size_t linesPainted = Counts.lines.size();

        // The same texts drawn straight on the list's window, one line per
        // text: what drawing them costs without the list.
        const std::vector<std::string> texts(Counts.texts.begin(),
                                             Counts.texts.begin() + static_cast<long>(std::min<uint64_t>(
                                                                        Counts.texts.size(), cellsPerPaint)));
        const Measurement draw = Repeat(
            [&] {
                HDC dc = GetDC(list);
                HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)));
                RECT cell{0, 0, 100, 16};
                for (size_t i = 0; i < texts.size(); ++i) {
                    OffsetRect(&cell, 0, 0);
                    cell.left = static_cast<LONG>(i % 8) * 100;
                    cell.right = cell.left + 100;
                    cell.top = static_cast<LONG>(i / 8) * 16;
                    cell.bottom = cell.top + 16;
                    DrawTextA(dc, texts[i].c_str(), -1, &cell, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
                }
                SelectObject(dc, old);
                ReleaseDC(list, dc);
                GdiFlush();
            },
            1, 0.3, 5);

        // The list drawing the same page into a memory bitmap: its own work,
        // without showing it on the display.
        HDC screen = GetDC(list);
        HDC memory = CreateCompatibleDC(screen);
        RECT client;
        GetClientRect(list, &client);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
        const Measurement print = Repeat(
            [&] {
                ResultRow scratch;
                ReadResultRow(first == 0 ? rows - 1 : 0, &scratch);
                SendMessageA(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
            },
            1, 0.3, 5);
        SelectObject(memory, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(list, screen);

        const Measurement read = Repeat(
            [&] {
                ResultRow row;
                ReadResultRow(first == 0 ? rows - 1 : 0, &row);
                for (int64_t n = first; n < first + static_cast<int64_t>(linesPainted); ++n) ReadResultRow(n, &row);
            },
            1, 0.3, 5);
        std::snprintf(text, sizeof text, "%s (%zu lines, %llu cell requests taking %s)",
                      Millis(paint.MicrosPerUnit() / 1e6).c_str(), linesPainted,
                      static_cast<unsigned long long>(cellsPerPaint), Millis(textSeconds).c_str());
        Line((std::string("page repaint at the ") + names[p]).c_str(), text);
        std::snprintf(text, sizeof text, "%s (the repaint costs %.0f times as much)", Millis(read.MicrosPerUnit() / 1e6).c_str(),
                      read.MicrosPerUnit() > 0 ? paint.MicrosPerUnit() / read.MicrosPerUnit() : 0.0);
        Line("baseline: ReadResultRow of the same rows", text);
        std::snprintf(text, sizeof text, "%s (%zu texts)", Millis(draw.MicrosPerUnit() / 1e6).c_str(), texts.size());
        Line("baseline: DrawTextA of the same texts on the list's window", text);
        Line("the list drawing the page into a memory bitmap (WM_PRINTCLIENT)", Millis(print.MicrosPerUnit() / 1e6));
    }

    ReadResultRow(-1, nullptr);
    ClearResultListRows(list);
    DestroyWindow(host);
    std::memset(MultilogRecords, 0, sizeof MultilogRecords);
    RemoveWorkFolder(folder);
}

}  // namespace bench
