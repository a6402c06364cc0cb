// CState: the process-wide record of the market-data connections and of the trade server's
// state. The data interface's callbacks and the frame report to it; it logs the user in to the
// libraries, drops data that a reconnection made stale and tells its windows (frame, tool and
// status bars, network tip, tick views, quote board).
#pragma once

#include <atomic>
#include <mutex>

#include "core/DataBase.h"
#include "platform/win/String.h"
#include "platform/wire/MarketRecords.h"

// Asks the login window whether the session was opened as a guest login.
using GuestLoginQuery = bool (*)();
// Installs the query (null: never a guest). The login window installs it; tests a fake.
void SetGuestLoginQuery(GuestLoginQuery query);

class CState : public CDataBase {
 public:
  // The longest user name the market login takes; longer account names are cut (and logged).
  static constexpr int kMaxLoginName = 80;

  CState() = default;
  ~CState() override = default;

  // The connection state, created on first use; two threads asking first get one object.
  static CState* GetInstance();
  // The application's exit: deletes it; the next GetInstance creates a new one.
  static void DeleteInstance();

  // Stores a data connection's state in the field its kind and server type choose, logs it, and
  // posts kind 18 when it changed (unless a failed state repeats) and kind 39 always. State 1
  // logs the user in to the library of that kind; state 3 marks the server type's data as
  // present. Library threads and the frame.
  void ChangeNetState(const NetStateRecord& report);
  // A login-state report: a negative state posts kind 22 with the state; otherwise the market
  // data of that server kind is dropped once per connection that reached state 3.
  void ClearData(const LoginStateRecord& report);
  // Stores the trade server's state and posts kind 21. UI thread.
  void SetTradeServerState(int state);
  // Stores whether the data source is connected; a disconnection posts kind 33.
  void SetDataSourceConnected(bool connected);

  // Slot 1: the three net states to 2, the reconnect flag and the trade-server state to 0.
  void Save() override;

  // While false, the data interface drops the records of its gated callbacks.
  void SetCallbacksEnabled(bool enabled) { callbacksEnabled_.store(enabled); }
  bool IsCallbacksEnabled() const { return callbacksEnabled_.load(); }
  void SetReconnectFlag(int flag) { reconnectFlag_.store(flag); }
  int GetReconnectFlag() const { return reconnectFlag_.load(); }

  int GetNetState() const { return netState1_.load(); }          // server type 1, kind 0
  int GetOtherNetState() const { return netStateOther_.load(); }  // other server types, kind 0
  int GetKindNetState() const { return netStateKind1_.load(); }   // reports of a non-zero kind
  bool HasStockData() const { return stockMarker_.load() != 0; }
  bool HasDerivData() const { return derivMarker_.load() != 0; }
  bool IsDataSourceConnected() const { return dataSourceConnected_.load(); }
  int GetTradeServerState() const { return tradeServerState_.load(); }

  // The frame's shown flag (WM_SHOWWINDOW), and whether the user works in mini mode or has just
  // come back from it. Returning to the login window and the frame's close clear the mini-mode
  // flag. UI thread.
  void SetFrameShown(int shown) { frameShown_.store(shown); }
  int GetFrameShown() const { return frameShown_.load(); }
  void SetInMiniMode(int on) { inMiniMode_.store(on); }
  int GetInMiniMode() const { return inMiniMode_.load(); }
  void SetReturnedFromMiniMode(int on) { returnedFromMiniMode_.store(on); }
  int GetReturnedFromMiniMode() const { return returnedFromMiniMode_.load(); }

 private:
  // The user name of a state-1 login: the account name, or a number from 1 to 499 for a guest.
  static CString LoginName();

  std::atomic<bool> callbacksEnabled_{false};
  std::atomic<int> netState1_{0};
  std::atomic<int> netStateOther_{0};
  std::atomic<int> netStateKind1_{0};
  std::atomic<int> reconnectFlag_{0};
  std::atomic<int> stockMarker_{0};
  std::atomic<int> derivMarker_{0};
  std::atomic<bool> dataSourceConnected_{false};
  std::atomic<int> tradeServerState_{0};
  std::atomic<int> frameShown_{0};
  std::atomic<int> inMiniMode_{0};
  std::atomic<int> returnedFromMiniMode_{0};
  // Keeps the read of the server-type-1 state and the store of a report together.
  std::mutex reportLock_;
};
