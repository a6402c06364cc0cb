// The private-profile (ini) functions with the Windows rules: names compared
// without regard to case, defaults, values cut to the buffer, files and sections
// created on write. Every rewrite keeps unknown lines, comments and order, and
// goes to a temporary file that is renamed into place. One process-wide lock
// serialises all calls, from the UI thread and workers alike. A file is read once
// and kept: it is read again when it changed on disk or was written here.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/win/String.h"

// Default when the file, section or key is missing (a null default is "").
// The value is cut to size - 1 characters; returns the characters copied.
// A null section lists the section names, a null key the section's keys, each
// NUL-terminated with a final NUL (returns size - 2 when cut).
DWORD GetPrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* def, WCHAR* buf, DWORD size,
                               const WCHAR* file);
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* buf, DWORD size,
                               const char* file);
// Leading blanks, an optional sign, then decimal digits ("12abc" gives 12, "abc" 0,
// "0x10" 0: no hex); the default only when the key is missing.
UINT GetPrivateProfileIntW(const WCHAR* section, const WCHAR* key, int def, const WCHAR* file);
UINT GetPrivateProfileIntA(const char* section, const char* key, int def, const char* file);
// Creates the file (never its folder) and the section; replaces the key in place.
// A null key erases the section; a null value deletes the key.
BOOL WritePrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file);
// Null data erases the section; otherwise "key=value\0...\0\0" replaces its lines.
BOOL WritePrivateProfileSectionW(const WCHAR* section, const WCHAR* data, const WCHAR* file);
// Names in file order into the caller's buffer, as Windows: names beyond it are not seen.
DWORD GetPrivateProfileSectionNamesW(WCHAR* buf, DWORD size, const WCHAR* file);

// How many times a file was read from disk so far (tests watch the keeping with it).
std::uint64_t ProfileFilesRead();

// Whole-value forms for callers that must see everything (no buffer limit).
CString GetProfileStringValue(const CString& section, const CString& key, const CString& def, const CString& file);
std::vector<CString> GetProfileSectionNames(const CString& file);
// Every key of `section` with its value, in file order (a key written twice is listed twice), in
// one read: for a caller that must see a whole section however many keys it holds.
std::vector<std::pair<CString, CString>> GetProfileSectionEntries(const CString& section, const CString& file);
