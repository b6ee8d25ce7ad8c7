#include "frame/single_instance.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/seams.h"

namespace {

HANDLE Claim = nullptr;

// The window of the copy that holds the claim, in the claim's shared memory.
struct InstanceBlock {
    uint64_t mainWindow;
};

uint64_t Fnv1a64(const std::string& text)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

InstanceBlock* MapBlock(HANDLE mapping)
{
    return static_cast<InstanceBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(InstanceBlock)));
}

}  // namespace

std::string InstanceObjectName(const char* dataFolder)
{
    std::string folder = dataFolder ? dataFolder : "";
    for (char& c : folder) c = (c == '/') ? '\\' : c;
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    CharUpperBuffA(folder.data(), static_cast<DWORD>(folder.size()));
    char name[64];
    std::snprintf(name, sizeof name, "Local\\Pellucor-%016llx", static_cast<unsigned long long>(Fnv1a64(folder)));
    return name;
}

bool ClaimDataFolder(const char* dataFolder, HWND* running)
{
    *running = nullptr;
    const std::string name = InstanceObjectName(dataFolder);
    HANDLE mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(InstanceBlock), name.c_str());
    // A marker this copy may not open is one that another copy holds, started
    // with other rights (elevated, say); no marker to be had at all is
    // nothing to refuse by.
    if (!mapping) return GetLastError() != ERROR_ACCESS_DENIED;
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
        Claim = mapping;
        return true;
    }
    if (InstanceBlock* block = MapBlock(mapping)) {
        *running = reinterpret_cast<HWND>(static_cast<uintptr_t>(block->mainWindow));
        UnmapViewOfFile(block);
    }
    CloseHandle(mapping);
    return false;
}

void AnnounceMainWindow(HWND window)
{
    if (!Claim) return;
    if (InstanceBlock* block = MapBlock(Claim)) {
        block->mainWindow = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window));
        UnmapViewOfFile(block);
    }
}

void ShowAlreadyRunning(HWND running)
{
    ShowMessageBox(nullptr, "Pellucor is already running.", "Pellucor", MB_OK | MB_ICONINFORMATION);
    if (!running || !IsWindow(running)) return;
    if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
    SetForegroundWindow(running);
}
