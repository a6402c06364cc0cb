// File and folder helpers over design paths (resolved by ResolvePath): existence,
// folders, delete/copy/move, whole-file reads and the atomic rewrite that every
// file holding user data goes through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/String.h"

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;  // a symbolic link (folder searches only)

bool FileExists(const CString& path);    // a regular file
bool FolderExists(const CString& path);  // a folder
// 0 when the path exists (mode 0) or is writable (mode 2), else -1.
int _waccess(const WCHAR* path, int mode);
DWORD GetFileAttributesW(const WCHAR* path);
BOOL SetFileAttributesW(const WCHAR* path, DWORD attributes);

// One level, as Windows: the parent must exist.
BOOL CreateDirectoryW(const WCHAR* path, void* security = nullptr);
// With every missing parent; true when the folder exists afterwards.
bool MakeFolders(const CString& path);
BOOL RemoveDirectoryW(const WCHAR* path);
// A missing file is no error for callers, but is reported as FALSE as on Windows.
BOOL DeleteFileW(const WCHAR* path);
BOOL CopyFileW(const WCHAR* from, const WCHAR* to, BOOL failIfExists);
BOOL MoveFileW(const WCHAR* from, const WCHAR* to);

// --- folder searches, as Windows lists a folder: "*" any run, "?" one character, "*.*" also
// names without a dot, letters compared without case; "." and ".." are not listed
struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes = 0;  // GetFileAttributesW's word of the entry
  WCHAR cFileName[MAX_PATH] = {};
};
using HANDLE = void*;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t(0));
// The first entry of the pattern's folder matching its last component; INVALID_HANDLE_VALUE when
// the folder is missing or nothing matches. Entries are listed in name order.
HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* data);
// The next match; FALSE when there is none left.
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE search);
// Whether a name matches a pattern by the rules above.
bool MatchesWildcard(const CString& pattern, const CString& name);

// The whole file at `path` (found as ResolvePath finds it); false when it cannot be read.
bool ReadWholeFile(const CString& path, std::string& bytes);
// The same for a path of the file system as it stands (no look-up). Like every descriptor the
// program opens, the file's is close-on-exec: a program started meanwhile never holds it.
bool ReadNativeFile(const std::string& path, std::string& bytes);
// Writes `bytes` to the file at `path` (created 0644 when missing), replacing what it held or, with
// `append`, after it; false when the file cannot be opened or written. Close-on-exec as above.
bool WriteNativeFile(const std::string& path, std::string_view bytes, bool append);
// Writes to a temporary file in the same folder, then renames it into place, so a
// crash never leaves a half-written file. The folder must exist.
bool AtomicWriteFile(const CString& path, std::string_view bytes);
