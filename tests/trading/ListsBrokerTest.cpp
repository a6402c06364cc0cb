// The road from login to the main window against the demo broker: the symbol and trade-time lists
// fetched page by page and cached, taken from the cache at the next login, fetched again when the
// broker's catalogue changes.
#include "SessionKit.h"
#include "demoserver/Catalogue.h"
#include "trading/InterfaceSymbol.h"
#include "trading/ProductSettings.h"

namespace {

using ListsBrokerTest = SessionTest;

// Only request entries recorded by the trade server count, so pushes, answers and traffic at other
// servers cannot disturb the page counts expected below.
int CountRequests(const std::deque<demo::JournalEntry>& journal, WORD command) {
  return int(std::count_if(journal.begin(), journal.end(), [command](const demo::JournalEntry& e) {
    return e.kind == demo::JournalEntry::Kind::kRequest && e.server == demo::ServerKind::kTrade && e.command == command;
  }));
}

TEST_F(ListsBrokerTest, ListsAreFetchedOnceAndThenComeFromTheCache) {
  StartBroker([](demo::BrokerSetup& setup) { setup.pageSize = 5; });
  WriteServers({broker->TradePort()});
  const std::size_t catalogue = demo::CatalogueProducts().size();
  const struct {
    const char* login;
    bool changeCatalogue;  // before the login
    bool fetches;
    std::size_t products;
  } logins[] = {
      {"first: fetched page by page and saved", false, true, catalogue},
      {"second: from the cache", false, false, catalogue},
      {"after a catalogue change: fetched again", true, true, catalogue + 1},
  };
  for (const auto& l : logins) {
    if (l.changeCatalogue) {
      // The change goes in before the journal is cleared and before the login, so this row's login
      // meets a catalogue that no longer matches the cached lists.
      broker->WithBroker([](demo::Broker& b) {
        VRM2_DATA_SYMBOL extra = *b.Book().FindSymbolByName(u"XAUUSD");
        extra.id = 0;
        extra.Name = extra.DipName = u"XAUUSD2";
        extra.Source = u"109";
        return b.Trade().AddSymbol(extra);
      });
    }
    // Each row counts from an empty journal; otherwise the second login, which must show no list
    // requests, would still see those of the first.
    broker->WithBroker([](demo::Broker& b) {
      b.Journal().Clear();
      return true;
    });
    Start(TRUE, 0, "80001", "demo123", u"Demo");
    // The pointer is tested before the flag, so polling with no dialog yet just goes on waiting.
    ASSERT_TRUE(PumpUntil([&] { return g_pPellantDlg && g_pPellantDlg->m_bMainWindowShown; }, 20000)) << l.login;
    // The trade times go on arriving after the main window is shown.
    if (l.fetches) { ASSERT_TRUE(PumpUntil([&] { return g_pPellantDlg->m_bTradeTimeListComplete != 0; })) << l.login; }
    PumpMessages();
    const std::deque<demo::JournalEntry> journal = Journal();
    const int symbolPages = CountRequests(journal, wire::CMD_GROUP_SYMBOL_LIST);
    if (l.fetches) {
      // Adding 4 before dividing by 5 rounds up to whole pages: 11 products need (11 + 4) / 5 = 3
      // requests, 10 need 2.
      EXPECT_EQ(symbolPages, int((l.products + 4) / 5)) << l.login;
      EXPECT_GE(CountRequests(journal, wire::CMD_GROUP_TRADETIME_LIST), 1) << l.login;
    } else {
      EXPECT_EQ(symbolPages, 0) << l.login;
      EXPECT_EQ(CountRequests(journal, wire::CMD_GROUP_TRADETIME_LIST), 0) << l.login;
    }
    // Positions, orders and today's deals are expected once at every login, whether the symbol
    // lists came from the cache or from the broker.
    for (WORD list : {wire::CMD_POSITION_LIST, wire::CMD_ORDER_LIST, wire::CMD_DEAL_TODAY_LIST})
      EXPECT_EQ(CountRequests(journal, list), 1) << l.login << " 0x" << std::hex << list;
    EXPECT_EQ(CInterfaceSymbol::GetInstance()->Count(), l.products) << l.login;
    EXPECT_EQ(ProductSettingsMap::Instance().Size(), l.products) << l.login;
    // This lookup takes the source code "101", while FindProduct on the next line takes the
    // product's name.
    ASSERT_TRUE(CTradeData::GetInstance()->FindProductByName("101")) << l.login;
    EXPECT_EQ(CTradeData::GetInstance()->FindProduct("XAUUSD")->symbol, CInterfaceSymbol::GetInstance()->Find(1));
    EXPECT_FALSE(CTradeData::GetInstance()->CopyTradeTimesOfSymbol(1).empty()) << l.login;
    EXPECT_EQ(std::count(links.begin(), links.end(), std::pair(2, 1)), 1) << "the main window was shown once";
    // The session is ended so that the next row makes a complete login, and the collected links
    // are dropped because the count above must cover one login.
    ShutdownTrade();
    links.clear();
  }
}

}  // namespace
