// Commands act on the row the trader chose, checked where it matters: the ids the broker received.
// Five gold buys and four buy limits; each command is given on the middle row of the list shown,
// never the top row nor the lowest number: the panel's close command, the row menu's close and the
// double click close a position each; the row menu's cancel and the panel's cancel button cancel
// an order each.
#include <QAction>
#include <QMenu>

#include "OrderRoadE2eKit.h"
#include "orders/DlgOdd.h"
#include "orders/DlgPingCang.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/qt/Menu.h"
#include "platform/wire/SessionCodec.h"
#include "platform/wire/SessionCommands.h"
#include "platform/wire/SessionMessages.h"
#include "trading/TradeOrders.h"

namespace e2e {

class ChosenRowE2e : public E2eTest {
 protected:
  ChosenRowE2e() { brokerOptions.fixedPrices = true; }
  void TearDown() override {
    SetMenuChooser({});
    E2eTest::TearDown();
  }
  void Ready() {
    using namespace roadkit;
    StartTerminal();
    ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
    TerminalRun& t = Terminal();
    std::string why;
    panel = PanelWithGold(t, Broker(), &why);
    ASSERT_NE(panel, nullptr) << why;
    Broker().FixPricesAtTheWalk();
    ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); })) << "the terminal's gold lags the broker's";
    order = dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get());
    closing = dynamic_cast<CDlgPingCang*>(g_pPellantDlg->m_pDlgPingCang.get());
    ASSERT_NE(order, nullptr);
    ASSERT_NE(closing, nullptr);
  }
  // A gold buy of `lots` (a buy limit `below` the ask when given), confirmed and put away.
  void Place(const char* lots, double below = 0) {
    using namespace roadkit;
    TerminalRun& t = Terminal();
    OpenOrderEntry(panelkit::kGold, 1, below > 0 ? 1 : 0, "XAUUSD");
    ASSERT_TRUE(t.RunUntil([&] { return order->IsWindowVisible() != FALSE; }, 10s)) << "no order dialog";
    if (below > 0) Keys(order->m_editPrice, CRivenalWnd::FormatPrice(BrokerGold(Broker()).ask - below, 2).ToUtf8().c_str());
    Keys(order->m_editLots, lots);
    ClickButton(*order, CDlgOdd::kConfirmButton);
    ASSERT_TRUE(t.RunUntil([&] { return order->m_nSubmitState == 2; })) << "no result";
    ASSERT_TRUE(order->m_bSucceeded) << order->m_result.errorText.ToUtf8();
    ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *order));
    ASSERT_TRUE(t.RunUntil([&] { return g_pPellantDlg->NoTradeDialogOpen(); }, 10s));
  }
  // The middle row of a list of at least three, and the id it shows; checked to be neither the top
  // row's id nor the lowest.
  template <class IdOf>
  int MiddleRow(int rows, IdOf idOf) {
    EXPECT_GE(rows, 3);
    const int row = 2;
    DWORD lowest = idOf(1);
    for (int r = 1; r <= rows; ++r) lowest = std::min(lowest, idOf(r));
    EXPECT_NE(idOf(row), idOf(1));
    EXPECT_NE(idOf(row), lowest);
    return row;
  }
  // The position number the row shows (its last column), as the trader reads it: not the panel's
  // own lookup of the row's position, which the commands use.
  DWORD PositionIdOf(int row) { return DWORD(_wtoi(panel->m_gridPositions.GetItemText(row, 11))); }
  // The close dialog that opened for the chosen position, confirmed; the broker's book then lacks
  // exactly that position and its journal holds a close request for it.
  void ConfirmCloseOf(DWORD id) {
    TerminalRun& t = Terminal();
    ASSERT_TRUE(t.RunUntil([&] { return closing->IsWindowVisible() != FALSE; }, 10s)) << "no close dialog";
    EXPECT_EQ(closing->m_position.key, FormatString(u"%u", id)) << "the dialog closes another position";
    const std::size_t before = roadkit::BrokerPositions(Broker()).size();
    roadkit::ClickButton(*closing, CDlgPingCang::kConfirmButton);
    ASSERT_TRUE(t.RunUntil([&] { return roadkit::BrokerPositions(Broker()).size() == before - 1; })) << "nothing closed";
    for (const _st_Data2_Pos& p : roadkit::BrokerPositions(Broker())) EXPECT_NE(p.PositionId, id);
    const std::vector<demo::JournalEntry> closes = Broker().Server().WithBroker(
        [](demo::Broker& b) { return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_ORDER_UPDATE); });
    ASSERT_FALSE(closes.empty());
    wire::PendOrderRequest sent;
    ASSERT_TRUE(wire::Decode(closes.back().payload, &sent));
    EXPECT_EQ(sent.order.id ? sent.order.id : sent.order.posid, id) << "the broker received another position's close";
    ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *closing));
    ASSERT_TRUE(t.RunUntil([&] { return panel->FindPositionRow(FormatString(u"%u", id)) == 0; })) << "the row stayed";
  }
  // The broker received one more cancel, of `id`, and holds the other orders.
  void ExpectCancelOf(DWORD id, std::size_t cancelsBefore) {
    TerminalRun& t = Terminal();
    const auto cancels = [&] {
      return Broker().Server().WithBroker(
          [](demo::Broker& b) { return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_ORDER_CANCEL); });
    };
    ASSERT_TRUE(t.RunUntil([&] { return cancels().size() == cancelsBefore + 1; })) << "no cancel reached the broker";
    wire::CancelOrderRequest sent;
    ASSERT_TRUE(wire::Decode(cancels().back().payload, &sent));
    EXPECT_EQ(sent.orderId, id) << "the broker received another order's cancel";
    ASSERT_TRUE(t.RunUntil([&] { return panel->FindPendingRow(id) == 0; })) << "the row stayed";
    for (const VRM2_DATA_ORDER& o : roadkit::BrokerOrders(Broker())) EXPECT_NE(o.id, id);
  }

  CDlgIndent* panel = nullptr;
  CDlgOdd* order = nullptr;
  CDlgPingCang* closing = nullptr;
};

TEST_F(ChosenRowE2e, EachPositionAndOrderCommandActsOnTheMiddleRowAtTheBroker) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  TerminalRun& t = Terminal();
  for (const char* lots : {"0.10", "0.20", "0.30", "0.40", "0.50"}) ASSERT_NO_FATAL_FAILURE(Place(lots));
  ASSERT_TRUE(t.RunUntil([&] { return panel->m_gridPositions.GetRowCount() == 6; })) << "five position rows";
  CtrlDll::CGridCtrl2& positions = panel->m_gridPositions;
  const auto idOf = [&](int r) { return PositionIdOf(r); };

  // The panel's close command (0x5FF, its close button's notice: the layout keeps the button
  // itself hidden) with the middle row selected by a click.
  int row = MiddleRow(positions.GetRowCount() - 1, idOf);
  DWORD id = PositionIdOf(row);
  panelkit::ClickCell(positions, row, 0);
  positions.SetSelectedRange(row, 0, row, positions.GetColumnCount() - 1);
  panel->PostMessage(CDlgIndent::kMsgClose, CDlgIndent::kCloseButton, 0);
  ASSERT_NO_FATAL_FAILURE(ConfirmCloseOf(id));
  EXPECT_FALSE(t.RenderPng(panel, "e2e-chosen-row-button.png").empty());

  // The row menu's close on the middle row.
  row = MiddleRow(positions.GetRowCount() - 1, idOf);
  id = PositionIdOf(row);
  SetMenuChooser([](QMenu& menu, const QPoint&) { return FindMenuAction(menu, CDlgIndent::kCmdClosePosition); });
  CRect cell;
  ASSERT_TRUE(positions.GetCellRect(row, 0, &cell));
  input::Click(positions.m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y, Qt::RightButton);
  SetMenuChooser({});
  ASSERT_NO_FATAL_FAILURE(ConfirmCloseOf(id));

  // A double click on the middle row.
  row = MiddleRow(positions.GetRowCount() - 1, idOf);
  id = PositionIdOf(row);
  ASSERT_TRUE(positions.GetCellRect(row, 0, &cell));
  input::DoubleClick(positions.m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y);
  ASSERT_NO_FATAL_FAILURE(ConfirmCloseOf(id));
  EXPECT_EQ(positions.GetRowCount(), 3) << "two positions left";

  // Four buy limits; the pending page.
  for (double below : {1.00, 1.50, 2.00, 2.50}) ASSERT_NO_FATAL_FAILURE(Place("0.10", below));
  panelkit::ClickTab(t, *panel, 1);
  CtrlDll::CGridCtrl2& pending = panel->m_gridPending;
  ASSERT_TRUE(t.RunUntil([&] { return pending.GetRowCount() == 5; })) << "four order rows";
  const auto orderOf = [&](int r) { return DWORD(_wtoi(pending.GetItemText(r, 9))); };

  // The row menu's cancel, the question answered OK.
  row = MiddleRow(pending.GetRowCount() - 1, orderOf);
  DWORD orderId = orderOf(row);
  std::size_t cancels = 0;
  SetMenuChooser([](QMenu& menu, const QPoint&) { return FindMenuAction(menu, CDlgIndent::kCmdCancelOrder); });
  ASSERT_TRUE(pending.GetCellRect(row, 2, &cell));
  input::Click(pending.m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y, Qt::RightButton);
  SetMenuChooser({});
  ASSERT_NO_FATAL_FAILURE(ExpectCancelOf(orderId, cancels++));

  // The panel's cancel button with the middle row selected.
  row = MiddleRow(pending.GetRowCount() - 1, orderOf);
  orderId = orderOf(row);
  panelkit::ClickCell(pending, row, 2);
  pending.SetSelectedRange(row, 0, row, pending.GetColumnCount() - 1);
  panelkit::ClickWindow(panel->m_btnCancel.m_hWnd);
  ASSERT_NO_FATAL_FAILURE(ExpectCancelOf(orderId, cancels++));
  EXPECT_FALSE(t.RenderPng(panel, "e2e-chosen-row-cancelled.png").empty());
  EXPECT_EQ(CTradeData::GetInstance()->CountRequests(), 0u);
}

}  // namespace e2e
