#pragma once
// Steps of a person at the real program, each made of presses, ticks and
// picks of the pressing helper (support/press.h): choosing the multilog
// selections in their dialog, choosing a folder in the folder browser and
// setting up a scheduled test in the Scheduler. Each returns a failure that
// names the step and the control a person could not use.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "logging/multilog.h"
#include "logging/multilog_ids.h"
#include "logging/scheduler_ids.h"
#include "support/press.h"
#include "support/program_bench.h"

// A visible child window of the class anywhere inside a window, or null.
inline HWND FindChildOfClass(HWND parent, const char* className)
{
    struct Search {
        const char* className;
        HWND found;
    } search{className, nullptr};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            char name[64] = {};
            GetClassNameA(child, name, sizeof name);
            if (std::string(name) != s->className || !IsWindowVisible(child)) return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The multilog selection dialog, once shown: its caption names the
// instrument it shows ("KZB1 Multi Log Selection" ...).
inline HWND WaitForSelectionDialog(const RunningProgram& program, DWORD timeoutMs = 30000)
{
    return WaitForWindow(
        [&]() -> HWND {
            for (int n = 1; n <= 4; ++n)
                if (HWND dialog = program.Dialog(("KZB" + std::to_string(n) + " Multi Log Selection").c_str(), 0))
                    return dialog;
            return nullptr;
        },
        timeoutMs);
}

// In the open selection dialog: back to instrument 1 with "<", then for each
// connected instrument in turn "CLEAR" (when it lists values) and a tick for
// each of its values, ">" to the next, and "OK" at the end. An empty list
// leaves that instrument without a selection. (A press is posted and the
// ticks are sent, which the dialog handles first: each press is waited for
// by what it shows.)
inline ::testing::AssertionResult ChooseInSelectionDialog(const RunningProgram& program,
                                                           const std::vector<SelectionItems>& instruments)
{
    HWND dialog = WaitForSelectionDialog(program);
    if (!dialog) return ::testing::AssertionFailure() << "no multilog selection dialog";
    HWND caption = GetDlgItem(dialog, IDC_ML_CAPTION);
    HWND list = GetDlgItem(dialog, IDC_ML_SELECTED_LIST);
    auto shown = [&] { return TextOf(caption); };
    // "<" and ">" step to the previous or next connected instrument.
    auto step = [&](int id) -> ::testing::AssertionResult {
        const std::string before = shown();
        ::testing::AssertionResult pressed = Press(GetDlgItem(dialog, id));
        if (!pressed) return pressed;
        if (!WaitUntil([&] { return shown() != before; }, 30000))
            return ::testing::AssertionFailure() << "the dialog stayed on " << before;
        return ::testing::AssertionSuccess();
    };
    // The dialog opens on the instrument it showed last.
    for (int tries = 0; tries < 3 && shown() != "KZB1"; ++tries) {
        ::testing::AssertionResult back = step(IDC_ML_PREVIOUS);
        if (!back) return back;
    }
    for (size_t k = 0; k < instruments.size(); ++k) {
        if (k > 0) {
            ::testing::AssertionResult next = step(IDC_ML_NEXT);
            if (!next) return next;
        }
        const std::string name = shown();
        if (ListLines(list) > 0) {
            ::testing::AssertionResult cleared = Press(GetDlgItem(dialog, IDC_ML_CLEAR));
            if (!cleared) return cleared;
            if (!WaitUntil([&] { return ListLines(list) == 0; }, 30000))
                return ::testing::AssertionFailure() << "\"CLEAR\" left values listed for " << name;
        }
        for (auto [code, phase] : instruments[k]) {
            ::testing::AssertionResult ticked = Tick(GetDlgItem(dialog, FindCatalogueId(code, phase)));
            if (!ticked) return ticked << " (" << name << ")";
        }
        if (ListLines(list) != static_cast<int>(instruments[k].size()))
            return ::testing::AssertionFailure() << name << " lists " << ListLines(list) << " values, not "
                                                 << instruments[k].size();
    }
    ::testing::AssertionResult ok = Press(GetDlgItem(dialog, IDOK));
    if (!ok) return ok;
    if (!WaitUntil([dialog] { return !IsWindow(dialog); }, 30000))
        return ::testing::AssertionFailure() << "the selection dialog stayed open";
    return ::testing::AssertionSuccess();
}

// In the open selection dialog, a tick for a THD value, with the question of
// the THD formula that the first THD value asks answered by its button
// (IDC_THD_SERIES or IDC_THD_DIFFERENCE). The box shows its tick at once; the
// click is done once the question has gone and the dialog takes presses
// again.
inline ::testing::AssertionResult TickThdValue(const RunningProgram& program, HWND dialog, int code, int phase,
                                               int formulaButton)
{
    HWND box = GetDlgItem(dialog, FindCatalogueId(code, phase));
    ::testing::AssertionResult pressed = Press(box);
    if (!pressed) return pressed;
    HWND ask = program.Dialog("THD Select");
    if (!ask) return ::testing::AssertionFailure() << "no question of the THD formula";
    pressed = Press(GetDlgItem(ask, formulaButton));
    if (!pressed) return pressed;
    if (!WaitUntil([&] { return !IsWindow(ask) && IsWindowEnabled(dialog); }, 30000))
        return ::testing::AssertionFailure() << "the question of the THD formula stayed";
    if (SendMessageA(box, BM_GETCHECK, 0, 0) != BST_CHECKED)
        return ::testing::AssertionFailure() << "the THD value is not ticked";
    return ::testing::AssertionSuccess();
}

// In the open selection dialog, the THD formula's button, which shows `from`
// ("Series" or "Difference"), pressed: done once it shows `to`.
inline ::testing::AssertionResult SwitchThdFormula(HWND dialog, const std::string& from, const std::string& to)
{
    HWND formula = GetDlgItem(dialog, IDC_ML_THD);
    if (TextOf(formula) != from)
        return ::testing::AssertionFailure() << "the THD formula shows \"" << TextOf(formula) << "\"";
    ::testing::AssertionResult pressed = Press(formula);
    if (!pressed) return pressed;
    if (!WaitUntil([&] { return TextOf(formula) == to; }, 30000))
        return ::testing::AssertionFailure() << "the THD formula stayed \"" << TextOf(formula) << "\"";
    return ::testing::AssertionSuccess();
}

// Text placed in the program's memory for a message that carries a pointer;
// freed with the object.
class RemoteText {
public:
    RemoteText(DWORD processId, const std::string& text)
        : process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId))
    {
        if (!process_) return;
        address_ = VirtualAllocEx(process_, nullptr, text.size() + 1, MEM_COMMIT, PAGE_READWRITE);
        if (address_ && !WriteProcessMemory(process_, address_, text.c_str(), text.size() + 1, nullptr)) address_ = nullptr;
    }
    ~RemoteText()
    {
        if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    RemoteText(const RemoteText&) = delete;
    RemoteText& operator=(const RemoteText&) = delete;
    LPARAM Address() const { return reinterpret_cast<LPARAM>(address_); }

private:
    HANDLE process_;
    void* address_ = nullptr;
};

// The folder browser that a window of the program opened: a dialog owned by
// that window holding the folder tree.
inline HWND WaitForFolderBrowser(const RunningProgram& program, HWND owner, DWORD timeoutMs = 30000)
{
    return WaitForWindow(
        [&]() -> HWND {
            struct Search {
                DWORD processId;
                HWND owner;
                HWND found;
            } search{program.ProcessId(), owner, nullptr};
            EnumWindows(
                [](HWND window, LPARAM data) -> BOOL {
                    auto* s = reinterpret_cast<Search*>(data);
                    DWORD process = 0;
                    GetWindowThreadProcessId(window, &process);
                    if (process != s->processId || GetWindow(window, GW_OWNER) != s->owner || !IsWindowVisible(window) ||
                        !FindChildOfClass(window, "SysTreeView32"))
                        return TRUE;
                    s->found = window;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&search));
            return search.found;
        },
        timeoutMs);
}

// Chooses the folder in the folder browser that the owner opened, as
// clicking through the tree to it does, and presses "OK": done once the
// browser has gone and the owner takes clicks again.
inline ::testing::AssertionResult ChooseFolderInBrowser(const RunningProgram& program, HWND owner,
                                                         std::string folder)
{
    HWND browser = WaitForFolderBrowser(program, owner);
    if (!browser) return ::testing::AssertionFailure() << "no folder browser";
    if (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    RemoteText path(program.ProcessId(), folder);
    if (!path.Address()) return ::testing::AssertionFailure() << "cannot reach the program's memory";
    // The folder is chosen until the browser's name field shows it, as a
    // person looks before pressing OK: a browser not yet ready may not take
    // the choice, and one that cannot find the folder is named here.
    HWND name = FindChildOfClass(browser, "Edit");
    const std::string last = folder.substr(folder.find_last_of("\\/") + 1);
    const bool chosen = WaitUntil(
        [&] {
            DWORD_PTR ignored;
            SendMessageTimeoutA(browser, BFFM_SETSELECTIONA, TRUE, path.Address(), SMTO_NORMAL, 30000, &ignored);
            return !name || TextOf(name) == last;
        },
        30000);
    if (!chosen) return ::testing::AssertionFailure() << "the folder browser shows \"" << TextOf(name) << "\"";
    ::testing::AssertionResult ok = Press(GetDlgItem(browser, IDOK));
    if (!ok) return ok;
    if (!WaitUntil([&] { return !IsWindow(browser) && IsWindowEnabled(owner); }, 30000))
        return ::testing::AssertionFailure()
               << (IsWindow(browser) ? "the folder browser stayed open" : "the browser's owner stayed disabled");
    return ::testing::AssertionSuccess();
}

// A new folder for a schedule's test files (ending in a backslash), in the
// user's documents folder, where the folder browser starts; it is removed
// when the test ends. The browser lists a folder once, as it opens it on the
// way to the one chosen; the temporary folder, where other tests add and
// remove entries all the while, may then be listed short, and a folder
// inside it never found.
inline std::string NewScheduleFolder(const char* tag)
{
    char documents[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, documents);
    for (int n = 0;; ++n) {
        char path[MAX_PATH];
        std::snprintf(path, sizeof path, "%s\\pellucor_%s_%lu_%lu_%d", documents, tag, GetCurrentProcessId(),
                      GetTickCount(), n);
        if (CreateDirectoryA(path, nullptr)) {
            RemoveWhenTestEnds(path);
            return std::string(path) + "\\";
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string(path) + "\\";
    }
}

// In the Scheduler dialog (open): the export folder (ending in a backslash)
// through its browser, the test's selections through "Multilog", "Add" for
// the proposed test (it starts in five minutes) and "Start"; then "Start
// Now" in the Schedule Progress dialog, so that the test runs at once.
inline ::testing::AssertionResult ScheduleTestAndStartNow(const RunningProgram& program, const std::string& folder,
                                                          const std::vector<SelectionItems>& instruments)
{
    HWND scheduler = program.Dialog("Scheduler");
    if (!scheduler) return ::testing::AssertionFailure() << "no Scheduler dialog";
    HWND exportDir = GetDlgItem(scheduler, IDC_SCH_EXPORT_DIR);
    // The browser may keep its first folder when the choice comes while it
    // still fills its tree: a person who sees so chooses again, once the
    // Scheduler takes clicks again (its owner is enabled again only as the
    // browser goes). The field shows the choice once the Scheduler has taken
    // it, which may come a little after the browser has gone.
    ::testing::AssertionResult step = ::testing::AssertionSuccess();
    for (int tries = 0; tries < 3; ++tries) {
        step = ClickInto(WhenUsable(exportDir));
        if (step) step = ChooseFolderInBrowser(program, scheduler, folder);
        if (step && !WaitUntil([&] { return TextOf(exportDir) + "\\" == folder; }, 5000))
            step = ::testing::AssertionFailure() << "the export folder is \"" << TextOf(exportDir) << "\"";
        if (step) break;
    }
    if (step) step = Press(WhenUsable(GetDlgItem(scheduler, IDC_SCH_MULTILOG)));
    if (step) step = ChooseInSelectionDialog(program, instruments);
    // The Scheduler takes presses again once the selection dialog has gone
    // and its owner is enabled again; "Start", once the schedule holds the
    // test.
    if (step) step = Press(WhenUsable(GetDlgItem(scheduler, IDC_SCH_ADD)));
    if (step) step = Press(WhenUsable(GetDlgItem(scheduler, IDC_SCH_START)));
    if (!step) return step << " (in the Scheduler: " << TextOf(GetDlgItem(scheduler, IDC_SCH_MESSAGE)) << ")";
    if (!WaitUntil([scheduler] { return !IsWindow(scheduler); }, 30000))
        return ::testing::AssertionFailure() << "the Scheduler stayed open";
    HWND progress = program.Dialog("Schedule Progress");
    if (!progress) return ::testing::AssertionFailure() << "no Schedule Progress dialog";
    step = Press(GetDlgItem(progress, IDC_PROG_START_NOW));
    if (!step) return step;
    if (!WaitUntil([progress] { return !IsWindow(progress); }, 30000))
        return ::testing::AssertionFailure() << "the Schedule Progress dialog stayed open";
    return ::testing::AssertionSuccess();
}
