// CPngButtonEx and CPngCheckBox: the state drawn in each situation, frame, swatch, drop arrow,
// hover overlay and text placement; the click protocol (pointer, Space, a dialog's Return), enabling
// under the cursor and tool tips.
#include <functional>
#include <memory>

#include "PngButtonKit.h"
#include "controls/PngButtonEx.h"
#include "controls/PngCheckBox.h"
#include "controls/TextContrast.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/TextMetrics.h"

namespace {

// Posted by the button to its parent with kPngButtonId as wParam. The number lies above WM_USER
// (0x400), so no system message in the parent's log can be taken for the notice.
constexpr UINT kPngButtonNotify = 0x4E4;
constexpr UINT kPngButtonId = 77;
// The four state colours must stay different from one another: the tests tell which state was
// drawn from the colour of a single pixel.
constexpr COLORREF kNormal = RGB(30, 30, 200);
constexpr COLORREF kPressed = RGB(30, 200, 30);
constexpr COLORREF kHover = RGB(200, 30, 30);
constexpr COLORREF kDisabled = RGB(128, 128, 128);

// Fixture for the button tests. The strip is written to the temporary program folder, which the
// base class holds as a member, so the file is there before a test makes its first button.
class PngButtonTest : public ControlWindowTest {
 protected:
  void SetUp() override {
    ControlWindowTest::SetUp();
    // The order of the colours fixes the state numbers: 0 normal, 1 pressed, 2 hover, 3 disabled.
    // Stacked at 24 rows a state, state k takes rows 24k to 24k + 23, so hover lies in rows 48 to
    // 71 of the 80 x 96 picture.
    strip = WriteStateStrip(home, "img/btn.png", {kNormal, kPressed, kHover, kDisabled}, 80, 24, true);
  }
  // A button of 80 x 24 at (10, 10) of the parent with the four-state strip.
  void Make(CPngButtonEx& button, const WCHAR* text = u"确定") {
    // A failed ASSERT here leaves this helper, not the calling test, which then goes on with a
    // button that has no window or no picture. The button is as large as one state of the strip.
    ASSERT_TRUE(button.Create(text, CRect(10, 10, 90, 34), &parent, kPngButtonId, kPngButtonNotify));
    ASSERT_TRUE(button.m_image.SetImage(strip, 4, CImageObj::kStacked, u"png"));
  }
  // Client coordinates packed as a mouse message carries them, x in the low word and y in the high
  // one. (200, 200) lies outside the 80 x 24 button and is what the tests use to release without a
  // click.
  static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
  // The colour of the state probe (clear of the centred text).
  static COLORREF Probe(CPngButtonEx& button, const std::string& picture) {
    // Some tests change the button's fields directly just before probing, so the repaint is
    // requested here and not left to the field's change.
    button.Invalidate(FALSE);
    return PixelOf(Snapshot(button.m_hWnd, picture), 3, 3);
  }

  // Declared before useMetrics, which takes its address: members are built in this order and
  // destroyed in reverse, so the scope ends while the metrics still exist.
  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics useMetrics{&metrics};
  CString strip;
};

TEST_F(PngButtonTest, EachSituationDrawsItsState) {
  // One situation: the mode and flags to set, the message to send, then the expected state number
  // together with the colour of that strip picture.
  struct Row {
    const char* name;
    bool checkMode;
    bool checked;
    bool enabled;
    UINT input;  // 0, WM_MOUSEMOVE or WM_LBUTTONDOWN
    int state;
    COLORREF colour;
  };
  // The rows also fix which condition wins. A check-mode button ignores hover: under the pointer
  // it shows 1 when checked and 0 when not, never 2. Disabled comes before checked, so the last
  // row gives 3.
  const Row rows[] = {
      {"pngbutton-normal", false, false, true, 0, 0, kNormal},
      {"pngbutton-hover", false, false, true, WM_MOUSEMOVE, 2, kHover},
      {"pngbutton-pressed", false, false, true, WM_LBUTTONDOWN, 1, kPressed},
      {"pngbutton-disabled", false, false, false, 0, 3, kDisabled},
      {"pngbutton-checked", true, true, true, WM_MOUSEMOVE, 1, kPressed},
      {"pngbutton-unchecked", true, false, true, WM_MOUSEMOVE, 0, kNormal},
      {"pngbutton-checked-disabled", true, true, false, 0, 3, kDisabled},
  };
  for (const Row& r : rows) {
    CPngButtonEx button;
    Make(button);
    button.m_bCheckMode = r.checkMode;
    button.m_bChecked = r.checked;
    button.EnableWindow(r.enabled);
    // Sent straight to the button in its own client coordinates. The cursor itself does not move,
    // so hover here comes from the message alone.
    if (r.input) button.SendMessage(r.input, 0, At(20, 10));
    EXPECT_EQ(button.CurrentState(), r.state) << r.name;
    EXPECT_EQ(Probe(button, r.name), r.colour) << r.name;
    // Ends the press outside the button, which gives the capture back and posts no notice, before
    // the button goes out of scope and the next row starts.
    if (r.input == WM_LBUTTONDOWN) button.SendMessage(WM_LBUTTONUP, 0, At(200, 200));
  }
}

// Each block has a button of its own, so that a drawing mode switched on in one cannot show up in
// the pictures of the next.
TEST_F(PngButtonTest, FrameSwatchDropArrowAndHoverOverlay) {
  {
    CPngButtonEx button;
    // Made without a strip, so the pixels checked below come from the frame mode's own drawing.
    // The colours are COLORREF values, blue first: 0x171710 is red 0x10, green 0x17, blue 0x17.
    ASSERT_TRUE(button.Create(u"", CRect(10, 10, 90, 34), &parent, kPngButtonId, kPngButtonNotify));
    button.m_bFrame = TRUE;
    button.SendMessage(WM_LBUTTONDOWN, 0, At(5, 5));
    QImage img = Snapshot(button.m_hWnd, "pngbutton-frame-pressed");
    EXPECT_EQ(PixelOf(img, 0, 0), 0x4C4C4Cu);
    // The last column and row of the 80 x 24 button, so the frame is shown to reach the corner
    // opposite (0, 0).
    EXPECT_EQ(PixelOf(img, 79, 23), 0x4C4C4Cu);
    EXPECT_EQ(PixelOf(img, 5, 5), 0x12120Au);
    // The same inner pixel is read again after the press has ended, which shows that the darker
    // 0x12120A belongs to the pressed state.
    button.SendMessage(WM_LBUTTONUP, 0, At(200, 200));
    EXPECT_EQ(PixelOf(Snapshot(button.m_hWnd, "pngbutton-frame"), 5, 5), 0x171710u);
  }
  {
    CPngButtonEx button;
    Make(button);
    // The swatch runs from (3, 3) up to but not including (80 - 15, 24 - 3) = (65, 21). The pixels
    // around it show 0x171710 and not kNormal, so the strip is not drawn in this mode although the
    // button has one.
    button.m_bColorSwatch = TRUE;
    button.m_clrSwatch = RGB(0, 255, 255);
    // The log must exist before the rendering whose calls it is to collect. Its destructor resets
    // the hook to null, so two logs must not overlap: the first to end would silence the other.
    DrawTextLog texts;
    QImage img = Snapshot(button.m_hWnd, "pngbutton-swatch");
    EXPECT_EQ(PixelOf(img, 3, 3), RGB(0, 255, 255));
    EXPECT_EQ(PixelOf(img, 64, 20), RGB(0, 255, 255));  // (R-15, B-3) is left out
    EXPECT_EQ(PixelOf(img, 65, 20), 0x171710u);
    EXPECT_EQ(PixelOf(img, 64, 21), 0x171710u);
    EXPECT_EQ(PixelOf(img, 2, 2), 0x171710u);
    EXPECT_TRUE(texts.calls.empty()) << "no text in swatch mode";
  }
  {
    // The triangle (68, 10), (76, 10), (72, 14): m = 0 + (24 - 4) / 2.
    CPngButtonEx button;
    Make(button);
    // With the triangle's top edge in row 10 and its tip in row 14, (72, 10) falls on the outline,
    // (72, 11) inside the fill, and (72, 16) two rows below the tip, where the strip must still
    // show.
    button.m_bDropArrow = TRUE;
    QImage img = Snapshot(button.m_hWnd, "pngbutton-droparrow");
    EXPECT_EQ(PixelOf(img, 72, 10), 0x9B9B9Bu);
    EXPECT_EQ(PixelOf(img, 72, 11), 0xCDCDCDu);
    EXPECT_EQ(PixelOf(img, 72, 16), kNormal);
    // Hover lightens both colours of the arrow: the outline goes from 9B9B9B to CDCDCD and the
    // fill from CDCDCD to FFFFFF.
    button.SendMessage(WM_MOUSEMOVE, 0, At(20, 10));
    img = Snapshot(button.m_hWnd, "pngbutton-droparrow-hover");
    EXPECT_EQ(PixelOf(img, 72, 10), 0xCDCDCDu);
    EXPECT_EQ(PixelOf(img, 72, 11), 0xFFFFFFu);
  }
  {
    // Must outlive its use through the static pointer set below, which the buttons share. The
    // pointer is cleared at the end of this block, before the picture is destroyed; otherwise
    // later buttons would reach a dead object.
    CImageObj overlay;
    // The picture is only 4 x 4, yet it has to be found at (3, 22) as well as at (3, 3), so
    // drawing it once at its own size would not pass.
    CString file = WriteStateStrip(home, "img/overlay.png", {RGB(250, 250, 0)}, 4, 4, true);
    ASSERT_TRUE(overlay.SetImage(file, 1, 0, u"png"));
    CPngButtonEx::s_pHoverOverlay = &overlay;
    CPngButtonEx button;
    Make(button);
    button.m_bHoverOverlay = TRUE;
    // The flag alone draws nothing: until the pointer is over the button, the normal picture
    // shows.
    EXPECT_EQ(Probe(button, "pngbutton-overlay-off"), kNormal);
    button.SendMessage(WM_MOUSEMOVE, 0, At(20, 10));
    QImage img = Snapshot(button.m_hWnd, "pngbutton-overlay");
    EXPECT_EQ(PixelOf(img, 3, 3), RGB(250, 250, 0));
    EXPECT_EQ(PixelOf(img, 3, 22), RGB(250, 250, 0));
    EXPECT_EQ(PixelOf(img, 3, 23), kHover) << "the bottom row is left out";
    CPngButtonEx::s_pHoverOverlay = nullptr;
  }
}

// Checks what is handed to DrawText, not pixels. The formats are DT_CENTER (0x1), DT_VCENTER
// (0x4), DT_SINGLELINE (0x20) and DT_END_ELLIPSIS (0x8000): 0x8025 has them all, 0x8024 lacks
// DT_CENTER.
TEST_F(PngButtonTest, TextRectangleAndFlags) {
  struct Row {
    const char* what;
    bool dropArrow;
    bool indent;
    RECT rect;
    UINT format;
  };
  // The arrow takes 12 pixels from the right of a centred label (80 - 12 = 68). An indented label
  // starts at 10 and keeps its right edge at 80 even beside the arrow.
  for (Row r : {Row{"centred", false, false, {0, 0, 80, 24}, 0x8025}, Row{"beside the arrow", true, false, {0, 0, 68, 24}, 0x8025},
                Row{"indented", false, true, {10, 0, 80, 24}, 0x8024}, Row{"indented, arrow", true, true, {10, 0, 80, 24}, 0x8024}}) {
    CPngButtonEx button;
    Make(button, u"下单");
    button.m_bDropArrow = r.dropArrow;
    button.m_bIndentText = r.indent;
    // The spacing must change neither the rectangle nor the format, and the label must still
    // arrive as one DrawText call with its whole text.
    button.m_nCharSpacing = 2;
    DrawTextLog texts;
    button.Invalidate(FALSE);
    RenderWindow(button.m_hWnd);
    auto calls = texts.Of(u"下单");
    ASSERT_EQ(calls.size(), 1u) << r.what;
    EXPECT_EQ(CRect(calls[0].rect), CRect(r.rect)) << r.what;
    EXPECT_EQ(calls[0].format, r.format) << r.what;
    EXPECT_EQ(calls[0].textColor, 0xD6D6D6u) << r.what;
    EXPECT_EQ(calls[0].font.lfHeight, 20) << "the member font";
    EXPECT_EQ(CString(calls[0].font.lfFaceName), CString(u"微软雅黑"));
  }
  CPngButtonEx button;
  Make(button, u"下单");
  button.EnableWindow(FALSE);
  DrawTextLog texts;
  button.Invalidate(FALSE);
  RenderWindow(button.m_hWnd);
  ASSERT_EQ(texts.Of(u"下单").size(), 1u);
  // The disabled grey CECBCE (relative luminance 0.603) on the disabled face 808080 (0.216) reads
  // at (0.603 + 0.05) / (0.216 + 0.05) = 2.46:1; the label is drawn darker, 343334 (0.033), at
  // (0.216 + 0.05) / (0.033 + 0.05) = 3.19:1.
  EXPECT_EQ(texts.Of(u"下单")[0].textColor, 0x343334u);
}

// A strip of three pictures has none for the disabled state: a disabled button shows its normal
// face (a frame, never a bare label that reads as text), with its label fainter than an enabled
// one's, still legible.
TEST_F(PngButtonTest, AStripWithoutADisabledPictureShowsTheFaceWithAFainterLabel) {
  // The strip ends at state 2, so state 3, which a disabled button asks for, has no picture to
  // draw.
  const CString three = WriteStateStrip(home, "img/btn3.png", {kNormal, kPressed, kHover}, 80, 24, true);
  CPngButtonEx enabled, disabled;
  for (CPngButtonEx* b : {&enabled, &disabled}) {
    ASSERT_TRUE(b->Create(u"修改", CRect(10, 10, 90, 34), &parent, kPngButtonId, kPngButtonNotify));
    ASSERT_TRUE(b->m_image.SetImage(three, 3, CImageObj::kStacked, u"png"));
    // Both text colours are the same white, so a fainter disabled label can only come from how the
    // button draws it, not from the colours it was given.
    b->m_clrText = b->m_clrDisabledText = RGB(255, 255, 255);
  }
  disabled.EnableWindow(FALSE);
  // The state number still says disabled; falling back to the normal picture happens in the
  // drawing and does not change what CurrentState reports.
  EXPECT_EQ(disabled.CurrentState(), CPngButtonEx::kStateDisabled);
  EXPECT_EQ(Probe(enabled, "pngbutton3-enabled"), kNormal);
  EXPECT_EQ(Probe(disabled, "pngbutton3-disabled"), kNormal) << "no face drawn";
  // Opened after the probes, because they render the buttons too and would add their own calls to
  // the two counted below.
  DrawTextLog texts;
  // The enabled button is rendered first, so calls[0] is its label and calls[1] the disabled
  // one's.
  for (CPngButtonEx* b : {&enabled, &disabled}) {
    b->Invalidate(FALSE);
    RenderWindow(b->m_hWnd);
  }
  const auto calls = texts.Of(u"修改");
  ASSERT_EQ(calls.size(), 2u);
  // Both ratios are taken against kNormal, the face under both labels. Its relative luminance is
  // about 0.054, so plain white on it reads at 1.05 / 0.104 = 10.1:1; for such an enabled label
  // the disabled one must come out below about 9.1:1.
  const double on = TextContrastRatio(calls[0].textColor, kNormal), off = TextContrastRatio(calls[1].textColor, kNormal);
  EXPECT_LT(off, on - 1.0) << "the disabled label reads as strongly as the enabled one";
  EXPECT_GE(off, 2.0) << "the disabled label is not legible";
}

// Follows a press through capture, release and notice. m_bChecked ends up TRUE even when the
// release is outside and nothing is posted, so it does not tell whether a click took place; a
// disabled button leaves it FALSE.
TEST_F(PngButtonTest, ClicksPostTheNoticeOnlyWhenReleasedInside) {
  struct Row {
    const char* what;
    bool enabled;
    POINT release;
    int notices;
    BOOL checkedAfter;
  };
  // (120, 12) is at the height of the button but beyond its width of 80, so only x decides that
  // this release is outside.
  for (Row r : {Row{"inside", true, {40, 12}, 1, TRUE}, Row{"outside", true, {120, 12}, 0, TRUE},
                Row{"disabled", false, {40, 12}, 0, FALSE}}) {
    // The parent serves the whole test, so its log still holds the notice of the previous row.
    parent.log.clear();
    // Neither null nor a real window, so finding null later proves both that the notice arrived
    // and that nothing held the capture at that moment.
    HWND captureWhenPosted = reinterpret_cast<HWND>(1);
    parent.handler = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
      if (msg == kPngButtonNotify) captureWhenPosted = ::GetCapture();
      return false;
    };
    CPngButtonEx button;
    Make(button);
    button.EnableWindow(r.enabled);
    button.SendMessage(WM_LBUTTONDOWN, 0, At(40, 12));
    EXPECT_EQ(::GetCapture() == button.m_hWnd, r.enabled) << r.what;
    EXPECT_EQ(button.m_bPressed, r.enabled ? TRUE : FALSE) << r.what;
    button.SendMessage(WM_LBUTTONUP, 0, At(r.release.x, r.release.y));
    EXPECT_EQ(::GetCapture(), nullptr) << r.what;
    // The notice is posted, not sent: it reaches the parent's log and the handler above only when
    // the queue is pumped.
    PumpMessages();
    auto notices = Notices(kPngButtonNotify);
    ASSERT_EQ(int(notices.size()), r.notices) << r.what;
    if (r.notices) {
      EXPECT_EQ(notices[0].wParam, WPARAM(kPngButtonId));
      EXPECT_EQ(notices[0].lParam, 0);
      EXPECT_EQ(captureWhenPosted, nullptr) << "posted after the capture was released";
    }
    EXPECT_EQ(button.m_bChecked, r.checkedAfter) << r.what;
    // The handler refers to captureWhenPosted, a local of this round, and must not stay on the
    // parent after it.
    parent.handler = nullptr;
  }
}

// With the keyboard: a push button tells a dialog it is one (so Return on it is its click, by
// BM_CLICK) and takes Space, pressed and released, as its click, once for a key held down; a disabled one takes neither;
// a check-mode button is no push button to the dialog.
TEST_F(PngButtonTest, SpaceAndADialogsReturnAreItsClick) {
  // act plays the keyboard input, dialogCode is the answer expected to WM_GETDLGCODE, and notices
  // counts the clicks that must reach the parent.
  struct Row {
    const char* what;
    bool checkMode, enabled;
    std::function<void(CPngButtonEx&)> act;
    UINT dialogCode;
    int notices;
  };
  // The bits are a key message's lParam: the repeat count in the low word, and bit 30 set if the
  // key was down already. So 1 is a first press, and 1 with bit 30 is a repeat of a held key.
  const auto space = [](CPngButtonEx& b, LPARAM bits) { b.SendMessage(WM_KEYDOWN, VK_SPACE, bits); };
  // Bits 30 and 31 together mark a release: the key was down before and is now going up.
  const auto release = [](CPngButtonEx& b) { b.SendMessage(WM_KEYUP, VK_SPACE, 1 | (LPARAM(3) << 30)); };
  // A disabled button still answers as a push button; only its clicks are missing. The check-mode
  // row plays no input, as just its dialog code is tested.
  const Row rows[] = {
      {"Space", false, true,
       [&](CPngButtonEx& b) {
         space(b, 1);
         release(b);
       },
       DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, 1},
      {"Space held (its repeats)", false, true,
       [&](CPngButtonEx& b) {
         space(b, 1);
         space(b, 1 | (LPARAM(1) << 30));
         space(b, 1 | (LPARAM(1) << 30));
         release(b);
       },
       DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, 1},
      {"BM_CLICK (Return in a dialog)", false, true, [](CPngButtonEx& b) { b.SendMessage(BM_CLICK); },
       DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, 1},
      {"Space, disabled", false, false,
       [&](CPngButtonEx& b) {
         space(b, 1);
         release(b);
       },
       DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, 0},
      {"BM_CLICK, disabled", false, false, [](CPngButtonEx& b) { b.SendMessage(BM_CLICK); },
       DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, 0},
      {"check mode", true, true, [](CPngButtonEx&) {}, DLGC_BUTTON, 0},
  };
  for (const Row& r : rows) {
    parent.log.clear();
    CPngButtonEx button;
    Make(button);
    // Set before the dialog code is asked for, because the answer depends on the mode.
    button.m_bCheckMode = r.checkMode;
    button.EnableWindow(r.enabled);
    EXPECT_EQ(UINT(button.SendMessage(WM_GETDLGCODE)), r.dialogCode) << r.what;
    r.act(button);
    PumpMessages();
    const auto notices = Notices(kPngButtonNotify);
    ASSERT_EQ(int(notices.size()), r.notices) << r.what;
    if (r.notices) {
      EXPECT_EQ(notices[0].wParam, WPARAM(kPngButtonId)) << r.what;
    }
  }
}

// EnableButton returns whether the button was enabled before the call: FALSE for the two disabled
// buttons, TRUE for the last call on the enabled one. EnableWindow of the Windows API reports the
// opposite, whether the window was disabled.
TEST_F(PngButtonTest, EnablingUnderTheCursorShowsHoverAtOnce) {
  CPngButtonEx button;
  Make(button);
  button.EnableWindow(FALSE);
  POINT over{30, 10};
  button.ClientToScreen(&over);
  // The cursor service works in screen coordinates, hence the conversion above. No mouse message
  // is sent to the button, so the hover must come from enabling it.
  CCursorService::Instance().SetPosition(over);
  EXPECT_FALSE(button.EnableButton(TRUE));
  PumpMessages();
  EXPECT_TRUE(button.m_bHover);
  EXPECT_EQ(Probe(button, "pngbutton-enabled-under-cursor"), kHover);

  // Elsewhere the button comes back plain.
  CPngButtonEx other;
  // Placed in rows 50 to 74 of the parent, below the first button's 10 to 34, so the cursor, which
  // has not moved, is not over it.
  ASSERT_TRUE(other.Create(u"", CRect(10, 50, 90, 74), &parent, kPngButtonId + 1, kPngButtonNotify));
  other.EnableWindow(FALSE);
  EXPECT_FALSE(other.EnableButton(TRUE));
  PumpMessages();
  EXPECT_FALSE(other.m_bHover);
  EXPECT_TRUE(other.EnableButton(FALSE));
}

TEST_F(PngButtonTest, ToolTipCreatedOnceWithWidthAndDelay) {
  CPngButtonEx button;
  // Without a window the call is refused with FALSE, so a tip can be set only after Create.
  EXPECT_FALSE(button.SetToolTipText(u"no window", 800));
  Make(button);
  ASSERT_TRUE(button.SetToolTipText(u"提交订单", 800));
  ASSERT_NE(button.m_toolTip.m_hWnd, nullptr);
  HWND tip = button.m_toolTip.m_hWnd;
  EXPECT_EQ(button.m_toolTip.GetMaxTipWidth(), 200);
  EXPECT_EQ(button.m_toolTip.GetDelayTime(TTDT_INITIAL), 800);
  // A second call changes the text of the existing tip. The window handle and the tool count show
  // that no second window or tool was made.
  ASSERT_TRUE(button.SetToolTipText(u"撤销订单", 800));
  EXPECT_EQ(button.m_toolTip.m_hWnd, tip);
  EXPECT_EQ(button.m_toolTip.GetToolCount(), 1);

  // The pointer resting on the button shows the new text after the delay.
  MSG move{button.m_hWnd, WM_MOUSEMOVE, 0, At(20, 10), 0, {}};
  // Handed over directly, as the message loop would do before dispatching the move; this is what
  // starts the tip's delay.
  button.PreTranslateMessage(&move);
  // The test clock makes the limit exact without waiting: at 799 ms the tip is still hidden, and 1
  // ms more completes the 800. The queue is pumped after each step so that the timer's work is
  // done before the check.
  vclock::Advance(799);
  PumpMessages();
  EXPECT_FALSE(button.m_toolTip.IsWindowVisible());
  vclock::Advance(1);
  PumpMessages();
  EXPECT_TRUE(button.m_toolTip.IsWindowVisible());
  EXPECT_EQ(GetWindowCString(tip), CString(u"撤销订单"));
}

// The check box keeps its state in m_bBoxChecked and shows it with the same strip: unchecked is
// picture 0, checked is picture 1.
TEST_F(PngButtonTest, CheckBoxTogglesOnEveryPressAndPlacesItsLabel) {
  CPngCheckBox box;
  ASSERT_TRUE(box.Create(u"记住密码", CRect(10, 10, 90, 34), &parent, kPngButtonId, kPngButtonNotify));
  ASSERT_TRUE(box.m_image.SetImage(strip, 4, CImageObj::kStacked, u"png"));
  EXPECT_EQ(Probe(box, "pngcheckbox-unchecked"), kNormal);
  box.SendMessage(WM_LBUTTONDOWN, 0, At(5, 5));
  box.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
  EXPECT_TRUE(box.m_bBoxChecked);
  EXPECT_EQ(Probe(box, "pngcheckbox-checked"), kPressed);
  box.EnableWindow(FALSE);
  // SendMessage reaches the window procedure even of a disabled window, so this press gets
  // through. The picture is the disabled one whichever way the box stands.
  box.SendMessage(WM_LBUTTONDOWN, 0, At(5, 5));
  EXPECT_FALSE(box.m_bBoxChecked) << "a press inverts even when disabled";
  EXPECT_EQ(Probe(box, "pngcheckbox-disabled"), kDisabled);
  box.EnableWindow(TRUE);

  struct Row {
    int labelTop;
    RECT rect;
  };
  // A label top from 0 to 23, inside the height of 24, gives (1, top, 79, top + 23), so 23 ends at
  // 46, below the button. With 24 or -1 the label gets the whole client area instead.
  for (Row r : {Row{0, {1, 0, 79, 23}}, Row{1, {1, 1, 79, 24}}, Row{23, {1, 23, 79, 46}}, Row{24, {0, 0, 80, 24}},
                Row{-1, {0, 0, 80, 24}}}) {
    box.m_nLabelTop = r.labelTop;
    DrawTextLog texts;
    box.Invalidate(FALSE);
    RenderWindow(box.m_hWnd);
    auto calls = texts.Of(u"记住密码");
    ASSERT_EQ(calls.size(), 1u) << r.labelTop;
    EXPECT_EQ(CRect(calls[0].rect), CRect(r.rect)) << r.labelTop;
    EXPECT_EQ(calls[0].format, 0x8025u);
  }
}

}  // namespace
