/*
 * Puts one shared object in front of three databases: a user's own settings, read-only defaults
 * and a trade-information cache. The instance's public calls hold mutex_ while they work and pass
 * the request to the matching database object. OpenDefault and OpenTradeCache take no lock
 * themselves and rely on the caller's, since locking this mutex twice in one thread is not
 * allowed. User data needs a successful OpenDb first, while the defaults open at first use. Trade
 * information needs InitTradeInfo, which sets the key it is stored under.
 */
#include "platform/storvik/Storvik.h"

#include <sys/stat.h>

#include <cstdio>
#include <utility>

#include "platform/win/Files.h"
#include "platform/win/LogSink.h"
#include "platform/win/Paths.h"

namespace {

// Guards only the pointer below; the object's own state is under its mutex_.
std::mutex g_instanceMutex;
CStorvik* g_instance = nullptr;

bool StorvikPathExists(const std::string& p) {
  struct stat st;
  // lstat looks at the link itself, so a symbolic link whose target is gone still counts as
  // present.
  return ::lstat(p.c_str(), &st) == 0;
}

// "/", one at a time: the key of a path however the caller joined it.
std::u16string NormalisedPath(const CString& path) {
  // Backslashes become slashes and runs shrink to one: "C:\Prog\\Ini/a.ini" gives
  // "C:/Prog/Ini/a.ini".
  std::u16string out;
  for (char16_t c : path.Str()) {
    if (c == u'\\') c = u'/';
    if (c == u'/' && !out.empty() && out.back() == u'/') continue;
    out.push_back(c);
  }
  return out;
}

// The environment's key: its server file relative to the program folder, lower-cased,
// so that the cache survives a move of the program folder and a change of case.
std::string EnvironmentKey(const CString& serverIniPath) {
  CString path(NormalisedPath(serverIniPath));
  CString folder(NormalisedPath(GetProgramFolder()));
  // With the folder "/opt/app/", "/opt/app/Ini/Main.ini" ends up as "ini/main.ini". A path outside
  // the folder stays whole. The strict ">" leaves at least one character after the cut, so the key
  // cannot become empty, which the trade calls read as "no environment".
  if (path.GetLength() > folder.GetLength() && path.Left(folder.GetLength()).CompareNoCase(folder) == 0)
    path = path.Mid(folder.GetLength());
  return path.MakeLower().ToUtf8();
}

// The answer of a load that finds no database: nothing, size 0.
BOOL NoBlob(int& size) {
  size = 0;
  return FALSE;
}

}  // namespace

CStorvik* CStorvik::GetInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (!g_instance) g_instance = new CStorvik();
  return g_instance;
}

// Pointers from earlier GetInstance calls dangle after this, so no thread may still be using the
// object. A later GetInstance makes a new one.
void CStorvik::ReleaseInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  delete g_instance;
  g_instance = nullptr;
}

// ---- the user database ----

BOOL CStorvik::OpenDb(const CString& account, BOOL* created) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (created) *created = FALSE;
  // Closing comes before every check, so a refused name or a failed open does not leave the
  // previous account's database in use.
  user_.Close();
  // Only a database that really opened may be deleted later: after a failed open, a
  // DelUserDb (the login's discard of an old store) must find nothing to delete.
  userDbPath_.clear();
  CString why;
  if (!IsValidAccountName(account, &why)) {
    vlog::Write(1, u"[storvik] OpenDb refused the account name \"%s\": %s", account, why);
    return FALSE;
  }
  CString folder = u"UserData\\" + account;
  if (!MakeFolders(folder)) {
    vlog::Write(1, u"[storvik] cannot create the folder %s", ResolvePathW(folder));
    return FALSE;
  }
  std::string path = ResolvePath(folder + u"\\" + kUserDbFile);
  bool isNew = false;
  const bool opened = user_.OpenWritable(path, &isNew);
  // Copied before the result is tested, because a damaged file may have been moved aside even
  // though its replacement could not be created. An empty value does not overwrite an earlier path
  // that nobody has taken yet.
  if (!user_.KeptAside().empty()) keptAside_ = user_.KeptAside();
  if (!opened) return FALSE;
  userDbPath_ = path;
  if (created) *created = isNew ? TRUE : FALSE;
  vlog::Write(3, u"[storvik] %s database of %s", isNew ? u"created the" : u"opened the", account);
  return TRUE;
}

std::string CStorvik::TakeKeptAsideUserDb() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Hands the path over once; the next call gets an empty string unless another open has put a
  // file aside.
  return std::exchange(keptAside_, std::string());
}

BOOL CStorvik::CloseDb() {
  std::lock_guard<std::mutex> lock(mutex_);
  // userDbPath_ is kept, so DelUserDb can still delete the files after a close.
  user_.Close();
  return TRUE;
}

BOOL CStorvik::DelUserDb() {
  std::lock_guard<std::mutex> lock(mutex_);
  user_.Close();
  if (userDbPath_.empty()) return FALSE;
  bool gone = true;
  // SQLite's side files go too: a WAL or journal left behind could be applied to a new database of
  // the same name.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::string file = userDbPath_ + suffix;
    // A failed remove counts only when the file is still there, as side files are often absent.
    // The loop carries on after a failure to delete as much as it can.
    if (std::remove(file.c_str()) != 0 && StorvikPathExists(file)) {
      vlog::Write(1, u"[storvik] cannot delete %S", file);
      gone = false;
    }
  }
  return gone ? TRUE : FALSE;
}

BOOL CStorvik::LoadUserConfigParamBlobInfo(int type, void* buf, int& size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!user_.IsOpen()) return NoBlob(size);
  return user_.LoadConfig(type, buf, size);
}

BOOL CStorvik::SavUserConfigParamBlobInfo(int type, const void* data, int size) {
  std::lock_guard<std::mutex> lock(mutex_);
  return user_.IsOpen() ? user_.SaveConfig(type, data, size) : FALSE;
}

BOOL CStorvik::LoadUserLayoutBlobInfo(int type, const CString& name, void* buf, int& size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!user_.IsOpen()) return NoBlob(size);
  return user_.LoadLayout(type, name, buf, size);
}

BOOL CStorvik::SavUserLayoutBlobInfo(int type, const CString& name, int order, int selected, const void* data,
                                     int size) {
  std::lock_guard<std::mutex> lock(mutex_);
  return user_.IsOpen() ? user_.SaveLayout(type, name, order, selected, data, size) : FALSE;
}

BOOL CStorvik::DelUserLayoutBlobInfo(int type, const CString& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  return user_.IsOpen() ? user_.DeleteLayout(type, name) : FALSE;
}

BOOL CStorvik::LoadUserAllLayoutBlobInfo(int type, LayoutInfoList& list) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Cleared before the open check, so a closed database does not leave old entries in the caller's
  // list.
  list.clear();
  return user_.IsOpen() ? user_.LoadList(type, list) : FALSE;
}

BOOL CStorvik::SaveUserAllLayoutBlobInfo(int type, const LayoutInfoList& list) {
  std::lock_guard<std::mutex> lock(mutex_);
  return user_.IsOpen() ? user_.SaveList(type, list) : FALSE;
}

// ---- the default database ----

bool CStorvik::OpenDefault() {
  // Once open, the database is reused; until then each default load tries again.
  if (default_.IsOpen()) return true;
  std::string path = ResolvePath(kDefaultDbPath);
  if (!StorvikPathExists(path)) return false;
  return default_.OpenReadOnly(path);
}

BOOL CStorvik::LoadDefaultConfigParamBlobInfo(int type, void* buf, int& size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!OpenDefault()) return NoBlob(size);
  return default_.LoadConfig(type, buf, size);
}

BOOL CStorvik::LoadDefaultAllLayoutBlobInfo(int type, LayoutInfoList& list) {
  std::lock_guard<std::mutex> lock(mutex_);
  list.clear();
  return OpenDefault() ? default_.LoadList(type, list) : FALSE;
}

BOOL CStorvik::LoadDefaultLayoutBlobInfo(int type, const CString& name, void* buf, int& size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!OpenDefault()) return NoBlob(size);
  return default_.LoadLayout(type, name, buf, size);
}

// ---- the trade-information cache ----

bool CStorvik::OpenTradeCache() {
  std::string path = ResolvePath(kTradeInfoDbPath);
  // Both tests are needed: tradeDbPath_ is set before the open has succeeded, and the resolved
  // path may differ from the one in use.
  if (trade_.IsOpen() && path == tradeDbPath_) return true;
  trade_.Close();
  if (!MakeFolders(u"DATA")) {
    vlog::Write(1, u"[storvik] cannot create the folder %s", ResolvePathW(u"DATA"));
    return false;
  }
  tradeDbPath_ = path;
  return trade_.Open(path);
}

BOOL CStorvik::InitTradeInfo(const CString& serverIniPath) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Emptied first and set again only after the cache has opened, so a failed call makes later
  // trade loads and saves fail instead of using the previous environment's key.
  environment_.clear();
  if (serverIniPath.IsEmpty()) {
    vlog::Write(1, u"[storvik] InitTradeInfo without a server file");
    return FALSE;
  }
  if (!OpenTradeCache()) return FALSE;
  environment_ = EnvironmentKey(serverIniPath);
  return TRUE;
}

BOOL CStorvik::LoadTradeInfoBlobInfo1(tagTradeInfoDB* info) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Must come before the next test, since NoBlob writes to info->nDataSize.
  if (!info) return FALSE;
  if (environment_.empty() || !trade_.IsOpen()) return NoBlob(info->nDataSize);
  return trade_.Load(environment_, *info);
}

BOOL CStorvik::SaveTradeInfoBlobInfo1(const tagTradeInfoDB* info) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!info || environment_.empty() || !trade_.IsOpen()) return FALSE;
  return trade_.Save(environment_, *info);
}

BOOL CStorvik::SaveUserHandInfo(const CString& user, int value1, int value2) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (user.IsEmpty()) {
    vlog::Write(1, u"[storvik] SaveUserHandInfo without a user");
    return FALSE;
  }
  // Hand info is saved by user, not by environment, so this works without InitTradeInfo and opens
  // the cache itself when needed.
  if (!OpenTradeCache()) return FALSE;
  return trade_.SaveHandInfo(user, value1, value2);
}
