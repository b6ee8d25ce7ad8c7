#include "logging/result_list_rows.h"

#include <commctrl.h>

#include <climits>
#include <new>
#include <vector>

namespace {
std::vector<int64_t> Lines;
bool MemoryLines = false;

void TellCount(HWND list)
{
    // Lines are only ever added at the end: the list keeps its scroll
    // position and repaints only what changed.
    if (list)
        SendMessageA(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(Lines.size()),
                     LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}
}  // namespace

int AppendResultListRow(HWND list, int64_t row, bool memory)
{
    if (Lines.size() >= static_cast<size_t>(INT_MAX)) return -1;
    try {
        Lines.push_back(row);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    MemoryLines = memory;
    TellCount(list);
    return static_cast<int>(Lines.size() - 1);
}

void AppendResultListRange(HWND list, int64_t count)
{
    if (count <= 0) return;
    try {
        Lines.reserve(Lines.size() + static_cast<size_t>(count));
        for (int64_t n = 0; n < count && Lines.size() < static_cast<size_t>(INT_MAX); ++n) Lines.push_back(n);
    } catch (const std::bad_alloc&) {
    }
    MemoryLines = false;
    TellCount(list);
}

void ClearResultListRows(HWND list)
{
    Lines.clear();
    Lines.shrink_to_fit();
    MemoryLines = false;
    if (list) SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
}

int64_t ResultListRowIndex(int position)
{
    if (position < 0 || static_cast<size_t>(position) >= Lines.size()) return -1;
    return Lines[static_cast<size_t>(position)];
}

bool ResultListShowsMemoryRows() { return MemoryLines; }

int ResultListLineCount() { return static_cast<int>(Lines.size()); }
