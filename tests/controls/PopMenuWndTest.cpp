// The pop-up menu: row layout, its picture in both colour sets, the mouse, and what the input
// hook does while it is shown (outside presses, the exclusion rectangle, arrows and Enter).
#include <gtest/gtest.h>

#include "GridWindowKit.h"
#include "controls/PopMenuWnd.h"
#include "platform/win/qt/InputRouter.h"
#include "support/WndTestKit.h"

namespace {

// The message the menu posts to its target, with the chosen row as wParam.
constexpr UINT kChoose = 0x469;
// Differs from the menu colours of both sets, so a pixel of this colour can only come from the
// picture.
constexpr COLORREF kPicture = RGB(20, 120, 220);

// Fixture with a menu of three rows as a child of parent. The choice goes to a separate window,
// target, so its log is not mixed with the input that parent receives.
class PopMenuWndTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    ASSERT_TRUE(parent.CreatePopup({100, 100, 400, 300}));
    ASSERT_TRUE(target.CreatePopup({500, 100, 600, 200}));
    // Created with an empty rectangle: the size comes from the rows added below, and is already
    // right before the menu is first shown.
    ASSERT_TRUE(menu.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 0, 0), &parent, 100003));
    picture.Attach(vgdi::BitmapFromImage([] {
      QImage img(16, 16, QImage::Format_RGB32);
      img.fill(vgdi::PixelOf(kPicture));
      return img;
    }()));
    menu.AddItem(u"账户登录", FALSE, nullptr);
    menu.AddItem(u"手机登录", TRUE, &picture);
    menu.AddItem(u"模拟账户", TRUE, &picture);
    menu.m_pTarget = &target;
    menu.m_nNotifyMsg = kChoose;
    // The opening button: screen (110, 110)-(185, 130).
    menu.m_rcExclude = CRect(110, 110, 185, 130);
    PumpMessages();
  }
  void TearDown() override {
    // Hiding the menu also removes its input hook, which would otherwise still be installed after
    // a test that ends with the menu open.
    menu.ShowMenu(FALSE, 0, 0);
    WndTest::TearDown();
  }
  void Show() {
    menu.ShowMenu(TRUE, 10, 30);  // screen (110, 130)
    PumpMessages();
  }
  std::vector<WPARAM> Choices() {
    // The choice is posted, so the queue is pumped first. The target's log is not cleared between
    // calls: a second call in the same test returns the earlier choices as well.
    PumpMessages();
    std::vector<WPARAM> out;
    for (const LoggedMsg& m : target.Of(kChoose)) out.push_back(m.wParam);
    return out;
  }
  bool Open() const { return menu.IsWindowVisible() != FALSE; }
  // A client point of the menu in the parent's client coordinates.
  static POINT InParent(int x, int y) { return POINT{10 + x, 30 + y}; }

  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics useMetrics{&metrics};
  RecordingWnd parent;
  RecordingWnd target;
  CPopMenuWnd menu;
  CBitmap picture;
};

TEST_F(PopMenuWndTest, RowsAndWindowSize) {
  ASSERT_EQ(menu.GetItems().size(), 3u);
  // Rows start at 2 and are 26 high without gaps, the bottom being exclusive: row 1 is 28 to 54,
  // and row 2 ends at 80. The window is 75 x 82, larger than the rows by the border.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(CRect(menu.GetItems()[std::size_t(k)].rect), CRect(2, 2 + 26 * k, 74, 2 + 26 * (k + 1)));
  CRect rc;
  menu.GetWindowRect(&rc);
  EXPECT_EQ(rc.Width(), 75);
  EXPECT_EQ(rc.Height(), 82);
  // The points sit on the limits: y = 27 is the last line of row 0 and 28 the first of row 1,
  // while y = 80, x = 1 and x = 74 are just off the rows and give -1.
  const struct {
    int x, y, row;
  } hits[] = {{2, 2, 0}, {73, 27, 0}, {40, 28, 1}, {40, 79, 2}, {40, 80, -1}, {1, 10, -1}, {74, 10, -1}};
  for (const auto& h : hits) EXPECT_EQ(menu.HitTest(h.x, h.y), h.row) << h.x << "," << h.y;
}

TEST_F(PopMenuWndTest, PicturesInBothColourSets) {
  struct Colours {
    const char* name;
    COLORREF back, hot, text, frame;
    bool login;
  };
  // The default set must come first: its colours are what the menu has from the start, and the
  // second pass overwrites the same menu's fields.
  const Colours sets[] = {
      {"pop-menu-default", 0xF0F0F0, 0xF3EDDF, 0x000000, 0xF0F0F0, false},
      {"pop-menu-login", 0xFFFFFF, 0xEDEDED, 0x555555, 0xC7CC8C, true},
  };
  for (const Colours& s : sets) {
    if (s.login) {
      menu.m_clrMenuBk = s.back;
      menu.m_clrHotBk = s.hot;
      menu.m_clrMenuText = s.text;
      menu.m_clrFrame = s.frame;
    }
    Show();
    // Set after showing and without the mouse, so that just row 1 is drawn hot and row 0 shows the
    // plain background.
    menu.m_nHotItem = 1;
    DrawnTexts texts;
    Picture p = Render(menu, s.name);
    ASSERT_EQ(p.Width(), 75) << s.name;
    ASSERT_EQ(p.Height(), 82) << s.name;
    EXPECT_EQ(p.At(0, 0), s.frame) << s.name;
    EXPECT_EQ(p.At(74, 81), s.frame) << s.name;
    EXPECT_EQ(p.At(1, 40), s.back) << s.name;
    EXPECT_EQ(p.At(70, 10), s.back) << s.name;  // row 0 is not hot
    // The hot row's fill; its picture at x 6 (the row's left + 4), centred: rows 33 to 48.
    EXPECT_EQ(p.At(70, 30), s.hot) << s.name;  // above and below the text line
    EXPECT_EQ(p.At(70, 52), s.hot) << s.name;
    EXPECT_EQ(p.At(6, 33), kPicture) << s.name;
    EXPECT_EQ(p.At(21, 48), kPicture) << s.name;
    EXPECT_EQ(p.At(5, 40), s.hot) << s.name;
    EXPECT_EQ(p.At(6, 32), s.hot) << s.name;
    EXPECT_EQ(p.At(22, 40), s.hot) << s.name;
    // Texts: single line, vertically centred, in the text colour; 5 px after a picture.
    const struct {
      const char16_t* text;
      int x, y;
    } runs[] = {{u"账户登录", 2, 2 + 5}, {u"手机登录", 27, 28 + 5}, {u"模拟账户", 27, 54 + 5}};
    // The second text starts at 6 + 16 + 5 = 27, past the picture. With a text height of 16 in a
    // row of 26 it is (26 - 16) / 2 = 5 below the row's top, so 28 + 5.
    for (const auto& r : runs) {
      auto found = texts.Find(r.text);
      ASSERT_EQ(found.size(), 1u) << s.name;
      EXPECT_EQ(found[0].x, r.x) << s.name;
      EXPECT_EQ(found[0].y, r.y) << s.name;
      EXPECT_EQ(found[0].colour, s.text) << s.name;
    }
    menu.ShowMenu(FALSE, 0, 0);
  }
}

TEST_F(PopMenuWndTest, MouseSetsTheHotRowAndAReleaseChooses) {
  Show();
  EXPECT_EQ(menu.m_nHotItem, 0);
  // In the menu's own coordinates y = 40 is in row 1 (28 to 54) and y = 60 in row 2 (54 to 80).
  // The input goes to the parent, so both points are converted.
  const POINT row1 = InParent(40, 40), row2 = InParent(40, 60);
  input::Move(parent.m_hWnd, row1.x, row1.y);
  EXPECT_EQ(menu.m_nHotItem, 1);
  input::Move(parent.m_hWnd, row2.x, row2.y);
  EXPECT_EQ(menu.m_nHotItem, 2);
  input::Move(parent.m_hWnd, 200, 150);  // off the menu: the leave
  PumpMessages();
  EXPECT_EQ(menu.m_nHotItem, -1);

  // The menu is closed by the time the choice arrives.
  bool openAtChoice = true;
  // openAtChoice starts as true, so the check below also fails if no choice arrives at all.
  target.handler = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == kChoose) openAtChoice = Open();
    return false;
  };
  // The leave above has reset the hot row to -1, so the pointer goes back to the row before the
  // click.
  input::Move(parent.m_hWnd, row2.x, row2.y);
  input::Click(parent.m_hWnd, row2.x, row2.y);
  EXPECT_FALSE(Open());
  EXPECT_EQ(Choices(), std::vector<WPARAM>{2});
  EXPECT_FALSE(openAtChoice);
  EXPECT_FALSE(CPopMenuWnd::IsHookInstalled());
  EXPECT_EQ(CInputRouter::InputHookCount(), 0);

  // Without a target nothing is posted, and the menu still closes.
  menu.m_pTarget = nullptr;
  Show();
  input::Move(parent.m_hWnd, row1.x, row1.y);
  input::Click(parent.m_hWnd, row1.x, row1.y);
  EXPECT_FALSE(Open());
  // This is still the one choice made earlier; the click without a target has added nothing.
  EXPECT_EQ(Choices(), std::vector<WPARAM>{2});
}

TEST_F(PopMenuWndTest, PressesOutsideCloseItButNotInTheExclusion) {
  // A caption strip on the parent: presses there arrive as non-client presses.
  parent.handler = [](UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
    // A hit test carries screen coordinates. The parent ends at screen y = 300, so its lowest 20
    // rows count as caption; client (200, 190) is screen y = 290 and falls in them.
    if (msg == WM_NCHITTEST && GET_Y_LPARAM(lParam) >= 280) {
      *result = HTCAPTION;
      return true;
    }
    return false;
  };
  // The opening button's point (40, 15) is screen (140, 115), inside the exclusion (110,
  // 110)-(185, 130). Presses there must leave the menu open, for either mouse button.
  const struct {
    const char* what;
    POINT at;  // parent client coordinates
    Qt::MouseButton button;
    bool closes;
  } cases[] = {
      {"left press beside the menu", {200, 100}, Qt::LeftButton, true},
      {"right press beside the menu", {200, 100}, Qt::RightButton, true},
      {"non-client press", {200, 190}, Qt::LeftButton, true},
      {"press on the opening button", {40, 15}, Qt::LeftButton, false},
      {"right press on the opening button", {40, 15}, Qt::RightButton, false},
  };
  for (const auto& c : cases) {
    Show();
    ASSERT_TRUE(Open());
    input::Press(parent.m_hWnd, c.at.x, c.at.y, c.button);
    input::Release(parent.m_hWnd, c.at.x, c.at.y, c.button);
    PumpMessages();
    EXPECT_EQ(!Open(), c.closes) << c.what;
    // The hook is there exactly while the menu is open, so a press that closes the menu must
    // remove it as well.
    EXPECT_EQ(CPopMenuWnd::IsHookInstalled(), !c.closes) << c.what;
    EXPECT_TRUE(Choices().empty()) << c.what;
    menu.ShowMenu(FALSE, 0, 0);
  }
  // Makes sure the caption case really came as a non-client press; otherwise it would just repeat
  // the ordinary left press.
  EXPECT_FALSE(parent.Of(WM_NCLBUTTONDOWN).empty());
}

TEST_F(PopMenuWndTest, ArrowsWrapAndTheFocusedWindowStillSeesThem) {
  // The keyboard focus stays with the parent while the menu is shown, so the menu can learn of the
  // keys only through its input hook.
  parent.SetFocus();
  Show();
  const struct {
    int from;
    Qt::Key key;
    int to;
  } cases[] = {
      {0, Qt::Key_Up, 2}, {-1, Qt::Key_Up, 2}, {2, Qt::Key_Up, 1},
      {2, Qt::Key_Down, 0}, {-1, Qt::Key_Down, 0}, {0, Qt::Key_Down, 1},
  };
  // With three rows, Up from 0 goes to 2 and Down from 2 to 0. From no row (-1), Up enters at the
  // last row and Down at the first.
  for (const auto& c : cases) {
    menu.m_nHotItem = c.from;
    parent.log.clear();
    input::Key(parent.m_hWnd, c.key);
    EXPECT_EQ(menu.m_nHotItem, c.to) << c.from;
    // The hook looks at the key without swallowing it: the parent still gets its one WM_KEYDOWN.
    EXPECT_EQ(parent.Of(WM_KEYDOWN).size(), 1u);
    EXPECT_TRUE(Open());
  }
}

TEST_F(PopMenuWndTest, ReturnClosesAndPostsTheHotRow) {
  parent.SetFocus();
  // Right after the first show the hot row is 0.
  Show();
  input::Key(parent.m_hWnd, Qt::Key_Return);
  EXPECT_FALSE(Open());
  EXPECT_EQ(Choices(), std::vector<WPARAM>{0});
  EXPECT_EQ(CInputRouter::InputHookCount(), 0);

  // After the mouse left the rows Enter posts -1 (the login window ignores it).
  Show();
  input::Move(parent.m_hWnd, InParent(40, 40).x, InParent(40, 40).y);
  input::Move(parent.m_hWnd, 250, 150);
  // Lets the leave take effect before Return is pressed, so that the hot row is -1 by then.
  PumpMessages();
  input::Key(parent.m_hWnd, Qt::Key_Return);
  EXPECT_EQ(Choices(), (std::vector<WPARAM>{0, WPARAM(-1)}));
}

// Showing an open menu again must not install a second hook, and one hide is enough to remove it.
// Two Downs lead from row 0 to 2, and hiding and showing again keeps that row.
TEST_F(PopMenuWndTest, OneHookPerShowingAndTheHotRowSurvives) {
  Show();
  Show();
  EXPECT_EQ(CInputRouter::InputHookCount(), 1);
  parent.SetFocus();
  input::Key(parent.m_hWnd, Qt::Key_Down);
  input::Key(parent.m_hWnd, Qt::Key_Down);
  menu.ShowMenu(FALSE, 0, 0);
  EXPECT_EQ(CInputRouter::InputHookCount(), 0);
  Show();
  EXPECT_EQ(menu.m_nHotItem, 2);
}

TEST_F(PopMenuWndTest, APressOutsideTheClientAreaOrLosingTheFocusCloses) {
  Show();
  MSG press;
  press.hwnd = menu.m_hWnd;
  press.message = WM_LBUTTONDOWN;
  // WORD(-4) is 0xFFFC, which has to be read as a signed value: x = -4 lies left of the client
  // area. Read as unsigned it would be 65532.
  press.lParam = MAKELPARAM(WORD(-4), WORD(10));
  // The message is put straight into the pre-translate walk, without the simulated input the other
  // tests use.
  CWnd::WalkPreTranslateTree(nullptr, &press);
  EXPECT_FALSE(Open());

  // The menu covers screen (110, 130) to (185, 212). Losing the focus closes it with the cursor at
  // (300, 250), but not with the cursor over it at (140, 150).
  const struct {
    POINT cursor;  // screen
    bool closes;
  } cases[] = {{{300, 250}, true}, {{140, 150}, false}};
  for (const auto& c : cases) {
    Show();
    // The menu must have the focus before it can lose it, and the cursor must be in place before
    // the parent takes the focus, because its position at that moment decides.
    menu.SetFocus();
    CCursorService::Instance().SetPosition(c.cursor);
    parent.SetFocus();
    EXPECT_EQ(!Open(), c.closes) << c.cursor.x;
    menu.ShowMenu(FALSE, 0, 0);
  }
}

}  // namespace
