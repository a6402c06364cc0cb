// SAR and SARTURN: the parabolic stop-and-reverse over the bars' high, low and close.
#include <algorithm>

#include "formula/FormulaFunctionBodies.h"
#include "formula/FormulaFunctionSupport.h"

namespace {

enum class SarState { kBeginUp, kBeginDown, kUp, kDown };

// SAR(N, S, M) and SARTURN: N bars to start from, a step of S per cent and a largest factor of M
// per cent. A trend starts at the extreme of the last N bars with a factor of 0 ("begin up" takes
// the lowest low, "begin down" the highest high). On each later bar of the trend the factor first
// grows by the step (SAR: every bar; SARTURN: only on a bar that makes a new extreme), up to the
// largest factor; the stop then moves toward the previous bar's high (low) by that factor when the
// bar makes a higher high (lower low) than the bar before; a close at or beyond the previous stop
// begins the opposite trend on the next bar.
int Sar(ExtFunctionContext& c, bool turnOnly) {
  const ARRAY_BE& nSeries = c.Arg(0);
  const int n = TruncToInt(FirstValue(nSeries));
  const double step = TruncToInt(FirstValue(c.Arg(1))) / 100.0;
  const double maximum = TruncToInt(FirstValue(c.Arg(2))) / 100.0;
  const bool valid = turnOnly ? n >= 1 && step >= 0.01 && step <= 0.05 && maximum >= 0.1 && maximum <= 0.8
                              : n >= 1 && step >= 0.001 && step <= 0.05 && maximum >= 0.01 && maximum <= 0.8;
  if (!valid) return turnOnly ? 38 : 37;
  ARRAY_BE& r = *c.result;
  r.begin = ClampIndex(std::int64_t(nSeries.begin) + n - 1);
  r.end = nSeries.end;
  if (r.IsEmptyRange(c.barCount) || nSeries.IsEmptyRange(c.barCount)) return 999;

  auto high = [&](int i) { return double(c.Bar(i).high); };
  auto low = [&](int i) { return double(c.Bar(i).low); };
  auto close = [&](int i) { return double(c.Bar(i).close); };
  SarState state = close(r.begin) > close(r.begin - (n - 1)) ? SarState::kBeginUp : SarState::kBeginDown;
  double sar = 0, extreme = 0, factor = 0;
  for (int i = r.begin; i <= r.end; ++i) {
    const double previous = sar;
    switch (state) {
      case SarState::kBeginUp:
      case SarState::kBeginDown: {
        double lowest = low(i), highest = high(i);
        for (int j = i - n + 1; j < i; ++j) lowest = std::min(lowest, low(j)), highest = std::max(highest, high(j));
        const bool up = state == SarState::kBeginUp;
        sar = up ? lowest : highest;
        extreme = up ? highest : lowest;
        factor = 0;
        state = up ? SarState::kUp : SarState::kDown;
        break;
      }
      case SarState::kUp:
        if (!turnOnly || high(i) > extreme) factor = std::min(factor + step, maximum);
        if (high(i) > high(i - 1)) sar = previous + (high(i - 1) - previous) * factor;
        extreme = std::max(extreme, high(i));
        if (previous >= close(i)) state = SarState::kBeginDown;
        break;
      case SarState::kDown:
        if (!turnOnly || low(i) < extreme) factor = std::min(factor + step, maximum);
        if (low(i) < low(i - 1)) sar = previous + (low(i - 1) - previous) * factor;
        extreme = std::min(extreme, low(i));
        if (previous <= close(i)) state = SarState::kBeginUp;
        break;
    }
    r.values[i] = sar;
  }
  return 0;
}

}  // namespace

int FunctionSar(ExtFunctionContext& c) { return Sar(c, false); }

int FunctionSarTurn(ExtFunctionContext& c) { return Sar(c, true); }
