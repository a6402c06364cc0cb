#include <gtest/gtest.h>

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

  FramedConnection::Events Events() {
    FramedConnection::Events e;
    e.connected = [this] { waiter.Update([&] { ++connected; }); };
    e.connectFailed = [this](const std::string& why) { waiter.Update([&] { failed.push_back(why); }); };
    e.frame = [this](Frame& f) { waiter.Update([&] { frames.push_back(std::move(f)); }); };
    e.closed = [this](const std::string& why) { waiter.Update([&] { closed.push_back(why); }); };
    return e;
  }
};

// Answers every frame with the same command, sequence and payload, marked as an answer.
struct EchoServer {
  wire::IoThread io;
  std::shared_ptr<FramedListener> listener;
  WORD port = 0;

  EchoServer() {
    io.Start();
    listener = FramedListener::Create(io, [](const std::shared_ptr<FramedConnection>& c) {
      FramedConnection::Events e;
      std::weak_ptr<FramedConnection> weak = c;
      e.frame = [weak](Frame& f) {
        if (auto conn = weak.lock()) conn->Send(f.command, wire::kFrameAnswer, f.sequence, f.payload);
      };
      return e;
    });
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
  conn->Close();
  EXPECT_FALSE(conn->IsConnected());
}

TEST(FramedConnection, AFrameAboveTheLimitEndsTheConnection) {
  std::uint8_t header[wire::kFrameHeaderSize];
  wire::WriteFrameHeader({wire::kMaxFramePayload + 1, 0x1208, wire::kFrameAnswer, 0}, header);
  rawtcp::BytesServer server(std::vector<std::uint8_t>(header, header + sizeof(header)));
  wire::IoThread io;
  io.Start();
  Client client;
  auto conn = FramedConnection::Create(io, client.Events());
  conn->Connect("127.0.0.1", server.Port(), 5s);
  ASSERT_TRUE(client.waiter.WaitUntil([&] { return !client.closed.empty(); }));
  EXPECT_EQ(client.connected, 1);
  EXPECT_TRUE(client.frames.empty());
  EXPECT_EQ(client.closed[0], "frame above the size limit");
  EXPECT_FALSE(conn->IsConnected());
}

TEST(FramedConnection, ClosingFromInsideItsFrameEventStopsFurtherEvents) {
  EchoServer server;
  wire::IoThread io;
  io.Start();
  Waiter waiter;
  int frames = 0;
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
  for (int i = 0; i < 5; ++i) conn->Send(1, 0, DWORD(i), {1});
  ASSERT_TRUE(waiter.WaitUntil([&] { return frames == 1; }));
  EXPECT_FALSE(waiter.WaitUntil([&] { return frames > 1; }, 200ms));
  io.Stop();
}

}  // namespace
