/*
 * Swaps the thread's cursor on construction and swaps it back once, with shown_ as the guard.
 */
#include "base/wait_cursor.h"

// waitCursor_ must stay declared before previousCursor_, whose initialiser uses it.
WaitCursor::WaitCursor()
    : waitCursor_(LoadCursorA(nullptr, IDC_WAIT)), previousCursor_(SetCursor(waitCursor_)), shown_(1)
{
}

WaitCursor::~WaitCursor() { Restore(); }

void WaitCursor::Restore()
{
    if (!shown_) return;
    SetCursor(previousCursor_);
    shown_ = 0;
}
