// TEMPORARY: stand-ins for shared helpers until their branch is merged.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/numbers.h"
#include "frame/strings.h"
#include "link/comms_log.h"

namespace {
std::atomic<uint64_t> number{0};
bool enabled = false;
std::vector<std::string> logged;
}  // namespace

std::vector<std::string>& PendingLoggedLines() { return logged; }

// Shortens the exponent that printf writes: 1234.5 with 2 decimals prints as 1.23E+03 and comes
// out as 1.23E3. No size is passed, so the caller's buffer must have room for the whole result.
char* FormatScientific(char* buffer, double value, int decimals)
{
    char raw[64];
    std::snprintf(raw, sizeof raw, "%.*E", decimals, value);
    char* e = std::strchr(raw, 'E');
    // Infinity and NaN print without an E and are copied as they are.
    if (!e) { std::strcpy(buffer, raw); return buffer; }
    std::string out(raw, e + 1);
    const char* p = e + 1;
    // The plus sign and leading zeros go, but a last zero stays: E+00 becomes E0.
    if (*p == '+') ++p;
    else if (*p == '-') { out += '-'; ++p; }
    while (*p == '0' && p[1]) ++p;
    out += p;
    std::strcpy(buffer, out.c_str());
    return buffer;
}

std::vector<std::string>& SplitString(const std::string& text, char delimiter, std::vector<std::string>& out, bool skipEmpty)
{
    out.clear();
    size_t start = 0;
    for (;;) {
        size_t pos = text.find(delimiter, start);
        std::string f = text.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
        // No delimiter follows the last piece. If it is empty and comes after a delimiter it is
        // dropped, so "a," gives just "a", while an empty text still gives one empty field unless
        // skipEmpty is set.
        if (pos == std::string::npos) { if (!f.empty() || !skipEmpty) if (!(f.empty() && start == text.size() && start > 0)) out.push_back(f); break; }
        if (!f.empty() || !skipEmpty) out.push_back(f);
        start = pos + 1;
    }
    return out;
}

std::string StringVPrintf(const char* format, va_list args)
{
    char buf[4096];
    std::vsnprintf(buf, sizeof buf, format, args);
    return buf;
}

std::string StringPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = StringVPrintf(format, args);
    va_end(args);
    return s;
}

bool IsCommsLogEnabled() { return enabled; }
void ToggleCommsLog() { enabled = !enabled; }
void SetCommsLogPath(const char*) {}
const char* GetCommsLogPath() { return ""; }
// Keeps the line whether or not the log is enabled, in the vector that PendingLoggedLines returns.
void WriteCommsLog(const char* text) { logged.push_back(text); }
uint64_t NextCommsMessageNumber() { return ++number; }

#include "link/slots.h"
void CopyBounded(char* field, size_t size, const char* text)
{
    // For 0 the size - 1 below would wrap around to a huge limit.
    if (size == 0) return;
    size_t n = std::strlen(text);
    if (n > size - 1) n = size - 1;
    std::memcpy(field, text, n);
    field[n] = 0;
}
