// The quote board repaints what a refresh changed and nothing else: after a step of the broker's
// clock the board's refresh leaves the grid's update region exactly the cells whose text or colour
// changed, and painting that region shows what a full repaint of the same rows shows.
#include <map>
#include <string>
#include <thread>
#include <utility>

#include <QImage>

#include "BoardE2eKit.h"
#include "E2eHarness.h"
#include "controls/grid/GridCtrl.h"
#include "core/Config.h"
#include "marketdata/Data.h"
#include "marketdata/MarketData.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/WndHarness.h"
#include "quoteboard/ReportView.h"
#include "support/WaitBudget.h"

namespace e2e {
namespace {

// What each cell shows: its text and colours.
struct BoardRepaintCell {
  std::u16string text;
  COLORREF textColour, back;
  BOOL flash;
  bool operator==(const BoardRepaintCell&) const = default;
};
using BoardRepaintCells = std::map<std::pair<int, int>, BoardRepaintCell>;

BoardRepaintCells BoardRepaintShown(CGridCtrl& grid) {
  BoardRepaintCells out;
  for (int r = 0; r < grid.GetRowCount(); ++r)
    for (int c = 0; c < grid.GetColumnCount(); ++c)
      if (const CGridCellBase* cell = grid.GetCell(r, c))
        out[{r, c}] = {cell->GetText(), cell->GetTextClr(), cell->GetBackClr(), cell->IsFlashing()};
  return out;
}

// Whether the store holds a price other than the one the board's rows show for some filled row.
bool BoardRepaintStoreMoved(const CReportView& board) {
  const MarketItemPage& shownRows = *board.m_gridManager.m_pRows;
  for (int i = 0; i < shownRows.count; ++i) {
    const MarketItem& shown = shownRows.items[i];
    MarketItem now;
    if (shown.codeId <= 0 || !CData::GetInstance()->GetMarketData()->GetOneMarket(shown.codeId, &now, nullptr, false))
      continue;
    if (now.sellPrice != shown.sellPrice || now.buyPrice != shown.buyPrice) return true;
  }
  return false;
}

}  // namespace

class BoardRepaintE2e : public BoardE2eTest {};

TEST_F(BoardRepaintE2e, ABrokerStepRepaintsOnlyTheCellsThatChanged) {
  CReportView* board = LogInToBoard();
  ASSERT_NE(board, nullptr);
  TerminalRun& t = Terminal();
  board->ShowTileBoard(1);
  ASSERT_TRUE(t.RunUntil([&] {
    CGridCtrl* grid = board->m_gridManager.m_pGrid;
    return grid && board->m_gridManager.m_pRows && board->m_gridManager.m_pRows->count >= 2 &&
           grid->GetRowCount() > 2 && grid->GetItemText(1, 0) != u"---" && grid->GetItemText(1, 0) != u"";
  })) << "the board shows no rows";
  CGridCtrl& grid = *board->m_gridManager.m_pGrid;

  // The board's own cadence stops here: the refresh below is the one the test looks at. (The
  // beat starts again with each quote while refreshing is on: it is switched off meanwhile.)
  const int refreshSetting = CConfig::GetInstance()->GetQuoteRefresh();
  CConfig::GetInstance()->SetQuoteRefresh(0);
  board->KillTimer(CReportView::kRefreshTimer);
  board->m_bRefreshTimer = false;
  board->SendMessage(WM_USER + 1, 1, 0);  // data notice 1 refreshes at once
  t.RunFor(std::chrono::milliseconds(300));

  // The new quotes reach the store on the data library's own thread. The test waits for them
  // without serving the window's messages: the stores' notices (the frame's pass over changed
  // quotes, every chart or tick answer of the page still loading) would refresh the board
  // meanwhile, and the refresh below would find nothing left to change.
  Broker().Advance(5);
  const auto bound = std::chrono::steady_clock::now() + testwait::Budget(std::chrono::seconds(60));
  while (!BoardRepaintStoreMoved(*board) && std::chrono::steady_clock::now() < bound) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Broker().TickAgain();
  }
  ASSERT_TRUE(BoardRepaintStoreMoved(*board)) << "no new quote reached the store";

  // Everything pending is painted; then the refresh of the new quotes.
  RenderWindow(grid.m_hWnd);
  const BoardRepaintCells before = BoardRepaintShown(grid);
  board->SendMessage(WM_USER + 1, 1, 0);
  const BoardRepaintCells after = BoardRepaintShown(grid);

  QRegion changed;
  for (const auto& [at, cell] : after) {
    if (before.count(at) && before.at(at) == cell) continue;
    CRect rect;
    if (!grid.GetCellRect(at.first, at.second, &rect) || !grid.IsCellVisible(at.first, at.second)) continue;
    changed += QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom));
  }
  ASSERT_FALSE(changed.isEmpty()) << "the refresh changed no cell in view";
  CRgn update;
  ASSERT_TRUE(update.CreateRectRgn(0, 0, 0, 0));
  ::GetUpdateRgn(grid.m_hWnd, HRGN(update.m_hObject), FALSE);
  const QRegion pending = vgdi::RegionOf(HRGN(update.m_hObject))->region;
  EXPECT_EQ(pending, changed) << "pending " << pending.rectCount() << " rectangles in " << pending.boundingRect().width()
                              << "x" << pending.boundingRect().height() << ", changed " << changed.rectCount()
                              << " in " << changed.boundingRect().width() << "x" << changed.boundingRect().height();

  // Painting the changed cells leaves the picture a full repaint gives.
  const QImage refreshed = RenderWindow(grid.m_hWnd);
  grid.Invalidate(FALSE);
  EXPECT_TRUE(RenderWindow(grid.m_hWnd) == refreshed) << "stale pixels after the partial repaint";
  t.RenderPng(board, "board-repaint.png");
  CConfig::GetInstance()->SetQuoteRefresh(refreshSetting);
}

}  // namespace e2e
