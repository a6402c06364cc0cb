// The dispatcher in the running controller against the demo broker: the login-time answers land
// in the store, keep-alive answers are stamped, a second login elsewhere kicks the session out,
// and server texts reach the log as received.
#include "SessionKit.h"
#include "fakes/RecordingSessionHandler.h"
#include "platform/netmoor/ZkConSession.h"
#include "shell/TradeSymbolMapping.h"
#include "trading/ServerKindKnown.h"

namespace {

using DispatcherBrokerTest = SessionTest;

TEST_F(DispatcherBrokerTest, TheLoginTimeAnswersLandInTheStore) {
  StartBroker([](demo::BrokerSetup& setup) {
    setup.pageSize = 3;  // the four margin levels come in two pages
    setup.orderDelay = 2;
  });
  WriteServers({broker->TradePort()});
  CCurrentUser::GetInstance()->submitDelay = 0;
  Start(TRUE, 0, "80001", "demo123", u"Demo");
  ASSERT_TRUE(WaitState(0, sessionstate::kLoggedIn));
  const auto [holidays, levels] = broker->WithBroker([](demo::Broker& b) {
    return std::pair(b.Book().holidays.size(), b.Book().GroupMarginLevels().size());
  });
  ASSERT_GT(levels, 3u) << "more than one page of margin levels";
  CTradeData* store = CTradeData::GetInstance();
  auto allLevels = [store] {
    std::size_t n = 0;
    for (DWORD symbol = 1; symbol <= 40; ++symbol) {
      std::vector<VRM2_SYMBOL_MARGIN_LEVEL> l;
      store->GetMarginLevels(symbol, &l);
      n += l.size();
    }
    return n;
  };
  ASSERT_TRUE(PumpUntil([&] { return allLevels() == levels && IsServerKindKnown(); }));
  EXPECT_EQ(store->HasAccount(80001), 80001u);
  EXPECT_EQ(store->GetGroupInfo().Name, CString(u"demo-fx"));
  EXPECT_EQ(GetAccountKind(), kAccountKindForex);
  EXPECT_EQ(CCurrentUser::GetInstance()->submitDelay, 2);
  EXPECT_EQ(store->CopyHolidaysOfSymbol(u"").size(), holidays);

  // A keep-alive answer is stamped.
  C().m_dwLastKeepAlive[0] = 0;
  vclock::Advance(5000);
  C().m_pSession->KeepLive(store->GetUserInfo().id);
  ASSERT_TRUE(PumpUntil([&] { return C().m_dwLastKeepAlive[0] == GetTickCount(); }));

  // The account logs in elsewhere: the broker ends this session, the user is sent back to login.
  // (Once the start-up requests are answered: a connection closed with requests unread may lose
  // what was sent before the close.)
  ASSERT_TRUE(PumpUntil([&] { return C().m_bMainWindowShown && C().m_bTradeTimeListComplete; }));
  RecordingSessionHandler handler;
  std::unique_ptr<CZkConSession> other(CZkConSession::Open(&handler));
  other->Connect(0, u"127.0.0.1", broker->TradePort(), 0, CString(), 0, CString(), CString());
  ASSERT_TRUE(handler.WaitFor("slot0 s0"));
  VRM2_USERLOGIN login;
  login.loginName = u"80001";
  login.password = u"demo123";
  other->Login2(login);
  ASSERT_TRUE(PumpUntil([&] { return !shell.returns.empty(); }));
  EXPECT_EQ(shell.returns, (std::vector<CString>{u"T26012"}));
  EXPECT_EQ(C().m_nKicked, 1);
  other->Close();
}

TEST_F(DispatcherBrokerTest, ServerTextsReachTheLogAsReceived) {
  StartBroker();
  WriteServers({broker->TradePort()});
  Start(TRUE, 0, "80002", "demo123", u"Demo");
  ASSERT_TRUE(WaitState(0, sessionstate::kLoggedIn));
  ASSERT_TRUE(PumpUntil([] { return CTradeData::GetInstance()->HasAccount(80002) != 0; }));
  C().m_pSession->GetOrderList(0, 80002, 0);
  ASSERT_TRUE(PumpUntil([] { return !CTradeData::GetInstance()->CopyOrders().empty(); }));
  const std::string log = Log();
  EXPECT_NE(log.find("Comment = 回调 5% 买入 %s, Type = 2."), std::string::npos);
  EXPECT_NE(log.find("name(151,152,153,154 圣诞节休市 100% %s)."), std::string::npos);
  EXPECT_EQ(log.find("%%"), std::string::npos) << "nothing doubled";
}

}  // namespace
