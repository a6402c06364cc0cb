// The order lines over the real trading store filled by hand: which lines a reload builds and in
// which order, the per-record patches of the trading side's notices, the averages and the
// three switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "kline/KLineOrderLines.h"
#include "marketdata/MarketHelpers.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/GdiObject.h"
#include "platform/win/qt/Resources.h"
#include "support/GuiApp.h"
#include "support/TempHome.h"
#include "trading/InterfaceSymbol.h"
#include "trading/ProductsKit.h"
#include "trading/TradeData.h"

namespace {

const int kKLineOrderLinesGold = int(PackCode3("101"));
const int kKLineOrderLinesSilver = int(PackCode3("102"));

// The part of a line that the tests compare. Kinds 0, 1 and 2 are a position, its stop-loss and
// its take-profit; 4, 5 and 6 are the same for a pending order. Label positions 0, 1 and 2 are
// left, centre and right. Prices are compared exactly, as they pass from the store unchanged.
struct Line {
  int kind;
  DWORD id;
  double price;
  int labelPos;
  bool operator==(const Line&) const = default;
};
// Lets a failed comparison print readable lines instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << "{kind " << l.kind << ", #" << l.id << ", " << l.price << ", label " << l.labelPos << "}";
}

class OrderLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CMessageQueue::Instance().Open();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    home.MakeDir("UserData/alice");
    CTradeData::GetInstance()->ResetToConstructed();
    CKLineOrderLines::ResetShared();
    // The two products differ in digits, 2 and 3, so a test can tell whose symbol record was used.
    Load(Symbol(1, u"XAUUSD", u"101", 2));
    Load(Symbol(2, u"XAGUSD", u"102", 3));
  }
  void TearDown() override {
    CKLineOrderLines::ResetShared();
    CInterfaceSymbol::GetInstance()->Clear();
    CTradeData::GetInstance()->ResetToConstructed();
    delete CConfig::GetInstance();
  }
  // A position of the symbol's product, with its totals as the position upkeep keeps them.
  static void AddPosition(DWORD id, BYTE direction, double lots, double open, double stopLoss = 0,
                          double takeProfit = 0, __int64 openTime = 100, const char* symbol = "XAUUSD") {
    auto* row = new VRM2_CHICANG_INDENT;
    // Positions are keyed by the id as unsigned text, so 3000000000 does not turn into a negative
    // number.
    row->key = FormatString(u"%u", id);
    row->symbol = symbol;
    row->direction = direction;
    row->volume = lots;
    row->openPrice = open;
    row->stopLoss = stopLoss;
    row->takeProfit = takeProfit;
    row->openTime = openTime;
    row->product = Store().FindProduct(symbol);
    Store().AddPositionEntry(row);
    ProductTotalsInput totals;
    totals.symbol = symbol;
    totals.direction = direction;
    totals.lots = lots;
    // The totals hold lots times price, so that an average is amount divided by lots. Two lots at
    // 2350 and one at 2353 give 7053 / 3 = 2351.
    totals.amount = lots * open;
    Store().AddProductInfo(totals);
  }
  // By default a sell order of 0.5 lots; the tests vary the id, price, stops and time, which
  // decide the lines and their order.
  static void AddOrder(DWORD id, double price, double stopLoss = 0, double takeProfit = 0, __int64 time = 100,
                       const char16_t* symbol = u"XAUUSD", BYTE direction = 2) {
    VRM2_DATA_ORDER order;
    order.id = id;
    order.symbol = symbol;
    order.direction = direction;
    order.type = 2;
    order.status = 1;
    order.volume = 0.5;
    order.price = price;
    order.stopLoss = stopLoss;
    order.takeProfit = takeProfit;
    order.time = time;
    Store().AddOrder(&order);
  }
  static std::vector<Line> Lines(const CKLineOrderLines& lines) {
    std::vector<Line> out;
    for (const auto& l : lines.Lines()) out.push_back({l->kind, l->id, l->price, l->labelPos});
    return out;
  }
  // Order lines with the switches given, reloaded on gold.
  static std::unique_ptr<CKLineOrderLines> On(BOOL positions, BOOL orders, int code) {
    auto lines = std::make_unique<CKLineOrderLines>();
    // The constructor takes the switches from the settings, so they are overwritten here, and
    // before the reload that depends on them.
    lines->m_bShowDealLine = positions;
    lines->m_bShowConsignLine = orders;
    lines->Reload(code);
    return lines;
  }

  TempHome home;
};

TEST_F(OrderLinesTest, AReloadBuildsTheProductsLinesAndSkipsUnsetStops) {
  const struct {
    const char* what;
    std::function<void()> fill;
    BOOL positions, orders;
    std::vector<Line> want;
  } cases[] = {
      {"a position without stops: one solid line", [] { AddPosition(7, 1, 1, 2350.5); }, TRUE, FALSE,
       {{0, 7, 2350.5, 0}}},
      {"take-profit only: its dashed line, label centred", [] { AddPosition(7, 1, 1, 2350.5, 0, 2400); }, TRUE, FALSE,
       {{0, 7, 2350.5, 0}, {2, 7, 2400, 1}}},
      {"a stop-loss of -0.0005 is unset, 0.001 is drawn",
       [] {
         // Tries the limit from both sides: a stop of -0.0005 or 0 counts as not set, while 0.001
         // is a price and gets its line.
         AddPosition(7, 1, 1, 2350.5, -0.0005, 0);
         AddPosition(8, 2, 1, 2351, 0.001, 0, 200);
       },
       TRUE, FALSE, {{0, 7, 2350.5, 0}, {0, 8, 2351, 0}, {1, 8, 0.001, 1}}},
      {"pending orders only with their switch", [] { AddOrder(31, 2300, 2250, 2400); }, TRUE, FALSE, {}},
      {"a pending order with both stops", [] { AddOrder(31, 2300, 2250, 2400); }, FALSE, TRUE,
       {{4, 31, 2300, 0}, {5, 31, 2250, 1}, {6, 31, 2400, 1}}},
      {"positions only with their switch", [] { AddPosition(7, 1, 1, 2350.5); }, FALSE, TRUE, {}},
      {"other products and unknown symbols get no lines",
       [] {
         AddPosition(7, 1, 1, 30.5, 0, 0, 100, "XAGUSD");
         AddOrder(31, 29, 0, 0, 100, u"XAGUSD");
         // A symbol without a product must be skipped quietly, without a line and without stopping
         // the reload.
         AddOrder(32, 29, 0, 0, 100, u"NOSUCH");
       },
       TRUE, TRUE, {}},
      {"an id from 2^31 up keeps its unsigned value", [] { AddPosition(3000000000u, 1, 1, 2350.5); }, TRUE, FALSE,
       {{0, 3000000000u, 2350.5, 0}}},
  };
  for (const auto& c : cases) {
    // The rows share one store, so positions and orders are emptied before each fill. The averages
    // are not compared here, so the totals that AddPosition also adds do not matter.
    Store().ClearPositionEntries();
    Store().ClearOrders();
    c.fill();
    // The temporary object lives until the end of this statement, and Lines copies the values out
    // of it.
    EXPECT_EQ(Lines(*On(c.positions, c.orders, kKLineOrderLinesGold)), c.want) << c.what;
  }
}

TEST_F(OrderLinesTest, LinesFollowTheOrderingKeyUnsignedAndEqualKeysKeepTheStoresOrder) {
  // Added as 12, 10, 11 with equal times; the expected order 10, 11, 12 holds only if the sort
  // leaves equal keys as the store delivered them.
  AddOrder(12, 2300, 0, 0, 500);
  AddOrder(10, 2301, 0, 0, 500);
  AddOrder(11, 2302, 0, 0, 500);
  AddPosition(5, 1, 1, 2350, 0, 0, -1);  // the top bit set: the largest key, not the smallest
  // Time 400 puts this position before the orders at 500. Its stop-loss carries the same key and
  // stays directly behind it.
  AddPosition(6, 1, 1, 2351, 2340, 0, 400);
  auto lines = On(TRUE, TRUE, kKLineOrderLinesGold);
  // The orders come out of the store by id; their equal keys keep that order.
  EXPECT_EQ(Lines(*lines), (std::vector<Line>{{0, 6, 2351, 0},
                                              {1, 6, 2340, 1},
                                              {4, 10, 2301, 0},
                                              {4, 11, 2302, 0},
                                              {4, 12, 2300, 0},
                                              {0, 5, 2350, 0}}));
  // Digits from the product's symbol record.
  EXPECT_EQ(lines->m_nDigits, 2);
  EXPECT_EQ(On(TRUE, TRUE, kKLineOrderLinesSilver)->m_nDigits, 3);
}

TEST_F(OrderLinesTest, NoticesPatchOneRecordKeepPlacedLabelsAndGoToTheEnd) {
  AddPosition(7, 1, 1, 2350, 2300, 2400, 100);
  // Time 50 sorts the order ahead of the position at 100. The shared id means that a notice must
  // be matched by record type as well as by id.
  AddOrder(7, 2320, 0, 2380, 50);  // an order with the same id as the position
  auto lines = On(TRUE, TRUE, kKLineOrderLinesGold);
  ASSERT_EQ(Lines(*lines),
            (std::vector<Line>{{4, 7, 2320, 0}, {6, 7, 2380, 1}, {0, 7, 2350, 0}, {1, 7, 2300, 1}, {2, 7, 2400, 1}}));

  // The user moved the position's take-profit label to the right; the take-profit changes.
  for (auto& l : lines->Lines())
    if (l->kind == 2) l->labelPos = 2, l->labelRatio = 0.75f, l->custom = 1;
  Store().FindPositionEntry(u"7")->takeProfit = 2410;
  // Selector 3 is a position and 7 a pending order; change 0 removes, 1 adds and 2 alters. The
  // order's take-profit, also #7, must stay at 2380.
  lines->OnTradeChange(7, 3, 2, kKLineOrderLinesGold);
  EXPECT_EQ(Lines(*lines),
            (std::vector<Line>{{4, 7, 2320, 0}, {6, 7, 2380, 1}, {0, 7, 2350, 0}, {1, 7, 2300, 1}, {2, 7, 2410, 2}}));
  // The patched line keeps the side position, the ratio and the custom mark, so a new price does
  // not undo what the user arranged.
  EXPECT_EQ(lines->Lines().back()->labelRatio, 0.75f);
  EXPECT_EQ(lines->Lines().back()->custom, 1);

  // Selector 7 removes the order's lines only; an addition goes to the end unsorted.
  lines->OnTradeChange(7, 7, 0, kKLineOrderLinesGold);
  EXPECT_EQ(Lines(*lines), (std::vector<Line>{{0, 7, 2350, 0}, {1, 7, 2300, 1}, {2, 7, 2410, 2}}));
  // Time 1 would put this order first in a reload, so finding it at the end proves that a notice
  // appends without sorting.
  AddOrder(3, 2310, 0, 0, 1);
  lines->OnTradeChange(3, 7, 1, kKLineOrderLinesGold);
  EXPECT_EQ(Lines(*lines).back(), (Line{4, 3, 2310, 0}));

  // Removed and added again, the position's labels start over.
  lines->OnTradeChange(7, 3, 0, kKLineOrderLinesGold);
  // The removal took the old lines away with their label settings, so nothing is carried over: the
  // take-profit has the store's 2410 but is centred again.
  lines->OnTradeChange(7, 3, 1, kKLineOrderLinesGold);
  EXPECT_EQ(Lines(*lines),
            (std::vector<Line>{{4, 3, 2310, 0}, {0, 7, 2350, 0}, {1, 7, 2300, 1}, {2, 7, 2410, 1}}));
  // A record that is not in the store adds nothing.
  lines->OnTradeChange(99, 3, 1, kKLineOrderLinesGold);
  EXPECT_EQ(lines->Lines().size(), 4u);
}

TEST_F(OrderLinesTest, AnAdditionAppearsOnlyUnderItsOwnSwitch) {
  AddPosition(7, 1, 1, 2350);
  AddOrder(31, 2300);
  const struct {
    BOOL positions, orders;
    std::size_t afterPosition, afterOrder;
  } cases[] = {{TRUE, FALSE, 1, 1}, {FALSE, TRUE, 0, 1}, {TRUE, TRUE, 1, 2}, {FALSE, FALSE, 0, 0}};
  for (const auto& c : cases) {
    // No reload takes place: the lines come from the notices alone, which bring the product code
    // with them.
    CKLineOrderLines lines;
    lines.m_bShowDealLine = c.positions;
    lines.m_bShowConsignLine = c.orders;
    lines.OnTradeChange(7, 3, 1, kKLineOrderLinesGold);
    EXPECT_EQ(lines.Lines().size(), c.afterPosition) << c.positions << c.orders;
    lines.OnTradeChange(31, 7, 1, kKLineOrderLinesGold);
    // The second count includes the position's line, so with both switches on it goes from 1 to 2.
    EXPECT_EQ(lines.Lines().size(), c.afterOrder) << c.positions << c.orders;
  }
}

TEST_F(OrderLinesTest, RemovingAnArmedRecordCancelsTheDragFirst) {
  AddPosition(7, 1, 1, 2350, 2300, 0);
  AddOrder(7, 2320);
  auto lines = On(TRUE, TRUE, kKLineOrderLinesGold);
  std::vector<std::string> journal;
  // Notes how many lines exist at the moment of the cancel. The carried line must still be there
  // then, so the hook has to run before the erase.
  CKLineOrderLines::Shared().cancelDrag = [&](CKLineOrderLines& l) {
    journal.push_back("cancel with " + std::to_string(l.Lines().size()) + " lines");
  };
  OrderLineItem armed;
  // Kind 1 is a stop-loss, so its record is position 7, not the order with the same number.
  armed.kind = 1, armed.id = 7;
  lines->m_armedCopy = armed;
  lines->m_bArmed = TRUE;
  // Another view's hover since then rewrote the shared armed line: this view's own copy counts.
  OrderLineItem elsewhere;
  elsewhere.kind = 4, elsewhere.id = 99;
  CKLineOrderLines::Shared().armed = elsewhere;
  lines->OnTradeChange(7, 7, 0, kKLineOrderLinesGold);  // the order of the same id: not the armed line's record
  EXPECT_TRUE(journal.empty());
  lines->OnTradeChange(8, 3, 0, kKLineOrderLinesGold);  // another position
  EXPECT_TRUE(journal.empty());
  lines->OnTradeChange(7, 3, 0, kKLineOrderLinesGold);
  // Two lines, the position and its stop-loss, since the order went with the first notice. A count
  // of 0 would mean the lines were erased before the cancel.
  EXPECT_EQ(journal, (std::vector<std::string>{"cancel with 2 lines"}));
  EXPECT_TRUE(lines->Lines().empty());
}

TEST_F(OrderLinesTest, AveragesComeFromTheProductTotalsAndTheirLabelsReturnLeft) {
  AddPosition(1, 1, 2, 2350);
  AddPosition(2, 1, 1, 2353);
  AddPosition(3, 2, 0.5, 2340);
  auto lines = On(TRUE, FALSE, kKLineOrderLinesGold);
  EXPECT_EQ(lines->m_buyAverage.direction, 1);
  EXPECT_DOUBLE_EQ(lines->m_buyAverage.volume, 3);
  EXPECT_DOUBLE_EQ(lines->m_buyAverage.price, (2 * 2350 + 2353) / 3.0);
  EXPECT_EQ(lines->m_sellAverage.direction, 2);
  EXPECT_DOUBLE_EQ(lines->m_sellAverage.price, 2340);

  lines->m_buyAverage.labelPos = 2;
  // Id 99 is not in the store, yet the notice still recomputes the averages, and that puts their
  // labels back to the left.
  lines->OnTradeChange(99, 3, 0, kKLineOrderLinesGold);
  EXPECT_EQ(lines->m_buyAverage.labelPos, 0);

  // A side whose volume is within 1e-6 of zero averages 0.
  ProductTotalsInput sell;
  // Takes the whole sell side out of the totals while the position row stays, so the direction
  // remains 2 and the price becomes 0 instead of a division by nothing.
  sell.symbol = "XAUUSD", sell.direction = 2, sell.lots = 0.5, sell.amount = 0.5 * 2340;
  Store().DeleteProductInfo(sell);
  lines->RecomputeAverages(kKLineOrderLinesGold);
  EXPECT_EQ(lines->m_sellAverage.price, 0);
  EXPECT_EQ(lines->m_sellAverage.direction, 2);

  // Without positions of the product, or without its totals, both are zero.
  lines->RecomputeAverages(kKLineOrderLinesSilver);
  EXPECT_EQ(lines->m_buyAverage.direction, 0);
  EXPECT_EQ(lines->m_buyAverage.volume, 0);
  // Now the reverse: gold still has its positions but no totals, and that too must give zero.
  Store().ClearOneProductInfo("XAUUSD");
  lines->RecomputeAverages(kKLineOrderLinesGold);
  EXPECT_EQ(lines->m_buyAverage.volume, 0);
}

TEST_F(OrderLinesTest, SwitchesComeFromChartParasAndTheChartSlot) {
  const struct {
    // The values 2 and 5 show that a switch is on for any non-zero setting, not just for 1.
    int deal, average, consign;
  } cases[] = {{0, 0, 0}, {1, 0, 2}, {0, 5, 0}};
  for (const auto& c : cases) {
    SetUserSettingInt(u"ChartParas", u"DealLine", c.deal);
    SetUserSettingInt(u"ChartParas", u"DealAverageLine", c.average);
    SetUserSettingInt(u"ChartParas", u"ConsignLine", c.consign);
    CKLineOrderLines lines;
    EXPECT_EQ(lines.m_bShowDealLine, c.deal != 0);
    EXPECT_EQ(lines.m_bShowAverageLine, c.average != 0);
    EXPECT_EQ(lines.m_bShowConsignLine, c.consign != 0);
    // The slot's "JYX" defaults to the program-wide switch.
    lines.LoadDealLineSetting(2);
    EXPECT_EQ(lines.m_bShowDealLine, c.deal != 0);
  }
  AddPosition(7, 1, 1, 2350);
  CKLineOrderLines lines;
  lines.LoadDealLineSetting(3);
  // Set by hand because no reload has named a product; switching the lines on builds them for this
  // one.
  lines.m_nProductId = kKLineOrderLinesGold;
  lines.SetShowDealLine(TRUE);
  EXPECT_EQ(lines.Lines().size(), 1u);
  // Switching also saves the choice, under slot 3 only; slot 2 still returns the default passed
  // in.
  EXPECT_TRUE(GetChartFlag(3, u"JYX", false));
  EXPECT_FALSE(GetChartFlag(2, u"JYX", false));
  lines.SetShowDealLine(FALSE);
  EXPECT_TRUE(lines.Lines().empty());
  CKLineOrderLines again;
  again.LoadDealLineSetting(3);
  EXPECT_FALSE(again.m_bShowDealLine);
}

TEST(OrderLineTags, TheTagNamesTheLinesSideOrItsStop) {
  // Of the directions tried only 1 gives the buy word, and 0 gives the sell word just as 2 does.
  // For the stop kinds the direction makes no difference.
  const struct {
    WORD direction, kind;
    const char16_t* text;
  } cases[] = {{1, 0, u"买入"}, {2, 0, u"卖出"}, {0, 4, u"卖出"}, {1, 1, u"止损"},
               {2, 5, u"止损"}, {1, 2, u"止盈"}, {2, 6, u"止盈"}};
  // The words come from the program's tables.
  TempHome home;
  std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
  CTextRes::DestroyInstance();
  for (const auto& c : cases)
    EXPECT_EQ(CKLineOrderLines::TagText(c.direction, c.kind), CString(c.text)) << c.direction << " " << c.kind;
  // Dropped again so that later tests do not go on with texts from this temporary folder.
  CTextRes::DestroyInstance();
}

// The cursor files the art generator writes are cursors (type 2) with their hot spot, as
// LoadCursorFromFileW reads them; LoadResources takes them and the images from the program
// folder and FreeResources lets them go.
TEST_F(OrderLinesTest, TheCursorsAndImagesComeFromTheProgramFolder) {
  EnsureGuiApp();
  const std::filesystem::path bin = std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin";
  for (const char* name : {"hover.cur", "hmove.cur", "hselect.cur"}) {
    const std::filesystem::path file = bin / "cursor" / "DealLine" / name;
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 22 bytes are the 6-byte file header and one 16-byte entry, the least needed for the reads
    // below.
    ASSERT_GE(bytes.size(), 22u) << name;
    // Reads two bytes with the low one first. The cast to an unsigned byte keeps values from 0x80
    // up from turning negative and spoiling the upper bits.
    auto u16 = [&](std::size_t at) { return int(std::uint8_t(bytes[at])) | int(std::uint8_t(bytes[at + 1])) << 8; };
    EXPECT_EQ(u16(2), 2) << name;
    // In a cursor file the entry's fields at offsets 4 and 6 hold the hot spot, here the point
    // (16, 16).
    EXPECT_EQ(u16(6 + 4), 16) << name;
    EXPECT_EQ(u16(6 + 6), 16) << name;
    HCURSOR cursor = LoadCursorFromFileW(CString::FromUtf8(file.string()).GetString());
    ASSERT_NE(cursor, nullptr) << name;
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon) << name;
    EXPECT_EQ(info.xHotspot, 16u) << name;
    EXPECT_EQ(info.yHotspot, 16u) << name;
    // GetIconInfo hands out two new bitmaps that belong to the caller, so both are deleted besides
    // the cursor.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyCursor(cursor);
  }

  // Nothing there: null cursors and empty images, nothing reported.
  CKLineOrderLines::LoadResources();
  // The shared object stays the same through the later load and release, so this reference can be
  // used for all the checks.
  OrderLineShared& s = CKLineOrderLines::Shared();
  EXPECT_EQ(s.hover, nullptr);
  EXPECT_FALSE(s.setIcon.IsLoaded());
  std::filesystem::copy(bin / "cursor", home.Path("cursor"), std::filesystem::copy_options::recursive);
  std::filesystem::copy(bin / "img", home.Path("img"), std::filesystem::copy_options::recursive);
  // A second load must look at the folder again and not keep the empty result of the first.
  CKLineOrderLines::LoadResources();
  EXPECT_NE(s.hover, nullptr);
  EXPECT_NE(s.move, nullptr);
  EXPECT_NE(s.select, nullptr);
  for (CImageObj* image : {&s.frame[0], &s.frame[1], &s.frameMove[0], &s.frameMove[1]}) {
    ASSERT_TRUE(image->IsLoaded());
    EXPECT_EQ(image->GetStateSize().cx, 100);
    EXPECT_EQ(image->GetStateSize().cy, 20);
  }
  ASSERT_TRUE(s.setIcon.IsLoaded());
  EXPECT_EQ(s.setIcon.GetStateCount(), 2);
  // An icon 18 px high in a frame 20 px high leaves one pixel above and one below.
  EXPECT_EQ(s.setIcon.GetStateSize().cy, 18);
  CKLineOrderLines::FreeResources();
  // After the release the members must be back to null and empty, so that painting cannot use a
  // freed cursor or image.
  EXPECT_EQ(s.hover, nullptr);
  EXPECT_FALSE(s.frame[0].IsLoaded());
}

}  // namespace
