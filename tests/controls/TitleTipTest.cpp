// CTitleTip: its class and window, when Show shows it (and where, how wide, in which colours),
// and how moves, presses and keys pass through it to the windows below; the chart host's tip
// with its own font; a picture of a tip over a narrow grid cell.
#include "PngButtonKit.h"
#include "controls/grid/GridCtrl.h"
#include "controls/grid/TitleTip.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/TextMetrics.h"

namespace {

// Half the font's height per character: a font of its own shows in the width.
class HalfHeightMetrics : public FixedTextMetrics {
 public:
  SIZE Extent(const LOGFONTW& font, std::u16string_view text) override {
    int h = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
    return SIZE{LONG(h / 2 * int(text.size())), LONG(h)};
  }
};

class TitleTipTest : public ControlWindowTest {
 protected:
  void SetUp() override {
    ControlWindowTest::SetUp();
    // A child where the cells are, to see what the tip hands on.
    ASSERT_TRUE(below.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &parent, 1));
    parent.SetFocus();
  }
  void TearDown() override {
    if (tip.m_hWnd) tip.DestroyWindow();
    ControlWindowTest::TearDown();
  }
  CRect ScreenRect(HWND h) {
    CRect rc;
    ::GetWindowRect(h, &rc);
    return rc;
  }
  CPoint Screen(int x, int y) {
    CPoint p(x, y);
    parent.ClientToScreen(&p);
    return p;
  }

  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics useMetrics{&metrics};
  RecordingWnd below;
  CTitleTip tip;
};

TEST_F(TitleTipTest, ClassAndWindowMadeOnce) {
  WNDCLASSW wc;
  ASSERT_TRUE(GetClassInfoW(nullptr, u"ZTitleTip", &wc));
  EXPECT_EQ(wc.style, UINT(CS_SAVEBITS));
  EXPECT_EQ(wc.hbrBackground, HBRUSH(std::intptr_t(COLOR_INFOBK + 1)));
  EXPECT_EQ(wc.hCursor, nullptr);
  ASSERT_TRUE(tip.Create(&parent));
  HWND first = tip.m_hWnd;
  // A tool window, topmost, that never takes the keyboard from the grid.
  EXPECT_EQ(tip.GetExStyle() & 0x88u, 0x88u);
  EXPECT_TRUE(tip.GetExStyle() & WS_EX_NOACTIVATE);
  EXPECT_EQ(tip.GetStyle() & (WS_POPUP | WS_BORDER), DWORD(WS_POPUP | WS_BORDER));
  EXPECT_TRUE(tip.Create(&parent));
  EXPECT_EQ(tip.m_hWnd, first);
  EXPECT_TRUE(tip.DestroyWindow());
  EXPECT_FALSE(tip.created);
  EXPECT_TRUE(tip.Create(&parent));
  EXPECT_NE(tip.m_hWnd, first);
}

TEST_F(TitleTipTest, ShownOnlyWhenTheTextDoesNotFit) {
  tip.parentWnd = &parent;
  struct Row {
    const char* what;
    RECT title;
    bool focus;
    bool shown;
  };
  // " XAUUSD " is 64 px at 8 px a character.
  for (Row r : {Row{"fits", {10, 20, 80, 40}, true, false}, Row{"exactly fits", {10, 20, 74, 40}, true, false},
                Row{"empty title", {10, 20, 10, 40}, true, false}, Row{"no focus", {10, 20, 50, 40}, false, false},
                Row{"cut off", {10, 20, 50, 40}, true, true}}) {
    ::SetFocus(r.focus ? parent.m_hWnd : nullptr);
    tip.Show(u"XAUUSD", nullptr, nullptr, CLR_DEFAULT, CLR_DEFAULT, r.title);
    EXPECT_EQ(tip.IsWindowVisible() != FALSE, r.shown) << r.what;
    if (r.shown) {
      EXPECT_EQ(ScreenRect(tip.m_hWnd), CRect(Screen(10, 20), CSize(64, 20))) << r.what;
      EXPECT_EQ(::GetCapture(), tip.m_hWnd);
      EXPECT_EQ(tip.textRect, CRect(-1, -1, 40, 21));
      EXPECT_EQ(tip.hoverRect, CRect(0, 0, 41, 21));
      // A second Show while shown changes nothing.
      tip.Show(u"XAGUSD", nullptr, nullptr, CLR_DEFAULT, CLR_DEFAULT, CRect(100, 100, 110, 110));
      EXPECT_EQ(ScreenRect(tip.m_hWnd).TopLeft(), Screen(10, 20));
      tip.Hide();
      EXPECT_EQ(::GetCapture(), nullptr) << "Hide releases the capture";
    }
  }
}

TEST_F(TitleTipTest, ColoursDefaultAndGiven) {
  tip.parentWnd = &parent;
  tip.Show(u"XAUUSD", nullptr, nullptr, CLR_DEFAULT, CLR_DEFAULT, CRect(10, 20, 50, 40));
  QImage shot = Snapshot(tip.m_hWnd, "titletip-default");
  EXPECT_EQ(PixelOf(shot, shot.width() - 3, shot.height() / 2), GetSysColor(COLOR_INFOBK));
  tip.Hide();
  std::vector<std::pair<std::u16string, COLORREF>> runs;
  SetTextRunHook([&](HDC dc, const TextRun& run) { runs.push_back({run.text, GetTextColor(dc)}); });
  tip.Show(u"XAUUSD", nullptr, nullptr, 0x0000FF, 0x302010, CRect(10, 20, 50, 40));
  shot = Snapshot(tip.m_hWnd, "titletip-coloured");
  SetTextRunHook(nullptr);
  EXPECT_EQ(PixelOf(shot, shot.width() - 3, shot.height() / 2), 0x302010u);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back().first, u" XAUUSD ");
  EXPECT_EQ(runs.back().second, 0x0000FFu);
}

TEST_F(TitleTipTest, MovesPressesAndKeysPassThrough) {
  tip.parentWnd = &parent;
  auto show = [&] {
    tip.Show(u"XAUUSD", nullptr, nullptr, CLR_DEFAULT, CLR_DEFAULT, CRect(10, 20, 50, 40));
    ASSERT_TRUE(tip.IsWindowVisible());
  };
  show();
  // Inside the hover rectangle nothing happens.
  tip.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(30, 10));
  EXPECT_TRUE(tip.IsWindowVisible());
  // Outside it the tip goes and the move reaches the window below, in its coordinates.
  below.log.clear();
  tip.SendMessage(WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(50, 10));
  EXPECT_FALSE(tip.IsWindowVisible());
  PumpMessages();
  auto moves = below.Of(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].wParam, WPARAM(MK_SHIFT));
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 60);
  EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 30);

  // A window that answers a non-client hit gets the non-client move with the hit code.
  show();
  below.log.clear();
  below.handler = [](UINT msg, WPARAM, LPARAM, LRESULT* r) {
    if (msg != WM_NCHITTEST) return false;
    *r = HTBORDER;
    return true;
  };
  tip.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(50, 10));
  PumpMessages();
  auto nc = below.Of(WM_NCMOUSEMOVE);
  ASSERT_EQ(nc.size(), 1u);
  EXPECT_EQ(nc[0].wParam, WPARAM(HTBORDER));
  EXPECT_EQ(CPoint(GET_X_LPARAM(nc[0].lParam), GET_Y_LPARAM(nc[0].lParam)), Screen(60, 30));
  below.handler = nullptr;

  // Presses: hidden, handed to the cell below; a second left press soon after is a double click.
  struct Press {
    UINT msg;
    int afterMs;
    UINT arrives;
  };
  for (Press p : {Press{WM_LBUTTONDOWN, 0, WM_LBUTTONDOWN}, Press{WM_LBUTTONDOWN, 100, WM_LBUTTONDBLCLK},
                  Press{WM_LBUTTONDOWN, int(GetDoubleClickTime()) + 1, WM_LBUTTONDOWN},
                  Press{WM_RBUTTONDOWN, 0, WM_RBUTTONDOWN}, Press{WM_MBUTTONDOWN, 0, WM_MBUTTONDOWN}}) {
    show();
    below.log.clear();
    vclock::Advance(p.afterMs);
    MSG m{tip.m_hWnd, p.msg, MK_LBUTTON, MAKELPARAM(5, 5), 0, {}};
    EXPECT_TRUE(tip.PreTranslateMessage(&m));
    EXPECT_FALSE(tip.IsWindowVisible());
    PumpMessages();
    auto got = below.Of(p.arrives);
    ASSERT_EQ(got.size(), 1u) << p.arrives;
    EXPECT_EQ(CPoint(GET_X_LPARAM(got[0].lParam), GET_Y_LPARAM(got[0].lParam)), CPoint(15, 25));
  }

  // Keys hide it and go to the parent.
  show();
  parent.log.clear();
  MSG key{tip.m_hWnd, WM_KEYDOWN, VK_DOWN, 0, 0, {}};
  EXPECT_TRUE(tip.PreTranslateMessage(&key));
  EXPECT_FALSE(tip.IsWindowVisible());
  PumpMessages();
  ASSERT_EQ(parent.Of(WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(parent.Of(WM_KEYDOWN)[0].wParam, WPARAM(VK_DOWN));

  // Any message while the program has no focus hides it and is swallowed.
  show();
  ::SetFocus(nullptr);
  MSG other{tip.m_hWnd, WM_TIMER, 1, 0, 0, {}};
  EXPECT_TRUE(tip.PreTranslateMessage(&other));
  EXPECT_FALSE(tip.IsWindowVisible());
}

// A tap on the tip as a touchpad gives it, the press and the release reaching the program together,
// both sent to the tip's window (the tip hands the press on by posting it and hides): the cell below
// takes the press first and then the release, as one click, whether it takes the capture for its
// press (as a grid does) or not, and nothing keeps the capture.
TEST_F(TitleTipTest, ATapOnTheTipReachesTheCellBelowAsOneClick) {
  tip.parentWnd = &parent;
  for (bool captures : {true, false}) {
    SCOPED_TRACE(captures ? "the cell takes the capture" : "the cell takes no capture");
    below.handler = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
      if (captures && msg == WM_LBUTTONDOWN) below.SetCapture();
      if (msg == WM_LBUTTONUP && ::GetCapture() == below.m_hWnd) ::ReleaseCapture();
      return false;
    };
    tip.Show(u"XAUUSD", nullptr, nullptr, CLR_DEFAULT, CLR_DEFAULT, CRect(10, 20, 50, 40));
    ASSERT_TRUE(tip.IsWindowVisible());
    ASSERT_EQ(::GetCapture(), tip.m_hWnd);
    below.log.clear();
    // Both to the tip's window, one after the other, as the window system hands them over.
    QWindow* window = input::TopWindow(tip.m_hWnd);
    const QPoint at(5, 5);
    const QPointF global = window->mapToGlobal(QPointF(at));
    static int timestamp = 1;
    qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {}, ++timestamp);
    qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {}, ++timestamp);
    EXPECT_FALSE(tip.IsWindowVisible());
    EXPECT_EQ(below.Numbers({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(::GetCapture(), nullptr);
    vclock::Advance(int(GetDoubleClickTime()) + 1);  // the next tap is no double click
  }
}

TEST_F(TitleTipTest, TheChartHostsTipHasItsOwnFont) {
  HalfHeightMetrics half;
  ScopedTextMetrics use(&half);
  CtrlDll3::CTitleTip chartTip;
  LOGFONTW lf;
  chartTip.font.GetLogFont(&lf);
  EXPECT_EQ(lf.lfHeight, 18);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfCharSet, 136);
  EXPECT_EQ(CString(lf.lfFaceName), CString(u"微软雅黑"));
  chartTip.parentWnd = &parent;
  chartTip.Show(u"XAUUSD", nullptr, nullptr, CLR_DEFAULT, CLR_DEFAULT, CRect(10, 20, 50, 40));
  ASSERT_TRUE(chartTip.IsWindowVisible());
  EXPECT_EQ(ScreenRect(chartTip.m_hWnd).Width(), 8 * 9) << "8 characters at half of 18 px";
  chartTip.DestroyWindow();
}

TEST_F(TitleTipTest, ATipOverANarrowGridCell) {
  CGridCtrl grid;
  ASSERT_TRUE(grid.Create(CRect(0, 0, 400, 300), &parent, 900));
  grid.SetColumnCount(3);
  grid.SetFixedRowCount(1);
  grid.SetRowCount(3);
  grid.SetColumnWidth(1, 40);
  grid.SetItemText(1, 1, u"XAUUSD Gold");
  grid.SetFocus();
  CRect cell;
  grid.GetCellRect(1, 1, &cell);
  grid.titleTip.parentWnd = &grid;
  grid.titleTip.Show(grid.GetItemText(1, 1), nullptr, nullptr, CLR_DEFAULT, CLR_DEFAULT, cell);
  ASSERT_TRUE(grid.titleTip.IsWindowVisible());
  CRect shown;
  grid.titleTip.GetWindowRect(&shown);
  grid.ScreenToClient(&shown);
  EXPECT_EQ(shown.TopLeft(), cell.TopLeft());
  EXPECT_EQ(shown.Height(), cell.Height());
  EXPECT_GT(shown.Width(), cell.Width());
  Snapshot(grid.m_hWnd, "titletip-grid");
  QImage tipShot = Snapshot(grid.titleTip.m_hWnd, "titletip-over-cell");
  EXPECT_EQ(PixelOf(tipShot, tipShot.width() - 3, tipShot.height() / 2), GetSysColor(COLOR_INFOBK));
  grid.HideTitleTip();
  EXPECT_FALSE(grid.titleTip.IsWindowVisible());
}

}  // namespace
