// The admin interface as text: each command line, its reply and what it did.
#include <gtest/gtest.h>

#include <functional>

#include "BrokerTestKit.h"
#include "demoserver/AdminCommands.h"

namespace {

using namespace kit;
using namespace wire;

TEST(AdminCommands, EachLineRepliesAndActs) {
  const struct {
    const char* line;
    const char* reply;
    WORD pushed;  // the first frame it sends to the logged-in 80001, 0 for none
  } cases[] = {
      {"ignore-logins 30", "ok", 0},
      {"drop 80001", "ok", 0},
      {"drop 80002", "error: account 80002 is not logged in", 0},
      {"disable 80001", "ok", CMD_ACCOUNT_GET},
      {"enable 80001", "ok", CMD_ACCOUNT_GET},
      {"enable 79999", "error: no account 79999", 0},
      {"force-logout 80001 3", "ok", CMD_USER_FORCE_LOGOUT},
      {"force-logout 80001", "ok", CMD_USER_FORCE_LOGOUT},
      {"delete-symbol XAUUSD", "ok", CMD_SYMBOL_DELETE},
      {"delete-symbol NOPE", "error: no symbol NOPE", 0},
      {"status-code 31", "ok 0", 0},
      {"drop-next 80001 before", "ok", 0},
      {"drop-next 80001 after", "ok", 0},
      {"drop-next 80001 off", "ok", 0},
      {"drop-next 80001 hold", "ok", 0},
      {"drop-next 80001 silent", "ok", 0},
      {"drop-next 80001 sideways", "error: drop-next takes before, after, hold, silent or off", 0},
      {"release-held", "ok 0", 0},
      {"book 80001", "ok {\"positions\":[],\"orders\":[],\"deals\":[]}", 0},
      {"book 79999", "error: no account 79999", 0},
      {"book", "error: unknown or malformed command: book", 0},
      {"drop-next 80001", "error: unknown or malformed command: drop-next 80001", 0},
      {"drop", "error: unknown or malformed command: drop", 0},
      {"drop eighty", "error: unknown or malformed command: drop eighty", 0},
      {"ignore-logins -1", "error: unknown or malformed command: ignore-logins -1", 0},
      {"reboot now", "error: unknown or malformed command: reboot now", 0},
      {"   ", "error: empty command", 0},
  };
  for (const auto& c : cases) {
    CoreBroker b;
    b.LoggedIn();
    EXPECT_EQ(demo::RunAdminCommand(*b.broker, c.line), c.reply) << c.line;
    const std::vector<Sent> sent = b.Take();
    if (c.pushed) {
      ASSERT_FALSE(sent.empty()) << c.line;
      EXPECT_EQ(sent[0].cmd, c.pushed) << c.line;
    } else {
      EXPECT_TRUE(sent.empty()) << c.line;
    }
  }
}

TEST(AdminCommands, IgnoredLoginsAndDropsTakeEffect) {
  CoreBroker b;
  b.LoggedIn();
  ASSERT_EQ(demo::RunAdminCommand(*b.broker, "drop 80001"), "ok");
  EXPECT_EQ(b.out.dropped.size(), 1u);
  EXPECT_FALSE(b.Trade().IsOnline(80001));
  ASSERT_EQ(demo::RunAdminCommand(*b.broker, "ignore-logins 5"), "ok");
  VRM2_USERLOGIN login;
  login.loginName = u"80001";
  login.password = u"demo123";
  const SessionId s = b.Connect();
  b.Request(s, CMD_USER_LOGIN, 0, login);
  EXPECT_TRUE(b.Take().empty());
  ASSERT_EQ(demo::RunAdminCommand(*b.broker, "ignore-logins 0"), "ok");
  b.Request(s, CMD_USER_LOGIN, 0, login);
  EXPECT_EQ(b.Take().size(), 1u);
}

// The connection of the next trading request drops before the broker executes it (the book is
// unchanged) or after it executed it (the book holds the result); either way nothing is answered.
// Only the next request: the one after it is served as always.
TEST(AdminCommands, TheNextRequestDropsItsConnectionBeforeOrAfterExecuting) {
  const struct {
    const char* line;
    std::size_t positions;
  } cases[] = {{"drop-next 80001 before", 0}, {"drop-next 80001 after", 1}};
  for (const auto& c : cases) {
    CoreBroker b;
    const SessionId first = b.LoggedIn();
    ASSERT_EQ(demo::RunAdminCommand(*b.broker, c.line), "ok");
    b.Request(first, CMD_ORDER_ADD, 7, PendOrderRequest{0, CoreBroker::Market(u"XAUUSD", 1, 0.10)});
    EXPECT_TRUE(b.Take().empty()) << c.line;
    EXPECT_EQ(b.out.dropped, std::vector<SessionId>{first}) << c.line;
    EXPECT_FALSE(b.Trade().IsOnline(80001));
    EXPECT_EQ(b.Book().positions.size(), c.positions) << c.line;
    // Logged in again: the next order is executed and answered.
    const SessionId second = b.LoggedIn();
    b.Open(second, CoreBroker::Market(u"XAUUSD", 1, 0.10), 8);
    EXPECT_EQ(b.Book().positions.size(), c.positions + 1) << c.line;
    EXPECT_EQ(b.out.dropped.size(), 1u);
  }
  // Disarmed, nothing drops.
  CoreBroker b;
  const SessionId s = b.LoggedIn();
  ASSERT_EQ(demo::RunAdminCommand(*b.broker, "drop-next 80001 before"), "ok");
  ASSERT_EQ(demo::RunAdminCommand(*b.broker, "drop-next 80001 off"), "ok");
  b.Open(s, CoreBroker::Market(u"XAUUSD", 1, 0.10), 7);
  EXPECT_TRUE(b.out.dropped.empty());
}

// A silent broker keeps the connection and answers the lists, but the armed request is neither
// executed nor answered, and nothing of it stays to be run later; the next order on the same
// connection is executed and answered as always.
TEST(AdminCommands, ASilentRequestIsNeverAnsweredNorBookedAndTheNextOneIs) {
  CoreBroker b;
  const SessionId s = b.LoggedIn();
  ASSERT_EQ(demo::RunAdminCommand(*b.broker, "drop-next 80001 silent"), "ok");
  b.Request(s, CMD_ORDER_ADD, 7, PendOrderRequest{0, CoreBroker::Market(u"XAUUSD", 1, 0.20)});
  EXPECT_TRUE(b.Take().empty()) << "the silent request was answered";
  EXPECT_TRUE(b.out.dropped.empty()) << "the connection went";
  EXPECT_TRUE(b.Trade().IsOnline(80001));
  EXPECT_TRUE(b.Book().positions.empty()) << "the silent request was executed";
  EXPECT_EQ(demo::RunAdminCommand(*b.broker, "release-held"), "ok 0") << "the silent request was kept";
  EXPECT_TRUE(b.Book().positions.empty());
  b.Request(s, CMD_POSITION_LIST, 0, ListRequest{80001, 0});
  const std::vector<Sent> listed = b.Take();
  ASSERT_FALSE(listed.empty()) << "the lists went unanswered too";
  EXPECT_EQ(listed.back().session, s);
  const _st_Data2_Pos opened = b.Open(s, CoreBroker::Market(u"XAUUSD", 1, 0.30), 9);
  ASSERT_EQ(b.Book().positions.size(), 1u);
  EXPECT_EQ(opened.volume, 0.30);
  EXPECT_TRUE(b.out.dropped.empty());
}

// A held request waits in the broker while its connection is gone; released, it is executed and
// what it opened reaches the account's new session as pushes (sequence 0), deal before position,
// while nothing goes to the gone connection. The book command lists what it booked.
TEST(AdminCommands, AHeldRequestRunsWhenReleasedAndItsFillReachesTheNewSession) {
  CoreBroker b;
  const SessionId first = b.LoggedIn();
  ASSERT_EQ(demo::RunAdminCommand(*b.broker, "drop-next 80001 hold"), "ok");
  b.Request(first, CMD_ORDER_ADD, 7, PendOrderRequest{0, CoreBroker::Market(u"XAUUSD", 1, 0.20)});
  EXPECT_TRUE(b.Take().empty());
  EXPECT_EQ(b.out.dropped, std::vector<SessionId>{first});
  EXPECT_TRUE(b.Book().positions.empty()) << "held, not executed";
  const SessionId second = b.LoggedIn();
  ASSERT_EQ(demo::RunAdminCommand(*b.broker, "release-held"), "ok 1");
  ASSERT_EQ(b.Book().positions.size(), 1u);
  const _st_Data2_Pos& opened = b.Book().positions.begin()->second;
  const std::vector<Sent> sent = b.Take();
  std::vector<WORD> commands;
  for (const Sent& s : sent) {
    EXPECT_EQ(s.session, second) << "0x" << std::hex << s.cmd;
    EXPECT_EQ(s.seq, 0u) << "a push, not an answer";
    commands.push_back(s.cmd);
  }
  ASSERT_EQ(commands, (std::vector<WORD>{CMD_ACCOUNT_UPDATE, CMD_DEAL_ADD, CMD_POSITION_ADD}));
  EXPECT_EQ(sent[1].As<VRM2_DATA_DEAL>().posid, opened.PositionId);
  EXPECT_EQ(sent[2].As<_st_Data2_Pos>().PositionId, opened.PositionId);
  EXPECT_EQ(demo::RunAdminCommand(*b.broker, "release-held"), "ok 0") << "run once";
  // The book as the admin interface tells it: the position and its opening deal.
  const std::string book = demo::RunAdminCommand(*b.broker, "book 80001");
  const std::string id = std::to_string(opened.PositionId);
  EXPECT_EQ(book.rfind("ok {\"positions\":[{\"id\":" + id + ",\"symbol\":\"XAUUSD\",\"side\":1,\"lots\":0.2,", 0), 0u) << book;
  EXPECT_NE(book.find("\"orders\":[],\"deals\":[{\"id\":"), std::string::npos) << book;
  EXPECT_NE(book.find("\"position\":" + id + ",\"symbol\":\"XAUUSD\",\"side\":1,\"reason\":1,\"lots\":0.2,"), std::string::npos) << book;
}

}  // namespace
