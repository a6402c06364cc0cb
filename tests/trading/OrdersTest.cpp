// Order traffic of the controller: the refusal chain of the openings, the order entry and the
// line edits, cancels and closes from chart lines, one-click orders, and the server's answers
// matched to the requests.
#include "ProductsKit.h"
#include "SessionKit.h"
#include "marketdata/State.h"
#include "platform/win/qt/MessageBox.h"
#include "shell/TradeSymbolMapping.h"
#include "support/ScriptedListener.h"
#include "trading/TradeMessageLog.h"
#include "trading/TradeOrders.h"

namespace {

// Puts the controller into a logged-in state with one tradable product, gold, and no real broker.
// Requests that go out end at the listener, and the server's answers are played by calling the
// controller's handlers directly, so a test decides their order and content.
class OrdersTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
    // The trade side must be started before session 0 can be connected to the listener, and the
    // session state is then written by hand because no login exchange takes place here.
    Start(FALSE);
    ASSERT_TRUE(ConnectSessionZero(listener.Port()));
    C().m_nSessionState[0] = sessionstate::kLoggedIn;
    SetNetState(3);
    SetTradeServerTime(kit::Weekday());
    VRM2_DATA_SYMBOL gold = Symbol(1, u"XAUUSD", u"101", 2);
    // Load has to come before FindProduct below, whose result is used without a null check.
    Load(gold);
    TradeAllWeek(1);
    ProductEntry* p = Store().FindProduct("XAUUSD");
    // Both prices carry a third decimal on purpose: OneClickOrders expects them at two digits,
    // 2350.36 for direction 1 and 2350.00 for direction 2.
    p->buyPrice = 2350.356, p->sellPrice = 2350.004;
    LoginUserInfo user;
    user.accountNumber = 80001;
    Store().SetUserInfo(user);
    VRM2_ACCOUNT_INFO account;
    // The 80001 and the 3 are also the values the cancel test expects in the frame that reaches
    // the listener.
    account.AccID = 80001, account.GroupID = 3;
    Store().SetCurrentAccount(account);
    // Trade symbols map to codes through the dictionary (an "fx" group).
    FileDict({Code("101", u"XAUUSD")});
    VRM2_GROUP_INFO group;
    group.Name = u"demo-fx";
    Store().SetGroupInfo(group);
    ClassifyServerKind();
    SetServerKindKnown(true);
    // Emptied last, so that messages and journal entries left by the set-up don't count in a
    // test's exact comparisons.
    TradeMessageLog::GetInstance()->ClearLists();
    journal.clear();
  }
  void TearDown() override {
    // OneClickOrders installs a handler that captures a local vector by reference. That vector is
    // gone once the test body returns, so the handler must be removed before anything else here
    // can show a box.
    SetMessageBoxService(nullptr);
    CInterfaceSymbol::GetInstance()->Clear();
    SessionTest::TearDown();
    SetTradeServerTime(0);
    SetServerKindKnown(false);
    CData::DeleteInstance();
    CState::DeleteInstance();
  }
  // With state 3 the openings pass; the refusal table uses 2 and 0 for market data that is down.
  static void SetNetState(int state) { CState::GetInstance()->ChangeNetState(NetStateRecord{state, 1, 0}); }
  // The casts in these four accessors are unchecked: they hold only while the controller's dialogs
  // are the Fake classes, and the pointers must not be null.
  FakeOrderDialogOdd& Odd() { return *static_cast<FakeOrderDialogOdd*>(C().m_pDlgOdd.get()); }
  FakeCloseDialog& Close() { return *static_cast<FakeCloseDialog*>(C().m_pDlgPingCang.get()); }
  FakeStopLossDialog& StopLoss() { return *static_cast<FakeStopLossDialog*>(C().m_pDlgStopLose.get()); }
  FakeOneClickPanel& OneClick() { return *static_cast<FakeOneClickPanel*>(C().m_pDlgFlashTrade.get()); }
  // The texts the controller showed through 0x58F, and the captioned boxes, since the last call.
  std::vector<CString> Shown() {
    // Messages are handled first; a text still waiting in the queue would otherwise be missing
    // here and turn up in the next call's result.
    PumpMessages();
    std::vector<CString> out;
    for (const auto& b : shell.boxes) out.push_back(b.text);
    shell.boxes.clear();
    return out;
  }
  // The journal entries of the dialogs, the panel and the K-line views, since the last call (what
  // the market notices bring, quotes and the panel's refreshes, left out).
  ::Journal Calls() {
    ::Journal out;
    // These are compared as prefixes: "pending rows" is dropped while "pending result 41 0 0
    // order" stays. A new kind of background entry needs its prefix here, or the exact journal
    // comparisons below fail.
    const char* skipped[] = {"create", "lang", "skin", "log ", "status log", "account line", "names", "pending rows",
                             "quote "};
    for (const std::string& e : journal)
      if (std::none_of(std::begin(skipped), std::end(skipped), [&](const char* p) { return e.rfind(p, 0) == 0; }))
        out.push_back(e);
    // Reading also empties the journal, so a caller that needs the entries twice must keep the
    // result, and a bare Calls() serves to discard what came before.
    journal.clear();
    return out;
  }
  // A buy of 0.1 at 2300 with take-profit 2400. No stop-loss is set, which the chart-line test
  // expects to read as 0.00. The tables use status 1 for an active order, 2 for cancelled by the
  // user, 5 for cancelled by the system and 6 for rejected.
  static VRM2_DATA_ORDER Pending(DWORD id, BYTE status = 1, DWORD request = 0) {
    VRM2_DATA_ORDER o;
    o.id = id, o.type = 2, o.status = status, o.direction = 1, o.symbol = u"XAUUSD", o.volume = 0.1, o.price = 2300;
    o.takeProfit = 2400, o.requestId = request, o.time = 2000000000, o.cancelTime = 2000000001;
    return o;
  }

  // Writes to the store directly instead of going through OnOrderAdded, so a test can begin with
  // an order that is already known.
  static void Keep(const VRM2_DATA_ORDER& order) { Store().AddOrder(&order); }

  // As a member it exists before SetUp asks for its port and is destroyed only after TearDown has
  // run.
  ScriptedListener listener{nullptr};
};

// Each row breaks the passing state in one way, except the first, which breaks login and market
// data together: only the login text may appear, which proves the order of those two checks.
TEST_F(OrdersTest, TheRefusalChainStopsAtTheFirstFailingCheck) {
  VRM2_DATA_SYMBOL quoteOnly = Symbol(2, u"USDX", u"131"), closed = Symbol(3, u"OFF", u"201");
  closed.Tradable = 0;
  VRM2_DATA_SYMBOL reference = Symbol(4, u"REF", u"202"), closeOnly = Symbol(5, u"CLS", u"203"), expired = Symbol(6, u"FUT", u"204");
  // The validity from 1 to 2 ended long before the server time the fixture sets, so the product is
  // refused for its dates and not for its Tradable value.
  reference.Tradable = 2, closeOnly.Tradable = 3, expired.type = 2, expired.starttime = 1, expired.endtime = 2;
  for (const VRM2_DATA_SYMBOL& s : {quoteOnly, closed, reference, closeOnly, expired}) {
    Load(s);
    // Trading hours are opened for these products too, so that a closed session can't be the
    // reason for a refusal.
    TradeAllWeek(s.id);
  }
  DictRecord quote = Code("131", u"USDX");
  // This dictionary field is what makes code 131 quote-only; its trade symbol is loaded unchanged.
  // The text is T32030, the same as for a product with Tradable 2.
  quote.typeKey[0] = 3;
  FileDict({quote});

  const struct {
    const char* name;
    std::function<void()> setup;
    const char* source;
    std::vector<CString> shown;
    bool opened;
  } rows[] = {
      {"not logged in (market data down too)", [this] { C().m_nSessionState[0] = 0, SetNetState(0); }, "101", {u"T32024"}, false},
      {"market data down", [] { SetNetState(2); }, "101", {u"T60754"}, false},
      {"quote-only code", {}, "131", {u"T32030"}, false},
      {"not tradable", {}, "201", {u"T30915"}, false},
      {"reference quotes only", {}, "202", {u"T32030"}, false},
      {"close only", {}, "203", {u"T30921"}, false},
      {"outside its validity", {}, "204", {u"T30918"}, false},
      {"unknown product", {}, "999", {u"T10027"}, false},
      {"the order entry is open waiting for the broker's answer", [this] { Odd().showing = 1, Odd().waiting = true; }, "101", {}, false},
      {"the close dialog is open", [this] { Close().showing = 1; }, "101", {}, false},
      {"the stops dialog is open", [this] { StopLoss().showing = 1; }, "101", {}, false},
      {"the order entry is open on its input or result page: it is filled anew", [this] { Odd().showing = 1; }, "101", {}, true},
      {"every check passes", {}, "101", {}, true},
  };
  for (const auto& row : rows) {
    // Rows change shared state, so the full passing state is restored before each one; a row's
    // setup then applies only its own change.
    C().m_nSessionState[0] = sessionstate::kLoggedIn;
    SetNetState(3);
    Odd().showing = 0, Odd().waiting = false, Close().showing = 0, StopLoss().showing = 0;
    // Hidden here so that the visibility check at the end of the loop can only be met by the call
    // under test bringing the window up.
    ShowWindow(Odd().GetTradeHwnd(), SW_HIDE);
    if (row.setup) row.setup();
    Calls();
    // The symbol stays XAUUSD for every row, yet 201 or 999 is refused although gold itself would
    // pass: the product checked is the one found by code, not by this name.
    OpenOrderEntry(PackCode3(row.source), 1, 0, "XAUUSD");
    EXPECT_EQ(Shown(), row.shown) << row.name;
    const ::Journal calls = Calls();
    if (row.opened) {
      EXPECT_EQ(calls, (::Journal{"open XAUUSD 1 0.1 " + std::to_string(PackCode3("101")) + " order", "focus order"}));
    } else {
      // Nothing opens; the dialog up is only brought to the top (the close dialog's own show).
      const bool closeUp = Close().showing == 1;
      EXPECT_EQ(calls, closeUp ? ::Journal{"show close"} : ::Journal{}) << row.name;
    }
    // Holds for one row only, the entry waiting for its answer. The close and stops rows leave
    // Odd().showing at 0.
    if (Odd().showing && !row.opened) { EXPECT_TRUE(IsWindowVisible(Odd().GetTradeHwnd())) << "brought to the top"; }
  }
}

TEST_F(OrdersTest, ChartLinesOpenTheDialogsOnCopies) {
  Keep(Pending(41));
  auto* entry = new VRM2_CHICANG_INDENT;
  // The key is the largest DWORD, 2^32 - 1, so an id that passes through a signed 32-bit number on
  // its way between text and value would no longer match.
  entry->key = u"4294967295", entry->symbol = "XAUUSD", entry->stopLoss = 2200, entry->takeProfit = 2500;
  Store().AddPositionEntry(entry);
  // The price 2310 replaces one field chosen by the kind. For order 41, kind 4 turns 2300 into
  // 2310, kind 5 the empty stop-loss, kind 6 the take-profit 2400. For the position, kind 1
  // replaces the stop-loss 2200 and kind 2 the take-profit 2500. Id 77 is in neither list, so
  // nothing opens.
  const struct {
    DWORD id;
    int kind;
    bool price;
    ::Journal calls;
  } rows[] = {
      {41, 4, true, {"modify 41 4 2310.00 0.00 2400.00 order", "focus order"}},
      {41, 5, true, {"modify 41 5 2300.00 2310.00 2400.00 order", "focus order"}},
      {41, 6, true, {"modify 41 6 2300.00 0.00 2310.00 order", "focus order"}},
      {41, 4, false, {"modify 41 4 2300.00 0.00 2400.00 order", "focus order"}},
      {4294967295u, 1, true, {"open 4294967295 1 2310.00 2500.00 stoploss", "reset 1 stoploss"}},
      {4294967295u, 2, true, {"open 4294967295 2 2200.00 2310.00 stoploss", "reset 2 stoploss"}},
      {4294967295u, 3, false, {"open 4294967295 3 2200.00 2500.00 stoploss", "reset 3 stoploss"}},
      {77, 4, true, {}},
      {77, 1, true, {}},
  };
  for (const auto& row : rows) {
    Calls();
    if (row.price) EditTradeLineAtPrice(PackCode3("101"), row.id, row.kind, 2310);
    else EditTradeLine(PackCode3("101"), row.id, row.kind);
    EXPECT_EQ(Calls(), row.calls) << row.id << " kind " << row.kind;
  }
  // The first row handed the dialog a price of 2310; had it been written to the stored order
  // instead of a copy, it would show here.
  EXPECT_EQ(Store().FindOrder(41)->price, 2300) << "the store's order is not changed";
}

TEST_F(OrdersTest, CancelsAndClosesFromChartLines) {
  Keep(Pending(41));
  // Ids are compared relative to this value, so the test doesn't depend on how many requests were
  // numbered earlier.
  const DWORD before = TradeRequestSequence;
  shell.boxAnswer = 2;  // Cancel
  CloseOrCancelTradeLine(PackCode3("101"), 41, 4);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, CString(u"T31015"));
  EXPECT_EQ(shell.boxes[0].caption, CString(u"T31018"));
  // 0x21 is MB_OKCANCEL with MB_ICONQUESTION: the user can still back out, unlike the 0x30 box
  // further down, a warning with OK alone.
  EXPECT_EQ(shell.boxes[0].style, 0x21);
  EXPECT_EQ(TradeRequestSequence, before) << "Cancel takes no request id";
  shell.boxAnswer = 1;  // OK
  CloseOrCancelTradeLine(PackCode3("101"), 41, 4);
  EXPECT_EQ(TradeRequestSequence, before + 1);
  ASSERT_TRUE(Store().FindRequest(before + 1));
  // Kind 8 marks a cancel. The answer table below uses the same kind to show that both a cancel
  // and its refusal release the request.
  EXPECT_EQ(*Store().FindRequest(before + 1), 8);
  // The frame arrives over a socket, so it has to be waited for; the fatal assertion also keeps
  // back() from being called on an empty list.
  ASSERT_TRUE(listener.WaitForFrames(1));
  wire::CancelOrderRequest sent;
  ASSERT_TRUE(wire::Decode(listener.Received().back().payload, &sent));
  EXPECT_EQ(listener.Received().back().command, wire::CMD_ORDER_CANCEL);
  // Stamped with its send time on the broker's clock (the test's server time), which the broker
  // holds it to.
  EXPECT_GE(sent.time, kit::Weekday());
  EXPECT_LT(sent.time, kit::Weekday() + 60);
  // The time was checked as a range above. Clearing it lets the remaining fields be compared
  // exactly in one step.
  sent.time = 0;
  EXPECT_EQ(sent, (wire::CancelOrderRequest{41, 80001, before + 1, 3}));

  // Closing a position: a product that may not be closed says why; otherwise the close dialog.
  const struct {
    int enable, tradable;
    CString text;
  } states[] = {{1, 0, u"T33300"}, {1, 2, u"T33300"}, {1, 3, u"T30921"}, {3, 1, u"T30918"}, {0, 1, u"T10027"}, {2, 2, u"T10027"},
                {-1, -1, u"T46150"}, {-1, 1, u"T10027"}};
  // The two values decide together: tradable 2 gives T33300 with enable 1 but T10027 with enable
  // 2, and -1 for enable gives T46150 only when tradable is -1 as well.
  for (const auto& s : states) EXPECT_EQ(GetSymbolStateText(s.enable, s.tradable), s.text) << s.enable << " " << s.tradable;
  VRM2_DATA_SYMBOL reference = Symbol(2, u"REF", u"202");
  // The same Tradable value gives T32030 when a position is to be opened and T33300 here, where
  // one is to be closed.
  reference.Tradable = 2;
  Load(reference);
  TradeAllWeek(2);
  _st_Data2_Pos refPosition, goldPosition;
  refPosition.PositionId = 7, refPosition.symbol = u"REF";
  goldPosition.PositionId = 8, goldPosition.symbol = u"XAUUSD";
  Store().AddPosition(refPosition);
  Store().AddPosition(goldPosition);
  // The cancel part left its boxes in the list, which would upset the count of one expected below.
  shell.boxes.clear();
  Calls();
  CloseOrCancelTradeLine(PackCode3("202"), 7, 0);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, CString(u"T33300"));
  EXPECT_EQ(shell.boxes[0].style, 0x30);
  CloseOrCancelTradeLine(PackCode3("101"), 8, 0);
  EXPECT_EQ(Calls(), (::Journal{"open position 8 1 close", "popup close"}));
  CloseOrCancelTradeLine(PackCode3("101"), 99, 0);  // unknown: nothing
  EXPECT_TRUE(Calls().empty());
}

TEST_F(OrdersTest, OneClickOrders) {
  std::vector<CString> systemBoxes;
  // Two channels are watched in this test: the message for a full account comes through this
  // service, the one for bad lots through shell.boxes.
  SetMessageBoxService([&](HWND, const CString& text, const CString& caption, UINT) {
    systemBoxes.push_back(text + u"|" + caption);
    return IDOK;
  });
  // 60 positions and 40 pending orders: full.
  for (DWORD i = 1; i <= 60; ++i) {
    _st_Data2_Pos p;
    p.PositionId = i;
    Store().AddPosition(p);
  }
  for (DWORD i = 1; i <= 40; ++i) Keep(Pending(1000 + i));
  // 60 positions and 40 orders count together, and the 100 in the expected text is that limit. The
  // panel must not receive an order at all.
  EXPECT_FALSE(SubmitOneClickOrder(PackCode3("101"), 1, 30, 0.1));
  EXPECT_EQ(systemBoxes, (std::vector<CString>{u"T46174 100|T31018"}));
  EXPECT_TRUE(OneClick().submitted.empty());
  // Takes the first of the pending orders, ids 1001 to 1040, away again. That leaves 99 entries,
  // so the rows below get past the limit.
  Store().RemoveOrder(1001);

  const struct {
    double lots;
    int direction;
    bool sent;
    double price;
  } rows[] = {{0.00001, 1, false, 0}, {0.0001, 1, true, 2350.36}, {0.5, 2, true, 2350.00}};
  // The first two rows enclose the smallest volume: 0.00001 lots is treated as zero and refused,
  // 0.0001 is sent.
  for (const auto& row : rows) {
    OneClick().submitted.clear();
    shell.boxes.clear();
    EXPECT_EQ(SubmitOneClickOrder(PackCode3("101"), row.direction, 30, row.lots), row.sent) << row.lots;
    if (!row.sent) {
      ASSERT_EQ(shell.boxes.size(), 1u);
      EXPECT_EQ(shell.boxes[0].text, CString(u"闪电下单手数不能小于等于0！"));
      continue;
    }
    ASSERT_EQ(OneClick().submitted.size(), 1u);
    const VRM2_DATA_ORDER& o = OneClick().submitted[0];
    EXPECT_EQ(o.accountId, 80001u);
    EXPECT_EQ(o.direction, row.direction);
    EXPECT_EQ(o.type, 1);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.symbol, CString(u"XAUUSD"));
    EXPECT_EQ(o.volume, row.lots);
    EXPECT_EQ(o.range, 30);
    EXPECT_EQ(o.validity, 1);
    EXPECT_DOUBLE_EQ(o.price, row.price) << "the price of the direction at the symbol's digits";
  }
  // The last row's 0.5 lots is what remains stored for the symbol, written with two decimals; the
  // 0.0001 sent before it has been replaced.
  EXPECT_NE(home.Read("UserData/80001/OrderInfo.ini").find("[XAUUSD]\nHands=0.50"), std::string::npos);
  // From here the panel reports that its submit didn't start, and the caller has to pass that on
  // as false.
  OneClick().startResult = 0;
  EXPECT_FALSE(SubmitOneClickOrder(PackCode3("101"), 1, 30, 0.5)) << "the panel's submit did not start";
  EXPECT_FALSE(SubmitOneClickOrder(PackCode3("999"), 1, 30, 0.5));
  // One text for two failed calls: the unknown code 999 is explained to the user, while the
  // panel's failed start adds no text here.
  EXPECT_EQ(Shown(), (std::vector<CString>{u"T10027"}));
}

TEST_F(OrdersTest, AnswersAreMatchedToTheirRequests) {
  // The chart code as the journal prints it in "klines <code> <id> 7 <action>". In the rows below
  // the action is 1 for an added order, 2 for a changed one and 0 for a removed one.
  const std::string code = std::to_string(PackCode3("101"));
  const CString rejectedLine = u"XAUUSD #41 系统拒绝 ";
  // Builds the server's answer to an order; request is the id that ties it to a registered
  // request. Type 8 in place of the default 1 makes it the answer to a close.
  auto market = [](DWORD id, DWORD request, BYTE type = 1) {
    VRM2_DATA_ORDER o;
    o.id = id, o.refId = id, o.type = type, o.status = 1, o.symbol = u"XAUUSD", o.volume = 0.3, o.requestId = request;
    return o;
  };
  // The comment holds a "%s" on purpose: it must reach the log unchanged, as the refused modify
  // row checks, and not be taken as a format.
  auto simple = [](WORD cmd, DWORD id, int ret, DWORD msgid) { return VRM2_SIMPLE_RESPONSE{cmd, id, ret, u"c%s", msgid}; };
  // A row registers its request in setup, delivers one answer, and then compares the journal, the
  // requests left open and any further state. With an empty registered list no request is checked.
  struct Row {
    const char* name;
    std::function<void()> setup;
    std::function<void()> answer;
    ::Journal calls;
    std::vector<std::pair<DWORD, bool>> registered;  // request id, still registered
    std::function<void()> check;
  };
  // The rows run in order on one store and one message log, and several build on earlier ones: the
  // hidden entry must still hold order 5 from the first row, and order 41 is added, repeated,
  // modified and rejected in turn. Moving or removing a row can break later ones.
  const Row rows[] = {
      {"market, kind 1, entry visible", [&] { Store().RegisterRequest(11, 1), ShowWindow(Odd().GetTradeHwnd(), SW_SHOW); },
       [&] { C().OnOrderAdded(market(5, 11)); }, {}, {{11, false}},
       [&] {
         EXPECT_EQ(Odd().stored.id, 5u);
         // The 0.3 is the volume of the answered order, so the product's last volume follows the
         // broker's answer.
         EXPECT_EQ(Store().FindProduct("XAUUSD")->lastVolume, 0.3);
       }},
      {"market, kind 1, entry hidden", [&] { Store().RegisterRequest(12, 1), ShowWindow(Odd().GetTradeHwnd(), SW_HIDE); },
       [&] { C().OnOrderAdded(market(6, 12)); }, {}, {{12, false}}, [&] { EXPECT_EQ(Odd().stored.id, 5u); }},
      {"market, kind 2", [&] { Store().RegisterRequest(13, 2); }, [&] { C().OnOrderAdded(market(7, 13)); }, {}, {{13, false}},
       [&] { EXPECT_EQ(OneClick().stored.id, 7u); }},
      {"market, another kind", [&] { Store().RegisterRequest(14, 3); }, [&] { C().OnOrderAdded(market(8, 14)); }, {}, {{14, true}}, {}},
      {"close, kind 5", [&] { Store().RegisterRequest(15, 5), ShowWindow(Close().GetTradeHwnd(), SW_SHOW); },
       [&] { C().OnOrderAdded(market(9, 15, 8)); }, {}, {{15, false}}, [&] { EXPECT_EQ(Close().stored.id, 9u); }},
      {"pending, kind 3, active", [&] { Store().RegisterRequest(16, 3), ShowWindow(Odd().GetTradeHwnd(), SW_SHOW); },
       [&] { C().OnOrderAdded(Pending(41, 1, 16)); },
       {"pending result 41 0 0 order", "row add 41 panel", "klines " + code + " 41 7 1", "pending result 41 0 0 order"},
       {{16, false}}, [&] { EXPECT_TRUE(Store().FindOrder(41)); }},
      {"the same pending order again", {}, [&] { C().OnOrderAdded(Pending(41)); }, {"pending result 41 0 0 order"}, {}, {}},
      {"pending modified, kind 4", [&] { Store().RegisterRequest(17, 4); },
       [&] {
         VRM2_DATA_ORDER o = Pending(41, 1, 17);
         o.price = 2290;
         C().OnOrderUpdated(o);
       },
       {"klines " + code + " 41 7 2", "row update 41 panel", "pending result 41 0 1 order"}, {{17, false}},
       [&] {
         // The store must hold the new price while the message shows the old one too, so the
         // previous order has to be read before it is replaced.
         EXPECT_EQ(Store().FindOrder(41)->price, 2290);
         EXPECT_NE(TradeMessageLog::GetInstance()->Messages().back().text.Find(u"挂单价格：2300.00 -> 2290.00"), -1);
       }},
      {"pending cancelled by the user (status 2)", [&] { Keep(Pending(42)); },
       [&] { C().OnOrderUpdated(Pending(42, 2)); }, {"row remove 42 panel", "klines " + code + " 42 7 0"}, {},
       [&] {
         EXPECT_FALSE(Store().FindOrder(42));
         // The newest message is still the one from the modify row, which shows that an update
         // with status 2 writes none of its own.
         EXPECT_EQ(TradeMessageLog::GetInstance()->Messages().back().title, CString(u"修改挂单")) << "no cancel line";
       }},
      {"pending rejected (status 6)", [&] { Keep(Pending(41)); }, [&] { C().OnOrderUpdated(Pending(41, 6)); },
       {"row remove 41 panel", "klines " + code + " 41 7 0"}, {},
       [&] { EXPECT_EQ(TradeMessageLog::GetInstance()->Messages().back().text, rejectedLine); }},
      {"cancelled by hand", [&] { Keep(Pending(43)), Store().RegisterRequest(18, 8); },
       [&] { C().OnOrderCancelled(43, Pending(43, 2), 0, 18); }, {"row remove 43 panel", "klines " + code + " 43 7 0"},
       {{18, false}},
       [&] {
         // A cancel with a registered request does leave a message, in contrast to the status 2
         // update above, and the order goes from the store as well.
         EXPECT_FALSE(Store().FindOrder(43));
         EXPECT_EQ(TradeMessageLog::GetInstance()->Messages().back().text, CString(u"XAUUSD #43 手动取消"));
       }},
      {"cancelled by the system", {}, [&] { C().OnOrderCancelled(44, Pending(44, 5), 1, 0); }, {"klines " + code + " 44 7 0"}, {},
       [&] { EXPECT_EQ(TradeMessageLog::GetInstance()->Messages().back().text, CString(u"XAUUSD #44 系统取消 ")); }},
      {"order list refused with 0", {}, [&] { C().OnSimpleResponse(simple(wire::CMD_ORDER_LIST, 0, 0, 0)); }, {}, {},
       [&] { EXPECT_EQ(C().m_nSessionState[0], sessionstate::kLoggedIn); }},
      {"market order refused, kind 1", [&] { Store().RegisterRequest(19, 1), ShowWindow(Odd().GetTradeHwnd(), SW_SHOW); },
       [&] { C().OnSimpleResponse(simple(wire::CMD_ORDER_ADD, 0, 130, 19)); }, {"market result none 130 order"}, {{19, false}},
       [&] { EXPECT_EQ(TradeMessageLog::GetInstance()->Messages().back().title, CString(u"市价开仓")); }},
      {"one-click refused, kind 2", [&] { Store().RegisterRequest(20, 2); },
       [&] { C().OnSimpleResponse(simple(wire::CMD_ORDER_ADD, 0, 130, 20)); }, {"result none 130 oneclick"}, {{20, false}}, {}},
      // Answered, so the order's next cancel can go.
      {"cancel refused, kind 8", [&] { Store().RegisterRequest(21, 8); },
       [&] { C().OnSimpleResponse(simple(wire::CMD_ORDER_CANCEL, 41, 130, 21)); }, {}, {{21, false}},
       [&] { EXPECT_EQ(TradeMessageLog::GetInstance()->Messages().back().title, CString(u"撤单")); }},
      {"close refused, kind 5", [&] { Store().RegisterRequest(22, 5), ShowWindow(Close().GetTradeHwnd(), SW_SHOW); },
       [&] { C().OnSimpleResponse(simple(wire::CMD_ORDER_ADD, 0, 130, 22)); }, {"result 130 close"}, {{22, false}}, {}},
      {"no request, the one-click panel's order", [&] { OneClick().stored.id = 61; },
       [&] { C().OnSimpleResponse(simple(wire::CMD_ORDER_UPDATE, 61, 130, 999)); }, {"result none 130 oneclick"}, {}, {}},
      {"modify without request, result 0: the entry only", [&] { Odd().stored.id = 41, Keep(Pending(41)); },
       [&] { C().OnSimpleResponse(simple(wire::CMD_ORDER_MODIFY, 41, 0, 999)); }, {"market result none 0 order"}, {},
       [&] { EXPECT_TRUE(Store().FindOrder(41)) << "neither logged nor removed"; }},
      {"modify without request, refused", {}, [&] { C().OnSimpleResponse(simple(wire::CMD_ORDER_MODIFY, 41, 130, 999)); },
       {"market result none 130 order", "row remove 41 panel", "klines " + code + " 41 7 0"}, {},
       [&] {
         // Without a registered request the result decides: 0 in the row before kept order 41,
         // while 130 removes it from the store, the panel and the chart.
         EXPECT_FALSE(Store().FindOrder(41));
         EXPECT_NE(Log().find("CPellantDlg::OnOrderSystem ,id=41,ret=130,comment=\"c%s\""), std::string::npos);
       }},
      {"stops refused, kind 7", [&] { Store().RegisterRequest(23, 7); },
       [&] { C().OnSimpleResponse(simple(wire::CMD_POSITION_UPDATE, 8, 130, 23)); }, {"update result 130 stoploss"},
       {{23, false}}, {}},
      // Last: the failure path closes the trade windows and stops the sessions.
      {"order list refused with 9", {}, [&] { C().OnSimpleResponse(simple(wire::CMD_ORDER_LIST, 0, 9, 0)); },
       {"clear panel", "clear close", "top close", "clear open dialog", "status repaint", "refresh account"}, {},
       [&] { EXPECT_EQ(C().m_nSessionState[0], sessionstate::kIdle) << "the login ends"; }},
  };
  for (const Row& row : rows) {
    if (row.setup) row.setup();
    // Discards what setup wrote to the journal, so that the comparison covers the answer alone.
    Calls();
    row.answer();
    EXPECT_EQ(Calls(), row.calls) << row.name;
    for (const auto& [request, registered] : row.registered)
      EXPECT_EQ(Store().FindRequest(request) != nullptr, registered) << row.name << " request " << request;
    if (row.check) row.check();
    // Stops at the first failing row, since later rows rely on the state this one should have left
    // and would only add misleading failures.
    if (HasFailure()) {
      ADD_FAILURE() << "at row: " << row.name;
      break;
    }
  }
}

}  // namespace
