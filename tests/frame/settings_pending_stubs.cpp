// TEMPORARY: stand-ins for shared helpers whose branches have not been
// merged yet. Remove once the real ones are in.
#include <shlobj.h>
#include <sys/stat.h>

#include <cstring>

#include "frame/strings.h"
#include "link/comms_log.h"
#include "link/slots.h"

namespace {
bool g_logEnabled;
char g_logPath[260];
}  // namespace

bool FileExists(const char* path)
{
    struct _stat info;
    return _stat(path, &info) == 0;
}

bool GetShellFolderPath(int folderId, char* buffer)
{
    return SUCCEEDED(SHGetFolderPathA(nullptr, folderId, nullptr, SHGFP_TYPE_DEFAULT, buffer));
}

void CopyBounded(char* field, size_t size, const char* text)
{
    if (!size) return;
    std::strncpy(field, text ? text : "", size - 1);
    field[size - 1] = '\0';
}

bool IsCommsLogEnabled() { return g_logEnabled; }
void ToggleCommsLog() { g_logEnabled = !g_logEnabled; }
void SetCommsLogPath(const char* path)
{
    if (std::strlen(path) < sizeof g_logPath)
        std::strcpy(g_logPath, path);
    else
        g_logPath[0] = '\0';
}
const char* GetCommsLogPath() { return g_logPath; }
