// The K-line window's indicators over a fake store: selection by name into the main list or a
// sub-pane, removal, the overlay flag, formula edits and the names kept in setting.ini.
#include <gtest/gtest.h>

#include "FakeKLineStore.h"
#include "chartwnd/ScreenTestKit.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "kline/KLineWnd.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/PrivateProfile.h"
#include "support/Canvas.h"
#include "support/TempHome.h"

namespace {

// The tests open windows through the fixture, change the indicator selection by calling the
// window's methods or setting its fields, and compare the result in the main list, the sub-pane
// sets and the profile file under the temporary home. The fixture supplies one product with 200
// bars and six formulas, three for the main list and three for sub-panes. Windows belong to the
// fixture while the screen holds plain pointers to them, which fixes the teardown order.
constexpr int kKLineIndicatorGold = 0x313031;
constexpr const char* kIni = "UserData/alice/setting.ini";

class KLineIndicatorTest : public ScreenTest {
 protected:
  void SetUp() override {
    CMessageQueue::Instance().Open();
    ScreenTest::SetUp();
    ResetKLineWndShared();
    // The account name must match the directory in kIni, because Stored() reads the file the
    // window writes for this user.
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    home.MakeDir("UserData/alice");
    store.AddProduct(kKLineIndicatorGold, 2);
    store.AddBars(kKLineIndicatorGold, 200);
    // The second argument marks a formula for the main list; without it the formula belongs in a
    // sub-pane.
    for (const char16_t* main : {u"MA", u"BOLL", u"SAR"}) store.AddFormula(main, true);
    for (const char16_t* sub : {u"MACD", u"RSI", u"KDJ"}) store.AddFormula(sub);
  }
  void TearDown() override {
    ScreenTest::TearDown();  // the screen goes first: it keeps pointers to the windows
    windows.clear();
    ResetKLineWndShared();
    delete CConfig::GetInstance();
  }
  // The slot is set before AddChild because the main names stored for that slot are already loaded
  // when Open returns. The returned reference survives later calls: a growing vector moves the
  // unique_ptrs, not the windows.
  CKLineWnd& Open(int slot = 1, bool withBars = true) {
    auto w = std::make_unique<CKLineWnd>();
    w->m_nChartSlot = slot;
    screen.AddChild(w.get(), nullptr, TRUE, RECT{0, 0, 800, 400});
    if (withBars) {
      w->SetActive(TRUE);
      w->SetProduct(kKLineIndicatorGold, FALSE);
    }
    windows.push_back(std::move(w));
    return *windows.back();
  }
  static std::vector<std::string> MainNames(const CKLineWnd& w) {
    std::vector<std::string> out;
    for (const CString& n : w.CopyMainIndicators()) out.push_back(n.ToUtf8());
    return out;
  }
  // Draws every layer, as a paint after the change would: a selection left pointing at a freed set
  // is read here (the AddressSanitizer build of these tests reports it).
  static void PaintAll(CKLineWnd& w) {
    Canvas canvas(800, 400, RGB(0, 0, 0));
    for (int layer : {0, 1, 2}) w.Draw(layer, &canvas.dc);
  }
  // An absent key comes back as "<missing>", so a test can tell a name that was never written from
  // an empty one.
  std::string Stored(const char16_t* section, const CString& key) const {
    return GetProfileStringValue(section, key, u"<missing>", CString::FromUtf8(home.Path(kIni))).ToUtf8();
  }

  TempHome home;
  FakeKLineStore store;
  std::vector<std::unique_ptr<CKLineWnd>> windows;
};

TEST_F(KLineIndicatorTest, SelectionGoesToTheMainListOrTheCurrentSubPane) {
  CKLineWnd& w = Open();
  // The rows run in order on one window, so each starts from the selection the previous row left.
  struct Row {
    const char* what;
    BOOL overlayFlag;
    const char16_t* name;
    std::vector<std::string> main;
    const char* pane1;
    std::string stored;  // ZhuTuZhiBiao1
  };
  const Row rows[] = {
      {"a main formula", FALSE, u"MA", {"MA"}, "MACD", "MA"},
      {"again: nothing changes", FALSE, u"MA", {"MA"}, "MACD", "MA"},
      {"another replaces it without the overlay flag", FALSE, u"BOLL", {"BOLL"}, "MACD", "BOLL"},
      {"with the flag it is appended", TRUE, u"SAR", {"BOLL", "SAR"}, "MACD", "BOLL:::SAR"},
      {"never twice", TRUE, u"BOLL", {"BOLL", "SAR"}, "MACD", "BOLL:::SAR"},
      {"a sub-pane formula goes to the current pane", TRUE, u"RSI", {"BOLL", "SAR"}, "RSI", "BOLL:::SAR"},
      {"an unknown name changes nothing", TRUE, u"NOSUCH", {"BOLL", "SAR"}, "RSI", "BOLL:::SAR"},
  };
  for (const Row& row : rows) {
    // Setting the field directly changes only how the next selection behaves; SetIndicatorOverlay
    // would also write the flag to the file.
    w.m_bIndicatorOverlay = row.overlayFlag;
    w.SelectIndicator(row.name);
    EXPECT_EQ(MainNames(w), row.main) << row.what;
    // m_subSets counts from 0 and m_panes has the main pane at 0, so pane 1's set is m_subSets[0].
    EXPECT_EQ(w.m_subSets[0]->name.ToUtf8(), row.pane1) << row.what;
    EXPECT_EQ(Stored(u"klineChart", u"ZhuTuZhiBiao1"), row.stored) << row.what;
  }
  // The key ends in slot and pane, here slot 1 and pane 1; main names share one key per slot,
  // joined by ":::".
  EXPECT_EQ(Stored(u"klineChart", u"FuTuZhiBiao1_1"), "RSI");
  // The selected sets were computed over the shown bars.
  EXPECT_EQ(w.m_mainSets[1]->lineCount, 1);
  EXPECT_EQ(w.m_subSets[0]->lineCount, 1);
}

TEST_F(KLineIndicatorTest, ASubPaneFormulaWithoutACurrentPaneShowsPaneOne) {
  CKLineWnd& w = Open();
  // The count includes the main pane, so 1 leaves no sub-pane and the current one becomes -1.
  w.SetPaneCount(1);
  ASSERT_EQ(w.m_nCurrentSubPane, -1);
  w.SelectIndicator(u"KDJ");
  EXPECT_TRUE(w.m_panes[1]->shown);
  EXPECT_EQ(w.m_nCurrentSubPane, 1);
  EXPECT_EQ(w.m_subSets[0]->name, CString(u"KDJ"));
  EXPECT_EQ(w.GetSelectedIndicatorName(), CString(u"KDJ"));
}

TEST_F(KLineIndicatorTest, RemovalsDropTheSelectionFirst) {
  CKLineWnd& w = Open();
  w.m_bIndicatorOverlay = TRUE;
  for (const char16_t* n : {u"MA", u"BOLL", u"SAR"}) w.SelectIndicator(n);
  struct Row {
    const char* what;
    std::function<void()> act;
    int selectedPane;
    int selectedIndex;  // into the main list; -1 sub-pane 1's set
    std::vector<std::string> main;
    bool pane1Shown;
  };
  // The list shrinks from row to row: index 2 is SAR in MA, BOLL, SAR, then index 1 is BOLL in MA,
  // BOLL. The last row hides pane 1 and leaves the main list alone.
  const Row rows[] = {
      {"remove by name", [&] { w.RemoveMainIndicator(u"SAR"); }, 0, 2, {"MA", "BOLL"}, true},
      {"delete the selected main set", [&] { w.DeleteSelectedIndicator(); }, 0, 1, {"MA"}, true},
      {"delete the selected sub-pane hides it", [&] { w.DeleteSelectedIndicator(); }, 1, -1, {"MA"}, false},
  };
  for (const Row& row : rows) {
    w.m_nSelectedPane = row.selectedPane;
    // The selection is a plain pointer into a set owned by the window, so it is taken afresh for
    // each row after earlier rows freed theirs.
    w.m_pSelectedSet = row.selectedIndex < 0 ? w.m_subSets[0].get() : w.m_mainSets[std::size_t(row.selectedIndex)].get();
    PaintAll(w);
    row.act();
    PaintAll(w);
    EXPECT_EQ(MainNames(w), row.main) << row.what;
    EXPECT_EQ(w.m_pSelectedSet, nullptr) << row.what;
    EXPECT_EQ(w.m_nSelectedPane, -1) << row.what;
    EXPECT_EQ(bool(w.m_panes[1]->shown), row.pane1Shown) << row.what;
  }
  EXPECT_EQ(Stored(u"klineChart", u"ZhuTuZhiBiao1"), "MA");
}

TEST_F(KLineIndicatorTest, TurningTheOverlayFlagOffKeepsTheFirstSet) {
  CKLineWnd& w = Open(2);
  w.SetIndicatorOverlay(TRUE);
  EXPECT_EQ(Stored(u"Chart2", u"ZhiBiaoOverlay"), "1");
  for (const char16_t* n : {u"MA", u"BOLL", u"SAR"}) w.SelectIndicator(n);
  w.m_nSelectedPane = 0;
  w.m_pSelectedSet = w.m_mainSets[2].get();
  // Only MA, the first of three, stays. The selected set is SAR at index 2, so the selection has
  // to go along with it.
  w.SetIndicatorOverlay(FALSE);
  PaintAll(w);
  EXPECT_EQ(MainNames(w), std::vector<std::string>{"MA"});
  EXPECT_EQ(w.m_pSelectedSet, nullptr);
  EXPECT_EQ(Stored(u"Chart2", u"ZhiBiaoOverlay"), "0");
  EXPECT_EQ(Stored(u"klineChart", u"ZhuTuZhiBiao2"), "MA");
}

TEST_F(KLineIndicatorTest, FormulaEditsHideVanishedSubPanesAndDropVanishedMainSets) {
  CKLineWnd& w = Open();
  w.m_bIndicatorOverlay = TRUE;
  w.SelectIndicator(u"MA");
  w.SelectIndicator(u"BOLL");
  w.SetPaneCount(3);  // MACD, RSI
  w.m_nSelectedPane = 0;
  w.m_pSelectedSet = w.m_mainSets[1].get();
  // Both names must still be in the store, since erasing the end iterator is undefined. BOLL is
  // the selected main set and RSI fills pane 2.
  for (const char16_t* gone : {u"BOLL", u"RSI"})
    store.formulas.erase(std::find_if(store.formulas.begin(), store.formulas.end(),
                                      [gone](const auto& f) { return f->name == CString(gone); }));
  // Erasing from the store does not tell the window anything; this call makes it compare its sets
  // with the formulas left.
  w.OnFormulasChanged();
  PaintAll(w);
  EXPECT_EQ(MainNames(w), std::vector<std::string>{"MA"});
  EXPECT_EQ(w.m_pSelectedSet, nullptr);
  EXPECT_TRUE(w.m_panes[1]->shown);
  EXPECT_FALSE(w.m_panes[2]->shown);
  EXPECT_EQ(Stored(u"klineChart", u"ZhuTuZhiBiao1"), "MA");
}

TEST_F(KLineIndicatorTest, StoredNamesLoadInOrderSkippingUnknownOnes) {
  // The file has to exist before Open, which loads the main names.
  home.Write(kIni, "[klineChart]\nZhuTuZhiBiao3=SAR:::GONE:::MA\nFuTuZhiBiao3_2=KDJ\nFuTuZhiBiao3_3=GONE\n");
  CKLineWnd& w = Open(3, false);
  EXPECT_EQ(MainNames(w), (std::vector<std::string>{"SAR", "MA"}));
  w.LoadSubIndicators();
  EXPECT_EQ(w.m_subSets[1]->name, CString(u"KDJ"));
  EXPECT_TRUE(w.m_subSets[2]->name.IsEmpty());
  // Slots outside 1..4 write nothing.
  CKLineWnd& other = Open(5, false);
  other.SaveMainIndicatorNames();
  EXPECT_EQ(Stored(u"klineChart", u"ZhuTuZhiBiao5"), "<missing>");
}

TEST_F(KLineIndicatorTest, ParameterSetsFollowThePeriodOrder) {
  CKLineWnd& w = Open(1, false);
  // A period's position in this array is its expected parameter set: 35 gives 0, 5 gives 8 and 15
  // gives 13. Any period outside the list is expected to share index 14.
  const int kinds[] = {35, 36, 1, 2, 3, 4, 37, 38, 5, 6, 7, 16, 17, 15};
  for (int i = 0; i < 14; ++i) {
    w.m_nPeriod = kinds[i];
    EXPECT_EQ(w.GetParamSetIndex(), i) << kinds[i];
  }
  for (int kind : {8, 0, 99}) {
    w.m_nPeriod = kind;
    EXPECT_EQ(w.GetParamSetIndex(), 14) << kind;
  }
}

}  // namespace
