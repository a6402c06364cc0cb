// WaitBudget: how long a test may wait for something that is bound to happen. A test states the
// budget a quiet machine needs; every kit's wait (Waiter, PumpUntil, the end-to-end harness, the
// real-display kit) stretches it by one factor for the whole suite, VRM2_TEST_WAIT_FACTOR (a number
// from 1 to 100, default 1): a loaded machine does the same work more slowly, and scripts/test
// raises the factor with the load of the cores the run may use. A condition that holds ends its
// wait at once, so the factor only lengthens a wait that fails. ctest's time-out of every test is
// stretched by the same factor (cmake/Vrm2TestTimeout.cmake), so a stretched test ends within it.
//
// A kit's wait takes the quiet budget and stretches it itself: what Budget returns is a Stretched
// span, which the kits' waits refuse (a span stretched twice at a factor of 12 is 144 times the
// quiet one). A watch, a span in which something must not happen, is stretched too, but never
// past the moment the program may rightly change what is watched (Watch). Spans that are neither
// (a hand's pace, a key held for a set time, a double-click interval) are not budgets and stay as
// they are.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace testwait {

// The factor `text` gives: a plain decimal number ("12", "12.1") from 1 to 100; 1 for anything else
// (cmake/Vrm2TestTimeout.cmake reads ctest's time-outs from it the same way).
inline double FactorOf(const char* text) {
  if (!text || !(*text >= '0' && *text <= '9')) return 1.0;
  double f = 0, scale = 0;  // scale: the place of the next digit after the point, 0 before it
  for (const char* c = text; *c; ++c) {
    if (*c == '.' && scale == 0) {
      scale = 0.1;
    } else if (*c >= '0' && *c <= '9') {
      if (scale == 0) {
        f = f * 10 + (*c - '0');
      } else {
        f += (*c - '0') * scale, scale /= 10;
      }
      if (f > 100.0) return 1.0;
    } else {
      return 1.0;
    }
  }
  return f >= 1.0 ? f : 1.0;
}

inline double Factor() {
  static const double factor = FactorOf(std::getenv("VRM2_TEST_WAIT_FACTOR"));
  return factor;
}

// A span already stretched by the factor: it waits as the milliseconds it is, and a kit's wait,
// which stretches what it is given, does not take it.
struct Stretched : std::chrono::milliseconds {
  explicit Stretched(std::chrono::milliseconds span) : std::chrono::milliseconds(span) {}
};

// The budget `quiet` on this run's machine.
template <class Rep, class Period>
Stretched Budget(std::chrono::duration<Rep, Period> quiet) {
  return Stretched(std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::duration<double, std::milli>(quiet) * Factor()));
}

inline int BudgetMs(int quietMs) { return quietMs <= 0 ? quietMs : int(quietMs * Factor()); }

// A watch of `quiet` on this run's machine that ends by `until`, however far the factor stretches
// it: `until` is the moment from which the program may rightly change what is watched (its own
// time-out, a decision it takes at a set time), less what the test still has to do before it.
// Zero once `until` has passed.
template <class Rep, class Period>
Stretched Watch(std::chrono::duration<Rep, Period> quiet, std::chrono::steady_clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  return Stretched(std::min<std::chrono::milliseconds>(Budget(quiet), std::max(left, std::chrono::milliseconds(0))));
}

}  // namespace testwait
