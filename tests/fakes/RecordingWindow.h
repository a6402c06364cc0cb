// RecordingWindow: a fake window for tests of the message layer and the stores; it records
// every message its handle receives (and the thread it ran on) until a real CWnd exists.
#pragma once

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "platform/win/MessageTarget.h"

class RecordingWindow : public IMessageTarget {
 public:
  struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::thread::id thread;
  };

  RecordingWindow() : hwnd(RegisterMessageTarget(this)) {}
  ~RecordingWindow() {
    onMessage = nullptr;  // it may capture what the test has already destroyed
    DestroyWindow(hwnd);
  }
  RecordingWindow(const RecordingWindow&) = delete;
  RecordingWindow& operator=(const RecordingWindow&) = delete;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    received.push_back({message, wParam, lParam, std::this_thread::get_id()});
    return onMessage ? onMessage(message, wParam, lParam) : 0;
  }

  // The messages numbered `message` in arrival order.
  std::vector<Received> Of(UINT message) const {
    std::vector<Received> out;
    std::copy_if(received.begin(), received.end(), std::back_inserter(out),
                 [&](const Received& r) { return r.message == message; });
    return out;
  }
  std::vector<UINT> Numbers() const {
    std::vector<UINT> out;
    for (const Received& r : received) out.push_back(r.message);
    return out;
  }

  // Clears the handler when it goes. Declared after what the handler captures, it goes first, so a
  // message posted later (a live feed keeps posting while a test tears down) finds no handler.
  struct Handling {
    RecordingWindow& window;
    ~Handling() { window.onMessage = nullptr; }
  };

  HWND hwnd;
  std::vector<Received> received;
  std::function<LRESULT(UINT, WPARAM, LPARAM)> onMessage;
};
