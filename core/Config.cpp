#include "core/Config.h"

#include "core/UserUsageHabit.h"

#include <algorithm>

#include "core/AccountRecord.h"
#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/DesCipher.h"
#include "core/EnvironmentFiles.h"
#include "core/LangPublic.h"
#include "core/LoginIdentity.h"
#include "core/Log.h"
#include "core/StringConvert.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Clock.h"
#include "platform/win/Files.h"
#include "platform/win/PrivateProfile.h"

namespace {

CConfig* g_pConfig = nullptr;
bool g_bAppLoggedIn = false;

constexpr DWORD kConfigTextBuffer = 260;
constexpr char16_t kConfigAccountSection[] = u"account";

CString ConfigReadText(const CString& file, const CString& section, const CString& key, const CString& def = u"") {
  WCHAR buf[kConfigTextBuffer] = {};
  GetPrivateProfileStringW(section, key, def, buf, kConfigTextBuffer, file);
  return CString(buf);
}

int ConfigReadInt(const CString& file, const CString& section, const CString& key, int def = 0) {
  return int(GetPrivateProfileIntW(section, key, def, file));
}

}  // namespace

CConfig::CConfig() { SetBlobDefaults(); }

CConfig* CConfig::GetInstance() {
  if (!g_pConfig) g_pConfig = new CConfig;
  return g_pConfig;
}

void CConfig::DeleteInstance() { delete g_pConfig; }

CConfig::~CConfig() {
  if (g_pConfig == this) g_pConfig = nullptr;
}

// --- Life cycle ---------------------------------------------------------------------------

bool CConfig::Load() {
  const CString file = GetUserIniPath();
  if (AccountExists(file, kConfigAccountSection)) return true;
  AccountList list;
  LoadAccountList(list);
  WriteMovedAccounts(file, kConfigAccountSection, list);
  return true;
}

// The usage settings' "never show again" choice of the trading notice goes out with the settings.
bool CConfig::SaveUsageNeverShowFlag() {
  CUserUsageHabit::GetInstance()->SaveFxNoticeFlag();
  return true;
}

void CConfig::Save() {
  if (IsAppLoggedIn()) {
    SaveUsageNeverShowFlag();
    SaveColourSchemes();
    SaveFonts();
    SaveSwitches();
    SaveIndicatorNames();
    SaveColumnSets();
    SaveIndentExpand(m_nOrderPanelExpanded != 0);
    SaveHotKeys();
    SavePeriodOrder();
    // Only this list lets go of the items; a dialog or menu still holding some keeps them.
    m_hotKeys.clear();
    SaveStoredMarker();
  }
  if (m_bMainWindowShown) {
    SaveDefaultServers();
    SaveAccounts();
    // Writing LastEnv would create User.ini; it is kept only where the file already is.
    const CString userIni = GetUserIniPath();
    if (FileExists(userIni)) WritePrivateProfileStringW(u"INFO", u"LastEnv", m_strLastEnv, userIni);
  }
  DeleteServerBackupIni();
}

int CConfig::ReloadAll() {
  m_bReloadMark = false;
  m_hotKeys.clear();
  LoadColumnSets();
  LoadHotKeys();
  LoadPeriodOrder();
  ApplyLanguageTexts();
  LoadColourSchemes();
  LoadFonts();
  LoadSwitches();
  LoadIndicatorNames();
  const int result = LoadWatchLists();
  m_nLoaded = 1;
  return result;
}

void CConfig::NotifyLoginSettings() { NotifyAll(kLoginSettingsLoaded, 0); }
void CConfig::NotifyColumnsChanged() { NotifyAll(kColumnsChanged, 0); }
void CConfig::NotifyFormulaChanged() { NotifyAll(kFormulaChanged, 0); }

// --- Environment and account --------------------------------------------------------------

void CConfig::GetEnvConfigDir(CString& dir) const {
  dir.Format(u"%sconfig/%s", GetAppDirectory(), IsDemo() ? u"demo" : u"real");
}

void CConfig::GetServerIniPath(CString& path) const {
  path.Format(u"%sconfig/zksvr%s.ini", GetAppDirectory(), IsDemo() ? u"demo" : u"real");
}

void CConfig::SetLoginAccount(const CString& account, const CString& encryptedPassword, int remember) {
  m_strAccount = account;
  m_strPassword = encryptedPassword;
  m_nRemember = remember;
  // The same file as GetServerIniPath names: file names resolve without regard to case.
  const CString file = FormatString(u"%sconfig/zksvr%s.ini", GetAppDirectory(), IsDemo() ? u"Demo" : u"Real");
  m_strNewsRedirect = ConfigReadText(file, u"NEWS", u"redirect");
  m_strReportRedirect = ConfigReadText(file, u"NEWS", u"redirectReport");
  CClientConfig::GetInstance();
  m_strCompanyId = FormatString(u"%d", ReadClientIniInt(clientini::kLoginCompanyId));
}

bool CConfig::SaveAccounts() {
  if (m_strAccount.IsEmpty()) return false;
  ILoginIdentity* identity = GetLoginIdentity();
  if (!identity) return false;
  AccountRecord record;
  CString password;
  identity->GetUserName(record.name);
  identity->GetPassword(password);
  if (record.name.IsEmpty()) return false;

  const CString file = GetUserIniPath();
  // A first login on a fresh install has no UserData folder yet; the profile writer makes
  // files, never folders.
  MakeFolders(GetAppDirectory() + u"UserData");
  record.lastTime = _time64(nullptr);
  record.lang = GetCurrentLanguage();
  record.style = m_nStyle;
  record.check = m_nRemember != 0 ? 1 : 0;
  // A password the user chose not to keep is not stored: the login restores one only with
  // the flag set, so nothing is lost.
  if (record.check) DesEncryptString(password, record.encrypted);

  // The login goes in place of its name (the same case) or after the list.
  const StoredAccountList stored = ReadStoredAccounts(file, kConfigAccountSection);
  const auto same = std::find_if(stored.accounts.begin(), stored.accounts.end(),
                                 [&](const StoredAccount& a) { return a.record.name == record.name; });
  const bool found = same != stored.accounts.end();
  if (stored.tidy && (found || stored.highest < kMaxRememberedAccounts)) {
    const int index = found ? same->index : stored.highest + 1;
    if (!found) WritePrivateProfileStringW(kConfigAccountSection, u"count", FormatString(u"%d", index), file);
    WriteAccountRecord(file, record, kConfigAccountSection, index);
    return true;
  }
  // A count that does not name the entries there (0, short of them, past them, no number) or a
  // list full of names: the list is written back whole, numbered from 1 in the file's order, with
  // the count of what it holds, so no entry stays behind where no reader of the count looks.
  AccountList list;
  for (const StoredAccount& a : stored.accounts) list.push_back(a.record);
  if (found) list[std::size_t(same - stored.accounts.begin())] = record;
  else list.push_back(record);
  if (list.size() > std::size_t(kMaxRememberedAccounts)) {
    // The oldest login makes room (equal times: the first in the file).
    auto oldest = list.begin();
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->lastTime < oldest->lastTime) oldest = it;
    list.erase(oldest);
  }
  ReplaceAccountSection(file, kConfigAccountSection, list);
  return true;
}

int CConfig::LoadUserIniInfo() {
  const CString file = GetUserIniPath();
  m_strRealName = ConfigReadText(file, u"REAL", u"name");
  m_strDemoName = ConfigReadText(file, u"DEMO", u"name");
  m_nRealCheck = ConfigReadInt(file, u"REAL", u"nCheck");
  m_nDemoCheck = ConfigReadInt(file, u"DEMO", u"nCheck");
  const int style = ConfigReadInt(file, u"INFO", u"nStyle");
  m_nStyle = style == 0 ? 0 : 1;
  return 1;
}

// --- Servers, version, log level ----------------------------------------------------------

void CConfig::SetTradeServers(const std::vector<TradeServerEntry>& entries) {
  m_tradeServerEntries = entries;
  m_tradeServers.clear();
  for (const TradeServerEntry& e : entries) m_tradeServers.push_back(e.host);
  m_nTradeServerCount = int(entries.size());
}

void CConfig::LoadTradeServers() {
  CString dir;
  GetEnvConfigDir(dir);
  const CString file = dir + u"/zksvr.ini";
  m_nTradeServerCount = ConfigReadInt(file, u"ZKTRADESVR", u"count", 1);
  m_tradeServers.clear();
  for (int i = 1; i <= m_nTradeServerCount; ++i)
    m_tradeServers.push_back(ConfigReadText(file, u"ZKTRADESVR", FormatString(u"host%d", i), u"0.0.0.0"));
  m_wTradePort = WORD(ConfigReadInt(file, u"ZKTRADESVR", u"port"));
  m_strReportUrl = ConfigReadText(file, u"REPORT", u"URL");

  const CString versionFile = GetAppDirectory() + u"config/zksvr.ini";
  const auto major = std::uint32_t(ConfigReadInt(versionFile, u"Version", u"Major"));
  const auto minor = std::uint32_t(ConfigReadInt(versionFile, u"Version", u"Minor"));
  const auto third = std::uint32_t(ConfigReadInt(versionFile, u"Version", u"ThirdVer"));
  m_nVersion = int((((major & 0xFFFFu) << 16) | (minor & 0xFFFFu)) * 100u + third);
}

void CConfig::LoadLogLevel() {
  CString dir;
  GetEnvConfigDir(dir);
  m_nClientLogLevel = ConfigReadInt(dir + u"/candlefetch.ini", u"log", u"client_loglevel");
}

int CConfig::LoadDefaultServers() {
  CString file;
  const bool ok = GetUserFilePath(u"UserDataInfo.ini", file);
  m_strDefaultMarketIp = ok ? ConfigReadText(file, u"DefaultMarket", u"Ip") : CString();
  m_wDefaultMarketPort = ok ? WORD(ConfigReadInt(file, u"DefaultMarket", u"Port")) : 0;
  m_strDefaultTradeIp = ok ? ConfigReadText(file, u"DefaultTrade", u"Ip") : CString();
  m_wDefaultTradePort = ok ? WORD(ConfigReadInt(file, u"DefaultTrade", u"Port")) : 0;
  return 1;
}

BOOL CConfig::SaveDefaultServers() {
  CString file;
  if (!GetUserFilePath(u"UserDataInfo.ini", file, true)) return FALSE;
  WritePrivateProfileStringW(u"DefaultMarket", u"Ip", m_strDefaultMarketIp, file);
  WritePrivateProfileStringW(u"DefaultMarket", u"Port", FormatString(u"%d", m_wDefaultMarketPort), file);
  WritePrivateProfileStringW(u"DefaultTrade", u"Ip", m_strDefaultTradeIp, file);
  return WritePrivateProfileStringW(u"DefaultTrade", u"Port", FormatString(u"%d", m_wDefaultTradePort), file);
}

// --- Style, images, symbol names ----------------------------------------------------------

CString CConfig::GetImageDir() const { return GetImageFolder(m_nStyle == 1 ? 1 : 2); }

void CConfig::CycleMode() {
  m_bSymbolNameByLanguage = false;
  if (m_nSymbolNameMode < 0 || m_nSymbolNameMode > 2) m_nSymbolNameMode = 0;
  else if (m_nSymbolNameMode != 2) m_nSymbolNameMode = 2;
  else m_nSymbolNameMode = GetCurrentLanguage() == 1 ? 1 : 0;
}

void CConfig::AlignSymbolNameMode(int language) {
  m_nSymbolNameLanguage = language;
  if (m_nSymbolNameMode != 0 && m_nSymbolNameMode != 1) return;
  // The English interface has no Chinese name of its own: it shows the products' English names.
  m_bSymbolNameByLanguage = language == 2;
  m_nSymbolNameMode = language == 1 ? 1 : language == 2 ? 2 : 0;
}

void CConfig::ReapplySymbolNameMode(int language) {
  // The texts are also applied again without a language change (a reload): a name the user
  // picked with a header click then stays.
  const bool changed = language != m_nSymbolNameLanguage;
  m_nSymbolNameLanguage = language;
  if (language == 2) {
    if (changed && (m_nSymbolNameMode == 0 || m_nSymbolNameMode == 1)) {
      m_nSymbolNameMode = 2;
      m_bSymbolNameByLanguage = true;
    }
    return;
  }
  if (m_nSymbolNameMode == 2 && m_bSymbolNameByLanguage) m_nSymbolNameMode = language == 1 ? 1 : 0;
  else if (language == 0 && m_nSymbolNameMode == 1) m_nSymbolNameMode = 0;
  else if (language == 1 && m_nSymbolNameMode == 0) m_nSymbolNameMode = 1;
  m_bSymbolNameByLanguage = false;
}

// --- Hot keys and trading-hour tables -----------------------------------------------------

void CConfig::AddHotKeyIfMissing(int id, const CString& keys) {
  if (std::any_of(m_hotKeys.begin(), m_hotKeys.end(), [id](const auto& item) { return item->id == id; })) return;
  auto item = std::make_shared<HotKeyItem>();
  item->id = id;
  std::copy_n(keys.GetString(), std::min<std::size_t>(keys.GetLength(), std::size(item->keys) - 1), item->keys);
  m_hotKeys.push_back(std::move(item));
}

void CConfig::LoadTimeZones() { m_calendar.LoadTimeZones(CTextRes::GetInstance()->GetLangType()); }

// --- Free helpers -------------------------------------------------------------------------

void SetAppLoggedIn(bool loggedIn) { g_bAppLoggedIn = loggedIn; }
bool IsAppLoggedIn() { return g_bAppLoggedIn; }

CString GetImageFolder(int style) {
  const char16_t* sub = style == 1 ? u"img/white/" : style == 2 ? u"img/black/" : u"img/";
  return GetAppDirectory() + sub;
}

bool IsStringEqualAnsi(const CString& wide, const char* ansi) {
  return wide == StdStringToCString(ansi ? std::string(ansi) : std::string());
}

double PowInt(double x, int n) {
  // The magnitude as unsigned, so that the most negative int has one too.
  std::uint32_t m = n < 0 ? 0u - std::uint32_t(n) : std::uint32_t(n);
  double result = 1.0, base = x;
  while (m) {
    if (m & 1u) result *= base;
    base *= base;
    m >>= 1;
  }
  return n < 0 ? 1.0 / result : result;
}
