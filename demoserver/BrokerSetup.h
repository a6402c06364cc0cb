// BrokerSetup: what a demo broker is made of beyond its clock and prices: the seed, paging,
// order delay, extra accounts and the weekly schedule. Filled from the command line (BrokerOptions)
// or by a test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace demo {

// A demo account: its number is also its login name, as decimal text.
struct AccountSpec {
  DWORD login = 0;
  std::string password;
  double balance = 100000.00;
  bool enabled = true;
};

struct BrokerSetup {
  std::uint64_t seed = 0;
  int pageSize = 50;            // records per page of every paged list
  BYTE orderDelay = 0;          // the company's order submit delay, seconds
  bool weekendClosed = false;   // metals and FX keep the real week instead of trading every day
  std::vector<AccountSpec> extraAccounts;  // added to the built-in demo accounts
  int maxRestingOrders = 200;   // pending orders one account may hold; the next is refused
  int maxConnections = 256;     // per port; a connection above it is closed at once
  int loginTimeout = 10;        // seconds a connection may stay without a login before it is closed
  std::string uploadDir;        // where uploaded log archives are kept; empty: read and dropped
  std::string offerVersion;     // the newer terminal version the version service announces; empty: none
  bool forceUpdate = false;     // the announced version is mandatory
  std::string updateDir;        // the update packages served below "/update/"; empty: none
  int webSidTtl = 3600;         // seconds a web sign-on's sid stays valid
  // Seconds after its stamp a trading request is refused as expired (the terminal has told its
  // user of a time-out by then, and tells a request lost with its connection as not executed once
  // they have passed); 0: never. A broker on a clock a scenario moves by hand sets 0, since the
  // terminal reckons the stamp from its own time.
  int requestTtl = 60;
  // Points a market request's price may stand from the fill price (every symbol's range, which
  // the terminal offers as its largest band and sends by default); 0: the catalogue's.
  int marketBand = 0;
};

// The built-in accounts: 80001-80005 with password "demo123", the disabled 80009 and the guest
// account 384729061 with password "kq805297".
std::vector<AccountSpec> DefaultAccounts();

}  // namespace demo
