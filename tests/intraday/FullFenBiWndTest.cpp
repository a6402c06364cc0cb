// The full-window tick list over the hub's tick store: its column blocks, paging through the tick
// history with the refill from the other side, the volume filter and its controls, keys, the
// double click, the caption's width and XorColor.
#include <gtest/gtest.h>

#include "TickListTestKit.h"
#include "chartwnd/XorColor.h"
#include "intraday/FullFenBiWnd.h"

namespace {

// Checks the pure functions (layout, bound parsing, colour) against tables of inputs, and the list
// itself as a live window on a hosted screen. The window tests store ticks under small consecutive
// keys, open a list on the product, drive it by calls, keys or mouse messages, and compare the
// keys left in its buffer, so an expected page reads as a plain range of numbers. Ticks are stored
// before the list opens, because the first page is checked straight after. The paging script and
// the filter table each run on one window, so a row there starts from the state the row before it
// left.
constexpr int kLongName = 0x4C4F4E;

TEST(FullTickLayoutTest, BlocksAndColumnsShareTheWidth) {
  // The expected rows agree with (height - 60) / 20, never under one: 500 gives 22, 100 gives 2,
  // and 79 still gives 1. The block count has the same floor: 247 is a pixel short of the 248 a
  // block takes, yet one block is laid out. A block's width is the volume column's x plus its
  // width, as in 170 + 115 = 285; types 4 and 8 have a volume width of 0, so the two are equal.
  const struct {
    const char* what;
    int width, height, type;
    FullTickLayout layout;  // widths time, price, volume; x time, price, volume; block; blocks; rows
  } cases[] = {
      {"width 247: one block of the base widths", 247, 500, 1, {71, 71, 100, 6, 77, 148, 248, 1, 22}},
      {"width 520: two blocks, nothing spare", 520, 500, 1, {71, 71, 100, 6, 77, 148, 248, 2, 22}},
      {"spare pixels go to time, price, volume", 600, 500, 1, {82, 82, 115, 6, 88, 170, 285, 2, 22}},
      {"three blocks with volume", 900, 600, 1, {82, 82, 115, 6, 88, 170, 285, 3, 27}},
      {"type 8: no volume, seven blocks", 1200, 600, 8, {76, 76, 0, 6, 82, 158, 158, 7, 27}},
      {"type 4 like 8", 159, 100, 4, {71, 71, 0, 6, 77, 148, 148, 1, 2}},
      {"height 79: one row", 247, 79, 1, {71, 71, 100, 6, 77, 148, 248, 1, 1}},
      {"height 80: one row", 247, 80, 1, {71, 71, 100, 6, 77, 148, 248, 1, 1}},
      {"height 100: two rows", 247, 100, 1, {71, 71, 100, 6, 77, 148, 248, 1, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(LayoutTickColumns(c.width, c.height, c.type), c.layout) << c.what;
}

TEST(FullTickLayoutTest, VolumeBoundTexts) {
  // K and M act as three and six zeros written in place, not as factors: "1K5" becomes 10005 and a
  // lone "K" becomes 000, which is 0. "3MM" therefore has twelve zeros and is refused for leaving
  // the int range, like 2147483648. An empty text is valid and worth 0.
  const struct {
    const char16_t* text;
    bool valid;
    int value;
  } cases[] = {
      {u"", true, 0},          {u"10K", true, 10000},        {u"2M", true, 2000000},
      {u"0", true, 0},         {u"K", true, 0},              {u"1K5", true, 10005},
      {u"1.5K", false, 0},     {u"10k", false, 0},           {u" 10", false, 0},
      {u"-5", false, 0},       {u"2147483647", true, 2147483647},
      {u"2147483648", false, 0}, {u"99999999999999999999", false, 0}, {u"3MM", false, 0},
  };
  for (const auto& c : cases) {
    // Starts at a value no valid row expects, so a parser that accepts a text without writing its
    // result fails. For a refused text the value is not checked.
    int value = -1;
    EXPECT_EQ(ParseVolumeBound(c.text, &value), c.valid) << CString(c.text).ToUtf8();
    if (c.valid) { EXPECT_EQ(value, c.value) << CString(c.text).ToUtf8(); }
  }
}

TEST(FullTickLayoutTest, XorColorXorsTheThreeLowBytes) {
  // The third pair differs only in its top byte: a full XOR would give 0x26000000, and the
  // expected 0 shows that byte being dropped.
  const struct {
    COLORREF a, b, out;
  } cases[] = {
      {0x00112233, 0x00FFFFFF, 0x00EEDDCC},
      {0xFF123456, 0x00000000, 0x00123456},  // the top byte is always 0
      {0x12ABCDEF, 0x34ABCDEF, 0x00000000},
      {0x000000FF, 0x0000FF00, 0x0000FFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(XorColor(c.a, c.b), c.out);
}

class FullFenBiWndTest : public TickListTest {
 protected:
  void SetUp() override {
    TickListTest::SetUp();
    // The cast comes before the multiplication, so the product is worked out in 64 bits.
    vclock::SetTestClock(std::int64_t(kTickTime) * 1000, 1000);
    // The list's caption shows the product's display name, which is its trading name.
    trade.Know(kLongName, true, u"A Product With A Remarkably Long Trading Name", 2);
    File({Record(kGold, u"XAUUSD", 1, 3, 8, u"黄金", u"黃金", u"Gold"),
          Record(kCorn, u"C01", 1, 2, 1, u"玉米", u"玉米", u"Corn"),
          Record(kLongName, u"LNG", 1, 3, 8, u"长", u"長", u"Long")});
    Quote(kLongName, 10);
    MakeHost();
  }
  void TearDown() override {
    // The host goes down while the list objects still exist, because the screen was given their
    // addresses as children.
    DestroyHost();
    lists.clear();
    TickListTest::TearDown();
  }
  // An active list on the product.
  CFullFenBiWnd& Open(int product, int width, int height) {
    // The lists are held by pointer, so a reference returned earlier stays valid when the vector
    // grows. They live until TearDown, even when a test makes a new host for each case.
    lists.push_back(std::make_unique<CFullFenBiWnd>());
    CFullFenBiWnd& w = *lists.back();
    // Placed at the screen's origin, so that mouse positions sent to the screen are also positions
    // in the list.
    screen->AddChild(&w, nullptr, TRUE, RECT{0, 0, width, height});
    w.SetActive(TRUE);
    w.SetProduct(product);
    return w;
  }
  // What the paging state is: anchor, extra, forward.
  static std::vector<int> State(const CFullFenBiWnd& w) { return {w.m_nAnchorKey, w.m_bExtraTick, w.m_bForward}; }
  // Key of the tick just before the first one shown, or -1 when there is none. The flag must be
  // tested first: with no earlier tick, windowStart - 1 could point before the buffer.
  static int Earlier(const CFullFenBiWnd& w) {
    return w.m_bHasEarlier ? w.m_buffer.ticks[std::size_t(w.m_buffer.windowStart - 1)].index : -1;
  }
  // Ticks the check box as a click would, types the bounds and clicks apply.
  void Filter(CFullFenBiWnd& w, bool tick, const char16_t* lower, const char16_t* upper) {
    // A click toggles the box, so it is sent only when the state has to change.
    if ((w.m_filterCheck.GetCheck() == BST_CHECKED) != tick) w.m_filterCheck.SendMessage(BM_CLICK);
    w.m_lowerEdit.SetWindowText(lower);
    w.m_upperEdit.SetWindowText(upper);
    // The middle of the third button, which spans 560 to 590 until a long caption moves it; the
    // shift keeps the click on it.
    const int x = 575 + w.m_nCaptionShift;
    screen->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 20));
    screen->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 20));
  }
  std::vector<std::unique_ptr<CFullFenBiWnd>> lists;
};

// Both ends are included; a first above the last gives an empty list.
std::vector<int> FullFenBiWndRange(int first, int last) {
  std::vector<int> out;
  for (int k = first; k <= last; ++k) out.push_back(k);
  return out;
}

TEST_F(FullFenBiWndTest, PagingWalksTheHistoryAndAlwaysShowsAFullPage) {
  CDataInterface* di = BindFakes();
  (void)di;
  SaveTicks(kGold, Ticks(1, 12));
  CFullFenBiWnd& w = Open(kGold, 159, 160);  // one block of five rows
  ASSERT_EQ(w.GetCapacity(), 5);
  EXPECT_EQ(Keys(w.m_buffer), FullFenBiWndRange(8, 12));
  EXPECT_EQ(Earlier(w), 7);  // read one more, kept to compare with
  EXPECT_EQ(State(w), (std::vector<int>{-1, 0, 0}));
  // Drops the requests sent by opening the list, so that the check after PageNewer sees only what
  // that call asks for.
  Requests();

  w.PageNewer();  // following the newest: nothing
  EXPECT_EQ(Keys(w.m_buffer), FullFenBiWndRange(8, 12));
  EXPECT_TRUE(Requests().empty());

  // The anchor is the tick at the edge of the page being left, and is not itself on the new page.
  // Going older from 8..12 anchors at 8 and shows 3..7; going older again anchors at 3, where only
  // 1 and 2 remain, so the page is filled up to 1..5 while the anchor stays 3. Going newer anchors
  // at 5 and shows 6..10; the next step finds only 11 and 12, so the list drops its anchor and
  // shows the newest five.
  const struct {
    const char* what;
    void (CFullFenBiWnd::*step)();
    std::vector<int> keys;
    int earlier;
    std::vector<int> state;
  } script[] = {
      {"older: ends before the first shown", &CFullFenBiWnd::PageOlder, FullFenBiWndRange(3, 7), 2, {8, 1, 0}},
      {"older at the oldest: filled forward from it", &CFullFenBiWnd::PageOlder, FullFenBiWndRange(1, 5), -1, {3, 1, 0}},
      {"newer: starts after the last shown", &CFullFenBiWnd::PageNewer, FullFenBiWndRange(6, 10), 5, {5, 1, 1}},
      {"newer, short: filled back from the newest, following it", &CFullFenBiWnd::PageNewer, FullFenBiWndRange(8, 12), 7,
       {-1, 0, 0}},
  };
  for (const auto& s : script) {
    (w.*s.step)();
    EXPECT_EQ(Keys(w.m_buffer), s.keys) << s.what;
    EXPECT_EQ(Earlier(w), s.earlier) << s.what;
    EXPECT_EQ(State(w), s.state) << s.what;
  }
  // New ticks reach a list that follows the newest.
  SaveTicks(kGold, Ticks(13, 14));
  w.UpdateData(kGold, FALSE);
  // With no anchor the page moves along with the store: the last five of fourteen ticks.
  EXPECT_EQ(Keys(w.m_buffer), FullFenBiWndRange(10, 14));
}

TEST_F(FullFenBiWndTest, PagesAskTheStoreForWhatTheyLack) {
  BindFakes();
  SaveTicks(kGold, Ticks(1, 12));
  CFullFenBiWnd& w = Open(kGold, 159, 160);
  const std::string gold = std::to_string(kGold);
  std::vector<std::string> requests = Requests();
  ASSERT_FALSE(requests.empty());
  // Following: six ticks back from the newest, under the list's request id.
  EXPECT_EQ(requests.back(), "tick " + std::to_string(w.m_nRequestId) + " " + gold + " -1 -6");
  w.PageOlder();
  w.PageOlder();  // three ticks where seven were read: the store asks for the four before the oldest
  requests = Requests();
  ASSERT_FALSE(requests.empty());
  // Anchored at 3, the read wants seven ticks: the anchor, five rows and one earlier. The store
  // has 3, 2 and 1, so four are missing before key 1.
  EXPECT_EQ(requests.back(), "tick " + std::to_string(w.m_nRequestId) + " " + gold + " 1 -4");
}

TEST_F(FullFenBiWndTest, TheFilterTakesValidBoundsOnly) {
  std::vector<TickRecord> ticks;
  // The volumes sit on and just beside the bounds: 2000000 passes an upper bound of 2M and 2000001
  // does not. Floats hold both exactly, being below 2 to the power 24.
  const float volumes[] = {5000, 10000, 500000, 2000000, 2000001, 7};
  for (int k = 0; k < 6; ++k) {
    ticks.push_back(Ticks(k + 1, k + 1)[0]);
    ticks.back().volume = volumes[k];
  }
  SaveTicks(kCorn, ticks);
  CFullFenBiWnd& w = Open(kCorn, 900, 600);
  ASSERT_EQ(Keys(w.m_buffer), FullFenBiWndRange(1, 6));
  // A refused pair leaves the earlier bounds in force, so the four refused rows all expect the
  // first row's 10000 and 2000000; reordering the table would break them. A stored upper bound of
  // 0 means no limit, which is why an empty upper text is accepted while "K", typed but worth 0,
  // is refused.
  const struct {
    const char* what;
    bool tick;
    const char16_t* lower;
    const char16_t* upper;
    float low, high;  // the bounds afterwards
    std::vector<int> keys;
  } cases[] = {
      {"10K to 2M", true, u"10K", u"2M", 10000, 2000000, {2, 3, 4}},
      {"lower above upper: refused", true, u"5M", u"10K", 10000, 2000000, {2, 3, 4}},
      {"a point: refused", true, u"1.5K", u"", 10000, 2000000, {2, 3, 4}},
      {"upper worth 0: refused", true, u"", u"K", 10000, 2000000, {2, 3, 4}},
      {"beyond the int range: refused", true, u"1", u"99999999999", 10000, 2000000, {2, 3, 4}},
      {"only a lower bound", true, u"500K", u"", 500000, 0, {3, 4, 5}},
      {"empty texts: no bounds", true, u"", u"", 0, 0, FullFenBiWndRange(1, 6)},
      {"only an upper bound", true, u"", u"10000", 0, 10000, {1, 2, 6}},
      {"unticked: no bounds whatever is typed", false, u"junk", u"5M", 0, 0, FullFenBiWndRange(1, 6)},
  };
  for (const auto& c : cases) {
    Filter(w, c.tick, c.lower, c.upper);
    EXPECT_EQ(w.m_fLowerVolume, c.low) << c.what;
    EXPECT_EQ(w.m_fUpperVolume, c.high) << c.what;
    EXPECT_EQ(Keys(w.m_buffer), c.keys) << c.what;
  }
}

TEST_F(FullFenBiWndTest, TheCheckBoxEnablesTheBoundsAndResetClearsEverything) {
  SaveTicks(kCorn, Ticks(1, 40, {1.0f}, 3));
  CFullFenBiWnd& w = Open(kCorn, 900, 200);
  EXPECT_FALSE(w.m_lowerEdit.IsWindowEnabled());
  EXPECT_FALSE(w.m_upperEdit.IsWindowEnabled());
  w.m_filterCheck.SendMessage(BM_CLICK);  // a click: the screen hands its command to the list
  EXPECT_TRUE(w.m_lowerEdit.IsWindowEnabled());
  EXPECT_TRUE(w.m_upperEdit.IsWindowEnabled());
  Filter(w, true, u"2", u"4");
  w.PageOlder();
  // Makes sure the list has really left the newest page; otherwise the paging check after the
  // reset would pass without the reset doing anything.
  ASSERT_NE(w.m_nAnchorKey, -1);
  w.m_filterCheck.SendMessage(BM_CLICK);
  EXPECT_FALSE(w.m_lowerEdit.IsWindowEnabled());
  // Ticked again so that the reset starts from a checked box with enabled edits and has both to
  // undo.
  w.m_filterCheck.SendMessage(BM_CLICK);
  w.ResetFilter();
  EXPECT_EQ(w.m_filterCheck.GetCheck(), BST_UNCHECKED);
  EXPECT_FALSE(w.m_lowerEdit.IsWindowEnabled());
  EXPECT_FALSE(w.m_upperEdit.IsWindowEnabled());
  EXPECT_EQ(w.m_fLowerVolume, 0.0f);
  EXPECT_EQ(w.m_fUpperVolume, 0.0f);
  EXPECT_EQ(State(w), (std::vector<int>{-1, 0, 0}));
  EXPECT_EQ(w.m_nPrevPageKey, -1);
}

TEST_F(FullFenBiWndTest, KeysPageAndEscapeReturnsAChartViewToItsPreviousMode) {
  SaveTicks(kGold, Ticks(1, 12));
  // A previous mode of -1 means none was kept, and Escape then falls back to mode 0. A tick detail
  // view makes no switch, even with a previous mode set.
  const struct {
    int kind;
    int previous;
    std::vector<int> switches;
  } cases[] = {
      {kBusinessKindKLine, -1, {0}},
      {kBusinessKindKLine, 2, {2}},
      {kBusinessKindKLine, 1, {1}},
      {kBusinessKindTickView, 2, {}},
  };
  for (const auto& c : cases) {
    // Each case gets a new page, so the recorded switches are its own alone.
    MakeHost(c.kind, 400, 300);
    page->previousMode = c.previous;
    CFullFenBiWnd& w = Open(kGold, 159, 160);
    // Page Down goes back in time and Page Up returns towards the newest.
    w.OnKeyDown(VK_NEXT);
    EXPECT_EQ(Keys(w.m_buffer), FullFenBiWndRange(3, 7)) << c.kind;
    w.OnKeyDown(VK_PRIOR);
    EXPECT_EQ(Keys(w.m_buffer), FullFenBiWndRange(8, 12)) << c.kind;
    w.OnKeyDown(VK_ESCAPE);
    EXPECT_EQ(page->switches, c.switches) << c.kind << " " << c.previous;
  }
}

TEST_F(FullFenBiWndTest, ADoubleClickTogglesOnlyATickDetailView) {
  SaveTicks(kGold, Ticks(1, 12));
  for (int kind : {kBusinessKindTickView, kBusinessKindKLine}) {
    MakeHost(kind, 400, 300);
    Open(kGold, 400, 300);
    // The order Windows uses for a double click: the second press arrives as WM_LBUTTONDBLCLK.
    // Expecting exactly one toggle also shows that the plain click before it causes none.
    screen->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 150));
    screen->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 150));
    screen->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, 150));
    screen->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 150));
    EXPECT_EQ(page->toggles, kind == kBusinessKindTickView ? 1 : 0) << kind;
  }
}

TEST_F(FullFenBiWndTest, ALongCaptionWidensTheToolBarAndMovesEveryControl) {
  SaveTicks(kGold, Ticks(1, 12));
  SaveTicks(kLongName, Ticks(1, 12));
  CFullFenBiWnd& w = Open(kGold, 900, 300);
  EXPECT_EQ(w.m_strCaption, CString(u"XAUUSD ") + CString(u"Ticks"));
  // 230 is the caption's least width; only the excess over it becomes the shift.
  EXPECT_EQ(w.m_nCaptionWidth, 230);
  EXPECT_EQ(w.m_nCaptionShift, 0);
  w.SetProduct(kLongName);
  ASSERT_GT(w.m_nCaptionWidth, 230);
  const int shift = w.m_nCaptionWidth - 230;
  EXPECT_EQ(w.m_nCaptionShift, shift);
  // Where the buttons stand under a caption of the least width. A caption 300 wide would give a
  // shift of 70 and put the third button at 630 to 660.
  const RECT buttons[3] = {{240, 0, 270, 40}, {272, 0, 302, 40}, {560, 0, 590, 40}};
  for (int id = 0; id < 3; ++id) {
    RECT r;
    screen->GetChildRect(&r, &w.m_buttons[id]);
    EXPECT_EQ(r.left, buttons[id].left + shift) << id;
    EXPECT_EQ(r.right, buttons[id].right + shift) << id;
  }
  const VirtualWndNode* node = screen->FindNode(&w);
  ASSERT_NE(node, nullptr);
  // Looked up by control id, so the order in which the node keeps its controls does not matter.
  const std::map<UINT, int> lefts = {{CFullFenBiWnd::kFilterCheckId, 340}, {CFullFenBiWnd::kLowerEditId, 390},
                                     {CFullFenBiWnd::kUpperEditId, 470}};
  // Checked before the loop, which would pass without testing anything on an empty list.
  ASSERT_EQ(node->controls.size(), 3u);
  for (const auto& record : node->controls) EXPECT_EQ(record->rect.left, lefts.at(record->id) + shift) << record->id;
}

}  // namespace
