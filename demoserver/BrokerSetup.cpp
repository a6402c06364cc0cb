#include "demoserver/BrokerSetup.h"

namespace demo {

std::vector<AccountSpec> DefaultAccounts() {
  std::vector<AccountSpec> accounts;
  for (DWORD login = 80001; login <= 80005; ++login) accounts.push_back({login, "demo123", 100000.00, true});
  accounts.push_back({80009, "demo123", 100000.00, false});
  // The terminal's guest login uses this account in either environment.
  accounts.push_back({384729061, "kq805297", 100000.00, true});
  return accounts;
}

}  // namespace demo
