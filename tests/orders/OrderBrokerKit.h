// OrderBrokerTest: the order dialogs against the demo broker in process: the trading chain logged
// in as 80001 through the session library with the program's own order dialogs in the
// controller's slots, the market dictionary filled with the broker's records, and helpers that
// hand the dialogs the broker's prices and read what the broker and the store hold.
#pragma once

#include <cmath>

#include "OrderDialogKit.h"
#include "demoserver/MarketFeed.h"
#include "orders/OrderEntry.h"
#include "trading/SessionKit.h"

class OrderBrokerTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    StartBroker();
    WriteServers({broker->TradePort()});
    SetOrderEntryWindows(&entry);
    for (const char* lang : {"langGB", "langBig5", "langEn"})
      home.Write(std::string("lang/") + lang + "/lexora.txt", OrderFixtureTexts());
    CTextRes::DestroyInstance();
  }
  void TearDown() override {
    SessionTest::TearDown();
    CInterfaceSymbol::GetInstance()->Clear();
    CData::DeleteInstance();
  }
  void Login() {
    Start(TRUE, 0, "80001", "demo123", u"Demo");
    ASSERT_TRUE(PumpUntil([] { return g_pPellantDlg && g_pPellantDlg->m_bMainWindowShown; }, 20000));
    ASSERT_TRUE(PumpUntil([] { return g_pPellantDlg->m_bDealsReceived != 0; }));
    PumpMessages();
    // The session's deals and orders come after the login's first server time.
    clock.Advance(60);
    const std::vector<DictRecord> records = demo::DictionaryRecords();
    const DictMessage message{DWORD(records.size()), records.data()};
    CData::GetInstance()->GetDict()->ProcessDict(&message);
    firstRequest = TradeRequestSequence + 1;
  }
  static CTradeData& Store() { return *CTradeData::GetInstance(); }
  CDlgOdd& Odd() { return *static_cast<CDlgOdd*>(C().m_pDlgOdd.get()); }

  // The broker's prices of a product as the controller hands them to the order dialogs.
  void HandQuote(const std::string& symbol, double bid, double ask) {
    QuoteNotice q;
    q.symbol = symbol, q.bid = bid, q.ask = ask, q.last = bid;
    C().m_pDlgOdd->OnQuote(q, symbol);
  }
  // Opens the dialog for XAUUSD at the broker's first prices (bid 2350.00, ask 2350.35).
  bool OpenGold(int direction, int pending = 0) {
    HandQuote("XAUUSD", 2350.00, 2350.35);
    OrderOpenRequest r;
    r.symbol = "XAUUSD", r.direction = direction, r.flag = pending, r.lots = 0.1;
    r.productCode = int(Store().FindProduct("XAUUSD")->codeId);
    const BOOL opened = Odd().OpenOrder(&r);
    PumpMessages();
    return opened != 0;
  }
  static void Type(CWnd& edit, const char16_t* text) { edit.SetWindowText(text); }
  // The stops section shown ("+"): only the levels the form shows are sent.
  void ShowStops() {
    if (!Odd().m_bStopsShown) Odd().OnToggleExpand();
  }
  void Confirm() { Odd().SendMessage(CDlgOdd::kMsgConfirm); }
  static void Wait(int ms) {
    for (int left = ms; left > 0; left -= 100) {
      vclock::Advance(std::min(left, 100));
      PumpMessages();
    }
  }
  // Waits (sending on the test clock) until the dialog shows a result.
  bool WaitResult() {
    return PumpUntil([&] {
      if (Odd().m_nSubmitState == 1) vclock::Advance(100);
      return Odd().m_nSubmitState == 2;
    }, 10000);
  }
  // Buys 0.10 of gold through the order dialog and closes its result, leaving the broker's one
  // position in *id; the run's requests are counted from here on.
  void BuyTenthGoldPosition(DWORD* id) {
    ASSERT_TRUE(OpenGold(1));
    Type(Odd().m_editLots, u"0.10");
    Confirm();
    ASSERT_TRUE(WaitResult());
    Odd().OnOrderConfirm();
    Odd().CloseAfterResult();
    ASSERT_EQ(BrokerPositions().size(), 1u);
    *id = BrokerPositions().begin()->first;
    firstRequest = TradeRequestSequence + 1;
  }
  // Orders and deals the broker holds.
  std::size_t BrokerOrdersAndDeals() {
    return broker->WithBroker([](demo::Broker& b) { return b.Book().orders.size() + b.Book().deals.size(); });
  }
  std::map<DWORD, _st_Data2_Pos> BrokerPositions() {
    return broker->WithBroker([](demo::Broker& b) { return b.Book().positions; });
  }
  // Every request of the run answered (none left in the registry) and received once.
  void ExpectRegistryEmptyAndEachRequestOnce() {
    for (DWORD id = firstRequest; id <= TradeRequestSequence; ++id) {
      EXPECT_EQ(Store().FindRequest(id), nullptr) << "request " << id << " still registered";
      int received = 0;
      for (const demo::JournalEntry& e : Journal())
        if (e.kind == demo::JournalEntry::Kind::kRequest && e.server == demo::ServerKind::kTrade && e.sequence == id)
          ++received;
      EXPECT_EQ(received, 1) << "request " << id;
    }
  }
  void Picture(const std::string& name) {
    Odd().UpdateWindow();
    RenderWindowToPng(&Odd(), std::string(VRM2_TEST_OUTPUT_DIR) + "/orders/" + name + ".png");
  }

  OrderEntry entry;
  SoundRecorder sounds;
  DWORD firstRequest = 1;
};
