#pragma once
// Drives the real program, started as its own process, through window
// messages: its windows are found by class and caption, message boxes are
// read through their text and answered with their buttons.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

// build/bin/pellucor.exe beside the test's build/tests folder.
inline std::string ProgramPath()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path);
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder + "..\\bin\\pellucor.exe";
}

// Polls (every 100 ms) until found() gives a window or the time is up.
template <typename Find>
HWND WaitForWindow(Find found, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND window = found()) return window;
        if (GetTickCount() - start > timeoutMs) return nullptr;
        Sleep(100);
    }
}

// Polls until done() holds or the time is up; the last answer.
template <typename Done>
bool WaitUntil(Done done, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (GetTickCount() - start > timeoutMs) return done();
        Sleep(100);
    }
}

inline std::string TextOf(HWND window)
{
    char text[1024] = {};
    DWORD_PTR ignored;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 10000, &ignored);
    return text;
}

// A top-level window of the process with the class and (when given) caption.
inline HWND FindProcessWindow(DWORD processId, const char* className, const char* caption)
{
    struct Search {
        DWORD processId;
        const char* className;
        const char* caption;
        HWND found;
    } search{processId, className, caption, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            char name[64] = {};
            GetClassNameA(window, name, sizeof name);
            if (owner != s->processId || std::string(name) != s->className || !IsWindowVisible(window)) return TRUE;
            if (s->caption && TextOf(window) != s->caption) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The first visible edit control inside a window (the file dialogs keep
// theirs in a combo box).
inline HWND FindEdit(HWND parent)
{
    HWND found = nullptr;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            char name[32] = {};
            GetClassNameA(child, name, sizeof name);
            if (std::string(name) != "Edit" || !IsWindowVisible(child)) return TRUE;
            *reinterpret_cast<HWND*>(data) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Points LOCALAPPDATA, under which the program keeps its data folder, at a
// fresh folder of the test's own while it lives; then restores it.
class ScopedLocalAppData {
public:
    explicit ScopedLocalAppData(const std::string& folder) : folder_(folder)
    {
        char saved[MAX_PATH] = {};
        had_ = GetEnvironmentVariableA("LOCALAPPDATA", saved, sizeof saved) > 0;
        saved_ = saved;
        SetEnvironmentVariableA("LOCALAPPDATA", folder_.c_str());
    }
    ~ScopedLocalAppData() { SetEnvironmentVariableA("LOCALAPPDATA", had_ ? saved_.c_str() : nullptr); }
    ScopedLocalAppData(const ScopedLocalAppData&) = delete;
    ScopedLocalAppData& operator=(const ScopedLocalAppData&) = delete;

    // The program's data folder, ending in a backslash.
    std::string DataFolder() const { return folder_ + "Quorvanten\\Tandrel\\"; }

private:
    std::string folder_;
    std::string saved_;
    bool had_ = false;
};

// The program's process and main window.
class RunningProgram {
public:
    ~RunningProgram() { Stop(); }

    // Starts the program and waits until its start-up commands have run.
    bool Start()
    {
        std::string command = "\"" + ProgramPath() + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
            return false;
        main = WaitForWindow([this] { return FindProcessWindow(process_.dwProcessId, "QvTandrelWClass", nullptr); },
                             60000);
        if (!main) return false;
        Settle();
        return true;
    }

    // Waits until the program's message queue has caught up.
    void Settle() const
    {
        DWORD_PTR ignored;
        SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored);
    }

    // Runs a command of the main window to its end.
    void Command(int id) const
    {
        DWORD_PTR ignored;
        SendMessageTimeoutA(main, WM_COMMAND, static_cast<WPARAM>(id), 0, SMTO_NORMAL, 120000, &ignored);
    }

    HWND Window(const char* className, const char* caption, DWORD timeoutMs = 30000) const
    {
        return WaitForWindow([&] { return FindProcessWindow(process_.dwProcessId, className, caption); }, timeoutMs);
    }
    HWND Dialog(const char* caption, DWORD timeoutMs = 30000) const { return Window("#32770", caption, timeoutMs); }

    // The text of the message box with the caption, answered with the button
    // (empty when none appeared in time).
    std::string AnswerBox(const char* caption, int button, DWORD timeoutMs = 30000) const
    {
        HWND box = Dialog(caption, timeoutMs);
        if (!box) return std::string();
        std::string text = TextOf(GetDlgItem(box, 0xFFFF));
        PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
        WaitUntil([box] { return !IsWindow(box); }, 30000);
        return text;
    }

    // Answers the file dialog with the caption with a path.
    void AnswerFileDialog(const char* caption, const std::string& path) const
    {
        HWND dialog = Dialog(caption);
        ASSERT_NE(dialog, nullptr) << caption;
        HWND edit = FindEdit(dialog);
        ASSERT_NE(edit, nullptr);
        SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitUntil([dialog] { return !IsWindow(dialog); }, 30000)) << caption;
    }

    // Closes the program in order; ends it by force when it does not go.
    bool Close()
    {
        if (!process_.hProcess) return true;
        PostMessageA(main, WM_CLOSE, 0, 0);
        bool closed = WaitForSingleObject(process_.hProcess, 60000) == WAIT_OBJECT_0;
        Stop();
        return closed;
    }

    void Stop()
    {
        if (!process_.hProcess) return;
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.hProcess, 1);
            WaitForSingleObject(process_.hProcess, 30000);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
        process_ = PROCESS_INFORMATION{};
        main = nullptr;
    }

    DWORD ProcessId() const { return process_.dwProcessId; }

    HWND main = nullptr;

private:
    PROCESS_INFORMATION process_{};
};
