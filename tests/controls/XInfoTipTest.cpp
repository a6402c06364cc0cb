// The info tip: its shape and size, the show and hide timers on the test clock, and its picture
// with and without an icon. The trade painter's font table.
#include <gtest/gtest.h>

#include "GridWindowKit.h"
#include "controls/TradeDraw.h"
#include "controls/XInfoTip.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/Resources.h"
#include "support/WndTestKit.h"

namespace {

// The tip with a log of its messages.
class LoggedTip : public CXInfoTip {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    log.push_back(msg);
    return CXInfoTip::OnWndMsg(msg, wParam, lParam, result);
  }
  int Count(UINT msg) const { return int(std::count(log.begin(), log.end(), msg)); }
  std::vector<UINT> log;
};

constexpr UINT kTipIcon = 1598;
// Ten characters of 10 x 16 pixels: a text of 100 x 16.
const CString kXInfoTipText = u"0123456789";

class XInfoTipTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    ASSERT_TRUE(owner.CreatePopup({0, 0, 300, 200}));
    ASSERT_TRUE(tip.Create(&owner));
    tip.SetFont(CFont::FromHandle(HFONT(GetStockObject(DEFAULT_GUI_FONT))));
  }
  void TearDown() override {
    if (icon) DestroyIcon(icon);
    WndTest::TearDown();
  }
  void Step(int ms) {
    vclock::Advance(ms);
    PumpMessages();
  }
  CSize Body() {
    CClientDC dc(&tip);
    CRgn region;
    return tip.MakeRegion(&dc, &region);
  }
  // Shows the tip pointing at `origin` with the cursor resting there.
  void ShowAt(POINT origin) {
    CCursorService::Instance().SetPosition(origin);
    tip.Show(kXInfoTipText, origin);
    Step(500);
  }

  FixedTextMetrics metrics{10, 16};
  ScopedTextMetrics useMetrics{&metrics};
  RecordingWnd owner;
  LoggedTip tip;
  HICON icon = nullptr;
};

TEST_F(XInfoTipTest, ShapeAndSize) {
  CClientDC dc(&tip);
  CRgn region;
  tip.SetIcon(nullptr);
  tip.Show(kXInfoTipText, {0, 0});
  EXPECT_EQ(tip.MakeRegion(&dc, &region), CSize(124, 36));
  const struct {
    POINT p;
    bool inside;
  } points[] = {
      {{62, 18}, true},    // the body's middle
      {{105, 30}, true},   // inside the triangle (112, 26)-(112, 51)-(87, 26)
      {{111, 48}, true},   // near its tip
      {{0, 0}, false},     // the rounded corner
      {{123, 0}, false},
      {{60, 50}, false},   // below the body, left of the triangle
      {{115, 40}, false},  // right of the triangle
  };
  for (const auto& c : points) EXPECT_EQ(region.PtInRegion(c.p) != FALSE, c.inside) << c.p.x << "," << c.p.y;

  icon = LoadIconResource(kTipIcon);
  ASSERT_NE(icon, nullptr);
  tip.SetIcon(icon);
  EXPECT_EQ(tip.GetIconSize(), CSize(32, 32));
  EXPECT_EQ(Body(), CSize(161, 36));
  tip.SetIcon(nullptr);
  EXPECT_EQ(tip.GetIconSize(), CSize(0, 0));
  EXPECT_EQ(Body(), CSize(124, 36));
}

TEST_F(XInfoTipTest, SetIconRedrawsAnExistingWindowAtOnce) {
  ShowAt({400, 300});
  PumpMessages();
  tip.log.clear();
  icon = LoadIconResource(kTipIcon);
  tip.SetIcon(icon);
  EXPECT_EQ(tip.Count(WM_PAINT), 1);
}

TEST_F(XInfoTipTest, ShowsAfterTheDelayWithTheTriangleOnTheOrigin) {
  const POINT origin{400, 300};
  CCursorService::Instance().SetPosition(origin);
  tip.Show(kXInfoTipText, origin);
  EXPECT_EQ(tip.GetOrigin().x, 400);
  EXPECT_EQ(tip.GetTimerId(), CXInfoTip::kShowTimer);
  EXPECT_EQ(tip.GetShowDelay(), 500u);
  Step(499);
  EXPECT_FALSE(tip.IsWindowVisible());
  Step(1);
  ASSERT_TRUE(tip.IsWindowVisible());

  CRect rc;
  tip.GetWindowRect(&rc);
  EXPECT_EQ(rc, CRect(400 - 124 + 12, 300 - 61 + 10, 400 + 12, 300 + 10));
  EXPECT_TRUE(tip.GetExStyle() & WS_EX_TOPMOST);
  // Shown without asking for activation (whether the platform activates a window is its own).
  EXPECT_TRUE(WidgetOfWindow(tip.m_hWnd)->testAttribute(Qt::WA_ShowWithoutActivating));
  // The shape is the region, and the triangle's tip (its last pixel row) lies on the origin.
  CRgn shape;
  shape.CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(tip.m_hWnd, shape), ERROR);
  CClientDC dc(&tip);
  CRgn expected;
  tip.MakeRegion(&dc, &expected);
  for (int y = 0; y < rc.Height(); ++y)
    for (int x = 0; x < rc.Width(); ++x)
      ASSERT_EQ(shape.PtInRegion(x, y), expected.PtInRegion(x, y)) << x << "," << y;
  EXPECT_TRUE(shape.PtInRegion(origin.x - rc.left - 1, origin.y - rc.top - 2));
  EXPECT_EQ(tip.GetTimerId(), CXInfoTip::kHideTimer);
}

TEST_F(XInfoTipTest, TheTipStaysWhileTheCursorRestsAndHidesWhenItMoves) {
  const POINT origin{400, 300};
  ShowAt(origin);
  ASSERT_TRUE(tip.IsWindowVisible());
  Step(500);
  Step(500);
  EXPECT_TRUE(tip.IsWindowVisible());
  CCursorService::Instance().SetPosition({401, 300});
  Step(499);
  EXPECT_TRUE(tip.IsWindowVisible());
  Step(1);
  EXPECT_FALSE(tip.IsWindowVisible());
  // The timer died with it.
  tip.log.clear();
  Step(2000);
  EXPECT_EQ(tip.Count(WM_TIMER), 0);
}

TEST_F(XInfoTipTest, DestroyKillsTheTimer) {
  tip.Show(kXInfoTipText, {400, 300});
  ASSERT_GE(CMessageQueue::Instance().MsUntilNextTimer(), 0);
  tip.DestroyWindow();
  EXPECT_EQ(CMessageQueue::Instance().MsUntilNextTimer(), -1);
}

TEST_F(XInfoTipTest, PicturesWithAndWithoutIcon) {
  const struct {
    const char* name;
    bool withIcon;
    int textLeft;
    int width;
  } cases[] = {{"info-tip", false, 12, 124}, {"info-tip-icon", true, 32 + 17, 161}};
  for (const auto& c : cases) {
    if (c.withIcon) tip.SetIcon(icon = LoadIconResource(kTipIcon));
    std::vector<TextRun> runs;
    SetTextRunHook([&](HDC, const TextRun& run) { runs.push_back(run); });
    ShowAt({400, 300});
    // Mark the back buffer so that anything drawn outside the shape would show.
    tip.BackBuffer()->fill(vgdi::PixelOf(RGB(255, 0, 255)));
    Picture picture = Render(tip, c.name);
    SetTextRunHook(nullptr);
    ASSERT_EQ(picture.Width(), c.width) << c.name;
    ASSERT_EQ(picture.Height(), 61) << c.name;

    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().text, kXInfoTipText.Str()) << c.name;
    EXPECT_EQ(runs.back().x, c.textLeft) << c.name;
    EXPECT_EQ(runs.back().y, 10) << c.name;

    // Along the middle row from the left edge: the outline, the frame, then the window colour.
    const QImage& back = *tip.BackBuffer();
    auto at = [&](int x, int y) { return vgdi::ColorOf(back.pixel(x, y)) & 0xFFFFFF; };
    EXPECT_EQ(at(0, 18), GetSysColor(COLOR_WINDOWTEXT)) << c.name;
    EXPECT_EQ(at(1, 18), GetSysColor(COLOR_SCROLLBAR)) << c.name;
    EXPECT_EQ(at(2, 18), GetSysColor(COLOR_SCROLLBAR)) << c.name;
    EXPECT_EQ(at(3, 18), GetSysColor(COLOR_WINDOW)) << c.name;
    EXPECT_EQ(at(c.width / 2, 0), GetSysColor(COLOR_WINDOWTEXT)) << c.name;
    EXPECT_EQ(at(c.width / 2, 2), GetSysColor(COLOR_SCROLLBAR)) << c.name;
    EXPECT_EQ(at(c.width / 2, 30), GetSysColor(COLOR_WINDOW)) << c.name;
    if (c.withIcon) { EXPECT_EQ(at(12 + 6, 10 + 6), RGB(0xF0, 0xB4, 0x28)) << c.name; }
    // Nothing outside the shape.
    CRgn shape;
    shape.CreateRectRgn(0, 0, 0, 0);
    GetWindowRgn(tip.m_hWnd, shape);
    int outside = 0;
    for (int y = 0; y < back.height(); ++y)
      for (int x = 0; x < back.width(); ++x)
        if (!shape.PtInRegion(x, y)) {
          ++outside;
          EXPECT_EQ(at(x, y), RGB(255, 0, 255)) << c.name << " " << x << "," << y;
        }
    EXPECT_GT(outside, 100) << c.name;
    tip.ShowWindow(SW_HIDE);
  }
}

// --- The trade painter -----------------------------------------------------------------------

TEST(TradeDrawTest, CreatedOnceWithItsFontTable) {
  EnsureTradeDraw();
  CTradeDraw* painter = GetTradeDraw();
  ASSERT_NE(painter, nullptr);
  EnsureTradeDraw();
  EXPECT_EQ(GetTradeDraw(), painter);

  const struct {
    int index;
    int height, weight;
    BYTE underline, charset;
    const char16_t* face;
  } fonts[] = {
      {0, 14, 400, 0, 136, u"宋体"}, {1, 14, 600, 0, 136, u"宋体"}, {2, 12, 400, 0, 136, u"宋体"},
      {3, 26, 700, 0, 0, u"Arial"},  {4, 12, 700, 1, 136, u"宋体"}, {5, 14, 700, 0, 0, u"Arial"},
      {6, 14, 0, 0, 0, u"Arial"},
  };
  for (const auto& f : fonts) {
    CFont* font = painter->GetFont(12345, f.index);
    ASSERT_NE(font, nullptr) << f.index;
    LOGFONTW lf{};
    font->GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, f.height) << f.index;
    EXPECT_EQ(lf.lfWeight, f.weight) << f.index;
    EXPECT_EQ(lf.lfUnderline, f.underline) << f.index;
    EXPECT_EQ(lf.lfCharSet, f.charset) << f.index;
    EXPECT_EQ(lf.lfQuality, 2) << f.index;
    EXPECT_EQ(lf.lfPitchAndFamily, 32) << f.index;
    EXPECT_EQ(CString(lf.lfFaceName), CString(f.face)) << f.index;
  }
  for (int index : {-1, 7, 100}) EXPECT_EQ(painter->GetFont(0, index), nullptr) << index;
}

}  // namespace
