// The dialogs that may stay in view across a new login (the stops dialog, the close dialog and its
// batch close, with a result not known yet) while the login replaces the store's products: each
// goes on with the new products, and none reads the freed ones. Run under AddressSanitizer with
// the dialogs compiled here, so a read of a freed product stops the test at once.
#include "../OrderDialogKit.h"
#include "orders/DlgPingCang.h"
#include "orders/DlgSettingStopLoseWin.h"
#include "trading/InterfaceSymbol.h"

namespace {

class ProductReloadTest : public OrderDialogTest {
 protected:
  void SetUp() override {
    OrderDialogTest::SetUp();
    gold.strProfitCurrency_ = u"USD", gold.strBaseCurrency_ = u"XAU";
    StoreHalfLotPosition();
  }
  // What a new login does to the products: the registry and the store's products cleared as the
  // session goes and again as the login is answered (the first clear's entries are freed then),
  // and the symbols loaded anew.
  void NewLogin() {
    CInterfaceSymbol::GetInstance()->Clear();
    Store().ClearSessionLists();
    Wait(6000);
    CInterfaceSymbol::GetInstance()->Clear();
    Store().ClearSessionLists();
    AddProduct(gold);
  }
};

TEST_F(ProductReloadTest, ADialogInViewAcrossANewLoginWorksOnTheNewProducts) {
  const struct {
    const char* name;
    std::function<void(CDlgSettingStopLoseWin&, CDlgPingCang&)> open;
    std::function<void(CDlgSettingStopLoseWin&, CDlgPingCang&)> confirm;
    SentRequest::Kind sent;
  } rows[] = {
      {"the stops dialog",
       [](CDlgSettingStopLoseWin& stops, CDlgPingCang&) {
         stops.OpenForPosition(ListedHalfLotPosition(), -1);
         stops.ResetView(-1);
       },
       [](CDlgSettingStopLoseWin& stops, CDlgPingCang&) {
         stops.m_chkStopLoss.m_bChecked = TRUE;
         stops.SendMessage(CDlgSettingStopLoseWin::kMsgStopLossBox);
         stops.m_editStopLoss.SetWindowText(u"2330.00");
         stops.SendMessage(CDlgSettingStopLoseWin::kMsgSubmit);
       },
       SentRequest::kPosition},
      {"the close dialog",
       [](CDlgSettingStopLoseWin&, CDlgPingCang& close) {
         close.OpenForPosition(ListedHalfLotPosition(), 0, TRUE, 2350.00);
         close.Popup();
       },
       [](CDlgSettingStopLoseWin&, CDlgPingCang& close) { close.SendMessage(CDlgPingCang::kMsgConfirm); }, SentRequest::kPend},
      {"the batch close",
       [](CDlgSettingStopLoseWin&, CDlgPingCang& close) {
         close.OnBatchClose("XAUUSD", TRUE);
         close.Popup();
       },
       [](CDlgSettingStopLoseWin&, CDlgPingCang& close) { close.SendMessage(CDlgPingCang::kMsgConfirm); }, SentRequest::kPend},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    transport.sent.clear();
    CDlgSettingStopLoseWin stops;
    CDlgPingCang close;
    ASSERT_TRUE(stops.CreateTradeWindow(CDlgSettingStopLoseWin::kTemplateId, owner.m_hWnd));
    ASSERT_TRUE(close.CreateTradeWindow(CDlgPingCang::kTemplateId, owner.m_hWnd));
    const auto quotes = [&](double bid, double ask) {
      QuoteNotice q;
      q.symbol = "XAUUSD", q.bid = bid, q.ask = ask, q.last = bid;
      stops.OnQuote(q, "XAUUSD");
      close.OnQuote(q, "XAUUSD");
    };
    quotes(2350.00, 2350.35);
    row.open(stops, close);
    PumpMessages();
    NewLogin();
    // Quotes of the product reach the dialog in view, as they do after the login.
    quotes(2350.10, 2350.45);
    stops.UpdateWindow();
    close.UpdateWindow();
    PumpMessages();
    row.confirm(stops, close);
    Wait(500);
    ASSERT_EQ(transport.sent.size(), 1u) << "the dialog sends its request for the product as loaded now";
    EXPECT_EQ(transport.sent[0].kind, row.sent);
    if (row.sent == SentRequest::kPosition) {
      EXPECT_EQ(transport.sent[0].position.PositionId, 4001u);
      EXPECT_DOUBLE_EQ(transport.sent[0].position.StopLoss, 2330.00);
    } else {
      EXPECT_EQ(transport.sent[0].order.posid, 4001u);
      EXPECT_EQ(transport.sent[0].order.symbol, CString(u"XAUUSD"));
      EXPECT_DOUBLE_EQ(transport.sent[0].order.volume, 0.50);
    }
    stops.DestroyWindow();
    close.DestroyWindow();
    PumpMessages();
  }
}

}  // namespace
