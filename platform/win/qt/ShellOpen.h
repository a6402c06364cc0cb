// The shell's "open" verb (ShellExecuteW): hands web addresses and existing local files to the
// desktop's handler. Image links, the login window's links and the trade panels' pages call it;
// tests replace the opener with a recorder.
#pragma once

#include <functional>

#include "platform/win/qt/WndTypes.h"

// The opener behind ShellExecuteW. It receives only accepted targets: an http or https address
// as given, or the native path of an existing local file. Null restores the desktop's opener.
using OpenService = std::function<bool(const CString& target)>;
void SetOpenService(OpenService service);

// TRUE for an "http://" or "https://" address (any case) or an existing local file (a design
// path: relative names lie below the program folder); `accepted` receives what the opener gets.
bool IsOpenableTarget(const CString& target, CString* accepted = nullptr);

// A web address as it may be shown or logged: without its query and fragment, which may carry a
// sign-on ticket ("?…" marks the cut). Anything else unchanged.
CString AddressToShow(const CString& address);

constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;

// Verb "open" (or null). Returns a value above 32 when the target went to the opener;
// SE_ERR_FNF for a missing file, SE_ERR_ACCESSDENIED for anything else that is not a web address
// or a file (logged, never opened), SE_ERR_NOASSOC when the opener failed. Never blocks.
HINSTANCE ShellExecuteW(HWND owner, const WCHAR* verb, const WCHAR* file, const WCHAR* parameters,
                        const WCHAR* directory, int show);
inline HINSTANCE ShellExecute(HWND owner, const WCHAR* verb, const WCHAR* file, const WCHAR* parameters,
                              const WCHAR* directory, int show) {
  return ShellExecuteW(owner, verb, file, parameters, directory, show);
}

// Opens an existing local folder in the desktop's file browser (through the opener above, which
// receives its native path); FALSE, opening nothing, for anything that is not a folder or when
// the opener failed. Where the system would select a file in its folder, this opens the folder.
BOOL OpenFolder(const CString& folder);
