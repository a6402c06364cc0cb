// What the trading side tells the charts reaches them in the running program: a position bought
// and closed at the broker adds and removes its line on the chart of its product with no other
// action, and product names changed on the quote board reach the chart titles.
#include <functional>
#include <map>
#include <vector>

#include "E2eHarness.h"
#include "OrderPanelE2eKit.h"
#include "chartview/KLineView.h"
#include "chartwnd/TitleWnd.h"
#include "controls/grid/GridCtrl.h"
#include "core/Config.h"
#include "intraday/FenbiView.h"
#include "kline/KLineOrderLines.h"
#include "kline/KLineWnd.h"
#include "orders/DlgOdd.h"
#include "orders/DlgPingCang.h"
#include "quoteboard/ReportView.h"
#include "shell/TradeSymbolMapping.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"
#include "trading/PellantDlg.h"
#include "trading/TradeData.h"
#include "trading/TradeOrders.h"

namespace e2e {
namespace {

template <class Wnd>
Wnd* FirstWndOfKind(CMainView* view, int kind) {
  std::vector<IBusinessWnd*> found;
  view->CollectBusinessWnds(view->m_pRoot, kind, found);
  return found.empty() ? nullptr : dynamic_cast<Wnd*>(found.front());
}

// Whether the chart's order lines hold the main line of position `id`.
bool HasPositionLine(CKLineView* chart, DWORD id) {
  for (const auto& line : chart->GetOrderLines()->Lines())
    if (line->id == id && line->kind == kOrderLinePosition) return true;
  return false;
}

// The label the chart title's product lists give `code` (empty when it lists none).
CString TitleLabel(CKLineView* chart, int code) {
  for (const auto& [category, list] : chart->GetTitleWnd()->m_productsByCode)
    if (auto it = list.find(code); it != list.end()) return it->second.label;
  return CString();
}

void ClickButton(CWnd* dialog, UINT id) {
  HWND button = ::GetDlgItem(dialog->m_hWnd, int(id));
  ASSERT_NE(button, nullptr);
  CRect rc;
  ::GetClientRect(button, &rc);
  input::Click(button, rc.CenterPoint().x, rc.CenterPoint().y);
}

}  // namespace

class ChartTradeLinesE2e : public E2eTest {};

TEST_F(ChartTradeLinesE2e, APositionsLineComesAndGoesOnItsChartAndRenamedProductsReachTheTitles) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  CMainView* view = t.Frame()->GetMainView();
  ASSERT_NE(view, nullptr);
  auto* chart = FirstWndOfKind<CKLineView>(view, kBusinessKindKLine);
  ASSERT_NE(chart, nullptr);
  auto advancing = [&](std::function<bool()> done) {
    return [this, done] {
      Broker().Advance(1);
      return done();
    };
  };
  int gold = 0;
  ASSERT_TRUE(t.RunUntil([&] { return TradeSymbolToCodeId("XAUUSD", gold) && gold != 0; })) << "no gold code";

  // Gold on the page (the default page's chart is linked), with its position lines switched on
  // as the tool strip's switch does.
  view->ShowCode(gold, 0);
  ASSERT_TRUE(t.RunUntil(advancing([&] { return chart->GetProductId() == gold && chart->GetKLineWnd()->HasBars(); })))
      << "the chart did not show gold: " << chart->GetProductId();
  chart->GetOrderLines()->SetShowDealLine(TRUE);

  // A buy of gold from the chart's order entry, confirmed: the broker's position draws its line.
  // Orders go out while the broker's clock stands at the price the terminal shows, so the broker
  // fills inside the order's band.
  ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); })) << "the terminal's gold lags the broker's";
  OpenOrderEntry(DWORD(gold), 1, 0, "XAUUSD");
  auto* order = dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get());
  ASSERT_NE(order, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_hWnd && order->IsWindowVisible(); }, 10s)) << "no order dialog";
  ClickButton(order, CDlgOdd::kConfirmButton);
  // The clock stands until the broker has answered: moved on while the order travels, it would
  // carry the broker's price outside the order's band.
  ASSERT_TRUE(t.RunUntil([&] { return order->m_nSubmitState == 2; })) << "the buy was not answered";
  CTradeData* store = CTradeData::GetInstance();
  DWORD opened = 0;
  ASSERT_TRUE(t.RunUntil(advancing([&] {
    std::map<DWORD, _st_Data2_Pos> positions;
    store->CopyPositions(&positions);
    for (const auto& [id, p] : positions)
      if (p.symbol == CString(u"XAUUSD")) opened = p.PositionId;
    return opened != 0;
  }))) << "no gold position";
  EXPECT_TRUE(t.RunUntil([&] { return HasPositionLine(chart, opened); }, 10s))
      << "the chart shows no line of position " << opened;
  ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *order));
  t.RenderPng(chart, "e2e-chart-position-line.png");

  // Closed at the market from its line: the line goes.
  ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); })) << "the terminal's gold lags the broker's";
  CloseOrCancelTradeLine(DWORD(gold), opened, 0);
  auto* closing = dynamic_cast<CDlgPingCang*>(g_pPellantDlg->m_pDlgPingCang.get());
  ASSERT_NE(closing, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return closing->m_hWnd && closing->IsWindowVisible(); }, 10s)) << "no close dialog";
  ClickButton(closing, CDlgPingCang::kConfirmButton);
  ASSERT_TRUE(t.RunUntil([&] { return closing->m_nSubmitState == 2; })) << "the close was not answered";
  EXPECT_TRUE(closing->m_bSucceeded) << "the broker refused the close: " << closing->m_nResultCode;
  EXPECT_TRUE(t.RunUntil(advancing([&] { return !HasPositionLine(chart, opened); })))
      << "the line of the closed position stayed";
  input::Key(closing->m_hWnd, Qt::Key_Escape);

  // A click on the board's first header cell switches how products are named: the chart's
  // title lists take the new names and the tick view keeps its product.
  auto* board = dynamic_cast<CReportView*>(view->m_layout.m_pReportView);
  auto* ticks = FirstWndOfKind<CFenbiView>(view, kBusinessKindTickView);
  ASSERT_NE(board, nullptr);
  ASSERT_NE(ticks, nullptr);
  const CString before = TitleLabel(chart, gold);
  const int modeBefore = CConfig::GetInstance()->GetSymbolNameMode();
  CGridCtrl* grid = board->m_gridManager.m_pGrid;
  CRect header;
  ASSERT_TRUE(grid->GetCellRect(grid->headerRow, 0, &header));
  ::SetFocus(grid->m_hWnd);
  input::Click(grid->m_hWnd, header.CenterPoint().x, header.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return CConfig::GetInstance()->GetSymbolNameMode() != modeBefore; }, 10s))
      << "the header click did not switch the names";
  const CString want = CTradeData::GetInstance()->GetProductShortName(CConfig::GetInstance()->GetSymbolNameMode(), "XAUUSD");
  EXPECT_TRUE(t.RunUntil([&] { return TitleLabel(chart, gold) == want; }, 10s))
      << "title " << TitleLabel(chart, gold).ToUtf8() << ", want " << want.ToUtf8() << " (was " << before.ToUtf8() << ")";
  EXPECT_NE(before, want) << "the two name modes give one name: nothing to see";
  EXPECT_EQ(ticks->m_nProductId, gold);
}

}  // namespace e2e
