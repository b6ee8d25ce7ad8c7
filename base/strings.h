#pragma once
// Small text and file helpers shared by every subsystem. They hold no state.
#include <windows.h>
#include <io.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

// Copies text into a fixed field of size bytes, always terminated; a null
// text gives an empty field.
void CopyBounded(char* field, size_t size, const char* text);
template <size_t N>
void CopyBounded(char (&field)[N], const char* text)
{
    CopyBounded(field, N, text);
}

std::vector<std::string>& SplitString(const std::string& text, char delimiter, std::vector<std::string>& out,
                                      bool skipEmpty);
std::vector<std::wstring>& SplitWideString(const std::wstring& text, wchar_t delimiter,
                                           std::vector<std::wstring>& out, bool skipEmpty);
std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string StringVPrintf(const char* format, va_list args);
char* ReadLineTrimmed(char* buffer, int size, FILE* file);
void ReplaceCrWithSpace(char* text);
char* NextField(char* source, char delimiter, char* field, int fieldSize, unsigned char* endFlag);
// A character no file name may hold: a control character or one of
// \ / : * ? " < > |.
bool IsForbiddenInFileName(char c);
// The text as a file name: each character no file name may hold, and each
// final dot or blank, replaced by "_", and "_" after a device name's stem
// (NamesDevice: "CON" becomes "CON_", "NUL.old" "NUL_.old").
std::string FileNameFromText(std::string text);
bool FileExists(const char* path);
bool PathMatchExists(const char* pattern, struct _finddata_t* findData);
void CreateFolderPath(const char* path);
void CreateFolderPathFromString(const std::string& path);
bool GetShellFolderPath(int folderId, char* buffer);
