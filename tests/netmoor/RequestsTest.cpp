/*
 * Calls the session's request methods and compares the frame that reaches a scripted server with
 * the expected command, sequence and payload. The table runs in order over two live connections,
 * and each row waits for its own frame before the next one is called, so the latest frame belongs
 * to the row being checked. A separate test covers a request made while its session is not
 * connected.
 */
#include <gtest/gtest.h>

#include <functional>

#include "SessionTestKit.h"
#include "support/SessionFixtures.h"

namespace {

using namespace fixtures;

// True when the payload decodes to exactly `expected`.
template <class T>
std::function<bool(const Bytes&)> Is(const T& expected) {
  // expected is captured by value: the rows build their requests as temporaries, which are gone by
  // the time the payload is checked.
  return [expected](const Bytes& payload) {
    T got;
    // A payload that does not decode gives false, so the row fails without got being compared.
    return wire::Decode(payload, &got) && got == expected;
  };
}

std::function<bool(const Bytes&)> Empty() {
  return [](const Bytes& payload) { return payload.empty(); };
}

// Each operation sends one frame with the command id of the answer it provokes; the sequence is
// the request id where the call carries one.
TEST(ZkConSessionRequests, EachOperationSendsItsCommandSequenceAndPayload) {
  VRM2_USERLOGIN accountLogin = UserLogin();
  // The login type picks the command: with 0 Login2 sends 0x1307, while the fixture's unchanged
  // record is a phone login and goes out as 0x1314.
  accountLogin.loginType = 0;
  VRM2_DATA_ORDER close = Order(42);
  // Type 8 makes PendOrder send 0x1702 in place of 0x1701; the payload keeps the same request
  // type.
  close.type = 8;
  struct Row {
    const char* name;
    int session;
    std::function<void(CZkConSession*)> call;
    WORD cmd;
    DWORD seq;
    std::function<bool(const Bytes&)> payload;
  };
  // Command ids are written as numbers, so a changed constant in wire shows up as a failure. A
  // request id can travel twice: CancelOrder puts 44 in both the sequence and the payload.
  // KeepLive(42) carries its number in the payload alone and has sequence 0. The stamped rows pass
  // a trailing time that must arrive in the payload; without it the field must keep its default.
  const Row rows[] = {
      {"Login2", 0, [&](CZkConSession* s) { s->Login2(accountLogin); }, 0x1307, 0, Is(accountLogin)},
      {"Login2 phone", 0, [](CZkConSession* s) { s->Login2(UserLogin()); }, 0x1314, 0, Is(UserLogin())},
      {"InitLoginInfo", 0, [](CZkConSession* s) { s->InitLoginInfo(); }, 0x1309, 0, Empty()},
      {"KeepLive", 0, [](CZkConSession* s) { s->KeepLive(42); }, 0x1009, 0, Is(wire::KeepLiveRequest{42})},
      {"GetServerTime", 0, [](CZkConSession* s) { s->GetServerTime(0); }, 0x100D, 0, Empty()},
      {"LogOut2", 0, [](CZkConSession* s) { s->LogOut2(80001, 3); }, 0x1315, 0, Is(wire::LogoutRequest{80001, 3})},
      {"GetGroupSymbolList", 0, [](CZkConSession* s) { s->GetGroupSymbolList(0, 7, 40); }, 0x1208, 0,
       Is(wire::ListRequest{7, 40})},
      {"GetGroupTradeTimeList", 0, [](CZkConSession* s) { s->GetGroupTradeTimeList(0, 7, 41); }, 0x120C, 0,
       Is(wire::ListRequest{7, 41})},
      {"GetMarginLevelList", 0, [](CZkConSession* s) { s->GetMarginLevelList(0, 7, 42); }, 0x1224, 0,
       Is(wire::ListRequest{7, 42})},
      {"GetMarginLevelBatchUpdateList", 0, [](CZkConSession* s) { s->GetMarginLevelBatchUpdateList(0, 101, 3); },
       0x3207, 0, Is(wire::ListRequest{101, 3})},
      {"GetOrderList", 0, [](CZkConSession* s) { s->GetOrderList(0, 80001, 10); }, 0x1705, 0,
       Is(wire::ListRequest{80001, 10})},
      {"GetPositionList", 0, [](CZkConSession* s) { s->GetPositionList(0, 80001, 11); }, 0x1905, 0,
       Is(wire::ListRequest{80001, 11})},
      {"GetDealTodayList", 0, [](CZkConSession* s) { s->GetDealTodayList(80001, 12); }, 0x1807, 0,
       Is(wire::ListRequest{80001, 12})},
      {"PendOrder", 0, [](CZkConSession* s) { s->PendOrder(0, Order(41)); }, 0x1701, 41,
       Is(wire::PendOrderRequest{0, Order(41)})},
      {"PendOrder close", 0, [&](CZkConSession* s) { s->PendOrder(0, close); }, 0x1702, 42,
       Is(wire::PendOrderRequest{0, close})},
      {"UpdateOrder", 0, [](CZkConSession* s) { s->UpdateOrder(Order(43)); }, 0x1708, 43, Is(Order(43))},
      {"CancelOrder", 0, [](CZkConSession* s) { s->CancelOrder(9001, 80001, 44, 7); }, 0x1709, 44,
       Is(wire::CancelOrderRequest{9001, 80001, 44, 7})},
      {"CancelOrder stamped", 0, [](CZkConSession* s) { s->CancelOrder(9001, 80001, 44, 7, 1717581600); }, 0x1709, 44,
       Is(wire::CancelOrderRequest{9001, 80001, 44, 7, 1717581600})},
      {"UpdatePosition", 0, [](CZkConSession* s) { s->UpdatePosition(Position(), 45); }, 0x1902, 45,
       Is(wire::UpdatePositionRequest{45, Position()})},
      {"UpdatePosition stamped", 0, [](CZkConSession* s) { s->UpdatePosition(Position(), 45, 1717581600); }, 0x1902, 45,
       Is(wire::UpdatePositionRequest{45, Position(), 1717581600})},
      {"LoginMsgSvr", 1, [](CZkConSession* s) { s->LoginMsgSvr(1, 1234567890123ull, "tok", "80001", "1", "real"); },
       0x6001, 0, Is(wire::MsgLoginRequest{1234567890123ull, "tok", "80001", "1", "real"})},
      {"Keepalive", 1, [](CZkConSession* s) { s->Keepalive(1); }, 0x6002, 0, Empty()},
  };

  Recorder recorder;
  ScriptedServer server;
  OpenSession session(recorder);
  ConnectTo(session.session, 0, server.Port());
  ConnectTo(session.session, 1, server.Port());
  // Both sessions must be up before the first row, because a request on an unconnected session is
  // dropped and its row would wait in vain.
  ASSERT_TRUE(recorder.WaitFor("slot0 s0") && recorder.WaitFor("slot0 s1"));
  ASSERT_TRUE(server.WaitForClients(2));

  std::size_t sent = 0;
  for (const Row& row : rows) {
    row.call(session.session);
    // The server counts frames from both connections together, so the first row waits for 1, the
    // second for 2, and so on. A new row must send exactly one frame, or the rows after it would
    // be checked against the wrong one.
    ASSERT_TRUE(server.WaitForFrames(++sent)) << row.name;
    const wire::Frame frame = server.Received().back();
    EXPECT_EQ(frame.command, row.cmd) << row.name;
    EXPECT_EQ(frame.flags, 0) << row.name;
    EXPECT_EQ(frame.sequence, row.seq) << row.name;
    EXPECT_TRUE(row.payload(frame.payload)) << row.name;
  }
}

TEST(ZkConSessionRequests, ARequestOnASessionThatIsNotConnectedIsDropped) {
  Recorder recorder;
  ScriptedServer server;
  OpenSession session(recorder);
  ConnectTo(session.session, 1, server.Port());
  ASSERT_TRUE(recorder.WaitFor("slot0 s1"));
  session->PendOrder(0, Order(41));  // session 0 is not connected
  // This request serves as a marker. Had the order gone out over the connected session, it would
  // have been sent earlier and would stand first in the received frames, or make their number 2.
  session->Keepalive(1);
  ASSERT_TRUE(server.WaitForFrames(1));
  EXPECT_EQ(server.Received()[0].command, wire::CMD_MSG_KEEPALIVE);
  EXPECT_EQ(server.Received().size(), 1u);
}

}  // namespace
