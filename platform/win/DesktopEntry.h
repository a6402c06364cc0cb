// The Linux desktop's stand-ins for the registry's protocol and auto-start keys and for shell
// links: the XDG folders, and reading and writing the keys of a ".desktop" entry. Used by the
// shell's URL-protocol registration and auto-start maintenance; UI thread.
#pragma once

#include <map>
#include <vector>

#include "platform/win/String.h"

// The user's data folder: XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
CString GetXdgDataHome();
// The user's settings folder: XDG_CONFIG_HOME when absolute, else $HOME/.config.
CString GetXdgConfigHome();
// The machine-wide settings folder: the first absolute entry of XDG_CONFIG_DIRS, else /etc/xdg.
CString GetXdgSystemConfigDir();
// The user's runtime folder: XDG_RUNTIME_DIR when absolute, else a folder of this user below the
// temporary folder (made with mode 0700 when missing). Empty when none can be had.
CString GetXdgRuntimeDir();

// A desktop-entry string value as stored: backslash, line feed, carriage return and tab escaped.
CString EscapeDesktopString(const CString& text);
// The Exec value that starts `program` with the optional field code ("%u", or empty): the
// program quoted by the Exec rules, then string-escaped as every value is.
CString FormatExecLine(const CString& program, const CString& fieldCode);
// The arguments of a stored Exec value (escapes undone, quotes removed, "%%" as "%"). False for a
// malformed value: an unterminated quote, a bad escape, or no argument at all.
bool ParseExecLine(const CString& stored, std::vector<CString>& args);

// The keys of the "[Desktop Entry]" group of a regular file, values as stored. False when the
// path is not a readable regular file or has no such group.
bool ReadDesktopEntry(const CString& path, std::map<CString, CString>& keys);
// The program an entry starts: the first argument of its Exec key. False when the entry cannot
// be read or its Exec is missing or malformed.
bool ReadDesktopEntryProgram(const CString& path, CString& program);
