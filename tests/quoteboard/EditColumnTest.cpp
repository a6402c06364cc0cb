// The column editor over fixture column titles and sets: each tab's two lists, the moves and
// their refusals, tab switches, the locked buttons, its keys, what SaveColumns writes, the
// board's command that opens it, and its picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "TileTestKit.h"
#include "controls/ColorManager.h"
#include "controls/ShowMessageBox.h"
#include "core/Log.h"
#include "core/StockPublic.h"
#include "marketdata/MarketTestSupport.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/WndHarness.h"
#include "quoteboard/EditColumn.h"
#include "support/WndTestKit.h"
#include "support/WindowKeysTable.h"
#include "support/WindowWordsTable.h"
#include "trading/TradeData.h"

namespace {

// The type codes decide which set a tab is saved to: kWatch goes to m_setDefault, kMetals to
// m_setK4, kForex to m_setK8 and kKindOne to m_setK1.
constexpr int kWatch = 255;
constexpr int kMetals = 0x080301;
constexpr int kForex = 0x080302;
constexpr int kKindOne = 0x010000;

using Names = std::vector<std::u16string>;

// Titles: the all-titles map names every column; the kind-8 map is the forex naming, metals (the
// kind-4 map) lacks the spread column, and kind 1 names the prices its own way.
void FillTitles(CStockPublic& s) {
  // The order of the entries matters: the available list shows the columns that are not chosen in
  // the order of their title map, which is why column 5 comes before column 4 in the expectations.
  auto fill = [](TitleMap& map, std::initializer_list<std::pair<int, const char16_t*>> titles) {
    map.Clear();
    for (const auto& [id, title] : titles) map.Insert(id, title);
  };
  fill(s.m_titlesAll, {{0, u"t300"}, {8, u"t308"}, {2, u"买价"}, {3, u"卖价"}, {21, u"点差"}, {5, u"时间"},
                       {4, u"涨跌"}, {30, u"手数"}, {17, u"振幅"}});
  fill(s.m_titlesK8, {{0, u"t300"}, {8, u"t308"}, {2, u"买价"}, {3, u"卖价"}, {21, u"点差"}, {5, u"时间"},
                      {4, u"涨跌"}, {30, u"手数"}});
  // Column 17 has an empty title here and the available list leaves it out. Columns 21 and 4 are
  // missing altogether.
  fill(s.m_titlesK4, {{0, u"t300"}, {8, u"t308"}, {2, u"买价"}, {3, u"卖价"}, {5, u"时间"}, {30, u"手数"}, {17, u""}});
  s.m_titlesDefault = s.m_titlesK8;
  // The titles of columns 2 and 3 differ from those in the all-titles map, so SaveColumns cannot
  // turn them back into column numbers.
  fill(s.m_titlesK1, {{8, u"t308"}, {2, u"买入"}, {3, u"卖出"}, {21, u"点差"}, {17, u"振幅"}});
}

class EditColumnTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    LoadFixtureLanguage(home, {300, 308, 4000, 4001, 4005, 4006, 4007, 4035, 4036, 4037, 4038, 4649, 2062}, {});
    home.MakeDir("log");
    ASSERT_TRUE(SetLogFileName(u"columns.txt"));
    // The level must be high enough for the lines about dropped columns to reach the log, since
    // the save test counts them.
    g_nLogLevel = 5;
    FillTitles(*Columns());
    SetCommon({{8, 110}, {2, 65}, {3, 65}, {21, 45}});
    // Records the text and answers 1 at once, so a refusal does not wait for a user. The hook
    // captures the fixture and is therefore removed in TearDown.
    SetMessageBoxHook([this](const CString& text, UINT, HWND) {
      boxes.push_back(text.Str());
      return 1;
    });
    ASSERT_TRUE(parent.CreatePopup({0, 0, 800, 600}));
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    // Run leaves its answerer installed, and that lambda refers to Run's own locals, so it must
    // not outlive the test.
    CDialog::SetModalAnswerer(nullptr);
    CTradeData::GetInstance()->SetBlockMap(BlockMap{});
    // The store is a singleton. Releasing it keeps the titles and sets written by one test out of
    // the next.
    CStockPublic::Release();
    g_nLogLevel = 0;
    WndTest::TearDown();
  }
  static CStockPublic* Columns() { return CStockPublic::GetInstance(); }
  // The forex set doubles as the common set: the editor fills the chosen list of every tab from
  // it, whatever the tab's type.
  static void SetCommon(const ColumnSet& set) { Columns()->SetColumnSet(kForex, set); }
  static std::map<int, PageInfo> Tabs(std::initializer_list<std::pair<const char16_t*, int>> tabs) {
    std::map<int, PageInfo> out;
    // The key is the tab's position, counted from 0, and the type code travels inside PageInfo.
    for (const auto& [name, id] : tabs) out.emplace(int(out.size()), PageInfo{name, id});
    return out;
  }
  // Runs the editor on the tabs (null: the store's); `act` sees it open.
  INT_PTR Run(const std::map<int, PageInfo>* tabs, int current, const std::function<INT_PTR(CEditColumn&)>& act,
              CEditColumn* editor = nullptr) {
    // The local editor is enough when a test only looks at the open dialog. A test that calls
    // SaveColumns afterwards passes its own, which outlives this function; the current argument is
    // then ignored, because that editor already has its tab.
    CEditColumn local(&parent, current);
    CEditColumn& e = editor ? *editor : local;
    if (tabs) e.SetTabs(*tabs);
    // The answerer runs inside DoModal while the editor is open. What act returns becomes the
    // dialog's result, unless the dialog has already been ended by then.
    CDialog::SetModalAnswerer([&](CDialog& shown) {
      PumpMessages();
      return act(static_cast<CEditColumn&>(shown));
    });
    return e.DoModal();
  }
  static Names Items(const CListCtrl& list) {
    Names out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(list.GetItemText(i, 0).Str());
    return out;
  }
  static Names Of(const std::vector<CString>& names) {
    Names out;
    for (const CString& n : names) out.push_back(n.Str());
    return out;
  }
  static void Select(CListCtrl& list, const Names& names) {
    for (int i = 0; i < list.GetItemCount(); ++i) {
      const bool on = std::find(names.begin(), names.end(), list.GetItemText(i, 0).Str()) != names.end();
      // Rows that are not named are deselected, so each call replaces the earlier selection. A
      // name that is not in the list is skipped silently.
      list.SetItemState(i, on ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
  }
  static void Click(CEditColumn& e, UINT listId) {
    CWnd* list = e.GetDlgItem(int(listId));
    // Sends only the click notification. It does not change the selection, so Select has to run
    // first.
    NMHDR hdr{list ? list->m_hWnd : nullptr, listId, UINT(NM_CLICK)};
    e.SendMessage(WM_NOTIFY, listId, LPARAM(&hdr));
  }
  static std::vector<bool> Buttons(CEditColumn& e) {
    std::vector<bool> out;
    // The order of the result is add, delete, up, down; the expected vectors depend on it.
    for (UINT id : {CEditColumn::kAddId, CEditColumn::kDeleteId, CEditColumn::kUpId, CEditColumn::kDownId})
      out.push_back(e.GetDlgItem(int(id))->IsWindowEnabled() != FALSE);
    return out;
  }

  TempHome home;
  RecordingWnd parent;
  std::vector<std::u16string> boxes;
  LogJournal journal{home.Path("log/columns.txt")};
};

TEST_F(EditColumnTest, EachTabListsTheCommonSetInItsNamingAndTheRestAsAvailable) {
  const auto tabs = Tabs({{u"自选", kWatch}, {u"贵金属", kMetals}, {u"外汇", kForex}, {u"一类", kKindOne}});
  struct Case {
    // The chosen names follow the order of the common set, each looked up in the tab's own title
    // map. A column without a title there still takes a row, with empty text.
    int tab;
    Names chosen, available;
  } cases[] = {
      {0, {u"t308", u"买价", u"卖价", u"点差"}, {u"t300", u"时间", u"涨跌", u"手数"}},
      {1, {u"t308", u"买价", u"卖价", u""}, {u"t300", u"时间", u"手数"}},  // no spread title: an empty row
      {2, {u"t308", u"买价", u"卖价", u"点差"}, {u"t300", u"时间", u"涨跌", u"手数"}},
      {3, {u"t308", u"买入", u"卖出", u"点差"}, {u"振幅"}},
  };
  Run(&tabs, 2, [&](CEditColumn& e) -> INT_PTR {
    EXPECT_EQ(e.m_tabCtrl.GetItemCount(), 4);
    EXPECT_EQ(e.m_tabCtrl.GetCurSel(), 2);
    EXPECT_EQ(GetWindowCString(e.GetDlgItem(CEditColumn::kNameEditId)->m_hWnd), CString(u"外汇"));
    // The arrays of all four tabs are filled when the editor opens, while the two list controls
    // show only the current tab.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.tab);
      EXPECT_EQ(Of(e.m_tabs[std::size_t(c.tab)].chosen), c.chosen);
      EXPECT_EQ(Of(e.m_tabs[std::size_t(c.tab)].available), c.available);
    }
    EXPECT_EQ(Items(e.m_listChosen), cases[2].chosen);
    EXPECT_EQ(Items(e.m_listAvailable), cases[2].available);
    return IDCANCEL;
  });
  // Without a tab map: the store's tabs in the board's order, each key its type.
  CTradeData::GetInstance()->SetBlockMap(std::vector<std::pair<DWORD, CString>>{{kForex, u"外汇"}, {kWatch, u"自选"}});
  Run(nullptr, 0, [&](CEditColumn& e) -> INT_PTR {
    EXPECT_EQ(e.m_tabs.size(), 2u);
    // The forex code is the larger of the two and still comes first, so the tabs keep the order of
    // the block map and are not sorted by type.
    EXPECT_EQ(e.m_tabs[0].name, CString(u"外汇"));
    EXPECT_EQ(e.m_tabs[0].typeCode, kForex);
    EXPECT_EQ(e.m_tabs[1].typeCode, kWatch);
    EXPECT_EQ(Items(e.m_listChosen), cases[2].chosen);
    return IDCANCEL;
  });
}

TEST_F(EditColumnTest, MovesFollowTheirRules) {
  // The values index the ids array below, so both must keep the same order.
  enum Action { kAdd, kDelete, kUp, kDown };
  struct Case {
    const char* what;
    // This set is what the chosen list starts from; the available list is the rest of the title
    // map.
    ColumnSet common;
    // The order of the names here does not matter. The first case selects column 4 before column
    // 5, yet they are appended in list order, 5 and then 4.
    Names selectChosen, selectAvailable;
    Action action;
    // Removed columns go to the end of the available list. Rows count from 0, and a row moves up
    // only from row 3 on, so rows 0 to 2 keep their places against it.
    Names chosen, available;
    // A refusal applies to the whole selection: when the lots column is part of it, the other
    // selected columns stay where they are too.
    bool refused;
  } cases[] = {
      {"add appends", {{8, 110}, {2, 65}, {3, 65}, {21, 45}}, {}, {u"涨跌", u"时间"}, kAdd,
       {u"t308", u"买价", u"卖价", u"点差", u"时间", u"涨跌"}, {u"t300", u"手数"}, false},
      {"adding the lots column is refused", {{8, 110}, {2, 65}}, {}, {u"时间", u"手数"}, kAdd,
       {u"t308", u"买价"}, {u"t300", u"卖价", u"点差", u"时间", u"涨跌", u"手数"}, true},
      {"removing the lots column is refused", {{8, 110}, {30, 60}, {2, 65}}, {u"手数", u"买价"}, {}, kDelete,
       {u"t308", u"手数", u"买价"}, {u"t300", u"卖价", u"点差", u"时间", u"涨跌"}, true},
      {"removing every chosen column keeps the first", {{8, 110}, {2, 65}, {3, 65}}, {u"t308", u"买价", u"卖价"}, {},
       kDelete, {u"t308"}, {u"t300", u"点差", u"时间", u"涨跌", u"手数", u"买价", u"卖价"}, false},
      {"row 2 does not move up", {{8, 110}, {2, 65}, {3, 65}, {21, 45}}, {u"卖价"}, {}, kUp,
       {u"t308", u"买价", u"卖价", u"点差"}, {u"t300", u"时间", u"涨跌", u"手数"}, false},
      {"row 3 moves into row 2", {{8, 110}, {2, 65}, {3, 65}, {21, 45}}, {u"点差"}, {}, kUp,
       {u"t308", u"买价", u"点差", u"卖价"}, {u"t300", u"时间", u"涨跌", u"手数"}, false},
      {"a selection from row 0 does not move up", {{8, 110}, {2, 65}, {3, 65}, {21, 45}}, {u"t308", u"点差"}, {}, kUp,
       {u"t308", u"买价", u"卖价", u"点差"}, {u"t300", u"时间", u"涨跌", u"手数"}, false},
      {"the last row does not move down", {{8, 110}, {2, 65}, {3, 65}, {21, 45}}, {u"点差"}, {}, kDown,
       {u"t308", u"买价", u"卖价", u"点差"}, {u"t300", u"时间", u"涨跌", u"手数"}, false},
      {"rows move down together", {{8, 110}, {2, 65}, {3, 65}, {21, 45}, {5, 140}}, {u"买价", u"卖价"}, {}, kDown,
       {u"t308", u"点差", u"买价", u"卖价", u"时间"}, {u"t300", u"涨跌", u"手数"}, false},
  };
  const auto tabs = Tabs({{u"外汇", kForex}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Must come before Run, because the editor reads the common set when it opens.
    SetCommon(c.common);
    boxes.clear();
    Run(&tabs, 0, [&](CEditColumn& e) -> INT_PTR {
      Select(e.m_listChosen, c.selectChosen);
      Select(e.m_listAvailable, c.selectAvailable);
      const UINT ids[] = {CEditColumn::kAddId, CEditColumn::kDeleteId, CEditColumn::kUpId, CEditColumn::kDownId};
      // Sent straight to the dialog, so the command arrives whether or not the button is enabled
      // and the rule behind it is what gets tested.
      e.SendMessage(WM_COMMAND, MAKEWPARAM(ids[c.action], BN_CLICKED), 0);
      EXPECT_EQ(Items(e.m_listChosen), c.chosen);
      EXPECT_EQ(Items(e.m_listAvailable), c.available);
      EXPECT_EQ(Of(e.m_tabs[0].chosen), c.chosen) << "the tab's arrays follow the lists";
      EXPECT_EQ(Of(e.m_tabs[0].available), c.available);
      EXPECT_EQ(boxes, c.refused ? std::vector<std::u16string>{u"手数不允许编辑"} : std::vector<std::u16string>{});
      return IDCANCEL;
    });
  }
}

TEST_F(EditColumnTest, ATabSwitchShowsThatTabsColumnsAndName) {
  const auto tabs = Tabs({{u"外汇", kForex}, {u"贵金属", kMetals}});
  Run(&tabs, 0, [&](CEditColumn& e) -> INT_PTR {
    // An edit made before the switch. Tab 0 is visited last in the loop, so the check after it
    // shows that the added column survived leaving the tab and coming back.
    Select(e.m_listAvailable, {u"时间"});
    e.SendMessage(WM_COMMAND, MAKEWPARAM(CEditColumn::kAddId, BN_CLICKED), 0);
    for (int tab : {1, 0}) {
      e.m_tabCtrl.SetCurSel(tab);
      // SetCurSel changes the selection without notifying the parent, so the message a user's
      // click would cause is sent by hand.
      NMHDR hdr{e.m_tabCtrl.m_hWnd, CEditColumn::kTabId, TCN_SELCHANGE};
      e.SendMessage(WM_NOTIFY, CEditColumn::kTabId, LPARAM(&hdr));
      EXPECT_EQ(e.m_nCurTab, tab);
      EXPECT_EQ(Items(e.m_listChosen), Of(e.m_tabs[std::size_t(tab)].chosen));
      EXPECT_EQ(Items(e.m_listAvailable), Of(e.m_tabs[std::size_t(tab)].available));
      EXPECT_EQ(GetWindowCString(e.GetDlgItem(CEditColumn::kNameEditId)->m_hWnd), tabs.at(tab).name);
    }
    EXPECT_EQ(Items(e.m_listChosen).back(), u"时间");
    EXPECT_EQ(Of(e.m_tabs[1].chosen), (Names{u"t308", u"买价", u"卖价", u""}));
    return IDCANCEL;
  });
}

TEST_F(EditColumnTest, LabelsEndInTheColonOfTheirLanguage) {
  const auto tabs = Tabs({{u"外汇", kForex}});
  // Languages 0 and 1 end the label in the full-width colon, language 2 in the ASCII one.
  const std::pair<int, const char16_t*> cases[] = {{0, u"t4005："}, {1, u"t4005："}, {2, u"t4005:"}};
  for (const auto& [language, name] : cases) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(language));
    Run(&tabs, 0, [&](CEditColumn& e) -> INT_PTR {
      EXPECT_EQ(GetWindowCString(e.GetDlgItem(CEditColumn::kNameLabelId)->m_hWnd), CString(name)) << language;
      return IDCANCEL;
    });
  }
  // The language object is shared, so the first language is put back for whatever runs next.
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
}

TEST_F(EditColumnTest, CodeNameAndLotsRowsLockTheMoveButtons) {
  SetCommon({{0, 80}, {8, 110}, {2, 65}, {30, 60}});
  const auto tabs = Tabs({{u"外汇", kForex}});
  struct Case {
    Names chosen;
    // The list whose click is reported. The selection itself is made in the chosen list in every
    // case: with t308 selected, a click there locks the buttons but a click on the available list
    // does not, while the lots column locks them from both.
    UINT list;
    std::vector<bool> enabled;
  } cases[] = {
      {{u"t300"}, CEditColumn::kChosenListId, {false, false, false, false}},
      {{u"t308"}, CEditColumn::kChosenListId, {false, false, false, false}},
      {{u"手数"}, CEditColumn::kChosenListId, {false, false, false, false}},
      {{u"买价"}, CEditColumn::kChosenListId, {true, true, true, true}},
      {{u"t308"}, CEditColumn::kAvailableListId, {true, true, true, true}},
      {{u"手数"}, CEditColumn::kAvailableListId, {false, false, false, false}},
      {{u"买价"}, CEditColumn::kAvailableListId, {true, true, true, true}},
  };
  Run(&tabs, 0, [&](CEditColumn& e) -> INT_PTR {
    // One open editor serves all cases, so an enabled case after a locked one also shows that the
    // buttons are released again.
    for (const Case& c : cases) {
      SCOPED_TRACE(CString(c.chosen[0]).ToUtf8() + " " + std::to_string(c.list));
      Select(e.m_listChosen, c.chosen);
      Click(e, c.list);
      EXPECT_EQ(Buttons(e), c.enabled);
    }
    return IDCANCEL;
  });
  // Enter never closes the editor; Esc cancels it.
  const INT_PTR result = Run(&tabs, 0, [&](CEditColumn& e) -> INT_PTR {
    HWND edit = e.GetDlgItem(CEditColumn::kNameEditId)->m_hWnd;
    MSG enter{edit, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    // TRUE means the key was consumed here, so it does not go on to the edit box or press a
    // default button.
    EXPECT_TRUE(e.PreTranslateMessage(&enter));
    PumpMessages();
    EXPECT_TRUE(e.IsWindowVisible());
    MSG escape{edit, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    e.PreTranslateMessage(&escape);
    PumpMessages();
    // Not the result of the dialog: Esc has already ended it with IDCANCEL, as the check below
    // confirms.
    return -2;
  });
  EXPECT_EQ(result, IDCANCEL);
}

TEST_F(EditColumnTest, SaveColumnsWritesEveryTabFromItsChosenColumns) {
  // OK without changes: every tab's set is the common set, with the common widths; the metals
  // tab's empty row (no title) is left out and logged.
  const auto four = Tabs({{u"自选", kWatch}, {u"贵金属", kMetals}, {u"外汇", kForex}, {u"一类", kKindOne}});
  // Declared outside Run because SaveColumns is called once the dialog has closed and works from
  // what the editor object still holds.
  CEditColumn editor(&parent, 0);
  EXPECT_EQ(Run(&four, 0, [](CEditColumn&) -> INT_PTR { return IDOK; }, &editor), IDOK);
  // Drops the lines logged so far, so that only those written by SaveColumns are counted.
  journal.Take();
  editor.SaveColumns();
  const ColumnSet common = {{8, 110}, {2, 65}, {3, 65}, {21, 45}};
  EXPECT_EQ(Columns()->m_setDefault, common);
  EXPECT_EQ(Columns()->m_setK4, (ColumnSet{{8, 110}, {2, 65}, {3, 65}}));
  EXPECT_EQ(Columns()->m_setK8, common);
  // Kind 1 names the prices its own way: the names the all-titles map lacks are left out.
  EXPECT_EQ(Columns()->m_setK1, (ColumnSet{{8, 110}, {21, 45}}));
  std::vector<std::string> dropped;
  for (const std::string& line : journal.TakeLog())
    if (line.find("column editor") != std::string::npos) dropped.push_back(line.substr(0, 1));
  // Three columns are dropped: the empty row of the metals tab and the two price names of kind 1.
  EXPECT_EQ(dropped, (std::vector<std::string>{"2", "2", "2"}));

  // Widths: from the common set as it stands when the tab is saved, 140 for column 5 without
  // one, else 80; the forex tab, saved first, replaces the common set the next tab reads.
  SetCommon({{8, 110}, {2, 65}});
  const auto two = Tabs({{u"外汇", kForex}, {u"自选", kWatch}});
  CEditColumn second(&parent, 0);
  Run(&two, 0, [](CEditColumn& e) -> INT_PTR {
    Select(e.m_listAvailable, {u"时间", u"涨跌"});
    e.SendMessage(WM_COMMAND, MAKEWPARAM(CEditColumn::kAddId, BN_CLICKED), 0);
    return IDOK;
  }, &second);
  // Set between closing and saving, to show that the widths are read at the time of the save and
  // not when the editor was opened.
  SetCommon({{8, 120}, {2, 65}, {4, 70}});  // the board changed widths meanwhile
  second.SaveColumns();
  // Column 8 takes the new 120 and column 4 the 70 set meanwhile. Column 5 has no width in the
  // common set and gets its own default of 140.
  EXPECT_EQ(Columns()->m_setK8, (ColumnSet{{8, 120}, {2, 65}, {5, 140}, {4, 70}}));
  // The second tab keeps the two columns it had when the editor opened. Column 4, added to the
  // common set afterwards, contributes a width but no column.
  EXPECT_EQ(Columns()->m_setDefault, (ColumnSet{{8, 120}, {2, 65}}));

  // A twelfth tab is edited and saved like the others.
  std::map<int, PageInfo> twelve;
  for (int i = 0; i < 11; ++i) twelve.emplace(i, PageInfo{u"t", kForex});
  twelve.emplace(11, PageInfo{u"一类", kKindOne});
  CEditColumn third(&parent, 11);
  Run(&twelve, 11, [](CEditColumn& e) -> INT_PTR {
    EXPECT_EQ(e.m_tabCtrl.GetItemCount(), 12);
    Select(e.m_listAvailable, {u"振幅"});
    e.SendMessage(WM_COMMAND, MAKEWPARAM(CEditColumn::kAddId, BN_CLICKED), 0);
    return IDOK;
  }, &third);
  third.SaveColumns();
  // Column 17 was appended last and has no width in the common set, so it gets the general default
  // of 80.
  EXPECT_EQ(Columns()->m_setK1.back(), (ColumnEntry{17, 80}));
}

TEST_F(EditColumnTest, PicturesInBothSkins) {
  // Replaces the fixture's placeholder texts with the program's language files, so the picture
  // shows real wording.
  std::filesystem::copy(VRM2_PROGRAM_DIR "/lang", home.Path("lang"),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  // The texts already loaded have to be released before the language is set again; the column
  // titles are then reloaded from the new texts.
  CLangPublic::GetInstance()->Release();
  CTextRes::DestroyInstance();
  CLangPublic::GetInstance()->SetLanguage(0);
  Columns()->LoadTexts();
  Columns()->m_setK8 = {{0, 80}, {8, 110}, {2, 65}, {3, 65}, {21, 45}};
  const auto tabs = Tabs({{u"自选板块", kWatch}, {u"贵金属", kMetals}, {u"外汇", kForex}});
  const std::string dir = std::string(VRM2_TEST_OUTPUT_DIR) + "/quoteboard/";
  std::filesystem::create_directories(dir);
  for (int skin : {0, 1}) {
    CColorManager::GetInstance()->m_nSkin = skin;
    Run(&tabs, 2, [&](CEditColumn& e) -> INT_PTR {
      // Selects the fourth chosen row so that the picture includes a highlighted one. The set
      // above has five columns, so the index exists.
      Select(e.m_listChosen, {Items(e.m_listChosen)[3]});
      EXPECT_TRUE(RenderWindowToPng(&e, dir + "column-editor-" + (skin ? "white" : "black") + ".png"));
      return IDCANCEL;
    });
  }
  // The colour manager is shared, so skin 0 is restored for later tests.
  CColorManager::GetInstance()->m_nSkin = 0;
}

// The keys table's row (support/WindowKeysTable.h): the column editor over the parent, whose box
// has the keyboard.
TEST_F(EditColumnTest, ByTheKeys) {
  CWnd box;
  ASSERT_TRUE(keystable::KeysInABoxOf(parent, box));
  const auto tabs = Tabs({{u"外汇", kForex}, {u"贵金属", kMetals}});
  keystable::Row row{"CEditColumn", "", [&] {
                       // Built inside the lambda, so each call opens a fresh editor with no
                       // selection or edits left from an earlier one.
                       CEditColumn e(&parent, 0);
                       e.SetTabs(tabs);
                       return keystable::Ran(e.DoModal());
                     }, {CEditColumn::kTabId, CEditColumn::kNameEditId, CEditColumn::kChosenListId,
                         CEditColumn::kAvailableListId, CEditColumn::kAddId, CEditColumn::kDeleteId, CEditColumn::kUpId,
                         CEditColumn::kDownId, IDOK, IDCANCEL}};
  // Return never closes the editor; the moves wait for a column picked in a list.
  row.enter = row.buttonEnter = keystable::Does::kNothing;
  row.quiet = {CEditColumn::kAddId, CEditColumn::kDeleteId, CEditColumn::kUpId, CEditColumn::kDownId};
  keystable::CheckRow(row);
  wordstable::CheckRows({row});
}

}  // namespace
