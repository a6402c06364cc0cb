// The K-line window against the demo broker: a test screen hosting one window, the hub's K-line
// store filled by candlefetch, and the store's kind 6 forwarded to UpdateData as the view does.
#include <gtest/gtest.h>

#include <filesystem>

#include "chartwnd/ScreenTestKit.h"
#include "chartwnd/VirtualScreen.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/DataChangeKind.h"
#include "demoserver/MarketFeed.h"
#include "formula/FormulaTestSupport.h"
#include "kline/KLineWnd.h"
#include "marketdata/BrokerTestSupport.h"
#include "marketdata/KLineTestSupport.h"
#include "platform/win/qt/WndHarness.h"
#include "support/GuiApp.h"

namespace {

// The stores' notices carry this code in lParam, which is how the waits below tell gold's answer
// from another product's.
constexpr int kKLineBrokerGold = 0x313031;

using KLineWndBrokerTest = WithBroker<KLineTest>;

// The formula goes into the store before the broker is bound, and the window opens only once the
// dictionary knows the code. From there it follows one window: request out, notice heard,
// UpdateData called by hand, then pictures of each bar style and of the white skin.
TEST_F(KLineWndBrokerTest, ADayChartOfGoldFillsAfterTheStoresNotice) {
  EnsureGuiApp();
  ResetKLineWndShared();
  // release() gives up the test's ownership, so nothing here frees the record. The body names two
  // outputs, DIF and DEA, which is why lineCount must be 2 further down.
  store->AddFormula(MakeRecord(u"MACD", u"DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);").release());
  // Switches the formula on for period slots 0 to 13, so it does not depend on the period the
  // window starts with.
  for (int i = 0; i < 14; ++i) store->FindFormula(u"MACD")->periodEnabled[std::size_t(i)] = 1;
  ASSERT_TRUE(BindToBroker());
  ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(kKLineBrokerGold); }));
  RecordingWindow view;  // stands for the view: it hears the store and frees the request marks
  FreeMarks(view);
  store->AddWnd(view.hwnd);

  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_POPUP, 0, 0, 800, 500, nullptr, 0));
  CVirtualScreen screen;
  ASSERT_TRUE(screen.CreateScreen(&host, RECT{0, 0, 800, 500}, 1));
  for (int layer : {0, 1, 2}) screen.AddLayer(layer);
  // With an error_code the copy reports failure instead of throwing, so a missing picture does not
  // end the test here.
  std::error_code ec;
  std::filesystem::copy_file(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "load.gif",
                             home.Path("load.gif"), ec);
  const std::string out = std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/";
  {
    // Declared in an inner scope so that the chart is destroyed while the screen and its host
    // still exist.
    CKLineWnd wnd;
    // UpdateWindow paints before it returns, so the picture written next shows the state just set.
    // The check is an EXPECT, which does not leave the test: the colour restores below depend on
    // that.
    auto render = [&](const std::string& name) {
      screen.InvalidateChild(0, &wnd, nullptr);
      UpdateWindow(screen.m_hWnd);
      EXPECT_TRUE(RenderWindowToPng(&screen, out + name)) << name;
    };
    screen.AddChild(&wnd, nullptr, TRUE, RECT{0, 0, 800, 500});
    wnd.SetProduct(kKLineBrokerGold, FALSE);
    wnd.SetActive(TRUE);
    EXPECT_EQ(wnd.m_kline.count, -1);  // nothing stored yet: the request is out
    render("broker-gold-loading.png");
    // Waits for the K-line notice of this product; other kinds or codes that arrive first are
    // passed over.
    ASSERT_TRUE(PumpUntil([&] {
      for (const auto& r : view.Of(0x401))
        if (r.wParam == kKindKLineStored && r.lParam == kKLineBrokerGold) return true;
      return false;
    }));
    // The recording window only records, so the test makes the call that the notice would lead to
    // in the view.
    wnd.UpdateData(kKLineBrokerGold, FALSE);
    // Twenty places of the capacity stay without a bar: room for 120 would show 100.
    ASSERT_EQ(wnd.m_kline.count, wnd.GetBarCapacity() - 20);
    EXPECT_EQ(wnd.m_kline.atNewest, 1);
    // The trading day's key is a count of days; multiplied by the seconds in a day it gives the
    // time stamped on that day's bar.
    const std::uint32_t today = std::uint32_t(demo::TradingDayKey(clock.Now()) * demo::kSecondsPerDay);
    EXPECT_EQ(wnd.Bar(wnd.m_kline.windowStart + wnd.m_kline.count - 1).time, today);
    // Slot 0 belongs to sub-pane 1, as pane 0 is the main one. The test never selects an
    // indicator, so the window must have put MACD there itself.
    const IndicatorResultSet& macd = *wnd.m_subSets[0];
    EXPECT_EQ(macd.name, CString(u"MACD"));
    ASSERT_EQ(macd.lineCount, 2);
    // The run reaches the spare bar after the window (the store's bound); painting stops at the window.
    EXPECT_LE(macd.lines[0].begin, wnd.m_kline.windowStart + 40);
    // The line must reach the last shown bar: a window starting at 100 with 50 bars needs an end
    // of at least 149.
    EXPECT_GE(macd.lines[0].end, wnd.m_kline.windowStart + wnd.m_kline.count - 1);
    // Strictly less, because a pane whose minimum equals its maximum has no range to spread its
    // values over.
    EXPECT_LT(wnd.m_panes[1]->minimum, wnd.m_panes[1]->maximum);
    EXPECT_LT(wnd.m_panes[0]->minimum, wnd.m_panes[0]->maximum);
    render("broker-gold-day.png");
    wnd.SetKlineType(1);
    render("broker-gold-day-ohlc.png");
    wnd.SetKlineType(2);
    render("broker-gold-day-tower.png");
    wnd.SetKlineType(0);
    // The white skin, with the scheme's background following it as a skin change makes it.
    CColorManager::GetInstance()->m_nSkin = CColorManager::kWhiteSkin;
    // A reference into the shared configuration, so writing it changes the scheme for everything
    // that reads it. The old colour is kept and must be put back before the test ends.
    COLORREF& schemeBack = CConfig::GetInstance()->GetCurrentColourScheme().colours[0];
    const COLORREF darkBack = schemeBack;
    // Looked up after the skin was switched, so the answer can be the new skin's colour.
    schemeBack = CColorManager::GetInstance()->GetColor(48);
    render("broker-gold-day-white.png");
    schemeBack = darkBack;
    CColorManager::GetInstance()->m_nSkin = 0;
  }
  screen.DestroyWindow();
  host.DestroyWindow();
  // Handles messages still queued from the two destroyed windows before the shared chart state is
  // reset.
  PumpMessages();
  ResetKLineWndShared();
}

// A window on the screen, active on a product, after the store's first answer came.
struct BrokerChart {
  CWnd host;
  CVirtualScreen screen;
  // Held by pointer so that the references Open returns stay valid when a second window makes the
  // vector grow.
  std::vector<std::unique_ptr<CKLineWnd>> windows;
  // Also runs when a failed ASSERT leaves the test early. The native windows go first and the
  // queue is emptied while the chart objects still exist; only then are the objects freed.
  ~BrokerChart() {
    screen.DestroyWindow();
    host.DestroyWindow();
    PumpMessages();
    windows.clear();
  }
  // Reports failure as a bool because gtest's ASSERT macros need a void function; callers wrap the
  // call in ASSERT_TRUE. It must succeed before Open, which adds charts to this screen.
  bool Create() {
    if (!host.CreateEx(0, nullptr, u"host", WS_POPUP, 0, 0, 800, 500, nullptr, 0)) return false;
    if (!screen.CreateScreen(&host, RECT{0, 0, 800, 500}, 1)) return false;
    for (int layer : {0, 1, 2}) screen.AddLayer(layer);
    return true;
  }
  // The chart comes back without its bars: the caller waits for StoreAnswered and then calls
  // UpdateData. Every chart takes the same full rectangle, so a later one lies over the earlier.
  // The period is set ahead of the product, so the product is set with the right period already in
  // place.
  CKLineWnd& Open(int product, int period) {
    windows.push_back(std::make_unique<CKLineWnd>());
    CKLineWnd& w = *windows.back();
    screen.AddChild(&w, nullptr, TRUE, RECT{0, 0, 800, 500});
    w.SetPeriod(period, FALSE);
    w.SetProduct(product, FALSE);
    w.SetActive(TRUE);
    return w;
  }
};

// Searches everything the view has recorded and removes nothing. An earlier notice for the same
// product therefore satisfies it at once, so it proves that an answer has come, not that a new one
// has.
bool StoreAnswered(RecordingWindow& view, int product) {
  return PumpUntil([&] {
    for (const auto& r : view.Of(0x401))
      if (r.wParam == kKindKLineStored && r.lParam == product) return true;
    return false;
  });
}

// Only the lead chart is ever scrolled; the follower's first bar can match it only if linkage
// carries the move over.
TEST_F(KLineWndBrokerTest, LinkedFiveMinuteChartsScrollTogether) {
  EnsureGuiApp();
  ResetKLineWndShared();
  ASSERT_TRUE(BindToBroker());
  ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(kKLineBrokerGold); }));
  RecordingWindow view;
  FreeMarks(view);
  store->AddWnd(view.hwnd);
  BrokerChart chart;
  ASSERT_TRUE(chart.Create());
  CKLineWnd& lead = chart.Open(kKLineBrokerGold, 1);
  CKLineWnd& follower = chart.Open(kKLineBrokerGold, 1);
  // One wait serves both charts, since they ask for the same product and period and then read the
  // same store.
  ASSERT_TRUE(StoreAnswered(view, kKLineBrokerGold));
  // A full screen: as many bars as fit left of the value axis (as wide as gold's prices need).
  int full = 0;
  for (CKLineWnd* w : {&lead, &follower}) {
    w->UpdateData(kKLineBrokerGold, FALSE);
    // Overwritten on each pass, so the follower's value is the one compared with the lead later.
    // Both charts have the same size, product and period.
    full = w->GetBarCapacity() - w->m_nRightBlankBars;
    ASSERT_GT(full, 80);
    ASSERT_EQ(w->m_kline.count, full);
    w->m_bLinkage = TRUE;
  }
  for (int page = 0; page < 3; ++page) lead.ScrollPageLeft();
  // Still a full screen after three pages, so the scroll did not run out of older bars.
  ASSERT_EQ(lead.m_kline.count, full);
  EXPECT_EQ(follower.Bar(follower.m_kline.windowStart).time, lead.Bar(lead.m_kline.windowStart).time);
  EXPECT_EQ(lead.m_kline.atNewest, 0);
  ResetKLineWndShared();
}

// Live bars: a 1-minute window at the newest bars follows the live bar of each new minute, one
// scrolled back a page keeps its first shown bar, both updated on the quote store's kind 1 as the
// view forwards it.
TEST_F(KLineWndBrokerTest, LiveBarsMoveTheNewestWindowButNotOneScrolledBack) {
  EnsureGuiApp();
  ResetKLineWndShared();
  ASSERT_TRUE(BindToBroker());
  CMarketData* market = CData::GetInstance()->GetMarketData();
  // Waits for a first quote and not just for the dictionary entry, because a stored quote is the
  // baseline for spotting a newer tick below.
  ASSERT_TRUE(PumpUntil([&] { return market->CopyStoredQuote(kKLineBrokerGold, nullptr); }));
  RecordingWindow view;
  FreeMarks(view);
  store->AddWnd(view.hwnd);
  // The same window hears both stores, so the forwarding below has to filter by message, kind and
  // product.
  market->AddWnd(view.hwnd);
  BrokerChart chart;
  ASSERT_TRUE(chart.Create());
  CKLineWnd& newest = chart.Open(kKLineBrokerGold, 35);
  CKLineWnd& past = chart.Open(kKLineBrokerGold, 35);
  ASSERT_TRUE(StoreAnswered(view, kKLineBrokerGold));
  for (CKLineWnd* w : {&newest, &past}) {
    w->UpdateData(kKLineBrokerGold, FALSE);
    ASSERT_GT(w->m_kline.count, 0);
  }
  past.ScrollPageLeft();
  ASSERT_EQ(past.m_kline.atNewest, 0);
  // Remembered as a time and not as an index, so the check still holds if new bars shift the
  // positions.
  const std::uint32_t pastFirst = past.Bar(past.m_kline.windowStart).time;

  CDataInterface* di = CDataInterface::GetInstance();
  di->AddWatchCode(kKLineBrokerGold);
  di->SubscribeMarket(false);
  int updates = 0;
  // One round of what the view does: flush so that changes are announced, pump so that the notices
  // arrive, then look for gold's. The record is cleared even when nothing matched, so a round
  // never counts an older notice again. Both charts get the same update, which makes the scrolled
  // one's standing still meaningful.
  auto forward = [&] {
    market->FlushChanged();
    PumpMessages();
    bool changed = false;
    for (const auto& r : view.Of(kDataChangeMessage))
      changed = changed || (r.wParam == kKindQuoteChanged && r.lParam == kKLineBrokerGold);
    view.received.clear();
    if (!changed) return;
    ++updates;
    newest.UpdateData(kKLineBrokerGold, FALSE);
    past.UpdateData(kKLineBrokerGold, FALSE);
  };
  // The subscription travels on its own: the clock moves on once the broker has it, until the
  // first push of a newer tick has come.
  ASSERT_TRUE(WaitUntilFollowed(kKLineBrokerGold));
  StoredQuote paged{};
  market->CopyStoredQuote(kKLineBrokerGold, &paged);
  // The condition itself moves the clock, one second on each poll, and ends as soon as the stored
  // quote's time differs from the one noted above.
  ASSERT_TRUE(PumpUntil([&] {
    Advance(1);
    forward();
    StoredQuote q{};
    market->CopyStoredQuote(kKLineBrokerGold, &q);
    return q.time != paged.time;
  }));
  const std::uint32_t before = newest.Bar(newest.m_kline.windowStart + newest.m_kline.count - 1).time;
  // A minute on, and on until the broker has ticked in a later minute than the newest bar's.
  auto newestTick = [&] {
    // Asks the broker's own price walk and not the client's store, so the expected time does not
    // depend on what has been delivered. Gives 0 when there is no tick yet.
    return server->WithBroker([&](demo::Broker& broker) {
      demo::WalkTick tick;
      return broker.Walk().LastTick(*demo::FindProductByCode(kKLineBrokerGold), clock.Now(), &tick) ? tick.time : 0;
    });
  };
  // Runs at least 60 seconds and at most 180. A bar is stamped with the end of its minute: a tick
  // at 125 gives 125 / 60 * 60 + 60 = 180, and one at exactly 180 gives 240. Past the first minute
  // it goes on only while that stamp is not later than the old newest bar.
  for (int s = 0; s < 60 || (s < 180 && std::uint32_t(newestTick() / 60 * 60 + 60) <= before); ++s) {
    Advance(1);
    forward();
  }
  // The last pushes may still travel: the newest window ends at the live minute of the broker's
  // newest tick once that tick has come.
  const std::int64_t tickTime = newestTick();
  // Worked out once, after the clock has stopped moving, so the target stays fixed while the last
  // pushes come in.
  const std::uint32_t liveEnd = std::uint32_t(tickTime / 60 * 60 + 60);
  ASSERT_TRUE(PumpUntil([&] {
    forward();
    return newest.Bar(newest.m_kline.windowStart + newest.m_kline.count - 1).time == liveEnd;
  }, 5000));
  // Shows that the bars moved through forwarded quote notices, and not without any.
  EXPECT_GT(updates, 0);
  EXPECT_GT(liveEnd, before);
  const KLineBar& last = newest.Bar(newest.m_kline.windowStart + newest.m_kline.count - 1);
  EXPECT_EQ(last.liveBuilt, 1);
  EXPECT_EQ(newest.m_kline.atNewest, 1);
  EXPECT_EQ(past.Bar(past.m_kline.windowStart).time, pastFirst) << "the window scrolled back stays";
  ResetKLineWndShared();
}

// The main chart is filled first and the overlay added after it; then the two series are walked
// side by side by time.
TEST_F(KLineWndBrokerTest, AnOverlayHoldsABarForEveryShownMainBar) {
  EnsureGuiApp();
  ResetKLineWndShared();
  constexpr int kEuro = 0x313131;
  ASSERT_TRUE(BindToBroker());
  ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(kEuro); }));
  RecordingWindow view;
  FreeMarks(view);
  store->AddWnd(view.hwnd);
  BrokerChart chart;
  ASSERT_TRUE(chart.Create());
  CKLineWnd& w = chart.Open(kKLineBrokerGold, 5);
  ASSERT_TRUE(StoreAnswered(view, kKLineBrokerGold));
  w.UpdateData(kKLineBrokerGold, FALSE);
  ASSERT_GT(w.m_kline.count, 0);
  w.SetOverlay(kEuro);
  // The overlay is a product of its own with its own request, so gold's earlier notice cannot end
  // this wait.
  ASSERT_TRUE(StoreAnswered(view, kEuro));
  // Called with the overlay's code, not the main product's.
  w.UpdateData(kEuro, FALSE);
  const KLineResult& ov = w.m_overlays[0]->series;
  ASSERT_GT(ov.count, 0);
  // Moves only forward, which relies on both series being in rising time order. With overlay times
  // 5, 10, 20 and main times 10, 20 it skips 5 and then matches each main bar.
  int j = ov.windowStart;
  for (int i = w.m_kline.windowStart; i < w.m_kline.windowStart + w.m_kline.count; ++i) {
    while (j < ov.windowStart + ov.count && w.CompareBarTimes(ov.bars[std::size_t(j)].time, w.Bar(i).time) < 0) ++j;
    // Has to come before the comparison: it stops the test when the overlay runs out, where j
    // would point past its window.
    ASSERT_LT(j, ov.windowStart + ov.count) << i;
    EXPECT_EQ(w.CompareBarTimes(ov.bars[std::size_t(j)].time, w.Bar(i).time), 0) << i;
  }
  // The test never sets the coordinate type, so the value must come from adding the overlay.
  EXPECT_EQ(w.m_nCoordinateType, 1);
  ResetKLineWndShared();
}

// Formulas of the drawing functions over the broker's gold day bars, each alone in sub-pane 1: each
// element lands on the bars its condition picks (positions, not pixels of text).
TEST_F(KLineWndBrokerTest, DrawingFunctionsDrawAtTheirBars) {
  EnsureGuiApp();
  ResetKLineWndShared();
  const struct {
    const char16_t* name;
    const char16_t* body;
  } formulas[] = {
      {u"E2ESTICK", u"STICKLINE(CLOSE>OPEN,HIGH,LOW,0,0);"},
      {u"E2EICON", u"DRAWICON(CLOSE>OPEN,LOW,1);"},
      {u"E2ETEXT", u"DRAWTEXT(CLOSE<OPEN,HIGH,'d');"},  // the language lower-cases all its text
      {u"E2ELINE", u"DRAWLINE(HIGH>=HHV(HIGH,20),HIGH,LOW<=LLV(LOW,20),LOW,0);"},
      {u"E2EPART", u"PARTLINE(CLOSE,CLOSE>OPEN,RGB(255,0,0),1,RGB(0,160,0));"},
  };
  for (const auto& f : formulas) {
    store->AddFormula(MakeRecord(f.name, f.body).release());
    for (int i = 0; i < 14; ++i) store->FindFormula(f.name)->periodEnabled[std::size_t(i)] = 1;
  }
  ASSERT_TRUE(BindToBroker());
  ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(kKLineBrokerGold); }));
  RecordingWindow view;
  FreeMarks(view);
  store->AddWnd(view.hwnd);
  BrokerChart chart;
  ASSERT_TRUE(chart.Create());
  CKLineWnd& w = chart.Open(kKLineBrokerGold, 5);
  ASSERT_TRUE(StoreAnswered(view, kKLineBrokerGold));
  w.UpdateData(kKLineBrokerGold, FALSE);
  // The line formula looks back over 20 bars for its highs and lows, so fewer would leave it
  // little to find.
  ASSERT_GT(w.m_kline.count, 20);
  w.SetPaneCount(2);
  // Selects the pane that SelectIndicator fills, so each formula replaces the one before it in
  // sub-pane 1.
  w.m_nCurrentSubPane = 1;
  const int first = w.m_kline.windowStart, last = first + w.m_kline.count - 1;
  // The middle of a bar: a left edge at 100 and a width of 7 give 103.
  auto centre = [&](int i) { return w.IndexToX(i) + w.m_nBarWidth / 2; };
  // Rounds to the nearest row on sub-pane 1's scale, so 41.6 becomes 42 and not 41.
  auto y = [&](double v) { return int(std::lround(w.AxisToY(float(v), 1))); };
  // Rows are stored one after another: with a width of 800, the point (5, 2) is entry 2 * 800 + 5
  // = 1605. The layer is fetched anew on each call, so the result reflects the latest paint.
  auto pixel = [&](int x, int yy) {
    LayerBits bits;
    chart.screen.GetLayerBits(0, &bits);
    return ColourOfPixel(bits.bits[std::size_t(yy) * std::size_t(bits.width) + std::size_t(x)]);
  };
  // Accepts the colour anywhere in the 3 by 3 block around the point, as a slanted line's rounding
  // can put it a pixel off.
  auto near = [&](int x, int yy, COLORREF c) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (pixel(x + dx, yy + dy) == c) return true;
    return false;
  };
  std::vector<DrawTextCall> texts;
  // Puts one formula in the pane, paints it and returns its first line. The texts are cleared just
  // before the hook is set and the hook is removed after the synchronous paint, so they hold this
  // paint's output alone. The reference points into the window's own set; use it only until the
  // next call.
  auto show = [&](const char16_t* name) -> const IndicatorLine& {
    w.SelectIndicator(name);
    w.LayoutSubPaneTitle(w.m_subSets[0].get(), 1, TRUE);
    texts.clear();
    SetDrawTextHook([&](HDC, const DrawTextCall& c) { texts.push_back(c); });
    chart.screen.InvalidateChild(0, &w, nullptr);
    UpdateWindow(chart.screen.m_hWnd);
    SetDrawTextHook(nullptr);
    EXPECT_EQ(w.m_subSets[0]->name, CString(name));
    return w.m_subSets[0]->lines[0];
  };
  const COLORREF back = CConfig::GetInstance()->GetCurrentColourScheme().colours[0];
  // The axes' grid rows in the background colour: the probes below look at the sticks alone.
  struct Restore {
    // Holds the live colour by reference and its old value by copy, so the scheme is restored on
    // every way out, a failed ASSERT included.
    COLORREF& colour;
    COLORREF saved;
    ~Restore() { colour = saved; }
  } restoreGrid{CConfig::GetInstance()->GetCurrentColourScheme().colours[2],
                CConfig::GetInstance()->GetCurrentColourScheme().colours[2]};
  restoreGrid.colour = back;
  // Counted so that the test cannot pass on data where no bar rises or none falls, which would
  // leave the loops with nothing to check.
  int rising = 0, falling = 0;
  {
    const IndicatorLine& stick = show(u"E2ESTICK");
    for (int i = first; i <= last; ++i) {
      const KLineBar& b = w.Bar(i);
      // Halfway between high and low, the point of the stick farthest from both ends: rows 40 and
      // 60 give 50.
      const int mid = (y(b.high) + y(b.low)) / 2;
      if (b.close > b.open) {
        EXPECT_EQ(pixel(centre(i), mid), COLORREF(stick.colour)) << i;
        ++rising;
      } else {
        // Bars that closed level or lower must show plain background, which proves the condition
        // was applied and not just that sticks were drawn.
        EXPECT_EQ(pixel(centre(i), mid), back) << i;
      }
    }
  }
  {
    show(u"E2EICON");
    for (int i = first; i <= last; ++i)
      if (w.Bar(i).close > w.Bar(i).open && y(w.Bar(i).low) + 8 < w.GetPaneBottom(1)) {
        // The probe sits 7 pixels right of and below the anchor: a low at row 200 is read at row
        // 207. Bars too near the pane's bottom are skipped above, since the probe could fall
        // outside the pane.
        EXPECT_EQ(pixel(centre(i) + 7, y(w.Bar(i).low) + 7), RGB(0xE0, 0x3C, 0x3C)) << i;
      }
  }
  {
    show(u"E2ETEXT");
    // Keeps only the formula's own letter, leaving out titles and other texts. Comparing whole
    // lists catches a missing, extra or misplaced letter, and demands drawing from left to right.
    std::vector<int> at;
    for (const DrawTextCall& c : texts)
      if (c.text == u"d") at.push_back(c.rect.left);
    std::vector<int> expected;
    for (int i = first; i <= last; ++i)
      if (w.Bar(i).close < w.Bar(i).open) expected.push_back(centre(i)), ++falling;
    EXPECT_EQ(at, expected);
  }
  {
    const IndicatorLine& line = show(u"E2ELINE");
    int checked = 0;
    // Points come in pairs, start then end; testing k + 1 keeps an odd last point from being read
    // as a pair.
    for (std::size_t k = 0; k + 1 < line.points.size(); k += 2) {
      const LooseValue& p1 = line.points[k];
      const LooseValue& p2 = line.points[k + 1];
      // Lines reaching outside the shown bars are passed over, as they have no place on the screen
      // to probe.
      if (p1.index < first || p2.index > last) continue;
      EXPECT_FLOAT_EQ(float(p1.value), w.Bar(p1.index).high);
      EXPECT_FLOAT_EQ(float(p2.value), w.Bar(p2.index).low);
      EXPECT_TRUE(near(centre(p1.index), y(p1.value), COLORREF(line.colour))) << p1.index;
      ++checked;
    }
    // Without this the block would pass if every line had been skipped.
    EXPECT_GT(checked, 0);
  }
  {
    show(u"E2EPART");
    // Starts at the second bar because each segment joins a bar to the one before it.
    for (int i = first + 1; i <= last; ++i) {
      // The later bar decides the segment's colour. A level close fails the condition and so takes
      // the second colour.
      const COLORREF expected = w.Bar(i).close > w.Bar(i).open ? RGB(255, 0, 0) : RGB(0, 160, 0);
      // The middle of the segment: centres 100 and 108 with closes at rows 40 and 50 give the
      // point (104, 45).
      const int x = (centre(i - 1) + centre(i)) / 2, yy = (y(w.Bar(i - 1).close) + y(w.Bar(i).close)) / 2;
      EXPECT_TRUE(near(x, yy, expected)) << i;
    }
  }
  EXPECT_GT(rising, 0);
  EXPECT_GT(falling, 0);
  ResetKLineWndShared();
}

TEST_F(KLineWndBrokerTest, IndicatorsOverTheBarsAndInSubPanes) {
  EnsureGuiApp();
  ResetKLineWndShared();
  // Stays in force beyond this test unless replaced, hence the empty services set as the last
  // step.
  UseTestServices();
  // The copies below do not throw on failure; a missing formula file shows up in the checks on
  // Load and BOLL instead.
  std::error_code ec;
  std::filesystem::create_directories(home.Path("DATA"), ec);
  std::filesystem::copy_file(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "DATA" / "Formular",
                             home.Path("DATA/Formular"), ec);
  std::filesystem::copy(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "img", home.Path("img"),
                        std::filesystem::copy_options::recursive, ec);
  ASSERT_TRUE(store->Load());
  ASSERT_NE(store->FindFormula(u"BOLL"), nullptr);
  // Comes after the img folder has been copied to the test's home.
  CKLineWnd::LoadResources();
  ASSERT_TRUE(BindToBroker());
  ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(kKLineBrokerGold); }));
  RecordingWindow view;
  FreeMarks(view);
  store->AddWnd(view.hwnd);
  BrokerChart chart;
  ASSERT_TRUE(chart.Create());
  CKLineWnd& w = chart.Open(kKLineBrokerGold, 5);
  ASSERT_TRUE(StoreAnswered(view, kKLineBrokerGold));
  w.UpdateData(kKLineBrokerGold, FALSE);
  ASSERT_GT(w.m_kline.count, 0);
  // With this on, the second main indicator joins the first instead of replacing it, so MA and
  // BOLL make the two main sets expected below.
  w.SetIndicatorOverlay(TRUE);
  w.SelectIndicator(u"MA");
  w.SelectIndicator(u"BOLL");
  w.SetPaneCount(4);
  const char16_t* subs[] = {u"VOL", u"MACD", u"KDJ"};
  for (int pane = 1; pane <= 3; ++pane) {
    // Set before each selection, as it decides which pane receives the indicator: pane 2 takes
    // subs[1], MACD, and keeps it in m_subSets[1].
    w.m_nCurrentSubPane = pane;
    w.SelectIndicator(subs[pane - 1]);
  }
  ASSERT_EQ(w.m_mainSets.size(), 2u);
  EXPECT_GT(w.m_subSets[1]->lineCount, 1);
  // The newest bar's MA values are drawn and named in the title.
  const IndicatorLine& ma = w.m_mainSets[0]->lines[0];
  // One past the last shown bar at least: a start of 100 with 50 bars needs 150.
  EXPECT_GE(ma.end, w.m_kline.windowStart + w.m_kline.count);
  const std::string out = std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/";
  // Lays the titles out afresh before each paint. Panes are numbered from 1 here and their sets
  // from 0, so pane 4 reads slot 3.
  auto render = [&](const std::string& name) {
    w.LayoutMainTitle(TRUE);
    for (int pane = 1; pane < 5; ++pane) w.LayoutSubPaneTitle(w.m_subSets[std::size_t(pane - 1)].get(), pane, TRUE);
    chart.screen.InvalidateChild(0, &w, nullptr);
    UpdateWindow(chart.screen.m_hWnd);
    EXPECT_TRUE(RenderWindowToPng(&chart.screen, out + name)) << name;
  };
  render("broker-gold-indicators.png");
  CConfig::GetInstance()->SetSwitch(CConfig::kSwitchSmoothLine, 1);
  render("broker-gold-indicators-smooth.png");
  // The switch lives in the shared configuration, so it is turned off before the next pictures,
  // which are meant to show plain lines.
  CConfig::GetInstance()->SetSwitch(CConfig::kSwitchSmoothLine, 0);
  // MACD's DEA hidden by its check box.
  ASSERT_GE(w.m_panes[2]->titleButtons.size(), 3u);
  // Hides the line only for the next picture; the flag is set back right after it.
  w.m_panes[2]->titleButtons[2].lineShown = 0;
  render("broker-gold-indicators-hidden-line.png");
  w.m_panes[2]->titleButtons[2].lineShown = 1;
  // The white skin, the scheme's background following it as a skin change makes it.
  CColorManager::GetInstance()->m_nSkin = CColorManager::kWhiteSkin;
  COLORREF& schemeBack = CConfig::GetInstance()->GetCurrentColourScheme().colours[0];
  const COLORREF darkBack = schemeBack;
  schemeBack = CColorManager::GetInstance()->GetColor(48);
  render("broker-gold-indicators-white.png");
  CConfig::GetInstance()->SetSwitch(CConfig::kSwitchSmoothLine, 1);
  render("broker-gold-indicators-white-smooth.png");
  CConfig::GetInstance()->SetSwitch(CConfig::kSwitchSmoothLine, 0);
  // The scheme and the skin are shared by the whole process, so both go back before another test
  // paints.
  schemeBack = darkBack;
  CColorManager::GetInstance()->m_nSkin = 0;
  ResetKLineWndShared();
  SetFormulaServices({});
}

}  // namespace
