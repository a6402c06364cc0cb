// CButtonEx, the owner-drawn button of the login progress window: its strip drawn in three
// slices and its flat faces in every state, its text, hover tracking; and the process-wide
// scroll-bar skin DC.
#include "SkinTestKit.h"
#include "controls/ButtonEx.h"
#include "controls/ScrollBarSkin.h"

namespace {

// Per state row k (30 px): the left cap, strip column 4, the unused columns, the right cap.
COLORREF CapLeft(int k) { return RGB(10 + k, 0, 0); }
COLORREF Middle(int k) { return RGB(0, 10 + k, 0); }
constexpr COLORREF kUnused = RGB(255, 255, 0);
COLORREF CapRight(int k) { return RGB(0, 0, 10 + k); }

// y / 30 picks the state row, so y = 45 lies in row 1, and the row number goes into the cap and
// middle colours. A sampled pixel thus tells both its slice and its row. kUnused in columns 5 to
// 15 would show up if the middle were stretched from more than column 4.
HBITMAP TestStrip() {
  return PaintedBitmap(20, 90, [](int x, int y) {
    const int k = y / 30;
    return x < 4 ? CapLeft(k) : x == 4 ? Middle(k) : x < 16 ? kUnused : CapRight(k);
  });
}

struct StateCase {
  const char* name;
  BOOL enabled, hover, pressed;
  int row;            // strip state row shown
  COLORREF flatFill;  // flat mode
  COLORREF flatPen;
};

// For the enabled rows the strip row is the number of flags set: hover or pressed alone gives 1,
// both give 2. Disabled shares row 0 with normal, so only the flat colours tell those two apart.
const StateCase kStates[] = {
    {"normal", TRUE, FALSE, FALSE, 0, 0x3C3C3C, 0x9F9F9F},
    {"hover", TRUE, TRUE, FALSE, 1, 0x5A5A5A, 0x9F9F9F},
    {"pressed", TRUE, FALSE, TRUE, 1, 0x5A5A5A, 0x9F9F9F},
    {"hoverpressed", TRUE, TRUE, TRUE, 2, 0x282828, 0x9F9F9F},
    {"disabled", FALSE, FALSE, FALSE, 0, 0xF7F3F7, 0xCECBCE},
};

class ButtonExTest : public SkinTest {
 protected:
  // The rectangle is 60 x 24, and the slice bounds, corner pixels and text rectangles in the tests
  // are worked out from that size. A failing ASSERT_TRUE leaves only this helper; the calling test
  // runs on.
  void Make(const WCHAR* text = u"") { ASSERT_TRUE(button.Create(text, CRect(10, 10, 70, 34), &parent, 1521, 0x464)); }
  // Writes the flags directly instead of sending mouse messages. One button serves a whole table,
  // so each call has to overwrite all three flags.
  void Set(const StateCase& s) {
    button.EnableWindow(s.enabled);
    button.m_bHover = s.hover;
    button.m_bPressed = s.pressed;
  }
  CButtonEx button;
};

TEST_F(ButtonExTest, StripModeDrawsThreeSlicesOfTheStateRow) {
  Make();
  CBitmap strip;
  strip.Attach(TestStrip());
  button.m_pStrip = &strip;
  button.m_nStripWidth = 20;
  button.m_nStripHeight = 90;
  button.m_nLeftCap = button.m_nRightCap = 4;
  for (const StateCase& s : kStates) {
    SCOPED_TRACE(s.name);
    Set(s);
    Picture p = Render(button, (std::string("buttonex-strip-") + s.name).c_str());
    ASSERT_FALSE(p.IsNull());
    // A one-element list demands a single colour over the whole rectangle. The right cap starts at
    // 60 - 4 = 56, which leaves 52 px to be filled from the one middle column.
    EXPECT_EQ(p.Colours(CRect(0, 0, 4, 24)), std::vector<COLORREF>{CapLeft(s.row)});
    EXPECT_EQ(p.Colours(CRect(4, 0, 56, 24)), std::vector<COLORREF>{Middle(s.row)});
    EXPECT_EQ(p.Colours(CRect(56, 0, 60, 24)), std::vector<COLORREF>{CapRight(s.row)});
  }
}

TEST_F(ButtonExTest, FlatModeFillsFramesAndKeysTheIcon) {
  Make();
  constexpr COLORREF kIcon = RGB(200, 30, 30);
  // A 10 x 8 icon whose border pixels carry the key colour.
  button.m_bitmapIcon.Attach(PaintedBitmap(10, 8, [](int x, int y) {
    return x == 0 || y == 0 || x == 9 || y == 7 ? COLORREF(0x3C3C3C) : kIcon;
  }));
  for (const StateCase& s : kStates) {
    SCOPED_TRACE(s.name);
    Set(s);
    Picture p = Render(button, (std::string("buttonex-flat-") + s.name).c_str());
    EXPECT_EQ(p.At(0, 0), s.flatPen);
    EXPECT_EQ(p.At(59, 23), s.flatPen);
    EXPECT_EQ(p.At(5, 5), s.flatFill);
    // Icon at x = 60 - 10 - 5 = 45, y = (24 - 8) / 2 = 8; its keyed border shows the fill.
    EXPECT_EQ(p.Colours(CRect(46, 9, 54, 15)), std::vector<COLORREF>{kIcon});
    // In the normal state the fill equals the key colour 0x3C3C3C, so this check can't tell a
    // keyed pixel from a copied one there. The other states have different fills and do prove the
    // keying.
    EXPECT_EQ(p.At(45, 8), s.flatFill);
  }
  Set(kStates[0]);
  button.m_bDrawIcon = FALSE;
  // (48, 12) lies inside the icon drawn by the loop above, so finding the fill there shows that
  // the icon is gone.
  EXPECT_EQ(Render(button).At(48, 12), COLORREF(0x3C3C3C));
}

TEST_F(ButtonExTest, TextIsMeasuredThenDrawnCentredInTheMeasuredRectangle) {
  struct Case {
    BOOL indent;
    BOOL enabled;
    // Centring in 60 x 24 gives x = (60 - 16) / 2 = 22 and y = (24 - 16) / 2 = 4. With the indent
    // the middle moves to (10 + 60) / 2 = 35, so the text starts at 35 - 8 = 27.
    CRect drawn;  // "OK" is 16 x 16 in the fixed metrics
    COLORREF colour;
  } cases[] = {
      {FALSE, TRUE, CRect(22, 4, 38, 20), 0xD6D6D6},
      {TRUE, TRUE, CRect(27, 4, 43, 20), 0xD6D6D6},  // text rectangle from x 10
      {FALSE, FALSE, CRect(22, 4, 38, 20), 0xCECBCE},
  };
  Make(u"OK");
  for (const Case& c : cases) {
    button.m_bIndentText = c.indent;
    button.EnableWindow(c.enabled);
    SkinDrawTextLog log;
    Render(button);
    auto calls = log.Of(u"OK");
    ASSERT_EQ(calls.size(), 1u) << "the measuring call is not drawn";
    EXPECT_EQ(calls[0].format, 0x8015u);
    EXPECT_EQ(calls[0].rect, c.drawn);
    EXPECT_EQ(calls[0].colour, c.colour);
    EXPECT_EQ(calls[0].font.lfHeight, 14);
  }
}

TEST_F(ButtonExTest, EmptyTextDrawsOnlyTheFace) {
  Make();
  SkinDrawTextLog log;
  Render(button);
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(ButtonExTest, MovesSetHoverLeaveClearsItAndClicksPostNothing) {
  Make(u"Go");
  Mouse(button, WM_MOUSEMOVE, 5, 5);
  EXPECT_TRUE(button.m_bHover);
  // The client is 60 px wide, so the move itself has to clear hover here, with no leave message.
  Mouse(button, WM_MOUSEMOVE, 80, 5);  // outside the client
  EXPECT_FALSE(button.m_bHover);
  Mouse(button, WM_MOUSEMOVE, 5, 5);
  button.SendMessage(WM_MOUSELEAVE);
  EXPECT_FALSE(button.m_bHover);
  Mouse(button, WM_LBUTTONDOWN, 5, 5);
  Mouse(button, WM_LBUTTONUP, 5, 5);
  // Posted messages arrive only when the queue is pumped; without this the empty list would prove
  // nothing.
  PumpMessages();
  EXPECT_TRUE(parent.posts.empty());
  EXPECT_FALSE(button.m_bPressed) << "the owner sets pressed";
}

TEST_F(ButtonExTest, TheTipIsRelayedTheMovesOfTheButton) {
  Make(u"Go");
  ASSERT_TRUE(button.SetToolTipText(u"tip"));
  MSG msg{button.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {}};
  EXPECT_FALSE(button.PreTranslateMessage(&msg));
  EXPECT_EQ(button.m_toolTip.GetToolCount(), 1);
}

TEST(ScrollBarSkinDC, CreateReplacesAndReleaseClearsTheHandle) {
  EnsureGuiApp();
  EXPECT_EQ(ReleaseScrollBarSkinDC(0), 0) << "before any create";
  CBitmap bitmap;
  bitmap.Attach(PaintedBitmap(8, 8, [](int, int) { return RGB(1, 2, 3); }));

  EXPECT_EQ(CreateScrollBarSkinDC(0, bitmap, TRUE), 1);
  // The reference is taken once and read again after the second create and the release, so the
  // skin has to stay the same object while its contents change.
  const ScrollBarSkin& skin = GetScrollBarSkin();
  EXPECT_EQ(skin.loaded, 1);
  EXPECT_EQ(std::vector<COLORREF>(skin.colours, skin.colours + 4),
            (std::vector<COLORREF>{0xD2D2D2, 0xD2D2D2, 0xD2D2D2, 0x737373}));
  EXPECT_EQ(GetPixel(skin.dc, 2, 2), RGB(1, 2, 3));

  CBitmap second;
  second.Attach(PaintedBitmap(8, 8, [](int, int) { return RGB(7, 8, 9); }));
  EXPECT_EQ(CreateScrollBarSkinDC(0, second, FALSE), 1);
  EXPECT_EQ(GetPixel(skin.dc, 2, 2), RGB(7, 8, 9)) << "a second create replaces the DC";
  EXPECT_EQ(std::vector<COLORREF>(skin.colours, skin.colours + 4),
            (std::vector<COLORREF>{0xEAE6F9, 0xD6D2F4, 0xC6C1F0, 0x827ED0}));

  EXPECT_EQ(ReleaseScrollBarSkinDC(0), 1);
  EXPECT_EQ(skin.dc, nullptr);
  EXPECT_EQ(ReleaseScrollBarSkinDC(0), 0) << "a second release finds nothing";
}

}  // namespace
