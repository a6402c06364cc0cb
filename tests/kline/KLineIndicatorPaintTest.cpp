// Indicator lines, volume bars and title rows of the K-line window on offscreen layers, over result
// sets built by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "FakeKLineStore.h"
#include "chartwnd/ScreenTestKit.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "kline/IndicatorLinePainter.h"
#include "kline/KLineWnd.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Resources.h"
#include "support/TempHome.h"

namespace {

constexpr int kGold = 0x313031;
constexpr COLORREF kLine = RGB(250, 200, 0);

class KLineIndicatorPaintTest : public ScreenTest {
 protected:
  bool VisibleHost() const override { return true; }
  void SetUp() override {
    CMessageQueue::Instance().Open();
    ScreenTest::SetUp();
    ResetKLineWndShared();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    home.MakeDir("UserData/alice");
    store.AddProduct(kGold, 2);
    store.AddBars(kGold, 12, 100, 1);
    CFormularContent& ind = store.AddFormula(u"IND");
    ind.paramCount = 3;
    ind.paramDefault = {12, 26, 9, 0, 0, 0, 0, 0};
    store.AddFormula(u"MAIN", true);
    store.AddFormula(u"VOL");
    back = CColorManager::GetInstance()->GetColor(48);
  }
  void TearDown() override {
    CConfig::GetInstance()->SetSwitch(CConfig::kSwitchSmoothLine, 0);
    ScreenTest::TearDown();
    windows.clear();
    ResetKLineWndShared();
    delete CConfig::GetInstance();
  }
  // A 400 x 300 window with the main pane and one sub-pane; bars 9 wide, all twelve shown.
  CKLineWnd& Chart(int panes = 2) {
    for (auto& earlier : windows) screen.ShowChild(earlier.get(), FALSE);
    windows.push_back(std::make_unique<CKLineWnd>());
    CKLineWnd& w = *windows.back();
    screen.AddChild(&w, nullptr, TRUE, RECT{0, 0, 400, 300});
    w.m_nBarWidth = 9, w.m_nBarGap = 4, w.m_nRightBlankBars = 0;
    w.SetActive(TRUE);
    w.SetProduct(kGold, FALSE);
    w.SetPaneCount(panes);
    return w;
  }
  // Puts a hand-made set into sub-pane 1 with the range 0..100 and paints.
  IndicatorResultSet& Sub(CKLineWnd& w, const char16_t* name = u"IND") {
    IndicatorResultSet& set = *w.m_subSets[0];
    set.Clear();
    set.name = name;
    return set;
  }
  IndicatorLine& AddLine(IndicatorResultSet& set, int style, int kind, std::function<double(int)> v = nullptr) {
    IndicatorLine& line = set.lines[std::size_t(set.lineCount++)];
    line.style = style;
    line.kind = kind;
    line.colour = int(kLine);
    line.width = 1;
    line.Reserve(w().m_kline.capacity + 1);
    line.begin = w().m_kline.windowStart;
    line.end = w().m_kline.windowStart + w().m_kline.count;
    for (int i = line.begin; i < line.end; ++i) line.values[i] = v ? v(i - line.begin) : 50;
    set.valid = 1;
    return line;
  }
  void PaintSub(CKLineWnd& wnd) {
    wnd.m_panes[1]->minimum = 0;
    wnd.m_panes[1]->maximum = 100;
    wnd.LayoutSubPaneTitle(wnd.m_subSets[0].get(), 1, TRUE);
    screen.InvalidateChild(0, &wnd, nullptr);
    Paint();
  }
  CKLineWnd& w() { return *windows.back(); }
  int SubY(CKLineWnd& wnd, double v) { return RoundNearIntK(float(wnd.AxisToY(float(v), 1))); }
  int Cx(CKLineWnd& wnd, int k) { return wnd.IndexToX(wnd.m_kline.windowStart + k) + 4; }
  // Pixels of the line colour in a box of layer 0.
  int Count(int x1, int y1, int x2, int y2, COLORREF c) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x)
        if (LayerPixel(0, x, y) == c) ++n;
    return n;
  }

  TempHome home;
  FakeKLineStore store;
  std::vector<std::unique_ptr<CKLineWnd>> windows;
  COLORREF back = 0;
};

TEST_F(KLineIndicatorPaintTest, PlainSeriesThroughGdiOrTheSmoothPlotter) {
  struct Row {
    int smooth;
    int width;
    bool blended;
  };
  for (const Row& row : {Row{0, 1, false}, Row{1, 1, true}, Row{1, 2, false}}) {
    CConfig::GetInstance()->SetSwitch(CConfig::kSwitchSmoothLine, row.smooth);
    CKLineWnd& wnd = Chart();
    IndicatorResultSet& set = Sub(wnd);
    AddLine(set, 0, 0, [](int k) { return 10.0 + 7.0 * k; }).width = row.width;
    PaintSub(wnd);
    // Blended pixels are neither the line colour nor the background.
    int blended = 0, full = 0;
    for (int y = wnd.GetPaneTop(1); y < wnd.GetPaneBottom(1); ++y)
      for (int x = Cx(wnd, 2); x < Cx(wnd, 9); ++x) {
        const COLORREF c = LayerPixel(0, x, y);
        if (c == kLine) ++full;
        else if (c != back && GetRValue(c) > GetRValue(back) && GetGValue(c) > GetGValue(back)) ++blended;
      }
    EXPECT_GT(full, 0) << row.smooth << " " << row.width;
    EXPECT_EQ(blended > 0, row.blended) << row.smooth << " " << row.width;
  }
}

TEST_F(KLineIndicatorPaintTest, TwoPointLinesExtendAndSamePointPairsStayAsTheyAre) {
  struct Row {
    const char16_t* code;
    int from, to;  // bars of the pair
    bool reachesFirst, reachesLast;
  };
  const Row rows[] = {
      {u"", 4, 7, false, false}, {u"10", 4, 7, true, false}, {u"1", 4, 7, false, true}, {u"11", 4, 7, true, true},
      {u"11", 5, 5, false, false},  // one bar: no slope to extend along, and no division by zero
  };
  for (const Row& row : rows) {
    CKLineWnd& wnd = Chart();
    IndicatorResultSet& set = Sub(wnd);
    IndicatorLine& line = AddLine(set, 0, kSeriesDrawLine);
    const int first = wnd.m_kline.windowStart;
    line.points = {{first + row.from, 40}, {first + row.to, 60}};
    line.name = row.code;
    PaintSub(wnd);
    const int top = wnd.GetPaneTop(1), bottom = wnd.GetPaneBottom(1);
    EXPECT_EQ(Count(Cx(wnd, 0), top, Cx(wnd, 0) + 1, bottom, kLine) > 0, row.reachesFirst) << CString(row.code).ToUtf8();
    EXPECT_EQ(Count(Cx(wnd, 11) - 1, top, Cx(wnd, 11) + 1, bottom, kLine) > 0, row.reachesLast)
        << CString(row.code).ToUtf8();
  }
}

TEST_F(KLineIndicatorPaintTest, SticksIconsTextsAndSegments) {
  CKLineWnd& wnd = Chart();
  const int first = wnd.m_kline.windowStart;
  IndicatorResultSet& set = Sub(wnd);
  // A stick of width 0 from 80 down to 20 on bar 2 is one pixel wide, centred on the bar.
  IndicatorLine& sticks = AddLine(set, 0, kSeriesStickLine, [](int) { return 80.0; });
  sticks.points = {{first + 2, 20}, {first + 5, 80}};
  sticks.stickWidths.assign(std::size_t(first + 12), 0.0f);
  // Segments take the colour of their second point's bar.
  IndicatorLine& parts = AddLine(set, 0, kSeriesPartLine);
  parts.points = {{first + 7, 30}, {first + 9, 30}};
  parts.partColours.assign(std::size_t(first + 12), int(RGB(0, 255, 0)));
  parts.partColours[std::size_t(first + 9)] = int(RGB(255, 0, 255));
  // Icons: number 0 is the first icon, 20 the last.
  IndicatorLine& icons = AddLine(set, 0, kSeriesDrawIcon);
  icons.points = {{first + 10, 90}};
  icons.name = u"20";
  PaintSub(wnd);
  const int cx2 = wnd.IndexToX(first + 2) + 4;
  EXPECT_EQ(LayerPixel(0, cx2, SubY(wnd, 50)), kLine);
  EXPECT_EQ(LayerPixel(0, cx2 - 1, SubY(wnd, 50)), back);
  EXPECT_EQ(LayerPixel(0, cx2 + 1, SubY(wnd, 50)), back);
  // The segment from bar 7 to bar 9 has bar 9's colour.
  EXPECT_EQ(Count(Cx(wnd, 7) + 2, SubY(wnd, 30), Cx(wnd, 9) - 2, SubY(wnd, 30) + 1, RGB(255, 0, 255)),
            Cx(wnd, 9) - 2 - Cx(wnd, 7) - 2);
  CBitmap last;
  ASSERT_TRUE(last.LoadBitmap(481));
  const int iconX = Cx(wnd, 10), iconY = SubY(wnd, 90);
  EXPECT_NE(LayerPixel(0, iconX + 7, iconY + 7), back);  // the icon's fill
  EXPECT_EQ(LayerPixel(0, iconX, iconY), back);          // its magenta corner left out
}

TEST_F(KLineIndicatorPaintTest, StyledLinesAndVolumeBars) {
  CKLineWnd& wnd = Chart();
  IndicatorResultSet& set = Sub(wnd);
  // Colour sticks: above 0 rising, else falling; the range -50..50 puts 0 in the middle.
  AddLine(set, 6, 0, [](int k) { return k % 2 ? 30.0 : -30.0; });
  AddLine(set, 2, 0, [](int) { return 45.0; });  // plain sticks draw nothing
  wnd.m_panes[1]->minimum = -50;
  wnd.m_panes[1]->maximum = 50;
  wnd.LayoutSubPaneTitle(&set, 1, TRUE);
  screen.InvalidateChild(0, &wnd, nullptr);
  Paint();
  const COLORREF rise = CColorManager::GetInstance()->GetRiseColor(FALSE);
  const COLORREF fall = CColorManager::GetInstance()->GetFallColor(FALSE);
  const int zero = RoundNearIntK(float(wnd.AxisToY(0, 1)));
  EXPECT_EQ(LayerPixel(0, Cx(wnd, 1), zero - 3), rise);
  EXPECT_EQ(LayerPixel(0, Cx(wnd, 2), zero + 3), fall);
  EXPECT_EQ(Count(0, RoundNearIntK(float(wnd.AxisToY(45, 1))), 339, RoundNearIntK(float(wnd.AxisToY(45, 1))) + 1, kLine), 0);

  // VOL: rising bars outlined, falling ones filled; its volume-stick line is not drawn.
  store.bars[kGold][3].close = store.bars[kGold][3].open - 1;  // bar 3 falls
  CKLineWnd& vol = Chart();
  IndicatorResultSet& v = Sub(vol, u"VOL");
  AddLine(v, 1, 0, [](int) { return 1.0; });
  vol.m_panes[1]->minimum = 0;
  vol.m_panes[1]->maximum = 2000;
  vol.LayoutSubPaneTitle(&v, 1, TRUE);
  screen.InvalidateChild(0, &vol, nullptr);
  Paint();
  const int x3 = vol.IndexToX(vol.m_kline.windowStart + 3), x4 = vol.IndexToX(vol.m_kline.windowStart + 4);
  const int mid = RoundNearIntK(float(vol.AxisToY(500, 1)));
  EXPECT_EQ(LayerPixel(0, x3 + 4, mid), fall);  // filled
  EXPECT_EQ(LayerPixel(0, x4, mid), rise);      // outline
  EXPECT_EQ(LayerPixel(0, x4 + 4, mid), back);  // hollow inside
}

TEST_F(KLineIndicatorPaintTest, TheCurrentPaneFrameNeedsASecondSubPane) {
  const COLORREF frame = CConfig::GetInstance()->GetCurrentColourScheme().colours[4];
  struct Row {
    int panes;
    bool framed;
  };
  for (const Row& row : {Row{2, false}, Row{3, true}}) {
    CKLineWnd& wnd = Chart(row.panes);
    wnd.m_nCurrentSubPane = 1;
    screen.InvalidateChild(0, &wnd, nullptr);
    Paint();
    EXPECT_EQ(LayerPixel(0, 200, wnd.GetPaneTop(1)) == frame, row.framed) << row.panes;
  }
}

TEST_F(KLineIndicatorPaintTest, TitleLayoutsAndValues) {
  CKLineWnd& wnd = Chart();
  IndicatorResultSet& set = Sub(wnd);
  AddLine(set, 0, 0, [](int k) { return 10.0 + k; }).name = u"a";
  AddLine(set, 0, kSeriesDrawLine).name = u"10";  // not listed: no button
  IndicatorLine& b = AddLine(set, 3, 0, [](int k) { return 20.0 + k; });
  b.name = u"b";
  b.end = wnd.m_kline.windowStart;  // an empty range: still listed, with its bare name
  wnd.LayoutSubPaneTitle(&set, 1, FALSE);
  const std::vector<TitleButton>& buttons = wnd.m_panes[1]->titleButtons;
  ASSERT_EQ(buttons.size(), 3u);  // header and the two listed lines
  EXPECT_EQ(buttons[0].header, 1);
  EXPECT_EQ(buttons[1].rect.left, buttons[0].rect.right);
  EXPECT_EQ(buttons[1].rect.right - buttons[1].rect.left, 100);
  EXPECT_EQ(buttons[2].rect.left, buttons[1].rect.right);
  // keepFlags keeps check states while the count is unchanged, and drops them when it changes.
  wnd.m_panes[1]->titleButtons[1].lineShown = 0;
  wnd.LayoutSubPaneTitle(&set, 1, TRUE);
  EXPECT_EQ(wnd.m_panes[1]->titleButtons[1].lineShown, 0);
  AddLine(set, 0, 0).name = u"c";
  wnd.LayoutSubPaneTitle(&set, 1, TRUE);
  EXPECT_EQ(wnd.m_panes[1]->titleButtons[1].lineShown, 1);
  // The values are those of the last bar, or of the bar under a shown cursor.
  EXPECT_EQ(wnd.TitleValueIndex(), wnd.m_kline.windowStart + 11);
  wnd.m_bCrossCursor = TRUE;
  wnd.m_nMouseX = Cx(wnd, 3);
  EXPECT_EQ(wnd.TitleValueIndex(), wnd.m_kline.windowStart + 3);
  wnd.m_nMouseX = 1000;  // past the shown bars
  EXPECT_EQ(wnd.TitleValueIndex(), wnd.m_kline.windowStart + 11);
}

TEST_F(KLineIndicatorPaintTest, HiddenLinesAreNotDrawn) {
  CKLineWnd& wnd = Chart();
  IndicatorResultSet& set = Sub(wnd);
  AddLine(set, 0, 0, [](int) { return 50.0; });
  PaintSub(wnd);
  const int y = SubY(wnd, 50);
  EXPECT_GT(Count(0, y, 339, y + 1, kLine), 50);
  wnd.m_panes[1]->titleButtons[1].lineShown = 0;
  screen.InvalidateChild(0, &wnd, nullptr);
  Paint();
  EXPECT_EQ(Count(0, y, 339, y + 1, kLine), 0);
}

TEST_F(KLineIndicatorPaintTest, MainValueButtonsWidenAndNeverShrinkWithinALayout) {
  CKLineWnd& wnd = Chart();
  wnd.m_bIndicatorOverlay = TRUE;
  auto make = [&](const char16_t* name, double value) {
    auto s = std::make_unique<IndicatorResultSet>();
    s->name = name;
    IndicatorLine& line = s->lines[0];
    s->lineCount = 1;
    line.Reserve(wnd.m_kline.capacity + 1);
    line.begin = wnd.m_kline.windowStart;
    line.end = wnd.m_kline.windowStart + wnd.m_kline.count;
    for (int i = line.begin; i < line.end; ++i) line.values[i] = value;
    line.name = u"value";
    return s;
  };
  wnd.m_mainSets.push_back(make(u"MAIN", 1.5));
  wnd.m_mainSets.push_back(make(u"MAIN", 123456789012.25));  // wide
  wnd.m_mainSets.push_back(make(u"MAIN", 2.5));
  wnd.LayoutMainTitle(FALSE);
  ASSERT_EQ(wnd.m_mainTitleButtons.size(), 3u);
  const auto width = [](const TitleButton& b) { return b.rect.right - b.rect.left; };
  EXPECT_EQ(width(wnd.m_mainTitleButtons[0][1]), 100);
  EXPECT_GT(width(wnd.m_mainTitleButtons[1][1]), 100);
  EXPECT_EQ(width(wnd.m_mainTitleButtons[2][1]), width(wnd.m_mainTitleButtons[1][1]));
  // The collector names every button and the row they span.
  std::vector<RECT> rects;
  wnd.CollectMainTitleRects(rects);
  EXPECT_EQ(rects.size(), 7u);
}

// The pane border's cursor file the art generator writes keeps its hot spot for LoadCursorFromFileW.
TEST(KLineCursorTest, TheResizeCursorFileKeepsItsHotSpot) {
  EnsureTestApp();
  const std::string path = std::string(VRM2_TEST_OUTPUT_DIR) + "/../bin/cursor/hLeftright.cur";
  HCURSOR cursor = LoadCursorFromFileW(CString::FromUtf8(path).GetString());
  ASSERT_NE(cursor, nullptr) << path;
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 16u);
  EXPECT_EQ(info.yHotspot, 15u);
  BITMAP colour{};
  ASSERT_TRUE(GetObject(info.hbmColor, sizeof colour, &colour));
  EXPECT_EQ(colour.bmWidth, 32);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyCursor(cursor);
}

TEST(IndicatorPenTest, DottedLinesAreOnePixelWide) {
  IndicatorLine line;
  line.colour = int(kLine);
  struct Row {
    int width;
    int style, pixels;
  };
  for (const Row& row : {Row{3, PS_SOLID, 3}, Row{101, PS_DOT, 1}, Row{0, PS_SOLID, 1}}) {
    line.width = row.width;
    CPen pen;
    MakeIndicatorPen(pen, line);
    LOGPEN lp{};
    ASSERT_GT(pen.GetObject(int(sizeof lp), &lp), 0) << row.width;
    EXPECT_EQ(int(lp.lopnStyle), row.style) << row.width;
    EXPECT_EQ(int(lp.lopnWidth.x), row.pixels) << row.width;
  }
}

}  // namespace
