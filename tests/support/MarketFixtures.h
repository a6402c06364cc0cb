// Market-data records and payloads with every field set (Chinese names, the no-value float, status
// letters in float fields), and a byte comparison for records that hold floats, for the codec and
// market-data library tests.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wire/MarketMessages.h"

namespace fixtures {

// Same bytes: what "field for field" means for records whose floats may be NaN.
template <class T>
bool SameBytes(const T& a, const T& b) {
  // Compares the raw bytes, since == on floats would call a NaN unequal to itself and 0.0 equal to
  // -0.0. Any padding inside T is compared as well.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
template <class T>
bool SameElements(const T* a, const std::vector<T>& b, std::size_t count) {
  // The size check comes first, so the loop never reads past the end of `b`. The caller must make
  // sure that `a` points to at least `count` elements.
  if (count != b.size()) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!SameBytes(a[i], b[i])) return false;
  }
  return true;
}

// Copies the bit pattern instead of converting the number: a plain cast of 0x55 would give 85.0f,
// not a float whose bytes are 55 00 00 00.
inline float FloatBits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

template <std::size_t N>
void SetText(char16_t (&field)[N], const std::u16string& text) {
  // Clearing the whole field first leaves no stale units behind a short text, which a byte
  // comparison would see. A text of N or more units is cut to N and leaves no terminating zero.
  std::memset(field, 0, sizeof(field));
  std::memcpy(field, text.data(), std::min(N, text.size()) * 2);
}

// `n` shifts only prevClose, last and time, so records of one code can be told apart in a series.
inline MarketQuoteRecord Quote(int codeId = 0x313031, int n = 0) {
  MarketQuoteRecord q;
  q.prevClose = 2350.25f + n; q.open = 2351.5f; q.high = 2360.75f; q.low = 2340.125f; q.last = 2355.5f + n;
  q.curVolume = 3; q.volume = 12345; q.amount = 2.9e7f; q.change = 5.25f; q.buyPrice = 2355.75f;
  q.sellPrice = 2355.25f; q.valueA = 1.5f; q.valueB = -2.5f; q.time = 1717171717u + DWORD(n);
  q.precedence = 1; q.reserved60 = 0xA5A5A5A5; q.extra1 = 2361; q.extra2 = 2339;
  q.extra3 = FloatBits(0xFFFFFFFF);  // the no-value pattern
  q.extra4 = FloatBits(0x00000055);  // status letter 'U' and three zero bytes
  q.extra5 = 7.5f; q.reserved84 = 84; q.kind2Status = 'T'; q.typeKey = 0x080301; q.codeId = codeId;
  q.tail = 0xDEADBEEF;
  return q;
}

inline DictRecord Dict(DWORD codeId, const std::u16string& code, const std::u16string& sc, const std::u16string& tc,
                       const std::u16string& en) {
  DictRecord d;
  d.codeId = codeId; d.typeKey[0] = 1; d.typeKey[1] = 3; d.typeKey[2] = 8; d.reserved7 = 0; d.priceDigits = 2;
  d.attributeWord = 0x1234; d.reserved14 = 0; d.attributeA = 5; d.attributeB = 6;
  SetText(d.code, code); SetText(d.nameSc, sc); SetText(d.nameTc, tc); SetText(d.nameEn, en);
  // Sets the highest and the lowest bit, so losing either 32-bit half changes the value.
  d.visibilityMask = 0x8000000000000001ull;
  return d;
}

inline std::vector<KLinePacketBar> Bars(int count, bool newestFirst) {
  std::vector<KLinePacketBar> bars;
  for (int i = 0; i < count; ++i) {
    // Both orders hold the same bars, as every value derives from `k`. With count 3 and
    // newestFirst, k runs 2, 1, 0 and the times end in 600, 300, 000.
    const int k = newestFirst ? count - 1 - i : i;
    bars.push_back({1700000000u + DWORD(k) * 300, 10.0f + k, 11.0f + k, 9.0f + k, 10.5f + k, 100.0f * k, 1050.5f * k});
  }
  return bars;
}

inline TickRecord Tick(int index) {
  TickRecord t;
  // The price rises by 0.00001 per index, while the volume repeats every 7 ticks and is 0 at index
  // 0, 7, 14.
  t.time = 1717000000u + DWORD(index); t.price = 1.08765f + float(index) / 1e5f; t.volume = float(index % 7);
  t.kept[0] = 'B'; t.kept[1] = 1; t.kept[2] = 2; t.kept[3] = 3; t.index = index;
  return t;
}

inline SpreadInfoMessage Spread() {
  SpreadInfoMessage s;
  s.groupKeys[0] = 11; s.groupKeys[1] = 22; s.groupKeys[2] = 33;
  // One group partly filled, one full and one empty; the loop below therefore stops after two
  // groups.
  s.counts[0] = 2; s.counts[1] = SpreadInfoMessage::kEntriesPerGroup; s.counts[2] = 0;
  for (int g = 0; g < 2; ++g) {
    for (int i = 0; i < s.counts[g]; ++i) {
      for (int b = 0; b < 12; ++b) s.entries[g][i].data[b] = BYTE(g * 100 + i + b);
    }
  }
  return s;
}

inline BuySellRecord BuySell(int codeId = 0x313031) {
  BuySellRecord r;
  r.codeId = codeId; r.flags = BuySellRecord::kFirstHalf | BuySellRecord::kSecondHalf;
  for (int i = 0; i < 40; ++i) {
    r.firstHalf[i] = BYTE(i);
    // Runs from 200 down to 161, apart from the first half's 0 to 39, so swapped halves show up.
    r.secondHalf[i] = BYTE(200 - i);
  }
  return r;
}

inline CodeRecord Code(DWORD codeId = 0x313031) {
  CodeRecord c;
  c.codeId = codeId;
  for (int i = 0; i < 16; ++i) c.reserved4[i] = BYTE(i + 1);
  c.dayStartMinutes = 1260;
  // The cast wraps the last two bytes: i = 16 gives 0x00 and i = 17 gives 0x01.
  for (int i = 0; i < 18; ++i) c.reserved22[i] = BYTE(0xF0 + i);
  return c;
}

inline wire::FinanceMessageData Finance() {
  wire::FinanceMessageData m;
  for (int i = 0; i < 3; ++i) {
    FinanceEntry e;
    // Each value encodes its place: entry 2, value 5 holds 25.5, which a float stores exactly.
    for (int v = 0; v < 6; ++v) e.block.values[v] = float(i * 10 + v) + 0.5f;
    e.block.turnoverDivisor = 1e9 + i; e.block.peDivisor = 0.25f; e.block.reserved36 = 36; e.reserved40 = 40;
    e.codeId = 0x313031 + i;
    m.entries.push_back(e);
  }
  return m;
}

inline wire::BourseMessage Bourse() {
  wire::BourseMessage m;
  for (int i = 0; i < 2; ++i) {
    BourseInfoEntry e;
    // The bytes run on across entries: 0 to 19 in the first, 20 to 39 in the second.
    for (int b = 0; b < 20; ++b) e.record.data[b] = BYTE(i * 20 + b);
    e.key = 0x80301 + DWORD(i);
    m.entries.push_back(e);
  }
  return m;
}

inline wire::UptrendMessage UptrendDay(int points = 3) {
  wire::UptrendMessage m;
  m.codeId = 0x313031; m.dayKey = 1717113600; m.prevClose = 2340.5f;
  m.kept[0] = 1; m.kept[1] = 0xFFFFFFFF; m.kept[2] = 3;
  for (int i = 0; i < points; ++i) {
    // The first point falls on dayKey itself and the rest follow 60 apart; `points` = 0 gives a
    // message with no points.
    m.points.push_back({1717113600u + DWORD(i) * 60, 2341.0f + i, 2340.75f + i, 10.0f * i});
  }
  return m;
}

}  // namespace fixtures
