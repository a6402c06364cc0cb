// QuotedControllerTest: the trading controller logged in on a test server that only records
// (session 0), with three products: XAUUSD has a quote in the market store, XAGUSD is in the
// dictionary without one, OIL is unknown to the dictionary. Products start without prices, the
// log at level 4 and the journal empty.
#pragma once

#include "ProductsKit.h"
#include "SessionKit.h"
#include "core/DataChangeKind.h"
#include "marketdata/DataInterface.h"
#include "marketdata/State.h"
#include "support/ScriptedListener.h"

namespace quotedkit {

inline constexpr __int64 kWednesday = 1717581600;  // 2024-06-05 10:00 UTC
inline const int kGold = int(PackCode3("101"));
inline const int kSilver = int(PackCode3("102"));
inline const int kOil = int(PackCode3("103"));

class QuotedControllerTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
    Start(FALSE);
    ASSERT_TRUE(ConnectSessionZero(listener.Port()));
    C().m_nSessionState[0] = sessionstate::kLoggedIn;
    CState::GetInstance()->ChangeNetState(NetStateRecord{3, 1, 0});
    SetTradeServerTime(kWednesday);
    // XAUUSD has a quote in the store, XAGUSD is in the dictionary without one, OIL is unknown to it.
    for (auto [id, name, source] : {std::tuple{1u, u"XAUUSD", u"101"}, {2u, u"XAGUSD", u"102"}, {3u, u"OIL", u"103"}}) {
      VRM2_DATA_SYMBOL s = Symbol(id, name, source, 2);
      s.Name2 = name;  // as the symbol list leaves it: the display name
      Load(s);
      TradeAllWeek(id);
    }
    FileDict({Code("101", u"XAUUSD"), Code("102", u"XAGUSD")});
    MarketQuoteRecord quote = fixtures::Quote(kGold);
    ASSERT_TRUE(Market()->SaveOneMarket(kGold, &quote, 1));
    LoginUserInfo user;
    user.id = 1001;
    Store().SetUserInfo(user);
    g_nLogLevel = 4;
    PumpMessages();
    for (ProductEntry* p : Store().GetProducts()) p->buyPrice = p->sellPrice = p->last = 0, p->quoted = p->subscribed = 0;
    home.Write("log/ctl.txt", "");
    journal.clear();
  }
  void TearDown() override {
    CInterfaceSymbol::GetInstance()->Clear();
    CDataInterface::DeleteInstance();
    SessionTest::TearDown();
    SetTradeServerTime(0);
    CData::DeleteInstance();
    CState::DeleteInstance();
  }
  static CMarketData* Market() { return CData::GetInstance()->GetMarketData(); }
  FakeOrderDialogOdd& Odd() { return *static_cast<FakeOrderDialogOdd*>(C().m_pDlgOdd.get()); }
  // The journal since the last call, without the windows' set-up entries.
  ::Journal Calls() {
    ::Journal out;
    for (const std::string& e : journal)
      if (e.rfind("create", 0) != 0 && e.rfind("lang", 0) != 0 && e.rfind("skin", 0) != 0) out.push_back(e);
    journal.clear();
    return out;
  }
  // Frames of a command the listener received so far.
  int Received(WORD command) {
    int n = 0;
    for (const wire::Frame& f : listener.Received()) n += f.command == command;
    return n;
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  void Tick(UINT ms) {
    vclock::Advance(ms);
    PumpMessages();
  }

  ScriptedListener listener{nullptr};
};

}  // namespace quotedkit
