#include "test_env.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "base/seams.h"

#include <commctrl.h>

// The largest third byte is kMaxTestGroups * kMaxTestParts - 1, so a product of 256 still fits in
// 255.
static_assert(kMaxTestGroups * kMaxTestParts <= 256, "the third address byte holds group and part");
static_assert(static_cast<int>(TestGroup::Tools) < kMaxTestGroups, "every group has its own addresses");

namespace {
// A whole number from the environment, or fallback when it is not set.
int EnvironmentNumber(const char* name, int fallback)
{
    // An empty variable counts as unset, while text that is not a number becomes 0 through atoi.
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

int TestNet()
{
    int value = EnvironmentNumber("PELLUCOR_TEST_NET", 0);
    // The value becomes the second byte of an address; one out of range, such as 251, falls back
    // to 0.
    return (value >= 0 && value <= 250) ? value : 0;
}

// Which of the entries of its executable this process runs (0 when ctest
// runs the executable as one entry, or it is started by hand).
int TestPart()
{
    int value = EnvironmentNumber("PELLUCOR_TEST_PART", 0);
    return (value >= 0 && value < kMaxTestParts) ? value : 0;
}

int ComIndex(TestGroup group)
{
    // A number from the environment replaces the table for every group; 0 means none was given.
    if (int given = EnvironmentNumber("PELLUCOR_TEST_COM", 0)) return given;
    switch (group) {
    case TestGroup::Link: return 5;
    case TestGroup::Frame: return 6;
    case TestGroup::Config: return 7;
    case TestGroup::Logging: return 8;
    case TestGroup::Views: return 49;
    case TestGroup::Panel: return 50;
    case TestGroup::Tools: return 51;
    // A group without a port gets 0, which the two functions below turn into an empty name.
    default: return 0;
    }
}
}  // namespace

// Each group has a block of third bytes per part, so no two combinations share one. With net 3, a
// group numbered 2, part 0 and n 41, the result is 127.3.2.41. Everything under 127 is loopback
// and stays on this machine.
std::string TestIpAddress(TestGroup group, int n)
{
    char text[32];
    std::snprintf(text, sizeof text, "127.%d.%d.%d", TestNet(), static_cast<int>(group) + kMaxTestGroups * TestPart(),
                  n);
    return text;
}

std::string ProgramComPort(TestGroup group)
{
    int n = ComIndex(group);
    return n ? "COM" + std::to_string(n) : std::string();
}

// The instrument's end of the pair is numbered ten above the program's: for Frame, COM6 and COM16.
// A port given in the environment needs its partner at the same distance.
std::string InstrumentComPort(TestGroup group)
{
    int n = ComIndex(group);
    return n ? "COM" + std::to_string(n + 10) : std::string();
}

ResultRow RowAtLocalTime(const SYSTEMTIME& time, double value)
{
    ResultRow row{};
    row.localTime = time;
    FILETIME file;
    // This conversion applies no time zone, so the file time counts the same local clock as the
    // SYSTEMTIME, and the two fields of the row agree.
    SystemTimeToFileTime(&row.localTime, &file);
    row.localFileTime = (static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    row.values[0][0] = value;
    return row;
}

// Binary mode keeps line ends and zero bytes as they are. A file that cannot be opened gives the
// same empty string as an empty file.
std::string ReadFileBytes(const std::string& path)
{
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
        std::fclose(file);
    }
    return bytes;
}

namespace {
// The folders to remove, and the test each belongs to (null: none ran).
struct FolderToRemove {
    std::string path;
    const testing::TestInfo* test;
};
// Guards the list below, since folders may be registered from other threads than the one ending a
// test.
std::mutex FoldersLock;
std::vector<FolderToRemove> FoldersToRemove;

// Takes the folders of one test, or with null all that are left. The paths are moved out under the
// lock and deleted after it is released, because deleting can be slow and the retry entry takes
// the same non-recursive mutex.
void RemoveFoldersOf(const testing::TestInfo* test)
{
    std::vector<std::string> paths;
    {
        std::lock_guard<std::mutex> guard(FoldersLock);
        for (auto it = FoldersToRemove.begin(); it != FoldersToRemove.end();) {
            // A folder registered outside a test has a null owner, matches no test here, and so
            // stays until the final pass.
            if (test && it->test != test) {
                ++it;
                continue;
            }
            paths.push_back(it->path);
            it = FoldersToRemove.erase(it);
        }
    }
    for (const std::string& path : paths) {
        // A file that the program of a whole-program test held may still be
        // open for a moment after the program ended: tried again at the end.
        if (!RemoveFolderTree(path) && test) {
            // The null owner puts the retry off to the end of the process. The final pass itself
            // adds nothing back.
            std::lock_guard<std::mutex> guard(FoldersLock);
            FoldersToRemove.push_back({path, nullptr});
        }
    }
}

// gtest reports the end of a test after its fixture has been torn down and destroyed, so files
// held by fixture members are closed by then.
class FolderRemover : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& test) override { RemoveFoldersOf(&test); }
    void OnTestProgramEnd(const testing::UnitTest&) override { RemoveFoldersOf(nullptr); }
};
}  // namespace

void RemoveWhenTestEnds(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(FoldersLock);
    FoldersToRemove.push_back({folder, testing::UnitTest::GetInstance()->current_test_info()});
}

bool RemoveFolderTree(const std::string& folder)
{
    std::string base = folder;
    while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
    // A path of separators alone ends up empty here, and the search pattern below would then name
    // the root of the drive.
    if (base.empty()) return false;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((base + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            // Following these two entries would lead back into this folder and up into its parent.
            if (name == "." || name == "..") continue;
            const std::string path = base + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // The result can be ignored: whatever remains inside makes the removal of this
                // folder fail in turn.
                RemoveFolderTree(path);
            } else {
                // DeleteFile refuses a file marked read-only.
                if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &found));
        // An open search handle would keep the folder from being removed.
        FindClose(search);
    }
    // A folder that is already gone counts as removed, so a test may delete its own folder first.
    return RemoveDirectoryA(base.c_str()) || GetFileAttributesA(base.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// gtest's listener list owns the object from here on and deletes it.
void RemoveTestFoldersAsTestsEnd() { testing::UnitTest::GetInstance()->listeners().Append(new FolderRemover); }

std::string MakeTempFolder(const char* tag)
{
    // Shared by all threads, so two calls within the same clock tick still get different names.
    static std::atomic<int> counter{0};
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    // Process ids repeat between Wine sessions, so a name may already be taken
    // by an earlier run: take the first one that is really new.
    char path[MAX_PATH];
    for (;;) {
        std::snprintf(path, sizeof path, "%spellucor_%s_%lu_%lu_%d\\", base, tag, GetCurrentProcessId(),
                      GetTickCount(), counter++);
        if (CreateDirectoryA(path, nullptr)) {
            RemoveWhenTestEnds(path);
            return path;
        }
        // Only a name that is taken is worth another try; any other error would come back with
        // each new name.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return path;
    }
}

// While the recorder lives, boxes are recorded instead of shown. Answers are used up from the
// front, and then each box gets IDOK: with IDNO as the only answer, the first box gets No and
// later ones OK. The hook holds this object's address, so the destructor must clear it. It clears
// to null rather than to a former hook, so recorders do not nest.
MessageBoxRecorder::MessageBoxRecorder()
{
    SetMessageBoxHook([this](HWND owner, const char* text, const char* caption, UINT type) {
        static std::mutex lock;
        std::lock_guard<std::mutex> guard(lock);
        shown.push_back({text ? text : "", caption ? caption : "", type, owner});
        if (answers.empty()) return IDOK;
        int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHook(nullptr); }

// The window is never shown. Activation belongs to the calling thread's queue, and only the
// creating thread may destroy a window, so make and drop this on the thread under test.
ActiveTestWindow::ActiveTestWindow()
    : window_(CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr))
{
    SetActiveWindow(window_);
}

ActiveTestWindow::~ActiveTestWindow() { DestroyWindow(window_); }

bool SaveWindowScreenshot(HWND window, const std::string& path)
{
    RECT r{};
    if (!GetWindowRect(window, &r)) return false;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return false;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Copies from the screen, not from the window, so anything lying over the window is in the
    // picture.
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context.
    SelectObject(memory, old);

    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // BMP rows are padded to a multiple of four bytes: a width of 101 needs 303 bytes and takes
    // 304.
    const DWORD stride = ((width * 3 + 3) / 4) * 4;
    std::vector<unsigned char> pixels(static_cast<size_t>(stride) * height);
    // A positive height gives the rows bottom first, as the file stores them. At 24 bits there is
    // no colour table, so the bare header will do as a BITMAPINFO.
    const int lines = GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                                DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (lines != height) return false;

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    // The pixels follow the two headers directly, at 14 + 40 = 54.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    bool ok = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&info, sizeof info, 1, out) == 1 &&
              std::fwrite(pixels.data(), pixels.size(), 1, out) == 1;
    ok = (std::fclose(out) == 0) && ok;
    return ok;
}

std::string TestExecutableFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path);
    // Keeps the last separator, so a file name can be appended. Without any separator, npos + 1 is
    // 0 and the result is empty.
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder;
}

// The message carries a pointer into this process, so unlike a count it works only for a list of
// the same process. Text beyond 255 characters is cut.
std::string ListViewCellText(HWND list, int row, int column)
{
    char text[256] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

HWND FindOwnWindow(const char* className, const char* caption)
{
    struct Search {
        const char* className;
        const char* caption;
        HWND found;
    } search{className, caption, nullptr};
    // The callback captures nothing, as a Windows callback must, and gets its data through the
    // LPARAM. Returning TRUE goes on to the next window, FALSE ends the search at the first match.
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
            char name[64] = "", text[256] = "";
            GetClassNameA(window, name, sizeof name);
            GetWindowTextA(window, text, sizeof text);
            if (std::strcmp(name, s->className) != 0 || std::strcmp(text, s->caption) != 0) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Each list line is followed by a status query, so n lines give 6 + 2n in all. Upper and lower
// case are part of the expected text.
std::vector<std::string> AcceptedSetupLines(const std::vector<std::string>& listLines)
{
    std::vector<std::string> lines = {"SUSPEN,ON", "*ESR?", "multil,0", "*esr?"};
    for (const std::string& line : listLines) {
        lines.push_back(line);
        lines.push_back("*esr?");
    }
    lines.push_back("SUSPEN,OFF");
    lines.push_back("DAV?");
    return lines;
}

// open blocks this thread in the dialog while script works on it from a second thread. The
// lambda's references stay valid because the driver is joined before returning.
INT_PTR RunDrivenDialog(const char* caption, const std::function<INT_PTR()>& open,
                        const std::function<void(HWND)>& script)
{
    std::thread driver([&] {
        HWND dialog = nullptr;
        // Up to 1000 tries 20 ms apart, about 20 s; if no dialog turns up, script is not run.
        for (int i = 0; i < 1000 && !dialog; ++i) {
            dialog = FindOwnWindow("#32770", caption);
            if (dialog && !IsWindowVisible(dialog)) dialog = nullptr;
            if (!dialog) Sleep(20);
        }
        if (!dialog) return;
        script(dialog);
        // Wakes the dialog's message loop so that it sees the dialog has ended.
        PostMessageA(dialog, WM_NULL, 0, 0);
    });
    const INT_PTR result = open();
    driver.join();
    return result;
}

namespace {
constexpr UINT kProbeMessage = WM_APP + 0x51;
constexpr char kProbeClass[] = "PellucorTestWindowProbe";
}  // namespace

WindowProbe::WindowProbe()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kProbeClass;
    RegisterClassA(&wc);  // already registered by an earlier probe: fine
    window_ = CreateWindowA(kProbeClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // Set only after creation, so the procedure must cope with a window that has no probe yet.
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

WindowProbe::~WindowProbe() { DestroyWindow(window_); }

// Called from another thread, this is answered only when the window's own thread gets round to its
// messages, which shows whether that thread still responds. answered is not reset by a later
// timeout.
void WindowProbe::Ask(DWORD timeoutMs)
{
    DWORD_PTR result = 0;
    if (SendMessageTimeoutA(window_, kProbeMessage, 0, 0, SMTO_NORMAL, timeoutMs, &result)) answered = true;
}

LRESULT CALLBACK WindowProbe::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kProbeMessage) return DefWindowProcA(window, message, wParam, lParam);
    auto* probe = reinterpret_cast<WindowProbe*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Runs on the window's thread, so it sees the cursor that thread has set. System cursors are
    // shared, so equal handles mean the same cursor.
    if (probe) probe->waitCursor = GetCursor() == LoadCursorA(nullptr, IDC_WAIT);
    return 1;
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    // The condition is tested before the time, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        // Wakes for a message or after 20 ms, so a change made by another thread without a message
        // is noticed too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        PumpMessages();
    }
    return true;
}
