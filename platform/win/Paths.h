// The program folder and the translation of the design's file names ("config\zkclt.ini",
// "UserData\<user>\setting.ini") into real paths, plus the check that keeps account
// names from becoming path tricks.
#pragma once

#include <string>

#include "platform/win/String.h"

// The executable's folder, or VRM2_HOME when set; always ends with "/".
CString GetProgramFolder();

// A design path as a native path (UTF-8): "\" becomes "/", a relative name lies
// below the program folder, and each component that does not exist as spelled
// is matched case-insensitively against the existing entries ("Demo" finds
// "demo"). Missing components keep the spelling they were given.
std::string ResolvePath(const CString& designPath);
// The same path as spelled, without the case-insensitive matching: what ResolvePath
// returns whenever that path exists.
std::string SpelledPath(const CString& designPath);
CString ResolvePathW(const CString& designPath);

// TRUE when `name` may become a path component (a user or account name): not
// empty, not "." or "..", no "/" or "\", no control characters. On refusal,
// `why` (when given) receives a clear reason.
bool IsValidAccountName(const CString& name, CString* why = nullptr);
