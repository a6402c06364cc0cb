// The main view's menus: the trims of the loaded menu, the analysis popup's slots and its life
// with the active window, the indicator and formula builders over a registry fixture, the
// view-combination items, the hot-key texts and the page check marks.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "MainViewTestKit.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "formula/FormulaSet.h"
#include "formula/FormulaTexts.h"
#include "formula/FormularContent.h"
#include "marketdata/FormulaRegistry.h"
#include "marketdata/KLineData.h"
#include "quoteboard/QuoteBoardShell.h"

namespace {

// Every command id of the menu and its sub-menus.
void MenuIds(HMENU menu, std::vector<UINT>& out) {
  // A menu without an item list adds nothing to out, so the callers get an empty result instead of
  // a failure.
  const std::vector<MenuItem>* items = GetMenuItems(menu);
  if (!items) return;
  // An entry with a sub-menu gives the ids of its children but not one of its own, and an entry
  // with id 0, such as a separator, is left out.
  for (const MenuItem& item : *items) {
    if (item.subMenu) MenuIds(item.subMenu, out);
    else if (item.id) out.push_back(item.id);
  }
}
// The search goes through every depth, so a caller need not know which popup holds the command. A
// true result means a real command entry, since MenuIds skips the popups themselves.
bool HasId(HMENU menu, UINT id) {
  std::vector<UINT> ids;
  MenuIds(menu, ids);
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}
// "id:text" of each entry of one level ("-" a separator, "[text]" a sub-menu, "~" greyed, "*" checked).
std::vector<std::string> Level(HMENU menu) {
  // A menu without an item list gives an empty vector, the same as a menu with no entries.
  std::vector<std::string> out;
  const std::vector<MenuItem>* items = GetMenuItems(menu);
  if (!items) return out;
  for (const MenuItem& item : *items) {
    std::string s;
    if (item.flags & MF_SEPARATOR) s = "-";
    else if (item.subMenu) s = "[" + item.text.ToUtf8() + "]";
    else s = std::to_string(item.id) + ":" + item.text.ToUtf8();
    // The marks are added in this fixed order, so an entry both greyed and checked ends in "~*".
    // They also follow a separator or a sub-menu title, as in "[压力支撑指标]~".
    if (item.flags & MF_GRAYED) s += "~";
    if (item.flags & MF_CHECKED) s += "*";
    out.push_back(s);
  }
  return out;
}
// Separators are included too, so an index into the result is the position in the menu. The tests
// rely on this when they read Texts(menu)[2].
std::vector<std::string> Texts(HMENU menu) {
  std::vector<std::string> out;
  if (const std::vector<MenuItem>* items = GetMenuItems(menu))
    for (const MenuItem& item : *items) out.push_back(item.text.ToUtf8());
  return out;
}

// The object is made on the heap and never deleted in these tests: each one goes straight into
// AddFormula. The default description "d" is what shows up behind the names in the expected menu
// texts.
CFormularContent* Formula(const char16_t* name, const char16_t* category, int builtIn, int common, BYTE mainChart,
                          const char16_t* description = u"d") {
  auto* f = new CFormularContent;
  f->name = name;
  f->category = category;
  f->isSystem = builtIn;
  f->isCommon = common;
  f->onMainChart = mainChart;
  f->description = CString(description);
  return f;
}

}  // namespace

// The formula groups, the demo flag and the language live outside the fixture, so a test may
// change them freely and TearDown puts them back. Formulas() and Config() prepare what the menu
// builders read and must run before the call they are meant to affect.
class MainViewMenusTest : public MainViewTest {
 protected:
  // The shared state is reset before the base class takes the view's surroundings down, so the
  // next test starts with language 0, no demo account and the group list it had before.
  void TearDown() override {
    GetFormulaGroupList(0) = savedGroups;
    CConfig::GetInstance()->SetDemo(0);
    CLangPublic::GetInstance()->SetLanguage(0);
    MainViewTest::TearDown();
  }
  // The client file and both server files.
  void Config(const std::string& client, const std::string& server) {
    // Both server files get the same text, so the configured buttons are the same whichever file
    // the demo flag selects.
    home.Write("config/zkclt.ini", client);
    home.Write("config/zksvrdemo.ini", server);
    home.Write("config/zksvrreal.ini", server);
  }
  // The registry fixture: built-in and user formulas over several categories, out of name order.
  void Formulas() {
    CFormulaRegistry& registry = CData::GetInstance()->GetKLineData()->GetFormulaRegistry();
    // The registry outlives a test. Starting from an empty one makes the ids below, which count
    // from a base, and the total of eight formulas come out right.
    registry.RemoveAllFormulas();
    registry.AddFormula(Formula(u"RSI", u"超买超卖", 1, 1, 0));
    registry.AddFormula(Formula(u"abc", u"超买超卖", 1, 0, 0));
    registry.AddFormula(Formula(u"KDJ", u"超买超卖", 1, 0, 0, u"随机指标"));
    registry.AddFormula(Formula(u"MA", u"", 1, 1, 1, u"均线"));
    registry.AddFormula(Formula(u"BOLL", u"", 1, 0, 1));
    registry.AddFormula(Formula(u"PRS", u"压力支撑指标", 1, 0, 0));
    registry.AddFormula(Formula(u"MINE", u"", 0, 0, 0));
    registry.AddFormula(Formula(u"ODD", u"无此类别", 1, 0, 0));
    // The list must be kept before the next line replaces it. In the new list the last group has
    // no formula of its own, and the category of ODD is missing, which is how the tests see where
    // a formula of an unknown category goes.
    savedGroups = GetFormulaGroupList(0);
    GetFormulaGroupList(0) = {LoadFormulaText(FormulaText::kDefaultCategory), u"超买超卖", u"压力支撑指标", u"趋势指标"};
  }
  // Filled when the fixture is built, so TearDown gives back the right list even after a test that
  // never called Formulas().
  std::vector<CString> savedGroups = GetFormulaGroupList(0);
};

// Runs all 24 combinations of three languages and three switches, because some entries depend on
// two or three of them at once.
TEST_F(MainViewMenusTest, TheLoadedMenuIsTrimmedForTheConfigurationAndTheAccount) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  for (int language : {0, 1, 2})
    for (int onlySimple : {0, 1})
      for (int demo : {0, 1})
        for (int button : {0, 1}) {
          SCOPED_TRACE(testing::Message() << "language " << language << " onlychsimple " << onlySimple << " demo "
                                          << demo << " button " << button);
          // Files, demo flag and language are all set before LoadMainMenu, and the menu is loaded
          // anew for each combination, so no trim of an earlier round is left in it.
          Config("[FUNCCTL]\nonlychsimple=" + std::to_string(onlySimple) + "\n",
                 button ? "[COMMONTOOLBAR]\nbuttonid1=40001\nbuttonid2=51056\nbuttonname2=入金\n" : "");
          CConfig::GetInstance()->SetDemo(demo);
          ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(language));
          ASSERT_TRUE(view->LoadMainMenu());
          const HMENU menu = view->GetMainMenu();
          // The traditional Chinese entry goes when only simplified Chinese is allowed; the
          // simplified one, 32860, stays in every combination.
          EXPECT_EQ(HasId(menu, 32861), !onlySimple);
          EXPECT_TRUE(HasId(menu, 32860));
          // The deposit entry needs a real account and no button in its place. With a button
          // configured and language 2 it is still there, because the button does not replace it in
          // that language; with language 0 it is gone.
          EXPECT_EQ(HasId(menu, 33712), !demo && !(button && language != 2));
          EXPECT_EQ(HasId(menu, 33780), !demo && language != 2);
          // The configured deposit button takes the deposit entry's place in the trade popup.
          const HMENU trade = GetSubMenu(menu, view->m_nMenuSlots[3]);
          // The same three conditions as in the check of 33712: a button, a real account and a
          // language other than 2.
          const bool replaced = button && !demo && language != 2;
          // Looked up by position and not by id, so the button has to stand exactly where the
          // deposit entry was. The comparison also fails if the button appears there when it
          // should not.
          EXPECT_EQ(GetMenuItemID(trade, 2) == 51056u, replaced);
          if (replaced) {
            WCHAR text[32] = {};
            GetMenuStringW(trade, 2, text, 32, MF_BYPOSITION);
            EXPECT_EQ(CString(text), CString(u"入金"));
          }
        }
}

TEST_F(MainViewMenusTest, AnActiveWindowChangeDropsTheSwitchedOffItems) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  // Each case holds the lines of the FUNCCTL section and which of the optional entries must
  // survive them.
  struct Case {
    std::string funcctl;
    bool living, video, firstDropped;
  } cases[] = {
      {"", false, true, false},
      {"mn_living=1\nmn_financevideo=0\n", true, false, false},
      {"mn_rm0item=1\n", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.funcctl);
    Config("[FUNCCTL]\n" + c.funcctl, "");
    // Dropped entries are deleted from the loaded menu, so each case needs a fresh one.
    ASSERT_TRUE(view->LoadMainMenu());
    view->OnActiveWindowChanged(nullptr);
    const HMENU menu = view->GetMainMenu();
    // These two are absent in all three cases, whatever the settings say.
    EXPECT_FALSE(HasId(menu, 33212));
    EXPECT_FALSE(HasId(menu, 33843));
    EXPECT_EQ(HasId(menu, 33778), c.living);
    EXPECT_EQ(HasId(menu, 33846), c.video);
    // Entry 0 of the system popup is the language sub-menu.
    EXPECT_EQ(HasId(menu, 32860), !c.firstDropped);
  }
  // A system popup of fewer than five entries keeps its first one.
  Config("[FUNCCTL]\nmn_rm0item=1\n", "");
  // The last case above removed the language sub-menu, so it has to be loaded again before the
  // count is cut down.
  ASSERT_TRUE(view->LoadMainMenu());
  // Deleting at position 1 until four entries are left shortens the popup without touching the
  // language sub-menu at position 0.
  const HMENU system = GetSubMenu(view->GetMainMenu(), 0);
  while (GetMenuItemCount(system) > 4) DeleteMenu(system, 1, MF_BYPOSITION);
  view->OnActiveWindowChanged(nullptr);
  EXPECT_EQ(GetMenuItemCount(system), 4);
  EXPECT_TRUE(HasId(view->GetMainMenu(), 32860));
}

TEST_F(MainViewMenusTest, TheAnalysisPopupShiftsTheSlotsBehindIt) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->LoadMainMenu());
  const int count = GetMenuItemCount(view->GetMainMenu());
  // Each slot holds the position of one top-level popup. Slot 2 belongs to the analysis popup, and
  // -1 means that it is not in the menu.
  const std::vector<int> initial{0, 1, -1, 2, 3, 4, 5, 6};
  auto slots = [&] { return std::vector<int>(view->m_nMenuSlots, view->m_nMenuSlots + 8); };

  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, 1, u"x");
  view->InsertAnalysisPopup(popup, u"分析");
  // The popup goes in at position 2, so every slot that pointed to 2 or higher moves up by one:
  // slot 3 from 2 to 3, slot 7 from 6 to 7.
  EXPECT_EQ(slots(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(GetMenuItemCount(view->GetMainMenu()), count + 1);
  EXPECT_EQ(GetSubMenu(view->GetMainMenu(), 2), popup);
  // The trade popup is found at its moved position.
  EXPECT_TRUE(HasId(GetSubMenu(view->GetMainMenu(), view->m_nMenuSlots[3]), 33763));

  // A second insert while the popup is there changes nothing. The refused popup is not taken over
  // either, so the test destroys it itself.
  HMENU second = CreatePopupMenu();
  view->InsertAnalysisPopup(second, u"again");
  EXPECT_EQ(GetMenuItemCount(view->GetMainMenu()), count + 1);
  EXPECT_EQ(slots(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  DestroyMenu(second);

  view->RemoveAnalysisPopup();
  EXPECT_EQ(slots(), initial);
  EXPECT_EQ(GetMenuItemCount(view->GetMainMenu()), count);
  EXPECT_FALSE(IsMenu(popup)) << "the main menu destroyed the popup it owned";
  // Removing twice must not move the slots twice; otherwise slot 3 would end at 1 and the trade
  // popup would be looked for one place too early.
  view->RemoveAnalysisPopup();
  EXPECT_EQ(slots(), initial);
  EXPECT_EQ(GetMenuItemCount(view->GetMainMenu()), count);
}

TEST_F(MainViewMenusTest, TheAnalysisPopupStaysWhileAChartIsActive) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  // The registry is filled before a chart becomes active, because the analysis popup lists its
  // formulas at the time it is built.
  Formulas();
  view->InitDefaultPage();
  PumpMessages();
  CKLineView* chart = Charts(view).front();
  auto* board = First<CReportView>(view, kBusinessKindQuoteBoard);
  ASSERT_TRUE(chart && board);
  CMainFrame* frame = GetMainFrame();
  ASSERT_NE(frame, nullptr);
  const CString title = LoadLangString(4168);
  // Looks the popup up through its slot at every call, since activation and removal replace or
  // destroy the handle. Null stands for a popup that is not in the menu.
  auto analysis = [&]() -> HMENU {
    return view->m_nMenuSlots[2] < 0 ? nullptr : GetSubMenu(view->GetMainMenu(), view->m_nMenuSlots[2]);
  };

  SetActiveBusinessWnd(chart);
  ASSERT_NE(analysis(), nullptr) << "a chart made active brings the analysis popup";
  EXPECT_EQ(view->m_nMenuSlots[2], 2);
  EXPECT_EQ(Texts(view->GetMainMenu())[2], title.ToUtf8());
  // The frame's bar must hold the very menu that was changed, or the user would not see the new
  // popup.
  EXPECT_EQ(frame->GetMenuBar()->GetMenu(), view->GetMainMenu());
  EXPECT_NE(frame->m_hChartMenu, nullptr);
  // The mode the popup was built for: 0 for candles, 1 for intraday, -1 for no chart menu. Entry
  // 4, the main-chart indicators, is usable in mode 0 and greyed in mode 1.
  EXPECT_EQ(view->m_nLastChartMode, 0);
  EXPECT_EQ(GetMenuState(analysis(), 4, MF_BYPOSITION) & MF_GRAYED, 0u);
  // The sub-menus were built: the minor indicators hold KDJ among their categories.
  EXPECT_TRUE(HasId(GetSubMenu(analysis(), 5), 43000));
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(analysis(), 9)), 5);

  // A rebuild for the mode built last changes nothing.
  ModifyMenuW(analysis(), 7, MF_BYPOSITION | MF_STRING, 33443, u"marked");
  // The text written into entry 7 serves as a marker: a real rebuild would replace it, so finding
  // it again shows that the call returned early.
  view->RebuildChartMenus(TRUE);
  EXPECT_EQ(Texts(analysis())[7], "marked");
  EXPECT_EQ(GetMenuState(analysis(), 4, MF_BYPOSITION) & MF_GRAYED, 0u);

  // The quote board takes it out, with the frame's kept chart menu.
  SetActiveBusinessWnd(board);
  EXPECT_EQ(analysis(), nullptr);
  EXPECT_EQ(frame->m_hChartMenu, nullptr);
  // Back to -1, so the next chart made active counts as a change of mode and gets its popup built.
  EXPECT_EQ(view->m_nLastChartMode, -1);
  EXPECT_FALSE(frame->GetDrawToolBar()->IsWindowVisible());
  EXPECT_EQ(std::vector<int>(view->m_nMenuSlots, view->m_nMenuSlots + 8), (std::vector<int>{0, 1, -1, 2, 3, 4, 5, 6}));

  // An intraday chart greys the main-chart indicators.
  chart->SwitchChartMode(CKLineView::kModeIntraday);
  // The mode was switched while the quote board was active, so the popup is built directly for
  // intraday here and not changed over from candles.
  SetActiveBusinessWnd(chart);
  ASSERT_NE(analysis(), nullptr);
  EXPECT_EQ(view->m_nLastChartMode, 1);
  EXPECT_NE(GetMenuState(analysis(), 4, MF_BYPOSITION) & MF_GRAYED, 0u);

  // The frame takes it out when asked.
  frame->ShowChartMenu(FALSE);
  EXPECT_EQ(analysis(), nullptr);
  EXPECT_EQ(frame->m_hChartMenu, nullptr);
  EXPECT_EQ(view->m_nLastChartMode, -1);
}

TEST_F(MainViewMenusTest, AClosedWindowHandsTheMenuBarToTheWindowInItsPlace) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->InitDefaultPage();
  PumpMessages();
  CKLineView* chart = Charts(view).front();
  ASSERT_NE(chart, nullptr);
  // A second chart beside the first, made active, then closed.
  SetActiveBusinessWnd(chart);
  // The split gives a window to be filled, and CreateWindowOfKind puts a chart in its place. The
  // pointer it returns is the one to use from then on.
  IBusinessWnd* split = view->SplitActiveWindow(0, chart);
  ASSERT_NE(split, nullptr);
  IBusinessWnd* second = view->CreateWindowOfKind(split, kBusinessKindKLine, nullptr);
  ASSERT_NE(second, nullptr);
  SetActiveBusinessWnd(second);
  // A precondition: the popup must be there before the close, or its presence afterwards would say
  // little about the close itself.
  ASSERT_GE(view->m_nMenuSlots[2], 0);
  view->CloseBusinessWnd(second);
  // Lets messages posted by the close run, so the checks see the final active window and menu bar.
  PumpMessages();
  EXPECT_EQ(::GetActiveBusinessWnd(), chart) << "the chart that took the closed one's place";
  ASSERT_GE(view->m_nMenuSlots[2], 0) << "a chart is active: the analysis popup stays";
  EXPECT_EQ(Texts(view->GetMainMenu())[2], LoadLangString(4168).ToUtf8());
  EXPECT_EQ(GetMainFrame()->GetMenuBar()->GetMenu(), view->GetMainMenu());
}

// Builds the indicator popup for the pairs of main-chart and common flags, then the custom popup
// that depends on the last build.
TEST_F(MainViewMenusTest, TheIndicatorBuildersListTheRegistryInNameOrder) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  Formulas();
  // A list that allows only KDJ. MINE still appears in that case, so user formulas are not held
  // back by the list.
  const std::vector<CString> names{u"KDJ"};
  const std::string user = "[" + LoadFormulaText(FormulaText::kDefaultCategory).ToUtf8() + "]";
  // Ids are a base plus the rank in name order over the formulas kept, not the rank inside a
  // group. Without a list the minor ones sort as KDJ, MINE, ODD, PRS, RSI, abc, capitals before
  // small letters, so RSI is 43004 although it is second in its group. ODD, whose category is
  // unknown, lands in the last group.
  struct Case {
    BYTE mainChart, common;
    const std::vector<CString>* names;
    std::vector<std::string> top;
    std::vector<std::vector<std::string>> groups;  // the category popups' items (minor only)
  } cases[] = {
      {0,
       0,
       nullptr,
       {user, "[超买超卖]", "[压力支撑指标]~", "[趋势指标]"},
       {{"43001:MINE    d"}, {"43000:KDJ    随机指标", "43004:RSI    d", "43005:abc    d"}, {"43003:PRS    d"},
        {"43002:ODD    d"}}},
      {0,
       0,
       &names,
       {user, "[超买超卖]", "[压力支撑指标]~", "[趋势指标]"},
       {{"43001:MINE    d"}, {"43000:KDJ    随机指标"}, {}, {}}},
      {1, 0, nullptr, {"41000:BOLL    d", "41001:MA    均线"}, {}},
      {0, 1, nullptr, {"42000:MA    均线", "-", "42501:RSI    d"}, {}},
      {1, 1, nullptr, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.mainChart) << "/" << int(c.common) << (c.names ? " list" : ""));
    CMenu parent;
    parent.CreatePopupMenu();
    parent.AppendMenu(MF_STRING, 1, u"before");
    parent.AppendMenu(MF_STRING, 2, u"placeholder");
    // The 1 is the position of the placeholder, which the new popup replaces; the entry before it
    // must stay as it was.
    view->BuildIndicatorMenu(&parent, 1, c.mainChart, c.common, u"指标", c.names);
    EXPECT_EQ(Level(parent), (std::vector<std::string>{"1:before", "[指标]"}));
    const HMENU popup = GetSubMenu(parent, 1);
    EXPECT_EQ(Level(popup), c.top);
    // The main-chart and common cases have flat popups and an empty groups list, so this loop
    // checks only the minor indicators.
    for (std::size_t i = 0; i < c.groups.size(); ++i) EXPECT_EQ(Level(GetSubMenu(popup, int(i))), c.groups[i]);
  }

  // The same name twice: the first registered stays.
  CFormulaRegistry& registry = CData::GetInstance()->GetKLineData()->GetFormulaRegistry();
  // A null parent is accepted here; the result is read from m_formulaMap and not from a menu.
  view->BuildIndicatorMenu(nullptr, 0, 1, 0, u"x", nullptr);
  ASSERT_EQ(view->m_formulaMap.count(u"MA"), 1u);
  EXPECT_EQ(view->m_formulaMap.at(u"MA").description, CString(u"均线"));
  // Building menus only reads the registry: all eight formulas are still in it.
  EXPECT_EQ(registry.GetFormulaCount(), 8);

  // The custom popup lists the user's formulas of the last build, greyed when none.
  CMenu parent;
  parent.CreatePopupMenu();
  parent.AppendMenu(MF_STRING, 1, u"placeholder");
  // This build has to come first, since the custom popup draws on its result. Both write to
  // position 0, so the custom popup then takes the place of the indicator popup. MINE is listed
  // although the build was for main-chart formulas.
  view->BuildIndicatorMenu(&parent, 0, 1, 0, u"x", nullptr);
  view->BuildCustomIndicatorMenu(&parent, 0, nullptr);
  EXPECT_EQ(Level(parent), (std::vector<std::string>{"[" + LoadLangString(4172).ToUtf8() + "]"}));
  EXPECT_EQ(Level(GetSubMenu(parent, 0)), (std::vector<std::string>{"45000:MINE    d"}));
  // With only a built-in formula left, the build must run again before the custom popup can find
  // that there are no user formulas.
  registry.RemoveAllFormulas();
  registry.AddFormula(Formula(u"MA", u"", 1, 1, 1));
  view->BuildIndicatorMenu(&parent, 0, 1, 0, u"x", nullptr);
  view->BuildCustomIndicatorMenu(&parent, 0, nullptr);
  EXPECT_EQ(Level(parent), (std::vector<std::string>{"[" + LoadLangString(4172).ToUtf8() + "]~"}));
}

TEST_F(MainViewMenusTest, TheCombinationItemsFollowTheActiveChart) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->InitDefaultPage();
  PumpMessages();
  CKLineView* chart = Charts(view).front();
  SetActiveBusinessWnd(chart);
  // Gives a new menu at each call, as BuildChartComboMenu changes the entries it is handed. The
  // caller owns it and keeps it in a unique_ptr.
  auto combo = [] {
    CMenu* menu = new CMenu;
    menu->CreatePopupMenu();
    for (UINT id = 33324; id <= 33328; ++id) menu->AppendMenu(MF_STRING, id, u"c");
    return menu;
  };
  struct Case {
    int mode;
  } cases[] = {{CKLineView::kModeKLine}, {CKLineView::kModeIntraday}, {CKLineView::kModeTick}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    chart->SwitchChartMode(c.mode);
    std::unique_ptr<CMenu> menu(combo());
    view->BuildChartComboMenu(menu.get());
    const int panes = chart->GetVisiblePaneCount();
    // Candles keep all five items. The other modes keep three when three panes are visible and two
    // otherwise, so the expected number follows the chart's own pane count.
    const int n = c.mode == CKLineView::kModeKLine ? 5 : panes == 3 ? 3 : 2;
    std::vector<std::string> expected;
    for (int i = 0; i < n; ++i) {
      // The first two items keep their text; from the third on they are renamed from string 2037
      // upwards. The check mark stands at the item for the visible panes, so one pane marks 33324.
      std::string s = std::to_string(33324 + i) + ":" + (i < 2 ? std::string("c") : LoadLangString(2035 + i).ToUtf8());
      if (i == panes - 1) s += "*";
      expected.push_back(s);
    }
    EXPECT_EQ(Level(*menu), expected);
  }
}

TEST_F(MainViewMenusTest, HotKeysStandBehindTheItemTexts) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  CConfig* config = CConfig::GetInstance();
  // The bindings are loaded before the language texts are applied to them, because items are
  // matched by the names of the bindings.
  config->LoadHotKeys();
  config->ApplyLanguageTexts();
  // For item 3 to get CTRL+R, the rename below has to reach the configuration's own entries
  // through the pointers in this list. The five characters copied are the four of the name and the
  // closing null.
  HotKeyList keys;
  config->GetHotKeyList(keys);
  // The reversed-axis binding, named as the menus' "启用" stands for.
  for (const auto& item : keys)
    if (item->id == 25) std::copy_n(u"坐标反转", 5, item->name);

  // The items cover one rule each: the check mark survives, an old key behind the tab is replaced,
  // a text without a binding gets no tab, and one that already has something behind the tab keeps
  // it.
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING | MF_CHECKED, 1, u"5分钟");
  menu.AppendMenu(MF_STRING, 2, u"5分钟\tOLD");
  menu.AppendMenu(MF_STRING, 3, u"启用");
  menu.AppendMenu(MF_STRING, 4, LoadLangString(4966));
  // "退出" is also the name of the close key, which the list gives first.
  menu.AppendMenu(MF_STRING, 5, LoadLangString(4153));
  menu.AppendMenu(MF_STRING, 6, LoadLangString(4967));
  menu.AppendMenu(MF_STRING, 7, LoadLangString(104) + u"\tkept");
  menu.AppendMenu(MF_STRING, 8, u"没有热键");
  menu.AppendMenu(MF_SEPARATOR);
  HMENU sub = CreatePopupMenu();
  AppendMenuW(sub, MF_STRING, 9, u"日线");
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"周期");
  view->ApplyHotKeyTexts(&menu);
  EXPECT_EQ(Level(menu), (std::vector<std::string>{
                             "1:5分钟\t2+ENTER*", "2:5分钟\t2+ENTER", "3:启用\tCTRL+R", "4:打印(&P)\tCtrl+P",
                             "5:退出\tALT+F4", "6:关闭窗口\tCtrl+F4", "7:关于本软件\tkept", "8:没有热键", "-",
                             "[周期]"}));
  // The call goes down into sub-menus: the entry gets its key while the title of the popup stays
  // plain.
  EXPECT_EQ(Level(sub), (std::vector<std::string>{"9:日线\t6+ENTER"}));

  // The quote board's menus get them through the application's shell.
  CMenu board;
  board.CreatePopupMenu();
  board.AppendMenu(MF_STRING, 1, u"日线");
  QuoteBoardShell().ApplyHotKeyTexts(&board);
  EXPECT_EQ(Level(board), (std::vector<std::string>{"1:日线\t6+ENTER"}));

  // Reloading the menus writes them into the main menu and checks the language.
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(1));
  // Changing the language does not by itself rewrite the menu, so the reload is what the next
  // checks depend on.
  view->ReloadMenus();
  std::vector<std::string> texts = Level(GetSubMenu(GetSubMenu(view->GetMainMenu(), 0), 0));
  EXPECT_EQ(texts, (std::vector<std::string>{"32860:简体中文(&C)", "32861:繁體中文(&T)*", "32862:English(&E)"}));
  CString close;
  CMenu::FromHandle(view->GetMainMenu())->GetMenuString(33210, close, MF_BYCOMMAND);
  // The close entry has both the text of the new language and its key, so the keys are applied
  // after the texts are loaded.
  EXPECT_EQ(close, LoadLangString(4967) + u"\tCtrl+F4");
}

TEST_F(MainViewMenusTest, PageItemsAreCheckedByTheirShownNames) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  CMenu menu;
  menu.CreatePopupMenu();
  // Checked at the start, so the test also sees that the mark is taken off the items that do not
  // match.
  menu.AppendMenu(MF_STRING | MF_CHECKED, 1, u"A");
  menu.AppendMenu(MF_STRING, 2, LoadLangString(4629));
  menu.AppendMenu(MF_STRING, 3, u"B");
  // The name is given in traditional Chinese while the item shows string 4629 in the current
  // language. The two must still be matched, and m_strPageName takes the shown form.
  view->CheckPageMenuItem(&menu, u"系統頁面");
  EXPECT_EQ(Level(menu), (std::vector<std::string>{"1:A", "2:" + LoadLangString(4629).ToUtf8() + "*", "3:B"}));
  EXPECT_EQ(view->m_strPageName, LoadLangString(4629));
  view->CheckPageMenuItem(&menu, u"B");
  EXPECT_EQ(Level(menu), (std::vector<std::string>{"1:A", "2:" + LoadLangString(4629).ToUtf8(), "3:B*"}));
  EXPECT_EQ(view->m_strMenuPageName, CString(u"B"));

  // The page popup of the charts' menus: the saved pages in list order, the current one checked.
  view->m_pageList = {{u"最新页面", 0, 0}, {u"mine", 1, 0}, {u"other", 2, 0}};
  view->m_strPageName = u"mine";
  CMenu parent;
  parent.CreatePopupMenu();
  parent.AppendMenu(MF_STRING, 45999, u"页面");
  // The popup replaces the placeholder at position 0. Its ids are 40000 plus the index in the page
  // list, so "mine" at index 1 is 40001.
  view->BuildPageMenu(&parent, 0);
  EXPECT_EQ(Level(parent), (std::vector<std::string>{"[页面]"}));
  EXPECT_EQ(Level(GetSubMenu(parent, 0)), (std::vector<std::string>{"40000:" + LoadLangString(4630).ToUtf8(),
                                                                      "40001:mine*", "40002:other"}));
}
