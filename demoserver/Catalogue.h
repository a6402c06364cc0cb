// The demo broker's product catalogue: one table row per product, shared by the trade server
// (symbol records, trade times, margins) and the market side (dictionary entries, quotes). A
// product's trade Name, DipName and dictionary code text are all `name`; its Source is `source`,
// whose first three bytes packed give its market-data code id.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wire/SessionRecords.h"

namespace demo {

// Dictionary categories of the market side.
enum Category : DWORD {
  kMetals = 0x80301,
  kForex = 0x80302,
  kEnergy = 0x80303,
  kIndices = 0x80305,
  kReference = 0x80306,
};

// When a product trades.
enum class Schedule {
  kAroundTheClock,  // every day 00:00-24:00 UTC; the real week with --weekend-closed
  kWeekdays,        // Monday to Friday 00:00-24:00 UTC
};

struct CatalogueProduct {
  const char* name;       // trade Name, DipName and dictionary code text
  const char* source;     // market-data code text
  DWORD category;
  BYTE digits;
  DWORD contract;         // units per lot
  double nearPrice;       // the fixed source's bid; the random walk starts here
  int spreadPoints;       // ask - bid, in points (10^-digits)
  const char* base;       // base currency
  const char* profit;     // profit currency
  DWORD marginPerLot;     // USD per lot (the group's margin mode 1)
  double buyRate;         // yearly interest of long positions, percent
  double saleRate;        // yearly interest of short positions, percent
  BYTE tradable;          // 1 tradable, 2 reference quotes only
  Schedule schedule;
  // The market side: the dictionary names, the random walk's daily volatility (standard deviation
  // of a day's return) and the widest spread; a quote's spread lies in [spreadPoints, maxSpreadPoints].
  const char* nameSc;     // simplified Chinese
  const char* nameTc;     // traditional Chinese
  const char* nameEn;     // English
  double dailyVolatility;
  int maxSpreadPoints;

  double Point() const;
  // PackCode3 of the source: its first three bytes, the first in the low byte.
  DWORD CodeId() const;
  // The dictionary type key: byte 0 and 1 of the category, the product kind in byte 2.
  DWORD TypeKey() const { return category; }
  // The category of kind 1 with the same sub-category (0x80301 -> 0x10301): the one the watch-list
  // editor lists the product under.
  DWORD EditorTypeKey() const { return (category & 0xFFFF) | 0x10000; }
  int Index() const;  // the row number; only for the rows of CatalogueProducts()
};

// Every product, in symbol-id order (the symbol id is the row number + 1).
const std::vector<CatalogueProduct>& CatalogueProducts();
// The row of `name`, or null.
const CatalogueProduct* FindCatalogueProduct(std::string_view name);
// The market-data code id of a source text: its first three bytes packed, the first lowest.
DWORD PackSource(std::string_view source);

// Trading rules shared by every catalogue symbol.
constexpr double kMinVolume = 0.01;
constexpr double kVolumeStep = 0.01;
constexpr double kMaxVolume = 50;
constexpr DWORD kStopLevelPoints = 50;     // nearest stop distance
constexpr DWORD kMaxStopPoints = 1000000;  // farthest stop distance
constexpr WORD kDefaultRangePoints = 100;  // price deviation the terminal sends by default
constexpr BYTE kThreeDayWeekday = 3;       // Wednesday books three days' swap (real week only)

// The symbol record of catalogue row `product` as symbol `id` of group `groupId`.
VRM2_DATA_SYMBOL MakeSymbol(const CatalogueProduct& product, DWORD id, DWORD groupId);
// The weekly trading spans of a product (trade-time ids left 0).
std::vector<VRM2_TRADETIME_INFO> MakeTradeTimes(const CatalogueProduct& product, DWORD symbolId, bool weekendClosed);

}  // namespace demo
