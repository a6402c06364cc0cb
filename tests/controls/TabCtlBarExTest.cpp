// The dialogs' flat tab bar: its picture, the layout measured in the bold font, selection
// posts, hit tests, hot-tab presses and the disabled bar.
#include "SkinTestKit.h"
#include "TabStripTestKit.h"
#include "controls/TabCtlBarEx.h"

namespace {

// Drives a real tab bar through its fields, methods and mouse messages, then checks the tab
// rectangles, the logged text calls, the painted pixels and the messages posted to the parent. The
// colours all differ, so a pixel tells which part of the painting produced it. Most expected
// coordinates come from the same three tabs at the default layout, spanning x 1-25, 25-63 and
// 63-80 in a bar 30 px high. A change to the tab texts, the metrics or the bar's size therefore
// shifts the numbers in several tests.
constexpr COLORREF kBk = RGB(20, 30, 40), kSelBk = RGB(200, 100, 0), kSelLine = RGB(0, 220, 0),
                   kLine = RGB(220, 0, 220), kTabCtlBarExText = RGB(250, 250, 250), kTextSel = RGB(10, 10, 10);

class TabCtlBarExTest : public SkinTest {
 protected:
  // The base fixture must run first: it creates the parent and installs fixed metrics, which are
  // then replaced by ones that depend on the font height. With fixed metrics the tab widths could
  // not show which font measured them.
  void SetUp() override {
    SkinTest::SetUp();
    SetTextMetrics(&heights);
    ASSERT_TRUE(bar.Create(nullptr, nullptr, 0x56002800, CRect(10, 10, 310, 40), &parent, 501));
    bar.m_nNotifyMsg = 0x5100;
    bar.m_clrBk = kBk;
    bar.m_clrSelBk = kSelBk;
    bar.m_clrSelLine = kSelLine;
    bar.m_clrLine = kLine;
    bar.m_clrText = kTabCtlBarExText;
    bar.m_clrTextSel = kTextSel;
  }
  void AddThree() {
    bar.AddItem(u"AB", FALSE);
    bar.AddItem(u"CDEF", FALSE);
    EXPECT_EQ(bar.AddItem(u"G", TRUE), 3);
  }
  // Delivers the queued messages to the parent, then empties its log, so each call returns only
  // what arrived since the last one.
  std::vector<PostLogWnd::Entry> Posts() {
    PumpMessages();
    auto out = parent.posts;
    parent.posts.clear();
    return out;
  }
  HeightTextMetrics heights;
  CTabCtlBarEx bar;
};

TEST_F(TabCtlBarExTest, LayoutMeasuresInTheBoldFontAndDrawsInTheTextFont) {
  struct Case {
    int margin, gap, width, height;
    CRect rects[3];
  } cases[] = {
      // 14-px font: 7 px a character, + 10; tops at 30 - 24.
      {1, 0, -1, -1, {{1, 6, 25, 30}, {25, 6, 63, 30}, {63, 6, 80, 30}}},
      {5, 3, -1, 25, {{5, 5, 29, 30}, {32, 5, 70, 30}, {73, 5, 90, 30}}},
      {0, 0, 50, 30, {{0, 0, 50, 30}, {50, 0, 100, 30}, {100, 0, 150, 30}}},
  };
  AddThree();
  for (const Case& c : cases) {
    bar.m_nLeftMargin = c.margin;
    bar.m_nItemGap = c.gap;
    bar.m_nItemWidth = c.width;
    bar.m_nItemHeight = c.height;
    bar.Relayout();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bar.m_tabs[std::size_t(i)].rect, c.rects[i]) << c.margin << " tab " << i;
  }
  // Undoes the table's last row, whose tabs are 50 px wide, so the drawing checks start from the
  // first row's rectangles.
  bar.m_nLeftMargin = 1;
  bar.m_nItemGap = 0;
  bar.m_nItemWidth = bar.m_nItemHeight = -1;
  bar.Relayout();
  bar.m_nCurSel = 1;
  SkinDrawTextLog log;
  Render(bar);
  ASSERT_EQ(log.calls.size(), 3u);
  EXPECT_EQ(log.calls[0].rect, CRect(2, 7, 24, 29)) << "the tab less 1 px";
  for (const auto& call : log.calls) {
    EXPECT_EQ(call.format, 0x8025u);
    EXPECT_EQ(call.font.lfHeight, 12);
  }
  EXPECT_EQ(log.calls[0].colour, kTabCtlBarExText);
  EXPECT_EQ(log.calls[1].colour, kTextSel);
}

TEST_F(TabCtlBarExTest, PictureOfThreeTabsWithTheSecondSelected) {
  AddThree();
  // Writing the field selects the tab without the post that SetCurSel makes. The selected tab is
  // (25, 6, 63, 30) and its text rectangle (26, 7, 62, 29), right and bottom exclusive.
  bar.m_nCurSel = 1;
  Picture p = Render(bar, "tabbar-three");
  ASSERT_EQ(p.Width(), 300);
  EXPECT_EQ(p.At(200, 10), kBk) << "the bar fill";
  EXPECT_EQ(p.At(200, 29), kLine) << "the bottom line";
  EXPECT_EQ(p.At(26, 29), kSelLine) << "the selected tab's bottom row";
  EXPECT_EQ(p.At(62, 29), kSelLine);
  EXPECT_EQ(p.At(26, 7), kSelBk) << "its text rectangle";
  EXPECT_EQ(p.At(61, 27), kSelBk);
  EXPECT_EQ(p.At(25, 7), kBk) << "the tab's own edge stays";
  EXPECT_EQ(p.At(2, 7), kBk);
}

TEST_F(TabCtlBarExTest, SetCurSelPostsOnlyForANewIndex) {
  AddThree();
  struct Case {
    int index;
    bool posts;
  } cases[] = {{-1, false}, {0, true}, {0, false}, {2, true}, {-1, false}, {1, true}};
  for (const Case& c : cases) {
    bar.SetCurSel(c.index);
    auto posts = Posts();
    ASSERT_EQ(posts.size(), c.posts ? 1u : 0u) << c.index;
    if (c.posts) {
      EXPECT_EQ(posts[0].message, 0x5100u);
      EXPECT_EQ(posts[0].wParam, WPARAM(c.index));
      EXPECT_EQ(posts[0].lParam, 0);
    }
  }
  EXPECT_EQ(bar.m_nCurSel, 1);
}

TEST_F(TabCtlBarExTest, HitTestIsLeftAndTopInclusive) {
  AddThree();
  struct Case {
    // With no gap, x = 25 is the first tab's exclusive right edge and so belongs to the second
    // tab.
    int x, y, tab;
  } cases[] = {{1, 6, 0}, {24, 29, 0}, {25, 6, 1}, {62, 10, 1}, {63, 10, 2}, {79, 29, 2},
               {80, 10, -1}, {0, 10, -1}, {30, 5, -1}, {30, 30, -1}};
  for (const Case& c : cases) EXPECT_EQ(bar.HitTest(CPoint(c.x, c.y)), c.tab) << c.x << "," << c.y;
}

TEST_F(TabCtlBarExTest, APressPicksTheHotTabOfTheLastMove) {
  AddThree();
  bar.SetCurSel(0);
  // Drains the post made by SetCurSel(0), which the check after the next press would otherwise
  // count.
  Posts();
  Mouse(bar, WM_LBUTTONDOWN, 30, 10);
  EXPECT_TRUE(Posts().empty()) << "no move yet: no hot tab";
  Mouse(bar, WM_MOUSEMOVE, 30, 10);
  EXPECT_EQ(bar.m_nHotItem, 1);
  EXPECT_TRUE(bar.m_bTracking);
  Mouse(bar, WM_LBUTTONDOWN, 30, 10);
  auto posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].wParam, 1u);
  Mouse(bar, WM_MOUSEMOVE, 70, 10);
  bar.SendMessage(WM_MOUSELEAVE);
  EXPECT_EQ(bar.m_nHotItem, -1);
  EXPECT_FALSE(bar.m_bTracking);
  Mouse(bar, WM_LBUTTONDOWN, 70, 10);
  EXPECT_TRUE(Posts().empty()) << "a leave resets the hot tab";
  // Makes the third tab hot again before disabling, so a missing hot tab cannot be the reason that
  // no post arrives.
  Mouse(bar, WM_MOUSEMOVE, 70, 10);
  bar.EnableWindow(FALSE);
  Mouse(bar, WM_LBUTTONDOWN, 70, 10);
  EXPECT_TRUE(Posts().empty()) << "a disabled bar ignores presses";
  EXPECT_EQ(bar.m_nCurSel, 1);
}

}  // namespace
