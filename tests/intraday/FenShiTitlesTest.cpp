// The intraday chart's layer 2 over gold's running day from the real uptrend store: the cursor
// box's rows and place, the value and time tags, the titles and their layout, and selection by
// pointing at lines.
#include <gtest/gtest.h>

#include <cmath>

#include "FenShiTestKit.h"
#include "core/LangPublic.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/qt/TextMetrics.h"
#include "platform/win/qt/DC.h"

namespace {

class FenShiTitlesTest : public FenShiTest {
 protected:
  void SetUp() override {
    FenShiTest::SetUp();
    UseShippedLook();
    UseChartSkin(0);
  }
  void TearDown() override {
    SetDrawTextHook(nullptr);
    FenShiTest::TearDown();
  }
  // Wide enough for 4 pixels a minute.
  static constexpr int kWide = 1441 * 4 + 132;
  // Gold's running day (minutes 0..10), active on a window `width` wide with `panes` panes.
  void Load(CFenShiWnd& w, int panes = 1, int width = kWide) {
    SaveDay(kDay, 2350, {Minute(kDay, 1, 2351, 2), Minute(kDay, 2, 2353, 3), Minute(kDay, 3, 2349, 4)});
    Host(w, width, 500);
    w.SetPaneCount(panes);
    w.SetActive(TRUE);
    w.SetProduct(kGold, FALSE);
    ASSERT_EQ(w.LoadedDays(), 1);
  }
  // The pointer at (x, y) inside the window.
  static void Point(CFenShiWnd& w, int x, int y) {
    w.m_bMouseInside = TRUE;
    w.OnMouseMove(x, y);
  }
  std::vector<std::string> RowTexts(const CFenShiWnd& w) {
    std::vector<std::string> out;
    for (const InfoRow& r : w.m_infoRows) out.push_back(r.text.ToUtf8());
    return out;
  }
};

TEST_F(FenShiTitlesTest, TheCursorBoxHasItsRowsByProductCategory) {
  CFenShiWnd w;
  Load(w);
  w.m_bCrossCursor = TRUE;
  Point(w, w.PointX(2), 200);  // minute 2: 2353, average (2350 + 2351 + 2353) / 3
  const CString name = w.m_days->days[0].name;
  const std::vector<std::string> head = {"Intraday", name.ToUtf8(), "Time", "02:02", "Price", "2353.00",
                                         "Chg", "3.00", "Chg Rate", "0.13%"};
  const struct {
    int category;
    std::vector<std::string> tail;
  } rows[] = {
      {1, {"Volume", "3", "Avg", "2351.33", "Amount", "7.05K"}},
      {2, {"Volume", "3", "Avg", "2351.33", "Value", "7.05K"}},
      {3, {"Volume", "3", "Avg", "2351.33", "Value", "7.05K"}},
      {5, {"Volume", "3", "Avg", "2351.33", "Value", "7.05K"}},
      {4, {}},
      {8, {}},
  };
  for (const auto& row : rows) {
    w.m_days->days[0].typeKey[2] = BYTE(row.category);
    w.BuildCursorInfo();
    std::vector<std::string> expected = head;
    expected.insert(expected.end(), row.tail.begin(), row.tail.end());
    EXPECT_EQ(RowTexts(w), expected) << row.category;
  }
  // Colours: the caption, labels, the rising price and the change rows.
  const COLORREF rise = CColorManager::GetInstance()->GetRiseColor(FALSE);
  EXPECT_EQ(w.m_infoRows[0].colour, CColorManager::GetInstance()->GetColor(56));
  EXPECT_EQ(w.m_infoRows[5].colour, rise);
  EXPECT_EQ(w.m_infoRows[8].colour, COLORREF(0x1F8EC7));
  EXPECT_EQ(w.m_infoRows[9].colour, rise);
  // Without a previous close the percentage is "---" in the neutral colour, never a division by 0.
  w.m_days->referenceClose = 0;
  w.BuildCursorInfo();
  EXPECT_EQ(RowTexts(w)[9], "---");
  EXPECT_EQ(w.m_infoRows[9].colour, CConfig::GetInstance()->GetCurrentColourScheme().colours[36]);
  // Hidden cross cursor or a pointer off the points: no rows.
  w.m_bCrossCursor = FALSE;
  w.BuildCursorInfo();
  EXPECT_TRUE(w.m_infoRows.empty());
  w.m_bCrossCursor = TRUE;
  Point(w, 700, 200);
  EXPECT_TRUE(w.m_infoRows.empty());
}

TEST_F(FenShiTitlesTest, TheBoxGivesWayToTheCursorOnlyWhenTheCursorReachesIt) {
  CFenShiWnd w;
  Load(w, 1, 800);
  const struct {
    int x;
    int boxX;
  } rows[] = {{400, 66}, {132, 66}, {131, 669}, {400, 669}, {668, 669}, {669, 66}, {400, 66}, {100, 669}};
  for (const auto& row : rows) {
    w.m_nMouseX = row.x;
    POINT at{};
    w.GetInfoBoxPos(&at, 0);
    EXPECT_EQ(at.x, row.boxX) << row.x;
    EXPECT_EQ(at.y, 0);
  }
  POINT other{};
  w.GetInfoBoxPos(&other, 2);
  EXPECT_EQ(other.x, 0);
}

TEST_F(FenShiTitlesTest, TagsStayInsideThePlotAndTheWindow) {
  At(kDayStart + 24 * 3600 - 30);  // the last minute of the day runs: points reach the right edge
  FixedTextMetrics fixed(8, 14);   // 8 px a character: "06/06 01:59" is wider than the axis
  ScopedTextMetrics metrics(&fixed);
  AddFormula(u"F1", u"A:C;");
  CFenShiWnd w;
  Load(w, 2, 800);
  const int subTop = w.GetPaneTitleHeight(1);
  const int right = w.PointX(w.PointCount() - 1);
  const struct {
    const char* what;
    int x, y;
    int days;
    bool atEdge;
  } rows[] = {
      {"2 px below a sub-pane's plot top: pushed to the top", 100, subTop + 2, 1, false},
      {"one day near the right edge: the time only, left at the cursor", right, 100, 1, false},
      {"three days near the right edge: month and day, ending at the edge plus 5", right, 100, 3, true},
  };
  for (const auto& row : rows) {
    w.m_days->daysCopied = row.days;
    w.m_nMouseX = -1;
    Point(w, row.x, row.y);
    DateParts t;
    SplitZoneTime(__int64(w.Point(w.XToIndex(row.x)).time), &t);
    const CString time = row.days == 1 ? FormatString(u"%02d:%02d", t.hour, t.minute)
                                       : FormatString(u"%02d/%02d %02d:%02d", t.month, t.day, t.hour, t.minute);
    const auto texts = PaintTexts(w, 2);
    const DrawTextCall* tag = Find(texts, time.Str());
    ASSERT_NE(tag, nullptr) << row.what;
    if (row.atEdge) EXPECT_EQ(tag->rect.right, 805) << row.what;
    else EXPECT_EQ(tag->rect.left, row.x) << row.what;
    EXPECT_EQ(tag->rect.top, w.m_nTimeStripTop) << row.what;
    // The value tag in the right column; the collected one is the painted one before its widening.
    const DrawTextCall* value = nullptr;
    for (const DrawTextCall& c : texts)
      if (c.rect.left == 800 - 62) value = &c;
    ASSERT_NE(value, nullptr) << row.what;
    if (row.y == subTop + 2) EXPECT_EQ(value->rect.top, subTop) << row.what;
    else EXPECT_EQ(value->rect.bottom, row.y) << row.what;
    std::vector<RECT> rects;
    w.CollectCursorTagRects(rects);
    ASSERT_EQ(rects.size(), 2u) << row.what;
    EXPECT_EQ((std::vector<LONG>{rects[0].top, rects[0].right + 5, rects[1].left, rects[1].right}),
              (std::vector<LONG>{value->rect.top, value->rect.right, tag->rect.left, tag->rect.right}))
        << row.what;
  }
}

TEST_F(FenShiTitlesTest, TitlesShowTheDayTheDayCountAndTheLinesWithTheirBoxes) {
  AddFormula(u"TWO", u"A:C;B:C-1;");
  AddFormula(u"THREE", u"A:C;B:C-1;D:C+1;");
  CFenShiWnd w;
  Load(w, 2);
  w.m_nCurrentSubPane = 1;
  w.SetSubChartIndicator(u"TWO");
  std::vector<TitleButton>& buttons = w.m_panes[1]->titleButtons;
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_TRUE(buttons[0].header);
  EXPECT_EQ(buttons[0].rect.left, 66);
  EXPECT_EQ(buttons[1].rect.left, buttons[0].rect.right);
  EXPECT_EQ(buttons[2].rect.right - buttons[2].rect.left, 100);
  buttons[2].lineShown = 0;
  w.LayoutSubPaneTitle(w.m_subSets[0].get(), 1, TRUE);
  EXPECT_EQ(w.m_panes[1]->titleButtons[2].lineShown, 0);  // the same lines keep their boxes
  // The formula now has three lines: all shown again.
  w.m_subSets[0]->name = u"THREE";
  w.RecalcSubPanesOnFirstData();
  w.LayoutSubPaneTitle(w.m_subSets[0].get(), 1, TRUE);
  ASSERT_EQ(w.m_panes[1]->titleButtons.size(), 4u);
  for (const TitleButton& b : w.m_panes[1]->titleButtons) EXPECT_EQ(b.lineShown, 1);
  w.m_panes[1]->titleButtons[2].lineShown = 0;
  auto texts = PaintTexts(w, 2);
  EXPECT_NE(Find(texts, u"b:---"), nullptr);  // a hidden line shows no value (names are lower case)
  EXPECT_NE(Find(texts, u"Intraday"), nullptr);
  EXPECT_NE(Find(texts, u"2024-06-05"), nullptr);  // the day in zone +8

  // Several days: the language's count text, whatever else it holds.
  w.m_days->daysCopied = 3;
  EXPECT_EQ(FormatDayCountTitle(u"%d Days", 3), CString(u"3 Days"));
  EXPECT_EQ(FormatDayCountTitle(u"%s of %d%n %d", 3), CString(u"%s of 3%n %d"));
  EXPECT_EQ(FormatDayCountTitle(u"days", 3), CString(u"days"));
  texts = PaintTexts(w, 2);
  EXPECT_NE(Find(texts, u"3 Days"), nullptr);
  // Without a previous close the day carries text 50230.
  w.m_days->daysCopied = 1;
  w.m_days->referenceClose = 0;
  texts = PaintTexts(w, 2);
  EXPECT_NE(Find(texts, u"2024-06-05 No prev. close"), nullptr);
}

TEST_F(FenShiTitlesTest, PointingSelectsLinesAndMainTitleHeadersOnly) {
  AddFormula(u"MAIN", u"M:C;", true, true);
  AddFormula(u"SUB", u"S:C;");
  CFenShiWnd w;
  Load(w, 2);
  w.SetSubChartIndicator(u"MAIN");
  w.m_nCurrentSubPane = 1;
  w.SetSubChartIndicator(u"SUB");
  // By hand: two panes in 500 rows put the price plot on rows 13 .. 375 and the sub-pane's on
  // 395 .. 478. The price scale 2347 .. 2353 puts 2349 (minutes 3..10) on row 254 (254.3); SUB's
  // closes run 2349 .. 2353, so its 2349 lies on the sub-plot's last row.
  ASSERT_EQ(w.m_panes[0]->minimum, 2347.0);
  ASSERT_EQ(w.m_panes[0]->maximum, 2353.0);
  ASSERT_EQ(w.m_panes[1]->minimum, 2349.0);
  const int lineY = 254;
  const int subY = 478;
  CFenShiWnd::TitleElement header, entry;
  {
    CDC measure;
    measure.CreateCompatibleDC(nullptr);
    const LOGFONTW lf = CConfig::GetInstance()->GetFont(0);
    CFont font;
    font.CreateFontIndirect(&lf);
    measure.SelectObject(&font);
    for (const auto& e : w.MainTitleElements(&measure)) {
      if (e.set == 0 && e.header) header = e;
      if (e.set == 0 && !e.header) entry = e;
    }
  }
  ASSERT_EQ(header.text, CString(u"MAIN"));
  const struct {
    const char* what;
    int x, y;
    int pane;                  // expected selected pane, -1 none
    int currentSubPane;
  } rows[] = {
      {"on the main line", w.PointX(6), lineY + 3, 0, 1},
      {"6 px off the main line", w.PointX(6), lineY + 6, -1, 1},
      {"the main title's header", int(header.rect.left) + 2, 6, 0, 1},
      {"the main title's value entry", int(entry.rect.left) + 2, 6, -1, 1},
      {"on the sub-pane line", w.PointX(6), subY - 4, 1, 1},
      {"away from the sub-pane line", w.PointX(6), w.GetPaneTitleHeight(1) + 1, -1, 1},
  };
  for (const auto& row : rows) {
    w.m_nMouseX = row.x;
    w.m_nMouseY = row.y;
    w.SelectIndicatorAt(row.x, row.y);
    EXPECT_EQ(w.m_nSelectedPane, row.pane) << row.what;
    EXPECT_EQ(w.m_pSelectedSet != nullptr, row.pane >= 0) << row.what;
    EXPECT_EQ(w.m_nCurrentSubPane, row.currentSubPane) << row.what;
  }
}

// Titles longer than a narrow chart (many values, English; text widths from fixed advances of 8
// pixels): each element is drawn whole before the plot's right edge (the right axis) or not at all,
// and from the first that is not, none. The main title flows from the left axis; the sub-pane's
// value boxes are 100 pixels, too few for a long value.
TEST_F(FenShiTitlesTest, ATitleLongerThanANarrowChartEndsWithItsLastWholeElement) {
  FixedTextMetrics metrics(8, 16);
  ScopedTextMetrics useMetrics(&metrics);
  AddFormula(u"BANDS", u"UPPERBAND:C+1;MIDDLEBAND:C;LOWERBAND:C-1;", true, true);
  AddFormula(u"SUB", u"FIRSTVALUE:C;SECONDVALUE:C;");
  CFenShiWnd w;
  Load(w, 2, 360);
  w.SetSubChartIndicator(u"BANDS");
  w.m_nCurrentSubPane = 1;
  w.SetSubChartIndicator(u"SUB");
  const int plotRight = 360 - CFenShiWnd::kAxisWidth;
  const struct {
    const char* what;
    int pane;
    std::vector<std::u16string> drawn;  // by hand: left to right from x 66, 10 pixels apart
  } rows[] = {
      // "Intraday" 66..130, the day 140..220, "BANDS" 230..270; "upperband:2353.00" would end at 416.
      {"the price pane's title", 0, {u"Intraday", u"2024-06-05", u"BANDS"}},
      // The header's box 66..100, one value box 100..200 ("firstvalue:2353.00" needs 144 of its 86).
      {"a sub-pane's title", 1, {u"SUB"}},
  };
  const auto texts = PaintTexts(w, 2);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const int top = w.GetPaneTop(row.pane);
    std::vector<std::u16string> drawn;
    for (const DrawTextCall& c : texts) {
      if (c.rect.top != top || c.rect.bottom != top + CFenShiWnd::kTitleRow) continue;
      drawn.push_back(c.text);
      const int end = c.rect.left + 8 * int(c.text.size());
      EXPECT_LE(end, std::min<int>(c.rect.right, plotRight)) << CString(c.text).ToUtf8() << " is cut";
    }
    EXPECT_EQ(drawn, row.drawn);
  }
}

}  // namespace
