// The status bar during a trader's session: a bought lot's message on the notice line in the
// user's zone, the zone box moving every time shown, and the disclaimer link.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "core/LangPublic.h"
#include "OrderPanelE2eKit.h"
#include "controls/ColorManager.h"
#include "marketdata/TimeHelpers.h"
#include "orders/DlgOdd.h"
#include "shell/bars/ZKStatusBar.h"
#include "support/WndTestKit.h"
#include "trading/TradeMessageLog.h"
#include "trading/TradeOrders.h"

namespace e2e {

class StatusBarE2e : public E2eTest {
 protected:
  // A click on row `row` of the open list of the box, as the pointer gives it.
  static void ClickListRow(QComboBox* box, int row) {
    QAbstractItemView* view = box->view();
    const QPoint p = view->visualRect(box->model()->index(row, 0)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, QPointF(p), view->viewport()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(view->viewport(), &e);
    }
  }
};

TEST_F(StatusBarE2e, ADealShowsOnTheNoticeLineAndTheZoneBoxMovesEveryTime) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  CZKStatusBar* bar = GetZKStatusBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar, t.Frame()->GetStatusBar());
  ASSERT_TRUE(t.RunUntil([&] {
    Broker().Advance(1);
    const ProductEntry* gold = CTradeData::GetInstance()->FindProduct("XAUUSD");
    return gold && gold->buyPrice > 0;
  })) << "no gold quote";
  ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); }));
  const int zoneBefore = GetTimeZoneHours();

  // One lot of gold bought through the order dialog: the deal's message reaches the bar.
  OpenOrderEntry(panelkit::kGold, 1, 0, "XAUUSD");
  auto* order = dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get());
  ASSERT_NE(order, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_hWnd && order->IsWindowVisible(); }, 10s)) << "no order dialog";
  panelkit::ClickWindow(::GetDlgItem(order->m_hWnd, CDlgOdd::kConfirmButton));
  ASSERT_TRUE(t.RunUntil([&] { return panelkit::BrokerPositionCount(Broker()) == 1 || (order->m_nSubmitState == 2 && !order->m_bSucceeded); }));
  ASSERT_EQ(panelkit::BrokerPositionCount(Broker()), 1u) << "the broker opened nothing: result " << order->m_nResultCode;
  ASSERT_TRUE(t.RunUntil([&] { return !bar->GetNoticeText().IsEmpty(); })) << "no notice on the bar";
  const std::list<TradeMessage> messages = TradeMessageLog::GetInstance()->Messages();
  ASSERT_FALSE(messages.empty());
  const TradeMessage& deal = messages.back();
  EXPECT_EQ(deal.symbol, "XAUUSD");
  EXPECT_EQ(bar->GetNoticeTime(), FormatZoneTime(deal.time));
  EXPECT_EQ(bar->GetNoticeText().Right(8), deal.text.Right(8)) << bar->GetNoticeText().ToUtf8();
  ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *order));
  t.RenderPng(bar, "e2e-statusbar-deal-dark.png");

  // "GMT+8(北京,香港)" picked in the zone box: the clock and the notice time move by the difference.
  CTradeComboboxEx& combo = bar->GetTimeZoneCombo();
  auto* box = qobject_cast<QComboBox*>(WidgetOfWindow(combo.m_hWnd));
  ASSERT_NE(box, nullptr);
  CRect field;
  combo.GetClientRect(&field);
  input::Click(combo.m_hWnd, field.CenterPoint().x, field.CenterPoint().y);
  if (!box->view()->isVisible()) combo.ShowDropDown(TRUE);
  ASSERT_TRUE(t.RunUntil([&] { return box->view()->isVisible(); }, 10s)) << "the zone list did not open";
  // The open list takes a release only once its opening press is past: click until it picks.
  ASSERT_TRUE(t.RunUntil([&] {
    if (GetTimeZoneHours() != 8 && box->view()->isVisible()) ClickListRow(box, 20);
    return GetTimeZoneHours() == 8;
  }, 10s)) << "zone " << GetTimeZoneHours();
  CString picked;
  combo.GetLBText(combo.GetCurSel(), picked);
  EXPECT_EQ(picked, CString(u"GMT+8(北京,香港)"));
  const __int64 shift = __int64(8 - zoneBefore) * 3600;
  ASSERT_TRUE(t.RunUntil([&] { return bar->GetNoticeTime() == FormatZoneTime(deal.time); }, 10s));
  DateParts then;
  SplitGmtTime(deal.time + __int64(zoneBefore) * 3600 + shift, &then);
  CString want;
  want.Format(u"%04d-%02d-%02d %02d:%02d:%02d", then.year, then.month, then.day, then.hour, then.minute, then.second);
  EXPECT_EQ(bar->GetNoticeTime(), want) << "the notice moved by " << shift << " s";
  const __int64 server = GetServerTime();
  DateParts clock;
  SplitGmtTime(server + 8 * 3600, &clock);
  const CString clockWant = FormatString(u"%04d-%02d-%02d %02d", clock.year, clock.month, clock.day, clock.hour);
  EXPECT_EQ(bar->GetClockText().Left(13), clockWant) << "the clock is server time 8 hours on";

  // The disclaimer link opens the short disclaimer (the harness answers it).
  const CRect link = bar->GetLayout().link;
  input::Click(bar->m_hWnd, link.CenterPoint().x, link.CenterPoint().y);
  const std::string answered = "e2e: modal dialog answered: " + CString(u"免責聲明").ToUtf8();
  EXPECT_TRUE(t.RunUntil([&] {
    const std::vector<std::string> lines = t.LogTexts();
    return std::find(lines.begin(), lines.end(), answered) != lines.end();
  }, 10s));

  // Pictures of the frame's bottom in both skins.
  t.RenderPng(bar, "e2e-statusbar-gmt8-dark.png");
  CColorManager::GetInstance()->m_nSkin = CColorManager::kWhiteSkin;
  EXPECT_TRUE(t.RunUntil([&] { return combo.m_nSkin == CTradeComboboxEx::kLightSkin; }, 10s)) << "the box kept its skin";
  bar->Invalidate(FALSE);
  t.RenderPng(bar, "e2e-statusbar-gmt8-light.png");
  CColorManager::GetInstance()->m_nSkin = 0;
}

}  // namespace e2e
