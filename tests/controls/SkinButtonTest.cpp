// The skinned buttons: CSkinButton's keyed strip, flat faces, texts and vertical text;
// CSkinButtonEx's capped and plain strips; the updater's copies; the click rules of the
// buttons and the check box; the tool tip.
#include "SkinTestKit.h"
#include "controls/SkinButton.h"
#include "controls/SkinButtonEx.h"
#include "controls/SkinCheckBox.h"
#include "controls/UpdaterSkinButton.h"
#include "support/WndTestKit.h"

namespace {

constexpr COLORREF kSkinButtonMagenta = RGB(255, 0, 255);
// Gives each of the rows 0 to 3 its own colour, from RGB(40, 20, 200) to RGB(160, 20, 80), so one
// pixel tells which image was drawn.
COLORREF RowColour(int k) { return RGB(40 * (k + 1), 20, 200 - 40 * k); }

// `images` rows of 30 px, each its own colour, with a magenta key column at x 0.
HBITMAP KeyedStrip(int images) {
  return PaintedBitmap(20, 30 * images, [](int x, int y) { return x == 0 ? kSkinButtonMagenta : RowColour(y / 30); });
}

struct SkinButtonStateCase {
  const char* name;
  BOOL enabled, hover, pressed;
  // A strip of three images has none for the disabled state and falls back to row 0; a four-state
  // strip uses row 3.
  int threeImageRow, fourStateRow;
};
// The order matters: tests below use the position in this table, 0 to 3, as the expected image
// number and as an index into their own lists.
const SkinButtonStateCase kSkinButtonStates[] = {
    {"neither", TRUE, FALSE, FALSE, 0, 0},
    {"one", TRUE, TRUE, FALSE, 1, 1},
    {"both", TRUE, TRUE, TRUE, 2, 2},
    {"disabled", FALSE, FALSE, FALSE, 0, 3},
};

template <class Button>
void SetState(Button& b, const SkinButtonStateCase& s) {
  b.EnableWindow(s.enabled);
  // The flags are written directly instead of through mouse messages, so the drawing tests do not
  // depend on the click rules.
  b.m_bHover = s.hover;
  b.m_bPressed = s.pressed;
}

class SkinButtonTest : public SkinTest {
 protected:
  CSkinButton button;
  // The button is 60 x 30, the size behind the expected coordinates below, and it posts 0x5001 to
  // the parent when clicked.
  void Make(const WCHAR* text = u"") { ASSERT_TRUE(button.Create(text, CRect(10, 10, 70, 40), &parent, 7, 0x5001)); }
};

TEST_F(SkinButtonTest, TheStateImageIsStretchedKeyedOverTheButton) {
  Make();
  for (int images : {3, 4}) {
    CBitmap strip;
    strip.Attach(KeyedStrip(images));
    button.m_pStrip = &strip;
    button.m_nStripWidth = 20;
    // The height of the whole strip, 90 or 120, not that of one image; together with m_bFourState
    // it has to yield images of 30 px.
    button.m_nStripHeight = 30 * images;
    button.m_bFourState = images == 4;
    for (const SkinButtonStateCase& s : kSkinButtonStates) {
      SCOPED_TRACE(std::string(s.name) + (images == 4 ? " four-state" : " three images"));
      SetState(button, s);
      Picture p = Render(button, (std::string("skinbutton-") + std::to_string(images) + "-" + s.name).c_str());
      const int row = images == 4 ? s.fourStateRow : s.threeImageRow;
      // The 20-px image is stretched to 60, so the key column covers x 0 to 2 and the row colour
      // must fill x 3 to 59 without a blended pixel.
      EXPECT_EQ(p.Colours(CRect(3, 0, 60, 30)), std::vector<COLORREF>{RowColour(row)});
      const auto keyed = p.Colours(CRect(0, 0, 3, 30));
      EXPECT_EQ(std::count(keyed.begin(), keyed.end(), kSkinButtonMagenta), 0) << "no magenta pixel survives";
    }
  }
}

TEST_F(SkinButtonTest, FlatFacesAndTheIconAsTheOtherButtons) {
  Make();
  constexpr COLORREF kIcon = RGB(0, 200, 0);
  // The icon's first column must come out transparent. Its colour equals the face of the first
  // state, so that state alone proves nothing; the other three faces show at x 49 only if the
  // column is keyed out.
  button.m_bitmapIcon.Attach(PaintedBitmap(6, 6, [](int x, int) { return x == 0 ? COLORREF(0x3C3C3C) : kIcon; }));
  const COLORREF fills[] = {0x3C3C3C, 0x5A5A5A, 0x282828, 0xF7F3F7};
  for (int i = 0; i < 4; ++i) {
    SetState(button, kSkinButtonStates[i]);
    Picture p = Render(button, (std::string("skinbutton-flat-") + kSkinButtonStates[i].name).c_str());
    EXPECT_EQ(p.At(3, 3), fills[i]);
    EXPECT_EQ(p.At(0, 0), COLORREF(i == 3 ? 0xCECBCE : 0x9F9F9F));
    EXPECT_EQ(p.At(50, 14), kIcon);  // x = 60 - 6 - 5 = 49, y = (30 - 6) / 2 = 12
    EXPECT_EQ(p.At(49, 14), fills[i]);
  }
}

TEST_F(SkinButtonTest, TextFlagsPerMode) {
  struct Case {
    BOOL indent;
    BOOL enabled;
    // The two formats differ only in the lowest bit, DT_CENTER: indented text is not centred and
    // its rectangle starts at x 10.
    UINT format;
    int left;
    COLORREF colour;
  } cases[] = {
      {FALSE, TRUE, 0x8025, 0, 0xD6D6D6},
      {TRUE, TRUE, 0x8024, 10, 0xD6D6D6},
      // The disabled grey CECBCE on the disabled face F7F3F7 is 1.46:1 (luminances 0.603 and
      // 0.906), too faint to read; 35% of the way to black, 868486 (luminance 0.233), is 3.38:1.
      // 30% of the way, 908E90 (0.273), is 2.96:1 and not enough.
      {FALSE, FALSE, 0x8025, 0, 0x868486},
  };
  Make(u"Buy");
  for (const Case& c : cases) {
    button.m_bIndentText = c.indent;
    button.EnableWindow(c.enabled);
    // Created anew in each round, so the count of 1 below refers to this Render alone.
    SkinDrawTextLog log;
    Render(button);
    ASSERT_EQ(log.Of(u"Buy").size(), 1u);
    const auto call = log.Of(u"Buy")[0];
    EXPECT_EQ(call.format, c.format);
    EXPECT_EQ(call.rect, CRect(c.left, 0, 60, 30));
    EXPECT_EQ(call.colour, c.colour);
  }
  CFont custom;
  custom.CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  button.m_pCustomFont = &custom;
  // The button is still disabled and not indented from the last case; only the font is checked
  // here.
  SkinDrawTextLog log;
  Render(button);
  EXPECT_EQ(log.Of(u"Buy").at(0).font.lfHeight, 20);
}

TEST_F(SkinButtonTest, VerticalTextDrawsOneCentredColumnOfCells) {
  // Extent 32 x 16: cells 32 / 4 + 5 = 13 wide; Chinese cells 16 + 8 = 24 high, first top
  // (30 - 72) / 2; Latin letters stand closer, 16 high, first top (30 - 48) / 2.
  const struct {
    const char16_t* text;
    int step, top;
  } cases[] = {{u"持仓汇总", 24, -21}, {u"ABCD", 16, -9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(CString(c.text).ToUtf8());
    // Each round creates the window anew on the same button object, which is why the loop ends
    // with DestroyWindow.
    Make(c.text);
    button.m_bVerticalText = TRUE;
    SkinDrawTextLog log;
    Render(button, "skinbutton-vertical");
    // Each character gets its own DrawText call, so four characters make four calls.
    ASSERT_EQ(log.calls.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(log.calls[std::size_t(i)].text, std::u16string(1, c.text[i]));
      EXPECT_EQ(log.calls[std::size_t(i)].format, 0x2015u);
      // The column is centred with integer division: (60 - 13) / 2 = 23, and 23 + 13 = 36. Cells
      // may leave the 30-px button: the first Chinese one begins at -21.
      EXPECT_EQ(log.calls[std::size_t(i)].rect, CRect(23, c.top + c.step * i, 36, c.top + c.step * (i + 1)));
    }
    button.DestroyWindow();
  }
}

TEST_F(SkinButtonTest, SetToolTipTextCreatesTheTipOnceThenChangesItsText) {
  CSkinButton unmade;
  // Before the button has a window there is nothing to attach a tip to, and the call reports
  // failure.
  EXPECT_FALSE(unmade.SetToolTipText(u"tip"));
  Make();
  ASSERT_TRUE(button.SetToolTipText(u"first"));
  const HWND tip = button.m_toolTip.m_hWnd;
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(button.m_toolTip.GetStyle() & TTS_ALWAYSTIP, DWORD(TTS_ALWAYSTIP));
  EXPECT_EQ(button.m_toolTip.GetMaxTipWidth(), 200);
  EXPECT_EQ(button.m_toolTip.GetToolCount(), 1);
  ASSERT_TRUE(button.SetToolTipText(u"second"));
  // The same handle and still one tool: the second call changes the text in place instead of
  // building another tip.
  EXPECT_EQ(button.m_toolTip.m_hWnd, tip);
  EXPECT_EQ(button.m_toolTip.GetToolCount(), 1);
}

// ---------------------------------------------------------------- clicks

// One step of a click script: a message at a client point.
struct Step {
  UINT msg;
  int x, y;
};

struct ClickCase {
  const char* name;
  std::vector<Step> steps;
  BOOL enabled;
  int posts;
};

template <class Button>
std::vector<PostLogWnd::Entry> RunClicks(Button& b, const std::vector<Step>& steps, PostLogWnd& parent) {
  parent.posts.clear();
  for (const Step& s : steps) {
    // The key state says the button is down only for the press messages; moves and releases carry
    // 0.
    const WPARAM keys = s.msg == WM_LBUTTONDOWN || s.msg == WM_LBUTTONDBLCLK ? MK_LBUTTON : 0;
    // Sent straight to the window, past the system's input filter, which would keep mouse input
    // from a disabled window. The "disabled" row therefore tests the button's own check.
    b.SendMessage(s.msg, keys, MAKELPARAM(WORD(s.x), WORD(s.y)));
  }
  // The click is posted, not sent, so the parent's log is complete only after the queue has been
  // pumped.
  PumpMessages();
  return parent.posts;
}

TEST_F(SkinButtonTest, ClickTable) {
  const ClickCase cases[] = {
      {"hovered press and release", {{WM_MOUSEMOVE, 5, 5}, {WM_LBUTTONDOWN, 5, 5}, {WM_LBUTTONUP, 5, 5}}, TRUE, 1},
      {"press, leave, release",
       {{WM_MOUSEMOVE, 5, 5}, {WM_LBUTTONDOWN, 5, 5}, {WM_MOUSEMOVE, 90, 5}, {WM_LBUTTONUP, 90, 5}}, TRUE, 0},
      {"press, mouse leave, release",
       {{WM_MOUSEMOVE, 5, 5}, {WM_LBUTTONDOWN, 5, 5}, {WM_MOUSELEAVE, 0, 0}, {WM_LBUTTONUP, 5, 5}}, TRUE, 0},
      {"release without a press", {{WM_MOUSEMOVE, 5, 5}, {WM_LBUTTONUP, 5, 5}}, TRUE, 0},
      {"two quick clicks (the second press a double click)",
       {{WM_MOUSEMOVE, 5, 5}, {WM_LBUTTONDOWN, 5, 5}, {WM_LBUTTONUP, 5, 5}, {WM_LBUTTONDBLCLK, 5, 5}, {WM_LBUTTONUP, 5, 5}},
       TRUE, 2},
      {"disabled", {{WM_MOUSEMOVE, 5, 5}, {WM_LBUTTONDOWN, 5, 5}, {WM_LBUTTONUP, 5, 5}}, FALSE, 0},
  };
  Make();
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A script can end with the pointer still over the button, so hover is cleared to give each
    // row the same start. Rows that go to x 90 leave the 60-px button.
    button.m_bHover = FALSE;
    button.EnableWindow(c.enabled);
    auto posts = RunClicks(button, c.steps, parent);
    ASSERT_EQ(int(posts.size()), c.posts);
    for (const auto& p : posts) {
      EXPECT_EQ(p.message, 0x5001u);
      EXPECT_EQ(p.wParam, 0u);
      EXPECT_EQ(p.lParam, 0);
      EXPECT_EQ(p.capture, nullptr) << "the capture is released before the parent sees the click";
    }
    // Holds for rows without a click as well: a press that is cancelled must still end with the
    // pressed flag and the capture gone.
    EXPECT_FALSE(button.m_bPressed);
    EXPECT_EQ(::GetCapture(), nullptr);
  }
}

// The button comes under a pointer that rests where the hand left it (on the parent, on the
// button before it went): one click there, through the window system, acts.
TEST_F(SkinButtonTest, OneClickActsOnAButtonThatCameUnderAStillPointer) {
  struct Row {
    const char* name;
    CRect before;  // where the button is when the pointer comes to rest (empty: not made yet)
    std::function<void(CSkinButton&)> comeUnder;
  };
  const CRect place(10, 10, 70, 40);
  const Row rows[] = {
      {"shown there", CRect(), [&](CSkinButton& b) { ASSERT_TRUE(b.Create(u"", place, &parent, 7, 0x5001)); }},
      {"moved there", CRect(100, 100, 160, 130), [&](CSkinButton& b) { b.MoveWindow(&place); }},
      {"hidden and shown again in place", place,
       [](CSkinButton& b) {
         b.ShowWindow(SW_HIDE);
         PumpMessages();
         b.ShowWindow(SW_SHOW);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CSkinButton b;
    // An empty rectangle skips the creation; in that row comeUnder makes the button itself.
    if (!row.before.IsRectEmpty()) { ASSERT_TRUE(b.Create(u"", row.before, &parent, 7, 0x5001)); }
    // Going far away first makes the next move a real one, even though the previous row left the
    // pointer at (20, 20).
    input::Move(parent.m_hWnd, 200, 200);
    input::Move(parent.m_hWnd, 20, 20);
    PumpMessages();
    // comeUnder may hold a fatal assertion, which would leave only the lambda; this wrapper ends
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(row.comeUnder(b));
    PumpMessages();
    parent.posts.clear();
    // No move is sent between the button's arrival and this press, so the button has to act
    // without having seen the pointer enter.
    input::Press(parent.m_hWnd, 20, 20);
    input::Release(parent.m_hWnd, 20, 20);
    PumpMessages();
    // Only the button's own message is counted, so other posts to the parent do not disturb the
    // result.
    const auto clicked = [](const PostLogWnd::Entry& p) { return p.message == 0x5001u; };
    EXPECT_EQ(std::count_if(parent.posts.begin(), parent.posts.end(), clicked), 1);
    b.DestroyWindow();
    PumpMessages();
  }
}

TEST_F(SkinButtonTest, PressCapturesOnlyWhenEnabled) {
  Make();
  button.ModifyStyle(0, WS_TABSTOP);  // a press gives the keys to a button Tab reaches
  Mouse(button, WM_LBUTTONDOWN, 5, 5);
  EXPECT_TRUE(button.m_bPressed);
  EXPECT_EQ(::GetCapture(), button.m_hWnd);
  EXPECT_EQ(::GetFocus(), button.m_hWnd);
  Mouse(button, WM_LBUTTONUP, 5, 5);
  button.EnableWindow(FALSE);
  Mouse(button, WM_LBUTTONDOWN, 5, 5);
  EXPECT_FALSE(button.m_bPressed);
  EXPECT_EQ(::GetCapture(), nullptr);
}

// Unlike CSkinButton, this class needs no earlier move over the button: only the release point
// counts, so moving out and coming back still clicks.
TEST_F(SkinButtonTest, SkinButtonExPostsByTheReleasePoint) {
  const ClickCase cases[] = {
      {"release inside without a move", {{WM_LBUTTONDOWN, 5, 5}, {WM_LBUTTONUP, 5, 5}}, TRUE, 1},
      {"release outside", {{WM_LBUTTONDOWN, 5, 5}, {WM_LBUTTONUP, 70, 5}}, TRUE, 0},
      {"moved out and back", {{WM_LBUTTONDOWN, 5, 5}, {WM_MOUSEMOVE, 90, 5}, {WM_LBUTTONUP, 5, 5}}, TRUE, 1},
  };
  CSkinButtonEx ex;
  ASSERT_TRUE(ex.Create(u"Login", CRect(0, 0, 60, 30), &parent));
  // Create takes no control id here; the class supplies this one itself.
  EXPECT_EQ(ex.GetDlgCtrlID(), 100002);
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto posts = RunClicks(ex, c.steps, parent);
    ASSERT_EQ(int(posts.size()), c.posts);
    for (const auto& p : posts) EXPECT_EQ(p.message, 0x467u);
  }
}

TEST_F(SkinButtonTest, CheckBoxTogglesOnEveryPressAndPostsLikeTheButton) {
  CSkinCheckBox box;
  ASSERT_TRUE(box.Create(u"Keep", CRect(0, 0, 60, 20), &parent, 9, 0x5002));
  auto posts = RunClicks(box, {{WM_MOUSEMOVE, 5, 5}, {WM_LBUTTONDOWN, 5, 5}, {WM_LBUTTONUP, 5, 5}}, parent);
  EXPECT_TRUE(box.m_bChecked);
  EXPECT_EQ(posts.size(), 1u);
  // The state changes on the press, so the box is unchecked although the release at x 90 is
  // outside and posts nothing. Toggle and message are therefore independent.
  posts = RunClicks(box, {{WM_LBUTTONDOWN, 5, 5}, {WM_MOUSEMOVE, 90, 5}, {WM_LBUTTONUP, 90, 5}}, parent);
  EXPECT_FALSE(box.m_bChecked) << "released outside, still toggled";
  EXPECT_TRUE(posts.empty());
  box.EnableWindow(FALSE);
  RunClicks(box, {{WM_LBUTTONDOWN, 5, 5}, {WM_LBUTTONUP, 5, 5}}, parent);
  EXPECT_FALSE(box.m_bChecked);
}

// ---------------------------------------------------------------- CSkinButtonEx pictures

TEST_F(SkinButtonTest, SkinButtonExDrawsCapsKeyedOverTheCapBackground) {
  constexpr COLORREF kCap = RGB(200, 0, 0), kMid = RGB(0, 0, 200), kUnused = RGB(255, 255, 0);
  // Four images of 30 px; the caps are 4 px with a magenta first column; column 4 the middle.
  CBitmap strip;
  // Columns 0 and 19 are the key, 1 to 3 and 16 to 18 the visible caps, and column 4 the middle.
  // Yellow columns 5 to 15 must not appear; if they do, the middle was taken from the wrong place.
  // Only image 1 has green caps.
  strip.Attach(PaintedBitmap(20, 120, [&](int x, int y) {
    if (x == 0 || x == 19) return kSkinButtonMagenta;
    if (x < 4 || x >= 16) return y / 30 == 1 ? RGB(0, 200, 0) : kCap;
    return x == 4 ? kMid : kUnused;
  }));
  CSkinButtonEx ex;
  ASSERT_TRUE(ex.Create(u"", CRect(0, 0, 60, 30), &parent));
  ex.m_pStrip = &strip;
  ex.m_nStripWidth = 20;
  ex.m_nStateHeight = 30;
  ex.m_nLeftCap = ex.m_nRightCap = 4;
  Picture p = Render(ex, "skinbuttonex-caps");
  EXPECT_EQ(p.At(0, 10), COLORREF(0x525152)) << "keyed: the cap background shows";
  EXPECT_EQ(p.At(59, 10), COLORREF(0x525152));
  EXPECT_EQ(p.Colours(CRect(1, 0, 4, 30)), std::vector<COLORREF>{kCap});
  // One source column fills the whole gap between the caps, 60 - 4 - 4 = 52 px.
  EXPECT_EQ(p.Colours(CRect(4, 0, 56, 30)), std::vector<COLORREF>{kMid});
  EXPECT_EQ(p.Colours(CRect(56, 0, 59, 30)), std::vector<COLORREF>{kCap});
  ex.m_bHover = TRUE;
  EXPECT_EQ(Render(ex).At(2, 10), RGB(0, 200, 0)) << "image 1 for hover";
}

TEST_F(SkinButtonTest, SkinButtonExWithoutCapsCopiesTheStripOverItsBackground) {
  // A 40-px strip on a 60-px button: the rest shows the fill (or, for the updater, no fill).
  CBitmap strip;
  // No caps are set on either button, so the image is copied at its own size, 40 px, and not
  // stretched to 60.
  strip.Attach(PaintedBitmap(40, 120, [](int, int y) { return RowColour(y / 30); }));
  struct Case {
    const char* name;
    ButtonState state;
  } states[] = {{"neither", ButtonState::Neither}, {"one", ButtonState::One}, {"both", ButtonState::Both},
                {"disabled", ButtonState::Disabled}};
  CSkinButtonEx ex;
  CUpdaterSkinButtonEx updater;
  ASSERT_TRUE(ex.Create(u"", CRect(0, 0, 60, 30), &parent));
  ASSERT_TRUE(updater.Create(u"", CRect(0, 40, 60, 70), &parent));
  // The cast gives both list elements one pointer type, so the two classes share the same setup.
  for (CSkinButtonEx* b : {&ex, static_cast<CSkinButtonEx*>(&updater)}) {
    b->m_pStrip = &strip;
    b->m_nStripWidth = 40;
    b->m_nStateHeight = 30;
  }
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(states[k].name);
    SetState(ex, kSkinButtonStates[k]);
    SetState(updater, kSkinButtonStates[k]);
    Picture p = Render(ex, (std::string("skinbuttonex-plain-") + states[k].name).c_str());
    // The strip has four images, so the disabled state gets its own, number 3, with no fallback to
    // 0.
    EXPECT_EQ(p.Colours(CRect(0, 0, 40, 30)), std::vector<COLORREF>{RowColour(k)});
    EXPECT_EQ(p.Colours(CRect(40, 0, 60, 30)), std::vector<COLORREF>{0x1A1A1A});
    Picture u = Render(updater);
    EXPECT_EQ(u.Colours(CRect(0, 0, 40, 30)), std::vector<COLORREF>{RowColour(k)});
    // What lies under an unfilled area is not fixed, so the test only demands that it is not the
    // fill colour.
    EXPECT_NE(u.At(50, 10), COLORREF(0x1A1A1A)) << "the updater's copy fills nothing first";
  }
}

TEST_F(SkinButtonTest, UpdaterSkinButtonDrawsImageKInThreeSlices) {
  // Four images of 30 px: caps of 4 px, column 4 the middle, the rest unused.
  auto cap = [](int k) { return RGB(10 + k, 100, 0); };
  auto mid = [](int k) { return RGB(0, 100, 10 + k); };
  CBitmap strip;
  strip.Attach(PaintedBitmap(20, 120, [&](int x, int y) {
    const int k = y / 30;
    // Unlike the CSkinButtonEx strip above, this one has no key column, so the caps are expected
    // over their full 4 px, from x 0 to 3 and from 56 to 59.
    return x < 4 || x >= 16 ? cap(k) : x == 4 ? mid(k) : RGB(255, 255, 0);
  }));
  CUpdaterSkinButton b;
  ASSERT_TRUE(b.Create(u"", CRect(0, 0, 60, 30), &parent, 3, 0x5003));
  b.m_pStrip = &strip;
  b.m_nStripWidth = 20;
  b.m_nImageHeight = 30;
  b.m_nLeftCap = b.m_nRightCap = 4;
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(kSkinButtonStates[k].name);
    SetState(b, kSkinButtonStates[k]);
    Picture p = Render(b, (std::string("updater-skinbutton-") + kSkinButtonStates[k].name).c_str());
    EXPECT_EQ(p.Colours(CRect(0, 0, 4, 30)), std::vector<COLORREF>{cap(k)});
    // The middle must be column 4 of image k across the 52 px between the caps; yellow here would
    // mean that a neighbouring column was used.
    EXPECT_EQ(p.Colours(CRect(4, 0, 56, 30)), std::vector<COLORREF>{mid(k)});
    EXPECT_EQ(p.Colours(CRect(56, 0, 60, 30)), std::vector<COLORREF>{cap(k)});
  }
}

}  // namespace
