// WaitBudget: how long a test may wait for something that is bound to happen. A test states the
// budget a quiet machine needs; every kit's wait (Waiter, PumpUntil, the end-to-end harness, the
// real-display kit) stretches it by one factor for the whole suite, VRM2_TEST_WAIT_FACTOR (a number
// from 1 to 100, default 1): a loaded machine does the same work more slowly, and scripts/test
// raises the factor with the machine's load. A condition that holds ends its wait at once, so the
// factor only lengthens a wait that fails. Spans that are not waits (a pause that must pass with
// nothing happening, a double-click interval) are not budgets and stay as they are.
#pragma once

#include <chrono>
#include <cstdlib>

namespace testwait {

inline double Factor() {
  static const double factor = [] {
    const char* text = std::getenv("VRM2_TEST_WAIT_FACTOR");
    const double f = text && *text ? std::strtod(text, nullptr) : 1.0;
    return f >= 1.0 && f <= 100.0 ? f : 1.0;
  }();
  return factor;
}

// The budget `quiet` on this run's machine.
template <class Rep, class Period>
std::chrono::milliseconds Budget(std::chrono::duration<Rep, Period> quiet) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::duration<double, std::milli>(quiet) * Factor());
}

inline int BudgetMs(int quietMs) { return quietMs <= 0 ? quietMs : int(quietMs * Factor()); }

}  // namespace testwait
