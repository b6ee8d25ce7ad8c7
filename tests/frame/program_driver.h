#pragma once
// Drives the real program, started as its own process, as a person does:
// its windows are found by class and caption, and every press, tick, text,
// pick and menu command goes through support/press.h, so it reaches only a
// visible, enabled control or a menu item that is not greyed. Message boxes
// are read through their text and answered with their buttons.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "kzbsim/kzbsim.h"
#include "link/connect_ids.h"
#include "resources/resource_ids.h"
#include "support/press.h"
#include "support/test_env.h"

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

    // Makes the data folder with a settings file that keeps the results file,
    // "TandrelResults.DAT", in resultsFolder (ending in a backslash); false
    // when it cannot be written.
    bool WriteSettingsWithResultsIn(const std::string& resultsFolder) const
    {
        const std::string data = DataFolder();
        for (size_t at = data.find('\\', 3); at != std::string::npos; at = data.find('\\', at + 1))
            CreateDirectoryA(data.substr(0, at).c_str(), nullptr);
        FILE* ini = std::fopen((data + "Tandrel.ini").c_str(), "w");
        if (!ini) return false;
        std::fprintf(ini, "[Init]\nCreated=1\n[Results]\nResultsPath=%s\nResultsFilename=TandrelResults.DAT\n",
                     resultsFolder.c_str());
        return std::fclose(ini) == 0;
    }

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

    HWND Window(const char* className, const char* caption, DWORD timeoutMs = 30000) const
    {
        return WaitForWindow([&] { return FindProcessWindow(process_.dwProcessId, className, caption); }, timeoutMs);
    }
    HWND Dialog(const char* caption, DWORD timeoutMs = 30000) const { return Window("#32770", caption, timeoutMs); }

    // The text of the message box with the caption, answered by pressing its
    // button (empty when none appeared in time; a button the box does not
    // show fails the test).
    std::string AnswerBox(const char* caption, int button, DWORD timeoutMs = 30000) const
    {
        HWND box = Dialog(caption, timeoutMs);
        if (!box) return std::string();
        std::string text = TextOf(GetDlgItem(box, 0xFFFF));
        EXPECT_TRUE(Press(GetDlgItem(box, button))) << "answering \"" << text << "\"";
        WaitUntil([box] { return !IsWindow(box); }, 30000);
        return text;
    }

    // Answers the file dialog with the caption with a path, typed into its
    // name field, and its OK button.
    void AnswerFileDialog(const char* caption, const std::string& path) const
    {
        HWND dialog = Dialog(caption);
        ASSERT_NE(dialog, nullptr) << caption;
        HWND edit = FindEdit(dialog);
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(Type(edit, path));
        ASSERT_TRUE(Press(GetDlgItem(dialog, IDOK)));
        ASSERT_TRUE(WaitUntil([dialog] { return !IsWindow(dialog); }, 30000)) << caption;
    }

    // Chooses a command of the main window's menu, as a person does: only
    // when neither the item nor its menu is greyed.
    ::testing::AssertionResult Choose(UINT command) const { return ChooseMenu(main, command); }

    // The same, waited for to its end (see ChooseMenuAndWait).
    ::testing::AssertionResult ChooseToEnd(UINT command, DWORD timeoutMs = 120000) const
    {
        return ChooseMenuAndWait(main, command, timeoutMs);
    }

    // The control with the id anywhere in the main window (its views and
    // panels included), or null.
    HWND Control(int id) const { return FindDescendant(main, id); }

    static HWND FindDescendant(HWND root, int id)
    {
        for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (GetDlgCtrlID(child) == id) return child;
            if (HWND inner = FindDescendant(child, id)) return inner;
        }
        return nullptr;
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

// One instrument of the connection dialog: on the LAN at an address, or on
// the USB virtual COM port of that name.
struct DialogInstrument {
    bool lan;
    std::string where;  // "127.x.y.z" or "COMn"
};

// "Connection ..." from the menu: the connection dialog once it shows.
inline ::testing::AssertionResult OpenConnectionDialog(const RunningProgram& program, HWND& dialog)
{
    dialog = nullptr;
    ::testing::AssertionResult chosen = program.Choose(IDM_CONNECTION);
    if (!chosen) return chosen;
    dialog = program.Dialog("Communications");
    if (!dialog) return ::testing::AssertionFailure() << "no connection dialog";
    return ::testing::AssertionSuccess();
}

// Instrument n's column of the connection dialog (n from 0), filled as an
// operator does: the interface, then the address or the port.
inline ::testing::AssertionResult FillConnectionColumn(HWND dialog, int n, const DialogInstrument& instrument)
{
    ::testing::AssertionResult step =
        Pick(GetDlgItem(dialog, IDC_CONNECT_INTERFACE_FIRST + 7 * n), instrument.lan ? "LAN" : "USB");
    if (!step) return step;
    return instrument.lan ? TypeAddress(GetDlgItem(dialog, IDC_CONNECT_IP_FIRST + 7 * n), instrument.where)
                          : Pick(GetDlgItem(dialog, IDC_CONNECT_COM_FIRST + 7 * n), instrument.where);
}

// The number of instruments and each one's column.
inline ::testing::AssertionResult FillConnectionDialog(HWND dialog, const std::vector<DialogInstrument>& instruments)
{
    if (instruments.empty() || instruments.size() > 4) return ::testing::AssertionFailure() << "1 to 4 instruments";
    const int count = static_cast<int>(instruments.size());
    ::testing::AssertionResult step = Tick(GetDlgItem(dialog, IDC_CONNECT_COUNT_FIRST + count - 1));
    for (int n = 0; step && n < count; ++n) step = FillConnectionColumn(dialog, n, instruments[static_cast<size_t>(n)]);
    return step;
}

// "Connect" in the connection dialog; true once the title lists instruments
// 1 to count. A box that appears instead is named in the failure.
inline ::testing::AssertionResult PressConnect(const RunningProgram& program, HWND dialog, int count,
                                               DWORD timeoutMs = 180000);

// Connects the instruments as an operator does: "Connection ..." from the
// menu, the number of instruments, each one's interface and address or port,
// then "Connect"; true once the title lists every instrument.
inline ::testing::AssertionResult ConnectThroughDialog(const RunningProgram& program,
                                                        const std::vector<DialogInstrument>& instruments,
                                                        DWORD timeoutMs = 180000)
{
    HWND dialog = nullptr;
    ::testing::AssertionResult step = OpenConnectionDialog(program, dialog);
    if (step) step = FillConnectionDialog(dialog, instruments);
    if (step) step = PressConnect(program, dialog, static_cast<int>(instruments.size()), timeoutMs);
    return step;
}

inline ::testing::AssertionResult PressConnect(const RunningProgram& program, HWND dialog, int count,
                                               DWORD timeoutMs)
{
    ::testing::AssertionResult pressed = Press(GetDlgItem(dialog, IDC_CONNECT_CONNECT));
    if (!pressed) return pressed;
    const bool connected = WaitUntil(
        [&] {
            const std::string title = TextOf(program.main);
            for (int n = 1; n <= count; ++n)
                if (title.find("KZB" + std::to_string(n) + ":") == std::string::npos) return false;
            return true;
        },
        timeoutMs);
    if (!connected) {
        std::string boxes;
        for (const char* caption : {"Pellucor", "Test Connection", "Error", "Read Instrument Setup"}) {
            std::string text = program.AnswerBox(caption, IDOK, 100);
            if (!text.empty()) boxes += std::string(" [") + caption + ": " + text + "]";
        }
        return ::testing::AssertionFailure() << "not connected: title \"" << TextOf(program.main) << "\"" << boxes;
    }
    // The title comes before the controls follow the connection (a refresh
    // the program posts to itself): a person waits until they do, seen
    // here by the instrument buttons.
    for (int n = 0; n < count; ++n) {
        HWND button = program.Control(12001 + n);
        if (!WaitUntil([button] { return IsWindowEnabled(button) != FALSE; }, 60000))
            return ::testing::AssertionFailure() << "connected, but the controls did not follow: "
                                                 << DescribeControl(button);
    }
    program.Settle();
    return ::testing::AssertionSuccess();
}

// Puts a simulated instrument where the program's tests find it: on the LAN
// at the frame tests' address n, or at the instrument's end of their COM port
// pair.
inline bool PlaceInstrument(kzbsim::Instrument& sim, bool lan, int address)
{
    return lan ? sim.ListenTcp(TestIpAddress(TestGroup::Frame, address)) : sim.OpenSerial(InstrumentComPort(TestGroup::Frame));
}
