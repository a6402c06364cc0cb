/*
 * Runs real connections over loopback TCP and checks what their owner sees through the four
 * events: connected, connectFailed, frame and closed. Most tests start an I/O thread, create a
 * connection with a Client's events, connect to an echo server or to one that sends prepared
 * bytes, and then wait on the Client's waiter. Events arrive on the I/O thread while the test body
 * runs on its own, so the shared counters and lists are changed inside waiter.Update and awaited
 * with WaitUntil.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/wire/net/FramedConnection.h"
#include "platform/wire/net/FramedListener.h"
#include "support/RawTcp.h"
#include "support/Waiter.h"

namespace {

using namespace std::chrono_literals;
using wire::Frame;
using wire::FramedConnection;
using wire::FramedListener;

// Records a client connection's events.
struct Client {
  Waiter waiter;
  int connected = 0;
  std::vector<std::string> failed;
  std::vector<std::string> closed;
  std::vector<Frame> frames;

  // The callbacks hold a bare this, so the Client must stay alive and in place for as long as
  // events can arrive.
  FramedConnection::Events Events() {
    FramedConnection::Events e;
    e.connected = [this] { waiter.Update([&] { ++connected; }); };
    e.connectFailed = [this](const std::string& why) { waiter.Update([&] { failed.push_back(why); }); };
    // The event hands over a mutable reference, so the payload is moved out instead of copied; the
    // caller's frame is left moved-from.
    e.frame = [this](Frame& f) { waiter.Update([&] { frames.push_back(std::move(f)); }); };
    e.closed = [this](const std::string& why) { waiter.Update([&] { closed.push_back(why); }); };
    return e;
  }
};

// Answers every frame with the same command, sequence and payload, marked as an answer.
struct EchoServer {
  // Declared before the listener, so on destruction this struct gives up its listener reference
  // before the I/O thread object goes.
  wire::IoThread io;
  std::shared_ptr<FramedListener> listener;
  WORD port = 0;

  EchoServer() {
    io.Start();
    listener = FramedListener::Create(io, [](const std::shared_ptr<FramedConnection>& c) {
      FramedConnection::Events e;
      // The callback goes into the events of the very connection it answers on. A strong pointer
      // there would let the connection keep itself alive, so it is locked only for the length of
      // one Send.
      std::weak_ptr<FramedConnection> weak = c;
      e.frame = [weak](Frame& f) {
        if (auto conn = weak.lock()) conn->Send(f.command, wire::kFrameAnswer, f.sequence, f.payload);
      };
      return e;
    });
    // Asking for port 0 lets the system pick a free one, so parallel runs don't collide. The port
    // returned is the one to connect to, and the tests take 0 as a failed listen.
    port = listener->Listen("127.0.0.1", 0);
  }
};

TEST(FramedConnection, FramesTravelBothWaysWholeAndInOrder) {
  EchoServer server;
  ASSERT_NE(server.port, 0);
  wire::IoThread io;
  io.Start();
  Client client;
  auto conn = FramedConnection::Create(io, client.Events());
  EXPECT_FALSE(conn->Send(1, 0, 1, {}));  // not connected yet: refused
  conn->Connect("127.0.0.1", server.port, 5s);
  ASSERT_TRUE(client.waiter.WaitUntil([&] { return client.connected == 1; }));

  std::vector<std::vector<std::uint8_t>> payloads;
  // Sizes jump about instead of growing steadily: i = 0 is empty, i = 23 gives 69023 bytes and i =
  // 24 wraps to 2024. Large and small frames thus follow each other, and the fill byte i tells
  // them apart.
  for (int i = 0; i < 40; ++i) {
    payloads.emplace_back(std::size_t(i) * 3001 % 70000, std::uint8_t(i));
    ASSERT_TRUE(conn->Send(WORD(0x1000 + i), 0, DWORD(i), payloads.back()));
  }
  ASSERT_TRUE(client.waiter.WaitUntil([&] { return client.frames.size() == payloads.size(); }));
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    EXPECT_EQ(client.frames[i].command, 0x1000 + i);
    EXPECT_EQ(client.frames[i].flags, wire::kFrameAnswer);
    EXPECT_EQ(client.frames[i].sequence, i);
    EXPECT_EQ(client.frames[i].payload, payloads[i]);
  }

  // Frames handed over together (more than one write takes) keep their order among single ones,
  // and once written nothing stays counted as queued.
  client.waiter.Update([&] { client.frames.clear(); });
  // Three groups are queued back to back: 150 small frames of 0 to 5513 bytes, then one single
  // frame, then three of 100000 bytes each. Their echoes must come back in that order, at indexes
  // 0 to 149, 150, and 151 to 153.
  std::vector<wire::SharedFrame> batch, second;
  for (int i = 0; i < 150; ++i)
    batch.push_back(wire::MakeSharedFrame(WORD(0x2000 + i), 0, DWORD(i), std::vector<std::uint8_t>(std::size_t(i) * 37, 7)));
  for (int i = 0; i < 3; ++i)
    second.push_back(wire::MakeSharedFrame(WORD(0x3000 + i), 0, DWORD(i), std::vector<std::uint8_t>(100000, 9)));
  ASSERT_TRUE(conn->SendSharedFrames(batch));
  ASSERT_TRUE(conn->Send(0x2FFF, 0, 0, {1, 2, 3}));
  ASSERT_TRUE(conn->SendSharedFrames(second));
  // The valid frame beside the null one must not go out either; its echo would push the count past
  // the 154 awaited next.
  EXPECT_FALSE(conn->SendSharedFrames({batch[0], nullptr})) << "a null frame: nothing queued";
  ASSERT_TRUE(client.waiter.WaitUntil([&] { return client.frames.size() == 154; }));
  for (int i = 0; i < 150; ++i) {
    EXPECT_EQ(client.frames[std::size_t(i)].command, 0x2000 + i);
    EXPECT_EQ(client.frames[std::size_t(i)].payload.size(), std::size_t(i) * 37);
  }
  EXPECT_EQ(client.frames[150].command, 0x2FFF);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(client.frames[std::size_t(151 + i)].command, 0x3000 + i);
  // All echoes are back by now, so every byte must have been written and the queue count must have
  // returned to zero.
  EXPECT_EQ(conn->QueuedBytes(), 0u);
  conn->Close();
  EXPECT_FALSE(conn->IsConnected());
}

// The descriptors this process holds now.
std::set<int> OpenDescriptors() {
  std::set<int> out;
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return out;
  // Reading the directory opens a descriptor of its own. It is closed before the function returns,
  // so listing it would report a number that no longer belongs to anything.
  const int own = ::dirfd(d);
  while (const dirent* e = ::readdir(d))
    if (e->d_name[0] != '.' && std::atoi(e->d_name) != own) out.insert(std::atoi(e->d_name));
  ::closedir(d);
  return out;
}

// A program started while the connections are up (the calculator, the desktop's opener) must
// not inherit them: every socket both sides opened, the listener's included, is close-on-exec.
TEST(FramedConnection, EverySocketOfBothSidesIsCloseOnExec) {
  // Taken before the server exists, so descriptors that the test program already held are not
  // judged. Should the later listing fail and come back empty, the socket count below stays 0 and
  // the test still fails.
  const std::set<int> before = OpenDescriptors();
  EchoServer server;
  ASSERT_NE(server.port, 0);
  wire::IoThread io;
  io.Start();
  Client client;
  auto conn = FramedConnection::Create(io, client.Events());
  conn->Connect("127.0.0.1", server.port, 5s);
  ASSERT_TRUE(client.waiter.WaitUntil([&] { return client.connected == 1; }));
  // An answer came back: the listener has taken the connection on its side as well.
  ASSERT_TRUE(conn->Send(0x1001, 0, 1, {1}));
  ASSERT_TRUE(client.waiter.WaitUntil([&] { return client.frames.size() == 1; }));
  int sockets = 0;
  for (const int fd : OpenDescriptors()) {
    if (before.count(fd)) continue;
    const std::string target = [&] {
      char link[256] = {};
      // readlink does not end its result with a zero and returns -1 on failure, so the string is
      // built from n. A failed read gives an empty target, which is not counted as a socket.
      const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
      return std::string(link, n > 0 ? std::size_t(n) : 0);
    }();
    if (target.rfind("socket:", 0) == 0) ++sockets;
    // Checked for every new descriptor, not only sockets, so whatever else the I/O threads open
    // must be close-on-exec too.
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "descriptor " << fd << " (" << target << ") is inherited";
  }
  EXPECT_GE(sockets, 3) << "the listener, the client's socket and the one it accepted";
  conn->Close();
}

TEST(FramedConnection, AFrameAboveTheLimitEndsTheConnection) {
  std::uint8_t header[wire::kFrameHeaderSize];
  // Only the header is prepared, with no payload behind it, so the connection has to end on the
  // announced length alone.
  wire::WriteFrameHeader({wire::kMaxFramePayload + 1, 0x1208, wire::kFrameAnswer, 0}, header);
  rawtcp::BytesServer server(std::vector<std::uint8_t>(header, header + sizeof(header)));
  wire::IoThread io;
  io.Start();
  Client client;
  auto conn = FramedConnection::Create(io, client.Events());
  conn->Connect("127.0.0.1", server.Port(), 5s);
  ASSERT_TRUE(client.waiter.WaitUntil([&] { return !client.closed.empty(); }));
  // The TCP connect itself succeeded, so the failure must be reported through closed after one
  // connected event, not through connectFailed.
  EXPECT_EQ(client.connected, 1);
  EXPECT_TRUE(client.frames.empty());
  EXPECT_EQ(client.closed[0], "frame above the size limit");
  EXPECT_FALSE(conn->IsConnected());
}

// What a proxy answers decides the connect: its answer's bytes are the proxy's alone, and what
// follows them already belongs to the connection (a frame sent together with the answer arrives).
TEST(FramedConnection, AProxysAnswerOpensTheTunnelOrSaysWhyNot) {
  const wire::SharedFrame frame = wire::MakeSharedFrame(0x1208, wire::kFramePush, 7, {1, 2, 3});
  auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
  auto plus = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  using Proxy = FramedConnection::Proxy;
  // The answers are prepared in full, so one SOCKS5 row holds both replies in a row: {5, 0}
  // accepts the method, and the rest answers the connect request. In the named-address row, type 3
  // and length 4 are followed by "host" and port 80, and the frame begins right after. A decoder
  // that assumed a 4-byte address would cut into the frame. The endless head never reaches its
  // blank line, so it must fail by size, not by the time-out; address type 9 gives no length, so
  // the reply's end can't be found.
  const struct {
    const char* name;
    int kind;
    std::vector<std::uint8_t> answer;
    const char* failure;  // empty: connected, and the frame after the answer arrives
  } cases[] = {
      {"http 200 and a frame", Proxy::kHttpConnect, plus(bytes("HTTP/1.1 200 Connection established\r\n\r\n"), *frame), ""},
      {"http 403", Proxy::kHttpConnect, bytes("HTTP/1.1 403 Forbidden\r\n\r\n"), "proxy refused: HTTP/1.1 403 Forbidden"},
      {"http 407", Proxy::kHttpConnect, bytes("HTTP/1.0 407 Proxy Authentication Required\r\n\r\n"),
       "proxy: the user name or password was refused"},
      {"not http", Proxy::kHttpConnect, bytes("SSH-2.0-OpenSSH\r\n\r\n"), "proxy: not an HTTP answer"},
      {"endless head", Proxy::kHttpConnect, bytes("HTTP/1.1 200 OK\r\nX: " + std::string(9000, 'x')),
       "proxy: an answer head above 8 KiB"},
      {"socks5, named bound address, and a frame", Proxy::kSocks5,
       plus({5, 0, 5, 0, 0, 3, 4, 'h', 'o', 's', 't', 0, 80}, *frame), ""},
      {"socks5 refused", Proxy::kSocks5, {5, 0, 5, 5, 0, 1, 0, 0, 0, 0, 0, 0}, "proxy refused: connection refused"},
      {"socks5 wants a password", Proxy::kSocks5, {5, 2}, "proxy: asks for a user name and password"},
      {"socks4 answer", Proxy::kSocks5, {0, 0x5A}, "proxy: not a SOCKS5 answer"},
      {"socks5, unknown address type", Proxy::kSocks5, {5, 0, 5, 0, 0, 9}, "proxy: an answer of unknown address type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rawtcp::BytesServer proxy(c.answer);
    wire::IoThread io;
    io.Start();
    Client client;
    auto conn = FramedConnection::Create(io, client.Events());
    Proxy p;
    p.kind = c.kind;
    p.host = "127.0.0.1";
    p.port = proxy.Port();
    // The target address is only passed on to the proxy. The prepared answer alone decides the
    // outcome, and the request sent to the proxy is not checked here.
    conn->ConnectThrough(p, "10.0.0.1", 4000, 5s);
    if (*c.failure) {
      // The failure text is compared whole, so changing a message in the connection code means
      // changing its row here.
      ASSERT_TRUE(client.waiter.WaitUntil([&] { return !client.failed.empty(); }));
      EXPECT_EQ(client.failed[0], c.failure);
      EXPECT_EQ(client.connected, 0);
      continue;
    }
    ASSERT_TRUE(client.waiter.WaitUntil([&] { return client.frames.size() == 1; }));
    EXPECT_EQ(client.connected, 1);
    EXPECT_EQ(client.frames[0].sequence, 7u);
    EXPECT_EQ(client.frames[0].payload, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(conn->IsConnected());
  }
}

TEST(FramedConnection, AProxyThatNeverAnswersTimesOutAndBadRequestsAreRefused) {
  // This server has nothing to send, so the connect can end only by its time limit, kept at 300 ms
  // for a quick test.
  rawtcp::BytesServer silent({});
  wire::IoThread io;
  io.Start();
  Client client;
  auto conn = FramedConnection::Create(io, client.Events());
  FramedConnection::Proxy p;
  p.kind = FramedConnection::Proxy::kSocks5;
  p.host = "127.0.0.1";
  p.port = silent.Port();
  conn->ConnectThrough(p, "10.0.0.1", 4000, 300ms);
  ASSERT_TRUE(client.waiter.WaitUntil([&] { return client.failed.size() == 1; }));
  EXPECT_EQ(client.failed[0], "connect time-out");
  // The same connection object is used for all three attempts: a failed one must leave it ready
  // for another, and must report exactly once, so that failed[i] belongs to attempt i.
  p.kind = 3;
  conn->ConnectThrough(p, "10.0.0.1", 4000, 5s);
  ASSERT_TRUE(client.waiter.WaitUntil([&] { return client.failed.size() == 2; }));
  EXPECT_EQ(client.failed[1], "proxy kind 3 is unknown");
  // A target name that would add lines to the proxy's request is not asked for.
  p.kind = FramedConnection::Proxy::kHttpConnect;
  conn->ConnectThrough(p, "trade.example\r\nX-Evil: 1", 4000, 5s);
  ASSERT_TRUE(client.waiter.WaitUntil([&] { return client.failed.size() == 3; }));
  EXPECT_EQ(client.failed[2].rfind("proxy: the host name", 0), 0u) << client.failed[2];
  EXPECT_EQ(client.connected, 0);
}

TEST(FramedConnection, ClosingFromInsideItsFrameEventStopsFurtherEvents) {
  EchoServer server;
  wire::IoThread io;
  io.Start();
  Waiter waiter;
  int frames = 0;
  // The frame callback captures this variable by reference before it is set. That works because
  // Connect, which lets events begin, is called only after the assignment.
  std::shared_ptr<FramedConnection> conn;
  bool connected = false;
  FramedConnection::Events e;
  e.connected = [&] { waiter.Update([&] { connected = true; }); };
  e.frame = [&](Frame&) {
    waiter.Update([&] { ++frames; });
    conn->Close();  // on the I/O thread: returns at once
  };
  conn = FramedConnection::Create(io, e);
  conn->Connect("127.0.0.1", server.port, 5s);
  ASSERT_TRUE(waiter.WaitUntil([&] { return connected; }));
  // The results of Send are ignored on purpose: the first echo may close the connection while the
  // loop is still running, and later sends may then be refused.
  for (int i = 0; i < 5; ++i) conn->Send(1, 0, DWORD(i), {1});
  ASSERT_TRUE(waiter.WaitUntil([&] { return frames == 1; }));
  // Here the time-out is the expected result: for 200 ms no second frame may be reported, although
  // up to five were sent.
  EXPECT_FALSE(waiter.WaitUntil([&] { return frames > 1; }, 200ms));
  // Stops the I/O thread while the locals that the callbacks capture by reference still exist.
  // Since io is declared before them, it would otherwise be destroyed after them.
  io.Stop();
}

}  // namespace
