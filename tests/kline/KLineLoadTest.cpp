// Moving the K-line window through history over a fake store: scrolling with the retry from the
// other side, pages, blank slots, time linkage, overlays and the week test.
#include <gtest/gtest.h>

#include "FakeKLineStore.h"
#include "chartwnd/ScreenTestKit.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "kline/KLineWnd.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/PrivateProfile.h"
#include "support/TempHome.h"

namespace {

// The tests fill the fake store with bars, move a window through them and compare the times of the
// first and last shown bars with stored indexes. They also check the store's log of reads, where a
// positive count reads forward from a position and a negative one reads backward. The log keeps
// growing, so a test notes its size just before the action and looks only at what was added. The
// fixed window width makes the expected counts exact. The week test at the end needs no window and
// calls a static function with plain dates.
constexpr int kKLineLoadGold = 0x313031;
constexpr int kKLineLoadSilver = 0x414741;
constexpr const char* kKLineLoadIni = "UserData/alice/setting.ini";

class KLineLoadTest : public ScreenTest {
 protected:
  void SetUp() override {
    CMessageQueue::Instance().Open();
    ScreenTest::SetUp();
    ResetKLineWndShared();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    home.MakeDir("UserData/alice");
    store.AddProduct(kKLineLoadGold, 2);
    store.AddProduct(kKLineLoadSilver, 3);
    store.AddFormula(u"MACD");
  }
  void TearDown() override {
    // The shared state and the configuration are cleared only after the windows are gone, so that
    // the next test starts without this one's settings.
    ScreenTest::TearDown();  // the screen goes first: it keeps pointers to the windows
    windows.clear();
    ResetKLineWndShared();
    delete CConfig::GetInstance();
  }
  // An active 800-pixel window (105 slots, 85 bars with the blank slots) on a product.
  CKLineWnd& Open(int product = kKLineLoadGold, int period = 5, int slot = 1) {
    auto w = std::make_unique<CKLineWnd>();
    w->m_nChartSlot = slot;
    screen.AddChild(w.get(), nullptr, TRUE, RECT{0, 0, 800, 400});
    // The period is set before the window becomes active and gets its product, so the first load
    // already uses it.
    w->m_nPeriod = period;
    w->SetActive(TRUE);
    w->SetProduct(product, FALSE);
    windows.push_back(std::move(w));
    return *windows.back();
  }
  // Turns a bar index into its time, so that expectations can be written as indexes. It looks at
  // the series as it is now, so an index refers to whatever the test stored last. at() throws for
  // a product without bars, and [] could not be used in a const method.
  std::uint32_t T(int product, int index) const { return store.bars.at(product)[std::size_t(index)].time; }
  static std::uint32_t First(const CKLineWnd& w) { return w.Bar(w.m_kline.windowStart).time; }
  // The loaded series may hold bars before the shown ones, so both ends are counted from
  // windowStart and not from bar 0.
  static std::uint32_t Last(const CKLineWnd& w) { return w.Bar(w.m_kline.windowStart + w.m_kline.count - 1).time; }
  std::string Stored(const char16_t* section, const char16_t* key) const {
    return GetProfileStringValue(section, key, u"<missing>", CString::FromUtf8(home.Path(kKLineLoadIni))).ToUtf8();
  }

  TempHome home;
  FakeKLineStore store;
  std::vector<std::unique_ptr<CKLineWnd>> windows;
};

TEST_F(KLineLoadTest, ScrollingBackPastTheOldestBarShowsAFullScreenFromIt) {
  struct Row {
    const char* what;
    int bars;            // stored
    int anchor;          // index of the anchor bar
    BOOL exclusive;
    std::size_t reads;   // made by the scroll
    int first, last;     // indexes of the first and last shown bar
    bool reachesNewest;
  };
  // A full screen is 85 bars. Before anchor 40 there are only 40 bars, so a second read runs
  // forward from bar 0 and shows 0 to 84. With 30 bars, 0 to 20 is too short and the second read
  // brings all 30. Before anchor 150 there are enough, and one read shows 65 to 149.
  const Row rows[] = {
      {"retry forward from the oldest bar", 200, 40, TRUE, 2, 0, 84, false},
      {"the retry is short too: no second retry", 30, 20, FALSE, 2, 0, 29, true},
      {"enough bars: no retry, the anchor bar dropped", 200, 150, TRUE, 1, 65, 149, false},
  };
  for (const Row& row : rows) {
    // AddBars appends to an existing series, so the old one is cleared to give each row exactly
    // its own number of bars.
    store.bars.clear();
    store.AddBars(kKLineLoadGold, row.bars);
    CKLineWnd& w = Open();
    // Taken after Open, whose own loading would otherwise count as part of the scroll.
    const std::size_t before = store.reads.size();
    EXPECT_TRUE(w.ScrollTo(T(kKLineLoadGold, row.anchor), row.exclusive, FALSE)) << row.what;
    EXPECT_EQ(store.reads.size() - before, row.reads) << row.what;
    EXPECT_EQ(First(w), T(kKLineLoadGold, row.first)) << row.what;
    EXPECT_EQ(Last(w), T(kKLineLoadGold, row.last)) << row.what;
    // The anchor is the one scrolled to, whatever the retry loaded, unless the newest bar came.
    EXPECT_EQ(std::uint32_t(w.m_nAnchorTime), row.reachesNewest ? 0u : T(kKLineLoadGold, row.anchor)) << row.what;
    EXPECT_EQ(w.m_bExclusive, row.reachesNewest ? FALSE : row.exclusive) << row.what;
    // The retry reads forward, but the window keeps the direction of the scroll that was asked
    // for.
    EXPECT_FALSE(w.m_bForward) << row.what;
    if (row.reads == 2) {
      EXPECT_EQ(store.reads.back().pos, T(kKLineLoadGold, 0)) << row.what;
      EXPECT_GT(store.reads.back().num, 0) << row.what;
      // The retry must not send a new request; it uses what the store already has.
      EXPECT_FALSE(store.reads.back().request) << row.what;
    }
    // The row that reaches the newest bar is left out because its anchor was reset to 0, so the
    // same time would no longer be the same anchor.
    if (!row.reachesNewest) {
      // The same anchor again loads nothing.
      EXPECT_FALSE(w.ScrollTo(T(kKLineLoadGold, row.anchor), row.exclusive, FALSE)) << row.what;
      EXPECT_EQ(store.reads.size() - before, row.reads) << row.what;
    }
  }
}

TEST_F(KLineLoadTest, AForwardExclusiveAnchorDropsItsBarFromTheFront) {
  store.AddBars(kKLineLoadGold, 300);
  CKLineWnd& w = Open();
  EXPECT_TRUE(w.ScrollTo(T(kKLineLoadGold, 50), TRUE, TRUE));
  // One bar more than the 85 shown is read to make up for the dropped anchor: 50 to 135 is 86
  // bars, and 51 to 135 remain.
  EXPECT_EQ(store.reads.back().num, 86);
  EXPECT_EQ(w.m_kline.count, 85);
  EXPECT_EQ(First(w), T(kKLineLoadGold, 51));
  EXPECT_EQ(Last(w), T(kKLineLoadGold, 135));
}

TEST_F(KLineLoadTest, ANewBarMovesTheNewestEndButNotAViewOfThePast) {
  store.AddBars(kKLineLoadGold, 200);
  CKLineWnd& newest = Open();
  CKLineWnd& past = Open();
  // This anchor pins the last shown bar to index 100. The other window has anchor 0, which stands
  // for the newest end and so moves when bar 200 arrives.
  past.ScrollTo(T(kKLineLoadGold, 100), FALSE, FALSE);
  store.AddBars(kKLineLoadGold, 1, 500);
  newest.UpdateData(kKLineLoadGold, FALSE);
  past.UpdateData(kKLineLoadGold, FALSE);
  EXPECT_EQ(Last(newest), T(kKLineLoadGold, 200));
  EXPECT_EQ(Last(past), T(kKLineLoadGold, 100));
}

TEST_F(KLineLoadTest, PagesMoveByHalfOrWholeScreens) {
  store.AddBars(kKLineLoadGold, 400);
  CKLineWnd& w = Open();  // bars 315..399
  struct Row {
    const char* what;
    void (CKLineWnd::*page)();
    bool reads;
    int pos;  // index of the anchor bar asked for
    int num;
  };
  // Each page starts where the last one ended, and its anchor bar is dropped. From 315 to 399 the
  // middle is 315 + 85 / 2 = 357, giving 272 to 356. A whole page left gives 187 to 271, half
  // right from 229 gives 230 to 314, and whole right from 314 is back at 315 to 399.
  const Row rows[] = {
      {"right at the newest: nothing", &CKLineWnd::ScrollHalfPageRight, false, 0, 0},
      {"half left from the middle bar", &CKLineWnd::ScrollHalfPageLeft, true, 357, -86},
      {"whole left from the first bar", &CKLineWnd::ScrollPageLeft, true, 272, -86},
      {"half right", &CKLineWnd::ScrollHalfPageRight, true, 229, 86},
      {"whole right from the last bar", &CKLineWnd::ScrollPageRight, true, 314, 86},
  };
  for (const Row& row : rows) {
    const std::size_t before = store.reads.size();
    (w.*row.page)();
    EXPECT_EQ(store.reads.size() - before, row.reads ? 1u : 0u) << row.what;
    if (!row.reads) continue;
    EXPECT_EQ(store.reads.back().pos, T(kKLineLoadGold, row.pos)) << row.what;
    EXPECT_EQ(store.reads.back().num, row.num) << row.what;
  }
  // Without a product nothing pages.
  windows.push_back(std::make_unique<CKLineWnd>());
  // This window is on the screen but has no product, so there is no bar to take an anchor from.
  CKLineWnd* empty = windows.back().get();
  screen.AddChild(empty, nullptr, TRUE, RECT{0, 0, 800, 400});
  const std::size_t before = store.reads.size();
  empty->ScrollPageLeft();
  empty->ScrollHalfPageLeft();
  EXPECT_EQ(store.reads.size(), before);
}

TEST_F(KLineLoadTest, BlankSlotsRightOfTheNewestBar) {
  struct Row {
    const char* what;
    int stored;
    int startBlank;
    bool scrolledBack;
    int set;
    int blankAfter;
    int lastShown;  // index; -1: the newest
    int count;
  };
  // The window has 105 slots, so 20 blank ones leave 85 bars. With 50 stored bars the blank slots
  // are given up and all 50 are shown. In the scrolled-back row the first call only brings the
  // view back to the newest bar, and the blank count stays 0.
  const Row rows[] = {
      {"20 to 0 fills the slots with older bars", 400, 20, false, 0, 0, -1, 105},
      {"0 to 20 while scrolled back only returns to the newest", 400, 0, true, 20, 0, -1, 105},
      {"0 to 20 at the newest leaves 20 slots", 400, 0, false, 20, 20, -1, 85},
      {"too few bars for the slots: back to 0", 50, 0, false, 20, 0, -1, 50},
      {"the same value changes nothing", 400, 20, false, 20, 20, -1, 85},
  };
  for (const Row& row : rows) {
    store.bars.clear();
    store.AddBars(kKLineLoadGold, row.stored);
    CKLineWnd& w = Open();
    // The starting state is set through the field and a reload, so that SetRightBlankBars runs
    // only once, as the call under test.
    w.m_nRightBlankBars = row.startBlank;
    w.LoadKLines(0, TRUE, TRUE, FALSE);
    if (row.scrolledBack) w.ScrollTo(T(kKLineLoadGold, 150), FALSE, FALSE);
    w.SetRightBlankBars(row.set);
    EXPECT_EQ(w.m_nRightBlankBars, row.blankAfter) << row.what;
    EXPECT_EQ(Last(w), T(kKLineLoadGold, row.lastShown < 0 ? row.stored - 1 : row.lastShown)) << row.what;
    EXPECT_EQ(w.m_kline.count, row.count) << row.what;
    // Zero means the view is tied to the newest bar, which must hold even for the row that had
    // scrolled to bar 150.
    EXPECT_EQ(w.m_nAnchorTime, 0) << row.what;
  }
}

TEST_F(KLineLoadTest, LinkedWindowsFollowTheOneScrolledLast) {
  store.AddBars(kKLineLoadGold, 400);
  store.AddBars(kKLineLoadSilver, 400);
  CKLineWnd& five = Open(kKLineLoadGold, 1);
  CKLineWnd& one = Open(kKLineLoadGold, 35);
  CKLineWnd& fifteen = Open(kKLineLoadGold, 2);
  CKLineWnd& sameFive = Open(kKLineLoadGold, 1);
  CKLineWnd& day = Open(kKLineLoadGold, 5);
  CKLineWnd& silver = Open(kKLineLoadSilver, 1);
  // Linkage is turned on once all windows are open, and for the day and silver windows too, so
  // that they stay behind because of their period or product and not because the flag is off.
  for (CKLineWnd* w : {&five, &one, &fifteen, &sameFive, &day, &silver}) w->m_bLinkage = TRUE;
  // The day window scrolled first: day periods never lead.
  day.ScrollHalfPageLeft();
  EXPECT_FALSE(day.m_bLinkagePending);
  EXPECT_EQ(one.m_nAnchorTime, 0);
  // Taken after the day window's own scroll, so that its read is not counted with the linked ones.
  const std::size_t before = store.reads.size();
  five.ScrollPageLeft();
  const std::uint32_t first = First(five);
  EXPECT_FALSE(five.m_bLinkagePending);
  struct Row {
    const char* what;
    CKLineWnd* w;
    // Expected only for a follower of another period, where the leader's time need not be the
    // start of a bar.
    bool follows;
    BOOL align;
  };
  const Row rows[] = {
      {"1 minute", &one, true, TRUE},   {"15 minutes", &fifteen, true, TRUE}, {"same period", &sameFive, true, FALSE},
      {"day", &day, false, FALSE},      {"other product", &silver, false, FALSE},
  };
  for (const Row& row : rows) {
    if (!row.follows) {
      EXPECT_NE(First(*row.w), first) << row.what;
      continue;
    }
    // The fake store keeps one series per product whatever the period, so even windows of
    // different periods can show exactly the same first time.
    EXPECT_EQ(First(*row.w), first) << row.what;
    EXPECT_EQ(row.w->m_bAlign, row.align) << row.what;
  }
  // The leader's read and one new request per follower.
  EXPECT_EQ(store.reads.size() - before, 4u);
  // The leader's read is at index before, so the followers' start one later. Each reads forward
  // from the leader's first shown bar, which lines the windows up at their left edges.
  for (std::size_t i = before + 1; i < store.reads.size(); ++i) {
    EXPECT_TRUE(store.reads[i].request);
    EXPECT_EQ(store.reads[i].pos, first);
    EXPECT_GT(store.reads[i].num, 0);
  }
}

TEST_F(KLineLoadTest, CustomPeriodsFollowWithAlignmentUnlessTheirCountMatches) {
  store.AddBars(kKLineLoadGold, 400);
  CKLineWnd& lead = Open(kKLineLoadGold, 16);
  CKLineWnd& sameN = Open(kKLineLoadGold, 16);
  CKLineWnd& otherN = Open(kKLineLoadGold, 16);
  // All three windows have period 16, so only the custom count tells this one apart from the
  // leader.
  otherN.m_nCustomMinutes = 3;
  for (CKLineWnd* w : {&lead, &sameN, &otherN}) w->m_bLinkage = TRUE;
  lead.ScrollPageLeft();
  EXPECT_FALSE(sameN.m_bAlign);
  EXPECT_TRUE(otherN.m_bAlign);
  EXPECT_EQ(First(sameN), First(lead));
}

TEST_F(KLineLoadTest, OverlaysAskForTheMainSpanSteppingBackUntilBarsCome) {
  store.AddBars(kKLineLoadGold, 200);
  store.AddBars(kKLineLoadSilver, 197);  // the silver series ends three days before gold's
  CKLineWnd& w = Open();
  const std::size_t before = store.reads.size();
  w.SetOverlay(kKLineLoadSilver);
  EXPECT_EQ(w.m_nCoordinateType, 1);
  EXPECT_EQ(Stored(u"Chart1", u"OverlayID"), std::to_string(kKLineLoadSilver));
  ASSERT_EQ(store.reads.size() - before, 4u);
  // The end steps back one bar at a time while the start stays put: 199 - 86 + 1 and 196 - 83 + 1
  // are both 114. The first three positions have no silver bar; the fourth, 196, is silver's last
  // and yields 83 bars.
  const int expectedNums[] = {-86, -85, -84, -83};
  for (int i = 0; i < 4; ++i) {
    const FakeKLineRead& read = store.reads[before + std::size_t(i)];
    EXPECT_EQ(read.codeId, kKLineLoadSilver);
    EXPECT_EQ(read.pos, T(kKLineLoadGold, 199 - i));
    EXPECT_EQ(read.num, expectedNums[i]);
    EXPECT_TRUE(read.request);
  }
  EXPECT_EQ(w.m_overlays[0]->series.count, 83);
  // Of the own product nothing happens.
  w.SetOverlay(kKLineLoadGold);
  EXPECT_EQ(w.m_overlays[0]->productId, kKLineLoadSilver);
  // Removing the selected overlay keeps "OverlayID"; clearing writes 0.
  w.m_pSelectedOverlay = w.m_overlays[0].get();
  w.RemoveSelectedOverlay();
  EXPECT_TRUE(w.m_overlays.empty());
  EXPECT_EQ(w.m_nCoordinateType, 0);
  EXPECT_EQ(Stored(u"Chart1", u"OverlayID"), std::to_string(kKLineLoadSilver));
  // The overlay is put back because the removal above emptied the list, and ClearOverlays should
  // have something to clear.
  w.SetOverlay(kKLineLoadSilver);
  w.ClearOverlays();
  EXPECT_EQ(w.m_nCoordinateType, 0);
  EXPECT_EQ(Stored(u"Chart1", u"OverlayID"), "0");
}

TEST_F(KLineLoadTest, AnOverlayOfTheMainProductNeverSendsANewRequest) {
  store.AddBars(kKLineLoadGold, 200);
  CKLineWnd& w = Open();
  auto own = std::make_unique<OverlayEntry>();
  own->productId = kKLineLoadGold;
  // Added to the list by hand because SetOverlay ignores the window's own product.
  w.m_overlays.push_back(std::move(own));
  w.LoadKLines(0, TRUE, TRUE, FALSE);
  EXPECT_EQ(store.reads.back().codeId, kKLineLoadGold);
  EXPECT_FALSE(store.reads.back().request);
  EXPECT_EQ(store.reads.back().activeId, 0);
}

TEST_F(KLineLoadTest, AnUnknownPeriodLengthGivesNoOverlayBars) {
  store.AddBars(kKLineLoadGold, 200);
  store.AddBars(kKLineLoadSilver, 200);
  CKLineWnd& w = Open();
  w.SetOverlay(kKLineLoadSilver);
  // Makes sure there were bars before, so that the -1 below shows they were discarded.
  ASSERT_GT(w.m_overlays[0]->series.count, 0);
  w.m_nPeriod = 16;
  w.m_nCustomMinutes = 0;  // as a damaged saved state could leave it
  const std::size_t before = store.reads.size();
  // Called directly, so that no read of the main series is mixed into the count. Without a period
  // length no span can be worked out, and the store must not be asked at all.
  w.LoadOverlayBars(kKLineLoadSilver, FALSE);
  EXPECT_EQ(w.m_overlays[0]->series.count, -1);
  EXPECT_EQ(store.reads.size(), before);
}

TEST(KLineWeekTest, TwoDatesShareAWeek) {
  // The day of the year counts from 0, so 1 January is 0, and weekdays run from Monday as 1 to
  // Saturday as 6.
  auto D = [](int y, int m, int d, int doy, int wd) {
    DateParts p;
    p.year = y, p.month = m, p.day = d, p.dayOfYear = doy, p.weekday = wd;
    return p;
  };
  struct Row {
    DateParts a, b;
    BOOL same;
  };
  // Dates in one week are less than seven days apart and their weekdays rise with the date. 3 and
  // 7 June are 158 - 154 = 4 days apart, Monday to Friday. 7 and 10 June are only 3 apart, but the
  // weekday falls from 5 to 1. The 2023 and 2025 dates have the same day of the year, so the year
  // has to count as well.
  const Row rows[] = {
      {D(2024, 12, 31, 365, 2), D(2025, 1, 2, 1, 4), TRUE},    // Tuesday and Thursday across the year
      {D(2025, 1, 2, 1, 4), D(2024, 12, 31, 365, 2), TRUE},    // either order
      {D(2024, 12, 28, 362, 6), D(2024, 12, 30, 364, 1), FALSE},  // Saturday, then Monday
      {D(2024, 6, 3, 154, 1), D(2024, 6, 7, 158, 5), TRUE},
      {D(2024, 6, 7, 158, 5), D(2024, 6, 10, 161, 1), FALSE},
      {D(2024, 6, 3, 154, 1), D(2024, 6, 10, 161, 1), FALSE},   // seven days apart
      {D(2024, 12, 27, 361, 5), D(2025, 1, 3, 2, 5), FALSE},    // 3 - 27 + 31 = 7
      {D(2023, 6, 3, 153, 6), D(2025, 6, 3, 153, 2), FALSE},    // two years apart
      {D(2024, 11, 30, 334, 6), D(2025, 1, 1, 0, 3), FALSE},    // adjacent years, not December and January
  };
  for (const Row& row : rows)
    EXPECT_EQ(CKLineWnd::IsSameWeek(row.a, row.b), row.same) << row.a.year << "-" << row.a.month << "-" << row.a.day
                                                             << " / " << row.b.year << "-" << row.b.month << "-"
                                                             << row.b.day;
}

}  // namespace
