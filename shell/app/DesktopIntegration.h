// The program's place on the Linux desktop: the handler of the "zkvrm2" URL scheme (a desktop
// entry and the user's default association), the single-instance check over /proc and a local
// socket, and the auto-start entries. Start-up calls them before any window exists.
//
// Mapping of the design's Windows places: the machine-wide Run key and the all-users Startup
// folder are the system-wide autostart folder (the first of $XDG_CONFIG_DIRS, /etc/xdg by default,
// plus "/autostart"), writable only by an administrator; the user's Startup folder is
// $XDG_CONFIG_HOME/autostart; a shortcut is a .desktop entry whose Exec is the program and whose
// Path is its folder; the WOW64 key has no counterpart.
#pragma once

#include <string>
#include <vector>

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

// --- URL protocol
// 0 failure (an empty path, a folder or file that cannot be written), 1 registered now, 2 the
// entry applications/zkvrm2.desktop of $XDG_DATA_HOME was already there (nothing is written).
int RegisterUrlProtocol(const CString& exePath);
// Makes every folder level of `path`; FALSE for an empty path or a level that cannot be made.
BOOL CreateClassesRootKey(const CString& path);
// Sets `key`=`value` in the [Desktop Entry] group of the entry `file` (created when missing),
// keeping every other line; FALSE when the file cannot be written.
BOOL WriteExpandString(const CString& file, const CString& key, const CString& value);

// --- single instance
// The running processes whose executable is `path`: by file name without regard to case (the
// full path when `fullPath`), read from the executable links below `procRoot`; unreadable entries
// are skipped; the calling process counts. Their ids are appended to `ids` when given.
int CountRunningInstances(BOOL fullPath, std::vector<DWORD>* ids, const CString& path,
                          const std::string& procRoot = "/proc");
// The socket path of the instance named `className` in the user's runtime folder.
std::string InstanceSocketPath(const CString& className);
// The second start: asks the running instance to come forward ("0x5BC,100"). True only when a
// running instance answered; a socket left by a killed instance is no instance.
bool ActivateRunningInstance(const CString& className);
// The first instance's listener: each "0x5BC,100" that arrives becomes a post of 0x5BC (100, 0)
// to `frame`. A stale socket is replaced. Runs on a thread of its own until StopInstanceListener.
bool StartInstanceListener(const CString& className, HWND frame);
void StopInstanceListener();

// --- auto-start
// The system-wide and the user's autostart folders (with a trailing "/").
CString SystemAutostartFolder();
CString UserAutostartFolder();
BOOL EnableDebugPrivilege();
CString GetRunKeyPath();
BOOL HasRunValue(const CString& name);
BOOL EnsureRunValue(const CString& name);
BOOL DeleteRunValue(const CString& name);
BOOL CreateShortcut(const CString& target, const CString& folder, const CString& file);
BOOL ResolveShortcutTarget(const CString& file, CString& target);
BOOL CreateStartupShortcut(const CString& name);
BOOL DeleteStartupShortcuts(const CString& name);
BOOL FindStartupShortcutToSelf();
// Start-up: with "autorun" on, the system-wide entry, else the user's; nothing is removed.
void InitAutoRunAndShortcuts();
