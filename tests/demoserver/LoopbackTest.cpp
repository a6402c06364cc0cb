// The demo broker on 127.0.0.1 in process, driven through the trading-session client library with
// the trading store as its store: login, the login-time answers, the paged lists, a market order
// and its close, session upkeep and the message server.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>

#include "BrokerTestKit.h"
#include "demoserver/Catalogue.h"
#include "demoserver/DemoServer.h"
#include "fakes/RecordingSessionHandler.h"
#include "support/RawTcp.h"
#include "platform/netmoor/AckCmds.h"
#include "platform/netmoor/GroupListAckCmd.h"
#include "platform/netmoor/ZkConSession.h"
#include "trading/TradeData.h"

namespace {

using namespace wire;
using Answer = std::unique_ptr<vrm2::CAckCmdBase>;

// The broker on free ports, with a manual clock and the fixed prices.
struct LoopbackBroker {
  // Port 0 lets the system pick free ports, so tests ask the server for its ports instead of
  // assuming them. The page size is a parameter because the list test needs lists that span
  // several pages.
  explicit LoopbackBroker(int pageSize = 50, std::int64_t start = kit::Weekday()) : clock(start) {
    demo::BrokerSetup setup;
    setup.seed = 7;
    setup.pageSize = pageSize;
    server = std::make_unique<demo::DemoServer>(setup, clock, prices);
    EXPECT_TRUE(server->Start("127.0.0.1", 0));
  }
  // Members are destroyed in reverse order, so the server goes before the clock and prices it was
  // built with. The server reads this same clock object: a time set after Start shows in its next
  // answers.
  demo::ManualClock clock;
  demo::FixedPriceSource prices;
  std::unique_ptr<demo::DemoServer> server;
};

// The terminal's side: a session object reporting to a recording handler, answers going into a
// trading store.
struct Client {
  // The handler is declared before the session, so it is already built when Open receives its
  // address. The store is attached before any connection exists, so the first answer already has a
  // place to go.
  Client() : session(CZkConSession::Open(&handler)) { session->SetTradeData(&store); }
  // This body runs before the members are destroyed, so the session is deleted while the handler
  // and store it was given still exist.
  ~Client() { delete session; }

  // Waits until the handler has recorded slot0 for session `s`, so the calls that follow find a
  // connected session. ASSERT_TRUE leaves just this function, so on a timeout the calling test
  // records the failure and goes on.
  void Connect(int s, WORD port) {
    session->Connect(s, u"127.0.0.1", port, 0, CString(), 0, CString(), CString());
    ASSERT_TRUE(handler.WaitFor("slot0 s" + std::to_string(s)));
  }
  // Logs in; the login information the library handed over.
  LoginInfoRecord Login(const char16_t* account, const char16_t* password = u"demo123") {
    VRM2_USERLOGIN login;
    login.loginName = account;
    login.password = password;
    login.option = 1;
    login.companyId = 1;
    login.loginTime = 1717581600;
    // The count is taken before the request and the wait asks for one more, so a second login on
    // the same client cannot be satisfied by the record of the first. The login is made on session
    // 0.
    const int before = handler.Count("slot7 s0");
    session->Login2(login);
    EXPECT_TRUE(handler.WaitFor("slot7 s0", before + 1));
    return handler.waiter.Read([&] { return handler.loginInfos.back(); });
  }
  // The next answer the library pushed into the store, waiting for it.
  Answer Next() {
    // slot6 is counted over the client's whole life. With two answers already popped, this waits
    // for the third slot6 and then pops one command, so a test has to consume answers in arrival
    // order. An answer left unread is what the next call returns.
    EXPECT_TRUE(handler.WaitFor("slot6", int(popped + 1))) << "answer " << popped + 1 << " never came";
    ++popped;
    return Answer(store.PopCommand());
  }
  template <class T>
  std::unique_ptr<T> NextAs(WORD cmd) {
    // The command id is checked before the downcast, because static_cast would not notice a wrong
    // type. On a mismatch `a` still owns the answer and frees it, and the caller gets null, which
    // the tests assert on before use.
    Answer a = Next();
    if (!a) return nullptr;
    EXPECT_EQ(a->GetCmd(), cmd) << std::hex << "got 0x" << a->GetCmd() << ", expected 0x" << cmd;
    if (a->GetCmd() != cmd) return nullptr;
    // Ownership moves here from the base pointer to the typed one. Releasing earlier would leak
    // the answer on the mismatch path above.
    return std::unique_ptr<T>(static_cast<T*>(a.release()));
  }

  RecordingSessionHandler handler;
  CTradeData store;
  CZkConSession* session;
  // Answers taken from the store so far. It gives Next the slot6 count to wait for.
  std::size_t popped = 0;
};

// Fills an XAUUSD order for account 80001. Type 1 with direction 1 opens by buying, type 8 with
// direction 2 closes that buy. A close also needs the position's id, which the caller sets. The
// request id comes back as the sequence number of the answers the order causes.
VRM2_DATA_ORDER Order(BYTE type, BYTE direction, double volume, double price, DWORD requestId) {
  VRM2_DATA_ORDER o;
  o.accountId = 80001;
  o.userId = 1001;
  o.groupId = 1;
  o.direction = direction;
  o.type = type;
  o.status = 1;
  o.symbol = u"XAUUSD";
  o.volume = volume;
  o.price = price;
  o.validity = 1;
  o.requestId = requestId;
  return o;
}

// A wrong password, account 80077 and an empty login all give 36, so the result does not tell
// which part was refused. Account 80009 gets 13 with the same password that lets 80001 in.
TEST(Loopback, LoginResults) {
  LoopbackBroker broker;
  const struct {
    const char16_t* account;
    const char16_t* password;
    int result;
  } cases[] = {{u"80001", u"demo123", 0}, {u"80001", u"wrong", 36}, {u"80077", u"demo123", 36},
               {u"80009", u"demo123", 13}, {u"", u"", 36}};
  for (const auto& c : cases) {
    // A new client for each case starts with an empty handler and its own connection, so no result
    // of an earlier case can be read by mistake.
    Client client;
    client.Connect(0, broker.server->TradePort());
    const LoginInfoRecord info = client.Login(c.account, c.password);
    EXPECT_EQ(info.result, c.result) << CString(c.account).ToUtf8();
    // The account figures and the token are checked just for the accepted login. A refused one is
    // judged by its result alone.
    if (c.result != 0) continue;
    EXPECT_EQ(info.user.texts[0], "80001");
    EXPECT_EQ(info.user.value1, 80001);  // the account number orders carry before 0x1309 arrives
    EXPECT_EQ(info.account.id, 80001u);
    EXPECT_EQ(info.account.groupId, 1u);
    EXPECT_DOUBLE_EQ(info.account.balance, 100000.00);
    EXPECT_DOUBLE_EQ(info.account.equity, 100000.00);
    EXPECT_EQ(info.token.size(), 32u);
  }
}

TEST(Loopback, LoginListsAMarketBuyAndItsClose) {
  // Five entries to a page, so the symbol list below takes several requests and the offsets
  // between pages are exercised.
  LoopbackBroker broker(5);
  Client c;
  c.Connect(0, broker.server->TradePort());
  const LoginInfoRecord login = c.Login(u"80001");
  ASSERT_EQ(login.result, 0);

  // The login-time answers, in their order.
  c.session->InitLoginInfo();
  std::vector<WORD> cmds;
  // Nine answers follow the one InitLoginInfo call. They are first collected and then compared as
  // a whole, so a failure prints the complete order received.
  for (int i = 0; i < 9; ++i) {
    Answer a = c.Next();
    ASSERT_TRUE(a);
    cmds.push_back(a->GetCmd());
    // This answer repeats the identity given at login. Its token has to be the one the login
    // returned, since the message server later accepts that token as proof of the trade login.
    if (a->GetCmd() == CMD_USER_LOGIN_INFO) {
      VRM2_USERLOGININFO info;
      static_cast<vrm2::CUserLoginInfoAckCmd*>(a.get())->GetInfo(info);
      EXPECT_EQ(info.account.AccID, 80001u);
      EXPECT_EQ(info.user.accountNumber, 80001);
      EXPECT_EQ(info.token, login.token);
    }
  }
  EXPECT_EQ(cmds, (std::vector<WORD>{CMD_USER_LOGIN_INFO, CMD_SERVER_GET_TIME, CMD_USER_ACCOUNT_LIST, CMD_GROUP_GET,
                                     CMD_COMPANY_GET, CMD_ACCOUNT_GET, CMD_HOLIDAY_LIST, CMD_SYMBOL_MARGIN_LEVEL_LIST,
                                     CMD_GROUP_LIST_VERSION}));

  // The group's symbol list and trade-time list, page by page, gathered by Depack.
  const auto [symbolCount, tradeTimeCount] =
      broker.server->WithBroker([](demo::Broker& b) { return std::pair(b.Book().symbols.size(), b.Book().tradeTimes.size()); });
  EXPECT_EQ(symbolCount, demo::CatalogueProducts().size());
  // Both lists are gathered in static members shared by the whole process. Without the reset,
  // entries left by an earlier use would be added to the totals checked below.
  vrm2::CGroupSymbolListAckCmd::ResetList();
  vrm2::CGroupTradeTimeListAckCmd::ResetList();
  int symbolPages = 0;
  // Each page supplies the offset for the next request, starting at 0. The break on the last page
  // skips the increment, so `symbolPages` ends one below the number of pages received.
  for (DWORD offset = 0;; ++symbolPages) {
    c.session->GetGroupSymbolList(0, 1, offset);
    auto page = c.NextAs<vrm2::CGroupSymbolListAckCmd>(CMD_GROUP_SYMBOL_LIST);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->Depack());
    EXPECT_EQ(page->GetTotal(), symbolCount);
    if (page->IsFinish()) break;
    offset = page->GetOffset();
  }
  // Rounds up to whole pages: 20 symbols give (20 + 4) / 5 = 4 pages and 21 give 5. A full last
  // page must itself report the end, without an empty page after it.
  EXPECT_EQ(symbolPages + 1, int((symbolCount + 4) / 5));
  EXPECT_EQ(vrm2::CGroupSymbolListAckCmd::m_s_uRevSize, symbolCount);
  EXPECT_EQ(vrm2::CGroupSymbolListAckCmd::m_s_pList->GetCount(), symbolCount);
  // The same walk for the trade-time list. Pages are not counted here, the gathered total is
  // compared with the broker's book instead.
  for (DWORD offset = 0;;) {
    c.session->GetGroupTradeTimeList(0, 1, offset);
    auto page = c.NextAs<vrm2::CGroupTradeTimeListAckCmd>(CMD_GROUP_TRADETIME_LIST);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->Depack());
    if (page->IsFinish()) break;
    offset = page->GetOffset();
  }
  EXPECT_EQ(vrm2::CGroupTradeTimeListAckCmd::m_s_uRevSize, tradeTimeCount);
  EXPECT_EQ(vrm2::CGroupTradeTimeListAckCmd::m_s_pList->GetTotal(), tradeTimeCount);
  std::vector<VRM2_DATA_SYMBOL> symbols;
  DWORD total = 0;
  // Parses the joined bytes once more as one list, which shows that the pages were put together
  // into a valid whole and not merely counted correctly.
  ASSERT_TRUE(vrm2::ProtocolGroupSymbolList::Parse(vrm2::CGroupSymbolListAckCmd::m_s_pList->GetData(),
                                                   vrm2::CGroupSymbolListAckCmd::m_s_pList->GetByteLength(), &symbols, &total));
  EXPECT_EQ(symbols[0].Name, CString(u"XAUUSD"));
  EXPECT_EQ(symbols[0].DipName, CString(u"XAUUSD"));
  EXPECT_EQ(symbols[0].Source, CString(u"101"));
  // The source text is packed by its character codes: 0x31, 0x30, 0x31 for "101" make 0x313031,
  // which is 3223601.
  EXPECT_EQ(demo::PackSource("101"), 3223601u);
  // Leaves the static lists empty again for whatever runs next in this process.
  vrm2::CGroupSymbolListAckCmd::ResetList();
  vrm2::CGroupTradeTimeListAckCmd::ResetList();

  // Positions, orders and deals: empty lists that finish at once.
  c.session->GetPositionList(0, 80001, 0);
  auto positions = c.NextAs<vrm2::CPosListAckCmd>(CMD_POSITION_LIST);
  ASSERT_TRUE(positions);
  EXPECT_EQ(positions->IsFinish(), 1);
  c.session->GetOrderList(0, 80001, 0);
  auto orders = c.NextAs<vrm2::COrderListAckCmd>(CMD_ORDER_LIST);
  ASSERT_TRUE(orders);
  EXPECT_EQ(orders->IsFinish(), 1);
  c.session->GetDealTodayList(80001, 0);
  auto deals = c.NextAs<vrm2::CDealTodayListAckCmd>(CMD_DEAL_TODAY_LIST);
  ASSERT_TRUE(deals);
  EXPECT_EQ(deals->IsFinish(), 1);

  // A market buy of 0.10 XAUUSD with request id 41.
  c.session->PendOrder(0, Order(1, 1, 0.10, 2350.35, 41));
  VRM2_DATA_ORDER added;
  VRM2_DATA_DEAL opened;
  _st_Data2_Pos position;
  VRM2_ACCOUNT_INFO account;
  // The order of these four calls is part of the test: an opening order is answered by order,
  // deal, position and account. A different order would fail the command check in NextAs.
  auto orderAck = c.NextAs<vrm2::CPendOrderAckCmd>(CMD_ORDER_ADD);
  auto dealAck = c.NextAs<vrm2::CDealAddAckCmd>(CMD_DEAL_ADD);
  auto posAck = c.NextAs<vrm2::CPosAddAckCmd>(CMD_POSITION_ADD);
  auto accountAck = c.NextAs<vrm2::CAccountUpdateAckCmd>(CMD_ACCOUNT_UPDATE);
  ASSERT_TRUE(orderAck && dealAck && posAck && accountAck);
  // The casts give the braced list one element type, which the loop needs because the four answers
  // have different classes. Each must carry 41, the request id, as its sequence.
  for (const vrm2::CAckCmdBase* a : {static_cast<vrm2::CAckCmdBase*>(orderAck.get()), static_cast<vrm2::CAckCmdBase*>(dealAck.get()),
                                     static_cast<vrm2::CAckCmdBase*>(posAck.get()), static_cast<vrm2::CAckCmdBase*>(accountAck.get())}) {
    EXPECT_EQ(a->GetSeq(), 41u) << std::hex << a->GetCmd();
  }
  orderAck->GetOrderInfo(added);
  dealAck->GetDealInfo(opened);
  posAck->GetPosInfo(position);
  accountAck->GetInfo(account);
  EXPECT_EQ(added.type, 1);
  EXPECT_EQ(added.requestId, 41u);
  // The order already names the position it opened, so a client can link the two without waiting
  // for a position list.
  EXPECT_EQ(added.posid, position.PositionId);
  EXPECT_NE(position.PositionId, 0u);
  EXPECT_EQ(opened.Reason, 1);
  EXPECT_DOUBLE_EQ(position.openPrice, 2350.35);  // the broker's ask
  EXPECT_DOUBLE_EQ(position.volume, 0.10);
  EXPECT_DOUBLE_EQ(account.Margin, 100.00);       // from 0
  EXPECT_DOUBLE_EQ(account.FreeMargin, account.Equity - 100.00);

  // Asks for the list again to show that the position is kept by the broker, not just announced.
  // The same request returned an empty list before the order.
  c.session->GetPositionList(0, 80001, 0);
  positions = c.NextAs<vrm2::CPosListAckCmd>(CMD_POSITION_LIST);
  ASSERT_TRUE(positions);
  std::vector<_st_Data2_Pos> listed;
  positions->GetPosList(listed);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].PositionId, position.PositionId);

  // Its close, request id 42, at the broker's bid.
  VRM2_DATA_ORDER close = Order(8, 2, 0.10, 2350.00, 42);
  // The close refers to its position in all three id fields. The price 2350.00 is the broker's
  // bid, since closing a buy means selling.
  close.id = close.refId = close.posid = position.PositionId;
  c.session->PendOrder(0, close);
  // A close is announced in another order than an opening: deal first, then order, position update
  // and account.
  auto closeDeal = c.NextAs<vrm2::CDealAddAckCmd>(CMD_DEAL_ADD);
  auto closeOrder = c.NextAs<vrm2::CPendOrderAckCmd>(CMD_ORDER_ADD);
  auto closed = c.NextAs<vrm2::CPosUpdateAckCmd>(CMD_POSITION_UPDATE);
  auto after = c.NextAs<vrm2::CAccountUpdateAckCmd>(CMD_ACCOUNT_UPDATE);
  ASSERT_TRUE(closeDeal && closeOrder && closed && after);
  EXPECT_EQ(closeDeal->GetSeq(), 42u);
  EXPECT_EQ(closeOrder->GetSeq(), 42u);
  EXPECT_EQ(closed->GetSeq(), 42u);
  EXPECT_EQ(after->GetSeq(), 42u);
  VRM2_DATA_DEAL deal;
  VRM2_DATA_ORDER order;
  _st_Data2_Pos update;
  closeDeal->GetDealInfo(deal);
  closeOrder->GetOrderInfo(order);
  closed->GetPosInfo(update);
  after->GetInfo(account);
  EXPECT_EQ(deal.Reason, 8);
  EXPECT_EQ(order.type, 8);
  EXPECT_EQ(update.UpdateAction, 2);
  EXPECT_DOUBLE_EQ(deal.price, 2350.00);
  // Bought at 2350.35 and sold at 2350.00: a loss of 0.35 on 0.10 lots, times 100 units to the
  // lot, is 3.50. The balance therefore falls from 100000.00 to 99996.50, and the margin returns
  // to 0.
  EXPECT_DOUBLE_EQ(deal.Profit, -3.50);
  EXPECT_DOUBLE_EQ(account.Balance, 100000.00 + deal.Profit);
  EXPECT_DOUBLE_EQ(deal.Balance, account.Balance);
  EXPECT_DOUBLE_EQ(account.Margin, 0.0);
}

TEST(Loopback, SessionUpkeep) {
  LoopbackBroker broker;
  // Set after the broker has started, so the time answer below proves that the broker asks the
  // clock at each request and keeps no copy from its start.
  broker.clock.Set(1717590000);
  Client c;
  c.Connect(0, broker.server->TradePort());
  ASSERT_EQ(c.Login(u"80001").result, 0);
  c.session->KeepLive(1001);
  EXPECT_TRUE(c.NextAs<vrm2::CKeepAliveAckCmd>(CMD_KEEPALIVE));
  c.session->GetServerTime(0);
  auto time = c.NextAs<vrm2::CServerGetTimeAckCmd>(CMD_SERVER_GET_TIME);
  ASSERT_TRUE(time);
  EXPECT_EQ(time->time, 1717590000);
  c.session->LogOut2(80001, 1);
  auto logout = c.NextAs<vrm2::CUserLogout2AckCmd>(CMD_USER_LOGOUT2);
  ASSERT_TRUE(logout);
  EXPECT_EQ(logout->ret, 0);
}

TEST(Loopback, ASecondLoginKicksTheFirstSessionOut) {
  LoopbackBroker broker;
  Client first, second;
  first.Connect(0, broker.server->TradePort());
  ASSERT_EQ(first.Login(u"80003").result, 0);
  second.Connect(0, broker.server->TradePort());
  ASSERT_EQ(second.Login(u"80003").result, 0);
  // The first client asked for nothing, so this answer can come just from the second login. Its
  // handler is told separately through slot2.
  auto kick = first.NextAs<vrm2::CUserForceLogoutAckCmd>(CMD_USER_FORCE_LOGOUT);
  ASSERT_TRUE(kick);
  EXPECT_EQ(kick->Reason, 1u);
  EXPECT_TRUE(first.handler.WaitFor("slot2 s0"));
  // The second session trades on.
  second.session->KeepLive(1003);
  EXPECT_TRUE(second.NextAs<vrm2::CKeepAliveAckCmd>(CMD_KEEPALIVE));
}

TEST(Loopback, ADisabledAccountHearsOfItAtOnce) {
  LoopbackBroker broker;
  Client c;
  c.Connect(0, broker.server->TradePort());
  ASSERT_EQ(c.Login(u"80004").result, 0);
  // The change is made inside the broker, not by a request of the client. The account answer that
  // follows is therefore a push, recognisable by its sequence 0.
  ASSERT_TRUE(broker.server->WithBroker([](demo::Broker& b) { return b.Trade().SetAccountEnabled(80004, false); }));
  auto pushed = c.NextAs<vrm2::CAccountGetAckCmd>(CMD_ACCOUNT_GET);
  ASSERT_TRUE(pushed);
  VRM2_ACCOUNT_INFO account;
  pushed->GetInfo(account);
  EXPECT_EQ(account.AccID, 80004u);
  EXPECT_EQ(account.Enable, 0);
  EXPECT_EQ(pushed->GetSeq(), 0u);
}

TEST(Loopback, TextsWithPercentSignsArriveAsTheyStand) {
  LoopbackBroker broker;
  Client c;
  c.Connect(0, broker.server->TradePort());
  ASSERT_EQ(c.Login(u"80002").result, 0);
  c.session->GetOrderList(0, 80002, 0);
  auto orders = c.NextAs<vrm2::COrderListAckCmd>(CMD_ORDER_LIST);
  ASSERT_TRUE(orders);
  std::vector<VRM2_DATA_ORDER> list;
  orders->GetList(list);
  ASSERT_EQ(list.size(), 1u);
  // The text contains %s and a lone percent sign, which any use of it as a format string on the
  // way would alter.
  EXPECT_EQ(list[0].comment, CString(u"回调 5% 买入 %s"));
  EXPECT_EQ(list[0].type, 2);
  EXPECT_EQ(list[0].status, 1);
  c.session->InitLoginInfo();
  // Drops the six answers that come before the holiday list at login time: login information,
  // time, account list, group, company and account. Next must be called for each, or NextAs would
  // find the wrong command.
  for (int i = 0; i < 6; ++i) c.Next();
  auto holidays = c.NextAs<vrm2::CHolidayListAckCmd>(CMD_HOLIDAY_LIST);
  ASSERT_TRUE(holidays);
  std::vector<VRM2_HOLIDAY_INFO> h;
  holidays->GetList(h);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].name, CString(u"151,152,153,154 圣诞节休市 100% %s"));
}

TEST(Loopback, TheMessageServerTakesTheTradeTokenAndPushesTheNotices) {
  LoopbackBroker broker;
  Client c;
  c.Connect(0, broker.server->TradePort());
  const LoginInfoRecord login = c.Login(u"80001");
  ASSERT_EQ(login.result, 0);
  // Session 1 is the message connection and session 0 stays the trade connection. The trade login
  // must come first, because it supplies the token used here.
  c.Connect(1, broker.server->MessagePort());

  c.session->LoginMsgSvr(1, 1, "not-the-token", "80001", "1", "demo");
  ASSERT_TRUE(c.handler.WaitFor("slot4 s1 36"));
  c.session->LoginMsgSvr(1, 1, login.token.c_str(), "80002", "1", "demo");
  // One refusal is already recorded, so the wait asks for a second. All three attempts use the
  // same connection, which means a refused login leaves it open for another try.
  ASSERT_TRUE(c.handler.WaitFor("slot4 s1 36", 2));  // another account's token
  c.session->LoginMsgSvr(1, 1, login.token.c_str(), "80001", "1", "demo");
  ASSERT_TRUE(c.handler.WaitFor("slot4 s1 0"));
  // Six notices are expected, three recorded as kind 1 and three as kind 2. Waiting for both
  // counts ensures the copy taken below is complete.
  ASSERT_TRUE(c.handler.WaitFor("slot8 1", 3));
  ASSERT_TRUE(c.handler.WaitFor("slot8 2", 3));
  c.session->Keepalive(1);
  EXPECT_TRUE(c.handler.WaitFor("slot5 s1"));

  const std::vector<std::string> notices = c.handler.waiter.Read([&] { return c.handler.notices; });
  ASSERT_EQ(notices.size(), 6u);
  std::vector<std::string> langs;
  for (const std::string& text : notices) {
    Json::Value root;
    std::string errors;
    // newCharReader returns a pointer the caller must delete, hence the unique_ptr.
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << errors;
    const Json::Value& data = root["data"];
    ASSERT_TRUE(data.isObject());
    EXPECT_TRUE(data["dataid"].isInt());
    EXPECT_FALSE(data["title"].asString().empty());
    EXPECT_FALSE(data["description"].asString().empty());
    EXPECT_EQ(data["updatetime"].asString(), "2024-06-05 10:00:00");
    EXPECT_TRUE(data["url"].isString());
    EXPECT_TRUE(data["type"]["column"].isString());
    // The subcolumn is a number sent as text. atoi gives 0 for text that is not a number, so the
    // comparison also rejects that.
    EXPECT_GT(std::atoi(data["type"]["subcolumn"].asString().c_str()), 0);
    langs.push_back(data["lang"].asString());
  }
  EXPECT_EQ(langs, (std::vector<std::string>{"zh_CN", "zh_CN", "en", "en", "zh_TW", "zh_TW"}));
}

TEST(Loopback, ThePortOptionPutsTheMessageMarketAndHttpServersOnTheNextPorts) {
  demo::ManualClock clock(kit::Weekday());
  // Four free ports in a row; another program may take one meanwhile, so a few tries.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const WORD port = rawtcp::FreePort();
    // All four ports must fit in 16 bits: 65532 is the highest usable base, giving 65535 for the
    // last server. A higher one is skipped and uses up an attempt.
    if (port > 0xFFFF - 3) continue;
    demo::DemoServer server({}, clock);
    // FreePort vouches for the first port alone, so Start can still fail on one of the next three.
    // The next attempt then builds a new server on another base.
    if (!server.Start("127.0.0.1", port)) continue;
    EXPECT_EQ(server.TradePort(), port);
    EXPECT_EQ(server.MessagePort(), port + 1);
    EXPECT_EQ(server.MarketPort(), port + 2);
    EXPECT_EQ(server.HttpPort(), port + 3);
    return;
  }
  FAIL() << "no four free ports in a row";
}

}  // namespace
