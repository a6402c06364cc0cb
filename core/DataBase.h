// CDataBase: the base of every store (market data, configuration, language, usage habits):
// it keeps the windows that want to hear of changes and posts them the change message 0x401.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "core/MyCriticalSection.h"
#include "platform/win/WinMessages.h"

class CDataBase {
 public:
  CDataBase() = default;
  virtual ~CDataBase() = default;
  CDataBase(const CDataBase&) = delete;
  CDataBase& operator=(const CDataBase&) = delete;

  // The store's start-up step; the base has nothing to load and returns true.
  virtual bool Load();
  // The end-of-session step; the base keeps nothing and does nothing.
  virtual void Save();

  // Registers a window for change notifications, once more for every call; any thread.
  void AddWnd(HWND hWnd);
  // Posts 0x401 (wParam kind, lParam) to every registered window in registration order; any
  // thread, never blocks on a window. Windows that no longer exist leave the list.
  void NotifyAll(int kind, LPARAM lParam);
  // The same with a payload of its own for each window: `make` builds one per registered window
  // and `dispose` frees one that is not delivered (a delivered one belongs to its window).
  void NotifyAllWithPayload(int kind, const std::function<LPARAM()>& make, PayloadDisposer dispose);

 protected:
  std::size_t GetWndCount() const;

 private:
  mutable CMyCriticalSection lock_;
  std::vector<HWND> wnds_;
};
