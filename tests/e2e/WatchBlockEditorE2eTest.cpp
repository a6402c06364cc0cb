// The watch lists edited in the block editor: a trader opens it from the main view's command,
// picks three of the broker's products (from a category, else a code search), adds them, moves the last one to the top and
// confirms; the store holds them in that order and the quote board's watch-list tab shows them,
// and so does the next session.
#include <algorithm>
#include <string>
#include <vector>

#include "BoardE2eKit.h"
#include "E2eHarness.h"
#include "controls/PageWnd.h"
#include "core/MarketData.h"
#include "marketdata/Data.h"
#include "marketdata/ZiXuan.h"
#include "marketdata/dialogs/EditBlockStock.h"
#include "quoteboard/ReportView.h"

namespace e2e {
namespace {

constexpr UINT kBlockEdE2eCommand = 33334;

std::vector<int> BlockEdE2eCustomBlock() {
  std::vector<int> codes;
  CData::GetInstance()->GetZiXuan()->GetCodes(kCustomBlockName, &codes);
  return codes;
}

// The board's watch-list tab has a row for every code (in the order of the header's sort key,
// which the user chooses on the board).
bool BlockEdE2eTabShows(CReportView& board, const std::vector<int>& codes) {
  return std::all_of(codes.begin(), codes.end(),
                     [&](int code) { return board.m_gridManager.FindRowByCode(code, FALSE) >= 0; });
}

// Shows the board's watch-list tab; false when it has none.
bool BlockEdE2eShowWatchTab(CReportView& board) {
  for (const auto& [position, page] : board.m_pTabBar->m_mapPages)
    if (page.id == WATCHLIST_PAGE_ID && position < board.m_pTabBar->m_nPageCount) {
      board.m_pTabBar->SetCurPage(position);
      board.SendMessage(0x4C8, WPARAM(position), 0);  // the tab strip's page change
      return true;
    }
  return false;
}

void BlockEdE2eCommand(CEditBlockStock& e, UINT id, UINT code = 0, HWND from = nullptr) {
  e.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), LPARAM(from));
}

}  // namespace

class WatchBlockEditorE2e : public E2eTest {};

TEST_F(WatchBlockEditorE2e, ThreeProductsAddedInTheEditorKeepTheirOrderAndShowOnTheWatchListTab) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));
  TerminalRun& t = Terminal();
  const std::vector<int> before = BlockEdE2eCustomBlock();

  std::vector<int> picked;
  std::string png;
  int editors = 0;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto* e = dynamic_cast<CEditBlockStock*>(&d);
    if (!e) return IDCANCEL;
    ++editors;
    // Three products the watch list does not hold yet: from the first category that has them,
    // else (the broker files its products under other keys than the editor's categories) from
    // a code search.
    const auto pickThree = [&] {
      std::vector<int> rows;
      for (int i = 0; i < e->m_listAvailable.GetItemCount() && rows.size() < 3; ++i) {
        const int code = int(e->m_listAvailable.GetItemData(i));
        if (std::find(before.begin(), before.end(), code) == before.end()) rows.push_back(i);
      }
      if (rows.size() < 3) return false;
      for (int i = 0; i < e->m_listAvailable.GetItemCount(); ++i) e->m_listAvailable.SetItemState(i, 0, LVIS_SELECTED);
      for (int i : rows) {
        e->m_listAvailable.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
        picked.push_back(int(e->m_listAvailable.GetItemData(i)));
      }
      return true;
    };
    for (int row = 0; row < CEditBlockStock::kCategoryRows && picked.empty(); ++row) {
      e->m_comboCategory.SetCurSel(row);
      BlockEdE2eCommand(*e, CEditBlockStock::kCategoryComboId, CBN_SELCHANGE, e->m_comboCategory.m_hWnd);
      pickThree();
    }
    for (const char16_t* text : {u"USD", u"U", u"A"}) {
      if (!picked.empty()) break;
      e->SetDlgItemText(int(CEditBlockStock::kSearchEditId), text);
      pickThree();
    }
    if (picked.size() < 3) return IDCANCEL;
    BlockEdE2eCommand(*e, CEditBlockStock::kAddId);
    const int last = e->m_listBlock.GetItemCount() - 1;
    for (int i = 0; i <= last; ++i) e->m_listBlock.SetItemState(i, i == last ? LVIS_SELECTED : 0, LVIS_SELECTED);
    BlockEdE2eCommand(*e, CEditBlockStock::kTopId);
    png = t.RenderPng(e, "e2e-watch-block-editor.png");
    BlockEdE2eCommand(*e, CEditBlockStock::kCommitId);
    return IDOK;
  });
  t.Frame()->SendMessage(WM_COMMAND, kBlockEdE2eCommand, 0);
  // Other dialogs (the exit question below) are confirmed again, as the harness does.
  CDialog::SetModalAnswerer([](CDialog&) -> INT_PTR { return IDOK; });
  ASSERT_EQ(editors, 1) << "the command opened no block editor";
  ASSERT_EQ(picked.size(), 3u) << "neither a category nor a search gave three products outside the watch list";
  EXPECT_FALSE(png.empty());

  std::vector<int> expected{picked[2]};
  expected.insert(expected.end(), before.begin(), before.end());
  expected.insert(expected.end(), picked.begin(), picked.begin() + 2);
  EXPECT_EQ(BlockEdE2eCustomBlock(), expected);

  CReportView* board = DefaultPageBoard(t.Frame());
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(BlockEdE2eShowWatchTab(*board));
  EXPECT_TRUE(t.RunUntil([&] { return BlockEdE2eTabShows(*board, expected); }))
      << "the watch-list tab does not show the products";
  EXPECT_FALSE(t.RenderPng(board, "e2e-watch-block-tab.png").empty());

  // The next session reads them back from the stored lists.
  t.Frame()->SendMessage(WM_CLOSE, 0, 0);
  RestartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the second login did not reach the main frame";
  EXPECT_EQ(BlockEdE2eCustomBlock(), expected);
  board = DefaultPageBoard(Terminal().Frame());
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(BlockEdE2eShowWatchTab(*board));
  EXPECT_TRUE(Terminal().RunUntil([&] { return BlockEdE2eTabShows(*board, expected); }))
      << "after the next login the watch-list tab lost them";
}

}  // namespace e2e
