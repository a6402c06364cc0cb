// The netmoor tests' stand-ins: Recorder plays the trading controller's handler and the trading
// store and records every call in order; ScriptedServer is a trade or message server written on
// wire's framed connection whose answers each test scripts.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/netmoor/AckCmds.h"
#include "platform/netmoor/TradeDataBase.h"
#include "platform/netmoor/ZkConSession.h"
#include "platform/wire/SessionCodec.h"
#include "platform/wire/net/FramedListener.h"
#include "platform/win/String.h"
#include "fakes/RecordingSessionHandler.h"
#include "support/ScriptedListener.h"
#include "support/Waiter.h"

using Bytes = std::vector<std::uint8_t>;

// The handler and the trading store in one, both recording into the handler's event list
// ("push 0x1701 seq 41", "SetValue 0", "SetServerTime ...", "SetText1", ...).
class Recorder : public RecordingSessionHandler, public CTradeDataBase {
 public:
  std::vector<std::unique_ptr<vrm2::CAckCmdBase>> pushed;
  CString texts[7];                  // store texts by slot text number (1-6)
  int value = -1;
  __int64 serverTime = 0;
  int flags[3] = {-1, -1, -1};       // flags 1 and 2 as the store got them, -1 never set

  int PushCommand(vrm2::CAckCmdBase* cmd) override {
    waiter.Update([&] {
      events.push_back("push " + Hex(cmd->GetCmd()) + " seq " + std::to_string(cmd->GetSeq()));
      pushed.emplace_back(cmd);
    });
    return 1;
  }
  vrm2::CAckCmdBase* PopCommand() override { return nullptr; }
  void SetText1(const CString& t) override { SetText(1, t); }
  void SetText3(const CString& t) override { SetText(3, t); }
  void SetText4(const CString& t) override { SetText(4, t); }
  void SetText5(const CString& t) override { SetText(5, t); }
  void Reserved(int) override { Record("Reserved"); }
  void SetValue(int v) override {
    waiter.Update([&] {
      value = v;
      events.push_back("SetValue " + std::to_string(v));
    });
  }
  void SetServerTime(__int64 t) override {
    waiter.Update([&] {
      serverTime = t;
      events.push_back("SetServerTime " + std::to_string(t));
    });
  }
  bool ResetAccountFigures() override { return true; }
  void ClearSessionData() override {}
  void SetText6(const CString& t) override { SetText(6, t); }
  void SetFlag1(BYTE f) override { SetFlag(1, f); }
  void SetFlag2(BYTE f) override { SetFlag(2, f); }

 private:
  void SetText(int n, const CString& t) {
    waiter.Update([&] {
      texts[n] = t;
      events.push_back("SetText" + std::to_string(n));
    });
  }
  void SetFlag(int n, BYTE f) {
    waiter.Update([&] { flags[n] = f; });
  }
};

// A server on 127.0.0.1 (any free port). `script` runs on the server's I/O thread for each frame a
// client sends; Answer and Push send from there or from the test.
class ScriptedServer : public ScriptedListener {
 public:
  using Script = std::function<void(ScriptedServer& server, const Conn& conn, wire::Frame& frame)>;

  explicit ScriptedServer(Script script = nullptr)
      : ScriptedListener([this, script = std::move(script)](const Conn& conn, wire::Frame& frame) {
          if (script) script(*this, conn, frame);
        }) {}

  int Accepted() { return int(Clients().size()); }

  template <class T>
  static bool Answer(const Conn& conn, WORD cmd, DWORD seq, const T& payload, WORD flags = wire::kFrameAnswer) {
    Bytes bytes;
    return wire::Encode(payload, &bytes) && conn->Send(cmd, flags, seq, bytes);
  }
  // To the latest client.
  template <class T>
  bool Push(WORD cmd, DWORD seq, const T& payload) {
    const auto clients = Clients();
    return !clients.empty() && Answer(clients.back(), cmd, seq, payload, seq ? wire::kFrameAnswer : wire::kFramePush);
  }
  bool PushRaw(WORD cmd, DWORD seq, const Bytes& payload) {
    const auto clients = Clients();
    return !clients.empty() && clients.back()->Send(cmd, wire::kFramePush, seq, payload);
  }
};

// A session object reporting to `recorder`, deleted at the end of the scope.
struct OpenSession {
  explicit OpenSession(Recorder& recorder) : session(CZkConSession::Open(&recorder)) {
    session->SetTradeData(&recorder);
  }
  ~OpenSession() { delete session; }
  CZkConSession* operator->() const { return session; }
  CZkConSession* session;
};

inline void ConnectTo(CZkConSession* session, int s, WORD port) {
  session->Connect(s, u"127.0.0.1", port, 0, CString(), 0, CString(), CString());
}
