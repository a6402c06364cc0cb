// The tick list panel over the hub's tick store: which ticks a load shows, the reload after a
// height change, the live-quote watch and the tick request over the panel's life, the row colours
// in both orders, and the double click in a tick-detail view.
#include <gtest/gtest.h>

#include "TickListTestKit.h"
#include "chartwnd/PalettePort.h"
#include "fakes/FakeChromePorts.h"
#include "intraday/FenBiWnd.h"
#include "intraday/TickRows.h"

namespace {

// Puts tick list panels into a test host and checks them through the ticks in their buffer, the
// requests and log lines they leave, and the pixels they paint. Tests store numbered ticks first
// and then call Open, which adds an active panel and gives it a product, so the load has already
// run when Open returns. A test clock replaces the real one, so the delayed reload comes when a
// test advances the clock and pumps messages. Row counts follow from the height: 25 pixels lie
// above the rows and each row takes 24.
constexpr COLORREF kOdd = RGB(10, 20, 30), kEven = RGB(40, 50, 60), kLevel = RGB(200, 201, 202),
                   kRed = RGB(230, 10, 10), kGreen = RGB(10, 230, 10);
constexpr int kOtherWatch = 0x1234;

class FenBiWndTest : public TickListTest {
 protected:
  void SetUp() override {
    TickListTest::SetUp();
    // The cast comes before the multiplication, so the product is formed in 64 bits.
    vclock::SetTestClock(std::int64_t(kTickTime) * 1000, 1000);
    MakeHost();
  }
  void TearDown() override {
    // Takes the screen down while the panels added to it still exist; they are freed only
    // afterwards.
    DestroyHost();
    panels.clear();
    TickListTest::TearDown();
  }
  // An active panel of `height` on the product.
  CFenBiWnd& Open(int height, int product = kGold, int width = 300) {
    panels.push_back(std::make_unique<CFenBiWnd>());
    CFenBiWnd& w = *panels.back();
    screen->AddChild(&w, nullptr, TRUE, RECT{0, 0, width, height});
    // Active before the product is set, because an inactive panel loads no ticks.
    w.SetActive(TRUE);
    w.SetProduct(product);
    return w;
  }
  // Owns the panels, as AddChild is handed a plain pointer. Each sits in its own allocation, so a
  // reference returned by Open stays valid while the vector grows.
  std::vector<std::unique_ptr<CFenBiWnd>> panels;
};

// Both ends count: Range(22, 40) gives 19 keys. A last below first gives an empty list.
std::vector<int> Range(int first, int last) {
  std::vector<int> out;
  for (int k = first; k <= last; ++k) out.push_back(k);
  return out;
}

// A height of 500 leaves 475 pixels for rows, and 475 / 24 gives 19, so of 40 ticks the keys 22 to
// 40 show. Heights 24 and 40 have no room for a whole row and still get one. The earlier flag is
// TRUE when a tick older than the first shown row is stored, which 19 ticks in 19 rows do not
// provide.
TEST_F(FenBiWndTest, ALoadShowsTheNewestRowsAndKeepsOneTickToCompare) {
  const struct {
    const char* what;
    int height;
    int stored;  // ticks 1..stored
    int rows;
    std::vector<int> shown;
    BOOL earlier;
  } cases[] = {
      {"more stored than fit", 500, 40, 19, Range(22, 40), TRUE},
      {"exactly as many as fit", 500, 19, 19, Range(1, 19), FALSE},
      {"fewer than fit", 500, 5, 19, Range(1, 5), FALSE},
      {"height 24: one row", 24, 40, 1, {40}, TRUE},
      {"too low for a row", 40, 40, 1, {40}, TRUE},
      {"two rows", 73, 40, 2, {39, 40}, TRUE},
  };
  for (const auto& c : cases) {
    // The cases share one product, so each starts from an empty store; otherwise 40 ticks from one
    // case could count in the next.
    CData::GetInstance()->GetDetailData()->ClearCode(kGold);
    SaveTicks(kGold, Ticks(1, c.stored));
    CFenBiWnd& w = Open(c.height);
    EXPECT_EQ(w.GetRowCount(), c.rows) << c.what;
    EXPECT_EQ(Keys(w.m_buffer), c.shown) << c.what;
    EXPECT_EQ(w.m_bHasEarlier, c.earlier) << c.what;
    EXPECT_EQ(w.m_fReference, 2350.0f) << c.what;
  }
}

TEST_F(FenBiWndTest, NothingShowsWhenInactiveOrWhenTheStoreHasNothing) {
  SaveTicks(kGold, Ticks(1, 30));
  CFenBiWnd& w = Open(500);
  ASSERT_EQ(w.m_buffer.count, 19);
  w.SetActive(FALSE);
  EXPECT_FALSE(w.LoadTicks(FALSE));
  // The refused load also drops the 19 rows that were there: -1, not 0, marks a buffer with
  // nothing loaded.
  EXPECT_EQ(w.m_buffer.count, -1);
  CFenBiWnd& empty = Open(500, kCorn);  // no ticks stored for it
  EXPECT_EQ(empty.m_buffer.count, -1);
  // A product without a stored quote shows nothing either.
  CData::GetInstance()->GetDetailData()->ClearCode(kGold);
  File({Record(kGold, u"XAUUSD", 1, 3, 8, u"黄金", u"黃金", u"Gold"), Record(0x505050, u"PPP", 1, 3, 8)});
  SaveTicks(0x505050, Ticks(1, 30));
  EXPECT_EQ(Open(500, 0x505050).m_buffer.count, -1);
}

// By the row sum, 121 gives 96 / 24 = 4 rows and 169 gives 144 / 24 = 6. The move itself only
// marks the reload as pending; the buffer keeps its old rows until 500 ms have passed.
TEST_F(FenBiWndTest, AHeightChangeReloadsOnceAtTheNextTimerTick) {
  SaveTicks(kGold, Ticks(1, 60));
  CFenBiWnd& w = Open(121);  // four rows
  ASSERT_EQ(Keys(w.m_buffer), Range(57, 60));
  Requests();
  screen->MoveChild(&w, RECT{0, 0, 300, 169});  // six rows
  EXPECT_TRUE(w.m_bPendingReload);
  EXPECT_EQ(w.m_buffer.count, 4);  // not before the timer
  screen->MoveChild(&w, RECT{0, 0, 320, 169});  // the width alone asks for nothing more
  // Stops one millisecond short, so that the delay is pinned from both sides.
  vclock::Advance(499);
  PumpMessages();
  EXPECT_EQ(w.m_buffer.count, 4);
  vclock::Advance(1);
  PumpMessages();
  EXPECT_EQ(Keys(w.m_buffer), Range(55, 60));
  EXPECT_FALSE(w.m_bPendingReload);
  vclock::Advance(500);
  PumpMessages();
  EXPECT_EQ(Keys(w.m_buffer), Range(55, 60));
  // Killing a timer that does not exist reports failure, which makes the call a probe for whether
  // one still runs.
  EXPECT_FALSE(screen->KillChildTimer(&w, CFenBiWnd::kReloadTimer)) << "the timer runs with no reload waiting";
  // A later height change reloads again, half a second after it.
  screen->MoveChild(&w, RECT{0, 0, 320, 121});  // four rows
  vclock::Advance(499);
  PumpMessages();
  EXPECT_EQ(Keys(w.m_buffer), Range(55, 60));
  vclock::Advance(1);
  PumpMessages();
  EXPECT_EQ(Keys(w.m_buffer), Range(57, 60));
}

TEST_F(FenBiWndTest, TheWatchMovesWithTheProductAndTheRequestEndsWithThePanel) {
  CDataInterface* di = BindFakes();
  CSubscribeRegistry& registry = di->GetRegistry();
  di->AddWatchCode(kOtherWatch);  // another window's: the list never empties
  SaveTicks(kGold, Ticks(1, 30));
  SaveTicks(kCorn, Ticks(1, 30));
  // Held here and not in the panels list, because the test has to destroy the panel halfway
  // through.
  auto w = std::make_unique<CFenBiWnd>();
  screen->AddChild(w.get(), nullptr, TRUE, RECT{0, 0, 300, 500});
  w->SetActive(TRUE);
  w->SetProduct(kGold);
  EXPECT_EQ(registry.GetCount(kGold), 1);
  const int firstId = w->m_nRequestId;
  std::vector<std::string> requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], "subscribe " + std::to_string(kOtherWatch) + " " + std::to_string(kGold));
  // The 20 asked for is one more than the 19 rows a height of 500 shows.
  EXPECT_EQ(requests[1], "tick " + std::to_string(firstId) + " " + std::to_string(kGold) + " -1 -20");

  w->SetProduct(kGold);  // the same product: the watch stays as it is
  EXPECT_EQ(registry.GetCount(kGold), 1);
  w->SetProduct(kCorn);
  EXPECT_EQ(registry.GetCount(kGold), 0);
  EXPECT_EQ(registry.GetCount(kCorn), 1);
  // Drops the requests and log lines of the product changes, so that what follows comes from the
  // panel's end alone.
  Requests();
  journal.TakeLog();

  // Read now, because the panel no longer exists when the cancel is compared.
  const int lastId = w->m_nRequestId;
  screen->DestroyWindow();
  w.reset();
  EXPECT_EQ(registry.GetCount(kCorn), 0);
  requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], "subscribe " + std::to_string(kOtherWatch));  // the list changed: sent again
  // The first number differs from the 0x080301 sent on deactivation, so the two ways of ending a
  // request stay distinguishable.
  EXPECT_EQ(requests[1], "cancel " + std::to_string(0x010201) + " " + std::to_string(kCorn) + " " +
                             std::to_string(lastId));
  const std::vector<std::string> log = journal.TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "3 REQ Cancel, ID:" + std::to_string(lastId) + ", CodeID:" + std::to_string(kCorn) + "."),
            log.end());
}

TEST_F(FenBiWndTest, DeactivationCancelsTheRequest) {
  BindFakes();
  SaveTicks(kGold, Ticks(1, 30));
  CFenBiWnd& w = Open(500);
  Requests();
  w.SetActive(FALSE);
  // Compares the whole list, so deactivation must send this cancel and nothing else. The panel
  // still holds the cancelled id afterwards.
  EXPECT_EQ(Requests(), std::vector<std::string>{"cancel " + std::to_string(0x080301) + " " + std::to_string(kGold) +
                                                 " " + std::to_string(w.m_nRequestId)});
}

// The alternation starts at the oldest record, not at the top slot. Ticks 27 to 30 are drawn as
// odd, even, odd, even; with the newest on top, tick 27 lies in slot 3, so reading down from slot
// 0 gives even, odd, even, odd.
TEST_F(FenBiWndTest, RowColoursAlternateFromTheFirstRecordDrawnInBothOrders) {
  FakePalette palette;
  palette.colours[157] = kOdd, palette.colours[97] = kEven;
  SaveTicks(kGold, Ticks(1, 30));
  CFenBiWnd& w = Open(121);  // four rows: 27..30
  const struct {
    bool oldestFirst;
    COLORREF slots[4];
  } cases[] = {
      {false, {kEven, kOdd, kEven, kOdd}},  // the oldest (first drawn) at the bottom
      {true, {kOdd, kEven, kOdd, kEven}},
  };
  for (const auto& c : cases) {
    // The same loaded buffer is painted in both orders with no reload between, so the setting has
    // to take effect at paint time.
    CConfig::GetInstance()->SetTickListOldestFirst(c.oldestFirst);
    Paint(&w);
    // Samples near the left edge, two pixels below each slot's top: y is 27, 51, 75 and 99.
    for (int slot = 0; slot < 4; ++slot)
      EXPECT_EQ(LayerPixel(2, 25 + 24 * slot + 2), c.slots[slot]) << c.oldestFirst << " slot " << slot;
  }
}

TEST_F(FenBiWndTest, PricesTakeTheirMoveColourAndTheOldestRowWithoutAnEarlierTickIsLevel) {
  FakePalette palette;
  palette.colours[174] = kLevel, palette.colours[173] = kRed, palette.colours[172] = kGreen;
  // In this mode a rise takes palette entry 173 and a fall 172, as the expectations below rely on.
  CUserUsageHabit::GetInstance()->m_nUpDownColorMode = 1;
  // Exactly four ticks for four rows, rising, falling, rising: 2350.0, 2350.5, 2350.0, 2350.5.
  SaveTicks(kGold, Ticks(1, 4));
  CFenBiWnd& w = Open(121);
  ASSERT_FALSE(w.m_bHasEarlier);
  Paint(&w);
  // With a width of 300, c is 136: the price cell spans x 136 to 251 and the arrow starts at 261.
  const int c = (300 - 40) / 2 + 6;  // two columns: type 8
  const auto priceCell = [&](int slot) { return RECT{c, 25 + 24 * slot, 2 * c - 21, 25 + 24 * slot + 24}; };
  const auto arrowCell = [&](int slot) {
    return RECT{2 * c - 11, 25 + 24 * slot + 5, 2 * c - 11 + kTickArrowWidth, 25 + 24 * slot + 5 + kTickArrowHeight};
  };
  // The arrows have fixed colours of their own, different from the palette's red and green, so
  // price and arrow are checked independently.
  const COLORREF arrowRed = RGB(0xE8, 0x3C, 0x3C), arrowGreen = RGB(0x2E, 0xB4, 0x50);
  // Newest at the top: slot 0 rose, slot 1 fell, slot 2 rose, slot 3 the oldest, level.
  EXPECT_TRUE(AnyPixel(priceCell(0), kRed));
  EXPECT_TRUE(AnyPixel(arrowCell(0), arrowRed));
  EXPECT_TRUE(AnyPixel(priceCell(1), kGreen));
  EXPECT_TRUE(AnyPixel(arrowCell(1), arrowGreen));
  EXPECT_TRUE(AnyPixel(priceCell(3), kLevel));
  // Finding the level colour is not enough; the row must also show no trace of a move in either
  // the price or the arrow.
  EXPECT_FALSE(AnyPixel(priceCell(3), kRed) || AnyPixel(priceCell(3), kGreen));
  EXPECT_FALSE(AnyPixel(arrowCell(3), arrowRed) || AnyPixel(arrowCell(3), arrowGreen));
}

TEST_F(FenBiWndTest, ADoubleClickTogglesOnlyATickDetailView) {
  SaveTicks(kGold, Ticks(1, 30));
  const struct {
    int kind;  // 0: a plain window
    int toggles;
  } cases[] = {{kBusinessKindTickView, 1}, {kBusinessKindKLine, 0}, {0, 0}};
  for (const auto& c : cases) {
    // Replaces the host made in SetUp, since the view kind is fixed when the host is made.
    MakeHost(c.kind, 400, 500);
    CFenBiWnd& w = Open(500);
    // The message order Windows uses for a double click: the second press arrives as
    // WM_LBUTTONDBLCLK in place of another button down.
    screen->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 100));
    screen->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 100));
    screen->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 100));
    screen->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 100));
    // A plain window has no page to count toggles, so for kind 0 the case only runs the clicks
    // through.
    if (page) { EXPECT_EQ(page->toggles, c.toggles) << c.kind; }
    (void)w;
  }
}

}  // namespace
