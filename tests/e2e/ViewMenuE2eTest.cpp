// A trader works the page from the menu bar: a new page of one window, a candle chart in it, a new
// order for the chart's product confirmed at the broker, two charts in the view combination with
// the item checked, and a new order from the quote board's selected row.
#include <QAction>
#include <QMenu>

#include <functional>
#include <map>

#include "E2eHarness.h"
#include "OrderRoadE2eKit.h"
#include "chartview/KLineView.h"
#include "core/LangPublic.h"
#include "demoserver/Broker.h"
#include "drawlines/DlgZhouQiCiXu.h"
#include "kline/KLineWnd.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "orders/DlgOdd.h"
#include "platform/win/qt/Menu.h"
#include "platform/wire/SessionCommands.h"
#include "quoteboard/ReportView.h"
#include "shell/bars/ZKStatusBar.h"
#include "shell/frame/MenuBar.h"
#include "trading/PellantDlg.h"
#include "trading/TradeData.h"

namespace e2e {

namespace {

// Whether `menu` or one of its sub-menus holds command `id`.
bool ViewMenuHolds(HMENU menu, UINT id) {
  const std::vector<MenuItem>* items = GetMenuItems(menu);
  if (!items) return false;
  for (const MenuItem& item : *items)
    if ((item.flags & MF_POPUP) ? ViewMenuHolds(item.subMenu, id) : item.id == id) return true;
  return false;
}

// The menu, or sub-menu of it, that holds `action`.
QMenu* ViewMenuHolding(QMenu& menu, QAction* action) {
  if (!action) return nullptr;
  for (QAction* a : menu.actions()) {
    if (a == action) return &menu;
    if (a->menu())
      if (QMenu* found = ViewMenuHolding(*a->menu(), action)) return found;
  }
  return nullptr;
}

}  // namespace

class ViewMenuE2e : public E2eTest {
 protected:
  // Clicks the menu bar's entry whose popup holds `id` and picks `id` there; `look` sees the
  // popup's menu (with the item) before the pick. False when no entry holds it.
  bool Pick(UINT id, const std::function<void(QMenu&, QAction*)>& look = {}) {
    TerminalRun& t = Terminal();
    CMenuBar* bar = t.Frame()->GetMenuBar();
    const std::vector<MenuItem>* items = GetMenuItems(bar->GetMenu());
    if (!items) return false;
    int control = -1, index = -1;
    for (const MenuItem& item : *items) {
      if (item.flags & MF_SEPARATOR) continue;
      ++control;
      if ((item.flags & MF_POPUP) && ViewMenuHolds(item.subMenu, id)) {
        index = control;
        break;
      }
    }
    if (index < 0) return false;
    bool asked = false;
    SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
      asked = true;
      QAction* action = FindMenuAction(menu, id);
      if (look) look(menu, action);
      return action;
    });
    const CRect rc = bar->GetControlRect(index);
    input::Click(bar->m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
    const bool opened = t.RunUntil([&] { return asked; }, 10s);
    SetMenuChooser(nullptr);
    return opened;
  }
};

TEST_F(ViewMenuE2e, ANewPageGetsAChartAnOrderAndTwoPanesFromTheMenuBar) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  CMainView* view = t.Frame()->GetMainView();
  ASSERT_NE(view, nullptr);

  // New page: one plain window, its name in the status bar.
  ASSERT_TRUE(Pick(33204)) << "no menu entry holds the new page";
  ASSERT_TRUE(t.RunUntil([&] {
    auto* only = dynamic_cast<IBusinessWnd*>(view->m_pRoot);
    return only && only->GetKind() == kBusinessKindPlain;
  })) << "the page is not one plain window";
  auto* blank = dynamic_cast<IBusinessWnd*>(view->m_pRoot);
  ASSERT_NE(GetZKStatusBar(), nullptr);
  EXPECT_EQ(GetZKStatusBar()->GetPageName(), CString(u"新建頁面"));
  t.RenderPng(t.Frame(), "e2e-viewmenu-new-page.png");

  // The window clicked and "K线图" picked: a candle chart of the first query product with bars.
  CRect area;
  blank->GetClientRect(&area);
  input::Click(blank->m_hWnd, area.CenterPoint().x, area.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return GetActiveBusinessWnd() == blank; })) << "the window did not become active";
  ASSERT_TRUE(Pick(33233));
  CKLineView* chart = nullptr;
  const int first = CData::GetInstance()->GetDict()->GetFirstQueryCode();
  ASSERT_NE(first, 0);
  ASSERT_TRUE(t.RunUntil([&] {
    Broker().Advance(1);
    chart = dynamic_cast<CKLineView*>(view->m_pRoot);
    return chart && chart->GetDisplayMode() == CKLineView::kModeKLine && chart->GetProductId() == first &&
           chart->GetKLineWnd()->HasBars();
  })) << "no candle chart of the first query product with bars";
  EXPECT_EQ(GetActiveBusinessWnd(), chart);
  t.RenderPng(t.Frame(), "e2e-viewmenu-chart.png");

  // "新订单": the order dialog for the chart's product; confirmed, the broker and the trading
  // store hold the position.
  ASSERT_TRUE(t.RunUntil([&] { return g_pPellantDlg && g_pPellantDlg->m_bPositionsReceived; })) << "no positions";
  ASSERT_TRUE(t.RunUntil(roadkit::Advancing(Broker(), [&] {
    const ProductEntry* gold = CTradeData::GetInstance()->FindProduct("XAUUSD");
    return gold && gold->buyPrice > 0;
  }))) << "no gold quote";
  // The broker refuses a market order at a price it has moved away from.
  ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); })) << "the terminal's gold quote lags the broker's";
  ASSERT_TRUE(Pick(33763));
  auto* order = g_pPellantDlg ? dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get()) : nullptr;
  ASSERT_NE(order, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_hWnd && order->IsWindowVisible(); }, 10s)) << "no order dialog";
  EXPECT_EQ(order->m_nQuoteCodeId, first);
  t.RenderPng(order, "e2e-viewmenu-order-dialog.png");
  auto orderRequests = [&] {
    return Broker().Server().WithBroker(
        [](demo::Broker& b) { return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_ORDER_ADD).size(); });
  };
  const std::size_t requestsBefore = orderRequests();
  roadkit::ClickButton(*order, CDlgOdd::kConfirmButton);
  // The broker's clock stands while the order travels.
  ASSERT_TRUE(t.RunUntil([&] {
    return !roadkit::BrokerPositions(Broker()).empty() || (order->m_nSubmitState == 2 && !order->m_bSucceeded);
  })) << "no answer";
  ASSERT_EQ(roadkit::BrokerPositions(Broker()).size(), 1u) << "the broker opened nothing: result " << order->m_nResultCode;
  EXPECT_EQ(orderRequests(), requestsBefore + 1) << "the broker's journal holds no order request";
  EXPECT_TRUE(t.RunUntil([&] {
    std::map<DWORD, _st_Data2_Pos> positions;
    CTradeData::GetInstance()->CopyPositions(&positions);
    return positions.size() == 1;
  })) << "the trading store holds no position";
  t.RenderPng(t.Frame(), "e2e-viewmenu-after-order.png");
  ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *order));

  // "视图组合" two charts: two panes, and the item carries the check mark the next time.
  chart->SetFocus();
  ASSERT_TRUE(t.RunUntil([&] { return view->m_nMenuSlots[2] != -1; })) << "no analysis popup for the chart";
  ASSERT_TRUE(Pick(33325));
  EXPECT_TRUE(t.RunUntil([&] { return chart->GetVisiblePaneCount() == 2; })) << chart->GetVisiblePaneCount();
  bool checked = false, othersClear = true;
  ASSERT_TRUE(Pick(33325, [&](QMenu& menu, QAction* two) {
    checked = two && two->isChecked();
    for (UINT id = 33324; id <= 33328; ++id)
      if (QAction* a = FindMenuAction(menu, id); a && id != 33325 && a->isChecked()) othersClear = false;
    if (QMenu* sub = ViewMenuHolding(menu, two)) {
      sub->adjustSize();
      sub->grab().save(QString::fromStdString(TestOutputFolder() + "/e2e-viewmenu-combination-menu.png"));
    }
  }));
  EXPECT_TRUE(checked) << "the two-chart item is not checked";
  EXPECT_TRUE(othersClear);
  t.RenderPng(t.Frame(), "e2e-viewmenu-two-panes.png");

  // "上下分割" then "报价列表" in the new window: a quote board below the chart; its selected
  // row is what "新订单" opens.
  ASSERT_TRUE(Pick(33208));
  IBusinessWnd* below = nullptr;
  ASSERT_TRUE(t.RunUntil([&] {
    std::vector<IBusinessWnd*> plain;
    view->CollectBusinessWnds(view->m_pRoot, kBusinessKindPlain, plain);
    below = plain.empty() ? nullptr : plain.front();
    return below != nullptr;
  })) << "the split made no window";
  below->GetClientRect(&area);
  input::Click(below->m_hWnd, area.CenterPoint().x, area.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return GetActiveBusinessWnd() == below; }));
  ASSERT_TRUE(Pick(33229));
  CReportView* board = nullptr;
  ASSERT_TRUE(t.RunUntil([&] {
    board = dynamic_cast<CReportView*>(GetActiveBusinessWnd());
    return board != nullptr;
  })) << "no quote board in the window";
  ASSERT_GT(roadkit::ShowGoldOnTheBoard(t, *board), 0) << "no tab lists gold";
  int row = 1;
  for (; row < board->m_gridManager.m_pGrid->GetRowCount(); ++row) {
    roadkit::ClickBoardCell(*board, row, 0);
    if (t.RunUntil([&] { return board->GetSelectedProduct() != 0; }, 2s) && board->GetSelectedProduct() != first) break;
  }
  const int selected = board->GetSelectedProduct();
  ASSERT_NE(selected, 0) << "no row selected";
  ASSERT_TRUE(Pick(33763));
  ASSERT_TRUE(t.RunUntil([&] { return order->IsWindowVisible() && order->m_nQuoteCodeId == selected; }, 10s))
      << "the order dialog is for " << order->m_nQuoteCodeId << ", not the board's " << selected;
  t.RenderPng(t.Frame(), "e2e-viewmenu-board-selected.png");
  t.RenderPng(order, "e2e-viewmenu-board-order.png");
  input::Key(order->m_hWnd, Qt::Key_Escape);
  ASSERT_TRUE(t.RunUntil([&] { return !order->IsWindowVisible(); }, 10s));

  // "周期排序": the period order dialog, modal over the view.
  bool shown = false;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    shown = dynamic_cast<CDlgZhouQiCiXu*>(&d) != nullptr;
    t.RenderPng(&d, "e2e-viewmenu-period-order.png");
    return IDCANCEL;
  });
  ASSERT_TRUE(Pick(33364));
  EXPECT_TRUE(t.RunUntil([&] { return shown; }, 10s)) << "no period order dialog";
  CDialog::SetModalAnswerer(nullptr);
}

}  // namespace e2e
