/*
 * Builds the numbered lines that describe traffic with an instrument and writes them,
 * time-stamped, to the log file or the debugger output. The link takes a number, formats a line
 * with one of the Format functions and passes it to WriteCommsLog; formatting needs no lock,
 * writing holds one for the whole line. A log file that cannot be created switches logging off and
 * is reported by a posted message.
 */
#include "link/comms_log.h"

#include <share.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/disk_file.h"
#include "base/seams.h"
#include "base/strings.h"

namespace {
// One lock serialises the whole of a line: its time stamp, the file's
// creation and the append, so that lines from several threads never mix.
std::mutex g_logLock;
bool g_enabled = false;
// An empty path means there is no file to write: lines then go to the debugger output even while
// logging is on.
char g_path[MAX_PATH] = "";
std::atomic<uint64_t> g_messageNumber{0};
// Atomic because WriteCommsLog reads it after it has released g_logLock.
std::atomic<HWND> g_failureWindow{nullptr};

std::string TimeStampPrefix()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return StringPrintf("[%02d:%02d:%02d.%03d] ", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}

// The log's folder comes from the settings dialog: only a file on a disk
// takes its lines.
bool AppendToFile(const char* path, const std::string& text)
{
    // The file is opened and closed for each piece of text, and without denying sharing, so other
    // programs can have it open while logging is on.
    FILE* file = OpenDiskFile(path, "a", _SH_DENYNO);
    if (!file) return false;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return true;
}

// The instrument's name in link lines, or null when its identity has fewer
// than three fields.
const std::string* SerialOf(const InstrumentSlot& slot, std::vector<std::string>& fields)
{
    // strnlen bounds the read in case the identity fills its array without a terminator. An
    // identity "A,B,C,D" gives "C"; the pointer returned leads into fields, so the caller must
    // keep that vector alive.
    SplitString(std::string(slot.identity, strnlen(slot.identity, sizeof slot.identity)), ',', fields, false);
    return fields.size() >= 3 ? &fields[2] : nullptr;
}

// "(n) [serial:S]" + arrows, or the unknown form with its own spacing.
std::string LinePrefix(const InstrumentSlot& slot, uint64_t n, const char* arrows, const char* unknownSeparator)
{
    std::vector<std::string> fields;
    unsigned long long number = n;
    if (const std::string* serial = SerialOf(slot, fields))
        return StringPrintf("(%05llu) [serial:%s]%s\t", number, serial->c_str(), arrows);
    return StringPrintf("(%05llu) [serial:unknown]%s%s\t", number, unknownSeparator, arrows);
}
}  // namespace

bool IsCommsLogEnabled()
{
    std::lock_guard<std::mutex> lock(g_logLock);
    return g_enabled;
}

void ToggleCommsLog()
{
    std::lock_guard<std::mutex> lock(g_logLock);
    g_enabled = !g_enabled;
}

void SetCommsLogPath(const char* path)
{
    std::lock_guard<std::mutex> lock(g_logLock);
    if (path && std::strlen(path) < sizeof g_path) std::strcpy(g_path, path);
    else g_path[0] = '\0';
}

const char* GetCommsLogPath() { return g_path; }

void WriteCommsLog(const char* text)
{
    // Carries the failure out of the locked block, so that the message is posted with the lock
    // released.
    bool failedToCreate = false;
    {
        std::lock_guard<std::mutex> lock(g_logLock);
        // The stamp is taken under the lock, so lines stand in the file in the order in which they
        // were stamped; the opening line shares it.
        std::string prefix = TimeStampPrefix();
        std::string line = prefix + (text ? text : "");
        if (!g_enabled || g_path[0] == '\0') {
            DebugOutput(line.c_str());
            return;
        }
        // Tested for each line, so a log file removed while logging is on is created again, with
        // its opening line.
        if (!FileExists(g_path)) {
            CreateFolderPath(g_path);
            if (!AppendToFile(g_path, prefix + " ***\tLOG FILE OPENED\t***\n")) {
                g_enabled = false;
                failedToCreate = true;
            }
        }
        if (!failedToCreate) AppendToFile(g_path, line);
    }
    if (failedToCreate) {
        if (HWND window = g_failureWindow.load()) PostToWindow(window, WM_COMMAND, kCommsLogFailedCommand, 0);
    }
}

void SetCommsLogFailureWindow(HWND window) { g_failureWindow.store(window); }

uint64_t NextCommsMessageNumber() { return ++g_messageNumber; }

std::string FormatCommandLogLine(const InstrumentSlot& slot, uint64_t n, const char* command)
{
    // The byte 0x14 is octal 024, so it is logged as the readable text \024, with the line feed
    // that the bare byte lacks.
    if (command && command[0] == '\x14' && command[1] == '\0') return FormatControlByteLogLine(slot, n);
    return LinePrefix(slot, n, ">>", " ") + (command ? command : "");
}

std::string FormatControlByteLogLine(const InstrumentSlot& slot, uint64_t n)
{
    return LinePrefix(slot, n, ">>", " ") + "\\024\n";
}

std::string FormatReplyLogLine(const InstrumentSlot& slot, uint64_t n, const char* reply)
{
    return LinePrefix(slot, n, "<<", " ") + (reply ? reply : "") + "\n";
}

std::string FormatValueReplyLogLine(const InstrumentSlot& slot, uint64_t n, const char* reply)
{
    return LinePrefix(slot, n, "<<", "") + (reply ? reply : "") + "\n";
}
