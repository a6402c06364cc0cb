// The tick chart window over the hub's real tick store filled through SaveTicks: its panes and
// saved state, the capacity and zoom, the keys, the time-strip drag and band, the anchor with its
// refill, the scales and the right blank ticks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "HandRows.h"
#include "TickChartTestKit.h"
#include "drawlines/DrawLineRecord.h"
#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"

namespace {

float TickWndNoValue() {
  const std::uint32_t bits = 0xFFFFFFFFu;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

class TickWndTest : public TickChartTest {};

TEST_F(TickWndTest, ANewWindowShowsMacdAndAPagesReplayShowsItsPanes) {
  CTickWnd w;
  Host(w, 800, 500, false);
  EXPECT_EQ(w.GetVisiblePaneCount(), 2);
  EXPECT_EQ(w.m_subSets[0]->name, CString(u"MACD"));
  EXPECT_EQ(w.m_nCurrentSubPane, 1);
  EXPECT_EQ(w.m_dTickStep, 1.0);
  // A stream of a window with three sub-panes, another indicator in pane 1, a zoomed step and a line.
  AddFormula(u"F1", u"A:C;");
  AddFormula(u"F2", u"A:C;");
  w.SetPaneCount(4);
  w.m_subSets[0]->name = u"F2";
  w.m_dTickStep = 4.0;
  w.m_bCrossCursor = TRUE;
  DrawLineItem line;
  line.text = u"abc";
  managers[3].m_lines.push_back(line);
  // 256 + twice the names' lengths (+ 158 and twice the text's length for the line).
  int names = 0;
  for (const auto& set : w.m_subSets) names += 2 * set->name.GetLength();
  EXPECT_EQ(w.GetStateSize(FALSE), 256 + names);
  EXPECT_EQ(w.GetStateSize(TRUE), 256 + names + 2 * 3 + 158);
  std::vector<std::uint8_t> full(std::size_t(w.GetStateSize(TRUE)) + 4, 0xEE);
  w.SaveState(full.data());
  EXPECT_EQ(full[full.size() - 4], 0xEE);
  full.resize(full.size() - 4);
  RecordingTickMgr other[5];
  CTickDrawLineMgr* links[5];
  for (int i = 0; i < 5; ++i) links[i] = &other[i];
  CTickWnd restored;
  restored.m_ppDrawLineMgrs = links;
  restored.m_nWidth = 800;
  restored.m_nHeight = 500;
  restored.LoadSettings(full.data(), int(full.size()));
  // A page's stream: its panes come back with their indicators.
  EXPECT_EQ(restored.GetVisiblePaneCount(), 4);
  EXPECT_EQ(restored.m_subSets[0]->name, CString(u"F2"));
  EXPECT_EQ(restored.m_dTickStep, 4.0);
  EXPECT_TRUE(restored.m_bCrossCursor);
  ASSERT_EQ(other[3].m_lines.size(), 1u);
  EXPECT_EQ(other[3].m_lines[0].text, CString(u"abc"));
  // A step that cannot be drawn (0, below 0, not a number) becomes 1.0.
  for (double step : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    ByteWriter record;
    record.I32(28), record.I32(16), record.I32(0), record.I32(0), record.I32(0), record.F64(step);
    const StateStream bytes = record.Take();
    CTickWnd damaged;
    damaged.ReplayState(bytes.data(), int(bytes.size()));
    EXPECT_EQ(damaged.m_dTickStep, 1.0) << step;
    damaged.m_nWidth = 800;
    EXPECT_EQ(damaged.GetTickCapacity(), 734) << step;
  }
}

TEST_F(TickWndTest, CapacityShrinkingAndTheFirstTicksPlace) {
  CTickWnd w;
  const struct {
    int width;
    double step;
    int capacity;
  } rows[] = {{800, 1.0, 734}, {800, 4.0, 183}, {65, 1.0, 1}, {100, 40.0, 1}, {66, 1.0, 1}, {67, 1.0, 1}, {70, 2.0, 2}};
  for (const auto& row : rows) {
    w.m_nWidth = row.width;
    w.m_dTickStep = row.step;
    EXPECT_EQ(w.GetTickCapacity(), row.capacity) << row.width << " " << row.step;
  }
  SaveTicks(kGold, Ticks(1, 300));
  CTickWnd hosted;
  Host(hosted);
  ASSERT_TRUE(hosted.HasTicks());
  EXPECT_EQ(hosted.IndexToX(hosted.First()), 0.0);
  EXPECT_EQ(hosted.XToIndex(0.0), hosted.First());
  // Narrower than 20 ticks: the blank ticks shrink to capacity - 2.
  screen->MoveChild(&hosted, RECT{0, 0, 66 + 15, 500});
  EXPECT_EQ(hosted.m_nRightBlankTicks, 13);
}

TEST_F(TickWndTest, ZoomKeepsEnoughTicksAndTheRightEnd) {
  SaveTicks(kGold, Ticks(1, 3000));
  const struct {
    const char* what;
    int width;
    bool in;
    double step;
  } limits[] = {
      {"30 ticks left of the blank ones: no zoom in", 66 + 50, true, 1.0},
      {"31: the step doubles", 66 + 51, true, 2.0},
      {"8000 ticks: no zoom out", 66 + 8020, false, 1.0},
      {"7999: the step halves", 66 + 8019, false, 0.5},
  };
  for (const auto& row : limits) {
    CTickWnd w;
    w.m_nWidth = row.width;
    w.m_bData = TRUE;
    w.m_ticks.ticks.assign(60, TickRecord{});
    w.m_ticks.capacity = 60;
    w.m_ticks.windowStart = 50;
    w.m_ticks.count = 1;
    if (row.in) w.ZoomIn();
    else w.ZoomOut();
    EXPECT_EQ(w.m_dTickStep, row.step) << row.what;
  }
  CTickWnd::ResetSnapshot();  // the zooms above took their steps into the class snapshot
  CTickWnd w;
  Host(w);
  ASSERT_EQ(w.m_nAnchorKey, -1);
  w.ZoomIn();
  EXPECT_EQ(w.m_dTickStep, 2.0);
  EXPECT_EQ(w.m_nAnchorKey, -1);  // following stays following
  EXPECT_EQ(w.KeyOf(w.Last()), 3000);
  w.ScrollPageLeft();
  ASSERT_NE(w.m_nAnchorKey, -1);
  const int last = w.KeyOf(w.Last());
  w.ZoomOut();
  EXPECT_EQ(w.m_dTickStep, 1.0);
  EXPECT_EQ(w.KeyOf(w.Last()), last);  // anchored: the right end stays put
  EXPECT_EQ(w.VisibleCount(), w.GetTickCapacity() - w.m_nRightBlankTicks);
}

TEST_F(TickWndTest, ArrowsStepTheCursorAndPageATickAtTheEnds) {
  SaveTicks(kGold, Ticks(0, 999));
  CTickWnd w;
  Host(w);
  const int shown = w.VisibleCount();
  auto cursorKey = [&] { return w.KeyOf(w.XToIndex(w.m_dMouseX)); };
  w.StepCrossCursor(false);  // hidden: shown on the first tick
  EXPECT_TRUE(w.m_bCrossCursor);
  EXPECT_EQ(cursorKey(), 999 - shown + 1);
  for (int i = 0; i < shown - 1; ++i) w.StepCrossCursor(false);
  ASSERT_EQ(cursorKey(), 999);
  w.StepCrossCursor(false);  // on the last while following: nothing
  EXPECT_EQ(cursorKey(), 999);
  EXPECT_EQ(w.m_nAnchorKey, -1);
  for (int i = 0; i < shown - 1; ++i) w.StepCrossCursor(true);
  ASSERT_EQ(cursorKey(), 999 - shown + 1);
  w.StepCrossCursor(true);  // on the first: the window moves a tick back, the cursor on its new first
  EXPECT_EQ(Window(w), (std::vector<int>{999 - shown, 998, shown}));
  EXPECT_EQ(cursorKey(), 999 - shown);
  for (int i = 0; i < shown - 1; ++i) w.StepCrossCursor(false);
  ASSERT_EQ(cursorKey(), 998);
  w.StepCrossCursor(false);  // on the last while anchored: a tick on, the cursor on the new last
  EXPECT_EQ(cursorKey(), 999);
  EXPECT_EQ(w.m_nAnchorKey, -1);  // the newest tick shows: following again
  // With the window anchored on key 0, Left on the first tick does nothing.
  ASSERT_TRUE(w.SetTickAnchor(0, FALSE, TRUE));
  ASSERT_EQ(w.m_nAnchorKey, 0);
  w.StepCrossCursor(false);
  for (int i = 0; i < 2 * shown && cursorKey() != 0; ++i) w.StepCrossCursor(true);
  ASSERT_EQ(cursorKey(), 0);
  const std::vector<int> before = Window(w);
  w.StepCrossCursor(true);
  EXPECT_EQ(Window(w), before);
  EXPECT_EQ(cursorKey(), 0);
}

TEST_F(TickWndTest, DraggingTheTimeStripWidensTheBlankAreaOrScrolls) {
  SaveTicks(kGold, Ticks(1, 2000));
  CTickWnd w;
  Host(w);
  const int y = w.m_nTimeStripTop + 5, capacity = w.GetTickCapacity();
  ASSERT_TRUE(w.OnTimeStrip(400, y));
  auto mouse = [&](UINT msg, int x) { screen->SendMessage(msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(WORD(x), WORD(y))); };
  mouse(WM_MOUSEMOVE, 400);
  mouse(WM_LBUTTONDOWN, 400);
  ASSERT_TRUE(w.m_bTimeDrag);
  const int firstBefore = w.KeyOf(w.First());
  mouse(WM_MOUSEMOVE, 390);  // 10 ticks to the left while following: 10 blank ticks more
  EXPECT_EQ(w.m_nRightBlankTicks, 30);
  EXPECT_EQ(w.KeyOf(w.First()), firstBefore + 10);  // the tick 10 places after the former first
  EXPECT_EQ(w.m_nAnchorKey, -1);
  mouse(WM_MOUSEMOVE, 390 - 2 * capacity);  // far left: up to capacity - 2
  EXPECT_EQ(w.m_nRightBlankTicks, capacity - 2);
  mouse(WM_MOUSEMOVE, 390 - 2 * capacity + 5);  // back to the right: older ticks, blank ticks less
  EXPECT_EQ(w.m_nRightBlankTicks, capacity - 7);
  mouse(WM_LBUTTONUP, 100);
  EXPECT_FALSE(w.m_bTimeDrag);

  // Without blank ticks a drag to the right shows older ticks.
  w.m_nRightBlankTicks = 0;
  w.UpdateData(kGold, TRUE);
  const int lastBefore = w.KeyOf(w.Last());
  mouse(WM_MOUSEMOVE, 300);
  mouse(WM_LBUTTONDOWN, 300);
  mouse(WM_MOUSEMOVE, 325);
  EXPECT_EQ(w.KeyOf(w.Last()), lastBefore - 25);
  // Back (to 299: the press's own x is the stored pointer, which a move must differ from): newer
  // ticks again, following the newest.
  mouse(WM_MOUSEMOVE, 299);
  EXPECT_EQ(w.KeyOf(w.Last()), 2000);
  EXPECT_EQ(w.m_nAnchorKey, -1);
  mouse(WM_LBUTTONUP, 299);

  // A press elsewhere that no manager takes starts a band; its release only ends it.
  const std::vector<int> window = Window(w);
  screen->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(200, 100));
  screen->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 100));
  EXPECT_TRUE(w.m_bBand);
  screen->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(260, 150));
  EXPECT_EQ((std::vector<LONG>{w.m_ptBandCurrent.x, w.m_ptBandCurrent.y}), (std::vector<LONG>{260, 150}));
  screen->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(260, 150));
  EXPECT_FALSE(w.m_bBand);
  EXPECT_EQ(Window(w), window);
  managers[0].takePress = TRUE;  // a press a manager takes starts none
  screen->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(210, 100));
  EXPECT_FALSE(w.m_bBand);
  screen->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(210, 100));
}

TEST_F(TickWndTest, ADragNeverReadsPastTheKeptTicks) {
  SaveTicks(kGold, Ticks(1, 60));  // fewer ticks than the screen holds
  CTickWnd w;
  Host(w);
  ASSERT_EQ(Window(w), (std::vector<int>{1, 60, 60}));
  const int y = w.m_nTimeStripTop + 5;
  screen->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(400, y));
  screen->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, y));
  // 100 ticks older than the first tick, with blank ticks: anchored on the earliest kept tick.
  screen->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, y));
  EXPECT_EQ(w.KeyOf(w.First()), 1);
  EXPECT_GE(w.m_ticks.windowStart, w.m_ticks.firstValid);
  // 200 ticks newer than the first while following: past the newest tick the chart follows it.
  screen->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, y));
  EXPECT_EQ(w.m_nAnchorKey, -1);
  EXPECT_EQ(w.KeyOf(w.Last()), 60);
  screen->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, y));
}

TEST_F(TickWndTest, TheAnchorRefillsFromTheOtherSideAndReturnsToTheNewest) {
  SaveTicks(kGold, Ticks(1, 500));
  CTickWnd w;
  Host(w, 66 + 120, 400);  // 120 ticks, 20 blank: a screen of 100
  ASSERT_EQ(Window(w), (std::vector<int>{401, 500, 100}));
  journal.TakeLog();
  // Forward from key 491: the store finds 10 ticks; the screen is filled backward from the newest.
  EXPECT_TRUE(w.SetTickAnchor(491, FALSE, TRUE));
  EXPECT_EQ(Window(w), (std::vector<int>{401, 500, 100}));
  EXPECT_EQ(w.m_nAnchorKey, -1);
  EXPECT_FALSE(w.m_bForward);
  const auto log = journal.TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "4 CDetailData::GetOneDetail(), index:491, num:100,"), log.end());
  // The same anchor again loads nothing.
  EXPECT_FALSE(w.SetTickAnchor(-1, FALSE, FALSE));
  // Backward from key 50 with the extra tick: 100 ticks are asked for one more, the extra one dropped.
  EXPECT_TRUE(w.SetTickAnchor(250, TRUE, FALSE));
  EXPECT_EQ(Window(w), (std::vector<int>{150, 249, 100}));  // the anchor tick itself is not shown
  const auto extra = journal.TakeLog();
  EXPECT_NE(std::find(extra.begin(), extra.end(), "4 CDetailData::GetOneDetail(), index:250, num:-101,"), extra.end());
  // Capacity 1 still asks for 2 ticks, and 3 with the extra tick.
  CTickWnd narrow;
  narrow.m_nWidth = 66;
  narrow.m_nRightBlankTicks = 0;
  narrow.m_bActive = narrow.m_bData = TRUE;
  narrow.m_nId = kGold;
  for (BOOL extraTick : {FALSE, TRUE}) {
    narrow.m_nAnchorKey = 300;
    narrow.m_bExtraTick = extraTick;
    journal.TakeLog();
    narrow.LoadData(0, TRUE);
    const auto lines = journal.TakeLog();
    const std::string expected = std::string("4 CDetailData::GetOneDetail(), index:300, num:") + (extraTick ? "-3," : "-2,");
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << extraTick;
  }
}

TEST_F(TickWndTest, ThePricePaneSpansMultiplesOfThreeTicksAndTheLivePriceOnlyWhenFollowing) {
  CTickWnd w;
  const struct {
    float low, high;
    int digits;
    double min, max;
  } scales[] = {
      {1234.56f, 1236.01f, 2, 1234.56, 1236.03},
      {1234.56f, 1235.46f, 2, 1234.56, 1235.46},
      {100.0f, 100.0f, 2, 100.0, 100.0},
      {99.991f, 100.02f, 2, 99.99, 100.02},
  };
  for (const auto& row : scales) {
    w.m_fLow = row.low;
    w.m_fHigh = row.high;
    w.m_nDigits = row.digits;
    w.CalcPaneScale(0);
    EXPECT_NEAR(w.m_panes[0]->minimum, row.min, 1e-4) << row.low << ".." << row.high;
    EXPECT_NEAR(w.m_panes[0]->maximum, row.max, 1e-4) << row.low << ".." << row.high;
  }
  const struct {
    float v;
    int d, mode;
    float out;
  } snaps[] = {{2.99995f, 2, -1, 3.00f}, {2.99985f, 2, -1, 2.99f}, {1.2345f, 2, 0, 1.23f}, {1.2345f, 2, +1, 1.24f}};
  for (const auto& s : snaps) EXPECT_FLOAT_EQ(SnapToDigitsT(s.v, s.d, s.mode), s.out) << s.v;
  EXPECT_FLOAT_EQ(SnapToDigits(2.99985f, 2, -1), 3.00f);  // the intraday window is wider

  // Ticks between 2350 and 2350.5; the live price joins only while the newest tick shows.
  SaveTicks(kGold, Ticks(1, 1000));
  const struct {
    const char* what;
    float last;
    bool scrolled;
    float high;
  } live[] = {
      {"following: the live price above", 2360.0f, false, 2360.0f},
      {"a last price of 0", 0.0f, false, 2350.5f},
      {"no price", TickWndNoValue(), false, 2350.5f},
      {"scrolled back", 2360.0f, true, 2350.5f},
  };
  for (const auto& row : live) {
    CTickWnd c;
    Host(c);
    c.m_quote.valid = 1;
    MarketQuoteRecord q{};
    q.prevClose = 2349, q.last = row.last, q.time = kTickTime + 2000, q.precedence = 1, q.codeId = kGold;
    q.typeKey = DWORD(8) << 16;
    CData::GetInstance()->GetMarketData()->SaveOneMarket(kGold, &q, 0);
    if (row.scrolled) c.ScrollPageLeft();
    else c.UpdateData(kGold, FALSE);
    EXPECT_EQ(c.m_fHigh, row.high) << row.what;
    EXPECT_EQ(c.m_fReference, 2349.0f) << row.what;  // the quote's previous close
    DestroyHost();
  }
  // Gold has no volume (category 8): a VOL pane spans 0 .. 0.
  CTickWnd vol;
  Host(vol);
  vol.m_subSets[0]->Clear();
  vol.m_subSets[0]->name = u"VOL";
  vol.CalcPaneScale(1);
  EXPECT_EQ(vol.m_fMaxVolume, 0.0f);
  EXPECT_EQ((std::vector<double>{vol.m_panes[1]->minimum, vol.m_panes[1]->maximum}), (std::vector<double>{0, 0}));
  SaveTicks(kCorn, Ticks(1, 100, {10.0f, 10.5f}, 7));
  vol.SetProduct(kCorn, FALSE);
  vol.m_subSets[0]->Clear();
  vol.m_subSets[0]->name = u"VOL";
  vol.CalcPaneScale(1);
  EXPECT_EQ(vol.m_panes[1]->maximum, 7.0);
}

TEST_F(TickWndTest, RightBlankTicksOnAndOff) {
  SaveTicks(kGold, Ticks(1, 1000));
  const struct {
    const char* what;
    int blankBefore;
    bool scrolled;
    int n;
    int blankAfter;
    std::vector<int> window;  // first key, last key, count; {} = not checked
    int anchor;
  } rows[] = {
      {"off while scrolled back: back to the newest, nothing stored", 0, true, 20, 0, {267, 1000, 734}, -1},
      {"on from 0 while following", 0, false, 20, 20, {287, 1000, 714}, -1},
      {"on from 0 with too few ticks for the rest", 0, false, 20, 20, {}, -1},
      {"off from 20", 20, false, 0, 0, {267, 1000, 734}, -1},
      {"fewer blank ticks, 20 to 10", 20, false, 10, 10, {277, 1000, 724}, -1},
      {"20 on while 20 is set: a reload keeping 20", 20, false, 20, 20, {287, 1000, 714}, -1},
      {"below 0: nothing", -1, false, 0, -1, {}, -1},
  };
  for (const auto& row : rows) {
    CTickWnd w;
    Host(w);
    w.m_nRightBlankTicks = row.blankBefore < 0 ? 0 : row.blankBefore;
    w.UpdateData(kGold, TRUE);
    if (row.scrolled) w.ScrollPageLeft();
    if (std::string(row.what).find("too few") != std::string::npos) {
      w.m_ticks.count = 5;  // five ticks shown: fewer than the 714 the screen would keep
    }
    w.m_nRightBlankTicks = row.blankBefore;
    w.SetRightBlankTicks(row.n);
    EXPECT_EQ(w.m_nRightBlankTicks, std::string(row.what).find("too few") != std::string::npos ? 0 : row.blankAfter)
        << row.what;
    if (!row.window.empty()) { EXPECT_EQ(Window(w), row.window) << row.what; }
    EXPECT_EQ(w.m_nAnchorKey, row.anchor) << row.what;
    DestroyHost();
  }
  // Off with fewer kept ticks before the first visible one than blank ticks: the earliest kept one.
  SaveTicks(kCorn, Ticks(1, 724, {10.0f, 10.5f}));
  CTickWnd w;
  Host(w);
  w.SetProduct(kCorn, FALSE);
  ASSERT_EQ(Window(w), (std::vector<int>{11, 724, 714}));
  ASSERT_EQ(w.First() - w.m_ticks.firstValid, 10);
  w.SetRightBlankTicks(0);
  EXPECT_EQ(w.m_nRightBlankTicks, 0);
  EXPECT_EQ(Window(w), (std::vector<int>{1, 724, 724}));
}

TEST_F(TickWndTest, PricesBetweenTwoXOnlyForAForwardRangeOfVisibleTicks) {
  SaveTicks(kGold, Ticks(1, 300, {2350.0f, 2350.25f, 2350.5f}));
  CTickWnd w;
  Host(w);
  const int f = w.First();
  // The rows by hand: the default price plot runs rows 13 .. 375; the scale from 2350.00 up a
  // multiple of three ticks past 2350.50, to 2350.51: 2350.25 falls on row 197 (197.5), 2350.50 on
  // row 20 (20.1).
  ASSERT_EQ(w.m_panes[0]->minimum, 2350.0);
  ASSERT_NEAR(w.m_panes[0]->maximum, 2350.51, 1e-4);
  const HandRows main{13, 375, 2350.0, 2350.51};
  EXPECT_EQ((std::vector<int>{main.Row(2350), main.Row(2350.25), main.Row(2350.5)}), (std::vector<int>{375, 197, 20}));
  const struct {
    const char* what;
    int x1, x2;
    int count;
  } rows[] = {{"three ticks", 10, 13, 3}, {"reversed", 13, 10, 0}, {"one", 10, 10, 0}, {"past the last", 10, 700, 0}};
  for (const auto& row : rows) {
    std::vector<POINT> out;
    w.CollectPricesBetween(row.x1, row.x2, 1, out);
    EXPECT_EQ(int(out.size()), row.count) << row.what;
    for (std::size_t k = 0; k < out.size(); ++k) {
      EXPECT_EQ(out[k].x, LONG(row.x1 + k)) << row.what;
      EXPECT_EQ(out[k].y, main.Row(w.Tick(f + row.x1 + int(k)).price)) << row.what;
    }
  }
}

TEST_F(TickWndTest, AResizeReloadsOnceOnTheNextTimerTick) {
  SaveTicks(kGold, Ticks(1, 2000));
  vclock::SetTestClock(std::int64_t(kTickTime) * 1000, 1000);
  CTickWnd w;
  Host(w);
  auto reads = [&] {
    const auto log = journal.TakeLog();
    return std::count_if(log.begin(), log.end(),
                         [](const std::string& l) { return l.rfind("4 CDetailData::GetOneDetail(), index:", 0) == 0; });
  };
  reads();
  // The reads after `ms` more of the clock and the messages it brought.
  const auto readsAfter = [&](int ms) {
    vclock::Advance(ms);
    PumpMessages();
    return reads();
  };
  // No reload waits: no timer wakes the program.
  EXPECT_FALSE(screen->KillChildTimer(&w, CTickWnd::kReloadTimer));
  screen->MoveChild(&w, RECT{0, 0, 600, 500});
  screen->MoveChild(&w, RECT{0, 0, 700, 500});
  EXPECT_EQ(reads(), 0);
  EXPECT_EQ(w.VisibleCount(), 734 - 20);  // the old width's ticks until the reload
  EXPECT_EQ(readsAfter(499), 0);
  EXPECT_EQ(readsAfter(1), 1);
  EXPECT_EQ(w.VisibleCount(), 634 - 20);
  EXPECT_EQ(readsAfter(2000), 0);  // one reload per resize
  EXPECT_FALSE(screen->KillChildTimer(&w, CTickWnd::kReloadTimer)) << "the timer runs with no reload waiting";
  // A height change alone reloads nothing.
  screen->MoveChild(&w, RECT{0, 0, 700, 400});
  EXPECT_EQ(readsAfter(500), 0);
  // A later width change reloads again, half a second after it.
  screen->MoveChild(&w, RECT{0, 0, 650, 400});
  EXPECT_EQ(readsAfter(499), 0);
  EXPECT_EQ(readsAfter(1), 1);
}

TEST_F(TickWndTest, RestoredLinesStandOnlyWherePanesHaveNoFile) {
  CTickWnd w;
  Host(w, 800, 500, false);
  DrawLineItem restored;
  restored.type = 1;
  DrawLineItem fromFile;
  fromFile.type = 2;
  for (auto& m : managers) m.m_lines = {restored};
  managers[2].hasFile = true;
  managers[2].fileLines = {fromFile};
  w.SetProduct(kGold, TRUE);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(managers[i].m_lines.at(0).type, i == 2 ? 2 : 1) << i;
}

}  // namespace
