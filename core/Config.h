// CConfig: the process-wide store of the user's and the servers' settings: environment (real
// or demo), logged-in account, remembered accounts, trade servers and version, per-user files,
// and the run-time values that login and trading park in it. Every subsystem calls it, on the UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ColourScheme.h"
#include "core/DataBase.h"
#include "core/HotKeyItem.h"
#include "core/TradingCalendar.h"
#include "platform/win/String.h"
#include "platform/win/qt/GdiTypes.h"

// The hot-key list: the items are shared, so a dialog or menu that copied the list keeps its
// items valid after CConfig empties or rebuilds its own list.
using HotKeyList = std::vector<std::shared_ptr<HotKeyItem>>;

class CConfig : public CDataBase {
 public:
  // The change notices posted to the registered windows (0x401, kind in wParam, lParam 0).
  static constexpr int kLoginSettingsLoaded = 16;
  static constexpr int kColumnsChanged = 17;
  static constexpr int kFormulaChanged = 24;

  // Values that login and trading set and read; CConfig only keeps them for the run.
  // Indexes of ParkedValues::loginFlags.
  static constexpr int kLoginFlagServersFailed = 0;     // every trade server of the list failed
  static constexpr int kLoginFlagUseEnvironmentList = 1;  // count servers in the environment list
  static constexpr int kLoginFlagLoginCentre = 2;       // the login-configuration centre answered
  static constexpr int kLoginFlagAccountList = 3;       // the account's own server list exists

  struct ParkedValues {
    // Product types for accounts not activated and activated, and the one in force, which
    // the activation reply copies from one of the two.
    int productTypeNonActivated = 0;
    int productTypeActivated = 0;
    int productType = 0;
    // Indexed by the kLoginFlag constants above; the use-environment-list and login-centre
    // flags are the two backup-list flags of the login.
    int loginFlags[4] = {0, 0, 0, 0};
    // The trade server the login click chose, 1-based (1 when the list has one server or none).
    int chosenTradeServer = 1;
    // 1 once the user picked the trade server by hand in the speed test.
    int tradeServerChosenByHand = 0;
    // [2] is read when the login starts the updater.
    CString serverTexts[3];
    CString webToken;  // the web sign-on's sid (SetWebToken)
    CString messageLoginText;   // the message server's login token
    std::int64_t messageLoginId = 0;
    CString furtherText;
    std::int64_t tokenExpiry = 0;  // the web sign-on's time, seconds since 1970 (SetWebToken)
  };

  // The one object, created on first use on the UI thread. The application deletes it
  // at exit; a later GetInstance would create a new one.
  static CConfig* GetInstance();
  // The application's exit: deletes the store when it exists (nothing is created).
  static void DeleteInstance();
  ~CConfig() override;

  // --- Life cycle -------------------------------------------------------------------------

  // Moves the remembered accounts of the old per-environment lists of UserData/User.ini into
  // [account] once, newest first; does nothing when [account] exists. Always true.
  bool Load() override;
  // Writes what belongs to the logged-in user: the blobs when a user logged in this run, the
  // account and default servers once the main window was shown; always deletes
  // config/zksvrback.ini.
  void Save() override;
  // Re-reads the per-user blobs after a login or a change of environment and sets the loaded
  // flag; the result of the watch-list load.
  int ReloadAll();

  void NotifyLoginSettings();   // kind 16
  void NotifyColumnsChanged();  // kind 17
  void NotifyFormulaChanged();  // kind 24

  // --- Environment and account ------------------------------------------------------------

  // True while the demo environment is selected (false at start); login and trading set it.
  // Any non-zero flag is demo (the switch stores 1 or 3).
  bool IsDemo() const { return m_byDemo != 0; }
  std::uint8_t GetDemoFlag() const { return m_byDemo; }
  void SetDemo(int flag) { m_byDemo = std::uint8_t(flag); }

  // <program folder>config/demo or config/real by the demo flag, without a trailing "/".
  void GetEnvConfigDir(CString& dir) const;
  // The environment's server settings file: <program folder>config/zksvrdemo.ini in the demo
  // environment, config/zksvrreal.ini otherwise.
  void GetServerIniPath(CString& path) const;

  // The logged-in account ("" before a login); it names every UserData/<account>/ folder.
  CString GetAccountName() const { return m_strAccount; }
  CString& GetAccountName(CString& out) const { return out = m_strAccount; }
  // The current login: account, enciphered password (DesEncryptString), remember flag. Then
  // reads the environment's news and report redirect URLs and the login company id.
  void SetLoginAccount(const CString& account, const CString& encryptedPassword, int remember);
  const CString& GetEncryptedPassword() const { return m_strPassword; }
  int GetRememberFlag() const { return m_nRemember; }
  CString GetNewsRedirectUrl() const { return m_strNewsRedirect; }
  CString GetReportRedirectUrl() const { return m_strReportRedirect; }
  CString GetLoginCompanyId() const { return m_strCompanyId; }

  // --- Web sign-on state: the web sign-on clears it before each first request and fills it from
  // its two replies; the report, account and message pages read it. UI thread.
  // The sid with the time (seconds since 1970) at which its reply was accepted.
  void SetWebToken(const CString& sid, std::int64_t signOnTime) {
    m_parked.webToken = sid;
    m_parked.tokenExpiry = signOnTime;
  }
  void GetWebToken(CString& sid, std::int64_t& signOnTime) const {
    sid = m_parked.webToken;
    signOnTime = m_parked.tokenExpiry;
  }
  // The token of the first reply (empty until a sign-on succeeded).
  void SetWebTokenValue(const CString& token) { m_strWebToken = token; }
  CString GetWebTokenValue() const { return m_strWebToken; }
  // The report ticket of the second reply with the sign-on time (the one SetWebToken keeps);
  // "" and 0 before a sign-on.
  void SetReportTicket(const CString& ticket, __int64 signOnTime) {
    m_strReportTicket = ticket;
    m_parked.tokenExpiry = signOnTime;
  }
  CString GetReportTicket(__int64* signOnTime) const {
    if (signOnTime) *signOnTime = m_parked.tokenExpiry;
    return m_strReportTicket;
  }
  // Empties token and ticket, and with `all` also the sid and the sign-on time.
  void ClearWebSignOn(bool all) {
    m_strWebToken.Empty();
    m_strReportTicket.Empty();
    if (all) SetWebToken(CString(), 0);
  }

  // Records the current login in [account] of UserData/User.ini: updates the record of the
  // same name (exact match) or appends one. False, writing nothing, when there is no account
  // or no registered login identity.
  bool SaveAccounts();

  // Reads the last real and demo names with their check flags and [INFO] nStyle. Always 1.
  int LoadUserIniInfo();
  CString GetLastAccount(bool demo) const { return demo ? m_strDemoName : m_strRealName; }
  void SetLastAccount(bool demo, const CString& name) { (demo ? m_strDemoName : m_strRealName) = name; }
  int GetLastAccountCheck(bool demo) const { return demo ? m_nDemoCheck : m_nRealCheck; }
  void SetLastAccountCheck(bool demo, int check) { (demo ? m_nDemoCheck : m_nRealCheck) = check; }

  CString GetLastEnv() const { return m_strLastEnv; }
  void SetLastEnv(const CString& env) { m_strLastEnv = env; }

  // --- Servers, version, log level --------------------------------------------------------

  // Reads the environment's trade-server list, port and report URL, and the version number of
  // config/zksvr.ini. Missing files and keys give the defaults (one host "0.0.0.0").
  void LoadTradeServers();
  int GetTradeServerCount() const { return m_nTradeServerCount; }
  const std::vector<CString>& GetTradeServers() const { return m_tradeServers; }
  // One measured trading server as the speed test hands it over, best first.
  struct TradeServerEntry {
    CString host;
    WORD port = 0;
    int delay = 0;  // milliseconds
    int lost = 0;   // probes without an answer
    int sent = 0;   // probes sent
  };
  // Replaces the trade-server list with the speed test's entries in their order (the hosts stay
  // readable through GetTradeServers); the entries themselves through GetTradeServerEntries.
  void SetTradeServers(const std::vector<TradeServerEntry>& entries);
  const std::vector<TradeServerEntry>& GetTradeServerEntries() const { return m_tradeServerEntries; }
  WORD GetTradePort() const { return m_wTradePort; }
  void SetTradePort(WORD port) { m_wTradePort = port; }
  // ((Major & 0xFFFF) << 16 | (Minor & 0xFFFF)) * 100 + ThirdVer, wrapping in 32 bits.
  int GetVersionNumber() const { return m_nVersion; }
  // The version text the version service last announced (empty before any answer). UI thread.
  CString GetAppVerCode() const { return m_strAppVerCode; }
  void SetAppVerCode(const CString& version) { m_strAppVerCode = version; }
  CString GetReportUrl() const { return m_strReportUrl; }

  CString GetTradeServerHost() const { return m_strTradeHost; }
  CString& GetTradeServerHost(CString& out) const { return out = m_strTradeHost; }
  void SetTradeServerHost(const CString& host) { m_strTradeHost = host; }

  // The client log level of the environment's candlefetch.ini (default 0).
  void LoadLogLevel();
  int GetClientLogLevel() const { return m_nClientLogLevel; }

  // The default market and trade servers of UserData/<account>/UserDataInfo.ini. An account
  // name that cannot be a folder name reads the defaults and writes nothing (logged).
  int LoadDefaultServers();
  BOOL SaveDefaultServers();
  CString GetDefaultMarketIp() const { return m_strDefaultMarketIp; }
  CString GetDefaultTradeIp() const { return m_strDefaultTradeIp; }
  WORD GetDefaultMarketPort() const { return m_wDefaultMarketPort; }
  WORD GetDefaultTradePort() const { return m_wDefaultTradePort; }
  void SetDefaultMarketServer(const CString& ip, WORD port) { m_strDefaultMarketIp = ip, m_wDefaultMarketPort = port; }
  void SetDefaultTradeServer(const CString& ip, WORD port) { m_strDefaultTradeIp = ip, m_wDefaultTradePort = port; }

  // --- Style, images, symbol names ----------------------------------------------------------

  int GetStyle() const { return m_nStyle; }
  void SetStyle(int style) { m_nStyle = style; }
  bool IsWhiteStyle() const { return m_nStyle == 1; }
  // The white image folder for style 1, the black one for every other style.
  CString GetImageDir() const;

  // Which product name the lists show: 0 simplified Chinese, 1 traditional, 2 English.
  int GetSymbolNameMode() const { return m_nSymbolNameMode; }
  // A mode set from outside is the user's own: it no longer follows the language.
  void SetSymbolNameMode(int mode) {
    m_nSymbolNameMode = mode;
    m_bSymbolNameByLanguage = false;
    m_nSymbolNameLanguage = -1;
  }
  // A click on a quote list's header: 0 or 1 go to 2 (English); 2 goes back to the interface
  // language's Chinese name; anything else becomes 0.
  void CycleMode();
  // Start-up: a Chinese mode (0 or 1) follows the interface language (the English interface
  // shows the English names); 2 stays.
  void AlignSymbolNameMode(int language);
  // When the language texts are applied again: language 0 turns 1 into 0, language 1 turns 0
  // into 1; a change to English turns 0 or 1 into 2, and leaving English turns that 2 back into
  // the new language's Chinese name. A 2 the user chose stays, as does a Chinese name the user
  // chose in the English interface while the language stays.
  void ReapplySymbolNameMode(int language);

  // --- Flags and parked values --------------------------------------------------------------

  int GetOrderPanelExpanded() const { return m_nOrderPanelExpanded; }
  void SetOrderPanelExpanded(int expanded) { m_nOrderPanelExpanded = expanded; }
  bool IsMainWindowShown() const { return m_bMainWindowShown; }
  void SetMainWindowShown(bool shown) { m_bMainWindowShown = shown; }
  // The tick lists' row order: clear (the default) lists the newest tick at the top, set the oldest.
  bool IsTickListOldestFirst() const { return m_bTickListOldestFirst; }
  void SetTickListOldestFirst(bool oldestFirst) { m_bTickListOldestFirst = oldestFirst; }
  int GetLoadedFlag() const { return m_nLoaded; }
  void SetLoadedFlag(int loaded) { m_nLoaded = loaded; }
  bool GetReloadMark() const { return m_bReloadMark; }
  void SetReloadMark(bool mark) { m_bReloadMark = mark; }
  ParkedValues& Parked() { return m_parked; }
  // The quote-refresh switch: the quote boards run their refresh timer only while it is positive.
  int GetQuoteRefresh() const { return m_nQuoteRefresh; }
  void SetQuoteRefresh(int value) { m_nQuoteRefresh = value; }
  // The message server's login values (token text and id) that the login configuration left.
  void GetMessageLoginInfo(CString& token, std::int64_t& id) const {
    token = m_parked.messageLoginText;
    id = m_parked.messageLoginId;
  }

  // --- Chart display settings: the chart views read them when they lay out -----------------

  int m_nInfoBar = 1;         // the information bar (command 33350)
  int m_nLeftPanel = 0;       // the left panel (nothing sets it)
  int m_nTitleBar = 1;        // the chart title bar
  int m_nIndicatorStrip = 1;  // the indicator switch strip (commands 50232 and 33415)
  int m_nExRights = 0;        // 0 none, 1 forward, 2 backward adjustment (commands 33245-33247)

  // --- Stored blobs: colour schemes, fonts, switches, indicator names, marker ---------------

  static constexpr int kFontCount = 10;
  static constexpr int kSwitchCount = 50;
  // Chart switches of the K-line painters (and of the commands that flip them).
  static constexpr int kSwitchSolidRisingCandle = 11;   // 1: rising candle bodies filled
  static constexpr int kSwitchHollowFallingCandle = 2;  // 1: falling candle bodies outlined
  static constexpr int kSwitchBarMarkMode = 3;          // 0 none, 1 left arrows, 2 right arrows
  static constexpr int kSwitchSmoothLine = 4;           // 1: thin indicator lines anti-aliased
  static constexpr int kIndicatorNameCount = 20;

  // Writes every user scheme as a named colour-scheme blob, in list order; false at the first
  // one the store refuses (the rest are not tried).
  bool SaveColourSchemes();
  // Rebuilds the user scheme list from the store; a scheme of the current style becomes the
  // current scheme (the last such one wins). False when there are none or a load fails; the
  // schemes read before a failure stay.
  bool LoadColourSchemes();
  // Rebuilds the default scheme list from the default database, with the background and price
  // colours taken from the colour manager's current skin; the first one becomes the current
  // scheme's colours. False when a load fails.
  bool LoadDefaultColourSchemes();
  // Fonts from the user or the default database (as many as the blob holds, at most 10); the
  // tenth font is then always -14 high, weight 400. False, nothing changed, when missing.
  bool LoadFonts();
  bool LoadDefaultFonts();
  bool SaveFonts();
  // Switches from the store (at most 50); 1, 6, 8 and 12 always load as 1. False when missing.
  bool LoadSwitches();
  bool SaveSwitches();
  // The 20 indicator-name slots as GBK text; a name too long for its slot is cut at a
  // character boundary. Load: false, slots unchanged, when the blob is missing.
  bool SaveIndicatorNames();
  bool LoadIndicatorNames();
  // The login asks, right after opening the user's database, whether it was written by an
  // old settings generation and must be discarded: true only when a stored marker of 8 or
  // less is found. Otherwise the current generation is recorded at once and the answer is
  // false, so a database that merely lacks the marker is never discarded.
  bool CheckStoredMarker();
  // Blob 105 with the current settings generation (at least 9, never lowered). False when the
  // user store could not take it.
  bool SaveStoredMarker();

  const std::vector<ColourScheme>& GetUserColourSchemes() const { return m_userSchemes; }
  std::vector<ColourScheme>& GetUserColourSchemes() { return m_userSchemes; }
  const std::vector<ColourScheme>& GetDefaultColourSchemes() const { return m_defaultSchemes; }
  // The scheme the windows paint with (style and colours; no name).
  const ColourScheme& GetCurrentColourScheme() const { return m_currentScheme; }
  ColourScheme& GetCurrentColourScheme() { return m_currentScheme; }
  // Out-of-range indexes read the first font, 0 or "" and write nothing.
  const LOGFONTW& GetFont(int index) const;
  void SetFont(int index, const LOGFONTW& font);
  int GetSwitch(int index) const;
  void SetSwitch(int index, int value);
  CString GetIndicatorName(int index) const;
  void SetIndicatorName(int index, const CString& name);
  int GetStoredMarker() const { return m_nStoredMarker; }

  // --- Hot keys, periods, trading-hour tables -----------------------------------------------

  // Rebuilds the hot-key list from the store; the default table on a first login, and the
  // ids added later appended when missing. Items handed out earlier stay valid.
  void LoadHotKeys();
  // Writes the list in order (124 bytes an item).
  bool SaveHotKeys();
  // Copies the item pointers in list order; the items are shared with the list.
  void GetHotKeyList(HotKeyList& out) const { out = m_hotKeys; }
  // Appends {id, "", keys} unless an item with that id exists.
  void AddHotKeyIfMissing(int id, const CString& keys);
  // The id bound to a key text or named by it, without regard to case; 0 for none or "".
  int FindHotKeyId(const CString& text) const;
  // The "<prefix>+ENTER" bindings whose prefix contains `typed` ("" lists them all), in list
  // order; CTRL, ALT and SHIFT prefixes are never listed.
  void ListEnterHotKeys(HotKeyList& out, const CString& typed) const;
  // The period order from the store, or the default order; names come with ApplyLanguageTexts.
  void LoadPeriodOrder();
  // Writes {code, shown} of every period; an empty order writes nothing (false).
  bool SavePeriodOrder();
  // Aligns the symbol-name mode with the interface language and names every hot key and
  // period in it. ReloadAll calls it; so does the main view after a language change.
  void ApplyLanguageTexts();
  int GetCustomPeriodLength(int index) const { return m_customPeriods[index]; }
  void SetCustomPeriodLength(int index, int length) { m_customPeriods[index] = length; }
  const int* GetPeriodTable() const { return m_periodTable; }
  const std::vector<PeriodItem>& GetPeriodOrder() const { return m_periodOrder; }
  // The period-order dialog edits the order in place.
  std::vector<PeriodItem>& GetPeriodOrder() { return m_periodOrder; }

  // Reads the trading-hour calendars of the text library's language.
  void LoadTimeZones();
  const CTradingCalendar& GetTradingCalendar() const { return m_calendar; }

 private:
  CConfig();
  // The built-in fonts, switches, indicator names and current scheme.
  void SetBlobDefaults();

  // The per-user usage settings' never-show-again choice (written by Save).
  bool SaveUsageNeverShowFlag();
  // The quote-column sets (blobs 108-113) and the watch lists of the market-data hub.
  void SaveColumnSets();
  void LoadColumnSets();
  int LoadWatchLists();

  int m_nOrderPanelExpanded = 0;
  CString m_strLastEnv;
  int m_nSymbolNameMode = 0;
  bool m_bSymbolNameByLanguage = false;  // the 2 above came from the English interface, not the user
  int m_nSymbolNameLanguage = -1;        // the language the mode was last fitted to
  CString m_strAccount;
  CString m_strTradeHost;
  CString m_strPassword;
  int m_nRemember = 0;
  CTradingCalendar m_calendar;
  int m_customPeriods[3] = {8, 5, 2};  // the N of periods 16, 15 and 17
  int m_nTradeServerCount = 0;
  std::vector<CString> m_tradeServers;
  std::vector<TradeServerEntry> m_tradeServerEntries;  // empty until a speed test ordered them
  WORD m_wTradePort = 0;
  int m_nVersion = 0;
  CString m_strAppVerCode;
  int m_nClientLogLevel = 0;
  CString m_strReportUrl;
  HotKeyList m_hotKeys;
  std::vector<ColourScheme> m_userSchemes;
  std::vector<ColourScheme> m_defaultSchemes;
  ColourScheme m_currentScheme;
  LOGFONTW m_fonts[kFontCount];
  int m_switches[kSwitchCount] = {};
  CString m_indicatorNames[kIndicatorNameCount];
  int m_nLoaded = 1;
  CString m_strRealName;
  CString m_strDemoName;
  int m_nRealCheck = 0;
  int m_nDemoCheck = 0;
  int m_nStyle = 0;  // 0 dark ("black") skin, 1 light ("white")
  std::uint8_t m_byDemo = 0;
  int m_nStoredMarker = 0;
  int m_nStoredMarkerCopy = 0;
  bool m_bReloadMark = false;
  bool m_bMainWindowShown = false;
  bool m_bTickListOldestFirst = false;
  int m_periodTable[15] = {35, 36, 1, 2, 3, 4, 37, 38, 5, 6, 7, 16, 17, 15, 8};
  std::vector<PeriodItem> m_periodOrder;
  CString m_strDefaultMarketIp;
  CString m_strDefaultTradeIp;
  WORD m_wDefaultMarketPort = 0;
  WORD m_wDefaultTradePort = 0;
  CString m_strNewsRedirect;
  CString m_strReportRedirect;
  CString m_strReportTicket;
  ParkedValues m_parked;
  int m_nQuoteRefresh = 1;
  CString m_strCompanyId = u"1";
  CString m_strWebToken;
};

// The application's "a user logged in during this run" flag, set by the shell; CConfig::Save
// writes the user's blobs only while it is set.
void SetAppLoggedIn(bool loggedIn);
bool IsAppLoggedIn();

// <program folder>img/ for style 0 and any unknown one, img/white/ for 1, img/black/ for 2.
CString GetImageFolder(int style);

// The 8-bit (ANSI code page) text as wide text, compared case-sensitively with `wide`.
bool IsStringEqualAnsi(const CString& wide, const char* ansi);
// x to the power n by repeated squaring; 1 / x^-n for negative n.
double PowInt(double x, int n);
