// The skinned dialog base: its frame, title strip and close box as painted; hit-testing of the
// title strip; the close box, OK, Cancel, Enter and Escape hiding it; dragging; and the spin
// box it draws around edits.
#include <QTest>
#include <QWindow>

#include "SkinTestKit.h"
#include "controls/BaseSkinDialog.h"
#include "controls/SkinResources.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Edit.h"
#include "support/WndTestKit.h"

namespace {

constexpr UINT kTemplate = 61001;

DialogTemplate SkinTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP;
  t.rect = {0, 0, 200, 120};
  t.caption = u"Order";
  return t;
}

// A skinned dialog that also draws a spin box around its edit, as the order dialogs do.
class SpinDialog : public IBaseSkinDialog {
 public:
  SpinDialog() : IBaseSkinDialog(kTemplate, nullptr) {}
  // Takes over painting only once the edit has a window. Until then the base paints, which lets
  // the same class serve the tests of the plain dialog.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg != WM_PAINT || !edit.m_hWnd) return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CMemDCLy dc(&paint, &client);
    DrawFrame(&dc, 0, 0xC7D0D4, FALSE);
    DrawComboButtonFrame(this, &edit, &dc, arrow);
    if (result) *result = 0;
    return TRUE;
  }
  CEdit edit;
  // Number of the up arrow as compared with m_nCloseHover; the down arrow answers to the next one,
  // 3.
  int arrow = 2;
};

class BaseSkinDialogTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    // The template and the skin must be in place before Create, which uses the template's id.
    RegisterDialogTemplate(kTemplate, SkinTemplate);
    LoadSkinResources();
    ASSERT_TRUE(dlg.Create(kTemplate, nullptr));
    // The pixel positions in the tests count on this 300 by 200 size, not on the template's.
    dlg.MoveWindow(100, 100, 300, 200);
    dlg.ShowWindow(SW_SHOW);
  }
  // Undoes SetUp backwards, so the dialog is gone before the skin it paints with is freed.
  void TearDown() override {
    dlg.DestroyWindow();
    FreeSkinResources();
    SkinTest::TearDown();
  }
  // WM_NCHITTEST carries screen coordinates, so the client point is converted before it is packed
  // into the message.
  LRESULT HitTest(int x, int y) {
    CPoint p(x, y);
    dlg.ClientToScreen(&p);
    return dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(WORD(p.x), WORD(p.y)));
  }
  SpinDialog dlg;
};

TEST_F(BaseSkinDialogTest, PaintsFrameTitleStripPanelAndCloseBox) {
  // The close art: 16-px tiles, 3 px of white (the mask) around each state's fill.
  struct Case {
    const char* name;
    int hover;
    BOOL pressed;
    COLORREF closeFill;
  } cases[] = {
      {"normal", -1, FALSE, RGB(0x6E, 0x6E, 0x6E)},
      {"hover", 0, FALSE, RGB(0xC8, 0x3C, 0x3C)},
      {"pressed", 0, TRUE, RGB(0x8C, 0x28, 0x28)},
  };
  dlg.SetWindowText(u"Order");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The state is set directly instead of through the mouse: -1 means nothing is hovered, 0 the
    // close box.
    dlg.m_nCloseHover = c.hover;
    dlg.m_bClosePressed = c.pressed;
    SkinDrawTextLog log;
    // The spin dialog without an edit paints as the base.
    Picture p = Render(dlg, (std::string("skindialog-close-") + c.name).c_str());
    ASSERT_EQ(p.Width(), 300);
    EXPECT_EQ(p.At(0, 0), COLORREF(0x000000));
    EXPECT_EQ(p.At(299, 199), COLORREF(0x000000));
    EXPECT_EQ(p.At(5, 10), COLORREF(0xA54932));
    EXPECT_EQ(p.At(1, 1), COLORREF(0xC7D0D4)) << "the strip's pen";
    EXPECT_EQ(p.At(3, 30), COLORREF(0xC7D0D4));
    EXPECT_EQ(p.At(10, 50), COLORREF(0x000000));
    EXPECT_EQ(p.At(150, 150), COLORREF(0x000000));
    EXPECT_EQ(p.At(292, 150), COLORREF(0x000000));
    EXPECT_EQ(p.At(293, 150), COLORREF(0xC7D0D4)) << "the panel ends 7 px in";
    // The tile starts at (280, 3), so this point is 7 pixels in, past the 3-pixel border, while
    // (281, 4) below is still inside it.
    EXPECT_EQ(p.At(287, 10), c.closeFill);
    EXPECT_EQ(p.At(281, 4), COLORREF(0xA54932)) << "the white mask shows the strip";
    auto title = log.Of(u"Order");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].rect, CRect(11, 1, 299, 20));
    EXPECT_EQ(title[0].format, 0x8024u);
    EXPECT_EQ(title[0].colour, COLORREF(0xFFFFFF));
    EXPECT_EQ(title[0].fontHandle, SkinTitleFont.m_hObject);
  }
}

// The strip covers rows 0 to 18. The close box is cut out of it with right and bottom edges
// exclusive: (294, 17) is still the box, while (295, 10) and (285, 18) are caption again.
TEST_F(BaseSkinDialogTest, TitleStripRowsAnswerHtCaptionExceptOnTheCloseBox) {
  struct Case {
    int x, y;
    bool caption;
  } cases[] = {
      {100, 0, true},  {100, 18, true}, {100, 19, false}, {100, 100, false}, {0, 10, true},
      {285, 5, false}, {280, 3, false}, {294, 17, false}, {279, 5, true},    {295, 10, true},
      {285, 2, true},  {285, 18, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(HitTest(c.x, c.y) == HTCAPTION, c.caption);
  }
}

TEST_F(BaseSkinDialogTest, ResizingPlacesTheCloseBox) {
  EXPECT_EQ(dlg.m_rcClose, CRect(280, 3, 295, 18));
  dlg.MoveWindow(100, 100, 400, 200);
  // The box keeps its distance from the right edge: 400 - 20 = 380 and 400 - 5 = 395. The top and
  // bottom do not change.
  EXPECT_EQ(dlg.m_rcClose, CRect(380, 3, 395, 18));
}

TEST_F(BaseSkinDialogTest, TheCloseBoxHidesOnlyWhenReleasedOnIt) {
  struct Case {
    const char* name;
    CPoint press, release;
    bool hidden;
  } cases[] = {
      {"press and release on the box", {285, 10}, {285, 10}, true},
      {"released elsewhere", {285, 10}, {150, 100}, false},
      {"pressed elsewhere", {150, 100}, {285, 10}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case may have hidden the dialog, so each one starts by showing it.
    dlg.ShowWindow(SW_SHOW);
    Mouse(dlg, WM_MOUSEMOVE, c.press.x, c.press.y);
    Mouse(dlg, WM_LBUTTONDOWN, c.press.x, c.press.y);
    // The pointer moves before the button goes up, so the release is judged by where the pointer
    // is now, not by where the press happened.
    Mouse(dlg, WM_MOUSEMOVE, c.release.x, c.release.y);
    Mouse(dlg, WM_LBUTTONUP, c.release.x, c.release.y);
    EXPECT_EQ(!dlg.IsWindowVisible(), c.hidden);
    EXPECT_FALSE(dlg.m_bClosePressed);
    ASSERT_TRUE(::IsWindow(dlg.m_hWnd)) << "hidden, not destroyed";
  }
}

TEST_F(BaseSkinDialogTest, OkCancelEnterAndEscapeHide) {
  // Hands the key straight to PreTranslateMessage, so no focus or message loop is needed.
  auto key = [&](int vk) {
    MSG msg{dlg.m_hWnd, WM_KEYDOWN, WPARAM(vk), 0, 0, {}};
    dlg.PreTranslateMessage(&msg);
  };
  struct Case {
    const char* name;
    std::function<void()> act;
  } cases[] = {
      {"OnOK", [&] { dlg.OnOK(); }},
      {"OnCancel", [&] { dlg.OnCancel(); }},
      {"IDOK", [&] { dlg.SendMessage(WM_COMMAND, IDOK); }},
      {"IDCANCEL", [&] { dlg.SendMessage(WM_COMMAND, IDCANCEL); }},
      {"Enter", [&] { key(VK_RETURN); }},
      {"Escape", [&] { key(VK_ESCAPE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dlg.ShowWindow(SW_SHOW);
    // Without this check a dialog that was never shown would pass as hidden.
    ASSERT_TRUE(dlg.IsWindowVisible());
    c.act();
    PumpMessages();
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
  }
  dlg.ShowWindow(SW_SHOW);
  EXPECT_TRUE(dlg.IsWindowVisible()) << "the same dialog shows again";
}

// One continuous sequence in which each step builds on the last: a move off the box starts
// tracking, a move onto it sets the hover, a press sets the flag, and the leave clears all three.
// Windows reports a leave once per request, so m_bTracking has to drop for a later move to ask
// again.
TEST_F(BaseSkinDialogTest, MovesTrackTheCloseBoxAndALeaveClearsIt) {
  Mouse(dlg, WM_MOUSEMOVE, 150, 100);
  EXPECT_TRUE(dlg.m_bTracking);
  EXPECT_EQ(dlg.m_nCloseHover, -1);
  Mouse(dlg, WM_MOUSEMOVE, 285, 10);
  EXPECT_EQ(dlg.m_nCloseHover, 0);
  Mouse(dlg, WM_LBUTTONDOWN, 285, 10);
  EXPECT_TRUE(dlg.m_bClosePressed);
  dlg.SendMessage(WM_MOUSELEAVE);
  EXPECT_EQ(dlg.m_nCloseHover, -1);
  EXPECT_FALSE(dlg.m_bClosePressed);
  EXPECT_FALSE(dlg.m_bTracking);
}

TEST_F(BaseSkinDialogTest, ADragOnTheTitleStripMovesTheDialog) {
  CRect before;
  dlg.GetWindowRect(&before);
  QWindow* win = input::TopWindow(dlg.m_hWnd);
  ASSERT_NE(win, nullptr);
  const QPoint start = input::InWindow(dlg.m_hWnd, 100, 10);
  // The target is kept in global coordinates because the window may move under the pointer during
  // the drag. Once it has moved by (30, 20), the release point maps back to the starting point
  // inside the window, so it is mapped afresh for each event.
  const QPoint startGlobal = win->mapToGlobal(start);
  QTest::mousePress(win, Qt::LeftButton, {}, start);
  QTest::mouseMove(win, win->mapFromGlobal(startGlobal + QPoint(30, 20)));
  QTest::mouseRelease(win, Qt::LeftButton, {}, win->mapFromGlobal(startGlobal + QPoint(30, 20)));
  PumpMessages();
  CRect after;
  dlg.GetWindowRect(&after);
  EXPECT_EQ(after.TopLeft(), CPoint(before.left + 30, before.top + 20));
  EXPECT_EQ(after.Size(), before.Size());
}

// ---------------------------------------------------------------- spin boxes

TEST_F(BaseSkinDialogTest, DrawComboButtonFramePaintsTheSpinBox) {
  constexpr COLORREF kPressedImage = RGB(0xB4, 0xB4, 0xB4);  // image 0
  constexpr COLORREF kNormalImage = RGB(0xDC, 0xDC, 0xDC);   // image 1
  // Creating the edit switches SpinDialog to its own painting. The edit spans 20 to 80 by 60 to
  // 80, so the frame runs one pixel outside it, from (19, 59), and continues to x 92 to take in
  // the arrows.
  ASSERT_TRUE(dlg.edit.Create(WS_CHILD | WS_VISIBLE, CRect(20, 60, 80, 80), &dlg, 1001));
  // An arrow shows the pressed image only when it is hovered and the button is down: 2 with
  // pressed changes the up arrow, 2 alone changes nothing, and 7 matches neither. A disabled edit
  // gives image 0 for both arrows and a grey fill.
  struct Case {
    const char* name;
    int hover;
    BOOL pressed;
    BOOL enabled;
    COLORREF fill, up, down;
  } cases[] = {
      {"up-pressed", 2, TRUE, TRUE, 0xFFFFFF, kPressedImage, kNormalImage},
      {"down-pressed", 3, TRUE, TRUE, 0xFFFFFF, kNormalImage, kPressedImage},
      {"hover-only", 2, FALSE, TRUE, 0xFFFFFF, kNormalImage, kNormalImage},
      {"other-arrow", 7, TRUE, TRUE, 0xFFFFFF, kNormalImage, kNormalImage},
      {"disabled", -1, FALSE, FALSE, 0xC8D0D4, kPressedImage, kPressedImage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The spin arrows share these two fields with the close box; the hover number tells which of
    // them is meant.
    dlg.m_nCloseHover = c.hover;
    dlg.m_bClosePressed = c.pressed;
    dlg.edit.EnableWindow(c.enabled);
    Picture p = Render(dlg, (std::string("skindialog-spin-") + c.name).c_str());
    EXPECT_EQ(p.At(19, 59), COLORREF(0x994101));
    EXPECT_EQ(p.At(92, 80), COLORREF(0x994101));
    EXPECT_EQ(p.At(93, 81), COLORREF(0xC7D0D4)) << "nothing beyond the frame";
    EXPECT_EQ(p.At(80, 61), c.fill) << "the arrows' masked border shows the fill";
    EXPECT_EQ(p.At(85, 65), c.up) << "up arrow at (80, 60)";
    EXPECT_EQ(p.At(85, 75), c.down) << "down arrow at (80, 70)";
  }
  // The hidden edit still has its window, so SpinDialog still paints, but the spin box is left out
  // and the panel colour shows in its place.
  dlg.edit.ShowWindow(SW_HIDE);
  Picture hidden = Render(dlg, "skindialog-spin-hidden");
  EXPECT_EQ(hidden.At(19, 59), COLORREF(0xC7D0D4));
  EXPECT_EQ(hidden.At(85, 65), COLORREF(0xC7D0D4));
}

}  // namespace
