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

// ---- Calls inside another process ----
// Menu handles of another process mean nothing to Wine's menu functions, so
// they are called inside the program: a few bytes of code there make a
// list of calls, each a function with up to four arguments whose result is
// stored beside it, and end the thread. One thread makes the whole list.

// One call of the list, as the code reads it: a null function ends the list.
struct RemoteCall {
    uint64_t function;
    uint64_t arguments[4];
    uint64_t result;
};
static_assert(sizeof(RemoteCall) == 48);

// rcx: the first call. Keeps the list's place in rbx (kept across calls)
// and the stack aligned to 16 bytes with the 32 bytes of spill space that
// each call may use.
constexpr unsigned char kCallListCode[] = {
    0x53,                    //        push rbx
    0x48, 0x83, 0xEC, 0x20,  //        sub rsp, 32
    0x48, 0x89, 0xCB,        //        mov rbx, rcx
    0x48, 0x8B, 0x03,        // next:  mov rax, [rbx]
    0x48, 0x85, 0xC0,        //        test rax, rax
    0x74, 0x1C,              //        jz done
    0x48, 0x8B, 0x4B, 0x08,  //        mov rcx, [rbx+8]
    0x48, 0x8B, 0x53, 0x10,  //        mov rdx, [rbx+16]
    0x4C, 0x8B, 0x43, 0x18,  //        mov r8, [rbx+24]
    0x4C, 0x8B, 0x4B, 0x20,  //        mov r9, [rbx+32]
    0xFF, 0xD0,              //        call rax
    0x48, 0x89, 0x43, 0x28,  //        mov [rbx+40], rax
    0x48, 0x83, 0xC3, 0x30,  //        add rbx, 48
    0xEB, 0xDC,              //        jmp next
    0x48, 0x83, 0xC4, 0x20,  // done:  add rsp, 32
    0x5B,                    //        pop rbx
    0x31, 0xC0,              //        xor eax, eax
    0xC3,                    //        ret
};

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
        code_ = VirtualAllocEx(process_, nullptr, sizeof kCallListCode, MEM_COMMIT | MEM_RESERVE,
                               PAGE_EXECUTE_READWRITE);
        if (code_ && WriteProcessMemory(process_, code_, kCallListCode, sizeof kCallListCode, nullptr))
            FlushInstructionCache(process_, code_, sizeof kCallListCode);
        else
            code_ = nullptr;
        userBase_ = RemoteModule("user32.dll");
    }
    ~RemoteCaller()
    {
        // A list still running in the other process keeps its code.
        if (code_ && !abandoned_) VirtualFreeEx(process_, code_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    RemoteCaller(const RemoteCaller&) = delete;
    RemoteCaller& operator=(const RemoteCaller&) = delete;

    bool Ready() const { return code_ && userBase_; }

    // The address in the other process of user32's function of that name.
    uint64_t Function(const char* name) const
    {
        HMODULE local = GetModuleHandleA("user32.dll");
        const auto offset = reinterpret_cast<uintptr_t>(GetProcAddress(local, name)) - reinterpret_cast<uintptr_t>(local);
        return reinterpret_cast<uintptr_t>(userBase_) + offset;
    }

    // Makes the calls in the other process, in order, by one thread; each
    // call's result is then in its record. False when they could not all
    // be made.
    bool Run(std::vector<RemoteCall>& calls) const
    {
        if (!Ready()) return false;
        const size_t bytes = (calls.size() + 1) * sizeof(RemoteCall);
        void* list = VirtualAllocEx(process_, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (!list) return false;
        std::vector<RemoteCall> written = calls;
        written.push_back(RemoteCall{});
        bool ok = WriteProcessMemory(process_, list, written.data(), bytes, nullptr) != FALSE;
        HANDLE thread = ok ? CreateRemoteThread(process_, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(code_),
                                                list, 0, nullptr)
                           : nullptr;
        ok = thread != nullptr;
        if (thread) {
            ok = WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
            CloseHandle(thread);
        }
        if (ok) ok = ReadProcessMemory(process_, list, calls.data(), calls.size() * sizeof(RemoteCall), nullptr) != FALSE;
        if (ok)
            VirtualFreeEx(process_, list, 0, MEM_RELEASE);
        else
            abandoned_ = true;  // the list may still be running there
        return ok;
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

uint64_t HandleBits(HMENU menu) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(menu)); }

// User handles are 32-bit values, sign-extended.
HMENU MenuOfBits(uint64_t bits) { return reinterpret_cast<HMENU>(static_cast<intptr_t>(static_cast<int32_t>(bits))); }

// Reads the menus given, and the popups they open, in the window's own
// process: one list of calls for the item counts of a level of the menu
// tree, one for its items.
bool ReadMenusRemotely(const RemoteCaller& remote, std::vector<HMENU> level, MenuBar& read)
{
    const uint64_t count = remote.Function("GetMenuItemCount"), state = remote.Function("GetMenuState"),
                   command = remote.Function("GetMenuItemID"), popup = remote.Function("GetSubMenu");
    for (int depth = 0; !level.empty() && depth <= 8; ++depth) {
        std::vector<RemoteCall> counts;
        for (HMENU menu : level) counts.push_back({count, {HandleBits(menu)}, 0});
        if (!remote.Run(counts)) return false;
        std::vector<RemoteCall> items;
        for (size_t m = 0; m < level.size(); ++m)
            for (int i = 0; i < static_cast<int>(counts[m].result & 0xFFFFFFFF) && i < 1024; ++i) {
                const uint64_t at = static_cast<uint64_t>(i);
                items.push_back({state, {HandleBits(level[m]), at, MF_BYPOSITION}, 0});
                items.push_back({command, {HandleBits(level[m]), at}, 0});
                items.push_back({popup, {HandleBits(level[m]), at}, 0});
            }
        if (!remote.Run(items)) return false;
        std::vector<HMENU> next;
        size_t call = 0;
        for (size_t m = 0; m < level.size(); ++m) {
            std::vector<MenuBar::Item> inside;
            for (int i = 0; i < static_cast<int>(counts[m].result & 0xFFFFFFFF) && i < 1024; ++i, call += 3) {
                MenuBar::Item item{static_cast<UINT>(items[call].result) & 0xFF, static_cast<UINT>(items[call + 1].result),
                                   (items[call].result & MF_POPUP) ? MenuOfBits(items[call + 2].result) : nullptr};
                if (item.popup) next.push_back(item.popup);
                inside.push_back(item);
            }
            read.menus.emplace_back(level[m], std::move(inside));
        }
        level = std::move(next);
    }
    return true;
}

void ReadMenusHere(HMENU menu, int depth, MenuBar& read)
{
    if (!menu || depth > 8) return;
    std::vector<MenuBar::Item> inside;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        inside.push_back({state & 0xFF, GetMenuItemID(menu, i), (state & MF_POPUP) ? GetSubMenu(menu, i) : nullptr});
    }
    read.menus.emplace_back(menu, inside);
    for (const MenuBar::Item& item : inside) ReadMenusHere(item.popup, depth + 1, read);
}

const std::vector<MenuBar::Item>* ItemsOf(const MenuBar& read, HMENU menu)
{
    for (const auto& [handle, items] : read.menus)
        if (handle == menu) return &items;
    return nullptr;
}

// The state bits of the item with the command and of every popup item on the
// way to it, or-ed; -1 when the menu does not hold it.
int FindCommandState(const MenuBar& read, HMENU menu, UINT command, int depth)
{
    const std::vector<MenuBar::Item>* items = menu && depth <= 8 ? ItemsOf(read, menu) : nullptr;
    if (!items) return -1;
    for (const MenuBar::Item& item : *items) {
        if (item.state & MF_POPUP) {
            const int inner = FindCommandState(read, item.popup, command, depth + 1);
            if (inner >= 0) return inner | static_cast<int>(item.state & (MF_GRAYED | MF_DISABLED));
        } else if (!(item.state & MF_SEPARATOR) && item.command == command) {
            return static_cast<int>(item.state);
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
    // Keys typed beyond the field's limit never reach it; a text set as a
    // whole would.
    const size_t limit = static_cast<size_t>(SendBounded(edit, EM_GETLIMITTEXT, 0, 0));
    const std::string typed = limit > 0 ? text.substr(0, limit) : text;
    // A single-line edit tells its owner of the new text (EN_CHANGE) as it
    // does for keys typed; a multi-line one does not, so it is told here.
    SendBounded(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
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

int MenuBar::State(UINT command) const { return FindCommandState(*this, bar, command, 0); }

MenuBar ReadMenuBar(HWND window)
{
    MenuBar read;
    read.bar = GetMenu(window);
    if (!read.bar) return read;
    if (SameProcess(window)) {
        ReadMenusHere(read.bar, 0, read);
        return read;
    }
    RemoteCaller remote(window);
    if (!ReadMenusRemotely(remote, {read.bar}, read)) read.menus.clear();
    return read;
}

int MenuCommandState(HWND window, UINT command) { return ReadMenuBar(window).State(command); }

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

::testing::AssertionResult PressClose(HWND window)
{
    ::testing::AssertionResult usable = CanUse(window);
    if (usable) PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return usable;
}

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
    std::vector<RemoteCall> call = {{remote.Function("SendMessageA"), {reinterpret_cast<uintptr_t>(window), message, wParam, 0}, 0}};
    if (!remote.Run(call)) return 0;
    return static_cast<DWORD>(call[0].result);
}
