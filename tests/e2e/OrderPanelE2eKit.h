// What the order panel's scenarios share: gold's code, the panel shown, and real clicks on a
// window's centre or on a grid cell's centre.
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

// The terminal shows the broker's current gold quote (both sides): an order sent now carries the
// broker's price.
inline bool ShowsBrokerGold(DemoBrokerRun& broker) {
  const demo::BrokerQuote quote = broker.Server().WithBroker([](demo::Broker& b) {
    demo::BrokerQuote q;
    if (const VRM2_DATA_SYMBOL* gold = b.Book().FindSymbolByName(u"XAUUSD")) b.Book().Quote(*gold, &q);
    return q;
  });
  const ProductEntry* gold = CTradeData::GetInstance()->FindProduct("XAUUSD");
  return gold && quote.bid > 0 &&
         CRivenalWnd::FormatPrice(gold->sellPrice, 2) == CRivenalWnd::FormatPrice(quote.bid, 2) &&
         CRivenalWnd::FormatPrice(gold->buyPrice, 2) == CRivenalWnd::FormatPrice(quote.ask, 2);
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

}  // namespace e2e::panelkit
