// Indicator lines, volume bars and title rows of the K-line window on offscreen layers, over result
// sets built by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "FakeKLineStore.h"
#include "chartbase/IndicatorLinePainter.h"
#include "chartwnd/ScreenTestKit.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "kline/KLineWnd.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Resources.h"
#include "platform/win/qt/TextMetrics.h"
#include "support/Canvas.h"
#include "support/TempHome.h"

namespace {

constexpr int kKLineIndicatorPaintGold = 0x313031;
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
    store.AddProduct(kKLineIndicatorPaintGold, 2);
    store.AddBars(kKLineIndicatorPaintGold, 12, 100, 1);
    // The value axes' grid rows and time ticks (tested with the axes) in the background colour, so
    // the probes here see only the indicators.
    ColourScheme& scheme = CConfig::GetInstance()->GetCurrentColourScheme();
    savedGrid = scheme.colours[2];
    scheme.colours[2] = scheme.colours[0];
    CFormularContent& ind = store.AddFormula(u"IND");
    ind.paramCount = 3;
    ind.paramDefault = {12, 26, 9, 0, 0, 0, 0, 0};
    store.AddFormula(u"MAIN", true);
    store.AddFormula(u"VOL");
    back = CColorManager::GetInstance()->GetColor(48);
  }
  void TearDown() override {
    CConfig::GetInstance()->GetCurrentColourScheme().colours[2] = savedGrid;
    CConfig::GetInstance()->SetSwitch(CConfig::kSwitchSmoothLine, 0);
    ScreenTest::TearDown();
    windows.clear();
    ResetKLineWndShared();
    delete CConfig::GetInstance();
  }
  COLORREF savedGrid = 0;
  // A 400 x 300 window (or `width` wide) with the main pane and one sub-pane; bars 9 wide, all
  // twelve shown.
  CKLineWnd& Chart(int panes = 2, int width = 400) {
    for (auto& earlier : windows) screen.ShowChild(earlier.get(), FALSE);
    windows.push_back(std::make_unique<CKLineWnd>());
    CKLineWnd& w = *windows.back();
    screen.AddChild(&w, nullptr, TRUE, RECT{0, 0, width, 300});
    w.m_nBarWidth = 9, w.m_nBarGap = 4, w.m_nRightBlankBars = 0;
    w.SetActive(TRUE);
    w.SetProduct(kKLineIndicatorPaintGold, FALSE);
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
    // From below the pane's top row, which the time strip's lower border shares.
    for (int y = wnd.GetPaneTop(1) + 1; y < wnd.GetPaneBottom(1); ++y)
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
  store.bars[kKLineIndicatorPaintGold][3].close = store.bars[kKLineIndicatorPaintGold][3].open - 1;  // bar 3 falls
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
    // Over the value axis: the time strip's border (the same colour) stops short of it.
    EXPECT_EQ(LayerPixel(0, wnd.m_nWidth - 30, wnd.GetPaneTop(1)) == frame, row.framed) << row.panes;
  }
}

TEST_F(KLineIndicatorPaintTest, TitleLayoutsAndValues) {
  CKLineWnd& wnd = Chart(2, 600);  // room for a header and three value buttons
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

// What the title rows write (text widths from fixed advances): the header with the period's
// parameters, "name:value" at the title's bar, "---" for no value and for a hidden line, a VOL set
// without lines, and with an overlay the legend in place of the main title.
TEST_F(KLineIndicatorPaintTest, TitleTextsAndTheOverlayLegend) {
  FixedTextMetrics metrics(8, 16);
  ScopedTextMetrics useMetrics(&metrics);
  std::vector<DrawTextCall> texts;
  SetDrawTextHook([&](HDC, const DrawTextCall& c) { texts.push_back(c); });
  auto drawn = [&](const std::u16string& text) -> const DrawTextCall* {
    for (const DrawTextCall& c : texts)
      if (c.text == text) return &c;
    return nullptr;
  };
  CKLineWnd& wnd = Chart(2, 600);  // room for a header and three value buttons
  IndicatorResultSet& set = Sub(wnd);
  AddLine(set, 0, 0, [](int k) { return 10.0 + k; }).name = u"a";
  AddLine(set, 0, 0, [](int k) { return k == 11 ? double(NoValueFloat) : 1.0; }).name = u"b";
  AddLine(set, 0, 0).name = u"c";
  PaintSub(wnd);
  wnd.m_panes[1]->titleButtons[3].lineShown = 0;  // c hidden by its check box
  texts.clear();
  screen.InvalidateChild(0, &wnd, nullptr);
  Paint();
  const struct {
    std::u16string text;
    COLORREF colour;
  } rows[] = {
      {u"IND(12,26,9)", CColorManager::GetInstance()->GetColor(53)},
      {u"a:21.00", kLine},
      {u"b:---", kLine},
      {u"c:---", kLine},
  };
  for (const auto& r : rows) {
    const DrawTextCall* c = drawn(r.text);
    ASSERT_NE(c, nullptr) << CString(r.text).ToUtf8();
    EXPECT_EQ(c->textColor, r.colour) << CString(r.text).ToUtf8();
  }
  // The buttons the input side reads are where the texts went.
  std::vector<RECT> buttons;
  wnd.CopyTitleButtons(buttons, &set, 1);
  ASSERT_EQ(buttons.size(), 4u);
  EXPECT_EQ(buttons[0].left, drawn(u"IND(12,26,9)")->rect.left);
  EXPECT_GE(drawn(u"b:---")->rect.left, buttons[2].left);
  EXPECT_LT(drawn(u"b:---")->rect.left, buttons[2].right);

  // VOL without lines: its bars (a flat bar outlined in palette 174) and "VOL:" with the bar's volume.
  store.bars[kKLineIndicatorPaintGold][5].close = store.bars[kKLineIndicatorPaintGold][5].open;
  CKLineWnd& vol = Chart();
  IndicatorResultSet& v = Sub(vol, u"VOL");
  v.valid = 1;
  vol.RescalePane(1);
  texts.clear();
  screen.InvalidateChild(0, &vol, nullptr);
  Paint();
  CString volume;
  FormatVolume(volume, vol.Bar(vol.m_kline.windowStart + 11).volume);
  EXPECT_NE(drawn((u"VOL:" + volume).Str()), nullptr);
  const int mid = RoundNearIntK(float(vol.AxisToY(500, 1)));
  EXPECT_EQ(LayerPixel(0, vol.IndexToX(vol.m_kline.windowStart + 5), mid), CColorManager::GetInstance()->GetColor(174));
  EXPECT_EQ(LayerPixel(0, vol.IndexToX(vol.m_kline.windowStart + 5) + 4, mid), back);

  // An overlay: the legend ("叠加" in the simplified interface, then the product's label by the
  // name mode, in scheme 12).
  std::error_code ec;
  std::filesystem::copy(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "lang", home.Path("lang"),
                        std::filesystem::copy_options::recursive, ec);
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  constexpr int kSilver = 0x414741;
  store.AddProduct(kSilver, 3);
  store.dict[kSilver].strName = u"Silver";
  store.dict[kSilver].strNameBig5 = u"SilverTW";
  store.dict[kSilver].strNameEn = u"SilverEN";
  CKLineWnd& over = Chart();
  over.m_overlays.push_back(std::make_unique<OverlayEntry>());
  over.m_overlays.back()->productId = kSilver;
  const COLORREF first = CConfig::GetInstance()->GetCurrentColourScheme().colours[12];
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    CConfig::GetInstance()->SetSymbolNameMode(mode);
    texts.clear();
    screen.InvalidateChild(0, &over, nullptr);
    Paint();
    const std::u16string label = mode == 1 ? u"SilverTW" : mode == 2 ? u"SilverEN" : u"Silver";
    const DrawTextCall* caption = drawn(u"叠加");
    const DrawTextCall* name = drawn(label);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->textColor, first);
    EXPECT_GT(name->rect.left, caption->rect.left);
    if (mode != 0) continue;
    std::vector<RECT> rects;
    over.CollectMainTitleRects(rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].right, name->rect.left + 8 * 6 + 10) << "the collector covers the legend";
  }
  CConfig::GetInstance()->SetSymbolNameMode(0);
  SetDrawTextHook(nullptr);
}

// Titles longer than a narrow chart (English; text widths from fixed advances of 8 pixels): each
// element is drawn whole before the plot's right edge or not at all, and from the first that is
// not, none. The sub-pane's value boxes are 100 pixels, too few for a long value; the overlay
// legend flows from the left axis.
TEST_F(KLineIndicatorPaintTest, ATitleLongerThanANarrowChartEndsWithItsLastWholeElement) {
  FixedTextMetrics metrics(8, 16);
  ScopedTextMetrics useMetrics(&metrics);
  std::error_code ec;
  std::filesystem::copy(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "lang", home.Path("lang"),
                        std::filesystem::copy_options::recursive, ec);
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(2));
  CConfig::GetInstance()->SetSymbolNameMode(2);
  constexpr int kDollar = 0x555344, kPound = 0x474250;
  for (const auto& [id, name] : {std::pair{kDollar, u"US Dollar Index"}, std::pair{kPound, u"British Pound vs US Dollar"}}) {
    store.AddProduct(id, 3);
    store.dict[id].strNameEn = name;
  }
  std::vector<DrawTextCall> texts;
  SetDrawTextHook([&](HDC, const DrawTextCall& c) { texts.push_back(c); });
  CKLineWnd& wnd = Chart(2, 400);
  IndicatorResultSet& set = Sub(wnd);
  AddLine(set, 0, 0, [](int k) { return 10.0 + k; }).name = u"upperband";
  AddLine(set, 0, 0, [](int k) { return 5.0 + k; }).name = u"lowerband";
  for (int id : {kDollar, kPound}) {
    wnd.m_overlays.push_back(std::make_unique<OverlayEntry>());
    wnd.m_overlays.back()->productId = id;
  }
  texts.clear();
  PaintSub(wnd);
  const int left = wnd.GetKLineLeftAxisWidth(), plotRight = wnd.GetKLinePlotRight();
  ASSERT_LT(plotRight, left + 422) << "the chart is wide enough for the whole legend";
  const struct {
    const char* what;
    int pane;
    std::vector<std::u16string> drawn;  // by hand, left to right
  } rows[] = {
      // "K" 8, "Overlay" 56, "US Dollar Index" 120 pixels, 10 apart: 214 from the left axis; the
      // pound's 208 more would end at 422.
      {"the overlay legend", 0, {u"K", u"Overlay", u"US Dollar Index"}},
      // The header's box, then value boxes of 100 pixels: "upperband:21.00" needs 120 of its 86.
      {"a sub-pane's title", 1, {u"IND(12,26,9)"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const int top = wnd.GetPaneTop(row.pane);
    std::vector<std::u16string> drawn;
    for (const DrawTextCall& c : texts) {
      if (c.rect.top != top || c.rect.bottom != top + 13) continue;
      drawn.push_back(c.text);
      const int end = c.rect.left + 8 * int(c.text.size());
      EXPECT_LE(end, std::min<int>(c.rect.right, plotRight)) << CString(c.text).ToUtf8() << " is cut";
    }
    EXPECT_EQ(drawn, row.drawn);
  }
  CConfig::GetInstance()->SetSymbolNameMode(0);
  SetDrawTextHook(nullptr);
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
  CKLineWnd& wnd = Chart(2, 800);  // room for the three titles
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
  // In a narrower chart the buttons end at the plot's right edge: the third title has none.
  CKLineWnd& narrow = Chart(2, 400);
  narrow.m_bIndicatorOverlay = TRUE;
  for (auto& set : wnd.m_mainSets) narrow.m_mainSets.push_back(std::move(set));
  narrow.LayoutMainTitle(FALSE);
  ASSERT_EQ(narrow.m_mainTitleButtons.size(), 3u);
  EXPECT_EQ(narrow.m_mainTitleButtons[0].size(), 2u);
  EXPECT_TRUE(narrow.m_mainTitleButtons[2].empty());
  for (const auto& title : narrow.m_mainTitleButtons)
    for (const TitleButton& b : title) EXPECT_LE(b.rect.right, narrow.GetKLinePlotRight());
}

// The per-style painter over a plain geometry: bar i at x = 10 + 20 i, 9 wide (centre + 4), value v
// at y = 200 - 2 v, ten bars held. One row per style and kind; probes of what must and must not show.
TEST(IndicatorLinePainterTest, EachStyleAndKind) {
  EnsureTestApp();
  constexpr COLORREF kBack = RGB(0, 0, 0), kRise = RGB(255, 0, 0), kFall = RGB(0, 255, 0), kFlat = RGB(0, 0, 255);
  std::vector<KLineBar> bars(10);
  for (std::size_t i = 0; i < bars.size(); ++i) bars[i].open = 10, bars[i].close = i % 2 ? 12.0f : 8.0f;
  IndicatorPaintContext ctx;
  ctx.barLeft = [](int i) { return 10 + 20 * i; };
  ctx.valueY = [](double v, int* y) {
    if (!std::isfinite(v)) return false;
    *y = int(std::lround(200 - 2 * v));
    return true;
  };
  ctx.barWidth = 9;
  ctx.firstVisible = 0, ctx.lastVisible = 9, ctx.firstDrawn = 0;
  ctx.plotBottom = 200;
  ctx.bars = bars.data();
  ctx.barCount = 10;
  ctx.rise = kRise, ctx.fall = kFall, ctx.flat = kFlat, ctx.fallingVolumeStick = kFall;
  auto cx = [](int i) { return 14 + 20 * i; };
  auto y = [](double v) { return int(std::lround(200 - 2 * v)); };
  struct Probe {
    int x, y;
    COLORREF colour;
  };
  struct Row {
    const char* what;
    int style, kind;
    std::function<void(IndicatorLine&)> fill;
    std::vector<Probe> probes;
    bool nothing = false;  // no pixel but the background at all
    bool volumeSet = false;
    int firstDrawn = 0;  // a partial repaint starts at the pane's mark
  };
  const Row rows[] = {
      {"kind 2: one polyline through the points; a point past the bars is skipped", 0, kSeriesPolyLine,
       [](IndicatorLine& l) { l.points = {{1, 50}, {3, 50}, {12, 20}}; },
       {{cx(2), y(50), kLine}, {cx(3) - 1, y(50), kLine}, {cx(3) + 5, y(50), kBack}}},
      {"kind 3 without widths: one pixel wide, centred", 0, kSeriesStickLine,
       [](IndicatorLine& l) { l.values[2] = 80, l.points = {{2, 20}}; },
       {{cx(2), y(50), kLine}, {cx(2) - 1, y(50), kBack}, {cx(2) + 1, y(50), kBack}}},
      {"kind 3 hollow and one pixel high: a horizontal line", 0, kSeriesStickLine,
       [](IndicatorLine& l) { l.values[2] = 50, l.points = {{2, 50}}, l.hollow = 1, l.stickWidths.assign(10, 6.0f); },
       {{cx(2) - 2, y(50), kLine}, {cx(2) + 2, y(50), kLine}, {cx(2), y(50) + 1, kBack}, {cx(2), y(50) - 1, kBack}}},
      {"kind 3 at an index outside the bars: skipped", 0, kSeriesStickLine,
       [](IndicatorLine& l) { l.points = {{-1, 20}, {10, 20}}; }, {}, true},
      {"kind 4 number below 1: the first icon (468)", 0, kSeriesDrawIcon,
       [](IndicatorLine& l) { l.points = {{2, 50}}, l.name = u"0"; },
       {{cx(2) + 7, y(50) + 7, RGB(0xE0, 0x3C, 0x3C)}, {cx(2), y(50), kBack}}},
      {"kind 4 number above 14: the last icon (481)", 0, kSeriesDrawIcon,
       [](IndicatorLine& l) { l.points = {{2, 50}}, l.name = u"20"; },
       {{cx(2) + 7, y(50) + 7, RGB(0x3C, 0xB4, 0x3C)}}},
      {"kind 6 draws nothing", 0, kSeriesDistribution, [](IndicatorLine& l) { l.points = {{2, 50}}; }, {}, true},
      {"kind 7 without colours: the line colour", 0, kSeriesPartLine,
       [](IndicatorLine& l) { l.points = {{2, 30}, {4, 30}}; }, {{cx(3), y(30), kLine}}},
      {"style 1 of a VOL set: not drawn", 1, 0, nullptr, {}, true, true},
      {"style 1 elsewhere: rising outlined, falling filled", 1, 0, nullptr,
       {{10 + 20 * 1, y(40), kRise}, {10 + 20 * 1 + 4, y(40), kBack}, {10 + 20 * 2 + 4, y(40), kFall}}},
      {"style 2 draws nothing", 2, 0, nullptr, {}, true},
      {"style 4: a stick from 0", 4, 0, nullptr, {{cx(3), y(25), kLine}, {cx(3) + 1, y(25), kBack}}},
      {"style 5 draws nothing", 5, 0, nullptr, {}, true},
      {"style 107 draws nothing", 107, 0, nullptr, {}, true},
      {"style 108 draws nothing", 108, 0, nullptr, {}, true},
      {"a range starting after the last bar draws nothing", 0, 0, [](IndicatorLine& l) { l.begin = 10; }, {}, true},
      {"a partial repaint draws from its mark on", 0, 0, nullptr,
       {{cx(2), y(50), kBack}, {cx(4), y(50), kBack}, {cx(6), y(50), kLine}, {cx(9) - 1, y(50), kLine}}, false, false, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    IndicatorLine line;
    line.style = row.style;
    line.kind = row.kind;
    line.colour = int(kLine);
    line.Reserve(10);
    line.begin = 0;
    line.end = 10;
    for (int i = 0; i < 10; ++i) line.values[i] = 50;
    if (row.fill) row.fill(line);
    ctx.volumeSet = row.volumeSet;
    ctx.firstDrawn = row.firstDrawn;
    Canvas canvas(220, 220, kBack);
    CPen pen;
    MakeIndicatorPen(pen, line);
    CPen* old = canvas.dc.SelectObject(&pen);
    PaintIndicatorLine(&canvas.dc, line, ctx);
    canvas.dc.SelectObject(old);
    for (const Probe& p : row.probes) EXPECT_EQ(canvas.At(p.x, p.y), p.colour) << p.x << "," << p.y;
    if (row.nothing) { EXPECT_EQ(canvas.Where(kBack).size(), std::size_t(220 * 220)); }
  }

  ctx.firstDrawn = 0;
  // Kind 5: the text in the line's colour at each point.
  std::vector<DrawTextCall> texts;
  SetDrawTextHook([&](HDC, const DrawTextCall& c) { texts.push_back(c); });
  IndicatorLine text;
  text.kind = kSeriesText;
  text.colour = int(kLine);
  text.Reserve(10);
  text.end = 10;
  text.name = u"B";
  text.points = {{2, 50}, {11, 50}};
  Canvas canvas(220, 220, kBack);
  PaintIndicatorLine(&canvas.dc, text, ctx);
  SetDrawTextHook(nullptr);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, u"B");
  EXPECT_EQ(texts[0].textColor, kLine);
  EXPECT_EQ(texts[0].rect.left, cx(2));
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
