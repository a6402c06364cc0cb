/*
 * Reads and writes single values of small ini files through the Windows private-profile calls and
 * keeps no value between calls. Program-wide values use a fixed path under the program folder.
 * Per-account values first ask GetUserFilePath for a path; when it refuses the account, the
 * readers give defaults and the writer does nothing.
 */
#include "core/EnvironmentFiles.h"

#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/Log.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/PrivateProfile.h"

namespace {

constexpr DWORD kEnvironmentFilesTextBuffer = 260;

// The buffer size counts the terminating zero, so a value beyond 259 characters comes back cut to
// that length.
CString EnvironmentFilesReadText(const CString& file, const CString& section, const CString& key, const CString& def = u"") {
  WCHAR buf[kEnvironmentFilesTextBuffer] = {};
  GetPrivateProfileStringW(section, key, def, buf, kEnvironmentFilesTextBuffer, file);
  return CString(buf);
}

CString SwitchFile() { return GetAppDirectory() + u"config/zksvr.ini"; }

bool ReadSwitch(const char16_t* key) { return GetPrivateProfileIntW(u"system", key, 0, SwitchFile()) != 0; }

void WriteSwitch(const char16_t* key, bool on) {
  WritePrivateProfileStringW(u"system", key, on ? u"1" : u"0", SwitchFile());
}

}  // namespace

bool GetUserFilePath(const CString& fileName, CString& path, bool forWriting) {
  const CString account = CConfig::GetInstance()->GetAccountName();
  CString why;
  if (!IsValidAccountName(account, &why)) {
    WriteLog(1, u"[config] %s of account \"%s\" not used: %s", fileName, account, why);
    // Emptied so that a caller that overlooks the false result does not go on with an earlier
    // path.
    path.Empty();
    return false;
  }
  const CString folder = GetAppDirectory() + u"UserData/" + account;
  // Reading leaves the disk as it is: an account that has saved nothing gets no empty folder.
  if (forWriting) MakeFolders(folder);
  path = folder + u"/" + fileName;
  return true;
}

void GetRealNewsRedirect(CString& url, CString& companyId) {
  url = EnvironmentFilesReadText(GetAppDirectory() + u"config/zksvrReal.ini", u"NEWS", u"redirect");
  companyId = FormatString(u"%d", ReadClientIniInt(clientini::kLoginCompanyId));
}

void DeleteServerBackupIni() { DeleteFileW(GetAppDirectory() + u"config/zksvrback.ini"); }

void SetAutoRun(bool on) { WriteSwitch(u"autorun", on); }
bool IsAutoRun() { return ReadSwitch(u"autorun"); }
void SetTrayMode(bool on) { WriteSwitch(u"tray", on); }
bool IsTrayMode() { return ReadSwitch(u"tray"); }
int IsLockEnabled() { return int(GetPrivateProfileIntW(u"system", u"lock", 0, SwitchFile())); }

void GetAutoRunName(CString& name) {
  name = EnvironmentFilesReadText(SwitchFile(), u"system", u"autorun_name");
  // An autorun_name that is present but empty counts as missing too.
  if (name.IsEmpty()) name = ReadClientIniString(u"TEXT", u"main-title", u"");
}

int LoadOrderInfo(const CString& section, int& band, double& lots, int& pips) {
  CString file;
  const bool ok = GetUserFilePath(u"OrderInfo.ini", file);
  band = ok ? _wtoi(EnvironmentFilesReadText(file, section, u"Band", u"0")) : 0;
  lots = ok ? _wtof(EnvironmentFilesReadText(file, section, u"Hands", u"0")) : 0.0;
  // Written as a negation so that a value that is not a number fails the test too: Hands=0.001, a
  // negative or NaN becomes 0.01, while 0.5 stays.
  if (!(lots >= 0.01)) lots = 0.01;
  pips = ok ? int(GetPrivateProfileIntW(section, u"nPips", 0, file)) : 0;
  return 1;
}

void SaveIndentExpand(bool expanded) {
  CString file;
  if (GetUserFilePath(u"setting.ini", file, true))
    WritePrivateProfileStringW(u"DefaultIndent", u"btnExpand", expanded ? u"1" : u"0", file);
}

bool IsIndentExpanded() {
  CString file;
  return GetUserFilePath(u"setting.ini", file) && GetPrivateProfileIntW(u"DefaultIndent", u"btnExpand", 0, file) != 0;
}

bool IsIndentSectionMissing() {
  CString file;
  // A refused account counts as having no section, the same answer as a first run.
  if (!GetUserFilePath(u"setting.ini", file)) return true;
  // Every name is looked at, however many sections the file holds.
  for (const CString& name : GetProfileSectionNames(file))
    if (name.CompareNoCase(u"DefaultIndent") == 0) return false;
  return true;
}
