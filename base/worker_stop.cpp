// The bounded stop of a worker thread.
#include "base/worker_stop.h"

#include "base/wait_cursor.h"

namespace {

// Waits for the thread while dispatching this thread's messages. A quit
// message is put back for the message loop and ends the pumping; the rest
// of the wait is then a plain one.
DWORD WaitPumping(HANDLE thread, DWORD timeoutMs)
{
    WaitCursor cursor;
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        const DWORD left = elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
        const DWORD result = MsgWaitForMultipleObjects(1, &thread, FALSE, left, QS_ALLINPUT);
        if (result != WAIT_OBJECT_0 + 1) return result;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                const DWORD spent = GetTickCount() - start;
                return WaitForSingleObject(thread, spent >= timeoutMs ? 0 : timeoutMs - spent);
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // A window's own cursor may have been set while a message was handled.
        SetCursor(wait);
    }
}

}  // namespace

bool WorkerRuns(HANDLE& thread)
{
    if (!thread) return false;
    if (WaitForSingleObject(thread, 0) == WAIT_TIMEOUT) return true;
    CloseHandle(thread);
    thread = nullptr;
    return false;
}

bool StopWorker(HANDLE& thread, DWORD timeoutMs, HWND window)
{
    if (!thread) return true;
    DWORD result;
    if (window) {
        HWND root = GetAncestor(window, GA_ROOT);
        // EnableWindow tells whether the window was disabled before.
        const bool reenable = root && !EnableWindow(root, FALSE);
        result = WaitPumping(thread, timeoutMs);
        if (reenable) EnableWindow(root, TRUE);
    } else {
        result = WaitForSingleObject(thread, timeoutMs);
    }
    if (result != WAIT_OBJECT_0) return false;
    CloseHandle(thread);
    thread = nullptr;
    return true;
}

void RunWhileAnswering(HWND window, const std::function<void()>& job)
{
    auto run = [](LPVOID parameter) -> DWORD {
        (*static_cast<const std::function<void()>*>(parameter))();
        return 0;
    };
    HANDLE thread = CreateThread(nullptr, 0, run, const_cast<std::function<void()>*>(&job), 0, nullptr);
    if (!thread) {
        job();
        return;
    }
    StopWorker(thread, INFINITE, window);
}
