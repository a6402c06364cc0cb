// RecordingSessionHandler: the session library's handler for tests. Records every slot call, in
// order, as a text ("slot0 s0", "slot4 s1 0", "slot6", ...) and keeps what slots 7 and 8 hand over;
// tests wait for events with WaitFor. Record lets a fake store add its calls to the same list.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/netmoor/ZkConSession.h"
#include "platform/netmoor/ZkConSessionHandler.h"
#include "support/Waiter.h"

class RecordingSessionHandler : public IZkConSessionHandler {
 public:
  Waiter waiter;
  std::vector<std::string> events;   // every call in order
  std::vector<LoginInfoRecord> loginInfos;
  std::vector<std::string> notices;  // the buffers of slot 8, already freed
  std::function<void(int session)> onConnected;  // runs inside slot 0

  static std::string Hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "0x%X", v);
    return buf;
  }

  void Record(const std::string& event) {
    waiter.Update([&] { events.push_back(event); });
  }
  int Count(const std::string& event) {
    return waiter.Read([&] { return int(std::count(events.begin(), events.end(), event)); });
  }
  // True once `event` was recorded `times` times; false at the deadline.
  bool WaitFor(const std::string& event, int times = 1, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    return waiter.WaitUntil([&] { return int(std::count(events.begin(), events.end(), event)) >= times; }, deadline);
  }
  std::size_t EventCount() { return waiter.Read([&] { return events.size(); }); }
  // The events that start with one of the prefixes, in order.
  std::vector<std::string> Only(std::initializer_list<std::string> prefixes) {
    return waiter.Read([&] {
      std::vector<std::string> out;
      for (const std::string& e : events)
        for (const std::string& p : prefixes)
          if (e.rfind(p, 0) == 0) {
            out.push_back(e);
            break;
          }
      return out;
    });
  }

  void OnConnected(int session) override {
    Record("slot0 s" + std::to_string(session));
    if (onConnected) onConnected(session);
  }
  void OnConnectFailed(int session) override { Record("slot1 s" + std::to_string(session)); }
  void OnDisconnected(int session) override { Record("slot2 s" + std::to_string(session)); }
  void OnStatusCode(int code) override { Record("slot3 " + Hex(unsigned(code))); }
  void OnLoginResult(int session, BYTE result) override {
    Record("slot4 s" + std::to_string(session) + " " + std::to_string(result));
  }
  void OnKeepAlive(int session) override { Record("slot5 s" + std::to_string(session)); }
  void OnDataArrived() override { Record("slot6"); }
  void OnLoginInfo(int session, DWORD, const LoginInfoRecord* info) override {
    waiter.Update([&] {
      loginInfos.push_back(*info);
      events.push_back("slot7 s" + std::to_string(session));
    });
  }
  void OnPushMessage(int kind, char* buffer) override {
    waiter.Update([&] {
      notices.push_back(buffer);
      events.push_back("slot8 " + std::to_string(kind));
    });
    CZkConSession::FreeBuffer(buffer);
  }
};
