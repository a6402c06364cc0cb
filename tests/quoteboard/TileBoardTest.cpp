// The tile board: the host's layout and scrolling, scrolled tiles keeping their products, the
// tile pool, quote pages and their request records, the cancel, the board's messages, the
// host's mouse and drags, the tip and the volume boxes, and a picture.
#include <gtest/gtest.h>

#include <QScrollBar>

#include <cstring>
#include <map>
#include <memory>

#include "TileTestKit.h"
#include "controls/ColorManager.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "fakes/FakeKDataLibrary.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketTestSupport.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/qt/WndHarness.h"
#include "quoteboard/DeepReportWnd.h"

namespace {

using Log = std::vector<std::string>;

// A tile that notes the board's calls as "<tile>:<call>" before doing them.
class RecordingTile : public CTradeCell {
 public:
  // The log is borrowed, so it must outlive the tile. Note runs before the base method, so when a
  // base method calls another of these virtuals, that entry follows its caller's in the log.
  RecordingTile(int number, Log& log) : number_(number), log_(log) {}
  void Reset() override { Note("Reset"), CTradeCell::Reset(); }
  void Refresh() override { Note("Refresh"), CTradeCell::Refresh(); }
  void SetButtonsEnabled(BOOL enable) override { Note("Buttons"), CTradeCell::SetButtonsEnabled(enable); }
  void UpdateTradableState() override { Note("State"), CTradeCell::UpdateTradableState(); }
  void ApplyTradeSettings() override { Note("Settings"), CTradeCell::ApplyTradeSettings(); }
  void ApplyButtonSkins() override { Note("Skins"), CTradeCell::ApplyButtonSkins(); }
  void RefreshPendingSkins() override { Note("Pending"), CTradeCell::RefreshPendingSkins(); }
  void OnLanguageChanged() override { Note("Language"), CTradeCell::OnLanguageChanged(); }
  void OnHostMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // For kQuoteMessage wParam carries the address of a MarketItem, so it may be read as one only
    // in this branch. For other messages it is a plain number and is logged as such, e.g. "0:Host
    // 13".
    if (message == kQuoteMessage) Note("Quote " + std::string(reinterpret_cast<const MarketItem*>(wParam)->code.ToUtf8()));
    else Note("Host " + std::to_string(wParam));
    CTradeCell::OnHostMessage(message, wParam, lParam);
  }
  // The five mouse overrides only note and do not call the base, so a press in these tests never
  // reaches the tile's own handling of it. Coordinates are relative to the tile: host point 230,16
  // arrives at tile 1 as 20,10.
  void OnMouseMove(int x, int y) override { Note("Move " + std::to_string(x) + "," + std::to_string(y)); }
  void OnMouseLeave() override { Note("Leave"); }
  void OnLButtonDown(int x, int y) override { Note("Down " + std::to_string(x) + "," + std::to_string(y)); }
  void OnLButtonUp(int x, int y) override { Note("Up " + std::to_string(x) + "," + std::to_string(y)); }
  void OnRButtonDown(int x, int y) override { Note("RDown " + std::to_string(x) + "," + std::to_string(y)); }
  // Note returns nothing. The comma operator discards it and hands back the base's BOOL, so the
  // board still gets the real answer.
  BOOL OnSelect() override { return Note("Select"), CTradeCell::OnSelect(); }
  BOOL OnUnselect() override { return Note("Unselect"), CTradeCell::OnUnselect(); }
  int number() const { return number_; }

 private:
  void Note(const std::string& what) {
    if (recording) log_.push_back(std::to_string(number_) + ":" + what);
  }

 public:
  // With this false the tile still does all its work and only the log entries stop.
  bool recording = true;

 private:
  int number_;
  Log& log_;
};

// Replaces the tile factory, so each tile the board builds is a RecordingTile writing to one
// shared log. Because of that, the tests may cast the board's tiles down to RecordingTile.
class TestBoard : public CDeepReportWnd {
 public:
  explicit TestBoard(Log& log) : log_(log) {}
  // Tiles in order of creation; a tile's number is its index here. These pointers do not own
  // anything: this class never deletes the tiles, so use them only while the board lives.
  std::vector<RecordingTile*> made;

 protected:
  // The number is read from the size before the push, so the first tile is 0. The pool test counts
  // calls of this method through the size of `made`.
  CTradeCell* CreateTile() override {
    made.push_back(new RecordingTile(int(made.size()), log_));
    return made.back();
  }

 private:
  Log& log_;
};

// Stands in for the drag handler and writes each call as text. It also keeps the dragging state
// the host asks for through IsDragging, so a Begin changes how the host treats later moves and
// releases.
class RecordingDrag : public IDragMoveCellHander {
 public:
  // x,y is the screen position and ox,oy the offset within the tile: a press at host point 230,16
  // gives that point in screen coordinates, then "20,10".
  int BeginDrag(int x, int y, int ox, int oy) override {
    calls.push_back("Begin " + P(x, y) + " " + P(ox, oy));
    dragging = true;
    return 1;
  }
  int DragMove(int x, int y, RECT r) override {
    calls.push_back("Move " + P(x, y) + " " + P(r.left, r.top) + "-" + P(r.right, r.bottom));
    return 1;
  }
  int EndDrag(int x, int y, int cancel) override {
    calls.push_back("End " + P(x, y) + " " + std::to_string(cancel));
    // Cleared as soon as the drag ends, so that a capture lost during the same release finds no
    // drag left to end a second time.
    dragging = false;
    return 1;
  }
  int IsDragging() override { return dragging ? 1 : 0; }
  int DropOnWindow(HWND) override { return 1; }
  static std::string P(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  std::vector<std::string> calls;
  bool dragging = false;
};

// Members are destroyed in reverse order, so the declaration order matters: the board goes before
// the log its tiles write to and before the view that is its parent.
class TileBoardTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    // The first list holds the same six text ids that the picture test writes to its own
    // strings.txt.
    LoadFixtureLanguage(home, {301, 310, 311, 338, 339, 50285}, {46129, 46132});
    home.MakeDir("log");
    ASSERT_TRUE(SetLogFileName(u"board.txt"));
    // The level is global, hence the return to 0 in TearDown. Both must be kept together, or later
    // tests would run at level 5.
    g_nLogLevel = 5;
    FakeKDataLibrary::ResetBoth();
    // Products must exist before a page is distributed, since a quote whose code is not known is
    // skipped. Keep this list in step with the one in Page.
    for (const char* text : {"XAUUSD", "XAGUSD", "EURUSD", "GBPUSD", "USDJPY", "AUDUSD", "USDCAD", "NZDUSD",
                             "USDCHF", "EURJPY", "GBPJPY", "EURGBP"})
      trading.AddProduct(text, 2, 1, {0.1, 1}, 10, 1);
    ASSERT_TRUE(view.CreatePopup({50, 50, 50 + 700, 50 + 320}));
  }
  void TearDown() override {
    // The board is torn down first, while the data singletons and the window support of the base
    // class still exist. The reset does nothing when a test has made no board or has already
    // dropped it.
    board.reset();
    CDataInterface::DeleteInstance();
    CData::DeleteInstance();
    g_nLogLevel = 0;
    WndTest::TearDown();
  }
  // A board over the view's client area (w x h).
  void MakeBoard(int w, int h) {
    // A failed ASSERT here leaves only MakeBoard, not the test that called it. Messages posted
    // during creation are delivered before the log is cleared, so a test begins with an empty log
    // and no late entries from setup.
    board = std::make_unique<TestBoard>(log);
    ASSERT_TRUE(board->Create(CRect(0, 0, w, h), &view, 0));
    board->MoveWindow(0, 0, w, h, TRUE);
    PumpMessages();
    log.clear();
  }
  CTradeVirtualWnd& Host() { return board->m_host; }
  // A page of `n` filled quotes of the products above (in their order).
  static std::vector<MarketItem> Page(int n) {
    static const char* texts[] = {"XAUUSD", "XAGUSD", "EURUSD", "GBPUSD", "USDJPY", "AUDUSD",
                                  "USDCAD", "NZDUSD", "USDCHF", "EURJPY", "GBPJPY", "EURGBP"};
    std::vector<MarketItem> out;
    // Prices and times grow with i, so that no two records of a page carry the same figures.
    // Beyond 12 records the codes start again: record 12 is XAUUSD once more.
    for (int i = 0; i < n; ++i)
      out.push_back(MakeQuote(texts[i % 12], 1.1 + i, 1.2 + i, 1.15 + i, 1.3 + i, 1.0 + i, 1.1 + i, 1700000000 + i));
    return out;
  }
  void Scroll(UINT code, int thumb = 0) {
    // Sent as the bar would send it: code in the low word, thumb position in the high word, and
    // the bar's window in lParam. The thumb therefore has 16 bits, enough for the positions used
    // here.
    Host().SendMessage(WM_VSCROLL, MAKEWPARAM(code, thumb), LPARAM(Host().m_pScrollBar->m_hWnd));
  }
  std::vector<LoggedMsg> Notes() {
    // Pumps first, so posted notices and timers already due are counted. The result is everything
    // since view.log was last cleared, not just what is new, which is why the expected sizes in
    // the scroll test add up.
    PumpMessages();
    return view.Of(CTradeVirtualWnd::kBoardNotify);
  }

  // Must stay ahead of the journal, whose initializer asks it for a path. In the same way
  // `metrics` comes before `useMetrics`, which keeps its address.
  TempHome home;
  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics useMetrics{&metrics};
  FakeTrading trading;
  FakeMarket market;
  RecordingOrders orders;
  RecordingWnd view;
  Log log;
  std::unique_ptr<TestBoard> board;
  LogJournal journal{home.Path("log/board.txt")};
};

// The range is rows * 136 + 6. Nine items in 3 columns need 3 rows, or 414 pixels; that is more
// than 200, so a fourth row is added and the range becomes 4 * 136 + 6 = 550. Where everything
// fits, no row is added and the range is 0.
TEST_F(TileBoardTest, LayoutOfColumnsRowsAndTheScrollRange) {
  const struct {
    int width, height, items;
    bool barBefore;
    int columns, rows, max, page;
    bool bar;
  } cases[] = {
      {700, 200, 9, true, 3, 4, 550, 200, true},   // a visible bar leaves (700 - 16 - 6) / 204 = 3
      {700, 200, 5, true, 3, 3, 414, 200, true},   // 2 rows of 136 + 6 do not fit 200: one more row
      {900, 400, 2, false, 2, 1, 0, 0, false},     // a single row: as many columns as items
      {700, 600, 6, false, 3, 2, 0, 0, false},     // everything fits
  };
  for (const auto& c : cases) {
    MakeBoard(c.width, c.height);
    // Starts from a board that is already scrolled with its bar showing, so the new count is laid
    // out over an earlier state and not only on a fresh board.
    if (c.barBefore) {
      board->SetTileCount(20);
      Scroll(SB_LINEDOWN);
    }
    board->SetTileCount(c.items);
    const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) + " " + std::to_string(c.items);
    EXPECT_EQ(Host().m_nColumns, c.columns) << where;
    EXPECT_EQ(Host().m_nRows, c.rows) << where;
    SCROLLINFO own, bar;
    // The host keeps its own scroll data beside that of the bar control. Both are read because
    // they have to agree on the range.
    Host().GetScrollInfo(SB_VERT, &own, SIF_ALL);
    Host().m_pScrollBar->GetScrollInfo(&bar, SIF_ALL);
    EXPECT_EQ(own.nMax, c.max) << where;
    EXPECT_EQ(bar.nMax, c.max) << where;
    EXPECT_EQ(int(bar.nPage), c.page) << where;
    EXPECT_EQ(Host().IsVScrollBarVisible(), c.bar) << where;
    if (!c.bar) { EXPECT_EQ(Host().m_nScrollPos, 0) << where; }
    board.reset();
  }
}

TEST_F(TileBoardTest, ScrollingByRowsPagesThumbAndWheel) {
  MakeBoard(700, 300);
  // 20 items in 3 columns take 7 rows, plus the added one: 8 * 136 + 6 = 1094. The last position
  // is the range less a page, 1094 - 300 = 794, and moves beyond it stop there, as from 700 by a
  // page to 794 instead of 1000.
  board->SetTileCount(20);  // 7 rows of 3 and a cut eighth: range 0..1094, page 300, positions to 794
  ASSERT_EQ(Host().m_nColumns, 3);
  const struct {
    UINT code;
    int thumb;
    int start, end;
  } cases[] = {
      {SB_LINEDOWN, 0, 0, 136},     {SB_LINEUP, 0, 136, 0},       {SB_LINEUP, 0, 0, 0},
      {SB_PAGEDOWN, 0, 10, 310},    {SB_PAGEUP, 0, 310, 10},      {SB_THUMBTRACK, 400, 0, 400},
      {SB_THUMBTRACK, 900, 0, 794}, {SB_TOP, 0, 500, 0},          {SB_BOTTOM, 0, 0, 794},
      {SB_PAGEDOWN, 0, 700, 794},
  };
  for (const auto& c : cases) {
    // Each case is first put at its own start through the thumb, so no case depends on where the
    // one before it ended.
    Scroll(SB_THUMBTRACK, c.start);
    ASSERT_EQ(Host().m_nScrollPos, c.start);
    Scroll(c.code, c.thumb);
    EXPECT_EQ(Host().m_nScrollPos, c.end) << c.code << " from " << c.start;
    EXPECT_EQ(Host().GetScrollPos(SB_VERT), c.end);
    EXPECT_EQ(Host().m_pScrollBar->GetScrollPos(), c.end);
  }
  // Dragging the bar's thumb: tracked, then SB_THUMBPOSITION at the tracking position.
  Scroll(SB_TOP);
  auto* bar = qobject_cast<QScrollBar*>(WidgetOfWindow(Host().m_pScrollBar->m_hWnd));
  ASSERT_NE(bar, nullptr);
  // Goes through the Qt scroll bar itself instead of a made-up message, so the path from the
  // widget to the host is tested too. The target 272 is two rows of 136.
  bar->setSliderDown(true);
  bar->setSliderPosition(272);
  bar->setSliderDown(false);
  EXPECT_EQ(Host().m_nScrollPos, 272);

  // A wheel notch towards the user scrolls one row down.
  Scroll(SB_TOP);
  // The wheel delta is a signed value in the high word. The casts through short and WORD keep the
  // bits of -120 without letting the sign spill into the low word.
  Host().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(-120))), 0);
  EXPECT_EQ(Host().m_nScrollPos, 136);
  Host().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(Host().m_nScrollPos, 0);
}

TEST_F(TileBoardTest, ScrollNoticesToTheView) {
  MakeBoard(700, 300);
  board->SetTileCount(20);
  Host().m_bScrollNotify = 1;
  view.log.clear();
  PumpMessages();
  view.log.clear();

  // Two pixels or less: nothing; more: (1, 0) at once and (1, 1) a second after the last move.
  Scroll(SB_THUMBTRACK, 2);
  EXPECT_TRUE(Notes().empty());
  Scroll(SB_THUMBTRACK, 50);
  std::vector<LoggedMsg> notes = Notes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].wParam, 1u);
  EXPECT_EQ(notes[0].lParam, 0);
  // Timeline: the first move is at 0 ms and the second at 600. At 1200 only 600 ms have passed
  // since the second, so the closing notice is still due; at 1600 its full second is over and (1,
  // 1) arrives.
  vclock::Advance(600);
  Scroll(SB_THUMBTRACK, 200);
  vclock::Advance(600);
  EXPECT_EQ(Notes().size(), 2u) << "the second move restarted the second";
  vclock::Advance(400);
  notes = Notes();
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[2].wParam, 1u);
  EXPECT_EQ(notes[2].lParam, 1);

  // A size change tells the view too.
  view.log.clear();
  Host().MoveWindow(0, 0, 650, 280, TRUE);
  notes = Notes();
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes[0].lParam, 0);
}

// Tile i keeps item i: scrolling hides the rows above and moves the rest up.
TEST_F(TileBoardTest, ScrolledTilesShowTheirOwnProducts) {
  MakeBoard(650, 300);
  board->SetTileCount(10);
  trading.settings.TradeMode = 1;
  board->ResetTileSize();
  // The boxes have to be showing before the scroll, or finding them hidden afterwards would prove
  // nothing.
  board->ShowVolumeBoxes();
  market.page = Page(10);
  PageInfo tab{u"外汇", 0x080302};
  board->UpdateRptMarketData(&tab, 0, TRUE);
  ASSERT_EQ(Host().m_nColumns, 3);

  Scroll(SB_THUMBTRACK, 150);
  // Drawing goes by whole rows: 150 / 136 is 1, so one row of 3 tiles is skipped and tile 3 comes
  // first. The remaining 14 pixels do not shift it, as its rectangle starts at 6,6.
  EXPECT_EQ(Host().m_nFirstVisible, 3);
  CTradeCell* topLeft = Host().m_tiles[3];
  EXPECT_EQ(CRect(topLeft->m_rect), CRect(6, 6, 204, 136));
  EXPECT_EQ(topLeft->m_quote.code, market.page[3].codeId);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(Host().m_tiles[std::size_t(i)]->m_bVisible) << i;
    // The volume box is a window of its own, so the tile's m_bVisible says nothing about it and it
    // must be checked separately.
    EXPECT_FALSE(Host().m_tiles[std::size_t(i)]->m_pCombo->IsWindowVisible()) << i;
  }

  Host().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  Host().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  Host().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  // Hover and selection are indexes into m_tiles, not places on the screen: the top left slot now
  // gives 3, not 0.
  EXPECT_EQ(Host().m_nHover, 3);
  EXPECT_EQ(Host().m_nSelected, 3);

  CTradeCell* doubleClicked = nullptr;
  view.handler = [&](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The board notice also serves for scrolling, with wParam 1. Only wParam 0 is the double
    // click, and there lParam points to a tile pointer, so it must not be read that way for other
    // notices.
    if (msg != CTradeVirtualWnd::kBoardNotify || wParam != 0) return false;
    doubleClicked = *reinterpret_cast<CTradeCell**>(lParam);
    *result = 1;
    return true;
  };
  Host().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(56, 16));
  Host().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(56, 16));
  EXPECT_EQ(doubleClicked, topLeft);
  // On a price button the double click is the tile's own.
  doubleClicked = nullptr;
  Host().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 80));
  Host().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 80));
  EXPECT_EQ(doubleClicked, nullptr);
  // The handler refers to a local variable while the view lives on until after the test body. It
  // has to be removed before that variable goes out of scope.
  view.handler = nullptr;
}

TEST_F(TileBoardTest, ThePoolReusesParkedTiles) {
  MakeBoard(700, 300);
  // Traced: going from 5 tiles to 2 parks from the back, giving spares 4, 3, 2. Going to 4 takes
  // spares from the front, so 4 and 3 join after 0 and 1. A count of -1 changes nothing. Going to
  // 6 uses spare 2 and only then makes a new tile, number 5.
  const struct {
    int count;
    std::vector<int> active, spare;
    int made;
  } steps[] = {
      {0, {}, {}, 0}, {5, {0, 1, 2, 3, 4}, {}, 5}, {2, {0, 1}, {4, 3, 2}, 5}, {4, {0, 1, 4, 3}, {2}, 5},
      {-1, {0, 1, 4, 3}, {2}, 5}, {6, {0, 1, 4, 3, 2, 5}, {}, 6},
  };
  auto numbers = [](const std::list<CTradeCell*>& tiles) {
    std::vector<int> out;
    for (CTradeCell* t : tiles) out.push_back(static_cast<RecordingTile*>(t)->number());
    return out;
  };
  for (const auto& s : steps) {
    board->SetTileCount(s.count);
    EXPECT_EQ(numbers(board->m_activeTiles), s.active) << s.count;
    EXPECT_EQ(numbers(board->m_spareTiles), s.spare) << s.count;
    EXPECT_EQ(int(board->made.size()), s.made) << s.count;
    ASSERT_EQ(Host().m_tiles.size(), board->m_activeTiles.size());
    // The host's array must hold the same tiles in the same order as the active list, since its
    // indexes stand for the board's tiles.
    EXPECT_TRUE(std::equal(Host().m_tiles.begin(), Host().m_tiles.end(), board->m_activeTiles.begin()));
    for (CTradeCell* spare : board->m_spareTiles) EXPECT_FALSE(spare->m_bVisible);
  }

  // The volume boxes show after the posted 0x465, in quick-trade modes 1 and 2 only.
  for (int mode : {0, 1, 2}) {
    trading.settings.TradeMode = mode;
    // From the second mode on the board already has 4 tiles. Passing through 3 makes the next call
    // a real change of count.
    board->SetTileCount(3);
    board->SetTileCount(4);
    PumpMessages();
    for (CTradeCell* tile : Host().m_tiles)
      EXPECT_EQ(tile->m_pCombo->IsWindowVisible() != FALSE, mode != 0) << "mode " << mode;
  }
}

TEST_F(TileBoardTest, PagesRequestsAndDistribution) {
  MakeBoard(700, 300);
  board->SetTileCount(3);
  // Expected request ids are counted from the value found here, because the counter is shared and
  // is not reset by this test.
  const int first = MarketRequestCounter.load();
  PageInfo watch{u"自选", 255};
  PageInfo forex{u"外汇", 0x080302};

  // Not active: {0, 0, 0}; active: {remembered id, block, next id}, the counter moving once.
  market.page = Page(3);
  board->UpdateRptMarketData(&forex, 0, FALSE);
  board->UpdateRptMarketData(&forex, 0, TRUE);
  board->UpdateRptMarketData(&watch, 0, TRUE);
  board->SetSort(26, 0);
  board->UpdateRptMarketData(&watch, 0, FALSE);
  ASSERT_EQ(market.reads.size(), 4u);
  // Row 2 shows the handover: the id remembered from the forex request (`first`) and that page's
  // key 0x080302 go along with the new id first + 1. Key 255 is read as a block with 0 in
  // firstOrCount, the other key with 100. SetSort(26, 0) turns up as sort key 26 and order 2.
  const struct {
    bool block;
    DWORD typeKey;
    WORD sortKey, order, firstOrCount;
    int activeId;
    DWORD cancelWord;
    int nextId;
    bool subscribe;
  } reads[] = {
      {false, 0x080302, 0, 1, 100, 0, 0, 0, false},
      {false, 0x080302, 0, 1, 100, 0, 0, first, true},
      {true, 255, 0, 1, 0, first, 0x080302, first + 1, true},
      {true, 255, 26, 2, 0, 0, 0, 0, false},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    const FakeMarket::Read& r = market.reads[i];
    EXPECT_EQ(r.block, reads[i].block) << i;
    EXPECT_EQ(r.typeKey, reads[i].typeKey) << i;
    EXPECT_EQ(r.sortKey, reads[i].sortKey) << i;
    EXPECT_EQ(r.order, reads[i].order) << i;
    EXPECT_EQ(r.firstOrCount, reads[i].firstOrCount) << i;
    EXPECT_EQ(r.slot.activeId, reads[i].activeId) << i;
    EXPECT_EQ(r.slot.cancelWord, reads[i].cancelWord) << i;
    EXPECT_EQ(r.slot.nextId, reads[i].nextId) << i;
    EXPECT_EQ(r.subscribe, reads[i].subscribe) << i;
  }
  EXPECT_EQ(MarketRequestCounter.load(), first + 2);
  EXPECT_EQ(market.reads[2].name, u"自选");

  // Distribution: unknown codes skipped, a record without data resets its tile, tiles left
  // over are reset; the result says whether a tile was reset.
  MarketItem unknown = MakeQuote("ZZZUSD", 1, 2, 1);
  MarketItem empty = MakeQuote("GBPUSD", 1, 2, 1);
  empty.precedence = 0;
  // In the second case the unknown record uses up no tile, so the record without data falls to
  // tile 1, and tile 2 is left over. An empty page resets all three tiles but still returns 0, so
  // 0 does not mean that nothing was reset.
  const struct {
    std::vector<MarketItem> page;
    std::vector<std::string> calls;
    int result;
  } cases[] = {
      {Page(3), {"0:Quote XAUUSD", "1:Quote XAGUSD", "2:Quote EURUSD"}, 0},
      {{Page(1)[0], unknown, empty},
       {"0:Quote XAUUSD", "1:Reset", "1:Buttons", "1:State", "1:Skins", "2:Reset", "2:Buttons", "2:State", "2:Skins"},
       1},
      {{}, {"0:Reset", "0:Buttons", "0:State", "0:Skins", "1:Reset", "1:Buttons", "1:State", "1:Skins", "2:Reset",
            "2:Buttons", "2:State", "2:Skins"},
       0},
  };
  for (const auto& c : cases) {
    market.page = c.page;
    log.clear();
    EXPECT_EQ(board->UpdateRptMarketData(&forex, 0, FALSE), c.result);
    EXPECT_EQ(log, c.calls);
  }

  // More records than tiles: 1 when the first record's code is the one at the last tile's place.
  std::vector<MarketItem> longer = Page(5);
  EXPECT_EQ(board->UpdateRptMarketData(&forex, 0, FALSE), 0);
  market.page = longer;
  // With 3 tiles the last tile's place is index 2, so the first record is copied there. The same
  // page read under key 255 gives 0: the repeat counts for the forex page only.
  market.page[2] = market.page[0];
  EXPECT_EQ(board->UpdateRptMarketData(&forex, 0, FALSE), 1);
  EXPECT_EQ(board->UpdateRptMarketData(&watch, 0, FALSE), 0);

  std::vector<std::string> lines;
  journal.Sync();
  for (const std::string& e : journal.entries)
    if (e.find("UpdateRptMarketData") != std::string::npos) lines.push_back(e);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "5 CDeepReportWnd::UpdateRptMarketData(). Active:0");
  EXPECT_EQ(lines[1], "5 CDeepReportWnd::UpdateRptMarketData(). Active:1");
}

TEST_F(TileBoardTest, CancelAndCollectedCodes) {
  MakeBoard(700, 300);
  board->SetTileCount(3);
  PageInfo forex{u"外汇", 0x080302};
  market.page = Page(3);

  // Without a bound data interface nothing is sent, but the request is forgotten.
  board->UpdateRptMarketData(&forex, 0, TRUE);
  ASSERT_TRUE(board->HasOpenRequest());
  board->CancelTileRequest();
  EXPECT_FALSE(board->HasOpenRequest());
  EXPECT_TRUE(FakeKDataLibrary::Quote().CallsOf(6).empty());

  CDataInterface::GetInstance()->BindLibraries(&FakeKDataLibrary::CandleEntry, &FakeKDataLibrary::QuoteEntry, {});
  // Cleared again after binding, so the cancel below is the only call of kind 6 that can be
  // counted.
  FakeKDataLibrary::ResetBoth();
  board->UpdateRptMarketData(&forex, 0, TRUE);
  const int id = board->m_nRequestId;
  journal.Take();
  board->CancelTileRequest();
  const auto cancels = FakeKDataLibrary::Quote().CallsOf(6);
  ASSERT_EQ(cancels.size(), 1u);
  CancelRecord sent;
  // The fake keeps a call as raw bytes. They are copied into a real record instead of being cast
  // in place, which avoids any question of alignment.
  std::memcpy(&sent, cancels[0].bytes.data(), sizeof sent);
  EXPECT_EQ(sent.cancelWord, 0x080302u);
  EXPECT_EQ(sent.codeId, 0);
  EXPECT_EQ(sent.requestId, id);
  EXPECT_EQ(journal.TakeLog(), std::vector<std::string>{"3 REQ Cancel, ID:" + std::to_string(id) + ", CodeID:0."});
  // The first cancel has already forgotten the request, so a second one sends nothing and the
  // count stays at 1.
  board->CancelTileRequest();
  EXPECT_EQ(FakeKDataLibrary::Quote().CallsOf(6).size(), 1u);

  // Two boards keep their own requests: closing one leaves the other's live page alone.
  TestBoard other(log);
  ASSERT_TRUE(other.Create(CRect(0, 0, 700, 300), &view, 0));
  other.SetTileCount(3);
  board->UpdateRptMarketData(&forex, 0, TRUE);
  other.UpdateRptMarketData(&forex, 0, TRUE);
  const int otherId = other.m_nRequestId;
  // Both boards draw ids from the same counter. The ids must differ, or the checks below could not
  // tell whose request was cancelled.
  ASSERT_NE(otherId, board->m_nRequestId);
  board->CancelTileRequest();
  EXPECT_TRUE(other.HasOpenRequest());
  EXPECT_EQ(other.m_nRequestId, otherId);
  ASSERT_EQ(FakeKDataLibrary::Quote().CallsOf(6).size(), 2u);
  std::memcpy(&sent, FakeKDataLibrary::Quote().CallsOf(6)[1].bytes.data(), sizeof sent);
  EXPECT_NE(sent.requestId, otherId);
  other.CancelTileRequest();
  other.DestroyWindow();
  journal.Take();

  std::vector<int> codes;
  EXPECT_EQ(board->CollectTradableCodes(&codes), 0);
  EXPECT_EQ(codes, (std::vector<int>{market.page[0].codeId, market.page[1].codeId, market.page[2].codeId}));
  // The fourth tile has not been given a quote, which turns the result to -1. The list still has 3
  // entries, so the call does not add to what the previous one left there.
  board->SetTileCount(4);
  EXPECT_EQ(board->CollectTradableCodes(&codes), -1);
  EXPECT_EQ(codes.size(), 3u);
}

TEST_F(TileBoardTest, TheBoardsMessages) {
  MakeBoard(700, 300);
  board->SetTileCount(2);
  log.clear();
  const struct {
    WPARAM kind;
    std::vector<std::string> calls;
  } cases[] = {
      {1, {"0:Refresh", "0:Skins", "1:Refresh", "1:Skins"}},
      {16, {"0:Refresh", "0:Skins", "1:Refresh", "1:Skins"}},
      {13, {"0:Host 13", "0:Refresh", "1:Host 13", "1:Refresh"}},
      {23, {"0:Language", "1:Language"}},
      {36, {"0:Settings", "0:State", "1:Settings", "1:State"}},
      {152, {"0:Buttons", "0:State", "1:Buttons", "1:State"}},
      {2, {}},
      {999, {}},
  };
  for (const auto& c : cases) {
    log.clear();
    // The answer is 1 for every kind, even for those no tile hears about, such as 2 and 999. The
    // result therefore cannot tell whether a kind was handled.
    EXPECT_EQ(board->SendMessage(WM_USER + 1, c.kind, 0), 1) << c.kind;
    EXPECT_EQ(log, c.calls) << c.kind;
  }

  // The host's rows changed: the tile count is set again from the host's item count.
  log.clear();
  // Sets the host's own count first, as the message carries only the control id and no number. The
  // board then reads 3 from the host and grows from 2 tiles.
  Host().m_nItemCount = 3;
  EXPECT_EQ(board->SendMessage(CDeepReportWnd::kRowsChanged, CTradeVirtualWnd::kControlId, 0), 0);
  EXPECT_EQ(board->m_activeTiles.size(), 3u);

  // The skin timer re-skins pending sides.
  log.clear();
  vclock::Advance(CDeepReportWnd::kSkinMs);
  PumpMessages();
  EXPECT_EQ(std::count(log.begin(), log.end(), "2:Pending"), 1);

  // A right click on the host reaches the view as the board's NM_RCLICK.
  std::vector<std::pair<UINT_PTR, UINT>> notes;
  view.handler = [&](UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
    if (msg != WM_NOTIFY) return false;
    const auto* h = reinterpret_cast<const NMHDR*>(lParam);
    notes.push_back({h->idFrom, h->code});
    EXPECT_EQ(h->hwndFrom, board->m_hWnd);
    *result = 0;
    return true;
  };
  Host().SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 250));
  view.handler = nullptr;
  EXPECT_EQ(notes, (std::vector<std::pair<UINT_PTR, UINT>>{{CDeepReportWnd::kControlId, UINT(NM_RCLICK)}}));
}

TEST_F(TileBoardTest, HostMouseRoutesPressesDragsAndRightClicks) {
  MakeBoard(700, 300);
  board->SetTileCount(20);
  RecordingDrag drag;
  Host().m_pDragHandler = &drag;
  auto screen = [&](int x, int y) {
    POINT p{x, y};
    Host().ClientToScreen(&p);
    return RecordingDrag::P(p.x, p.y);
  };

  // A press on tile 1 outside its buttons: captured, selected, told, and a drag may start.
  log.clear();
  Host().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(230, 16));
  Host().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(230, 16));
  EXPECT_EQ(CWnd::GetCapture(), &Host());
  EXPECT_EQ(Host().m_nCaptured, 1);
  EXPECT_EQ(log, (Log{"1:Move 20,10", "1:Select", "1:Down 20,10"}));
  ASSERT_EQ(drag.calls, std::vector<std::string>{"Begin " + screen(230, 16) + " 20,10"});

  // Moves while dragging hand the tile's screen rectangle less a pixel.
  Host().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 100));
  // Tile 1 spans 210..408 by 6..136: its left edge is 6 + 204 and its width 198. Each side moves
  // in by one pixel before the corners are converted to the screen.
  POINT tl{210 + 1, 6 + 1}, br{408 - 1, 136 - 1};
  Host().ClientToScreen(&tl);
  Host().ClientToScreen(&br);
  EXPECT_EQ(drag.calls.back(), "Move " + screen(300, 100) + " " + RecordingDrag::P(tl.x, tl.y) + "-" +
                                   RecordingDrag::P(br.x, br.y));
  Host().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(320, 110));
  EXPECT_EQ(drag.calls.back(), "End " + screen(320, 110) + " 0");
  // Releasing the button also gives up the capture, and losing the capture can end a drag as well.
  // The count makes sure the handler hears of the end only once.
  EXPECT_EQ(std::count_if(drag.calls.begin(), drag.calls.end(), [](auto& c) { return c.rfind("End", 0) == 0; }), 1);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_EQ(Host().m_nCaptured, -1);

  // A press on a price button starts no drag; losing the capture while dragging drops at the cursor.
  drag.calls.clear();
  Host().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 80));
  Host().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 80));
  EXPECT_TRUE(drag.calls.empty());
  // No drag was begun by the button press, so the state is set by hand. When the view takes the
  // capture, the host has no mouse message to go by and uses the cursor position set here.
  drag.dragging = true;
  CCursorService::Instance().SetPosition({444, 333});
  view.SetCapture();
  EXPECT_EQ(drag.calls, std::vector<std::string>{"End 444,333 0"});
  ReleaseCapture();

  // Right clicks: inside the client NM_RCLICK (55000) reaches the board; not in the bar's strip.
  ASSERT_TRUE(Host().IsVScrollBarVisible());
  int rclicks = 0;
  auto countRclick = [&](int x, int y) {
    const std::size_t before = view.log.size();
    Host().SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
    Host().SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(x, y));
    for (std::size_t i = before; i < view.log.size(); ++i) rclicks += view.log[i].message == WM_NOTIFY;
  };
  countRclick(650, 200);
  EXPECT_EQ(rclicks, 1);
  // The bar takes the last 16 pixels, from 684 to 700, so 690 lies in its strip while 650 is still
  // client area. The counter adds up over both clicks, so staying at 1 means the second one sent
  // nothing.
  countRclick(690, 200);
  EXPECT_EQ(rclicks, 1);

  // Leaving the window clears the hover.
  Host().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(230, 16));
  ASSERT_EQ(Host().m_nHover, 1);
  log.clear();
  Host().SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(Host().m_nHover, -1);
  EXPECT_EQ(log, Log{"1:Leave"});
}

TEST_F(TileBoardTest, TipAndVolumeBoxRefresh) {
  // The tip: shown for a second, then hidden, telling its parent when asked to.
  CDlgTips tip;
  ASSERT_TRUE(tip.Create(&view));
  view.log.clear();
  for (BOOL notify : {TRUE, FALSE}) {
    tip.Show(TRUE, u"单击", notify);
    EXPECT_TRUE(tip.IsWindowVisible());
    EXPECT_EQ(tip.m_strText.Str(), u"单击");
    // One millisecond short of the second, then the last one: the two steps pin the delay at 1000
    // ms from both sides.
    vclock::Advance(999);
    PumpMessages();
    EXPECT_TRUE(tip.IsWindowVisible());
    vclock::Advance(1);
    PumpMessages();
    EXPECT_FALSE(tip.IsWindowVisible());
    const std::vector<LoggedMsg> posted = view.Of(WM_USER + 1);
    ASSERT_EQ(posted.size(), notify ? 1u : 0u);
    if (notify) { EXPECT_EQ(posted[0].wParam, WPARAM(CDlgTips::kHiddenKind)); }
    if (notify) { EXPECT_EQ(posted[0].lParam, 0); }
    view.log.clear();
  }
  tip.Show(TRUE, u"x", TRUE);
  tip.Show(FALSE, u"", TRUE);
  EXPECT_FALSE(tip.IsWindowVisible());

  // The host's tip sits at the rectangle it is given.
  MakeBoard(700, 300);
  board->SetTileCount(2);
  Host().ShowTips(TRUE, u"单击", CRect(100, 120, 160, 140));
  EXPECT_TRUE(Host().m_dlgTips.IsWindowVisible());
  CRect where;
  Host().m_dlgTips.GetWindowRect(&where);
  // The tip's rectangle is given in the host's client coordinates, but GetWindowRect answers in
  // screen coordinates, so it is converted back before comparing.
  Host().ScreenToClient(&where);
  EXPECT_EQ(where, CRect(100, 120, 160, 140));
  EXPECT_EQ(Host().m_dlgTips.GetParent(), &Host());

  // Every shown volume box gets its whole text selected on 0x464 and on timer 2.
  trading.settings.TradeMode = 1;
  board->SetTileCount(3);
  PumpMessages();
  for (CTradeCell* tile : Host().m_tiles) {
    tile->m_pCombo->SetWindowText(u"1.00");
    tile->m_pCombo->SetEditSel(0, 0);
  }
  Host().SendMessage(CTradeVirtualWnd::kRefreshCombosMessage, 0, 0);
  // The selection packs its start in the low word and its end in the high word: 0 and 4 cover the
  // four characters of "1.00".
  for (CTradeCell* tile : Host().m_tiles) EXPECT_EQ(tile->m_pCombo->GetEditSel(), DWORD(MAKELONG(0, 4)));
  // Collapsed again, so that only the timer, and not the message above, can account for the
  // selection found at the end.
  for (CTradeCell* tile : Host().m_tiles) tile->m_pCombo->SetEditSel(0, 0);
  Host().RecalcLayout();
  vclock::Advance(CTradeVirtualWnd::kCombosMs);
  PumpMessages();
  for (CTradeCell* tile : Host().m_tiles) EXPECT_EQ(tile->m_pCombo->GetEditSel(), DWORD(MAKELONG(0, 4)));
}

TEST_F(TileBoardTest, PictureOfABoardScrolledByOneRow) {
  ScopedTextMetrics realFonts(nullptr);
  // Both text singletons are dropped so that the strings written below are read afresh, instead of
  // the ones loaded in SetUp. The files must be in place before SetLanguage.
  CLangPublic::GetInstance()->Release();
  CTextRes::DestroyInstance();
  for (const char* lib : {"langGB", "langBig5", "langEn"})
    home.Write(std::string("lang/") + lib + "/strings.txt",
               "301\t最新价\n310\t最高\n311\t最低\n338\t卖出价\n339\t买入价\n50285\t手数\n");
  CLangPublic::GetInstance()->SetLanguage(0);
  trading.settings.TradeMode = 1;
  MakeBoard(700, 300);
  for (RecordingTile* tile : board->made) tile->recording = false;
  // Seven tiles need 3 rows of 3 and one added, 4 * 136 + 6 = 550 pixels against a height of 300,
  // so the bar shows and the line down moves a full row.
  board->SetTileCount(7);
  PumpMessages();
  market.page = Page(7);
  PageInfo forex{u"外汇", 0x080302};
  board->UpdateRptMarketData(&forex, 0, FALSE);
  Scroll(SB_LINEDOWN);
  PumpMessages();
  ASSERT_TRUE(Host().IsVScrollBarVisible());
  CRect barRect;
  Host().m_pScrollBar->GetWindowRect(&barRect);
  Host().ScreenToClient(&barRect);
  EXPECT_EQ(barRect, CRect(684, 12, 700, 300));
  // Checks only that the picture could be written; its content is not compared with anything. The
  // view is drawn rather than the board, so the board appears in place within its parent.
  ASSERT_TRUE(RenderWindowToPng(&view, std::string(VRM2_TEST_OUTPUT_DIR) + "/quoteboard/tile-board.png"));
}

}  // namespace
