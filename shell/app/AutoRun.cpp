/*
 * Counts running copies of a program and manages the desktop entries that start this one with the
 * system. EntryPath turns a name into a file path, and its empty result makes the public functions
 * refuse a bad name. WriteEntry produces the entry text, and StartsThisProgram reads an entry back
 * to compare its target with the running executable. InitAutoRunAndShortcuts ties these together,
 * trying the system-wide folder before the user's.
 */
#include "shell/app/AutoRun.h"

#include "core/Config.h"
#include "core/EnvironmentFiles.h"
#include "platform/win/DesktopEntry.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"
#include "platform/win/ProcessList.h"

namespace {

// Without a slash ReverseFind gives -1, so Mid(0) returns the whole string.
CString FileNameOf(const CString& path) { return path.Mid(path.ReverseFind(u'/') + 1); }

// <folder>/<name>.desktop, or empty when the name cannot be a file name.
CString EntryPath(const CString& folder, const CString& name) {
  if (!IsValidAccountName(name)) return CString();
  return folder + u"/" + name + u".desktop";
}

CString UserAutostartFolder() { return GetXdgConfigHome() + u"/autostart"; }

BOOL WriteEntry(const CString& file, const CString& target, const CString& workFolder) {
  CString name = FileNameOf(file);
  // The suffix is 8 characters long: "/a/vrm2.desktop" gives the display name "vrm2".
  if (name.Right(8) == u".desktop") name = name.Left(name.GetLength() - 8);
  CString text = u"[Desktop Entry]\nType=Application\nName=" + EscapeDesktopString(name) + u"\nExec=" +
                 FormatExecLine(target, CString()) + u"\n";
  if (!workFolder.IsEmpty()) text += u"Path=" + EscapeDesktopString(workFolder) + u"\n";
  return AtomicWriteFile(file, text.ToUtf8()) ? TRUE : FALSE;
}

// An entry that cannot be resolved counts as not ours, which lets EnsureRunValue replace it.
bool StartsThisProgram(const CString& file) {
  CString target;
  return ResolveShortcutTarget(file, target) && target.CompareNoCase(GetExecutablePath()) == 0;
}

}  // namespace

int CountRunningInstances(BOOL matchFullPath, std::vector<DWORD>* ids, const CString& path,
                          const std::string& procRoot) {
  const CString name = matchFullPath ? FileNameOf(path) : path;
  int count = 0;
  for (const RunningProcess& p : ListRunningProcesses(procRoot)) {
    // The name test applies in both modes; the full path only narrows it. For "/opt/a/vrm2", a
    // process at "/opt/b/vrm2" passes here and is dropped by the next test.
    if (FileNameOf(p.exePath).CompareNoCase(name) != 0) continue;
    if (matchFullPath && p.exePath.CompareNoCase(path) != 0) continue;
    ++count;
    if (ids) ids->push_back(p.pid);
  }
  return count;
}

CString GetRunKeyPath() { return GetXdgSystemConfigDir() + u"/autostart"; }

BOOL EnableDebugPrivilege() { return TRUE; }

BOOL EnsureRunValue(const CString& name) {
  const CString folder = GetRunKeyPath();
  const CString file = EntryPath(folder, name);
  // Mode 2 asks for write permission. This comes before the entry is looked at, so an ordinary
  // user gets FALSE even when a correct entry is already there.
  if (file.IsEmpty() || !MakeFolders(folder) || _waccess(folder, 2) != 0) return FALSE;
  if (StartsThisProgram(file)) return TRUE;
  return WriteEntry(file, GetExecutablePath(), CString());
}

BOOL DeleteRunValue(const CString& name) {
  const CString file = EntryPath(GetRunKeyPath(), name);
  return !file.IsEmpty() && DeleteFileW(file);
}

BOOL HasRunValue(const CString& name) {
  const CString file = EntryPath(GetRunKeyPath(), name);
  // Mode 0 tests existence only; the entry may start another program.
  return !file.IsEmpty() && _waccess(file, 0) == 0;
}

BOOL CreateShortcut(const CString& target, const CString& workFolder, const CString& file) {
  return WriteEntry(file, target, workFolder);
}

BOOL ResolveShortcutTarget(const CString& file, CString& target) {
  return ReadDesktopEntryProgram(file, target) ? TRUE : FALSE;
}

BOOL CreateStartupShortcut(const CString& name) {
  const CString exe = GetExecutablePath();
  const CString workFolder = exe.Left(exe.ReverseFind(u'/'));
  const CString allUsers = EntryPath(GetRunKeyPath(), name);
  if (allUsers.IsEmpty()) return FALSE;
  if (MakeFolders(GetRunKeyPath())) CreateShortcut(exe, workFolder, allUsers);
  // The file's presence decides, not the result of the write, so an entry that was already there
  // counts even when this user could not write it.
  if (FileExists(allUsers)) return TRUE;
  // No empty check is needed here: the same name already passed EntryPath for the system-wide
  // folder.
  const CString user = EntryPath(UserAutostartFolder(), name);
  if (FileExists(user)) return TRUE;
  if (MakeFolders(UserAutostartFolder())) CreateShortcut(exe, workFolder, user);
  return FileExists(user) ? TRUE : FALSE;
}

BOOL DeleteStartupShortcuts(const CString& name) {
  for (const CString& folder : {GetRunKeyPath(), UserAutostartFolder()}) {
    const CString file = EntryPath(folder, name);
    if (!file.IsEmpty()) DeleteFileW(file);
  }
  return FALSE;
}

BOOL FindStartupShortcutToSelf() {
  const CString folder = GetRunKeyPath();
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(folder + u"/*.desktop", &found);
  if (search == INVALID_HANDLE_VALUE) return FALSE;
  BOOL hit = FALSE;
  do {
    // In a do-while loop, continue jumps to the condition, so FindNextFileW still moves on past
    // folders and links.
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    if (StartsThisProgram(folder + u"/" + CString(found.cFileName))) hit = TRUE;
  } while (!hit && FindNextFileW(search, &found));
  FindClose(search);
  return hit;
}

void InitAutoRunAndShortcuts() {
  CConfig::GetInstance();
  if (!IsAutoRun()) return;
  EnableDebugPrivilege();
  CString name;
  GetAutoRunName(name);
  // For a user without write access to the system-wide folder, the first call fails, and the
  // second accepts an entry already there or falls back to the user's own folder.
  if (!EnsureRunValue(name)) CreateStartupShortcut(name);
}
