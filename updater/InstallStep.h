// The installation: the extracted package replaces the program's files. It never leaves the
// program folder half old and half new:
// 1. every file is staged next to its target (<program>/.update-stage-XXXXXX/new/), synced; the
//    installer holds an exclusive lock (flock) on the stage folder from its creation to its end;
// 2. a journal lists every change the commit will make, with each new file's size and SHA-256,
//    synced, before the first of them; it names paths below the program folder and staged entries
//    by number, nothing else;
// 3. the commit links each old file into the stage (…/old/) and renames the new one over it, so
//    every name holds a file throughout; the terminal's executable last;
// 4. on a failure or a cancel the changes are undone in reverse order; on success the journal, the
//    stage folder, the extracted tree and the terminal's KData cache go.
// A stage left by a killed updater is rolled back (or, when its last rename was done, finished)
// by RecoverInterruptedInstall at the start of every updater stage and of the terminal; a stage
// whose lock is held is left to its installer. Undoing removes or replaces a file only when it is
// the very copy the journal says this installation put there, never the user's own data (UserData/
// and formula and drawn-line files, which an installation leaves out too), never a file whose old
// copy it cannot account for, and stops when the stage folder is gone.
//
// A target that is a symbolic link (a program folder whose files link into a build) is replaced by
// the rename, never written through; a linked folder on the way to a target becomes a real folder
// of links first, so nothing outside the program folder changes.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "platform/win/String.h"

// The log of a copy: "<folder>/Update2.log", one "HH:MM:SS: <event>" line per event (the event cut
// to 1023 characters), GBK, CR LF, appended.
void WriteUpdateLog(const CString& folder, const CString& text);

// Copies `source` to `target` (a link at `source` is followed; one at `target` is replaced, never
// written through) with the source's mode and times. False, errno set, on failure.
bool CopyOneFile(const CString& source, const CString& target);

// The straight copy of a folder tree: each folder's files (names sorted) before its subfolders,
// each logged into `logFolder`; FALSE at the first file that cannot be copied (logged as
// "CopyFile error %d"), files copied before it stay.
BOOL CopyFolderTree(const CString& logFolder, const CString& source, const CString& target);

// Removes the folder and everything in it, following no link; an empty text does nothing.
void DeleteFolderTree(const CString& folder);

// What the commit of an installation has reached, for tests. Staged: `done` files staged so far;
// Committed: `done` files renamed into place (0 before the first). Returning false makes that
// point fail as a file operation would.
enum class InstallPhase { Staged, Committed };
using InstallObserver = std::function<bool(InstallPhase phase, int done)>;
void SetInstallObserver(InstallObserver observer);

// The outcome of one installation.
enum class InstallOutcome { Installed, CopyFailed, Cancelled };

// Installs the tree `source` over the program folder `des` (no trailing "/"); `restartExe` is the
// terminal's executable name, renamed last. Logs into <des>/Update2.log. `cancel` is read between
// files and renames. On CopyFailed, `error` (when given) gets the system's error number of the
// operation that failed (never 0). `folderChanged` (when given) says whether a file of the program
// folder is not as it was: true after an installation, and after a failure that could not be
// undone whole.
InstallOutcome InstallExtractedTree(const CString& des, const CString& source, const CString& restartExe,
                                    const std::atomic<bool>* cancel, int* error = nullptr,
                                    bool* folderChanged = nullptr);

// Finishes or undoes an installation a killed updater left in `des`, and removes stage folders
// that no journal holds. Acts only on paths below `des` that its stage's journal names and on the
// stage itself; a stage whose lock is held is skipped; a journal it cannot trust (another format,
// a path out of the folder, a line it cannot read) is never acted on: its stage is renamed to
// ".update-set-aside-…" and the reason logged in Update2.log. Pure file work; safe to call when
// there is nothing to do.
void RecoverInterruptedInstall(const CString& des);

// Ends every process running the executable `exePath` (compared by full path; never this process)
// and waits until each is gone, at most 5 s each. Where `exePath` is a link, a process running its
// target is ended only when it runs on the link's folder (its VRM2_HOME names it): the target may be
// shared by other folders, whose terminals keep running.
enum class EndProgramResult { Ended, CannotList, StillRunning };
EndProgramResult EndRunningProgram(const CString& exePath);
