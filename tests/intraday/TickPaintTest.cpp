// The tick chart's painting on an offscreen screen over ticks filed into the real tick store:
// the time-strip label plan as a table, grid rows and value labels, the price lines and tags, the
// sub-pane lines and selection marks on layer 0; the cursor box, tags, band and selection on
// layer 2; probed by pixel and by the texts drawn.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>

#include "HandRows.h"
#include "TickChartTestKit.h"
#include "core/IndicatorInfo.h"
#include "core/PriceColor.h"
#include "marketdata/PriceHelpers.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/TextMetrics.h"

namespace {

std::string TickPaintLabels(const std::vector<TickAxisLabel>& labels) {
  std::string out;
  for (const TickAxisLabel& l : labels) {
    if (!out.empty()) out += ' ';
    out += l.text.ToUtf8() + "@" + std::to_string(l.x) + (l.drawn ? "" : "(hidden)");
  }
  return out;
}

class TickPaintTest : public TickChartTest {
 protected:
  void SetUp() override {
    TickChartTest::SetUp();
    UseShippedLook();
    UseSkin(0);
  }
  void TearDown() override {
    SetDrawTextHook(nullptr);
    TickChartTest::TearDown();
  }
  COLORREF Palette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
  COLORREF Scheme(int entry) { return CConfig::GetInstance()->GetCurrentColourScheme().colours[std::size_t(entry)]; }
  // A hand-made line of `set` over buffer indexes [begin, begin + values).
  static IndicatorLine& Line(IndicatorResultSet& set, int index, int style, int kind, COLORREF colour, int begin,
                             const std::vector<double>& values) {
    IndicatorLine& l = set.lines[std::size_t(index)];
    l.Reserve(begin + int(values.size()));
    std::copy(values.begin(), values.end(), l.values + begin);
    l.begin = begin;
    l.end = begin + int(values.size());
    l.style = style;
    l.kind = kind;
    l.colour = int(colour);
    set.lineCount = std::max(set.lineCount, index + 1);
    return l;
  }
  // The value labels drawn in the value-axis column whose centre lies in pane p.
  static int LabelsInPane(const CTickWnd& w, const std::vector<DrawTextCall>& texts, int pane) {
    int n = 0;
    for (const DrawTextCall& c : texts) {
      const int centre = (c.rect.top + c.rect.bottom) / 2;
      if (c.rect.left == w.m_nWidth - 62 && (c.format & DT_NOCLIP) && centre >= w.GetPaneTop(pane) &&
          centre < w.GetPaneTop(pane) + w.m_panes[std::size_t(pane)]->height)
        ++n;
    }
    return n;
  }
};

TEST_F(TickPaintTest, TheTimeStripLabelsAreAPlan) {
  // 6 pixels a character; ticks at 18:00:00.. local (zone +8).
  auto width = [](const CString& s) { return 6 * s.GetLength(); };
  auto minute = [](int m, int s = 0) { return kTickTime + DWORD(60 * m + s); };
  std::vector<TickAxisPoint> tenThenNext, tenThenClose;
  for (int s = 0; s < 10; ++s) tenThenNext.push_back({10 * s, minute(0, s)}), tenThenClose.push_back({5 * s, minute(0, s)});
  tenThenNext.push_back({100, minute(1)});
  tenThenClose.push_back({50, minute(1)});
  const struct {
    const char* what;
    std::vector<TickAxisPoint> points;
    int plotRight;
    std::string labels;
  } rows[] = {
      {"ten ticks in a minute, the next minute after the first label's end", tenThenNext, 700,
       "6/5-18:00@0 18:01@100"},
      {"the next minute before the first label's end: no label", tenThenClose, 700, "6/5-18:00@0"},
      // The gap is a digit's width: 6 pixels here.
      {"a label starting right at the previous label's end: left out", {{0, minute(0)}, {54, minute(1)}}, 700,
       "6/5-18:00@0"},
      {"a label one pixel short of the gap: left out", {{0, minute(0)}, {59, minute(1)}}, 700, "6/5-18:00@0"},
      {"a label a gap after the previous label's end", {{0, minute(0)}, {60, minute(1)}}, 700,
       "6/5-18:00@0 18:01@60"},
      {"past the plot's right edge: not drawn, still in the way",
       {{0, minute(0)}, {80, minute(1)}, {111, minute(2)}, {117, minute(3)}}, 100,
       "6/5-18:00@0 18:01@80(hidden) 18:03@117(hidden)"},
      {"a tick without time starts no label and keeps the minute", {{0, minute(0)}, {60, 0}, {70, minute(0, 30)}, {80, minute(1)}},
       700, "6/5-18:00@0 18:01@80"},
      {"a first tick without time: the first label at the next", {{0, 0}, {60, minute(0)}}, 700, "6/5-18:00@60"},
      {"a new day shows in the minutes only", {{0, minute(0)}, {100, minute(24 * 60)}}, 700, "6/5-18:00@0 18:00@100"},
      {"no ticks", {}, 700, ""},
  };
  for (const auto& row : rows) EXPECT_EQ(TickPaintLabels(PlanTickTimeAxis(row.points, row.plotRight, width)), row.labels) << row.what;
}

TEST_F(TickPaintTest, TheTimeStripLabelsStandApartOnScreen) {
  // A tick every 20 seconds: a new minute every third tick, more minutes than labels can show.
  std::vector<TickRecord> ticks = Ticks(1, 400, {2350.0f, 2350.5f, 2351.0f});
  for (TickRecord& t : ticks) t.time = kTickTime + DWORD(20 * t.index);
  SaveTicks(kGold, ticks);
  CTickWnd w;
  Host(w, 800, 500);
  ASSERT_TRUE(w.HasTicks());
  std::vector<DrawTextCall> texts = PaintTexts(w);
  EXPECT_TRUE(RenderWindowToPng(screen.get(), OutputPath("tick-time-strip.png")));
  const int top = w.m_nTimeStripTop, bottom = top + CTickWnd::kTimeStripHeight;
  int labels = 0;
  for (const DrawTextCall& c : texts)
    if (c.rect.top == top && c.rect.bottom == bottom && CString(c.text).Find(u':') >= 0) ++labels;
  ASSERT_GT(labels, 3);
  // The columns of the strip holding text: runs of them apart by 4 pixels or more are labels
  // (the gaps inside "18:01" are narrower), and there are as many runs as labels drawn.
  const COLORREF paper = Scheme(0);
  std::vector<bool> inked(std::size_t(w.m_nWidth), false);
  for (int x = 0; x < w.GetPlotRight(); ++x)
    for (int y = top + 1; y < bottom; ++y)
      if (LayerPixel(x, y) != paper) inked[std::size_t(x)] = true;
  int runs = 0, blank = 4, narrowest = 1 << 20;
  for (int x = 0; x < w.m_nWidth; ++x) {
    if (!inked[std::size_t(x)]) {
      ++blank;
      continue;
    }
    if (blank >= 4) {
      if (runs > 0) narrowest = std::min(narrowest, blank);
      ++runs;
    }
    blank = 0;
  }
  EXPECT_EQ(runs, labels) << "labels run together on the strip";
  EXPECT_GE(narrowest, 6) << "two labels stand closer than a digit's width";
}

TEST_F(TickPaintTest, GridRowsAndValueLabelsFollowThePaneRules) {
  SaveTicks(kGold, Ticks(1, 300, {2350.0f, 2350.25f, 2351.0f}));
  CTickWnd w;
  Host(w, 800, 600);
  w.SetPaneCount(3);
  ASSERT_TRUE(w.HasTicks());
  // No last price: its tag would leave out the label it covers.
  w.m_quote.valid = FALSE;
  const int g0 = w.m_panes[0]->gridCount;
  ASSERT_GT(g0, 1);
  std::vector<DrawTextCall> texts = PaintTexts(w);
  // Every value label sits at width - 62, left-aligned, up to the window's edge.
  int labels = 0;
  for (const DrawTextCall& c : texts) {
    if (!(c.format & DT_NOCLIP)) continue;
    ++labels;
    EXPECT_EQ(c.rect.left, 800 - 62) << CString(c.text).ToUtf8();
    EXPECT_EQ(c.rect.right, 800);
    EXPECT_EQ(c.format & (DT_RIGHT | DT_CENTER), 0u);
  }
  EXPECT_GT(labels, g0);
  // Price pane: G rows from the minimum to the maximum, on the background between the ticks. By
  // hand: 584 rows less 2 splitters and the 15-row time strip after the price pane, which takes 3
  // parts of 4.6: 379 rows, its plot from row 13 to row 373; the scale from the lowest price 2350.00
  // up a multiple of 3 ticks past the highest, to 2351.02.
  EXPECT_EQ(LabelsInPane(w, texts, 0), g0);
  ASSERT_EQ(w.m_panes[0]->minimum, 2350.0);
  ASSERT_NEAR(w.m_panes[0]->maximum, 2351.02, 1e-4);
  // Right of the ticks (they end at x 299) the rows run on, solid or dotted.
  for (int y : {373, 13}) {
    int grid = 0;
    for (int x = 310; x < 600; ++x) grid += LayerPixel(x, y) == Scheme(2);
    EXPECT_GT(grid, (600 - 310) / 3) << y;
  }
  for (int g : {1, 0}) {
    w.m_panes[0]->gridCount = g;
    EXPECT_EQ(LabelsInPane(w, PaintTexts(w), 0), g) << g;
  }
  // Sub-panes: the indicator table's levels, else the formula's reference lines, else G + 1 rows.
  CFormularContent* lines = AddFormula(u"HL", u"A:C;");
  lines->hLines[0] = 20, lines->hLines[1] = 50, lines->hLines[2] = 80, lines->hLines[3] = -1e30f;
  AddFormula(u"PLAIN", u"A:C;");
  const IndicatorInfo* kdj = FindIndicatorInfo(u"KDJ");
  ASSERT_NE(kdj, nullptr);
  ASSERT_EQ(kdj->levelCount, 5);
  const struct {
    const char16_t* name;
    int rows;
  } subs[] = {{u"KDJ", 5}, {u"HL", 3}, {u"PLAIN", w.m_panes[2]->gridCount + 1}};
  for (const auto& sub : subs) {
    w.m_subSets[1]->Clear();
    w.m_subSets[1]->name = sub.name;
    w.m_panes[2]->minimum = 0;
    w.m_panes[2]->maximum = 100;
    EXPECT_EQ(LabelsInPane(w, PaintTexts(w), 2), sub.rows) << CString(sub.name).ToUtf8();
  }
}

// Small panes (a chart of the four-chart page, a small window): the value labels keep apart and
// inside their own pane, the price pane keeps its lowest value and, with more than one row, its
// highest, and every sub-pane keeps a label.
TEST_F(TickPaintTest, SmallPanesDrawNoValueLabelOverAnother) {
  SaveTicks(kGold, Ticks(1, 300, {2350.0f, 2350.25f, 2351.0f}));
  CFormularContent* lines = AddFormula(u"HL", u"A:C;");
  lines->hLines[0] = 20, lines->hLines[1] = 50, lines->hLines[2] = 80, lines->hLines[3] = -1e30f;
  AddFormula(u"PLAIN", u"A:C;");
  CTickWnd w;
  Host(w, 800, 600);
  ASSERT_TRUE(w.HasTicks());
  // No last price: its tag would leave out the label it covers (the lowest, at the quote's 2350).
  w.m_quote.valid = FALSE;
  const struct {
    int height, panes;
    bool flat;  // the sub-panes' ranges flat: their rows all fall on one row
  } sizes[] = {{600, 4, false}, {424, 4, false}, {300, 4, false}, {300, 4, true}, {200, 2, false}, {90, 1, false}};
  for (const auto& size : sizes) {
    LayOutSmallPanes(w, size.height, size.panes, size.flat);
    // The picture of the window alone (the screen keeps rows of a taller size under it).
    const std::string picture =
        OutputPath("tick-small-panes-" + std::to_string(size.height) + (size.flat ? "-flat" : "") + ".png");
    EXPECT_TRUE(RenderWindow(screen->m_hWnd).copy(0, 0, 800, size.height).save(QString::fromStdString(picture)));
    const auto labels = PaneTexts(w, [&](CDC* dc, int pane) { w.DrawPaneGrid(dc, pane); });
    const std::string at = std::to_string(size.height) + " rows, price pane " + std::to_string(w.m_panes[0]->height) +
                           (size.panes > 1 ? ", sub-panes " + std::to_string(w.m_panes[1]->height) : std::string()) +
                           (size.flat ? ", flat" : "");
    for (const std::string& fault : CrowdedLabels(w, labels)) ADD_FAILURE() << at << ": " << fault;
    // By hand: the scale runs from the lowest price 2350.00 up a multiple of 3 ticks past the
    // highest, to 2351.02, at every height.
    auto drawn = [&](int pane, const std::u16string& text) {
      return std::any_of(labels.begin(), labels.end(),
                         [&](const auto& l) { return l.first == pane && l.second.text == text; });
    };
    EXPECT_TRUE(drawn(0, u"2350.00")) << at;
    if (w.m_panes[0]->gridCount > 1) {
      EXPECT_TRUE(drawn(0, u"2351.02")) << at;
    }
    for (int pane = 1; pane < size.panes; ++pane)
      EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const auto& l) { return l.first == pane; }))
          << at << ": sub-pane " << pane << " lost every label";
  }
}

TEST_F(TickPaintTest, AGridRowKeepsWhatIsDrawnAndNeedsTheLayer) {
  SaveTicks(kGold, Ticks(1, 300));
  CTickWnd w;
  Host(w);
  Paint(&w);
  const int y = w.GetPaneTop(1) + 3;  // the sub-pane's title row: background on layer 0
  ASSERT_EQ(LayerPixel(100, y), Scheme(0));
  // A pixel already on the row (a label's, say) survives; the background around it takes the row.
  LayerBits bits;
  screen->GetLayerBits(0, &bits);
  bits.bits[std::size_t(y) * std::size_t(bits.width) + 100] = 0xFF123456u;
  const COLORREF grid = RGB(1, 2, 3);
  w.DrawGridRow(90, 110, y, grid);
  EXPECT_EQ(LayerPixel(100, y), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(LayerPixel(99, y), grid);
  EXPECT_EQ(LayerPixel(109, y), grid);
  EXPECT_EQ(LayerPixel(110, y), Scheme(0));
  w.DrawGridRow(120, 120, y, grid);  // empty: nothing
  w.DrawGridRow(130, 125, y, grid);
  EXPECT_EQ(LayerPixel(120, y), Scheme(0));
  EXPECT_EQ(LayerPixel(127, y), Scheme(0));
  CTickWnd off;  // on no screen: no pixels to write to
  off.DrawGridRow(0, 100, 10, grid);
}

TEST_F(TickPaintTest, PriceLinesAndTagsShowOnlyWhileFollowing) {
  SaveTicks(kGold, Ticks(1, 1000, {2350.0f, 2351.0f}));
  CTickWnd w;
  Host(w);
  const KLinePane& pane = *w.m_panes[0];
  const int plotTop = w.GetPaneTitleHeight(0), plotBottom = w.GetPlotBottom(0);
  const int plotRight = w.GetPlotRight();
  // By hand: the default two panes share 484 rows less a splitter and the 15-row time strip, the
  // price pane 3 parts of 3.8: 381 rows, its plot rows 13 .. 375; the scale 2350.00 .. 2351.02.
  ASSERT_EQ(plotTop, 13);
  ASSERT_EQ(plotBottom, 375);
  ASSERT_EQ(pane.minimum, 2350.0);
  ASSERT_NEAR(pane.maximum, 2351.02, 1e-4);
  const HandRows rows0{13, 375, 2350.0, 2351.02};
  const float mid = float(pane.minimum + pane.maximum) / 2;
  const struct {
    const char* what;
    bool scrolled;
    float last, ask, bid;
    BOOL askFlag, bidFlag;
    bool lastTag, lastTagAtTop, askTag, bidTag, bidRow;
  } rows[] = {
      {"following, all in range", false, mid, mid + 0.3f, mid - 0.3f, TRUE, TRUE, true, false, true, true, true},
      {"scrolled back: no lines, no tags", true, mid, mid + 0.3f, mid - 0.3f, TRUE, TRUE, false, false, false, false, false},
      {"last at the top: its tag moved down to the plot", false, float(pane.maximum), mid + 0.3f, mid - 0.3f, TRUE, TRUE,
       true, true, true, true, true},
      {"bid far below: no row, no tag", false, mid, mid + 0.3f, float(pane.minimum) - 50, TRUE, TRUE, true, false, true,
       false, false},
      {"bid flag cleared: the ask stays", false, mid, mid + 0.3f, mid - 0.3f, TRUE, FALSE, true, false, true, false, false},
  };
  for (const auto& row : rows) {
    if (row.scrolled) w.ScrollPageLeft();
    else if (w.m_nAnchorKey != -1) w.ScrollPageRight();
    ASSERT_EQ(w.m_nAnchorKey == -1, !row.scrolled) << row.what;
    w.m_quote.valid = 1;
    w.m_quote.last = row.last;
    w.m_quote.buyPrice = row.ask;
    w.m_quote.sellPrice = row.bid;
    w.m_bShowAskLine = row.askFlag;
    w.m_bShowBidLine = row.bidFlag;
    const auto texts = PaintTexts(w);
    auto tagOf = [&](float price, auto where) -> const DrawTextCall* {
      CString text;
      FormatFloatOrDash(text, w.m_nDigits, price, false);
      for (const DrawTextCall& c : texts)
        if (c.text == text.Str() && !(c.format & DT_NOCLIP) && where(c.rect)) return &c;  // not a grid label
      return nullptr;
    };
    const DrawTextCall* last = tagOf(row.last, [&](const RECT& r) { return r.left == 800 - 62; });
    ASSERT_EQ(last != nullptr, row.lastTag) << row.what;
    if (last && row.lastTagAtTop) { EXPECT_EQ(last->rect.top, plotTop) << row.what; }
    if (last && !row.lastTagAtTop) {
      const int h = last->rect.bottom - last->rect.top;
      EXPECT_EQ(last->rect.top, rows0.Row(row.last) - h + h / 2) << row.what;
    }
    const DrawTextCall* ask = tagOf(row.ask, [&](const RECT& r) { return r.right == plotRight + 2; });
    const DrawTextCall* bid = tagOf(row.bid, [&](const RECT& r) { return r.right == plotRight + 2; });
    EXPECT_EQ(ask != nullptr, row.askTag) << row.what;
    EXPECT_EQ(bid != nullptr, row.bidTag) << row.what;
    if (ask) { EXPECT_EQ(ask->rect.bottom, rows0.Row(row.ask) - 1) << row.what; }  // never moved
    if (bid) { EXPECT_EQ(bid->rect.top, rows0.Row(row.bid) + 2) << row.what; }
    const int yb = rows0.Row(row.bid);
    bool dotted = false;
    if (yb > plotTop && yb < plotBottom)
      for (int x = 300; x < 320; ++x) dotted = dotted || LayerPixel(x, yb) == Palette(67);
    EXPECT_EQ(dotted, row.bidRow) << row.what;
  }
}

TEST_F(TickPaintTest, VolumeLinesColourSticksAndSelectionMarks) {
  SaveTicks(kCorn, Ticks(1, 200, {10.0f, 10.5f}, 7));
  CTickWnd w;
  Host(w, 800, 500, false);
  w.SetActive(TRUE);
  w.SetProduct(kCorn, FALSE);
  ASSERT_EQ(w.VisibleCount(), 200);
  IndicatorResultSet& set = *w.m_subSets[0];
  set.Clear();
  set.name = u"VOL";
  w.CalcPaneScale(1);
  Paint(&w);
  // 200 one-pixel sticks from the volume down to the zero row, nothing right of the last. By hand:
  // the VOL pane's scale 0 .. 7 (every tick traded 7) over its plot, rows 410 .. 478 (the pane
  // starts after the price pane's 381 rows, the 15-row strip and a splitter, 13 title rows down).
  ASSERT_EQ(w.m_panes[1]->maximum, 7.0);
  const int top = 410, zero = 478;
  int sticks = 0;
  for (int i = w.First(); i <= w.Last(); ++i) {
    bool whole = true;
    for (int y = top; y < zero; ++y) whole = whole && LayerPixel(w.PointX(i), y) == 0x00C0C0u;
    sticks += whole;
  }
  EXPECT_EQ(sticks, 200);
  EXPECT_NE(LayerPixel(w.PointX(w.Last()) + 1, (top + zero) / 2), 0x00C0C0u);

  // Colour sticks: one pixel wide at a step of 4, half a step (4) from the tick's x at 9.
  const COLORREF rise = CColorManager::GetInstance()->GetRiseColor(FALSE);
  for (const auto& [step, wide] : {std::pair{4.0, 1}, std::pair{9.0, 4}}) {
    w.m_dTickStep = step;
    w.UpdateData(kCorn, TRUE);
    set.Clear();
    set.name = u"HAND";
    Line(set, 0, 6, 0, RGB(9, 9, 9), w.First(), std::vector<double>(std::size_t(w.VisibleCount()), 5.0));
    w.m_panes[1]->minimum = -10;
    w.m_panes[1]->maximum = 10;
    Paint(&w);
    const int i = w.First() + 3, x = int(w.IndexToX(i)), y = HandRows{410, 478, -10, 10}.Row(2);
    for (int dx = 0; dx < wide; ++dx) EXPECT_EQ(LayerPixel(x + dx, y), rise) << step << " " << dx;
    EXPECT_NE(LayerPixel(x + wide, y), rise) << step;
  }

  // Selection marks on 95 visible ticks: every 10th buffer index.
  w.m_dTickStep = 4.0;
  w.m_nRightBlankTicks = 0;
  screen->MoveChild(&w, RECT{0, 0, 66 + 95 * 4, 500});
  w.UpdateData(kCorn, TRUE);
  ASSERT_EQ(w.VisibleCount(), 95);
  IndicatorResultSet selected;
  selected.name = u"HAND";
  Line(selected, 0, 0, kSeriesPlain, RGB(1, 1, 1), 0, std::vector<double>(std::size_t(w.Last() + 1), 1.0));
  w.m_nSelectedPane = 1;
  w.m_pSelectedSet = &selected;
  Paint(&w);
  std::vector<int> marked, expected;
  // The reload left the pane's hand-made lines without a scale (0 .. 0): every value lies on the
  // plot's last row, 478.
  ASSERT_EQ(w.m_panes[1]->minimum, 0.0);
  ASSERT_EQ(w.m_panes[1]->maximum, 0.0);
  const int y = 478;
  for (int i = w.First(); i <= w.Last(); ++i) {
    if (LayerPixel(w.PointX(i) - 2, y - 2) == Palette(70) && LayerPixel(w.PointX(i) + 1, y + 1) == Palette(70))
      marked.push_back(i);
    if (i % 10 == 0) expected.push_back(i);
  }
  EXPECT_EQ(marked, expected);
}

TEST_F(TickPaintTest, CheckBoxesBelongToTheLinesTheTitleLists) {
  SaveTicks(kGold, Ticks(1, 300));
  CTickWnd w;
  Host(w);
  IndicatorResultSet& set = *w.m_subSets[0];
  set.Clear();
  set.name = u"HAND";
  const int n = w.VisibleCount();
  // A STICKLINE line (never listed), a style-0 kind-2 line (listed: box 1), a plain line (box 2).
  IndicatorLine& sticks = Line(set, 0, 0, kSeriesStickLine, RGB(0, 200, 0), w.First(), std::vector<double>(std::size_t(n), 8.0));
  sticks.points = {{w.First() + 3, 6.0}};
  sticks.stickWidths.assign(std::size_t(w.Last() + 1), 3.0f);
  Line(set, 1, 0, kSeriesPolyLine, RGB(1, 2, 3), w.First(), std::vector<double>(std::size_t(n), 4.0));
  Line(set, 2, 0, kSeriesPlain, RGB(200, 0, 200), w.First(), std::vector<double>(std::size_t(n), 2.0));
  w.m_panes[1]->minimum = 0;
  w.m_panes[1]->maximum = 10;
  TitleButton header, first, second;
  header.header = 1;
  w.m_panes[1]->titleButtons = {header, first, second};
  const HandRows sub{410, 478, 0, 10};  // the sub-pane's plot rows, as above
  const int x = w.PointX(w.First() + 100), y = sub.Row(2);
  for (BYTE shown : {BYTE(0), BYTE(1)}) {
    w.m_panes[1]->titleButtons[2].lineShown = shown;
    Paint(&w);
    EXPECT_EQ(LayerPixel(x, y) == RGB(200, 0, 200), shown != 0) << int(shown);
    EXPECT_EQ(LayerPixel(w.PointX(w.First() + 3), sub.Row(7)), RGB(0, 200, 0)) << int(shown);  // the stick stays
  }
}

TEST_F(TickPaintTest, TheCursorBoxKeepsOutOfTheWayAndListsTheTick) {
  SaveTicks(kCorn, Ticks(1, 1000, {10.0f, 10.5f}, 7));
  CTickWnd w;
  Host(w, 800, 500, false);
  w.SetActive(TRUE);
  w.SetProduct(kCorn, FALSE);
  w.m_nRightBlankTicks = 0;  // ticks up to the plot's right edge
  w.UpdateData(kCorn, TRUE);
  ASSERT_EQ(w.VisibleCount(), w.GetPlotRight());
  w.m_bCrossCursor = TRUE;
  const int plotRight = w.GetPlotRight(), y = w.GetPlotBottom(0) - 20;
  // Box x for the cursor moving right, then back left.
  const struct {
    int mouseX, boxX;
  } moves[] = {{30, plotRight - 65}, {100, plotRight - 65}, {plotRight - 66, plotRight - 65}, {plotRight - 65, 0},
               {66, 0},           {65, plotRight - 65}};
  for (const auto& m : moves) {
    w.m_nMouseX = m.mouseX;
    POINT at{};
    w.GetInfoBoxPos(&at);
    EXPECT_EQ(at.x, m.boxX) << m.mouseX;
    EXPECT_EQ(at.y, 0);
  }
  auto point = [&](int x, int yy) {
    w.m_nMouseX = x, w.m_nMouseY = yy, w.m_dMouseX = x, w.m_dMouseY = yy;
    w.BuildCursorInfo();
  };
  point(400, y);
  ASSERT_FALSE(w.m_infoRows.empty());
  const TickRecord& t = w.Tick(w.XToIndex(400));
  // Rows by category; others than 1..4 and 8 caption the amount as 2 and 3 do.
  const struct {
    BYTE category;
    std::size_t rows;
    const char16_t* caption;  // the amount's caption, null: no such row
  } categories[] = {{4, 10, nullptr},    {8, 10, nullptr},   {1, 14, u"Amount"},
                    {2, 14, u"Value"}, {3, 14, u"Value"}, {5, 14, u"Value"}};
  for (const auto& c : categories) {
    w.m_ticks.typeKey[2] = c.category;
    w.BuildCursorInfo();
    ASSERT_EQ(w.m_infoRows.size(), c.rows) << int(c.category);
    if (c.caption) { EXPECT_EQ(w.m_infoRows[12].text, CString(c.caption)) << int(c.category); }
  }
  EXPECT_EQ(w.m_infoRows[1].text, w.m_ticks.name);
  // With a reference the change takes the price colours; without one "---" in scheme 36.
  w.m_fReference = 9.0f;
  w.BuildCursorInfo();
  EXPECT_EQ(w.m_infoRows[5].colour, GetPriceColor(2, t.price, 9.0f));
  EXPECT_EQ(w.m_infoRows[9].text, FormatString(u"%.2f%%", double(t.price - 9.0f) * 100.0 / 9.0f));
  w.m_fReference = 0;
  w.BuildCursorInfo();
  CString price;
  FormatFloatOrDash(price, w.m_nDigits, t.price, false);
  EXPECT_EQ(w.m_infoRows[5].text, price);
  for (std::size_t row : {5u, 7u, 9u}) EXPECT_EQ(w.m_infoRows[row].colour, Scheme(36)) << row;
  EXPECT_EQ(w.m_infoRows[7].text, CString(u"---"));
  EXPECT_EQ(w.m_infoRows[9].text, CString(u"---"));

  // The tags: the value tag near the pane top moves down to the plot; the time tag near the
  // right edge ends at the plot's right (and 5 more).
  const int plotTop = w.GetPaneTitleHeight(0);
  point(plotRight - 3, plotTop + 2);
  const auto texts = PaintTexts(w, 2);
  CString time;
  DateParts parts;
  SplitZoneTime(__int64(w.Tick(w.XToIndex(plotRight - 3)).time), &parts);
  time.Format(u"%02d:%02d", parts.hour, parts.minute);
  const DrawTextCall* timeTag = nullptr;
  for (const DrawTextCall& c : texts)
    if (c.text == time.Str() && c.rect.top == w.m_nTimeStripTop) timeTag = &c;
  ASSERT_NE(timeTag, nullptr);
  EXPECT_EQ(timeTag->rect.right, plotRight + 5);
  EXPECT_EQ(timeTag->rect.top, w.m_nTimeStripTop);
  const DrawTextCall* valueTag = nullptr;
  for (const DrawTextCall& c : texts)
    if (c.rect.left == w.GetValueAxisLeft() + 3) valueTag = &c;
  ASSERT_NE(valueTag, nullptr);
  EXPECT_EQ(valueTag->rect.top, plotTop);
  // The box: fourteen rows at the plot's left while the cursor is away from it.
  EXPECT_NE(Find(texts, CString(u"Tick").Str()), nullptr);
  // Without the cross cursor nothing of it is drawn or collected.
  w.m_bCrossCursor = FALSE;
  w.BuildCursorInfo();
  EXPECT_TRUE(w.m_infoRows.empty());
  EXPECT_EQ(Find(PaintTexts(w, 2), time.Str()), nullptr);
  std::vector<RECT> rects;
  w.CollectCursorTagRects(rects);
  w.CollectInfoBoxRect(rects);
  EXPECT_TRUE(rects.empty());
}

TEST_F(TickPaintTest, AClickSelectsALineOrMakesASubPaneCurrent) {
  SaveTicks(kCorn, Ticks(1, 300, {10.0f, 10.5f, 10.2f}, 7));
  CTickWnd w;
  Host(w, 800, 600, false);
  w.SetActive(TRUE);
  w.SetProduct(kCorn, FALSE);
  w.SetPaneCount(3);
  w.m_subSets[0]->Clear();
  w.m_subSets[0]->name = u"VOL";
  w.CalcPaneScale(1);
  // Pane 2: a flat line at 5 on a scale of 0 .. 10.
  IndicatorResultSet& hand = *w.m_subSets[1];
  hand.Clear();
  hand.name = u"HAND";
  const IndicatorLine& lift = Line(hand, 0, 0, kSeriesPlain, RGB(1, 2, 3), w.First(), std::vector<double>(std::size_t(w.VisibleCount()), 5.0));
  w.m_panes[2]->minimum = 0;
  w.m_panes[2]->maximum = 10;
  w.m_nCurrentSubPane = 1;
  const int i = w.First() + 40;
  // By hand: 584 rows, two splitters and the strip; the price pane 379 rows, the sub-panes 94
  // each: pane 1's plot ends on row 483, pane 2's plot runs rows 503 .. 578.
  const HandRows pane2{503, 578, 0, 10};
  const int liftY = pane2.Row(5);
  const struct {
    const char* what;
    int x, y;
    int selectedPane, current;
  } clicks[] = {
      {"pane 2's title strip: current, nothing selected", 200, w.GetPaneTop(2) + 4, -1, 2},
      {"4 px off the line: selected", w.PointX(i), liftY + 4, 2, 2},
      {"7 px off: nothing", w.PointX(i), liftY + 7, -1, 2},
      {"a volume line of the VOL pane", w.PointX(i), 483 - 3, 1, 1},
      {"the price pane: nothing, the current sub-pane stays", 200, 100, -1, 1},
  };
  for (const auto& c : clicks) {
    w.m_nMouseX = c.x, w.m_nMouseY = c.y;
    w.SelectAt(c.x, c.y);
    EXPECT_EQ(w.m_nSelectedPane, c.selectedPane) << c.what;
    EXPECT_EQ(w.m_pSelectedSet, c.selectedPane > 0 ? w.m_subSets[std::size_t(c.selectedPane - 1)].get() : nullptr) << c.what;
    EXPECT_EQ(w.m_nCurrentSubPane, c.current) << c.what;
  }
  // The next paint of layer 0 marks the selected line.
  w.m_nMouseX = w.PointX(i), w.m_nMouseY = liftY;
  w.SelectAt(w.PointX(i), liftY);
  ASSERT_EQ(w.m_nSelectedPane, 2);
  Paint(&w);
  const int step = (w.VisibleCount() + 9) / 10;
  const int marked = (w.First() + step - 1) / step * step;
  EXPECT_EQ(LayerPixel(w.PointX(marked) - 2, pane2.Row(lift.values[marked]) - 2), Palette(70));
}

TEST_F(TickPaintTest, TheBandIsDrawnNormalisedAndRepaintsOnlyItsEdges) {
  SaveTicks(kGold, Ticks(1, 300));  // the ticks end at x 299: the band lies right of them
  CTickWnd w;
  Host(w);
  std::vector<std::pair<int, RECT>> invalidated;
  screen->SetInvalidationObserver([&](int layer, const RECT& r) { invalidated.push_back({layer, r}); });
  auto layer2 = [&](int x, int y) { return LayerPixel(x, y, 2); };
  const COLORREF pen = Palette(58);
  screen->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(500, 100));
  screen->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(500, 100));
  ASSERT_TRUE(w.m_bBand);
  // Down-right of the press, then up-left of it: the same normalised rectangle either way.
  for (const POINT to : {POINT{560, 150}, POINT{450, 60}}) {
    invalidated.clear();
    screen->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    ASSERT_EQ(invalidated.size(), 8u) << to.x;  // the old and the new four edges
    for (const auto& [layer, r] : invalidated) {
      EXPECT_EQ(layer, 2);
      EXPECT_TRUE(r.right - r.left == 1 || r.bottom - r.top == 1) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    }
    UpdateWindow(screen->m_hWnd);
    const int left = std::min(500, int(to.x)), right = std::max(500, int(to.x));
    const int top = std::min(100, int(to.y)), bottom = std::max(100, int(to.y));
    for (const POINT p : {POINT{left, top}, POINT{right, bottom}, POINT{(left + right) / 2, top},
                          POINT{left, (top + bottom) / 2}, POINT{right, (top + bottom) / 2}})
      EXPECT_EQ(layer2(p.x, p.y), pen) << to.x << ": " << p.x << "," << p.y;
    EXPECT_NE(layer2(left + 5, top + 5), pen) << to.x;  // hollow
  }
  EXPECT_NE(layer2(560, 150), pen);  // the first rectangle's far corner is gone
  screen->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(450, 60));
  UpdateWindow(screen->m_hWnd);
  EXPECT_NE(layer2(450, 60), pen);
  EXPECT_NE(layer2(475, 100), pen);
  screen->SetInvalidationObserver(nullptr);
}

TEST_F(TickPaintTest, TheCrossHairRunsAcrossThePlotAndFromTheWindowsTop) {
  SaveTicks(kGold, Ticks(1, 300));
  CTickWnd w;
  Host(w);
  w.m_bCrossCursor = TRUE;
  const int x = 150, y = 100;
  screen->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  screen->InvalidateChild(2, &w, nullptr);
  UpdateWindow(screen->m_hWnd);
  const COLORREF pen = Palette(58);
  const struct {
    const char* what;
    int px, py;
  } rows[] = {
      {"the row left of the cursor", x - 50, y},
      {"the row halfway to the plot's right", (x + w.GetPlotRight()) / 2, y},
      {"the column at the window's top row", x, 0},
      {"the column below the cursor", x, y + 40},
  };
  for (const auto& row : rows) EXPECT_EQ(LayerPixel(row.px, row.py, 2), pen) << row.what;
}

// Titles longer than a narrow chart (English; text widths from fixed advances of 8 pixels): each
// element is drawn whole before the plot's right edge (the value axis, 66 pixels from the right)
// or not at all, and from the first that is not, none.
TEST_F(TickPaintTest, ATitleLongerThanANarrowChartEndsWithItsLastWholeElement) {
  FixedTextMetrics metrics(8, 16);
  ScopedTextMetrics useMetrics(&metrics);
  AddFormula(u"SUB", u"FIRSTVALUE:C;");
  SaveTicks(kGold, Ticks(1, 300));
  const struct {
    const char* what;
    int width;
    std::vector<std::u16string> main, sub;  // by hand, left to right
  } rows[] = {
      // The plot ends at 170: "Tick Chart" takes 0..80; the sub-pane's header box 0..34 and one
      // value box 34..134, whose "firstvalue:..." needs 144 of its 86 pixels.
      {"a value wider than its box", 236, {u"Tick Chart"}, {u"SUB"}},
      // The plot ends at 74: no room for the 80 pixels of "Tick Chart", nor for a value box.
      {"a title wider than the plot", 140, {}, {u"SUB"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CTickWnd w;
    Host(w, row.width, 500);
    w.SetPaneCount(2);
    w.m_nCurrentSubPane = 1;
    w.SetSubChartIndicator(u"SUB");
    ASSERT_EQ(w.GetPlotRight(), row.width - 66);
    // The titles are drawn on two layers: a repaint of the lower may draw the upper again.
    std::vector<DrawTextCall> texts = PaintTexts(w, 0);
    for (const DrawTextCall& c : PaintTexts(w, 2))
      if (std::none_of(texts.begin(), texts.end(), [&](const DrawTextCall& t) {
            return t.text == c.text && EqualRect(&t.rect, &c.rect);
          }))
        texts.push_back(c);
    for (int pane : {0, 1}) {
      const int top = w.GetPaneTop(pane);
      std::vector<std::u16string> drawn;
      for (const DrawTextCall& c : texts) {
        if (c.rect.top != top || c.rect.bottom != top + CTickWnd::kTitleRow) continue;
        drawn.push_back(c.text);
        const int end = c.rect.left + 8 * int(c.text.size());
        EXPECT_LE(end, std::min<int>(c.rect.right, w.GetPlotRight())) << CString(c.text).ToUtf8() << " is cut";
      }
      EXPECT_EQ(drawn, pane == 0 ? row.main : row.sub) << "pane " << pane;
    }
    DestroyHost();
  }
}

}  // namespace
