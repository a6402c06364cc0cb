// Products from the demo broker: its symbol list fetched through the session library and applied
// through the registry, and its market server's dictionary through the market-data libraries.
#include <memory>

#include "ProductsKit.h"
#include "fakes/RecordingSessionHandler.h"
#include "marketdata/BrokerTestSupport.h"
#include "marketdata/State.h"
#include "platform/netmoor/AckCmds.h"
#include "platform/netmoor/GroupListAckCmd.h"

namespace {

// Runs the session library against a live demo broker and checks that the store agrees with it.
// LogIn must come first: it opens the session, whose answers land in a queue that Next reads one
// at a time. FetchSymbols builds the symbol list from those answers, and the tests load it into
// the registry and the store before they compare products or margins. The dictionary arrives
// separately, through the market-data side, once a test binds to the broker.
class ProductsBrokerTest : public WithBroker<ProductsTest> {
 protected:
  void SetUp() override {
    WithBroker<ProductsTest>::SetUp();
    CState::GetInstance()->SetCallbacksEnabled(true);
  }
  void TearDown() override {
    // The session is closed before the base teardown; it is null if the test never logged in.
    if (session) session->Close();
    WithBroker<ProductsTest>::TearDown();
    CState::DeleteInstance();
  }

  // Connects the session library to the trade server and logs 80001 in; its answers go to a
  // queue of their own, the products to the process-wide store.
  void LogIn() {
    session.reset(CZkConSession::Open(&handler));
    // Set before connecting, so that no answer goes to another queue.
    session->SetTradeData(&answers);
    session->Connect(0, u"127.0.0.1", server->TradePort(), 0, CString(), 0, CString(), CString());
    ASSERT_TRUE(handler.WaitFor("slot0 s0"));
    VRM2_USERLOGIN login;
    login.loginName = u"80001";
    login.password = u"demo123";
    session->Login2(login);
    ASSERT_TRUE(handler.WaitFor("slot7 s0"));
  }
  // The next answer of `cmd`, dropping others.
  std::unique_ptr<vrm2::CAckCmdBase> Next(WORD cmd) {
    // Waits for the slot6 event after those already used; popped keeps counting through the whole
    // test, so an old event cannot stand for a new answer. Answers of other commands are deleted,
    // and null means the wait failed.
    while (handler.WaitFor("slot6", ++popped)) {
      std::unique_ptr<vrm2::CAckCmdBase> answer(answers.PopCommand());
      if (answer && answer->GetCmd() == cmd) return answer;
    }
    return nullptr;
  }
  // The group's symbol list as the session library delivers it, page by page.
  std::vector<VRM2_DATA_SYMBOL> FetchSymbols() {
    // The pages gather in a static list, so leftovers are dropped here, and the list is parsed
    // before the reset at the end.
    vrm2::CGroupSymbolListAckCmd::ResetList();
    for (DWORD offset = 0;;) {
      session->GetGroupSymbolList(0, 1, offset);
      std::unique_ptr<vrm2::CAckCmdBase> answer = Next(wire::CMD_GROUP_SYMBOL_LIST);
      if (!answer) break;
      auto* page = static_cast<vrm2::CGroupSymbolListAckCmd*>(answer.get());
      EXPECT_TRUE(page->Depack());
      if (page->IsFinish()) break;
      offset = page->GetOffset();
    }
    std::vector<VRM2_DATA_SYMBOL> symbols;
    DWORD total = 0;
    EXPECT_TRUE(vrm2::ProtocolGroupSymbolList::Parse(vrm2::CGroupSymbolListAckCmd::m_s_pList->GetData(),
                                                     vrm2::CGroupSymbolListAckCmd::m_s_pList->GetByteLength(), &symbols,
                                                     &total));
    vrm2::CGroupSymbolListAckCmd::ResetList();
    return symbols;
  }

  // Members are destroyed in reverse order, so the session goes before the queue and the handler
  // it was given pointers to.
  RecordingSessionHandler handler;
  CTradeData answers;  // the library's queue
  std::unique_ptr<CZkConSession> session;
  int popped = 0;
};

TEST_F(ProductsBrokerTest, TheBrokersSymbolsMeetItsDictionary) {
  LogIn();
  const std::vector<VRM2_DATA_SYMBOL> symbols = FetchSymbols();
  ASSERT_FALSE(symbols.empty());
  // Products are loaded before the dictionary is requested, so its entry has to join a product
  // that already exists.
  for (const VRM2_DATA_SYMBOL& s : symbols) Load(s);

  ASSERT_TRUE(BindToBroker());
  ASSERT_TRUE(PumpUntil([] {
    CodeDictItem entry;
    return CData::GetInstance()->GetDict()->GetOneDict(0x313031, &entry);
  }));

  ProductEntry* gold = Store().FindProductByName("101");
  ASSERT_TRUE(gold);
  EXPECT_EQ(gold->displayName, CString(u"XAUUSD"));
  ASSERT_TRUE(gold->symbol);
  EXPECT_EQ(gold->symbol->Name, CString(u"XAUUSD"));
  SymbolSearchItem info;
  ASSERT_TRUE(Store().GetCodeTradeInfo(0x313031, &info));
  EXPECT_EQ(info.bTradable, 1);
  EXPECT_EQ(info.nDigits, 2);
  EXPECT_EQ(info.nCategory, 1);
  EXPECT_EQ(info.bInDict, 1);
  EXPECT_EQ(info.strSymbol, CString(u"XAUUSD"));
}

TEST_F(ProductsBrokerTest, TheMarginOfABuyIsWhatTheBrokerCharges) {
  LogIn();
  for (const VRM2_DATA_SYMBOL& s : FetchSymbols()) Load(s);
  Store().SetGroupInfo(server->WithBroker([](demo::Broker& b) { return b.Book().group; }));
  ASSERT_EQ(Store().GetGroupInfo().marginMode, 1);
  // Worked out before the order is sent, from the broker's own group settings.
  const double expected = Store().CalcMargin(0x313031, true, 0.10);

  VRM2_DATA_ORDER order;
  order.accountId = 80001;
  order.direction = 1;
  order.type = 1;
  order.status = 1;
  order.symbol = u"XAUUSD";
  order.volume = 0.10;
  order.price = 2350.35;
  order.validity = 1;
  order.requestId = 41;
  session->PendOrder(0, order);
  std::unique_ptr<vrm2::CAckCmdBase> answer = Next(wire::CMD_ACCOUNT_UPDATE);
  ASSERT_TRUE(answer);
  VRM2_ACCOUNT_INFO account;
  static_cast<vrm2::CAccountUpdateAckCmd*>(answer.get())->GetInfo(account);
  // Keeps the comparison below from passing with zero on both sides.
  EXPECT_GT(expected, 0);
  EXPECT_DOUBLE_EQ(account.Margin, expected) << "the account held no margin before the buy";
}

}  // namespace
