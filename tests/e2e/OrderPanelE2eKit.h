// What the order panel's scenarios share: gold's code, the panel shown, the broker's position
// count and its own profit of a position, real clicks on a tab, on a window's centre or on a grid
// cell's centre, and Escape on an answered dialog.
#pragma once

#include <gtest/gtest.h>

#include "E2eHarness.h"
#include "controls/GridCtrl2.h"
#include "demoserver/Broker.h"
#include "platform/panelix/RivenalWnd.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgIndent.h"
#include "trading/PellantDlg.h"
#include "trading/TradeData.h"

namespace e2e::panelkit {

inline constexpr DWORD kGold = 0x313031;  // XAUUSD, code "101"

inline CDlgIndent* ShownPanel() {
  auto* panel = g_pPellantDlg ? dynamic_cast<CDlgIndent*>(g_pPellantDlg->m_pDlgIndent.get()) : nullptr;
  if (panel && panel->m_hWnd && !panel->IsWindowVisible()) panel->ShowWindow(SW_SHOW);
  return panel;
}

// How many positions the broker holds for the demo account 80001.
inline size_t BrokerPositionCount(DemoBrokerRun& broker) {
  return broker.Server().WithBroker([](demo::Broker& b) { return b.Book().PositionsOf(80001).size(); });
}

// The broker's own profit of the account's open position `id`, were it closed now (a buy at the
// bid, a sell at the ask), in USD as the panel shows money ("%.2f"); "" when there is no such
// position or no quote. The figure a shown profit is checked against.
inline CString BrokerPositionProfit(DemoBrokerRun& broker, DWORD id) {
  return broker.Server().WithBroker([id](demo::Broker& b) {
    for (const _st_Data2_Pos& p : b.Book().PositionsOf(80001)) {
      double price = 0;
      if (p.PositionId == id && b.Book().ClosePrice(p, &price))
        return FormatString(u"%.2f", b.Book().Profit(p, p.volume, price));
    }
    return CString();
  });
}

// A click on the panel's tab of `page`, waited for until the page shows.
inline void ClickTab(TerminalRun& t, CDlgIndent& panel, int page) {
  const CPoint centre = panel.m_rcTabs[page].CenterPoint();
  input::Click(panel.m_hWnd, centre.x, centre.y);
  ASSERT_TRUE(t.RunUntil([&] { return panel.CurrentPage() == page; }, 10s)) << "page " << page;
}

inline void ClickWindow(HWND wnd) {
  ASSERT_NE(wnd, nullptr);
  CRect r;
  ::GetClientRect(wnd, &r);
  input::Click(wnd, r.CenterPoint().x, r.CenterPoint().y);
}

inline void ClickCell(CtrlDll::CGridCtrl2& grid, int row, int column) {
  CRect cell;
  ASSERT_TRUE(grid.GetCellRect(row, column, &cell));
  input::Click(grid.m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y);
}

// Escape on an order dialog once its answer is in, and the dialog put away. A dialog waiting for
// the broker's answer keeps Escape out, and what the broker sends beside the answer (the deal's
// notice, the position's row, the account's margin) can come first: pressing Escape on any of
// those left the dialog shown.
template <class Dialog>
inline void EscapeAnswered(TerminalRun& t, Dialog& dialog) {
  const auto submitting = [&] {
    if constexpr (requires { dialog.m_nSubmitState; }) return dialog.m_nSubmitState == 1;
    else return dialog.m_nState == 1;
  };
  ASSERT_TRUE(t.RunUntil([&] { return !submitting(); })) << "the dialog's answer did not come";
  input::Key(dialog.m_hWnd, Qt::Key_Escape);
  ASSERT_TRUE(t.RunUntil([&] { return !dialog.IsWindowVisible(); }, 10s)) << "Escape left the dialog shown";
}

}  // namespace e2e::panelkit
