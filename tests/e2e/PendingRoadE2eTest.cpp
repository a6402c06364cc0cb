// A buy limit's life as a trader lives it: placed from gold's ask price on the quote board through
// the order dialog's pending tab, listed on the order panel's pending page, moved from its price
// cell and cancelled from its row's menu, each step checked on the broker's book and journal.
#include "OrderRoadE2eKit.h"
#include "orders/DlgOdd.h"
#include "platform/win/qt/Menu.h"
#include "platform/wire/SessionCodec.h"
#include "platform/wire/SessionCommands.h"
#include "platform/wire/SessionMessages.h"
#include "trading/TradeOrders.h"

namespace e2e {

class PendingRoadE2e : public E2eTest {};

TEST_F(PendingRoadE2e, ABuyLimitFromTheBoardIsPlacedMovedFromItsRowAndCancelledFromItsMenu) {
  using namespace roadkit;
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  std::string why;
  CDlgIndent* shown = PanelWithGold(t, Broker(), &why);
  ASSERT_NE(shown, nullptr) << why;
  CDlgIndent& panel = *shown;
  // The broker's clock stands from here on: the terminal shows the broker's price.
  ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); }))
      << "no gold quote from the broker: broker " << BrokerGold(Broker()).bid << "/" << BrokerGold(Broker()).ask << ", terminal "
      << (CTradeData::GetInstance()->FindProduct("XAUUSD") ? CTradeData::GetInstance()->FindProduct("XAUUSD")->sellPrice : -1);
  auto* board = dynamic_cast<CReportView*>(t.Frame()->GetMainView()->m_layout.m_pReportView);
  ASSERT_NE(board, nullptr);
  const int row = ShowGoldOnTheBoard(t, *board);
  ASSERT_GT(row, 0) << "no tab of the board lists gold";
  const int askColumn = BoardColumn(*board, 2);
  ASSERT_GE(askColumn, 0);
  const demo::BrokerQuote quote = BrokerGold(Broker());

  // Gold's ask price clicked: the order dialog for a buy; its pending tab; a buy limit 1.00 below
  // the ask for 0.20, typed key by key; confirm.
  ClickBoardCell(*board, row, askColumn);
  auto* order = dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get());
  ASSERT_NE(order, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_hWnd && order->IsWindowVisible(); }, 10s)) << "no order dialog";
  input::Click(order->m_hWnd, 130, 15);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_bPending != 0; }, 10s)) << "the pending tab did not open";
  EXPECT_EQ(order->m_nPendingKind, 0) << "a buy limit";
  const CString placedAt = CRivenalWnd::FormatPrice(quote.ask - 1.00, 2);
  Keys(order->m_editPrice, placedAt.ToUtf8().c_str());
  Keys(order->m_editLots, "0.20");
  ClickButton(*order, CDlgOdd::kConfirmButton);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_nSubmitState == 2; })) << "no result";
  ASSERT_TRUE(order->m_bSucceeded) << "refused: " << order->m_result.errorText.ToUtf8();
  EXPECT_FALSE(t.RenderPng(order, "e2e-pending-placed.png").empty());
  ASSERT_EQ(BrokerOrders(Broker()).size(), 1u);
  const VRM2_DATA_ORDER placed = BrokerOrders(Broker()).front();
  EXPECT_EQ(CRivenalWnd::FormatPrice(placed.price, 2), placedAt);
  EXPECT_DOUBLE_EQ(placed.volume, 0.20);
  EXPECT_EQ(placed.type, 2) << "a limit";
  EXPECT_EQ(placed.direction, 1) << "a buy";
  ASSERT_TRUE(t.RunUntil([&] { return CTradeData::GetInstance()->FindOrder(placed.id) != nullptr; }));
  input::Key(order->m_hWnd, Qt::Key_Escape);
  ASSERT_TRUE(t.RunUntil([&] { return !order->IsWindowVisible() && g_pPellantDlg->NoTradeDialogOpen(); }, 10s));

  // The panel's pending page: one row, the order's id in column 9.
  const CRect tab = panel.m_rcTabs[1];
  input::Click(panel.m_hWnd, tab.CenterPoint().x, tab.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return panel.CurrentPage() == 1 && panel.FindPendingRow(placed.id) > 0; }, 10s));
  CtrlDll::CGridCtrl2& grid = panel.m_gridPending;
  EXPECT_EQ(grid.GetRowCount(), 2);
  const int pendingRow = panel.FindPendingRow(placed.id);
  EXPECT_EQ(grid.GetItemText(pendingRow, 9), FormatString(u"%u", placed.id));
  EXPECT_EQ(grid.GetItemText(pendingRow, 4), placedAt);

  // Its price cell opens the dialog on the order; a new price typed and confirmed.
  panelkit::ClickCell(grid, pendingRow, 4);
  ASSERT_TRUE(t.RunUntil([&] { return order->IsWindowVisible() && order->m_bModify; }, 10s)) << "no modify dialog";
  const CString movedTo = CRivenalWnd::FormatPrice(quote.ask - 1.50, 2);
  Keys(order->m_editPrice, movedTo.ToUtf8().c_str());
  ClickButton(*order, CDlgOdd::kConfirmButton);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_nSubmitState == 2; })) << "no result";
  ASSERT_TRUE(order->m_bSucceeded) << "refused: " << order->m_result.errorText.ToUtf8();
  ASSERT_EQ(BrokerOrders(Broker()).size(), 1u);
  EXPECT_EQ(CRivenalWnd::FormatPrice(BrokerOrders(Broker()).front().price, 2), movedTo);
  EXPECT_TRUE(t.RunUntil([&] { return grid.GetItemText(panel.FindPendingRow(placed.id), 4) == movedTo; }, 10s))
      << "column 4 shows " << grid.GetItemText(panel.FindPendingRow(placed.id), 4).ToUtf8();
  input::Key(order->m_hWnd, Qt::Key_Escape);
  ASSERT_TRUE(t.RunUntil([&] { return !order->IsWindowVisible() && g_pPellantDlg->NoTradeDialogOpen(); }, 10s));
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-pending-modified.png").empty());

  // The row's menu: cancel, the question answered OK.
  SetMenuChooser([](QMenu& menu, const QPoint&) { return FindMenuAction(menu, 1378); });
  CRect cell;
  ASSERT_TRUE(grid.GetCellRect(panel.FindPendingRow(placed.id), 2, &cell));
  input::Click(grid.m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y, Qt::RightButton);
  SetMenuChooser({});
  EXPECT_TRUE(t.RunUntil([&] { return BrokerOrders(Broker()).empty(); })) << "the broker kept the order";
  EXPECT_TRUE(t.RunUntil([&] { return panel.FindPendingRow(placed.id) == 0; })) << "the row stayed";
  EXPECT_EQ(CTradeData::GetInstance()->FindOrder(placed.id), nullptr);
  const std::vector<demo::JournalEntry> cancels = Broker().Server().WithBroker(
      [](demo::Broker& b) { return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_ORDER_CANCEL); });
  ASSERT_EQ(cancels.size(), 1u);
  wire::CancelOrderRequest sent;
  ASSERT_TRUE(wire::Decode(cancels[0].payload, &sent));
  EXPECT_EQ(sent.orderId, placed.id);
  EXPECT_EQ(sent.requestId, TradeRequestSequence);
  EXPECT_EQ(cancels[0].sequence, TradeRequestSequence);
  EXPECT_EQ(CTradeData::GetInstance()->CountRequests(), 0u) << "every request answered";
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-pending-cancelled.png").empty());
}

}  // namespace e2e
