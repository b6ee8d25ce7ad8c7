#pragma once
// The hourglass while a long job runs on the user-interface thread. Showing
// it keeps the cursor it replaced; Restore brings that back once, and the
// destructor restores it on every way out, an exception included.
#include <windows.h>

#include <cstdint>

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Makes the kept cursor current again; a second call does nothing.
    void Restore();

private:
    HCURSOR waitCursor_;
    HCURSOR previousCursor_;
    uint8_t shown_;
};
