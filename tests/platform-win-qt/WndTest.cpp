#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>
#include <QWidget>

#include "platform/win/qt/CommonDialog.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/WndHarness.h"
#include "support/WndTestKit.h"

namespace {

// ------------------------------------------------------------------ lifetime and the tree

std::vector<std::pair<HWND, UINT>>* g_destroyLog = nullptr;

class LoggedWnd : public RecordingWnd {
 public:
  bool selfDeleting = false;
  bool* deleted = nullptr;
  BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* r) override {
    if ((msg == WM_DESTROY || msg == WM_NCDESTROY) && g_destroyLog) g_destroyLog->push_back({m_hWnd, msg});
    return RecordingWnd::OnWndMsg(msg, w, l, r);
  }
  void PostNcDestroy() override {
    if (!selfDeleting) return;
    *deleted = true;
    delete this;
  }
  bool CreateChild(CWnd* parent, const RECT& rc, UINT id, DWORD style = WS_VISIBLE) {
    return Create(nullptr, u"", WS_CHILD | style, rc, parent, id) != FALSE;
  }
};

class WindowTreeTest : public WndTest {};

TEST_F(WindowTreeTest, DestroyingAParentTakesItsChildrenFirstAndEveryHandleDies) {
  std::vector<std::pair<HWND, UINT>> log;
  g_destroyLog = &log;
  LoggedWnd parent, first;
  bool deleted = false;
  auto* second = new LoggedWnd;
  second->selfDeleting = true;
  second->deleted = &deleted;
  ASSERT_TRUE(parent.CreatePopup({100, 100, 300, 250}));
  ASSERT_TRUE(first.CreateChild(&parent, {0, 0, 50, 50}, 1));
  ASSERT_TRUE(second->CreateChild(&parent, {50, 0, 100, 50}, 2));
  HWND p = parent.m_hWnd, c1 = first.m_hWnd, c2 = second->m_hWnd;
  EXPECT_TRUE(parent.DestroyWindow());
  g_destroyLog = nullptr;
  const std::vector<std::pair<HWND, UINT>> expected = {{p, WM_DESTROY},  {c2, WM_DESTROY}, {c2, WM_NCDESTROY},
                                                       {c1, WM_DESTROY}, {c1, WM_NCDESTROY}, {p, WM_NCDESTROY}};
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(deleted);  // PostNcDestroy deleted its own object
  for (HWND h : {p, c1, c2}) {
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
  }
  EXPECT_EQ(parent.m_hWnd, nullptr);
  EXPECT_EQ(first.m_hWnd, nullptr);
}

TEST_F(WindowTreeTest, CreationFailsForUnknownClassesAndRefusedCreation) {
  CWnd unknown;
  EXPECT_FALSE(unknown.Create(u"NoSuchClass", u"", WS_POPUP, {0, 0, 10, 10}, nullptr, 0));
  EXPECT_EQ(unknown.m_hWnd, nullptr);
  RecordingWnd refusing;
  refusing.handler = [](UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_CREATE) return false;
    *r = -1;
    return true;
  };
  EXPECT_FALSE(refusing.CreatePopup({0, 0, 10, 10}));
  EXPECT_EQ(refusing.m_hWnd, nullptr);
  EXPECT_EQ(refusing.Numbers({WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
            (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(WindowTreeTest, HandlesFindWindowsAndWrappersHaveTheControlsKind) {
  WNDCLASS wc;
  wc.lpszClassName = u"VrmTreeTestClass";
  wc.style = CS_DBLCLKS;
  RegisterClass(&wc);
  HWND top = CreateWindowExW(0, u"VrmTreeTestClass", u"顶层", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, 0,
                             nullptr, nullptr);
  ASSERT_TRUE(top);
  HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 20, 30, 80, 20, top, 5, nullptr, nullptr);
  HWND hidden = CreateWindowExW(0, u"Static", u"", WS_CHILD, 120, 30, 50, 20, top, 6, nullptr, nullptr);
  EXPECT_EQ(GetDlgItem(top, 5), edit);
  EXPECT_EQ(GetParent(edit), top);
  EXPECT_TRUE(IsChild(top, edit));
  EXPECT_EQ(GetDlgCtrlID(edit), 5);
  EXPECT_EQ(FindWindow(u"VrmTreeTestClass", nullptr), top);
  EXPECT_EQ(FindWindow(nullptr, u"顶层"), top);
  WCHAR cls[32];
  GetClassName(edit, cls, 32);
  EXPECT_EQ(CString(cls), CString(u"Edit"));

  EXPECT_EQ(ChildWindowFromPointEx(top, POINT{30, 40}, CWP_ALL), edit);
  EXPECT_EQ(ChildWindowFromPointEx(top, POINT{130, 40}, CWP_ALL), hidden);
  EXPECT_EQ(ChildWindowFromPointEx(top, POINT{130, 40}, CWP_SKIPINVISIBLE), top);
  EXPECT_EQ(ChildWindowFromPointEx(top, POINT{300, 40}, CWP_ALL), nullptr);
  POINT inEdit{25, 35};
  ClientToScreen(top, &inEdit);
  EXPECT_EQ(WindowFromPoint(inEdit), edit);
  EXPECT_FALSE(IsWindowVisible(hidden));

  // A window without a CWnd of its own gets a wrapper of its kind; subclassing takes over.
  EXPECT_NE(dynamic_cast<CEdit*>(CWnd::FromHandle(edit)), nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(edit), nullptr);
  CEdit mine;
  ASSERT_TRUE(mine.SubclassWindow(edit));
  EXPECT_EQ(CWnd::FromHandlePermanent(edit), &mine);
  EXPECT_EQ(CWnd::FromHandle(edit), &mine);
  DestroyWindow(top);
  EXPECT_EQ(mine.m_hWnd, nullptr);
}

TEST_F(WindowTreeTest, FocusMessagesFollowSetFocus) {
  RecordingWnd top, a, b;
  ASSERT_TRUE(top.CreatePopup({100, 100, 300, 250}));
  ASSERT_TRUE(a.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, &top, 1));
  ASSERT_TRUE(b.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, {50, 0, 100, 50}, &top, 2));
  SetFocus(a.m_hWnd);
  SetFocus(b.m_hWnd);
  ASSERT_EQ(a.Of(WM_KILLFOCUS).size(), 1u);
  EXPECT_EQ(HWND(a.Of(WM_KILLFOCUS)[0].wParam), b.m_hWnd);
  ASSERT_EQ(b.Of(WM_SETFOCUS).size(), 1u);
  EXPECT_EQ(HWND(b.Of(WM_SETFOCUS)[0].wParam), a.m_hWnd);
  EXPECT_EQ(GetFocus(), b.m_hWnd);
  b.DestroyWindow();
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTreeTest, GeometryChangesSendSizeAndMove) {
  RecordingWnd top, child;
  ASSERT_TRUE(top.CreatePopup({100, 100, 300, 250}));
  ASSERT_TRUE(child.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, &top, 1));
  child.log.clear();
  child.MoveWindow(10, 20, 30, 40);
  ASSERT_EQ(child.Of(WM_SIZE).size(), 1u);
  EXPECT_EQ(child.Of(WM_SIZE)[0].lParam, MAKELPARAM(30, 40));
  ASSERT_EQ(child.Of(WM_MOVE).size(), 1u);
  EXPECT_EQ(child.Of(WM_MOVE)[0].lParam, MAKELPARAM(10, 20));
  RECT rc;
  child.GetWindowRect(&rc);
  EXPECT_EQ(CRect(rc), CRect(110, 120, 140, 160));
  child.log.clear();
  child.ShowWindow(SW_HIDE);
  child.ShowWindow(SW_HIDE);
  EXPECT_EQ(child.Of(WM_SHOWWINDOW).size(), 1u);
  EXPECT_FALSE(child.GetStyle() & WS_VISIBLE);
}

// A frame that draws its own title bar takes the caption away after creation: the window
// manager's decoration goes with it (one title bar on a desktop) and comes back with the caption;
// the window keeps its place and stays shown. A popup without a caption never had one.
TEST_F(WindowTreeTest, TakingTheCaptionAwayTakesTheWindowManagersDecoration) {
  RecordingWnd frame, popup;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 50, 440, 350), nullptr, 0));
  ASSERT_TRUE(popup.CreatePopup({10, 10, 60, 60}));
  const auto frameless = [](CWnd& w) { return bool(input::Widget(w.m_hWnd)->windowFlags() & Qt::FramelessWindowHint); };
  EXPECT_FALSE(frameless(frame));
  EXPECT_TRUE(frameless(popup));
  CRect before;
  frame.GetWindowRect(&before);

  frame.ModifyStyle(WS_CAPTION, 0);
  EXPECT_TRUE(frameless(frame));
  EXPECT_TRUE(frame.IsWindowVisible());
  CRect after;
  frame.GetWindowRect(&after);
  EXPECT_EQ(after.TopLeft(), before.TopLeft());
  EXPECT_FALSE(frame.GetStyle() & WS_CAPTION);

  frame.ModifyStyle(0, WS_CAPTION);
  EXPECT_FALSE(frameless(frame));
  EXPECT_TRUE(frame.IsWindowVisible());
  popup.ModifyStyle(WS_BORDER, 0);
  EXPECT_TRUE(frameless(popup));
}

// A borderless pop-up that never takes the keyboard (a tip) is left alone by the window manager:
// not framed, placed or focused, it stands on the screen the moment it is shown, and the release
// of a press it hands on is not lost to a frame. Every other window stays the manager's.
TEST_F(WindowTreeTest, OnlyABorderlessPopupThatNeverActivatesBypassesTheWindowManager) {
  struct Row {
    const char* what;
    DWORD exStyle, style;
    bool bypasses;
  } rows[] = {
      {"a tip: tool window, topmost, never activated", WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
       WS_POPUP | WS_BORDER, true},
      {"a never-activated pop-up without the tool style", WS_EX_NOACTIVATE, WS_POPUP, true},
      {"a tool pop-up that activates (a drop-down)", WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WS_POPUP | WS_BORDER, false},
      {"a never-activated pop-up with a caption", WS_EX_NOACTIVATE, WS_POPUP | WS_CAPTION, false},
      {"a never-activated overlapped window", WS_EX_NOACTIVATE, WS_OVERLAPPEDWINDOW, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RecordingWnd w;
    ASSERT_TRUE(w.CreateEx(row.exStyle, nullptr, u"", row.style, CRect(60, 60, 160, 160), nullptr, 0));
    const Qt::WindowFlags flags = input::Widget(w.m_hWnd)->windowFlags();
    EXPECT_EQ(bool(flags & Qt::BypassWindowManagerHint), row.bypasses);
    EXPECT_EQ(bool(flags & Qt::WindowDoesNotAcceptFocus), bool(row.exStyle & WS_EX_NOACTIVATE));
    w.DestroyWindow();
  }
}

// An owned window is a transient of its owner's top-level window (a window manager keeps it above
// the owner); a window without an owner is a window of its own.
TEST_F(WindowTreeTest, OwnedWindowsAreTransientsOfTheOwnersTopLevelWindow) {
  RecordingWnd frame, child, owned, free;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 50, 440, 350), nullptr, 0));
  ASSERT_TRUE(child.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, &frame, 1));
  ASSERT_TRUE(owned.CreateEx(0, nullptr, u"owned", WS_POPUP, CRect(60, 60, 160, 160), &frame, 0));
  ASSERT_TRUE(free.CreateEx(0, nullptr, u"free", WS_POPUP, CRect(60, 60, 160, 160), nullptr, 0));
  owned.ShowWindow(SW_SHOW);
  free.ShowWindow(SW_SHOW);
  QWindow* frameWindow = input::TopWindow(frame.m_hWnd);
  EXPECT_EQ(input::Widget(owned.m_hWnd)->windowType(), Qt::Dialog);
  EXPECT_EQ(input::TopWindow(owned.m_hWnd)->transientParent(), frameWindow);
  EXPECT_EQ(input::Widget(free.m_hWnd)->windowType(), Qt::Window);
  EXPECT_EQ(input::TopWindow(free.m_hWnd)->transientParent(), nullptr);

  // A window that gets an owner later becomes its transient too.
  ::SetWindowLongPtrW(free.m_hWnd, GWLP_HWNDPARENT, LONG_PTR(child.m_hWnd));
  free.ShowWindow(SW_SHOW);
  EXPECT_EQ(input::Widget(free.m_hWnd)->windowType(), Qt::Dialog);
  EXPECT_EQ(input::TopWindow(free.m_hWnd)->transientParent(), frameWindow);
}

// A top-level window shown with activation becomes the active window (the window system's keyboard
// goes to it); the show commands and styles that ask for no activation leave the active one.
TEST_F(WindowTreeTest, ShowingActivatesUnlessTheCommandOrStyleSaysNot) {
  struct Case {
    int command;
    DWORD exStyle;
    bool activates;
  };
  const Case cases[] = {
      {SW_SHOW, 0, true},          {SW_SHOWNORMAL, 0, true}, {SW_SHOWNA, 0, false},
      {SW_SHOWNOACTIVATE, 0, false}, {SW_SHOW, WS_EX_NOACTIVATE, false},
  };
  for (const Case& c : cases) {
    RecordingWnd first, second;
    ASSERT_TRUE(first.CreatePopup({10, 10, 110, 110}));
    first.SetForegroundWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), input::Widget(first.m_hWnd));
    ASSERT_TRUE(second.CreateEx(c.exStyle, nullptr, u"second", WS_POPUP, CRect(200, 10, 300, 110), &first, 0));
    second.ShowWindow(c.command);
    QApplication::processEvents();
    // What the window system is asked for (the offscreen platform activates every shown window).
    EXPECT_EQ(!input::Widget(second.m_hWnd)->testAttribute(Qt::WA_ShowWithoutActivating), c.activates)
        << "command " << c.command;
    if (!c.activates) continue;
    EXPECT_EQ(QApplication::activeWindow(), input::Widget(second.m_hWnd)) << "command " << c.command;
    EXPECT_EQ(GetForegroundWindow(), second.m_hWnd) << "command " << c.command;
  }
}

// A window minimised from its maximised state comes back maximised by a restore and by a show
// without activation, even when the window system reported the icon without the maximised flag (a
// window manager may while it iconifies the window); one minimised from its normal state comes
// back normal, and a show "normal" is normal.
TEST_F(WindowTreeTest, ARestoredIconComesBackAsItWasBeforeItWasMinimised) {
  struct Case {
    const char* what;
    bool maximisedBefore;
    bool flagDroppedByTheWindowSystem;
    int restore;
    bool zoomedAfter;
  };
  const Case cases[] = {
      {"maximised, restore", true, false, SW_RESTORE, true},
      {"maximised, shown without activation", true, false, SW_SHOWNOACTIVATE, true},
      {"maximised, flag dropped, restore", true, true, SW_RESTORE, true},
      {"maximised, flag dropped, shown without activation", true, true, SW_SHOWNOACTIVATE, true},
      {"maximised, shown normal", true, false, SW_SHOWNORMAL, false},
      {"normal, restore", false, false, SW_RESTORE, false},
      {"normal, shown without activation", false, false, SW_SHOWNOACTIVATE, false},
  };
  for (const Case& c : cases) {
    RecordingWnd top;
    ASSERT_TRUE(top.CreatePopup({10, 10, 210, 160}));
    if (c.maximisedBefore) top.ShowWindow(SW_SHOWMAXIMIZED);
    QApplication::processEvents();
    top.ShowWindow(SW_MINIMIZE);
    QApplication::processEvents();
    ASSERT_TRUE(top.IsIconic()) << c.what;
    if (c.flagDroppedByTheWindowSystem) input::Widget(top.m_hWnd)->setWindowState(Qt::WindowMinimized);
    top.ShowWindow(c.restore);
    QApplication::processEvents();
    EXPECT_FALSE(top.IsIconic()) << c.what;
    EXPECT_EQ(top.IsZoomed() != FALSE, c.zoomedAfter) << c.what;
    // Minimised and restored again from there: the state it came back in decides.
    top.ShowWindow(SW_MINIMIZE);
    QApplication::processEvents();
    top.ShowWindow(SW_RESTORE);
    QApplication::processEvents();
    EXPECT_EQ(top.IsZoomed() != FALSE, c.zoomedAfter) << c.what << ", the second time";
  }
}

// The focus put into a window of a top-level window that is not the active one activates it: the
// keys typed next reach the window with the focus.
TEST_F(WindowTreeTest, TheFocusInAnInactiveWindowActivatesIt) {
  RecordingWnd first, second, edit;
  ASSERT_TRUE(first.CreatePopup({10, 10, 110, 110}));
  ASSERT_TRUE(second.CreatePopup({200, 10, 300, 110}));
  ASSERT_TRUE(edit.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, {0, 0, 50, 20}, &second, 1));
  first.SetForegroundWindow();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), input::Widget(first.m_hWnd));
  SetFocus(edit.m_hWnd);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), input::Widget(second.m_hWnd));
  EXPECT_EQ(GetFocus(), edit.m_hWnd);
}

// A top-level window centres over its owner while the owner shows, else over the work area, and
// in both cases lies wholly inside the work area; a child centres in its parent wherever that is.
TEST_F(WindowTreeTest, CentringKeepsATopLevelWindowInsideTheWorkArea) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
  struct Case {
    const char* what;
    CRect owner;
    bool ownerShown;
    CSize size;
    CPoint expected;  // relative to the work area's top-left
  };
  const Case cases[] = {
      {"over a shown owner", CRect(100, 100, 300, 300), true, CSize(100, 60), CPoint(150, 170)},
      {"wider than its owner at the left edge", CRect(0, 0, 200, 200), true, CSize(300, 60), CPoint(0, 70)},
      {"over a hidden owner", CRect(0, 0, 200, 200), false, CSize(100, 60),
       CPoint((workWidth - 100) / 2, (workHeight - 60) / 2)},
      {"taller than the work area is low", CRect(0, workHeight - 100, 200, workHeight), true, CSize(100, 300),
       CPoint(50, workHeight - 300)},
  };
  for (const Case& c : cases) {
    RecordingWnd owner, window;
    CRect ownerRect = c.owner;
    ownerRect.OffsetRect(work.left, work.top);
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP | (c.ownerShown ? WS_VISIBLE : 0), ownerRect, nullptr, 0));
    ASSERT_TRUE(window.CreateEx(0, nullptr, u"window", WS_POPUP, CRect(CPoint(0, 0), c.size), &owner, 0));
    window.CenterWindow();
    CRect placed;
    window.GetWindowRect(&placed);
    EXPECT_EQ(placed.TopLeft(), CPoint(work.left + c.expected.x, work.top + c.expected.y)) << c.what;
  }
  RecordingWnd parent, child;
  ASSERT_TRUE(parent.CreatePopup({work.left, work.top, work.left + 100, work.top + 100}));
  ASSERT_TRUE(child.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, {0, 0, 160, 40}, &parent, 1));
  child.CenterWindow();
  CRect placed;
  child.GetWindowRect(&placed);
  EXPECT_EQ(placed.TopLeft(), CPoint(work.left - 30, work.top + 30));
}

// ------------------------------------------------------------------ painting

class PaintTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    w.handler = [this](UINT m, WPARAM, LPARAM, LRESULT* r) {
      if (m != WM_PAINT) return false;
      CPaintDC dc(&w);
      painted.push_back(CRect(dc.m_ps.rcPaint));
      dc.FillSolidRect(&dc.m_ps.rcPaint, RGB(0, 0, 255));
      *r = 0;
      return true;
    };
    ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}, AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_WINDOW))));
    w.UpdateWindow();
    w.log.clear();
    painted.clear();
  }
  RecordingWnd w;
  std::vector<CRect> painted;
};

TEST_F(PaintTest, InvalidAreasPaintThroughEraseThenPaint) {
  struct Row {
    BOOL erase;
    std::vector<UINT> messages;
  };
  const Row rows[] = {{TRUE, {WM_ERASEBKGND, WM_PAINT}}, {FALSE, {WM_PAINT}}};
  for (const Row& row : rows) {
    w.log.clear();
    painted.clear();
    RECT area{10, 10, 30, 20};
    w.InvalidateRect(&area, row.erase);
    w.UpdateWindow();
    EXPECT_EQ(w.Numbers({WM_ERASEBKGND, WM_PAINT}), row.messages);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0], CRect(10, 10, 30, 20));
    w.UpdateWindow();  // nothing left to paint
    EXPECT_EQ(painted.size(), 1u);
  }
}

TEST_F(PaintTest, TheUpdateRegionHoldsTheInvalidAreasThemselvesNotTheirBox) {
  RECT a{10, 10, 30, 20}, b{100, 80, 110, 90};
  w.InvalidateRect(&a, FALSE);
  w.InvalidateRect(&b, FALSE);
  CRgn update;
  update.CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(w.m_hWnd, HRGN(update.m_hObject), FALSE), COMPLEXREGION);
  EXPECT_TRUE(update.PtInRegion(10, 10));
  EXPECT_TRUE(update.PtInRegion(109, 89));
  EXPECT_FALSE(update.PtInRegion(50, 50)) << "inside the box of both, in neither";
  w.UpdateWindow();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], CRect(10, 10, 110, 90));  // the paint itself still gets the box
  EXPECT_EQ(GetUpdateRgn(w.m_hWnd, HRGN(update.m_hObject), FALSE), NULLREGION);
  EXPECT_EQ(GetUpdateRgn(nullptr, HRGN(update.m_hObject), FALSE), ERROR);
}

TEST_F(PaintTest, RedrawOffHoldsPaintingUntilItIsOn) {
  w.SetRedraw(FALSE);
  w.Invalidate();
  w.UpdateWindow();
  EXPECT_TRUE(painted.empty());
  w.SetRedraw(TRUE);
  w.UpdateWindow();
  EXPECT_EQ(painted.size(), 1u);
}

TEST_F(PaintTest, AWindowDcDrawsIntoTheBackBufferAndXorTwiceLeavesNoTrace) {
  QImage before = RenderWindow(w.m_hWnd);
  {
    CClientDC dc(&w);
    dc.SetROP2(R2_XORPEN);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* old = dc.SelectObject(&pen);
    for (int i = 0; i < 2; ++i) dc.Rectangle(20, 20, 80, 60);
    dc.SelectObject(old);
  }
  EXPECT_EQ(RenderWindow(w.m_hWnd), before);
  {
    CClientDC dc(&w);
    dc.FillSolidRect(5, 5, 10, 10, RGB(0, 200, 0));
  }
  QImage after = RenderWindow(w.m_hWnd);
  EXPECT_EQ(vgdi::ColorOf(after.pixel(7, 7)) & 0xFFFFFF, RGB(0, 200, 0));
  EXPECT_TRUE(painted.empty());  // drawn outside painting: no WM_PAINT needed
}

// A repaint of scattered areas (a cross hair's row and column, a label, a piece past the edge)
// brings exactly those pixels of the back buffer to the screen: nothing outside them, nothing
// shifted.
TEST_F(PaintTest, AScatteredRepaintCopiesExactlyItsAreasOfTheBackBuffer) {
  // Stripes 10 pixels wide, each its own colour, drawn into the back buffer.
  auto stripe = [](int x) { return RGB(20 * (x / 10 % 12), 255 - 9 * (x / 10), 40 + x / 10); };
  {
    CClientDC dc(&w);
    for (int x = 0; x < 200; x += 10) dc.FillSolidRect(x, 0, 10, 150, stripe(x));
  }
  const QRegion areas = QRegion(53, 0, 1, 150) + QRegion(0, 71, 200, 1) + QRegion(120, 20, 30, 20) +
                        QRegion(190, 140, 40, 40);
  QImage screen(200, 150, QImage::Format_RGB32);
  const QRgb untouched = qRgb(255, 0, 255);
  screen.fill(untouched);
  WidgetOfWindow(w.m_hWnd)->render(&screen, QPoint(), areas, QWidget::RenderFlags());
  int wrong = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) {
      const QRgb expected = areas.contains(QPoint(x, y)) ? vgdi::PixelOf(stripe(x)) | 0xFF000000u : untouched;
      if ((screen.pixel(x, y) | 0xFF000000u) != (expected | 0xFF000000u) && wrong++ < 3)
        ADD_FAILURE() << "at " << x << ", " << y;
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(PaintTest, AWindowProcedureTakesMessagesBeforeTheMap) {
  struct Host : RecordingWnd {
    std::vector<UINT> taken;
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
      if (msg >= WM_USER && msg < WM_USER + 0x100) {
        taken.push_back(msg);
        return 1;
      }
      return RecordingWnd::WindowProc(msg, w, l);
    }
  } host;
  ASSERT_TRUE(host.CreatePopup({0, 0, 20, 20}));
  EXPECT_EQ(host.SendMessage(WM_USER + 7), 1);
  EXPECT_EQ(host.taken, std::vector<UINT>{WM_USER + 7});
  EXPECT_TRUE(host.Of(WM_USER + 7).empty());
}

// ------------------------------------------------------------------ standard dialogs

TEST_F(WindowTreeTest, StandardDialogsAnswerThroughTheirServices) {
  FileDialogRequest seen;
  SetFileDialogService([&](const FileDialogRequest& r, CString* path) {
    seen = r;
    *path = u"/data/导出/成交.csv";
    return true;
  });
  CFileDialog save(FALSE, u"csv", u"成交.csv", OFN_OVERWRITEPROMPT, u"CSV (*.csv)|*.csv||");
  save.m_ofn.lpstrInitialDir = u"UserData";
  ASSERT_EQ(save.DoModal(), IDOK);
  EXPECT_FALSE(seen.open);
  EXPECT_EQ(seen.filter, CString(u"CSV (*.csv)|*.csv||"));
  EXPECT_EQ(seen.initialFolder, CString(u"UserData"));
  EXPECT_EQ(save.GetFileName(), CString(u"成交.csv"));
  EXPECT_EQ(save.GetFileExt(), CString(u"csv"));
  EXPECT_EQ(save.GetFileTitle(), CString(u"成交"));
  EXPECT_EQ(save.GetFolderPath(), CString(u"/data/导出"));
  SetFileDialogService(nullptr);
  CFileDialog open(TRUE);
  EXPECT_EQ(open.DoModal(), IDCANCEL);  // no display: nobody answers

  SetColorDialogService([](COLORREF initial, COLORREF* chosen) {
    *chosen = initial ^ 0xFFFFFF;
    return true;
  });
  CColorDialog colour(RGB(255, 0, 0));
  ASSERT_EQ(colour.DoModal(), IDOK);
  EXPECT_EQ(colour.GetColor(), RGB(0, 255, 255));
  SetColorDialogService(nullptr);
}

}  // namespace
