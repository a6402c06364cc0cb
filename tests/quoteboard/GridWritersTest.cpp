// The quote grid's cell writers on a grid with every key as a column: the family tables (texts
// and colours with and without data), the last price and its flash, the volume colours, the
// common writer's cells and backgrounds, the bid/ask marks over a quote sequence, and a picture
// after three refreshes.
#include <gtest/gtest.h>

#include "GridTestKit.h"
#include "controls/ColorManager.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/PriceColor.h"
#include "core/UserUsageHabit.h"
#include "platform/win/qt/WndHarness.h"
#include "support/MarketFixtures.h"

namespace {

std::string U8(const CString& s) { return s.ToUtf8(); }

// Every key with a title, then key 22 (its header set by hand).
const ColumnSet kEveryKey = {{0, 60},   {8, 60},   {1, 60},   {2, 60},   {3, 60},   {4, 60},   {5, 60},
                             {6, 60},   {7, 60},   {9, 60},   {10, 60},  {11, 60},  {12, 60},  {13, 60},
                             {14, 60},  {15, 60},  {16, 60},  {17, 60},  {18, 60},  {19, 60},  {21, 60},
                             {26, 60},  {30, 60},  {276, 60}, {277, 60}, {278, 60}, {279, 60}, {280, 60},
                             {281, 60}, {532, 60}, {533, 60}, {534, 60}, {1046, 60}, {1536, 60}, {4, 60}};

// A quote with a distinct value in every byte the writers read.
MarketItem Fixture(int family) {
  MarketItem item = MakeQuote("XAUUSD", 1.24, 1.26, 1.25, 1.3, 1.0, 1.1, 1700000000, 0, u"现货黄金");
  item.open = 1.2f;
  item.curVolume = 1500;
  item.volume = 2500000;
  item.amount = 3500;
  item.change = 0.15f;
  item.valueA = 4500;
  item.valueB = 5500;
  item.extra1 = 0.0123f;   // byte 64
  item.extra2 = 0.0234f;   // 68
  item.extra3 = 6.4f;      // 72
  item.extra4 = 0.0345f;   // 76
  item.extra5 = 0.0456f;   // 80
  item.derived1 = 0.0567f; // 84
  item.derived2 = 0.0678f; // 88
  item.finance.values[2] = 1.71f;  // 104
  item.finance.values[3] = 1.72f;  // 108
  item.finance.values[4] = 7.5f;   // 112
  item.row = 7;
  item.stateWord = 1;
  item.typeKey[2] = BYTE(family);
  return item;
}

class GridWritersTest : public GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    trading.settings.TradeMode = 1;
    ASSERT_TRUE(manager.InitGridList(kEveryKey));
    // The last column shows key 22, which has no title of its own.
    Grid().SetItemData(0, Grid().GetColumnCount() - 1, 22);
    manager.PrepareRows(3);
    SetTimeZone(8);
  }
  int Col(int key) {
    for (int c = 0; c < Grid().GetColumnCount(); ++c)
      if (int(Grid().GetCell(0, c)->GetData()) == key) return c;
    return -1;
  }
  // Puts items into the current rows and writes each into row i + 1.
  void Write(const std::vector<MarketItem>& items) {
    manager.m_pRows->count = int(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) manager.m_pRows->items[i] = items[i];
    for (std::size_t i = 0; i < items.size(); ++i) manager.WriteRow(int(i) + 1, int(i), items[i].Family());
  }
  // A refresh: the current rows become the previous ones first, as UpdateMarketDataEx does.
  void Refresh(const std::vector<MarketItem>& items) {
    CGridManager::CopyRowBuffer(*manager.m_pPrevRows, *manager.m_pRows);
    Write(items);
  }
  std::u16string Text(int row, int key) { return Grid().GetItemText(row, Col(key)).Str(); }
  COLORREF Fg(int row, int key) { return Grid().GetCell(row, Col(key))->GetTextClr(); }
  COLORREF Bk(int row, int key) { return Grid().GetItemBkColour(row, Col(key)); }
  static COLORREF Pal(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
  COLORREF Scheme(int index) { return CConfig::GetInstance()->GetCurrentColourScheme().colours[std::size_t(index)]; }
};

constexpr COLORREF kGrey = 0x7F7F7F;

// The colour a cell should carry, by meaning.
enum Colour { kName, kText, kText2, kTime, kVolume, kRise, kFall, kSign, kZero, kGreyAlways };

TEST_F(GridWritersTest, FamilyWritersCellByCell) {
  const struct {
    int key;
    const char16_t *f1, *f2, *f3;  // null: "---" in the text colour
    Colour colour;
  } cells[] = {
      {0, u"XAUUSD", u"XAUUSD", u"XAUUSD", kName},
      {8, u"现货黄金", u"现货黄金", u"现货黄金", kName},
      {1, u"1.250", u"1.250", u"1.250", kRise},
      {2, u"1.260", u"1.260", u"1.260", kRise},
      {3, u"1.240", u"1.240", u"1.240", kRise},
      {4, u"0.150", u"0.150", u"0.150", kSign},
      {5, u"2023-11-15 06:13:20", u"2023-11-15 06:13:20", u"2023-11-15 06:13:20", kTime},
      {6, u"1.5K", u"1.5K", u"1.5K", kVolume},
      {7, u"2.5M", u"2.5M", u"2.5M", kVolume},
      {9, u"1.200", u"1.200", u"1.200", kRise},
      {10, u"1.300", u"1.300", u"1.300", kRise},
      {11, u"1.000", u"1.000", u"1.000", kFall},
      {12, u"1.100", nullptr, nullptr, kZero},
      {13, u"3.5K", nullptr, nullptr, kVolume},
      {14, u"3.45%", u"5.67%", u"3.45%", kSign},
      {15, nullptr, nullptr, nullptr, kText},
      {17, u"4.56%", u"6.78%", u"4.56%", kSign},
      {18, u"5.5K", u"5.5K", u"5.5K", kText2},
      {19, u"4.5K", u"4.5K", u"4.5K", kText2},
      {26, u"7", u"7", u"7", kTime},
      {276, u"6.40", nullptr, nullptr, kText},
      {277, u"7.50", nullptr, nullptr, kText},
      {278, nullptr, nullptr, nullptr, kText},
      {279, u"0.02", nullptr, nullptr, kText},
      {280, u"1.710", nullptr, nullptr, kRise},
      {281, u"1.720", nullptr, nullptr, kRise},
      {532, nullptr, u"1.100", u"1.100", kZero},
      {533, nullptr, u"6", u"6", kVolume},
      {534, nullptr, u"0.012", u"0.012", kFall},
      {1046, nullptr, nullptr, u"t33677", kName},
      {1536, nullptr, nullptr, nullptr, kText},
      {21, nullptr, nullptr, nullptr, kText},
  };
  auto expected = [&](Colour c, bool hasData) -> COLORREF {
    if (!hasData) return kGrey;
    switch (c) {
      case kName: return manager.m_clrName;
      case kText: return manager.m_clrText;
      case kText2: return manager.m_clrText2;
      case kTime: return manager.m_clrTime;
      case kVolume: return manager.m_clrVolume;
      case kRise: return Pal(172);
      case kFall: return Pal(173);
      case kSign: return Scheme(ColourScheme::kRise);
      case kZero: return 0;
      default: return kGrey;
    }
  };
  for (int family : {1, 2, 3}) {
    for (bool hasData : {true, false}) {
      CGridManager::ResetSharedWriterState();
      MarketItem item = Fixture(family);
      item.precedence = hasData ? 1 : 0;
      Write({item});
      for (const auto& cell : cells) {
        const char16_t* want = family == 1 ? cell.f1 : (family == 2 ? cell.f2 : cell.f3);
        const std::string where = "family " + std::to_string(family) + (hasData ? "" : " no data") + " key " +
                                  std::to_string(cell.key);
        EXPECT_EQ(Text(1, cell.key), want ? want : u"---") << where;
        const bool plain = !want;
        // Key 17 without data and family keys shown as "---" keep their own rules.
        COLORREF colour = plain ? expected(kText, hasData) : expected(cell.colour, hasData);
        if (cell.key == 17 && !hasData) colour = kGrey;
        EXPECT_EQ(Fg(1, cell.key), colour) << where;
      }
    }
  }

  // Family 2 shows language string 33634 for a price of 1e9; family 3 prints the number; the
  // state word picks 33678 otherwise; the no-value marker and zero give "---".
  CGridManager::ResetSharedWriterState();
  MarketItem huge2 = Fixture(2), huge3 = Fixture(3), other3 = Fixture(3), marked1 = Fixture(1);
  huge2.sellPrice = huge3.sellPrice = 1e9f;
  other3.stateWord = 2;
  marked1.extra3 = NoValueFloat;
  marked1.extra2 = NoValueFloat;
  marked1.finance.values[4] = 0;
  Write({huge2, huge3, other3});
  EXPECT_EQ(Text(1, 3), u"t33634");
  EXPECT_EQ(Text(2, 3), u"1000000000.000");
  EXPECT_EQ(Text(3, 1046), u"t33678");
  Write({marked1});
  EXPECT_EQ(Text(1, 276), u"---");
  EXPECT_EQ(Text(1, 279), u"---");
  EXPECT_EQ(Text(1, 277), u"---");
}

TEST_F(GridWritersTest, LastPriceFlashesWhenItMoves) {
  const struct {
    int family;
    const char16_t* before;  // the cell's text before the write
    float last;
    bool hasData;
    const char16_t* text;
    bool flash;
  } cases[] = {
      {1, u"---", 1.25f, true, u"1.250", true},    {1, u"1.250", 1.25f, true, u"1.250", false},
      {1, u"1.250", 1.3f, false, u"1.300", false}, {1, u"1.250", 0.0f, true, u"---", false},
      {8, u"---", 1.25f, true, u"1.25", true},     {8, u"1.25", 1.25f, true, u"1.25", false},
      {8, u"", 1.25f, true, u"1.25", false},       {8, u"1.20", 1.25f, false, u"1.25", false},
  };
  trading.AddProduct("XAUUSD", 2, 1);
  for (const auto& c : cases) {
    MarketItem item = Fixture(c.family);
    item.last = c.last;
    item.precedence = c.hasData ? 1 : 0;
    Grid().SetItemText(1, Col(1), c.before);
    Grid().GetCell(1, Col(1))->SetFlash(FALSE);
    Write({item});
    EXPECT_EQ(Text(1, 1), c.text) << c.family << " " << U8(CString(c.before));
    EXPECT_EQ(Grid().GetCell(1, Col(1))->IsFlashing() != FALSE, c.flash) << c.family << " " << U8(CString(c.before));
  }
}

TEST_F(GridWritersTest, VolumeColourComparesWithTheValueWrittenLastInTheColumn) {
  const struct {
    float volume;
    bool hasData;
    COLORREF (*colour)(const CGridManager&);
  } steps[] = {
      {1000, true, [](const CGridManager& m) { return m.m_clrVolume; }},         // the first write of a run
      {1000, true, [](const CGridManager& m) { return m.m_clrVolume; }},         // unchanged
      {2000, true, [](const CGridManager& m) { return m.m_clrVolumeChanged; }},  // changed
      {3000, false, [](const CGridManager&) { return COLORREF(0x7F7F7F); }},     // grey, keeps 2000
      {2000, true, [](const CGridManager& m) { return m.m_clrVolume; }},
  };
  manager.m_clrVolumeChanged = 0x0000FF;
  // One refresh of three rows: each row compares with the row above, as a fresh page does.
  std::vector<MarketItem> items;
  for (int i = 0; i < 3; ++i) {
    items.push_back(Fixture(1));
    items.back().curVolume = steps[i].volume;
    items.back().precedence = steps[i].hasData;
  }
  Write(items);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Fg(i + 1, 6), steps[i].colour(manager)) << i;
  items.assign(1, Fixture(1));
  for (int i = 3; i < 5; ++i) {
    items[0].curVolume = steps[i].volume;
    items[0].precedence = steps[i].hasData;
    Write(items);
    EXPECT_EQ(Fg(1, 6), steps[i].colour(manager)) << i;
  }
}

TEST_F(GridWritersTest, CommonWriterCells) {
  ProductEntry& gold = trading.AddProduct("XAUUSD", 2, 1, {0.1}, 10, 0.3);
  gold.symbol->saleRate = -1.25;
  gold.symbol->buyRate = 0.5;
  gold.symbol->endtime = 1700000000;
  const std::vector<DictRecord> dict = {fixtures::Dict(DWORD(FakeTrading::Code("XAUUSD")), u"XAUUSD", u"黄金", u"黃金", u"Gold")};
  const DictMessage message{DWORD(dict.size()), dict.data()};
  CData::GetInstance()->GetDict()->ProcessDict(&message);

  MarketItem item = Fixture(8);
  item.code = u"FX/XAUUSD";
  item.change = -0.02f;
  Write({item});
  const struct {
    int key;
    const char16_t* text;
  } cells[] = {
      {0, u"XAUUSD"}, {1, u"1.25"},    {2, u"1.26"},   {3, u"1.24"},     {4, u"-0.02"},  {9, u"1.20"},
      {10, u"1.30"},  {11, u"1.00"},   {12, u"1.10"},  {14, u"1.23%"},   {15, u"-1.25%"}, {16, u"0.50%"},
      {17, u"2.34%"}, {21, u"2"},      {26, u"7"},     {30, u"0.30"},    {22, u"---"},   {278, u"---"},
      {1536, u"2023-11-15 06:13:20"},  {5, u"2023-11-15 06:13:20"},
  };
  for (const auto& c : cells) EXPECT_EQ(Text(1, c.key), c.text) << c.key;
  EXPECT_EQ(manager.m_pRows->items[0].quickLot, 0.3);
  EXPECT_EQ(Grid().GetRowHeight(1), 30);
  EXPECT_EQ(Fg(1, 14), Pal(172)) << "a positive percentage: the rise colour";
  EXPECT_EQ(Fg(1, 10), Pal(172));
  EXPECT_EQ(Fg(1, 2), Pal(105));
  EXPECT_EQ(Grid().GetCell(1, Col(8))->GetData(), FakeTrading::Code("XAUUSD"));
  // Row backgrounds by parity (black skin) and the selected background.
  EXPECT_EQ(Bk(1, 0), Pal(94));
  EXPECT_EQ(Grid().GetCell(1, Col(0))->GetSelBackClr(), Pal(100));

  // The name by name mode (the display name as the dictionary holds it, traditional, English);
  // the percentage colours; the spread at zero.
  CodeDictItem entry;
  ASSERT_TRUE(CData::GetInstance()->GetDict()->GetOneDict(FakeTrading::Code("XAUUSD"), &entry));
  const struct {
    int mode;
    std::u16string name;
  } names[] = {{0, entry.strName.Str()}, {1, u"黃金"}, {2, u"Gold"}, {5, entry.strName.Str()}};
  for (const auto& n : names) {
    CConfig::GetInstance()->SetSymbolNameMode(n.mode);
    Write({item});
    EXPECT_EQ(Text(1, 8), n.name) << n.mode;
  }
  gold.symbol->type = 2;
  Write({item});
  EXPECT_EQ(Text(1, 8), u"XAUUSD") << "a futures symbol whose code does not convert: the product name";
  CConfig::GetInstance()->SetSymbolNameMode(0);
  const struct {
    float percent;
    const char16_t* text;
    COLORREF colour;
  } percents[] = {{-0.0123f, u"-1.23%", Pal(173)}, {0.0f, u"0.00%", Pal(174)}, {0.0123f, u"1.23%", Pal(172)}};
  for (const auto& p : percents) {
    item.extra1 = p.percent;
    Write({item});
    EXPECT_EQ(Text(1, 14), p.text);
    EXPECT_EQ(Fg(1, 14), p.colour) << U8(CString(p.text));
  }
  item.buyPrice = item.sellPrice;
  Write({item});
  EXPECT_EQ(Text(1, 21), u"0");

  // An unknown code: the item's name, "---" for the product's figures, point 1.0 for the spread.
  MarketItem stranger = Fixture(4);
  stranger.codeId = 4242;
  stranger.code = u"ZZZ";
  stranger.name = u"Stranger";
  Write({stranger});
  EXPECT_EQ(Text(1, 8), u"Stranger");
  EXPECT_EQ(Text(1, 15), u"---");
  EXPECT_EQ(Text(1, 30), u"---");
  EXPECT_EQ(Text(1, 1536), u"---");
  MarketItem blank = Fixture(8);
  blank.code = u"FX/";
  Write({blank});
  EXPECT_EQ(Text(1, 8), u"");
}

// The spread in points of the product's unit, counted at the decimals both prices carry: a record
// of ten decimals measures the float quote's noise no more (0.35 over a point of 10 x 10^-3, not
// 360107421.9), and a product whose record asks for no more than its prices carry is as before.
TEST_F(GridWritersTest, TheSpreadIsCountedAtTheDecimalsThePricesCarry) {
  const struct {
    const char* name;
    int digits, unit;
    double bid, ask;
    const char16_t* spread;
  } rows[] = {
      {"gold at 2 decimals", 2, 1, 2350.00, 2350.35, u"35"},
      {"gold at 10 decimals, unit 10", 10, 10, 2350.00, 2350.35, u"35.0"},
      {"gold at 10 decimals, unit 1", 10, 1, 2350.00, 2350.36, u"360"},
      {"a currency at 5 decimals, unit 10", 5, 10, 1.08517, 1.08532, u"1.5"},
      {"a currency at 10 decimals", 10, 1, 1.08517, 1.08532, u"150"},
      {"silver at 3", 3, 1, 29.480, 29.520, u"40"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    trading.AddProduct("XAUUSD", row.digits, row.unit);
    MarketItem item = Fixture(8);
    item.code = u"FX/XAUUSD";
    item.sellPrice = float(row.bid), item.buyPrice = float(row.ask);
    Write({item});
    EXPECT_EQ(Text(1, 21), row.spread);
  }
  EXPECT_EQ(DecimalsAFloatCarries(2350.35), 3);
  EXPECT_EQ(DecimalsAFloatCarries(1.0853), 6);
  EXPECT_EQ(DecimalsAFloatCarries(0.0001), 6);
  EXPECT_EQ(DecimalsAFloatCarries(1234567.0), 0);
  EXPECT_EQ(DecimalsAFloatCarries(1e12), 0);
}

TEST_F(GridWritersTest, BidAndAskBackgroundsKeepTheLastMove) {
  trading.AddProduct("XAUUSD", 2, 1);
  const COLORREF rise = Pal(172), fall = Pal(173);
  const struct {
    float ask;
    bool hasData;
    COLORREF background;
    int mark;
  } steps[] = {
      {1.26f, true, kGrey, 0},   // the previous rows are empty: grey, mark 0
      {1.30f, true, rise, 1},    // a rise
      {1.30f, true, rise, 1},    // standing still keeps the rise
      {1.20f, true, fall, 2},    // a fall
      {1.20f, false, kGrey, 2},  // no data
  };
  MarketItem item = Fixture(8);
  for (const auto& s : steps) {
    item.buyPrice = s.ask;
    item.precedence = s.hasData;
    Refresh({item});
    EXPECT_EQ(Bk(1, 2), s.background) << s.ask;
    EXPECT_EQ(manager.GetMark(item.codeId), s.mark) << s.ask;
  }
  // Swapping the up/down colour flag swaps the colours.
  CUserUsageHabit::GetInstance()->m_nUpDownColorMode = 1;
  item.precedence = 1;
  item.buyPrice = 1.25f;
  Refresh({item});
  EXPECT_EQ(Bk(1, 2), Pal(173)) << "a rise in the red-for-rise colours";
  CUserUsageHabit::GetInstance()->m_nUpDownColorMode = 0;

  // A code never seen to move is grey; the 101st moving code gets no mark and stays grey.
  for (int code = 1; code <= 99; ++code) manager.UpdateMark(10000 + code, 2, 2.0f, 1.0f);
  EXPECT_EQ(manager.GetMark(10099), 1);
  manager.UpdateMark(20000, 2, 2.0f, 1.0f);
  EXPECT_EQ(manager.GetMark(20000), 0);
  EXPECT_EQ(manager.GetMarkColour(manager.GetMark(20000)), kGrey);

  const struct {
    int mark;
    COLORREF colour;
  } marks[] = {{1, rise}, {2, fall}, {0, kGrey}, {7, kGrey}};
  for (const auto& m : marks) EXPECT_EQ(manager.GetMarkColour(m.mark), m.colour) << m.mark;
  manager.UpdateMark(10001, 2, 1.5f, 0.0001f);
  EXPECT_EQ(manager.GetMark(10001), 0) << "a reference below the tolerance";
}

TEST_F(GridWritersTest, AnotherFamilyWritesNothing) {
  MarketItem item = Fixture(5);
  Write({item});
  for (int key : {0, 8, 2, 3}) EXPECT_EQ(Text(1, key), u"---") << key;
  EXPECT_EQ(Grid().GetCell(1, 0)->GetData(), 0);
}

TEST_F(GridWritersTest, PictureAfterThreeRefreshes) {
  ScopedTextMetrics realFonts(nullptr);
  const char* texts[] = {"XAUUSD", "XAGUSD", "EURUSD", "GBPUSD", "USDJPY", "AUDUSD",
                         "NZDUSD", "USDCAD", "USDCHF", "EURJPY", "GBPJPY", "EURGBP"};
  for (const char* t : {"NZDUSD", "USDCAD", "USDCHF", "EURJPY", "GBPJPY", "EURGBP"}) trading.AddProduct(t, 2, 1);
  manager.InitGridList({{8, 90}, {3, 70}, {2, 70}, {21, 50}, {10, 70}, {11, 70}, {14, 70}});
  manager.PrepareRows(12);
  for (int refresh = 0; refresh < 3; ++refresh) {
    std::vector<MarketItem> items;
    for (int i = 0; i < 12; ++i) {
      const double base = 1.1 + i * 0.37;
      const double move = refresh == 0 ? 0 : ((i + refresh) % 3 == 0 ? 0.02 : ((i + refresh) % 3 == 1 ? -0.02 : 0));
      MarketItem item = MakeQuote(texts[i], base + move + refresh * 0.001 * (i % 2), base + 0.02 + move, base + move,
                                  base + 0.05, base - 0.05, base);
      item.typeKey[2] = 8;
      item.extra1 = float(move / base);
      items.push_back(item);
    }
    Refresh(items);
  }
  Grid().SelectRow(4);
  PumpMessages();
  ASSERT_TRUE(RenderWindowToPng(&owner, std::string(VRM2_TEST_OUTPUT_DIR) + "/quoteboard/grid-writers.png"));
}

}  // namespace
