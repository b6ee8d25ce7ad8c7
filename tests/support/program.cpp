/*
 * Starts the program as a separate process, drives its windows from outside with sent and posted
 * messages, and reports the outcome of most steps as a gtest result. The shared state is
 * RunningProgram's process handles and its main window: Launch fills the first, WaitForMainWindow
 * the second, and Stop clears both, so window searches and presses belong between them. Where a
 * press can raise boxes, the press is paired with a loop that looks for them by caption and
 * answers them. Connecting goes through open, fill and press in that order, while a transfer is
 * judged afterwards against the simulated instrument's record of exchanges.
 */
#include "program.h"

#include <commctrl.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/control_ids.h"
#include "link/connect_ids.h"
#include "link/slots.h"
#include "resources/resource_ids.h"
#include "support/press.h"
#include "support/test_env.h"

// The two parts are joined without a separator, so TestExecutableFolder() has to end in a
// backslash.
std::string ProgramPath() { return TestExecutableFolder() + "..\\bin\\pellucor.exe"; }

std::string TextOf(HWND window)
{
    // Zeroed so that a send that fails or times out gives an empty string; a caller cannot tell
    // that from a window without text.
    char text[1024] = {};
    DWORD_PTR ignored;
    // The system carries WM_GETTEXT's buffer across processes, so a local array will do here,
    // unlike for the list view messages in AskRemoteText. A busy window thread can hold this call
    // for up to 10 seconds.
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 10000, &ignored);
    return text;
}

namespace {
// A top-level window of the process with the class and (when given)
// caption; with shownOnly, only a visible one.
HWND FindWindowOfProcess(DWORD processId, const char* className, const char* caption, bool shownOnly)
{
    // Carries the criteria in and the window out through the callback's LPARAM: a lambda has to be
    // without captures to serve as a Windows callback.
    struct Search {
        DWORD processId;
        const char* className;
        const char* caption;
        bool shownOnly;
        HWND found;
    } search{processId, className, caption, shownOnly, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            char name[64] = {};
            GetClassNameA(window, name, sizeof name);
            // Owner and class are compared first because they need no answer from the window.
            // TextOf sends a message and may wait, so it comes last and is asked of windows that
            // passed the other tests.
            if (owner != s->processId || std::strcmp(name, s->className) != 0) return TRUE;
            if (s->shownOnly && !IsWindowVisible(window)) return TRUE;
            if (s->caption && TextOf(window) != s->caption) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
}  // namespace

HWND FindProcessWindow(DWORD processId, const char* className, const char* caption)
{
    return FindWindowOfProcess(processId, className, caption, true);
}

HWND FindEdit(HWND parent, bool shownOnly)
{
    struct Search {
        bool shownOnly;
        HWND found;
    } search{shownOnly, nullptr};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            char name[32] = {};
            GetClassNameA(child, name, sizeof name);
            // EnumChildWindows also visits children of children, which is how an edit nested in a
            // combo box is reached. Returning TRUE goes on to the next child, so the first match
            // wins.
            if (std::strcmp(name, "Edit") != 0 || (s->shownOnly && !IsWindowVisible(child))) return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindDescendant(HWND root, int id)
{
    // Depth first: a child is tested before its own descendants, and these before its next
    // sibling, so with a repeated id the first in that order is returned. The root itself is not
    // tested.
    for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == id) return child;
        if (HWND inner = FindDescendant(child, id)) return inner;
    }
    return nullptr;
}

// ---- ProgramFolders ----

namespace {
// Makes every folder on the way to path (ending in a backslash).
bool MakeFolders(const std::string& path)
{
    // The search starts at index 3, past the "C:\" of a drive path, and makes one folder per
    // backslash found: "C:\a\b\" makes "C:\a", then "C:\a\b". A last part without a closing
    // backslash would not be made.
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    // CreateDirectoryA also fails for a folder that exists already, so its results say little;
    // what counts is whether the whole path is a folder in the end.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether an environment entry "NAME=value" has this name, in any case of letters. The entry's
// letters alone are raised, so name must be given in capitals: "Tmp=C:\x" matches "TMP".
bool SameName(const std::string& entry, const char* name)
{
    const size_t length = std::strlen(name);
    // The size test keeps entry[length] inside the text, and the '=' test keeps longer names
    // apart: "TMPDIR=x" has a 'D' at index 3, so it is not "TMP".
    if (entry.size() <= length || entry[length] != '=') return false;
    for (size_t i = 0; i < length; ++i)
        if (std::toupper(static_cast<unsigned char>(entry[i])) != name[i]) return false;
    return true;
}
}  // namespace

ProgramFolders::ProgramFolders(const std::string& root) : root_(root) { MakeFolders(TempFolder()); }

bool ProgramFolders::MakeDataFolder() const { return MakeFolders(DataFolder()); }

bool ProgramFolders::WriteSettingsWithResultsIn(const std::string& resultsFolder) const
{
    if (!MakeDataFolder()) return false;
    // Mode "w" replaces a settings file left by an earlier run on the same folders.
    FILE* ini = std::fopen((DataFolder() + "Tandrel.ini").c_str(), "w");
    if (!ini) return false;
    std::fprintf(ini, "[Init]\nCreated=1\n[Results]\nResultsPath=%s\nResultsFilename=TandrelResults.DAT\n",
                 resultsFolder.c_str());
    // The short text may sit in the stream's buffer until the close, so a failed write can first
    // show in this result.
    return std::fclose(ini) == 0;
}

// Builds the block CreateProcess expects: entries of the form NAME=value, each ended by a null,
// and one more null after the last. The three replaced names come first, then the rest of this
// process's environment.
std::vector<char> ProgramFolders::Environment() const
{
    std::string root = root_;
    // pop_back needs a root that is not empty; "C:\t\" becomes "C:\t".
    root.pop_back();  // LOCALAPPDATA names a folder without the backslash
    const std::string ours[] = {"LOCALAPPDATA=" + root, "TMP=" + TempFolder(), "TEMP=" + TempFolder()};
    std::vector<char> block;
    // The extra 1 copies the null that c_str() puts after the text, which separates this entry
    // from the next.
    for (const std::string& entry : ours) block.insert(block.end(), entry.c_str(), entry.c_str() + entry.size() + 1);
    if (char* strings = GetEnvironmentStringsA()) {
        // The strings lie one behind the other, so a step of length plus 1 lands on the next one,
        // and an empty string marks the end.
        for (const char* entry = strings; *entry; entry += std::strlen(entry) + 1) {
            const std::string text(entry);
            // Inherited values of the three names are left out; otherwise the block would hold the
            // name twice and the program might read the wrong one.
            if (SameName(text, "LOCALAPPDATA") || SameName(text, "TMP") || SameName(text, "TEMP")) continue;
            block.insert(block.end(), text.c_str(), text.c_str() + text.size() + 1);
        }
        FreeEnvironmentStringsA(strings);
    }
    block.push_back('\0');
    return block;
}

// ---- RunningProgram ----

bool RunningProgram::Launch(const ProgramFolders& folders)
{
    // With no application name given, CreateProcessA takes the program from the command line, so
    // the quotes keep a path with spaces in one piece.
    std::string command = "\"" + ProgramPath() + "\"";
    std::vector<char> environment = folders.Environment();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // The command is passed through data() because the call wants a writable buffer. The block
    // holds char strings, which fits the flags of 0, as a wide block would need
    // CREATE_UNICODE_ENVIRONMENT. process_ is overwritten, so a program already launched needs
    // Stop first or its handles are lost.
    return CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, environment.data(), nullptr, &startup,
                          &process_) != FALSE;
}

bool RunningProgram::WaitForMainWindow()
{
    // A window that exists but is still hidden does not count. Once it shows, its thread may still
    // be busy, hence the Settle that follows.
    main = WaitForWindow([this] { return FindProcessWindow(process_.dwProcessId, "QvTandrelWClass", nullptr); }, 60000);
    if (!main) return false;
    Settle();
    return true;
}

bool RunningProgram::Start(const ProgramFolders& folders) { return Launch(folders) && WaitForMainWindow(); }

void RunningProgram::Settle() const
{
    DWORD_PTR ignored;
    // An answer and a time-out look the same to the caller; where the difference matters, CatchUp
    // and MainWindowState report it.
    SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored);
}

bool RunningProgram::CatchUp(DWORD timeoutMs) const
{
    // The marker: the modified flag of the interval field, which the
    // program never reads, turned over and back; the field lives as long as
    // the main window (the configuration panel's fields are made anew with
    // its pages). Posted messages are handled in the order they came.
    HWND edit = Control(kIntervalField);
    if (!edit) return false;
    // The question is sent, not posted, so it reads the flag as it stands now without queuing
    // behind the marker. A send that times out reads as false.
    auto modified = [edit] {
        DWORD_PTR flag = 0;
        SendMessageTimeoutA(edit, EM_GETMODIFY, 0, 0, SMTO_NORMAL, 10000, &flag);
        return flag != 0;
    };
    const bool was = modified();
    // The opposite value goes first, because waiting for the value the flag already has would
    // succeed at once and prove nothing. With the flag off, TRUE is posted and awaited, then
    // FALSE, which also restores the field.
    for (const bool flag : {!was, was}) {
        if (!PostMessageA(edit, EM_SETMODIFY, flag, 0)) return false;
        // A destroyed field ends the wait early, and the second IsWindow turns that into false.
        // The time-out applies to each of the two rounds, so the whole call may take about twice
        // timeoutMs.
        if (!WaitUntil([&] { return !IsWindow(edit) || modified() == flag; }, timeoutMs) || !IsWindow(edit))
            return false;
    }
    return true;
}

bool RunningProgram::Holds(const char* className, const char* caption) const
{
    // Looks once, without waiting, and takes hidden windows too.
    return FindWindowOfProcess(process_.dwProcessId, className, caption, false) != nullptr;
}

HWND RunningProgram::Window(const char* className, const char* caption, DWORD timeoutMs) const
{
    return WaitForWindow([&] { return FindProcessWindow(process_.dwProcessId, className, caption); }, timeoutMs);
}

std::string RunningProgram::AnswerBox(const char* caption, int button, DWORD timeoutMs) const
{
    HWND box = Dialog(caption, timeoutMs);
    if (!box) return std::string();
    // Read before the press, since the box and its text are gone afterwards.
    std::string text = TextOf(GetDlgItem(box, 0xFFFF));
    // EXPECT_TRUE records the failure and goes on, so the caller still gets the text; an ASSERT_
    // macro could not be used in a function that returns a value.
    EXPECT_TRUE(Press(GetDlgItem(box, button))) << "answering \"" << text << "\"";
    WaitUntil([box] { return !IsWindow(box); }, 30000);
    return text;
}

void RunningProgram::AnswerFileDialog(const char* caption, const std::string& path) const
{
    HWND dialog = Dialog(caption);
    // An ASSERT_ macro leaves just this function, so the test that called it goes on unless it
    // checks for the failure itself.
    ASSERT_NE(dialog, nullptr) << caption;
    HWND edit = FindEdit(dialog);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(Type(edit, path));
    ASSERT_TRUE(Press(GetDlgItem(dialog, IDOK)));
    ASSERT_TRUE(WaitUntil([dialog] { return !IsWindow(dialog); }, 30000)) << caption;
}

::testing::AssertionResult RunningProgram::Choose(UINT command) const { return ChooseMenu(main, command); }

::testing::AssertionResult RunningProgram::ChooseToEnd(UINT command, DWORD timeoutMs) const
{
    return ChooseMenuAndWait(main, command, timeoutMs);
}

std::string RunningProgram::OpenWindows() const
{
    struct Search {
        DWORD processId;
        HWND main;
        std::string found;
    } search{process_.dwProcessId, main, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s->processId || window == s->main || !IsWindowVisible(window)) return TRUE;
            char name[64] = {};
            GetClassNameA(window, name, sizeof name);
            // A window that lacks one of these controls adds nothing for it, so its line still
            // stands with the class and caption.
            s->found += std::string(name) + ": " + TextOf(window) + " / " + TextOf(GetDlgItem(window, 0xFFFF)) +
                        TextOf(GetDlgItem(window, 1398)) + "\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string RunningProgram::MainWindowState() const
{
    if (!IsWindow(main)) return "main window gone";
    DWORD_PTR ignored = 0;
    // SendMessageTimeoutA gives 0 when no answer came. For a stuck window this takes 5 seconds,
    // and TextOf below may add 10 more.
    const bool answers = SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored) != 0;
    return std::string("main window ") + (IsWindowVisible(main) ? "shown" : "hidden") +
           (answers ? ", answering" : ", not answering") + ", \"" + TextOf(main) + "\"";
}

::testing::AssertionResult RunningProgram::Close()
{
    // Nothing running counts as closed, so a second Close, or one after Stop, succeeds.
    if (!process_.hProcess) return ::testing::AssertionSuccess();
    ::testing::AssertionResult pressed = PressClose(main);
    // The state and the open windows are put in the message before Stop, which ends the process
    // and clears main.
    if (pressed && !Ended(60000))
        pressed = ::testing::AssertionFailure() << "the program did not end after its close; " << MainWindowState()
                                                << "; open: " << OpenWindows();
    // Reached after a refused press as well, so no process is left behind whichever way the close
    // went.
    Stop();
    return pressed;
}

bool RunningProgram::Ended(DWORD timeoutMs) const
{
    // Without a process this is true, while ExitCode below is false.
    return !process_.hProcess || WaitForSingleObject(process_.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

bool RunningProgram::ExitCode(DWORD* code) const
{
    // Needs the handle still open, so ask before Stop or Close, which let go of it.
    return process_.hProcess && Ended(0) && GetExitCodeProcess(process_.hProcess, code);
}

void RunningProgram::Stop()
{
    if (!process_.hProcess) return;
    // A wait of 0 ms asks whether the process still runs. TerminateProcess returns before the
    // process is gone, so the second wait gives it time to end before a caller reuses its folders.
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, 30000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    // Cleared so that another Stop, such as the destructor's, returns at the top instead of
    // closing the handles twice.
    process_ = PROCESS_INFORMATION{};
    main = nullptr;
}

// ---- Boxes ----

bool IsSaveOffer(const std::string& text) { return text.rfind("Would you like to save", 0) == 0; }

int DeclineTheSave(const std::string& text) { return IsSaveOffer(text) ? IDNO : IDOK; }

namespace {
// Answers the box under the caption if one shows now; true when one did.
bool AnswerShownBox(const RunningProgram& program, const char* caption, const BoxAnswer& answer,
                    std::vector<std::string>* shown)
{
    // A time-out of 0 still looks at least once, and WaitForWindow may look again 100 ms later, as
    // it gives up only after more than 0 ms have passed.
    HWND box = program.Dialog(caption, 0);
    if (!box) return false;
    const std::string text = TextOf(GetDlgItem(box, 0xFFFF));
    if (shown) shown->push_back(text);
    EXPECT_TRUE(Press(GetDlgItem(box, answer(text)))) << "answering \"" << text << "\"";
    // Without this wait the caller's next round could find the same box still closing and answer
    // it again.
    WaitUntil([box] { return !IsWindow(box); }, 30000);
    return true;
}
}  // namespace

::testing::AssertionResult PressAnsweringBoxes(const RunningProgram& program, HWND button, const BoxAnswer& answer,
                                               std::vector<std::string>* shown, const char* caption, DWORD timeoutMs)
{
    ::testing::AssertionResult usable = CanUse(button);
    // Checked before the thread starts, so a button that cannot be used is reported without any
    // click or waiting for boxes.
    if (!usable) return usable;
    // The click is sent from a thread of its own, so that this one can
    // answer the boxes that hold it: the send returns once the press has been
    // handled to its end.
    std::atomic<bool> handled{false};
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    // The thread writes result before it sets handled, and this function returns result after the
    // join, so the two never touch it at the same time.
    std::thread presser([&] {
        result = PressAndWait(button, timeoutMs);
        handled = true;
    });
    // Each round answers at most one box and rests 50 ms when there was none. The loop ends when
    // PressAndWait returns, whether the press succeeded or not.
    while (!handled.load())
        if (!AnswerShownBox(program, caption, answer, shown)) Sleep(50);
    // The thread refers to locals of this function, so it has to end before they go.
    presser.join();
    return result;
}

::testing::AssertionResult CloseAnsweringBoxes(RunningProgram& program, const BoxAnswer& answer, const char* caption,
                                               DWORD timeoutMs)
{
    ::testing::AssertionResult pressed = PressClose(program.main);
    if (!pressed) return pressed;
    // The elapsed time is an unsigned difference, which stays right when the tick count wraps:
    // from 0xFFFFFFF0 to 0x10 gives 0x20, or 32 ms.
    const DWORD start = GetTickCount();
    while (!program.Ended(0)) {
        // The limit covers the whole close, boxes included. On this path the process is left
        // running, unlike in Close; Stop or the program's destructor ends it.
        if (GetTickCount() - start > timeoutMs)
            return ::testing::AssertionFailure() << "the program did not end after its close; "
                                                 << program.MainWindowState() << "; open: " << program.OpenWindows();
        if (!AnswerShownBox(program, caption, answer, nullptr)) Sleep(50);
    }
    program.Stop();
    return ::testing::AssertionSuccess();
}

Answering WatchAnswering(HWND window, const std::function<bool()>& done, DWORD timeoutMs)
{
    Answering seen;
    const DWORD start = GetTickCount();
    // The condition also stores the latest done(), and asks it before the time, so a state reached
    // at the last moment still counts as done.
    while (!(seen.done = done()) && GetTickCount() - start <= timeoutMs) {
        // Bounded well beyond a reply time-out, so that a window that waits
        // one out shows the whole gap.
        const DWORD asked = GetTickCount();
        DWORD_PTR ignored;
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 4 * kInstrumentReplyTimeoutMs, &ignored);
        // Measured around the send alone, without the 20 ms rest: answers after 0, 3000 and 15 ms
        // leave a worst gap of 3000. The send's time-out caps what can be seen.
        const DWORD waited = GetTickCount() - asked;
        if (waited > seen.worstGapMs) seen.worstGapMs = waited;
        Sleep(20);
    }
    return seen;
}

ExchangeRecord RecordOf(const kzbsim::Instrument& sim)
{
    // The instrument is held by reference, so it has to outlive the record made from it.
    return [&sim] { return sim.Exchanges(); };
}

ExchangeRecord RecordInFile(const std::string& path)
{
    // The path is copied into the function, and the file is read afresh at each call, so a later
    // call sees the lines added since.
    return [path] {
        // A line each: when taken up, when answered ("-": not), the command.
        std::vector<kzbsim::Instrument::Exchange> record;
        const std::string text = ReadFileBytes(path);
        // A last line without its newline is left out, as it may still be being written; a later
        // call picks it up whole.
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = text.substr(start, end - start);
            const size_t first = line.find(' ');
            const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
            // The first two spaces part the fields and later ones belong to the command. "1200
            // 1350 config,7?" has them at 4 and 9, giving 1200, "1350" and "config,7?". A line
            // with fewer than two is skipped.
            if (second == std::string::npos) continue;
            kzbsim::Instrument::Exchange exchange;
            exchange.receivedAt = static_cast<DWORD>(std::strtoul(line.c_str(), nullptr, 10));
            const std::string replied = line.substr(first + 1, second - first - 1);
            // For "-" repliedAt stays without a value, which InstrumentAnsweredLate reads as not
            // answered.
            if (replied != "-") exchange.repliedAt = static_cast<DWORD>(std::strtoul(replied.c_str(), nullptr, 10));
            exchange.command = line.substr(second + 1);
            record.push_back(exchange);
        }
        return record;
    };
}

::testing::AssertionResult InstrumentAnsweredLate(const std::string& box,
                                                  const std::vector<kzbsim::Instrument::Exchange>& record,
                                                  size_t from)
{
    const size_t idAt = box.find("(Id:");
    if (idAt == std::string::npos || box.find(" ret:0)") == std::string::npos)
        return ::testing::AssertionFailure() << "the box names no setting that went unanswered: \"" << box << "\"";
    // For a box with "(Id:12 ret:0)" atoi starts behind the colon and stops at the space, giving
    // "12". The two commands then are "config,12?" and "config,12,"; their closing characters keep
    // setting 12 apart from 120.
    const std::string id = std::to_string(std::atoi(box.c_str() + idAt + 4));
    const std::string read = "config," + id + "?";
    const std::string written = "config," + id + ",";
    auto asksAbout = [&](size_t i) {
        const std::string& command = record[i].command;
        if (command == read) return true;
        // The status query names no setting, so the command just before it decides which one it is
        // about.
        return command == "*esr?" && i > 0 && record[i - 1].command.rfind(written, 0) == 0;
    };
    size_t last = record.size();
    // The test compares first and then lowers i, so the body runs from the last exchange down to
    // from and not below. With nothing recorded since from, it does not run and last keeps size(),
    // meaning none found.
    for (size_t i = record.size(); i-- > from;)
        if (asksAbout(i)) {
            last = i;
            break;
        }
    if (last == record.size())
        return ::testing::AssertionFailure() << "the instrument was never asked for setting " << id << ": \"" << box
                                             << "\"";
    // A read's tries follow one another at once; a write's status is one ask.
    size_t first = last;
    // Walks back over an unbroken run of the same read: with reads at 8, 9 and 10, last is 10 and
    // first becomes 8, and all three are judged below.
    if (record[last].command == read)
        while (first > from && record[first - 1].command == read) --first;
    for (size_t i = first; i <= last; ++i) {
        const kzbsim::Instrument::Exchange& ask = record[i];
        if (!ask.repliedAt)
            return ::testing::AssertionFailure() << "the instrument did not answer \"" << ask.command << "\"";
        // The ask's own arrival is used when no earlier exchange had a reply. Otherwise the
        // nearest earlier reply counts, even one before from.
        DWORD earliest = ask.receivedAt;
        for (size_t j = i; j-- > 0;)
            if (record[j].repliedAt) {
                earliest = *record[j].repliedAt;
                break;
            }
        const DWORD after = *ask.repliedAt - earliest;
        // With the reply before at 1000 and this one at 1900, after is 900, which has to exceed
        // the time-out to pass. A reply exactly on the limit counts as in time, and a single ask
        // answered in time fails the whole check.
        if (after <= kTransferReplyTimeoutMs)
            return ::testing::AssertionFailure()
                   << "the instrument answered \"" << ask.command << "\" " << after
                   << " ms after its reply before, within the program's time-out, yet the program said \"" << box
                   << "\"";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PressTransferToItsEnd(const RunningProgram& program, HWND button,
                                                 const ExchangeRecord& record, int* presses)
{
    constexpr int kPresses = 3;
    for (int press = 1; press <= kPresses; ++press) {
        // Set before the press, so the number is right on every way out of the loop.
        if (presses) *presses = press;
        // Taken before the press, so that asks of earlier transfers are not held against this one.
        const size_t from = record().size();
        std::vector<std::string> boxes;
        ::testing::AssertionResult pressed = PressAnsweringBoxes(
            program, button, [](const std::string&) { return IDOK; }, &boxes, "Read Instrument Setup", 180000);
        if (!pressed) return pressed;
        if (boxes.empty()) return ::testing::AssertionSuccess();
        // Each box needs its own proof of a late answer; one without it ends the step, and no
        // further press is made.
        for (const std::string& box : boxes) {
            // The record of the asks may still be completing: the reply of
            // the last one goes out after the program stopped waiting.
            if (WaitUntil([&] { return static_cast<bool>(InstrumentAnsweredLate(box, record(), from)); }, 10000))
                continue;
            // Evaluated once more to get the message, as the wait above kept just the yes or no.
            return ::testing::AssertionFailure() << "press " << press << ": "
                                                 << InstrumentAnsweredLate(box, record(), from).message();
        }
    }
    return ::testing::AssertionFailure() << "every one of " << kPresses << " transfers lacked a reply";
}

// ---- The connection dialog ----

::testing::AssertionResult OpenConnectionDialog(const RunningProgram& program, HWND& dialog)
{
    // Cleared first, so the caller holds null rather than an old window when a step fails.
    dialog = nullptr;
    ::testing::AssertionResult chosen = program.Choose(IDM_CONNECTION);
    if (!chosen) return chosen;
    dialog = program.Dialog("Communications");
    if (!dialog) return ::testing::AssertionFailure() << "no connection dialog";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult FillConnectionColumn(HWND dialog, int n, const DialogInstrument& instrument)
{
    ::testing::AssertionResult step =
        Pick(GetDlgItem(dialog, IDC_CONNECT_INTERFACE_FIRST + 7 * n), instrument.lan ? "LAN" : "USB");
    if (!step) return step;
    // The same controls repeat 7 ids apart from column to column: for n = 2 the address field is
    // IDC_CONNECT_IP_FIRST + 14. An address is typed, while a port is picked from a list.
    return instrument.lan ? TypeAddress(GetDlgItem(dialog, IDC_CONNECT_IP_FIRST + 7 * n), instrument.where)
                          : Pick(GetDlgItem(dialog, IDC_CONNECT_COM_FIRST + 7 * n), instrument.where);
}

::testing::AssertionResult FillConnectionDialog(HWND dialog, const std::vector<DialogInstrument>& instruments)
{
    // Keeps the ids computed below within four choices and four columns.
    if (instruments.empty() || instruments.size() > 4) return ::testing::AssertionFailure() << "1 to 4 instruments";
    // The choices for the number have consecutive ids, so a count of 3 ticks
    // IDC_CONNECT_COUNT_FIRST + 2.
    const int count = static_cast<int>(instruments.size());
    ::testing::AssertionResult step = Tick(GetDlgItem(dialog, IDC_CONNECT_COUNT_FIRST + count - 1));
    // Stops at the first column that fails, and step then carries that failure out.
    for (int n = 0; step && n < count; ++n) step = FillConnectionColumn(dialog, n, instruments[static_cast<size_t>(n)]);
    return step;
}

::testing::AssertionResult PressConnect(const RunningProgram& program, HWND dialog, int count, DWORD timeoutMs)
{
    ::testing::AssertionResult pressed = Press(GetDlgItem(dialog, IDC_CONNECT_CONNECT));
    if (!pressed) return pressed;
    const char* const captions[] = {"Pellucor", "Test Connection", "Error", "Read Instrument Setup"};
    // Collects the texts for a failure message and also presses OK on each box found, so calling
    // it changes what is on the screen.
    auto namedBoxes = [&] {
        std::string boxes;
        for (const char* caption : captions) {
            std::string text = program.AnswerBox(caption, IDOK, 100);
            if (!text.empty()) boxes += std::string(" [") + caption + ": " + text + "]";
        }
        return boxes;
    };
    // The dialog connects, then ends; a box instead fails the step.
    auto boxShown = [&] {
        for (const char* caption : captions)
            if (program.Dialog(caption, 0)) return true;
        return false;
    };
    // Waits for either outcome, so a box ends the wait at once instead of using up timeoutMs.
    WaitUntil([&] { return !IsWindow(dialog) || boxShown(); }, timeoutMs);
    if (IsWindow(dialog))
        return ::testing::AssertionFailure() << "the connection dialog did not end:" << namedBoxes();
    // The program then takes up the new connection and writes the title:
    // the title before, of an earlier connection, may list the same
    // instruments. Once a marker posted now has been handled, so has that.
    if (!program.CatchUp())
        return ::testing::AssertionFailure() << "the program did not take up the connection:" << namedBoxes();
    // A box (or dialog) the program shows on the way handles the marker in
    // its own loop, before the title is written; while it waits, the main
    // window is disabled.
    if (!IsWindowEnabled(program.main))
        return ::testing::AssertionFailure() << "the program did not take up the connection, it waits for "
                                             << program.OpenWindows() << ":" << namedBoxes();
    const std::string title = TextOf(program.main);
    // Both directions are checked: for a count of 2, "KZB1:" and "KZB2:" must be in the title and
    // higher numbers must not. The colon keeps "KZB1" from matching a longer number.
    for (int n = 1; n <= kSlotCount; ++n)
        if ((title.find("KZB" + std::to_string(n) + ":") != std::string::npos) != (n <= count))
            return ::testing::AssertionFailure() << "not connected as asked: title \"" << title << "\"" << namedBoxes();
    // The controls follow the connection by a refresh the program posts to
    // itself: a person waits until they do, seen here by the instrument
    // buttons.
    for (int n = 0; n < count; ++n) {
        HWND button = program.Control(kInstrument1Button + n);
        if (!WaitUntil([button] { return IsWindowEnabled(button) != FALSE; }, 60000))
            return ::testing::AssertionFailure() << "connected, but the controls did not follow: "
                                                 << DescribeControl(button);
    }
    // The buttons may be enabled while the refresh is still under way; an answer to a sent message
    // shows that the thread is taking messages again.
    program.Settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ConnectThroughDialog(const RunningProgram& program,
                                                const std::vector<DialogInstrument>& instruments, DWORD timeoutMs)
{
    HWND dialog = nullptr;
    ::testing::AssertionResult step = OpenConnectionDialog(program, dialog);
    // The dialog handle is valid only after a successful open, so each step depends on the one
    // before, and the first failure is returned.
    if (step) step = FillConnectionDialog(dialog, instruments);
    if (step) step = PressConnect(program, dialog, static_cast<int>(instruments.size()), timeoutMs);
    return step;
}

namespace {

// Sends the window a message whose lParam is the request, a structure that
// names a text buffer (its members text and textMax); both are put in the
// process's memory for the call. The text the window put there.
template <typename Request>
std::string AskRemoteText(DWORD processId, HWND window, UINT message, WPARAM wParam, Request request,
                          LPSTR Request::*text, int Request::*textMax)
{
    // The system does not carry the structures of list view messages across processes, so a
    // pointer into this process would mean nothing to the window. The structure is copied with
    // this process's layout and pointer size, so both processes must be of the same bitness.
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!process) return std::string();
    const size_t textBytes = 256;
    auto* remote = static_cast<char*>(
        VirtualAllocEx(process, nullptr, sizeof(Request) + textBytes, MEM_COMMIT, PAGE_READWRITE));
    std::string result;
    if (remote) {
        // One block holds the structure and, right behind it, the 256 bytes for the text. The
        // pointer set here is an address in the other process and must not be followed in this
        // one.
        request.*text = remote + sizeof(Request);
        request.*textMax = static_cast<int>(textBytes);
        WriteProcessMemory(process, remote, &request, sizeof request, nullptr);
        DWORD_PTR ignored;
        SendMessageTimeoutA(window, message, wParam, reinterpret_cast<LPARAM>(remote), SMTO_NORMAL, 10000, &ignored);
        // Zeroed, and filled with at most 255 bytes, so the text is ended even if the window wrote
        // up to the limit; a failed read leaves it empty.
        char buffer[256] = {};
        ReadProcessMemory(process, remote + sizeof(Request), buffer, textBytes - 1, nullptr);
        result = buffer;
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return result;
}

}  // namespace

std::string RemoteCellText(DWORD processId, HWND list, int row, int column)
{
    LVITEMA item{};
    // The message takes the row in wParam and the column from the structure, where 0 is the item's
    // own text.
    item.iSubItem = column;
    return AskRemoteText(processId, list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), item, &LVITEMA::pszText,
                         &LVITEMA::cchTextMax);
}

std::string RemoteColumnHeading(DWORD processId, HWND list, int column)
{
    LVCOLUMNA heading{};
    // The mask tells the control which members to fill; without it no heading text would come
    // back.
    heading.mask = LVCF_TEXT;
    return AskRemoteText(processId, list, LVM_GETCOLUMNA, static_cast<WPARAM>(column), heading, &LVCOLUMNA::pszText,
                         &LVCOLUMNA::cchTextMax);
}

bool PlaceInstrument(kzbsim::Instrument& sim, bool lan, int address)
{
    // The address matters on the LAN alone; the serial case opens the same port whatever the
    // number.
    return lan ? sim.ListenTcp(TestIpAddress(TestGroup::Frame, address)) : sim.OpenSerial(InstrumentComPort(TestGroup::Frame));
}

void WaitForQuiet(const std::vector<const kzbsim::Instrument*>& instruments, DWORD timeoutMs)
{
    auto received = [&] {
        size_t total = 0;
        for (const kzbsim::Instrument* sim : instruments) total += sim->Commands().size();
        return total;
    };
    const DWORD start = GetTickCount();
    // Starting from the largest size_t makes the first comparison differ, so at least one rest of
    // 500 ms is taken. Totals of 10, 12 and 12 end the wait after the second rest. Running out of
    // time returns in the same way as quiet does.
    for (size_t seen = ~size_t{0}; seen != received() && GetTickCount() - start < timeoutMs;) {
        seen = received();
        Sleep(500);
    }
}
