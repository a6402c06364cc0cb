// What the order road's scenarios share: a broker on fixed prices (a scenario moves gold's bid by
// hand), the broker's book and gold quote, the terminal's gold quote caught up with it, gold's row
// on the quote board, keys typed into an edit and the dialogs' buttons clicked.
#pragma once

#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "OrderPanelE2eKit.h"
#include "controls/PageWnd.h"
#include "controls/grid/GridCtrl.h"
#include "demoserver/Broker.h"
#include "platform/panelix/RivenalWnd.h"
#include "quoteboard/ReportView.h"
#include "shell/view/MainView.h"
#include "trading/TradeData.h"

namespace e2e::roadkit {

using panelkit::kGold;

// The broker's book of account 80001.
inline std::vector<VRM2_DATA_ORDER> BrokerOrders(DemoBrokerRun& broker) {
  return broker.Server().WithBroker([](demo::Broker& b) { return b.Book().OrdersOf(80001); });
}
inline std::vector<_st_Data2_Pos> BrokerPositions(DemoBrokerRun& broker) {
  return broker.Server().WithBroker([](demo::Broker& b) { return b.Book().PositionsOf(80001); });
}
inline demo::BrokerQuote BrokerGold(DemoBrokerRun& broker) {
  return broker.Server().WithBroker([](demo::Broker& b) {
    demo::BrokerQuote quote;
    if (const VRM2_DATA_SYMBOL* gold = b.Book().FindSymbolByName(u"XAUUSD")) b.Book().Quote(*gold, &quote);
    return quote;
  });
}
// `done`, looked at with the broker's clock moved a second before each look (its quotes go out on
// its ticks).
inline std::function<bool()> Advancing(DemoBrokerRun& broker, std::function<bool()> done) {
  return [&broker, done] {
    broker.Advance(1);
    return done();
  };
}
// Where the order scenarios start once 80001 is logged in: the order panel shown with its orders
// and positions received, and gold listed (its quotes flow while the broker's clock moves). The
// panel, or null with what did not come in `why`.
inline CDlgIndent* PanelWithGold(TerminalRun& t, DemoBrokerRun& broker, std::string* why) {
  if (!t.RunUntil([] { return panelkit::ShownPanel() != nullptr; })) return *why = "no order panel", nullptr;
  if (!t.RunUntil([] { return g_pPellantDlg->m_bOrdersReceived && g_pPellantDlg->m_bPositionsReceived; }))
    return *why = "no orders or positions", nullptr;
  if (!t.RunUntil(Advancing(broker, [] { return CTradeData::GetInstance()->FindProduct("XAUUSD") != nullptr; })))
    return *why = "gold not listed", nullptr;
  return panelkit::ShownPanel();
}
// How many trading requests of `command` with request id `request` the broker received.
inline std::size_t Received(DemoBrokerRun& broker, WORD command, DWORD request) {
  const std::vector<demo::JournalEntry> entries =
      broker.Server().WithBroker([command](demo::Broker& b) { return b.Journal().Requests(demo::ServerKind::kTrade, command); });
  std::size_t n = 0;
  for (const demo::JournalEntry& e : entries) n += e.sequence == request ? 1 : 0;
  return n;
}

// Keys typed into an emptied edit, one by one.
inline void Keys(CWnd& edit, const char* text) {
  edit.SetFocus();
  edit.SetWindowText(u"");
  QTest::keyClicks(input::Widget(edit.m_hWnd), text);
}
inline void ClickButton(CWnd& dialog, UINT id) { panelkit::ClickWindow(::GetDlgItem(dialog.m_hWnd, int(id))); }

// Gold's row on the quote board: the board's tabs clicked one after the other until one lists it;
// 0 when none does within the bound.
inline int ShowGoldOnTheBoard(TerminalRun& t, CReportView& board) {
  CPageWnd* tabs = board.m_pTabBar.get();
  if (!tabs) return 0;
  CRect strip;
  tabs->GetClientRect(&strip);
  for (int i = 0; i < int(tabs->m_names.size()); ++i) {
    input::Click(tabs->m_hWnd, 1 + CPageWnd::kSlotWidth * i + CPageWnd::kSlotWidth / 2, strip.Height() / 2);
    if (t.RunUntil([&] { return board.m_gridManager.FindRowByCode(int(kGold), FALSE) > 0; }, 3s))
      return board.m_gridManager.FindRowByCode(int(kGold), FALSE);
  }
  return 0;
}
// A click on a cell of the board's grid.
inline void ClickBoardCell(CReportView& board, int row, int column) {
  CGridCtrl* grid = board.m_gridManager.m_pGrid;
  CRect cell;
  ASSERT_TRUE(grid->GetCellRect(row, column, &cell));
  input::Click(grid->m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y);
}
// The board's column of a price kind (header data 1 bid, 2 ask); -1 when not shown.
inline int BoardColumn(CReportView& board, int kind) {
  CGridCtrl* grid = board.m_gridManager.m_pGrid;
  for (int c = 0; c < grid->GetColumnCount(); ++c)
    if (const CGridCellBase* header = grid->GetCell(grid->headerRow, c); header && header->GetData() == kind) return c;
  return -1;
}

}  // namespace e2e::roadkit
