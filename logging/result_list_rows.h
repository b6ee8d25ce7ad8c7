#pragma once
// Which result row each line of the results list shows. The list is an
// owner-data list view: it keeps no items of its own, only a count, and asks
// for each cell's text when it paints. So the list stays as quick with a
// million rows as with ten, and the row index of each line lives here.
//
// In a timed or reloaded run line n shows row n; in a manual log each
// "APPEND" adds a line for whatever row is newest. In high-speed mode the
// lines show rows held in memory (MemoryRows) instead of the results file.
//
// Telling the list its new count costs it its scroll bars and a repaint, far
// more than the line itself, so lines added in quick succession are told to
// the list together, a few milliseconds later (a timer of the list's
// thread), or at once by FlushResultList.
#include <windows.h>

#include <cstdint>

// Adds a line for result row `row` at the end of the list. memory: the row
// is held in MemoryRows. follow: once the list learns of the line, it
// scrolls to it when it was shown within 1.2 pages of its end. Returns the
// line's position, or -1 when the list cannot grow.
int AppendResultListRow(HWND list, int64_t row, bool memory, bool follow = false);
// Adds lines for rows 0 to count - 1 at once (a reload).
void AppendResultListRange(HWND list, int64_t count);
// Tells the list of every line added so far, now.
void FlushResultList(HWND list);
// Empties the list.
void ClearResultListRows(HWND list);

// The row index of line `position`, or -1 when there is no such line.
int64_t ResultListRowIndex(int position);
// Whether the list's lines show rows held in memory.
bool ResultListShowsMemoryRows();
int ResultListLineCount();

// Whether a list scrolled to pos (of max, page rows a page) is close enough
// to its end to follow a new row: within 1.2 pages.
bool FollowsNewestRow(int pos, int max, unsigned page);
