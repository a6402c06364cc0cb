// The K-line window on a test screen over a fake K-line store: period and axis settings with their
// setting.ini keys, panes, the chart contract, bar loading, zoom, timers and teardown.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeKLineStore.h"
#include "chartwnd/ScreenTestKit.h"
#include "chartwnd/TitleWnd.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "drawlines/DrawLineFile.h"
#include "drawlines/KlineDrawLineMgr.h"
#include "kline/KLineOrderLines.h"
#include "kline/KLineWnd.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/WndHarness.h"
#include "support/TempHome.h"

namespace {

// Ids of the two products SetUp registers, with 2 and 3 digits, so that a test can tell from
// m_nDigits which product a window took over.
constexpr int kKLineWndGold = 0x313031;
constexpr int kKLineWndSilver = 0x414741;
// Relative to the temporary home. The account folder must match the login account and the
// directory made in SetUp, or Stored() and home.Write() look at another file than the window does.
constexpr const char* kKLineWndIni = "UserData/alice/setting.ini";

// Opens what the tests look at.
class TestKLineWnd : public CKLineWnd {
 public:
  using CKLineWnd::AnimationRect;
};

// Members are destroyed in reverse order of declaration, so the windows would go before the
// managers, title and order lines they hold raw pointers to. TearDown already clears them
// explicitly; keep both when adding a member that a window points to.
class KLineWndTest : public ScreenTest {
 protected:
  void SetUp() override {
    CMessageQueue::Instance().Open();  // a test before may have shut the queue down
    ScreenTest::SetUp();
    // Settings shared between windows outlive a test. Without this a new window would start from
    // what an earlier test left and not from its defaults.
    ResetKLineWndShared();
    // The login comes before any window is opened, because the per-account setting.ini is read
    // while a window is created.
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    home.MakeDir("UserData/alice");
    // The program folder's loading animation, as the build writes it.
    const std::filesystem::path gif = std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "load.gif";
    std::error_code ec;
    // The error_code overload keeps a failed copy from throwing. Tests that don't look at the
    // animation still run then, and the one that does fails on its own expectation.
    std::filesystem::copy_file(gif, home.Path("load.gif"), ec);
    // The second argument is the number of digits the window later shows in m_nDigits.
    store.AddProduct(kKLineWndGold, 2);
    store.AddProduct(kKLineWndSilver, 3);
    // Arguments are the name, whether the formula belongs to the main pane, and whether it is
    // enabled. The order of registration counts: sub-panes are filled in it, so moving a line
    // changes the names expected in the pane count test.
    store.AddFormula(u"MA", true);
    store.AddFormula(u"MACD");
    store.AddFormula(u"KDJ", false, false);
    store.AddFormula(u"RSI");
    store.AddFormula(u"VOL");
    store.AddFormula(u"BOLL", true);
    // Index and pane number agree for the managers, with 0 as the main pane. Tests rely on this
    // when they pick managers[2] or managers[3] to stand for a pane.
    for (int i = 0; i < 5; ++i) {
      managers[i].m_nPane = i;
      managerPointers[i] = &managers[i];
    }
  }
  void TearDown() override {
    ScreenTest::TearDown();  // the screen goes first: it keeps pointers to the windows
    // Destroys the windows while the store, managers and title still exist, since a window that
    // has a product cancels its request in the store as it goes.
    windows.clear();
    ResetKLineWndShared();
    delete CConfig::GetInstance();
  }
  // A window of 300 x 200 at (0, 0) with the links a view sets, created on the screen.
  TestKLineWnd& Open(int slot = 1, RECT rect = RECT{0, 0, 300, 200}, CKlineDrawLineMgr** lineManagers = nullptr) {
    auto w = std::make_unique<TestKLineWnd>();
    // The links and the slot are set before AddChild, because creation already uses them: the slot
    // chooses the ChartN section that is read, and the title bar is told the drawing style.
    w->m_nChartSlot = slot;
    w->m_pTitleWnd = &title;
    w->m_ppDrawLineMgrs = lineManagers ? lineManagers : managerPointers;
    w->m_pOrderLines = &orderLines;
    screen.AddChild(w.get(), nullptr, TRUE, rect);
    // The vector owns the windows through pointers, so a reference returned earlier stays valid
    // when a later Open makes the vector grow.
    windows.push_back(std::move(w));
    return *windows.back();
  }
  // Reads the file itself and not the window's fields, so it proves that a setter wrote its key.
  // An absent key comes back as <missing>, which differs from a stored 0 or an empty value.
  std::string Stored(const char16_t* section, const char16_t* key) const {
    return GetProfileStringValue(section, key, u"<missing>", CString::FromUtf8(home.Path(kKLineWndIni))).ToUtf8();
  }
  // Tests compare this count before and after a call; the difference tells whether the call saved
  // the settings for later windows.
  int Snapshots() const { return GetKLineWndShared().snapshotCount; }

  TempHome home;
  FakeKLineStore store;
  CTitleWnd title;
  CKlineDrawLineMgr managers[5];
  CKlineDrawLineMgr* managerPointers[5] = {};
  CKlineDrawLineMgr others[5];  // a second window's
  // Pointers to the second set, for a test that opens two windows and must see that drawn lines
  // stay with the first.
  CKlineDrawLineMgr* otherPointers[5] = {&others[0], &others[1], &others[2], &others[3], &others[4]};
  CKLineOrderLines orderLines;
  std::vector<std::unique_ptr<TestKLineWnd>> windows;
};

TEST_F(KLineWndTest, DefaultsGiveTheDayPeriodAndMacdInTheFirstSubPane) {
  TestKLineWnd& w = Open();
  // Kind 5 is the day period. The bar width of 5 and gap of 2 give the 7 pixels per bar on which
  // the capacities in later tests are based.
  EXPECT_EQ(w.m_nPeriod, 5);
  EXPECT_EQ(w.m_nBarWidth, 5);
  EXPECT_EQ(w.m_nBarGap, 2);
  EXPECT_EQ(w.m_nCustomMinutes, 8);
  EXPECT_EQ(w.m_nCustomHours, 2);
  EXPECT_EQ(w.m_nCustomDays, 5);
  EXPECT_EQ(w.m_subSets[0]->name, CString(u"MACD"));
  EXPECT_TRUE(w.m_panes[0]->shown && w.m_panes[1]->shown);
  EXPECT_FALSE(w.m_panes[2]->shown);
  EXPECT_EQ(w.m_nRequestedPanes, 2);
  EXPECT_EQ(w.m_nCurrentSubPane, 1);
  // The splitters exist on the screen, shown with their panes.
  for (int i = 1; i < 5; ++i) {
    // Panes 1 to 4 are looked up by the address of their splitter. All four nodes exist from the
    // start, and just the one of pane 1 is visible, as that is the sub-pane shown by default.
    const VirtualWndNode* node = screen.FindNode(&w.m_panes[std::size_t(i)]->splitter);
    ASSERT_NE(node, nullptr) << i;
    EXPECT_EQ(bool(node->visible), i == 1) << i;
  }
  EXPECT_EQ(GetKLineWndShared().liveWindows, std::vector<CKLineWnd*>{&w});
}

TEST_F(KLineWndTest, WithoutAnEnabledMacdTheFirstEnabledFormulaIsTaken) {
  struct Row {
    const char* what;
    bool macdEnabled;
    bool macdRegistered;
    const char16_t* expected;
  };
  for (const Row& row : {Row{"disabled", false, true, u"MA"}, Row{"missing", true, false, u"MA"}}) {
    // Each row needs a window that picks its formula afresh, so nothing may be carried over from
    // the row before.
    ResetKLineWndShared();
    // The fixture's store holds an enabled MACD, which would always win. This one takes its place
    // for the row and offers MA plus, in the first row, a disabled MACD.
    FakeKLineStore local;
    local.AddFormula(u"MA", true);
    if (row.macdRegistered) local.AddFormula(u"MACD", false, row.macdEnabled);
    TestKLineWnd& w = Open();
    // MA is registered as a main-pane formula and is still accepted here: the fallback asks
    // whether a formula is enabled, not which pane it belongs to.
    EXPECT_EQ(w.m_subSets[0]->name, CString(row.expected)) << row.what;
    EXPECT_TRUE(w.m_panes[1]->shown) << row.what;
  }
}

TEST_F(KLineWndTest, StoredTypesOutsideTheirRangeLoadAsZero) {
  struct Row {
    const char* stored;
    int klineType;
    int coordinate;
    int styleCommand;  // the title bar's drawing-style entry
  };
  // Types 0 to 6 are accepted, so 9 and -2 load as 0. The axis accepts 0 and 1 from the file; 2 is
  // a valid axis in memory but loads as 0. The title entry is not the type plus a fixed base: type
  // 0 gives 33471 and type 6 gives 33477, but type 4 gives 33474.
  const Row rows[] = {
      {"KlineType=4\nCoordinateType=1\n", 4, 1, 33474},
      {"KlineType=9\nCoordinateType=2\n", 0, 0, 33471},
      {"KlineType=-2\nCoordinateType=-1\n", 0, 0, 33471},
      {"KlineType=6\nCoordinateType=0\nCoordinateReverse=1\n", 6, 0, 33477},
  };
  for (const Row& row : rows) {
    // Makes the window read setting.ini for this row and not start from settings shared by an
    // earlier one.
    ResetKLineWndShared();
    home.Write(kKLineWndIni, std::string("[Chart2]\n") + row.stored);
    // Slot 2 matches the [Chart2] section written just above; with another slot the stored values
    // would not be found.
    TestKLineWnd& w = Open(2);
    EXPECT_EQ(w.m_nKlineType, row.klineType) << row.stored;
    EXPECT_EQ(w.m_nCoordinateType, row.coordinate) << row.stored;
    EXPECT_EQ(title.m_nSelectedStyle, row.styleCommand) << row.stored;
  }
  // The last window belongs to the last row, the one whose text sets CoordinateReverse=1.
  EXPECT_TRUE(windows.back()->m_bReverse);
}

TEST_F(KLineWndTest, SettersWriteTheirKeysToTheHostingChartsSection) {
  TestKLineWnd& w = Open(3);
  struct Row {
    const char* what;
    std::function<void()> call;
    const char16_t* key;
    std::string stored;
  };
  // The rows share one window and one file, so their order matters. The refused type 7 must find
  // the 3 stored by the row before it, and the log axis must find the 1 of the percent row still
  // in the file.
  const Row rows[] = {
      {"kline type 3", [&] { w.SetKlineType(3); }, u"KlineType", "3"},
      {"kline type 7 is refused", [&] { w.SetKlineType(7); }, u"KlineType", "3"},
      {"percent axis", [&] { w.SetCoordinateType(1); }, u"CoordinateType", "1"},
      {"log axis lasts in memory only", [&] { w.SetCoordinateType(2); }, u"CoordinateType", "1"},
      {"reverse", [&] { w.SetCoordinateReverse(TRUE); }, u"CoordinateReverse", "1"},
      {"sub-pane reverse", [&] { w.SetSubCoordinateReverse(TRUE); }, u"FuTuCoordinateReverse", "1"},
  };
  for (const Row& row : rows) {
    const int before = Snapshots();
    row.call();
    EXPECT_EQ(Stored(u"Chart3", row.key), row.stored) << row.what;
    // The word "refused" in a row's text is what exempts it from the snapshot check, so rewording
    // that text changes what is tested. Other rows must save exactly one snapshot, the log axis
    // included, although its key stays as it was.
    if (std::string(row.what).find("refused") == std::string::npos) { EXPECT_EQ(Snapshots(), before + 1) << row.what; }
  }
  EXPECT_EQ(w.m_nKlineType, 3);
  EXPECT_EQ(w.m_nCoordinateType, 2);
  // The window sits in slot 3, so Chart1 must stay untouched.
  EXPECT_EQ(Stored(u"Chart1", u"KlineType"), "<missing>");
  // The reverse flag makes the main pane's drawn lines follow.
  EXPECT_GE(managers[0].m_nPointUpdates, 1);
}

TEST_F(KLineWndTest, SetPeriodAppliesChangesAndCustomPeriodsAlways) {
  store.AddBars(kKLineWndGold, 50);
  TestKLineWnd& w = Open();
  // Activated before the product is set, so that SetProduct and later SetPeriod calls read the
  // store at once. An inactive window would read nothing and the counts below would stay still.
  w.SetActive(TRUE);
  w.SetProduct(kKLineWndGold, FALSE);
  struct Row {
    const char* what;
    int startKind;
    int startN;  // of kind 16
    int kind;
    BOOL takeCustomN;
    int configN;  // CConfig's minutes N
    bool applied;
    int expectedKind;
    int expectedN;
    int captionN;
  };
  // The day period chosen again does nothing, while kind 16 is applied even when it is current,
  // because its N may have changed: with takeCustomN, 8 becomes the configured 12; without it, 8
  // stays. A count of 0 is unusable and becomes the configured 9 even without takeCustomN. The
  // caption gets a count just where takeCustomN was given with kind 16, otherwise 0.
  const Row rows[] = {
      {"same day period", 5, 8, 5, TRUE, 8, false, 5, 8, 0},
      {"five minutes", 5, 8, 1, FALSE, 8, true, 1, 8, 0},
      {"same custom period takes the new N", 16, 8, 16, TRUE, 12, true, 16, 12, 12},
      {"same custom period keeps N without takeCustomN", 16, 8, 16, FALSE, 12, true, 16, 8, 0},
      {"an unknown kind becomes the day period", 1, 8, 99, FALSE, 8, true, 5, 8, 0},
      {"a custom count below 1 takes the configured one", 5, 0, 16, FALSE, 9, true, 16, 9, 0},
  };
  for (const Row& row : rows) {
    // Written straight into the fields so that preparing a row causes no snapshot, read or caption
    // of its own.
    w.m_nPeriod = row.startKind;
    w.m_nCustomMinutes = row.startN;
    CConfig::GetInstance()->SetCustomPeriodLength(0, row.configN);
    // Any value other than 0 serves: an applied change must bring the anchor back to 0, seen as
    // the position of the read, and an ignored one must leave it.
    w.m_nAnchorTime = 12345;
    // With -1 in both fields, the caption values checked below can only have been written by this
    // row's call.
    title.m_nPeriodKind = title.m_nPeriodCount = -1;
    const int snapshots = Snapshots(), loads = managers[3].m_nLoads;
    const std::size_t reads = store.reads.size();
    w.SetPeriod(row.kind, row.takeCustomN);
    EXPECT_EQ(w.m_nPeriod, row.expectedKind) << row.what;
    EXPECT_EQ(w.m_nCustomMinutes, row.expectedN) << row.what;
    EXPECT_EQ(Snapshots(), snapshots + (row.applied ? 1 : 0)) << row.what;
    EXPECT_EQ(managers[3].m_nLoads, loads + (row.applied ? 1 : 0)) << row.what;
    // One read for each applied change: a second one would mean that the period switch loads
    // twice.
    EXPECT_EQ(store.reads.size(), reads + (row.applied ? 1 : 0)) << row.what;
    if (row.applied) {
      EXPECT_EQ(title.m_nPeriodKind, row.expectedKind) << row.what;
      EXPECT_EQ(title.m_nPeriodCount, row.captionN) << row.what;
      EXPECT_EQ(store.reads.back().kind, row.expectedKind) << row.what;
      EXPECT_EQ(store.reads.back().pos, 0u) << row.what;  // the anchor was reset
      // The store gets an N for the custom kind 16 and 0 for the fixed kinds, whatever
      // m_nCustomMinutes holds.
      EXPECT_EQ(store.reads.back().n, row.expectedKind == 16 ? row.expectedN : 0) << row.what;
    } else {
      EXPECT_EQ(w.m_nAnchorTime, 12345) << row.what;
    }
  }
  CConfig::GetInstance()->SetCustomPeriodLength(0, 8);
}

TEST_F(KLineWndTest, ALaterWindowStartsFromTheSnapshotOfTheSettings) {
  TestKLineWnd& first = Open();
  first.SetPeriod(1, FALSE);
  first.SetKlineType(2);
  first.SetPaneCount(3);
  // Put in directly, like the drawn line and the cross cursor below; these assignments save
  // nothing by themselves, hence the SaveState call that follows.
  first.m_overlays.push_back(std::make_unique<OverlayEntry>());
  first.m_overlays.back()->productId = kKLineWndSilver;
  managers[0].m_lines.push_back(DrawLineItem{});
  first.m_bCrossCursor = TRUE;
  first.SaveState();
  // The second window has line managers of its own.
  TestKLineWnd* second = &Open(2, RECT{0, 0, 300, 200}, otherPointers);
  // The first window wrote its type to Chart1 and this one sits in slot 2, so the type 2 checked
  // next comes from the snapshot and not from the file.
  EXPECT_EQ(second->m_nPeriod, 1);
  EXPECT_EQ(second->m_nKlineType, 2);
  EXPECT_TRUE(second->m_bCrossCursor);
  // Neither the superimposed products nor the drawn lines travel with the settings.
  EXPECT_TRUE(second->m_overlays.empty());
  for (const CKlineDrawLineMgr& m : others) EXPECT_TRUE(m.m_lines.empty());
  // The panes are not taken over either: the view restores them from setting.ini afterwards, so
  // the window starts with the main pane and MACD.
  EXPECT_EQ(second->GetVisiblePaneCount(), 2);
  EXPECT_EQ(second->m_subSets[0]->name, CString(u"MACD"));
  EXPECT_EQ(second->m_nRequestedPanes, 2);
}

TEST_F(KLineWndTest, PaneCountShowsUnusedFormulasAndHidesFromTheBottom) {
  TestKLineWnd& w = Open();
  // One pane means the main pane alone, and -1 stands for no current sub-pane.
  w.SetPaneCount(1);
  EXPECT_EQ(w.GetVisiblePaneCount(), 1);
  EXPECT_EQ(w.m_nCurrentSubPane, -1);
  struct Row {
    int count;
    std::vector<bool> shown;
    std::vector<const char16_t*> names;  // of panes 1..4 as far as shown
  };
  // The rows run one after the other in the same window: from one pane up to three, on to four,
  // then back to two. A pane being shown takes the next enabled sub-pane formula that no shown
  // pane has, and hiding starts with the highest pane.
  const Row rows[] = {
      // Enabled sub-pane formulas in registry order: MACD, RSI, VOL (MA and BOLL are main, KDJ disabled).
      {3, {true, true, true, false, false}, {u"MACD", u"RSI"}},
      {4, {true, true, true, true, false}, {u"MACD", u"RSI", u"VOL"}},
      {2, {true, true, false, false, false}, {u"MACD"}},
  };
  for (const Row& row : rows) {
    w.SetPaneCount(row.count);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bool(w.m_panes[std::size_t(i)]->shown), row.shown[std::size_t(i)]) << row.count << " pane " << i;
    // Sub-pane formulas are indexed from 0 while pane 0 is the main pane, so entry i belongs to
    // pane i + 1.
    for (std::size_t i = 0; i < row.names.size(); ++i)
      EXPECT_EQ(w.m_subSets[i]->name, CString(row.names[i])) << row.count << " pane " << i + 1;
    EXPECT_EQ(w.m_nRequestedPanes, row.count);
  }
  // A selection on a pane that goes is dropped, and the current sub-pane moves to a shown one.
  w.SetPaneCount(4);
  w.m_nSelectedPane = 3;
  // Pane 3 owns m_subSets[2]. The selected set is a raw pointer into that list, so it has to be
  // dropped together with the pane.
  w.m_pSelectedSet = w.m_subSets[2].get();
  w.m_nCurrentSubPane = 3;
  w.SetPaneCount(2);
  EXPECT_EQ(w.m_nSelectedPane, -1);
  EXPECT_EQ(w.m_pSelectedSet, nullptr);
  EXPECT_EQ(w.m_nCurrentSubPane, 1);
}

// Pane titles sit on their panes whatever comes first: the pane count, a resize, another product
// or the bars. Each script runs in a fresh window; the titles are checked after every step.
TEST_F(KLineWndTest, PaneTitlesFollowThePanesWhateverTheOrderOfLoadingAndResizing) {
  // The value of a step depends on its kind: a product id for kProduct and kBars, a number of
  // panes for kPanes, a window height in pixels for kHeight.
  enum Kind { kProduct, kBars, kPanes, kHeight };
  struct Step {
    Kind kind;
    int value;
  };
  struct Script {
    const char* what;
    std::vector<Step> steps;
  };
  const Script scripts[] = {
      {"another product, then the pane count while it loads",
       {{kProduct, kKLineWndGold}, {kBars, kKLineWndGold}, {kProduct, kKLineWndSilver}, {kPanes, 3}, {kBars, kKLineWndSilver}}},
      {"the pane count while the first product loads", {{kProduct, kKLineWndGold}, {kPanes, 3}, {kBars, kKLineWndGold}}},
      {"a resize and fewer panes while loading, then the size back",
       {{kProduct, kKLineWndGold}, {kBars, kKLineWndGold}, {kPanes, 4}, {kProduct, kKLineWndSilver}, {kHeight, 240}, {kPanes, 2}, {kBars, kKLineWndSilver},
        {kHeight, 300}}},
      {"the pane count and a resize with the bars there",
       {{kProduct, kKLineWndGold}, {kBars, kKLineWndGold}, {kPanes, 3}, {kHeight, 260}, {kPanes, 2}, {kHeight, 300}}},
  };
  for (const Script& script : scripts) {
    // Bars left from the script before would make the first product load at once, and the steps
    // taken while it loads would no longer test that state.
    store.bars.clear();
    TestKLineWnd& w = Open(1, RECT{0, 0, 400, 300});
    w.SetActive(TRUE);
    for (std::size_t n = 0; n < script.steps.size(); ++n) {
      const Step& step = script.steps[n];
      switch (step.kind) {
        case kProduct: w.SetProduct(step.value, FALSE); break;
        case kBars:
          // The store gets a product's bars only in this step, so between kProduct and kBars the
          // window is in its loading state.
          store.AddBars(step.value, 80);
          w.UpdateData(step.value, FALSE);
          // An ASSERT leaves the test at once: without bars the title checks of the later steps
          // would say nothing about the loaded state.
          ASSERT_TRUE(w.HasBars()) << script.what;
          break;
        case kPanes: w.SetPaneCount(step.value); break;
        case kHeight: screen.MoveChild(&w, RECT{0, 0, 400, step.value}); break;
      }
      for (int pane = 1; pane < 5; ++pane) {
        // Hidden panes have no title position to check, and pane 0 is outside the loop.
        if (!w.m_panes[std::size_t(pane)]->shown) continue;
        SCOPED_TRACE(testing::Message() << script.what << ", step " << n << ", pane " << pane);
        const std::vector<TitleButton>& buttons = w.m_panes[std::size_t(pane)]->titleButtons;
        ASSERT_FALSE(buttons.empty());
        EXPECT_EQ(buttons[0].rect.top, w.GetPaneTop(pane));
        const IndicatorResultSet& set = *w.m_subSets[std::size_t(pane - 1)];
        std::size_t listed = 0;
        for (int j = 0; j < set.lineCount; ++j) listed += CKLineWnd::IsListedLine(set.lines[std::size_t(j)]) ? 1 : 0;
        // The first button is the formula's own title and each listed line adds one. A set without
        // lines, as before the first bars, therefore has exactly one button, and one listed line
        // makes two.
        EXPECT_EQ(buttons.size(), listed + 1) << "a button for each listed line";
        for (const TitleButton& b : buttons) EXPECT_EQ(b.rect.top, buttons[0].rect.top);
      }
    }
    // Marks all three layers of the area as dirty, so the picture is drawn from the current state
    // of the panes and not from parts painted earlier.
    for (int layer : {0, 1, 2}) screen.InvalidateLayerRect(layer, RECT{0, 0, 400, 300});
    UpdateWindow(screen.m_hWnd);
    // The distance of the script from the start of the array numbers the pictures from 0 to 3, so
    // they follow the order of the table.
    EXPECT_TRUE(RenderWindowToPng(&screen, std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/pane-titles-" +
                                               std::to_string(&script - scripts) + ".png"));
    // The window stays alive in the fixture's list until TearDown, so it has to be hidden or it
    // would share its place with the next one.
    screen.ShowChild(&w, FALSE);  // the next script's window takes the place
  }
}

TEST_F(KLineWndTest, ShowPaneKeepsSelectionAndCurrentPaneConsistent) {
  TestKLineWnd& w = Open();
  w.SetPaneCount(3);
  auto overlay = std::make_unique<OverlayEntry>();
  // Taken before the move below, which hands over ownership but leaves the entry at its address.
  w.m_pSelectedOverlay = overlay.get();
  w.m_overlays.push_back(std::move(overlay));
  struct Row {
    const char* what;
    int pane;
    BOOL show;
    int selectedPane;  // before
    int currentBefore;
    int currentAfter;
    int selectedAfter;
    bool overlaySelected;
  };
  // Visibility carries over from row to row, starting with panes 0, 1 and 2. Hiding pane 1 moves
  // the current pane to 2; pane 3 is not shown at that point, so hiding it changes nothing; hiding
  // pane 2 at last leaves -1. The overlay selection lost with pane 0 is not set again, which is
  // why the last row expects none either.
  const Row rows[] = {
      {"showing a shown pane changes nothing", 1, TRUE, 1, 1, 1, 1, true},
      {"hiding the current pane moves it", 1, FALSE, 1, 1, 2, -1, true},
      {"hiding another keeps the current pane", 3, FALSE, 2, 2, 2, 2, true},
      {"hiding pane 0 drops the overlay selection", 0, FALSE, 2, 2, 2, 2, false},
      {"hiding the last sub-pane leaves none", 2, FALSE, 2, 2, -1, -1, false},
  };
  for (const Row& row : rows) {
    // The selection and the current pane are set anew for each row, unlike the shown panes and the
    // selected overlay.
    w.m_nSelectedPane = row.selectedPane;
    w.m_nCurrentSubPane = row.currentBefore;
    w.ShowPane(row.pane, row.show);
    EXPECT_EQ(w.m_nCurrentSubPane, row.currentAfter) << row.what;
    EXPECT_EQ(w.m_nSelectedPane, row.selectedAfter) << row.what;
    EXPECT_EQ(w.m_pSelectedOverlay != nullptr, row.overlaySelected) << row.what;
  }
}

TEST_F(KLineWndTest, SetProductDropsItsOverlayAndReloadsTheManagers) {
  store.AddBars(kKLineWndGold, 40);
  store.AddBars(kKLineWndSilver, 40);
  TestKLineWnd& w = Open();
  w.SetActive(TRUE);
  struct Row {
    const char* what;
    int product;
    BOOL keepState;
    std::vector<int> overlays;  // before
    int coordinate;             // after
    std::size_t overlaysAfter;
    int managerLoads;
  };
  // Taking silver removes the silver overlay. In the first row the list is then empty and the
  // percent axis falls back to 0; in the second, 77 remains and the axis stays 1. The second row
  // sets the product that is already current, and the managers and order lines are reloaded all
  // the same.
  const Row rows[] = {
      {"the only overlay becomes the product", kKLineWndSilver, FALSE, {kKLineWndSilver}, 0, 0, 1},
      {"another overlay stays in percent mode", kKLineWndSilver, TRUE, {kKLineWndSilver, 77}, 1, 1, 1},
      {"no overlay of it", kKLineWndGold, FALSE, {77}, 1, 1, 1},
  };
  for (const Row& row : rows) {
    w.m_overlays.clear();
    for (int id : row.overlays) {
      auto e = std::make_unique<OverlayEntry>();
      e->productId = id;
      w.m_overlays.push_back(std::move(e));
    }
    // The first entry is selected, so the selection must be dropped exactly when that entry is the
    // new product; a pointer kept to it would outlive the entry.
    w.m_pSelectedOverlay = w.m_overlays.front().get();
    w.m_nCoordinateType = 1;
    // An anchor time belongs to the bars of the old product, so it must be back at 0 after the
    // change.
    w.m_nAnchorTime = 999;
    const int loads = managers[2].m_nLoads, reloads = orderLines.m_nReloads;
    w.SetProduct(row.product, row.keepState);
    // The selected entry goes when it was the product's.
    EXPECT_EQ(w.m_pSelectedOverlay == nullptr, row.overlays.front() == row.product) << row.what;
    EXPECT_EQ(w.m_nCoordinateType, row.coordinate) << row.what;
    EXPECT_EQ(w.m_overlays.size(), row.overlaysAfter) << row.what;
    EXPECT_EQ(managers[2].m_nLoads - loads, row.managerLoads) << row.what;
    EXPECT_EQ(w.m_nAnchorTime, 0) << row.what;
    EXPECT_EQ(orderLines.m_nReloads, reloads + 1) << row.what;
    EXPECT_EQ(orderLines.m_nProductId, row.product) << row.what;
    EXPECT_EQ(w.m_nId, row.product) << row.what;
    EXPECT_EQ(w.m_nDigits, row.product == kKLineWndGold ? 2 : 3) << row.what;
  }
}

TEST_F(KLineWndTest, RestoredLinesStandOnlyWherePanesHaveNoFile) {
  TestKLineWnd& w = Open();
  for (auto& m : managers) m.m_pKLineWnd = &w;
  DrawLineItem restored;
  // The type marks where a line came from: 1 was already in the manager, 2 was loaded from a file.
  restored.type = 1;
  DrawLineItem fromFile;
  fromFile.type = 2;
  CString path;
  // The path depends on product, period and pane. It is built with the window's current period,
  // otherwise the load for pane 2 would look for another file.
  ASSERT_TRUE(DrawLineFile::GetPath(LineFamily::kKLine, kKLineWndGold, w.m_nPeriod, 2, path, true));
  ASSERT_TRUE(DrawLineFile::Save(path, {fromFile}));
  for (auto& m : managers) m.m_lines = {restored};
  // With the state kept, a pane that has a file takes the file's lines and the others keep what
  // they had, so just pane 2 changes to type 2.
  w.SetProduct(kKLineWndGold, TRUE);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(managers[i].m_lines.size(), 1u) << i;
    EXPECT_EQ(managers[i].m_lines[0].type, i == 2 ? 2 : 1) << i;
  }
  // Without keeping the state each pane shows what its file holds.
  w.SetProduct(kKLineWndGold, FALSE);
  EXPECT_EQ(managers[2].m_lines.size(), 1u);
  // Pane 0 has no file, so the restored line is dropped this time and nothing replaces it.
  EXPECT_TRUE(managers[0].m_lines.empty());
}

TEST_F(KLineWndTest, InactiveWindowsReadNothingAndDeactivationCancels) {
  store.AddBars(kKLineWndGold, 40);
  TestKLineWnd& w = Open();
  w.SetProduct(kKLineWndGold, FALSE);
  EXPECT_TRUE(store.reads.empty());
  // A count of -1 means that no bars have been loaded, as opposed to an empty range.
  EXPECT_EQ(w.m_kline.count, -1);
  // The product set while the window was inactive is read now, in a single read.
  w.SetActive(TRUE);
  ASSERT_EQ(store.reads.size(), 1u);
  // Kept before deactivation, so that the cancel can be compared with the id under which the read
  // was made.
  const int id = w.m_nRequestId;
  EXPECT_NE(id, 0);
  w.SetActive(FALSE);
  ASSERT_EQ(store.cancels.size(), 1u);
  EXPECT_EQ(store.cancels[0].requestId, id);
  EXPECT_EQ(store.cancels[0].key, DWORD(3 << 16 | 2 << 8 | 1));
  EXPECT_EQ(store.cancels[0].codeId, kKLineWndGold);
  // The notification names the window's own product, so it is the inactive state alone that must
  // stop the read.
  w.UpdateData(kKLineWndGold, FALSE);
  EXPECT_EQ(store.reads.size(), 1u);
  EXPECT_EQ(w.m_kline.count, -1);
}

TEST_F(KLineWndTest, UpdateDataReloadsForItsProductAndIgnoresOthers) {
  store.AddBars(kKLineWndGold, 40);
  TestKLineWnd& w = Open();
  w.SetProduct(kKLineWndGold, FALSE);
  // Set directly because SetActive(TRUE) would read the store itself and load the bars before the
  // first notification arrives.
  w.m_bActive = TRUE;  // as the view shows it, before the first bars
  struct Row {
    int id;
    std::size_t reads;
    bool request;
  };
  // The id -1 addresses every window whatever its product, a matching id reloads once, and other
  // ids are ignored. The request flag must reach the store unchanged.
  const Row rows[] = {{-1, 1, false}, {kKLineWndGold, 1, true}, {kKLineWndSilver, 0, false}, {12345, 0, false}};
  for (const Row& row : rows) {
    const std::size_t before = store.reads.size();
    w.UpdateData(row.id, row.request);
    EXPECT_EQ(store.reads.size() - before, row.reads) << row.id;
    if (row.reads) { EXPECT_EQ(store.reads.back().request, row.request) << row.id; }
  }
}

TEST_F(KLineWndTest, TheFirstLoadWithBarsComputesEveryIndicator) {
  TestKLineWnd& w = Open();
  w.SetProduct(kKLineWndGold, FALSE);
  w.SetActive(TRUE);
  EXPECT_EQ(w.m_kline.count, -1);
  // The window is active and has a product, but indicators are not computed over nothing: no
  // formula runs until bars have come.
  EXPECT_TRUE(store.runs.empty());
  store.AddBars(kKLineWndGold, 40);
  w.UpdateData(kKLineWndGold, FALSE);
  EXPECT_EQ(w.m_bFirstDataSeen, 1);
  // The slots come from the width less 61 pixels beside the chart: (239 + 2) / 7 = 34. The store
  // has 40 bars, so the width is the limit here.
  EXPECT_EQ(w.m_kline.count, 14);  // 34 slots fit, 20 stay blank
  EXPECT_EQ(w.m_subSets[0]->lineCount, 1);
  EXPECT_EQ(store.runs.back(), "MACD");
}

TEST_F(KLineWndTest, LoadAsksForTheBarsThatFitWithAFreshRequestId) {
  store.AddBars(kKLineWndGold, 200);
  TestKLineWnd& w = Open(1, RECT{0, 0, 800, 400});
  w.SetProduct(kKLineWndGold, FALSE);
  w.SetActive(TRUE);
  const int first = w.m_nRequestId;
  struct Row {
    const char* what;
    int rightBlank;
    BOOL exclusive;
    BOOL forward;
    BOOL newRequest;
    int num;
  };
  // Capacity is (739 + 2) / 7 = 105. A negative number asks for bars back from the anchor, a
  // positive one for bars after it: 105 - 20 gives -85, an exclusive anchor adds one for -86, and
  // forward without blanks gives 105. With 500 blanks the difference would be negative, so it is
  // held at one bar.
  const Row rows[] = {
      {"capacity 105 less 20 blank", 20, FALSE, FALSE, TRUE, -85},
      {"one more for an exclusive anchor", 20, TRUE, FALSE, TRUE, -86},
      {"forward", 0, FALSE, TRUE, FALSE, 105},
      {"at least one bar", 500, FALSE, FALSE, FALSE, -1},
  };
  for (const Row& row : rows) {
    w.m_nRightBlankBars = row.rightBlank;
    w.m_bExclusive = row.exclusive;
    w.m_bForward = row.forward;
    // Reading forward needs an anchor with bars after it, here bar 50 of 200; an anchor of 0
    // stands for the newest bar.
    w.m_nAnchorTime = row.forward ? std::int32_t(store.bars[kKLineWndGold][50].time) : 0;
    const int before = w.m_nRequestId;
    w.LoadKLines(0, row.newRequest, TRUE, FALSE);
    const FakeKLineRead& read = store.reads.back();
    EXPECT_EQ(read.num, row.num) << row.what;
    if (row.newRequest) {
      // A new request hands the store the id it replaces along with its own, larger one. Without a
      // new request both are 0 and the window keeps its id.
      EXPECT_EQ(read.activeId, before) << row.what;
      EXPECT_EQ(read.nextId, w.m_nRequestId) << row.what;
      EXPECT_GT(w.m_nRequestId, before) << row.what;
    } else {
      EXPECT_EQ(read.activeId, 0) << row.what;
      EXPECT_EQ(read.nextId, 0) << row.what;
      EXPECT_EQ(w.m_nRequestId, before) << row.what;
    }
  }
  EXPECT_GT(first, 0);
}

TEST_F(KLineWndTest, WithoutBarsTheLoadingAnimationPlaysCentred) {
  TestKLineWnd& w = Open(1, RECT{20, 10, 320, 210});
  w.SetProduct(kKLineWndGold, FALSE);
  w.SetActive(TRUE);
  EXPECT_EQ(w.m_kline.count, -1);
  EXPECT_TRUE(w.m_loading.HasCanvas());
  EXPECT_TRUE(w.m_loading.IsPlaying());
  const SIZE size = w.m_loading.GetImageSize();
  EXPECT_EQ(size.cx, 32);
  EXPECT_EQ(size.cy, 32);
  // The window starts at (20, 10), yet the expected rectangle is (134, 84) without that offset:
  // the rectangle is relative to the window.
  const RECT r = w.AnimationRect();
  EXPECT_EQ(r.left, (300 - 32) / 2);
  EXPECT_EQ(r.top, (200 - 32) / 2);
  // The frame timer repaints the animation's rectangle until bars come...
  store.AddBars(kKLineWndGold, 30);
  w.UpdateData(kKLineWndGold, FALSE);
  EXPECT_FALSE(w.m_loading.IsPlaying());
  // ...and then rests: its next tick stops it.
  vclock::Advance(100);
  PumpMessages();
  // Killing the timer serves as a query: FALSE means that it was no longer running.
  EXPECT_FALSE(w.m_pScreen->KillChildTimer(&w, CKLineWnd::kAnimationTimer)) << "the frame timer runs without a load";
}

TEST_F(KLineWndTest, AtTheNewestBarTheAnchorClearsAndTheLastPriceWidensTheRange) {
  store.AddBars(kKLineWndGold, 60, 100, 1);  // highs up to 160, lows from 98.5
  TestKLineWnd& w = Open(1, RECT{0, 0, 800, 400});
  w.SetProduct(kKLineWndGold, FALSE);
  struct Row {
    const char* what;
    bool quote;
    float last;
    float maxHigh, minLow;
  };
  // The last price only ever widens the range: 200 lifts the high from 160, 50 lowers the low from
  // 98.5, and 120 changes nothing. A price that rounds to 0 at four decimals counts as no price;
  // taken as it is, it would pull the low down to almost 0.
  const Row rows[] = {
      {"above the bars", true, 200, 200, 98.5f},
      {"below the bars", true, 50, 160, 50},
      {"inside", true, 120, 160, 98.5f},
      {"rounds to 0 at four decimals", true, 0.000001f, 160, 98.5f},
      {"no quote", false, 200, 160, 98.5f},
  };
  for (const Row& row : rows) {
    // The last row relies on an empty list; its price of 200 is never put into the store.
    store.quotes.clear();
    if (row.quote) {
      MarketItem q;
      q.last = row.last;
      store.quotes[kKLineWndGold] = q;
    }
    w.m_bActive = TRUE;
    // The anchor sits on the last of the 60 bars. A load that reaches the newest bar lets go of
    // it, together with the alignment, so that the window follows new bars again.
    w.m_nAnchorTime = std::int32_t(store.bars[kKLineWndGold][59].time);
    w.m_bAlign = TRUE;
    w.LoadKLines(0, FALSE, TRUE, FALSE);
    EXPECT_EQ(w.m_nAnchorTime, 0) << row.what;
    EXPECT_FALSE(w.m_bAlign) << row.what;
    EXPECT_FLOAT_EQ(w.m_kline.maxHigh, row.maxHigh) << row.what;
    EXPECT_FLOAT_EQ(w.m_kline.minLow, row.minLow) << row.what;
  }
}

TEST_F(KLineWndTest, IndicatorsRunOverTheShownBarsAndFailedRunsClearTheirSet) {
  store.AddBars(kKLineWndGold, 300);
  TestKLineWnd& w = Open(1, RECT{0, 0, 800, 400});
  // The set is added by hand with nothing but a formula name; the load finds the formula by that
  // name and fills in the lines.
  auto main = std::make_unique<IndicatorResultSet>();
  main->name = u"MA";
  w.m_mainSets.push_back(std::move(main));
  w.SetProduct(kKLineWndGold, FALSE);
  w.SetActive(TRUE);
  const IndicatorLine& line = w.m_subSets[0]->lines[0];
  // Begin and end are positions in the whole series, not in the shown part, and the end is
  // inclusive: 85 shown bars run from windowStart to windowStart + 84.
  EXPECT_EQ(line.begin, w.m_kline.windowStart);
  EXPECT_EQ(line.end, w.m_kline.windowStart + w.m_kline.count - 1);
  EXPECT_EQ(w.m_kline.count, 85);
  // New lines get the colour manager's default indicator colours.
  EXPECT_EQ(COLORREF(line.colour), CColorManager::GetInstance()->GetColor(72));
  EXPECT_EQ(w.m_mainSets[0]->lineCount, 1);
  // The failed formula must lose its old lines, which belong to an earlier load, while MA in the
  // main pane is computed as before.
  store.failingFormulas = {"MACD"};
  w.LoadKLines(0, FALSE, TRUE, FALSE);
  EXPECT_EQ(w.m_subSets[0]->lineCount, 0);
  EXPECT_EQ(w.m_mainSets[0]->lineCount, 1);
}

TEST(KLineLineColoursTest, LinesWithoutAColourTakeTheSkinsIndicatorEntries) {
  struct Row {
    int skin;
  };
  for (const Row& row : {Row{0}, Row{CColorManager::kWhiteSkin}}) {
    // The skin is global state and this test has no fixture to restore it, hence the reset to 0 at
    // the end.
    CColorManager::GetInstance()->m_nSkin = row.skin;
    IndicatorResultSet set;
    set.lineCount = 8;
    // A line that brings its own colour keeps it.
    set.lines[2].colour = int(RGB(1, 2, 3));
    CKLineWnd::AssignLineColours(&set);
    for (int i = 0; i < 8; ++i) {
      const COLORREF expected = i == 2 ? RGB(1, 2, 3) : CColorManager::GetInstance()->GetColor(i < 6 ? 72 + i : 80);
      EXPECT_EQ(COLORREF(set.lines[std::size_t(i)].colour), expected) << row.skin << " line " << i;
    }
  }
  CColorManager::GetInstance()->m_nSkin = 0;
}

TEST_F(KLineWndTest, ZoomStepsByTwoWithinItsLimitsAndReadsTheStoreOnly) {
  store.AddBars(kKLineWndGold, 300);
  TestKLineWnd& w = Open(1, RECT{0, 0, 800, 400});
  w.SetProduct(kKLineWndGold, FALSE);
  w.SetActive(TRUE);
  struct Row {
    const char* what;
    int width;      // bar width before
    int windowWidth;
    bool in;
    int after;
  };
  // A step changes the width by 2 and sets the gap to half of it, rounded down: 5 with gap 2
  // becomes 7 with gap 3. At 63 the upper limit would still allow a step, but just 8 bars fit, so
  // zooming in is refused.
  const Row rows[] = {
      {"wider", 5, 800, true, 7},           {"not past 65", 65, 800, true, 65},
      {"not when only 10 fit", 63, 800, true, 63},  // capacity (739 + 31) / 94 = 8
      {"narrower", 5, 800, false, 3},       {"not below 1", 1, 800, false, 1},
  };
  for (const Row& row : rows) {
    w.m_nBarWidth = row.width;
    w.m_nBarGap = row.width / 2;
    const std::size_t reads = store.reads.size();
    const int snapshots = Snapshots();
    row.in ? w.ZoomIn() : w.ZoomOut();
    EXPECT_EQ(w.m_nBarWidth, row.after) << row.what;
    EXPECT_EQ(w.m_nBarGap, row.after / 2) << row.what;
    const bool changed = row.after != row.width;
    // A refused step must have no effect at all: neither a read nor a snapshot.
    EXPECT_EQ(store.reads.size(), reads + (changed ? 1 : 0)) << row.what;
    EXPECT_EQ(Snapshots(), snapshots + (changed ? 1 : 0)) << row.what;
    if (changed) { EXPECT_EQ(store.reads.back().noRefresh, 1) << row.what; }
  }
  // Without a product nothing zooms (the new window starts from the last snapshot's width).
  TestKLineWnd& empty = Open(2);
  // The last step that took effect was from 5 to 3. The width of 1 in the final row was written
  // into the field and its step refused, so it never reached the snapshot.
  EXPECT_EQ(empty.m_nBarWidth, 3);
  empty.ZoomIn();
  empty.ZoomOut();
  EXPECT_EQ(empty.m_nBarWidth, 3);
}

TEST_F(KLineWndTest, AWidthChangeReloadsOnTheHalfSecondTimer) {
  store.AddBars(kKLineWndGold, 300);
  TestKLineWnd& w = Open(1, RECT{0, 0, 600, 300});
  w.SetProduct(kKLineWndGold, FALSE);
  w.SetActive(TRUE);
  // Lets timers started by opening and loading run out, so that the reads counted next are the
  // ones of the resize.
  Wait(600);
  const std::size_t reads = store.reads.size();
  // FALSE from KillChildTimer shows that no such timer exists, so the window doesn't keep ticking
  // when it has nothing to reload.
  EXPECT_FALSE(screen.KillChildTimer(&w, CKLineWnd::kReloadTimer)) << "the timer runs with no reload waiting";
  screen.MoveChild(&w, RECT{0, 0, 700, 300});
  // The resize just marks the reload as pending. The read comes with the timer, which spares the
  // store a load at every step while a border is being dragged.
  EXPECT_TRUE(w.m_bReloadOnTimer);
  EXPECT_EQ(store.reads.size(), reads);
  Wait(600);
  EXPECT_FALSE(w.m_bReloadOnTimer);
  ASSERT_EQ(store.reads.size(), reads + 1);
  EXPECT_EQ(store.reads.back().num, -(91 - 20));  // (639 + 2) / 7 bars fit now
  EXPECT_FALSE(screen.KillChildTimer(&w, CKLineWnd::kReloadTimer)) << "the timer runs with no reload waiting";
  // A height change alone reloads nothing.
  screen.MoveChild(&w, RECT{0, 0, 700, 350});
  EXPECT_FALSE(w.m_bReloadOnTimer);
  // A later width change reloads again.
  screen.MoveChild(&w, RECT{0, 0, 600, 350});
  Wait(600);
  EXPECT_FALSE(w.m_bReloadOnTimer);
  // Two reads in all, one for each width change; the change of height between them added none.
  EXPECT_EQ(store.reads.size(), reads + 2);
}

TEST_F(KLineWndTest, ANarrowWindowKeepsAtLeastOneBarBesideTheBlankSlots) {
  TestKLineWnd& w = Open(1, RECT{0, 0, 300, 200});
  EXPECT_EQ(w.m_nRightBlankBars, 20);
  screen.MoveChild(&w, RECT{0, 0, 150, 200});  // (89 + 2) / 7 = 13 bars fit
  // The 20 blank slots would take up all 13 that fit, so they are cut to 12 and one is left for a
  // bar.
  EXPECT_EQ(w.m_nRightBlankBars, 12);
}

TEST_F(KLineWndTest, TeardownCancelsTheRequestAndLeavesTheLiveList) {
  store.AddBars(kKLineWndGold, 100);
  TestKLineWnd& a = Open();
  TestKLineWnd& b = Open(2);
  b.SetProduct(kKLineWndGold, FALSE);
  b.SetActive(TRUE);
  const int id = b.m_nRequestId;
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(GetKLineWndShared().liveWindows, (std::vector<CKLineWnd*>{&a, &b}));
  // Destroys b outright, without deactivating it first, so its destructor has to cancel the open
  // request and take it off the live list.
  windows.pop_back();  // b goes, as its view is destroyed
  EXPECT_EQ(GetKLineWndShared().liveWindows, std::vector<CKLineWnd*>{&a});
  ASSERT_FALSE(store.cancels.empty());
  EXPECT_EQ(store.cancels.back().requestId, id);
  // A window without a product cancels nothing.
  const std::size_t cancels = store.cancels.size();
  // This is a, which never got a product.
  windows.pop_back();
  EXPECT_EQ(store.cancels.size(), cancels);
  EXPECT_TRUE(GetKLineWndShared().liveWindows.empty());
}

TEST_F(KLineWndTest, TheScreenShowsTheWindowWithItsSplitter) {
  store.AddBars(kKLineWndGold, 120);
  TestKLineWnd& w = Open(1, RECT{0, 0, 400, 300});
  w.SetProduct(kKLineWndGold, FALSE);
  w.SetActive(TRUE);
  Paint();
  const std::string path = std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/window-panes.png";
  // Checks that drawing and writing the picture succeed; its contents are not compared with
  // anything.
  EXPECT_TRUE(RenderWindowToPng(&screen, path));
}

}  // namespace
