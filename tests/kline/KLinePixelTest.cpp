// Pixels the K-line chart writes straight into its layers: grid and price rows over the background
// and the anti-aliased plotter.
#include <gtest/gtest.h>

#include <array>

#include "FakeKLineStore.h"
#include "chartbase/TGraphics.h"
#include "chartwnd/ScreenTestKit.h"
#include "core/Config.h"
#include "kline/KLineWnd.h"
#include "platform/win/MessageQueue.h"

namespace {

// Two groups of tests check exact pixels. The fixture places a chart window at a fixed offset on
// the test screen with a known background colour, so its tests can work out which layer pixel or
// child rectangle a call must touch. The plotter tests need no window: each draws into its own
// small buffer and compares the pixels that changed, or two whole buffers, afterwards.
constexpr COLORREF kBack = RGB(0x1A, 0x1A, 0x1A);
constexpr COLORREF kOther = RGB(200, 10, 10);
constexpr COLORREF kGrid = RGB(0, 0, 255);

class KLineLayerTest : public ScreenTest {
 protected:
  void SetUp() override {
    CMessageQueue::Instance().Open();  // a test before may have shut the queue down
    ScreenTest::SetUp();
    ResetKLineWndShared();
    // The colour scheme belongs to a shared singleton, so the old entry is kept here and put back
    // in TearDown; otherwise later tests would run with this background.
    savedBack = CConfig::GetInstance()->GetCurrentColourScheme().colours[0];
    CConfig::GetInstance()->GetCurrentColourScheme().colours[0] = kBack;
    // With this rectangle, window point (x, y) is host point (x + 5, y + 7), and the window is 300
    // wide and 200 high.
    screen.AddChild(&wnd, nullptr, TRUE, RECT{5, 7, 305, 207});
    Paint();
  }
  void TearDown() override {
    CConfig::GetInstance()->GetCurrentColourScheme().colours[0] = savedBack;
    ScreenTest::TearDown();
    ResetKLineWndShared();
  }
  // Fills a host row of layer 0 with the background and puts one other colour at host x `otherAt`.
  void PrepareRow(int hostY, int otherAt) {
    LayerBits bits;
    screen.GetLayerBits(0, &bits);
    // Layer pixels hold red in the high colour byte while a COLORREF holds it in the low one, so
    // kBack and kOther are spelled out again here as 0xFF1A1A1A and 0xFFC80A0A.
    for (int x = 0; x < bits.width; ++x) bits.bits[std::size_t(hostY) * std::size_t(bits.width) + std::size_t(x)] = 0xFF1A1A1A;
    bits.bits[std::size_t(hostY) * std::size_t(bits.width) + std::size_t(otherAt)] = 0xFFC80A0A;
  }

  FakeKLineStore store;
  CKLineWnd wnd;
  COLORREF savedBack = 0;
};

TEST_F(KLineLayerTest, RowsAreWrittenOnlyOverTheBackgroundAtTheWindowsOrigin) {
  struct Row {
    int style;
    std::vector<int> drawn;  // window x of the pixels that take the row colour, from x1 = 10 to 24
  };
  const Row rows[] = {
      {0, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23}},  // x = 20 holds another colour
      {2, {10, 11, 12, 16, 17, 18, 22, 23}},                       // dashes: 3 of every 6 from x1
  };
  for (const Row& row : rows) {
    // Refilled for each style, since the row drawn in the previous round would no longer be
    // background.
    PrepareRow(7 + 30, 5 + 20);
    wnd.DrawDashedRowInLayer(0, 10, 24, 30, kGrid, row.style);
    std::vector<int> drawn;
    // The scan starts before x1 and runs past x2, so a pixel drawn beyond either end fails the
    // comparison too.
    for (int x = 0; x < 40; ++x)
      if (LayerPixel(0, 5 + x, 7 + 30) == kGrid) drawn.push_back(x);
    EXPECT_EQ(drawn, row.drawn) << row.style;
    EXPECT_EQ(LayerPixel(0, 5 + 20, 7 + 30), kOther) << row.style;
    EXPECT_EQ(LayerPixel(0, 5 + 24, 7 + 30), kBack) << row.style;  // x2 is exclusive
  }
  // Rows and columns outside the layer are skipped without a fault.
  wnd.DrawDashedRowInLayer(0, -50, 20, 400, kGrid, 0);
  wnd.DrawDashedRowInLayer(0, -50, 10, -10, kGrid, 0);
  PrepareRow(7 + 31, 200);
  // Clipping is to the layer, not the window: the span covers host x -45 to 1004, and host x 0
  // takes the colour although the window begins at 5.
  wnd.DrawDashedRowInLayer(0, -50, 1000, 31, kGrid, 0);
  EXPECT_EQ(LayerPixel(0, 0, 7 + 31), kGrid);
  EXPECT_EQ(LayerPixel(0, kWidth - 1, 7 + 31), kGrid);
}

TEST_F(KLineLayerTest, LayoutMovesTheSplitterBarsOfTheShownPanes) {
  wnd.m_panes[1]->shown = TRUE;
  wnd.m_panes[2]->shown = TRUE;
  wnd.LayoutPanes();
  for (int pane : {1, 2}) {
    RECT r{};
    // The rectangle is relative to the chart window: left is 0 although the window itself sits at
    // host x 5.
    screen.GetChildRect(&r, &wnd.m_panes[std::size_t(pane)]->splitter);
    const int y = wnd.m_panes[std::size_t(pane)]->splitterY;
    EXPECT_EQ(r.left, 0) << pane;
    EXPECT_EQ(r.top, y) << pane;
    EXPECT_EQ(r.right, 300) << pane;
    EXPECT_EQ(r.bottom, y + 1) << pane;
  }
}

// --- the plotter on 16 x 16 buffers

constexpr COLORREF kOld = RGB(30, 60, 90);
constexpr COLORREF kKLinePixelLine = RGB(240, 120, 0);

// `bits` points into this object's own `pixels`, so draw on a Buffer where it was constructed; a
// copy would still point at the first one's array.
struct Buffer {
  std::array<DWORD, 256> pixels{};
  LayerBits bits;
  explicit Buffer(int originX = 0, int originY = 0) {
    pixels.fill(0xFF000000u | (30u << 16) | (60u << 8) | 90u);
    bits.bits = pixels.data();
    bits.width = bits.height = 16;
    bits.originX = originX;
    bits.originY = originY;
  }
  COLORREF At(int x, int y) const {
    const DWORD p = pixels[std::size_t(y * 16 + x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // Every pixel that is not the old colour, as "x,y=r,g,b".
  std::vector<std::string> Changed() const {
    std::vector<std::string> out;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const COLORREF c = At(x, y);
        if (c == kOld) continue;
        out.push_back(std::to_string(x) + "," + std::to_string(y) + "=" + std::to_string(GetRValue(c)) + "," +
                      std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c)));
      }
    return out;
  }
};

TEST(TGraphicsTest, SmoothLinesBlendTwoPixelsPerStep) {
  struct Row {
    const char* what;
    int originX, originY;
    int x1, y1, x2, y2;
    std::vector<std::string> changed;
  };
  // Half is the even mix of line and old colour: (240 + 30) / 2 = 135, (120 + 60) / 2 = 90, (0 +
  // 90) / 2 = 45.
  const std::string line = "=240,120,0", half = "=135,90,45";
  // A step's exact position decides how two neighbouring pixels share the colour. From (-4,0) to
  // (4,4), x = 1 gives y = 2.5, so rows 2 and 3 get half each, while x = 2 gives y = 3 and one
  // full pixel. In the steep row, y = 15 gives x = 3 + 2 * 5 / 15, about 3.67, so column 4 takes
  // roughly two thirds.
  const Row rows[] = {
      {"horizontal: the row below keeps its colour", 0, 0, 2, 5, 6, 5,
       {"2,5" + line, "3,5" + line, "4,5" + line, "5,5" + line, "6,5" + line}},
      {"a single point", 0, 0, 4, 4, 4, 4, {"4,4" + line}},
      {"partly left of the layer", 0, 0, -4, 0, 4, 4,
       {"0,2" + line, "1,2" + half, "2,3" + line, "1,3" + half, "3,3" + half, "3,4" + half, "4,4" + line}},
      {"the origin shifts every pixel", 3, 1, 0, 0, 2, 0, {"3,1" + line, "4,1" + line, "5,1" + line}},
      {"45 degrees runs along y", 0, 0, 2, 2, 5, 5, {"2,2" + line, "3,3" + line, "4,4" + line, "5,5" + line}},
      {"steep, clipped at the bottom", 0, 0, 3, 10, 5, 25,
       {"3,10" + line, "3,11=211,111,12", "4,11=57,67,77", "3,15=99,79,60", "4,15=169,99,29"}},
  };
  for (const Row& row : rows) {
    Buffer b(row.originX, row.originY);
    CTGraphics::DrawSmoothLine(&b.bits, row.x1, row.y1, row.x2, row.y2, kKLinePixelLine);
    std::vector<std::string> changed = b.Changed();
    for (const std::string& expected : row.changed)
      EXPECT_NE(std::find(changed.begin(), changed.end(), expected), changed.end()) << row.what << ": " << expected;
    // The steep row lists just some of its pixels; for the others the equal count proves that
    // nothing extra was drawn.
    if (std::string(row.what).rfind("steep", 0) != 0) {
      EXPECT_EQ(changed.size(), row.changed.size()) << row.what;
    }
  }
}

TEST(TGraphicsTest, ALineDrawnBackwardsGivesTheSamePixels) {
  struct Row {
    int x1, y1, x2, y2;
  };
  for (const Row& row : {Row{1, 2, 13, 7}, Row{2, 1, 6, 14}, Row{0, 15, 15, 0}, Row{-3, 4, 20, 9}}) {
    Buffer forward, backward;
    CTGraphics::DrawSmoothLine(&forward.bits, row.x1, row.y1, row.x2, row.y2, kKLinePixelLine);
    CTGraphics::DrawSmoothLine(&backward.bits, row.x2, row.y2, row.x1, row.y1, kKLinePixelLine);
    EXPECT_EQ(forward.pixels, backward.pixels) << row.x1 << "," << row.y1 << " " << row.x2 << "," << row.y2;
    // Two untouched buffers would also be equal, so this makes sure a line was really drawn.
    EXPECT_GT(forward.Changed().size(), 2u);
  }
}

TEST(TGraphicsTest, TheAlphaByteStaysOpaqueAndOnlyColourBytesAreCompared) {
  Buffer b;
  // At x = 3 the line runs at y = 4.75, so this pixel is blended and must come out with a full
  // alpha byte.
  b.pixels[std::size_t(5 * 16 + 3)] = 0x00000000u;  // black without alpha reads as black
  CTGraphics::DrawSmoothLine(&b.bits, 0, 4, 8, 6, kKLinePixelLine);
  for (DWORD p : b.pixels)
    if (p != 0) { EXPECT_EQ(p >> 24, 0xFFu); }
}

}  // namespace
