/*
 * Stores each user's habits in UserData\<account>\setting.ini under the program folder. Accesses
 * to that file start with UserFile, which finds the current account's file and refuses when the
 * name is not valid or the folder is missing or cannot be made. Reads then give the caller's
 * default and writes are dropped without an error to the caller. CUserUsageHabit also holds some
 * values in memory and writes changes through to the file; the free functions keep no copy and
 * read the file anew on each call.
 */
#include "core/UserUsageHabit.h"

#include <algorithm>
#include <cstdint>

#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/Log.h"
#include "platform/win/Clock.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/PrivateProfile.h"

namespace {

CUserUsageHabit* g_pUsageHabit = nullptr;

// In characters, the closing NUL included: a longer stored text is read back cut to 259
// characters.
constexpr DWORD kUserUsageHabitTextBuffer = 260;
constexpr int kMinFloatWidth = 1130;
constexpr int kMinFloatHeight = 320;
// A stored indicator name that means "no choice made".
constexpr char16_t kNoIndicator[] = u"Ostrel";
// Indexed by chart kind as in GetChartSectionName: 0 klineChart, 1 fenshiChart, 2 tickChart.
constexpr int kDefaultViewCounts[3] = {2, 1, 2};

// How an accessor wants the user's file.
enum class Access {
  Read,           // only when the user's folder exists
  Write,          // creating the folder when it is missing
  WriteExisting,  // only into an existing folder
};

// Logs a refused account name once, not on every one of the many calls that follow.
void LogRefusedAccount(const CString& account, const CString& why) {
  // The flag is needed because lastRefused starts out empty: without it an empty account name
  // would match at once and never be logged. Only the latest name is remembered, so the refusals
  // A, B, A give three lines.
  static bool logged = false;
  static CString lastRefused;
  if (logged && lastRefused == account) return;
  logged = true;
  lastRefused = account;
  WriteLog(2, u"[usage] no setting.ini for the account \"%s\": %s", account, why);
}

// The user's setting.ini, or false when the access cannot go ahead: no valid account name,
// no folder to read from, or a folder that cannot be created.
bool UserFile(Access access, CString& file) {
  // Taken anew on every call: after an account switch the other user's file is used.
  CString account = CConfig::GetInstance()->GetAccountName();
  CString why;
  // The name becomes part of a path, so it is checked before the folder is formed.
  if (!IsValidAccountName(account, &why)) {
    LogRefusedAccount(account, why);
    return false;
  }
  CString folder = FormatString(u"%sUserData\\%s", GetAppDirectory(), account);
  // Read and WriteExisting both only test for the folder. The file itself is not tested: when it
  // is missing, reads give their defaults and a write creates it.
  if (access == Access::Write) {
    if (!MakeFolders(folder)) {
      WriteLog(1, u"[usage] cannot create the folder %s", ResolvePathW(folder));
      return false;
    }
  } else if (!FolderExists(folder)) {
    return false;
  }
  file = FormatString(u"%s\\setting.ini", folder);
  return true;
}

int UserUsageHabitReadInt(const CString& file, const char16_t* section, const char16_t* key, int def) {
  // The API returns an unsigned number; the cast restores a negative default such as the -1 that
  // HasChartViewCount passes.
  return int(GetPrivateProfileIntW(section, key, def, file));
}

CString UserUsageHabitReadText(const CString& file, const char16_t* section, const char16_t* key, const char16_t* def) {
  WCHAR buf[kUserUsageHabitTextBuffer] = {};
  GetPrivateProfileStringW(section, key, def, buf, kUserUsageHabitTextBuffer, file);
  return CString(buf);
}

void UserUsageHabitWriteText(const CString& file, const char16_t* section, const char16_t* key, const CString& value) {
  WritePrivateProfileStringW(section, key, value, file);
}

const char16_t* Switch(bool on) { return on ? u"1" : u"0"; }

// Pages, views, panes and charts all count from 1 to 4. The index into m_nViewCounts relies on
// this range.
bool ValidIndex(int n) { return n >= 1 && n <= 4; }

// View 2, pane 3 gives "FuTuZhiBiao2_3".
CString SubIndicatorKey(int view, int pane) { return FormatString(u"%s%d_%d", u"FuTuZhiBiao", view, pane); }

CString ChartSection(int chart) { return FormatString(u"Chart%d", chart); }

}  // namespace

// ---- the store ----

CUserUsageHabit* CUserUsageHabit::GetInstance() {
  if (!g_pUsageHabit) g_pUsageHabit = new CUserUsageHabit;
  return g_pUsageHabit;
}

// A later GetInstance makes a new store with its initial values. Pointers taken before this call
// must not be used after it.
void CUserUsageHabit::Release() {
  delete g_pUsageHabit;
  g_pUsageHabit = nullptr;
}

// Writes the value together with a time stamp in the same section; IsDefaultModeUnset takes a
// missing stamp to mean that the user has not chosen yet. The notification goes out even when the
// file could not be written, because the value in memory has changed all the same.
void CUserUsageHabit::SetAppearance(const char16_t* key, const char16_t* value) {
  CString file;
  if (UserFile(Access::Write, file)) {
    UserUsageHabitWriteText(file, u"DefaultMode", key, value);
    UserUsageHabitWriteText(file, u"DefaultMode", u"LastTime", FormatString(u"%lld", std::int64_t(_time64(nullptr))));
  }
  // Posted, not sent: the setter returns before any window repaints.
  NotifyAll(kAppearanceChanged, 0);
}

void CUserUsageHabit::SetTheme(int theme) {
  // Set before SetAppearance, so that a window reacting to the notification already finds the new
  // value.
  m_nTheme = theme;
  SetAppearance(u"Theme", Switch(theme != 0));
}

void CUserUsageHabit::SetChartMode(int mode) {
  m_nChartMode = mode;
  // Modes 0, 1 and 2 are stored as 1, 2 and 4, and any other mode as 1. ReadDefaultModeSettings
  // turns them back, so both mappings must change together.
  SetAppearance(u"ChartMode", mode == 2 ? u"4" : mode == 1 ? u"2" : u"1");
}

void CUserUsageHabit::SetUpDownColorMode(int mode) {
  m_nUpDownColorMode = mode;
  SetAppearance(u"UpDownColorMode", Switch(mode != 0));
}

void CUserUsageHabit::TouchDisclaimerTime() {
  CString file;
  bool writable = UserFile(Access::Write, file);
  // The old stamp has to be read before the new one overwrites it below. No stamp, or a stamp of
  // 0, means first use; when the file cannot be used, last stays 0 and the call counts as first
  // use too.
  int last = writable ? UserUsageHabitReadInt(file, u"MZSM", u"LastTime", 0) : 0;
  m_nFirstUse = last == 0 ? 1 : 0;
  if (writable) {
    // The disclaimer's stamp is kept as 32-bit seconds.
    UserUsageHabitWriteText(file, u"MZSM", u"LastTime", FormatString(u"%ld", std::int32_t(_time64(nullptr))));
  }
}

void CUserUsageHabit::LoadFxNoticeFlag() { m_nTradeNoticeOff = GetUserSettingInt(u"FXSM", u"NoShowAgain", 0); }

void CUserUsageHabit::SaveFxNoticeFlag() {
  CString file;
  if (UserFile(Access::Write, file)) UserUsageHabitWriteText(file, u"FXSM", u"NoShowAgain", Switch(m_nTradeNoticeOff != 0));
}

void CUserUsageHabit::SetIndentFloatSize(int width, int height) {
  // Raised to the minimum before the comparison, so repeated calls with too small a size do not
  // write again: 1000 x 300 becomes 1130 x 320, and a second such call finds both values
  // unchanged. Width and height are compared and written separately.
  width = std::max(width, kMinFloatWidth);
  height = std::max(height, kMinFloatHeight);
  if (width != m_nIndentFloatWidth) {
    m_nIndentFloatWidth = width;
    SetUserSettingInt(u"IndentInfo", u"FloatWidth", width);
  }
  if (height != m_nIndentFloatHeight) {
    m_nIndentFloatHeight = height;
    SetUserSettingInt(u"IndentInfo", u"FloatHeight", height);
  }
}

// The kind is not checked and must be 0 to 2, as the wrappers below pass it. An invalid page gives
// the default without touching the cache.
int CUserUsageHabit::LoadViewCount(int kind, int page) {
  int def = kDefaultViewCounts[kind];
  if (!ValidIndex(page)) return def;
  int count = GetUserSettingInt(GetChartSectionName(kind), FormatString(u"ViewCount%d", page), def);
  // A count outside 1 to 5 is replaced by the default, not clamped: a stored 9 for kind 1 gives 1.
  // The file keeps its 9.
  if (count < 1 || count > 5) count = def;
  // Four pages per kind in one row: kind 1, page 3 is entry 1 * 4 + 3 - 1 = 6, and the last entry
  // is 11.
  m_nViewCounts[kind * 4 + page - 1] = count;
  return count;
}

void CUserUsageHabit::SetViewCount(int kind, int page, int count) {
  if (!ValidIndex(page) || count < 1 || count > 5) return;
  // Compared with the value in memory, not with the file: setting the count that LoadViewCount has
  // just given writes nothing.
  int& stored = m_nViewCounts[kind * 4 + page - 1];
  if (count == stored) return;
  stored = count;
  SetUserSettingInt(GetChartSectionName(kind), FormatString(u"ViewCount%d", page), count);
}

int CUserUsageHabit::LoadKLineViewCount(int page) { return LoadViewCount(0, page); }
int CUserUsageHabit::LoadFenshiViewCount(int page) { return LoadViewCount(1, page); }
int CUserUsageHabit::LoadTickViewCount(int page) { return LoadViewCount(2, page); }
void CUserUsageHabit::SetKLineViewCount(int page, int count) { SetViewCount(0, page, count); }
void CUserUsageHabit::SetFenshiViewCount(int page, int count) { SetViewCount(1, page, count); }
void CUserUsageHabit::SetTickViewCount(int page, int count) { SetViewCount(2, page, count); }

// ---- generic accessors ----

int GetUserSettingInt(const CString& section, const CString& key, int def) {
  CString file;
  // The default answers in two cases: here, when there is no usable folder, and in the read below,
  // when the key is missing.
  if (!UserFile(Access::Read, file)) return def;
  return UserUsageHabitReadInt(file, section, key, def);
}

// std::clamp is undefined when the lower bound exceeds the upper one, so the upper bound is raised
// first. The lowest size wins then: value 50 with bounds 100 and 80 gives 100.
int ClampSavedSize(int value, int lowest, int highest) { return std::clamp(value, lowest, std::max(lowest, highest)); }

void SetUserSettingInt(const CString& section, const CString& key, int value) {
  CString file;
  if (UserFile(Access::Write, file)) UserUsageHabitWriteText(file, section, key, FormatString(u"%d", value));
}

CString GetUserSettingString(const CString& section, const CString& key, const CString& def) {
  CString file;
  if (!UserFile(Access::Read, file)) return def;
  return UserUsageHabitReadText(file, section, key, def);
}

void SetUserSettingString(const CString& section, const CString& key, const CString& value) {
  CString file;
  if (UserFile(Access::Write, file)) UserUsageHabitWriteText(file, section, key, value);
}

// ---- appearance and disclaimers ----

void ReadDefaultModeSettings(int& theme, int& chartMode, int& upDownColorMode) {
  // Zeroed first, so a user without a folder gets 0 for all three.
  theme = chartMode = upDownColorMode = 0;
  CString file;
  if (!UserFile(Access::Read, file)) return;
  theme = UserUsageHabitReadInt(file, u"DefaultMode", u"Theme", 0) != 0 ? 1 : 0;
  int stored = UserUsageHabitReadInt(file, u"DefaultMode", u"ChartMode", 1);
  // The reverse of SetChartMode: 2 gives 1, 4 gives 2, and everything else, a missing key
  // included, gives 0.
  chartMode = stored == 2 ? 1 : stored == 4 ? 2 : 0;
  upDownColorMode = UserUsageHabitReadInt(file, u"DefaultMode", u"UpDownColorMode", 0) != 0 ? 1 : 0;
}

bool HasStoredChartMode() {
  constexpr int kMissing = 100;
  int stored = GetUserSettingInt(u"DefaultMode", u"ChartMode", kMissing);
  return stored != kMissing && unsigned(stored) <= 2;
}

// True as soon as one trace is missing: the user's folder, the disclaimer answer or the stamp that
// SetAppearance writes. 99 can mark the missing answer because SetDisclaimerNotShowAgain stores
// only 0 or 1.
bool IsDefaultModeUnset() {
  constexpr int kMissing = 99;
  CString file;
  if (!UserFile(Access::Read, file)) return true;
  if (UserUsageHabitReadInt(file, u"MZSM", u"NotShowAgain", kMissing) == kMissing) return true;
  return UserUsageHabitReadText(file, u"DefaultMode", u"LastTime", u"").IsEmpty();
}

void SetDisclaimerNotShowAgain(bool notShowAgain) {
  CString file;
  if (UserFile(Access::Write, file)) UserUsageHabitWriteText(file, u"MZSM", u"NotShowAgain", Switch(notShowAgain));
}

bool GetDisclaimerNotShowAgain() { return GetUserSettingInt(u"MZSM", u"NotShowAgain", 0) != 0; }

// ---- time zone ----

int GetUserTimeZone() {
  CClientConfig::GetInstance();
  // The client configuration's zone answers until SetUserTimeZone has stored one for this user.
  int fallback = ReadClientIniInt(clientini::kGmtTimezone);
  return GetUserSettingInt(u"GMT", u"TimeZone", fallback);
}

void SetUserTimeZone(int hours) { SetUserSettingInt(u"GMT", u"TimeZone", hours); }

// ---- mini window and main view ----

namespace {
// The order must match the arrays in the read and the save function below, which pair keys and
// values by index.
const char16_t* const kMiniGridKeys[6] = {u"HighPrice", u"LowPrice", u"Time", u"SaleRate", u"BuyRate", u"Zhangdie"};
}

// Returns false with the outputs untouched when there is no usable folder. With a folder but no
// stored keys it returns true and sets all six to false.
bool ReadMiniGridTitleSettings(bool& highPrice, bool& lowPrice, bool& time, bool& saleRate, bool& buyRate,
                               bool& change) {
  CString file;
  if (!UserFile(Access::Read, file)) return false;
  bool* outs[6] = {&highPrice, &lowPrice, &time, &saleRate, &buyRate, &change};
  for (int i = 0; i < 6; ++i) *outs[i] = UserUsageHabitReadInt(file, u"MiniGridTitle", kMiniGridKeys[i], 0) != 0;
  return true;
}

void SaveMiniGridTitleSettings(bool highPrice, bool lowPrice, bool time, bool saleRate, bool buyRate, bool change) {
  CString file;
  // Unlike the other setters this one does not create the folder: for a user without one the
  // settings are dropped.
  if (!UserFile(Access::WriteExisting, file)) return;
  const bool values[6] = {highPrice, lowPrice, time, saleRate, buyRate, change};
  for (int i = 0; i < 6; ++i) UserUsageHabitWriteText(file, u"MiniGridTitle", kMiniGridKeys[i], Switch(values[i]));
}

// 0 and 1 select the two views; any other number is ignored.
void SetMainGridShown(int which, bool shown) {
  if (which == 0) SetUserSettingInt(u"MainGrid", u"ReportViewShow", shown ? 1 : 0);
  else if (which == 1) SetUserSettingInt(u"MainGrid", u"FenbiViewShow", shown ? 1 : 0);
}

// ---- chart views and indicators ----

CString GetChartSectionName(int chartKind) {
  // An unknown kind gives an empty name, which the functions below use as their check of the kind.
  switch (chartKind) {
    case 0: return u"klineChart";
    case 1: return u"fenshiChart";
    case 2: return u"tickChart";
    default: return CString();
  }
}

bool HasChartViewCount(int chartKind, int page) {
  CString section = GetChartSectionName(chartKind);
  if (section.IsEmpty() || !ValidIndex(page)) return false;
  // The default of -1 makes a missing key fail the test, so the answer tells a stored count from
  // the built-in default that LoadViewCount would give.
  return GetUserSettingInt(section, FormatString(u"%s%d", u"ViewCount", page), -1) > 0;
}

bool IsMainIndicatorCustom(int view) {
  if (!ValidIndex(view)) return false;
  // The marker is passed as the default, so a missing key and a stored marker both read as no
  // choice. An empty stored text does count as a choice; GetMainIndicatorName cannot tell that
  // from a missing key, as it returns "" for both.
  return GetUserSettingString(u"klineChart", FormatString(u"%s%d", u"ZhuTuZhiBiao", view), kNoIndicator) !=
         kNoIndicator;
}

CString GetMainIndicatorName(int view) {
  if (!ValidIndex(view)) return CString();
  return GetUserSettingString(u"klineChart", FormatString(u"%s%d", u"ZhuTuZhiBiao", view), CString());
}

bool IsSubIndicatorCustom(int chartKind, int view, int pane) {
  CString section = GetChartSectionName(chartKind);
  if (section.IsEmpty() || !ValidIndex(view) || !ValidIndex(pane)) return false;
  // Works like IsMainIndicatorCustom, but in the section of the chart kind and with a key for view
  // and pane.
  return GetUserSettingString(section, SubIndicatorKey(view, pane), kNoIndicator) != kNoIndicator;
}

CString GetSubIndicatorName(int chartKind, int view, int pane) {
  CString section = GetChartSectionName(chartKind);
  if (section.IsEmpty() || !ValidIndex(view) || !ValidIndex(pane)) return CString();
  return GetUserSettingString(section, SubIndicatorKey(view, pane), CString());
}

void SetSubIndicatorName(int chartKind, int view, int pane, const CString& name) {
  CString section = GetChartSectionName(chartKind);
  // An unknown kind, view or pane is dropped silently, so no stray keys reach the file.
  if (section.IsEmpty() || !ValidIndex(view) || !ValidIndex(pane)) return;
  SetUserSettingString(section, SubIndicatorKey(view, pane), name);
}

// ---- chart pages ----

bool GetChartFlag(int chart, const CString& key, bool def) {
  if (!ValidIndex(chart)) return def;
  // Flags are stored as 0 or 1, but any number other than 0 reads as true. Chart 3 uses the
  // section "Chart3".
  return GetUserSettingInt(ChartSection(chart), key, def ? 1 : 0) != 0;
}

void SetChartFlag(int chart, const CString& key, bool value) {
  if (ValidIndex(chart)) SetUserSettingInt(ChartSection(chart), key, value ? 1 : 0);
}

int GetChartInt(int chart, const CString& key, int def) {
  // A chart outside 1 to 4 gets the default without the file being read.
  if (!ValidIndex(chart)) return def;
  return GetUserSettingInt(ChartSection(chart), key, def);
}

void SetChartInt(int chart, const CString& key, int value) {
  if (ValidIndex(chart)) SetUserSettingInt(ChartSection(chart), key, value);
}
