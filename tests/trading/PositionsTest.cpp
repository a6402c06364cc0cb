// Position upkeep: display records with their profit, margin and total; the account figures and
// product totals kept equal to them through adds, changes, closes and quote moves; the waiting
// dialogs completed; the order panel's fills once per login.
#include <random>

#include "ProductsKit.h"
#include "fakes/RecordingWindow.h"
#include "marketdata/DeepReportData.h"
#include "marketdata/PriceHelpers.h"
#include "trading/ControllerKit.h"
#include "trading/PositionUpkeep.h"
#include "trading/TradeMessageLog.h"
#include "trading/TradeOrders.h"

namespace {

// Feeds positions, updates, quotes and fills to the controller, then reads back what the
// process-wide store holds. Fake dialogs and the panel write each call they get as text into one
// journal, which Calls hands over and empties, so a test that wants the entries of one step drains
// it just before. Quote only sets prices; records keep their old profit until a recalculation runs
// or the position itself is handled. Store and journal live through a whole test, so several table
// loops close their position before the next row.
constexpr __int64 kWednesday = 1717581600;  // 2024-06-05 10:00 UTC

class PositionsTest : public ControllerTest {
 protected:
  // EURGBP earns pounds, which become dollars through GBPUSD, so the group currency and the quotes
  // are in place before a test adds a position.
  void SetUp() override {
    ControllerTest::SetUp();
    Start(FALSE);
    SetTradeServerTime(kWednesday);
    // name, source, digits, base, profit currency, contract
    AddPair(1, u"XAUUSD", u"101", 2, u"XAU", u"USD", 100, 1000);
    AddPair(3, u"EURGBP", u"103", 5, u"EUR", u"GBP", 100000, 2000);
    AddPair(4, u"GBPUSD", u"104", 5, u"GBP", u"USD", 100000, 1500);
    VRM2_GROUP_INFO group;
    group.Currency = u"USD";
    Store().SetGroupInfo(group);
    Quote("XAUUSD", 2352.70, 2352.35);
    Quote("GBPUSD", 1.25002, 1.25);
    Quote("EURGBP", 0.85003, 0.85);
    // Comes last, so that a test does not count messages or journal entries of the set-up as its
    // own.
    TradeMessageLog::GetInstance()->ClearLists();
    g_nLogLevel = 2;
    journal.clear();
  }
  // The registry, the store and the server time are process-wide and would reach the next test.
  // The store goes after the base teardown, since the controller works on it.
  void TearDown() override {
    CInterfaceSymbol::GetInstance()->Clear();
    ControllerTest::TearDown();
    CTradeData::TeardownInstance();
    SetTradeServerTime(0);
  }

  // The margin is per lot: 1000 for XAUUSD makes 100 at 0.10 lots. The holiday margin is three
  // times as much, so the amount alone tells which of the two was used, 300 or 100.
  static void AddPair(DWORD id, const char16_t* name, const char16_t* source, BYTE digits, const char16_t* base,
                      const char16_t* profit, DWORD contract, DWORD margin) {
    VRM2_DATA_SYMBOL s = Symbol(id, name, source, digits);
    s.strBaseCurrency_ = base;
    s.strProfitCurrency_ = profit;
    s.Contract = contract;
    s.marginInitial = margin;
    s.holidayMarginInitial = margin * 3;
    Load(s);
  }
  // The product's prices as a quote leaves them (buy price = ask, sell price = bid), not recalculated.
  static void Quote(const char* name, double ask, double bid) {
    ProductEntry* p = Store().FindProduct(name);
    p->buyPrice = ask, p->sellPrice = bid, p->last = bid, p->quoted = 1;
  }
  static _st_Data2_Pos Pos(DWORD id, BYTE direction, double lots, double open, const char16_t* symbol = u"XAUUSD") {
    _st_Data2_Pos p;
    p.PositionId = id, p.direction = direction, p.volume = lots, p.openPrice = open, p.symbol = symbol;
    p.UpdateAction = 1;
    return p;
  }
  // The order entry, the close dialog, the stop-loss dialog and the one-click panel.
  FakeOrderDialogOdd& Odd() { return *static_cast<FakeOrderDialogOdd*>(C().m_pDlgOdd.get()); }
  FakeCloseDialog& Close() { return *static_cast<FakeCloseDialog*>(C().m_pDlgPingCang.get()); }
  FakeStopLossDialog& StopLoss() { return *static_cast<FakeStopLossDialog*>(C().m_pDlgStopLose.get()); }
  FakeOneClickPanel& OneClick() { return *static_cast<FakeOneClickPanel*>(C().m_pDlgFlashTrade.get()); }
  static CPellantDlg& C() { return *g_pPellantDlg; }
  // Records are keyed by the position number as decimal text; null means that none is stored.
  static const VRM2_CHICANG_INDENT* Entry(DWORD id) { return Store().FindPositionEntry(FormatString(u"%u", id)); }
  static std::string Code(const char* source) { return std::to_string(PackCode3(source)); }
  // The journal since the last call, without the windows' own set-up entries.
  ::Journal Calls() {
    ::Journal out;
    for (const std::string& e : journal)
      if (e.rfind("create", 0) != 0 && e.rfind("lang", 0) != 0 && e.rfind("skin", 0) != 0) out.push_back(e);
    journal.clear();
    return out;
  }
  static std::size_t MessageCount() { return TradeMessageLog::GetInstance()->Messages().size(); }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // The account figures equal the stored records' money, to the cent.
  static void ExpectFiguresMatchRecords(const std::string& when) {
    // A sum of doubles can be off in its last bits, so it is rounded here. The store's figure is
    // compared exactly and unrounded, which demands that the store itself keeps whole cents.
    double total = 0, margin = 0;
    for (const auto& [key, r] : Store().CopyPositionEntries()) total += r.total, margin += r.margin;
    EXPECT_EQ(Store().GetPositionTotal(), RoundToDigits(total, 2)) << when;
    EXPECT_EQ(Store().GetTotalMargin(), RoundToDigits(margin, 2)) << when;
  }
};

TEST_F(PositionsTest, AnAddedPositionBecomesARecordWithItsMoney) {
  _st_Data2_Pos p = Pos(7, 1, 0.10, 2350.00);
  p.swap = -1.234, p.commission = -0.504, p.StopLoss = 2300;
  C().OnPositionAdded(p);
  const VRM2_CHICANG_INDENT* r = Entry(7);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->product, Store().FindProduct("XAUUSD"));
  EXPECT_EQ(r->usdPairValue, DWORD(PackCode3("101")));
  EXPECT_DOUBLE_EQ(r->profit, 23.5);  // 235 points of 0.10 lots of 100 ounces
  EXPECT_DOUBLE_EQ(r->swap, -1.23);
  EXPECT_DOUBLE_EQ(r->total, 21.77);  // -0.50 + 23.50 - 1.23
  EXPECT_DOUBLE_EQ(r->margin, 100);
  EXPECT_DOUBLE_EQ(Store().GetPositionTotal(), 21.77);
  EXPECT_DOUBLE_EQ(Store().GetTotalMargin(), 100);
  const ProductTotals* t = Store().FindProductInfo("XAUUSD");
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(t->buy[0], 0.10);
  EXPECT_DOUBLE_EQ(t->buy[1], 235.0);
  EXPECT_DOUBLE_EQ(t->buy[2], 21.77);
  // The summary's product row follows the new position at once.
  EXPECT_EQ(Calls(), (::Journal{"position add 7 panel", "klines " + Code("101") + " 7 3 1", "pending rows XAUUSD 0 panel",
                                 "account line panel", "margin order", "klines reload"}));
}

// The order entry has precedence, but only while its window is visible; otherwise the one-click
// panel gets the result if it waits for this position. In the first row both wait for 7, so the
// single result proves the precedence.
TEST_F(PositionsTest, TheDialogWaitingForThePositionIsCompleted) {
  const struct {
    const char* name;
    bool entryVisible;
    DWORD entryPosition, oneClickPosition;
    const char* call;
  } rows[] = {
      {"the visible order entry's market order", true, 7, 7, "market result 7 0 order"},
      {"the order entry hidden: the one-click panel's", false, 7, 7, "result 7 0 oneclick"},
      {"the one-click panel's order", true, 6, 7, "result 7 0 oneclick"},
      {"nobody's", true, 6, 6, nullptr},
  };
  for (const auto& row : rows) {
    ShowWindow(Odd().GetTradeHwnd(), row.entryVisible ? SW_SHOW : SW_HIDE);
    Odd().stored.posid = row.entryPosition;
    OneClick().stored.posid = row.oneClickPosition;
    C().OnPositionAdded(Pos(7, 1, 0.10, 2350));
    ::Journal calls = Calls();
    const int results = int(std::count_if(calls.begin(), calls.end(), [](const std::string& e) { return e.find("result") != std::string::npos; }));
    EXPECT_EQ(results, row.call ? 1 : 0) << row.name;
    if (row.call) EXPECT_NE(std::find(calls.begin(), calls.end(), row.call), calls.end()) << row.name;
    // Removes the record, as the next row's add would otherwise be taken for an update of a known
    // position.
    C().OnPositionClosed(Pos(7, 1, 0.10, 2350));
  }
}

// At 0.10 lots the margin is 1000 * 0.10 = 100, and 3000 * 0.10 = 300 during a holiday. NOPE has
// no product, yet its record is still stored, with zero profit and margin.
TEST_F(PositionsTest, MarginAndProfitByProductAndHoliday) {
  const struct {
    const char* name;
    const char16_t* symbol;
    bool holiday;
    double profit, margin;
    int errorLines;  // "RecaleChicangProfit error." while the position is added
  } rows[] = {
      {"XAUUSD", u"XAUUSD", false, 23.5, 100, 0},
      {"XAUUSD on holiday: the holiday margin", u"XAUUSD", true, 23.5, 300, 0},
      {"an unknown symbol: nothing, logged at each computation", u"NOPE", false, 0, 0, 2},
  };
  for (const auto& row : rows) {
    if (row.holiday) {
      VRM2_HOLIDAY_INFO h;
      // A holiday lists products by source code, so 101 covers XAUUSD. Its span, a minute to
      // either side, contains the server time set in SetUp.
      h.ID = 1, h.Enable = 1, h.name = u"101,111", h.FromTime = kWednesday - 60, h.ToTime = kWednesday + 60;
      Store().AddHoliday(h);
    }
    home.Write("log/ctl.txt", "");
    C().OnPositionAdded(Pos(7, 1, 0.10, 2350, row.symbol));
    EXPECT_DOUBLE_EQ(Entry(7)->profit, row.profit) << row.name;
    EXPECT_DOUBLE_EQ(Entry(7)->margin, row.margin) << row.name;
    EXPECT_DOUBLE_EQ(Store().GetTotalMargin(), row.margin) << row.name;
    EXPECT_EQ(Count(Log(), "RecaleChicangProfit error."), row.errorLines) << row.name;
    C().OnPositionClosed(Pos(7, 1, 0.10, 2350, row.symbol));
    Store().ClearHolidays();
  }
}

// A second arrival must replace the first one's share in the sums; adding it again would give 47
// and 200 instead of 23.5 and 100.
TEST_F(PositionsTest, APositionAddedTwiceCountsOnce) {
  const struct {
    const char* name;
    std::function<void()> second;
  } rows[] = {
      {"the add arrives twice", [] { C().OnPositionAdded(Pos(7, 1, 0.10, 2350)); }},
      {"the add before the position fill", [] {
         Store().AddPosition(Pos(7, 1, 0.10, 2350));
         C().FillPositionRowsOnce();
       }},
  };
  for (const auto& row : rows) {
    // Once this flag is set the fill adds no rows, so it is cleared for the row that calls the
    // fill itself.
    C().m_bPositionRowsFilled = FALSE;
    C().OnPositionAdded(Pos(7, 1, 0.10, 2350));
    Calls();
    row.second();
    EXPECT_DOUBLE_EQ(Store().GetPositionTotal(), 23.5) << row.name;
    EXPECT_DOUBLE_EQ(Store().GetTotalMargin(), 100) << row.name;
    EXPECT_DOUBLE_EQ(Store().FindProductInfo("XAUUSD")->buy[0], 0.10) << row.name;
    const ::Journal calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "position add 7 panel"), 0) << row.name;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "position update 7 panel"), 1) << row.name;
    C().OnPositionUpdated([] { auto p = Pos(7, 1, 0.10, 2350); p.UpdateAction = 2; return p; }(), 0);
    EXPECT_EQ(Store().GetPositionTotal(), 0) << row.name;
  }
}

// Codes 1, 6 and 8 change a position that stays, 5 shrinks it, 2 removes it and 3 only runs the
// final refresh. A message line is due when a stop really changes: 2300 and 2300.0004 are equal at
// two digits and write none, and code 6 writes one only if there was a stop to clear.
TEST_F(PositionsTest, UpdatesByStatus) {
  const std::string code = Code("101");
  const struct {
    const char* name;
    BYTE status;
    double storedStopLoss;  // the stored record's stop-loss (take-profit 0)
    double stopLoss, takeProfit, volume;
    std::size_t lines;  // trade message lines written
    bool kept;          // the record is still stored
    ::Journal calls;    // these in this order (others may come between)
  } rows[] = {
      {"1, stops equal at the digits", 1, 2300, 2300.0004, 0, 0.1, 0, true,
       {"position update 7 panel", "klines " + code + " 7 3 2"}},
      {"1, stop-loss moved", 1, 2300, 2310, 0, 0.1, 1, true, {"position update 7 panel"}},
      {"1, take-profit set", 1, 2300, 2300, 2400, 0.1, 1, true, {"position update 7 panel"}},
      {"6, both cleared after a stop-loss", 6, 2300, 0, 0, 0.1, 1, true, {"position update 7 panel"}},
      {"6, both cleared without stops before", 6, 0, 0, 0, 0.1, 0, true, {"position update 7 panel"}},
      {"8, a stop kept", 8, 2300, 2300, 0, 0.1, 0, true, {"position update 7 panel"}},
      {"5, partly closed", 5, 2300, 2300, 0, 0.05, 0, true, {"position update 7 panel", "result 7 0 close"}},
      {"2, closed", 2, 2300, 2300, 0, 0.1, 0, false,
       {"klines " + code + " 7 3 0", "position remove 7 panel", "result 7 0 close", "closed 7 stoploss", "track Trade Sell"}},
      {"3, only the last step", 3, 2300, 2300, 0, 0.1, 0, true, {"margin order", "klines reload"}},
  };
  ShowWindow(Close().GetTradeHwnd(), SW_SHOW);
  ShowWindow(StopLoss().GetTradeHwnd(), SW_SHOW);
  Close().stored.posid = 7;
  for (const auto& row : rows) {
    _st_Data2_Pos p = Pos(7, 1, 0.10, 2350);
    p.StopLoss = row.storedStopLoss;
    C().OnPositionAdded(p);
    // Stores the raw position beside the display record, for FindPositionByText to find below.
    Store().AddPosition(p);
    Calls();
    const std::size_t before = MessageCount();
    p.UpdateAction = row.status, p.StopLoss = row.stopLoss, p.TakeProfit = row.takeProfit, p.volume = row.volume;
    C().OnPositionUpdated(p, 0);
    EXPECT_EQ(MessageCount() - before, row.lines) << row.name;
    EXPECT_EQ(Entry(7) != nullptr, row.kept) << row.name;
    const ::Journal calls = Calls();
    auto at = calls.begin();
    for (const std::string& call : row.calls) {
      // The search goes on from the last hit, so the order counts while other entries may come
      // between. Once a call is missing, the iterator stays at the end and the calls after it fail
      // too.
      at = std::find(at, calls.end(), call);
      EXPECT_NE(at, calls.end()) << row.name << ": " << call;
    }
    if (row.kept) {
      EXPECT_DOUBLE_EQ(Entry(7)->volume, row.volume) << row.name;
      EXPECT_DOUBLE_EQ(Entry(7)->stopLoss, row.stopLoss) << row.name;
      _st_Data2_Pos stored;
      ASSERT_TRUE(Store().FindPositionByText(u"7", &stored));
      if (row.status != 3) EXPECT_DOUBLE_EQ(stored.volume, row.volume) << row.name;
      ExpectFiguresMatchRecords(row.name);
      EXPECT_DOUBLE_EQ(Store().FindProductInfo("XAUUSD")->buy[0], row.volume) << row.name;
      // Closes what the row kept, so that the zero total and the absent product totals below hold
      // for each row and the next add meets an empty store.
      C().OnPositionUpdated([&] { p.UpdateAction = 2; return p; }(), 0);
    }
    EXPECT_EQ(Store().GetPositionTotal(), 0) << row.name;
    EXPECT_EQ(Store().FindProductInfo("XAUUSD"), nullptr) << row.name;
  }
}

// The kind decides whether the request is finished, the window only whether an answer is shown. A
// stops request is unregistered even with the dialog hidden; a close request stays registered and
// gives the stop-loss dialog nothing.
TEST_F(PositionsTest, AStopsRequestIsCompletedAndUnregistered) {
  const struct {
    const char* name;
    int kind;
    bool visible;
    bool result;
  } rows[] = {
      {"kind 7, dialog visible", requestkind::kStops, true, true},
      {"kind 7, dialog hidden", requestkind::kStops, false, false},
      {"kind 5", requestkind::kClose, true, false},
  };
  C().OnPositionAdded(Pos(7, 1, 0.10, 2350));
  for (const auto& row : rows) {
    const DWORD seq = ++TradeRequestSequence;
    Store().RegisterRequest(seq, row.kind);
    ShowWindow(StopLoss().GetTradeHwnd(), row.visible ? SW_SHOW : SW_HIDE);
    Calls();
    _st_Data2_Pos p = Pos(7, 1, 0.10, 2350);
    p.StopLoss = 2340;
    C().OnPositionUpdated(p, seq);
    const ::Journal calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "update result 7 0 stoploss"), row.result ? 1 : 0) << row.name;
    EXPECT_EQ(Store().FindRequest(seq) == nullptr, row.kind == requestkind::kStops) << row.name;
  }
}

// The close that empties the store must bring both figures to exactly zero, not merely subtract
// its own share, and must drop the product's totals.
TEST_F(PositionsTest, ClosingTheLastPositionLeavesNothingOwed) {
  RecordingWindow depth;
  CDeepReportData::GetInstance()->AddWnd(depth.hwnd);
  C().OnPositionAdded(Pos(7, 1, 0.10, 2350));
  C().OnPositionAdded(Pos(8, 2, 0.30, 2353.70));
  ExpectFiguresMatchRecords("two open");
  // A residue the figures' history may leave.
  Store().AddAccountFigures(0.01, -0.01);
  // Position 8 is still open after this close, so the total keeps its money; the residue has to be
  // gone only after the next one.
  C().OnPositionClosed(Pos(7, 1, 0.10, 2350));
  EXPECT_NE(Store().GetPositionTotal(), 0);
  C().OnPositionClosed(Pos(8, 2, 0.30, 2353.70));
  EXPECT_EQ(Store().GetPositionTotal(), 0.0);
  EXPECT_EQ(Store().GetTotalMargin(), 0.0);
  EXPECT_EQ(Store().FindProductInfo("XAUUSD"), nullptr);
  // The rebuild requests reach the depth window as messages, so they are pumped before being
  // counted.
  PumpMessages();
  const auto rebuilds = depth.Of(0x401);
  ASSERT_EQ(rebuilds.size(), 2u) << "each close rebuilds the depth rows";
  EXPECT_EQ(rebuilds[0].wParam, 36u);
}

// A rise of 0.01 on 100000 euros earns 1000 pounds, about 1250 dollars at 1.25 and 1260 at 1.26.
// EURGBP itself does not move here, so the growth of its profit comes from the conversion alone.
TEST_F(PositionsTest, QuotesRecalculateTheirProductAndThoseConvertedThroughIt) {
  C().OnPositionAdded(Pos(1, 1, 1.0, 0.84000, u"EURGBP"));
  C().OnPositionAdded(Pos(2, 1, 1.0, 1.24000, u"GBPUSD"));
  C().OnPositionAdded(Pos(3, 1, 0.10, 2350.00));
  const double eurgbp = Entry(1)->profit, gold = Entry(3)->profit;
  EXPECT_EQ(Entry(1)->usdPairValue, DWORD(PackCode3("104"))) << "EURGBP converts through GBPUSD";
  ExpectFiguresMatchRecords("opened");

  // Gold moves but is not recalculated; the pound moves and is.
  Quote("XAUUSD", 2362.70, 2362.35);
  Quote("GBPUSD", 1.26002, 1.26);
  // Record 1 carries the code of 104 as its usdPairValue, which ties it to this quote. Gold
  // carries that of 101 and keeps its old profit although its price has changed.
  RecalcProfitForQuote(Store().FindProduct("GBPUSD"), PackCode3("104"));
  EXPECT_DOUBLE_EQ(Entry(2)->profit, 2000.0);  // 2000 points of 1 lot of 100000
  EXPECT_GT(Entry(1)->profit, eurgbp) << "the pound's dollars grew";
  EXPECT_DOUBLE_EQ(Entry(3)->profit, gold) << "gold is not converted through the pound";
  ExpectFiguresMatchRecords("after the pound's quote");
  EXPECT_DOUBLE_EQ(Store().FindProductInfo("GBPUSD")->buy[2], Entry(2)->total) << "its totals rebuilt";

  // A product that never had a quote is left alone.
  Store().FindProduct("XAUUSD")->quoted = 0;
  // Starts at -1 so that the zero below proves the call wrote it, even while it left the records
  // alone.
  double margins = -1;
  EXPECT_EQ(RecalcProductProfit(Store().FindProduct("XAUUSD"), &margins, true, true), 0);
  EXPECT_EQ(margins, 0);
  EXPECT_DOUBLE_EQ(Entry(3)->profit, gold);
  Store().FindProduct("XAUUSD")->quoted = 1;
  const double sum = RecalcProductProfit(Store().FindProduct("XAUUSD"), &margins, true, true);
  EXPECT_DOUBLE_EQ(sum, Entry(3)->total);
  // The gold price set earlier takes effect only now: (2362.35 - 2350.00) * 0.10 * 100 = 123.5.
  EXPECT_DOUBLE_EQ(Entry(3)->profit, 123.5);
  EXPECT_DOUBLE_EQ(margins, 100);
  ExpectFiguresMatchRecords("gold recalculated");
}

TEST_F(PositionsTest, EachFillRunsOncePerLogin) {
  VRM2_DATA_ORDER order;
  order.id = 31, order.type = 2, order.status = 1, order.symbol = u"XAUUSD";
  Store().AddOrder(&order);
  for (DWORD id : {52u, 51u}) {
    VRM2_DATA_DEAL deal;
    deal.id = id, deal.Reason = 1, deal.Symbol = u"XAUUSD";
    Store().AddDeal(deal);
  }
  Store().AddPosition(Pos(7, 1, 0.10, 2350));
  const ::Journal once = {"row add 31 panel", "deal 52 panel", "deal 51 panel", "position add 7 panel",
                          "pending rows XAUUSD 0 panel", "summary panel"};
  // Keeps only the entries by which the fills are judged. Each call also empties the journal, so
  // the second comparison sees the second round alone.
  auto fills = [this] {
    ::Journal out;
    for (const std::string& e : Calls())
      if (e.rfind("row add", 0) == 0 || e.rfind("deal ", 0) == 0 || e.rfind("position add", 0) == 0 ||
          e.rfind("pending rows", 0) == 0 || e == "summary panel")
        out.push_back(e);
    return out;
  };
  C().FillPendingOrderRowsOnce();
  C().FillDealRowsOnce();
  C().FillPositionRowsOnce();
  EXPECT_EQ(fills(), once) << "the list ends";
  C().FillPendingOrderRowsOnce();
  C().FillDealRowsOnce();
  C().FillPositionRowsOnce();
  EXPECT_EQ(fills(), (::Journal{"summary panel"})) << "the first-tick step after them";
  EXPECT_DOUBLE_EQ(Store().GetTotalMargin(), 100);

  VRM2_USERLOGININFO info;
  C().OnLoginInfo(0, &info);
  // Holds only if the login data cleared all three flags, which lets each fill run again.
  EXPECT_FALSE(C().m_bPositionRowsFilled || C().m_bOrderRowsFilled || C().m_bDealRowsFilled) << "a new login";
}

// Small errors of floating sums would build up over 1000 random opens, closes and quotes, so the
// figures are compared exactly after each step. The fixed seed makes a failure repeatable.
TEST_F(PositionsTest, MoneyStaysInTwoDecimals) {
  std::mt19937 random(20240605);
  auto pick = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  const char16_t* symbols[] = {u"XAUUSD", u"EURGBP", u"GBPUSD"};
  const double near[] = {2350, 0.85, 1.25};
  std::vector<DWORD> open;
  DWORD next = 1;
  for (int step = 0; step < 1000; ++step) {
    const int action = std::uniform_int_distribution<int>(0, 3)(random);
    const int s = std::uniform_int_distribution<int>(0, 2)(random);
    if (action == 0 || open.empty()) {
      // Lots are rounded to hundredths but the open price is not, so a profit need not come out in
      // whole cents by itself.
      _st_Data2_Pos p = Pos(next++, BYTE(1 + step % 2), std::round(pick(0.01, 5) * 100) / 100,
                            near[s] * pick(0.98, 1.02), symbols[s]);
      p.swap = pick(-10, 10), p.commission = -pick(0, 3);
      C().OnPositionAdded(p);
      open.push_back(p.PositionId);
    } else if (action == 1) {
      const std::size_t i = std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(random);
      const VRM2_CHICANG_INDENT* r = Entry(open[i]);
      // Pos fills in XAUUSD, but the close must name the record's own product, whose symbol is
      // kept as GBK text and is converted back on the next line.
      _st_Data2_Pos p = Pos(open[i], r->direction, r->volume, r->openPrice);
      p.symbol = CString(GbkToWide(r->symbol));
      p.UpdateAction = 2;
      C().OnPositionUpdated(p, 0);
      open.erase(open.begin() + long(i));
    } else {
      const char* name[] = {"XAUUSD", "EURGBP", "GBPUSD"};
      // The bid is rounded to the product's digits, two for gold and five for the pairs, and the
      // ask lies a fixed spread above it.
      const double bid = RoundToDigits(near[s] * pick(0.97, 1.03), s == 0 ? 2 : 5);
      Quote(name[s], bid + (s == 0 ? 0.35 : 0.00002), bid);
      ProductEntry* product = Store().FindProduct(name[s]);
      // A GBPUSD quote also revalues EURGBP records, so one step can change the money of two
      // products.
      RecalcProfitForQuote(product, product->codeId);
    }
    double total = 0, margin = 0;
    for (const auto& [key, r] : Store().CopyPositionEntries()) {
      total += r.total, margin += r.margin;
      ASSERT_EQ(r.total, RoundToDigits(r.total, 2)) << "step " << step;
    }
    ASSERT_EQ(Store().GetPositionTotal(), RoundToDigits(total, 2)) << "step " << step;
    ASSERT_EQ(Store().GetTotalMargin(), RoundToDigits(margin, 2)) << "step " << step;
  }
}

}  // namespace
