// The controller's road from login to the main window, step by step: the login information, the
// list versions with the cached lists, saving, symbols in and out, the product settings and their
// pip sizes, the main window and the account switch's end, the speed test of the trade servers.
#include <zlib.h>

#include "SessionKit.h"
#include "core/StringConvert.h"
#include "marketdata/Data.h"
#include "marketdata/DeepReportData.h"
#include "marketdata/KLineData.h"
#include "marketdata/MarketHelpers.h"
#include "platform/netmoor/GroupListAckCmd.h"
#include "platform/storvik/Storvik.h"
#include "support/ScriptedListener.h"
#include "trading/InterfaceSymbol.h"
#include "trading/ProductSettings.h"
#include "trading/TradeListCache.h"

namespace {

using vrm2::CGroupSymbolListAckCmd;
using vrm2::CGroupTradeTimeListAckCmd;

// Builds an enabled, tradable symbol of group 3, the group that SetUp gives the account and that
// the cache helpers save under. Name and DipName start out equal; tests that need them to differ
// change one afterwards. The first volume, 0.1, returns later as the default volume and start
// value.
VRM2_DATA_SYMBOL SymbolOf(DWORD id, const char16_t* name, const char16_t* source, BYTE digits = 2) {
  VRM2_DATA_SYMBOL s;
  s.id = id, s.Groupid = 3, s.Name = name, s.DipName = name, s.Source = source, s.Digits = digits, s.Enable = 1;
  s.Tradable = 1, s.Contract = 100, s.PipsRatio = 10, s.minVolume = 0.01, s.maxVolume = 50, s.volumeStep = 0.01;
  s.volumeList = {0.1, 0.5};
  return s;
}

// The record's own id and the symbol it belongs to are separate arguments, since some tests need
// them to differ.
VRM2_TRADETIME_INFO TimeOf(DWORD id, DWORD symbol) {
  VRM2_TRADETIME_INFO t;
  t.ID = id, t.SymbolID = symbol, t.DayOfWeek = 3, t.StartTime = 0, t.EndTime = 1440, t.Enable = 1;
  return t;
}

// The controller with its session connected to a listener that answers nothing and keeps every
// request; the client store open for the environment.
class ListsTest : public SessionTest {
 protected:
  // No login happens here, so the account and group that an answer would have brought are set by
  // hand, in the controller and in the store. The session must be connected before a test can see
  // requests, and the trade information store must be open before tradelist::Save or StoreBlob is
  // used.
  void SetUp() override {
    SessionTest::SetUp();
    WriteServers({1});
    Start(FALSE);
    ASSERT_TRUE(ConnectSessionZero(listener.Port()));
    C().m_dwAccountId = 80001;
    C().m_dwGroupId = 3;
    VRM2_ACCOUNT_INFO account;
    account.AccID = 80001, account.GroupID = 3;
    CTradeData::GetInstance()->SetCurrentAccount(account);
    CString serverIni;
    CConfig::GetInstance()->GetServerIniPath(serverIni);
    ASSERT_TRUE(CStorvik::GetInstance()->InitTradeInfo(serverIni));
  }
  // The gathered lists, the settings map and the symbol registry are static or singletons and
  // outlive the fixture, so whatever stays in them would reach the next test. The test compressor
  // is taken out for the same reason. CData is deleted last, after the base class has taken the
  // session down.
  void TearDown() override {
    tradelist::SetCompressorForTest({});
    CGroupSymbolListAckCmd::ResetList();
    CGroupTradeTimeListAckCmd::ResetList();
    ProductSettingsMap::Instance().Clear();
    CInterfaceSymbol::GetInstance()->Clear();
    SessionTest::TearDown();
    CData::DeleteInstance();
  }

  // The requests sent since the last call, as "<cmd hex> <offset>" ("1208 5").
  std::vector<std::string> Requests(std::size_t atLeast = 0) {
    // The wait counts from the frames already returned: with seen at 4 and atLeast at 2 it waits
    // for six in all. With 0 there is no wait, and just what has arrived so far is returned.
    if (atLeast) listener.WaitForFrames(seen + atLeast);
    std::vector<std::string> out;
    const std::vector<wire::Frame> frames = listener.Received();
    for (std::size_t i = seen; i < frames.size(); ++i) {
      wire::ListRequest r;
      // Every payload is decoded as a list request whatever its command, so for commands that are
      // not list requests the second number is simply what stands in the offset's place, as in
      // "1315 1".
      wire::Decode(frames[i].payload, &r);
      char text[32];
      std::snprintf(text, sizeof text, "%x %u", unsigned(frames[i].command), unsigned(r.offset));
      out.push_back(text);
    }
    // Moving the mark to the end gives each frame to one call only; a call whose result is ignored
    // therefore discards the earlier traffic.
    seen = frames.size();
    return out;
  }
  // A cached list of these records (total: what the list announced), as the client store keeps it.
  static void CacheSymbols(const std::vector<VRM2_DATA_SYMBOL>& symbols, WORD id, ULONGLONG version, DWORD total = 0) {
    vrm2::ProtocolGroupSymbolList list;
    // A total of 0 stands for the number of records given. A larger one, such as 5 for two
    // records, makes a cached list that is intact but short.
    ASSERT_TRUE(list.Append(symbols, total ? total : DWORD(symbols.size())));
    ASSERT_TRUE(tradelist::Save(tradelist::kSymbols, 3, id, version, list.GetData(), list.GetByteLength()));
  }
  static void CacheTimes(const std::vector<VRM2_TRADETIME_INFO>& times, WORD id, ULONGLONG version) {
    vrm2::ProtocolGroupTradeTimeList list;
    ASSERT_TRUE(list.Append(times, DWORD(times.size())));
    ASSERT_TRUE(tradelist::Save(tradelist::kTradeTimes, 3, id, version, list.GetData(), list.GetByteLength()));
  }
  // A blob written as given (for damaged ones).
  static void StoreBlob(int type, WORD id, ULONGLONG version, std::vector<BYTE> bytes, DWORD crc, WORD compressed) {
    // This goes around tradelist::Save, so the bytes, the CRC, the compression flag and the
    // version can be made to disagree, which Save would not produce.
    tagTradeInfoDB info;
    info.nListType = type, info.dwCrc = crc, info.wCompressed = compressed, info.pData = bytes.data();
    // The pointer refers to the by-value parameter, which lives until this function returns and so
    // covers the save call.
    info.nDataSize = int(bytes.size()), info.wListId = id, info.ullListVersion = version, info.dwGroupId = 3;
    CStorvik::GetInstance()->SaveTradeInfoBlobInfo1(&info);
  }
  // A fresh login's list state.
  void NewLogin() {
    // Both gathered lists, the completion flags, the registry and the store's session lists have
    // to go together, or a list from the row before could pass for one received now. The flags for
    // positions, orders and deals are not touched; a test that depends on them resets them itself.
    CGroupSymbolListAckCmd::ResetList();
    CGroupTradeTimeListAckCmd::ResetList();
    C().m_bListVersionMode = C().m_bSymbolListComplete = C().m_bTradeTimeListComplete = FALSE;
    C().m_bSymbolsLoaded = C().m_bMainWindowShown = FALSE;
    CInterfaceSymbol::GetInstance()->Clear();
    CTradeData::GetInstance()->ClearSessionLists();
    // Called last to discard the requests that have arrived so far, so the next comparison starts
    // from an empty list.
    Requests();
  }

  ScriptedListener listener{nullptr};
  // Index of the first frame that no call of Requests has returned yet.
  std::size_t seen = 0;
};

TEST_F(ListsTest, TheLoginInformation) {
  CTradeData* store = CTradeData::GetInstance();
  VRM2_USERLOGININFO info;
  info.id = 9;
  info.ret = 0;
  info.token = std::string(40, 't');
  info.comment = "ok";
  info.user.id = 1001;
  info.user.accountNumber = 80001;
  info.account.AccID = 80001;
  info.account.GroupID = 3;
  info.account.Balance = 5;

  // ret 0: account, user and token stored, the session reset for the lists.
  ProductSettingsMap::Instance().Set("X", ProductSettings{});
  CInterfaceSymbol::GetInstance()->Add(SymbolOf(1, u"X", u"101"));
  C().m_bMainWindowShown = C().m_bSymbolsLoaded = TRUE;
  // The log is emptied so that the searches below read just what this answer writes.
  home.Write("log/ctl.txt", "");
  C().OnLoginInfoAnswer(info);
  // Of the 40 characters sent, 32 are kept, in the store and in the controller alike.
  EXPECT_EQ(store->GetLoginToken(), CString(std::u16string(32, u't')));
  EXPECT_EQ(C().m_strLoginToken, store->GetLoginToken());
  EXPECT_EQ(store->GetCurrentAccount().Balance, 5);
  EXPECT_EQ(store->GetUserInfo().id, 1001u);
  EXPECT_EQ(C().m_dwAccountId, 80001u);
  EXPECT_EQ(C().m_dwGroupId, 3u);
  EXPECT_NE(Log().find("logininfo : account=80001, token=\n"), std::string::npos);
  // The token consists of nothing but this letter, so even a shortened piece of four characters
  // would be found.
  EXPECT_EQ(Log().find("tttt"), std::string::npos) << "no token in the log";
  EXPECT_EQ(C().m_nSessionState[0], sessionstate::kLoggedIn);
  // KillTimer succeeds only for a timer that exists, so this proves that each was started, and it
  // also stops them before the refusal rows look at timers.
  for (UINT_PTR timer : {trademsg::kTimerKeepAlive0, trademsg::kTimerLoginSettle, trademsg::kTimerDeviceRegistration})
    EXPECT_TRUE(C().KillTimer(timer)) << timer;
  EXPECT_EQ(ProductSettingsMap::Instance().Size(), 0u);
  EXPECT_EQ(CInterfaceSymbol::GetInstance()->Count(), 0u);
  EXPECT_FALSE(C().m_bMainWindowShown || C().m_bSymbolsLoaded);
  EXPECT_EQ(C().m_nAutoReconnect, 1);
  EXPECT_EQ(Requests(1), (std::vector<std::string>{"1009 0"})) << "the keep-alive with the user number";

  // Refusals.
  const struct {
    const char* name;
    BYTE ret;
    int autoReconnect;
    bool knownAccount;
    std::vector<std::string> requests;  // what goes out before the session stops ("1315 <company>")
    int countdown;                      // 0: no countdown
    const char16_t* button;
  } refusals[] = {
      {"14 with a known account logs out first", 14, 0, true, {"1315 1"}, 0, u"T12027"},
      // 36 logs out too, but after the sessions have stopped: nothing reaches the server.
      {"36 clears auto-reconnect", 36, 1, false, {}, 0, nullptr},
      {"another code counts down", 13, 1, false, {}, 10, u"T12021"},
      {"another code without auto-reconnect", 13, 0, false, {}, 0, u"T12027"},
  };
  for (const auto& r : refusals) {
    // State, auto-reconnect and countdown are set for every row, because the row before left its
    // own values in them.
    C().m_nSessionState[0] = sessionstate::kConnected;
    C().m_nAutoReconnect = r.autoReconnect;
    C().m_nReconnectCountdown = 0;
    // Code 14 sends the logout only for an account in this list; the other rows run with an empty
    // one.
    store->SetAccountList(r.knownAccount ? std::vector<VRM2_ACCOUNT_INFO>{info.account} : std::vector<VRM2_ACCOUNT_INFO>{});
    Requests();
    info.ret = r.ret;
    C().OnLoginInfoAnswer(info);
    // The wait is for as many frames as the row expects; a row expecting none does not wait and
    // compares with what has arrived.
    std::vector<std::string> sent = Requests(r.requests.size());
    EXPECT_EQ(sent, r.requests) << r.name;
    EXPECT_EQ(C().m_nSessionState[0], sessionstate::kIdle) << r.name;
    EXPECT_EQ(C().m_nReconnectCountdown, r.countdown) << r.name;
    // The timer must run exactly when there is a countdown: for code 13 with auto-reconnect it
    // counts from 10, and in the other rows neither exists. Killing it here also keeps it out of
    // the next row.
    EXPECT_EQ(C().KillTimer(trademsg::kTimerReconnect) != 0, r.countdown != 0) << r.name;
    if (r.ret == 36) { EXPECT_EQ(C().m_nAutoReconnect, 0); }
    if (r.button) {
      HWND button = ::GetDlgItem(C().m_hWnd, CPellantDlg::kReconnectButtonId);
      EXPECT_EQ(GetWindowCString(button), CString(r.button)) << r.name;
    }
    EXPECT_TRUE(C().KillTimer(trademsg::kTimerDeviceRegistration)) << r.name;
    // The session was stopped: connect it again for the next row.
    ASSERT_TRUE(ConnectSessionZero(listener.Port())) << r.name;
  }

  // Without a record, during an account switch: the error in the message box, the busy dialog hidden.
  C().m_bAccountSwitch = TRUE;
  shell.boxes.clear();
  C().OnLoginInfo(36, nullptr);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, CString(u"T26108(36)"));
  EXPECT_FALSE(C().m_bAccountSwitch);
}

// Each row prepares the client store, hands the same version answer to the controller and compares
// the requests that follow, in order. The answer names list 1 at version 100 for symbols and list
// 2 at version 200 for trade times. A usable symbol list leads straight to positions, orders and
// deals (1905, 1705, 1807); an unusable one leads to 1208 and 120c, with no products loaded.
TEST_F(ListsTest, ListVersionsUseTheCacheWhenItIsCurrent) {
  const std::vector<VRM2_DATA_SYMBOL> symbols = {SymbolOf(1, u"XAUUSD", u"101"), SymbolOf(2, u"EURUSD", u"201", 5)};
  const std::vector<VRM2_TRADETIME_INFO> times = {TimeOf(1, 1), TimeOf(2, 2)};
  VRM2_GROUP_LIST_VERSION_ITEM version;
  version.symbolListId = 1, version.symbolListVersion = 100, version.tradeTimeListId = 2, version.tradeTimeListVersion = 200;
  // Zeros compress to a small blob that inflates to twice the permitted size. Its CRC is computed
  // from the real bytes, so the size limit is the one thing that can turn it down.
  std::vector<BYTE> zeros(2 * tradelist::kMaxListBytes, 0);
  std::vector<BYTE> huge(compressBound(uLong(zeros.size())));
  // compress takes the buffer's capacity in this variable and puts the real length back into it,
  // after which the buffer is cut to that length.
  uLongf hugeSize = uLongf(huge.size());
  compress(huge.data(), &hugeSize, zeros.data(), uLong(zeros.size()));
  huge.resize(hugeSize);

  const std::vector<std::string> lists = {"1905 0", "1705 0", "1807 0"};
  const struct {
    const char* name;
    std::function<void()> cache;
    std::vector<std::string> requests;
    std::size_t products;
  } rows[] = {
      {"both current", [&] { CacheSymbols(symbols, 1, 100), CacheTimes(times, 2, 200); }, lists, 2},
      {"trade times stale: positions before any trade time", [&] { CacheSymbols(symbols, 1, 100), CacheTimes(times, 2, 199); },
       {"1905 0", "1705 0", "1807 0", "120c 0"}, 2},
      {"symbols stale: both requested", [&] { CacheSymbols(symbols, 1, 99), CacheTimes(times, 2, 200); }, {"1208 0", "120c 0"}, 0},
      {"another list id", [&] { CacheSymbols(symbols, 7, 100); }, {"1208 0", "120c 0"}, 0},
      {"inflates past the limit", [&] { StoreBlob(0, 1, 100, huge, Crc32(zeros.data(), unsigned(zeros.size())), 1); },
       {"1208 0", "120c 0"}, 0},
      {"CRC mismatch", [&] {
         vrm2::ProtocolGroupSymbolList list;
         list.Append(symbols, 2);
         // The bytes are a proper list stored uncompressed (flag 0), and id and version match, so
         // the invented CRC is the only reason to reject it.
         StoreBlob(0, 1, 100, std::vector<BYTE>(list.GetData(), list.GetData() + list.GetByteLength()), 12345, 0);
       },
       {"1208 0", "120c 0"}, 0},
      {"empty blob", [&] { StoreBlob(0, 1, 100, {}, 0, 0); }, {"1208 0", "120c 0"}, 0},
      {"count below the total after a page: applied and asked again",
       [&] {
         // Two records under a total of 5 give a current but unfinished list. It is applied, so
         // two products appear and the positions are requested, and then the rest is asked for
         // from the offset set here: "1208 2".
         CacheSymbols(symbols, 1, 100, 5);
         CGroupSymbolListAckCmd::m_s_uOffset = 2;
       },
       {"1905 0", "1705 0", "1807 0", "1208 2", "120c 0"}, 2},
  };
  for (const auto& row : rows) {
    NewLogin();
    // Version 1 matches neither 100 nor 200, so a row that caches only one of the lists, or
    // neither, finds the other one outdated.
    StoreBlob(0, 1, 1, {}, 0, 0);  // replace whatever the previous row cached
    StoreBlob(1, 2, 1, {}, 0, 0);
    // The row's preparation must follow NewLogin, because the reset of the gathered list would
    // undo the offset that the last row sets.
    row.cache();
    C().OnListVersion(version);
    EXPECT_EQ(Requests(row.requests.size()), row.requests) << row.name;
    EXPECT_EQ(CInterfaceSymbol::GetInstance()->Count(), row.products) << row.name;
    if (row.products) { EXPECT_TRUE(CTradeData::GetInstance()->FindProductByName("101")) << row.name; }
  }
  // The trade times came from the cache with the symbols.
  NewLogin();
  CacheSymbols(symbols, 1, 100);
  CacheTimes(times, 2, 200);
  C().OnListVersion(version);
  // Of the two cached trade times one belongs to symbol 2, hence a count of 1.
  EXPECT_EQ(CTradeData::GetInstance()->CopyTradeTimesOfSymbol(2).size(), 1u);
}

TEST_F(ListsTest, CompleteListsAreSavedAndIncompleteOnesAreNot) {
  VRM2_GROUP_LIST_VERSION_ITEM version;
  version.symbolListId = 1, version.symbolListVersion = 100, version.tradeTimeListId = 2, version.tradeTimeListVersion = 200;
  const std::vector<VRM2_DATA_SYMBOL> symbols = {SymbolOf(1, u"XAUUSD", u"101"), SymbolOf(2, u"EURUSD", u"201")};
  // The offset of a page is the number of records received up to and including it: with two
  // symbols on two pages it is 1 and then 2, and the list is whole when the last page's offset
  // equals the total.
  auto page = [](std::vector<VRM2_DATA_SYMBOL> list, bool finished, DWORD offset, DWORD total) {
    wire::ListPage<VRM2_DATA_SYMBOL> p;
    p.list = std::move(list), p.finished = finished, p.offset = offset, p.total = total;
    return p;
  };

  // A list completed from pages before the version answer is saved by it, compressed with the CRC
  // of its bytes, and nothing more is asked for.
  NewLogin();
  CGroupSymbolListAckCmd first(0, page({symbols[0]}, false, 1, 2)), last(0, page({symbols[1]}, true, 2, 2));
  C().OnSymbolListPage(first);
  C().OnSymbolListPage(last);
  EXPECT_TRUE(C().m_bSymbolListComplete);
  // Taking these three off now leaves the comparison after the version answer with only what that
  // answer causes.
  Requests(3);  // positions, orders, deals of the last page
  C().OnListVersion(version);
  // The symbols are already complete and are not requested again; the trade times have not
  // arrived, so their request still goes out.
  EXPECT_EQ(Requests(1), (std::vector<std::string>{"120c 0"}));
  tagTradeInfoDB info;
  // Type 0 with the group selects the symbol list; its id, version, CRC and compression flag are
  // what the load fills in.
  info.nListType = 0, info.dwGroupId = 3;
  ASSERT_TRUE(CStorvik::GetInstance()->LoadTradeInfoBlobInfo1(&info));
  EXPECT_EQ(info.wCompressed, 1);
  EXPECT_EQ(info.wListId, 1);
  EXPECT_EQ(info.ullListVersion, 100u);
  // This points at the list the command class gathers, not at a copy. It is used only up to the
  // next NewLogin, which resets that list.
  const auto* gathered = CGroupSymbolListAckCmd::m_s_pList;
  // The CRC covers the list before compression, although the stored bytes are compressed, so it
  // can be checked only after inflating.
  EXPECT_EQ(info.dwCrc, Crc32(gathered->GetData(), gathered->GetByteLength()));
  std::vector<BYTE> loaded;
  ASSERT_TRUE(tradelist::Load(tradelist::kSymbols, 3, 1, 100, &loaded));
  EXPECT_EQ(loaded, std::vector<BYTE>(gathered->GetData(), gathered->GetData() + gathered->GetByteLength()));

  // When compression fails the list is stored raw (flag 0) and loads back the same.
  tradelist::SetCompressorForTest([](BYTE*, unsigned long*, const BYTE*, unsigned long) { return Z_BUF_ERROR; });
  // Saves the same gathered list once more under the same id and version, so the raw form replaces
  // the compressed one checked above.
  C().SaveSymbolList();
  ASSERT_TRUE(CStorvik::GetInstance()->LoadTradeInfoBlobInfo1(&info));
  EXPECT_EQ(info.wCompressed, 0);
  loaded.clear();
  ASSERT_TRUE(tradelist::Load(tradelist::kSymbols, 3, 1, 100, &loaded));
  EXPECT_EQ(loaded.size(), gathered->GetByteLength());
  tradelist::SetCompressorForTest({});

  // A last page whose total is not what arrived: logged, the list stays unsaved.
  NewLogin();
  // Version mode and the version item are set by hand to stand for a version answer that came
  // before the pages; the last page is then the moment at which a complete list would be saved.
  C().m_bListVersionMode = TRUE;
  home.Write("log/ctl.txt", "");
  // The list saved above is still in the store under version 100. With 101 the load at the end can
  // succeed only if the short list had been saved.
  version.symbolListVersion = 101;
  C().m_versionItem = version;
  // The page says it is the last, but its offset of 1 does not reach the total of 2.
  CGroupSymbolListAckCmd shortList(0, page({symbols[0]}, true, 1, 2));
  C().OnSymbolListPage(shortList);
  EXPECT_FALSE(C().m_bSymbolListComplete);
  EXPECT_NE(Log().find("CMD_GROUP_SYMBOL_LIST error rev Offset=1,GetAll=2！."), std::string::npos);
  EXPECT_FALSE(tradelist::Load(tradelist::kSymbols, 3, 1, 101, &loaded));
}

// Follows one symbol through its life: added by a push, updated, removed, and then a second one
// removed because it arrives disabled. Each step checks the registry, the product store and the
// settings map together, since ApplySymbol and RemoveSymbol have to keep them in agreement.
TEST_F(ListsTest, SymbolsInAndOut) {
  CTradeData* store = CTradeData::GetInstance();
  // The login account decides the folder of the stored order information, here UserData/80001.
  CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
  RecordingWindow depth, klines;
  CDeepReportData::GetInstance()->AddWnd(depth.hwnd);
  CData::GetInstance()->GetKLineData()->AddWnd(klines.hwnd);
  // Reduces a window's record to the two parameters of message 0x401, so that a comparison covers
  // both the number of notices and their order.
  auto kinds = [](const RecordingWindow& w) {
    std::vector<std::pair<WPARAM, LPARAM>> out;
    for (const auto& r : w.Of(0x401)) out.push_back({r.wParam, r.lParam});
    return out;
  };

  // A new symbol: order information, registry, product, alias, settings.
  VRM2_DATA_SYMBOL gold = SymbolOf(1, u"XAUUSD", u"101");
  // The sent name now differs from the product name, which gives the alias something to map:
  // XAUUSD.c leads to XAUUSD.
  gold.Name = u"XAUUSD.c";
  C().ApplySymbol(gold, TRUE);
  // The notices reach the windows through the message queue, so it has to be pumped before the
  // recorded messages are read.
  PumpMessages();
  // The section is the symbol's source, Digit its number of decimals and Pips its pips ratio.
  EXPECT_EQ(home.Read("UserData/80001/OrderInfo.ini"), "[101]\nDigit=2\nPips=10\n");
  ASSERT_TRUE(CInterfaceSymbol::GetInstance()->Find(1));
  EXPECT_EQ(CInterfaceSymbol::GetInstance()->Find(1)->Name2, CString(u"XAUUSD"));
  ProductEntry* product = store->FindProduct("XAUUSD");
  ASSERT_TRUE(product);
  EXPECT_EQ(product->codeId, PackCode3("101"));
  // The volume passes through a float on its way, so it equals 0.1f widened to double and not the
  // double 0.1, which differs from it in the later decimals.
  EXPECT_EQ(product->defaultVolume, double(0.1f));
  // The product holds a pointer to the registry's own record, not a copy, so both see the same
  // data after an update.
  EXPECT_EQ(product->symbol, CInterfaceSymbol::GetInstance()->Find(1));
  EXPECT_EQ(store->MapProductName("XAUUSD.c"), "XAUUSD");
  ASSERT_TRUE(ProductSettingsMap::Instance().Find("XAUUSD"));
  EXPECT_EQ(kinds(depth), (std::vector<std::pair<WPARAM, LPARAM>>{{36, 0}})) << "a pushed symbol";

  // A known one: registry, product and settings updated; the display name kept.
  VRM2_DATA_SYMBOL update = gold;
  update.Digits = 3;
  update.DipName = u"Gold";
  C().ApplySymbol(update, FALSE);
  EXPECT_EQ(CInterfaceSymbol::GetInstance()->Find(1)->Digits, 3);
  EXPECT_EQ(CInterfaceSymbol::GetInstance()->Find(1)->DipName, CString(u"XAUUSD"));
  EXPECT_EQ(ProductSettingsMap::Instance().Find("XAUUSD")->digits, 3);
  EXPECT_EQ(store->GetDigits("XAUUSD"), 3);

  // Removal: the product goes, the record stays withdrawn, depth and K-line windows hear of it.
  RecordingWindow fresh;
  CDeepReportData::GetInstance()->AddWnd(fresh.hwnd);
  // Trade time 1 belongs to symbol 2: removing symbol 1 leaves it (trade times go by their own id).
  store->AddTradeTime(TimeOf(1, 2));
  C().RemoveSymbol(77);  // unknown: nothing
  C().RemoveSymbol(1);
  PumpMessages();
  EXPECT_EQ(store->CopyTradeTimesOfSymbol(2).size(), 1u);
  EXPECT_EQ(store->FindProduct("XAUUSD"), nullptr);
  // The record must outlive the product, marked with Enable 2, so that code looking up the id
  // still finds it.
  ASSERT_TRUE(CInterfaceSymbol::GetInstance()->Find(1));
  EXPECT_EQ(CInterfaceSymbol::GetInstance()->Find(1)->Enable, 2);
  EXPECT_EQ(kinds(fresh), (std::vector<std::pair<WPARAM, LPARAM>>{{36, 0}}));
  // The K-line windows are told which product went by its packed source code in the second
  // parameter.
  EXPECT_EQ(kinds(klines), (std::vector<std::pair<WPARAM, LPARAM>>{{37, LPARAM(PackCode3("101"))}}));

  // A disabled or withdrawn symbol is removed.
  C().ApplySymbol(SymbolOf(2, u"EURUSD", u"201"), FALSE);
  VRM2_DATA_SYMBOL off = SymbolOf(2, u"EURUSD", u"201");
  off.Enable = 0;
  C().ApplySymbol(off, FALSE);
  EXPECT_EQ(store->FindProduct("EURUSD"), nullptr);
}

// A broker's record asking for more price decimals than a double carries (15, 255) is taken at
// ten: the registry, the store, the product's settings and the stored order information all read
// ten, and the log says it once for the product, however often the record comes.
TEST_F(ListsTest, PriceDecimalsBeyondWhatADoubleCarriesAreTakenAsTen) {
  CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
  const struct {
    BYTE sent;
    int taken;
    const char* said;
  } rows[] = {{0, 0, nullptr},
              {10, 10, nullptr},
              {15, 10, "product GOLD15: 15 price decimals from the broker taken as 10"},
              {255, 10, "product GOLD255: 255 price decimals from the broker taken as 10"}};
  DWORD id = 20;
  for (const auto& row : rows) {
    // The id is raised here, before SymbolOf reads it, so row one has id 21 and source "21". Each
    // row thus gets its own symbol and its own section in the order information.
    const CString name = FormatString(u"GOLD%d", int(row.sent)), source = FormatString(u"%u", ++id);
    SCOPED_TRACE(name.ToUtf8());
    const VRM2_DATA_SYMBOL s = SymbolOf(id, name.GetString(), source.GetString(), row.sent);
    C().ApplySymbol(s, FALSE);
    C().ApplySymbol(s, FALSE);  // the next list brings it again
    const std::string text = name.ToUtf8();
    ASSERT_TRUE(CInterfaceSymbol::GetInstance()->Find(id));
    EXPECT_EQ(CInterfaceSymbol::GetInstance()->Find(id)->Digits, row.taken);
    EXPECT_EQ(CTradeData::GetInstance()->GetDigits(text), row.taken);
    ASSERT_TRUE(ProductSettingsMap::Instance().Find(text));
    EXPECT_EQ(ProductSettingsMap::Instance().Find(text)->digits, row.taken);
    // The line break after the number belongs to the search: without it "Digit=10" would also be
    // found in "Digit=100".
    EXPECT_NE(home.Read("UserData/80001/OrderInfo.ini").find("[" + source.ToUtf8() + "]\nDigit=" + std::to_string(row.taken) + "\n"),
              std::string::npos);
    const std::string log = Log();
    std::size_t said = 0;
    // Counts the lines for this product. The colon ends the name, so a shorter name cannot match
    // the beginning of a longer one, and the search goes on one character further each time.
    for (std::size_t at = log.find("product " + text + ":"); at != std::string::npos; at = log.find("product " + text + ":", at + 1))
      ++said;
    EXPECT_EQ(said, row.said ? 1u : 0u);
    if (row.said) {
      EXPECT_NE(log.find(row.said), std::string::npos);
    }
  }
}

TEST_F(ListsTest, ProductSettingsAndTheirPipSizes) {
  // Makes GOLDX and SILVX the local names of gold and silver, so the rows show that the pip size
  // follows these configured names and not only the usual ones.
  home.Write("config/zkclt.ini", "[CONFIGVALUE]\ncode-xauusd=GOLDX\ncode-xagusd=SILVX\n");
  // Decimals alone do not decide the pip size: with 3 decimals USDJPY gets 0.01 but GOLDX 0.001,
  // and with 2 decimals CLWTI gets 0.0001 but CLZ4 0.01.
  const struct {
    const char16_t* name;
    BYTE digits;
    double pip;
  } rows[] = {{u"USDJPY", 3, 0.01},  {u"SILVX", 3, 0.01},  {u"GOLDX", 2, 0.01},   {u"GOLDX", 3, 0.001},
              {u"CLWTI", 2, 0.0001}, {u"CLZ4", 2, 0.01},   {u"BRENT", 2, 0.01},   {u"EURUSD", 5, 0.0001}};
  DWORD id = 10;
  for (const auto& row : rows) {
    VRM2_DATA_SYMBOL s = SymbolOf(++id, row.name, FormatString(u"%u", id).GetString(), row.digits);
    C().ApplySymbol(s, FALSE);  // added
    const std::string name = CString(row.name).ToUtf8();
    ASSERT_TRUE(ProductSettingsMap::Instance().Find(name));
    EXPECT_DOUBLE_EQ(ProductSettingsMap::Instance().Find(name)->pipSize, row.pip) << name << " added";
    C().ApplySymbol(s, FALSE);  // updated
    EXPECT_DOUBLE_EQ(ProductSettingsMap::Instance().Find(name)->pipSize, row.pip) << name << " updated";
    // With registry and products emptied the next row is an addition again. The settings map is
    // left alone, so the second GOLDX row also shows that adding replaces the settings of the
    // first, from 0.01 to 0.001.
    CInterfaceSymbol::GetInstance()->Clear();
    CTradeData::GetInstance()->ClearProducts();
  }

  // The record's fields, from the symbol.
  VRM2_DATA_SYMBOL s = SymbolOf(1, u"EURUSD", u"201", 5);
  // Fields that could be mistaken for each other get different values, such as spread 12 and
  // spread2 7, so a mix-up in the copying shows.
  s.buyRate = -1.5, s.saleRate = 0.5, s.Contract = 100000, s.spread = 12, s.spread2 = 7, s.PipsRatio = 10;
  s.LargePipsRatio = 0, s.StopLevel = 50, s.Tradable = 3, s.interestType = 2;
  ProductSettings p = MakeProductSettings(s);
  EXPECT_EQ(p.name, "EURUSD");
  EXPECT_EQ(p.source, "201");
  // The start value matches the first entry of the symbol's volume list.
  EXPECT_EQ(p.startValue, 0.1);
  EXPECT_EQ((std::vector<double>{p.minVolume, p.maxVolume, p.volumeStep}), (std::vector<double>{0.01, 50, 0.01}));
  EXPECT_EQ((std::vector<float>{p.buyRate, p.saleRate, p.spread, p.spread2}), (std::vector<float>{-1.5f, 0.5f, 12, 7}));
  EXPECT_EQ(p.contract, 100000u);
  EXPECT_EQ((std::vector<int>{p.digits, p.pipsRatio, int(p.largePipsRatio), p.tradable, p.enable, p.interestType}),
            (std::vector<int>{5, 10, 0, 3, 1, 2}));
  // With no large ratio the ordinary one divides: 50 / 10 = 5.
  EXPECT_EQ(p.stopDistance, 5.0f) << "StopLevel over the pips ratio";
  EXPECT_EQ(p.stopDistance2, 5.0f);
  EXPECT_EQ(p.displayName, CString(u"EURUSD"));
  EXPECT_EQ(p.digitsValue, 5);
  // Five decimals make a point of 0.00001, which need not equal the pip size: EURUSD has a pip of
  // 0.0001 above.
  EXPECT_DOUBLE_EQ(p.pointSize, 0.00001);
  EXPECT_EQ(p.lots, (std::vector<float>{0.1f, 0.5f}));
  s.PipsRatio = 0;
  EXPECT_EQ(MakeProductSettings(s).stopDistance, 0.0f) << "no ratio: no division";
  s.LargePipsRatio = 25;
  // The large ratio is used although the ordinary one is still 0: 50 / 25 = 2.
  EXPECT_EQ(MakeProductSettings(s).stopDistance, 2.0f);
}

// Brings the parts of a login in different orders and checks after each step that the window
// appears with the last one needed and not earlier. Whichever part comes last has to open it,
// which is why each arrival tries ShowMainWindow and the conditions are judged there.
TEST_F(ListsTest, TheMainWindowComesOnceAfterSymbolsPositionsAndOrders) {
  const struct {
    const char* order;
    std::vector<int> steps;  // 0 symbols, 1 positions, 2 orders, 3 deals
  } rows[] = {{"symbols, positions, orders", {0, 1, 2}}, {"orders, deals, symbols, positions", {2, 3, 0, 1}},
              {"positions, orders, symbols", {1, 2, 0}}};
  for (const auto& row : rows) {
    NewLogin();
    // NewLogin leaves these three flags alone, so without this line the second row would begin
    // with positions and orders already in.
    C().m_bPositionsReceived = C().m_bOrdersReceived = C().m_bDealsReceived = FALSE;
    C().StopSession(1);
    links.clear();
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
      switch (row.steps[i]) {
        // No ShowMainWindow call follows here: loading the symbols has to try it by itself, which
        // matters in the row where they come last.
        case 0: C().LoadAllSymbol({SymbolOf(1, u"XAUUSD", u"101")}, TRUE); break;
        case 1: C().m_bPositionsReceived = TRUE, C().ShowMainWindow(); break;
        case 2: C().m_bOrdersReceived = TRUE, C().ShowMainWindow(); break;
        // Deals only set their flag, and the window does not wait for them: two of the rows never
        // deliver any.
        case 3: C().m_bDealsReceived = TRUE; break;
      }
      const bool last = i + 1 == row.steps.size();
      EXPECT_EQ(C().m_bMainWindowShown != 0, last) << row.order << " after step " << i;
    }
    EXPECT_EQ(C().m_nSessionState[1], sessionstate::kConnecting) << "the message server is connected";
    C().ShowMainWindow();  // again: nothing
    PumpMessages();
    // Both link changes must be there exactly once, although ShowMainWindow has run again since
    // the window was shown.
    EXPECT_EQ(links, (std::vector<std::pair<int, int>>{{2, 1}, {3, 2}})) << row.order << ": the link is up, once";
    links.clear();
    EXPECT_EQ(C().m_nLinkState, 2);
    // A successful KillTimer proves that the timer was running and stops it, so the next row must
    // start its own.
    for (UINT_PTR timer : {trademsg::kTimerQuotes, trademsg::kTimerClock, trademsg::kTimerServerTimeRequest})
      EXPECT_TRUE(C().KillTimer(timer)) << row.order << " timer " << timer;
    C().StopSession(1);
  }
}

TEST_F(ListsTest, TheAccountSwitchEndsInOrder) {
  // Starting the controller has already written to the journal, and the comparison below is with
  // its whole content, so it has to be empty first.
  journal.clear();
  C().CompleteAccountSwitch();
  const std::vector<std::string> skins = {"skin panel",    "skin order", "skin account", "skin stoploss",
                                          "skin close", "skin oneclick", "skin mini"};
  // The order counts as well as the content: tool bar and main view are reloaded before the panels
  // get their language, and the skins follow at the end.
  std::vector<std::string> switched = {"reload tool bar", "reload main view", "custom list mini", "lang panel",
                                       "sync time zone"};
  switched.insert(switched.end(), skins.begin(), skins.end());
  EXPECT_EQ(journal, switched);
  // Everything the main window waits for is marked as received and only the window itself is
  // outstanding, so this one call shows it and also finishes the pending account switch.
  C().m_bAccountSwitch = TRUE;
  C().m_bSymbolsLoaded = C().m_bPositionsReceived = C().m_bOrdersReceived = TRUE;
  C().m_bMainWindowShown = FALSE;
  journal.clear();
  C().ShowMainWindow();
  EXPECT_FALSE(C().m_bAccountSwitch);
  // The first quotes fill the position rows, now that positions are in.
  switched.push_back("summary panel");
  switched.push_back("reload tool bar");
  EXPECT_EQ(journal, switched);
  // Showing the main window began connecting session 1, which is stopped again before the fixture
  // is taken down.
  C().StopSession(1);
}

TEST_F(ListsTest, TheSpeedTestOrdersTheTradeServers) {
  // The entries looked for below were written while SetUp started the controller. The bench is
  // dereferenced further on, so the test ends here if there is none.
  ASSERT_TRUE(bench);
  EXPECT_TRUE(std::find(journal.begin(), journal.end(), "speed test init") != journal.end());
  EXPECT_TRUE(std::find(journal.begin(), journal.end(), "speed test notify " + std::to_string(trademsg::kSpeedTestResult)) !=
              journal.end());
  EXPECT_TRUE(std::find(journal.begin(), journal.end(), "speed test demo 1") != journal.end());
  CConfig* config = CConfig::GetInstance();
  // The configured servers are removed first, so whatever the list holds later can only come from
  // the results.
  config->SetTradeServers({});
  bench->results = {{u"b.example", 2, 30, 0, 4}, {u"a.example", 1, 10, 1, 4}};
  // The last parameter tells the kinds of server apart, 1 for market and 0 for trade. SendMessageW
  // returns after the message has been handled, so the outcome can be checked at once.
  SendMessageW(C().m_hWnd, trademsg::kSpeedTestResult, 0, 1);  // market servers: nothing
  EXPECT_TRUE(config->GetTradeServers().empty());
  SendMessageW(C().m_hWnd, trademsg::kSpeedTestResult, 0, 0);
  // The order of the results is kept as delivered: b.example stays first although its delay of 30
  // is longer than the 10 of a.example.
  EXPECT_EQ(config->GetTradeServers(), (std::vector<CString>{u"b.example", u"a.example"}));
  ASSERT_EQ(config->GetTradeServerEntries().size(), 2u);
  EXPECT_EQ(config->GetTradeServerEntries()[1].port, 1);
  EXPECT_EQ(config->GetTradeServerEntries()[1].delay, 10);
  bench->results.clear();
  // An empty result must not wipe the configuration, so the two servers from before are still
  // there.
  SendMessageW(C().m_hWnd, trademsg::kSpeedTestResult, 0, 0);  // no results: nothing
  EXPECT_EQ(config->GetTradeServers().size(), 2u);
}

}  // namespace
