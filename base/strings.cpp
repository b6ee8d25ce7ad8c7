/*
 * Splits, formats and cleans text, and turns it into file names and folders on Windows. Splitting
 * and formatting build new strings, while the line and field readers and the CR replacement work
 * in the caller's char buffers. The two split functions share one template, and StringPrintf rests
 * on StringVPrintf. The caller drives NextField in a loop, carrying the returned position and the
 * end flag from one call to the next.
 */
#include "base/strings.h"

#include <direct.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "base/disk_file.h"

namespace {
// Fields end at the delimiter as lines end at a line feed: consecutive
// delimiters give empty fields, a final delimiter gives none.
template <typename Char>
std::vector<std::basic_string<Char>>& SplitAny(const std::basic_string<Char>& text, Char delimiter,
                                               std::vector<std::basic_string<Char>>& out, bool skipEmpty)
{
    std::basic_istringstream<Char> stream(text);
    std::basic_string<Char> field;
    // With ',' as the delimiter "a,,b," gives "a", "" and "b", or "a" and "b" with skipEmpty.
    // Fields are appended: what out already holds stays.
    while (std::getline(stream, field, delimiter)) {
        if (skipEmpty && field.empty()) continue;
        out.push_back(field);
    }
    return out;
}
}  // namespace

std::vector<std::string>& SplitString(const std::string& text, char delimiter, std::vector<std::string>& out,
                                      bool skipEmpty)
{
    return SplitAny(text, delimiter, out, skipEmpty);
}

std::vector<std::wstring>& SplitWideString(const std::wstring& text, wchar_t delimiter,
                                           std::vector<std::wstring>& out, bool skipEmpty)
{
    return SplitAny(text, delimiter, out, skipEmpty);
}

std::string StringVPrintf(const char* format, va_list args)
{
    // Each vsnprintf pass uses up the list it is given, so both work on copies and args stays with
    // the caller.
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) throw std::runtime_error("string_vsprintf encoding error");

    // The measured length leaves out the terminator, which vsnprintf still writes: "2:5" measures
    // 3, needs 4 bytes and is cut back to 3 below.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    va_list write;
    va_copy(write, args);
    int written = std::vsnprintf(text.data(), text.size(), format, write);
    va_end(write);
    if (written < 0) throw std::runtime_error("string_vsprintf encoding error");
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string StringPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    try {
        std::string text = StringVPrintf(format, args);
        va_end(args);
        return text;
    } catch (...) {
        // Formatting can throw, and va_end must run on that path too.
        va_end(args);
        throw;
    }
}

char* ReadLineTrimmed(char* buffer, int size, FILE* file)
{
    if (!std::fgets(buffer, size, file)) return nullptr;
    // "ab\r\n" is cut at the CR, so the search for a line feed then finds none; "ab\n" is cut by
    // the second search.
    if (char* cr = std::strrchr(buffer, '\r')) *cr = '\0';
    if (char* lf = std::strrchr(buffer, '\n')) *lf = '\0';
    return buffer;
}

void ReplaceCrWithSpace(char* text)
{
    for (char* cr = std::strchr(text, '\r'); cr; cr = std::strchr(cr, '\r')) {
        *cr = ' ';
        // A CR LF pair becomes one blank: "a\r\nb" ends as "a b". The ranges overlap, hence
        // memmove, and the + 1 moves the terminator along.
        if (cr[1] == '\n') std::memmove(cr + 1, cr + 2, std::strlen(cr + 2) + 1);
    }
}

// Reads one field per call and returns where the next call starts. From "a,b" the calls give "a"
// (stopping at the comma), then "b", then an empty field with the end flag set. The caller clears
// the flag before the first call, since this function only ever sets it.
char* NextField(char* source, char delimiter, char* field, int fieldSize, unsigned char* endFlag)
{
    if (fieldSize > 0) std::memset(field, 0, static_cast<size_t>(fieldSize));
    if (*source == delimiter) {
        ++source;
    } else if (*source == '\0') {
        *endFlag = 1;
        return source;
    }
    if (*endFlag) return source;

    // One byte stays free for the terminator that the memset left. A longer field stops at
    // fieldSize - 1 characters, and the next call goes on with its rest.
    int copied = 0;
    while (*source != '\0' && *source != delimiter && copied < fieldSize - 1) field[copied++] = *source++;
    return source;
}

bool IsForbiddenInFileName(char c)
{
    // Without the cast a char above 0x7F could be negative and pass for a control character.
    return static_cast<unsigned char>(c) < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr;
}

std::string FileNameFromText(std::string text)
{
    for (char& c : text)
        if (IsForbiddenInFileName(c)) c = '_';
    // The platform drops a final dot or blank: the name would mean another
    // file (one without the extension a dialog adds).
    for (size_t n = text.size(); n > 0 && (text[n - 1] == '.' || text[n - 1] == ' '); --n) text[n - 1] = '_';
    // A device name names no file, whatever extension follows it.
    if (NamesDevice(text.c_str())) {
        // The stem ends at the first dot, or at the end of the text without one. Blanks before the
        // dot are stepped over, so "NUL .old" becomes "NUL_ .old".
        size_t stem = std::min(text.find('.'), text.size());
        while (stem > 0 && text[stem - 1] == ' ') --stem;
        text.insert(stem, 1, '_');
    }
    return text;
}

bool FileExists(const char* path)
{
    // _stat succeeds for a folder as well as for a file.
    struct _stat info;
    return _stat(path, &info) == 0;
}

bool PathMatchExists(const char* pattern, struct _finddata_t* findData)
{
    intptr_t search = _findfirst(pattern, findData);
    if (search == -1) return false;
    // Only the first match is wanted; it stays in findData after the search is closed.
    _findclose(search);
    return true;
}

// Works from the outermost folder inwards, because _mkdir makes one level at a time:
// "C:\a\b\f.txt" tries "C:", "C:\a" and "C:\a\b". Levels that exist already make _mkdir fail,
// which is ignored.
void CreateFolderPathFromString(const std::string& path)
{
    // Only the text before each backslash names a folder; what follows the
    // last one is a file name.
    for (size_t slash = path.find('\\'); slash != std::string::npos; slash = path.find('\\', slash + 1))
        _mkdir(path.substr(0, slash).c_str());
}

void CreateFolderPath(const char* path) { CreateFolderPathFromString(path); }

bool GetShellFolderPath(int folderId, char* buffer)
{
    using GetFolderPathFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);
    HMODULE library = LoadLibraryA("SHFOLDER.DLL");
    if (!library) return false;
    auto getFolderPath = reinterpret_cast<GetFolderPathFn>(
        reinterpret_cast<void*>(GetProcAddress(library, "SHGetFolderPathA")));
    if (!getFolderPath) {
        FreeLibrary(library);
        return false;
    }
    getFolderPath(nullptr, folderId, nullptr, 1 /* SHGFP_TYPE_DEFAULT */, buffer);
    FreeLibrary(library);
    return true;
}

void CopyBounded(char* field, size_t size, const char* text)
{
    // There is no room even for a terminator, and size - 1 below would wrap around.
    if (size == 0) return;
    // Reading stops after size - 1 characters: "abcdef" in a 4-byte field becomes "abc".
    size_t length = text ? strnlen(text, size - 1) : 0;
    if (length) std::memcpy(field, text, length);
    field[length] = '\0';
}
