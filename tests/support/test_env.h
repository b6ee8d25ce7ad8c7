#pragma once
// Where the tests find their simulated instruments. Every test executable
// runs in parallel with the others, and ctest runs the suites of a slow one as
// several entries at once (tests/CMakeLists.txt), so each entry has its own
// COM port pair and its own loopback addresses, and a second checkout on the
// same machine gets its own address range (PELLUCOR_TEST_NET, set by test.sh).
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "logging/result_row.h"

enum class TestGroup { Frame = 1, Link = 2, Config = 3, Logging = 4, Views = 5, Panel = 6, Tools = 7 };

// Group numbers stay below kMaxTestGroups; an executable runs as at most
// kMaxTestParts - 1 entries (PELLUCOR_TEST_PART 1, 2, ..., set by ctest,
// which refuses to configure more).
constexpr int kMaxTestGroups = 8;
constexpr int kMaxTestParts = 32;

// Loopback address of simulated instrument n (1 to 4) of a test group:
// "127.<net>.<group + 8 * part>.<n>". Several addresses per test can be had
// with n > 4.
std::string TestIpAddress(TestGroup group, int n);

// The program's end ("COMn") and the simulated instrument's end ("COMn+10")
// of the group's pseudo-terminal pair (COM5 to COM8 for frame, link, config
// and logging, COM49 to COM51 for views, panel and tools), or of the pair
// that ctest gave this entry (PELLUCOR_TEST_COM, the program's COM number).
// Empty for a group without a pair: a COM test then skips, saying "no COM
// port pair", and that fails its ctest entry (tests/CMakeLists.txt).
std::string ProgramComPort(TestGroup group);
std::string InstrumentComPort(TestGroup group);

// A fresh empty folder under the temporary folder, ending in a backslash.
// It is removed, with all it holds, when the test that made it ends (one
// made outside a test, when the test program ends).
std::string MakeTempFolder(const char* tag);
// Removes the folder (with all it holds) when the test that runs now ends,
// or when the test program ends when none runs.
void RemoveWhenTestEnds(const std::string& folder);
// Removes a folder and everything in it, read-only files too; false when
// something of it is left (a file still open, say).
bool RemoveFolderTree(const std::string& folder);
// Lets the test program remove what RemoveWhenTestEnds was given, as each
// test ends; called once by the test executables' entry point.
void RemoveTestFoldersAsTestsEnd();
// Every byte of a file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// A row stamped with the local time (both forms) whose first value of
// instrument 1 is value.
ResultRow RowAtLocalTime(const SYSTEMTIME& time, double value);

// Records every message box shown while it lives (with the window it was
// shown over) and answers each with the next scripted answer (IDOK when none
// is left).
struct MessageBoxRecorder {
    struct Shown {
        std::string text;
        std::string caption;
        unsigned type;
        HWND owner;
    };
    std::vector<Shown> shown;
    std::vector<int> answers;

    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;
};

// A window of the calling thread, its active window while it lives: what a
// message box of a lower layer should take as its owner.
class ActiveTestWindow {
public:
    ActiveTestWindow();
    ~ActiveTestWindow();
    ActiveTestWindow(const ActiveTestWindow&) = delete;
    ActiveTestWindow& operator=(const ActiveTestWindow&) = delete;
    HWND Handle() const { return window_; }

private:
    HWND window_;
};

// Saves what the screen shows of a window as a 24-bit BMP file (a test
// artifact for a person to look at). False when it cannot be written.
bool SaveWindowScreenshot(HWND window, const std::string& path);

// The folder of the running test executable, ending in a backslash.
std::string TestExecutableFolder();

// The text of one cell of a list view (at most 255 characters).
std::string ListViewCellText(HWND list, int row, int column);

// A visible top-level window of this test process with the class and
// caption, or null. Test executables run side by side on one display, and
// another process's window of the same caption must never be taken for ours.
HWND FindOwnWindow(const char* className, const char* caption);

// Runs a modal dialog (open, on this thread) while script acts on it from a
// second thread, as an operator would, once the dialog of that caption is
// shown; script must end it. Returns what open returned.
INT_PTR RunDrivenDialog(const char* caption, const std::function<INT_PTR()>& open,
                        const std::function<void(HWND)>& script);

// What a simulated instrument receives for a multilog list set-up that it
// accepts at once: the suspension, the clearing of the list, each list line
// with its status query, the release and the first data query.
std::vector<std::string> AcceptedSetupLines(const std::vector<std::string>& listLines);

// The reply time-out of the instruments (the link's default), and the
// longest a window may leave a question unanswered while one of them is
// silent: well under that time-out, so that a window whose thread waits one
// out shows.
constexpr DWORD kInstrumentReplyTimeoutMs = 5000;
constexpr DWORD kLongestUnansweredMs = kInstrumentReplyTimeoutMs / 2;

// How long a whole configuration transfer made by a test waits for each
// reply (SetTransferReplyTimeout; the program's own wait is 100 ms): a
// simulated instrument on a loaded machine may answer later than that, yet
// answers; a reply left out on purpose still ends the wait soon.
constexpr uint32_t kTestTransferReplyMs = 1000;

// Whether a thread goes on handling its messages while it waits for
// something (STOP waiting for a worker). Made on that thread; Ask, from
// another thread, sends a message to a window of that thread and waits at
// most timeoutMs for it to be handled. answered tells that it was handled
// within the time, waitCursor that the wait cursor showed when it was.
class WindowProbe {
public:
    WindowProbe();
    ~WindowProbe();
    WindowProbe(const WindowProbe&) = delete;
    WindowProbe& operator=(const WindowProbe&) = delete;
    void Ask(DWORD timeoutMs);

    std::atomic<bool> answered{false};
    std::atomic<bool> waitCursor{false};

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_;
};

// Dispatches the calling thread's waiting messages; the second form keeps
// doing so until done() holds (true) or the time is up (false).
void PumpMessages();
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs);
