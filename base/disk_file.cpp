/*
 * Opens, probes and sets aside files while keeping out names and handles that are not of a file on
 * a disk. Both open functions test the name with NamesDevice before touching it and the handle
 * with IsDiskFile afterwards, and report a refusal through the last error. CanWriteDiskFile builds
 * on CreateDiskFile and relies on the last error that it preserves. The other two functions find a
 * free name for a file to be kept and build a path in the temporary folder.
 */
#include "base/disk_file.h"

#include <io.h>

#include <cerrno>
#include <cstring>

#include "base/strings.h"

namespace {

bool IsDeviceDigit(char c)
{
    // The superscripts one, two and three of the Windows-1252 code page.
    return (c >= '0' && c <= '9') || c == '\xB9' || c == '\xB2' || c == '\xB3';
}

void RefuseAsNotADiskFile() { SetLastError(kNotADiskFileError); }

}  // namespace

bool NamesDevice(const char* path)
{
    if (!path) return false;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    // Windows reads the device name up to the first dot (or a colon) and
    // drops the blanks before it: "NUL .txt" and "NUL<many blanks>.txt" are
    // NUL, whatever their length.
    size_t stem = std::strcspn(name, ".:");
    while (stem > 0 && name[stem - 1] == ' ') --stem;
    // For "C:\logs\com1.txt" the last part is "com1.txt" and the stem "com1", which the test below
    // takes as a device.
    const std::string base(name, stem);
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : kDevices)
        if (_stricmp(base.c_str(), device) == 0) return true;
    // The length test comes first, so base[3] exists when it is read, and "COM10" is not taken as
    // a device.
    return base.size() == 4 && (_strnicmp(base.c_str(), "COM", 3) == 0 || _strnicmp(base.c_str(), "LPT", 3) == 0) &&
           IsDeviceDigit(base[3]);
}

bool IsDiskFile(HANDLE handle)
{
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetFileType(handle) == FILE_TYPE_DISK;
}

HANDLE CreateDiskFile(const char* path, DWORD access, DWORD share, DWORD disposition)
{
    if (!path || NamesDevice(path)) {
        RefuseAsNotADiskFile();
        return INVALID_HANDLE_VALUE;
    }
    HANDLE file = CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file;
    // Callers read ERROR_ALREADY_EXISTS after OPEN_ALWAYS: it survives the look.
    const DWORD opened = GetLastError();
    if (!IsDiskFile(file)) {
        CloseHandle(file);
        // Set after the close, which may change the last error itself.
        RefuseAsNotADiskFile();
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(opened);
    return file;
}

bool CanWriteDiskFile(const char* path)
{
    // OPEN_ALWAYS does not cut an existing file.
    HANDLE file = CreateDiskFile(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Read before CloseHandle can change it; it tells a file made by this probe from one that was
    // there.
    const bool made = GetLastError() != ERROR_ALREADY_EXISTS;
    CloseHandle(file);
    // The delete has to follow the close, because the handle was opened without FILE_SHARE_DELETE.
    if (made) DeleteFileA(path);
    return true;
}

FILE* OpenDiskFile(const char* path, const char* mode, int share)
{
    if (!path || NamesDevice(path)) {
        RefuseAsNotADiskFile();
        errno = EACCES;
        return nullptr;
    }
    FILE* file = _fsopen(path, mode, share);
    if (!file) return nullptr;
    if (!IsDiskFile(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))))) {
        // fclose also closes the descriptor and the handle below it, so neither is closed
        // separately.
        std::fclose(file);
        RefuseAsNotADiskFile();
        errno = EACCES;
        return nullptr;
    }
    return file;
}

bool KeepFileAside(const char* path, std::string* keptPath)
{
    // If "a.csv.1.bak" exists, "a.csv" is moved to "a.csv.2.bak".
    for (int n = 1; n < 100000; ++n) {
        std::string kept = StringPrintf("%s.%d.bak", path, n);
        if (GetFileAttributesA(kept.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        // Never over another kept file: one made meanwhile takes the next n.
        if (MoveFileExA(path, kept.c_str(), 0)) {
            if (keptPath) *keptPath = kept;
            return true;
        }
        const DWORD error = GetLastError();
        // Only a name that is taken leads to the next n; a missing source or denied access ends
        // the search at once.
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return false;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return false;
}

std::string TempFilePath(const char* name, size_t room, std::string* refusal)
{
    if (refusal) refusal->clear();
    char folder[MAX_PATH + 2] = "";
    const DWORD length = GetTempPathA(sizeof folder, folder);
    // When the buffer is too small, GetTempPathA returns the size it needs, so a length at or
    // above the buffer's size means that folder holds no usable path.
    if (length == 0 || length >= sizeof folder) {
        if (refusal) *refusal = std::string(name) + " (the temporary folder is not known)";
        return std::string();
    }
    std::string path = std::string(folder, length) + name;
    // size() leaves out the NUL, so a room of 260 takes at most 259 characters.
    if (path.size() >= room) {
        if (refusal) *refusal = path + " (the path is too long)";
        return std::string();
    }
    return path;
}
