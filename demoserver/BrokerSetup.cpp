#include "demoserver/BrokerSetup.h"

namespace demo {

std::vector<AccountSpec> DefaultAccounts() {
  std::vector<AccountSpec> accounts;
  for (DWORD login = 80001; login <= 80005; ++login) accounts.push_back({login, "demo123", 100000.00, true});
  accounts.push_back({80009, "demo123", 100000.00, false});
  return accounts;
}

}  // namespace demo
