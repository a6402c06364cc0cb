// The watch-list block editor and the block-name dialog over a real watch-list store and a
// dictionary fixture: the lists and buttons at start and per block, adding up to the limit,
// removing and moving, the code search, new / delete / rename of blocks, the commit and the
// cancel, the name rules, and the block products look-up.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DictTestSupport.h"
#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "core/MarketData.h"
#include "marketdata/ZiXuan.h"
#include "marketdata/dialogs/DlgEditBlockName.h"
#include "marketdata/dialogs/EditBlockStock.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/Edit.h"
#include "support/GuiApp.h"

namespace {

// The two categories the fixture fills. The tests reach them by their row in the category combo:
// metals is row 0, shown when the editor opens, and forex is row 1.
constexpr std::uint32_t kBlockEdMetals = 0x10301;
constexpr std::uint32_t kBlockEdForex = 0x10302;
// The tests pick blocks by combo row: the custom block is row 0, the held block row 1 and "Mine",
// added by SetUp, row 2. Blocks added later follow from row 3, so a change in the store's order
// breaks the row numbers used throughout.
const CString kBlockEdCustom = kCustomBlockName;
const CString kBlockEdHeld = kHeldBlockName;
const CString kBlockEdMine = u"Mine";

using BlockEdCodes = std::vector<int>;

// Each test starts from the same store, dictionary and texts, then drives the editor through Run,
// which plays the user while the modal dialog is open. Checks compare three places: the list on
// screen, the editor's working copy and the store, which changes at commit for codes but at once
// for new and deleted blocks.
class WatchBlockEditorTest : public DictTest {
 protected:
  void SetUp() override {
    DictTest::SetUp();
    EnsureGuiApp();
    // Texts are "t<id>", but for those that format a value.
    std::string table;
    // Each text carries its own id, so an expected string such as "t50031" proves which text was
    // asked for, whatever its real wording.
    for (int id : {124, 4035, 4036, 4037, 4038, 4649, 4995, 4996, 4997, 4998, 33547, 33548, 33640, 33641, 50027, 50028,
                   50031, 50032, 50033, 50034, 50035, 50037, 50106, 50107, 50108, 50109, 50110, 50111, 50112, 50113,
                   50114, 50115, 50116, 50118, 33979, 33980})
      table += std::to_string(id) + "\tt" + std::to_string(id) + "\n";
    // These two take a value: the limit of 50 gives "full 50", and the block name Gold2 gives
    // "delete Gold2?".
    table += "50204\tfull %d\n50036\tdelete %s?\n";
    // All three languages get the same table, so the expected texts do not depend on the language
    // chosen.
    for (const char* lib : {"langGB", "langBig5", "langEn"}) home.Write(std::string("lang/") + lib + "/strings.txt", table);
    // The text singletons are dropped after the files are written, so that the next use reads this
    // table and not texts loaded earlier in the process.
    CLangPublic::GetInstance()->Release();
    CTextRes::DestroyInstance();
    CLangPublic::GetInstance()->SetLanguage(0);

    std::vector<DictRecord> records;
    // Seven records with distinct names: 0x101 has the code text "C101" and the name "nC101".
    for (int id = 0x101; id <= 0x107; ++id)
      records.push_back(Record(DWORD(id), Text(id).Str(), 1, 3, 8, u"n" + Text(id).Str()));
    // 52 further codes, enough to fill a block to its limit of 50 without touching those that the
    // categories hold.
    for (int id = 0x200; id < 0x200 + 52; ++id) records.push_back(Record(DWORD(id), Text(id).Str(), 1, 3, 8, u"x"));
    File(records);
    Dict()->ApplyLanguage(0);
    // 0x999 has no dictionary record. The available list therefore has four rows, and row 3 is
    // 0x104, not 0x103; tests that select by row count on this.
    for (int id : {0x101, 0x102, 0x999, 0x103, 0x104}) FenLei()->SaveOneStock(kBlockEdMetals, Text(id), id);
    for (int id : {0x105, 0x106}) FenLei()->SaveOneStock(kBlockEdForex, Text(id), id);
    // The category cache is shared by all editors of the process, so it must be emptied after the
    // categories are filled, or codes fetched by a former test would show.
    CEditBlockStock::ForgetCategoryCache();

    // Load comes before the blocks and codes are set, so the fixture's contents are laid over
    // whatever the store loads.
    Store()->Load();
    Store()->AddBlock(kBlockEdMine);
    Store()->SetCodes(kBlockEdCustom, {0x101, 0x102});
    Store()->SetCodes(kBlockEdHeld, {0x103});
    Store()->SetCodes(kBlockEdMine, {0x104, 0x105, 0x106, 0x107});
    // The hook stands in for every message box: it keeps the text and returns at once, where a
    // real box would wait for a user. It captures this, so TearDown has to remove it before the
    // fixture is destroyed.
    SetMessageBoxHook([this](const CString& text, UINT, HWND) {
      boxes.push_back(text.ToUtf8());
      return boxAnswer;
    });
  }
  // The hooks, the modal answerer, the cache and the store all outlive the fixture object. They
  // are reset here so that nothing leaks into the next test or calls into a destroyed one.
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    SetBlockPageNameCheck(nullptr);
    CDialog::SetModalAnswerer(nullptr);
    CEditBlockStock::ForgetCategoryCache();
    Store()->ClearAll();
    CLangPublic::GetInstance()->Release();
    CTextRes::DestroyInstance();
    DictTest::TearDown();
  }

  // Gives the code text for an id in upper-case hex of at least three digits: 0x101 becomes
  // "C101".
  static CString Text(int id) { return FormatString(u"C%03X", id); }
  static CZiXuan* Store() { return Hub()->GetZiXuan(); }
  // Reads what is committed in the store, as opposed to the list or working copy of an open
  // editor.
  static BlockEdCodes StoreCodes(const CString& block) {
    BlockEdCodes codes;
    Store()->GetCodes(block, &codes);
    return codes;
  }
  // Takes the ids from the rows' item data, where the editor keeps each row's code id, so the
  // order on screen is compared without parsing texts.
  static BlockEdCodes ListCodes(const CListCtrl& list) {
    BlockEdCodes codes;
    for (int i = 0; i < list.GetItemCount(); ++i) codes.push_back(int(list.GetItemData(i)));
    return codes;
  }
  static std::vector<int> Selected(const CListCtrl& list) {
    std::vector<int> rows;
    // The search begins at -1 so that row 0 is included, and ends when GetNextItem returns -1.
    // Rows come out in ascending order.
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED)) rows.push_back(i);
    return rows;
  }
  static void Select(CListCtrl& list, const std::vector<int>& rows) {
    // Setting the state of one row leaves the others as they are, so the old selection has to be
    // cleared first. The mask limits both steps to the selected bit.
    for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, LVIS_SELECTED);
    for (int row : rows) list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  // Sends what a control would send its parent, with the id in the low word and the notification
  // in the high one; 0 is a button click. SendMessage returns after the handler has run, so a
  // check can follow directly.
  static void Command(CEditBlockStock& e, UINT id, UINT code = 0) { e.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), 0); }
  static void PickBlock(CEditBlockStock& e, int row) {
    e.m_comboBlock.SetCurSel(row);
    // SetCurSel does not raise CBN_SELCHANGE by itself. Without this command the combo would show
    // the new row while the editor stayed on the old block.
    Command(e, CEditBlockStock::kBlockComboId, CBN_SELCHANGE);
  }
  static bool Enabled(CEditBlockStock& e, UINT id) { return e.GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
  static CString ItemText(CWnd& w, UINT id) {
    CString s;
    w.GetDlgItemText(int(id), s);
    return s;
  }

  // Runs the editor; `act` sees it open, `name` answers the block-name dialog it opens.
  INT_PTR Run(const std::function<void(CEditBlockStock&)>& act,
              const std::function<INT_PTR(CDlgEditBlockName&)>& name = {}) {
    // One answerer serves both dialogs, since the name dialog opens from within the editor while
    // `act` is still being played. It has to be installed before DoModal.
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      if (auto* n = dynamic_cast<CDlgEditBlockName*>(&d)) {
        ++nameDialogs;
        // A test that passes no `name` cancels any name dialog that opens.
        return name ? name(*n) : IDCANCEL;
      }
      if (auto* e = dynamic_cast<CEditBlockStock*>(&d)) act(*e);
      // This result counts when `act` has left the editor open. If `act` pressed commit, DoModal
      // returns IDOK instead, as the commit tests check.
      return IDCANCEL;
    });
    CEditBlockStock editor(nullptr);
    const INT_PTR result = editor.DoModal();
    // The answerer holds references to `act`, `name` and this fixture, so it must not stay
    // installed after Run returns.
    CDialog::SetModalAnswerer(nullptr);
    return result;
  }
  // Types the name into the name dialog and presses OK: IDOK when it closed, else IDCANCEL.
  static std::function<INT_PTR(CDlgEditBlockName&)> Answer(const CString& typed) {
    // The text is captured by value because the returned function runs later, when the argument
    // passed to Answer may be gone.
    return [typed](CDlgEditBlockName& n) -> INT_PTR {
      n.SetDlgItemText(int(CDlgEditBlockName::kNameEditId), typed);
      n.SendMessage(WM_COMMAND, IDOK, 0);
      // Reached with the dialog still open when the name was refused; the cancel then closes it,
      // so a refused name cannot leave the test hanging.
      return IDCANCEL;
    };
  }

  // Texts of the message boxes in the order shown. They pile up within a test, so tests that open
  // several editors clear them in between.
  std::vector<std::string> boxes;
  // What each message box returns. The delete test relies on this value counting as a yes.
  int boxAnswer = 1;
  int nameDialogs = 0;
};

TEST_F(WatchBlockEditorTest, OpensOnTheCustomBlockWithTheFirstCategoryAndItsTexts) {
  Run([&](CEditBlockStock& e) {
    // An ASSERT inside the lambda leaves just the lambda. Run still cancels the editor, and the
    // test goes on after it.
    ASSERT_EQ(e.m_comboBlock.GetCount(), 3);
    CString row;
    e.m_comboBlock.GetLBText(0, row);
    EXPECT_EQ(row, CString(u"t50028"));
    e.m_comboBlock.GetLBText(1, row);
    EXPECT_EQ(row, CString(u"t50027"));
    e.m_comboBlock.GetLBText(2, row);
    EXPECT_EQ(row, kBlockEdMine);
    // The combo shows a text for the two built-in blocks, but CurrentBlock gives the name the
    // store uses, which is also the key of the working copies.
    EXPECT_EQ(e.CurrentBlock(), kBlockEdCustom);
    EXPECT_EQ(ListCodes(e.m_listBlock), (BlockEdCodes{0x101, 0x102}));
    EXPECT_EQ(e.m_listBlock.GetItemText(0, 0), Text(0x101));
    EXPECT_EQ(e.m_listBlock.GetItemText(0, 1), CString(u"nC101"));
    // The unknown code of the category is left out.
    EXPECT_EQ(ListCodes(e.m_listAvailable), (BlockEdCodes{0x101, 0x102, 0x103, 0x104}));
    EXPECT_EQ(e.m_comboCategory.GetCount(), CEditBlockStock::kCategoryRows);
    EXPECT_EQ(e.m_comboCategory.GetCurSel(), 0);
    EXPECT_FALSE(Enabled(e, CEditBlockStock::kPrevPageId));
    EXPECT_TRUE(Enabled(e, CEditBlockStock::kNextPageId));
    EXPECT_EQ(ItemText(e, CEditBlockStock::kBlockNameEditId), CString(u"t124"));
    EXPECT_EQ(ItemText(e, CEditBlockStock::kAddId), CString(u"t4035<-"));
    EXPECT_EQ(ItemText(e, CEditBlockStock::kRemoveAllId), CString(u"t4996->"));
    EXPECT_EQ(ItemText(e, CEditBlockStock::kHintId), CString(u"t50114"));
    CString caption;
    e.GetWindowText(caption);
    EXPECT_EQ(caption, CString(u"t50115"));
    // A category's codes are fetched once for the program's run.
    FenLei()->SaveOneStock(kBlockEdForex, Text(0x107), 0x107);
    // Forex has not been fetched yet, so 0x107, saved while the editor is open, still shows.
    e.m_comboCategory.SetCurSel(1);
    Command(e, CEditBlockStock::kCategoryComboId, CBN_SELCHANGE);
    EXPECT_EQ(ListCodes(e.m_listAvailable), (BlockEdCodes{0x105, 0x106, 0x107}));
    FenLei()->SaveOneStock(kBlockEdForex, Text(0x104), 0x104);
    // Going to row 0 and back makes the editor fill the forex list again. 0x104, saved after the
    // first fetch, stays out because the cached codes are used.
    e.m_comboCategory.SetCurSel(0);
    Command(e, CEditBlockStock::kCategoryComboId, CBN_SELCHANGE);
    e.m_comboCategory.SetCurSel(1);
    Command(e, CEditBlockStock::kCategoryComboId, CBN_SELCHANGE);
    EXPECT_EQ(ListCodes(e.m_listAvailable), (BlockEdCodes{0x105, 0x106, 0x107}));
  });
}

TEST_F(WatchBlockEditorTest, EachBlockEnablesTheEditsItAllows) {
  struct Case {
    int row;
    bool deleteRename, editCodes;
  };
  // The held block allows neither kind of edit, the custom block allows its codes to change but
  // not its name, and an added block allows both.
  for (const Case& c : {Case{1, false, false}, Case{0, false, true}, Case{2, true, true}}) {
    SCOPED_TRACE(c.row);
    Run([&](CEditBlockStock& e) {
      PickBlock(e, c.row);
      EXPECT_EQ(Enabled(e, CEditBlockStock::kDeleteBlockId), c.deleteRename);
      EXPECT_EQ(Enabled(e, CEditBlockStock::kRenameBlockId), c.deleteRename);
      for (UINT id : {CEditBlockStock::kRemoveId, CEditBlockStock::kRemoveAllId, CEditBlockStock::kAddId})
        EXPECT_EQ(Enabled(e, id), c.editCodes) << id;
      EXPECT_EQ(ListCodes(e.m_listBlock), StoreCodes(e.CurrentBlock()));
    });
  }
}

TEST_F(WatchBlockEditorTest, AddingStopsAtFiftyAndSaysSo) {
  BlockEdCodes fortyEight, fifty;
  // The first 48 codes go to fortyEight and the last two to fifty; the insert below puts the 48 in
  // front, so fifty holds 0x200 to 0x231 in order.
  for (int i = 0; i < 50; ++i) (i < 48 ? fortyEight : fifty).push_back(0x200 + i);
  fifty.insert(fifty.begin(), fortyEight.begin(), fortyEight.end());
  struct Case {
    const char* what;
    BlockEdCodes before;
    UINT command;
    std::vector<int> selected;
    std::size_t after;
    std::vector<std::string> boxes;
  };
  // In the first case rows 0, 1 and 3 are 0x101, 0x102 and 0x104; 48 + 2 reaches 50 and the third
  // is dropped with a box made of text 33640, the limit, a comma and text 33641. A block already
  // at 50 gets the other message. With 0x101 present, rows 0 and 1 add just 0x102, giving 2 and no
  // box. Adding all to {0x102} skips it and adds three, giving 4.
  const Case cases[] = {
      {"two of three fit", fortyEight, CEditBlockStock::kAddId, {0, 1, 3}, 50, {"t3364050,t33641"}},
      {"a full block", fifty, CEditBlockStock::kAddId, {0}, 50, {"full 50"}},
      {"present codes are skipped", {0x101}, CEditBlockStock::kAddId, {0, 1}, 2, {}},
      {"add all", {0x102}, CEditBlockStock::kAddAllId, {}, 4, {}},
      {"add all into a nearly full block", fortyEight, CEditBlockStock::kAddAllId, {}, 50, {"t3364050,t33641"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    Store()->SetCodes(kBlockEdCustom, c.before);
    Run([&](CEditBlockStock& e) {
      Select(e.m_listAvailable, c.selected);
      Command(e, c.command);
      EXPECT_EQ(e.m_listBlock.GetItemCount(), int(c.after));
      // The list on screen and the working copy must agree, since the commit takes its codes from
      // the copy.
      EXPECT_EQ(e.m_workingCopies[kBlockEdCustom].size(), c.after);
    });
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(StoreCodes(kBlockEdCustom), c.before) << "cancelled: the store keeps its codes";
  }
}

TEST_F(WatchBlockEditorTest, RemovesAndMovesOnTheWorkingCopy) {
  struct Case {
    UINT command;
    int row;
    BlockEdCodes after;
    int selectedAfter;  // -1: no check
  };
  const BlockEdCodes start{0x104, 0x105, 0x106, 0x107};
  // Up and down swap the row with its neighbour: row 2 up turns 104,105,106,107 into
  // 104,106,105,107 and the selection follows to row 1. At the first or last row nothing moves.
  // Top and end shift the rows between by one. Remove all empties the block whatever is selected.
  const Case cases[] = {
      {CEditBlockStock::kUpId, 2, {0x104, 0x106, 0x105, 0x107}, 1},
      {CEditBlockStock::kUpId, 0, start, -1},
      {CEditBlockStock::kDownId, 1, {0x104, 0x106, 0x105, 0x107}, 2},
      {CEditBlockStock::kDownId, 3, start, -1},
      {CEditBlockStock::kTopId, 3, {0x107, 0x104, 0x105, 0x106}, 0},
      {CEditBlockStock::kEndId, 0, {0x105, 0x106, 0x107, 0x104}, 3},
      {CEditBlockStock::kRemoveId, 1, {0x104, 0x106, 0x107}, -1},
      {CEditBlockStock::kRemoveAllId, 1, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " row " + std::to_string(c.row));
    Run([&](CEditBlockStock& e) {
      PickBlock(e, 2);
      Select(e.m_listBlock, {c.row});
      Command(e, c.command);
      EXPECT_EQ(ListCodes(e.m_listBlock), c.after);
      BlockEdCodes copy;
      for (const CodeDictItem& item : e.m_workingCopies[kBlockEdMine]) copy.push_back(item.nCodeId);
      EXPECT_EQ(copy, c.after);
      if (c.selectedAfter >= 0) { EXPECT_EQ(Selected(e.m_listBlock), std::vector<int>{c.selectedAfter}); }
    });
    // Run ended in a cancel, so the store is untouched and the next case starts from the same four
    // codes.
    EXPECT_EQ(StoreCodes(kBlockEdMine), start);
  }
}

TEST_F(WatchBlockEditorTest, TheSearchListsWhatTheDictionaryFindsAndEnterAddsIt) {
  Run([&](CEditBlockStock& e) {
    // Setting the text is enough to start the search; no command is sent.
    e.SetDlgItemText(int(CEditBlockStock::kSearchEditId), u"C10");
    std::map<CString, CodeDictItem> found;
    ASSERT_TRUE(Dict()->CollectItems(u"C10", &found));
    BlockEdCodes expected;
    // The map is sorted by its text key, so the list is expected in that order and not in the
    // order of the ids.
    for (const auto& [text, item] : found) expected.push_back(item.nCodeId);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ListCodes(e.m_listAvailable), expected);
    EXPECT_EQ(Selected(e.m_listAvailable), std::vector<int>{0});
    EXPECT_FALSE(Enabled(e, CEditBlockStock::kNextPageId));
    EXPECT_FALSE(Enabled(e, CEditBlockStock::kPrevPageId));

    // Enter in the search box adds the selected row (the first found is in the block already:
    // select the last one).
    Select(e.m_listAvailable, {e.m_listAvailable.GetItemCount() - 1});
    CWnd* search = e.GetDlgItem(int(CEditBlockStock::kSearchEditId));
    // The key message is built by hand and given to PreTranslateMessage, which sees keys before
    // they are dispatched. TRUE means that the editor used the key up, so it does not go on to the
    // default button.
    MSG enter{search->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(e.PreTranslateMessage(&enter));
    EXPECT_EQ(ListCodes(e.m_listBlock), (BlockEdCodes{0x101, 0x102, expected.back()}));

    // Cleared, the category shows again.
    e.SetDlgItemText(int(CEditBlockStock::kSearchEditId), u"");
    EXPECT_EQ(ListCodes(e.m_listAvailable), (BlockEdCodes{0x101, 0x102, 0x103, 0x104}));
    // Enter elsewhere never closes the editor.
    MSG elsewhere{e.m_listBlock.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(e.PreTranslateMessage(&elsewhere));
    EXPECT_TRUE(e.IsWindowVisible());
  });
}

TEST_F(WatchBlockEditorTest, BlocksAreMadeDeletedAndRenamedAtOnce) {
  // New: the block exists at once, the rows are the store's raw names, the old row stays chosen.
  EXPECT_EQ(Run(
                [&](CEditBlockStock& e) {
                  PickBlock(e, 2);
                  Command(e, CEditBlockStock::kNewBlockId);
                  // Handles messages still queued by the command before the combo is checked.
                  PumpMessages();
                  ASSERT_EQ(e.m_comboBlock.GetCount(), 4);
                  CString row;
                  e.m_comboBlock.GetLBText(0, row);
                  EXPECT_EQ(row, kBlockEdCustom);
                  EXPECT_EQ(e.m_comboBlock.GetCurSel(), 2);
                  EXPECT_TRUE(e.m_workingCopies.count(u"Gold2"));
                },
                Answer(u"Gold2")),
            IDCANCEL);
  EXPECT_TRUE(Store()->HasBlock(u"Gold2")) << "cancelling keeps a new block";

  // Delete asks first; yes removes it and picks the row before.
  boxes.clear();
  Run([&](CEditBlockStock& e) {
    // The new block was appended, so it is row 3 of the newly opened editor; after the delete, row
    // 2 is "Mine".
    PickBlock(e, 3);
    Command(e, CEditBlockStock::kDeleteBlockId);
    PumpMessages();
    EXPECT_EQ(e.m_comboBlock.GetCount(), 3);
    EXPECT_EQ(e.CurrentBlock(), kBlockEdMine);
  });
  EXPECT_EQ(boxes, std::vector<std::string>{"delete Gold2?"});
  EXPECT_FALSE(Store()->HasBlock(u"Gold2"));

  // Six blocks: no name dialog, text 50031.
  for (const char16_t* name : {u"B4", u"B5", u"B6"}) ASSERT_EQ(Store()->AddBlock(name), kWatchDone);
  boxes.clear();
  // The first Run opened a name dialog, so the count starts again from zero.
  nameDialogs = 0;
  // Custom, held, Mine, B4, B5 and B6 make six. The limit is checked before a name is asked for,
  // so the answer "B7" is never used.
  Run([&](CEditBlockStock& e) { Command(e, CEditBlockStock::kNewBlockId); }, Answer(u"B7"));
  EXPECT_EQ(nameDialogs, 0);
  EXPECT_EQ(boxes, std::vector<std::string>{"t50031"});
}

TEST_F(WatchBlockEditorTest, ARenamedBlockKeepsItsUnsavedEdits) {
  EXPECT_EQ(Run(
                [&](CEditBlockStock& e) {
                  PickBlock(e, 2);
                  Select(e.m_listBlock, {3});
                  Command(e, CEditBlockStock::kTopId);
                  // The move to the top exists just in the working copy at this point. The rename
                  // has to carry that copy over to the new name, or the list would fall back to
                  // the store's order.
                  Command(e, CEditBlockStock::kRenameBlockId);
                  PumpMessages();
                  EXPECT_EQ(e.CurrentBlock(), CString(u"Yours"));
                  EXPECT_EQ(ListCodes(e.m_listBlock), (BlockEdCodes{0x107, 0x104, 0x105, 0x106}));
                  Command(e, CEditBlockStock::kCommitId);
                },
                Answer(u"Yours")),
            IDOK);
  EXPECT_FALSE(Store()->HasBlock(kBlockEdMine));
  EXPECT_EQ(StoreCodes(u"Yours"), (BlockEdCodes{0x107, 0x104, 0x105, 0x106}));
}

TEST_F(WatchBlockEditorTest, OkCommitsEveryBlockInItsOrderAndCancelDropsTheCopies) {
  // Custom goes from 101,102 to 102 by the removal, to 102,104 by adding available row 3, and to
  // 104,102 by the move to the top. Mine loses 0x104. Changing blocks between the edits checks
  // that the copy of the block left behind is kept.
  const auto edit = [&](CEditBlockStock& e) {
    // Custom: one removed, one added and moved to the top.
    Select(e.m_listBlock, {0});
    Command(e, CEditBlockStock::kRemoveId);
    Select(e.m_listAvailable, {3});
    Command(e, CEditBlockStock::kAddId);
    Select(e.m_listBlock, {1});
    Command(e, CEditBlockStock::kTopId);
    // Mine: one removed.
    PickBlock(e, 2);
    Select(e.m_listBlock, {0});
    Command(e, CEditBlockStock::kRemoveId);
  };
  // Cancelling first shows that the copies are dropped and leaves the store as it was, so the same
  // edits can be played again for the commit.
  EXPECT_EQ(Run(edit), IDCANCEL);
  EXPECT_EQ(StoreCodes(kBlockEdCustom), (BlockEdCodes{0x101, 0x102}));
  EXPECT_EQ(StoreCodes(kBlockEdMine), (BlockEdCodes{0x104, 0x105, 0x106, 0x107}));

  // The held block needs two codes to have an order that can change. They are set before the
  // editor opens, since it works on copies.
  Store()->SetCodes(kBlockEdHeld, {0x103, 0x101});
  EXPECT_EQ(Run([&](CEditBlockStock& e) {
              edit(e);
              PickBlock(e, 1);
              ASSERT_EQ(e.CurrentBlock(), kBlockEdHeld);
              Select(e.m_listBlock, {1});
              // Adding and removing are disabled for the held block, but moving a code is not: row
              // 1 goes up and gives 101,103.
              Command(e, CEditBlockStock::kUpId);
              Command(e, CEditBlockStock::kCommitId);
            }),
            IDOK);
  EXPECT_EQ(StoreCodes(kBlockEdCustom), (BlockEdCodes{0x104, 0x102}));
  EXPECT_EQ(StoreCodes(kBlockEdMine), (BlockEdCodes{0x105, 0x106, 0x107}));
  EXPECT_EQ(StoreCodes(kBlockEdHeld), (BlockEdCodes{0x101, 0x103})) << "the held block follows its copy's order";
}

TEST_F(WatchBlockEditorTest, TheNameDialogTakesLettersDigitsAndWideCharactersNotUsedBefore) {
  SetBlockPageNameCheck([](const CString& name) { return name == u"Board"; });
  struct Case {
    const char* what;
    int mode;
    CString typed;
    bool closes;
    std::vector<std::string> boxes;
  };
  // "Mine" is in the store in both modes: as a new name it is refused as taken, but in a rename
  // the dialog's own old name is let through. Another block's name is refused in a rename too.
  // Characters not allowed and names in use have separate messages.
  const Case cases[] = {
      {"letters and digits", CDlgEditBlockName::kModeNew, u"Gold2", true, {}},
      {"wide characters", CDlgEditBlockName::kModeNew, u"黄金", true, {}},
      {"a blank", CDlgEditBlockName::kModeNew, u"A B", false, {"t50032"}},
      {"a punctuation mark", CDlgEditBlockName::kModeNew, u"A-B", false, {"t50032"}},
      {"a block's name", CDlgEditBlockName::kModeNew, kBlockEdMine, false, {"t50033"}},
      {"a board page's name", CDlgEditBlockName::kModeNew, u"Board", false, {"t50033"}},
      {"the old name when renaming", CDlgEditBlockName::kModeRename, kBlockEdMine, true, {}},
      {"another block's name when renaming", CDlgEditBlockName::kModeRename, kBlockEdCustom, false, {"t50033"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    CString caption, shown;
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      // The caption and the first content of the edit are read before Answer types over them.
      d.GetWindowText(caption);
      d.GetDlgItemText(int(CDlgEditBlockName::kNameEditId), shown);
      return Answer(c.typed)(static_cast<CDlgEditBlockName&>(d));
    });
    CDlgEditBlockName dialog(nullptr);
    // The mode and the old name must be set before DoModal, as they decide the caption, the text
    // first shown and which names are refused.
    dialog.m_nMode = c.mode;
    dialog.m_strOldName = kBlockEdMine;
    EXPECT_EQ(dialog.DoModal() == IDOK, c.closes);
    CDialog::SetModalAnswerer(nullptr);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(caption, CString(c.mode == CDlgEditBlockName::kModeNew ? u"t50034" : u"t50035"));
    // In new mode the edit starts empty even though an old name is set.
    EXPECT_EQ(shown, c.mode == CDlgEditBlockName::kModeNew ? CString() : kBlockEdMine);
    if (c.closes) { EXPECT_EQ(dialog.GetName(), c.typed); }
  }
}

TEST_F(WatchBlockEditorTest, TheNameIsCutAtTwelveCharactersWithTheCaretAfterThem) {
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    // Thirteen characters, one more than the limit, so the final M is cut.
    d.SetDlgItemText(int(CDlgEditBlockName::kNameEditId), u"ABCDEFGHIJKLM");
    CString text;
    d.GetDlgItemText(int(CDlgEditBlockName::kNameEditId), text);
    EXPECT_EQ(text, CString(u"ABCDEFGHIJKL"));
    auto* edit = static_cast<CEdit*>(d.GetDlgItem(int(CDlgEditBlockName::kNameEditId)));
    int start = 0, end = 0;
    edit->GetSel(start, end);
    // Start and end are equal, so nothing is selected and typing continues after the twelfth
    // character.
    EXPECT_EQ(start, 12);
    EXPECT_EQ(end, 12);
    CString ok, cancel, label;
    d.GetDlgItemText(IDOK, ok);
    d.GetDlgItemText(IDCANCEL, cancel);
    d.GetDlgItemText(int(CDlgEditBlockName::kNameLabelId), label);
    EXPECT_EQ(ok + u"|" + cancel + u"|" + label, CString(u"t4649|t50118|t50116"));
    return IDCANCEL;
  });
  CDlgEditBlockName dialog(nullptr);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(WatchBlockEditorTest, BlockProductsAreTheBlocksKnownCodesInOrder) {
  // 0x999 can be stored in a block although the dictionary does not know it; the look-up has to
  // skip it and keep the block's order, 0x106 before 0x104.
  Store()->SetCodes(kBlockEdMine, {0x106, 0x999, 0x104});
  struct Case {
    CString block;
    BlockEdCodes appended;
  };
  for (const Case& c : {Case{kBlockEdMine, {0x106, 0x104}}, Case{u"None", {}}, Case{kBlockEdCustom, {0x101, 0x102}}}) {
    SCOPED_TRACE(c.block.ToUtf8());
    std::vector<CodeDictItem> out(1);
    // The vector starts with one item of its own, so the check proves that the products are
    // appended and that earlier contents stay. A name without a block appends nothing.
    out[0].nCodeId = 7;
    GetBlockProducts(c.block, &out);
    BlockEdCodes codes;
    for (const CodeDictItem& item : out) codes.push_back(item.nCodeId);
    BlockEdCodes expected{7};
    expected.insert(expected.end(), c.appended.begin(), c.appended.end());
    EXPECT_EQ(codes, expected);
    // The guard skips the case with no products, where c.appended has no first element to read.
    if (out.size() > 1) { EXPECT_EQ(out[1].strCode, Text(c.appended[0])); }
  }
}

}  // namespace
