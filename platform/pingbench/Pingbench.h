// IPingbench: the server speed test. It measures the servers of the program's server ini files
// on threads of its own and announces a finished measurement by posting the registered message.
// The application holds one interface for the main frame's automatic test; each speed-test
// dialog and the trading controller obtain and release their own.
#pragma once

#include <functional>
#include <vector>

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

// One measured server. The stand-in measures three timed TCP connects per server (3 s each, on
// threads of its own): delay = their mean in ms (10000 when none connected), source state 1 when
// one connected, lost and sent the probes; the fastest reachable server is the recommended one.
struct ServerTestResult {
  CString address;      // as the ini file writes it
  WORD port = 0;
  int delay = 0;        // milliseconds
  int lost = 0;         // probes that got no answer
  int sent = 0;         // probes sent
  int recommended = 0;  // non-zero on the server the library recommends
  int sourceState = 0;  // 1 when the server's data source is connected
};

// The server lists of a test: 1 the market-data servers, 0 the trading servers.
constexpr int kPingbenchMarketKind = 1;
constexpr int kPingbenchTradeKind = 0;

class IPingbench {
 public:
  virtual ~IPingbench() = default;
  // Slot 0: called once right after the interface is obtained.
  virtual int Init() = 0;
  // Slot 1: called once right before ReleasePingbenchInterface.
  virtual void Uninit() = 0;
  // Slot 2: a finished measurement posts `msg` to `wnd` with lParam the kind (1 market, 0 trading).
  virtual void SetNotifyWindow(HWND wnd, UINT msg) = 0;
  // Slot 3: not used by the program.
  virtual void Reserved() = 0;
  // Slot 4: the environment whose servers are measured (non-zero demo, 0 real).
  virtual void SetDemo(BOOL demo) = 0;
  // Slot 5: kept; it changes nothing in what is measured.
  virtual void SetTestMode(int mode) = 0;
  // Slot 6: the account whose own trading-server list is measured when it has one (empty: none).
  virtual void SetAccountName(const CString& account) = 0;
  // Slot 7: kept; it changes nothing in what is measured.
  virtual void SetOption(int option) = 0;
  // Slot 8: start non-zero begins measuring every server of `kind` (the list stays empty); start 0
  // fills `results` with the latest results of `kind`, one per server in file order.
  virtual void ServerTest(BOOL start, int kind, std::vector<ServerTestResult>& results) = 0;
  // Slot 9: stops any measurement in progress; nothing of it is posted afterwards.
  virtual void StopTest() = 0;
};

// A new interface object of its own (never shared with another caller); never null.
IPingbench* GetPingbenchInterface();
// Stops and frees an object of GetPingbenchInterface; null is ignored. Never waits for a
// connect to time out.
void ReleasePingbenchInterface(IPingbench* bench);
// Tests: while a factory is set, GetPingbenchInterface answers its objects (which
// ReleasePingbenchInterface deletes); an empty factory restores the library's own objects.
void SetPingbenchFactory(std::function<IPingbench*()> factory);
// Where the library learns the account of the login, whose own trading-server list
// (config/<account>/zksvr.ini) it measures when SetAccountName gave none. The application sets it
// at start-up; without one only SetAccountName counts.
void SetPingbenchLoginAccountSource(std::function<CString()> source);
