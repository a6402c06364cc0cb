// A trader moves a take-profit on the chart with the mouse: the line is picked up, carried 40
// pixels up and dropped; the stop-loss/take-profit dialog opens with the dropped price, its confirm
// sends one position update and the line is drawn at the new price. A resting order is deleted from
// its line's set icon menu.
#include <QAction>
#include <QMenu>

#include <cmath>
#include <cstdlib>
#include <string>
#include <functional>
#include <map>
#include <vector>

#include "ChartE2eKit.h"
#include "E2eHarness.h"
#include "OrderPanelE2eKit.h"
#include "chartview/KLineView.h"
#include "demoserver/Broker.h"
#include "kline/KLineOrderLines.h"
#include "kline/KLineWnd.h"
#include "orders/DlgOdd.h"
#include "orders/DlgSettingStopLoseWin.h"
#include "platform/win/qt/Menu.h"
#include "platform/wire/SessionCodec.h"
#include "platform/wire/SessionCommands.h"
#include "platform/wire/SessionMessages.h"
#include "shell/TradeSymbolMapping.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"
#include "trading/PellantDlg.h"
#include "trading/TradeData.h"
#include "trading/TradeOrders.h"

namespace e2e {
namespace {

void OrderDragClickButton(CWnd* dialog, UINT id) {
  HWND button = ::GetDlgItem(dialog->m_hWnd, int(id));
  ASSERT_NE(button, nullptr) << "no control " << id;
  CRect rc;
  ::GetClientRect(button, &rc);
  input::Click(button, rc.CenterPoint().x, rc.CenterPoint().y);
}

// The chart's line of that kind and id as last drawn (null when there is none).
const OrderLineItem* OrderDragLine(CKLineView* chart, WORD kind, DWORD id = 0) {
  for (const auto& line : chart->GetOrderLines()->Lines())
    if (line->kind == kind && (id == 0 || line->id == id)) return line.get();
  return nullptr;
}

}  // namespace

class ChartOrderDragE2e : public E2eTest {
 protected:
  // Logs in, shows gold on the default page's chart with its order lines switched on, and makes
  // the chart active with a click; the chart, or null when a step failed (the failure is recorded).
  CKLineView* GoldChart(const char16_t* account) {
    if (!LogIn(account, u"demo123")) {
      ADD_FAILURE() << "the main frame did not show";
      return nullptr;
    }
    TerminalRun& t = Terminal();
    CMainView* view = t.Frame()->GetMainView();
    CKLineView* chart = view ? DefaultPageChart(view) : nullptr;
    if (!chart || !t.RunUntil([&] { return TradeSymbolToCodeId("XAUUSD", gold_) && gold_ != 0; })) {
      ADD_FAILURE() << "no chart or no gold code";
      return nullptr;
    }
    view->ShowCode(gold_, 0);
    if (!t.RunUntil(Advancing([&] { return chart->GetProductId() == gold_ && chart->GetKLineWnd()->HasBars(); }))) {
      ADD_FAILURE() << "the chart did not show gold";
      return nullptr;
    }
    CKLineOrderLines* lines = chart->GetOrderLines();
    lines->SetShowDealLine(TRUE);
    lines->m_bShowConsignLine = TRUE;
    lines->ReloadAndRepaint(gold_);
    CRect area;
    chart->GetClientRect(&area);
    input::Click(chart->m_hWnd, area.CenterPoint().x, area.CenterPoint().y);
    if (!t.RunUntil([&] { return GetActiveBusinessWnd() == chart; })) {
      ADD_FAILURE() << "the clicked chart is not active";
      return nullptr;
    }
    return chart;
  }
  std::function<bool()> Advancing(std::function<bool()> done) {
    return [this, done] {
      Broker().Advance(1);
      return done();
    };
  }
  // A point of the K-line window in the client coordinates of the view's screen window.
  static POINT OnHost(CKLineView* chart, int x, int y) {
    POINT p{};
    chart->GetScreen()->ChildToHost(&p, chart->GetKLineWnd(), x, y);
    return p;
  }
  int gold_ = 0;
};

TEST_F(ChartOrderDragE2e, ATakeProfitDraggedUpOpensItsDialogWithTheDroppedPriceAndMovesAfterTheConfirm) {
  StartTerminal();
  CKLineView* chart = GoldChart(u"80001");
  ASSERT_NE(chart, nullptr);
  TerminalRun& t = Terminal();

  // A deal in gold with a take-profit through the order dialog, sent while the broker's clock
  // stands and the terminal shows the broker's quote.
  CTradeData* store = CTradeData::GetInstance();
  ASSERT_TRUE(t.RunUntil(Advancing([&] {
    const ProductEntry* gold = store->FindProduct("XAUUSD");
    return gold && gold->buyPrice > 0 && gold->sellPrice > 0;
  }))) << "no gold quote in the trading store";
  ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); })) << "the terminal's gold quote lags the broker's";
  // The take-profit goes a quarter of the plot away from the price, on the side with room: the
  // walk's gold can stand at the top of the chart's range (or at its bottom), where a line
  // beyond it is not drawn. Gold in the plot's lower half is bought (the take-profit above it),
  // in its upper half sold (below it); the drag up stays on that side of the price.
  CKLineOrderLines* lines = chart->GetOrderLines();
  ASSERT_TRUE(t.RunUntil([&] { return lines->m_plot.bottom > lines->m_plot.top; })) << "the chart has no plot";
  const ProductEntry* gold = store->FindProduct("XAUUSD");
  int y = 0, lower = 0;
  ASSERT_TRUE(chart->GetKLineWnd()->PriceY(float(gold->sellPrice), -1, &y) &&
              chart->GetKLineWnd()->PriceY(float(gold->sellPrice - 10), -1, &lower));
  ASSERT_GT(lower, y) << "the plot's scale shows no difference of 10";
  const double quarter = (lines->m_plot.bottom - lines->m_plot.top) / 4.0 * 10 / (lower - y);
  const bool buy = y > (lines->m_plot.top + lines->m_plot.bottom) / 2;
  const double wanted = std::round((buy ? gold->buyPrice + quarter : gold->sellPrice - quarter) * 100) / 100;
  OpenOrderEntry(DWORD(gold_), buy ? 1 : 2, 0, "XAUUSD");
  auto* order = dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get());
  ASSERT_NE(order, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_hWnd && order->IsWindowVisible(); })) << "no order dialog";
  if (!order->m_bStopsShown) OrderDragClickButton(order, CDlgOdd::kExpandButton);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_bStopsShown != FALSE; }));
  OrderDragClickButton(order, CDlgOdd::kTakeProfitBox);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_bTakeProfit != 0; })) << "the take-profit box did not switch on";
  HWND profitEdit = ::GetDlgItem(order->m_hWnd, int(CDlgOdd::kTakeProfitEdit));
  ASSERT_NE(profitEdit, nullptr);
  ::SetWindowTextW(profitEdit, FormatString(u"%.2f", wanted));
  OrderDragClickButton(order, CDlgOdd::kConfirmButton);
  DWORD opened = 0;
  double takeProfit = 0;
  ASSERT_TRUE(t.RunUntil([&] {
    std::map<DWORD, _st_Data2_Pos> positions;
    store->CopyPositions(&positions);
    for (const auto& [id, p] : positions)
      if (p.symbol == CString(u"XAUUSD") && p.TakeProfit > 0) opened = p.PositionId, takeProfit = p.TakeProfit;
    return opened != 0 || (order->m_nSubmitState == 2 && !order->m_bSucceeded);
  }));
  ASSERT_NE(opened, 0u) << "no gold position with a take-profit: result " << order->m_nResultCode;
  ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *order));
  ASSERT_TRUE(t.RunUntil([&] { return !order->IsWindowVisible() && g_pPellantDlg->NoTradeDialogOpen(); }));

  // The dashed take-profit line, drawn.
  ASSERT_TRUE(t.RunUntil([&] {
    const OrderLineItem* tp = OrderDragLine(chart, kOrderLinePositionTakeProfit, opened);
    return tp && tp->y1 > lines->m_plot.top && tp->y1 < lines->m_plot.bottom;
  })) << "no take-profit line on the chart";
  const OrderLineItem tp = *OrderDragLine(chart, kOrderLinePositionTakeProfit, opened);
  const OrderLineItem* position = OrderDragLine(chart, kOrderLinePosition, opened);
  ASSERT_TRUE(position && std::abs(position->y1 - tp.y1) > 8) << "the take-profit line lies on the position's line";
  HWND host = chart->GetScreen()->m_hWnd;

  // Onto the line (read again at each try: a late quote may rescale the chart and move it).
  POINT on{};
  ASSERT_TRUE(t.RunUntil([&] {
    const OrderLineItem* line = OrderDragLine(chart, kOrderLinePositionTakeProfit, opened);
    if (!line) return false;
    const POINT near = OnHost(chart, line->x1 + 60, line->y1 + 8);
    on = OnHost(chart, line->x1 + 60, line->y1);
    input::Move(host, near.x, near.y);
    input::Move(host, on.x, on.y);
    return lines->m_bArmed != FALSE && lines->m_armedCopy.kind == kOrderLinePositionTakeProfit;
  })) << "the line is not armed";
  // Press, 40 pixels up, press.
  input::Click(host, on.x, on.y);
  ASSERT_TRUE(lines->m_bDragging) << "the line was not picked up";
  for (int dy = 10; dy <= 40; dy += 10) input::Move(host, on.x, on.y - dy);
  ASSERT_TRUE(lines->m_bPreviewDrawn);
  EXPECT_FALSE(t.RenderPng(chart, "e2e-order-drag-carried.png").empty());
  auto* stops = dynamic_cast<CDlgSettingStopLoseWin*>(g_pPellantDlg->m_pDlgStopLose.get());
  ASSERT_NE(stops, nullptr);
  input::Click(host, on.x, on.y - 40);
  ASSERT_TRUE(t.RunUntil([&] { return stops->m_hWnd && stops->IsWindowVisible(); })) << "no stop-loss/take-profit dialog";
  EXPECT_FALSE(lines->m_bDragging);
  // The dialog shows the dropped price: above the old take-profit (the line went up).
  WCHAR text[64] = {};
  ::GetWindowTextW(::GetDlgItem(stops->m_hWnd, int(CDlgSettingStopLoseWin::kTakeProfitEdit)), text, 64);
  const std::string shown = CString(text).ToUtf8();
  const double dropped = std::strtod(shown.c_str(), nullptr);
  EXPECT_GT(dropped, takeProfit + 0.001) << "the dialog shows " << shown;
  EXPECT_FALSE(t.RenderPng(stops, "e2e-order-drag-dialog.png").empty());

  // Confirmed: one position update with that price, and the line moves to it.
  auto updates = [this] {
    return Broker().Server().WithBroker(
        [](demo::Broker& b) { return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_POSITION_UPDATE); });
  };
  ASSERT_TRUE(updates().empty()) << "something was sent before the confirm";
  OrderDragClickButton(stops, CDlgSettingStopLoseWin::kSubmitButton);
  ASSERT_TRUE(t.RunUntil([&] { return !updates().empty(); })) << "no position update sent";
  EXPECT_EQ(updates().size(), 1u);
  wire::UpdatePositionRequest sent;
  ASSERT_TRUE(wire::Decode(updates()[0].payload, &sent));
  EXPECT_EQ(sent.position.PositionId, opened);
  EXPECT_NEAR(sent.position.TakeProfit, dropped, 0.001);
  ASSERT_TRUE(t.RunUntil([&] {
    const OrderLineItem* moved = OrderDragLine(chart, kOrderLinePositionTakeProfit, opened);
    return moved && std::fabs(moved->price - sent.position.TakeProfit) < 0.001;
  })) << "the line did not move to the new take-profit";
  ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *stops));
  EXPECT_FALSE(t.RenderPng(chart, "e2e-order-drag-moved.png").empty());
}

TEST_F(ChartOrderDragE2e, ARestingOrderIsDeletedFromItsLinesSetIconMenu) {
  // The demo's resting order stands at a fixed price, which the walk's gold drifts away from over
  // the months until its line leaves the plot: it is put just under gold's bid.
  const std::vector<VRM2_DATA_ORDER> before = Broker().Server().WithBroker([](demo::Broker& b) {
    demo::BrokerQuote quote;
    if (const VRM2_DATA_SYMBOL* gold = b.Book().FindSymbolByName(u"XAUUSD")) b.Book().Quote(*gold, &quote);
    for (auto& [id, order] : b.Book().orders)
      if (order.accountId == 80002 && quote.bid > 0) order.price = std::round((quote.bid - 10) * 100) / 100;
    return b.Book().OrdersOf(80002);
  });
  ASSERT_EQ(before.size(), 1u) << "80002's resting order";
  StartTerminal();
  CKLineView* chart = GoldChart(u"80002");
  ASSERT_NE(chart, nullptr);
  TerminalRun& t = Terminal();
  CKLineOrderLines* lines = chart->GetOrderLines();
  const DWORD id = before.front().id;
  ASSERT_TRUE(t.RunUntil([&] {
    const OrderLineItem* line = OrderDragLine(chart, kOrderLinePending, id);
    return line && line->label.right > line->label.left && line->y1 > lines->m_plot.top;
  })) << "no line of the resting order";
  const OrderLineItem line = *OrderDragLine(chart, kOrderLinePending, id);
  HWND host = chart->GetScreen()->m_hWnd;

  std::vector<QString> items;
  SetMenuChooser([&](QMenu& menu, const QPoint&) {
    for (QAction* a : menu.actions()) items.push_back(a->text());
    return FindMenuAction(menu, 1);
  });
  const POINT icon = OnHost(chart, line.label.left + 8, line.label.top + 8);
  input::Move(host, icon.x, icon.y);
  input::Click(host, icon.x, icon.y);
  SetMenuChooser({});
  ASSERT_FALSE(items.empty()) << "no menu from the set icon";
  EXPECT_EQ(items.front(), QStringLiteral("刪除掛單"));  // the harness runs the traditional interface
  // The question answered OK: the broker cancels, the store and the chart let the order go.
  const auto cancels = [this] {
    return Broker().Server().WithBroker(
        [](demo::Broker& b) { return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_ORDER_CANCEL); });
  };
  ASSERT_TRUE(t.RunUntil(Advancing([&] { return !cancels().empty(); }))) << "no cancel sent";
  wire::CancelOrderRequest sent;
  ASSERT_TRUE(wire::Decode(cancels()[0].payload, &sent));
  EXPECT_EQ(sent.orderId, id);
  EXPECT_TRUE(t.RunUntil(Advancing([&] { return CTradeData::GetInstance()->FindOrder(id) == nullptr; })))
      << "the store kept the order";
  EXPECT_TRUE(t.RunUntil([&] { return OrderDragLine(chart, kOrderLinePending, id) == nullptr; }))
      << "the order's line stayed";
  EXPECT_FALSE(t.RenderPng(chart, "e2e-order-drag-deleted.png").empty());
}

}  // namespace e2e
