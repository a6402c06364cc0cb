// The trade server driven without sockets: answer order and sequences of orders, closes and
// position changes, pending orders and stops driven by the test prices, the settlement at the
// trading-day boundary, the admin pushes, and the repeatability of a whole run.
#include <gtest/gtest.h>

#include <functional>

#include "BrokerTestKit.h"
#include "demoserver/Catalogue.h"

namespace {

using namespace kit;
using namespace wire;

std::vector<WORD> Cmds(const std::vector<Sent>& sent) { return CoreBroker::Commands(sent); }

// Compared as a whole list, this shows which request the frames belong to: answers repeat its
// sequence number, while frames the broker sends by itself carry 0.
std::vector<DWORD> Seqs(const std::vector<Sent>& sent) {
  std::vector<DWORD> out;
  for (const Sent& s : sent) out.push_back(s.seq);
  return out;
}

TEST(TradeServer, LoginInfoAnswersComeInTheirOrderWithTheServerTimeBeforeTheLists) {
  CoreBroker b;
  const SessionId s = b.LoggedIn();
  b.RequestRaw(s, CMD_USER_LOGIN_INFO, 0, {});
  const std::vector<Sent> answers = b.Take();
  EXPECT_EQ(Cmds(answers), (std::vector<WORD>{CMD_USER_LOGIN_INFO, CMD_SERVER_GET_TIME, CMD_USER_ACCOUNT_LIST,
                                               CMD_GROUP_GET, CMD_COMPANY_GET, CMD_ACCOUNT_GET, CMD_HOLIDAY_LIST,
                                               CMD_SYMBOL_MARGIN_LEVEL_LIST, CMD_GROUP_LIST_VERSION}));
  // The time comes from the test clock, which nothing has moved since the start, so it can be
  // compared exactly.
  EXPECT_EQ(answers[1].As<ServerTime>().time, Weekday());
  const auto group = answers[3].As<VRM2_GROUP_INFO>();
  EXPECT_NE(group.Name.Str().find(u"fx"), std::u16string::npos);
  EXPECT_EQ(group.Name.Str().find(u"pm"), std::u16string::npos);
  EXPECT_EQ(group.Currency, CString(u"USD"));
  EXPECT_EQ(group.marginMode, 1);
  const auto company = answers[4].As<CompanyInfo>();
  EXPECT_EQ(company.companyId, 1u);
  EXPECT_EQ(company.orderDelay, 0);
  // The holiday's name keeps its "%" and "%s" as plain text.
  const auto holidays = answers[6].As<std::vector<VRM2_HOLIDAY_INFO>>();
  ASSERT_EQ(holidays.size(), 1u);
  EXPECT_EQ(holidays[0].name, CString(u"151,152,153,154 圣诞节休市 100% %s"));
  EXPECT_EQ(holidays[0].FromTime, Utc(2024, 12, 25));
}

TEST(TradeServer, ListVersionsFollowTheCatalogue) {
  CoreBroker b;
  const VRM2_GROUP_LIST_VERSION_ITEM before = b.Book().ListVersions();
  EXPECT_EQ(before.symbolListId, 1);
  EXPECT_EQ(before.tradeTimeListId, 2);
  EXPECT_EQ(CoreBroker().Book().ListVersions(), before);  // a hash of the records, not of the run
  // This is a copy. The book changes only through UpdateSymbol below, which is the path whose
  // effect on the version is tested.
  VRM2_DATA_SYMBOL s = *b.Book().FindSymbolByName(u"EURUSD");
  s.Digits = 4;
  b.Trade().UpdateSymbol(s);
  // The two versions move independently: a symbol change leaves the trade-time version alone, so a
  // client can tell which list is out of date.
  EXPECT_NE(b.Book().ListVersions().symbolListVersion, before.symbolListVersion);
  EXPECT_EQ(b.Book().ListVersions().tradeTimeListVersion, before.tradeTimeListVersion);
  b.Trade().DeleteTradeTime(1);
  EXPECT_NE(b.Book().ListVersions().tradeTimeListVersion, before.tradeTimeListVersion);
}

TEST(TradeServer, AMarketOrderIsFilledAtTheBrokersPriceNotTheRequests) {
  CoreBroker b;
  const SessionId s = b.LoggedIn();
  VRM2_DATA_ORDER order = CoreBroker::Market(u"EURUSD", 2, 1.0);
  order.price = 1.5;  // a price the client made up; range 0 asks for no check
  b.Request(s, CMD_ORDER_ADD, 9, PendOrderRequest{0, order});
  const std::vector<Sent> answers = b.Take();
  ASSERT_EQ(Cmds(answers), (std::vector<WORD>{CMD_ORDER_ADD, CMD_DEAL_ADD, CMD_POSITION_ADD, CMD_ACCOUNT_UPDATE}));
  EXPECT_DOUBLE_EQ(answers[2].As<_st_Data2_Pos>().openPrice, 1.08500);  // the bid: a sell
  // One lot takes 1000.00 of margin here. The partial close further down shows the same rate, with
  // 60.00 for 0.06 lots.
  EXPECT_DOUBLE_EQ(answers[3].As<VRM2_ACCOUNT_INFO>().Margin, 1000.00);
}

TEST(TradeServer, ANewPositionsStopsAreMeasuredFromItsFillPrice) {
  CoreBroker b;
  const SessionId s = b.LoggedIn();
  const demo::BrokerQuote q = b.Quote("101");
  // StopLevel 50 points (0.50) from the fill: a buy fills at the ask, a sell at the bid.
  VRM2_DATA_ORDER buy = CoreBroker::Market(u"XAUUSD", 1, 0.1);
  // Both stops lie exactly at the permitted distance, so the limit itself must be accepted. The
  // reference price matters: with a bid of 2350.00 and an ask of 2350.35 the stop-loss is 2349.85,
  // only 0.15 below the bid, and a check measured from the bid would refuse it.
  buy.stopLoss = q.ask - 0.50, buy.takeProfit = q.ask + 0.50;
  const _st_Data2_Pos bought = b.Open(s, buy, 11);
  EXPECT_DOUBLE_EQ(bought.StopLoss, q.ask - 0.50);
  EXPECT_DOUBLE_EQ(bought.TakeProfit, q.ask + 0.50);
  VRM2_DATA_ORDER sell = CoreBroker::Market(u"XAUUSD", 2, 0.1);
  // The mirror case: the stop-loss at 2350.50 is 0.50 above the fill but only 0.15 above the ask.
  sell.stopLoss = q.bid + 0.50, sell.takeProfit = q.bid - 0.50;
  const _st_Data2_Pos sold = b.Open(s, sell, 12);
  EXPECT_DOUBLE_EQ(sold.StopLoss, q.bid + 0.50);
}

TEST(TradeServer, ClosingConvertsTheProfitToUsdThroughTheRightRate) {
  struct Case {
    const char16_t* symbol;
    const char* source;
    BYTE direction;
    double volume;
    double closeBid, closeAsk;  // the symbol's quote when it closes
    double profit;
  };
  // A standard lot of the currency pairs is 100000 units. USDJPY gains 0.985 x 100000 = 98500 JPY,
  // and divided by 156.015 that is 631.35. EURGBP gains 100 GBP, times 1.27000 is 127.00. EURJPY
  // gains 100000 JPY, divided by 157.000 is 636.94.
  const Case cases[] = {
      // Profit in USD: as it stands. Bought at 2350.35, sold at 2360.00: 9.65 x 0.1 x 100.
      {u"XAUUSD", "101", 1, 0.10, 2360.00, 2360.35, 96.50},
      // USD-based: divided by the closing price. Sold at 157.000, bought back at 156.015.
      {u"USDJPY", "113", 2, 1.0, 156.000, 156.015, 631.35},
      // A cross: through GBPUSD (bid 1.27000). Bought at 0.85520, sold at 0.85620.
      {u"EURGBP", "118", 1, 1.0, 0.85620, 0.85640, 127.00},
      // A cross through a USD-based pair: JPY through USDJPY (bid 157.000). Bought at 170.025.
      {u"EURJPY", "117", 1, 1.0, 171.025, 171.050, 636.94},
  };
  for (const Case& c : cases) {
    // A new broker for each case brings back the 100000.00 balance and the starting quotes, which
    // the expected balances and the conversion rates rely on.
    CoreBroker b;
    const SessionId s = b.LoggedIn();
    const _st_Data2_Pos p = b.Open(s, CoreBroker::Market(c.symbol, c.direction, c.volume), 1);
    // The quote moves only after the opening, so the position keeps its starting price. No Tick is
    // needed: the close request reads the current quote itself, the bid for a buy and the ask for
    // a sell.
    b.prices.SetQuote(c.source, c.closeBid, c.closeAsk);
    b.Request(s, CMD_ORDER_UPDATE, 2, PendOrderRequest{0, CoreBroker::Close(p, c.volume)});
    const std::vector<Sent> answers = b.Take();
    // The count is asserted first because the deal is then read at index 0 and the account at
    // index 3.
    ASSERT_EQ(answers.size(), 4u) << CString(c.symbol).ToUtf8();
    const auto deal = answers[0].As<VRM2_DATA_DEAL>();
    EXPECT_DOUBLE_EQ(deal.Profit, c.profit) << CString(c.symbol).ToUtf8();
    EXPECT_DOUBLE_EQ(deal.Balance, 100000.00 + c.profit);
    EXPECT_DOUBLE_EQ(answers[3].As<VRM2_ACCOUNT_INFO>().Balance, 100000.00 + c.profit);
    EXPECT_DOUBLE_EQ(answers[3].As<VRM2_ACCOUNT_INFO>().Margin, 0.0);
  }
}

TEST(TradeServer, APartialCloseLeavesTheRestOpen) {
  CoreBroker b;
  const SessionId s = b.LoggedIn();
  const _st_Data2_Pos p = b.Open(s, CoreBroker::Market(u"XAUUSD", 1, 0.10), 1);
  b.Request(s, CMD_ORDER_UPDATE, 2, PendOrderRequest{0, CoreBroker::Close(p, 0.04)});
  const std::vector<Sent> answers = b.Take();
  // A close asked for by the client reports the deal before the order, the reverse of an opening,
  // where the order comes first.
  ASSERT_EQ(Cmds(answers), (std::vector<WORD>{CMD_DEAL_ADD, CMD_ORDER_ADD, CMD_POSITION_UPDATE, CMD_ACCOUNT_UPDATE}));
  EXPECT_EQ(answers[0].As<VRM2_DATA_DEAL>().Reason, 0x80);
  EXPECT_DOUBLE_EQ(answers[0].As<VRM2_DATA_DEAL>().volume, 0.04);
  const auto rest = answers[2].As<_st_Data2_Pos>();
  // The action number tells the client what happened to the position. In these tests 5 stands for
  // a part closed, 1 for changed stops and 2 for a position closed by its stop.
  EXPECT_EQ(rest.UpdateAction, 5);
  EXPECT_DOUBLE_EQ(rest.volume, 0.06);
  // The book must agree with what was sent, otherwise a later close would work on another volume
  // than the client sees.
  EXPECT_DOUBLE_EQ(b.Book().positions.at(p.PositionId).volume, 0.06);
  EXPECT_DOUBLE_EQ(answers[3].As<VRM2_ACCOUNT_INFO>().Margin, 60.00);
  // All four frames repeat the number of the close request, not that of the order which opened the
  // position.
  EXPECT_EQ(Seqs(answers), (std::vector<DWORD>{2, 2, 2, 2}));
}

TEST(TradeServer, UpdatePositionAnswersWithTheRequestId) {
  CoreBroker b;
  const SessionId s = b.LoggedIn();
  _st_Data2_Pos p = b.Open(s, CoreBroker::Market(u"XAUUSD", 1, 0.10), 1);
  p.StopLoss = 2340.00;
  p.TakeProfit = 2400.00;
  p.volume = 99;  // only the stops are taken from the request
  b.Request(s, CMD_POSITION_UPDATE, 43, UpdatePositionRequest{43, p});
  const std::vector<Sent> answers = b.Take();
  // Changed stops touch neither balance nor margin, so no account update follows.
  ASSERT_EQ(Cmds(answers), (std::vector<WORD>{CMD_POSITION_UPDATE}));
  EXPECT_EQ(answers[0].seq, 43u);
  const auto updated = answers[0].As<_st_Data2_Pos>();
  EXPECT_EQ(updated.UpdateAction, 1);
  EXPECT_DOUBLE_EQ(updated.StopLoss, 2340.00);
  EXPECT_DOUBLE_EQ(updated.TakeProfit, 2400.00);
  EXPECT_DOUBLE_EQ(updated.volume, 0.10);
}

TEST(TradeServer, ABuyLimitFillsWhenTheAskReachesItAndTheStopsGoWithIt) {
  CoreBroker b;
  const SessionId s = b.LoggedIn();
  // The 2 and 1 after the symbol make this a buy limit. It lies below the ask of 2350.35, so it
  // has to wait.
  VRM2_DATA_ORDER limit = CoreBroker::Pending(u"XAUUSD", 2, 1, 0.10, 2340.00);
  limit.stopLoss = 2330.00;
  limit.takeProfit = 2360.00;
  // The "%d" must come through as plain text. It would be damaged if the comment were ever used as
  // a format string.
  limit.comment = u"限价 %d";
  b.Request(s, CMD_ORDER_ADD, 50, PendOrderRequest{0, limit});
  std::vector<Sent> answers = b.Take();
  ASSERT_EQ(Cmds(answers), (std::vector<WORD>{CMD_ORDER_ADD}));
  const auto placed = answers[0].As<VRM2_DATA_ORDER>();
  EXPECT_EQ(placed.status, 1);
  // The placed order carries the sequence number of the frame that asked for it, so the client can
  // match the two.
  EXPECT_EQ(placed.requestId, 50u);

  b.prices.SetQuote("101", 2339.70, 2340.05);  // the ask is still above the limit
  b.broker->Tick();
  EXPECT_TRUE(b.Take().empty());
  // The ask is now 0.05 below the limit. The fill takes this better price of 2339.95 and not the
  // limit of 2340.00.
  b.prices.SetQuote("101", 2339.60, 2339.95);
  b.broker->Tick();
  answers = b.Take();
  ASSERT_EQ(Cmds(answers), (std::vector<WORD>{CMD_ORDER_UPDATE, CMD_DEAL_ADD, CMD_POSITION_ADD, CMD_ACCOUNT_UPDATE}));
  // The fill is caused by a price and not by a request, so there is no sequence number to repeat.
  EXPECT_EQ(Seqs(answers), (std::vector<DWORD>{0, 0, 0, 0}));
  const auto filled = answers[0].As<VRM2_DATA_ORDER>();
  const auto position = answers[2].As<_st_Data2_Pos>();
  EXPECT_EQ(filled.id, placed.id);
  EXPECT_EQ(filled.status, 4);
  EXPECT_EQ(filled.posid, position.PositionId);
  // The order's own comment is replaced by a note naming the new position, while the position
  // inherits the client's text, checked below.
  EXPECT_EQ(filled.comment, CString(u"成交 #") + CString::FromUtf8(std::to_string(position.PositionId)));
  EXPECT_EQ(answers[1].As<VRM2_DATA_DEAL>().Reason, 2);
  EXPECT_DOUBLE_EQ(position.openPrice, 2339.95);
  EXPECT_DOUBLE_EQ(position.StopLoss, 2330.00);
  EXPECT_DOUBLE_EQ(position.TakeProfit, 2360.00);
  EXPECT_EQ(position.comment, CString(u"限价 %d"));
  // A filled order leaves the book, so the next Tick cannot fill it a second time.
  EXPECT_TRUE(b.Book().OrdersOf(80001).empty());
}

TEST(TradeServer, AStopLossOrTakeProfitHitClosesThePosition) {
  struct Case {
    BYTE direction;
    double shortBid;  // one point before the level is reached (the spread stays 0.35)
    double hitBid;
    BYTE reason;
  };
  // A buy at 2350.35 and a sell at 2350.00, each with stop-loss and take-profit 10.00 away; a buy
  // closes at the bid, a sell at the ask.
  const Case cases[] = {{1, 2340.36, 2340.35, 0x10}, {1, 2360.34, 2360.35, 0x20},
                        {2, 2359.64, 2359.65, 0x10}, {2, 2339.66, 2339.65, 0x20}};
  for (const Case& c : cases) {
    CoreBroker b;
    const SessionId s = b.LoggedIn();
    _st_Data2_Pos p = b.Open(s, CoreBroker::Market(u"XAUUSD", c.direction, 0.10), 1);
    // The sign mirrors the levels for a sell. The buy gets 2340.35 and 2360.35. The sell gets a
    // stop-loss of 2360.00 and a take-profit of 2340.00, which its ask reaches at bids of 2359.65
    // and 2339.65, because 0.35 is added.
    const double sign = c.direction == 1 ? 1 : -1;
    p.StopLoss = p.openPrice - sign * 10;
    p.TakeProfit = p.openPrice + sign * 10;
    b.Request(s, CMD_POSITION_UPDATE, 2, UpdatePositionRequest{2, p});
    // Takes the answer to the stop change out of the way, so that the next Take shows only what
    // the Tick caused.
    b.Take();
    b.prices.SetBid("101", c.shortBid);
    b.broker->Tick();
    // One point short of the level nothing may be sent. Together with the hit below this pins the
    // comparison down: reaching the level is enough.
    EXPECT_TRUE(b.Take().empty()) << int(c.reason);
    b.prices.SetBid("101", c.hitBid);
    b.broker->Tick();
    const std::vector<Sent> answers = b.Take();
    // Unlike a close the client asks for, this one has no order frame, since no request led to it.
    ASSERT_EQ(Cmds(answers), (std::vector<WORD>{CMD_DEAL_ADD, CMD_POSITION_UPDATE, CMD_ACCOUNT_UPDATE}));
    EXPECT_EQ(Seqs(answers), (std::vector<DWORD>{0, 0, 0}));
    EXPECT_EQ(answers[0].As<VRM2_DATA_DEAL>().Reason, c.reason);
    EXPECT_EQ(answers[1].As<_st_Data2_Pos>().UpdateAction, 2);
    EXPECT_TRUE(b.Book().positions.empty());
  }
}

TEST(TradeServer, TheTradingDayBoundarySettlesExpiresDayOrdersAndBooksSwap) {
  // One minute before the boundary at 18:00 UTC, so the day can be crossed in single seconds.
  CoreBroker b(Utc(2024, 6, 5, 17, 59));  // Wednesday
  const SessionId s = b.LoggedIn();
  const _st_Data2_Pos p = b.Open(s, CoreBroker::Market(u"XAUUSD", 1, 1.0), 1);
  // The last argument is the lifetime: 2 is a day order, 1 stays until cancelled. Both prices lie
  // far enough below the market that neither order fills before the boundary.
  b.Request(s, CMD_ORDER_ADD, 2, PendOrderRequest{0, CoreBroker::Pending(u"EURUSD", 2, 1, 0.1, 1.07900, 2)});
  b.Request(s, CMD_ORDER_ADD, 3, PendOrderRequest{0, CoreBroker::Pending(u"EURUSD", 2, 1, 0.1, 1.07800, 1)});
  // Index 0 is the answer to the first of the two requests, which is the day order.
  const DWORD dayOrder = b.Take()[0].As<VRM2_DATA_ORDER>().id;
  b.Request(s, CMD_DEAL_TODAY_LIST, 0, ListRequest{80001, 0});
  // The one deal of the day is the opening of the position. After the boundary the same request
  // must return none.
  EXPECT_EQ(b.Take()[0].As<DealTodayPage>().deals.uTotal, 1u);

  // This stops at 17:59:59, the last second of the old day, where a Tick must not settle yet.
  b.clock.Advance(59);
  b.broker->Tick();
  EXPECT_TRUE(b.Take().empty());
  b.clock.Advance(1);  // 18:00:00 UTC
  b.broker->Tick();
  const std::vector<Sent> answers = b.Take();
  // The notice comes first, so the client knows the day has changed before the cancelled order and
  // the booked swap reach it. The account is last because its equity includes the swap.
  ASSERT_EQ(Cmds(answers), (std::vector<WORD>{CMD_SERVER_NOTIFY_SETTLEMENT, CMD_ORDER_CANCEL, CMD_POSITION_UPDATE,
                                               CMD_ACCOUNT_UPDATE}));
  EXPECT_EQ(Seqs(answers), (std::vector<DWORD>{0, 0, 0, 0}));
  EXPECT_EQ(answers[0].As<SettlementNotice>().time, Utc(2024, 6, 5, 18));
  const auto cancel = answers[1].As<OrderCancel>();
  EXPECT_EQ(cancel.orderId, dayOrder);
  EXPECT_EQ(cancel.seq, 0u);
  // One day of -1.25 % a year on 100 x 2350.00, booked to the position; the equity follows.
  const double swap = -8.16;
  EXPECT_DOUBLE_EQ(answers[2].As<_st_Data2_Pos>().swap, swap);
  EXPECT_EQ(answers[2].As<_st_Data2_Pos>().PositionId, p.PositionId);
  const auto account = answers[3].As<VRM2_ACCOUNT_INFO>();
  EXPECT_DOUBLE_EQ(account.Balance, 100000.00);
  // The 35.00 is the spread, 0.35 x 100 ounces, lost on paper since the opening. The balance above
  // stays whole because neither the spread nor the swap is realised yet.
  EXPECT_DOUBLE_EQ(account.Equity, 100000.00 - 35.00 + swap);
  EXPECT_EQ(b.Book().OrdersOf(80001).size(), 1u);  // the good-till-cancelled order stays

  b.Request(s, CMD_DEAL_TODAY_LIST, 0, ListRequest{80001, 0});
  const auto deals = b.Take()[0].As<DealTodayPage>();
  EXPECT_EQ(deals.deals.uTotal, 0u);
  // The new day starts exactly at the boundary, not at midnight.
  EXPECT_EQ(deals.deals.time, Utc(2024, 6, 5, 18));

  // The swap is realised with the close.
  b.Request(s, CMD_ORDER_UPDATE, 4, PendOrderRequest{0, CoreBroker::Close(p, 1.0)});
  const auto deal = b.Take()[0].As<VRM2_DATA_DEAL>();
  EXPECT_DOUBLE_EQ(deal.Swap, swap);
  // The close at the unchanged bid realises both parts: 100000.00 - 35.00 - 8.16 = 99956.84.
  EXPECT_DOUBLE_EQ(deal.Balance, 100000.00 - 35.00 + swap);
}

TEST(TradeServer, WithTheRealWeekWednesdayBooksThreeDaysAndTheWeekendNone) {
  demo::BrokerSetup setup;
  setup.weekendClosed = true;
  CoreBroker b(Utc(2024, 6, 5, 12), setup);  // Wednesday
  const SessionId s = b.LoggedIn();
  b.Open(s, CoreBroker::Market(u"XAUUSD", 1, 1.0), 1);
  // Running totals at 8.16 a day: three days on Wednesday make 24.48, Thursday and Friday add one
  // each up to 40.80, Sunday adds none, and Monday brings 48.96. The step to Sunday also crosses
  // Saturday's boundary.
  const struct {
    std::int64_t time;
    double swap;  // the position's swap after that boundary
  } steps[] = {{Utc(2024, 6, 5, 18), -24.48}, {Utc(2024, 6, 6, 18), -32.64}, {Utc(2024, 6, 7, 18), -40.80},
               {Utc(2024, 6, 9, 18), -40.80}, {Utc(2024, 6, 10, 18), -48.96}};
  for (const auto& step : steps) {
    b.clock.Set(step.time);
    b.broker->Tick();
    EXPECT_DOUBLE_EQ(b.Book().positions.begin()->second.swap, step.swap) << step.time;
  }
  // Of the next boundaries only Friday's is the weekend settlement.
  b.Take();
  // The clock jumps from Monday to Friday, and a single Tick has to catch up on all four
  // boundaries in between. Hence four notices, with the weekend mark on the last one alone.
  b.clock.Set(Utc(2024, 6, 14, 18));
  b.broker->Tick();
  std::vector<int> weekend;
  for (const Sent& sent : b.Take())
    if (sent.cmd == CMD_SERVER_NOTIFY_SETTLEMENT) weekend.push_back(sent.As<SettlementNotice>().weekend);
  EXPECT_EQ(weekend, (std::vector<int>{0, 0, 0, 1}));
}

TEST(TradeServer, ASecondLoginOfTheAccountLogsTheFirstSessionOut) {
  CoreBroker b;
  const SessionId first = b.LoggedIn();
  const SessionId second = b.LoggedIn();
  ASSERT_EQ(b.out.dropped, (std::vector<SessionId>{first}));
  // The logout of the first session goes out just before the last frame, the login answer of the
  // second, so it is found one place from the end.
  const Sent& kick = b.out.sent[b.out.sent.size() - 2];
  EXPECT_EQ(kick.session, first);
  EXPECT_EQ(kick.cmd, CMD_USER_FORCE_LOGOUT);
  EXPECT_EQ(kick.As<ForceLogout>().Reason, 1u);
  EXPECT_EQ(b.out.sent.back().session, second);
  b.Request(first, CMD_POSITION_LIST, 0, ListRequest{80001, 0});
  // The request comes from a session that was logged in before, so silence here shows that the
  // broker has forgotten it.
  EXPECT_TRUE(b.Take().empty());  // the dropped session is not heard any more
}

TEST(TradeServer, IgnoredLoginsGetNoAnswerUntilTheirTimeIsOver) {
  CoreBroker b;
  b.Trade().IgnoreLogins(30);
  const SessionId s = b.Connect();
  VRM2_USERLOGIN login;
  login.loginName = u"80001";
  login.password = u"demo123";
  b.Request(s, CMD_USER_LOGIN, 0, login);
  EXPECT_TRUE(b.Take().empty());
  // After exactly 30 seconds the login is answered again. The same session is used, so ignoring a
  // login must not have dropped it.
  b.clock.Advance(30);
  b.Request(s, CMD_USER_LOGIN, 0, login);
  ASSERT_EQ(b.Take().size(), 1u);
}

TEST(TradeServer, EveryAdminChangeIsPushedWithSequenceZero) {
  using Action = std::function<bool(demo::TradeServer&, demo::BrokerBook&)>;
  // Returns a copy, so each case can edit the record freely and the book sees the change only
  // through the call under test.
  const auto symbol = [](demo::BrokerBook& book) { return *book.FindSymbolByName(u"XAGUSD"); };
  // Each action reports whether the broker accepted the change. The Add calls return a number
  // instead, where 0 means failure, so they are compared with 0.
  const struct {
    const char* name;
    Action act;
    WORD cmd;
  } cases[] = {
      {"symbol added", [&](auto& t, auto& book) { auto s = symbol(book); s.id = 0; s.Name = s.DipName = u"XPTUSD"; return t.AddSymbol(s) != 0; }, CMD_SYMBOL_ADD},
      {"symbol updated", [&](auto& t, auto& book) { auto s = symbol(book); s.Tradable = 3; return t.UpdateSymbol(s); }, CMD_SYMBOL_UPDATE},
      {"symbol deleted", [&](auto& t, auto& book) { return t.DeleteSymbol(symbol(book).id); }, CMD_SYMBOL_DELETE},
      {"group added", [](auto& t, auto&) { VRM2_GROUP_INFO g; g.id = 2; g.Name = u"other"; return t.PushGroup(g, true); }, CMD_GROUP_ADD},
      {"group updated", [](auto& t, auto& book) { auto g = book.group; g.Company = u"改名"; return t.PushGroup(g, false); }, CMD_GROUP_UPDATE},
      {"holiday added", [](auto& t, auto&) { VRM2_HOLIDAY_INFO h; h.Enable = 1; h.name = u"101"; return t.AddHoliday(h) != 0; }, CMD_HOLIDAY_ADD},
      {"holiday updated", [](auto& t, auto& book) { auto h = book.holidays.begin()->second; h.Enable = 0; return t.UpdateHoliday(h); }, CMD_HOLIDAY_UPDATE},
      {"trade time added", [&](auto& t, auto& book) { VRM2_TRADETIME_INFO x; x.SymbolID = symbol(book).id; x.Enable = 1; return t.AddTradeTime(x) != 0; }, CMD_TRADETIME_ADD},
      {"trade time updated", [](auto& t, auto& book) { auto x = book.tradeTimes.begin()->second; x.EndTime = 600; return t.UpdateTradeTime(x); }, CMD_TRADETIME_UPDATE},
      {"trade time deleted", [](auto& t, auto& book) { return t.DeleteTradeTime(book.tradeTimes.begin()->first); }, CMD_TRADETIME_DELETE},
      {"margin level added", [&](auto& t, auto& book) { VRM2_SYMBOL_MARGIN_LEVEL m; m.symbolid = symbol(book).id; return t.AddMarginLevel(m) != 0; }, CMD_SYMBOL_MARGIN_LEVEL_ADD},
      {"margin level updated", [](auto& t, auto& book) { auto m = book.marginLevels.begin()->second; m.MarginInit = 1; return t.UpdateMarginLevel(m); }, CMD_SYMBOL_MARGIN_LEVEL_UPDATE},
      {"margin level deleted", [](auto& t, auto& book) { return t.DeleteMarginLevel(book.marginLevels.begin()->first); }, CMD_SYMBOL_MARGIN_LEVEL_DELETE},
      {"margin levels replaced", [&](auto& t, auto& book) { return t.ReplaceMarginLevels(symbol(book).id, {VRM2_SYMBOL_MARGIN_LEVEL{}}); }, CMD_SYMBOL_MARGIN_LEVEL_BATCH},
      {"forced logout", [](auto& t, auto&) { return t.ForceLogout(80001, 3); }, CMD_USER_FORCE_LOGOUT},
      {"account disabled", [](auto& t, auto&) { return t.SetAccountEnabled(80001, false); }, CMD_ACCOUNT_GET},
  };
  for (const auto& c : cases) {
    // Every case starts from a full catalogue, because several of them delete or replace records
    // that others need.
    CoreBroker b;
    const SessionId s = b.LoggedIn();
    ASSERT_TRUE(c.act(b.Trade(), b.Book())) << c.name;
    const std::vector<Sent> pushed = b.Take();
    ASSERT_FALSE(pushed.empty()) << c.name;
    EXPECT_EQ(pushed[0].session, s) << c.name;
    // Only the first frame is checked, since a change may send more: deleting a symbol also
    // announces its trade times.
    EXPECT_EQ(pushed[0].cmd, c.cmd) << c.name;
    EXPECT_EQ(pushed[0].seq, 0u) << c.name;
    // The push flag, next to the sequence number 0, lets the client tell these frames from answers
    // to its requests.
    EXPECT_EQ(pushed[0].flags, kFramePush) << c.name;
  }
}

TEST(TradeServer, ADisabledAccountIsToldAndCanNoLongerTradeOrLogIn) {
  CoreBroker b;
  const SessionId s = b.LoggedIn();
  ASSERT_TRUE(b.Trade().SetAccountEnabled(80001, false));
  const std::vector<Sent> pushed = b.Take();
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].As<VRM2_ACCOUNT_INFO>().Enable, 0);
  b.Request(s, CMD_ORDER_ADD, 5, PendOrderRequest{0, CoreBroker::Market(u"XAUUSD", 1, 0.1)});
  // The session is still connected and gets an answer, but the order is refused. The result is 13,
  // the same number a new login receives below.
  EXPECT_EQ(b.Take()[0].As<VRM2_SIMPLE_RESPONSE>().ret, 13);
  VRM2_USERLOGIN login;
  login.loginName = u"80001";
  login.password = u"demo123";
  b.Request(b.Connect(), CMD_USER_LOGIN, 0, login);
  EXPECT_EQ(b.Take()[0].As<LoginInfoRecord>().result, 13);
}

TEST(TradeServer, DeletingASymbolDeletesItsTradeTimesOneByOne) {
  CoreBroker b;
  const SessionId s = b.LoggedIn();
  // The id is copied out before the deletion, since the record it is read from is gone afterwards.
  const DWORD gold = b.Book().FindSymbolByName(u"XAUUSD")->id;
  // Collected in the order of the book. The pushes must name the same ids in the same order, after
  // the symbol itself.
  std::vector<DWORD> times;
  for (const auto& [id, t] : b.Book().tradeTimes)
    if (t.SymbolID == gold) times.push_back(id);
  ASSERT_EQ(times.size(), 7u);
  ASSERT_TRUE(b.Trade().DeleteSymbol(gold));
  const std::vector<Sent> pushed = b.Take();
  ASSERT_EQ(pushed.size(), 1 + times.size());
  EXPECT_EQ(pushed[0].As<IdNotice>().id, gold);
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_EQ(pushed[i + 1].cmd, CMD_TRADETIME_DELETE);
    EXPECT_EQ(pushed[i + 1].As<IdNotice>().id, times[i]);
  }
  // The book has to be emptied as well as the clients told, or later lists would bring back trade
  // times of a missing symbol.
  for (const auto& [id, t] : b.Book().tradeTimes) EXPECT_NE(t.SymbolID, gold);
  b.Request(s, CMD_ORDER_ADD, 5, PendOrderRequest{0, CoreBroker::Market(u"XAUUSD", 1, 0.1)});
  EXPECT_EQ(b.Take()[0].As<VRM2_SIMPLE_RESPONSE>().ret, 7);
}

// Every frame of a run, hashed: session, command, flags, sequence and payload.
std::uint64_t RunScript(std::uint64_t seed) {
  demo::BrokerSetup setup;
  setup.seed = seed;
  // Small pages split the symbol list: offsets 0 to 25 in steps of 5 ask for six pages, so paging
  // is part of the hash.
  setup.pageSize = 5;
  CoreBroker b(Utc(2024, 6, 5, 17, 0), setup);
  const SessionId s = b.LoggedIn();
  b.RequestRaw(s, CMD_USER_LOGIN_INFO, 0, {});
  for (DWORD offset = 0; offset < 30; offset += 5) b.Request(s, CMD_GROUP_SYMBOL_LIST, 0, ListRequest{1, offset});
  const _st_Data2_Pos p = b.Open(s, CoreBroker::Market(u"XAUUSD", 1, 0.5), 41);
  // A day order, which the boundary cancels, and a sell stop kept until cancelled. They put expiry
  // and a fill by price into the run.
  b.Request(s, CMD_ORDER_ADD, 42, PendOrderRequest{0, CoreBroker::Pending(u"EURUSD", 2, 1, 0.3, 1.07900, 2)});
  b.Request(s, CMD_ORDER_ADD, 43, PendOrderRequest{0, CoreBroker::Pending(u"GBPUSD", 4, 2, 0.2, 1.26000, 1)});
  // The bid falls to 1.25990, below the stop at 1.26000, so the Tick fills the sell.
  b.prices.SetQuote("112", 1.25990, 1.26010);
  b.broker->Tick();
  b.Request(s, CMD_ORDER_UPDATE, 44, PendOrderRequest{0, CoreBroker::Close(p, 0.2)});
  // From 17:00 on the 5th to 18:30 on the 6th two boundaries pass, and one Tick works through
  // both.
  b.clock.Set(Utc(2024, 6, 6, 18, 30));
  b.broker->Tick();
  const SessionId m = b.Connect(demo::ServerKind::kMessage);
  // The token is made by the broker, so the message login can succeed only with the one it issued
  // in this run.
  b.Request(m, CMD_MSG_LOGIN, 0, MsgLoginRequest{1, b.Trade().TokenOf(80001), "80001", "1", "demo"});
  std::uint64_t h = 1469598103934665603ull;
  // Each byte is xored in and the result multiplied, so the order of the bytes counts. Taking the
  // lowest byte first by shifting gives the same hash whatever the machine's byte order, and field
  // by field no padding of the struct gets in.
  auto mix = [&h](std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i, v >>= 8) h = (h ^ (v & 0xFF)) * 1099511628211ull;
  };
  for (const Sent& sent : b.out.sent) {
    mix(sent.session, 4);
    mix(sent.cmd, 2);
    mix(sent.flags, 2);
    mix(sent.seq, 4);
    for (std::uint8_t byte : sent.payload) mix(byte, 1);
  }
  return h;
}

TEST(TradeServer, TheSameSeedStartAndScriptGiveTheSameAnswers) {
  // Each call builds its own broker, so equal hashes show that nothing from the wall clock, an
  // address or an earlier run reaches a frame.
  EXPECT_EQ(RunScript(7), RunScript(7));
  EXPECT_NE(RunScript(7), RunScript(8));  // the login tokens come from the seed
}

}  // namespace
