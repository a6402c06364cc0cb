// The K-line order lines against the demo broker: a bought position with stop-loss and
// take-profit and a sell-limit order with a take-profit, sent through the trading session as the
// order entry does; the lines of gold rebuilt from the store, and the take-profit changed through
// the session reaching the lines through the trading side's notice to the K-line views.
#include "ProductsKit.h"
#include "SessionKit.h"
#include "kline/KLineOrderLines.h"
#include "marketdata/MarketHelpers.h"
#include "platform/netmoor/CommTools.h"
#include "trading/TradeOrders.h"

namespace {

struct Line {
  int kind;
  double price;
  int labelPos;
  bool operator==(const Line&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << "{kind " << l.kind << ", " << l.price << ", label " << l.labelPos << "}";
}

std::vector<Line> Lines(const CKLineOrderLines& lines) {
  std::vector<Line> out;
  for (const auto& l : lines.Lines()) out.push_back({l->kind, l->price, l->labelPos});
  return out;
}

// The shell as registered, with the K-line views' notices handed to one chart's order lines.
class RelayShell : public FakeTradeShell {
 public:
  using FakeTradeShell::FakeTradeShell;
  void NotifyKLineViewsOfCode(int code, DWORD id, int kind, int action) override {
    FakeTradeShell::NotifyKLineViewsOfCode(code, id, kind, action);
    if (!lines || code != lines->m_nProductId) return;
    lines->OnTradeChange(id, WORD(kind), WORD(action), code);
    if (action == 2) afterUpdate = Lines(*lines);
  }
  void RefreshKLineOrderLines() override {
    FakeTradeShell::RefreshKLineOrderLines();
    if (lines) lines->Reload(lines->m_nProductId);
  }
  CKLineOrderLines* lines = nullptr;
  std::vector<Line> afterUpdate;  // the lines right after the last update notice
};

class OrderLinesBrokerTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    SetTradeShellServices(&relay);
    StartBroker();
    WriteServers({broker->TradePort()});
    // Trade symbols reach their chart codes through the market dictionary.
    FileDict({Code("101", u"XAUUSD")});
  }
  void TearDown() override {
    relay.lines = nullptr;
    SessionTest::TearDown();
    CData::DeleteInstance();
  }
  static CTradeData& Store() { return *CTradeData::GetInstance(); }
  static DWORD Submit(VRM2_DATA_ORDER order, int kind) {
    order.requestId = ++TradeRequestSequence;
    Store().RegisterRequest(order.requestId, kind);
    g_pPellantDlg->m_pSession->PendOrder(0, order);
    return order.requestId;
  }
  static VRM2_DATA_ORDER Order(BYTE type, BYTE direction, double lots, double price = 0) {
    VRM2_DATA_ORDER o;
    CCommTools::ZeroStruct(&o);
    o.accountId = Store().GetUserInfo().accountNumber;
    o.type = type, o.direction = direction, o.status = 1, o.validity = 1;
    o.symbol = u"XAUUSD", o.volume = lots, o.price = price;
    return o;
  }

  RelayShell relay{&journal};
};

TEST_F(OrderLinesBrokerTest, APositionAndASellLimitShowTheirLinesAndATakeProfitChangeMovesItsLine) {
  Start(TRUE, 0, "80001", "demo123", u"Demo");
  ASSERT_TRUE(PumpUntil([] { return g_pPellantDlg && g_pPellantDlg->m_bMainWindowShown; }, 20000));
  ASSERT_TRUE(PumpUntil([] { return g_pPellantDlg->m_bDealsReceived != 0; }));
  PumpMessages();
  clock.Advance(60);
  const ProductEntry* gold = Store().FindProduct("XAUUSD");
  ASSERT_NE(gold, nullptr);
  const int code = int(PackCode3(gold->source));
  CKLineOrderLines lines;
  lines.m_bShowDealLine = lines.m_bShowConsignLine = TRUE;
  lines.Reload(code);
  relay.lines = &lines;

  VRM2_DATA_ORDER buy = Order(1, 1, 1.0);
  buy.stopLoss = 2300, buy.takeProfit = 2400;
  const DWORD bought = Submit(buy, requestkind::kMarket);
  ASSERT_TRUE(PumpUntil([&] { return Store().FindRequest(bought) == nullptr && Store().HasPositionEntries(); }, 10000));
  VRM2_DATA_ORDER limit = Order(2, 2, 0.5, 2450);
  limit.takeProfit = 2380;
  const DWORD placed = Submit(limit, requestkind::kNewPending);
  ASSERT_TRUE(PumpUntil([&] { return Store().FindRequest(placed) == nullptr && !Store().CopyOrders().empty(); }, 10000));
  PumpMessages();

  // The notices added each record's lines at the end; a reload sorts them by their records' times.
  const std::vector<Line> want = {{0, Store().CopyPositionEntries().begin()->second.openPrice, 0},
                                  {1, 2300, 1},
                                  {2, 2400, 1},
                                  {4, 2450, 0},
                                  {6, 2380, 1}};
  EXPECT_EQ(Lines(lines), want);
  lines.Reload(code);
  EXPECT_EQ(Lines(lines), want);

  // The user put the take-profit label at the right; the take-profit changes to 2410.
  for (auto& l : lines.Lines())
    if (l->kind == kOrderLinePositionTakeProfit) l->labelPos = 2;
  std::map<DWORD, _st_Data2_Pos> positions;
  ASSERT_TRUE(Store().CopyPositions(&positions));
  _st_Data2_Pos record = positions.begin()->second;
  record.TakeProfit = 2410;
  record.Login = DWORD(Store().GetUserInfo().accountNumber);
  const DWORD stops = ++TradeRequestSequence;
  Store().RegisterRequest(stops, requestkind::kStops);
  g_pPellantDlg->m_pSession->UpdatePosition(record, stops);
  ASSERT_TRUE(PumpUntil([&] { return !relay.afterUpdate.empty(); }, 10000));
  PumpMessages();
  // The notice moved the dashed line and kept the label; the controller's reload that follows a
  // position change builds the lines afresh.
  const double open = want[0].price;
  EXPECT_EQ(relay.afterUpdate,
            (std::vector<Line>{{4, 2450, 0}, {6, 2380, 1}, {0, open, 0}, {1, 2300, 1}, {2, 2410, 2}}));
  EXPECT_EQ(Lines(lines), (std::vector<Line>{{0, open, 0}, {1, 2300, 1}, {2, 2410, 1}, {4, 2450, 0}, {6, 2380, 1}}));
}

}  // namespace
