// IPingbench: the server speed test. The application holds one interface for the main frame's
// automatic test; each speed-test dialog obtains and releases its own.
#pragma once

#include "platform/win/WinMessages.h"

class IPingbench {
 public:
  virtual ~IPingbench() = default;
  // Slot 0: called once right after the interface is obtained.
  virtual int Init() = 0;
  // Slot 1: called once right before ReleasePingbenchInterface.
  virtual void Uninit() = 0;
  // Slot 2: completed measurements are posted to the window with this message (lParam the kind).
  virtual void SetNotifyWindow(HWND window, UINT message) = 0;
  // Slot 3: not called.
  virtual void Reserved3() {}
  // Slot 4: TRUE for the demo environment; called before each test.
  virtual void SetDemo(BOOL demo) = 0;
};

// A new interface object; never null.
IPingbench* GetPingbenchInterface();
// Frees an object of GetPingbenchInterface; null is ignored.
void ReleasePingbenchInterface(IPingbench* bench);
