#include "press.h"

#include <commctrl.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr DWORD kSendTimeoutMs = 30000;

std::string ClassOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string ShortText(HWND window)
{
    char text[128] = {};
    DWORD_PTR ignored;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, &ignored);
    std::string s = text;
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

bool SameProcess(HWND window)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    return owner == GetCurrentProcessId();
}

// Sends and waits for the answer, but never for ever: a handler that runs a
// modal loop answers sent messages there.
LRESULT SendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &result);
    return static_cast<LRESULT>(result);
}

// Waits until the thread that owns the window has handled what was posted
// to it before: a sent message is handled only when that thread next looks
// at its queue.
void Settle(HWND window)
{
    HWND top = GetAncestor(window, GA_ROOT);
    SendBounded(top ? top : window, WM_NULL, 0, 0);
}

// Sends and waits for the handler to return, up to the time given.
::testing::AssertionResult Sent(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs)
{
    DWORD_PTR ignored;
    if (SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, timeoutMs, &ignored))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << DescribeControl(window) << " had not handled message " << message
                                         << " after " << timeoutMs << " ms";
}

::testing::AssertionResult Refused(HWND control, const char* why)
{
    return ::testing::AssertionFailure() << "a person cannot use " << DescribeControl(control) << ": " << why;
}

// ---- Menus of another process ----
// Menu handles of another process mean nothing to Wine's menu functions, so
// they are called inside the program: a few bytes of code there load the
// arguments and jump to the function, whose result ends the thread.

class RemoteCaller {
public:
    explicit RemoteCaller(HWND window)
    {
        DWORD id = 0;
        GetWindowThreadProcessId(window, &id);
        process_ = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                   PROCESS_VM_READ | PROCESS_VM_WRITE,
                               FALSE, id);
        if (!process_) return;
        code_ = VirtualAllocEx(process_, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
        userBase_ = RemoteModule("user32.dll");
    }
    ~RemoteCaller()
    {
        // A call still waiting in the other process keeps its code.
        if (code_ && !abandoned_) VirtualFreeEx(process_, code_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    RemoteCaller(const RemoteCaller&) = delete;
    RemoteCaller& operator=(const RemoteCaller&) = delete;

    bool Ready() const { return code_ && userBase_; }

    // Calls user32's function of that name in the other process with up to
    // four arguments; its 32-bit result.
    DWORD Call(const char* name, uint64_t a, uint64_t b = 0, uint64_t c = 0, uint64_t d = 0) const
    {
        HMODULE local = GetModuleHandleA("user32.dll");
        const auto offset = reinterpret_cast<uintptr_t>(GetProcAddress(local, name)) - reinterpret_cast<uintptr_t>(local);
        const uint64_t target = reinterpret_cast<uintptr_t>(userBase_) + offset;
        unsigned char code[64];
        size_t n = 0;
        auto put = [&](std::initializer_list<unsigned char> bytes) {
            for (unsigned char byte : bytes) code[n++] = byte;
        };
        auto put64 = [&](uint64_t value) {
            std::memcpy(code + n, &value, 8);
            n += 8;
        };
        put({0x48, 0xB9});  // mov rcx, a
        put64(a);
        put({0x48, 0xBA});  // mov rdx, b
        put64(b);
        put({0x49, 0xB8});  // mov r8, c
        put64(c);
        put({0x49, 0xB9});  // mov r9, d
        put64(d);
        put({0x48, 0xB8});  // mov rax, target
        put64(target);
        put({0xFF, 0xE0});  // jmp rax: the function returns to the thread's start
        if (!WriteProcessMemory(process_, code_, code, n, nullptr)) return 0xFFFFFFFF;
        FlushInstructionCache(process_, code_, n);
        HANDLE thread = CreateRemoteThread(process_, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(code_),
                                           nullptr, 0, nullptr);
        if (!thread) return 0xFFFFFFFF;
        DWORD result = 0xFFFFFFFF;
        if (WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0)
            GetExitCodeThread(thread, &result);
        else
            abandoned_ = true;
        CloseHandle(thread);
        return result;
    }

private:
    HMODULE RemoteModule(const char* name) const
    {
        HMODULE modules[1024];
        DWORD needed = 0;
        if (!K32EnumProcessModules(process_, modules, sizeof modules, &needed)) return nullptr;
        for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 1024; ++i) {
            char base[MAX_PATH] = {};
            K32GetModuleBaseNameA(process_, modules[i], base, sizeof base);
            if (_stricmp(base, name) == 0) return modules[i];
        }
        return nullptr;
    }

    HANDLE process_ = nullptr;
    void* code_ = nullptr;
    mutable bool abandoned_ = false;
    HMODULE userBase_ = nullptr;
};

// The four menu functions the walk needs, here or in the program.
struct MenuReader {
    std::function<int(HMENU)> count;
    std::function<HMENU(HMENU, int)> popup;
    std::function<UINT(HMENU, int)> state;
    std::function<UINT(HMENU, int)> command;
};

MenuReader LocalMenus()
{
    return {[](HMENU m) { return GetMenuItemCount(m); }, [](HMENU m, int i) { return GetSubMenu(m, i); },
            [](HMENU m, int i) { return GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION); },
            [](HMENU m, int i) { return GetMenuItemID(m, i); }};
}

MenuReader RemoteMenus(const RemoteCaller& remote)
{
    auto handle = [](HMENU m) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m)); };
    return {[&remote, handle](HMENU m) { return static_cast<int>(remote.Call("GetMenuItemCount", handle(m))); },
            [&remote, handle](HMENU m, int i) {
                // User handles are 32-bit values, sign-extended.
                const DWORD h = remote.Call("GetSubMenu", handle(m), static_cast<uint64_t>(i));
                return reinterpret_cast<HMENU>(static_cast<intptr_t>(static_cast<int32_t>(h)));
            },
            [&remote, handle](HMENU m, int i) {
                return static_cast<UINT>(remote.Call("GetMenuState", handle(m), static_cast<uint64_t>(i), MF_BYPOSITION));
            },
            [&remote, handle](HMENU m, int i) {
                return static_cast<UINT>(remote.Call("GetMenuItemID", handle(m), static_cast<uint64_t>(i)));
            }};
}

// The state bits of the item with the command and of every popup item on the
// way to it, or-ed; -1 when the menu does not hold it.
int FindCommandState(const MenuReader& menus, HMENU menu, UINT command, int depth)
{
    if (!menu || depth > 8) return -1;
    const int count = menus.count(menu);
    for (int i = 0; i < count; ++i) {
        const UINT state = menus.state(menu, i) & 0xFF;
        if (state & MF_POPUP) {
            const int inner = FindCommandState(menus, menus.popup(menu, i), command, depth + 1);
            if (inner >= 0) return inner | static_cast<int>(state & (MF_GRAYED | MF_DISABLED));
        } else if (!(state & MF_SEPARATOR) && menus.command(menu, i) == command) {
            return static_cast<int>(state);
        }
    }
    return -1;
}

}  // namespace

std::string DescribeControl(HWND control)
{
    if (!control) return "a control that does not exist (null window)";
    if (!IsWindow(control)) return "a window that no longer exists";
    char text[512];
    std::snprintf(text, sizeof text, "%s %d \"%s\" (%s, %s)", ClassOf(control).c_str(), GetDlgCtrlID(control),
                  ShortText(control).c_str(), IsWindowVisible(control) ? "visible" : "hidden",
                  IsWindowEnabled(control) ? "enabled" : "disabled");
    return text;
}

::testing::AssertionResult CanUse(HWND control)
{
    if (!control || !IsWindow(control)) return Refused(control, "there is no such window");
    if (!IsWindowVisible(control)) {
        for (HWND w = control; w; w = GetParent(w))
            if (!(GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE))
                return Refused(control, w == control ? "it is hidden"
                                                     : ("it lies in a hidden window: " + DescribeControl(w)).c_str());
        return Refused(control, "it is not visible");
    }
    for (HWND w = control; w; w = (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr) {
        if (!IsWindowEnabled(w))
            return Refused(control, w == control ? "it is disabled"
                                                 : ("it lies in a disabled window: " + DescribeControl(w)).c_str());
    }
    RECT r{};
    GetWindowRect(control, &r);
    if (r.right <= r.left || r.bottom <= r.top) return Refused(control, "it has no area to click");
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Press(HWND button)
{
    ::testing::AssertionResult usable = CanUse(button);
    if (!usable) return usable;
    PostMessageA(button, BM_CLICK, 0, 0);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PressAndWait(HWND button, DWORD timeoutMs)
{
    ::testing::AssertionResult usable = CanUse(button);
    if (!usable) return usable;
    return Sent(button, BM_CLICK, 0, 0, timeoutMs);
}

HWND WhenUsable(HWND control, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!CanUse(control) && GetTickCount() - start < timeoutMs) Sleep(100);
    return control;
}

::testing::AssertionResult PressKeys(HWND control, std::initializer_list<UINT> keys)
{
    ::testing::AssertionResult usable = CanUse(control);
    for (UINT key : keys) {
        if (usable) usable = Sent(control, WM_KEYDOWN, key, 0, kSendTimeoutMs);
        if (usable) usable = Sent(control, WM_KEYUP, key, 0xC0000001, kSendTimeoutMs);
    }
    return usable;
}

::testing::AssertionResult ClickInto(HWND control)
{
    ::testing::AssertionResult usable = CanUse(control);
    if (!usable) return usable;
    RECT r{};
    GetClientRect(control, &r);
    const LPARAM at = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(control, WM_LBUTTONUP, 0, at);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Tick(HWND box, bool checked)
{
    ::testing::AssertionResult usable = CanUse(box);
    if (!usable) return usable;
    const LRESULT want = checked ? BST_CHECKED : BST_UNCHECKED;
    if (SendBounded(box, BM_GETCHECK, 0, 0) == want) return ::testing::AssertionSuccess();
    SendBounded(box, BM_CLICK, 0, 0);
    Settle(box);
    if (SendBounded(box, BM_GETCHECK, 0, 0) != want)
        return ::testing::AssertionFailure() << "clicking " << DescribeControl(box) << " did not "
                                             << (checked ? "tick" : "clear") << " it";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Type(HWND edit, const std::string& text)
{
    ::testing::AssertionResult usable = CanUse(edit);
    if (!usable) return usable;
    if (GetWindowLongA(edit, GWL_STYLE) & ES_READONLY) return Refused(edit, "it is read-only");
    // A single-line edit tells its owner of the new text (EN_CHANGE) as it
    // does for keys typed; a multi-line one does not, so it is told here.
    SendBounded(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (GetWindowLongA(edit, GWL_STYLE) & ES_MULTILINE)
        SendBounded(GetParent(edit), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(edit), EN_CHANGE),
                    reinterpret_cast<LPARAM>(edit));
    Settle(edit);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TypeKeys(HWND edit, const std::string& keys, int first, int last)
{
    ::testing::AssertionResult usable = CanUse(edit);
    if (!usable) return usable;
    if (GetWindowLongA(edit, GWL_STYLE) & ES_READONLY) return Refused(edit, "it is read-only");
    usable = Sent(edit, WM_LBUTTONDOWN, MK_LBUTTON, 0, kSendTimeoutMs);
    if (usable) usable = Sent(edit, WM_LBUTTONUP, 0, 0, kSendTimeoutMs);
    if (usable) usable = Sent(edit, EM_SETSEL, static_cast<WPARAM>(first), last, kSendTimeoutMs);
    for (char key : keys) {
        if (usable) usable = CanUse(edit);
        if (usable) usable = Sent(edit, WM_CHAR, static_cast<unsigned char>(key), 1, kSendTimeoutMs);
    }
    if (usable) Settle(edit);
    return usable;
}

::testing::AssertionResult TypeAddress(HWND control, const std::string& dotted)
{
    ::testing::AssertionResult usable = CanUse(control);
    if (!usable) return usable;
    int a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(dotted.c_str(), "%d.%d.%d.%d", &a, &b, &c, &d) != 4)
        return ::testing::AssertionFailure() << "\"" << dotted << "\" is no dotted address";
    SendBounded(control, IPM_SETADDRESS, 0, static_cast<LPARAM>(MAKEIPADDRESS(a, b, c, d)));
    Settle(control);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PickIndex(HWND combo, int index)
{
    ::testing::AssertionResult usable = CanUse(combo);
    if (!usable) return usable;
    const LRESULT count = SendBounded(combo, CB_GETCOUNT, 0, 0);
    if (index < 0 || index >= count)
        return ::testing::AssertionFailure() << DescribeControl(combo) << " has no entry " << index << " (it holds "
                                             << count << ")";
    SendBounded(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    const WPARAM id = static_cast<WPARAM>(GetDlgCtrlID(combo));
    HWND owner = GetParent(combo);
    // A click on an entry of the dropped list tells the owner of the change
    // first, then that the choice was made.
    SendBounded(owner, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    SendBounded(owner, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
    Settle(combo);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Pick(HWND combo, const std::string& entry)
{
    ::testing::AssertionResult usable = CanUse(combo);
    if (!usable) return usable;
    const LRESULT index =
        SendBounded(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry.c_str()));
    if (index == CB_ERR) return ::testing::AssertionFailure() << DescribeControl(combo) << " has no entry \"" << entry << "\"";
    return PickIndex(combo, static_cast<int>(index));
}

::testing::AssertionResult PickFromList(HWND list, const std::string& entry)
{
    ::testing::AssertionResult usable = CanUse(list);
    if (!usable) return usable;
    const LRESULT index =
        SendBounded(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry.c_str()));
    if (index == LB_ERR) return ::testing::AssertionFailure() << DescribeControl(list) << " has no entry \"" << entry << "\"";
    usable = Sent(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0, kSendTimeoutMs);
    if (usable)
        usable = Sent(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(list), kSendTimeoutMs);
    return usable;
}

int MenuCommandState(HWND window, UINT command)
{
    HMENU bar = GetMenu(window);
    if (!bar) return -1;
    if (SameProcess(window)) return FindCommandState(LocalMenus(), bar, command, 0);
    RemoteCaller remote(window);
    if (!remote.Ready()) return -1;
    return FindCommandState(RemoteMenus(remote), bar, command, 0);
}

namespace {
::testing::AssertionResult CanChoose(HWND window, UINT command)
{
    ::testing::AssertionResult usable = CanUse(window);
    if (!usable) return usable;
    const int state = MenuCommandState(window, command);
    if (state < 0) return ::testing::AssertionFailure() << "the menu of " << DescribeControl(window) << " has no command " << command;
    if (state & (MF_GRAYED | MF_DISABLED))
        return ::testing::AssertionFailure() << "a person cannot choose menu command " << command << " of "
                                             << DescribeControl(window) << ": it or its menu is greyed";
    return ::testing::AssertionSuccess();
}
}  // namespace

::testing::AssertionResult ChooseMenu(HWND window, UINT command)
{
    ::testing::AssertionResult usable = CanChoose(window, command);
    if (usable) PostMessageA(window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return usable;
}

::testing::AssertionResult ChooseMenuAndWait(HWND window, UINT command, DWORD timeoutMs)
{
    ::testing::AssertionResult usable = CanChoose(window, command);
    if (!usable) return usable;
    return Sent(window, WM_COMMAND, MAKEWPARAM(command, 0), 0, timeoutMs);
}

DWORD SendInsideProcess(HWND window, UINT message, WPARAM wParam)
{
    if (SameProcess(window)) return static_cast<DWORD>(SendMessageA(window, message, wParam, 0));
    RemoteCaller remote(window);
    if (!remote.Ready()) return 0;
    return remote.Call("SendMessageA", static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window)), message, wParam);
}
