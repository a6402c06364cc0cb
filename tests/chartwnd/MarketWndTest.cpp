/*
 * Checks the quote panel of the chart's side column: which rows a product kind gets, how each
 * value is worded and coloured, when the panel renews its subscription, and where it draws.
 * MakePanel puts a quote into the fake source, adds a panel to the screen and gives it the
 * product; the tests then read the panel's rows or the reads and cancels the source has recorded.
 * The last test draws the panel below the price ladder and saves a picture for two kinds in two
 * skins. Colours come from a fake palette and a fake style, both filled before a panel exists.
 */
#include "ChartTestKit.h"
#include "chartwnd/MarketWnd.h"
#include "chartwnd/PriceWnd.h"
#include "controls/PngButtonKit.h"
#include "core/LangPublic.h"
#include "fakes/FakeChromePorts.h"
#include "platform/win/qt/TextMetrics.h"
#include "platform/win/qt/WndHarness.h"
#include "support/Canvas.h"

namespace {

constexpr int kProduct = 0x554158;
// Five different colours, so a row's colour alone tells which rule was applied to it.
constexpr COLORREF kDefault = RGB(120, 121, 122), kMarketWndRise = RGB(255, 0, 0), kLevel = RGB(200, 200, 200),
                   kMarketWndFall = RGB(0, 200, 0), kFigure = RGB(66, 66, 200);

class MarketWndTest : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    // Palette entry 82 is the panel's background, 84 the label colour and 104 the colour of values
    // without a direction. Style entries 35, 36 and 37 colour rising, unchanged and falling
    // values, and 6 the plain figures.
    palette.colours[82] = RGB(20, 22, 28);
    palette.colours[84] = RGB(150, 150, 150);
    palette.colours[104] = kDefault;
    style.colours[6] = kFigure;
    style.colours[35] = kMarketWndRise;
    style.colours[36] = kLevel;
    style.colours[37] = kMarketWndFall;
  }
  // A panel for a product of `kind` whose quote `fill` sets.
  CMarketWnd& MakePanel(int kind, const std::function<void(MarketItemNumbers&)>& fill = nullptr) {
    MarketItemNumbers& q = quotes.AddProduct(kProduct, kind, 2, u"Gold");
    // The starting quote is a rise: 101 against a previous close of 100. The other fields stay
    // unset until fill, which runs afterwards and may override these three as well.
    q.prevClose = 100, q.last = 101, q.change = 1;
    if (fill) fill(q);
    if (panel) {
      // A test that loops over cases calls this repeatedly. The earlier panel is hidden and kept
      // alive, since the screen still refers to it.
      screen.ShowChild(panel.get(), FALSE);
      kept.push_back(std::move(panel));
    }
    panel = std::make_unique<CMarketWnd>();
    screen.AddChild(panel.get(), nullptr, TRUE, RECT{0, 0, 240, 140});
    panel->SetActive(TRUE);
    // Setting the product causes the first, subscribing read, so a test finds one entry in
    // quotes.reads when this function returns for the first time.
    panel->SetProduct(kProduct);
    return *panel;
  }
  std::vector<CString> Labels() {
    std::vector<CString> out;
    for (const MarketRow& r : panel->m_rows) out.push_back(r.label);
    return out;
  }

  FakePalette palette;
  FakeCaptionStyle style;
  // Declared before the panels, so it is destroyed after them and can still record the cancel a
  // panel sends from its destructor.
  FakeQuotes quotes;
  std::unique_ptr<CMarketWnd> panel;
  std::vector<std::unique_ptr<CVirtualWnd>> kept;  // the screen keeps every node
};

TEST_F(MarketWndTest, RowsAndHeightFollowTheProductKind) {
  const struct {
    int kind;
    std::vector<CString> labels;
    // Two rows share a line of 20 pixels and an odd last row takes a line for itself: 14 rows give
    // 140, 8 give 80, and the 11 rows of kind 3 need six lines, 120.
    int height;
  } cases[] = {
      {1, {u"最新", u"均价", u"涨跌", u"昨收", u"涨幅", u"开盘", u"总量", u"最高", u"现量", u"最低", u"金额", u"量比", u"市盈率", u"换手率"}, 140},
      {2, {u"最新", u"现手", u"结算", u"涨跌", u"昨结", u"涨幅", u"开盘", u"最高", u"最低", u"总量", u"持仓量", u"日增仓"}, 120},
      {3, {u"最新", u"现手", u"结算", u"涨跌", u"昨结", u"涨幅", u"开盘", u"最高", u"最低", u"总量", u"持仓量"}, 120},
      {4, {u"最新", u"涨跌", u"昨收", u"涨幅", u"振幅", u"开盘", u"最高", u"最低"}, 80},
      {8, {u"最新", u"涨跌", u"昨收", u"涨幅", u"振幅", u"开盘", u"最高", u"最低"}, 80},
      {5, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    MakePanel(c.kind);
    EXPECT_EQ(Labels(), c.labels);
    EXPECT_EQ(panel->GetHeight(), c.height);
  }
  CMarketWnd none;
  EXPECT_EQ(none.GetHeight(), 0) << "no product";
  // No entry was added under this code, so there is no kind to choose a row table by.
  none.SetProduct(0x010101);
  EXPECT_EQ(none.GetHeight(), 0) << "not in the dictionary";
}

TEST_F(MarketWndTest, ValuesFollowTheirRules) {
  const float no = NoValueFloat;
  const struct {
    const char* name;
    int kind, row;  // row index in the kind's table
    // Runs on top of the starting quote from MakePanel; a null entry tests that quote as it is.
    std::function<void(MarketItemNumbers&)> fill;
    std::string value;
    COLORREF colour;
  } cases[] = {
      {"price above the close", 4, 0, nullptr, "101.00", kMarketWndRise},
      {"price of 0", 4, 0, [](MarketItemNumbers& q) { q.last = 0; }, "---", kDefault},
      {"price without a close", 4, 5, [no](MarketItemNumbers& q) { q.prevClose = no, q.open = 99; }, "99.00", kDefault},
      {"price below the close", 4, 7, [](MarketItemNumbers& q) { q.low = 99; }, "99.00", kMarketWndFall},
      {"close", 4, 2, nullptr, "100.00", kDefault},
      {"change", 4, 1, nullptr, "1.00", kMarketWndRise},
      {"change of 0", 4, 1, [](MarketItemNumbers& q) { q.change = 0; }, "0.00", kLevel},
      {"change with last 0", 4, 1, [](MarketItemNumbers& q) { q.last = 0; }, "---", kDefault},
      {"change with no last", 4, 1, [no](MarketItemNumbers& q) { q.last = no; }, "---", kDefault},
      {"ratio", 4, 3, [](MarketItemNumbers& q) { q.extra1 = 0.0123f; }, "1.23%", kMarketWndRise},
      {"ratio below 0", 4, 3, [](MarketItemNumbers& q) { q.extra1 = -0.5f; }, "-50.00%", kMarketWndFall},
      {"ratio of 0", 4, 3, [](MarketItemNumbers& q) { q.extra1 = 0; }, "0.00%", kDefault},
      {"ratio with last 0", 4, 3, [](MarketItemNumbers& q) { q.last = 0, q.extra1 = 0.1f; }, "---", kDefault},
      {"percent100", 4, 4, [](MarketItemNumbers& q) { q.extra2 = 0.0123f; }, "1.23%", kFigure},
      {"percent100 no value", 4, 4, [no](MarketItemNumbers& q) { q.extra2 = no; }, "---", kFigure},
      {"percent", 1, 13, [](MarketItemNumbers& q) { q.extra3 = 0.0123f; }, "0.01%", kFigure},
      {"fixed1", 1, 12, [](MarketItemNumbers& q) { q.finance.values[4] = 2.26f; }, "2.3", kFigure},
      {"fixed1 of 0", 1, 12, [](MarketItemNumbers& q) { q.finance.values[4] = 0; }, "---", kFigure},
      {"fixed2", 1, 11, [](MarketItemNumbers& q) { q.extra2 = 1.234f; }, "1.23", kFigure},
      {"fixed2 no value", 1, 11, [no](MarketItemNumbers& q) { q.extra2 = no; }, "---", kFigure},
      {"volume", 1, 6, [](MarketItemNumbers& q) { q.volume = 1500000; }, "1.5M", kFigure},
      {"volume or dash of 0 (the market side prints it)", 1, 10, [](MarketItemNumbers& q) { q.amount = 0; }, "0", kFigure},
      {"kind 2 price of field 23", 2, 2, [](MarketItemNumbers& q) { q.derived3 = 102; }, "102.00", kMarketWndRise},
      {"kind 3 ratio of field 19", 3, 5, [](MarketItemNumbers& q) { q.extra4 = 0.02f; }, "2.00%", kMarketWndRise},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakePanel(c.kind, c.fill);
    // Guards the index below: a row table that became shorter ends the test here instead of
    // reading past its end.
    ASSERT_LT(std::size_t(c.row), panel->m_rows.size());
    EXPECT_EQ(panel->m_rows[std::size_t(c.row)].value.ToUtf8(), c.value);
    EXPECT_EQ(panel->m_rows[std::size_t(c.row)].colour, c.colour);
  }
  // No quote: labels with empty values.
  quotes.quotes.clear();
  panel->BuildRows();
  // The panel keeps its own copy of the quote, which clearing the source does not touch, so the
  // copy is marked invalid by hand before the rows are built again.
  panel->m_quote.valid = 0;
  panel->BuildRows();
  // The panel is still the one from the last case, kind 3, which has 11 rows.
  ASSERT_EQ(panel->m_rows.size(), 11u);
  for (const MarketRow& r : panel->m_rows) EXPECT_TRUE(r.value.IsEmpty());
}

TEST_F(MarketWndTest, UpdatesRenewTheSubscriptionOnRequestAndOnWholeHours) {
  // 7200 seconds is exactly two hours, so a later update that finds this time counts as falling on
  // a whole hour.
  CMarketWnd& w = MakePanel(4, [](MarketItemNumbers& q) { q.time = 7200; });
  ASSERT_EQ(quotes.reads.size(), 1u);
  EXPECT_TRUE(quotes.reads[0].subscribe);
  // The first id the fake source gives out.
  EXPECT_EQ(w.m_nRequestId, 100);
  const struct {
    const char* name;
    int id;
    BOOL newRequest;
    DWORD time;  // of the quote the panel holds
    bool read, subscribe;
  } cases[] = {
      {"whole hour", kProduct, FALSE, 7200, true, true},
      {"not a whole hour", kProduct, FALSE, 3601, true, false},
      {"time 0, any product", -1, FALSE, 0, true, true},
      {"new request", kProduct, TRUE, 1, true, true},
      {"another product", 0x010101, TRUE, 0, false, false},
  };
  int id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes the request id before the update, to compare with the one the panel hands over for
    // cancelling.
    const RequestSlot before{w.m_nRequestId, 0, 0};
    quotes.reads.clear();
    // Set anew for each case, because a successful read replaces the panel's copy of the quote.
    w.m_quote.time = c.time;
    w.UpdateData(c.id, c.newRequest);
    ASSERT_EQ(quotes.reads.size(), c.read ? 1u : 0u);
    // An update for another product causes no read at all, even when it asks for a new request.
    // The id -1, by contrast, is accepted as meaning whichever product is shown.
    if (!c.read) continue;
    EXPECT_EQ(quotes.reads[0].subscribe, c.subscribe);
    if (c.subscribe) {
      EXPECT_EQ(quotes.reads[0].slot.activeId, before.activeId) << "the old request is cancelled";
      // Ids are used up by subscribing reads alone. Three of the cases subscribe, so id goes from
      // 100 to 103, and the plain read at 3601 leaves it where it was.
      EXPECT_EQ(quotes.reads[0].slot.nextId, ++id);
      EXPECT_EQ(w.m_nRequestId, id);
    }
  }
  // Rows survive a failed read.
  quotes.quotes.clear();
  // One whole hour, so the update below subscribes and takes id 104, although its read then fails.
  w.m_quote.time = 3600;
  const std::size_t rows = w.m_rows.size();
  w.UpdateData(kProduct, FALSE);
  EXPECT_EQ(w.m_rows.size(), rows);
  EXPECT_FALSE(w.m_rows[0].value.IsEmpty());

  panel.reset();
  // One cancel in the whole test, for the last id, 103 + 1. Renewals passed the old id along in
  // the slot instead of cancelling separately. The word is the type bytes 3, 6, 4 with the low
  // byte first.
  EXPECT_EQ(quotes.cancels, (std::vector<FakeQuotes::Cancel>{{id + 1, 0x040603, kProduct}}));
}

TEST_F(MarketWndTest, DrawsTwoPairsPerLine) {
  // Fixed character sizes make the layout independent of the fonts installed on the machine.
  FixedTextMetrics metrics(8, 16);
  ScopedTextMetrics scoped(&metrics);
  CMarketWnd& w = MakePanel(3);
  // Filled with a colour the panel does not use, so the corner pixel below proves that the
  // background reaches the far edge.
  Canvas canvas(240, 140, RGB(9, 9, 9));
  DrawTextLog texts;
  w.Draw(0, &canvas.dc);
  EXPECT_EQ(canvas.At(239, 139), RGB(20, 22, 28));
  // Eleven rows with two calls each, the label followed by its value.
  ASSERT_EQ(texts.calls.size(), 22u);
  for (std::size_t i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    const int column = int(i % 2), line = int(i / 2);
    const DrawTextCall& label = texts.calls[2 * i];
    const DrawTextCall& value = texts.calls[2 * i + 1];
    // Half the width of 240 per pair, with 6 pixels of margin on both sides. For i = 3 the column
    // and the line are both 1, which gives 126, 20, 234, 40.
    const RECT expected{120 * column + 6, 20 * line, 120 * (column + 1) - 6, 20 * line + 20};
    // Label and value share one rectangle and are kept apart by alignment: the label starts at the
    // left edge and the value ends at the right one.
    for (const DrawTextCall* call : {&label, &value}) {
      EXPECT_EQ(call->rect.left, expected.left);
      EXPECT_EQ(call->rect.top, expected.top);
      EXPECT_EQ(call->rect.right, expected.right);
      EXPECT_EQ(call->rect.bottom, expected.bottom);
    }
    EXPECT_EQ(label.format, UINT(DT_SINGLELINE | DT_VCENTER));
    EXPECT_EQ(label.textColor, RGB(150, 150, 150));
    EXPECT_EQ(value.format, UINT(DT_NOCLIP | DT_SINGLELINE | DT_VCENTER | DT_RIGHT));
    EXPECT_EQ(value.textColor, w.m_rows[i].colour);
  }
  // Without a product: the background only.
  CMarketWnd bare;
  DrawTextLog none;
  bare.Draw(0, &canvas.dc);
  EXPECT_TRUE(none.calls.empty());
}

// The side column's ladder above its quote panel, for a kind-8 and a kind-1 product in both skins.
TEST_F(MarketWndTest, Pictures) {
  const struct {
    const char* name;
    int kind, style;
  } cases[] = {{"kind8", 8, 0}, {"kind1", 1, 0}, {"kind8-white", 8, 1}, {"kind1-white", 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The skin is switched before the two windows are created and before the ladder's ApplySkin
    // call, so they are built under the skin the picture is meant to show.
    UseStyle(c.style);
    const bool white = c.style == 1;
    palette.colours[82] = white ? RGB(250, 250, 250) : RGB(26, 26, 26);
    palette.colours[83] = white ? RGB(30, 30, 30) : RGB(235, 235, 235);
    palette.colours[84] = white ? RGB(100, 100, 100) : RGB(150, 150, 150);
    palette.colours[104] = white ? RGB(40, 40, 40) : RGB(214, 214, 214);
    LOGFONTW small{}, value{}, title{};
    small.lfHeight = -12, value.lfHeight = -13, title.lfHeight = -16;
    for (LOGFONTW* f : {&small, &value, &title}) SetFaceName(*f, u"宋体");
    title.lfWeight = FW_BOLD;
    style.fonts[2] = small, style.fonts[3] = value, style.fonts[4] = title;
    style.colours[6] = white ? RGB(30, 90, 200) : RGB(240, 200, 60);

    MarketItemNumbers& q = quotes.AddProduct(kProduct, c.kind, c.kind == 8 ? 5 : 2, c.kind == 8 ? u"欧元美元" : u"黄金");
    // The other prices are factors of this base, so one set of ratios gives plausible figures for
    // both a rate near 1 and a price near 2000.
    const float base = c.kind == 8 ? 1.08512f : 2031.5f;
    q.prevClose = base, q.open = base * 0.999f, q.high = base * 1.004f, q.low = base * 0.996f;
    q.last = base * 1.002f, q.change = q.last - base, q.buyPrice = base * 1.0021f, q.sellPrice = base * 1.0019f;
    q.curVolume = 12, q.volume = 1523400, q.amount = 3.2e9f, q.extra1 = 0.002f, q.extra2 = 0.008f;
    q.extra3 = 0.35f, q.extra4 = 0.002f, q.derived1 = base * 1.001f, q.finance.values[4] = 15.26f;
    quotes.digits[kProduct] = c.kind == 8 ? 5 : 2;

    auto ladder = std::make_unique<CPriceWnd>();
    auto market = std::make_unique<CMarketWnd>();
    screen.AddChild(ladder.get(), nullptr, TRUE, RECT{0, 0, 240, 240});
    screen.AddChild(market.get(), nullptr, TRUE, RECT{0, 241, 240, 300});
    ladder->ApplySkin();
    ladder->SetActive(TRUE);
    ladder->SetProduct(kProduct);
    // The height depends on the number of ladder rows, which is read once the product is set.
    // Hence the provisional rectangles above and the MoveChild calls that follow: 40 pixels per
    // row plus another 40, so two rows would give 120.
    const int ladderHeight = 40 * ladder->GetRowCount() + 40;
    screen.MoveChild(ladder.get(), RECT{0, 0, 240, ladderHeight});
    market->SetActive(TRUE);
    market->SetProduct(kProduct);
    screen.MoveChild(market.get(), RECT{0, ladderHeight + 1, 240, ladderHeight + 1 + market->GetHeight()});
    // The host and the screen shrink to the combined height, so the saved picture ends where the
    // panel ends.
    view.SetWindowPos(nullptr, 0, 0, 240, ladderHeight + 1 + market->GetHeight(), SWP_NOMOVE | SWP_NOZORDER);
    screen.MoveWindow(0, 0, 240, ladderHeight + 1 + market->GetHeight());
    screen.InvalidateLayerRect(0, RECT{0, 0, 240, 400});
    EXPECT_TRUE(RenderWindowToPng(&view, OutputPath(std::string("ladder-panel-") + c.name + ".png")));
    // Hidden but kept, as in MakePanel: the screen still refers to both windows, and left visible
    // they would show up in the next case's picture.
    screen.ShowChild(ladder.get(), FALSE);
    screen.ShowChild(market.get(), FALSE);
    kept.push_back(std::move(ladder));
    kept.push_back(std::move(market));
  }
}

}  // namespace
