// ProductSettings: the specification record of one product that the trading controller makes from
// its symbol record, and ProductSettingsMap, the program-wide map of them by display name. The
// order dialogs read the lots limits, digits, point and pip sizes and presets from it; the
// controller fills it from the symbol lists and empties it at each login. User-interface thread.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/wire/SessionRecords.h"
#include "platform/win/String.h"

struct ProductSettings {
  std::string name;        // display name, GBK
  std::string text2;       // empty
  std::string source;      // the symbol's Source
  double startValue = 0.1; // the value every record starts with
  double minVolume = 0;
  double maxVolume = 0;
  double volumeStep = 0;
  float buyRate = 0;       // interest rates, percent
  float saleRate = 0;
  DWORD contract = 0;
  float spread = 0;
  float spread2 = 0;
  BYTE digits = 0;
  BYTE pipsRatio = 0;
  DWORD largePipsRatio = 0;
  // The smallest stop distance in pips (StopLevel over the pip ratio; 0 when the ratio is 0), twice.
  float stopDistance = 0;
  float stopDistance2 = 0;
  BYTE tradable = 0;
  BYTE enable = 0;
  BYTE interestType = 0;
  CString displayName;
  int digitsValue = 0;
  double pointSize = 0;    // 0.1 to the power of the digits
  std::vector<float> lots; // the symbol's preset lots, in order
  double pipSize = 0;
};

// A new product's record, or the record a known product's symbol update makes; the pip size
// follows the display name (gold code: the point size; "JPY", silver code, "CL..." and "B...":
// 0.01; otherwise 0.0001, "CLWTI" included).
ProductSettings MakeProductSettings(const VRM2_DATA_SYMBOL& symbol);

class ProductSettingsMap {
 public:
  static ProductSettingsMap& Instance();
  // Inserts or replaces the record of the display name.
  void Set(const std::string& displayName, ProductSettings settings);
  // The record of the display name (GBK), null when none.
  const ProductSettings* Find(const std::string& displayName) const;
  void Clear() { map_.clear(); }
  std::size_t Size() const { return map_.size(); }

 private:
  std::map<std::string, ProductSettings> map_;
};
