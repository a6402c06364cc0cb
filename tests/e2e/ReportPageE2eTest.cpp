// The report page dialog end to end: after a bought lot the trade-record page signs on over
// loopback (the broker's landing and trade-record page accept the session), and the instant-news
// page opens in the dialog and closes from its close rectangle.
#include <chrono>
#include <iostream>
#include <string>

#include "E2eHarness.h"
#include "OrderPanelE2eKit.h"
#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/HttpClient.h"
#include "core/LangPublic.h"
#include "orders/DlgOdd.h"
#include "trading/PellantDlg.h"
#include "trading/TradeData.h"
#include "trading/TradeOrders.h"
#include "web/DlgReportHtml.h"
#include "web/DlgWkeReport.h"

namespace e2e {
namespace {

class ReportPageE2e : public E2eTest {
 protected:
  size_t BrokerPositionCount() {
    return Broker().Server().WithBroker([](demo::Broker& b) { return b.Book().PositionsOf(80001).size(); });
  }
};

TEST_F(ReportPageE2e, TheTradeRecordSignsOnAndInstantNewsOpensInTheDialog) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));
  TerminalRun& t = Terminal();
  ASSERT_TRUE(t.RunUntil([&] {
    Broker().Advance(1);
    const ProductEntry* gold = CTradeData::GetInstance()->FindProduct("XAUUSD");
    return gold && gold->buyPrice > 0;
  })) << "no gold quote";
  ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); }));

  // One lot of gold bought, so the day has a deal.
  OpenOrderEntry(panelkit::kGold, 1, 0, "XAUUSD");
  auto* order = dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get());
  ASSERT_NE(order, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_hWnd && order->IsWindowVisible(); }, 10s)) << "no order dialog";
  panelkit::ClickWindow(::GetDlgItem(order->m_hWnd, CDlgOdd::kConfirmButton));
  ASSERT_TRUE(t.RunUntil([&] { return BrokerPositionCount() == 1; })) << "the broker opened nothing";

  // The trade-record page by the controller's entry of the menus: the sign-on runs on loopback,
  // the ticket comes back and the engine's dialog opens with the page's address.
  auto* record = dynamic_cast<CDlgReportHtml*>(g_pPellantDlg->m_pDlgReport[2].get());
  ASSERT_NE(record, nullptr) << "the controller holds the program's report pages";
  CString address;
  bool engine = false;
  const std::string digest = GetMd5String(CTradeData::GetInstance()->GetLoginToken()).ToUtf8();
  CDialog::SetModalAnswerer([&](CDialog& dialog) -> INT_PTR {
    auto* page = dynamic_cast<CDlgWkeReport*>(&dialog);
    if (!page) return IDOK;
    address = page->m_strUrl;
    EXPECT_EQ(record->IsBusy(), 1) << "trade record opened";
    engine = page->m_pWebView != nullptr;
    // With the engine the page itself loads the landing and then the trade record.
    if (engine) t.RunUntil([&] { return Broker().Server().ReportPages().LastAcceptedSession() == digest; }, 30s);
    return IDOK;
  });
  g_pPellantDlg->OpenTradeWebPage(0);
  ASSERT_TRUE(t.RunUntil([&] { return !address.IsEmpty(); })) << "the trade-record page did not open";
  CDialog::SetModalAnswerer(nullptr);
  EXPECT_EQ(record->m_nPageType, -1);
  EXPECT_FALSE(record->IsWindowVisible());
  EXPECT_NE(address.Find(u"/rgsLogin.rgs?token=T"), -1) << address.ToUtf8();
  std::cout << "report page e2e: the trade-record page ran " << (engine ? "in the engine plug-in" : "without the engine")
            << std::endl;
  if (!engine) {
    // Without the engine the dialog stays empty: the address is followed here as the page would be.
    std::string reply;
    int length = 0;
    EXPECT_EQ(CHttpClient::GetInstance()->Post("", address.ToUtf8().c_str(), "", reply, length, false, false, false), 0);
  }
  EXPECT_EQ(Broker().Server().ReportPages().LastAcceptedSession(), digest)
      << "the broker accepted the digest of 80001's login token";
  bool masked = false;
  for (const std::string& line : t.LogTexts()) {
    if (line.find("/rgsLogin.rgs?") == std::string::npos) continue;
    masked = line.find("token=***&") != std::string::npos;
    EXPECT_EQ(line.find(address.Mid(address.Find(u"token=") + 6, 10).ToUtf8()), std::string::npos) << line;
  }
  EXPECT_TRUE(masked) << "the logged address keeps no ticket";

  // Instant news: the dialog shows with the client file's caption and the broker's page.
  g_pPellantDlg->OpenTradeWebPage(2);
  ASSERT_TRUE(record->IsWindowVisible());
  CString caption;
  record->GetWindowText(caption);
  EXPECT_EQ(caption, CClientConfig::GetInstance()->GetText(5));
  const CString news = CClientConfig::GetInstance()->GetUrl(5);
  EXPECT_NE(news.Find(u"/news/instant.html"), -1) << news.ToUtf8();
  ASSERT_TRUE(t.RunUntil([&] { return record->m_view.GetLocationURL() == news; }, 10s));
  t.RunFor(std::chrono::milliseconds(500));
  EXPECT_FALSE(t.RenderPng(record, "report-instant-news.png").empty());

  // A click on the close rectangle hides it.
  const CPoint close = record->m_rcClose.CenterPoint();
  for (UINT msg : {UINT(WM_MOUSEMOVE), UINT(WM_LBUTTONDOWN), UINT(WM_LBUTTONUP)})
    record->SendMessage(msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(close.x, close.y));
  EXPECT_FALSE(record->IsWindowVisible());
}

}  // namespace
}  // namespace e2e
