// The trade helper functions: the order openers for a quote product, the account web pages and
// menu texts, the trade-window kind test, the reset for a new login and the small forwards.
#include "controls/ShowMessageBox.h"
#include "QuotedControllerKit.h"
#include "chartwnd/ChartOrderOpener.h"
#include "core/CommonHelpers.h"
#include "platform/win/qt/ShellOpen.h"
#include "quoteboard/QuoteBoardOrders.h"
#include "shell/TradeSymbolMapping.h"
#include "trading/TradeHelperFunctions.h"
#include "trading/TradePanelHelpers.h"
#include "trading/TradeStart.h"

namespace {

using namespace quotedkit;

// USDX is made quotes-only by the third type byte and crude oil by the first, so the order openers
// are tried with both places of the mark.
const int kIndex = int(PackCode3("131"));
// A trade product of kind 3 (quotes only) by the first byte of its dictionary type, as the energy
// board's crude oil is: listed and quoted, but never ordered.
const int kOil = int(PackCode3("141"));

// The tests observe effects through three records: the kit's journal read by Calls(), the message
// boxes read by Boxes(), and the addresses collected in opened.
class TradeHelperFunctionsTest : public QuotedControllerTest {
 protected:
  void SetUp() override {
    QuotedControllerTest::SetUp();
    VRM2_GROUP_INFO group;
    group.Name = u"demo-fx";
    group.Currency = u"USD";
    // The group is stored before the server kind is classified, and the kind is declared known
    // only after that.
    Store().SetGroupInfo(group);
    ClassifyServerKind();
    SetServerKindKnown(true);
    Load(Symbol(9, u"USDX", u"131", 2));
    VRM2_DATA_SYMBOL crude = Symbol(10, u"CLWTI", u"141", 2);
    crude.Name2 = u"CLWTI";
    Load(crude);
    TradeAllWeek(10);
    Store().FindProduct("CLWTI")->buyPrice = 78.55, Store().FindProduct("CLWTI")->sellPrice = 78.50;
    DictRecord index = Code("131", u"USDX");
    // Only one byte of each key becomes 3. Setting it in both products at the same place would
    // leave one of the two checks untested.
    index.typeKey[2] = 3;  // quotes only
    DictRecord oil = Code("141", u"CLWTI");
    oil.typeKey[0] = 3;  // quotes only
    DictRecord silver = Code("102", u"XAGUSD");
    silver.visibilityMask = 0;  // offered to no company: its trade symbol does not map
    FileDict({Code("101", u"XAUUSD"), silver, index, oil});
    TakeQueued(C().m_hWnd, kDataChangeMessage);
    // Replaces the opening of web addresses by a recorder that reports success, so no browser
    // starts. It captures this, which is why TearDown must unset it before the fixture goes.
    SetOpenService([this](const CString& target) {
      opened.push_back(target);
      return true;
    });
    // Drops what the setup itself wrote to the journal, so a test's first Calls() returns only its
    // own entries.
    Calls();
  }
  // The handlers, openers and slot tests set here outlive a fixture object, so they are unset one
  // by one; a leftover would act in the next test or call into a destroyed one.
  void TearDown() override {
    SetOpenService(nullptr);
    SetWebNoticePageHandler({});
    SetQuoteBoardOrders(nullptr);
    SetChartOrderOpener(nullptr);
    for (int slot = 0; slot < int(TradeWindowSlot::kCount); ++slot) SetTradeWindowKindTest(TradeWindowSlot(slot), nullptr);
    CConfig::GetInstance()->SetReportTicket(u"", 0);
    QuotedControllerTest::TearDown();
    SetServerKindKnown(false);
  }
  static ProductEntry* Gold() { return Store().FindProduct("XAUUSD"); }
  // The cast is unchecked: it holds only while the kit installs a FakeOneClickPanel as the
  // controller's one-click panel.
  FakeOneClickPanel& OneClick() { return *static_cast<FakeOneClickPanel*>(C().m_pDlgFlashTrade.get()); }
  // Pumps first so that boxes raised by posted messages are included, then empties the list. A
  // call whose result is ignored therefore serves to discard earlier boxes.
  std::vector<CString> Boxes() {
    PumpMessages();
    std::vector<CString> out;
    for (const auto& b : shell.boxes) out.push_back(b.text);
    shell.boxes.clear();
    return out;
  }

  std::vector<CString> opened;
};

// The journal line reads symbol, direction, volume, code. Side 0 becomes direction 1 and side 1
// becomes 2, while 5 becomes 0, which leaves the choice open. A quotes-only product gives a box
// and no journal entry.
TEST_F(TradeHelperFunctionsTest, OpenOrderDialog) {
  const std::string gold = std::to_string(kGold);
  const struct {
    const char* name;
    int code;
    int side;
    bool serverKindKnown;
    ::Journal calls;
    std::vector<CString> boxes;
  } rows[] = {
      {"side 0 buys", kGold, 0, true, {"open XAUUSD 1 0.1 " + gold + " order", "focus order"}, {}},
      {"side 1 sells", kGold, 1, true, {"open XAUUSD 2 0.1 " + gold + " order", "focus order"}, {}},
      {"side 5 leaves it open", kGold, 5, true, {"open XAUUSD 0 0.1 " + gold + " order", "focus order"}, {}},
      {"an unknown code does nothing", int(PackCode3("999")), 0, true, {}, {}},
      {"a quotes-only product", kIndex, 0, true, {}, {u"T32030"}},
      {"a product of kind 3 by its first type byte", kOil, 0, true, {}, {u"T32030"}},
      {"no mapping (not offered to the company): an empty symbol", kSilver, 0, true,
       {"open  1 0.1 " + std::to_string(kSilver) + " order", "focus order"}, {}},
  };
  for (const auto& row : rows) {
    SetServerKindKnown(row.serverKindKnown);
    OpenOrderDialog(row.code, row.side, 0);
    // Read before the journal, because Boxes() pumps messages and the work they carry can still
    // add journal entries.
    EXPECT_EQ(Boxes(), row.boxes) << row.name;
    EXPECT_EQ(Calls(), row.calls) << row.name;
    // Hides the order window again so that the next row does not start with it already showing.
    ShowWindow(C().m_pDlgOdd->GetTradeHwnd(), SW_HIDE);
  }
}

TEST_F(TradeHelperFunctionsTest, OpenOrderDialogAtPrice) {
  // A quote is needed here: with both prices at 0 the order would be refused before it reached the
  // panel.
  Gold()->buyPrice = 2355.75, Gold()->sellPrice = 2355.25;
  const struct {
    const char* name;
    int code;
    int netState;
    int startResult;
    BOOL result;
    std::vector<CString> boxes;
  } rows[] = {
      {"submitted", kGold, 3, 1, TRUE, {}},
      {"the panel refuses", kGold, 3, 0, FALSE, {}},
      {"a quotes-only product", kIndex, 3, 1, FALSE, {u"T32030"}},
      {"a product of kind 3 by its first type byte: nothing sent", kOil, 3, 1, FALSE, {u"T32030"}},
      {"no trade connection", kGold, 2, 1, FALSE, {u"T60754"}},
      {"an unknown code", int(PackCode3("999")), 3, 1, FALSE, {}},
  };
  for (const auto& row : rows) {
    CState::GetInstance()->ChangeNetState(NetStateRecord{row.netState, 1, 0});
    // Discards any box that the change of connection state raised, so the check below sees only
    // those of the order call.
    Boxes();
    OneClick().submitted.clear();
    OneClick().startResult = row.startResult;
    EXPECT_EQ(OpenOrderDialogAtPrice(row.code, 1, 30, 0.2), row.result) << row.name;
    EXPECT_EQ(Boxes(), row.boxes) << row.name;
    // An order the panel refuses still counts as sent: it arrives there and only the result is
    // FALSE. The quotes-only, unknown and unconnected rows must stop earlier.
    const bool sent = row.code == kGold && row.netState == 3;
    ASSERT_EQ(OneClick().submitted.size(), sent ? 1u : 0u) << row.name;
    if (sent) {
      // Side 1 arrives as direction 2, while the range 30 and the volume 0.2 pass through
      // unchanged.
      EXPECT_EQ(OneClick().submitted[0].direction, 2) << row.name;
      EXPECT_EQ(OneClick().submitted[0].range, 30) << row.name;
      EXPECT_DOUBLE_EQ(OneClick().submitted[0].volume, 0.2) << row.name;
    }
  }
}

TEST_F(TradeHelperFunctionsTest, AccountWebPages) {
  home.Write("config/zksvrdemo.ini",
             "[NEWS]\nredirectReport=https://r.example\n"
             "[URL]\nFrontCunkuan=https://pay.example/in?a=1\nFrontQukuan=?q\nFrontModifyPwd=?p\nFrontModifyInfo=?i\n"
             "FrontIndex=?x\nFriend=?f\n"
             "[URL2]\nFrontQukuan=?q2\nFrontIndex=?x2\n[URL3]\nFrontQukuan=?q3\n");
  // The account is set after each writing of the ini in this test, and the expectations that
  // follow rest on the newly written contents.
  CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
  CConfig::GetInstance()->SetReportTicket(u"TK", 1717581600);
  Store().SetLoginToken(u"login-token");
  // The login token itself does not appear in the deposit address; its MD5 digest does, under
  // AccountSessionID.
  const CString digest = GetMd5String(u"login-token");
  const CString head = u"https://r.example/rgsLogin.rgs?lang=zh_CN&platform=VRM2&pageType=normal&token=TK&service=https://r.example/";
  const struct {
    const char* name;
    int page;
    int clientType;
    CString address;  // empty: nothing opened
  } rows[] = {
      {"deposit", 101, 2,
       head + u"fundDepositOnline.do" +
           CString::FromUtf8(UrlEncodeUtf8(u"https://pay.example/in?a=1&AccountSessionID=" + digest))},
      {"withdrawal", 201, 2, head + u"fundDrawings.do?q"},
      {"password", 301, 2, head + u"updatePassWord.do?p"},
      {"personal data", 401, 2, head + u"personaInfo.do?i"},
      {"customer centre", 501, 2, head + u"index.do?x"},
      {"refer a friend", 601, 2, head + u"recommendActivity.do?f"},
      {"page 0: the centre", 0, 2, head + u"index.do?x"},
      {"page 700: the centre", 700, 2, head + u"index.do?x"},
      {"traditional Chinese: zh_TW and [URL2]", 201, 3,
       u"https://r.example/rgsLogin.rgs?lang=zh_TW&platform=VRM2&pageType=normal&token=TK&service=https://r.example/"
       u"fundDrawings.do?q2"},
      {"English: zh_TW too, and [URL3]", 201, 1,
       u"https://r.example/rgsLogin.rgs?lang=zh_TW&platform=VRM2&pageType=normal&token=TK&service=https://r.example/"
       u"fundDrawings.do?q3"},
  };
  for (const auto& row : rows) {
    // The client type selects both the language and the ini section: 2 gives zh_CN with [URL], 3
    // gives zh_TW with [URL2], 1 gives zh_TW with [URL3]. So page 201 ends in "?q", "?q2" or
    // "?q3".
    CClientConfig::GetInstance()->SetClientType(row.clientType);
    opened.clear();
    OpenAccountWebPage(row.page);
    // Comparing the whole list also proves that exactly one page was opened. In the deposit row
    // the configured address is encoded whole, so its "?a=1&" arrives as "%3Fa%3D1%26", whereas
    // "?q" of a withdrawal stays as written.
    EXPECT_EQ(opened, std::vector<CString>{row.address}) << row.name;
  }
  CClientConfig::GetInstance()->SetClientType(2);

  // A deposit URL that is empty: the digest alone, encoded as one text.
  home.Write("config/zksvrdemo.ini", "[NEWS]\nredirectReport=https://r.example\n");
  CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
  opened.clear();
  OpenAccountWebPage(101);
  ASSERT_EQ(opened.size(), 1u);
  // With no configured address there is no query to extend, so the digest is joined by "?" instead
  // of "&"; encoding turns "?" into %3F and "=" into %3D, and leaves the digest's hex digits
  // alone.
  EXPECT_EQ(opened[0], head + u"fundDepositOnline.do%3FAccountSessionID%3D" + digest);

  // No ticket: the base address alone; no web address: nothing, one log line.
  CConfig::GetInstance()->SetReportTicket(u"", 0);
  opened.clear();
  OpenAccountWebPage(201);
  EXPECT_EQ(opened, std::vector<CString>{u"https://r.example"});
  home.Write("config/zksvrdemo.ini", "[NEWS]\nredirectReport=\n");
  CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
  CConfig::GetInstance()->SetReportTicket(u"TK", 1);
  opened.clear();
  std::vector<CString> boxes;
  // The hook answers 1 in place of a real box, which would wait for a user. It refers to the local
  // list, so it is removed right after the call.
  SetMessageBoxHook([&](const CString& text, UINT, HWND) {
    boxes.push_back(text);
    return 1;
  });
  OpenAccountWebPage(201);
  SetMessageBoxHook({});
  EXPECT_TRUE(opened.empty()) << "a query string without its base is not opened";
  EXPECT_EQ(boxes, std::vector<CString>{u"T64701"}) << "the user is told that the page has no address";
  EXPECT_EQ(Count(Log(), "Account page not opened: no web address"), 1);
}

TEST(UrlEncodeUtf8, LettersDigitsSpacesAndTheRest) {
  // Space and tab both become "+". The marks "-_.~" are encoded too, though many encoders leave
  // them, so the output must not be compared with theirs.
  EXPECT_EQ(UrlEncodeUtf8(u"aZ09 \t-_.~&=:/?"), "aZ09++%2D%5F%2E%7E%26%3D%3A%2F%3F");
  // The character is U+5B58, three bytes in UTF-8, and each byte becomes "%" with two upper-case
  // hex digits.
  EXPECT_EQ(UrlEncodeUtf8(u"存"), "%E5%AD%98");
  EXPECT_EQ(UrlEncodeUtf8(u""), "");
}

// The menu text must match exactly: the deposit text with a trailing space does nothing. Matching
// texts lead to the web login with codes 100 to 600, except online service, which opens its
// configured address directly.
TEST_F(TradeHelperFunctionsTest, AccountMenuTexts) {
  home.Write("config/zksvrdemo.ini", "[URL]\nOnlineService=https://chat.example/live\n");
  const struct {
    const char16_t* text;
    ::Journal calls;
    std::vector<CString> opened;
  } rows[] = {
      {u"存款", {"track RiskControl ClickIncomeMoney", "weblogin 100 report1"}, {}},
      {u"取款", {"weblogin 200 report1"}, {}},
      {u"更改密码", {"weblogin 300 report1"}, {}},
      {u"更改个人资料", {"weblogin 400 report1"}, {}},
      {u"客户中心", {"weblogin 500 report1"}, {}},
      {u"推荐好友", {"weblogin 600 report1"}, {}},
      {u"在线客服", {"track Advisory Begin"}, {u"https://chat.example/live"}},
      {u"存款 ", {}, {}},
      {u"帮助", {}, {}},
  };
  for (const auto& row : rows) {
    opened.clear();
    Calls();
    OpenAccountMenuPage(row.text);
    EXPECT_EQ(Calls(), row.calls) << CString(row.text).ToUtf8();
    EXPECT_EQ(opened, row.opened) << CString(row.text).ToUtf8();
  }
}

// Stand-ins of the seven trade window classes and of two other windows.
template <int N>
struct StandIn : CWnd {};
template <int N>
bool IsStandIn(const CWnd* w) {
  return dynamic_cast<const StandIn<N>*>(w) != nullptr;
}

TEST_F(TradeHelperFunctionsTest, TradeWindowsByTheirSlots) {
  const TradeWindowKindTest tests[] = {&IsStandIn<0>, &IsStandIn<1>, &IsStandIn<2>, &IsStandIn<3>,
                                       &IsStandIn<4>, &IsStandIn<5>, &IsStandIn<6>};
  for (int slot = 0; slot < 7; ++slot) SetTradeWindowKindTest(TradeWindowSlot(slot), tests[slot]);
  StandIn<0> order;
  StandIn<1> panel;
  StandIn<2> close;
  StandIn<3> account;
  StandIn<4> swap;
  StandIn<5> top;
  StandIn<6> panes;
  StandIn<7> mainView;
  StandIn<8> quoteWindow;
  const struct {
    const char* name;
    const CWnd* object;
    BOOL trade;
  } rows[] = {{"order entry", &order, TRUE},     {"order panel", &panel, TRUE}, {"close dialog", &close, TRUE},
              {"account", &account, TRUE},       {"swap table", &swap, TRUE},   {"panel top", &top, TRUE},
              {"pane manager", &panes, TRUE},    {"main view", &mainView, FALSE},
              {"quote window", &quoteWindow, FALSE}, {"no object", nullptr, FALSE}};
  for (const auto& row : rows) EXPECT_EQ(IsTradeWindow(row.object), row.trade) << row.name;
  SetTradeWindowKindTest(TradeWindowSlot::kAccount, nullptr);
  EXPECT_FALSE(IsTradeWindow(&account)) << "an empty slot never matches";
}

TEST_F(TradeHelperFunctionsTest, ResetForANewLogin) {
  texts.clear();
  links.clear();
  // Empties the log file so that the "Reset." looked for below can only come from this reset.
  home.Write("log/ctl.txt", "");
  journal.clear();
  ResetTradeSession();
  PumpMessages();
  // Closing the trade windows, then the session data (the status bar repainted), in order.
  const auto at = [this](const std::string& e) { return std::find(journal.begin(), journal.end(), e) - journal.begin(); };
  // A missing entry gives the journal's size as its position. Without these two checks, a missing
  // repaint would pass the order comparison, since the size is greater than the position of any
  // entry found.
  ASSERT_LT(at("clear open dialog"), long(journal.size()));
  ASSERT_LT(at("status repaint"), long(journal.size()));
  EXPECT_LT(at("clear open dialog"), at("status repaint"));
  EXPECT_EQ(C().m_nSessionState[0], sessionstate::kIdle) << "the sessions stopped";
  EXPECT_NE(std::find(links.begin(), links.end(), std::pair<int, int>{3, 0}), links.end()) << "the progress window hidden";
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), CString(u"T7012")) << "login state 4 of session 0";
  EXPECT_NE(Log().find("Reset."), std::string::npos);

  // From here the controller object exists without its window, and the reset must leave no trace
  // in the journal.
  DestroyWindow(C().m_hWnd);
  journal.clear();
  ResetTradeSession();
  EXPECT_TRUE(journal.empty()) << "without the controller's window nothing";
  CTradeData::TeardownInstance();  // the shutdown that a gone window skips
}

TEST_F(TradeHelperFunctionsTest, SmallForwards) {
  // Logged-out state.
  EXPECT_FALSE(IsTradeLoggedOut()) << "logged in";
  // Session 0 in kConnected counts as logged out: a connection alone is not a login.
  C().m_nSessionState[0] = sessionstate::kConnected;
  EXPECT_TRUE(IsTradeLoggedOut());

  // Notices, only with the notice flag.
  std::vector<std::string> notices;
  SetWebNoticePageHandler([&](int kind, const CString& page) { notices.push_back(std::to_string(kind) + "[" + page.ToUtf8() + "]"); });
  EXPECT_TRUE(C().m_bNoticeFlag) << "set from the start";
  ShowTradeNotice(4);
  C().m_bNoticeFlag = FALSE;
  ShowTradeNotice(5);
  // Only notice 4 arrives, with an empty page; notice 5 came after the flag was cleared.
  EXPECT_EQ(notices, (std::vector<std::string>{"4[]"}));

  // Codes to the views, only with the main view.
  ShowCodeInViews(kGold, 1);
  shell.mainView = true;
  ShowCodeInViews(kGold, 1);
  // One entry for two calls: the first, made before the main view existed, left nothing behind.
  EXPECT_EQ(Calls(), (::Journal{"show code " + std::to_string(kGold) + " 1"}));

  DiscardString(std::string(1000, 'x'));

  // Without the controller's window.
  DestroyWindow(C().m_hWnd);
  ShowCodeInViews(kGold, 1);
  EXPECT_TRUE(Calls().empty());
  // Session 0 is still in kConnected, yet the answer is now false, because the window is gone.
  EXPECT_FALSE(IsTradeLoggedOut());
  CTradeData::TeardownInstance();  // the shutdown that a gone window skips
}

TEST(TradeHelperFunctions, LoggedOutIsFalseWithoutAController) {
  // This test runs without the fixture, so it depends on earlier tests having reset the global
  // controller pointer.
  ASSERT_EQ(g_pPellantDlg, nullptr);
  EXPECT_FALSE(IsTradeLoggedOut());
}

TEST_F(TradeHelperFunctionsTest, TheQuoteBoardAndChartOpenersReachTheTradeSide) {
  Gold()->buyPrice = 2355.75, Gold()->sellPrice = 2355.25;
  RegisterTradeOrderOpeners();
  // A tile's buy button in trade mode 0 asks the quote board's opener for the order entry.
  QuoteBoardOrders().OpenOrderDialog(kGold, 0, 0);
  EXPECT_EQ(Calls(), (::Journal{"open XAUUSD 1 0.1 " + std::to_string(kGold) + " order", "focus order"}));
  // The chart's opener passes its range of 0 on and is accepted; the quote board's opener, tested
  // below, replaces the range.
  EXPECT_TRUE(ChartOrderOpener().OpenOrderDialogAtPrice(kGold, 0, 0, 0.1));
  EXPECT_EQ(OneClick().submitted.size(), 1u);
}

// A tile's one-click order carries the account kind's range, never 0 (which the server fills at
// any price); an account kind without a range is refused as the chart's one-click refuses it.
TEST_F(TradeHelperFunctionsTest, AQuoteTilesOneClickOrderCarriesTheAccountKindsRange) {
  Gold()->buyPrice = 2355.75, Gold()->sellPrice = 2355.25;
  RegisterTradeOrderOpeners();
  VRM2_DATA_SYMBOL* gold = CInterfaceSymbol::GetInstance()->Find(1);
  // Three different ranges, so that a mix-up of account kinds shows as a wrong number. Kind 0 uses
  // 50, kind 2 uses 20, kind 4 uses 30, and kind 7 has none.
  gold->uRange_ = 50, gold->uRangeKind2 = 20, gold->uRangeKind4 = 30;
  const struct {
    BYTE kind;
    bool sent;
    WORD range;
  } rows[] = {{0, true, 50}, {2, true, 20}, {4, true, 30}, {7, false, 0}};
  for (const auto& row : rows) {
    VRM2_ACCOUNT_INFO account = Store().GetCurrentAccount();
    account.Status = row.kind;
    Store().SetCurrentAccount(account);
    OneClick().submitted.clear();
    Boxes();
    // The range argument is 0 in every row, so a range found in the submitted order was filled in
    // on the way.
    EXPECT_EQ(QuoteBoardOrders().OpenOrderDialogAtPrice(kGold, 0, 0, 0.1), row.sent) << int(row.kind);
    ASSERT_EQ(OneClick().submitted.size(), row.sent ? 1u : 0u) << int(row.kind);
    if (row.sent) EXPECT_EQ(OneClick().submitted[0].range, row.range) << int(row.kind);
    else EXPECT_EQ(Boxes(), std::vector<CString>{u"T65734"});
  }
  // No quote yet: no price to send, and the user is told.
  VRM2_ACCOUNT_INFO account = Store().GetCurrentAccount();
  // The last row left kind 7 in the account. Kind 0 has a range, so the refusal below can only
  // come from the missing quote.
  account.Status = 0;
  Store().SetCurrentAccount(account);
  Gold()->buyPrice = Gold()->sellPrice = 0;
  OneClick().submitted.clear();
  Boxes();
  EXPECT_FALSE(QuoteBoardOrders().OpenOrderDialogAtPrice(kGold, 0, 0, 0.1));
  EXPECT_TRUE(OneClick().submitted.empty());
  EXPECT_EQ(Boxes(), std::vector<CString>{u"产品数据装载中..."});
}

}  // namespace
