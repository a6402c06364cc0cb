// The trade-operation messages: deals, pending orders, stops and refusals in the three languages,
// the traditional conversion, keeping and sending.
#include <functional>

#include "ProductsKit.h"
#include "fakes/RecordingWindow.h"
#include "support/MessageLoop.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeMessageLog.h"
#include "trading/TradeMessages.h"

namespace {

// Each test starts with gold loaded without a dictionary name, a first server time of 1000, and
// position 31 with a stop-loss of 2300.50 and no take-profit. The log is one shared instance, so
// it is emptied before and after.
class TradeMessageLogTest : public ProductsTest {
 protected:
  void SetUp() override {
    ProductsTest::SetUp();
    Load(Symbol(1, u"XAUUSD", u"101", 2));
    // The limit for new messages: a deal or pending order stamped 1000 is too old, one stamped
    // 1001 makes a line.
    Store().SetFirstServerTime(1000);
    // The store receives a raw pointer and the test does not delete it. The key is the position id
    // as text.
    auto* entry = new VRM2_CHICANG_INDENT;
    entry->key = u"31";
    entry->symbol = "XAUUSD";
    entry->stopLoss = 2300.5;
    entry->takeProfit = 0;
    Store().AddPositionEntry(entry);
    Log()->ClearLists();
  }
  void TearDown() override {
    Log()->ClearLists();
    ProductsTest::TearDown();
  }
  static TradeMessageLog* Log() { return TradeMessageLog::GetInstance(); }
  // The newest message, or an empty one when the count did not grow.
  static TradeMessage Newest(std::size_t before) {
    // The caller must take the count before the action. When nothing was added, the empty message
    // makes the comparisons fail, where the last message of an earlier row might have passed.
    if (Log()->LineCount() == before) return TradeMessage();
    return Log()->Messages().back();
  }
  // Builds order 41, a buy placed at 1001 and cancelled at 1002. The two times differ so that a
  // test can tell which one a message took.
  static VRM2_DATA_ORDER Order(double price, double volume, double sl, double tp) {
    VRM2_DATA_ORDER o;
    o.id = 41, o.direction = 1, o.symbol = u"XAUUSD", o.price = price, o.volume = volume, o.stopLoss = sl;
    o.takeProfit = tp, o.time = 1001, o.cancelTime = 1002;
    return o;
  }
};

struct Expected {
  BYTE kind;
  const char16_t* title;
  const char16_t* text;
  const char16_t* titleTrad;
  const char16_t* textTrad;
};

// The parameter what names the table row in a failure, since a line number alone would be the same
// for all rows.
void ExpectMessage(const TradeMessage& m, const Expected& e, const std::string& what) {
  EXPECT_EQ(m.kind, e.kind) << what;
  EXPECT_EQ(m.title, CString(e.title)) << what;
  EXPECT_EQ(m.text, CString(e.text)) << what;
  EXPECT_EQ(m.titleTrad, CString(e.titleTrad)) << what;
  EXPECT_EQ(m.textTrad, CString(e.textTrad)) << what;
}

// Opening deals show their own direction, closing deals the opposite one: reason 8 with direction
// 2 reads as closing a buy. The deal's id 21 stands in the brackets of a close, the order's id 41
// in those of a filled pending order.
TEST_F(TradeMessageLogTest, DealLines) {
  const struct {
    // Chooses the message. 2 and 4 both mean a filled pending order, and 0xA0, which is 0x80 and
    // 0x20 together, reads as a system close like 0x40, not as partial or take-profit. 3 makes no
    // message.
    int reason;
    // Position 31 has a stored record, so its opening lines show the stops. Position 32 has none
    // and its lines end after the price.
    DWORD position;
    BYTE direction;
    bool made;
    Expected expected;
  } rows[] = {
      {1, 31, 1, true,
       {1, u"市价开仓", u"XAUUSD #31 市价开仓 买入 0.10手 @2350.35  止损：2300.50  止盈：没有设置", u"市價開倉",
        u"XAUUSD #31 市價開倉 買入 0.10手 @2350.35  止損：2300.50  止盈：沒有設置"}},
      {1, 32, 2, true,
       {1, u"市价开仓", u"XAUUSD #32 市价开仓 卖出 0.10手 @2350.35", u"市價開倉", u"XAUUSD #32 市價開倉 賣出 0.10手 @2350.35"}},
      {2, 31, 1, true,
       {17, u"挂单开仓", u"XAUUSD #31 挂单开仓(#41 买入 0.10手 @ 2350.35  止损：2300.50)", u"掛單開倉",
        u"XAUUSD #31 掛單開倉(#41 買入 0.10手 @ 2350.35  止損：2300.50)"}},
      {4, 32, 2, true,
       {17, u"挂单开仓", u"XAUUSD #32 挂单开仓(#41 卖出 0.10手 @ 2350.35)", u"掛單開倉",
        u"XAUUSD #32 掛單開倉(#41 賣出 0.10手 @ 2350.35)"}},
      {8, 31, 2, true,
       {2, u"市价平仓", u"XAUUSD #31 市价平仓(#21 买入 0.10手 @2350.35)", u"市價平倉",
        u"XAUUSD #31 市價平倉(#21 買入 0.10手 @2350.35)"}},
      {0x80, 31, 1, true,
       {3, u"部分平仓", u"XAUUSD #31 部分平仓(#21 卖出 0.10手 @2350.35)", u"部分平倉",
        u"XAUUSD #31 部分平倉(#21 賣出 0.10手 @2350.35)"}},
      {0x40, 31, 1, true,
       {15, u"系统平仓", u"XAUUSD #31 系统平仓(#21 卖出 0.10手 @2350.35)", u"系統平倉",
        u"XAUUSD #31 系統平倉(#21 賣出 0.10手 @2350.35)"}},
      {0xA0, 31, 1, true,
       {15, u"系统平仓", u"XAUUSD #31 系统平仓(#21 卖出 0.10手 @2350.35)", u"系統平倉",
        u"XAUUSD #31 系統平倉(#21 賣出 0.10手 @2350.35)"}},
      {0x10, 31, 1, true,
       {9, u"止损平仓", u"XAUUSD #31 止损平仓 (#21 卖出 0.10手 @2350.35)", u"止損平倉",
        u"XAUUSD #31 止損平倉 (#21 賣出 0.10手 @2350.35)"}},
      {0x20, 31, 2, true,
       {10, u"止盈平仓", u"XAUUSD #31 止盈平仓 (#21 买入 0.10手 @2350.35)", u"止盈平倉",
        u"XAUUSD #31 止盈平倉 (#21 買入 0.10手 @2350.35)"}},
      {3, 31, 1, false, {}},
      // Ids from 2^31 on read unsigned and still find their position's record.
      {1, 2147483649u, 1, true,
       {1, u"市价开仓", u"XAUUSD #2147483649 市价开仓 买入 0.10手 @2350.35  止损：2300.50  止盈：没有设置", u"市價開倉",
        u"XAUUSD #2147483649 市價開倉 買入 0.10手 @2350.35  止損：2300.50  止盈：沒有設置"}},
  };
  auto* high = new VRM2_CHICANG_INDENT;
  // 2147483649 is 2^31 + 1. Read as a signed 32-bit number it would become -2147483647, and the
  // text key would not be found.
  high->key = u"2147483649";
  high->symbol = "XAUUSD";
  high->stopLoss = 2300.5;
  Store().AddPositionEntry(high);
  RecordingWindow window;
  // A registered window must receive one kTradeLog per message made, and none for a deal that
  // makes no message.
  Log()->AddWnd(window.hwnd);
  for (const auto& row : rows) {
    VRM2_DATA_DEAL deal;
    deal.id = 21, deal.posid = row.position, deal.orderId = 41, deal.direction = row.direction;
    deal.Reason = BYTE(row.reason), deal.Symbol = u"XAUUSD", deal.volume = 0.1, deal.price = 2350.35, deal.time = 1001;
    // Both counts are taken before the call, so each row is judged only by what it added itself.
    const std::size_t before = Log()->LineCount();
    const std::size_t sent = window.Of(trademsg::kTradeLog).size();
    Log()->AddDealLine(deal);
    ASSERT_EQ(Log()->LineCount(), before + (row.made ? 1 : 0)) << row.reason;
    EXPECT_EQ(window.Of(trademsg::kTradeLog).size(), sent + (row.made ? 1 : 0)) << "sent when made, " << row.reason;
    if (row.made) ExpectMessage(Newest(before), row.expected, "reason " + std::to_string(row.reason));
    if (row.made) { EXPECT_EQ(Newest(before).time, 1001); }
  }
  // The deals the server repeats at login (not after the first server time) make none.
  VRM2_DATA_DEAL repeated;
  // Equal to the first server time, so still a repeat: the deal's time must be strictly later.
  repeated.Reason = 1, repeated.Symbol = u"XAUUSD", repeated.time = 1000;
  const std::size_t before = Log()->LineCount();
  Log()->AddDealLine(repeated);
  EXPECT_EQ(Log()->LineCount(), before);
  repeated.time = 1001;
  Log()->AddDealLine(repeated);
  EXPECT_EQ(Log()->LineCount(), before + 1);
}

TEST_F(TradeMessageLogTest, PendingOrderLines) {
  std::size_t before = Log()->LineCount();
  // A stop of 0 is written out as not set here, whereas the line of a filled pending order leaves
  // an unset stop out.
  Log()->AddPendingOrderLine(Order(2300, 0.1, 0, 2400));
  ExpectMessage(Newest(before),
                {16, u"挂单", u"XAUUSD #41 新增挂单 买入 0.10手 @2300.00  止损：没有设置  止盈：2400.00", u"掛單",
                 u"XAUUSD #41 新增掛單 買入 0.10手 @2300.00  止損：沒有設置  止盈：2400.00"},
                "placed");
  VRM2_DATA_ORDER old = Order(2300, 0.1, 0, 2400);
  VRM2_DATA_ORDER points = Order(2300, 0.1, 0, 0);
  // With usedip set, the take-profit reads as 50 points from winpoint, not as a price, so the line
  // goes from 2400.00 to "50点".
  points.usedip = 1, points.winpoint = 50;
  // Each row differs from the old order in one part, and only that part may appear. An order with
  // no difference still makes a message, holding just the symbol and number.
  const struct {
    const char* part;
    VRM2_DATA_ORDER now;
    const char16_t* text;
    const char16_t* textTrad;
  } modifications[] = {
      {"price", Order(2310, 0.1, 0, 2400), u"XAUUSD #41   挂单价格：2300.00 -> 2310.00", u"XAUUSD #41   掛單價格：2300.00 -> 2310.00"},
      {"volume", Order(2300, 0.2, 0, 2400), u"XAUUSD #41   手数：0.10 -> 0.20", u"XAUUSD #41   手數：0.10 -> 0.20"},
      {"stop-loss", Order(2300, 0.1, 2250, 2400), u"XAUUSD #41   止损：没有设置 -> 2250.00",
       u"XAUUSD #41   止損：沒有設置 -> 2250.00"},
      {"take-profit in points", points, u"XAUUSD #41   止盈：2400.00 -> 50点", u"XAUUSD #41   止盈：2400.00 -> 50點"},
      {"nothing", Order(2300, 0.1, 0, 2400), u"XAUUSD #41 ", u"XAUUSD #41 "},
  };
  for (const auto& m : modifications) {
    before = Log()->LineCount();
    // The new order comes first and the old one second; swapped, the arrows in the text would
    // point backwards.
    Log()->AddModifyOrderLine(m.now, old);
    ExpectMessage(Newest(before), {18, u"修改挂单", m.text, u"修改掛單", m.textTrad}, m.part);
  }
  // A cancel by hand drops the order's comment, here "x". A cancel by the system appends it, and
  // status 6 tells a rejection from the plain cancel of status 5.
  const struct {
    const char* how;
    BYTE status, bySystem;
    const char16_t* comment;
    const char16_t* text;
    const char16_t* textTrad;
  } cancels[] = {
      {"by hand", 2, 0, u"x", u"XAUUSD #41 手动取消", u"XAUUSD #41 手動取消"},
      {"rejected", 6, 1, u"no money", u"XAUUSD #41 系统拒绝 no money", u"XAUUSD #41 系統拒絕 no money"},
      {"by the system", 5, 1, u"expired", u"XAUUSD #41 系统取消 expired", u"XAUUSD #41 系統取消 expired"},
  };
  for (const auto& c : cancels) {
    VRM2_DATA_ORDER o = Order(2300, 0.1, 0, 0);
    o.comment = c.comment;
    before = Log()->LineCount();
    Log()->AddCancelLine(o, c.status, c.bySystem);
    ExpectMessage(Newest(before), {16, u"撤单", c.text, u"撤單", c.textTrad}, c.how);
    // The message takes the cancel time 1002, not 1001, when the order was placed.
    EXPECT_EQ(Newest(before).time, 1002);
  }
  // An order placed before the session's first server time makes none.
  VRM2_DATA_ORDER early = Order(2300, 0.1, 0, 0);
  // As with deals, a time equal to the first server time is not late enough.
  early.time = 1000;
  before = Log()->LineCount();
  Log()->AddPendingOrderLine(early);
  EXPECT_EQ(Log()->LineCount(), before);
}

TEST_F(TradeMessageLogTest, StopLines) {
  // The result is 0 for no change, 1 for set or moved, 2 for removed. The digits set the
  // tolerance: 1.5 to 1.5004 is no change at 2 digits, while 1.1 to 1.10001 is one at 5 digits.
  const struct {
    double old, now;
    int digits, change;
  } changes[] = {{0, 0, 2, 0},         {0, 1.5, 2, 1},          {1.5, 0, 2, 2},           {1.5, 1.5004, 2, 0},
                 {1.5, 1.6, 2, 1},      {0, 0.0005, 2, 0},       {1.1, 1.1000005, 5, 0},   {1.1, 1.10001, 5, 1},
                 {1.1, 0, 5, 2}};
  for (const auto& c : changes) EXPECT_EQ(StopChange(c.old, c.now, c.digits), c.change) << c.old << " " << c.now;

  VRM2_CHICANG_INDENT stored;
  // The record holds the stops before the change and the position those after it; both lines are
  // built from the difference or from the record alone.
  stored.key = u"31", stored.symbol = "XAUUSD", stored.stopLoss = 2300.5, stored.takeProfit = 2400;
  _st_Data2_Pos position;
  position.PositionId = 31, position.PositionTime = 1005, position.closeTime = 1006;
  // The manual flag only matters when stops were purely removed: it chooses between the titles for
  // hand and system. Once a stop is set or moved, the title is the one for setting stops, and a
  // removal in the same change is shown as an arrow to "not set".
  const struct {
    const char* what;
    double sl, tp;
    bool manual;
    const char16_t* title;
    const char16_t* text;
  } rows[] = {
      {"stop-loss removed by the system", 0, 2400, false, u"系统取消", u"XAUUSD #31 取消止损"},
      {"stop-loss removed by hand", 0, 2400, true, u"手动取消", u"XAUUSD #31 取消止损"},
      {"both removed", 0, 0, true, u"手动取消", u"XAUUSD #31 取消止损止盈"},
      {"stop-loss moved", 2310, 2400, true, u"设置止损止盈", u"XAUUSD #31 止损： 2300.50 --> 2310.00"},
      {"take-profit set from a removed stop-loss", 0, 2450, false, u"设置止损止盈",
       u"XAUUSD #31 止损： 2300.50 --> 没有设置 止盈： 2400.00 --> 2450.00"},
  };
  for (const auto& r : rows) {
    position.StopLoss = r.sl, position.TakeProfit = r.tp;
    const std::size_t before = Log()->LineCount();
    Log()->AddStopsChangedLine(stored, position, r.manual);
    const TradeMessage m = Newest(before);
    EXPECT_EQ(m.kind, 8) << r.what;
    EXPECT_EQ(m.title, CString(r.title)) << r.what;
    EXPECT_EQ(m.text, CString(r.text)) << r.what;
    // A change is stamped with PositionTime 1005, while the cancelled line further down takes
    // closeTime 1006.
    EXPECT_EQ(m.time, 1005) << r.what;
  }
  // The cancelled line names the stops that the stored record had. The position still holds 0 and
  // 2450 from the last row above, which must not influence the text.
  const struct {
    double sl, tp;
    const char16_t* text;
  } cancelled[] = {{2300.5, 2400, u"XAUUSD #31 取消止损止盈"}, {0, 2400, u"XAUUSD #31 取消止盈"}, {2300.5, 0, u"XAUUSD #31 取消止损"}};
  for (const auto& c : cancelled) {
    stored.stopLoss = c.sl, stored.takeProfit = c.tp;
    const std::size_t before = Log()->LineCount();
    Log()->AddStopsCancelledLine(stored, position);
    const TradeMessage m = Newest(before);
    EXPECT_EQ(m.title, CString(u"系统取消"));
    EXPECT_EQ(m.text, CString(c.text));
    EXPECT_EQ(m.time, 1006);
  }
}

TEST_F(TradeMessageLogTest, FailureLines) {
  // A failure has no deal or order to take a time from, so this server time becomes the time of
  // the message.
  SetTradeServerTime(1717581600);
  // The kind says which request failed. Several kinds share a message kind and title, such as 1
  // and 2, and then only the wording of the text tells them apart.
  const struct {
    int kind;
    BYTE messageKind;
    const char16_t* title;
    const char16_t* format;
    const char16_t* titleTrad;
  } rows[] = {
      {1, 1, u"市价开仓", u"开仓失败！%s", u"市價開倉"},          {2, 1, u"市价开仓", u"闪电下单失败！%s", u"市價開倉"},
      {3, 16, u"挂单", u"挂单失败！%s", u"掛單"},                  {4, 18, u"修改挂单", u"修改挂单失败！%s", u"修改掛單"},
      {5, 2, u"市价平仓", u"平仓失败！%s", u"市價平倉"},           {6, 2, u"市价平仓", u"闪电平仓失败！%s", u"市價平倉"},
      {7, 8, u"设置止损止盈", u"设置止损止盈失败！%s", u"設置止損止盈"}, {8, 19, u"撤单", u"撤单失败！%s", u"撤單"},
      {9, 3, u"部分平仓", u"部分平仓失败！%s", u"部分平倉"},
  };
  CString first;
  // The expected reason is fetched from the same table of error texts, so a reworded text for
  // result 36 does not break this test. The line uses the text returned through the pointer.
  const CString second = GetErrorTexts(36, &first);
  for (const auto& r : rows) {
    const std::size_t before = Log()->LineCount();
    Log()->AddFailureLine(36, r.kind);
    ASSERT_EQ(Log()->LineCount(), before + 1) << r.kind;
    const TradeMessage m = Newest(before);
    EXPECT_EQ(m.kind, r.messageKind) << r.kind;
    EXPECT_EQ(m.title, CString(r.title)) << r.kind;
    EXPECT_EQ(m.titleTrad, CString(r.titleTrad)) << r.kind;
    EXPECT_EQ(m.text, FormatString(r.format, first)) << r.kind;
    // A failure line belongs to no product, so the symbol stays empty.
    EXPECT_TRUE(m.symbol.empty());
    EXPECT_EQ(m.time, 1717581600);
  }
  const std::size_t before = Log()->LineCount();
  // 0 and 10 lie just outside the valid kinds. The call after them has a valid kind but result 0,
  // which is no failure.
  for (int kind : {0, 10}) Log()->AddFailureLine(36, kind);
  Log()->AddFailureLine(0, 1);
  EXPECT_EQ(Log()->LineCount(), before) << "kinds outside 1-9 and result 0 make none";
}

TEST_F(TradeMessageLogTest, TraditionalTextsSwapTheProductNames) {
  // The dictionary entry gives the product names in simplified, traditional and English. With it,
  // the lines start with the name instead of XAUUSD as in the tests above.
  FileDict({Code("101", u"XAUUSD", u"黄金", u"黃金", u"Gold")});
  VRM2_DATA_DEAL deal;
  deal.id = 21, deal.posid = 32, deal.direction = 1, deal.Reason = 1, deal.Symbol = u"XAUUSD", deal.volume = 1;
  deal.price = 2350, deal.time = 1001;
  std::size_t before = Log()->LineCount();
  Log()->AddDealLine(deal);
  TradeMessage m = Newest(before);
  EXPECT_EQ(m.text, CString(u"黄金 #32 市价开仓 买入 1.00手 @2350.00"));
  // The name is taken from the dictionary while the other words are converted, and both must end
  // up traditional in one line.
  EXPECT_EQ(m.textTrad, CString(u"黃金 #32 市價開倉 買入 1.00手 @2350.00")) << "no simplified word stays";

  VRM2_DATA_ORDER o = Order(2300, 0.1, 0, 0);
  // The comment mixes in the traditional name, so the conversion has to work in both directions:
  // to the simplified name in text, and kept as it is in textTrad.
  o.comment = u"黃金 休市";
  before = Log()->LineCount();
  Log()->AddCancelLine(o, 5, 1);
  m = Newest(before);
  EXPECT_EQ(m.text, CString(u"黄金 #41 系统取消 黄金 休市")) << "the traditional name becomes the simplified one";
  EXPECT_EQ(m.textTrad, CString(u"黃金 #41 系統取消 黃金 休市"));
}

// The English interface shows the English line: every builder's words and the product's English name.
TEST_F(TradeMessageLogTest, EnglishLinesReadInEnglish) {
  FileDict({Code("101", u"XAUUSD", u"黄金", u"黃金", u"Gold")});
  SetTradeServerTime(1717581600);
  VRM2_CHICANG_INDENT stored;
  stored.key = u"31", stored.symbol = "XAUUSD", stored.stopLoss = 2300.5, stored.takeProfit = 2400;
  _st_Data2_Pos moved;
  // No PositionId is set here, so the "#31" in the expected stop lines has to come from the stored
  // record's key.
  moved.PositionTime = 1005, moved.StopLoss = 0, moved.TakeProfit = 2450;
  // Position 31 is used throughout, so the opening lines pick up the fixture's stop-loss of
  // 2300.50.
  auto deal = [this](int reason, BYTE direction) {
    VRM2_DATA_DEAL d;
    d.id = 21, d.posid = 31, d.orderId = 41, d.direction = direction, d.Reason = BYTE(reason), d.Symbol = u"XAUUSD";
    d.volume = 0.1, d.price = 2350.35, d.time = 1001;
    Log()->AddDealLine(d);
  };
  VRM2_DATA_ORDER rejected = Order(2300, 0.1, 0, 0);
  rejected.comment = u"no money";
  VRM2_DATA_ORDER points = Order(2300, 0.2, 0, 0);
  points.usedip = 1, points.winpoint = 50;
  const struct {
    const char* what;
    // A stored call and not a finished message, so that the line is made inside the loop, after
    // the count was taken.
    std::function<void()> make;
    const char16_t* title;
    const char16_t* text;
  } rows[] = {
      {"market open", [&] { deal(1, 1); }, u"Market open",
       u"Gold #31 Market open Buy 0.10 lots @2350.35  S/L: 2300.50  T/P: none"},
      {"pending filled", [&] { deal(2, 2); }, u"Pending order open",
       u"Gold #31 Pending order open(#41 Sell 0.10 lots @ 2350.35  S/L: 2300.50)"},
      {"partial close", [&] { deal(0x80, 1); }, u"Partial close", u"Gold #31 Partial close(#21 Sell 0.10 lots @2350.35)"},
      {"take-profit close", [&] { deal(0x20, 2); }, u"Take profit close",
       u"Gold #31 Take profit close (#21 Buy 0.10 lots @2350.35)"},
      {"order placed", [&] { Log()->AddPendingOrderLine(Order(2300, 0.1, 0, 2400)); }, u"Pending order",
       u"Gold #41 New pending order Buy 0.10 lots @2300.00  S/L: none  T/P: 2400.00"},
      {"order modified", [&] { Log()->AddModifyOrderLine(points, Order(2310, 0.1, 0, 2400)); }, u"Modify order",
       u"Gold #41   Price: 2310.00 -> 2300.00  Lots: 0.10 -> 0.20  T/P: 2400.00 -> 50 points"},
      {"order rejected", [&] { Log()->AddCancelLine(rejected, 6, 1); }, u"Cancel order",
       u"Gold #41 Rejected by system no money"},
      {"order cancelled by hand", [&] { Log()->AddCancelLine(rejected, 2, 0); }, u"Cancel order",
       u"Gold #41 Cancelled by hand"},
      {"stops moved", [&] { Log()->AddStopsChangedLine(stored, moved, true); }, u"Set stops",
       u"Gold #31 S/L: 2300.50 --> none T/P: 2400.00 --> 2450.00"},
      {"stops removed", [&] { Log()->AddStopsCancelledLine(stored, moved); }, u"Cancelled by system",
       u"Gold #31 stop loss and take profit removed"},
      {"failed close", [&] { Log()->AddFailureLine(36, 5); }, u"Market close", nullptr},
  };
  for (const auto& r : rows) {
    const std::size_t before = Log()->LineCount();
    r.make();
    ASSERT_EQ(Log()->LineCount(), before + 1) << r.what;
    const TradeMessage m = Newest(before);
    EXPECT_EQ(m.titleEng, CString(r.title)) << r.what;
    // The failure row has no full text because the reason comes from the error table. Its first 14
    // characters, "Close failed! " with the space, are compared instead.
    if (r.text) EXPECT_EQ(m.textEng, CString(r.text)) << r.what;
    else EXPECT_EQ(m.textEng.Left(14), CString(u"Close failed! ")) << r.what;
  }
}

TEST_F(TradeMessageLogTest, NewMessagesAreSentToTheLivingWindowsInOrder) {
  std::vector<std::string> received;
  RecordingWindow first, second;
  HWND gone;
  {
    RecordingWindow dead;
    // The handle is kept past the block, where the window is destroyed, so it no longer names a
    // living window.
    gone = dead.hwnd;
  }
  auto copy = [&received](const char* who) {
    return [&received, who](UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
      // wParam is a pointer to the message in the log. The title is copied out during the call, as
      // the handler has no claim on the message later.
      if (msg == trademsg::kTradeLog) received.push_back(std::string(who) + " " + reinterpret_cast<const TradeMessage*>(wParam)->title.ToUtf8());
      return 0;
    };
  };
  first.onMessage = copy("first");
  second.onMessage = copy("second");
  Log()->AddWnd(first.hwnd);
  // The dead handle stands between the two living ones, so a send that stopped at it would leave
  // the second window without the message.
  Log()->AddWnd(gone);
  Log()->AddWnd(second.hwnd);
  Log()->AddFailureLine(36, 8);
  // No messages are pumped before this check, so the delivery must have finished inside
  // AddFailureLine, in the order of registration.
  EXPECT_EQ(received, (std::vector<std::string>{"first 撤单", "second 撤单"}));
  Log()->ClearLists();
  EXPECT_EQ(Log()->LineCount(), 0u);
  // Clearing empties the pending messages along with the kept list.
  EXPECT_EQ(Log()->PendingCount(), 0u);
}

// A receiver that adds to the log while it handles a message finds the whole list, and the
// message it was handed stays intact until the sends return.
TEST_F(TradeMessageLogTest, AReceiverMayAddToTheLogWhileItHandlesAMessage) {
  RecordingWindow first, second;
  std::vector<std::string> seen;
  bool added = false;
  first.onMessage = [&](UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
    if (msg != trademsg::kTradeLog) return 0;
    const auto* m = reinterpret_cast<const TradeMessage*>(wParam);
    seen.push_back("first " + m->title.ToUtf8() + " of " + std::to_string(Log()->LineCount()));
    // Lets only the first message add another. Without the flag, each nested message would add one
    // more and the recursion would not end.
    if (!added) {
      added = true;
      Log()->AddFailureLine(36, 3);
      // Reads the outer message after the nested add. If growing the list moved its elements, m
      // would point to freed memory here.
      seen.push_back("first still " + m->title.ToUtf8());
    }
    return 0;
  };
  second.onMessage = [&](UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
    if (msg == trademsg::kTradeLog)
      seen.push_back("second " + reinterpret_cast<const TradeMessage*>(wParam)->title.ToUtf8());
    return 0;
  };
  Log()->AddWnd(first.hwnd);
  Log()->AddWnd(second.hwnd);
  Log()->AddFailureLine(36, 8);
  // The nested add delivers its message to both windows before it returns. So the second window
  // receives message 2 before message 1, and a receiver must not take arrival order for the order
  // of the log.
  EXPECT_EQ(seen, (std::vector<std::string>{"first 撤单 of 1", "first 挂单 of 2", "second 挂单", "first still 撤单",
                                            "second 撤单"}));
  ASSERT_EQ(Log()->LineCount(), 2u);
  // The list itself keeps the order of adding: the outer message is first, though its delivery
  // finished last.
  EXPECT_EQ(Log()->Messages().front().title, CString(u"撤单"));
}

}  // namespace
