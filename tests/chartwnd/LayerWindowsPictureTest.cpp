/*
 * Composes a small chart screen from real layer windows and checks single pixels of the rendered
 * result. A chart pane draws on three layers, one-pixel borders frame it, three buttons cover the
 * image, keyed bitmap and text-only cases, and a splitter is left in the middle of a drag. The
 * picture is taken while the mouse button is still down, so the splitter shows its drag state. The
 * colours are chosen apart from one another, so a pixel tells which window painted it.
 */
#include <algorithm>
#include <cstdlib>

#include "ScreenTestKit.h"
#include "chartwnd/VirtualBorderWnd.h"
#include "chartwnd/VirtualButton.h"
#include "chartwnd/VirtualSplitterWnd.h"
#include "fakes/FakeChromePorts.h"
#include "platform/win/qt/WndHarness.h"

namespace {

constexpr COLORREF kChartBack = RGB(18, 20, 26);
constexpr COLORREF kGrid = RGB(60, 60, 70);
constexpr COLORREF kRise = RGB(230, 60, 60);
constexpr COLORREF kFall = RGB(40, 190, 90);
constexpr COLORREF kTrend = RGB(240, 200, 40);
constexpr COLORREF kCross = RGB(255, 255, 255);
constexpr COLORREF kPanel = RGB(32, 34, 42);

// A chart pane as the charts use the layers: content on 0, a drawn line on 1, the cross-hair on 2.
class ChartPane : public CVirtualWnd {
 public:
  // Stores the size alone; drawing uses coordinates relative to the pane's own corner.
  void Create(CVirtualScreen*, int w, int h) override { width = w, height = h; }
  void SetSize(int w, int h) override { width = w, height = h; }
  void Draw(int layer, CDC* dc) override {
    if (layer == 0) {
      dc->FillSolidRect(0, 0, width, height, kChartBack);
      for (int y = 20; y < height; y += 40) dc->FillSolidRect(0, y, width, 1, kGrid);
      for (int i = 0; i < 24; ++i) {
        // Fixed arithmetic in place of random prices keeps the picture the same on each run.
        // Screen y grows downwards, so a close with the smaller y is a rise. For i = 1, open is
        // 157 and close 163, which is drawn as a fall.
        int x = 12 + i * 16, open = 120 + (i * 37) % 50, close = 110 + (i * 53) % 60;
        COLORREF c = close < open ? kRise : kFall;
        // The wick is one pixel wide in the middle of the nine-pixel body and reaches 12 pixels
        // past it at both ends: for i = 1 it starts at 145 and is 30 high.
        dc->FillSolidRect(x + 4, std::min(open, close) - 12, 1, std::abs(open - close) + 24, c);
        // At least one pixel high, so a candle whose open equals its close is still visible.
        dc->FillSolidRect(x, std::min(open, close), 9, std::max(1, std::abs(open - close)), c);
      }
    } else if (layer == 1) {
      CPen pen(PS_SOLID, 1, kTrend);
      CPen* old = dc->SelectObject(&pen);
      dc->MoveTo(20, 180);
      dc->LineTo(360, 60);
      // The pen is a local object and has to leave the device context before it is destroyed.
      dc->SelectObject(old);
    } else if (layer == 2) {
      dc->FillSolidRect(cross.x, 0, 1, height, kCross);
      dc->FillSolidRect(0, cross.y, width, 1, kCross);
    }
  }
  int width = 0, height = 0;
  POINT cross{230, 100};
};

// Two frames stacked: a blue plate, and an orange one for the pressed or selected state.
void MakeButtonFrames(CBitmap& bmp, int w, int h, bool keyed) {
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  bmp.CreateCompatibleBitmap(&mem, w, h * 2);
  CBitmap* old = mem.SelectObject(&bmp);
  // Magenta is the key colour for the transparent corners of a keyed bitmap; a plain image gets
  // the chart background there instead.
  mem.FillSolidRect(0, 0, w, h * 2, keyed ? RGB(255, 0, 255) : kChartBack);
  CBrush blue(RGB(40, 90, 170)), orange(RGB(210, 120, 30));
  CPen none(PS_NULL, 0, 0);
  mem.SelectObject(&none);
  mem.SelectObject(&blue);
  mem.RoundRect(1, 1, w - 1, h - 1, 6, 6);
  mem.SelectObject(&orange);
  // The same plate moved down by h, so the second frame starts exactly one button height below the
  // first.
  mem.RoundRect(1, h + 1, w - 1, 2 * h - 1, 6, 6);
  // Releases the bitmap from the memory context, which ends with this function while the bitmap
  // lives on in the caller.
  mem.SelectObject(old);
}

class LayerWindowsPictureTest : public ScreenTest {
 protected:
  bool VisibleHost() const override { return true; }
};

TEST_F(LayerWindowsPictureTest, RendersLayersBordersButtonsAndASplitterMidDrag) {
  FakeCaptionStyle style;
  LOGFONTW font{};
  font.lfHeight = -12;
  SetFaceName(font, u"宋体");
  style.fonts[0] = font;
  // Entries 20 and 35 are the ones the buttons below name in m_nColorIndex.
  style.colours[20] = RGB(235, 235, 235);
  style.colours[35] = kRise;

  ChartPane chart;
  // Inset by one pixel at the top, left and right, leaving room for the border lines. Pane
  // coordinates are therefore one less than screen coordinates.
  screen.AddChild(&chart, nullptr, TRUE, RECT{1, 1, 399, 259});
  CVirtualBorderWnd top, bottom, left, right, separator;
  screen.AddChild(&top, nullptr, TRUE, RECT{0, 0, 400, 1});
  screen.AddChild(&left, nullptr, TRUE, RECT{0, 0, 1, 300});
  screen.AddChild(&right, nullptr, TRUE, RECT{399, 0, 400, 300});
  screen.AddChild(&bottom, nullptr, TRUE, RECT{0, 299, 400, 300});
  screen.AddChild(&separator, nullptr, TRUE, RECT{0, 259, 400, 260});

  CBitmap imageFrames;
  MakeButtonFrames(imageFrames, 60, 24, false);
  Gdiplus::Bitmap image(imageFrames.m_hObject, nullptr);
  CVirtualButton selected, keyed, plain;
  // The button gets a plain pointer. The image is declared before the buttons and so outlives
  // them.
  selected.m_pImage = &image;
  selected.m_strCaption = u"日线";
  selected.m_nColorIndex = 20;
  MakeButtonFrames(keyed.m_bitmap, 60, 24, true);
  keyed.m_strCaption = u"买入";
  keyed.m_nColorIndex = 20;
  plain.m_strCaption = u"卖出";
  plain.m_nColorIndex = 35;
  screen.AddChild(&selected, nullptr, TRUE, RECT{10, 268, 70, 292});
  screen.AddChild(&keyed, nullptr, TRUE, RECT{80, 268, 140, 292});
  screen.AddChild(&plain, nullptr, TRUE, RECT{150, 268, 210, 292});
  selected.m_bSelected = TRUE;  // owners keep the state after Create cleared it
  RecordingVirtualWnd panel("Panel", nullptr);  // under the buttons: added after them
  panel.fill[0] = kPanel;
  screen.AddChild(&panel, nullptr, TRUE, RECT{1, 260, 399, 299});

  // The splitter between the price pane and an indicator pane, dragged 20 pixels up.
  CVirtualSplitterWnd splitter;
  splitter.m_nMin = -100;
  splitter.m_nMax = 40;
  screen.AddChild(&splitter, &chart, TRUE, RECT{0, 199, 398, 200});
  Mouse(WM_MOUSEMOVE, 300, 200);
  Mouse(WM_LBUTTONDOWN, 300, 200);
  Mouse(WM_MOUSEMOVE, 300, 180);
  // No button-up was sent, so the drag is still going on when the picture is taken. If it never
  // started, the pixel checks would mean nothing.
  ASSERT_TRUE(splitter.m_bDragging);

  std::string path = std::string(VRM2_TEST_OUTPUT_DIR) + "/chartwnd/layer-windows.png";
  ASSERT_TRUE(RenderWindowToPng(screen.m_hWnd, path));
  auto at = [&](int x, int y) { return WindowPixel(x, y); };
  // The cross at 230, 100 in the pane lands at 231, 101 on the screen. The two points sit on its
  // vertical and horizontal line, well away from where they meet.
  EXPECT_EQ(at(231, 30), kCross);
  EXPECT_EQ(at(5, 101), kCross);
  EXPECT_EQ(at(200, 0), RGB(0x50, 0x50, 0x50));
  EXPECT_EQ(at(200, 259), RGB(0x50, 0x50, 0x50));
  EXPECT_EQ(at(100, 180), kCross);       // the splitter in its drag colour
  EXPECT_EQ(at(100, 200), kChartBack);   // its old place
  EXPECT_EQ(at(15, 280), RGB(210, 120, 30));  // the selected image shows its second frame
  // Not selected, so the first, blue frame is used.
  EXPECT_EQ(at(85, 280), RGB(40, 90, 170));
  EXPECT_EQ(at(80, 268), kPanel);  // the magenta corner of the bitmap lets the panel show
}

}  // namespace
