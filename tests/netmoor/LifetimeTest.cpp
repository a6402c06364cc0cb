/*
 * Exercises the end of a session's life: disconnecting, closing, opening again, and connects that
 * fail directly or through a proxy. Callbacks arrive on an I/O thread, so the tests first wait for
 * an event that proves the session is running, then act, then check that the event count stands
 * still. Refusals and proxy errors are also looked up in the log, which a sink collects in g_log
 * under g_logLock.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "SessionTestKit.h"
#include "platform/win/LogSink.h"
#include "support/RawTcp.h"
#include "support/TunnelProxyStub.h"

namespace {

using namespace std::chrono_literals;

// Linux lists one entry per thread of the process in /proc/self/task; names starting with a dot
// are the directory links and are skipped. If the directory cannot be opened the result is 0.
int ThreadCount() {
  int n = 0;
  if (DIR* dir = ::opendir("/proc/self/task")) {
    while (const dirent* e = ::readdir(dir))
      if (e->d_name[0] != '.') ++n;
    ::closedir(dir);
  }
  return n;
}

// Keeps sending keep-alive answers to every client while it lives.
struct Pusher {
  explicit Pusher(ScriptedServer& server) : thread([&server, this] {
    while (!stop) {
      for (const auto& client : server.Clients()) client->Send(wire::CMD_MSG_KEEPALIVE, wire::kFrameAnswer, 0, {});
      std::this_thread::sleep_for(1ms);
    }
  }) {}
  // stop has to be set before the join, or the loop would never end. The server is held by
  // reference, so a Pusher must be declared after its server and thus be destroyed before it.
  ~Pusher() {
    stop = true;
    thread.join();
  }
  // Members are initialized in declaration order, so stop must stay above thread: the new thread
  // reads it at once.
  std::atomic<bool> stop{false};
  std::thread thread;
};

// The log lines of the platform libraries, for the refusals.
std::vector<std::string> g_log;
// The sink may write from a session's thread while the test searches the lines, so both sides take
// this lock.
std::mutex g_logLock;
void CaptureLog() {
  vlog::Sink sink;
  sink.enabled = [](int) { return true; };
  sink.write = [](int, const CString& line) {
    std::lock_guard<std::mutex> lock(g_logLock);
    g_log.push_back(line.ToUtf8());
  };
  vlog::SetSink(sink);
}
bool Logged(const std::string& part) {
  std::lock_guard<std::mutex> lock(g_logLock);
  for (const std::string& line : g_log)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

TEST(ZkConSessionLifetime, NoCallbackOfADisconnectedSessionArrivesAlthoughTheServerKeepsSending) {
  Recorder recorder;
  ScriptedServer server;
  OpenSession session(recorder);
  ConnectTo(session.session, 0, server.Port());
  ASSERT_TRUE(recorder.WaitFor("slot0 s0"));
  ASSERT_TRUE(server.WaitForClients(1));
  Pusher pusher(server);
  // Twenty answers show that the stream is flowing, so the silence after Disconnect is not just a
  // slow start.
  ASSERT_TRUE(recorder.WaitFor("slot5 s0", 20));

  session->Disconnect(0);
  // The count is taken right after Disconnect returns, so a callback that slips through later
  // raises it and fails the comparison.
  const std::size_t after = recorder.EventCount();
  std::this_thread::sleep_for(300ms);  // the server goes on sending meanwhile
  EXPECT_EQ(recorder.EventCount(), after);
  // A disconnect by the client is not reported as slot 2, the report of a server close, yet the
  // store still gets flag 1 cleared.
  EXPECT_EQ(recorder.Count("slot2 s0"), 0);
  EXPECT_EQ(recorder.flags[1], 0);
}

TEST(ZkConSessionLifetime, DisconnectWaitsForACallbackInProgress) {
  Recorder recorder;
  ScriptedServer server;
  OpenSession session(recorder);
  std::atomic<bool> finished{false};
  // The event is recorded before this handler runs, so the test reaches Disconnect while the
  // handler still sleeps. If Disconnect did not wait, finished would still be false when it is
  // checked.
  recorder.onConnected = [&](int) {
    std::this_thread::sleep_for(300ms);  // a slow handler
    finished = true;
  };
  ConnectTo(session.session, 0, server.Port());
  ASSERT_TRUE(recorder.WaitFor("slot0 s0"));  // recorded as the callback starts
  session->Disconnect(0);
  EXPECT_TRUE(finished);
}

TEST(ZkConSessionLifetime, CloseEndsTheThreadAndNothingArrivesAfterward) {
  Recorder recorder;
  ScriptedServer server;
  // Taken after the server has started and before the session opens, so the difference shows only
  // what the session adds.
  const int before = ThreadCount();
  OpenSession session(recorder);
  ConnectTo(session.session, 0, server.Port());
  ConnectTo(session.session, 1, server.Port());
  ASSERT_TRUE(recorder.WaitFor("slot0 s0") && recorder.WaitFor("slot0 s1"));
  EXPECT_EQ(ThreadCount(), before + 1);  // one I/O thread for both sessions
  ASSERT_TRUE(server.WaitForClients(2));
  Pusher pusher(server);
  ASSERT_TRUE(recorder.WaitFor("slot5 s0", 10) && recorder.WaitFor("slot5 s1", 10));

  session->Close();
  EXPECT_EQ(ThreadCount(), before + 1);  // the pusher's thread, still sending; the I/O thread is gone
  const std::size_t after = recorder.EventCount();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(recorder.EventCount(), after);
}

TEST(ZkConSessionLifetime, OpenAndConnectWorkAfterClose) {
  Recorder recorder;
  ScriptedServer server;
  OpenSession session(recorder);
  ConnectTo(session.session, 0, server.Port());
  ASSERT_TRUE(recorder.WaitFor("slot0 s0"));
  session->Close();

  ConnectTo(session.session, 0, server.Port());
  // The recorder keeps the event of the first connect, so the second one is proved by a count of
  // 2.
  ASSERT_TRUE(recorder.WaitFor("slot0 s0", 2));
  session->KeepLive(42);
  ASSERT_TRUE(server.WaitForFrames(1));

  // A second session object with its own recorder must connect while the first one is still open.
  Recorder second;
  OpenSession another(second);
  ConnectTo(another.session, 0, server.Port());
  ASSERT_TRUE(second.WaitFor("slot0 s0"));
}

TEST(ZkConSessionLifetime, AConnectThatNeverAnswersReturnsAtOnceAndFailsAfterTheTimeOut) {
  rawtcp::SilentPort silent;
  Recorder recorder;
  OpenSession session(recorder);
  constexpr auto kTimeOut = 400ms;
  session->SetConnectTimeout(int(kTimeOut.count()));
  const auto start = std::chrono::steady_clock::now();
  ConnectTo(session.session, 0, silent.Port());
  // Back before the time-out could have run out, on a loaded machine too: the call did not wait for
  // the connect.
  EXPECT_LT(std::chrono::steady_clock::now() - start, kTimeOut);
  ASSERT_TRUE(recorder.WaitFor("slot1 s0"));
  // The lower bound is 50 ms under the 400 ms time-out, which leaves room for timer rounding but
  // still rules out an immediate failure.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 350ms);
  EXPECT_EQ(recorder.Count("slot0 s0"), 0);
}

TEST(ZkConSessionLifetime, DisconnectAndCloseAreRefusedInsideACallback) {
  CaptureLog();
  Recorder recorder;
  ScriptedServer server;
  OpenSession session(recorder);
  // Disconnect waits for a callback in progress, so a call from inside one would wait for itself.
  // The session must refuse both calls and stay connected.
  recorder.onConnected = [&](int) {
    session->Disconnect(0);
    session->Close();
  };
  ConnectTo(session.session, 0, server.Port());
  ASSERT_TRUE(recorder.WaitFor("slot0 s0"));
  ASSERT_TRUE(server.WaitForClients(1));
  ASSERT_TRUE(server.PushRaw(wire::CMD_KEEPALIVE, 0, {}));
  ASSERT_TRUE(recorder.WaitFor("slot6"));  // still connected
  EXPECT_TRUE(Logged("Disconnect called from a session callback; refused"));
  EXPECT_TRUE(Logged("Close called from a session callback; refused"));
  // The lambda refers to session, so it is removed before that object goes out of scope.
  recorder.onConnected = nullptr;
  vlog::SetSink({});
}

// The trade connection through a proxy of either kind: frames travel both ways through the
// tunnel; a proxy that refuses the credentials, or is not there, reports a failed connect and
// nothing reaches the server directly.
TEST(ZkConSessionLifetime, AProxyOfEitherKindCarriesTheSessionAndAFailingOneNeverGoesDirect) {
  using Kind = TunnelProxyStub::Kind;
  // A refused password and a missing one end alike with the HTTP proxy. With SOCKS5 they differ:
  // the method is agreed before any password is sent, so a client without credentials already
  // fails at that step.
  const struct {
    const char* name;
    Kind stub;
    const char* stubUser;  // the proxy asks for this user name (and "secret"); empty: asks nothing
    const char16_t* user;
    const char16_t* password;
    const char* failure;  // empty: the tunnel stands
  } cases[] = {
      {"http", Kind::kHttpConnect, "", u"", u"", ""},
      {"http with credentials", Kind::kHttpConnect, "trader", u"trader", u"secret", ""},
      {"http, wrong password", Kind::kHttpConnect, "trader", u"trader", u"guess", "user name or password was refused"},
      {"http, none given", Kind::kHttpConnect, "trader", u"", u"", "user name or password was refused"},
      {"socks5", Kind::kSocks5, "", u"", u"", ""},
      {"socks5 with credentials", Kind::kSocks5, "trader", u"trader", u"secret", ""},
      {"socks5, wrong password", Kind::kSocks5, "trader", u"trader", u"guess", "user name or password was refused"},
      {"socks5, none given", Kind::kSocks5, "trader", u"", u"", "accepts none of our methods"},
  };
  CaptureLog();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    ScriptedServer server;
    TunnelProxyStub proxy(c.stub, c.stubUser, "secret");
    OpenSession session(recorder);
    // Connect takes the proxy kind as a number: 1 is HTTP CONNECT and 2 is SOCKS5; ConnectTo
    // passes 0 for a direct connection.
    const int kind = c.stub == Kind::kHttpConnect ? 1 : 2;
    // The proxy host has a space on each side, and the cases that succeed show that it is accepted
    // in that form.
    session->Connect(0, u"127.0.0.1", server.Port(), kind, u" 127.0.0.1 ", proxy.Port(), c.user, c.password);
    if (*c.failure) {
      ASSERT_TRUE(recorder.WaitFor("slot1 s0"));
      EXPECT_TRUE(Logged(c.failure));
      EXPECT_EQ(proxy.Refusals(), 1);
      EXPECT_EQ(proxy.Tunnels(), 0);
      // A fallback to a direct connection would show here as one accepted client.
      EXPECT_EQ(server.Accepted(), 0);
      continue;
    }
    ASSERT_TRUE(recorder.WaitFor("slot0 s0"));
    ASSERT_TRUE(server.WaitForClients(1));
    ASSERT_TRUE(server.PushRaw(wire::CMD_KEEPALIVE, 0, {}));
    EXPECT_TRUE(recorder.WaitFor("slot6"));
    session->Keepalive(0);
    EXPECT_TRUE(server.WaitForFrames(1));
    EXPECT_EQ(proxy.Tunnels(), 1);
    // The proxy must have been asked for the server's own address and port, once.
    EXPECT_EQ(proxy.Targets(), std::vector<std::string>{"127.0.0.1:" + std::to_string(server.Port())});
  }
  vlog::SetSink({});
}

TEST(ZkConSessionLifetime, AProxyThatIsNotThereReportsSlot1AndNothingConnectsDirectly) {
  CaptureLog();
  for (int kind : {1, 2}) {
    Recorder recorder;
    ScriptedServer server;
    OpenSession session(recorder);
    session->Connect(0, u"127.0.0.1", server.Port(), kind, u"127.0.0.1", rawtcp::RefusedPort(), u"", u"");
    ASSERT_TRUE(recorder.WaitFor("slot1 s0")) << kind;
    EXPECT_TRUE(Logged("connect failed: proxy: ")) << kind;
    // An empty proxy host with a proxy kind still set counts as a failed connect, not as a wish to
    // go direct. The count of 2 below includes the failure from the refused port.
    session->Connect(0, u"127.0.0.1", server.Port(), kind, u"", 1080, u"", u"");
    ASSERT_TRUE(recorder.WaitFor("slot1 s0", 2)) << kind;
    EXPECT_EQ(server.Accepted(), 0) << kind;
  }
  vlog::SetSink({});
}

}  // namespace
