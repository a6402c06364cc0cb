/*
 * Passes the account question on to the getter held in an atomic pointer.
 */
#include "core/TradingAccount.h"

#include <atomic>

namespace {
std::atomic<LoginAccountGetter> g_getter{nullptr};
}

void SetLoginAccountGetter(LoginAccountGetter getter) { g_getter = getter; }

CString GetTradingLoginAccount() {
  // Read once, so a removal between test and call cannot leave null.
  const LoginAccountGetter getter = g_getter;
  return getter ? getter() : CString();
}
