#pragma once
// Steps of a person at the real program, each made of presses, ticks and
// picks of the pressing helper (support/press.h): choosing the multilog
// selections in their dialog, choosing a folder in the folder browser and
// setting up a scheduled test in the Scheduler. Each returns a failure that
// names the step and the control a person could not use. ProgramBench, at
// the end, is a fixture of the program among simulated instruments.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "kzbsim/kzbsim.h"
#include "logging/multilog.h"
#include "logging/multilog_ids.h"
#include "logging/scheduler_ids.h"
#include "program_driver.h"
#include "support/test_env.h"

// The measure view of the program's main window.
inline HWND MeasureViewOf(const RunningProgram& program)
{
    return FindWindowExA(program.main, nullptr, "QvTandrelMeasureWClass", nullptr);
}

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

// The number of lines of a list view (of any process).
inline int ListLines(HWND list)
{
    DWORD_PTR lines = 0;
    SendMessageTimeoutA(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 10000, &lines);
    return static_cast<int>(lines);
}

// The values of one instrument in the selection dialog, each a parameter
// code and its phase (logging/multilog.h).
using SelectionItems = std::vector<std::pair<int, int>>;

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
// clicking through the tree to it does, and presses "OK".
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
    if (!WaitUntil([browser] { return !IsWindow(browser); }, 30000))
        return ::testing::AssertionFailure() << "the folder browser stayed open";
    return ::testing::AssertionSuccess();
}

// A new folder for a schedule's test files (ending in a backslash), in the
// user's documents folder, where the folder browser starts. The browser
// lists a folder once, as it opens it on the way to the one chosen; the
// temporary folder, where other tests add and remove entries all the
// while, may then be listed short, and a folder inside it never found.
inline std::string NewScheduleFolder(const char* tag)
{
    char documents[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, documents);
    for (int n = 0;; ++n) {
        char path[MAX_PATH];
        std::snprintf(path, sizeof path, "%s\\pellucor_%s_%lu_%lu_%d", documents, tag, GetCurrentProcessId(),
                      GetTickCount(), n);
        if (CreateDirectoryA(path, nullptr) || GetLastError() != ERROR_ALREADY_EXISTS) return std::string(path) + "\\";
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
    ::testing::AssertionResult step = ClickInto(exportDir);
    if (step) step = ChooseFolderInBrowser(program, scheduler, folder);
    if (step && TextOf(exportDir) + "\\" != folder)
        step = ::testing::AssertionFailure() << "the export folder is \"" << TextOf(exportDir) << "\"";
    if (step) step = Press(GetDlgItem(scheduler, IDC_SCH_MULTILOG));
    if (step) step = ChooseInSelectionDialog(program, instruments);
    if (step) step = Press(GetDlgItem(scheduler, IDC_SCH_ADD));
    // "Start" is enabled once the schedule holds the test.
    HWND start = GetDlgItem(scheduler, IDC_SCH_START);
    if (step) WaitUntil([start] { return IsWindowEnabled(start) != FALSE; }, 30000);
    if (step) step = Press(start);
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

// ---- The program among simulated instruments ----

// One simulated instrument: its series, and whether the program reaches it
// on the LAN (at TestIpAddress(Frame, address)) or as "USB" through the COM
// port pair.
struct BenchInstrument {
    int series;
    bool lan;
    int address;
};

// The program with a data folder of its own, whose settings keep the results
// file there too, among simulated instruments that read at their "Fast"
// speed (every 0.1 s). Suites derive their fixture from it; a suite with an
// instrument on the COM port skips where there is no port pair.
class ProgramBench : public ::testing::Test {
protected:
    // Everything short of starting the program.
    void SetUpBench(const char* tag, const std::vector<BenchInstrument>& instruments)
    {
        ASSERT_EQ(FindWindowA("QvTandrelWClass", nullptr), nullptr) << "a program window is already open";
        folder_ = MakeTempFolder(tag);
        appData_ = std::make_unique<ScopedLocalAppData>(folder_);
        results_ = folder_ + "TandrelResults.DAT";
        ASSERT_TRUE(appData_->WriteSettingsWithResultsIn(folder_));
        bench_ = instruments;
        for (size_t k = 0; k < bench_.size(); ++k) {
            const BenchInstrument& b = bench_[k];
            sims_.push_back(std::make_unique<kzbsim::Instrument>(b.series));
            kzbsim::Instrument& sim = *sims_.back();
            sim.SetIdentity(kzbsim::IdentityFor(b.series, "7000" + std::to_string(k + 1)));
            sim.LoadCompleteConfiguration();
            sim.SetInt(13, 3);  // "Fast"
            ASSERT_TRUE(PlaceInstrument(sim, b.lan, b.address));
        }
    }

    void TearDown() override
    {
        program_.Stop();
        for (auto& sim : sims_) sim->Stop();
        appData_.reset();
    }

    void StartProgram()
    {
        ASSERT_TRUE(program_.Start());
        view_ = MeasureViewOf(program_);
        ASSERT_NE(view_, nullptr);
    }

    // The first `count` instruments of the bench, through the connection
    // dialog; then until the instruments have heard the last of it.
    void Connect(size_t count)
    {
        std::vector<DialogInstrument> instruments;
        for (size_t k = 0; k < count; ++k)
            instruments.push_back({bench_[k].lan, bench_[k].lan ? TestIpAddress(TestGroup::Frame, bench_[k].address)
                                                                : ProgramComPort(TestGroup::Frame)});
        ASSERT_TRUE(ConnectThroughDialog(program_, instruments));
        for (size_t k = 0; k < count; ++k) WaitForQuiet(*sims_[k]);
    }

    static void WaitForQuiet(const kzbsim::Instrument& sim)
    {
        for (size_t seen = ~size_t{0}; seen != sim.Commands().size();) {
            seen = sim.Commands().size();
            Sleep(500);
        }
    }

    HWND Control(int id) const { return program_.Control(id); }

    // The pressing helper's steps on the control with the id, once a person
    // can use it: the refresh of the controls follows the change that asks
    // for it a moment later, and a person waits for it (30 s at most).
    ::testing::AssertionResult PressControl(int id) const { return WhenUsable(id) ? Press(Control(id)) : CanUse(Control(id)); }
    ::testing::AssertionResult TickControl(int id, bool checked = true) const
    {
        return WhenUsable(id) ? Tick(Control(id), checked) : CanUse(Control(id));
    }
    ::testing::AssertionResult TypeInto(int id, const std::string& text) const
    {
        return WhenUsable(id) ? Type(Control(id), text) : CanUse(Control(id));
    }
    ::testing::AssertionResult ChooseCommand(UINT command) const
    {
        WaitUntil(
            [&] {
                const int state = MenuCommandState(program_.main, command);
                return state >= 0 && !(state & (MF_GRAYED | MF_DISABLED));
            },
            30000);
        return program_.Choose(command);
    }
    bool WhenUsable(int id) const
    {
        return WaitUntil([&] { return static_cast<bool>(CanUse(Control(id))); }, 30000);
    }
    std::string Text(int id) const { return TextOf(Control(id)); }
    int ListedRows() const { return ListLines(Control(14023)); }

    // Presses "START" (or "STOP", "PAUSE") and waits until the button reads
    // `after`; a box that appears instead is named.
    ::testing::AssertionResult PressRunButton(const char* after)
    {
        ::testing::AssertionResult pressed = PressControl(14034);
        if (!pressed) return pressed;
        if (WaitUntil([&] { return Text(14034) == after; }, 60000)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the run button reads \"" << Text(14034) << "\", not \"" << after
                                             << "\"; box: \"" << program_.AnswerBox("Pellucor", IDOK, 100) << "\"";
    }

    // "CLEAR LOG", declining the offer to save the results; done once the
    // results list is empty.
    ::testing::AssertionResult ClearLog()
    {
        ::testing::AssertionResult pressed = PressControl(14035);
        if (!pressed) return pressed;
        std::string asked;
        const bool cleared = WaitUntil(
            [&] {
                if (HWND box = program_.Dialog("Pellucor", 0)) {
                    asked = TextOf(GetDlgItem(box, 0xFFFF));
                    if (asked != "Would you like to save your Multilog results") return true;
                    Press(GetDlgItem(box, IDNO));
                    WaitUntil([box] { return !IsWindow(box); }, 30000);
                }
                return ListedRows() == 0;
            },
            60000);
        if (cleared && ListedRows() == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "CLEAR LOG left " << ListedRows() << " rows; box: \"" << asked << "\"";
    }

    std::string folder_;   // ends in a backslash
    std::string results_;  // the results file
    std::unique_ptr<ScopedLocalAppData> appData_;
    std::vector<BenchInstrument> bench_;
    std::vector<std::unique_ptr<kzbsim::Instrument>> sims_;
    RunningProgram program_;
    HWND view_ = nullptr;
};
