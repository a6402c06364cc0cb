// The quote board's page strip: its bookkeeping (positions, sort states, selection by name
// and key), overflow and scroll buttons, page clicks, its pictures, and the log of page names.
#include <fstream>
#include <sstream>

#include "SkinTestKit.h"
#include "TabStripTestKit.h"
#include "controls/ColorManager.h"
#include "controls/PageWnd.h"
#include "core/Config.h"
#include "core/Log.h"
#include "support/TempHome.h"

namespace {

// Drives a page strip in a 400 x 22 window through its public calls, window messages and mouse
// clicks, then checks its fields, the messages it posts to its parent and its rendered pixels.
// Pages live in a map by position, while names are kept in lists and sort states go by page id, so
// the three can differ in size and lifetime. User choices reach the parent as posted messages, so
// the queue has to be pumped before they can be counted. Text metrics that depend on the font
// height keep tab widths, and with them all pixel positions, predictable.
COLORREF Pal(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

class PageWndTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    // Installed before the strip exists, so that its tabs are measured with these metrics from the
    // start.
    SetTextMetrics(&heights);
    ASSERT_TRUE(strip.Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 100, 400, 122), &parent));
  }
  void AddPages(int count) {
    // Position -1 appends. The ids run from 0x080300 upwards, one per page.
    for (int i = 0; i < count; ++i) strip.AddPage(-1, CString(("Page" + std::to_string(i)).c_str()), 0x080300 + i);
  }
  // Pumps first because the strip posts rather than sends, and empties the record so that each
  // call returns only what came since the last one.
  std::vector<PostLogWnd::Entry> Posts() {
    PumpMessages();
    auto out = parent.posts;
    parent.posts.clear();
    return out;
  }
  PageSortState State(int id) {
    // -7 marks fields that GetPageState does not write, which is how an unknown id is told from a
    // default state.
    PageSortState s{-7, -7, -7};
    strip.GetPageState(s, id);
    return s;
  }
  HeightTextMetrics heights;
  CPageWnd strip;
};

// PageSortState is declared outside this unnamed namespace, so gtest's EXPECT_EQ would not find
// this operator by argument lookup. The tests write EXPECT_TRUE(a == b) instead.
bool operator==(const PageSortState& a, const PageSortState& b) {
  return a.id == b.id && a.sortColumn == b.sortColumn && a.sortOrder == b.sortOrder;
}

TEST_F(PageWndTest, Bookkeeping) {
  EXPECT_EQ(strip.GetDlgCtrlID(), 40022);
  EXPECT_EQ(strip.GetCurPage().id, -1) << "an empty strip";
  EXPECT_EQ(strip.GetCurPage().name, CString());

  strip.AddPage(-1, u"自选", 255);
  strip.AddPage(-1, u"Gold", 0x080301);
  // Id 255 starts out sorted by column 26, other new ids by column 0, both with order 1.
  EXPECT_TRUE(State(255) == (PageSortState{255, 26, 1}));
  EXPECT_TRUE(State(0x080301) == (PageSortState{0x080301, 0, 1}));
  EXPECT_EQ(strip.m_mapPages.at(1).name, CString(u"Gold"));

  // An existing position keeps its entry; the name is still appended.
  strip.AddPage(0, u"Other", 7);
  EXPECT_EQ(strip.m_mapPages.at(0).name, CString(u"自选"));
  // Three names now stand against two map entries, because the refused entry for position 0 still
  // added its name.
  EXPECT_EQ(strip.m_names.size(), 3u);
  EXPECT_EQ(strip.m_lstNames.size(), 3u);
  EXPECT_EQ(strip.m_nPageCount, 3);

  strip.SetCurPage(1);
  // The name count is 3, so this page goes to position 3 and the map has no entry at 2.
  strip.AddPage(-1, u"Silver", 0x080302);
  EXPECT_EQ(strip.m_nCurPage, 0) << "page 0 is current after every AddPage";
  EXPECT_EQ(strip.m_mapPages.at(3).name, CString(u"Silver")) << "position -1 is the count of names added";

  EXPECT_TRUE(strip.HasName(u"Gold"));
  EXPECT_FALSE(strip.HasName(u"gold"));

  // Sort states: a known id takes the values; a new one gets the default.
  strip.SetPageState(255, {255, 5, 2});
  EXPECT_TRUE(State(255) == (PageSortState{255, 5, 2}));
  // Setting a state for an id not seen before only registers it: the 5 and 2 passed in are
  // dropped.
  strip.SetPageState(99, {99, 5, 2});
  EXPECT_TRUE(State(99) == (PageSortState{99, 0, 1}));
  EXPECT_TRUE(State(1234) == (PageSortState{1234, -7, -7})) << "unknown: only the id is set";

  // Refilling resets the sort states of the pages added again.
  strip.RemoveAllPages();
  EXPECT_TRUE(State(255) == (PageSortState{255, 5, 2})) << "RemoveAllPages keeps the states";
  EXPECT_TRUE(strip.m_mapPages.empty());
  EXPECT_FALSE(strip.HasName(u"Gold"));
  strip.AddPage(-1, u"自选", 255);
  EXPECT_TRUE(State(255) == (PageSortState{255, 26, 1}));
  // RemoveAllPages also empties the name lists, so appending starts at position 0 again.
  EXPECT_EQ(strip.m_mapPages.count(0), 1u);
}

TEST_F(PageWndTest, ViewSlotsResetWithEveryRecalc) {
  AddPages(3);
  // Values that a recalculation would not produce, so the reset caused by the next AddPage shows.
  strip.m_nPageViewPos[1] = 9;
  strip.m_nPageViewSel[1] = 4;
  strip.m_bPageViewSaved[1] = TRUE;
  strip.AddPage(-1, u"More", 3);
  EXPECT_EQ(strip.m_nPageViewPos[1], 1);
  EXPECT_EQ(strip.m_nPageViewSel[1], 0);
  EXPECT_EQ(strip.m_bPageViewSaved[1], FALSE);
}

TEST_F(PageWndTest, SelectPageByNameAndByKey) {
  strip.AddPage(-1, u"自选", 255);
  strip.AddPage(-1, u"Gold", 0x080301);
  strip.AddPage(-1, u"Gold", 0x080302);
  strip.SelectPageByName(u"Gold");
  auto posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].message, 0x4C8u);
  // wParam carries the position of the page, not its id.
  EXPECT_EQ(posts[0].wParam, 1u);
  EXPECT_EQ(strip.m_nCurPage, 1);
  strip.SelectPageByName(u"Gold");
  posts = Posts();
  ASSERT_EQ(posts.size(), 1u) << "the current Gold is skipped, the next one taken";
  EXPECT_EQ(posts[0].wParam, 2u);
  // From page 2 these three calls select page 1, nothing, and page 2 again, hence two posts. The
  // search covers pages before the current one too.
  strip.SelectPageByName(u"Gold");
  strip.SelectPageByName(u"none");
  strip.SelectPageByName(u"Gold");
  EXPECT_EQ(Posts().size(), 2u);

  // Keys match in bytes 0 and 2 only, and post nothing.
  strip.SetCurPage(0);
  // 0x08FF01 and 0x080301 share byte 0 (01) and byte 2 (08); the differing byte 1 is ignored. The
  // page at position 2 fails on byte 0 (02).
  strip.SelectPageByKey(u"x", 0x08FF01);
  EXPECT_EQ(strip.m_nCurPage, 1);
  EXPECT_TRUE(Posts().empty());
  // Matches the page that is already current, and it stays: unlike the search by name, this one
  // does not skip the current page.
  strip.SelectPageByKey(u"x", 0x080001);
  EXPECT_EQ(strip.m_nCurPage, 1);
  // No page has 05 in byte 0 and 09 in byte 2, so one is appended. The top byte 7F is dropped from
  // the id it is stored under.
  strip.SelectPageByKey(u"Oil", 0x7F090305);
  EXPECT_EQ(strip.m_nCurPage, 0) << "appended: page 0 is current";
  ASSERT_EQ(strip.m_mapPages.count(3), 1u);
  EXPECT_EQ(strip.m_mapPages.at(3).name, CString(u"Oil"));
  EXPECT_EQ(strip.m_mapPages.at(3).id, 0x090305);
  EXPECT_TRUE(Posts().empty());
}

TEST_F(PageWndTest, OverflowAndTheScrollButtons) {
  AddPages(12);  // "PageN" is 30 px + 30 in the 12-px font: 12 x 60 > 395
  EXPECT_TRUE(strip.m_bOverflow);
  EXPECT_TRUE(strip.m_btnScrollFirst.IsWindowVisible());
  EXPECT_TRUE(strip.m_btnScrollLast.IsWindowVisible());
  EXPECT_FALSE(strip.m_btnScrollFirst.IsWindowEnabled());

  strip.SendMessage(0x415);
  // Slots are 59 px apart and 395 / 59 = 6 fit whole, so scrolling to the end shows pages 6 to 11.
  EXPECT_EQ(strip.m_nFirstVisible, 12 - 395 / 59);
  EXPECT_TRUE(strip.m_btnScrollFirst.IsWindowEnabled());
  EXPECT_FALSE(strip.m_btnScrollLast.IsWindowEnabled()) << "59 x 6 < 395";

  // A click on a slot posts its position, also for the current page.
  strip.SetCurPage(6);
  // With the scroll buttons shown, slot k starts at x = 16 + 59 * k. x = 21 is in slot 0, which
  // holds page 6 after the scroll.
  Mouse(strip, WM_LBUTTONDOWN, 16 + 5, 10);
  auto posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].message, 0x4C8u);
  EXPECT_EQ(posts[0].wParam, 6u);
  Mouse(strip, WM_LBUTTONDOWN, 16 + 59 + 5, 10);
  posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].wParam, 7u);
  EXPECT_EQ(strip.m_nCurPage, 7);

  EXPECT_EQ(strip.SendMessage(0x414), 1);
  EXPECT_EQ(strip.m_nFirstVisible, 0);
  EXPECT_FALSE(strip.m_btnScrollFirst.IsWindowEnabled());
  EXPECT_TRUE(strip.m_btnScrollLast.IsWindowEnabled());

  // The buttons themselves post their messages to the strip.
  strip.SendMessage(WM_SIZE, 0, MAKELPARAM(400, 22));
  strip.m_btnScrollLast.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  strip.m_btnScrollLast.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  strip.m_btnScrollLast.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  // The button's notice is only posted on release, so the strip scrolls when the queue is pumped.
  PumpMessages();
  EXPECT_EQ(strip.m_nFirstVisible, 6);
}

TEST_F(PageWndTest, WhenAllTabsFitTheLastButtonLeavesTheFirstPage) {
  AddPages(3);
  EXPECT_FALSE(strip.m_bOverflow);
  EXPECT_FALSE(strip.m_btnScrollFirst.IsWindowVisible());
  strip.SendMessage(0x415);
  EXPECT_EQ(strip.m_nFirstVisible, 0);
  // Without overflow the slots start at x = 1, so 1 + 2 * 59 + 3 = 122 is inside slot 2 and the
  // later click at 181 is just past it.
  Mouse(strip, WM_LBUTTONDOWN, 1 + 2 * 59 + 3, 10);
  auto posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].wParam, 2u);
  Mouse(strip, WM_LBUTTONDOWN, 1 + 3 * 59 + 3, 10);
  EXPECT_TRUE(Posts().empty()) << "beyond the last slot";
}

TEST_F(PageWndTest, PictureOfFivePages) {
  AddPages(5);
  strip.SetCurPage(2);
  // Created before Render so that it records the text calls of that paint.
  SkinDrawTextLog log;
  Picture p = Render(strip, "pagestrip-five");
  ASSERT_EQ(p.Width(), 400);
  EXPECT_EQ(p.At(390, 12), Pal(90)) << "the fill";
  EXPECT_EQ(p.At(390, 0), Pal(166)) << "the top line";
  EXPECT_EQ(p.At(1 + 2 * 59 + 1, 3), Pal(91)) << "slot 2";
  EXPECT_EQ(p.At(1 + 3 * 59 - 2, 19), Pal(91));
  EXPECT_EQ(p.At(1 + 1 * 59 + 3, 3), Pal(90)) << "slot 1 is not current";
  // Slot k covers columns 1 + 59 * k to 59 * (k + 1), and its last column is the separator.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(p.At(59 * (k + 1), 10), Pal(166)) << "separator after slot " << k;
  ASSERT_EQ(log.calls.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    const auto& call = log.calls[std::size_t(k)];
    EXPECT_EQ(call.rect, CRect(1 + 59 * k, 1, 1 + 59 * (k + 1), 21));
    EXPECT_EQ(call.format, UINT(DT_CENTER | DT_VCENTER | DT_SINGLELINE));
    // Only the current page is drawn bold and in its own text colour.
    EXPECT_EQ(call.font.lfWeight, k == 2 ? 700 : 400);
    EXPECT_EQ(call.font.lfHeight, 12);
    EXPECT_EQ(call.colour, Pal(k == 2 ? 47 : 46));
  }
}

TEST_F(PageWndTest, PictureOfTwelvePagesWithTheScrollButtons) {
  AddPages(12);
  strip.SendMessage(WM_SIZE, 0, MAKELPARAM(400, 22));  // as the owner's sizing: the buttons take their places
  Picture p = Render(strip, "pagestrip-twelve-dark");
  EXPECT_EQ(p.At(16 + 3, 3), Pal(91)) << "the first slot starts 15 px further right";
  EXPECT_EQ(p.At(3, 3), RGB(0x2A, 0x2A, 0x2A)) << "first button: 676, disabled image";
  EXPECT_EQ(p.At(388, 3), RGB(0x3C, 0x3C, 0x3C)) << "last button: 677, normal image";
  EXPECT_EQ(strip.m_btnScrollFirst.m_nLeftCap, 8);
  EXPECT_EQ(strip.m_btnScrollFirst.m_nRightCap, 8);
  EXPECT_TRUE(strip.m_btnScrollFirst.m_bFourState);

  {
    TempHome home;
    home.Write("UserData/User.ini", "[INFO]\nnStyle=1\n");
    CConfig::GetInstance()->LoadUserIniInfo();
    ASSERT_TRUE(CConfig::GetInstance()->IsWhiteStyle());
    // The strip picks its button images here, so this has to run while the white style is loaded.
    // The picture below is rendered after the config is deleted and still shows the white images.
    strip.LoadBitmaps();
    delete CConfig::GetInstance();
  }
  Picture white = Render(strip, "pagestrip-twelve-white");
  EXPECT_EQ(white.At(3, 3), RGB(0xEE, 0xEE, 0xEE)) << "675, disabled image";
  EXPECT_EQ(white.At(388, 3), RGB(0xD8, 0xD8, 0xD8)) << "674, normal image";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(PageWndTest, NamesAreLoggedAsDataAndThe21stPageIsRefused) {
  TempHome home;
  home.MakeDir("log");
  ASSERT_TRUE(SetLogFileName(u"pages.txt"));
  // The level is global, so it is saved here and put back after the last AddPage, before the
  // checks.
  const int level = g_nLogLevel;
  g_nLogLevel = 2;
  // A name made of format specifiers has to appear in the log verbatim, which fails if it is ever
  // used as the format string itself.
  strip.AddPage(-1, u"%s%n%d", 3);
  // 1 + 19 pages reach the limit of 20 exactly.
  AddPages(19);
  EXPECT_EQ(strip.m_nPageCount, 20);
  strip.AddPage(-1, u"Extra", 4);
  g_nLogLevel = level;
  EXPECT_EQ(strip.m_nPageCount, 20);
  EXPECT_EQ(strip.m_names.size(), 20u);
  EXPECT_FALSE(strip.HasName(u"Extra"));
  const std::string log = ReadAll(home.Path("log/pages.txt"));
  EXPECT_NE(log.find("%s%n%d"), std::string::npos) << log;
  EXPECT_NE(log.find("[2]"), std::string::npos) << "one level-2 line for the refused page";
  EXPECT_NE(log.find("Extra"), std::string::npos);
}

}  // namespace
