// OrderRoadTest: the order road as a user drives it against the demo broker: logged in as 80001
// with the program's own texts and gold quoted through the market store, the windows opened
// through the controller's commands, keys typed and buttons clicked, the one-click openers of the
// quote tiles and the charts bound as the program binds them, and what the broker received read
// back by request id.
#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>

#include <filesystem>

#include "OrderBrokerKit.h"
#include "chartwnd/ChartOrderOpener.h"
#include "core/DataChangeKind.h"
#include "marketdata/State.h"
#include "platform/win/qt/SystemInfo.h"
#include "orders/DlgFlashTradeShow.h"
#include "orders/DlgOdd.h"
#include "orders/DlgPingCang.h"
#include "orders/DlgSettingStopLoseWin.h"
#include "orders/OrderTransport.h"
#include "platform/netmoor/ZkConSession.h"
#include "quoteboard/QuoteBoardOrders.h"
#include "support/MarketFixtures.h"
#include "support/WndTestKit.h"
#include "trading/PellantDlg.h"
#include "trading/TradeHelperFunctions.h"
#include "trading/TradeOrders.h"

// Sends as the program does, and once runs `afterSend` the moment a request has left: the user's
// second click arriving while the first order waits for its answer.
class SendThenAct : public IOrderTransport {
 public:
  void PendOrder(const VRM2_DATA_ORDER& order) override {
    if (CZkConSession* s = Session()) s->PendOrder(0, order);
    Act();
  }
  void UpdateOrder(const VRM2_DATA_ORDER& order) override {
    if (CZkConSession* s = Session()) s->UpdateOrder(order);
    Act();
  }
  void UpdatePosition(const _st_Data2_Pos& position, DWORD requestId) override {
    if (CZkConSession* s = Session()) s->UpdatePosition(position, requestId);
    Act();
  }
  std::function<void()> afterSend;

 private:
  static CZkConSession* Session() { return g_pPellantDlg ? g_pPellantDlg->m_pSession : nullptr; }
  void Act() {
    std::function<void()> act = std::move(afterSend);
    afterSend = nullptr;
    if (act) act();
  }
};

class OrderRoadTest : public OrderBrokerTest {
 protected:
  void SetUp() override {
    OrderBrokerTest::SetUp();
    // The program's own texts, so the pictures show what a user reads.
    for (const char* lang : {"langGB", "langBig5", "langEn"})
      std::filesystem::copy_file(std::string(VRM2_SOURCE_DIR) + "/resources/lang/" + lang + "/lexora.txt",
                                 home.Path(std::string("lang/") + lang + "/lexora.txt"),
                                 std::filesystem::copy_options::overwrite_existing);
    CTextRes::DestroyInstance();
    RegisterTradeOrderOpeners();  // as the application does at start
    SetOrderTransport(&transport);
  }
  void TearDown() override {
    SetOrderTransport(nullptr);
    SetQuoteBoardOrders(nullptr);
    SetChartOrderOpener(nullptr);
    OrderBrokerTest::TearDown();
  }
  void LoginAndQuote() {
    ASSERT_NO_FATAL_FAILURE(Login());
    CState::GetInstance()->ChangeNetState(NetStateRecord{3, 1, 0});
    gold = int(Store().FindProduct("XAUUSD")->codeId);
    MarketQuote(2350.00, 2350.35);
  }
  // A quote of XAUUSD as the market connection delivers it: into the market store, then the
  // store's notice to the controller, which hands it on to the stores and the open windows.
  void MarketQuote(double bid, double ask) {
    MarketQuoteRecord q = fixtures::Quote(gold, ++quotes);
    q.sellPrice = float(bid), q.buyPrice = float(ask), q.last = float(bid);
    ASSERT_TRUE(CData::GetInstance()->GetMarketData()->SaveOneMarket(gold, &q, 1));
    ::SendMessageW(C().m_hWnd, kDataChangeMessage, kKindQuoteChanged, gold);
    PumpMessages();
  }
  // Keys typed into an emptied edit.
  static void Keys(CWnd& edit, const char* text) {
    edit.SetFocus();
    edit.SetWindowText(u"");
    QTest::keyClicks(input::Widget(edit.m_hWnd), text);
    PumpMessages();
  }
  static void Press(CWnd& button) {
    input::Click(button.m_hWnd, 10, 10);
    PumpMessages();
  }
  // A press and release of the left button at (x, y) of h, as the window system gives them (to
  // the control the pointer is over there), with nothing else run between or after them.
  static void ClickNow(HWND h, int x, int y) {
    QWindow* window = input::TopWindow(h);
    const QPointF at = input::InWindow(h, x, y), global = window->mapToGlobal(at);
    QTest::lastMouseTimestamp += 1;
    qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier,
                        QTest::lastMouseTimestamp);
    qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier,
                        QTest::lastMouseTimestamp);
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
  }
  // A double click on a button, as a button without double-click style takes it: two clicks at
  // one point before anything else runs (an answer that has come waits behind them).
  static void DoubleClick(CWnd& button) {
    ClickNow(button.m_hWnd, 10, 10);
    ClickNow(button.m_hWnd, 10, 10);
    PumpMessages();
  }
  // Return pressed twice before anything else runs; each press goes where the keyboard focus is
  // then (the dialog itself once its focused control is disabled or hidden).
  static void EnterTwice(CWnd& dialog) {
    for (int i = 0; i < 2; ++i) {
      CWnd* focus = CWnd::GetFocus();
      const bool usable = focus && focus->m_hWnd && focus->IsWindowVisible() && focus->IsWindowEnabled();
      QWidget* target = input::Widget(usable ? focus->m_hWnd : dialog.m_hWnd);
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      QCoreApplication::sendEvent(target, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      QCoreApplication::sendEvent(target, &release);
    }
    PumpMessages();
  }
  // How many times the broker received the trading request `request`.
  std::size_t Received(DWORD request) {
    std::size_t n = 0;
    for (const demo::JournalEntry& e : Journal())
      if (e.kind == demo::JournalEntry::Kind::kRequest && e.server == demo::ServerKind::kTrade && e.sequence == request &&
          IsTradingCommand(e.command))
        ++n;
    return n;
  }
  // The trading requests the broker received with ids after `after`.
  std::size_t ReceivedAfter(DWORD after) {
    std::size_t n = 0;
    for (const demo::JournalEntry& e : Journal())
      if (e.kind == demo::JournalEntry::Kind::kRequest && e.server == demo::ServerKind::kTrade && e.sequence > after &&
          IsTradingCommand(e.command))
        ++n;
    return n;
  }
  static bool IsTradingCommand(WORD command) {
    return command == wire::CMD_ORDER_ADD || command == wire::CMD_ORDER_UPDATE || command == wire::CMD_ORDER_MODIFY ||
           command == wire::CMD_ORDER_CANCEL || command == wire::CMD_POSITION_UPDATE;
  }
  std::vector<VRM2_DATA_ORDER> BrokerOrders() {
    return broker->WithBroker([](demo::Broker& b) { return b.Book().OrdersOf(80001); });
  }
  // What a person's next click waits for after the one that sent: more than the double-click
  // interval (a click within it on the page that replaced the form counts as the second of a double
  // click, and does nothing).
  static void Later() {
    vclock::Advance(int(GetDoubleClickTime()));
    PumpMessages();
  }
  // Waits (timers on the test clock) until `done`.
  bool Until(const std::function<bool()>& done) {
    return PumpUntil([&] {
      vclock::Advance(100);
      return done();
    }, 10000);
  }
  // The one-click openers as the quote tile and the chart's trade panel call them, for gold.
  static bool TileOneClick(int code, double lots) { return QuoteBoardOrders().OpenOrderDialogAtPrice(code, 0, 0, lots); }
  static bool ChartOneClick(int code, double lots) {
    return ChartOrderOpener().OpenOrderDialogAtPrice(code, 0, AccountKindRangeOfCode(DWORD(code)), lots);
  }
  static void Shot(CWnd& w, const std::string& name) {
    w.UpdateWindow();
    RenderWindowToPng(&w, std::string(VRM2_TEST_OUTPUT_DIR) + "/orders/" + name + ".png");
  }
  CDlgPingCang& Close() { return *static_cast<CDlgPingCang*>(C().m_pDlgPingCang.get()); }
  CDlgSettingStopLoseWin& Sl() { return *static_cast<CDlgSettingStopLoseWin*>(C().m_pDlgStopLose.get()); }
  CDlgFlashTradeShow& OneClick() { return *static_cast<CDlgFlashTradeShow*>(C().m_pDlgFlashTrade.get()); }

  SendThenAct transport;
  int gold = 0;
  int quotes = 0;
};
