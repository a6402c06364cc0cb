/*
 * Turns a kind or entry number into a section and key, then reads that key from the client or the
 * server ini file. Kinds index the constant tables through KindEntry; the class methods build on
 * the free read functions near the end, which pick the file and finish in ClientConfigReadText or
 * ClientConfigReadInt. Texts with language twins first pass through ReadLanguageTwin, which
 * chooses the key's suffix. The shared state is small: the object pointer, a process-wide client
 * type apart from the object's own, and the few values kept after their first read.
 */
#include "core/ClientConfig.h"

#include "core/Config.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/Paths.h"
#include "platform/win/PrivateProfile.h"

namespace {

CClientConfig* g_pClientConfig = nullptr;
// Setting this leaves the object's m_nClientType as it was, and GetUrlByKey looks only at the
// member, so a language change has to write both.
int g_nClientType = 2;
// "newloginbk" is read once per process.
bool g_bNewLoginBkUnread = true;
bool g_bNewLoginBk = false;

constexpr int kClientConfigTextBuffer = 260;

CString ClientFile() { return GetExeFolder() + u"config/zkclt.ini"; }

// The path is asked for at each read and not kept, so server values follow a switch between the
// demo and the real environment.
CString ServerFile() {
  CString path;
  CConfig::GetInstance()->GetServerIniPath(path);
  return path;
}

CString ClientConfigReadText(const CString& section, const CString& key, const CString& def, const CString& file) {
  WCHAR buf[kClientConfigTextBuffer] = {};
  GetPrivateProfileStringW(section, key, def, buf, kClientConfigTextBuffer, file);
  return CString(buf);
}

int ClientConfigReadInt(const CString& section, const CString& key, int def, const CString& file) {
  return int(GetPrivateProfileIntW(section, key, def, file));
}

// The test keeps a missing picture recognisable: without it an empty name would give the bare
// image folder, which looks like a usable path.
CString PicturePath(const CString& name) {
  return name.IsEmpty() ? CString() : FormatString(u"%simg/%s", GetExeFolder(), name);
}

CString Numbered(const char16_t* stem, int n) { return FormatString(u"%s%d", stem, n); }

// A text the files hold in language twins: "<stem>" in simplified Chinese, "<stem>w" in English
// (the twin every stored file has), "<stem>tr" in traditional Chinese, which falls back to the
// "w" twin in a file that has no traditional text. `read` reads one key of the file.
template <typename Read>
CString ReadLanguageTwin(const CString& stem, const CString& number, Read read) {
  // The suffix goes between stem and number. For stem "blockname" and number "3", type 0 reads
  // "blockname3", type 1 reads "blocknametr3" and then, if that is empty, "blocknamew3".
  const int language = CTextRes::GetInstance()->GetLangType();
  if (language == 0) return read(stem + number);
  if (language == 1) {
    CString traditional = read(stem + u"tr" + number);
    if (!traditional.IsEmpty()) return traditional;
  }
  // Any type other than 0 and 1 also ends here, so an unexpected language type gives the English
  // text.
  return read(stem + u"w" + number);
}

CString ReadClientTwin(const char16_t* section, const CString& stem, const CString& number = CString()) {
  // The default must be empty here: any other text would make a missing "tr" key look filled and
  // stop the fallback to the "w" key.
  return ReadLanguageTwin(stem, number, [section](const CString& key) { return ReadClientIniString(section, key, u""); });
}

// The position is the kind, counted from 1: "NewsInstant" is kind 5. An entry put in or taken out
// before the end shifts the kinds after it, so new keys belong at the end. The other kind tables
// below work the same way.
const char16_t* const kUrlKeys[] = {
    u"RegReal",   u"RegDemo",     u"ForgetPwd",    u"LoginLeftPic",   u"NewsInstant",    u"NewsSsjp",
    u"NewsCjrl",  u"NewsComment", u"NewsVideo",    u"CommonQuestion", u"LiveRoom",       u"OnlineService",
    u"QQService", u"FrontIndex",  u"FrontCunkuan", u"FrontQukuan",    u"FrontModifyPwd", u"FrontModifyInfo",
    u"Report",    u"Friend",      u"DataCollect",
};

const char16_t* const kPictureKeys[] = {
    u"login-bk",    u"mzsm-bk",         u"mzsm-bk-white", u"main-logo",      u"main-logo-white",
    u"mini-logo",   u"mini-logo-white", u"f11-logo",      u"main-ico",       u"login-min",
    u"login-close", u"login-btn",       u"html-logo",     u"html-news-logo", u"html-calendar-logo",
};

const char16_t* const kTextKeys[] = {
    u"about-tip",       u"statusbar-tip",  u"main-title", u"wndclass-name", u"realtime-title",
    u"commission-name", u"face-stylename", u"face-name",  u"minidlg-title", u"fenbilist-title",
};
// Must match the 1-based place of "wndclass-name" in kTextKeys, or GetText would skip the language
// twins for the wrong key.
constexpr int kWndClassNameKind = 4;

// The table points to the shared definitions, so a switch read by kind gets the same default as
// one read directly. The fourth entry is the "uspread-float" definition with default 1, not the
// one IsSpreadFloat uses.
const ClientIniInt* const kFeatureKeys[] = {
    &clientini::kCjVideoEnable,      &clientini::kRealtimeUrlBusy, &clientini::kMiniLogoShow,
    &clientini::kSpreadFloatFeature, &clientini::kEndTimeShow,     &clientini::kOrderListSequence,
    &clientini::kKLine8Hour,         &clientini::kUptrend1Day,     &clientini::kReportViewSort,
    &clientini::kOnlyChSimple,       &clientini::kAudioMenuShow,   &clientini::kGridSort,
    &clientini::kDeepReportSort,     &clientini::kHolidayGmt,      &clientini::kAddZiXuan,
    &clientini::kEditColumnOilShow,  &clientini::kMnLiving,        &clientini::kMnFinanceVideo,
    &clientini::kMnRm0Item,
};

// One kind numbering for the numbers and codes: each kind is an integer or a text.
struct ConfigValueKind {
  // Each row sets exactly one of the two pointers; the null one tells GetConfigInt or
  // GetConfigString that the kind belongs to the other.
  const ClientIniInt* number;
  const ClientIniText* text;
};
const ConfigValueKind kConfigValueKinds[] = {
    {&clientini::kCompanyMode, nullptr},        {nullptr, &clientini::kCodeXauUsd},
    {nullptr, &clientini::kCodeXagUsd},         {&clientini::kSymbolParamNDigits, nullptr},
    {&clientini::kLoginCompanyId, nullptr},     {&clientini::kTimespanForeign, nullptr},
    {&clientini::kFirstQueryId, nullptr},       {&clientini::kCalendarShellOpen, nullptr},
    {&clientini::kVideoLiveShellOpen, nullptr}, {nullptr, &clientini::kHelpPdf},
    {&clientini::kGmtTimezone, nullptr},        {&clientini::kListVer, nullptr},
    {nullptr, &clientini::kWsPlatform},
};
// These three follow the first three rows of kConfigValueKinds and select the kinds whose values
// are cached. If rows move, they must move too, or a different value would be kept in the cache.
constexpr int kCompanyModeKind = 1;
constexpr int kGoldCodeKind = 2;
constexpr int kSilverCodeKind = 3;

// N comes from the array itself, so the upper bound follows the table. With the 21 URL keys, kind
// 1 gives table[0], kind 21 gives table[20], and 0, 22 or a negative kind gives null, which each
// caller turns into its own neutral answer.
template <class T, std::size_t N>
const T* KindEntry(const T (&table)[N], int kind) {
  return kind >= 1 && kind <= int(N) ? &table[kind - 1] : nullptr;
}

constexpr int kBlockSearchEntries = 9;
constexpr int kToolbarButtons = 30;
constexpr int kToolbarCommand = 51056;  // the main frame's command whose button is looked for

// Both keys of a login-text pair, each defaulting to the Lexora text of `textId`.
void ReadLoginTextPair(const char16_t* firstKey, const char16_t* secondKey, UINT textId, CString& first,
                       CString& second) {
  CTextRes* res = CTextRes::GetInstance();
  first = ReadClientIniString(u"login-text", firstKey, res->LoadStringW(textId, 1));
  second = ReadClientIniString(u"login-text", secondKey, res->LoadStringW(textId, 1));
}

}  // namespace

CClientConfig* CClientConfig::GetInstance() {
  if (!g_pClientConfig) g_pClientConfig = new CClientConfig;
  return g_pClientConfig;
}

// Deleting null does nothing, so this may run before the first GetInstance or twice. The pointer
// is reset in the destructor.
void CClientConfig::DeleteInstance() { delete g_pClientConfig; }

CClientConfig::~CClientConfig() {
  if (g_pClientConfig == this) g_pClientConfig = nullptr;
}

CString CClientConfig::GetUrlByKey(const CString& key) {
  const char16_t* section = m_nClientType == 3 ? u"URL2" : m_nClientType == 1 ? u"URL3" : u"URL";
  return ReadServerIniString(section, key);
}

CString CClientConfig::GetUrl(int kind) {
  const auto* key = KindEntry(kUrlKeys, kind);
  return key ? GetUrlByKey(*key) : CString();
}

CString CClientConfig::GetPicturePath(int kind) {
  const auto* key = KindEntry(kPictureKeys, kind);
  return key ? PicturePath(ReadClientIniString(u"PIC", *key, u"")) : CString();
}

CString CClientConfig::GetText(int kind) {
  const auto* key = KindEntry(kTextKeys, kind);
  if (!key) return CString();
  // Must bypass ReadClientTwin, which in English would look for "wndclass-namew" and find no such
  // twin.
  if (kind == kWndClassNameKind) return ReadClientIniString(u"TEXT", *key, u"");
  return ReadClientTwin(u"TEXT", *key);
}

bool CClientConfig::IsFeatureOn(int kind) {
  const auto* key = KindEntry(kFeatureKeys, kind);
  // key points to a table slot that itself holds a pointer, hence the double dereference.
  return key ? ReadClientIniInt(**key) != 0 : true;
}

bool CClientConfig::IsNewLoginBackground() {
  // A flag of its own is needed because false is both the starting value and a valid reading. Both
  // variables belong to the process, so the answer outlives the CClientConfig object.
  if (g_bNewLoginBkUnread) {
    g_bNewLoginBk = ReadClientIniInt(clientini::kNewLoginBk) != 0;
    g_bNewLoginBkUnread = false;
  }
  return g_bNewLoginBk;
}

int CClientConfig::IsSpreadFloat() { return ReadClientIniInt(clientini::kSpreadFloat); }

CString CClientConfig::GetConfigString(int kind) {
  const ConfigValueKind* entry = KindEntry(kConfigValueKinds, kind);
  if (!entry || !entry->text) return CString();
  CString* cache = kind == kGoldCodeKind ? &m_strGoldCode : kind == kSilverCodeKind ? &m_strSilverCode : nullptr;
  if (!cache) return ReadClientIniString(*entry->text);
  {
    // The inner braces release the mutex before the file read and before it is taken again below;
    // std::mutex is not recursive, so holding it across both would deadlock.
    std::lock_guard<std::mutex> guard(m_codeCacheLock);
    if (!cache->IsEmpty()) return *cache;
  }
  CString value = ReadClientIniString(*entry->text);  // outside the lock: a file read
  std::lock_guard<std::mutex> guard(m_codeCacheLock);
  // Two threads can both find the cache empty and read the file. The first to arrive here stores
  // its value, the second leaves it alone, and each returns what it read.
  if (cache->IsEmpty()) *cache = value;  // an empty value leaves the cache unread
  return value;
}

int CClientConfig::GetConfigInt(int kind) {
  const ConfigValueKind* entry = KindEntry(kConfigValueKinds, kind);
  if (!entry || !entry->number) return 0;
  // A single atomic int needs no mutex: threads that find 0 at the same time each read the file
  // and store their result.
  if (kind == kCompanyModeKind) {
    if (int cached = m_nCompanyMode.load()) return cached;
  }
  int value = ReadClientIniInt(*entry->number);
  if (kind == kCompanyModeKind) m_nCompanyMode = value;  // a 0 leaves the cache unread
  return value;
}

CString CClientConfig::GetBlockName(int n) {
  return ReadClientTwin(u"BLOCK", u"blockname", FormatString(u"%d", n));
}

CString CClientConfig::GetSelectBlockName(int n) {
  return ReadClientTwin(u"SELECTBLOCK", u"blockname", FormatString(u"%d", n));
}

CString CClientConfig::GetBlockNameById(int blockId) {
  for (int n = 1; n <= kBlockSearchEntries; ++n) {
    int id = ReadClientIniInt(u"BLOCK", Numbered(u"blockid", n), clientini::kBlockIdDefault);
    // Entries must be numbered without gaps: with ids 5, 0, 9 a search for 9 stops at the second
    // entry and gives "". Since this test comes before the comparison, a blockId of 0 is never
    // found.
    if (id == 0) break;
    if (id == blockId) return GetBlockName(n);
  }
  return CString();
}

// A missing "buttonid" reads as 0 and is merely passed over, so unlike the block search this one
// tolerates gaps in the numbering.
int CClientConfig::FindToolbarButton() {
  for (int n = 1; n <= kToolbarButtons; ++n)
    if (ReadServerIniInt(u"COMMONTOOLBAR", Numbered(u"buttonid", n)) == kToolbarCommand) return n;
  return -1;
}

CString CClientConfig::GetToolbarButtonName(int n) {
  return ReadServerIniString(u"COMMONTOOLBAR", Numbered(u"buttonname", n));
}

CString CClientConfig::GetToolbarButtonNameW(int n) {
  return ReadServerIniString(u"COMMONTOOLBAR", Numbered(u"buttonnamew", n));
}

CString CClientConfig::GetToolbarButtonNameTr(int n) {
  // The caller picks the language here by choosing the method; Lexora's language type plays no
  // part, unlike in GetBlockName.
  const CString traditional = ReadServerIniString(u"COMMONTOOLBAR", Numbered(u"buttonnametr", n));
  return traditional.IsEmpty() ? GetToolbarButtonNameW(n) : traditional;
}

CString CClientConfig::GetToolbarButtonImageBlack(int n) {
  return PicturePath(ReadServerIniString(u"COMMONTOOLBAR", Numbered(u"buttonimage_black", n)));
}

CString CClientConfig::GetToolbarButtonImageWhite(int n) {
  return PicturePath(ReadServerIniString(u"COMMONTOOLBAR", Numbered(u"buttonimage_white", n)));
}

CString CClientConfig::GetIndentImageBlack() {
  return PicturePath(ReadServerIniString(u"INDENT", u"gofrontimage_black"));
}

CString CClientConfig::GetIndentImageWhite() {
  return PicturePath(ReadServerIniString(u"INDENT", u"gofrontimage_white"));
}

CString CClientConfig::GetSkinDir() { return ReadClientIniString(clientini::kSkinDir); }

// For n = 2 the keys are "skin-2-displayname", "skin-2-filename" and "skin-2-ini". The result does
// not tell whether the skin exists; a caller has to look for empty texts.
int CClientConfig::GetSkinEntry(int n, CString& displayName, CString& fileName, CString& iniName) {
  displayName = ReadClientIniString(u"skin", FormatString(u"skin-%d-%s", n, u"displayname"), u"");
  fileName = ReadClientIniString(u"skin", FormatString(u"skin-%d-%s", n, u"filename"), u"");
  iniName = ReadClientIniString(u"skin", FormatString(u"skin-%d-%s", n, u"ini"), u"");
  return 1;
}

void CClientConfig::GetDefaultWatchCodes(std::vector<int>& codes) {
  CString rest = ReadClientIniString(u"default", u"zixuan", u"");
  if (rest.IsEmpty()) return;
  // Each pass converts the piece before the next bar, then drops it together with the bar. In
  // "12||x|7|" the pieces "12", "", "x" and "7" convert to 12, 0, 0 and 7, and the zeros are
  // skipped. Codes already in the vector stay, as do duplicates.
  for (int bar; (bar = rest.Find(u'|')) >= 0; rest = rest.Mid(bar + 1))
    if (int code = _wtoi(rest.Left(bar))) codes.push_back(code);
  // The last piece has no bar after it, so the loop never sees it: in "12|7" the 7 is added here.
  // After a closing bar the rest is empty and adds nothing.
  if (int code = _wtoi(rest)) codes.push_back(code);
}

void CClientConfig::GetRegDemoTexts(CString& first, CString& second) {
  ReadLoginTextPair(u"reg-demo", u"reg-demo2", 60736, first, second);
}

void CClientConfig::GetRegRealTexts(CString& first, CString& second) {
  ReadLoginTextPair(u"reg-real", u"reg-real2", 60739, first, second);
}

void CClientConfig::GetRegPwdTexts(CString& first, CString& second) {
  ReadLoginTextPair(u"reg-pwd", u"reg-pwd2", 60742, first, second);
}

void CClientConfig::GetPrdSettings(int& notActivatedType, int& activatedType) {
  notActivatedType = ReadClientIniInt(clientini::kPrdTypeNonAct);
  activatedType = ReadClientIniInt(clientini::kPrdTypeAct);
}

int CClientConfig::GetPhoneEnvType() { return ReadClientIniInt(clientini::kPhoneEnvType); }

int GetClientType() { return g_nClientType; }
void SetClientType(int clientType) { g_nClientType = clientType; }

// Once set on the object, the result decides the address section: language 1 gives 3 and so
// "URL2", language 2 gives 1 and so "URL3".
int ClientTypeOfLanguage(int language) { return language == 1 ? 3 : language == 2 ? 1 : 2; }

CString GetExeFolder() { return GetProgramFolder(); }

CString ReadClientIniString(const CString& section, const CString& key, const CString& def) {
  return ClientConfigReadText(section, key, def, ClientFile());
}

CString ReadClientIniString(const ClientIniText& key) { return ReadClientIniString(key.section, key.key, key.def); }

int ReadClientIniInt(const CString& section, const CString& key, int def) {
  return ClientConfigReadInt(section, key, def, ClientFile());
}

int ReadClientIniInt(const ClientIniInt& key) { return ReadClientIniInt(key.section, key.key, key.def); }

// With no default to pass, a missing key and an empty one look the same to the caller.
CString ReadServerIniString(const CString& section, const CString& key) {
  return ClientConfigReadText(section, key, u"", ServerFile());
}

int ReadServerIniInt(const CString& section, const CString& key) { return ClientConfigReadInt(section, key, 0, ServerFile()); }

CString MakeEmptyString() { return CString(); }
