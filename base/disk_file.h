#pragma once
// Files whose names come from the settings file or from a dialog: they are
// opened for writing (or read back) only when they are files on a disk, and
// a file in the way that is not to be replaced is moved aside, never cut.
//
// Windows takes some names as devices wherever they stand in a path ("NUL",
// "COM1", "LPT².dat", "CON .txt", ...), and other forms (a pipe, a device
// namespace path) lead to something that is not a file either. Writing to
// one of them writes nothing anyone can keep, and opening a COM port could
// take an instrument's link. So the name is looked at before the open, and
// the handle's type after it.
#include <windows.h>

#include <cstdio>
#include <string>

// The Win32 error (an application's own, bit 29 set) of an open refused
// because the name or the handle is not of a file on a disk. SystemErrorText
// says so in words.
constexpr DWORD kNotADiskFileError = 0x20000000u | 0x0D15;

// True when the last part of the path (after its last "\" or "/") is a name
// Windows takes as a device: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to
// COM9 and LPT0 to LPT9 (also with the superscript digits 1, 2 and 3), in any
// case, alone or before an extension, with or without blanks before the
// extension or the end.
bool NamesDevice(const char* path);

// Whether the open handle is of a file on a disk (GetFileType).
bool IsDiskFile(HANDLE handle);

// CreateFileA (FILE_ATTRIBUTE_NORMAL, no template) for a file named by the
// settings or a dialog: a name that NamesDevice refuses is not opened at
// all, and a handle that is not of a file on a disk is closed again. Both
// give INVALID_HANDLE_VALUE with kNotADiskFileError as the last error; the
// other failures keep CreateFileA's own.
HANDLE CreateDiskFile(const char* path, DWORD access, DWORD share, DWORD disposition);

// _fsopen (mode, share flag) under the same rule; null with the last error
// set as CreateDiskFile sets it (the C runtime's errno then EACCES).
FILE* OpenDiskFile(const char* path, const char* mode, int share);

// Whether a file on a disk at path can be written, without changing what is
// there: a file there is opened for writing (others may read and write it)
// and left as it was; where none is, one is made and removed again.
bool CanWriteDiskFile(const char* path);

// Moves the file at path aside to the first free "<path>.<n>.bak" (n from
// 1), whole and unchanged, and gives its new path. False (the file left
// where it was, the last error set) when it cannot be moved.
bool KeepFileAside(const char* path, std::string* keptPath);

// The path of the file name in the temporary folder, when it fits in room
// bytes with its NUL: a path cut to fit would name another file, in a folder
// that may not exist. Otherwise empty, and a non-null refusal receives which
// file and why, for the operator: "<path> (the path is too long)", or
// "<name> (the temporary folder is not known)".
std::string TempFilePath(const char* name, size_t room, std::string* refusal = nullptr);
