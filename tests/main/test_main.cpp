// Entry point of every test executable. Under Wine a crashed process may end
// with exit code 0 once the debugger has run, so a crash is caught here and
// the process ends at once with a failing code. Each test process keeps its
// temporary files in a folder of its own, removed when it ends, as each
// test's own folders are when the test ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/test_env.h"

namespace {
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info)
{
    std::fprintf(stderr, "\nTEST CRASHED: exception 0x%08lx at %p\n", info->ExceptionRecord->ExceptionCode,
                 info->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 99);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Points TMP and TEMP (which GetTempPath reads) at a fresh folder in the
// temporary folder: ctest runs the entries of one executable side by side,
// and files that the code under test keeps under a fixed name there
// ("maths.log", "dlcap.bmp") must not be shared between them. The folder
// made, or empty.
std::string UseTemporaryFolderOfOwn()
{
    char base[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, base);
    if (length == 0 || length > MAX_PATH - 64) return std::string();
    char folder[MAX_PATH];
    // Process ids repeat between Wine sessions: the first name that is new.
    for (int n = 0;; ++n) {
        std::snprintf(folder, sizeof folder, "%spellucor_process_%lu_%lu_%d", base, GetCurrentProcessId(),
                      GetTickCount(), n);
        if (CreateDirectoryA(folder, nullptr)) break;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
    }
    SetEnvironmentVariableA("TMP", folder);
    SetEnvironmentVariableA("TEMP", folder);
    return folder;
}

// The keyboard focus and the active window belong to a desktop. Test
// processes that check where the focus is get a desktop of their own, so
// that a window another test process shows meanwhile (a program started by
// a whole-program test) cannot take the activation from them.
void UseDesktopOfOwn()
{
    if (!GetEnvironmentVariableA("PELLUCOR_TEST_OWN_DESKTOP", nullptr, 0)) return;
    char name[64];
    std::snprintf(name, sizeof name, "pellucor_test_%lu", GetCurrentProcessId());
    HDESK desktop = CreateDesktopA(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (!desktop || !SetThreadDesktop(desktop)) {
        std::fprintf(stderr, "no desktop of its own (error %lu)\n", GetLastError());
        std::exit(98);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    SetUnhandledExceptionFilter(ReportCrash);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    const std::string temporary = UseTemporaryFolderOfOwn();
    UseDesktopOfOwn();
    testing::InitGoogleTest(&argc, argv);
    RemoveTestFoldersAsTestsEnd();
    const int result = RUN_ALL_TESTS();
    if (!temporary.empty()) RemoveFolderTree(temporary);
    return result;
}
