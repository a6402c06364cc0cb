// The market side's shared values and small helpers: the no-value float, the market server
// clock, code texts and the USD pair kind of a symbol. Stores, the data interface and the
// windows that show market data call them from any thread.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

struct VRM2_DATA_SYMBOL;

// The float (a NaN) that stores write where a price or volume is absent; read as an int32 the
// same word is -1. A constant from the start, so no thread can see it unset.
inline constexpr float NoValueFloat = std::bit_cast<float>(std::uint32_t(0xFFFFFFFFu));
// True when `v` carries exactly the no-value bit pattern.
inline bool IsNoValue(float v) { return std::bit_cast<std::uint32_t>(v) == 0xFFFFFFFFu; }

// The market server clock: the time of the last non-zero report (seconds since 1970 UTC) and
// the tick count when it came. One atomic pair: a reader never sees a time with another
// report's tick base.
struct MarketServerClock {
  DWORD time = 0;
  DWORD tickBase = 0;
};
// Sets the clock to `serverTime` at the current tick count. Any thread.
void SetMarketServerTime(DWORD serverTime);
MarketServerClock ReadMarketServerClock();
// The market server's time now: the reported time plus the whole seconds since, unsigned
// 32-bit arithmetic (0 plus the seconds since tick 0 before any report). Any thread.
DWORD GetMarketServerTime();

// The code text of a market-data code id: its four bytes, low byte first, up to the first zero.
std::string UnpackCode3(DWORD code);

// True when the trading store reports the code tradable (its trade information found and its
// tradable flag set). Any thread; the caller may hold the dictionary's or the categories' lock.
bool IsCodeTradable(int codeId);

// 0 for a null record; 1 when the profit currency is "USD"; else 2 when the base currency is
// "USD"; else 3 (a cross pair).
int GetPairKind(const VRM2_DATA_SYMBOL* symbol);
