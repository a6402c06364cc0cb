// The built-in functions that work bar by bar: MAX, MIN, MOD, POW, the one-series math, IF, CROSS,
// SUMBARS and the functions of data this terminal has no source for.
#include <algorithm>
#include <cmath>

#include "formula/FormulaFunctionBodies.h"
#include "formula/FormulaFunctionSupport.h"
#include "formula/FormularComputeParent.h"

namespace {

constexpr int kEmpty = 999;

// Gives the result the range [begin, end]; true when that range holds bars to compute.
bool SetRange(ExtFunctionContext& c, std::int64_t begin, std::int64_t end) {
  ARRAY_BE& r = *c.result;
  r.begin = ClampIndex(begin);
  r.end = ClampIndex(end);
  return !r.IsEmptyRange(c.barCount);
}

// Sets the common range of the first `count` arguments ([max of the begins, min of the ends]);
// false when it is empty or an argument has no valid range of its own.
bool SetCommonRange(ExtFunctionContext& c, int count) {
  std::int32_t begin = std::numeric_limits<std::int32_t>::min(), end = std::numeric_limits<std::int32_t>::max();
  bool anyEmpty = false;
  for (int k = 0; k < count; ++k) {
    const ARRAY_BE& a = c.Arg(k);
    begin = std::max(begin, a.begin);
    end = std::min(end, a.end);
    anyEmpty |= a.IsEmptyRange(c.barCount);
  }
  return SetRange(c, begin, end) && !anyEmpty;
}

template <class F>
int Unary(ExtFunctionContext& c, F f) {
  if (!SetCommonRange(c, 1)) return kEmpty;
  const double* x = c.Arg(0).values;
  double* r = c.result->values;
  for (int i = c.result->begin; i <= c.result->end; ++i) r[i] = f(x[i]);
  return 0;
}

template <class F>
int Binary(ExtFunctionContext& c, F f) {
  if (!SetCommonRange(c, 2)) return kEmpty;
  const double* a = c.Arg(0).values;
  const double* b = c.Arg(1).values;
  double* r = c.result->values;
  for (int i = c.result->begin; i <= c.result->end; ++i) r[i] = f(a[i], b[i]);
  return 0;
}

// LN and LOG: the first value that is not above 0 stops the function with `code`; the result then
// ends at the last bar computed.
template <class F>
int Logarithm(ExtFunctionContext& c, int code, F f) {
  if (!SetCommonRange(c, 1)) return kEmpty;
  const double* x = c.Arg(0).values;
  ARRAY_BE& r = *c.result;
  for (int i = r.begin; i <= r.end; ++i) {
    if (!(x[i] > 0)) {
      r.end = i - 1;
      return code;
    }
    r.values[i] = f(x[i]);
  }
  return 0;
}

}  // namespace

int FunctionMax(ExtFunctionContext& c) {
  return Binary(c, [](double a, double b) { return a > b ? a : b; });
}

int FunctionMin(ExtFunctionContext& c) {
  return Binary(c, [](double a, double b) { return a < b ? a : b; });
}

// MOD gives the remainder of the truncated operands (7 MOD 2 is 1, the sign follows the dividend).
// A bar whose divisor truncates to 0 has no value: such bars at either end of the common range are
// left out of the result's range, one inside it repeats the previous result as a division by zero
// does, and a divisor of 0 on every bar leaves the result empty.
int FunctionMod(ExtFunctionContext& c) {
  if (!SetCommonRange(c, 2)) return kEmpty;
  const double* a = c.Arg(0).values;
  const double* b = c.Arg(1).values;
  ARRAY_BE& r = *c.result;
  while (r.begin <= r.end && TruncToInt(b[r.begin]) == 0) ++r.begin;
  while (r.end >= r.begin && TruncToInt(b[r.end]) == 0) --r.end;
  if (r.IsEmptyRange(c.barCount)) return kEmpty;
  double previous = 0;
  for (int i = r.begin; i <= r.end; ++i) {
    const std::int32_t divisor = TruncToInt(b[i]);
    // -1 divides everything; asking the processor for INT_MIN % -1 would fault.
    if (divisor != 0) previous = divisor == -1 ? 0.0 : double(TruncToInt(a[i]) % divisor);
    r.values[i] = previous;
  }
  return 0;
}

int FunctionPow(ExtFunctionContext& c) {
  return Binary(c, [](double a, double b) { return std::pow(a, b); });
}

int FunctionAbs(ExtFunctionContext& c) {
  return Unary(c, [](double x) { return x < 0 ? -x : x; });
}

int FunctionReverse(ExtFunctionContext& c) {
  return Unary(c, [](double x) { return 0 - x; });
}

int FunctionExp(ExtFunctionContext& c) {
  return Unary(c, [](double x) { return std::exp(x); });
}

int FunctionLn(ExtFunctionContext& c) {
  return Logarithm(c, 8, [](double x) { return std::log(x); });
}

int FunctionLog(ExtFunctionContext& c) {
  return Logarithm(c, 11, [](double x) { return std::log10(x); });
}

// A negative value at the first bar stops SQRT with code 12 (the result keeps no bar); a negative
// value later repeats the previous result.
int FunctionSqrt(ExtFunctionContext& c) {
  if (!SetCommonRange(c, 1)) return kEmpty;
  const double* x = c.Arg(0).values;
  ARRAY_BE& r = *c.result;
  for (int i = r.begin; i <= r.end; ++i) {
    if (x[i] < 0) {
      if (i == r.begin) {
        r.end = i - 1;
        return 12;
      }
      r.values[i] = r.values[i - 1];
    } else {
      r.values[i] = std::sqrt(x[i]);
    }
  }
  return 0;
}

int FunctionNot(ExtFunctionContext& c) {
  return Unary(c, [](double x) { return TruncToInt(x) != 0 ? 0.0 : 1.0; });
}

int FunctionSgn(ExtFunctionContext& c) {
  return Unary(c, [](double x) {
    const std::int32_t t = TruncToInt(x);
    return t < 0 ? -1.0 : t > 0 ? 1.0 : 0.0;
  });
}

// IF(C, A, B): the condition is truncated, so IF(0.6, A, B) takes B.
int FunctionIf(ExtFunctionContext& c) {
  if (!SetCommonRange(c, 3)) return kEmpty;
  const double* cond = c.Arg(0).values;
  const double* a = c.Arg(1).values;
  const double* b = c.Arg(2).values;
  double* r = c.result->values;
  // A condition holds where its value truncates to a whole number other than 0: at least 1 either
  // way, infinities included, never a value that is no number. Said so, the loop has no branch.
  for (int i = c.result->begin; i <= c.result->end; ++i) r[i] = std::fabs(cond[i]) >= 1.0 ? a[i] : b[i];
  return 0;
}

// CROSS(A, B): 1 where A passes above B, so it needs the bar before and starts one bar later.
int FunctionCross(ExtFunctionContext& c) {
  const ARRAY_BE& a = c.Arg(0);
  const ARRAY_BE& b = c.Arg(1);
  if (!SetRange(c, std::int64_t(std::max(a.begin, b.begin)) + 1, std::min(a.end, b.end)) ||
      a.IsEmptyRange(c.barCount) || b.IsEmptyRange(c.barCount))
    return kEmpty;
  ARRAY_BE& r = *c.result;
  for (int i = r.begin; i <= r.end; ++i)
    r.values[i] = b.values[i - 1] > a.values[i - 1] && a.values[i] > b.values[i] ? 1.0 : 0.0;
  return 0;
}

// SUMBARS(X, A): how many bars back X must be summed from each bar to reach A (taken at X's first
// bar); i - X.begin where it never is.
int FunctionSumBars(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  const ARRAY_BE& a = c.Arg(1);
  if (!SetRange(c, x.begin, x.end) || x.IsEmptyRange(c.barCount)) return 0;
  const double threshold = x.begin >= a.begin && x.begin <= a.end ? a.values[x.begin] : FirstValue(a);
  ARRAY_BE& r = *c.result;
  const int first = r.begin;
  const bool nonNegative = std::all_of(x.values + first, x.values + r.end + 1, [](double v) { return v >= 0; });
  if (nonNegative) {
    // Without negative values the bar reached moves only forward: one pass over a sliding sum,
    // re-summed now and then so that rounding cannot build up.
    int j = first, steps = 0;
    double sum = 0;
    for (int i = first; i <= r.end; ++i) {
      sum += x.values[i];
      if (++steps >= std::max(1024, i - j + 1)) {
        sum = 0;
        for (int k = j; k <= i; ++k) sum += x.values[k];
        steps = 0;
      }
      while (j < i && sum - x.values[j] >= threshold) sum -= x.values[j++];
      r.values[i] = sum >= threshold ? double(i - j) : double(i - first);
    }
    return 0;
  }
  for (int i = first; i <= r.end; ++i) {
    double sum = 0;
    int j = i;
    for (; j >= first; --j) {
      sum += x.values[j];
      if (sum >= threshold) break;
    }
    r.values[i] = j >= first ? double(i - j) : double(i - first);
  }
  return 0;
}

// BIDPRICE, BIDVOL, ASKPRICE, ASKVOL: no order book reaches the engine, so 0 over the argument's
// range. A tick run whose bar count differs from its source record's has no result at all.
int FunctionQuoteDepth(ExtFunctionContext& c) {
  const ARRAY_BE& n = c.Arg(0);
  if (!SetRange(c, n.begin, n.end)) return kEmpty;
  const FormulaRunSource* source = c.engine ? c.engine->source : nullptr;
  if (c.period == 25 && source && c.barCount != source->barCount) {
    c.result->end = c.result->begin - 1;  // 999 stands for a result without a valid range
    return kEmpty;
  }
  std::fill(c.result->values + c.result->begin, c.result->values + c.result->end + 1, 0.0);
  return 0;
}

// FINANCE, DYNAINFO: neither company figures nor quote snapshots reach the engine: 0 over the
// argument's range.
int FunctionNoSourceData(ExtFunctionContext& c) {
  const ARRAY_BE& n = c.Arg(0);
  if (SetRange(c, n.begin, n.end))
    std::fill(c.result->values + c.result->begin, c.result->values + c.result->end + 1, 0.0);
  return 0;
}
