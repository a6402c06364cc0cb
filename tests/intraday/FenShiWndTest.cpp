// The intraday chart window: geometry, the day keys and their requests, panes, indicators, saved
// state and the reload timer, over the hub's real uptrend store filled through SaveUptrend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "FenShiTestKit.h"
#include "core/UserUsageHabit.h"
#include "drawlines/DrawLineRecord.h"
#include "marketdata/DataInterface.h"
#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"

namespace {

class FenShiWndTest : public FenShiTest {};

TEST_F(FenShiWndTest, GeometryHitTestSnapsAndTransforms) {
  CFenShiWnd w;
  w.m_nWidth = 800;
  w.m_nHeight = 500;
  w.LayoutPanes();
  // One pane: 500 - 16 rows; the plot ends 6 rows above the pane's bottom; the strip follows.
  ASSERT_EQ(w.m_panes[0]->height, 484);
  EXPECT_EQ(w.GetPlotBottom(0), 478);
  EXPECT_EQ(w.m_nTimeStripTop, 485);
  const struct {
    int x, y;
    BOOL hit;
    int part;
  } hits[] = {
      {64, 100, TRUE, 0},   {65, 100, FALSE, -1},  {734, 100, FALSE, -1}, {735, 100, TRUE, 0},
      {0, 100, TRUE, 0},    {799, 100, TRUE, 0},   {100, 12, TRUE, 1},    {100, 13, TRUE, 2},
      {100, 478, TRUE, 2},  {100, 479, FALSE, -1}, {100, 490, FALSE, -1}, {-1, 100, FALSE, -1},
      {800, 100, FALSE, -1},
  };
  for (const auto& h : hits) {
    int pane = -1, part = -1;
    EXPECT_EQ(w.HitTest(h.x, h.y, &pane, &part), h.hit) << h.x << "," << h.y;
    if (h.hit) { EXPECT_EQ((std::vector<int>{pane, part}), (std::vector<int>{0, h.part})) << h.x << "," << h.y; }
  }

  w.m_dMinuteStep = 2.0;
  const struct {
    double x;
    int index;
  } snaps[] = {
      {86.0, 10}, {66 + 2 * 9.995, 10}, {66 + 2 * 10.005, 10}, {66 + 2 * 9.98, 9}, {66 + 2 * 10.98, 10},
      {66 - 2 * 0.995, -1}, {66.0, 0},
  };
  for (const auto& s : snaps) EXPECT_EQ(w.XToIndex(s.x), s.index) << s.x;
  w.m_dMinuteStep = 0;
  EXPECT_EQ(w.XToIndex(500), 0);

  KLinePane& p = *w.m_panes[0];
  p.minimum = p.maximum = 2350;
  EXPECT_EQ(w.ValueToY(2360, 0), 478.0);
  p.minimum = 2340;
  p.maximum = 2360;
  EXPECT_EQ(w.ValueToY(2360, 0), 13.0);
  const double perPixel = 20.0 / (484 - 19);
  for (float v : {2340.0f, 2343.21f, 2350.0f, 2359.99f}) EXPECT_NEAR(w.YToValue(w.ValueToY(v, 0), 0), v, perPixel) << v;
}

TEST_F(FenShiWndTest, DayKeysAskForTheirDaysAndTheRequestIsCancelledOnce) {
  BindFakes();
  for (int k = 6; k >= 1; --k) SaveDay(kDay - DWORD(k) * 86400, 2340, {Minute(kDay - DWORD(k) * 86400, 1, 2341)});
  SaveDay(kDay, 2345, {Minute(kDay, 1, 2351), Minute(kDay, 2, 2352)});
  const std::string key = std::to_string(0x080301) + " " + std::to_string(kGold) + " ";
  int first = 0;
  {
    CFenShiWnd w;
    Host(w);
    w.SetProduct(kGold, FALSE);  // inactive: nothing is read or asked for
    EXPECT_EQ(w.LoadedDays(), -1);
    EXPECT_EQ(UptrendCalls(), std::vector<std::string>{});
    first = MarketRequestCounter.load();
    w.SetActive(TRUE);
    EXPECT_EQ(UptrendCalls(), std::vector<std::string>{"uptrend " + std::to_string(first) + " " + std::to_string(kDay) + " -1"});
    EXPECT_EQ(w.LoadedDays(), 1);
    EXPECT_EQ(w.m_nRequestId, first);

    // The old id travels with every new request; the current day(s) read backward from yesterday
    // while the store is asked (its rule for day 0 without the current day).
    const std::string yesterday = std::to_string(kDay - 86400);
    const struct {
      const char* what;
      void (CFenShiWnd::*step)();
      int count;  // 0: SetDayCount is not used
      std::vector<std::string> calls;
      int loaded;
    } rows[] = {
        {"StepUp with one day", &CFenShiWnd::StepUp, 0, {}, 1},
        {"StepDown with one day", &CFenShiWnd::StepDown, 0,
         {"cancel " + key + std::to_string(first), "uptrend " + std::to_string(first + 1) + " " + yesterday + " -2"}, 2},
        {"six days", nullptr, 6,
         {"cancel " + key + std::to_string(first + 1), "uptrend " + std::to_string(first + 2) + " " + yesterday + " -6"},
         6},
        {"StepDown with six days", &CFenShiWnd::StepDown, 0, {}, 6},
    };
    for (const auto& row : rows) {
      if (row.step) (w.*row.step)();
      else w.SetDayCount(row.count);
      EXPECT_EQ(UptrendCalls(), row.calls) << row.what;
      EXPECT_EQ(w.LoadedDays(), row.loaded) << row.what;
    }
    journal.TakeLog();
    w.SetActive(FALSE);
    EXPECT_EQ(UptrendCalls(), std::vector<std::string>{"cancel " + key + std::to_string(first + 2)});
  }
  // The teardown does not cancel the cancelled request again: one line for it.
  const auto log = journal.TakeLog();
  const std::string line = "3 REQ Cancel, ID:" + std::to_string(first + 2) + ", CodeID:" + std::to_string(kGold) + ".";
  EXPECT_EQ(std::count(log.begin(), log.end(), line), 1);
}

TEST_F(FenShiWndTest, PastDaysStepToTheirNeighboursAndUpReturnsToTheCurrentDay) {
  const DWORD d1 = kDay - 86400, d2 = kDay - 2 * 86400, d3 = kDay - 3 * 86400;
  SaveDay(d3, 2300, {Minute(d3, 1, 2301)}, d2, d3 - 86400);
  SaveDay(d2, 2310, {Minute(d2, 1, 2311)}, d1, d3);
  SaveDay(d1, 2320, {Minute(d1, 1, 2321)}, 0, d2);
  SaveDay(kDay, 2330, {Minute(kDay, 1, 2331)});
  CFenShiWnd w;
  Host(w);
  w.SetActive(TRUE);
  w.SetProduct(kGold, FALSE);
  ASSERT_EQ(w.m_days->days[0].dayKey, kDay);
  EXPECT_FALSE(w.IsHistoryMode());
  // The view's command for one past day.
  w.m_nShownDay = int(d2);
  w.m_nDayCount = 1;
  ASSERT_TRUE(w.LoadData(TRUE, FALSE));
  EXPECT_TRUE(w.IsHistoryMode());
  const struct {
    const char* what;
    void (CFenShiWnd::*step)();
    DWORD shownDay;
  } rows[] = {
      {"down to the older day", &CFenShiWnd::StepDown, d3},
      {"up to the newer day", &CFenShiWnd::StepUp, d2},
      {"up again", &CFenShiWnd::StepUp, d1},
      {"up from the newest past day: the current day", &CFenShiWnd::StepUp, 0},
  };
  for (const auto& row : rows) {
    (w.*row.step)();
    EXPECT_EQ(DWORD(w.m_nShownDay), row.shownDay) << row.what;
    EXPECT_EQ(w.m_nDayCount, 1) << row.what;
    if (row.shownDay) { EXPECT_EQ(w.m_days->days[0].dayKey, row.shownDay) << row.what; }
  }
  // The next notice reads the current day again.
  w.UpdateData(kGold, FALSE);
  EXPECT_EQ(w.m_days->days[0].dayKey, kDay);
  EXPECT_FALSE(w.IsHistoryMode());
}

TEST_F(FenShiWndTest, NewSubPanesTakeUnusedEnabledSubPaneFormulas) {
  AddFormula(u"MAINF", u"A:C;", true, true);
  AddFormula(u"OFF", u"A:C;", false);
  AddFormula(u"F1", u"A:C;");
  AddFormula(u"F2", u"A:C;");
  AddFormula(u"F3", u"A:C;");
  const struct {
    const char* what;
    std::vector<int> shownBefore;  // sub-panes shown, with these names
    std::vector<CString> namesBefore;
    int count;
    std::vector<CString> names;  // of the shown sub-panes afterwards
  } rows[] = {
      {"one pane to three", {}, {}, 3, {u"F1", u"F2"}},
      {"F2 in use", {1}, {u"F2"}, 3, {u"F2", u"F1"}},
      {"to five: the list runs out, pane 4 keeps its name", {}, {}, 5, {u"F1", u"F2", u"F3", u"OLD"}},
      {"fewer: panes hide from the end", {1, 2, 3}, {u"F1", u"F2", u"F3"}, 2, {u"F1"}},
  };
  for (const auto& row : rows) {
    CFenShiWnd::ResetSnapshot();
    CFenShiWnd w;
    w.m_nWidth = 800;
    w.m_nHeight = 500;
    w.LoadSettings(nullptr, 0);
    w.m_subSets[3]->name = u"OLD";
    for (std::size_t i = 0; i < row.shownBefore.size(); ++i) {
      w.m_panes[std::size_t(row.shownBefore[i])]->shown = TRUE;
      w.m_subSets[std::size_t(row.shownBefore[i] - 1)]->name = row.namesBefore[i];
    }
    w.SetPaneCount(row.count);
    EXPECT_EQ(w.GetVisiblePaneCount(), row.count) << row.what;
    EXPECT_EQ(SubNames(w), row.names) << row.what;
    EXPECT_EQ(w.m_nCurrentSubPane, row.count > 1 ? 1 : -1) << row.what;
  }

  // The current count writes no snapshot: a flag changed behind the window's back stays out of it.
  CFenShiWnd w;
  w.m_nWidth = 800;
  w.m_nHeight = 500;
  w.LoadSettings(nullptr, 0);
  w.SetPaneCount(2);
  w.m_bCrossCursor = TRUE;
  w.SetPaneCount(2);
  EXPECT_EQ(Records(CFenShiWnd::GetSnapshot())[5].data[0], 0);
  w.SetPaneCount(1);
  EXPECT_EQ(Records(CFenShiWnd::GetSnapshot())[5].data[0], 1);
}

TEST_F(FenShiWndTest, ADraggedSplitterKeepsBothPanesAtTheMinimumAndALaterResizeTheProportions) {
  CFenShiWnd w;
  Host(w, 800, 500);
  w.SetPaneCount(2);
  // 500 - 16 - 1 rows: 381 for the price pane (weight 3.0), 102 for the sub-pane (0.8).
  ASSERT_EQ((std::vector<int>{w.m_panes[0]->height, w.m_panes[1]->height, w.m_panes[1]->splitterY}),
            (std::vector<int>{381, 102, 381}));
  auto mouse = [&](UINT msg, int x, int y) { screen->SendMessage(msg, 0, MAKELPARAM(WORD(x), WORD(y))); };
  const struct {
    const char* what;
    int toY;
    std::vector<int> heights;
  } rows[] = {
      {"far down: the sub-pane keeps 34 rows", 480, {449, 34}},
      {"far up: the price pane keeps 34 rows", 5, {34, 449}},
      {"a little down", 200, {200, 283}},
  };
  for (const auto& row : rows) {
    const int y = w.m_panes[1]->splitterY;
    mouse(WM_MOUSEMOVE, 300, y);
    mouse(WM_LBUTTONDOWN, 300, y);
    mouse(WM_MOUSEMOVE, 300, row.toY);
    mouse(WM_LBUTTONUP, 300, row.toY);
    EXPECT_EQ((std::vector<int>{w.m_panes[0]->height, w.m_panes[1]->height}), row.heights) << row.what;
    EXPECT_EQ(w.m_panes[0]->height + w.m_panes[1]->height, 483) << row.what;
    EXPECT_EQ(w.GetPaneTop(1), w.m_panes[0]->height + 1) << row.what;
  }
  // Twice the height: the panes keep their shares.
  screen->MoveChild(&w, RECT{0, 0, 800, 983});
  EXPECT_NEAR(double(w.m_panes[0]->height) / w.m_panes[1]->height, 200.0 / 283.0, 0.01);
  EXPECT_EQ(w.m_panes[0]->height + w.m_panes[1]->height, 983 - 17);
}

TEST_F(FenShiWndTest, SubPaneIndicatorsAreKeptInTheSettingsFileAndMainOnesOnlyInTheState) {
  AddFormula(u"F1", u"A:C;");
  AddFormula(u"F2", u"A:C;");
  AddFormula(u"MA1", u"A:C;", true, true);
  AddFormula(u"MA2", u"A:C;", true, true);
  CConfig::GetInstance()->SetLoginAccount(u"trader", u"", 0);
  CFenShiWnd w;
  w.m_nChartSlot = 2;
  Host(w);
  w.SetSubChartIndicator(u"NOSUCH");
  EXPECT_EQ(w.GetVisiblePaneCount(), 1);
  w.SetSubChartIndicator(u"F2");  // no current sub-pane: pane 1 shows and takes it
  EXPECT_EQ(SubNames(w), std::vector<CString>{u"F2"});
  EXPECT_EQ(GetSubIndicatorName(1, 2, 1), CString(u"F2"));
  w.SetSubChartIndicator(u"MA1");
  w.SetSubChartIndicator(u"MA2");  // without the overlay flag the main list holds one
  EXPECT_EQ(MainNames(w), std::vector<CString>{u"MA2"});
  w.SetIndicatorOverlay(TRUE);
  w.SetSubChartIndicator(u"MA1");
  w.SetSubChartIndicator(u"MA1");  // already there
  EXPECT_EQ(MainNames(w), (std::vector<CString>{u"MA2", u"MA1"}));
  EXPECT_EQ(GetSubIndicatorName(1, 2, 1), CString(u"F2"));  // main names stay out of the file

  CFenShiWnd later;
  later.m_nChartSlot = 2;
  later.LoadSettings(nullptr, 0);
  later.m_panes[1]->shown = TRUE;
  later.LoadSubIndicators();
  EXPECT_EQ(later.m_subSets[0]->name, CString(u"F2"));
  EXPECT_EQ(MainNames(later), (std::vector<CString>{u"MA2", u"MA1"}));  // from the class snapshot
  SetSubIndicatorName(1, 2, 2, u"GONE");  // no such formula: skipped
  later.LoadSubIndicators();
  EXPECT_EQ(later.m_subSets[1]->name, CString());
}

// The sub-panes a pane count shows, stored with it: a window that starts from its default pane
// (F2) and shows the count again shows the same indicators in the same panes.
TEST_F(FenShiWndTest, StoredSubPanesComeBackInTheirPanes) {
  AddFormula(u"F1", u"A:C;");
  AddFormula(u"F2", u"A:C;");
  AddFormula(u"F3", u"A:C;");
  CConfig::GetInstance()->SetLoginAccount(u"trader", u"", 0);
  const auto fromDefault = [](CFenShiWnd& w) {
    w.m_nChartSlot = 3;
    w.m_nWidth = 800;
    w.m_nHeight = 500;
    w.LoadSettings(nullptr, 0);
    w.m_panes[1]->shown = TRUE;
    w.m_subSets[0]->name = u"F2";
  };
  CFenShiWnd w;
  fromDefault(w);
  w.SetPaneCount(1);
  w.SetPaneCount(4);
  ASSERT_EQ(SubNames(w), (std::vector<CString>{u"F1", u"F2", u"F3"}));
  w.SaveSubIndicators();

  CFenShiWnd later;
  fromDefault(later);
  later.SetPaneCount(4);
  later.LoadSubIndicators();
  EXPECT_EQ(SubNames(later), (std::vector<CString>{u"F1", u"F2", u"F3"}));
}

TEST_F(FenShiWndTest, RestoredLinesStandOnlyWherePanesHaveNoFile) {
  CFenShiWnd w;
  Host(w);
  DrawLineItem restored;
  restored.type = 1;
  DrawLineItem fromFile;
  fromFile.type = 2;
  for (auto& m : managers) m.m_lines = {restored};
  managers[1].hasFile = true;
  managers[1].fileLines = {fromFile};
  w.SetProduct(kGold, TRUE);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(managers[i].m_lines.size(), 1u) << i;
    EXPECT_EQ(managers[i].m_lines[0].type, i == 1 ? 2 : 1) << i;
    EXPECT_EQ(managers[i].m_nLoads, 1) << i;
  }
  // A new product without keeping the state: each pane shows what its file holds.
  w.SetProduct(kCorn, FALSE);
  EXPECT_EQ(managers[1].m_lines.size(), 1u);
  EXPECT_EQ(managers[0].m_nLoads, 2);
}

TEST_F(FenShiWndTest, TheMinuteTimerReloadsOnceAPeriodAndTheFirstDataRunsTheSubPanesOnce) {
  AddFormula(u"F1", u"A:C;");
  SaveDay(kDay, 2345, {Minute(kDay, 1, 2351)});
  CFenShiWnd w;
  Host(w);
  w.SetPaneCount(2);
  w.SetActive(TRUE);
  w.SetProduct(kGold, FALSE);
  EXPECT_EQ(w.m_bFirstDataSeen, 0);
  journal.TakeLog();
  auto reloads = [&] {
    const auto log = journal.TakeLog();
    return std::count_if(log.begin(), log.end(),
                         [](const std::string& l) { return l.rfind("5 CFenShiWnd::UpdateData  nID=", 0) == 0; });
  };
  const std::int64_t runsBefore = CFormulaRegistry::GetRunCount();
  vclock::Advance(59000);
  PumpMessages();
  EXPECT_EQ(reloads(), 0);
  vclock::Advance(1000);
  PumpMessages();
  EXPECT_EQ(reloads(), 1);
  EXPECT_EQ(w.m_bFirstDataSeen, 1);
  // The first reload with days runs the sub-pane twice (the load and the first-data step), later
  // ones once.
  EXPECT_EQ(CFormulaRegistry::GetRunCount() - runsBefore, 2);
  vclock::Advance(60000);
  PumpMessages();
  EXPECT_EQ(reloads(), 1);
  EXPECT_EQ(CFormulaRegistry::GetRunCount() - runsBefore, 3);
  EXPECT_EQ(w.m_subSets[0]->lineCount, 1);
  // Notices for other products are ignored beyond their log line.
  w.UpdateData(kCorn, FALSE);
  EXPECT_EQ(reloads(), 1);
  EXPECT_EQ(CFormulaRegistry::GetRunCount() - runsBefore, 3);
  // A new minute record of the day buffers reads as empty.
  const UptrendPoint fresh;
  EXPECT_EQ((std::vector<double>{double(fresh.time), fresh.price, fresh.average, fresh.volume, double(fresh.value)}),
            (std::vector<double>{0, 0, 0, 0, -1}));
}

}  // namespace
