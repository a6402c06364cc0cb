// The demoserver tests' stand-ins: RecordingOutput records what the broker sends, per session and
// in order; CoreBroker is a broker on a manual clock and the fixed prices, driven by encoded
// requests without sockets.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demoserver/Broker.h"
#include "demoserver/FixedPriceSource.h"
#include "demoserver/TradingDay.h"
#include "platform/wire/SessionCodec.h"
#include "platform/wire/SessionCommands.h"

namespace kit {

using Bytes = std::vector<std::uint8_t>;
using demo::SessionId;

struct Sent {
  SessionId session = 0;
  WORD cmd = 0;
  WORD flags = 0;
  DWORD seq = 0;
  Bytes payload;

  template <class T>
  T As() const {
    T value{};
    EXPECT_TRUE(wire::Decode(payload, &value)) << "payload of 0x" << std::hex << cmd;
    return value;
  }
};

// An output that takes each encoded frame apart and hands it to its Send (recorders and counters
// that read frames as Send sees them).
class FrameSplittingOutput : public demo::IBrokerOutput {
 public:
  void SendFrame(demo::SessionId session, const wire::SharedFrame& frame) override {
    if (!frame || frame->size() < wire::kFrameHeaderSize) return;
    const wire::FrameHeader h = wire::ReadFrameHeader(frame->data());
    Send(session, h.command, h.flags, h.sequence,
         std::vector<std::uint8_t>(frame->begin() + wire::kFrameHeaderSize, frame->end()));
  }
  void SendFrames(demo::SessionId session, const std::vector<wire::SharedFrame>& frames) override {
    for (const wire::SharedFrame& frame : frames) SendFrame(session, frame);
  }
};

class RecordingOutput : public FrameSplittingOutput {
 public:
  std::vector<Sent> sent;
  std::vector<SessionId> dropped;
  std::map<SessionId, std::size_t> backlog;  // what Backlog reports, 0 when not set

  void Send(SessionId session, WORD command, WORD flags, DWORD sequence, const Bytes& payload) override {
    sent.push_back({session, command, flags, sequence, payload});
  }
  void Drop(SessionId session) override { dropped.push_back(session); }
  std::size_t Backlog(SessionId session) const override {
    const auto it = backlog.find(session);
    return it == backlog.end() ? 0 : it->second;
  }
};

// Seconds since 1970 of a UTC date and time.
inline std::int64_t Utc(int year, unsigned month, unsigned day, int hour = 0, int minute = 0) {
  return demo::DaysFromCivil(year, month, day) * demo::kSecondsPerDay + hour * 3600 + minute * 60;
}

// A Wednesday in June, mid-morning UTC: every product trades, no holiday near.
inline std::int64_t Weekday() { return Utc(2024, 6, 5, 10); }

class CoreBroker {
 public:
  explicit CoreBroker(std::int64_t start = Weekday(), demo::BrokerSetup setup = {})
      : clock(start), broker(std::make_unique<demo::Broker>(setup, clock, prices, out)) {}

  demo::ManualClock clock;
  demo::FixedPriceSource prices;
  RecordingOutput out;
  std::unique_ptr<demo::Broker> broker;

  demo::TradeServer& Trade() { return broker->Trade(); }
  demo::BrokerBook& Book() { return broker->Book(); }

  SessionId Connect(demo::ServerKind kind = demo::ServerKind::kTrade) {
    const SessionId id = next_++;
    broker->OnConnect(kind, id);
    return id;
  }
  template <class T>
  void Request(SessionId id, WORD cmd, DWORD seq, const T& payload) {
    Bytes bytes;
    ASSERT_TRUE(wire::Encode(payload, &bytes));
    RequestRaw(id, cmd, seq, bytes);
  }
  void RequestRaw(SessionId id, WORD cmd, DWORD seq, const Bytes& bytes) {
    broker->OnFrame(id, wire::Frame{cmd, 0, seq, bytes});
  }
  // What was sent since the last Take.
  std::vector<Sent> Take() {
    std::vector<Sent> taken(out.sent.begin() + std::ptrdiff_t(taken_), out.sent.end());
    taken_ = out.sent.size();
    return taken;
  }
  static std::vector<WORD> Commands(const std::vector<Sent>& sent) {
    std::vector<WORD> cmds;
    for (const Sent& s : sent) cmds.push_back(s.cmd);
    return cmds;
  }

  // A trade session logged in to `account`, its answers taken.
  SessionId LoggedIn(DWORD account = 80001) {
    const SessionId id = Connect();
    VRM2_USERLOGIN login;
    login.loginName = CString::FromUtf8(std::to_string(account));
    login.password = u"demo123";
    Request(id, wire::CMD_USER_LOGIN, 0, login);
    const std::vector<Sent> answers = Take();
    EXPECT_FALSE(answers.empty());
    if (!answers.empty()) {
      EXPECT_EQ(answers.back().session, id);
      EXPECT_EQ(answers.back().As<LoginInfoRecord>().result, 0);
    }
    return id;
  }

  static VRM2_DATA_ORDER Market(const char16_t* symbol, BYTE direction, double volume, DWORD account = 80001) {
    VRM2_DATA_ORDER o;
    o.accountId = account;
    o.direction = direction;
    o.type = 1;
    o.status = 1;
    o.symbol = symbol;
    o.volume = volume;
    o.validity = 1;
    return o;
  }
  static VRM2_DATA_ORDER Pending(const char16_t* symbol, BYTE type, BYTE direction, double volume, double price,
                                 BYTE validity = 1, DWORD account = 80001) {
    VRM2_DATA_ORDER o = Market(symbol, direction, volume, account);
    o.type = type;
    o.price = price;
    o.validity = validity;
    return o;
  }
  static VRM2_DATA_ORDER Close(const _st_Data2_Pos& position, double volume, DWORD account = 80001) {
    VRM2_DATA_ORDER o;
    o.id = o.refId = o.posid = position.PositionId;
    o.accountId = account;
    o.direction = position.direction == 1 ? 2 : 1;
    o.type = 8;
    o.status = 1;
    o.symbol = position.symbol;
    o.volume = volume;
    o.validity = 1;
    return o;
  }

  // Sends a market order with request id `seq` and returns the position it opened.
  _st_Data2_Pos Open(SessionId id, const VRM2_DATA_ORDER& order, DWORD seq) {
    Request(id, wire::CMD_ORDER_ADD, seq, wire::PendOrderRequest{0, order});
    _st_Data2_Pos position;
    for (const Sent& s : Take())
      if (s.cmd == wire::CMD_POSITION_ADD) position = s.As<_st_Data2_Pos>();
    EXPECT_NE(position.PositionId, 0u) << "no position opened";
    return position;
  }

  demo::BrokerQuote Quote(const char* source) {
    demo::BrokerQuote q;
    EXPECT_TRUE(prices.GetQuote(source, &q));
    return q;
  }

 private:
  SessionId next_ = 1;
  std::size_t taken_ = 0;
};

}  // namespace kit
