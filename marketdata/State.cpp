/*
 * Keeps the last reported connection states and reacts to each report: it notifies listeners, logs
 * in once a connection stands, and marks which server has delivered data. ClearData later consumes
 * those marks, so stored data is cleared only after a report that it was present. The states are
 * atomics; a lock joins the steps of one report that must not interleave.
 */
#include "marketdata/State.h"

#include <cstdlib>

#include "core/Config.h"
#include "core/DataChangeKind.h"
#include "core/Log.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "platform/win/Clock.h"

namespace {

std::atomic<CState*> g_state{nullptr};
std::mutex g_stateCreation;
std::atomic<GuestLoginQuery> g_guestQuery{nullptr};

constexpr int kStateStateConnected = 1;
constexpr int kStateDataPresent = 3;
constexpr int kStateStateFailed = 4;

}  // namespace

void SetGuestLoginQuery(GuestLoginQuery query) { g_guestQuery.store(query); }

CState* CState::GetInstance() {
  // The acquire load pairs with the release store below, so a thread that sees the pointer also
  // sees the constructed object. The second look under the lock keeps two threads from creating
  // two.
  CState* state = g_state.load(std::memory_order_acquire);
  if (state) return state;
  std::lock_guard<std::mutex> guard(g_stateCreation);
  state = g_state.load(std::memory_order_relaxed);
  if (!state) {
    state = new CState;
    g_state.store(state, std::memory_order_release);
  }
  return state;
}

void CState::DeleteInstance() {
  CState* state = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_stateCreation);
    // The pointer is taken out under the lock and deleted after it. Pointers fetched earlier
    // dangle from then on, and a later GetInstance creates a new object.
    state = g_state.exchange(nullptr, std::memory_order_acq_rel);
  }
  delete state;
}

void CState::ChangeNetState(const NetStateRecord& report) {
  const int s = report.state, t = report.serverType, k = report.kind;
  int old1 = 0, old = 0;
  {
    // Reading the old state and storing the new one are one step against other reports. The lock
    // is released before logging, notifying and logging in.
    std::lock_guard<std::mutex> guard(reportLock_);
    old1 = netState1_.load();
    // A nonzero kind takes precedence over the server type.
    std::atomic<int>& field = k != 0 ? netStateKind1_ : (t == 1 ? netState1_ : netStateOther_);
    old = field.exchange(s);
  }
  WriteLog(4, u"Change net state, old state:%d, new state:%d, server type:%d. kind:%d", old, s, t, k);

  if (s != old) {
    // A failure that repeats is not announced again.
    if ((old1 == kStateStateFailed && s == kStateStateFailed) || (k == 1 && s == kStateStateFailed)) return;
    NotifyAll(kKindNetStateChanged, 0);
  }
  // Outside the change test, so a repeated report of the connected state logs in again.
  if (s == kStateStateConnected) {
    const CString name = LoginName();
    CDataInterface::GetInstance()->Login(name.GetString(), k);
  } else if (s == kStateDataPresent) {
    if (t == 1) stockMarker_.store(1);
    else if (t == 2) derivMarker_.store(1);
  }
  NotifyAll(kKindNetStateReported, 0);
}

CString CState::LoginName() {
  // Loaded once, so a concurrent SetGuestLoginQuery cannot change the pointer between the test and
  // the call.
  GuestLoginQuery isGuest = g_guestQuery.load();
  if (isGuest && isGuest()) {
    // A guest logs in under a random number from 1 to 499.
    std::srand(unsigned(_time64(nullptr)));
    int numbers[100];
    for (int& n : numbers) n = std::rand() % 499 + 1;
    return FormatString(u"%d", numbers[std::rand() % 99]);
  }
  CString name = CConfig::GetInstance()->GetAccountName();
  if (name.GetLength() > kMaxLoginName) {
    WriteLog(3, u"Market login name of %d characters cut to %d.", name.GetLength(), kMaxLoginName);
    name = name.Left(kMaxLoginName);
  }
  return name;
}

void CState::ClearData(const LoginStateRecord& report) {
  // A negative state is only passed on to listeners; data and marks stay as they are.
  if (report.state < 0) {
    NotifyAll(kKindLoginRefused, LPARAM(report.state));
    return;
  }
  const int c = report.serverKind;
  if (c == 1 || c == 4) {
    // The exchange tests and resets the mark in one step, so a second report clears nothing until
    // data is reported present again.
    if (stockMarker_.exchange(0) != 0) {
      WriteLog(4, u"Clear stock data.");
      CData::GetInstance()->ClearMarketKind(4);
    }
  } else if (c == 2) {
    if (derivMarker_.exchange(0) != 0) {
      WriteLog(4, u"Clear deriv data.");
      CData::GetInstance()->ClearMarketKind(2);
      CData::GetInstance()->ClearMarketKind(3);
    }
  }
}

void CState::SetTradeServerState(int state) {
  // Stored before the notification, so a listener that reads the state finds the new value.
  tradeServerState_.store(state);
  NotifyAll(kKindTradeServerState, 0);
}

void CState::SetDataSourceConnected(bool connected) {
  dataSourceConnected_.store(connected);
  if (!connected) NotifyAll(kKindDataSourceLost, 0);
}

// Resets the states without notifying anyone; the data marks and the data source flag are left as
// they are.
void CState::Save() {
  netState1_.store(2);
  netStateOther_.store(2);
  netStateKind1_.store(2);
  reconnectFlag_.store(0);
  tradeServerState_.store(0);
}
