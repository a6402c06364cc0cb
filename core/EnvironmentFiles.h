// The small ini files around CConfig: the program switches of config/zksvr.ini, the news
// redirect of the real environment, the login's backup server list, and the per-user files
// UserData/<account>/OrderInfo.ini and setting.ini [DefaultIndent]. Callers: the shell's
// settings dialog and main frame, the login, the order entry and the order panel; UI thread.
#pragma once

#include "platform/win/String.h"

// <program folder>UserData/<account>/<fileName> for CConfig's account. False, with an error
// logged, when the account name cannot be a folder name; such an account reads defaults and
// writes nothing. With `forWriting` the account's folder is made when missing.
bool GetUserFilePath(const CString& fileName, CString& path, bool forWriting = false);

// [NEWS] redirect of the real environment's server file, whatever the environment, and the
// login company id of the client file as "%d".
void GetRealNewsRedirect(CString& url, CString& companyId);

// Deletes config/zksvrback.ini; a missing file is no error.
void DeleteServerBackupIni();

// [system] of config/zksvr.ini: "autorun" and "tray" written "1"/"0", any non-zero value
// reads true; "lock" read as it stands (default 0).
void SetAutoRun(bool on);
bool IsAutoRun();
void SetTrayMode(bool on);
bool IsTrayMode();
int IsLockEnabled();
// [system] autorun_name, else [TEXT] main-title of the client file, else "".
void GetAutoRunName(CString& name);

// The order defaults of `section` in the account's OrderInfo.ini: Band, Hands (lots, at least
// 0.01) and nPips. Always 1.
int LoadOrderInfo(const CString& section, int& band, double& lots, int& pips);

// setting.ini [DefaultIndent] btnExpand: whether the order panel is expanded.
void SaveIndentExpand(bool expanded);
bool IsIndentExpanded();
// True when the account's setting.ini has no [DefaultIndent] (any case): the panel's first run.
bool IsIndentSectionMissing();
