// The K-line view's menus and indicator commands: the context menu of each display mode (its
// items and check marks), the indicator builders, the pane-count popup, the 74 fixed indicators,
// the run-time items, next and previous, the overlay toggle and the indicator menu's commands.
#include <filesystem>

#include "KLineViewKit.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "formula/dialogs/DialogGSGLMM.h"
#include "formula/dialogs/DialogLOGGSSM.h"
#include "kline/FormulaDialogOpener.h"
#include "platform/lexora/TextRes.h"
#include "chartwnd/MainViewServices.h"
#include "platform/win/qt/Dialog.h"
#include "shell/app/CorvaneApp.h"
#include "shell/view/MainView.h"

using namespace viewkit;

namespace {

constexpr int kKLineViewMenusGold = 0x313031;
constexpr int kKLineViewMenusType = 0x080301;

// Each test starts with the view created and the gold product set in mode 0, and with the log
// emptied, so a test sees just the calls it causes itself. The view holds a pointer to log and is
// declared after it, so it is destroyed first; TearDown drops it earlier still, while the host
// window exists.
class KLineViewMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestApp();
    CMessageQueue::Instance().Open();
    vclock::SetTestClock(1709600822045LL, 100000);
    ResetKLineWndShared();
    // The habit object caches the pane counts it last wrote; one left by an earlier test would
    // make an equal choice here skip the write to this test's setting.ini.
    CUserUsageHabit::Release();
    FillIndicatorNameLists();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    home.MakeDir("UserData/alice");
    std::error_code ec;
    std::filesystem::copy(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "lang", home.Path("lang"),
                          std::filesystem::copy_options::recursive, ec);
    CTextRes::DestroyInstance();
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    store.AddProduct(kKLineViewMenusGold, 2);
    store.AddBars(kKLineViewMenusGold, 200);
    store.AddFormula(u"MA", true).description = u"均线";
    // The order of these calls counts: MA, ASI, KDJ and MACD take places 0 to 3, and a later test
    // reads MACD as store.formulas[3]. MA is added with the flag true and is absent from the
    // sub-pane order that next and previous walk.
    for (const char16_t* name : {u"ASI", u"KDJ", u"MACD", u"VOL", u"CCI"}) store.AddFormula(name).description = u"指标";
    // With isSystem 0 this stands for a user's own formula: idOf below gives its menu id the base
    // 45000 instead of 42000.
    CFormularContent& mine = store.AddFormula(u"MYIND");
    mine.isSystem = 0;
    ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, 800, 600, nullptr, 0));
    view = std::make_unique<SpyKLineView>(&log);
    ASSERT_TRUE(view->Create(nullptr, u"", 0x56010000, CRect(0, 0, 602, 402), &host, 100));
    // Creation leaves a message in the queue; it is handled here, before a product is set, so that
    // its calls fall before log.clear().
    PumpMessages();
    view->SetProduct(kKLineViewMenusGold, kKLineViewMenusType, 0, FALSE);
    log.clear();
  }
  // The view goes before its host, and the queue is pumped while the fake store still stands.
  // Hooks and singletons outlive a test, so those changed here are put back.
  void TearDown() override {
    view.reset();
    host.DestroyWindow();
    PumpMessages();
    // The dialog opener and the modal answerer can hold lambdas that capture a test's locals by
    // reference; left in place they would point at a finished stack frame.
    SetFormulaDialogOpener(nullptr);
    CDialog::SetModalAnswerer(nullptr);
    SetMessageBoxHook(nullptr);
    CUserUsageHabit::GetInstance()->m_nChartMode = 0;
    CLangPublic::GetInstance()->Release();
    CTextRes::DestroyInstance();
    ResetKLineWndShared();
    delete CConfig::GetInstance();
    vclock::UseRealClock();
  }
  // The context menu as tracked, none chosen.
  std::vector<TrackedMenu> Menus() {
    ScriptedMenus scripted;
    view->ShowContextMenu();
    return scripted.menus;
  }
  std::vector<std::string> Only(const char* prefix) const {
    std::vector<std::string> out;
    for (const std::string& s : log)
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
  }

  TempHome home;
  FakeKLineStore store;
  FakeViewPort port;
  PageHost host;
  CallLog log;
  std::unique_ptr<SpyKLineView> view;
};

// Every checked command of a tracked menu, at any depth.
void CollectChecked(const std::vector<MenuEntry>& entries, std::vector<UINT>& out) {
  for (const MenuEntry& e : entries) {
    // An entry with id 0 is not reported, but its children are still visited: popups such as the
    // pane counts carry id 0 themselves.
    if (e.checked && e.id) out.push_back(e.id);
    CollectChecked(e.children, out);
  }
}
std::vector<UINT> Sorted(std::vector<UINT> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(ChartMenuChecks, EachModeChecksItsSettingsAndEveryMenuTheBars) {
  ChartMenuState s;
  s.mode = 0, s.crossCursor = true, s.reverse = true, s.coordinateType = 2, s.klineType = 3, s.period = 16;
  s.paneCount = 3, s.indicatorOverlay = true, s.overlayProduct = false, s.exRights = 1, s.solidRising = true;
  s.dealLines = true, s.infoBar = true, s.strip = true, s.title = false, s.linkage = true, s.chartCombo = 2;
  const std::vector<UINT> expected = {33443, 33371, 33369, 33480, 33233, 32899, 33326, 33267,
                                      33363, 33246, 8002,  8004,  8008,  33350, 50232, 33349};
  EXPECT_EQ(Sorted(ChartMenuChecks(s, false)), Sorted(expected));
  struct Row {
    int mode;
    bool current;
    int days;
    std::vector<UINT> expected;
  };
  // A day-count id is checked while the current days are shown: with current true, 1 gives 33346,
  // 4 gives 33342 and 9 gives 33345. With current false, or in mode 2, there is none.
  const Row rows[] = {
      {1, true, 1, {33232, 33346, 33325}},   {1, true, 4, {33232, 33342, 33325}},
      {1, true, 9, {33232, 33345, 33325}},   {1, false, 1, {33232, 33325}},
      {2, true, 1, {33231, 33325}},
  };
  for (const Row& row : rows) {
    ChartMenuState t;
    t.mode = row.mode, t.intradayCurrentDays = row.current, t.dayCount = row.days, t.paneCount = 2, t.chartCombo = 5;
    EXPECT_EQ(Sorted(ChartMenuChecks(t, false)), Sorted(row.expected)) << row.mode << " " << row.days;
  }
  // The indicator menu: only the bars' and the linkage's checks.
  EXPECT_EQ(Sorted(ChartMenuChecks(s, true)), (std::vector<UINT>{33349, 33350, 50232}));
}

TEST_F(KLineViewMenusTest, TheKLineMenuHoldsItsItemsChecksAndTheBuiltIndicatorPopups) {
  RegistryMenuBuilder builder;
  CUserUsageHabit::GetInstance()->m_nChartMode = 1;
  view->m_bLinkage = TRUE;
  std::vector<TrackedMenu> menus = Menus();
  ASSERT_EQ(menus.size(), 1u);
  const TrackedMenu& m = menus[0];
  ASSERT_EQ(m.entries.size(), 22u);
  // An id of 0 marks an entry without a command of its own; the one at 12 is the pane-count popup
  // and the one at 16 the chart combination.
  EXPECT_EQ(m.Ids(), (std::vector<UINT>{8000, 0, 33244, 33688, 0, 0, 0, 0, 0, 0, 0, 0, 0, 33351, 33349, 33267, 0, 50232,
                                        8001, 8002, 8003, 8004}));
  EXPECT_EQ(m.entries[0].text, CString(u"买入"));
  EXPECT_EQ(m.entries[3].text, CString(u"加入自选板块"));
  EXPECT_EQ(m.entries[17].text, CString(u"指标栏"));
  // The pane counts, retitled; the chart combination of the user's setting.
  const MenuEntry& panes = m.entries[12];
  ASSERT_EQ(panes.children.size(), 5u);
  EXPECT_EQ(panes.children[0].text, CString(u"主图"));
  EXPECT_EQ(panes.children[3].text, CString(u"副图+3"));
  EXPECT_EQ(m.entries[16].text, CString(u"图表组合"));
  std::vector<UINT> checked;
  CollectChecked(m.entries, checked);
  // The state's checks, as far as the menu holds their items (the info bar is not offered here).
  std::vector<UINT> expected;
  // The expected ids come from ChartMenuChecks itself, so this compares the menu as tracked with
  // the state as computed; the three fixed ids checked after it pin the result to known values.
  for (UINT id : ChartMenuChecks(view->GetMenuState(), false))
    if (m.Find(id)) expected.push_back(id);
  EXPECT_EQ(Sorted(checked), Sorted(expected));
  EXPECT_NE(std::find(checked.begin(), checked.end(), 8007u), checked.end());
  EXPECT_NE(std::find(checked.begin(), checked.end(), 32896u), checked.end());  // day bars
  EXPECT_NE(std::find(checked.begin(), checked.end(), 33349u), checked.end());  // linked
  // The indicator popup: three builds and the user's formulas.
  EXPECT_EQ(builder.builds, (std::vector<std::string>{"Build 0 10 主图指标 null", "Build 1 00 副图指标 null",
                                                      "Build 2 01 常用指标 null", "Custom 3 null"}));
  // The item text is the name, four blanks and the description. A run-time command takes the name
  // up to the first blank, so a formula name with a blank in it would be cut short.
  const MenuEntry* ma = m.Find(41000);
  ASSERT_NE(ma, nullptr);
  EXPECT_EQ(ma->text, CString(u"MA    均线"));
}

TEST_F(KLineViewMenusTest, TheIntradayAndTickMenusOfferTheirListedIndicatorsAndChecks) {
  RegistryMenuBuilder builder;
  struct Row {
    int mode;
    std::vector<UINT> ids;
    std::vector<std::string> builds;
  };
  // The intraday menu has 33267, the overlay toggle, and the tick menu does not, which agrees with
  // that command doing nothing in mode 2. The builds end in 13 in both modes, where a list limits
  // the formulas, and in null for the K-line menu.
  const Row rows[] = {
      {1, {8000, 0, 33244, 0, 0, 0, 0, 33688, 33443, 33267, 33349, 0, 50232},
       {"Build 0 00 副图指标 13", "Build 1 01 常用指标 13", "Custom 2 13"}},
      {2, {8000, 0, 33244, 0, 0, 0, 33688, 33443, 33349, 0, 50232},
       {"Build 0 00 副图指标 13", "Build 1 01 常用指标 13", "Custom 2 13"}},
  };
  for (const Row& row : rows) {
    view->SwitchChartMode(row.mode);
    builder.builds.clear();
    std::vector<TrackedMenu> menus = Menus();
    ASSERT_EQ(menus.size(), 1u) << row.mode;
    EXPECT_EQ(menus[0].Ids(), row.ids) << row.mode;
    EXPECT_EQ(builder.builds, row.builds) << row.mode;
    std::vector<UINT> checked;
    CollectChecked(menus[0].entries, checked);
    EXPECT_NE(std::find(checked.begin(), checked.end(), row.mode == 1 ? 33232u : 33231u), checked.end());
  }
  // Without a builder the indicator popup keeps the menu's own entries.
  SetMainViewInstance(nullptr);
  std::vector<TrackedMenu> menus = Menus();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_NE(menus[0].Find(42999), nullptr);
  SetMainViewInstance(&builder);
  // In mode 4 there is no menu; with an indicator selected it is the indicator menu.
  view->SwitchChartMode(4);
  EXPECT_TRUE(Menus().empty());
  view->SwitchChartMode(0);
  view->KLine().currentFormula = u"MACD";
  menus = Menus();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].Ids(), (std::vector<UINT>{33415, 33416, 33417, 33414}));
}

TEST_F(KLineViewMenusTest, ThePaneCountPopupChoosesAndStoresByMode) {
  struct Row {
    int mode;
    int chosen;
    std::string call;
    std::vector<int> stored;  // ViewCount of klineChart, fenshiChart, tickChart
  };
  // The rows run in sequence on the same settings. A choice in mode 0 reaches all three sections
  // (3, 3, 3), one in mode 1 the intraday and tick sections (3, 2, 2), and one in mode 2 the tick
  // section alone (3, 2, 4).
  const Row rows[] = {
      {0, 3, "kline.SetPaneCount(3)", {3, 3, 3}},
      {1, 2, "intraday.SetPaneCount(2)", {3, 2, 2}},
      {2, 4, "tick.SetPaneCount(4)", {3, 2, 4}},
  };
  for (const Row& row : rows) {
    view->SwitchChartMode(row.mode);
    log.clear();
    int nested = 0;
    std::vector<TrackedMenu> seen;
    {
      // The callback plays the user: it runs while the popup is open and returns the pane count as
      // the chosen command, so 3 means three panes. Were the nested request not ignored, it would
      // enter this callback again and seen would hold more than one menu.
      ScriptedMenus scripted([&](const TrackedMenu& menu) {
        seen.push_back(menu);
        // A second request while the popup is open is ignored.
        view->ShowPaneCountMenu(POINT{10, 10});
        ++nested;
        return UINT(row.chosen);
      });
      view->ShowPaneCountMenu(POINT{10, 10});
    }
    ASSERT_EQ(seen.size(), 1u) << row.mode;
    EXPECT_EQ(nested, 1);
    ASSERT_EQ(seen[0].entries.size(), 5u);
    EXPECT_EQ(seen[0].entries[1].text, CString(u"副图+1"));
    EXPECT_TRUE(seen[0].entries[std::size_t(view->GetVisiblePaneCount() == row.chosen ? row.chosen - 1 : 0)].text.GetLength() > 0);
    EXPECT_NE(std::find(log.begin(), log.end(), row.call), log.end()) << row.call;
    EXPECT_EQ(Only("strip.").size(), 1u);
    // The digit in ViewCount1 is the chart number, and -1 is read back if a section was never
    // written.
    const char16_t* sections[] = {u"klineChart", u"fenshiChart", u"tickChart"};
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(GetUserSettingInt(sections[k], u"ViewCount1", -1), row.stored[std::size_t(k)]) << row.mode << k;
  }
  // The popup is free again afterwards.
  ScriptedMenus again;
  view->ShowPaneCountMenu(POINT{10, 10});
  EXPECT_EQ(again.menus.size(), 1u);
}

TEST_F(KLineViewMenusTest, FixedIndicatorCommandsPassTheirNamesToTheKLineChartInAnyMode) {
  struct Row {
    UINT id;
    const char* name;
  };
  const Row rows[] = {{33250, "MA"}, {33259, "W&R"}, {33301, "AMOUNT"}, {33318, "波段看盘"}, {33436, "股市黑洞"},
                      {33441, "BDDTQ"}};
  // The view is on the intraday chart, yet the calls go to the K-line chart. The whole log is
  // compared, so a strip rebuild would fail the row too.
  view->SwitchChartMode(1);
  for (const Row& row : rows) {
    log.clear();
    view->SendMessage(WM_COMMAND, row.id, 0);
    EXPECT_EQ(log, std::vector<std::string>{std::string("kline.SelectIndicator(") + row.name + ")"}) << row.id;
  }
  // All 74: every one reaches the chart, none rebuilds the strip.
  log.clear();
  int count = 0;
  std::vector<UINT> ids;
  // The ranges add up as 15 + 49 + 4 + 6 = 74. The gap before 33268 leaves out 33267, the overlay
  // toggle, which selects no indicator.
  for (UINT id = 33250; id <= 33264; ++id) ids.push_back(id);
  for (UINT id = 33268; id <= 33316; ++id) ids.push_back(id);
  for (UINT id : {33318u, 33319u, 33321u, 33322u}) ids.push_back(id);
  for (UINT id = 33436; id <= 33441; ++id) ids.push_back(id);
  for (UINT id : ids) {
    const std::size_t before = log.size();
    view->SendMessage(WM_COMMAND, id, 0);
    // The size is compared first, so a command that logs nothing is not counted on the strength of
    // the entry left by the one before.
    if (log.size() > before && log.back().rfind("kline.SelectIndicator(", 0) == 0) ++count;
  }
  EXPECT_EQ(count, 74);
  EXPECT_TRUE(Only("strip.").empty());
}

TEST_F(KLineViewMenusTest, RunTimeItemsTakeTheNameBeforeTheFirstBlankAndTheIntradayListDecides) {
  RegistryMenuBuilder builder;
  // Works out the id an item was given: base 42000 for a built-in formula, 45000 for a user's own
  // or for a name the store does not know.
  auto idOf = [&](const char16_t* name) {
    const CFormularContent* f = store.FindFormula(name);
    return RegistryMenuBuilder::IdOf(name, f && f->isSystem ? 42000 : 45000);
  };
  struct Row {
    int mode;
    const char16_t* name;
    std::vector<std::string> calls;
  };
  // MYIND can be chosen from its intraday item although it is not in the intraday list, while next
  // and previous pass over it. Unlike the fixed commands, these go to the chart on show and
  // rebuild the strip.
  const Row rows[] = {
      {0, u"MACD", {"kline.SelectIndicator(MACD)", "strip.Rebuild"}},
      {1, u"KDJ", {"intraday.SetSubChartIndicator(KDJ)", "strip.Rebuild"}},
      {1, u"MYIND", {"intraday.SetSubChartIndicator(MYIND)", "strip.Rebuild"}},
      {2, u"ASI", {"tick.SetSubChartIndicator(ASI)", "strip.Rebuild"}},
  };
  for (const Row& row : rows) {
    view->SwitchChartMode(row.mode);
    log.clear();
    view->SendMessage(WM_COMMAND, idOf(row.name), 0);
    EXPECT_EQ(log, row.calls) << row.mode;
  }
  // CCI is built in but not listed: the builder leaves it out of the intraday menus, and an id
  // that no item carries names nothing.
  view->SwitchChartMode(1);
  log.clear();
  view->SendMessage(WM_COMMAND, idOf(u"CCI"), 0);
  EXPECT_TRUE(log.empty());
}

// 32976 steps forward and 32975 back. From VOL, the last name, forward wraps to ASI; from MACD in
// the intraday chart the walk passes MYIND and lands on VOL.
TEST_F(KLineViewMenusTest, NextAndPreviousWalkTheSubPaneFormulasByNameAndWrap) {
  struct Row {
    int mode;
    const char16_t* from;
    UINT command;
    std::string to;
  };
  // Sub-pane formulas in ordinal order: ASI CCI KDJ MACD MYIND VOL.
  const Row rows[] = {
      {0, u"KDJ", 32976, "kline.SelectIndicator(MACD)"},
      {0, u"VOL", 32976, "kline.SelectIndicator(ASI)"},
      {0, u"ASI", 32975, "kline.SelectIndicator(VOL)"},
      {1, u"VOL", 32976, "intraday.SetSubChartIndicator(ASI)"},
      {1, u"MACD", 32976, "intraday.SetSubChartIndicator(VOL)"},  // MYIND is not listed
      {2, u"ASI", 32975, "tick.SetSubChartIndicator(VOL)"},
  };
  for (const Row& row : rows) {
    view->SwitchChartMode(row.mode);
    view->KLine().selectedIndicator = view->Intraday().selectedIndicator = view->Tick().selectedIndicator = row.from;
    log.clear();
    view->SendMessage(WM_COMMAND, row.command, 0);
    EXPECT_EQ(log, (std::vector<std::string>{row.to, "strip.Rebuild"})) << row.mode << " " << CString(row.from).ToUtf8();
  }
  view->SwitchChartMode(0);
  view->KLine().selectedIndicator = u"";
  log.clear();
  view->SendMessage(WM_COMMAND, 32976, 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(KLineViewMenusTest, TheIndicatorMenusCommandsDeleteParameterEditAndShowNotes) {
  // 33267 toggles in the K-line and intraday charts only.
  struct Overlay {
    int mode;
    std::vector<std::string> calls;
  };
  // The argument 1 is the new state. The overlay starts off and the two charts keep separate
  // flags, so the intraday chart gets 1 as well after the K-line chart was switched on.
  for (const Overlay& row : {Overlay{0, {"kline.SetIndicatorOverlay(1)", "strip.Rebuild"}},
                             Overlay{1, {"intraday.SetIndicatorOverlay(1)", "strip.Rebuild"}}, Overlay{2, {}}}) {
    view->SwitchChartMode(row.mode);
    log.clear();
    view->SendMessage(WM_COMMAND, 33267, 0);
    EXPECT_EQ(log, row.calls) << row.mode;
  }
  view->SwitchChartMode(0);
  view->KLine().currentFormula = u"MACD";

  // 33415: confirmed, the strip goes and the selection is deleted; refused, nothing.
  for (int answer : {2, 1}) {
    SetMessageBoxHook([answer](const CString& text, UINT style, HWND) {
      EXPECT_EQ(text, CString(u"确定删除该指标吗？"));
      EXPECT_EQ(style, UINT(0x24));
      return answer;
    });
    log.clear();
    view->SendMessage(WM_COMMAND, 33415, 0);
    const std::vector<std::string> deleted = {"kline.DeleteSelectedIndicator", "strip.Rebuild"};
    EXPECT_EQ(log, answer == 1 ? deleted : std::vector<std::string>());
    // The refusal is tried first because the confirmed delete switches the strip off, in the view
    // and in the configuration, and the refused pass expects it still on.
    EXPECT_EQ(view->m_bStrip, answer == 1 ? FALSE : TRUE);
    EXPECT_EQ(CConfig::GetInstance()->m_nIndicatorStrip, answer == 1 ? 0 : 1);
  }
  CConfig::GetInstance()->m_nIndicatorStrip = 1;

  // 33416: the parameter dialog for a selected formula; 1 recomputes.
  std::vector<std::string> opened;
  // The opener captures answer by reference, so changing it later changes what the dialog returns:
  // 1 leads to a recalculation, 0 to no call.
  INT_PTR answer = 1;
  SetFormulaDialogOpener([&](int dialog, const CString& name, CWnd* parent) {
    opened.push_back(S(dialog) + " " + name.ToUtf8());
    EXPECT_EQ(parent, view.get());
    return answer;
  });
  log.clear();
  view->SendMessage(WM_COMMAND, 33416, 0);
  EXPECT_EQ(opened, std::vector<std::string>{"158 MACD"});
  EXPECT_EQ(log, std::vector<std::string>{"kline.RecalcCurrentIndicator"});
  answer = 0;
  log.clear();
  view->SendMessage(WM_COMMAND, 33416, 0);
  EXPECT_TRUE(log.empty());

  // 33417 behind the password: cancelled, no editor; right, the editor, and the menus rebuilt.
  RegisterPasswordTemplate();
  CFormularContent& macd = *store.formulas[3];
  ASSERT_EQ(macd.name, CString(u"MACD"));
  macd.hasPassword = 1;
  macd.password = u"secret";
  CString typed;
  // The answerer reads typed when the prompt opens: empty means cancel, otherwise the text is put
  // into the edit field and OnOK is called. With typed empty the editor stays shut; with the right
  // password the opener gets dialog 141.
  CDialog::SetModalAnswerer([&](CDialog& dialog) -> INT_PTR {
    if (auto* prompt = dynamic_cast<CDialogGSGLMM*>(&dialog)) {
      prompt->SetDlgItemText(CDialogGSGLMM::kPasswordEditId, typed.GetString());
      if (typed.IsEmpty()) return IDCANCEL;
      prompt->OnOK();
    }
    return IDCANCEL;
  });
  opened.clear();
  answer = 1;
  view->SendMessage(WM_COMMAND, 33417, 0);
  EXPECT_TRUE(opened.empty());
  typed = u"secret";
  log.clear();
  port.calls.clear();
  view->SendMessage(WM_COMMAND, 33417, 0);
  EXPECT_EQ(opened, std::vector<std::string>{"141 MACD"});
  EXPECT_EQ(log, std::vector<std::string>{"kline.RecalcCurrentIndicator"});
  EXPECT_EQ(port.calls, std::vector<std::string>{"DropIndicatorMenu"});
  EXPECT_EQ(GetActiveBusinessWnd(), view.get());

  // 33414: the notes, writable, under caption 4078; nothing kept.
  RegisterTextDialogTemplate();
  macd.explanation = u"MACD 的说明";
  std::vector<std::string> shown;
  // Plays a user who edits the notes: it records the text as opened with the two flags, then
  // overwrites it and confirms. The formula's explanation must stay as it was, so the changed text
  // is not written back.
  CDialog::SetModalAnswerer([&](CDialog& dialog) -> INT_PTR {
    if (auto* notes = dynamic_cast<CDialogLOGGSSM*>(&dialog)) {
      shown.push_back(notes->m_strText.ToUtf8() + (notes->m_nReadOnly ? " ro" : " rw") +
                      (notes->m_bExplanation ? " 4078" : " 4074"));
      notes->SetDlgItemText(CDialogLOGGSSM::kTextEditId, u"改过");
      notes->OnOK();
    }
    return IDOK;
  });
  view->SendMessage(WM_COMMAND, 33414, 0);
  EXPECT_EQ(shown, std::vector<std::string>{"MACD 的说明 rw 4078"});
  EXPECT_EQ(macd.explanation, CString(u"MACD 的说明"));
}

}  // namespace
