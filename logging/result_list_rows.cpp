/*
 * Keeps the row index behind each line in one shared vector and passes only its size to the list
 * view, in batches. Adding stores the row at once, marks the list as pending and starts a one-shot
 * timer; the timer or a flush then runs Sync, which sends the count. Until then, lookups here
 * already find lines the list does not count yet. Nothing is locked, so calls belong on the list's
 * thread.
 */
#include "logging/result_list_rows.h"

#include <commctrl.h>

#include <climits>
#include <new>
#include <vector>

namespace {
std::vector<int64_t> Lines;
bool MemoryLines = false;

// The list that has lines it was not told of yet, and whether one of them
// asked to be followed.
HWND PendingList = nullptr;
bool PendingFollow = false;
constexpr UINT_PTR kSyncTimerId = 0x5143;
constexpr UINT kSyncDelayMs = 20;

void Sync(HWND list)
{
    // Taken and cleared before any message goes out, so a line added while the list handles one
    // schedules a new sync.
    const bool follow = PendingFollow;
    PendingList = nullptr;
    PendingFollow = false;
    if (!list || !IsWindow(list)) return;
    KillTimer(list, kSyncTimerId);
    // Whether to follow is judged where the list stood before the new lines.
    bool scroll = false;
    if (follow) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        // When the scroll position cannot be read, the list counts as standing at its end.
        scroll = !GetScrollInfo(list, SB_VERT, &info) || FollowsNewestRow(info.nPos, info.nMax, info.nPage);
    }
    // Lines are only ever added at the end: the list keeps its scroll
    // position and repaints only what changed.
    SendMessageA(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(Lines.size()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    if (scroll && !Lines.empty())
        SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(Lines.size() - 1), TRUE);
}

void CALLBACK SyncTimer(HWND list, UINT, UINT_PTR, DWORD) { Sync(list); }

void Schedule(HWND list, bool follow)
{
    if (!list) return;
    if (PendingList && PendingList != list) Sync(PendingList);
    PendingFollow = PendingFollow || follow;
    // A running timer is not restarted, or a steady stream of lines would keep putting the sync
    // off.
    if (PendingList == list) return;
    PendingList = list;
    if (!SetTimer(list, kSyncTimerId, kSyncDelayMs, SyncTimer)) Sync(list);
}
}  // namespace

int AppendResultListRow(HWND list, int64_t row, bool memory, bool follow)
{
    if (Lines.size() >= static_cast<size_t>(INT_MAX)) return -1;
    try {
        Lines.push_back(row);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    MemoryLines = memory;
    Schedule(list, follow);
    return static_cast<int>(Lines.size() - 1);
}

void AppendResultListRange(HWND list, int64_t count)
{
    if (count <= 0) return;
    try {
        // Reserved up front, so running out of memory adds no lines rather than part of the range.
        Lines.reserve(Lines.size() + static_cast<size_t>(count));
        for (int64_t n = 0; n < count && Lines.size() < static_cast<size_t>(INT_MAX); ++n) Lines.push_back(n);
    } catch (const std::bad_alloc&) {
    }
    MemoryLines = false;
    Schedule(list, false);
}

// A null list flushes whichever list is pending.
void FlushResultList(HWND list)
{
    if (PendingList && (!list || PendingList == list)) Sync(PendingList);
}

void ClearResultListRows(HWND list)
{
    if (PendingList) KillTimer(PendingList, kSyncTimerId);
    PendingList = nullptr;
    PendingFollow = false;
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

bool FollowsNewestRow(int pos, int max, unsigned page)
{
    // With max 99 and page 20 the limit is 99 - 24 = 75: a list at 75 follows, one at 74 stays
    // put.
    return pos >= max - 1.2 * page;
}
