// KLineBar: one stored bar of a K-line series, the record the K-line store keeps per period
// and hands to the charts and to the formula engine, which read it as it stands.
#pragma once

#include <cstdint>

struct KLineBar {
  std::uint32_t time = 0;  // seconds since 1970-01-01 UTC; the bar's key in its series
  float open = 0;
  float high = 0;
  float low = 0;
  float close = 0;
  float volume = 0;
  float amount = 0;
  std::int32_t intVolume = 0;  // received volume truncated toward zero; -1 while unset and in bars built from quotes
  std::int32_t liveBuilt = 0;  // 1 for a bar built or extended from live quotes and for every derived bar
};
