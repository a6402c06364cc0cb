// A position closed from the order panel's row menu: gold bought, a right click on its row, the
// menu's close item opens the close dialog for it and its confirm closes it at the broker.
#include <QAction>
#include <QMenu>
#include <functional>
#include <vector>

#include "E2eHarness.h"
#include "OrderPanelE2eKit.h"
#include "core/LangPublic.h"
#include "demoserver/Broker.h"
#include "marketdata/DataInterface.h"
#include "marketdata/PriceHelpers.h"
#include "orders/DlgOdd.h"
#include "orders/DlgPingCang.h"
#include "platform/win/qt/Menu.h"
#include "platform/panelix/RivenalWnd.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgIndent.h"
#include "tradepanels/IndentHelpers.h"
#include "core/EnvironmentFiles.h"
#include "platform/win/PrivateProfile.h"
#include "trading/PellantDlg.h"
#include "trading/TradeData.h"
#include "trading/TradeOrders.h"

namespace e2e {

// Drives the whole terminal against the in-process demo broker, with simulated clicks as the
// trader's input. State is read on both sides: the broker's position count says whether an order
// took effect, and the panel's grid says whether the terminal caught up. Each step waits with
// RunUntil before the next, because a click needs its window shown and a row needs the broker's
// answer. The closing part depends on the bought row, and the close-mode part runs last, since it
// moves the mode away from 0.
class PositionMenuE2e : public E2eTest {};

TEST_F(PositionMenuE2e, TheRowMenuClosesTheBoughtPosition) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  ASSERT_TRUE(t.RunUntil([] { return panelkit::ShownPanel() != nullptr; })) << "no order panel";
  CDlgIndent& panel = *panelkit::ShownPanel();
  ASSERT_TRUE(t.RunUntil([&] { return g_pPellantDlg->m_bPositionsReceived; }));
  // Each look moves the broker's clock by one, so quotes keep coming until gold has a buy price.
  ASSERT_TRUE(t.RunUntil([&] {
    Broker().Advance(1);
    const ProductEntry* gold = CTradeData::GetInstance()->FindProduct("XAUUSD");
    return gold && gold->buyPrice > 0;
  })) << "no gold quote";
  // The clock is no longer advanced here, so the terminal can catch up with a quote that stands
  // still before the order is placed.
  ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); }));
  OpenOrderEntry(panelkit::kGold, 1, 0, "XAUUSD");
  auto* order = dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get());
  ASSERT_NE(order, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_hWnd && order->IsWindowVisible(); }, 10s)) << "no order dialog";
  panelkit::ClickWindow(::GetDlgItem(order->m_hWnd, CDlgOdd::kConfirmButton));
  // Ends on either outcome: a refused order stops the wait too, and the next assertion then
  // reports its result code.
  ASSERT_TRUE(t.RunUntil([&] { return panelkit::BrokerPositionCount(Broker()) == 1 || (order->m_nSubmitState == 2 && !order->m_bSucceeded); }));
  ASSERT_EQ(panelkit::BrokerPositionCount(Broker()), 1u) << "the broker opened nothing: result " << order->m_nResultCode;
  // Row 0 is the header, so 2 means exactly one position, which is why row 1 is read and clicked
  // below.
  ASSERT_TRUE(t.RunUntil([&] { return panel.m_gridPositions.GetRowCount() == 2; })) << "no position row";
  ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *order));
  ASSERT_TRUE(t.RunUntil([&] { return !order->IsWindowVisible() && g_pPellantDlg->NoTradeDialogOpen(); }, 10s));
  // Column 11 holds the position's id, compared later with the key the close dialog was opened
  // for.
  const CString id = panel.m_gridPositions.GetItemText(1, 11);

  // The right click on the row's name and the menu's close item.
  std::vector<UINT> items;
  // Set before the click, because the menu's items are checked right after it with no wait. The
  // chooser holds a reference to the local list, so it is removed once the click returns.
  SetMenuChooser([&](QMenu& menu, const QPoint&) {
    // Separators are recorded as 0, so the comparison covers the grouping as well as the order.
    for (QAction* a : menu.actions()) items.push_back(a->isSeparator() ? 0 : MenuActionId(a));
    return FindMenuAction(menu, CDlgIndent::kCmdClosePosition);
  });
  CRect cell;
  ASSERT_TRUE(panel.m_gridPositions.GetCellRect(1, 0, &cell));
  input::Click(panel.m_gridPositions.m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y, Qt::RightButton);
  SetMenuChooser({});
  EXPECT_EQ(items, (std::vector<UINT>{1379, 1382, 0, 1381}));  // close, batch close, -, stop-loss/take-profit
  auto* closing = dynamic_cast<CDlgPingCang*>(g_pPellantDlg->m_pDlgPingCang.get());
  ASSERT_NE(closing, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return closing->m_hWnd && closing->IsWindowVisible(); }, 10s)) << "no close dialog";
  EXPECT_EQ(closing->m_position.key, id);
  panelkit::ClickWindow(::GetDlgItem(closing->m_hWnd, CDlgPingCang::kConfirmButton));
  ASSERT_TRUE(t.RunUntil([&] { return panelkit::BrokerPositionCount(Broker()) == 0 || (closing->m_nSubmitState == 2 && !closing->m_bSucceeded); }));
  EXPECT_EQ(panelkit::BrokerPositionCount(Broker()), 0u) << "the position stayed open: result " << closing->m_nResultCode;
  // Only the header row is left.
  EXPECT_TRUE(t.RunUntil([&] { return panel.m_gridPositions.GetRowCount() == 1; })) << "the row stayed";
  ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *closing));
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-position-menu-closed.png").empty());

  // The close-mode button: from "confirm" through the disclaimer (the harness agrees) to the
  // double-click mode, kept in the user's trade settings.
  ASSERT_EQ(CTradeData::GetInstance()->GetTradeSettings().CloseMode, 0);
  panelkit::ClickWindow(panel.m_btnCloseMode.m_hWnd);
  ASSERT_TRUE(t.RunUntil([] { return CTradeData::GetInstance()->GetTradeSettings().CloseMode == 2; }, 10s))
      << "the close mode did not advance";
  CString caption;
  panel.m_btnCloseMode.GetWindowText(caption);
  EXPECT_EQ(caption, CString(u"雙擊平倉"));
  CString file;
  ASSERT_TRUE(GetUserFilePath(u"TradeSetting.ini", file));
  // The default of -1 comes back unsigned as 4294967295, so a missing key cannot pass for mode 2.
  EXPECT_EQ(GetPrivateProfileIntW(u"TradeSet", u"CloseMode", -1, file), 2u);
  bool asked = false;
  // The harness answers the disclaimer itself, so its log line is what shows that the question
  // came up.
  for (const std::string& line : t.LogTexts()) asked = asked || line.find("modal dialog answered") != std::string::npos;
  EXPECT_TRUE(asked) << "no disclaimer was asked";
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-position-close-mode.png").empty());
}

}  // namespace e2e
