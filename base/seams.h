#pragma once
// The outside effects that tests must see or steer go through these calls:
// message boxes, the file dialogs, the shell's "open" verb, the debugger
// output and the posts of worker threads to a window's queue. In the
// program they go straight to Win32; a test installs a hook that records the
// call and gives a scripted answer.
#include <windows.h>
#include <commdlg.h>
#include <functional>

// Shows a modal message box (MessageBoxA) and returns the button pressed.
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// The window that a message box of a layer below the frame stands over: the
// calling thread's active window (GetActiveWindow), so that the window the
// operator started the job from takes no clicks while the box waits. Null on
// a thread without windows, whose boxes stay without owner.
HWND ActiveWindowOfCallingThread();

// Shows the open-file (save false) or save-file (save true) dialog that the
// structure describes (GetOpenFileNameA / GetSaveFileNameA). Returns true
// when the operator chose a file; its path is then in ofn.lpstrFile.
bool ShowFileDialog(OPENFILENAMEA& ofn, bool save);

// Hands an address or file to the shell's "open" verb (ShellExecuteA).
// Returns true when the shell accepted it.
bool ShellOpen(HWND owner, const char* target);

// Writes one text to the debugger output (OutputDebugStringA).
void DebugOutput(const char* text);

// Posts a message to a window's queue (PostMessageA), as worker threads hand
// their results to the user-interface thread. False when the queue did not
// take it (a full queue, or no such window).
bool PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

using MessageBoxHook = std::function<int(HWND owner, const char* text, const char* caption, UINT type)>;
// A file dialog hook sees the caller's structure and answers for the
// operator: it fills lpstrFile and returns true, or returns false (cancel).
using FileDialogHook = std::function<bool(OPENFILENAMEA& ofn, bool save)>;
using ShellOpenHook = std::function<bool(HWND owner, const char* target)>;
using DebugOutputHook = std::function<void(const char* text)>;
// A post hook answers for the queue: it may refuse a post (false) or hand it
// on with PostMessageA.
using PostMessageHook = std::function<bool(HWND window, UINT message, WPARAM wParam, LPARAM lParam)>;

// Installs a hook (an empty function restores the real call). Tests only.
void SetMessageBoxHook(MessageBoxHook hook);
void SetFileDialogHook(FileDialogHook hook);
void SetShellOpenHook(ShellOpenHook hook);
void SetDebugOutputHook(DebugOutputHook hook);
void SetPostMessageHook(PostMessageHook hook);
