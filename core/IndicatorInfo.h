// IndicatorInfo: the fixed table of indicator value decimals and scale levels that the K-line,
// intraday and tick charts look up by formula name when they scale and label a sub-chart.
#pragma once

#include <array>

#include "platform/win/String.h"

// The one shared set of fixed scale levels of the oscillators (KDJ, RSI, W&R ...).
inline constexpr float IndicatorLevels[5] = {0, 20, 50, 80, 100};

struct IndicatorInfo {
  const char16_t* name;  // the indicator's formula name
  int digitsA;           // value decimals, first variant; -1: the product's own decimals
  int digitsB;           // value decimals, second variant; -1 likewise
  int levelCount;        // 0 or 5
  const float* levels;   // IndicatorLevels for the rows with five levels, else null
};

inline constexpr int kIndicatorInfoCount = 51;
extern const std::array<IndicatorInfo, kIndicatorInfoCount> IndicatorInfoTable;

// The first row whose name equals `name` (case-sensitive); null for a name not in the table.
const IndicatorInfo* FindIndicatorInfo(const CString& name);
