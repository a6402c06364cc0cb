// BrokerOptions: the command line of vrm2-demo-server, and the accounts file it may name.
//   --seed N          the seed of the generator and of the random walk of prices (default 0)
//   --port P          trade server on P, message server on P + 1, market server on P + 2; 0 picks
//                     three free ports
//                     (default 18600, the port of the shipped server lists)
//   --page-size N     records per page of the paged lists (default 50)
//   --order-delay N   the company's order submit delay in seconds, 0-255 (default 0)
//   --accounts FILE   further demo accounts
//   --client-home DIR once listening, points the terminal's program folder DIR at this broker
//   --weekend-closed  metals and FX keep the real week instead of trading every day
//   --max-orders N    pending orders one account may hold (default 200)
//   --max-connections N  connections per port; one above it is closed at once (default 256)
//   --login-timeout S a connection that has not logged in within S seconds is closed (default 10)
//   --upload-dir DIR  keeps the log archives the terminal uploads (default: read and dropped)
//   --offer-version V the version service announces terminal version V (digits and dots)
//   --force-update    the announced version is mandatory
//   --update-dir DIR  serves DIR's plain files as the update packages "/update/<name>"
//   --web-sid-ttl S   seconds a web sign-on's sid stays valid (default 3600)
#pragma once

#include <string>
#include <vector>

#include "demoserver/BrokerSetup.h"

namespace demo {

constexpr WORD kDefaultTradePort = 18600;

struct BrokerOptions {
  BrokerSetup setup;
  WORD port = kDefaultTradePort;
  std::string accountsFile;
  std::string clientHome;  // empty: none
};

// Parses the arguments after the program name. False with a one-line `error` for an unknown
// option, a missing or malformed value, or an accounts file that cannot be read.
bool ParseBrokerOptions(const std::vector<std::string>& args, BrokerOptions* options, std::string* error);

// Reads an accounts file: UTF-8 lines "<account> <password> [<balance>] [disabled]"; blank lines
// and lines starting with '#' are skipped. False with a one-line `error` naming the bad line, or
// when an account is listed twice or is one of the built-in accounts.
bool ParseAccounts(const std::string& text, std::vector<AccountSpec>* accounts, std::string* error);

}  // namespace demo
