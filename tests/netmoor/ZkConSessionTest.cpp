/*
 * Follows what a server does, from accepting or closing a connection to sending answers and broken
 * frames, into the calls the session makes on its handler and on the trading store. One Recorder
 * plays both roles, so their calls form a single ordered event list. A test starts a server and a
 * session, connects, triggers the event and waits for the slot that reports it. The wait must come
 * before recorded data is read, because callbacks run on another thread.
 */
#include <gtest/gtest.h>

#include "SessionTestKit.h"
#include "support/RawTcp.h"
#include "support/SessionFixtures.h"

namespace {

using namespace fixtures;
using namespace std::chrono_literals;

class ZkConSessionTest : public ::testing::Test {
 protected:
  Recorder recorder;
  std::unique_ptr<ScriptedServer> server;
  std::unique_ptr<OpenSession> session;

  // Counts the connects made since Start, which is also how many clients the current server should
  // have.
  std::size_t connects = 0;

  void Start(ScriptedServer::Script script = nullptr) {
    // A new server has no clients yet, so the count starts over. Tests that call Start in a loop
    // drop the old session and server themselves first, in that order.
    connects = 0;
    server = std::make_unique<ScriptedServer>(std::move(script));
    session = std::make_unique<OpenSession>(recorder);
  }
  void Connect(int s) {
    ConnectTo(session->session, s, server->Port());
    ASSERT_TRUE(recorder.WaitFor("slot0 s" + std::to_string(s)));
    // Push sends to the latest client the server knows and returns false when there is none, so a
    // test may push only after this wait.
    ASSERT_TRUE(server->WaitForClients(++connects));  // the server side has taken it too
  }
  void TearDown() override {
    session.reset();  // the client first: nothing of it runs after
    server.reset();
  }
};

TEST_F(ZkConSessionTest, ConnectReportsSlot0ForEachSessionAndTheStoreGetsTheAddress) {
  Start();
  Connect(0);
  Connect(1);
  const CString address = CString(u"127.0.0.1:") + CString::FromUtf8(std::to_string(server->Port()));
  // Both sessions connect to the same server, so texts 1 and 6 hold the same address.
  EXPECT_EQ(recorder.texts[1], address);
  EXPECT_EQ(recorder.texts[6], address);
  EXPECT_EQ(recorder.Only({"slot"}), (std::vector<std::string>{"slot0 s0", "slot0 s1"}));
  EXPECT_EQ(recorder.Count("SetText3"), 0);  // the program's slot
}

TEST_F(ZkConSessionTest, ARefusedPortReportsSlot1) {
  Start();
  ConnectTo(session->session, 0, rawtcp::RefusedPort());
  ASSERT_TRUE(recorder.WaitFor("slot1 s0"));
  EXPECT_EQ(recorder.Count("slot0 s0"), 0);
}

TEST_F(ZkConSessionTest, AServerCloseReportsSlot2) {
  Start([](ScriptedServer&, const ScriptedServer::Conn& conn, wire::Frame& f) {
    if (f.command == wire::CMD_USER_LOGIN) ScriptedServer::Answer(conn, f.command, 0, LoginInfo(0));
  });
  Connect(0);
  session->session->Login2(VRM2_USERLOGIN{});
  ASSERT_TRUE(recorder.WaitFor("slot7 s0"));
  // Flag 1 is seen at 1 first, so the 0 after the close is a real change and not a value left from
  // the start.
  EXPECT_EQ(recorder.flags[1], 1);
  server->CloseClients();
  ASSERT_TRUE(recorder.WaitFor("slot2 s0"));
  EXPECT_EQ(recorder.flags[1], 0);
}

TEST_F(ZkConSessionTest, TradeLoginReportsOnlySlot7WithTheWholeRecordAlsoOnFailure) {
  for (BYTE result : {BYTE(0), BYTE(36)}) {
    // The recorder lives through both rounds. Without clearing, slot 7 of the first round would
    // satisfy the wait in the second, and loginInfos would hold two records.
    recorder.events.clear();
    recorder.loginInfos.clear();
    Start([result](ScriptedServer&, const ScriptedServer::Conn& conn, wire::Frame& f) {
      if (f.command == wire::CMD_USER_PHONE_LOGIN) ScriptedServer::Answer(conn, f.command, 0, LoginInfo(result));
    });
    Connect(0);
    session->session->Login2(UserLogin());  // a phone login
    ASSERT_TRUE(recorder.WaitFor("slot7 s0"));
    // This wait is meant to run out: it gives a second report of the same login 100 ms to appear.
    EXPECT_FALSE(recorder.WaitFor("slot7 s0", 2, 100ms));
    EXPECT_EQ(recorder.Count("slot4 s0 " + std::to_string(result)), 0);
    ASSERT_EQ(recorder.loginInfos.size(), 1u);
    EXPECT_EQ(recorder.loginInfos[0], LoginInfo(result));  // comment, token and both items
    EXPECT_EQ(recorder.value, result);
    // The token goes to text 4, and the comment goes to text 5 after conversion from GBK. Both are
    // expected for result 36 as well as for 0.
    EXPECT_EQ(recorder.texts[4], CString(u"0123456789abcdef0123456789ABCDEF"));
    EXPECT_EQ(recorder.texts[5], CString(GbkToWide(LoginInfo().comment)));
    EXPECT_EQ(recorder.flags[1], result == 0 ? 1 : 0);
    session.reset();
    server.reset();
  }
}

TEST_F(ZkConSessionTest, MessageServerLoginReportsSlot4WithTheResultByte) {
  for (BYTE result : {BYTE(0), BYTE(7)}) {
    recorder.events.clear();
    Start([result](ScriptedServer&, const ScriptedServer::Conn& conn, wire::Frame& f) {
      if (f.command == wire::CMD_MSG_LOGIN) ScriptedServer::Answer(conn, f.command, 0, wire::MsgLoginResult{result});
    });
    Connect(1);
    session->session->LoginMsgSvr(1, 99, "token", "80001", "1", "demo");
    ASSERT_TRUE(recorder.WaitFor("slot4 s1 " + std::to_string(result)));
    // Flag 2 does for the message server what flag 1 does for the trade login: it is 1 only when
    // the result is 0. For result 7 the answer is still reported, with flag 2 at 0.
    EXPECT_EQ(recorder.flags[2], result == 0 ? 1 : 0);
    // The login answer reaches the handler through its slot alone and is not queued as a command.
    EXPECT_TRUE(recorder.pushed.empty());
    session.reset();
    server.reset();
  }
}

TEST_F(ZkConSessionTest, MessageServerKeepAliveNoticeAndStatusReachTheirSlots) {
  Start([](ScriptedServer&, const ScriptedServer::Conn& conn, wire::Frame& f) {
    if (f.command == wire::CMD_MSG_KEEPALIVE) conn->Send(f.command, wire::kFrameAnswer, 0, {});
  });
  Connect(1);
  session->session->Keepalive(1);
  ASSERT_TRUE(recorder.WaitFor("slot5 s1"));

  const std::string json = R"({"data":{"title":"公告","lang":"zh_CN","type":{"subcolumn":"3"}}})";
  ASSERT_TRUE(server->Push(wire::CMD_MSG_NOTICE, 0, wire::NoticePush{2, json}));
  ASSERT_TRUE(server->Push(wire::CMD_MSG_STATUS_CODE, 0, wire::StatusCode{0x1F}));
  // The status was sent after the notice on the same connection, so once slot 3 is seen the notice
  // has been handled too.
  ASSERT_TRUE(recorder.WaitFor("slot3 0x1F"));
  ASSERT_EQ(recorder.notices.size(), 1u);
  EXPECT_EQ(recorder.notices[0], json);  // read as a zero-terminated buffer
  EXPECT_EQ(recorder.Only({"slot8", "push"}), std::vector<std::string>{"slot8 2"});
}

TEST_F(ZkConSessionTest, EachAnswerIsPushedThenSlot6InArrivalOrder) {
  Start();
  Connect(0);
  // Push marks a frame with sequence 0 as a push and one with another sequence as an answer, so
  // the three frames here cover both kinds.
  ASSERT_TRUE(server->Push(wire::CMD_SERVER_GET_TIME, 0, wire::ServerTime{1717200000}));
  ASSERT_TRUE(server->Push(wire::CMD_ORDER_ADD, 41, Order(41)));
  ASSERT_TRUE(server->Push(wire::CMD_SIMPLE_RESPONSE, 42, SimpleResponse()));
  ASSERT_TRUE(recorder.WaitFor("slot6", 3));
  // The store gets the server time before the command is pushed, and slot 6 follows each push, so
  // a handler woken by slot 6 finds its command already queued.
  EXPECT_EQ(recorder.Only({"push", "slot6", "SetServerTime"}),
            (std::vector<std::string>{"SetServerTime 1717200000", "push 0x100D seq 0", "slot6",
                                      "push 0x1701 seq 41", "slot6", "push 0x4001 seq 42", "slot6"}));
  // Recorder owns the pushed commands and keeps them in arrival order. The casts check that each
  // command id produced the matching class, not just the right number.
  auto* time = dynamic_cast<vrm2::CServerGetTimeAckCmd*>(recorder.pushed[0].get());
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->time, 1717200000);
  auto* order = dynamic_cast<vrm2::CPendOrderAckCmd*>(recorder.pushed[1].get());
  ASSERT_NE(order, nullptr);
  VRM2_DATA_ORDER got;
  ASSERT_TRUE(order->GetOrderInfo(got));
  EXPECT_EQ(got, Order(41));
  auto* response = dynamic_cast<vrm2::CSimpleResponseAckCmd*>(recorder.pushed[2].get());
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(static_cast<const VRM2_SIMPLE_RESPONSE&>(*response), SimpleResponse());
}

TEST_F(ZkConSessionTest, AnUnknownCommandIsDroppedAndTheSessionGoesOn) {
  Start();
  Connect(0);
  ASSERT_TRUE(server->PushRaw(0x7777, 0, {1, 2, 3}));
  // The known command behind the unknown one is a marker: when it arrives, 0x7777 has already been
  // passed over and the connection is still alive.
  ASSERT_TRUE(server->PushRaw(wire::CMD_KEEPALIVE, 0, {}));
  ASSERT_TRUE(recorder.WaitFor("push 0x1009 seq 0"));
  EXPECT_EQ(recorder.Only({"push", "slot2"}), std::vector<std::string>{"push 0x1009 seq 0"});
}

// A frame the client must not take: the session ends (slot 2) and nothing reaches the store.
TEST_F(ZkConSessionTest, AnOversizedOrMalformedFrameEndsTheSession) {
  // length is written to the header as given, apart from the real payload size, so a frame can
  // announce more bytes than it sends.
  auto frame = [](DWORD length, WORD cmd, Bytes payload) {
    Bytes bytes(wire::kFrameHeaderSize);
    wire::WriteFrameHeader({length, cmd, wire::kFramePush, 0}, bytes.data());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
  };
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // The first frame announces one byte over the limit and sends no payload, so the header alone
  // has to condemn it. The other three give their true lengths, so they pass the framing and fail
  // only when the payload is decoded for its command.
  const Case cases[] = {
      {"length above 4 MiB", frame(wire::kMaxFramePayload + 1, wire::CMD_ORDER_ADD, {})},
      {"order answer of three bytes", frame(3, wire::CMD_ORDER_ADD, {1, 2, 3})},
      {"keep-alive answer with a payload", frame(1, wire::CMD_KEEPALIVE, {0})},
      {"login answer cut short", frame(2, wire::CMD_USER_LOGIN, {1, 2})},
  };
  for (const Case& c : cases) {
    // Each case has its own recorder, so the exact event list below starts empty. It is declared
    // before the session that reports to it and is therefore destroyed after it.
    Recorder rec;
    rawtcp::BytesServer raw(c.bytes);
    OpenSession s(rec);
    ConnectTo(s.session, 0, raw.Port());
    ASSERT_TRUE(rec.WaitFor("slot2 s0")) << c.name;
    EXPECT_EQ(rec.Only({"slot", "push"}), (std::vector<std::string>{"slot0 s0", "slot2 s0"})) << c.name;
    EXPECT_TRUE(rec.pushed.empty()) << c.name;
  }
}

}  // namespace
