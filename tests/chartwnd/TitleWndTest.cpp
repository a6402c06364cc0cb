/*
 * Checks the chart title bar against fake charts, palette and products: where buttons and tools
 * land for a width and display mode, what a click or overflow menu choice sends, and how language,
 * product and skin changes show. A test builds a bar through MakeBar or PictureBar, changes some
 * state, then reads the result back from the screen window. The nine real buttons are found
 * through the bar's control map, while the tools are nodes of the screen with their own rectangle
 * and visibility. Chart calls go straight into a shared log; posted messages need the queue pumped
 * before they can be compared.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QImage>

#include "ChartTestKit.h"
#include "chartwnd/TitleWnd.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "fakes/FakeChromePorts.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/WndHarness.h"
#include "support/TempHome.h"

namespace {

// Tall enough for the buttons at rows 2 to 22 and the link button, which ends at 24. The overflow
// menu is expected to open at this height, just under the bar.
constexpr int kTitleWndBarHeight = 26;

class TitleWndTest : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    // The bar's background entry. The pixel tests compare against this exact colour, so it must
    // stay distinct from magenta, the key colour of the fallback bitmaps.
    palette.colours[50] = RGB(30, 34, 44);
    view.mode = 0;
  }
  // A bar of `width` in the view's display mode `mode`.
  // A bar for a picture: the view and the screen `width` wide on `product`, daily K-lines.
  CTitleWnd& PictureBar(int product, int mode, int width) {
    // The product and both window widths are set before the bar exists, so its creation and first
    // layout already run on them. The period and K-line captions need the finished bar and come
    // last.
    view.product = product;
    view.SetWindowPos(nullptr, 0, 0, width, kTitleWndBarHeight, SWP_NOMOVE | SWP_NOZORDER);
    screen.MoveWindow(0, 0, width, kTitleWndBarHeight);
    CTitleWnd& bar = MakeBar(mode, width);
    bar.SetPeriodCaption(5, 0);
    bar.SetKlineType(0);
    return bar;
  }
  // Builds a bar at 0,0 of the screen, so bar and screen coordinates are the same numbers
  // throughout the tests. The mode goes into the view first because the bar is created for the
  // mode found there. The returned reference stays valid after a later call, since only the owning
  // pointer moves, but `title` then means the newer bar.
  CTitleWnd& MakeBar(int mode, int width) {
    view.mode = mode;
    if (title) {
      // The screen keeps every node: an earlier bar stays alive, hidden.
      screen.ShowChild(title.get(), FALSE);
      // Assigning over `title` without this move would destroy a bar whose node the screen still
      // holds.
      kept.push_back(std::move(title));
    }
    title = std::make_unique<CTitleWnd>();
    title->m_pKLineWnd = &kline;
    title->m_pFenShiWnd = &intraday;
    title->m_pTickWnd = &tick;
    screen.AddChild(title.get(), nullptr, TRUE, RECT{0, 0, width, kTitleWndBarHeight});
    screen.MoveChild(title.get(), RECT{0, 0, width, kTitleWndBarHeight});
    return *title;
  }
  void Resize(int width) { screen.MoveChild(title.get(), RECT{0, 0, width, kTitleWndBarHeight}); }
  // Keeps list order, which is also the left-to-right order on the bar, so comparing whole vectors
  // checks the order as well as the content.
  static std::vector<int> Ids(const std::vector<std::unique_ptr<CVirtualButton>>& tools) {
    std::vector<int> out;
    for (const auto& t : tools) out.push_back(t->m_nId);
    return out;
  }
  // Looks a button up by its address in the bar node's control map and gives nullptr when it was
  // never attached. Most tests dereference the result directly, relying on the creation test to
  // have shown that the nine records exist.
  const ChildControlRecord* Record(CPngButtonEx& button) {
    const VirtualWndNode* node = screen.FindNode(title.get());
    auto it = node->controlMap.find(&button);
    return it == node->controlMap.end() ? nullptr : it->second;
  }
  // The ids of the mode's tools that show, in list order.
  std::vector<int> ShownTools(int mode) {
    // Visibility is read from each tool's own node in the screen; tools have no entry in the
    // control map that Record searches.
    std::vector<int> out;
    for (const auto& t : title->m_tools[mode])
      if (screen.FindNode(t.get())->visible) out.push_back(t->m_nId);
    return out;
  }
  // The mode is needed because ids repeat between the lists: tool 26 is in all three and tool 36
  // in two. An id that is not in the list yields an empty rectangle, which then fails the size and
  // position checks.
  RECT ToolRect(int mode, int id) {
    for (const auto& t : title->m_tools[mode])
      if (t->m_nId == id) return screen.FindNode(t.get())->rect;
    return RECT{};
  }
  std::vector<ReceivedMsg> Received(UINT message) {
    PumpMessages();
    std::vector<ReceivedMsg> out;
    for (const ReceivedMsg& m : view.received)
      if (m.message == message) out.push_back(m);
    return out;
  }

  FakePalette palette;
  FakeCaptionStyle style;
  FakeProducts products;
  // The three recorders share one log, so a test that compares the whole log also notices a call
  // that went to the wrong chart.
  RecordingKLineWnd kline{"kline", &log};
  RecordingIntradayWnd intraday{"intraday", &log};
  RecordingTickWnd tick{"tick", &log};
  // Bars hold raw pointers to the chart recorders above. Members are destroyed in reverse order of
  // declaration, so `kept` and `title` go first and no bar outlives the charts it points to; keep
  // both below the recorders.
  std::unique_ptr<CTitleWnd> title;
  std::vector<std::unique_ptr<CTitleWnd>> kept;
};

CString TitleWndText(const CWnd& w) {
  CString t;
  w.GetWindowText(t);
  return t;
}

TEST_F(TitleWndTest, CreationPlacesTheLeftGroupAndBuildsTheToolListsBackwards) {
  CTitleWnd& bar = MakeBar(0, 657);
  // Each position is the previous one plus that button's width and a gap of 3: 3+129+3=135,
  // 135+60+3=198, 198+73+3=274 and 274+60+3=337.
  EXPECT_EQ(bar.m_leftPositions, (std::vector<int>{3, 135, 198, 274, 337}));
  EXPECT_EQ(Ids(bar.m_tools[0]), (std::vector<int>{26, 36, 17, 18, 15, 16, 21}));
  EXPECT_EQ(Ids(bar.m_tools[1]), (std::vector<int>{26, 27}));
  EXPECT_EQ(Ids(bar.m_tools[2]), (std::vector<int>{36, 26, 30, 31, 28, 29, 34}));

  // The nine real buttons are children of the screen, attached to the bar, and post their
  // notify message to the screen window with their id.
  const struct {
    CPngButtonEx* button;
    UINT id, message;
    int width, height;
  } buttons[] = {
      {&bar.m_btnProduct, 5103, 1937, 129, 20}, {&bar.m_btnPeriod, 5105, 1939, 60, 20},
      {&bar.m_btnStyle, 5104, 1938, 73, 20},    {&bar.m_btnIndicator, 5101, 1936, 60, 20},
      {&bar.m_btnSettings, 5106, 1940, 60, 20}, {&bar.m_btnMore, 5100, 1934, 24, 20},
      {&bar.m_btnLink, 5102, 1935, 24, 24},     {&bar.m_btnLeftPanel, 5200, 1944, 22, 22},
      {&bar.m_btnRightPanel, 5201, 1945, 22, 22},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.id);
    // Stops here on failure because the following calls need a real window handle.
    ASSERT_NE(b.button->m_hWnd, nullptr);
    EXPECT_EQ(::GetParent(b.button->m_hWnd), screen.m_hWnd);
    EXPECT_EQ(UINT(b.button->GetDlgCtrlID()), b.id);
    const ChildControlRecord* record = Record(*b.button);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->id, b.id);
    EXPECT_EQ(record->rect.right - record->rect.left, b.width);
    EXPECT_EQ(record->rect.bottom - record->rect.top, b.height);
    // SendMessage returns only after the button has handled the press and the release, so the
    // posted notification is already in the queue when it is looked for. The point 2,2 lies inside
    // even the smallest button, 22 by 22.
    b.button->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
    b.button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    MSG msg{};
    // Filters on this button's message alone, and PM_REMOVE takes it off the queue so that it
    // cannot be mistaken for the result of a later click.
    ASSERT_TRUE(::PeekMessageW(&msg, screen.m_hWnd, b.message, b.message, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM(b.id));
  }
  EXPECT_EQ(Record(bar.m_btnStyle)->rect.left, 198);
  EXPECT_EQ(TitleWndText(bar.m_btnStyle), CString(u"K线"));
  EXPECT_EQ(TitleWndText(bar.m_btnPeriod), CString(u"日线"));

  // Each tool has its picture, frame count, tooltip and fallback bitmap.
  for (int mode : {0, 1, 2})
    for (const auto& tool : bar.m_tools[mode]) {
      SCOPED_TRACE(tool->m_nId);
      EXPECT_NE(tool->m_pImage, nullptr);
      EXPECT_NE(tool->m_bitmap.m_hObject, nullptr);
      EXPECT_EQ(tool->m_pHandler, &bar);
      // Reads as (id is 36 and mode is 0) ? 3 : 2. The position tool therefore has three frames in
      // the K-line list but two in the tick list, where the same id appears again.
      EXPECT_EQ(tool->m_nFrameCount, tool->m_nId == 36 && mode == 0 ? 3 : 2);
      // Fails only for a visible tool of mode 1 or 2. Which K-line tools show depends on the width
      // and is left to the layout test.
      EXPECT_FALSE(screen.FindNode(tool.get())->visible && mode != 0);
    }
  EXPECT_EQ(bar.m_tools[0][2]->m_strTipText, CString(u"放大K线"));  // tool 17 before a language change
}

// Differs from its parent only in switching the pictures off, so the same helpers and ids apply.
class TitleWndWithoutPicturesTest : public TitleWndTest {
 protected:
  bool WithPictures() const override { return false; }
};

TEST_F(TitleWndWithoutPicturesTest, AMissingPictureLeavesTheTableBitmap) {
  CTitleWnd& bar = MakeBar(0, 657);
  for (int mode : {0, 1, 2})
    for (const auto& tool : bar.m_tools[mode]) {
      EXPECT_EQ(tool->m_pImage, nullptr) << tool->m_nId;
      EXPECT_NE(tool->m_bitmap.m_hObject, nullptr) << tool->m_nId;
    }
  // The fallback bitmap is what the layer shows: its first frame keyed on magenta.
  UpdateWindow(screen.m_hWnd);
  const RECT rc = ToolRect(0, 26);
  LayerBits bits;
  screen.GetLayerBits(0, &bits);
  // The bits form one row after another, one DWORD per pixel, so the index is row times width plus
  // column. Tool 26 comes first in the K-line list and starts at 337+63=400, which makes the
  // sampled column 403.
  const DWORD middle = bits.bits[std::size_t(rc.top + 10) * std::size_t(bits.width) + std::size_t(rc.left + 3)];
  // Two exclusions stand in for an exact colour: not magenta means the key colour was dropped, and
  // not the palette background means something of the bitmap was really drawn there.
  EXPECT_NE(ColourOfPixel(middle), RGB(255, 0, 255));
  EXPECT_NE(ColourOfPixel(middle), RGB(30, 34, 44));
}

// Walks each mode through shrinking widths. Items leave the bar from the right: the panel pair
// first, then the link button, then tools from the end of the list, and in the narrowest bars the
// settings and indicator buttons.
TEST_F(TitleWndTest, OverflowCountAndLayoutFollowTheWidthAndMode) {
  const struct {
    const char* name;
    // The count is not simply the number of menu entries. At 424 it is 11, although only seven
    // tools, the link and two panel buttons are hidden, which makes ten.
    int mode, width, count;
    std::vector<int> tools;
    bool link, panels, more;
    // Rows that leave these two out get true, so just the narrow rows have to spell them out.
    bool indicator = true, settings = true;  // shown on the bar, not in the overflow menu
  } cases[] = {
      {"K-line, all fit", 0, 657, 0, {26, 36, 17, 18, 15, 16, 21}, true, true, false},
      {"K-line, one slot less", 0, 633, 2, {26, 36, 17, 18, 15, 16, 21}, true, false, true},
      {"K-line, count 3", 0, 609, 3, {26, 36, 17, 18, 15, 16, 21}, false, false, true},
      {"K-line, count 4", 0, 600, 4, {26, 36, 17, 18, 15, 16}, false, false, true},
      // Too narrow for the settings button and the overflow button after it: the overflow button
      // takes the settings button's place; narrower still, the indicator button's.
      {"K-line, narrow", 0, 420, 11, {}, false, false, true, true, false},
      {"K-line, narrowest", 0, 300, 15, {}, false, false, true, false, false},
      {"K-line, both just fit", 0, 424, 11, {}, false, false, true},
      {"tick, under the tick view", 2, 330, 12, {}, false, false, true, true, false},
      {"intraday, wide", 1, 1400, 0, {26, 27}, true, true, false},
      {"intraday, narrow", 1, 450, 3, {26, 27}, false, false, true},
      {"intraday, narrowest", 1, 380, 6, {}, false, false, true},
      {"tick, all fit", 2, 597, 0, {36, 26, 30, 31, 28, 29, 34}, true, true, false},
      {"tick, count 6", 2, 500, 6, {36, 26, 30, 31}, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh bar for each row keeps one width's layout from influencing the next.
    CTitleWnd& bar = MakeBar(c.mode, c.width);
    EXPECT_EQ(bar.GetOverflowCount(), c.count);
    EXPECT_EQ(ShownTools(c.mode), c.tools);
    // The tools of all modes exist at the same time, so a layout must also hide the lists of the
    // other two modes.
    for (int other : {0, 1, 2})
      if (other != c.mode) { EXPECT_TRUE(ShownTools(other).empty()); }
    EXPECT_EQ(bool(Record(bar.m_btnLink)->show), c.link);
    EXPECT_EQ(bool(Record(bar.m_btnLeftPanel)->show), c.panels);
    EXPECT_EQ(bool(Record(bar.m_btnRightPanel)->show), c.panels);
    EXPECT_EQ(bool(Record(bar.m_btnMore)->show), c.more);
    // The style button belongs to K-line mode alone; its absence is what moves the indicator and
    // settings buttons one slot to the left.
    EXPECT_EQ(bool(Record(bar.m_btnStyle)->show), c.mode == 0);
    EXPECT_TRUE(Record(bar.m_btnProduct)->show && Record(bar.m_btnPeriod)->show);
    EXPECT_EQ(bool(Record(bar.m_btnIndicator)->show), c.indicator);
    EXPECT_EQ(bool(Record(bar.m_btnSettings)->show), c.settings);

    // Places: the two text buttons one slot further left outside K-line mode; tools 25 pixels
    // apart after them; then link, the panel pair at the right edge, the overflow button.
    const int indicatorX = c.mode == 0 ? 274 : 198, settingsX = c.mode == 0 ? 337 : 274;
    if (c.indicator) { EXPECT_EQ(Record(bar.m_btnIndicator)->rect.left, indicatorX); }
    if (c.settings) { EXPECT_EQ(Record(bar.m_btnSettings)->rect.left, settingsX); }
    // x is the place where the next item must start. In K-line mode at 600 the tools begin at
    // 337+63=400, and six of them put the overflow button at 400+6*25=550. At 420 settings is
    // gone, so the overflow button takes 337 and ends at 361; at 424 both fit, as 400+24 is
    // exactly 424. At 300 it takes 274 and ends at 298.
    int x = c.settings ? settingsX + 63 : c.indicator ? settingsX : indicatorX;
    for (int id : c.tools) {
      const RECT rc = ToolRect(c.mode, id);
      EXPECT_EQ(rc.left, x) << id;
      EXPECT_EQ(rc.right - rc.left, 24);
      EXPECT_EQ(rc.bottom, 20);
      x += 25;
    }
    if (c.link) {
      EXPECT_EQ(Record(bar.m_btnLink)->rect.left, x);
      EXPECT_EQ(Record(bar.m_btnLink)->rect.bottom, 24);
      x += 25;
    }
    if (c.panels) {
      // The pair is placed from the right edge and not from x. At a width of 657 the left button
      // covers 587 to 609 and the right one 610 to 632, one pixel apart, with 25 pixels left over.
      EXPECT_EQ(Record(bar.m_btnLeftPanel)->rect.left, c.width - 70);
      EXPECT_EQ(Record(bar.m_btnLeftPanel)->rect.right, c.width - 48);
      EXPECT_EQ(Record(bar.m_btnRightPanel)->rect.left, c.width - 47);
      EXPECT_EQ(Record(bar.m_btnRightPanel)->rect.right, c.width - 25);
    }
    if (c.more) { EXPECT_EQ(Record(bar.m_btnMore)->rect.left, x); }
    // Nothing shown reaches beyond the bar.
    for (CPngButtonEx* b : {&bar.m_btnProduct, &bar.m_btnPeriod, &bar.m_btnIndicator, &bar.m_btnSettings, &bar.m_btnLink,
                            &bar.m_btnLeftPanel, &bar.m_btnRightPanel, &bar.m_btnMore})
      if (Record(*b)->show && (c.mode == 0 || b != &bar.m_btnStyle)) { EXPECT_LE(Record(*b)->rect.right, c.width); }
  }
}

TEST_F(TitleWndTest, TheOverflowMenuOffersWhatDidNotFit) {
  const struct {
    const char* name;
    int mode, width;
    // A menu id is the tool's id plus one, so tool 21 appears as 22 and tool 26 as 27. Menu id 26
    // is thus the link item and not the line tool, 38 and 39 are the panels, and 40 and 41 open
    // the indicator and settings menus. Zero stays free to mean that nothing was chosen.
    std::vector<UINT> ids;
    // Runs parallel to ids. The position tool, menu id 37, has no picture, and neither do the
    // link, panel, indicator and settings items.
    std::vector<bool> pictures;
  } cases[] = {
      {"count 2: the panels only", 0, 633, {38, 39}, {false, false}},
      {"count 4: the line tool, link and panels", 0, 600, {22, 26, 38, 39}, {true, false, false, false}},
      {"tick, count 8", 2, 450, {31, 32, 29, 30, 35, 26, 38, 39}, {true, true, true, true, true, false, false, false}},
      {"everything fits: no menu", 0, 657, {}, {}},
      {"narrow: settings first", 0, 420, {41, 27, 37, 18, 19, 16, 17, 22, 26, 38, 39},
       {false, true, false, true, true, true, true, true, false, false, false}},
      {"narrowest: indicator and settings first", 0, 300, {40, 41, 27, 37, 18, 19, 16, 17, 22, 26, 38, 39},
       {false, false, true, false, true, true, true, true, true, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTitleWnd& bar = MakeBar(c.mode, c.width);
    ScriptedMenus menus;
    bar.OnClick(5100);
    // The click is sent even when everything fits; the bar must then open nothing, not an empty
    // menu.
    if (c.ids.empty()) {
      EXPECT_TRUE(menus.menus.empty());
      continue;
    }
    ASSERT_EQ(menus.menus.size(), 1u);
    const TrackedMenu& menu = menus.menus[0];
    EXPECT_EQ(menu.Ids(), c.ids);
    for (std::size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(menu.entries[i].picture, c.pictures[i]) << c.ids[i];
    // The menu's place is measured from the right edge of the bar and not from the overflow
    // button: at a width of 600 it opens at 570 although the button starts at 550.
    POINT at{c.width - 30, kTitleWndBarHeight};
    ::ClientToScreen(screen.m_hWnd, &at);
    EXPECT_EQ(menu.at.x, at.x);
    EXPECT_EQ(menu.at.y, at.y);
  }

  // Texts: Lexora for the scrolling and line tools, the language table's for the others.
  MakeBar(2, 450);
  // Replaces the recorders of the loop above, which have gone out of scope, so this one holds a
  // single menu for the new tick bar.
  ScriptedMenus menus;
  title->OnClick(5100);
  ASSERT_EQ(menus.menus.size(), 1u);
  const TrackedMenu& menu = menus.menus[0];
  EXPECT_EQ(menu.Find(31)->text, CString(u"放大"));  // tool 30
  EXPECT_EQ(menu.Find(29)->text, CString(u"向右移动"));    // tool 28
  EXPECT_EQ(menu.Find(35)->text, CString(u"画线"));    // tool 34
  EXPECT_EQ(menu.Find(26)->text, CString(u"联动"));
  EXPECT_EQ(menu.Find(38)->text, CString(u"左缩进"));
  EXPECT_EQ(menu.Find(39)->text, CString(u"右缩进"));
  // These lookups take the tool's own id, not the menu id: tool 30 gives 609 while its menu entry
  // is 31.
  EXPECT_EQ(CTitleWnd::MenuBitmapResource(15), 608);
  EXPECT_EQ(CTitleWnd::MenuBitmapResource(29), 607);
  EXPECT_EQ(CTitleWnd::MenuBitmapResource(30), 609);
  EXPECT_EQ(CTitleWnd::MenuBitmapResource(18), 610);
  EXPECT_EQ(CTitleWnd::MenuBitmapResource(34), 670);
  EXPECT_EQ(CTitleWnd::MenuBitmapResource(26), 606);
  // Agrees with the entries above, where menu id 37 carries no picture.
  EXPECT_EQ(title->GetMenuBitmap(36), nullptr);
}

// The indicator and settings items of a narrow bar open their menus under the overflow button.
TEST_F(TitleWndTest, ANarrowBarsTextButtonsOpenTheirMenusFromTheOverflowMenu) {
  for (UINT pick : {40u, 41u}) {
    SCOPED_TRACE(pick);
    // Of the widths tried in these tests, 300 is the one whose overflow menu holds both 40 and 41;
    // at 420 the indicator button is still on the bar.
    CTitleWnd& bar = MakeBar(0, 300);
    int tracked = 0;
    // The first menu answers with the picked item and the second with 0, no choice, so the chain
    // ends after the button's own menu and nothing in that menu is carried out.
    ScriptedMenus menus([&](const TrackedMenu&) { return ++tracked == 1 ? pick : 0u; });
    bar.OnClick(5100);
    ASSERT_EQ(menus.menus.size(), 2u) << "the button's own menu follows";
    EXPECT_FALSE(menus.menus[1].entries.empty());
    RECT more{};
    // GetWindowRect gives screen coordinates, the same system as the recorded menu position, so no
    // conversion is needed.
    bar.m_btnMore.GetWindowRect(&more);
    EXPECT_EQ(menus.menus[1].at.x, more.left);
    EXPECT_EQ(menus.menus[1].at.y, more.bottom + 1) << "under the overflow button";
  }
}

TEST_F(TitleWndTest, AChosenOverflowItemActsAsItsTool) {
  const struct {
    UINT pick;
    std::string call;           // on the chart windows or the main view, or ""
    // A message number of 0 marks a row that expects nothing to reach the view.
    ReceivedMsg posted;         // to the view, or {0}
  } cases[] = {
      {22, "kline DblClk 0,0", {0, 0, 0}},
      {38, "", {1944, 0, 0}},
      {39, "", {1945, 0, 0}},
      // The link item does what the link button does.
      {26, "", {WM_COMMAND, 33349, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pick);
    // A width of 600 leaves exactly these four picks in the overflow menu. The log and the view's
    // record are cleared after the bar is built so that traces of its creation do not count.
    MakeBar(0, 600);
    log.clear();
    view.received.clear();
    ScriptedMenus menus([&](const TrackedMenu&) { return c.pick; });
    title->OnClick(5100);
    // Chart calls are made directly, but posts to the view wait in the queue; without pumping, the
    // rows with a message would see an empty record.
    PumpMessages();
    // Compares the whole log, so an extra call fails the row just as a missing one does.
    EXPECT_EQ(log, c.call.empty() ? CallLog{} : CallLog{c.call});
    if (c.posted.message) EXPECT_EQ(view.received, std::vector<ReceivedMsg>{c.posted});
    else EXPECT_TRUE(view.received.empty());
  }
}

TEST_F(TitleWndTest, ToolActionsReachTheChartsTheViewAndTheToolStrip) {
  CWnd strip;
  // A real window is needed because the position tool posts to a window handle. It stays out of
  // mainView until the second click below.
  ASSERT_TRUE(strip.CreateEx(0, nullptr, u"strip", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  const struct {
    // These are plain tool ids, one below the ids used in the overflow menu. Id 14 is in none of
    // the three tool lists yet still sends its command, and the unknown id 99 must do nothing.
    int id;
    std::string call;
    ReceivedMsg posted;
  } cases[] = {
      {15, "kline ScrollHalfPageRight", {}}, {16, "kline ScrollHalfPageLeft", {}},
      {17, "kline ZoomOut", {}},             {18, "kline ZoomIn", {}},
      {28, "tick ScrollPageRight", {}},      {29, "tick ScrollPageLeft", {}},
      {30, "tick ZoomOut", {}},              {31, "tick ZoomIn", {}},
      {21, "kline DblClk 0,0", {}},          {27, "intraday DblClk 0,0", {}},
      {34, "tick DblClk 0,0", {}},           {26, "", {WM_COMMAND, 33442, 0}},
      {37, "", {1944, 0, 0}},                {38, "", {1945, 0, 0}},
      {14, "", {WM_COMMAND, 32899, 0}},      {99, "", {}},
  };
  // One K-line bar serves all rows, including the tick and intraday tools, because a click is
  // dispatched by id and not by the mode on display.
  MakeBar(0, 657);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    log.clear();
    view.received.clear();
    title->OnClick(c.id);
    PumpMessages();
    EXPECT_EQ(log, c.call.empty() ? CallLog{} : CallLog{c.call});
    if (c.posted.message) EXPECT_EQ(view.received, std::vector<ReceivedMsg>{c.posted});
    else EXPECT_TRUE(view.received.empty());
  }

  // The position tool posts 0x468 to the tool strip, only when the main view has one.
  title->OnClick(36);
  MSG msg{};
  // A null window handle searches the whole thread's queue, so this shows that the message went to
  // no window at all, not merely that it missed the strip.
  EXPECT_FALSE(::PeekMessageW(&msg, nullptr, 0x468, 0x468, PM_REMOVE));
  mainView.toolStrip = strip.m_hWnd;
  title->OnClick(36);
  ASSERT_TRUE(::PeekMessageW(&msg, strip.m_hWnd, 0x468, 0x468, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_EQ(msg.lParam, 0);
  strip.DestroyWindow();
}

TEST_F(TitleWndTest, TheLineToolIsSelectedWhileThePaletteShows) {
  CTitleWnd& bar = MakeBar(0, 657);
  // Scans all three lists, so three times 26 means the line tool was marked in each mode's list
  // and not just in the visible one.
  auto selected = [&] {
    std::vector<int> out;
    for (auto& list : bar.m_tools)
      for (auto& t : list)
        if (t->m_bSelected) out.push_back(t->m_nId);
    return out;
  };
  bar.UpdateToolStates();
  EXPECT_TRUE(selected().empty());
  mainView.paletteShown = TRUE;
  bar.UpdateToolStates();
  EXPECT_EQ(selected(), (std::vector<int>{26, 26, 26}));
  mainView.paletteShown = FALSE;
  // No UpdateToolStates here on purpose: a relayout has to refresh the selection by itself.
  bar.RelayoutForMode();
  EXPECT_TRUE(selected().empty());
}

TEST_F(TitleWndTest, RelayoutForModeShowsTheModesToolsAndTheLinkState) {
  CTitleWnd& bar = MakeBar(0, 657);
  // The mode and linkage are changed in the view behind the bar's back, and the bar picks them up
  // when RelayoutForMode runs. The width of 657 is enough for the complete tick list, which
  // already fits at 597.
  view.mode = 2;
  view.linkage = TRUE;
  bar.RelayoutForMode();
  EXPECT_EQ(ShownTools(2), (std::vector<int>{36, 26, 30, 31, 28, 29, 34}));
  EXPECT_TRUE(ShownTools(0).empty());
  EXPECT_FALSE(Record(bar.m_btnStyle)->show);
  EXPECT_TRUE(bar.m_btnLink.m_bChecked);
  view.linkage = FALSE;
  bar.RelayoutForMode();
  EXPECT_FALSE(bar.m_btnLink.m_bChecked);
}

TEST_F(TitleWndTest, ALanguageChangeReloadsTipsCaptionsAndLogsTheNameAsData) {
  const int xau = FakeProducts::Code("XAU");
  // The name contains printf conversions. Caption and log line can match it only if it is passed
  // on as an argument; used as a format string, %s and %n would be interpreted.
  products.AddProduct(xau, 0x080306, u"%s%n黄金");
  const int unknown = FakeProducts::Code("ZZZ");
  products.AddEntry(unknown, 0x080306, u"Unknown");
  ASSERT_TRUE(SetLogFileName(u"title.txt"));
  // The log level is a global, so it is saved here and put back before the log file is checked.
  const int level = g_nLogLevel;
  g_nLogLevel = 1;
  CTitleWnd& bar = MakeBar(0, 657);
  bar.SetProduct(xau);
  // Marks that show what UpdateLang touches: this text must be replaced by the caption, while the
  // one set on the position tool must survive.
  bar.m_btnIndicator.SetWindowText(u"x");
  bar.m_tools[0][1]->m_strTipText = u"kept";  // the position tool keeps its text

  // Switching the language does not redraw anything by itself; the bar's texts are expected to
  // change with the UpdateLang call that follows.
  CTextRes::GetInstance()->SetLangType(2);
  bar.UpdateLang();
  EXPECT_EQ(bar.m_tools[0][2]->m_strTipText, CString(u"Zoom In"));  // tool 17
  EXPECT_EQ(bar.m_tools[2][2]->m_strTipText, CString(u"Zoom In"));  // tool 30
  EXPECT_EQ(bar.m_tools[0][1]->m_strTipText, CString(u"kept"));
  EXPECT_EQ(bar.m_tools[0][0]->m_strTipText, CString(u"Drawing Tools"));  // tool 26
  EXPECT_EQ(TitleWndText(bar.m_btnIndicator), CString(u"Indicators"));
  EXPECT_EQ(TitleWndText(bar.m_btnSettings), CString(u"Price Lines"));
  CTextRes::GetInstance()->SetLangType(0);
  bar.UpdateLang();
  EXPECT_EQ(bar.m_tools[0][0]->m_strTipText, CString(u"画线工具"));
  EXPECT_EQ(TitleWndText(bar.m_btnIndicator), CString(u"指标"));
  EXPECT_EQ(TitleWndText(bar.m_btnSettings), CString(u"价格线"));
  EXPECT_EQ(TitleWndText(bar.m_btnProduct), CString(u"%s%n黄金"));

  // A product the trading store does not know gets an empty caption.
  bar.SetProduct(unknown);
  // Set directly as well, so that UpdateLang meets the unknown id whatever SetProduct made of it.
  bar.m_nSelectedProduct = unknown;
  bar.UpdateLang();
  g_nLogLevel = level;
  const std::string text = home->Read("log/title.txt");
  // The spelling of the prefix is the one the bar writes to the log; the search must repeat it
  // letter for letter.
  EXPECT_NE(text.find("CTitelWnd:UpdateLang nid=" + std::to_string(xau) + ", name=%s%n黄金"), std::string::npos) << text;
  EXPECT_NE(text.find("CTitelWnd:UpdateLang nid=" + std::to_string(unknown) + ", name="), std::string::npos);
}

TEST_F(TitleWndTest, SkinsColourTheRealButtonsAndTheBackground) {
  const struct {
    int style;
    // COLORREF values hold blue in the high byte and red in the low one: 0xF9F6F1 is red F1, green
    // F6, blue F9.
    COLORREF text, background, hover, pale, arrow, arrowOutline, frame;
  } cases[] = {
      {1, 0x000000, 0xFFFFFF, 0xF5F5F5, 0xF9F6F1, 0x000000, 0x646464, 0xCBC4B9},
      {0, 0xFFFFFF, 0x1A1A1A, 0x141414, 0x1A1A1A, 0xFFFFFF, 0xC8C8C8, 0x4C4C4C},
  };
  // The same bar is skinned twice, so the second style must overwrite each colour left by the
  // first.
  CTitleWnd& bar = MakeBar(0, 657);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    UseStyle(c.style);
    bar.ApplySkin();
    for (CPngButtonEx* b : {&bar.m_btnProduct, &bar.m_btnPeriod, &bar.m_btnStyle, &bar.m_btnIndicator,
                            &bar.m_btnSettings, &bar.m_btnMore, &bar.m_btnLink, &bar.m_btnLeftPanel,
                            &bar.m_btnRightPanel}) {
      // Only the overflow and link buttons take the pale background; the other seven use the
      // ordinary one.
      const bool pale = b == &bar.m_btnMore || b == &bar.m_btnLink;
      EXPECT_EQ(b->m_clrText, c.text);
      EXPECT_EQ(b->m_clrDisabledText, c.text);
      EXPECT_EQ(b->m_clrBackground, pale ? c.pale : c.background);
      EXPECT_EQ(b->m_clrPressedBackground, c.hover);
      EXPECT_EQ(b->m_clrArrowFill, c.arrow);
      EXPECT_EQ(b->m_clrArrowOutline, c.arrowOutline);
      LOGBRUSH lb{};
      // The frame colour is held in a GDI brush, so it has to be read back through the brush's
      // LOGBRUSH.
      b->m_brFrame.GetObject(sizeof(lb), &lb);
      EXPECT_EQ(lb.lbColor, c.frame);
    }
  }
  // Layer 0 is palette entry 50 where no tool covers it.
  UpdateWindow(screen.m_hWnd);
  LayerBits bits;
  screen.GetLayerBits(0, &bits);
  // Row 23 lies below the tools, which end at 20, and column 250 lies left of the first tool at
  // 400.
  EXPECT_EQ(ColourOfPixel(bits.bits[std::size_t(23) * std::size_t(bits.width) + 250]), RGB(30, 34, 44));
}

TEST_F(TitleWndTest, ProductBoxScreenRect) {
  // Non-zero start values prove that the call on a bar without windows writes zeros instead of
  // leaving the rectangle alone. Or-ing the four sides gives 0 only if each of them is 0.
  RECT rc{1, 2, 3, 4};
  CTitleWnd unmade;
  unmade.GetProductBoxScreenRect(&rc);
  EXPECT_EQ(rc.left | rc.top | rc.right | rc.bottom, 0);
  CTitleWnd& bar = MakeBar(0, 657);
  bar.GetProductBoxScreenRect(&rc);
  // The product box starts at the first left position, 3, and at row 2, like the other text
  // buttons.
  POINT corner{3, 2};
  ::ClientToScreen(screen.m_hWnd, &corner);
  EXPECT_EQ(rc.left, corner.x);
  EXPECT_EQ(rc.top, corner.y);
  EXPECT_EQ(rc.right - rc.left, 129);
}

TEST_F(TitleWndTest, EnglishTextButtonsAreAsWideAsTheirCaptions) {
  const int xau = FakeProducts::Code("XAU");
  products.AddProduct(xau, 0x080306, u"XAUUSD.s");
  // Set before any bar is made, so captions and widths are English from the bar's creation on.
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(2));
  const struct {
    const char* name;
    int mode, width;
  } cases[] = {{"kline-657-en", 0, 657}, {"intraday-657-en", 1, 657}, {"tick-657-en", 2, 657}, {"kline-480-en", 0, 480}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTitleWnd& bar = PictureBar(xau, c.mode, c.width);
    EXPECT_EQ(TitleWndText(bar.m_btnIndicator), CString(u"Indicators"));
    EXPECT_EQ(TitleWndText(bar.m_btnSettings), CString(u"Price Lines"));
    // Each caption, measured in the font it is drawn with, fits its button with room either side.
    CClientDC dc(&view);
    // The previous font is kept and selected again below, because a font must not stay selected in
    // the device context once the measuring is done.
    CFont* old = dc.SelectObject(&bar.m_font);
    for (CPngButtonEx* b : {&bar.m_btnIndicator, &bar.m_btnSettings}) {
      ASSERT_TRUE(Record(*b)->show);
      const RECT rc = Record(*b)->rect;
      EXPECT_LE(int(dc.GetTextExtent(TitleWndText(*b)).cx) + 4, int(rc.right - rc.left)) << TitleWndText(*b).ToUtf8();
      EXPECT_LE(rc.right, c.width);
    }
    dc.SelectObject(old);
    // Nothing after them covers them.
    const RECT indicator = Record(bar.m_btnIndicator)->rect, settings = Record(bar.m_btnSettings)->rect;
    EXPECT_GE(settings.left, indicator.right);
    for (int id : ShownTools(c.mode)) EXPECT_GE(ToolRect(c.mode, id).left, settings.right) << id;
    for (CPngButtonEx* b : {&bar.m_btnLink, &bar.m_btnLeftPanel, &bar.m_btnRightPanel, &bar.m_btnMore})
      if (Record(*b)->show) { EXPECT_GE(Record(*b)->rect.left, settings.right); }
    // Marks the whole layer for redrawing so that the picture shows the current bar and nothing
    // left from an earlier one.
    screen.InvalidateLayerRect(0, RECT{0, 0, kViewWidth, kViewHeight});
    EXPECT_TRUE(RenderWindowToPng(&view, OutputPath(std::string("title-") + c.name + ".png")));
  }
  // Back in Chinese the buttons are 60 pixels wide at their places again.
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  // `title` is the last bar of the table, a K-line one, which is why the K-line places 274 and 337
  // apply; a table ending in another mode would need 198 and 274.
  title->UpdateLang();
  EXPECT_EQ(CRect(Record(title->m_btnIndicator)->rect), CRect(274, 2, 334, 22));
  EXPECT_EQ(CRect(Record(title->m_btnSettings)->rect), CRect(337, 2, 397, 22));
}

// The period box reads whole in English: "Intraday" and "Tick" in their modes, a K-line period in
// the K-line mode (the box was sized for the Chinese word and showed "Intra..."); the buttons
// after it move along.
TEST_F(TitleWndTest, EnglishPeriodCaptionsAreWhole) {
  const int xau = FakeProducts::Code("XAU");
  products.AddProduct(xau, 0x080306, u"XAUUSD.s");
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(2));
  const struct {
    const char* name;
    int mode, width;
    const char16_t* caption;
  } cases[] = {{"intraday-657", 1, 657, u"Intraday"}, {"intraday-420", 1, 420, u"Intraday"},
               {"tick-657", 2, 657, u"Tick"},         {"kline-657", 0, 657, u"Daily"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTitleWnd& bar = PictureBar(xau, c.mode, c.width);
    // PictureBar has set a daily period. This call swaps it for the mode's own word in intraday
    // and tick mode and leaves "Daily" in K-line mode.
    bar.UpdateModeCaption();
    ASSERT_EQ(TitleWndText(bar.m_btnPeriod), CString(c.caption));
    std::vector<std::u16string> runs;
    // Collects each text run as it is drawn. A caption cut to an ellipsis would arrive as a
    // different string, so finding the full caption exactly once shows it was drawn whole.
    SetTextRunHook([&](HDC, const TextRun& run) { runs.push_back(run.text); });
    screen.InvalidateLayerRect(0, RECT{0, 0, kViewWidth, kViewHeight});
    const QImage image = RenderWindow(view.m_hWnd);
    // The hook refers to the local `runs`, so it must be removed before that vector goes out of
    // scope.
    SetTextRunHook(nullptr);
    EXPECT_EQ(std::count(runs.begin(), runs.end(), std::u16string(c.caption)), 1) << "the caption is not drawn whole";
    const RECT period = Record(bar.m_btnPeriod)->rect;
    CClientDC dc(&view);
    CFont* old = dc.SelectObject(&bar.m_font);
    // Drawn from the left edge, ending before the drop arrow in the last 12 px.
    EXPECT_LE(int(dc.GetTextExtent(CString(c.caption)).cx) + 12 + 4, int(period.right - period.left));
    dc.SelectObject(old);
    std::vector<RECT> after;
    if (c.mode == 0) after.push_back(Record(bar.m_btnStyle)->rect);
    for (CPngButtonEx* b : {&bar.m_btnIndicator, &bar.m_btnSettings, &bar.m_btnLink, &bar.m_btnLeftPanel,
                            &bar.m_btnRightPanel, &bar.m_btnMore})
      if (Record(*b)->show) after.push_back(Record(*b)->rect);
    for (int id : ShownTools(c.mode)) after.push_back(ToolRect(c.mode, id));
    for (const RECT& rc : after) {
      // The same gap of 3 pixels that separates the buttons at their Chinese widths has to survive
      // when the period box grows.
      EXPECT_GE(rc.left, period.right + 3);
      EXPECT_LE(rc.right, c.width);
    }
    EXPECT_TRUE(image.save(QString::fromStdString(OutputPath(std::string("title-period-") + c.name + "-en.png"))));
  }
  // Back in Chinese the period box is 60 pixels wide at its place again.
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  title->UpdateLang();
  // The period box sits in the second slot, 135 to 195, and the style button again starts 3 pixels
  // after it.
  EXPECT_EQ(CRect(Record(title->m_btnPeriod)->rect), CRect(135, 2, 195, 22));
}

// The rightmost column of the product button that holds a text pixel (not the button's
// background), leaving out the frame and the drop arrow's box; -1 for none.
int TitleWndLastTextColumn(const QImage& image, const RECT& rc, COLORREF background) {
  const QRgb plain = qRgb(GetRValue(background), GetGValue(background), GetBValue(background));
  // The band of rows that holds the arrow. For a button from 2 to 22 it runs from 2+(20-4)/2-1=9
  // up to, but not including, 16.
  const int arrowTop = rc.top + (rc.bottom - rc.top - 4) / 2 - 1, arrowBottom = arrowTop + 7;
  int last = -1;
  for (int y = int(rc.top) + 1; y < int(rc.bottom) - 1; ++y)
    for (int x = int(rc.left) + 1; x < int(rc.right) - 1; ++x) {
      // With the right edge at 132 this leaves out columns 119 to 129, and only in the arrow's
      // rows, so text running above or below the arrow is still found.
      const bool arrow = x >= rc.right - 13 && x < rc.right - 2 && y >= arrowTop && y < arrowBottom;
      // The rectangle may reach past the rendered image, so the bounds are tested before the pixel
      // is read.
      if (!arrow && x < image.width() && y < image.height() && image.pixel(x, y) != plain) last = std::max(last, x);
    }
  return last;
}

TEST_F(TitleWndTest, EnglishProductNamesShowWholeAndTheButtonsAfterThemMoveAlong) {
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(2));
  const struct {
    const char* symbol;
    const char16_t* name;
  } names[] = {{"EUR", u"Euro vs US Dollar"}, {"GBJ", u"British Pound vs Japanese Yen"},
               {"XAU", u"Gold"}, {"OIL", u"US Crude Oil Spot"}};
  for (const auto& n : names) products.AddProduct(FakeProducts::Code(n.symbol), 0x080306, n.name);
  const struct {
    const char* name;
    int mode, width;
  } bars[] = {{"kline-657", 0, 657}, {"tick-657", 2, 657}, {"kline-420", 0, 420}};
  for (const auto& b : bars) {
    // One bar goes through all the names, so the button must shrink again too: the short "Gold"
    // follows the longest name in the list.
    CTitleWnd& bar = PictureBar(FakeProducts::Code("XAU"), b.mode, b.width);
    // The caption changes with the product: each name in turn, then the short one again.
    for (const auto& n : names) {
      SCOPED_TRACE(std::string(b.name) + " " + n.symbol);
      bar.SetProduct(FakeProducts::Code(n.symbol));
      EXPECT_EQ(TitleWndText(bar.m_btnProduct), CString(n.name));
      const RECT product = Record(bar.m_btnProduct)->rect;
      CClientDC dc(&view);
      CFont* old = dc.SelectObject(&bar.m_font);
      const int text = int(dc.GetTextExtent(CString(n.name)).cx);
      dc.SelectObject(old);
      // Drawn 10 px in, the name ends before the drop arrow (the last 12 px); a short name
      // keeps the 129 px button and the others their places.
      EXPECT_GE(int(product.right - product.left), std::max(129, 10 + text + 14));
      // Applies to names of up to 103 pixels, which leave the button at 3 to 132 and the period
      // box at 135.
      if (text + 26 <= 129) {
        EXPECT_EQ(CRect(product), CRect(3, 2, 132, 22));
        EXPECT_EQ(Record(bar.m_btnPeriod)->rect.left, 135);
      }
      UpdateWindow(screen.m_hWnd);
      const QImage image = RenderWindow(view.m_hWnd);
      const int last = TitleWndLastTextColumn(image, product, bar.m_btnProduct.m_clrBackground);
      // Text must be found beyond the 10 pixel inset; otherwise an undrawn name, which gives -1,
      // would pass the next check.
      EXPECT_GT(last, product.left + 10);
      EXPECT_LT(last, product.right - 13);

      // Every shown button after it starts right of its end, and nothing reaches past the bar.
      std::vector<RECT> shown{Record(bar.m_btnPeriod)->rect};
      if (b.mode == 0) shown.push_back(Record(bar.m_btnStyle)->rect);
      for (CPngButtonEx* after : {&bar.m_btnIndicator, &bar.m_btnSettings, &bar.m_btnLink, &bar.m_btnLeftPanel,
                                  &bar.m_btnRightPanel, &bar.m_btnMore})
        if (Record(*after)->show) shown.push_back(Record(*after)->rect);
      for (int id : ShownTools(b.mode)) shown.push_back(ToolRect(b.mode, id));
      EXPECT_LE(product.right, b.width);
      for (const RECT& rc : shown) {
        EXPECT_GE(rc.left, product.right + 3);
        EXPECT_LE(rc.right, b.width);
      }
      if (b.mode == 0) { EXPECT_GE(Record(bar.m_btnStyle)->rect.left, Record(bar.m_btnPeriod)->rect.right + 3); }
      // One picture per bar is enough, taken with a name that is not the default short one.
      if (std::string(n.symbol) == "EUR") {
        screen.InvalidateLayerRect(0, RECT{0, 0, kViewWidth, kViewHeight});
        EXPECT_TRUE(RenderWindowToPng(&view, OutputPath(std::string("title-") + b.name + "-en-product.png")));
      }
    }
  }
  // In a bar too narrow for the long name next to the period and style buttons, those stay
  // inside the bar and the name is cut.
  CTitleWnd& narrow = PictureBar(FakeProducts::Code("GBJ"), 0, 300);
  // If the period and style buttons keep 60 and 73 pixels, the product button has to end by
  // 300-73-3-60-3=161 for this to hold.
  EXPECT_LE(Record(narrow.m_btnStyle)->rect.right, 300);
  EXPECT_GE(Record(narrow.m_btnPeriod)->rect.left, Record(narrow.m_btnProduct)->rect.right + 3);
  // The language lives in a shared instance, so it is put back to Chinese before the test ends.
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
}

TEST_F(TitleWndTest, Pictures) {
  const int xau = FakeProducts::Code("XAU");
  products.AddProduct(xau, 0x080306, u"XAUUSD.s");
  const struct {
    const char* name;
    int style, mode, width;
  } cases[] = {
      {"kline-657", 0, 0, 657}, {"kline-633", 0, 0, 633}, {"intraday", 0, 1, 657}, {"tick", 0, 2, 657},
      {"kline-657-white", 1, 0, 657}, {"kline-633-white", 1, 0, 633}, {"intraday-white", 1, 1, 657},
      {"tick-white", 1, 2, 657}, {"kline-420", 0, 0, 420}, {"kline-300", 0, 0, 300}, {"tick-330", 0, 2, 330},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseStyle(c.style);
    // The style and its matching background are in place before the bar is built; this test never
    // calls ApplySkin, so the bar has to take its colours at creation.
    palette.colours[50] = c.style == 1 ? RGB(246, 246, 246) : RGB(26, 26, 26);
    PictureBar(xau, c.mode, c.width);
    screen.InvalidateLayerRect(0, RECT{0, 0, kViewWidth, kViewHeight});
    // Checks only that the picture could be written; how it looks is for a person to judge. The
    // widths cover a full bar, one with the overflow button and the narrow layouts.
    EXPECT_TRUE(RenderWindowToPng(&view, OutputPath(std::string("title-") + c.name + ".png")));
  }
}

}  // namespace
