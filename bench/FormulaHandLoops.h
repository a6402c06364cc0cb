// FormulaHandLoops: the speed a well-written indicator reaches, as the yardstick of the formula
// engine. Each loop computes the lines of one formula text in one pass over the bars (running sums,
// recurrences that multiply by a constant, the extremes kept as it goes) into buffers allocated
// beforehand. bench/IndicatorBench.cpp runs them beside RunFormula; tests/formula checks that they
// give the engine's values, so the yardstick measures the same work.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "marketdata/KLineBar.h"

namespace handloop {

// A seeded random walk of five-digit prices, one bar a minute.
inline std::vector<KLineBar> WalkBars(int count) {
  std::vector<KLineBar> b(std::size_t(std::max(count, 0)));
  std::uint64_t seed = 88172645463325252ull;
  auto next = [&] {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    return double(seed % 2001) / 1000.0 - 1.0;  // -1 .. 1
  };
  double close = 1.085;
  for (int i = 0; i < count; ++i) {
    KLineBar& k = b[std::size_t(i)];
    k.time = 1672617600u + std::uint32_t(i) * 60u;
    k.open = float(close);
    close = std::round((close + 0.0008 * next()) * 100000) / 100000;
    k.close = float(close);
    k.high = std::max(k.open, k.close) + 0.0002f;
    k.low = std::min(k.open, k.close) - 0.0002f;
    k.volume = float(1000 + (i * 37) % 5000);
  }
  return b;
}

// One output line: values on [begin, count), their extremes.
struct Line {
  std::vector<double> values;
  int begin = 0;
  double minimum = 0, maximum = 0;
  void Size(int count) { values.assign(std::size_t(count), 0.0); }
};

// Keeps the extremes of the values it is given (starting from the line's first value).
struct Extremes {
  double lo, hi;
  explicit Extremes(double first) : lo(first), hi(first) {}
  void Take(double v) {
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
  }
  void Into(Line& line) const { line.minimum = lo, line.maximum = hi; }
};

inline double Close(const KLineBar& b) { return double(b.close); }

// X:EMA(CLOSE,n); seeded with the close of bar n - 1.
inline void Ema(const KLineBar* bars, int count, int n, Line& x) {
  x.begin = n - 1;
  const double alpha = 2.0 / (n + 1);
  double y = Close(bars[n - 1]);
  Extremes e(y);
  x.values[std::size_t(n - 1)] = y;
  for (int i = n; i < count; ++i) {
    y += (Close(bars[i]) - y) * alpha;
    x.values[std::size_t(i)] = y;
    e.Take(y);
  }
  e.Into(x);
}

// X:MA(CLOSE,n); a running sum.
inline void Ma(const KLineBar* bars, int count, int n, Line& x) {
  x.begin = n - 1;
  const double scale = 1.0 / n;
  double sum = 0;
  for (int i = 0; i < n - 1; ++i) sum += Close(bars[i]);
  Extremes e((sum + Close(bars[n - 1])) * scale);
  for (int i = n - 1; i < count; ++i) {
    sum += Close(bars[i]);
    const double m = sum * scale;
    x.values[std::size_t(i)] = m;
    e.Take(m);
    sum -= Close(bars[i - n + 1]);
  }
  e.Into(x);
}

// DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;
inline void Macd(const KLineBar* bars, int count, Line& dif, Line& dea, Line& macd) {
  const double fa = 2.0 / 13, sa = 2.0 / 27, ga = 2.0 / 10;
  double fast = Close(bars[11]);
  for (int i = 12; i <= 25; ++i) fast += (Close(bars[i]) - fast) * fa;
  double slow = Close(bars[25]);
  dif.begin = 25, dea.begin = macd.begin = 33;
  // Bars 25..33: DIF only; the signal is seeded with DIF at bar 33.
  Extremes ed(fast - slow);
  for (int i = 25; i <= 33; ++i) {
    if (i > 25) {
      const double c = Close(bars[i]);
      fast += (c - fast) * fa;
      slow += (c - slow) * sa;
    }
    dif.values[std::size_t(i)] = fast - slow;
    ed.Take(fast - slow);
  }
  double signal = fast - slow;
  Extremes es(signal), em(0.0);
  dea.values[33] = signal;
  macd.values[33] = 0;
  for (int i = 34; i < count; ++i) {
    const double c = Close(bars[i]);
    fast += (c - fast) * fa;
    slow += (c - slow) * sa;
    const double d = fast - slow;
    signal += (d - signal) * ga;
    const double m = (d - signal) * 2;
    dif.values[std::size_t(i)] = d;
    dea.values[std::size_t(i)] = signal;
    macd.values[std::size_t(i)] = m;
    ed.Take(d), es.Take(signal), em.Take(m);
  }
  ed.Into(dif), es.Into(dea), em.Into(macd);
}

// The default set's RSI line with N = n:
// LC:=REF(CLOSE,1);RSI:SMA(MAX(CLOSE-LC,0),n,1)/SMA(ABS(CLOSE-LC),n,1)*100;
// Each SMA is seeded with the mean of its first n moves (bars 1..n), then
// Y = Y * (n - 1) / n + X / n. The quotient is 0 where the rises are near 0 and repeats the
// previous value where the moves are.
inline void Rsi(const KLineBar* bars, int count, int n, Line& rsi) {
  rsi.begin = n;
  double up = 0, all = 0;
  for (int i = 1; i <= n; ++i) {
    const double d = Close(bars[i]) - Close(bars[i - 1]);
    up += d > 0 ? d : 0;
    all += d < 0 ? -d : d;
  }
  up /= n, all /= n;
  const double keep = double(n - 1) / n, take = 1.0 / n;
  double previous = 0;
  const double first = std::fabs(up) < 1e-7 ? 0 : std::fabs(all) < 1e-7 ? 0 : up / all * 100;
  Extremes e(first);
  for (int i = n; i < count; ++i) {
    if (i > n) {
      const double d = Close(bars[i]) - Close(bars[i - 1]);
      up = up * keep + (d > 0 ? d : 0) * take;
      all = all * keep + (d < 0 ? -d : d) * take;
    }
    const double q = std::fabs(up) < 1e-7 ? 0 : std::fabs(all) < 1e-7 ? previous : up / all;
    previous = q;
    const double v = q * 100;
    rsi.values[std::size_t(i)] = v;
    e.Take(v);
  }
  e.Into(rsi);
}

// X:STD(CLOSE,n): the sample standard deviation, from running sums of the deviations from a shift
// that is taken afresh (the window's mean) every `recentre` bars, so the sums stay small.
inline void Std(const KLineBar* bars, int count, int n, Line& x) {
  x.begin = n - 1;
  const int recentre = std::max(256, n);
  const double scale = 1.0 / n, sample = 1.0 / (n - 1);
  double shift = 0, sd = 0, sq = 0;
  int steps = recentre;
  Extremes e(1e300);
  e.hi = -1e300;
  for (int i = n - 1; i < count; ++i) {
    if (steps >= recentre) {
      double sum = 0;
      for (int j = i - n + 1; j <= i; ++j) sum += Close(bars[j]);
      shift = sum / n;
      sd = sq = 0;
      for (int j = i - n + 1; j <= i; ++j) {
        const double d = Close(bars[j]) - shift;
        sd += d, sq += d * d;
      }
      steps = 0;
    } else {
      const double in = Close(bars[i]) - shift, out = Close(bars[i - n]) - shift;
      sd += in - out;
      sq += in * in - out * out;
    }
    ++steps;
    const double v = std::sqrt(std::max(0.0, sq - sd * sd * scale) * sample);
    x.values[std::size_t(i)] = v;
    e.Take(v);
  }
  e.Into(x);
}

// The default set's DKX with M = m:
// MID:=(3*CLOSE+LOW+OPEN+HIGH)/6;DKX:(20*MID+19*REF(MID,1)+...+REF(MID,19))/210;MADKX:MA(DKX,m);
// The twenty weights over a ring of the last twenty MID values, then a running sum for MADKX.
inline void Dkx(const KLineBar* bars, int count, int m, Line& dkx, Line& madkx) {
  dkx.begin = 19;
  madkx.begin = 19 + m - 1;
  // Each MID is written twice, 20 apart, so the last twenty always lie in one run of the ring.
  double ring[40] = {};
  const double scale = 1.0 / 210, average = 1.0 / m;
  double sum = 0;
  Extremes ed(1e300), em(1e300);
  ed.hi = em.hi = -1e300;
  for (int i = 0, slot = 0; i < count; ++i, slot = slot == 19 ? 0 : slot + 1) {
    const KLineBar& b = bars[i];
    ring[slot] = ring[slot + 20] = (3 * double(b.close) + double(b.low) + double(b.open) + double(b.high)) / 6;
    if (i < 19) continue;
    const double* last = ring + slot + 1;  // MID(i - 19) .. MID(i)
    double w = 0;
    for (int k = 19; k >= 0; --k) w += (k + 1) * last[k];
    const double d = w * scale;
    dkx.values[std::size_t(i)] = d;
    ed.Take(d);
    sum += d;
    if (i >= madkx.begin) {
      const double a = sum * average;
      madkx.values[std::size_t(i)] = a;
      em.Take(a);
      sum -= dkx.values[std::size_t(i - m + 1)];
    }
  }
  ed.Into(dkx), em.Into(madkx);
}

}  // namespace handloop
