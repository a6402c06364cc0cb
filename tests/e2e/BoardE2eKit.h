// What the quote-board scenarios share: the default page's quote board, and a session logged in as
// the demo account that shows it.
#pragma once

#include <vector>

#include "E2eHarness.h"
#include "controls/PageWnd.h"
#include "controls/grid/GridCtrl.h"
#include "quoteboard/ReportView.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {

// The first quote board of the frame's page, or null.
inline CReportView* DefaultPageBoard(CMainFrame* frame) {
  CMainView* view = frame ? frame->GetMainView() : nullptr;
  if (!view) return nullptr;
  std::vector<IBusinessWnd*> found;
  view->CollectBusinessWnds(view->m_pRoot, kBusinessKindQuoteBoard, found);
  return found.empty() ? nullptr : dynamic_cast<CReportView*>(found.front());
}

// Clicks the board's forex tab (named in any of the three languages) in its middle, as the user
// does; false when the board has no such tab.
inline bool ClickBoardForexTab(CReportView* board) {
  CPageWnd* tabs = board ? board->m_pTabBar.get() : nullptr;
  if (!tabs) return false;
  int forex = -1;
  for (int i = 0; i < int(tabs->m_names.size()); ++i)
    if (tabs->m_names[std::size_t(i)] == CString(u"Forex") || tabs->m_names[std::size_t(i)] == CString(u"外匯") ||
        tabs->m_names[std::size_t(i)] == CString(u"外汇"))
      forex = i;
  if (forex < 0) return false;
  CRect strip;
  tabs->GetClientRect(&strip);
  input::Click(tabs->m_hWnd, 1 + CPageWnd::kSlotWidth * forex + CPageWnd::kSlotWidth / 2, strip.Height() / 2);
  return true;
}

// Clicks the name cell of product `productId`'s row on the board, as the user picks it; false
// when the board shows no such row.
inline bool ClickBoardRow(CReportView* board, int productId) {
  CGridCtrl* grid = board ? board->m_gridManager.m_pGrid : nullptr;
  const int row = grid ? board->m_gridManager.FindRowByCode(productId, FALSE) : -1;
  CRect cell;
  if (row <= 0 || !grid->GetCellRect(row, 0, &cell)) return false;
  input::Click(grid->m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y);
  return true;
}

class BoardE2eTest : public E2eTest {
 protected:
  // Starts the terminal, logs in as 80001 and finds the default page's board; null with the
  // failure recorded.
  CReportView* LogInToBoard() {
    StartTerminal();
    if (!LogIn(u"80001", u"demo123")) return ADD_FAILURE() << "the main frame did not show", nullptr;
    CReportView* board = DefaultPageBoard(Terminal().Frame());
    if (!board) ADD_FAILURE() << "the page has no quote board";
    return board;
  }
};

}  // namespace e2e
