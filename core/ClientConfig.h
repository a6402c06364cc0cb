// CClientConfig: the edition's client settings (config/zkclt.ini: pictures, window texts,
// feature switches, numbers, blocks, skins, login texts) and the environment's web addresses,
// tool bar and order-panel button (config/zksvrdemo.ini or zksvrreal.ini). Every subsystem
// asks it for a value by kind or reads a key through the generic readers below.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/win/String.h"

// A key of the client file with the one default that every reader of it uses.
struct ClientIniInt {
  const char16_t* section;
  const char16_t* key;
  int def;
};
struct ClientIniText {
  const char16_t* section;
  const char16_t* key;
  const char16_t* def;
};

// Keys that several subsystems read directly: read them through these definitions
// (ReadClientIniInt(clientini::kFirstQueryId)) so that every reader has the same default.
namespace clientini {
// Feature switches, section "FUNCCTL" (non-zero = on).
inline constexpr ClientIniInt kCjVideoEnable{u"FUNCCTL", u"cjvideo-enable", 1};
inline constexpr ClientIniInt kRealtimeUrlBusy{u"FUNCCTL", u"realtimeurl-busy", 1};
inline constexpr ClientIniInt kMiniLogoShow{u"FUNCCTL", u"minilogo-show", 1};
// "uspread-float" has two defaults: 1 as a feature switch, 0 for IsSpreadFloat.
inline constexpr ClientIniInt kSpreadFloatFeature{u"FUNCCTL", u"uspread-float", 1};
inline constexpr ClientIniInt kSpreadFloat{u"FUNCCTL", u"uspread-float", 0};
inline constexpr ClientIniInt kEndTimeShow{u"FUNCCTL", u"endtime-show", 1};
inline constexpr ClientIniInt kOrderListSequence{u"FUNCCTL", u"orderlist-sequence", 1};
inline constexpr ClientIniInt kKLine8Hour{u"FUNCCTL", u"kline-8hour", 1};
inline constexpr ClientIniInt kUptrend1Day{u"FUNCCTL", u"uptrend-1day", 1};
inline constexpr ClientIniInt kReportViewSort{u"FUNCCTL", u"reportviewsort", 1};
inline constexpr ClientIniInt kOnlyChSimple{u"FUNCCTL", u"onlychsimple", 0};
inline constexpr ClientIniInt kAudioMenuShow{u"FUNCCTL", u"audiomenu-show", 1};
inline constexpr ClientIniInt kGridSort{u"FUNCCTL", u"grid-sort", 0};
inline constexpr ClientIniInt kDeepReportSort{u"FUNCCTL", u"deepreport-sort", 0};
inline constexpr ClientIniInt kHolidayGmt{u"FUNCCTL", u"holiday-gmt", 1};
inline constexpr ClientIniInt kAddZiXuan{u"FUNCCTL", u"add-zixuan", 0};
inline constexpr ClientIniInt kEditColumnOilShow{u"FUNCCTL", u"editcolumnoil-show", 1};
inline constexpr ClientIniInt kMnLiving{u"FUNCCTL", u"mn_living", 0};
inline constexpr ClientIniInt kMnFinanceVideo{u"FUNCCTL", u"mn_financevideo", 1};
inline constexpr ClientIniInt kMnRm0Item{u"FUNCCTL", u"mn_rm0item", 0};
inline constexpr ClientIniInt kNewLoginBk{u"FUNCCTL", u"newloginbk", 0};

// Numbers and codes, section "CONFIGVALUE".
inline constexpr ClientIniInt kCompanyMode{u"CONFIGVALUE", u"company-mode", 1};
inline constexpr ClientIniText kCodeXauUsd{u"CONFIGVALUE", u"code-xauusd", u""};
inline constexpr ClientIniText kCodeXagUsd{u"CONFIGVALUE", u"code-xagusd", u""};
inline constexpr ClientIniInt kSymbolParamNDigits{u"CONFIGVALUE", u"symbolparam-ndigits", 5};
inline constexpr ClientIniInt kLoginCompanyId{u"CONFIGVALUE", u"login-companyid", 1};
inline constexpr ClientIniInt kTimespanForeign{u"CONFIGVALUE", u"timespan-foreign", 21600};
// The code "101" as its characters' bytes read as a number, not 101.
inline constexpr ClientIniInt kFirstQueryId{u"CONFIGVALUE", u"firstqueryid", 3223601};
inline constexpr ClientIniInt kCalendarShellOpen{u"CONFIGVALUE", u"calendar-shellopen", 0};
inline constexpr ClientIniInt kVideoLiveShellOpen{u"CONFIGVALUE", u"videolive-shellopen", 2};
inline constexpr ClientIniText kHelpPdf{u"CONFIGVALUE", u"help-pdf", u"VRM2-help.html"};
inline constexpr ClientIniInt kGmtTimezone{u"CONFIGVALUE", u"gmt-timezone", 0};
inline constexpr ClientIniInt kListVer{u"CONFIGVALUE", u"list-ver", 0};
inline constexpr ClientIniText kWsPlatform{u"CONFIGVALUE", u"ws-platform", u"ploq"};

// Blocks ("BLOCK" and "SELECTBLOCK", keys formatted "%s%d" with n from 1).
inline constexpr int kBlockIdDefault = 0;    // "blockid%d"
inline constexpr int kBlockShowDefault = 1;  // "blockshow%d"

// Further single keys.
inline constexpr ClientIniText kSkinDir{u"skin", u"dir", u"."};
inline constexpr ClientIniInt kPrdTypeNonAct{u"PrdSettings", u"PrdTypeNonAct", 0};
inline constexpr ClientIniInt kPrdTypeAct{u"PrdSettings", u"PrdTypeAct", 0};
inline constexpr ClientIniInt kPhoneEnvType{u"PhoneAccount", u"EnvType", 0};
inline constexpr ClientIniInt kLoginEnable{u"source", u"LoginEnable", 0};
}  // namespace clientini

class CClientConfig {
 public:
  // The one object, created on first use (client type 2, caches empty). The application
  // deletes it at exit, which clears the pointer: a later GetInstance creates a new one.
  static CClientConfig* GetInstance();
  // The application's exit: deletes the object when it exists (nothing is created).
  static void DeleteInstance();
  virtual ~CClientConfig();

  // Picks the web-address section: 2 "URL" (simplified Chinese), 3 "URL2" (traditional),
  // 1 "URL3" (English). Written by the trading side when it applies the interface language.
  int GetClientType() const { return m_nClientType; }
  void SetClientType(int clientType) { m_nClientType = clientType; }

  // Every call below reads the file again, so an edit shows at the next call; only the
  // company mode, the two product codes and "newloginbk" are kept once read. None fails:
  // a missing file, section or key gives the key's default.

  // Web addresses of the server settings file: the key in "URL2" (client type 3), "URL3"
  // (client type 1) or "URL" (any other); "" when missing.
  CString GetUrlByKey(const CString& key);
  // Kinds 1-21 ("RegReal", "RegDemo", "ForgetPwd", ...); "" for any other kind.
  CString GetUrl(int kind);
  // <program folder>img/<name> for the "PIC" key of kinds 1-15; "" when the name is empty
  // or missing or the kind is unknown.
  CString GetPicturePath(int kind);
  // The "TEXT" key of kinds 1-10 in Lexora's language type: the key in simplified Chinese, its
  // "w" twin in English, its "tr" twin in traditional Chinese (the "w" one where the file has
  // no "tr" text); kind 4, "wndclass-name", has no twins; "" for an unknown kind.
  CString GetText(int kind);
  // The "FUNCCTL" switch of kinds 1-19 with its default; true for an unknown kind.
  bool IsFeatureOn(int kind);
  // "newloginbk" is non-zero; read on the first call of the process, then kept.
  bool IsNewLoginBackground();
  // "uspread-float" with default 0 (unlike IsFeatureOn(4), whose default is 1).
  int IsSpreadFloat();
  // "CONFIGVALUE" by one kind numbering: text kinds 2, 3, 10, 13; integer kinds 1, 4-9, 11, 12.
  // A kind of the other type, or unknown, gives "" or 0 without reading. Kinds 1-3 are kept
  // once they read non-zero or non-empty; a 0 or "" is read again at the next call.
  CString GetConfigString(int kind);
  int GetConfigInt(int kind);

  // "blockname%d" of "BLOCK" in Lexora's language type: "blocknamew%d" in English,
  // "blocknametr%d" in traditional Chinese ("blocknamew%d" where that is missing).
  CString GetBlockName(int n);
  // The same from "SELECTBLOCK".
  CString GetSelectBlockName(int n);
  // The name of the first entry 1-9 of "BLOCK" whose "blockid%d" equals the id; the first
  // id that reads 0 ends the search; "" when not found.
  CString GetBlockNameById(int blockId);

  // The first n of 1-30 whose "buttonid%d" of "COMMONTOOLBAR" is 51056, else -1.
  int FindToolbarButton();
  CString GetToolbarButtonName(int n);
  CString GetToolbarButtonNameW(int n);
  // "buttonnametr%d", the traditional Chinese caption; "buttonnamew%d" where it is missing.
  CString GetToolbarButtonNameTr(int n);
  CString GetToolbarButtonImageBlack(int n);  // picture paths, as GetPicturePath
  CString GetToolbarButtonImageWhite(int n);
  CString GetIndentImageBlack();  // "gofrontimage_black" of "INDENT"
  CString GetIndentImageWhite();

  // "dir" of "skin", default ".".
  CString GetSkinDir();
  // The three "skin-%d-%s" texts of skin n ("" when missing); always 1.
  int GetSkinEntry(int n, CString& displayName, CString& fileName, CString& iniName);

  // Appends the non-zero code ids of "zixuan" of "default" ("12||x|7|" gives 12, 7).
  void GetDefaultWatchCodes(std::vector<int>& codes);
  // Pairs of "login-text"; each key defaults to its Lexora text (60736, 60739, 60742).
  void GetRegDemoTexts(CString& first, CString& second);
  void GetRegRealTexts(CString& first, CString& second);
  void GetRegPwdTexts(CString& first, CString& second);
  void GetPrdSettings(int& notActivatedType, int& activatedType);
  int GetPhoneEnvType();

 private:
  CClientConfig() = default;
  CClientConfig(const CClientConfig&) = delete;
  CClientConfig& operator=(const CClientConfig&) = delete;

  int m_nClientType = 2;
  std::atomic<int> m_nCompanyMode{0};  // 0: not read yet; read by the market-data threads too
  std::mutex m_codeCacheLock;  // the two codes below; the trading store reads them off the UI thread
  CString m_strGoldCode;    // "": not read yet
  CString m_strSilverCode;  // "": not read yet
};

// The process-wide client type beside the object's (2 at start); the trading side writes
// both when it applies the interface language.
int GetClientType();
void SetClientType(int clientType);
// The client type of an interface language: 0 gives 2, 1 gives 3, 2 gives 1 (any other 2).
int ClientTypeOfLanguage(int language);

// The program folder, ending with "/".
CString GetExeFolder();
// Values of the client file <program folder>config/zkclt.ini (texts cut to 259 characters).
CString ReadClientIniString(const CString& section, const CString& key, const CString& def);
CString ReadClientIniString(const ClientIniText& key);
int ReadClientIniInt(const CString& section, const CString& key, int def);
int ReadClientIniInt(const ClientIniInt& key);
// Values of the environment's server settings file (CConfig::GetServerIniPath), "" or 0 when missing.
CString ReadServerIniString(const CString& section, const CString& key);
int ReadServerIniInt(const CString& section, const CString& key);
// Always "".
CString MakeEmptyString();
