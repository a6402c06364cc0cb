// The broker's journal of what it received: connections and requests of every server in order,
// closes by either side, and the budget that keeps it bounded.
#include "demoserver/BrokerJournal.h"

#include "demoserver/BrokerTestKit.h"

using demo::JournalEntry;
using demo::ServerKind;
using Kind = demo::JournalEntry::Kind;

// Ends one connection from the client side and one from the broker side, then compares the whole
// journal row by row, so a missing, extra or reordered entry fails as surely as a wrong field.
TEST(BrokerJournalTest, RecordsConnectionsAndRequestsInOrder) {
  kit::CoreBroker b;
  const kit::SessionId trade = b.LoggedIn();
  const kit::SessionId message = b.Connect(ServerKind::kMessage);
  // LoggedIn has already left two entries, the opening and the login request, and the message
  // connection a third, so this keepalive lands at index 3.
  b.Request(trade, wire::CMD_KEEPALIVE, 5, wire::KeepLiveRequest{1});
  b.broker->OnDisconnect(message);
  // The broker ends this session itself, so its closing entry has byBroker set; the message
  // session above ended through OnDisconnect and has it clear.
  ASSERT_TRUE(b.Trade().DropAccount(80001));
  const kit::SessionId other = b.Connect();
  // This connection has sent no login, yet its request must appear in the journal like those of a
  // logged-in session.
  b.Request(other, wire::CMD_USER_LOGOUT2, 6, wire::LogoutRequest{80001, 7});

  const struct {
    Kind kind;
    ServerKind server;
    kit::SessionId session;
    WORD command;
    bool byBroker;
  } rows[] = {
      {Kind::kOpened, ServerKind::kTrade, trade, 0, false},
      {Kind::kRequest, ServerKind::kTrade, trade, wire::CMD_USER_LOGIN, false},
      {Kind::kOpened, ServerKind::kMessage, message, 0, false},
      {Kind::kRequest, ServerKind::kTrade, trade, wire::CMD_KEEPALIVE, false},
      {Kind::kClosed, ServerKind::kMessage, message, 0, false},
      {Kind::kClosed, ServerKind::kTrade, trade, 0, true},
      {Kind::kOpened, ServerKind::kTrade, other, 0, false},
      {Kind::kRequest, ServerKind::kTrade, other, wire::CMD_USER_LOGOUT2, false},
  };
  const auto& entries = b.broker->Journal().Entries();
  // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
  ASSERT_EQ(entries.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(entries[i].kind, rows[i].kind) << i;
    EXPECT_EQ(entries[i].server, rows[i].server) << i;
    EXPECT_EQ(entries[i].session, rows[i].session) << i;
    EXPECT_EQ(entries[i].command, rows[i].command) << i;
    EXPECT_EQ(entries[i].byBroker, rows[i].byBroker) << i;
  }
  const std::vector<JournalEntry> logouts = b.broker->Journal().Requests(ServerKind::kTrade, wire::CMD_USER_LOGOUT2);
  ASSERT_EQ(logouts.size(), 1u);
  EXPECT_EQ(logouts[0].sequence, 6u);
  wire::LogoutRequest logout;
  ASSERT_TRUE(wire::Decode(logouts[0].payload, &logout));
  EXPECT_EQ(logout, (wire::LogoutRequest{80001, 7}));
  // The index counts entries of every kind and server from 0, so the trade session's closing is 5,
  // the sixth row above; a search without a match gives -1.
  EXPECT_EQ(b.broker->Journal().IndexOf(Kind::kClosed, trade), 5);
  EXPECT_EQ(b.broker->Journal().IndexOf(Kind::kRequest, trade, wire::CMD_ORDER_ADD), -1);
}

TEST(BrokerJournalTest, KeepsTheNewestWithinItsBudget) {
  demo::BrokerJournal journal;
  const std::size_t extra = 10;
  // Sequences run from 0 to kMaxEntries + 9. Ten entries too many push out sequences 0 to 9, which
  // leaves sequence 10 at the front.
  for (std::size_t i = 0; i < demo::BrokerJournal::kMaxEntries + extra; ++i) {
    journal.Request(ServerKind::kMarket, 1, 0x10, DWORD(i), std::vector<std::uint8_t>(3 * demo::BrokerJournal::kMaxPayload, 1));
  }
  EXPECT_EQ(journal.Entries().size(), demo::BrokerJournal::kMaxEntries);
  EXPECT_EQ(journal.Dropped(), extra);
  EXPECT_EQ(journal.Entries().front().sequence, extra) << "the oldest went first";
  EXPECT_EQ(journal.Entries().back().payload.size(), demo::BrokerJournal::kMaxPayload) << "payloads are cut";
  // Clearing also resets the dropped count, not just the entries.
  journal.Clear();
  EXPECT_TRUE(journal.Entries().empty());
  EXPECT_EQ(journal.Dropped(), 0u);
}
