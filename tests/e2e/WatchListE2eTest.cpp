// The watch list across sessions: a product added from the quote board is in the board's
// watch-list tab after the terminal was closed, started again on the same program folder and
// logged in again. The board's row menu on the watch-list tab opens the watch-list chooser, and a
// product chosen there is on the tab once it is confirmed.
#include <algorithm>
#include <vector>

#include <QAction>
#include <QMenu>

#include "BoardE2eKit.h"
#include "E2eHarness.h"
#include "controls/PageWnd.h"
#include "core/MarketData.h"
#include "marketdata/Data.h"
#include "marketdata/ZiXuan.h"
#include "platform/win/qt/Menu.h"
#include "quoteboard/ReportView.h"
#include "tradepanels/DlgMiniProduct.h"

namespace e2e {
namespace {

// The position of the first tab with that id, or -1.
int TabOf(const CReportView& board, int id) {
  for (const auto& [position, page] : board.m_pTabBar->m_mapPages)
    if (page.id == id && position < board.m_pTabBar->m_nPageCount) return position;
  return -1;
}

void ShowTab(CReportView& board, int position) {
  board.m_pTabBar->SetCurPage(position);
  board.SendMessage(0x4C8, WPARAM(position), 0);  // the tab strip's page change
}

std::vector<int> CustomBlock() {
  std::vector<int> codes;
  CData::GetInstance()->GetZiXuan()->GetCodes(kCustomBlockName, &codes);
  return codes;
}

bool Holds(const std::vector<int>& codes, int code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// A code of the board's current rows that the watch list does not hold, 0 when none.
int RowOutsideTheWatchList(const CReportView& board) {
  const MarketItemPage* rows = board.m_gridManager.m_pRows.get();
  if (!rows) return 0;
  const std::vector<int> held = CustomBlock();
  for (int i = 0; i < rows->count; ++i)
    if (const int code = rows->items[i].codeId; code > 0 && !Holds(held, code)) return code;
  return 0;
}

}  // namespace

class WatchListE2e : public BoardE2eTest {};

TEST_F(WatchListE2e, AProductAddedFromTheBoardIsThereAfterTheNextLogin) {
  CReportView* board = LogInToBoard();
  ASSERT_NE(board, nullptr);
  ASSERT_GE(TabOf(*board, WATCHLIST_PAGE_ID), 0);

  // A category tab, its rows from the market server, one of them selected and added.
  int category = -1;
  for (int position = 0; position < board->m_pTabBar->m_nPageCount && category < 0; ++position)
    if (board->m_pTabBar->m_mapPages[position].id != WATCHLIST_PAGE_ID) category = position;
  ASSERT_GE(category, 0);
  ShowTab(*board, category);
  int code = 0;
  ASSERT_TRUE(Terminal().RunUntil([&] { return (code = RowOutsideTheWatchList(*board)) != 0; }))
      << "the category tab showed no product outside the watch list";
  ASSERT_GE(board->m_gridManager.FindRowByCode(code, TRUE), 0);
  ASSERT_EQ(board->GetSelectedProduct(), code);
  board->SendMessage(WM_COMMAND, 50006, 0);
  const std::vector<int> before = CustomBlock();
  ASSERT_TRUE(Holds(before, code));

  // The user closes the terminal (the exit question answered yes) and starts it again.
  Terminal().Frame()->SendMessage(WM_CLOSE, 0, 0);
  RestartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the second login did not reach the main frame";
  EXPECT_EQ(CustomBlock(), before);

  board = DefaultPageBoard(Terminal().Frame());
  ASSERT_NE(board, nullptr);
  const int watchTab = TabOf(*board, WATCHLIST_PAGE_ID);
  ASSERT_GE(watchTab, 0);
  ShowTab(*board, watchTab);
  EXPECT_TRUE(Terminal().RunUntil([&] { return board->m_gridManager.FindRowByCode(code, FALSE) >= 0; }))
      << "the watch-list tab does not show the added product";
  EXPECT_FALSE(Terminal().RenderPng(board, "e2e-watch-list-after-login.png").empty());
}

TEST_F(WatchListE2e, TheRowMenuOfTheWatchListTabOpensTheChooserAndItsChoiceShowsOnTheTab) {
  CReportView* board = LogInToBoard();
  ASSERT_NE(board, nullptr);
  const int watchTab = TabOf(*board, WATCHLIST_PAGE_ID);
  ASSERT_GE(watchTab, 0);
  ShowTab(*board, watchTab);
  const std::vector<int> before = CustomBlock();

  // The right click on the board's list: its menu, and the chooser picked from it.
  std::vector<UINT> items;
  SetMenuChooser([&](QMenu& menu, const QPoint&) {
    for (QAction* a : menu.actions()) items.push_back(a->isSeparator() ? 0 : MenuActionId(a));
    return FindMenuAction(menu, 50008);
  });
  int chosen = 0;
  bool shown = false;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto* chooser = dynamic_cast<CDlgMiniProduct*>(&d);
    if (!chooser) return IDCANCEL;
    shown = chooser->IsWindowVisible() != FALSE;
    PumpMessages();
    // The first product the current category offers goes over to the chosen list, then OK.
    if (chooser->m_listCategory.GetRowCount() < 2) return IDCANCEL;
    chosen = int(chooser->m_listCategory.GetCell(1, 0)->GetData());
    chooser->m_listCategory.SetFocusCell(1, 0);
    chooser->OnAdd();
    chooser->OnOK();
    return IDOK;
  });
  CGridCtrl* list = board->m_gridManager.m_pGrid;
  ASSERT_NE(list, nullptr);
  CRect grid;
  list->GetClientRect(&grid);
  input::Click(list->m_hWnd, grid.CenterPoint().x, grid.top + 30, Qt::RightButton);
  SetMenuChooser({});
  CDialog::SetModalAnswerer(nullptr);
  EXPECT_NE(std::find(items.begin(), items.end(), 50008u), items.end()) << "the watch-list tab's menu has no chooser item";
  ASSERT_TRUE(shown) << "the chooser did not open";
  ASSERT_NE(chosen, 0) << "the chooser offered no product";
  EXPECT_FALSE(Holds(before, chosen));
  EXPECT_TRUE(Holds(CustomBlock(), chosen)) << "OK did not write the choice into the watch list";
  EXPECT_TRUE(Terminal().RunUntil([&] { return board->m_gridManager.FindRowByCode(chosen, FALSE) >= 0; }))
      << "the watch-list tab does not show the chosen product";
}

}  // namespace e2e
