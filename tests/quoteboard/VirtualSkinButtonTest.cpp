// The window-less skinned button: skin bands and states, the unscaled and the edge-stretched
// skin, the flat look with its icon, the caption, mouse input with a region, and a picture.
#include <gtest/gtest.h>

#include "ElementTestKit.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/WndHarness.h"
#include "quoteboard/VirtualSkinButton.h"
#include "support/Canvas.h"

namespace {

// Indexed by the value GetState returns, so a sampled pixel tells which of the four bands was
// drawn; index 3 is the disabled band.
constexpr COLORREF kBand[4] = {RGB(200, 40, 40), RGB(40, 160, 40), RGB(40, 40, 200), RGB(150, 150, 150)};
// Differs from kBand at each index, so the tests can tell column 8 drawn in place from column 8
// repeated across the middle.
constexpr COLORREF kColumn8[4] = {RGB(120, 0, 0), RGB(0, 90, 0), RGB(0, 0, 110), RGB(80, 80, 80)};
constexpr COLORREF kMagenta = RGB(255, 0, 255);
// The canvas background. No skin colour equals it, so a paper pixel inside the button means that
// nothing was painted there.
constexpr COLORREF kPaper = RGB(250, 250, 240);

// 96 x 81: four 20-row bands of distinct colours (the last row is left over), column 8 of each
// band darker, and the top corners of each band magenta.
HBITMAP MakeSkin() {
  // 81 rows do not divide evenly by four: 81 / 4 gives 20, and row 80 belongs to no band. It stays
  // black from the fill below.
  QImage img(96, 81, QImage::Format_RGB32);
  img.fill(vgdi::PixelOf(RGB(0, 0, 0)));
  for (int band = 0; band < 4; ++band)
    for (int y = band * 20; y < band * 20 + 20; ++y)
      for (int x = 0; x < 96; ++x) img.setPixel(x, y, vgdi::PixelOf(x == 8 ? kColumn8[band] : kBand[band]));
  // A second pass, because the band loops above write every column and would overwrite the
  // corners. The keyed pixels lie in rows 0, 20, 40 and 60.
  for (int band = 0; band < 4; ++band) {
    img.setPixel(0, band * 20, vgdi::PixelOf(kMagenta));
    img.setPixel(95, band * 20, vgdi::PixelOf(kMagenta));
  }
  return vgdi::BitmapFromImage(img);
}

// A button whose hover and pressed flags a test may set, and which notes OnSelect.
class TestButton : public CVirtualSkinButton {
 public:
  // Writes the flags directly, so a drawing test can reach any state without sending mouse events
  // or setting a region.
  void Set(bool hover, bool pressed) { m_bHover = hover, m_bPressed = pressed; }
  BOOL OnSelect() override {
    ++selected;
    return TRUE;
  }
  int selected = 0;
};

// Keeps the ids in order of arrival, with single and double clicks apart. One instance serves the
// whole fixture, so a test that counts clicks has to clear both lists between its cases.
class Clicks : public ISkinBtnEventHandler {
 public:
  void OnClick(int id) override { clicks.push_back(id); }
  void OnDblClick(int id) override { doubles.push_back(id); }
  std::vector<int> clicks, doubles;
};

class VirtualSkinButtonTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    ASSERT_TRUE(host.CreatePopup({100, 100, 500, 300}));
    skin.Attach(MakeSkin());
    // The tile has no parent, so this rectangle is in host coordinates. Its size, 300 x 100, has
    // to agree with the one given to Init.
    tile.m_rect = CRect(20, 30, 320, 130);
    tile.Init(&host, 300, 100, nullptr);
    tile.m_bVisible = 1;
  }
  // A button of `rect` (in the tile) on the tile, visible.
  void Place(TestButton& b, RECT rect, bool skinned = true, int left = 0, int right = 0) {
    // 7 is the id that the handler receives on a click. The same rectangle goes to Create and
    // AddChild, so both agree on where the button lies.
    b.Create(&rect, &host, &tile, 7, &handler);
    tile.AddChild(&b, &rect);
    b.m_bVisible = 1;
    if (skinned) b.SetSkin(skin, left, right);
  }
  // Draws the button at (10, 10) of a fresh canvas.
  void Draw(TestButton& b, Canvas& canvas, int w, int h) { b.DrawButton(&canvas.dc, CRect(10, 10, 10 + w, 10 + h)); }

  // Fixed text sizes make the caption positions computable: 8 per character and 16 high, so a
  // two-character caption is 16 wide.
  FixedTextMetrics metrics{8, 16};
  // Holds a pointer to metrics, so it has to be declared after it; members are destroyed in
  // reverse order, and this one goes first.
  ScopedTextMetrics useMetrics{&metrics};
  ElementHost host;
  CBitmap skin;
  CVirtualWndBase tile;
  Clicks handler;
};

TEST_F(VirtualSkinButtonTest, SkinAndStates) {
  TestButton b;
  Place(b, {0, 0, 96, 20});
  EXPECT_TRUE(b.HasSkin());
  EXPECT_EQ(b.GetStateHeight(), 20);  // 81 / 4

  TestButton flat;
  Place(flat, {0, 0, 96, 20}, false);
  // A valid GDI handle of the wrong kind. SetSkin has to check the object type, not just that the
  // handle is non-null, for HasSkin to stay false.
  CBrush notABitmap;
  notABitmap.CreateSolidBrush(RGB(1, 2, 3));
  flat.SetSkin(HBITMAP(notABitmap.m_hObject), 0, 0);
  EXPECT_FALSE(flat.HasSkin());

  // While enabled, the state is the number of flags set: none gives 0, either one gives 1, both
  // give 2. Disabled gives 3 whatever the flags are.
  const struct {
    bool enabled, hover, pressed;
    int state;
  } cases[] = {
      {true, false, false, 0}, {true, true, false, 1},  {true, false, true, 1},
      {true, true, true, 2},   {false, false, false, 3}, {false, true, true, 3},
  };
  for (const auto& c : cases) {
    b.SetEnabled(c.enabled);
    b.Set(c.hover, c.pressed);
    EXPECT_EQ(b.GetState(), c.state);
    Canvas canvas(200, 60, kPaper);
    Draw(b, canvas, 96, 20);
    // Canvas (40, 20) is (30, 10) in the button, away from the keyed corners and from column 8, so
    // it shows the plain band colour.
    EXPECT_EQ(canvas.At(40, 20), kBand[c.state]) << c.state;
  }
}

TEST_F(VirtualSkinButtonTest, UnscaledBandWithMagentaKeyedOut) {
  TestButton b;
  // The button is larger than a 96 x 20 band and both edge widths are 0, so the band has to appear
  // at its own size in the top left corner.
  Place(b, {0, 0, 150, 40});
  for (int state = 0; state < 3; ++state) {
    // Maps the loop index to flags: 0 sets none, 1 sets hover, 2 sets hover and pressed.
    b.Set(state >= 1, state == 2);
    Canvas canvas(200, 60, kPaper);
    Draw(b, canvas, 150, 40);
    EXPECT_EQ(canvas.At(10, 10), kPaper) << "keyed";
    // The band's last column lands at 10 + 95 = 105, so this is its top right magenta pixel.
    EXPECT_EQ(canvas.At(105, 10), kPaper) << "keyed";
    EXPECT_EQ(canvas.At(11, 10), kBand[state]);
    EXPECT_EQ(canvas.At(18, 20), kColumn8[state]) << "column 8 where it is";
    // The last pixel of the unscaled band: 10 + 95 across and 10 + 19 down. The two checks that
    // follow sample just to its right and below it.
    EXPECT_EQ(canvas.At(105, 29), kBand[state]);
    EXPECT_EQ(canvas.At(106, 20), kPaper) << "not stretched";
    EXPECT_EQ(canvas.At(40, 30), kPaper);
  }
}

TEST_F(VirtualSkinButtonTest, EdgesStretchToTheHeightAndTheMiddleFromOneColumn) {
  TestButton b;
  // Edges of 8 leave column 8 as the first source column after the left cap, the one the middle is
  // filled from.
  Place(b, {0, 0, 200, 30}, true, 8, 8);
  for (int state = 0; state < 4; ++state) {
    // State 3 also gets the hover flag from the next line; being disabled has to win over it.
    b.SetEnabled(state != 3);
    b.Set(state >= 1, state == 2);
    Canvas canvas(240, 60, kPaper);
    Draw(b, canvas, 200, 30);
    EXPECT_EQ(canvas.At(10, 10), kPaper) << "the left cap keeps its key";
    EXPECT_EQ(canvas.At(209, 10), kPaper) << "the right cap keeps its key";
    EXPECT_EQ(canvas.At(11, 10), kBand[state]);
    // Row 39 is the last of the 30 rows, while a band has only 20, so the cap must have been
    // stretched vertically.
    EXPECT_EQ(canvas.At(10, 39), kBand[state]) << "the cap reaches the bottom";
    EXPECT_EQ(canvas.At(205, 25), kBand[state]);
    // Every middle pixel is the source column x = 8, without smoothing.
    int off = 0;
    // The middle runs from 10 + 8 = 18 up to 10 + 200 - 8 = 202, exclusive. Mismatches are counted
    // first, so a failure gives one message per state rather than one per pixel.
    for (int y = 10; y < 40; ++y)
      for (int x = 18; x < 202; ++x) off += canvas.At(x, y) != kColumn8[state];
    EXPECT_EQ(off, 0) << state;
    EXPECT_EQ(canvas.At(210, 25), kPaper);
  }
}

TEST_F(VirtualSkinButtonTest, FlatLookAndIcon) {
  TestButton b;
  Place(b, {0, 0, 100, 24}, false);
  QImage icon(12, 8, QImage::Format_RGB32);
  icon.fill(vgdi::PixelOf(RGB(0, 200, 0)));
  // This colour is also the flat fill of the normal state, where a keyed pixel and a painted one
  // would look alike. The hover, pressed and disabled cases, with other fills, prove that it is
  // really left out.
  icon.setPixel(0, 0, vgdi::PixelOf(0x3C3C3C));
  b.m_bmpIcon.Attach(vgdi::BitmapFromImage(icon));
  // The fill changes with each state, but the frame changes only when the button is disabled.
  const struct {
    bool enabled, hover, pressed;
    COLORREF fill, frame;
  } cases[] = {
      {true, false, false, 0x3C3C3C, 0x9F9F9F}, {true, true, false, 0x5A5A5A, 0x9F9F9F},
      {true, true, true, 0x282828, 0x9F9F9F},   {false, false, false, 0xF7F3F7, 0xCECBCE},
  };
  for (const auto& c : cases) {
    b.SetEnabled(c.enabled);
    b.Set(c.hover, c.pressed);
    Canvas canvas(140, 50, kPaper);
    Draw(b, canvas, 100, 24);
    EXPECT_EQ(canvas.At(10, 10), c.frame);
    // The bottom right frame pixel is (10 + 100 - 1, 10 + 24 - 1), so (110, 34) below is the first
    // point outside.
    EXPECT_EQ(canvas.At(109, 33), c.frame);
    EXPECT_EQ(canvas.At(40, 20), c.fill);
    EXPECT_EQ(canvas.At(110, 34), kPaper);
    // The icon at (right - 12 - 5, (top + bottom - 8) / 2) = (93, 18), 0x3C3C3C transparent.
    EXPECT_EQ(canvas.At(93, 18), c.fill);
    EXPECT_EQ(canvas.At(94, 18), RGB(0, 200, 0));
    // The last icon pixel: 93 + 11 across and 18 + 7 down. The next check takes the column just
    // left of the icon.
    EXPECT_EQ(canvas.At(104, 25), RGB(0, 200, 0));
    EXPECT_EQ(canvas.At(92, 20), c.fill);
  }
  // The button is still disabled from the last case, so the spot where the icon was has to show
  // the disabled fill.
  b.m_bDrawIcon = FALSE;
  Canvas canvas(140, 50, kPaper);
  Draw(b, canvas, 100, 24);
  EXPECT_EQ(canvas.At(100, 22), 0xF7F3F7u);
}

TEST_F(VirtualSkinButtonTest, Caption) {
  TestButton b;
  Place(b, {0, 0, 100, 24});
  CFont other;
  other.CreateFont(20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  struct Run {
    std::u16string text;
    int x, y;
    COLORREF colour;
    HGDIOBJ font;
  };
  std::vector<Run> runs;
  // The hook sees each text run as it is drawn. Colour and font are read from the device context
  // at that moment, since they are not taken from the run itself.
  SetTextRunHook([&](HDC dc, const TextRun& r) {
    runs.push_back({r.text, r.x, r.y, GetTextColor(dc), GetCurrentObject(dc, OBJ_FONT)});
  });
  // Centred text starts at 10 + (100 - 16) / 2 = 52 and left-aligned text 10 inside the edge, at
  // 20. The sixteen letters need 128, but only 90 remain from x = 20 to the right edge at 110;
  // eight letters and three dots take 88. With empty text no run is expected, so x and colour go
  // unused.
  const struct {
    const char16_t* text;
    bool enabled, leftAlign, override;
    std::u16string shown;
    int x;
    COLORREF colour;
  } cases[] = {
      {u"买入", true, false, false, u"买入", 10 + (100 - 16) / 2, 0xD6D6D6},
      {u"买入", false, false, false, u"买入", 10 + (100 - 16) / 2, 0xCECBCE},
      {u"买入", true, true, false, u"买入", 20, 0xD6D6D6},
      {u"买入", true, false, true, u"买入", 10 + (100 - 16) / 2, 0xD6D6D6},
      {u"ABCDEFGHIJKLMNOP", true, true, false, u"ABCDEFGH...", 20, 0xD6D6D6},
      {u"", true, false, false, u"", 0, 0},
  };
  for (const auto& c : cases) {
    runs.clear();
    b.SetText(c.text);
    b.SetEnabled(c.enabled);
    b.m_bLeftAlign = c.leftAlign;
    b.m_pFont = c.override ? &other : nullptr;
    Canvas canvas(140, 50, kPaper);
    Draw(b, canvas, 100, 24);
    if (c.shown.empty()) {
      EXPECT_TRUE(runs.empty());
      continue;
    }
    // Has to be fatal, since the checks below index runs[0].
    ASSERT_EQ(runs.size(), 1u) << CString(c.text).ToUtf8();
    EXPECT_EQ(runs[0].text, c.shown);
    EXPECT_EQ(runs[0].x, c.x);
    EXPECT_EQ(runs[0].y, 10 + (24 - 16) / 2) << "vertically centred";
    EXPECT_EQ(runs[0].colour, c.colour);
    if (c.override) EXPECT_EQ(runs[0].font, other.m_hObject);
    else EXPECT_NE(runs[0].font, other.m_hObject);
  }
  // The hook's lambda refers to the local runs, so it has to be removed before this function
  // returns.
  SetTextRunHook(nullptr);
  EXPECT_EQ(b.GetText(), CString());
}

TEST_F(VirtualSkinButtonTest, InputWithARegion) {
  enum Kind { Move, Down, Up, Dbl, Leave };
  struct Step {
    Kind kind;
    int x, y;
  };
  // The region covers x 0 to 49 of a button 96 wide, so x = 70 is inside the button but outside
  // the shape. Leaving the shape after entering it cancels a press, whereas a release outside
  // without any move leaves the button pressed. A disabled button still tracks hover.
  const struct {
    const char* what;
    bool region, enabled;
    std::vector<Step> steps;
    int selected, clicks, doubles;
    bool pressed, hover;
  } cases[] = {
      {"a press outside the region is ignored", true, true, {{Down, 70, 10}}, 0, 0, 0, false, false},
      {"a press selects and presses", true, true, {{Down, 10, 10}}, 1, 0, 0, true, false},
      {"press and release click once", true, true, {{Down, 10, 10}, {Up, 12, 12}}, 1, 1, 0, false, false},
      {"a release after the pointer left reports nothing", true, true,
       {{Move, 10, 10}, {Down, 10, 10}, {Move, 70, 10}, {Up, 10, 10}}, 1, 0, 0, false, false},
      {"a release outside the region is ignored", true, true, {{Down, 10, 10}, {Up, 70, 10}}, 1, 0, 0, true, false},
      {"disabled never clicks", true, false, {{Move, 10, 10}, {Down, 10, 10}, {Up, 10, 10}}, 0, 0, 0, false, true},
      {"a double click", true, true, {{Dbl, 10, 10}}, 0, 0, 1, false, false},
      {"a double click outside the region", true, true, {{Dbl, 70, 10}}, 0, 0, 0, false, false},
      {"no double click while disabled", true, false, {{Dbl, 10, 10}}, 0, 0, 0, false, false},
      {"the region's inside drives hover", true, true, {{Move, 10, 10}, {Move, 20, 12}}, 0, 0, 0, false, true},
      {"leaving the region clears hover", true, true, {{Move, 10, 10}, {Move, 70, 10}}, 0, 0, 0, false, false},
      {"a leave acts only after the region was entered", true, true, {{Down, 10, 10}, {Leave, 0, 0}}, 1, 0, 0, true,
       false},
      {"a leave after entering clears pressed and hover", true, true, {{Move, 10, 10}, {Down, 10, 10}, {Leave, 0, 0}},
       1, 0, 0, false, false},
      {"without a region there is no hover", false, true, {{Move, 10, 10}, {Move, 30, 10}}, 0, 0, 0, false, false},
      {"without a region a click still works", false, true, {{Down, 80, 10}, {Up, 80, 10}}, 1, 1, 0, false, false},
  };
  for (const auto& c : cases) {
    // A new button for each case, so no flag or count carries over from the steps of the previous
    // one.
    TestButton b;
    Place(b, {10, 10, 106, 30});
    if (c.region) {
      CRgn shape;
      shape.CreateRectRgn(0, 0, 50, 20);
      b.SetRegion(&shape);
    }
    b.SetEnabled(c.enabled);
    handler.clicks.clear();
    handler.doubles.clear();
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Move: b.OnMouseMove(s.x, s.y); break;
        case Down: b.OnLButtonDown(s.x, s.y); break;
        case Up: b.OnLButtonUp(s.x, s.y); break;
        case Dbl: b.OnLButtonDblClk(s.x, s.y); break;
        case Leave: b.OnMouseLeave(); break;
      }
    }
    EXPECT_EQ(b.selected, c.selected) << c.what;
    EXPECT_EQ(int(handler.clicks.size()), c.clicks) << c.what;
    EXPECT_EQ(int(handler.doubles.size()), c.doubles) << c.what;
    if (c.clicks) { EXPECT_EQ(handler.clicks[0], 7) << c.what; }
    EXPECT_EQ(b.IsPressed() != FALSE, c.pressed) << c.what;
    EXPECT_EQ(b.IsHover() != FALSE, c.hover) << c.what;
    // The tile is shared by the cases and holds a pointer to this button, which dies at the end of
    // the iteration.
    tile.m_children.clear();
  }
}

TEST_F(VirtualSkinButtonTest, RefreshHoverUsesTheCursorOverTheButton) {
  TestButton b;
  Place(b, {10, 10, 106, 30});
  b.SetRegion(nullptr);
  // Deals with pending messages and painting first, so the update rectangle read below comes from
  // RefreshHover alone.
  PumpMessages();
  UpdateWindow(host.m_hWnd);
  // The button lies at host (30, 40); the host at screen (100, 100).
  CCursorService::Instance().SetPosition({100 + 30 + 5, 100 + 40 + 5});
  EXPECT_EQ(b.RefreshHover(42), 42);
  EXPECT_TRUE(b.IsHover());
  RECT update{};
  GetUpdateRect(host.m_hWnd, &update, FALSE);
  EXPECT_EQ(CRect(update), CRect(30, 40, 126, 60));

  TestButton away;
  // Lies at host x 170 to 266, while the cursor is at host (35, 45), so hover must stay off.
  Place(away, {150, 10, 246, 30});
  away.SetRegion(nullptr);
  EXPECT_EQ(away.RefreshHover(0), 0);
  EXPECT_FALSE(away.IsHover());
}

TEST_F(VirtualSkinButtonTest, APictureOfNestedElementsAndButtons) {
  FillElement panel(RGB(60, 60, 60)), inner(RGB(90, 90, 120));
  CVirtualWndBase root;
  root.m_rect = CRect(0, 0, 400, 200);
  root.Init(&host, 400, 200, nullptr);
  root.m_bVisible = 1;
  // AddChild stores the rectangle and Init the parent; both are needed for positions to add up
  // through the nesting.
  auto add = [&](CVirtualWndBase& e, CVirtualWndBase& parent, RECT rc) {
    parent.AddChild(&e, &rc);
    e.Init(&host, rc.right - rc.left, rc.bottom - rc.top, &parent);
    e.m_bVisible = 1;
  };
  add(panel, root, {10, 10, 390, 190});
  add(inner, panel, {10, 10, 190, 60});
  TestButton states[4];
  const char16_t* captions[4] = {u"正常", u"悬停", u"按下", u"禁用"};
  for (int i = 0; i < 4; ++i) {
    RECT rc{10 + i * 90, 80, 10 + i * 90 + 80, 110};
    states[i].Create(&rc, &host, &panel, i, &handler);
    add(states[i], panel, rc);
    states[i].SetSkin(skin, 8, 8);
    states[i].SetText(captions[i]);
    states[i].Set(i >= 1, i == 2);
    states[i].SetEnabled(i != 3);
  }
  TestButton flat;
  RECT flatRect{10, 130, 130, 160};
  flat.Create(&flatRect, &host, &panel, 9, &handler);
  add(flat, panel, flatRect);
  flat.SetText(u"手数");
  flat.m_bLeftAlign = TRUE;
  QImage icon(12, 8, QImage::Format_RGB32);
  icon.fill(vgdi::PixelOf(RGB(230, 230, 230)));
  flat.m_bmpIcon.Attach(vgdi::BitmapFromImage(icon));
  host.roots = {&root};
  host.MoveWindow(100, 100, 400, 200);
  const std::string path = std::string(VRM2_TEST_OUTPUT_DIR) + "/quoteboard/tile-elements.png";
  // Fatal on failure, because the pixel checks read the same file back.
  ASSERT_TRUE(RenderWindowToPng(&host, path));
  QImage shot(QString::fromStdString(path));
  // The mask drops the top byte, so only the three colour channels are compared with the RGB
  // values.
  auto at = [&](int x, int y) { return vgdi::ColorOf(shot.pixel(x, y)) & 0xFFFFFF; };
  EXPECT_EQ(at(15, 15), RGB(60, 60, 60));
  EXPECT_EQ(at(25, 25), RGB(90, 90, 120));
  // The buttons start at host x 20 + i * 90. Fifteen pixels in is past the 8-pixel left cap and
  // before the centred caption at 32, so the stretched column 8 shows.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(at(20 + i * 90 + 15, 95), kColumn8[i]) << i;
  EXPECT_EQ(at(22, 145), 0x3C3C3Cu);
  EXPECT_EQ(at(125, 152), RGB(230, 230, 230));  // the icon at (140 - 12 - 5, (140 + 170 - 8) / 2)
}

}  // namespace
