// A trader's resting order in the order panel: account 80002's buy limit shows on the pending tab,
// a click on its price opens the order dialog on it, and the row's menu cancels it at the broker.
#include <algorithm>

#include <QAction>
#include <QMenu>

#include "E2eHarness.h"
#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "demoserver/Broker.h"
#include "orders/DlgOdd.h"
#include "platform/netmoor/ZkConSession.h"
#include "platform/wire/SessionCodec.h"
#include "platform/wire/SessionCommands.h"
#include "platform/wire/SessionMessages.h"
#include "platform/win/qt/Menu.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgIndent.h"
#include "trading/PellantDlg.h"
#include "trading/TradeData.h"
#include "trading/TradeOrders.h"

namespace e2e {
namespace {

// Returns null until the trade dialog exists and holds an order panel, so the tests can poll it
// right after login. As a side effect it shows a panel whose window exists but is hidden, since
// the clicks and pictures that follow need it on screen.
CDlgIndent* PendingShownPanel() {
  auto* panel = g_pPellantDlg ? dynamic_cast<CDlgIndent*>(g_pPellantDlg->m_pDlgIndent.get()) : nullptr;
  if (panel && panel->m_hWnd && !panel->IsWindowVisible()) panel->ShowWindow(SW_SHOW);
  return panel;
}

// Clicks the centre of a cell, in the grid's own client coordinates. Row 0 is the header, so the
// first order is row 1. A failed ASSERT here leaves only this helper: the calling test runs on and
// fails at its next wait.
void PendingClickCell(CtrlDll::CGridCtrl2& grid, int row, int column, Qt::MouseButton button = Qt::LeftButton) {
  CRect cell;
  ASSERT_TRUE(grid.GetCellRect(row, column, &cell));
  input::Click(grid.m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y, button);
}

}  // namespace

class PendingOrdersE2e : public E2eTest {
 protected:
  // Reads the book through WithBroker and returns a copy, so each call inside a RunUntil condition
  // sees the book as it stands at that moment.
  std::vector<VRM2_DATA_ORDER> BrokerOrders() {
    return Broker().Server().WithBroker([](demo::Broker& b) { return b.Book().OrdersOf(80002); });
  }
};

TEST_F(PendingOrdersE2e, TheRestingOrderIsListedModifiedFromItsPriceAndCancelledFromItsMenu) {
  ASSERT_EQ(BrokerOrders().size(), 1u) << "80002's resting order";
  // Copied before anything is cancelled: the book is empty by the time the question's text and the
  // cancel request are compared with this order.
  const VRM2_DATA_ORDER resting = BrokerOrders().front();
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80002", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  ASSERT_TRUE(t.RunUntil([] { return PendingShownPanel() != nullptr; })) << "no order panel";
  CDlgIndent& panel = *PendingShownPanel();
  const CString id = FormatString(u"%u", resting.id);

  // The pending tab.
  const CRect tab = panel.m_rcTabs[1];
  input::Click(panel.m_hWnd, tab.CenterPoint().x, tab.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return panel.CurrentPage() == 1; }, 10s));
  ASSERT_TRUE(t.RunUntil([&] { return panel.FindPendingRow(resting.id) > 0; })) << "no row for " << id.ToUtf8();
  CtrlDll::CGridCtrl2& grid = panel.m_gridPending;
  // The header and the one resting order.
  EXPECT_EQ(grid.GetRowCount(), 2);
  EXPECT_EQ(grid.GetItemText(1, 9), id);
  EXPECT_EQ(grid.GetItemText(1, 4), CString(u"2300.00"));
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-pending-page1.png").empty());

  // A click on the price opens the order dialog on the order.
  auto* order = dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get());
  ASSERT_NE(order, nullptr);
  PendingClickCell(grid, 1, 4);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_hWnd && order->IsWindowVisible(); }, 10s)) << "no order dialog";
  // With no stored order the left side becomes 0, so the check fails instead of reading through a
  // null pointer.
  EXPECT_EQ(order->StoredOrder() ? order->StoredOrder()->id : 0u, resting.id);
  EXPECT_FALSE(t.RenderPng(order, "e2e-pending-modify.png").empty());
  input::Key(order->m_hWnd, Qt::Key_Escape);
  // Waits for both the hidden window and the trade dialog's own count of open dialogs, so the menu
  // step starts with no order dialog in the way.
  ASSERT_TRUE(t.RunUntil([&] { return !order->IsWindowVisible() && g_pPellantDlg->NoTradeDialogOpen(); }, 10s));

  // The row's menu: its cancel item, and OK to the question, which names the order.
  std::vector<CString> questions;
  // Keeps each question's text for the comparison below and answers 1, which is IDOK. The hook
  // refers to the local vector, so it has to be removed before the test ends.
  SetMessageBoxHook([&](const CString& text, UINT, HWND) {
    questions.push_back(text);
    return 1;
  });
  std::vector<UINT> items;
  // Records the ids of the whole menu, in order, before choosing 1378, the cancel item.
  SetMenuChooser([&](QMenu& menu, const QPoint&) {
    for (QAction* a : menu.actions()) items.push_back(MenuActionId(a));
    return FindMenuAction(menu, 1378);
  });
  PendingClickCell(grid, 1, 2, Qt::RightButton);
  // Taken away directly after the click, so the menu has to open and be answered within the click
  // itself.
  SetMenuChooser({});
  EXPECT_EQ(items, (std::vector<UINT>{1377, 1378}));
  EXPECT_TRUE(t.RunUntil([&] { return BrokerOrders().empty(); })) << "the broker kept the order";
  // Cleared only after the wait for the broker. The checks since it was set are EXPECTs, which do
  // not leave the test, so this line is reached even when one of them fails.
  SetMessageBoxHook(nullptr);
  // The broker's order: ticket, gold, a buy limit, its lots, its price at gold's two digits.
  const int language = CLangPublic::GetInstance()->GetLanguage();
  // Indexed by the language number: 0 simplified Chinese, 1 traditional Chinese, 2 English.
  // Product and side are fixed words, which is why type 2 and direction 1 are asserted before the
  // text is compared; only ticket, lots and price are filled in.
  const char16_t* const words[3] = {u"确定要撤销该挂单吗？\n单号：%u\n品种：现货黄金\n方向：买入限价\n手数：%.2f\n价格：%.2f",
                                       u"確定要撤銷該掛單嗎？\n單號：%u\n品種：現貨黃金\n方向：買入限價\n手數：%.2f\n價格：%.2f",
                                       u"Cancel this pending order?\nTicket: %u\nProduct: Spot Gold\nSide: Buy Limit\nLots: %.2f\nPrice: %.2f"};
  ASSERT_TRUE(language >= 0 && language <= 2);
  ASSERT_EQ(resting.type, 2) << "a limit order";
  ASSERT_EQ(resting.direction, 1) << "a buy";
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], FormatString(words[language], resting.id, resting.volume, resting.price));
  // FindPendingRow gives 0, the header's row, when the order is not listed.
  EXPECT_TRUE(t.RunUntil([&] { return panel.FindPendingRow(resting.id) == 0; })) << "the row stayed";
  const std::vector<demo::JournalEntry> cancels = Broker().Server().WithBroker([](demo::Broker& b) {
    return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_ORDER_CANCEL);
  });
  ASSERT_EQ(cancels.size(), 1u);
  wire::CancelOrderRequest sent;
  ASSERT_TRUE(wire::Decode(cancels[0].payload, &sent));
  EXPECT_EQ(sent.orderId, resting.id);
  // The cancel was the last request to take a number, so the counter still holds its id.
  EXPECT_EQ(sent.requestId, TradeRequestSequence);
  EXPECT_EQ(CTradeData::GetInstance()->FindRequest(sent.requestId), nullptr) << "the answer took the request";
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-pending-page1-after.png").empty());
}

TEST_F(PendingOrdersE2e, CancelAllWithOneAnswerEmptiesTheBrokersBookAndTheList) {
  ASSERT_EQ(BrokerOrders().size(), 1u) << "80002's resting order";
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80002", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  ASSERT_TRUE(t.RunUntil([] { return PendingShownPanel() != nullptr; })) << "no order panel";
  CDlgIndent& panel = *PendingShownPanel();
  CtrlDll::CGridCtrl2& grid = panel.m_gridPending;
  const DWORD resting = BrokerOrders().front().id;
  ASSERT_TRUE(t.RunUntil([&] { return panel.FindPendingRow(resting) > 0; })) << "no row for the resting order";

  // A second order, a sell stop, through the terminal's own session as the order entry sends it.
  CTradeData& store = *CTradeData::GetInstance();
  VRM2_DATA_ORDER stop;
  stop.accountId = store.GetUserInfo().accountNumber;
  stop.type = 4, stop.direction = 2, stop.status = 1, stop.validity = 1;
  stop.symbol = u"XAUUSD", stop.volume = 0.10, stop.price = 2200.00;
  stop.requestId = ++TradeRequestSequence;
  // Registered under its number before it is sent, so the answer finds the request it belongs to.
  store.RegisterRequest(stop.requestId, requestkind::kNewPending);
  g_pPellantDlg->m_pSession->PendOrder(0, stop);
  // Two orders in the book make three grid rows, header included.
  ASSERT_TRUE(t.RunUntil([&] { return BrokerOrders().size() == 2 && grid.GetRowCount() == 3; }))
      << "the sell stop did not reach the book and the list";
  std::vector<DWORD> ids;
  for (const VRM2_DATA_ORDER& o : BrokerOrders()) ids.push_back(o.id);
  // Ascending order matters below, where the i-th cancel is compared with the i-th id.
  std::sort(ids.begin(), ids.end());
  for (DWORD id : ids) EXPECT_GT(panel.FindPendingRow(id), 0) << id;
  const CRect tab = panel.m_rcTabs[1];
  input::Click(panel.m_hWnd, tab.CenterPoint().x, tab.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return panel.CurrentPage() == 1; }, 10s));
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-pending-two-orders.png").empty());

  // The command on a selected row; the harness answers the one question with OK.
  PendingClickCell(grid, 1, 2);
  // The question is a skinned box under the trade caption: the harness answers it OK and logs it.
  const std::string question = "e2e: modal dialog answered: " + CString(u"提示").ToUtf8();
  auto answered = [&] {
    const std::vector<std::string> lines = t.LogTexts();
    return std::size_t(std::count(lines.begin(), lines.end(), question));
  };
  // The same caption may have been logged earlier in the run, so only the growth from here on is
  // counted.
  const std::size_t answeredBefore = answered();
  // Read after the sell stop took its number, so only the cancels raise the counter past this
  // value.
  const DWORD before = TradeRequestSequence;
  panel.SendMessage(WM_COMMAND, CDlgIndent::kCmdCancelAllOrders, 0);
  EXPECT_TRUE(t.RunUntil([&] { return BrokerOrders().empty(); })) << "the broker kept orders";
  // Only the header is left.
  EXPECT_TRUE(t.RunUntil([&] { return grid.GetRowCount() == 1; })) << "rows stayed";
  EXPECT_TRUE(store.CopyOrders().empty());
  EXPECT_EQ(TradeRequestSequence, before + 2) << "one request per order";

  // One cancel per order, in ascending id order, each request answered and gone from the registry.
  const std::vector<demo::JournalEntry> cancels = Broker().Server().WithBroker([](demo::Broker& b) {
    return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_ORDER_CANCEL);
  });
  ASSERT_EQ(cancels.size(), 2u);
  for (std::size_t i = 0; i < cancels.size(); ++i) {
    wire::CancelOrderRequest sent;
    ASSERT_TRUE(wire::Decode(cancels[i].payload, &sent));
    EXPECT_EQ(sent.orderId, ids[i]);
    // The numbers follow on from the counter: if it stood at 7, the two cancels carry 8 and 9.
    EXPECT_EQ(sent.requestId, DWORD(before + 1 + i));
    EXPECT_EQ(sent.accountId, 80002u);
    // Polled, because the broker's book can be empty before the terminal has handled the last
    // answer.
    EXPECT_TRUE(t.RunUntil([&] { return store.FindRequest(sent.requestId) == nullptr; })) << "request " << sent.requestId;
  }
  EXPECT_EQ(answered() - answeredBefore, 1u) << "one question for all orders";
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-pending-cancel-all-after.png").empty());
}

}  // namespace e2e
