// Products from the demo broker: its symbol list fetched through the session library and applied
// through the registry, and its market server's dictionary through the market-data libraries.
#include <memory>

#include "ProductsKit.h"
#include "fakes/RecordingSessionHandler.h"
#include "marketdata/BrokerTestSupport.h"
#include "marketdata/State.h"
#include "platform/netmoor/GroupListAckCmd.h"

namespace {

class ProductsBrokerTest : public WithBroker<ProductsTest> {
 protected:
  void SetUp() override {
    WithBroker<ProductsTest>::SetUp();
    CState::GetInstance()->SetCallbacksEnabled(true);
  }
  void TearDown() override {
    WithBroker<ProductsTest>::TearDown();
    CState::DeleteInstance();
  }

  // The group's symbol list as the session library delivers it, page by page.
  std::vector<VRM2_DATA_SYMBOL> FetchSymbols() {
    RecordingSessionHandler handler;
    CTradeData answers;  // the library's queue; the products go to the process-wide store
    std::unique_ptr<CZkConSession> session(CZkConSession::Open(&handler));
    session->SetTradeData(&answers);
    session->Connect(0, u"127.0.0.1", server->TradePort(), 0, CString(), 0, CString(), CString());
    EXPECT_TRUE(handler.WaitFor("slot0 s0"));
    VRM2_USERLOGIN login;
    login.loginName = u"80001";
    login.password = u"demo123";
    session->Login2(login);
    EXPECT_TRUE(handler.WaitFor("slot7 s0"));
    vrm2::CGroupSymbolListAckCmd::ResetList();
    int popped = 0;
    for (DWORD offset = 0;;) {
      session->GetGroupSymbolList(0, 1, offset);
      EXPECT_TRUE(handler.WaitFor("slot6", ++popped));
      std::unique_ptr<vrm2::CAckCmdBase> answer(answers.PopCommand());
      if (!answer || answer->GetCmd() != wire::CMD_GROUP_SYMBOL_LIST) break;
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
    session->Close();
    return symbols;
  }
};

TEST_F(ProductsBrokerTest, TheBrokersSymbolsMeetItsDictionary) {
  const std::vector<VRM2_DATA_SYMBOL> symbols = FetchSymbols();
  ASSERT_FALSE(symbols.empty());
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

}  // namespace
