// The quote tile: its layout and price helpers, a sequence of quotes with the side directions
// and skins, colours, orders by quick-trade mode, the volume box, mouse tips and cursor, reset
// and time, what its prices hand to DrawText, and pictures.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>

#include "TileTestKit.h"
#include "controls/ColorManager.h"
#include "core/PublicDraw.h"
#include "core/UserUsageHabit.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/qt/WndHarness.h"
#include "support/Canvas.h"

namespace {

// These two conversions make the checks readable: UTF-16 strings can be compared with u""
// literals, and UTF-8 strings can go into the failure messages.
std::u16string Str(const CString& s) { return s.Str(); }
std::string TradeCellU8(const CString& s) { return s.ToUtf8(); }

// Fixture that gives each test a temporary program folder, fixed text metrics, a fake product
// store, an order recorder and a popup host. Tests build tiles as locals and attach them with
// Make. The host keeps just their addresses, so a tile must leave host.roots before the host is
// used again after the tile's death.
class TradeCellTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    // With this table a caption with id 339 is drawn as "t339", so a check can tell which id was
    // used without depending on any real wording.
    LoadFixtureLanguage(home, {301, 310, 311, 338, 339, 50285}, {46129, 46132});
    // The popup is 600 by 360, room for the tiles that tests put side by side and below each
    // other. A fatal failure here makes gtest skip the test body.
    ASSERT_TRUE(host.CreatePopup({100, 100, 700, 460}));
    // Theme and skin live in singletons that outlast a test, so they are set to 0 both here and in
    // TearDown. Otherwise a test that chose the light theme would change the skins and colours of
    // the next one.
    CUserUsageHabit::GetInstance()->m_nTheme = 0;
    CColorManager::GetInstance()->m_nSkin = 0;
  }
  void TearDown() override {
    // Locals of the test body are already destroyed when TearDown runs, so the list is emptied
    // first, before the window is taken down with stale addresses in it.
    host.roots.clear();
    CUserUsageHabit::GetInstance()->m_nTheme = 0;
    CColorManager::GetInstance()->m_nSkin = 0;
    WndTest::TearDown();
  }
  // A tile created on the host at (x, y).
  void Make(TestCell& tile, int x = 10, int y = 10) {
    // The tile is created on the host, then placed and made visible, then listed as a root. The
    // caller keeps ownership, which is why loops that build a tile per turn clear host.roots
    // before or just after that tile goes away.
    tile.Create(&host, 0, CTradeCell::kWidth, CTradeCell::kHeight);
    tile.Place(x, y);
    host.roots.push_back(&tile);
  }
  // Puts the cursor over a tile point (tile coordinates).
  void CursorAt(const TestCell& tile, int x, int y) {
    // Tile points are offset by the tile's corner to get host client coordinates, then turned into
    // screen coordinates for the cursor service. For a tile at (10, 10), point (30, 60) becomes
    // client point (40, 70).
    POINT p{tile.m_rect.left + x, tile.m_rect.top + y};
    host.ClientToScreen(&p);
    CCursorService::Instance().SetPosition(p);
  }
  // The program's own text, with the box's guard up as the tile sets it.
  static void SetBoxText(TestCell& tile, const char16_t* text) {
    // The flag must be down again after the call, because a raised guard also keeps typed text
    // from being stored, as the volume box test checks.
    tile.m_pCombo->m_bSettingText = TRUE;
    tile.m_pCombo->SetWindowText(text);
    tile.m_pCombo->m_bSettingText = FALSE;
  }
  CString ComboText(const TestCell& tile) {
    CString text;
    tile.m_pCombo->GetWindowText(text);
    return text;
  }

  TempHome home;
  // Each character counts as 8 by 16 pixels, which makes text positions computable by hand. Tests
  // that need real font widths override this with a ScopedTextMetrics built on nullptr.
  FixedTextMetrics metrics{8, 16};
  // This holds the address of metrics, so metrics has to stay declared before it: members are
  // built in order and destroyed in reverse.
  ScopedTextMetrics useMetrics{&metrics};
  FakeTrading trading;
  RecordingOrders orders;
  TileHost host;
};

TEST_F(TradeCellTest, ItemRectanglesOfTheBoardsTile) {
  // The rectangles overlap on purpose. Price and caption lie inside their side's area, and the
  // spread box (85 to 113) is centred on x = 99 and covers the lower inner corners of both areas.
  // A point such as (95, 100) is therefore in the sell area and in the spread box at once.
  RECT r[CTradeCell::kItemCount];
  CTradeCell::ComputeItemRects(198, 130, r);
  const struct {
    CTradeCell::Item item;
    RECT rect;
  } cases[] = {
      {CTradeCell::kTitle, {1, 1, 197, 23}},         {CTradeCell::kVolumeLabel, {116, 0, 144, 22}},
      {CTradeCell::kVolumeCombo, {144, 2, 196, 24}}, {CTradeCell::kLastStrip, {1, 24, 98, 44}},
      {CTradeCell::kTimeStrip, {98, 24, 197, 44}},   {CTradeCell::kSellArea, {3, 44, 97, 106}},
      {CTradeCell::kBuyArea, {101, 44, 195, 106}},   {CTradeCell::kSellCaption, {13, 82, 43, 102}},
      {CTradeCell::kBuyCaption, {163, 82, 193, 102}}, {CTradeCell::kSellPrice, {3, 44, 97, 79}},
      {CTradeCell::kBuyPrice, {101, 44, 195, 79}},   {CTradeCell::kLow, {3, 108, 99, 127}},
      {CTradeCell::kHigh, {99, 108, 195, 127}},      {CTradeCell::kSpreadBox, {85, 93, 113, 109}},
  };
  // RECT has no equality operator, so both sides are wrapped in CRect to be compared.
  for (const auto& c : cases) EXPECT_EQ(CRect(r[c.item]), CRect(c.rect)) << c.item;
}

TEST_F(TradeCellTest, PriceTextsSplitIntoHeadBigDigitsAndTail) {
  // The factor sets how many digits go to the tail: none for 1, one for 10, two for 100. The two
  // digits before the tail are the big part, and a decimal point between them goes along
  // uncounted. So "1234.56" with factor 10 gives tail "6", big "4.5" and head "123". A text too
  // short fills the tail first: "5" with factor 10 is tail alone.
  const struct {
    const char16_t* text;
    int factor;
    const char16_t *head, *big, *tail;
  } cases[] = {
      {u"1234.56", 1, u"1234.", u"56", u""},  {u"1.12345", 10, u"1.12", u"34", u"5"},
      {u"1234.56", 10, u"123", u"4.5", u"6"}, {u"5", 10, u"", u"", u"5"},
      {u"0.56", 1, u"0.", u"56", u""},        {u"12.345", 100, u"1", u"2.3", u"45"},
      {u"1.5", 1, u"", u"1.5", u""},
  };
  for (const auto& c : cases) {
    CString head, big, tail;
    CTradeCell::SplitPrice(c.text, c.factor, &head, &big, &tail);
    EXPECT_EQ(Str(head), c.head) << TradeCellU8(c.text) << " " << c.factor;
    EXPECT_EQ(Str(big), c.big) << TradeCellU8(c.text) << " " << c.factor;
    EXPECT_EQ(Str(tail), c.tail) << TradeCellU8(c.text) << " " << c.factor;
  }

  // 0.125 is exact in binary, so it is a true tie at two digits, and "0.13" pins rounding half up;
  // rounding half to even would give "0.12". With 0 digits no decimal point is written.
  const struct {
    double value;
    int digits;
    const char16_t* text;
  } prices[] = {{1234.56, 2, u"1234.56"}, {1.12345, 5, u"1.12345"}, {0.125, 2, u"0.13"}, {7, 0, u"7"}};
  for (const auto& p : prices) EXPECT_EQ(Str(CTradeCell::FormatPrice(p.value, p.digits)), p.text) << p.value;
}

TEST_F(TradeCellTest, SpreadInPointsAndDigitsOfUnknownProducts) {
  // The spread is the price difference times ten to the digits, divided by the factor: 0.30 * 100
  // / 1 = 30, and 0.00005 * 100000 / 10 = 0.5. With a factor of zero or less the plain difference
  // comes back, so 1.5 - 1.0 stays 0.5 instead of becoming 50 or dividing by zero.
  const struct {
    double ask, bid;
    int digits, factor;
    double spread;
  } spreads[] = {
      {1234.86, 1234.56, 2, 1, 30.0}, {1.12350, 1.12345, 5, 10, 0.5}, {1.5, 1.0, 2, 0, 0.5}, {1.5, 1.0, 2, -10, 0.5},
  };
  for (const auto& s : spreads)
    EXPECT_NEAR(CTradeCell::ComputeSpread(s.ask, s.bid, s.digits, s.factor), s.spread, 1e-6) << s.factor;

  // Gold and silver are recognised by the two codes passed in as well as by LLG and LLS. The last
  // two rows show the currency pairs: 3 digits when the code has JPY, 5 for EURUSD, both with
  // factor 10.
  const struct {
    const char16_t* text;
    int digits, factor;
  } unknown[] = {
      {u"XAGUSD", 3, 1}, {u"LLS", 3, 1},    {u"XAUUSD", 2, 1}, {u"LLG", 2, 1},
      {u"CLWTI", 2, 1},  {u"USDX", 2, 1},   {u"USDJPY", 3, 10}, {u"EURUSD", 5, 10},
  };
  for (const auto& u : unknown) {
    // Both start at 0, a value no row expects, so an output left unwritten fails the check.
    int digits = 0, factor = 0;
    CTradeCell::FallbackDigits(u.text, u"XAUUSD", u"XAGUSD", &digits, &factor);
    EXPECT_EQ(digits, u.digits) << TradeCellU8(u.text);
    EXPECT_EQ(factor, u.factor) << TradeCellU8(u.text);
  }

  // A known product: its digits and its int multiplier, else its byte.
  TestCell tile;
  Make(tile);
  trading.AddProduct("XAUUSD", 2, 1);
  // EURUSD is added with factor 0 and then given a PipsRatio of 100. The tile must end with 100,
  // which differs from the 10 that FallbackDigits would give for the same code, so the source of
  // the value is certain.
  ProductEntry& eur = trading.AddProduct("EURUSD", 5, 0);
  eur.symbol->PipsRatio = 100;
  MarketItem gold = MakeQuote("XAUUSD", 1234.56, 1234.86, 1234.6);
  tile.SetQuote(&gold);
  EXPECT_EQ(tile.m_nDigits, 2);
  EXPECT_EQ(tile.m_nPointFactor, 1);
  EXPECT_NEAR(tile.m_quote.spread, 30.0, 1e-6);
  MarketItem euro = MakeQuote("EURUSD", 1.1, 1.1002, 1.1);
  // The same tile now takes a quote of another product, so digits and factor must be replaced and
  // not kept from gold.
  tile.SetQuote(&euro);
  EXPECT_EQ(tile.m_nDigits, 5);
  EXPECT_EQ(tile.m_nPointFactor, 100);
}

// Five quotes of one product: each side's direction, its skin-pending flag and the skin kind
// chosen for it, in both themes and both colour sets.
TEST_F(TradeCellTest, QuoteSequenceSetsDirectionsPendingFlagsAndSkins) {
  trading.AddProduct("XAUUSD", 2, 1);
  // Directions byte: bid (next byte) up, ask (low byte) down.
  const int firstBytes = (0x01 << 8) | 0xFF;
  // The steps run in order on one tile, so each row's expectation depends on the prices of the row
  // before it. In the third step the bid falls from 1234.56 to 1234.50 and the ask rises from
  // 1234.86 to 1234.90, giving -1 and 1. The low byte 0xFF of the first quote counts as -1 when
  // read as a signed byte.
  struct Step {
    double bid, ask;
    bool refreshFirst;
    int bidDir, askDir, bidPending, askPending;
  };
  const Step steps[] = {
      {1234.56, 1234.86, false, 1, -1, 1, 1},   // first quote: the bytes decide
      {1234.56, 1234.86, false, 1, -1, 1, 1},   // unchanged: nothing moves
      {1234.50, 1234.90, true, -1, 1, 1, 1},    // the board's timer cleared both, then both moved
      {1234.60, 1234.90, true, 1, 1, 1, 0},     // only the bid moved
      {1234.60, 1234.90, true, 1, 1, 0, 0},     // a side keeps its last move
  };
  // Skin kinds for (side, direction) by theme and colour set: {sell up, sell down, buy up, buy down}.
  const struct {
    // Colour set 1 swaps the up and down kinds of colour set 0 on each side. Kind numbers mean
    // something only together with the theme: 6 is a sell kind in the light theme and a buy kind
    // in the dark one.
    bool light;
    int colourSet;
    int sellUp, sellDown, buyUp, buyDown;
  } looks[] = {{true, 0, 6, 8, 10, 12}, {true, 1, 8, 6, 12, 10}, {false, 0, 4, 3, 6, 5}, {false, 1, 3, 4, 5, 6}};
  for (const auto& look : looks) {
    CUserUsageHabit::GetInstance()->m_nTheme = look.light ? 1 : 0;
    TestCell tile;
    tile.colourSet = look.colourSet;
    Make(tile);
    // No quote has arrived yet, so both directions are still 0 and the neutral kinds are expected.
    // Light kind 5 is the neutral buy here, while in the dark theme 5 belongs to a buy direction.
    tile.ApplyButtonSkins();
    EXPECT_EQ(tile.m_nSellSkinKind, look.light ? 7 : 11);
    EXPECT_EQ(tile.m_nBuySkinKind, look.light ? 5 : 12);
    int n = 0;
    for (const Step& s : steps) {
      // This stands for the board's timer. Without it the pending flags stay raised, which is why
      // the second step still expects 1 and 1 though no price moved.
      if (s.refreshFirst) tile.RefreshPendingSkins();
      // Direction bytes go with the first quote alone, while n is still 0. Later quotes carry 0,
      // so their directions have to come from comparing prices with the previous quote.
      MarketItem q = MakeQuote("XAUUSD", s.bid, s.ask, 1234.6, 0, 0, 0, 0, n == 0 ? firstBytes : 0);
      tile.SetQuote(&q);
      const std::string where = std::string(look.light ? "light" : "dark") + " u" + std::to_string(look.colourSet) +
                                " step " + std::to_string(++n);
      EXPECT_EQ(tile.m_nBidDirection, s.bidDir) << where;
      EXPECT_EQ(tile.m_nAskDirection, s.askDir) << where;
      EXPECT_EQ(tile.m_bBidSkinPending, s.bidPending) << where;
      EXPECT_EQ(tile.m_bAskSkinPending, s.askPending) << where;
      EXPECT_EQ(tile.m_nSellSkinKind, s.bidDir > 0 ? look.sellUp : look.sellDown) << where;
      EXPECT_EQ(tile.m_nBuySkinKind, s.askDir > 0 ? look.buyUp : look.buyDown) << where;
    }
    tile.RefreshPendingSkins();
    EXPECT_EQ(tile.m_bBidSkinPending + tile.m_bAskSkinPending, 0);
    // The tile dies at the end of this turn, so its address is taken off the host first.
    host.roots.clear();
  }
}

TEST_F(TradeCellTest, NameAndTimeChangesRepaintOnlyTheirStrips) {
  trading.AddProduct("XAUUSD", 2, 1);
  TestCell tile;
  Make(tile);
  MarketItem q = MakeQuote("XAUUSD", 1234.56, 1234.86, 1234.6, 1240, 1230, 1235, 1700000000, 0, u"Gold");
  tile.SetQuote(&q);
  RECT r[CTradeCell::kItemCount];
  CTradeCell::ComputeItemRects(198, 130, r);

  // Each row builds on the tile's state after the row before: the second changes the name alone,
  // the third keeps that new name and changes the time alone. Prices and range stay equal
  // throughout, so any recorded strip comes from the name or the time.
  const struct {
    const char16_t* name;
    DWORD time;
    std::vector<RECT> strips;
  } cases[] = {
      {u"Gold", 1700000000, {}},
      {u"Gold spot", 1700000000, {r[CTradeCell::kTitle]}},
      {u"Gold spot", 1700000005, {r[CTradeCell::kTimeStrip]}},
  };
  for (const auto& c : cases) {
    // Recording starts afresh for each row, so strips invalidated by the first quote or by an
    // earlier row are not counted.
    tile.invalidated.clear();
    MarketItem next = MakeQuote("XAUUSD", 1234.56, 1234.86, 1234.6, 1240, 1230, 1235, c.time, 0, c.name);
    tile.SetQuote(&next);
    ASSERT_EQ(tile.invalidated.size(), c.strips.size()) << TradeCellU8(c.name) << " " << c.time;
    for (std::size_t i = 0; i < c.strips.size(); ++i) EXPECT_EQ(CRect(tile.invalidated[i]), CRect(c.strips[i]));
  }
}

TEST_F(TradeCellTest, ForceReloadRereadsDigitsVolumeListAndState) {
  // The reference leads to the store's own entry, so changes made later through gold.symbol are
  // what the tile reads at its next quote.
  ProductEntry& gold = trading.AddProduct("XAUUSD", 2, 1, {0.1, 0.5});
  TestCell tile;
  Make(tile);
  MarketItem q = MakeQuote("XAUUSD", 1234.56, 1234.86, 1234.6);
  tile.SetQuote(&q);
  EXPECT_EQ(tile.m_pCombo->GetCount(), 2);
  EXPECT_EQ(tile.m_bTradable, 1);
  EXPECT_EQ(tile.m_bForceReload, 0);

  // The store changes: digits follow at once, the volume list and the state only after a reset.
  gold.symbol->Digits = 3;
  gold.symbol->volumeList = {0.1, 0.2, 0.3};
  gold.symbol->Tradable = 0;
  tile.SetQuote(&q);
  EXPECT_EQ(tile.m_nDigits, 3);
  EXPECT_EQ(tile.m_pCombo->GetCount(), 2);
  EXPECT_EQ(tile.m_bTradable, 1);

  // Reset drops the product and raises m_bForceReload; the following SetQuote then rereads the
  // list and the state as well as the digits. The same quote object is sent before and after, so
  // the reload is the sole difference.
  tile.Reset();
  EXPECT_EQ(tile.m_bForceReload, 1);
  tile.SetQuote(&q);
  EXPECT_EQ(tile.m_pCombo->GetCount(), 3);
  EXPECT_EQ(tile.m_bTradable, 0);
}

TEST_F(TradeCellTest, ColoursFollowDirectionsAndTheColourSet) {
  TestCell tile;
  Make(tile);
  // For colour set 0 a rise is 25, a fall 26 and no move 27; the side labels use the same order
  // three higher. Colour set 1 swaps rise and fall but leaves the neutral 27 and 30 in place.
  const struct {
    int colourSet, direction;
    int price, label;
  } sides[] = {{0, 1, 25, 28}, {0, -1, 26, 29}, {0, 0, 27, 30}, {1, 1, 26, 29}, {1, -1, 25, 28}, {1, 0, 27, 30}};
  for (const auto& s : sides) {
    tile.colourSet = s.colourSet;
    tile.m_nBidDirection = s.direction;
    // The ask gets the opposite direction, so a method that read the wrong side would return the
    // wrong colour. With set 0 and a rising bid, the sell price is 25 and the buy price 26.
    tile.m_nAskDirection = -s.direction;
    EXPECT_EQ(tile.GetPriceColor(CTradeCell::kSell), s.price) << s.colourSet << " " << s.direction;
    EXPECT_EQ(tile.GetSideLabelColor(CTradeCell::kSell), s.label) << s.colourSet << " " << s.direction;
    EXPECT_EQ(tile.GetPriceColor(CTradeCell::kBuy), s.direction == 0 ? 27 : (s.price == 25 ? 26 : 25));
  }

  // Range colours: against the previous close at the tile's digits.
  tile.m_nDigits = 2;
  tile.m_quote.prevClose = 1234.50;
  // The third row shows why the digits matter: 1234.504 is above the close of 1234.50, yet at two
  // digits both are 1234.50, so the neutral 27 is expected and not the rise colour.
  const struct {
    int colourSet;
    double price;
    int kind;
  } ranges[] = {{0, 1234.60, 25}, {0, 1234.40, 26}, {0, 1234.504, 27}, {1, 1234.60, 26}, {1, 1234.40, 25}};
  for (const auto& r : ranges) {
    tile.colourSet = r.colourSet;
    EXPECT_EQ(tile.GetRangeColor(r.price), r.kind) << r.colourSet << " " << r.price;
  }

  // The last price counts as the sides do: a rise is +1 and takes the rise colour (with the swap).
  trading.AddProduct("XAUUSD", 2, 1);
  // A first quote has nothing to compare with, so its direction is 0. The repeated 1234.70 keeps
  // the earlier rise, as an unchanged price does not reset the direction. Only a fall to 1234.10
  // turns it to -1.
  const struct {
    int colourSet;
    double last;
    int direction, kind;
  } lasts[] = {{0, 1234.56, 0, 27}, {0, 1234.70, 1, 25}, {0, 1234.70, 1, 25}, {0, 1234.10, -1, 26},
               {1, 1234.56, 0, 27}, {1, 1234.70, 1, 26}, {1, 1234.10, -1, 25}};
  TestCell* fresh = nullptr;
  // The tiles are held by pointer so that their addresses in host.roots stay valid while the
  // vector grows and the next tiles are added.
  std::vector<std::unique_ptr<TestCell>> tiles;
  for (const auto& l : lasts) {
    // A row with direction 0 marks the start of a new sequence, so it gets a fresh tile; the other
    // rows go on with the tile of the row before.
    if (l.direction == 0) {
      tiles.push_back(std::make_unique<TestCell>());
      fresh = tiles.back().get();
      Make(*fresh);
    }
    fresh->colourSet = l.colourSet;
    MarketItem q = MakeQuote("XAUUSD", 1234.5, 1234.8, l.last);
    fresh->SetQuote(&q);
    EXPECT_EQ(fresh->m_nLastDirection, l.direction) << l.colourSet << " " << l.last;
    EXPECT_EQ(fresh->GetLastPriceColor(), l.kind) << l.colourSet << " " << l.last;
  }
  host.roots.clear();
}

TEST_F(TradeCellTest, OrdersByQuickTradeModeClickKindAndSide) {
  trading.AddProduct("XAUUSD", 2, 1, {0.1, 0.5}, 10, 0.5);
  const int code = FakeTrading::Code("XAUUSD");
  // In mode 0 either kind of click gives a call with a false first field and volume 0. Mode 1
  // orders on a single click and mode 2 on a double click, both with a true first field and the
  // default volume 0.5. The third field is 1 for sell and 0 for buy.
  const struct {
    int mode;
    bool doubleClick, buy;
    std::vector<OrderCall> calls;
  } cases[] = {
      {0, false, false, {{false, code, 1, 0, 0}}}, {0, false, true, {{false, code, 0, 0, 0}}},
      {0, true, false, {{false, code, 1, 0, 0}}},  {0, true, true, {{false, code, 0, 0, 0}}},
      {1, false, false, {{true, code, 1, 0, 0.5}}}, {1, false, true, {{true, code, 0, 0, 0.5}}},
      {1, true, false, {}},                        {1, true, true, {}},
      {2, false, false, {}},                       {2, false, true, {}},
      {2, true, false, {{true, code, 1, 0, 0.5}}}, {2, true, true, {{true, code, 0, 0, 0.5}}},
  };
  for (const auto& c : cases) {
    // The mode is written before the tile is built and reaches it through ApplyTradeSettings, so
    // that call must come after this line and before the click.
    trading.settings.TradeMode = c.mode;
    TestCell tile;
    Make(tile);
    MarketItem q = MakeQuote("XAUUSD", 1234.56, 1234.86, 1234.6);
    tile.SetQuote(&q);
    tile.ApplyTradeSettings();
    // The click handlers get just a button id and depend on where the cursor is, as the spread box
    // case below shows. The cursor must therefore stand inside the matching side's area before the
    // click: x = 30 lies in the sell area, x = 120 in the buy area.
    CursorAt(tile, c.buy ? 120 : 30, 60);
    orders.calls.clear();
    const int id = c.buy ? CTradeCell::kBuyButtonId : CTradeCell::kSellButtonId;
    if (c.doubleClick) tile.OnButtonDblClick(id);
    else tile.OnButtonClick(id);
    EXPECT_EQ(orders.calls, c.calls) << "mode " << c.mode << (c.doubleClick ? " double" : " click")
                                     << (c.buy ? " buy" : " sell");
    host.roots.clear();
  }

  // A click that lands in the spread box, and a product that cannot be traded, order nothing.
  trading.settings.TradeMode = 0;
  TestCell tile;
  Make(tile);
  MarketItem q = MakeQuote("XAUUSD", 1234.56, 1234.86, 1234.6);
  tile.SetQuote(&q);
  orders.calls.clear();
  // The point (95, 100) belongs to the sell area and to the spread box, and the box wins, so
  // neither button id leads to an order.
  CursorAt(tile, 95, 100);
  tile.OnButtonClick(CTradeCell::kSellButtonId);
  tile.OnButtonClick(CTradeCell::kBuyButtonId);
  CursorAt(tile, 30, 60);
  // The tile has already taken its quote, so this change shows that tradability is asked for at
  // the moment of the click.
  trading.tradable[code] = false;
  tile.OnButtonClick(CTradeCell::kSellButtonId);
  tile.OnButtonDblClick(CTradeCell::kSellButtonId);
  tile.OnButtonClick(99);
  EXPECT_TRUE(orders.calls.empty());
}

TEST_F(TradeCellTest, VolumeBoxChoicesDefaultVolumeAndStoredLots) {
  trading.AddProduct("XAUUSD", 2, 1, {0.1, 0.5, 2}, 30, 0.5);
  const int code = FakeTrading::Code("XAUUSD");
  TestCell tile;
  Make(tile);
  MarketItem q = MakeQuote("XAUUSD", 1234.56, 1234.86, 1234.6);
  tile.SetQuote(&q);
  ASSERT_EQ(tile.m_pCombo->GetCount(), 3);
  // The choices are shown with two decimals whatever the stored number looks like, so 2 becomes
  // "2.00".
  const char16_t* choices[] = {u"0.10", u"0.50", u"2.00"};
  for (int i = 0; i < 3; ++i) {
    CString text;
    tile.m_pCombo->GetLBText(i, text);
    EXPECT_EQ(Str(text), choices[i]);
  }
  EXPECT_EQ(Str(ComboText(tile)), u"0.50");
  EXPECT_DOUBLE_EQ(tile.m_dVolume, 0.5);
  EXPECT_DOUBLE_EQ(tile.m_pCombo->m_dMax, 30.0);

  // Not tradable: "---"; an unknown product: maximum 1.0.
  trading.tradable[code] = false;
  tile.ShowDefaultVolume();
  EXPECT_EQ(Str(ComboText(tile)), u"---");
  TestCell other;
  Make(other, 220, 10);
  MarketItem unknown = MakeQuote("EURUSD", 1.1, 1.1002, 1.1);
  other.SetQuote(&unknown);
  EXPECT_DOUBLE_EQ(other.m_pCombo->m_dMax, 1.0);
  EXPECT_EQ(other.m_pCombo->GetCount(), 0);
  trading.tradable[code] = true;

  // What the box hands on: only for its id, a value above 1e-5 and a tile with a code.
  const struct {
    // The fourth row's 0.000001 is positive but under the 1e-5 limit, so it counts as no volume.
    // The reset row has to stay last: it leaves the tile without a code, and even a valid text
    // with the right id is then not stored.
    const char16_t* text;
    int id;
    bool reset;
    std::vector<std::pair<int, double>> stored;
  } cases[] = {
      {u"1.25", CTradeCell::kComboId, false, {{code, 1.25}}},
      {u"1.25", 55666, false, {}},
      {u"0", CTradeCell::kComboId, false, {}},
      {u"0.000001", CTradeCell::kComboId, false, {}},
      {u"2", CTradeCell::kComboId, true, {}},
  };
  for (const auto& c : cases) {
    trading.storedVolumes.clear();
    if (c.reset) tile.Reset();
    SetBoxText(tile, c.text);
    // The handler is called directly because SetBoxText changes the text with the guard up, which
    // stores nothing by itself. What is recorded thus comes from this call.
    tile.OnTradeComboTextChanged(UINT(c.id));
    EXPECT_EQ(trading.storedVolumes, c.stored) << TradeCellU8(c.text) << " " << c.id;
  }

  // Typed text reaches the tile; the program's own changes never do.
  tile.SetQuote(&q);
  trading.storedVolumes.clear();
  // Emptying the box first means the typed "3" is the whole text and must be stored as exactly
  // 3.0.
  SetBoxText(tile, u"");
  QWidget* box = WidgetOfWindow(tile.m_pCombo->m_hWnd);
  ASSERT_NE(box, nullptr);
  tile.m_pCombo->ShowWindow(SW_SHOW);
  // Keys go to the box's inner edit control when it has one, otherwise to the box itself.
  QWidget* edit = WidgetOfWindow(::GetDlgItem(tile.m_pCombo->m_hWnd, kComboEditId));
  QTest::keyClicks(edit ? edit : box, "3");
  // This must be fatal, since back() on an empty vector in the next check is undefined.
  ASSERT_FALSE(trading.storedVolumes.empty());
  EXPECT_DOUBLE_EQ(trading.storedVolumes.back().second, 3.0);
  trading.storedVolumes.clear();
  tile.m_pCombo->m_bSettingText = TRUE;
  QTest::keyClicks(edit ? edit : box, "5");
  tile.m_pCombo->m_bSettingText = FALSE;
  EXPECT_TRUE(trading.storedVolumes.empty());
  host.roots.clear();
}

TEST_F(TradeCellTest, QuickTradeTipsCursorAndDragAreas) {
  trading.AddProduct("XAUUSD", 2, 1);
  const int code = FakeTrading::Code("XAUUSD");
  // In mode 0 the tile makes no tip call at all. In the other modes a move gives one call: a tip
  // over a tradable side's area, otherwise a hide with empty text, as over the spread box at (95,
  // 100) or the title at (50, 10). The hand cursor goes with the shown tip.
  const struct {
    int mode;
    bool tradable;
    POINT at;
    int tips;            // number of tip calls
    BOOL show;           // the last call's flag
    const char16_t* text;
    BOOL hand;
  } cases[] = {
      {1, true, {30, 60}, 1, TRUE, u"4612", TRUE},    {2, true, {120, 60}, 1, TRUE, u"4613", TRUE},
      {0, true, {30, 60}, 0, FALSE, u"", FALSE},      {1, true, {95, 100}, 1, FALSE, u"", FALSE},
      {1, true, {50, 10}, 1, FALSE, u"", FALSE},      {1, false, {30, 60}, 1, FALSE, u"", FALSE},
  };
  for (const auto& c : cases) {
    trading.settings.TradeMode = c.mode;
    trading.tradable[code] = true;
    // The fake keeps two separate states. This one, on the symbol, is what SetQuote copies into
    // m_bTradable, so it has to be set before the tile gets its quote; the tradable map is left
    // true to keep the two apart.
    trading.symbols[code]->Tradable = c.tradable ? 1 : 0;
    TestCell tile;
    Make(tile);
    MarketItem q = MakeQuote("XAUUSD", 1234.56, 1234.86, 1234.6);
    tile.SetQuote(&q);
    tile.ApplyTradeSettings();
    host.tips.clear();
    tile.OnMouseMove(c.at.x, c.at.y);
    const std::string where = "mode " + std::to_string(c.mode) + " at " + std::to_string(c.at.x) + "," +
                              std::to_string(c.at.y);
    ASSERT_EQ(int(host.tips.size()), c.tips) << where;
    if (c.tips) {
      EXPECT_EQ(host.tips.back().show, c.show) << where;
      EXPECT_EQ(host.tips.back().text, c.text) << where;
      if (c.show) {
        // The tip rectangle is in host coordinates, starts 20 pixels below the pointer and
        // measures 60 by 20. For a tile at (10, 10) and a move to (30, 60) it is (40, 90, 100,
        // 110).
        const int x = tile.m_rect.left + c.at.x, y = tile.m_rect.top + c.at.y;
        EXPECT_EQ(CRect(host.tips.back().rc), CRect(x, y + 20, x + 60, y + 40)) << where;
      }
    }
    CursorAt(tile, c.at.x, c.at.y);
    // Clearing the current cursor first shows who set it: a hand afterwards comes from
    // OnSetCursor, and when the tile declines, the null must still be there.
    CCursorService::Instance().SetCurrent(nullptr);
    EXPECT_EQ(tile.OnSetCursor(&host, HTCLIENT, WM_MOUSEMOVE), c.hand) << where;
    EXPECT_EQ(CCursorService::Instance().Current(), c.hand ? LoadCursorW(nullptr, IDC_HAND) : nullptr) << where;
    host.roots.clear();
  }

  TestCell tile;
  Make(tile);
  // A tile can be dragged by any tested point outside the two side areas. (99, 70) lies in the gap
  // between them, which runs from 97 to 101, while (4, 45) is just inside the sell area's corner
  // at (3, 44).
  const struct {
    POINT p;
    BOOL drag;
  } drags[] = {{{50, 10}, TRUE},  {{30, 60}, FALSE}, {{150, 70}, FALSE}, {{99, 70}, TRUE},
               {{4, 45}, FALSE},  {{50, 128}, TRUE}};
  for (const auto& d : drags) EXPECT_EQ(tile.CanDrag(d.p.x, d.p.y), d.drag) << d.p.x << "," << d.p.y;
}

TEST_F(TradeCellTest, ResetClearsAShownProductAndTheTimeStrip) {
  trading.AddProduct("XAUUSD", 2, 1, {0.1});
  TestCell tile;
  Make(tile);
  // The directions 0x0101 mark both sides as rising, and OnSelect follows, so the fields checked
  // after the reset have something to lose.
  MarketItem q = MakeQuote("XAUUSD", 1234.56, 1234.86, 1234.6, 1240, 1230, 1235, 1700000000, 0x0101, u"Gold");
  tile.SetQuote(&q);
  tile.OnSelect();
  ASSERT_NE(tile.m_quote.code, 0);

  // A tile whose position lost its product is cleared, although it holds a code.
  tile.Reset();
  EXPECT_EQ(tile.m_quote.code, 0);
  EXPECT_EQ(Str(tile.m_quote.codeText), u"");
  EXPECT_EQ(Str(tile.m_quote.name), u"---");
  EXPECT_EQ(tile.m_quote.bid, 0);
  // The product had 2 digits, so 3 is the tile's own default and not a leftover.
  EXPECT_EQ(tile.m_nDigits, 3);
  EXPECT_EQ(tile.m_bForceReload, 1);
  EXPECT_EQ(tile.m_bSelected + tile.m_bTradable + tile.m_nAskDirection + tile.m_nBidDirection, 0);
  EXPECT_EQ(tile.m_nLastDirection, 0);
  EXPECT_EQ(tile.m_dLastPriceSeen, 0);
  // Already reset: a second reset changes nothing.
  tile.m_nDigits = 7;
  // A reset that did its work would write 3 again, so the 7 surviving shows that a tile without a
  // code is left alone.
  tile.Reset();
  EXPECT_EQ(tile.m_nDigits, 7);

  SetTimeZone(8);
  // 1700000000 is 22:13:20 in UTC, so 06:13:20 with the zone at 8. Zero, the largest unsigned
  // 32-bit value and a number far beyond it count as no time. The LL suffix keeps 0xFFFFFFFF
  // positive and not -1.
  const struct {
    __int64 time;
    const char16_t* text;
  } times[] = {{0, u"---"}, {0xFFFFFFFFLL, u"---"}, {3000000000000LL, u"---"}, {1700000000, u"06:13:20"}};
  for (const auto& t : times) {
    tile.m_quote.time = t.time;
    EXPECT_EQ(Str(tile.FormatQuoteTime()), t.text) << t.time;
  }
  // The zone is global and TearDown does not restore it; the DrawText test relies on zone 0 for
  // its "22:13:20".
  SetTimeZone(0);
}

TEST_F(TradeCellTest, PricesReachDrawTextInSmallAndBigFonts) {
  trading.AddProduct("XAUUSD", 2, 1);
  TestCell tile;
  Make(tile);
  MarketItem q = MakeQuote("XAUUSD", 1234.56, 1234.86, 1234.6, 1240, 1230, 1235, 1700000000);
  tile.SetQuote(&q);

  // The expected heights are taken from the shared fonts 4 and 23, so the check follows a change
  // of font size.
  LOGFONTW small{}, big{};
  CPublicDraw::GetInstance()->GetFont(4)->GetLogFont(&small);
  CPublicDraw::GetInstance()->GetFont(23)->GetLogFont(&big);
  std::vector<DrawTextCall> calls;
  SetDrawTextHook([&](HDC, const DrawTextCall& call) { calls.push_back(call); });
  {
    Canvas canvas(198, 130, RGB(0, 0, 0));
    tile.OnPaint(&canvas.dc);
  }
  // The hook refers to the local vector of calls, so it is removed before anything else can draw.
  SetDrawTextHook(nullptr);

  // The head "1234." is drawn on both sides, so text alone is not enough and the area decides. The
  // left edge may lie up to 20 pixels before the area. The result points into calls, so it is
  // valid only until that vector changes, as it does at the clear below.
  auto find = [&](const std::u16string& text, const RECT& within) -> const DrawTextCall* {
    for (const DrawTextCall& c : calls)
      if (c.text == text && c.rect.left >= within.left - 20 && c.rect.left < within.right) return &c;
    return nullptr;
  };
  RECT r[CTradeCell::kItemCount];
  CTradeCell::ComputeItemRects(198, 130, r);
  const struct {
    const char16_t* text;
    CTradeCell::Item area;
    bool bigFont;
  } parts[] = {{u"1234.", CTradeCell::kSellPrice, false}, {u"56", CTradeCell::kSellPrice, true},
               {u"1234.", CTradeCell::kBuyPrice, false},  {u"86", CTradeCell::kBuyPrice, true}};
  for (const auto& p : parts) {
    const DrawTextCall* call = find(p.text, r[p.area]);
    ASSERT_NE(call, nullptr) << TradeCellU8(CString(p.text));
    EXPECT_EQ(call->font.lfHeight, p.bigFont ? big.lfHeight : small.lfHeight) << TradeCellU8(CString(p.text));
    EXPECT_EQ(call->format, UINT(DT_BOTTOM | DT_SINGLELINE));
  }
  // With 8-px characters: head 40 + 1 + big 16 + tail 0 + 1 = 58 wide, centred in the 94-px area.
  const DrawTextCall* head = find(u"1234.", r[CTradeCell::kSellPrice]);
  EXPECT_EQ(head->rect.left, 3 + 47 - 29);
  const DrawTextCall* bigPart = find(u"56", r[CTradeCell::kSellPrice]);
  // The head starts at 21 and is five characters, 40 pixels, wide; the big digits start 3 pixels
  // after it, at 64.
  EXPECT_EQ(bigPart->rect.left, head->rect.left + 40 + 3);
  const DrawTextCall* spread = find(u"30.0", r[CTradeCell::kSpreadBox]);
  ASSERT_NE(spread, nullptr);
  EXPECT_EQ(CRect(spread->rect), CRect(r[CTradeCell::kSpreadBox]));
  // The sell side, which shows the bid, carries text 339 and the buy side 338, so the ids run
  // against the left-to-right order of the sides.
  ASSERT_NE(find(u"t339", r[CTradeCell::kSellCaption]), nullptr);
  ASSERT_NE(find(u"t338", r[CTradeCell::kBuyCaption]), nullptr);
  ASSERT_NE(find(u"22:13:20", r[CTradeCell::kTimeStrip]), nullptr);

  // Prices below 1e-6 are drawn as dashes.
  tile.Reset();
  calls.clear();
  SetDrawTextHook([&](HDC, const DrawTextCall& call) { calls.push_back(call); });
  {
    Canvas canvas(198, 130, RGB(0, 0, 0));
    tile.OnPaint(&canvas.dc);
  }
  SetDrawTextHook(nullptr);
  EXPECT_NE(find(u"--", r[CTradeCell::kSellPrice]), nullptr);
  EXPECT_NE(find(u"--", r[CTradeCell::kBuyPrice]), nullptr);
  EXPECT_NE(find(u"---", r[CTradeCell::kTimeStrip]), nullptr);
}

// The day's range row with the real fonts and words: the low's label, the low, the high's label
// and the high each keep clear of the next (the low once ran into the high's label).
TEST_F(TradeCellTest, TheRangeRowsLabelsAndPricesNeverTouch) {
  // Replaces the fixture's fixed 8-pixel characters with real font measurement for this test,
  // since the row's fit depends on true widths.
  ScopedTextMetrics realFonts(nullptr);
  // The last two rows have the widest prices. There the row may drop its labels, so either four
  // texts or just the two prices are accepted. These rows also lack text 301, which switches off
  // the check of the last price's label.
  const struct {
    const char* words;  // the language table's texts 310 and 311
    const char* product;
    int digits, factor;
    double low, high;
    bool labels;        // whether the row must keep its labels
  } rows[] = {
      {"301\t最新价\n310\t最高\n311\t最低\n", "GBPUSD", 5, 10, 1.25912, 1.27022, true},
      {"301\tLast\n310\tHigh\n311\tLow\n", "GBPUSD", 5, 10, 1.25912, 1.27022, true},
      {"301\t最新价\n310\t最高\n311\t最低\n", "XAUUSD", 2, 1, 2349.16, 2360.55, true},
      {"310\t最高\n311\t最低\n", "NAS100", 2, 1, 18250.50, 18391.25, false},
      {"310\tHigh\n311\tLow\n", "NAS100", 2, 1, 88250.50, 88391.25, false},
  };
  RECT r[CTradeCell::kItemCount];
  CTradeCell::ComputeItemRects(CTradeCell::kWidth, CTradeCell::kHeight, r);
  for (const auto& row : rows) {
    // The loaded tables are dropped before the new words are written and the language is set
    // again, otherwise the tile would keep drawing the previous row's words.
    CLangPublic::GetInstance()->Release();
    CTextRes::DestroyInstance();
    for (const char* lib : {"langGB", "langBig5", "langEn"})
      home.Write(std::string("lang/") + lib + "/strings.txt", row.words);
    CLangPublic::GetInstance()->SetLanguage(0);
    trading.AddProduct(row.product, row.digits, row.factor);
    TestCell tile;
    Make(tile);
    MarketItem q = MakeQuote(row.product, row.low + 0.001, row.low + 0.002, row.low, row.high, row.low, row.low);
    tile.SetQuote(&q);
    std::vector<DrawTextCall> calls;
    std::vector<DrawTextCall> last;  // the last price's strip
    SetDrawTextHook([&](HDC, const DrawTextCall& call) {
      // Low and high share the same top edge, so one comparison collects the whole range row. The
      // last price's strip shares its top with the time strip, so it also needs the limit on the
      // left edge.
      if (call.rect.top == r[CTradeCell::kLow].top) calls.push_back(call);
      if (call.rect.top == r[CTradeCell::kLastStrip].top && call.rect.left < r[CTradeCell::kLastStrip].right)
        last.push_back(call);
    });
    // The canvas stays alive after painting because the text widths below are measured on its
    // device context.
    Canvas canvas(CTradeCell::kWidth, CTradeCell::kHeight, RGB(0, 0, 0));
    tile.OnPaint(&canvas.dc);
    SetDrawTextHook(nullptr);
    host.roots.clear();

    // Where each text's ink lies: from its box's left for its width in its own font.
    const auto spanOf = [&](const DrawTextCall& call) {
      CFont font;
      font.CreateFontIndirect(&call.font);
      CFont* old = canvas.dc.SelectObject(&font);
      const int width = int(canvas.dc.GetTextExtent(CString(call.text.c_str())).cx);
      // The old font goes back before the local one is destroyed, since GDI must not delete a font
      // that is still selected.
      canvas.dc.SelectObject(old);
      // A right-aligned text ends at its box's right edge, so its ink starts one text width before
      // that edge.
      const int left = (call.format & DT_RIGHT) ? int(call.rect.right) - width : int(call.rect.left);
      return std::pair<int, int>{left, left + width};
    };
    // The last price after its label.
    if (std::string(row.words).rfind("301", 0) == 0) {
      // The count is fatal because the next check reads both entries: the label is drawn first,
      // then the price.
      ASSERT_EQ(last.size(), 2u) << row.product;
      EXPECT_GE(spanOf(last[1]).first - spanOf(last[0]).second, 3) << row.product << " last price against its label";
    }
    std::vector<std::pair<int, int>> spans;
    std::string seen;
    for (const DrawTextCall& call : calls) {
      const auto [left, right] = spanOf(call);
      spans.push_back({left, right});
      seen += " [" + TradeCellU8(CString(call.text.c_str())) + " " + std::to_string(left) + ".." +
              std::to_string(right) + "]";
    }
    // Sorting by left edge makes neighbours in the list neighbours on screen, whatever order the
    // tile draws them in; the gap check can then compare each span with the one before it.
    std::sort(spans.begin(), spans.end());
    if (row.labels) EXPECT_EQ(spans.size(), 4u) << row.product << seen;
    else EXPECT_TRUE(spans.size() == 4u || spans.size() == 2u) << row.product << seen;
    for (std::size_t i = 1; i < spans.size(); ++i)
      EXPECT_GE(spans[i].first - spans[i - 1].second, 3) << row.product << seen;
    ASSERT_FALSE(spans.empty());
    // Inside the tile's frame.
    EXPECT_GE(spans.front().first, r[CTradeCell::kLow].left) << row.product << seen;
    EXPECT_LE(spans.back().second, r[CTradeCell::kHigh].right) << row.product << seen;
  }
}

// The product's name keeps left of the lots label with the real fonts and English words: a name
// too long for the room ends in "..." before the label, a short one stays whole, and without the
// label (no quick trading) the long one has the row.
TEST_F(TradeCellTest, ALongNameEndsInAnEllipsisBeforeTheLotsLabel) {
  ScopedTextMetrics realFonts(nullptr);
  CLangPublic::GetInstance()->Release();
  CTextRes::DestroyInstance();
  for (const char* lib : {"langGB", "langBig5", "langEn"})
    home.Write(std::string("lang/") + lib + "/strings.txt", "50285\tLots\n");
  // Language 2 is used here, unlike the other tests. The table was written to all three folders,
  // so "Lots" is found whichever one is read.
  CLangPublic::GetInstance()->SetLanguage(2);
  trading.AddProduct("GBPUSD", 5, 10, {0.1, 0.5, 1}, 10, 0.5);
  const struct {
    const char16_t* name;
    int mode;
    bool ellipsis;
  } rows[] = {
      {u"British Pound vs US Dollar", 1, true},
      {u"Spot Gold", 1, false},
      {u"British Pound vs US Dollar", 0, false},
  };
  RECT r[CTradeCell::kItemCount];
  CTradeCell::ComputeItemRects(CTradeCell::kWidth, CTradeCell::kHeight, r);
  for (const auto& row : rows) {
    const std::string what = TradeCellU8(CString(row.name)) + " mode " + std::to_string(row.mode);
    trading.settings.TradeMode = row.mode;
    // The previous turn's tile is already gone, so its address is removed before the new tile
    // joins the host. The last one is removed by TearDown.
    host.roots.clear();
    TestCell tile;
    Make(tile);
    tile.ApplyTradeSettings();
    MarketItem q = MakeQuote("GBPUSD", 1.26654, 1.26675, 1.26660, 1.27278, 1.26281, 1.26500, 1700000000, 0, row.name);
    tile.SetQuote(&q);
    // Each run the tile draws, with the font of the call that drew it.
    struct Drawn {
      std::u16string text;
      int x;
      LOGFONTW font;
    };
    std::vector<Drawn> drawn;
    LOGFONTW font{};
    // A text run is recorded without its font, so the DrawText hook notes the font first and the
    // run hook copies it. This works because the runs of a call are drawn while that call is in
    // progress.
    SetDrawTextHook([&](HDC, const DrawTextCall& call) { font = call.font; });
    SetTextRunHook([&](HDC, const TextRun& run) { drawn.push_back({run.text, run.x, font}); });
    Canvas canvas(CTradeCell::kWidth, CTradeCell::kHeight, RGB(0, 0, 0));
    tile.OnPaint(&canvas.dc);
    SetTextRunHook(nullptr);
    SetDrawTextHook(nullptr);
    const auto inkRight = [&](const Drawn& d) {
      CFont f;
      f.CreateFontIndirect(&d.font);
      CFont* old = canvas.dc.SelectObject(&f);
      const int width = int(canvas.dc.GetTextExtent(CString(d.text.c_str())).cx);
      canvas.dc.SelectObject(old);
      return d.x + width;
    };
    const std::u16string full(row.name);
    // The name is recognised with or without its ellipsis: "..." is cut off and the rest must
    // begin the full name. An empty rest is refused because it would match any name. The left
    // limit, 21 here, keeps out texts further along the row.
    const auto name = std::find_if(drawn.begin(), drawn.end(), [&](const Drawn& d) {
      const std::u16string stem = d.text.ends_with(u"...") ? d.text.substr(0, d.text.size() - 3) : d.text;
      return !stem.empty() && full.starts_with(stem) && d.x < r[CTradeCell::kTitle].left + 20;
    });
    ASSERT_NE(name, drawn.end()) << what;
    EXPECT_EQ(name->text.ends_with(u"..."), row.ellipsis) << what << ": drawn " << TradeCellU8(CString(name->text.c_str()));
    if (!row.ellipsis) {
      EXPECT_EQ(name->text, full) << what;
    }
    const auto label = std::find_if(drawn.begin(), drawn.end(), [](const Drawn& d) { return d.text == u"Lots"; });
    // Without quick trading there is no label to keep clear of, so the name is held to the title's
    // right edge, and the checks that use the label are skipped.
    if (row.mode == 0) {
      EXPECT_EQ(label, drawn.end()) << what;
      EXPECT_LE(inkRight(*name), r[CTradeCell::kTitle].right) << what;
      continue;
    }
    ASSERT_NE(label, drawn.end()) << what;
    EXPECT_GE(label->x - inkRight(*name), 3) << what << ": the name runs into the lots label";
    EXPECT_LE(inkRight(*label), r[CTradeCell::kVolumeCombo].left) << what << ": the label runs into the lots box";
  }
}

TEST_F(TradeCellTest, PicturesOfTilesInBothThemes) {
  ScopedTextMetrics realFonts(nullptr);
  // The real texts for the picture.
  CLangPublic::GetInstance()->Release();
  CTextRes::DestroyInstance();
  for (const char* lib : {"langGB", "langBig5", "langEn"})
    home.Write(std::string("lang/") + lib + "/strings.txt",
               "301\t最新价\n310\t最高\n311\t最低\n338\t卖出价\n339\t买入价\n50285\t手数\n");
  CLangPublic::GetInstance()->SetLanguage(0);
  SetTimeZone(8);
  trading.AddProduct("XAUUSD", 2, 1, {0.1, 0.5, 1}, 10, 0.5);
  trading.settings.TradeMode = 1;

  for (int theme : {0, 1}) {
    // Theme and skin are both switched, before any tile of this round is made, so skins and
    // colours belong to the same look.
    CUserUsageHabit::GetInstance()->m_nTheme = theme;
    CColorManager::GetInstance()->m_nSkin = theme;
    host.roots.clear();
    TestCell plain, selected, quick, reset;
    // Each tile takes over the mode when ApplyTradeSettings is called, so the order matters: plain
    // and selected are set up in mode 0, then the mode changes for quick. The tile named reset
    // gets neither settings nor quotes and shows the empty state.
    trading.settings.TradeMode = 0;
    Make(plain, 6, 6);
    Make(selected, 210, 6);
    plain.ApplyTradeSettings();
    selected.ApplyTradeSettings();
    trading.settings.TradeMode = 1;
    Make(quick, 6, 142);
    Make(reset, 210, 142);
    quick.ApplyTradeSettings();
    // Two quotes are needed to give the sides a direction. Here the bid rises from 1234.40 to
    // 1234.56, the ask falls from 1234.90 to 1234.86 and the last price rises, so the picture
    // shows both a rise and a fall.
    for (TestCell* tile : {&plain, &selected, &quick}) {
      MarketItem first = MakeQuote("XAUUSD", 1234.40, 1234.90, 1234.50, 1240.10, 1228.30, 1231.00, 1700000000, 0,
                                   u"现货黄金");
      tile->SetQuote(&first);
      MarketItem q = MakeQuote("XAUUSD", 1234.56, 1234.86, 1234.60, 1240.10, 1228.30, 1231.00, 1700000003, 0,
                               u"现货黄金");
      tile->SetQuote(&q);
    }
    for (TestCell* tile : {&plain, &selected, &quick, &reset}) tile->ApplyButtonSkins();
    selected.OnSelect();
    // The volume box is a hosted window, so it is marked as wanted and then placed; the picture of
    // the whole host can then include it. The record is checked for null before use.
    if (HostedWndRecord* record = quick.FindHostedWnd(quick.m_pCombo)) record->wantVisible = 1;
    quick.PlaceHostedWnds();
    const std::string path = std::string(VRM2_TEST_OUTPUT_DIR) + "/quoteboard/tile-" + (theme ? "light" : "dark") +
                             ".png";
    // The test requires just that the file gets written. Its look is not compared with anything,
    // so a change in appearance has to be judged by eye.
    ASSERT_TRUE(RenderWindowToPng(&host, path)) << path;
    host.roots.clear();
  }
  SetTimeZone(0);
}

}  // namespace
