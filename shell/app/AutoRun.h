// Single instance and "start with the system": the count of running copies of the program, and
// the auto-start entries on the Linux desktop. The machine-wide entry (the Run value, and the
// all-users Startup shortcut) is <name>.desktop in the system-wide autostart folder, writable
// only by an administrator; the user's Startup shortcut is <name>.desktop in the user's
// autostart folder. Called by start-up and the system settings dialog; UI thread.
#pragma once

#include <string>
#include <vector>

#include "platform/win/String.h"

// The processes that run `path`: with `matchFullPath` off, those whose executable's file name
// equals `path` (a file name) without regard to case; with it on, those whose executable's full
// path equals `path` without regard to case. The caller counts too. Their ids are appended to
// `ids` when given. `procRoot` is the process tree to read (tests give a fake one).
int CountRunningInstances(BOOL matchFullPath, std::vector<DWORD>* ids, const CString& path,
                          const std::string& procRoot = "/proc");

// The system-wide autostart folder: the first of XDG_CONFIG_DIRS (else /etc/xdg) + "/autostart".
CString GetRunKeyPath();
// Nothing to enable here; TRUE.
BOOL EnableDebugPrivilege();
// TRUE when the system-wide entry `name` now starts this program: an entry whose Exec already
// names it (letter case ignored) is kept, anything else there is rewritten. FALSE when the
// folder cannot be written or `name` cannot be a file name.
BOOL EnsureRunValue(const CString& name);
// TRUE when the system-wide entry `name` was deleted.
BOOL DeleteRunValue(const CString& name);
// TRUE when a system-wide entry `name` exists.
BOOL HasRunValue(const CString& name);
// Writes a desktop entry at `file` that starts `target` in `workFolder`; TRUE when written.
BOOL CreateShortcut(const CString& target, const CString& workFolder, const CString& file);
// The program an entry starts; FALSE when it is no readable entry with an Exec key.
BOOL ResolveShortcutTarget(const CString& file, CString& target);
// A shortcut `name` to this program in the system-wide folder, else (kept when already there)
// in the user's autostart folder; TRUE when one exists afterwards.
BOOL CreateStartupShortcut(const CString& name);
// Deletes the shortcut `name` from the system-wide and then the user's folder; always FALSE.
BOOL DeleteStartupShortcuts(const CString& name);
// TRUE when a regular file "*.desktop" of the system-wide folder starts this program.
BOOL FindStartupShortcutToSelf();
// Start-up: when "autorun" is on, makes sure an auto-start entry starts this program (the
// system-wide one, else a shortcut in the user's folder). Never removes anything.
void InitAutoRunAndShortcuts();
