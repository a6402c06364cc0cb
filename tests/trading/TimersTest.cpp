// The controller's timers, the keep-alive silence rule, the market stores' change notices (quotes
// into the products and on to the order dialogs and panel), the order request message and the
// device registration.
#include <json/json.h>

#include <sstream>

#include "QuotedControllerKit.h"
#include "core/ServerTime.h"
#include "core/StartupConstants.h"
#include "fakes/FakeKDataLibrary.h"
#include "support/HttpTestServer.h"
#include "trading/TradeOrders.h"
#include "trading/TradeStart.h"

namespace {

using namespace quotedkit;

using TimersTest = QuotedControllerTest;

// Each row arms a timer, moves the clock by one period so that it fires once, and then kills it.
// The result of KillTimer shows whether the handler had already stopped the timer itself.
TEST_F(TimersTest, TheTimerTable) {
  const struct {
    const char* name;
    UINT_PTR id;
    UINT period;
    std::function<void()> before;
    std::function<void()> check;
    bool stillRunning;
  } rows[] = {
      {"100: the market server's clock to the container", trademsg::kTimerQuotes, 500,
       [] { SetMarketServerTime(DWORD(kWednesday)); },
       [this] { EXPECT_EQ(C().m_wndTrade.GetSvrTime(), std::uint64_t(GetMarketServerTime()) * 1000); }, true},
      {"101: the trade server's time asked for", trademsg::kTimerServerTimeRequest, 30000, {},
       [this] { EXPECT_TRUE(PumpUntil([this] { return Received(wire::CMD_SERVER_GET_TIME) == 1; })); }, true},
      {"103: the session clock from the trade server's", trademsg::kTimerClock, 500, [] { g_nCurrentTimeMs = 0; },
       [] { EXPECT_EQ(g_nCurrentTimeMs, GetServerTime() * 1000); }, true},
      {"201: nothing", trademsg::kTimerMsgSvrLogin, 15000, {}, [this] { EXPECT_TRUE(Calls().empty()); }, true},
      {"401: the owner hidden", trademsg::kTimerSecond, 1000, [this] { owner.ShowWindow(SW_HIDE); }, {}, true},
      {"401: the owner visible", trademsg::kTimerSecond, 1000, [this] { owner.ShowWindow(SW_SHOW); }, {}, false},
      {"501: stops itself", trademsg::kTimerLoginSettle, 3000, {}, {}, false},
      {"310: once", trademsg::kTimerDeviceRegistration, 10, {}, {}, false},
  };
  // Rows may leave before or check empty, and calling an empty std::function throws, hence the two
  // tests. Anything that before records is dropped by Calls(), so the row for 201 sees what its
  // timer did and nothing else.
  for (const auto& row : rows) {
    if (row.before) row.before();
    Calls();
    C().SetTimer(row.id, row.period);
    Tick(row.period);
    if (row.check) row.check();
    EXPECT_EQ(bool(C().KillTimer(row.id)), row.stillRunning) << row.name;
  }
}

TEST_F(TimersTest, KeepAliveRequestsAndTheSilenceRule) {
  C().SetTimer(trademsg::kTimerKeepAlive0, 10000);
  Tick(10000);
  ASSERT_TRUE(PumpUntil([this] { return Received(wire::CMD_KEEPALIVE) == 1; }));
  // From here on the rows send WM_TIMER themselves, so the real timer is stopped to keep it from
  // adding checks of its own.
  C().KillTimer(trademsg::kTimerKeepAlive0);

  // An answer stamps its session's tick (session 1 also restarts its countdown).
  C().m_nMsgSvrCountdown = 3;
  ::PostMessageW(C().m_hWnd, trademsg::kKeepAlive, 1, 0);
  PumpMessages();
  EXPECT_EQ(C().m_dwLastKeepAlive[1], GetTickCount());
  // The countdown was set to 3 above, so 30 can only come from the answer.
  EXPECT_EQ(C().m_nMsgSvrCountdown, 30);

  // The limit is inclusive: 179999 ms of silence are accepted and 180000 are not. A tick of 0
  // means that no answer has come yet, and such a session is not counted as silent however long it
  // waits.
  const struct {
    const char* name;
    int session;
    DWORD answeredMsAgo;  // 0: never answered
    UINT lost;            // the lost message posted, 0 none
  } rows[] = {
      {"session 0 never answered", 0, 0, 0},
      {"session 0, 179.999 s of silence", 0, 179999, 0},
      {"session 0, 180 s of silence", 0, 180000, trademsg::kDisconnect0},
      {"session 1, 180 s of silence: its own lost message", 1, 180000, trademsg::kDisconnect1},
      {"session 0, the tick count wrapped meanwhile", 0, 200000, trademsg::kDisconnect0},
  };
  // Silence is an unsigned difference, which survives the wrap. For example, at tick 110000 an
  // answer 200000 ms ago is stored as 4294877296, and subtracting that from 110000 in 32 bits
  // gives 200000 again.
  for (const auto& row : rows) {
    home.Write("log/ctl.txt", "");
    // The tick count stands at 100000 + the test's advances: 200000 ms ago lies before a wrap.
    C().m_dwLastKeepAlive[row.session] = row.answeredMsAgo ? DWORD(GetTickCount() - row.answeredMsAgo) : 0;
    ::SendMessageW(C().m_hWnd, WM_TIMER, trademsg::kTimerKeepAlive0 + UINT_PTR(row.session), 0);
    // Both lost messages are taken in every row, so one posted for the wrong session is noticed
    // and none stays queued for the next row.
    const int lost0 = TakeQueued(C().m_hWnd, trademsg::kDisconnect0), lost1 = TakeQueued(C().m_hWnd, trademsg::kDisconnect1);
    EXPECT_EQ(lost0, row.lost == trademsg::kDisconnect0 ? 1 : 0) << row.name;
    EXPECT_EQ(lost1, row.lost == trademsg::kDisconnect1 ? 1 : 0) << row.name;
    EXPECT_EQ(Count(Log(), "KEEPALIVE timeout DestroySocket"), row.lost ? 1 : 0) << row.name;
  }
  // Only the session reset clears the ticks.
  C().ResetSessionData();
  EXPECT_EQ(C().m_dwLastKeepAlive[0], 0u);
  EXPECT_EQ(C().m_dwLastKeepAlive[1], 0u);
}

// The low byte of wParam selects the handling, so 0x4201 acts as kind 1. For the two single-quote
// kinds lParam is the product code, and a code without a stored quote causes no calls at all.
TEST_F(TimersTest, DataUpdatesByKind) {
  const std::string gold = std::to_string(kGold);
  // What one new quote sets off, in this order. The dialogs get the sell price before the buy
  // price. The quote pass of kind 2 makes the first five calls but leaves out the two for the
  // account.
  const ::Journal quoted = {"quote XAUUSD XAUUSD 2355.25 2355.75 order", "quote XAUUSD XAUUSD 2355.25 2355.75 close",
                            "quote XAUUSD " + gold + " XAUUSD panel", "pending rows XAUUSD 0 panel",
                            "quote XAUUSD XAUUSD 2355.25 2355.75 stoploss", "refresh account", "account line panel"};
  const struct {
    const char* name;
    WPARAM wParam;
    LPARAM lParam;
    ::Journal calls;
    bool goldQuoted;
  } rows[] = {
      {"1: the code's quote", kKindQuoteChanged, kGold, quoted, true},
      {"4: the same", kKindQuoteRefresh, kGold, quoted, true},
      {"only the low byte is the kind", 0x4201, kGold, quoted, true},
      {"1 for a code without a quote", kKindQuoteChanged, kSilver, {}, false},
      {"2: the quote pass", kKindQuoteStored, 0,
       {"quote XAUUSD XAUUSD 2355.25 2355.75 order", "quote XAUUSD XAUUSD 2355.25 2355.75 close",
        "quote XAUUSD " + gold + " XAUUSD panel", "pending rows XAUUSD 0 panel",
        "quote XAUUSD XAUUSD 2355.25 2355.75 stoploss"},
       true},
      {"18: the account line", kKindNetStateChanged, 0, {"account line panel"}, false},
      {"21: the status area", kKindTradeServerState, 0, {"status area panel"}, false},
      {"25: the dictionary: the first quotes, then the product names", kKindDictSecondNotice, 0,
       {"pending rows XAUUSD 0 panel", "quote XAUUSD XAUUSD 2355.25 2355.75 order",
        "quote XAUUSD XAUUSD 2355.25 2355.75 close", "quote XAUUSD " + gold + " XAUUSD panel", "account line panel",
        "refresh account", "quote XAUUSD XAUUSD 2355.25 2355.75 stoploss", "pending rows XAGUSD 0 panel",
        "pending rows OIL 0 panel", "names panel"},
       true},
      {"40: the time rows", kKindTimeZoneOrTicksDropped, 0, {"time rows panel"}, false},
      {"an unhandled kind", 99, kGold, {}, false},
  };
  for (const auto& row : rows) {
    // Every product goes back to no prices before each row, so a filled price comes from this
    // row's message. Kind 25 depends on it as well, since its first quotes go to products without
    // prices.
    for (ProductEntry* p : Store().GetProducts()) p->buyPrice = p->sellPrice = p->last = 0, p->quoted = 0;
    Calls();
    ::SendMessageW(C().m_hWnd, kDataChangeMessage, row.wParam, row.lParam);
    EXPECT_EQ(Calls(), row.calls) << row.name;
    const ProductEntry* p = Store().FindProduct("XAUUSD");
    EXPECT_EQ(p->quoted, row.goldQuoted ? 1 : 0) << row.name;
    // Buy, sell and last are three different numbers, so a quote field copied into the wrong place
    // is noticed.
    if (row.goldQuoted) {
      EXPECT_DOUBLE_EQ(p->buyPrice, 2355.75) << row.name;
      EXPECT_DOUBLE_EQ(p->sellPrice, 2355.25) << row.name;
      EXPECT_DOUBLE_EQ(p->last, 2355.5) << row.name;
    }
  }
  // Kind 25 also logs, sets the store's flag and tells the mini window (kind 13).
  EXPECT_EQ(Store().GetDictionaryFlag(), 1);
  EXPECT_NE(Log().find("recv DMP_DICT."), std::string::npos);
  ASSERT_TRUE(g_pMiniMode);
  // The mini window's message is still in the queue here, which is why the row for kind 25 lists
  // no call of the mini window.
  EXPECT_EQ(TakeQueued(g_pMiniMode->GetTradeHwnd(), kDataChangeMessage), 1);
}

// Kind 40 also refreshes the panel's time rows, so the reopening is counted among the calls and
// the journal is not compared as a whole. A hidden or busy page must be left alone.
TEST_F(TimersTest, KindFortyReopensAVisibleIdleReportPage) {
  FakeReportPage& page = *web.reports.at(0);
  const struct {
    const char* name;
    bool visible;
    int busy;
    bool reopened;
  } rows[] = {{"visible, idle", true, 0, true}, {"visible, busy", true, 1, false}, {"hidden", false, 0, false}};
  for (const auto& row : rows) {
    ShowWindow(page.GetTradeHwnd(), row.visible ? SW_SHOW : SW_HIDE);
    page.busy = row.busy;
    Calls();
    ::SendMessageW(C().m_hWnd, kDataChangeMessage, kKindTimeZoneOrTicksDropped, 0);
    const ::Journal calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "open 0 report1"), row.reopened ? 1 : 0) << row.name;
  }
}

// Silver is known to the dictionary but has no quote. The first pass cancels its old request and
// subscribes it; the second finds it subscribed and just logs the miss again, so the log count
// grows with the pass while both request counts stay at 1.
TEST_F(TimersTest, TheQuotePassSubscribesOnceAndLogsUntilAQuoteComes) {
  // The fakes take the place of the data libraries and record each request. They are reset after
  // binding, so nothing from the binding is counted.
  ASSERT_TRUE(CDataInterface::GetInstance()->BindLibraries(&FakeKDataLibrary::CandleEntry, &FakeKDataLibrary::QuoteEntry, {}));
  FakeKDataLibrary::ResetBoth();
  // Adds up the requests in both libraries. A call in slot 2 can carry several codes, so silver is
  // counted inside its code list; for another slot each call counts as one.
  auto requestsFor = [](int slot) {
    int n = 0;
    for (FakeKDataLibrary* f : {&FakeKDataLibrary::Quote(), &FakeKDataLibrary::Candle()})
      for (const FakeKDataLibrary::Call& c : f->CallsOf(slot))
        n += slot == 2 ? int(std::count(c.codes.begin(), c.codes.end(), kSilver)) : 1;
    return n;
  };
  for (int pass = 1; pass <= 2; ++pass) {
    ::SendMessageW(C().m_hWnd, kDataChangeMessage, kKindQuoteStored, 0);
    EXPECT_EQ(Store().FindProduct("XAGUSD")->subscribed, 1) << pass;
    EXPECT_EQ(Store().FindProduct("OIL")->subscribed, 0) << "unknown to the dictionary: skipped";
    EXPECT_EQ(Count(Log(), "OnDataUpdate: get one market error codeid=" + std::to_string(kSilver)), pass);
    EXPECT_EQ(Count(Log(), "codeid=" + std::to_string(kOil)), 0);
    EXPECT_EQ(requestsFor(6), 1) << "the old request cancelled once";
    EXPECT_EQ(requestsFor(2), 1) << "asked once with subscription";
  }
  // Its quote arrives: the next pass applies it and stops asking.
  MarketQuoteRecord quote = fixtures::Quote(kSilver);
  // 29.5 is exact as a float and can be compared as a double afterwards. 29.55f is not exact, and
  // the buy price is not checked.
  quote.buyPrice = 29.55f, quote.sellPrice = 29.5f, quote.last = 29.5f;
  ASSERT_TRUE(Market()->SaveOneMarket(kSilver, &quote, 1));
  // Without this the queued change notice could price silver as well, and the test would not show
  // that the pass does it.
  TakeQueued(C().m_hWnd, kDataChangeMessage);
  ::SendMessageW(C().m_hWnd, kDataChangeMessage, kKindQuoteStored, 0);
  EXPECT_EQ(Store().FindProduct("XAGUSD")->quoted, 1);
  EXPECT_DOUBLE_EQ(Store().FindProduct("XAGUSD")->sellPrice, 29.5);
  // Still the two lines of the earlier passes: once a quote is stored, the pass no longer logs
  // silver as missing.
  EXPECT_EQ(Count(Log(), "codeid=" + std::to_string(kSilver)), 2);
}

// Code 0 stands for every product. The account is refreshed once for the whole run and its line
// comes last, so it is worked out from the new prices.
TEST_F(TimersTest, ApplyingToEveryProduct) {
  C().ApplyQuoteToProducts(0);
  EXPECT_EQ(Store().FindProduct("XAUUSD")->quoted, 1);
  EXPECT_EQ(Store().FindProduct("XAGUSD")->quoted, 0) << "no quote";
  EXPECT_EQ(Store().FindProduct("OIL")->quoted, 0);
  const ::Journal calls = Calls();
  EXPECT_EQ(calls.back(), "account line panel");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "refresh account"), 1);
}

// A request is refused with a message when the session is not logged in or the market data is
// down. It is dropped without one when an order dialog is already showing or the product is not
// tradable.
TEST_F(TimersTest, OrderRequests) {
  // OFF may trade at any hour of the week, so the cleared Tradable flag is the one thing left to
  // refuse it.
  VRM2_DATA_SYMBOL closed = Symbol(4, u"OFF", u"201");
  closed.Tradable = 0;
  Load(closed);
  TradeAllWeek(4);
  const struct {
    const char* name;
    std::function<void()> setup;
    const char* symbol;
    std::vector<CString> shown;
    bool opened;
  } rows[] = {
      {"not logged in", [this] { C().m_nSessionState[0] = 0; }, "XAUUSD", {u"T32024"}, false},
      {"an order dialog showing", [this] { Odd().showing = 1; }, "XAUUSD", {}, false},
      {"market data down", [] { CState::GetInstance()->ChangeNetState(NetStateRecord{2, 1, 0}); }, "XAUUSD",
       {u"T60754"}, false},
      {"not tradable", {}, "OFF", {}, false},
      {"tradable", {}, "XAUUSD", {}, true},
  };
  for (const auto& row : rows) {
    // Each row starts from a state in which an order may be opened, and its setup then spoils one
    // condition.
    C().m_nSessionState[0] = sessionstate::kLoggedIn;
    CState::GetInstance()->ChangeNetState(NetStateRecord{3, 1, 0});
    Odd().showing = 0;
    ShowWindow(Odd().GetTradeHwnd(), SW_HIDE);
    if (row.setup) row.setup();
    // Handles whatever the setup queued before the message boxes and the journal are cleared, so
    // that none of it is taken for an effect of the request.
    PumpMessages();
    shell.boxes.clear();
    Calls();
    // The request is on the heap because it is posted and outlives this statement. It goes with
    // the message, together with its deleter, and the test must not delete it.
    auto* request = new OrderOpenRequest{row.symbol, 0, 1, 0.1, 0};
    ASSERT_TRUE(::PostMessageW(C().m_hWnd, trademsg::kOrderRequest, 0, LPARAM(request), &DeleteLParam<OrderOpenRequest>));
    PumpMessages();
    std::vector<CString> shown;
    for (const auto& b : shell.boxes) shown.push_back(b.text);
    EXPECT_EQ(shown, row.shown) << row.name;
    const ::Journal calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("open ") + row.symbol + " 1 0.1 0 order"), row.opened ? 1 : 0)
        << row.name;
    if (row.opened) {
      EXPECT_TRUE(IsWindowVisible(Odd().GetTradeHwnd()));
      EXPECT_EQ(::GetParent(Odd().GetTradeHwnd()), nullptr) << "the desktop is its parent";
    }
    // The window was hidden above even in the row where a dialog counts as showing, so being
    // visible here means that the handler brought it up.
    if (Odd().showing) { EXPECT_TRUE(IsWindowVisible(Odd().GetTradeHwnd())) << "brought to the top"; }
  }
}

// The server holds its answer until the gate opens. If the request ran on the timer's own thread,
// Tick could not return before the answer, and the result would already be in the log.
TEST_F(TimersTest, TheDeviceRegistrationRunsOnAWorker) {
  // The gate and the flag are declared before the server, whose handler refers to them, so they
  // are destroyed after it. The wait ends after ten seconds, so a test that stops early does not
  // hang.
  Waiter gate;
  bool released = false;
  HttpTestServer server([&](const HttpTestServer::Request&, int) {
    gate.WaitUntil([&] { return released; }, std::chrono::seconds(10));
    return HttpTestServer::Reply(200, "{}");
  });
  home.Write("config/zkclt.ini", "[log]\nUrl=http://127.0.0.1:" + std::to_string(server.Port()) + "\n");
  // Major, Minor and ThirdVer are joined without separators: 2, 1 and 5 give the "215" expected in
  // the body.
  home.Write("config/zksvr.ini", "[Version]\nMajor=2\nMinor=1\nThirdVer=5\n");
  LoginUserInfo user;
  user.phone = u"138\"00\\13800";
  user.loginName = u"张三";
  Store().SetUserInfo(user);

  C().SetTimer(trademsg::kTimerDeviceRegistration, 10);
  Tick(10);  // returns while the server still holds the request
  ASSERT_TRUE(server.WaitForRequests(1));
  EXPECT_FALSE(C().KillTimer(trademsg::kTimerDeviceRegistration)) << "once per login";
  EXPECT_EQ(Log().find("Login last log"), std::string::npos) << "the result is not in yet";
  // The flag is read on the server's thread, so it is changed through the gate, which also wakes
  // the waiting handler.
  gate.Update([&] { released = true; });
  ASSERT_TRUE(PumpUntil([this] { return Log().find("Login last log (0)") != std::string::npos; }, 10000));

  const HttpTestServer::Request request = server.Requests().at(0);
  EXPECT_EQ(request.Method(), "POST");
  EXPECT_EQ(request.Target(), "/public/app/updateImei");
  EXPECT_NE(request.Header("Content-Type").find("application/json"), std::string::npos);
  // This compares with the builder's own output, so it shows that the stored user and version
  // reach the request. The form of the body is tested separately below.
  EXPECT_EQ(request.body, BuildDeviceRegistrationBody(user.phone, user.loginName, "215"));
}

// Parsing the body back tests the escaping: a bare quote or backslash from the phone number would
// break the JSON or change the value.
TEST(DeviceRegistrationBody, KeysInOrderAndTextsEscaped) {
  const std::string body = BuildDeviceRegistrationBody(u"138\"00\\1", u"张三", "215");
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(body);
  ASSERT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << body << errors;
  EXPECT_EQ(value["phone"].asString(), "138\"00\\1");
  EXPECT_EQ(value["loginname"].asString(), "张三");
  EXPECT_EQ(value["appName"].asString(), kPackageName);
  EXPECT_EQ(value["appVersion"].asString(), "215");
  EXPECT_EQ(value["deviceType"].asString(), "Ploq");
  // The order of the keys is checked in the raw text, because the parsed value does not keep it.
  // Each search includes the quotation marks, and each key must be found no earlier than the one
  // before it.
  std::size_t at = 0;
  for (const char* key : {"\"phone\"", "\"loginname\"", "\"appName\"", "\"appVersion\"", "\"deviceType\""}) {
    const std::size_t next = body.find(key);
    ASSERT_NE(next, std::string::npos) << key;
    EXPECT_GE(next, at) << key << " in order";
    at = next;
  }
}

}  // namespace
