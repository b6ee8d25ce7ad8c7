/*
 * Each outside effect passes through one function here, which first copies the matching hook slot
 * and lets a non-empty hook answer in place of Win32. The slots are shared by all threads and
 * guarded by one lock, held while a slot is copied or replaced, not while the hook runs.
 */
#include "base/seams.h"

#include <shellapi.h>
#include <mutex>

namespace {
// Hooks are installed by tests before the code under test runs; the lock
// only keeps a hook change from tearing a call made on another thread.
std::mutex g_hookLock;
MessageBoxHook g_messageBoxHook;
FileDialogHook g_fileDialogHook;
ShellOpenHook g_shellOpenHook;
DebugOutputHook g_debugOutputHook;
PostMessageHook g_postMessageHook;

template <typename Hook>
Hook CopyHook(const Hook& hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    // The copy is made before the lock is released, so a running hook may itself install hooks or
    // call these functions without deadlocking on the non-recursive mutex.
    return hook;
}

template <typename Hook>
void StoreHook(Hook& slot, Hook hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    slot = std::move(hook);
}
}  // namespace

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    if (auto hook = CopyHook(g_messageBoxHook)) return hook(owner, text, caption, type);
    return MessageBoxA(owner, text, caption, type);
}

bool ShowFileDialog(OPENFILENAMEA& ofn, bool save)
{
    if (auto hook = CopyHook(g_fileDialogHook)) return hook(ofn, save);
    return (save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn)) != FALSE;
}

HWND ActiveWindowOfCallingThread() { return GetActiveWindow(); }

bool ShellOpen(HWND owner, const char* target)
{
    if (auto hook = CopyHook(g_shellOpenHook)) return hook(owner, target);
    HINSTANCE result = ShellExecuteA(owner, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteA reports errors as values up to 32: 2 (file not found) gives false, 33 gives
    // true.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

void DebugOutput(const char* text)
{
    if (auto hook = CopyHook(g_debugOutputHook)) {
        hook(text);
        return;
    }
    OutputDebugStringA(text);
}

bool PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The hook runs on the posting thread, outside the lock, so it must guard its own data when
    // several threads post.
    if (auto hook = CopyHook(g_postMessageHook)) return hook(window, message, wParam, lParam);
    return PostMessageA(window, message, wParam, lParam) != FALSE;
}

void SetMessageBoxHook(MessageBoxHook hook) { StoreHook(g_messageBoxHook, std::move(hook)); }
void SetFileDialogHook(FileDialogHook hook) { StoreHook(g_fileDialogHook, std::move(hook)); }
void SetShellOpenHook(ShellOpenHook hook) { StoreHook(g_shellOpenHook, std::move(hook)); }
void SetDebugOutputHook(DebugOutputHook hook) { StoreHook(g_debugOutputHook, std::move(hook)); }
void SetPostMessageHook(PostMessageHook hook) { StoreHook(g_postMessageHook, std::move(hook)); }
