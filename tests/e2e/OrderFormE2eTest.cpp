// The order form as the trader fills it, against the demo broker: lots typed with keys the box
// refuses go out exactly as the box shows them after the tip, a pasted "1,000" is refused whole and
// nothing leaves; the second click of a double click on a pending order's confirm places nothing.
#include "OrderRoadE2eKit.h"
#include "controls/ShowMessageBox.h"
#include "orders/DlgOdd.h"
#include "platform/panelix/InputTip.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/wire/SessionCommands.h"
#include "support/NumberBoxKit.h"
#include "trading/TradeOrders.h"

namespace e2e {

class OrderFormE2e : public E2eTest {
 protected:
  OrderFormE2e() { brokerOptions.fixedPrices = true; }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    E2eTest::TearDown();
  }
  void Ready() {
    using namespace roadkit;
    StartTerminal();
    ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
    TerminalRun& t = Terminal();
    ASSERT_TRUE(t.RunUntil([] { return g_pPellantDlg->m_bOrdersReceived && g_pPellantDlg->m_bPositionsReceived; }));
    ASSERT_TRUE(t.RunUntil(Advancing(Broker(), [&] { return CTradeData::GetInstance()->FindProduct("XAUUSD"); })));
    Broker().FixPricesAtTheWalk();
    ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); })) << "the terminal's gold lags the broker's";
    order = dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get());
    ASSERT_NE(order, nullptr);
    SetMessageBoxHook([&](const CString& text, UINT, HWND) {
      boxes.push_back(text);
      return IDOK;
    });
  }
  void OpenBuy(int pending = 0) {
    OpenOrderEntry(panelkit::kGold, 1, pending, "XAUUSD");
    ASSERT_TRUE(Terminal().RunUntil([&] { return order->IsWindowVisible() != FALSE; }, 10s)) << "no order dialog";
    // The dialog puts the focus into its price box a moment after it shows; the user types after.
    Terminal().RunFor(300ms);
  }

  CDlgOdd* order = nullptr;
  std::vector<CString> boxes;
};

TEST_F(OrderFormE2e, LotsGoOutAsTheBoxShowsThemAndARefusedPasteSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  TerminalRun& t = Terminal();
  // "-1" typed: the minus is refused with the tip, "1" stays; the broker fills 1.00 lot.
  ASSERT_NO_FATAL_FAILURE(OpenBuy());
  roadkit::Keys(order->m_editLots, "-1");
  t.RunFor(100ms);

  EXPECT_EQ(numberbox::Shown(order->m_editLots.m_hWnd), CString(u"1"));
  ASSERT_EQ(CInputTip::ShownBox(), order->m_editLots.m_hWnd) << "no tip for the refused minus";
  EXPECT_GE(CInputTip::ShownText().Find(u"50.00"), 0) << "the tip names the range: " << CInputTip::ShownText().ToUtf8();
  EXPECT_FALSE(t.RenderPng(order, "e2e-order-form-refused-minus.png").empty());
  EXPECT_FALSE(t.RenderPng(CInputTip::Window(), "e2e-order-form-tip.png").empty());
  roadkit::ClickButton(*order, CDlgOdd::kConfirmButton);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_nSubmitState == 2; })) << "no result";
  ASSERT_TRUE(order->m_bSucceeded) << order->m_result.errorText.ToUtf8();
  ASSERT_EQ(roadkit::BrokerPositions(Broker()).size(), 1u);
  EXPECT_DOUBLE_EQ(roadkit::BrokerPositions(Broker()).front().volume, 1.00) << "the lots the box showed";
  ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *order));

  // "1,000" pasted: refused whole, the box keeps its text; the confirm names the empty lots and
  // nothing reaches the broker.
  ASSERT_NO_FATAL_FAILURE(OpenBuy());
  const DWORD before = TradeRequestSequence;
  numberbox::Enter(order->m_editLots.m_hWnd, numberbox::Input{"pasted", nullptr, u"1,000"});
  t.RunFor(100ms);
  EXPECT_EQ(numberbox::Shown(order->m_editLots.m_hWnd), CString(u""));
  EXPECT_EQ(CInputTip::ShownBox(), order->m_editLots.m_hWnd);
  boxes.clear();
  roadkit::ClickButton(*order, CDlgOdd::kConfirmButton);
  ASSERT_TRUE(t.RunUntil([&] { return !boxes.empty(); }, 10s)) << "no message";
  t.RunFor(300ms);
  EXPECT_EQ(TradeRequestSequence, before) << "no request took a number";
  EXPECT_EQ(roadkit::BrokerPositions(Broker()).size(), 1u);
  EXPECT_EQ(order->m_nSubmitState, 0);
}

// Qt's and the program's double-click interval set long enough that a loaded machine still answers
// within it; a second click that comes later than the interval is a click of its own, and the
// scenario says so rather than failing.
TEST_F(OrderFormE2e, TheSecondClickOfADoubleClickOnAPendingConfirmPlacesNothing) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  TerminalRun& t = Terminal();
  SetDoubleClickTime(3000);
  ASSERT_NO_FATAL_FAILURE(OpenBuy(1));
  roadkit::Keys(order->m_editPrice, CRivenalWnd::FormatPrice(roadkit::BrokerGold(Broker()).ask - 1.00, 2).ToUtf8().c_str());
  const DWORD before = TradeRequestSequence;
  const ULONGLONG first = GetTickCount64();
  roadkit::ClickButton(*order, CDlgOdd::kConfirmButton);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_nSubmitState == 2; })) << "no result";
  ASSERT_TRUE(order->m_bSucceeded) << order->m_result.errorText.ToUtf8();
  // The second click, where the confirm was: the result page's first button.
  const bool within = GetTickCount64() - first < 3000;
  roadkit::ClickButton(*order, CDlgOdd::kConfirmButton);
  t.RunFor(1000ms);
  EXPECT_EQ(roadkit::BrokerOrders(Broker()).size(), 1u) << "one order at the broker";
  EXPECT_EQ(roadkit::Received(Broker(), wire::CMD_ORDER_ADD, before + 1), 1u);
  EXPECT_EQ(TradeRequestSequence, before + 1);
  if (within) {
    EXPECT_EQ(order->m_nSubmitState, 2) << "the result page stays";
    EXPECT_FALSE(t.RenderPng(order, "e2e-order-form-double-click.png").empty());
  } else {
    std::cout << "the answer came after the double-click interval: the second click was one of its own\n";
  }
  SetDoubleClickTime(500);
}

}  // namespace e2e
