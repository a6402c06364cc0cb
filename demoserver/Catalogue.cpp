/*
 * Holds the constant product table and derives the broker's records from it. Lookups hand out
 * references or pointers into the table instead of copies, and a row's position there is its
 * identity, from which the symbol id follows. MakeSymbol turns a row into a trade symbol by
 * joining its own figures with the shared trading rules, and MakeTradeTimes turns its schedule
 * into weekly spans. Inserting or moving a row therefore renumbers the symbols after it.
 */
#include "demoserver/Catalogue.h"

#include <cmath>

namespace demo {

namespace {

using S = Schedule;

// Spreads in points; margins in USD per lot; interest in percent a year; the daily volatility as a
// fraction of the price.
const std::vector<CatalogueProduct> kProducts = {
    {"XAUUSD", "101", kMetals, 2, 100, 2350.00, 35, "XAU", "USD", 1000, -1.25, 0.50, 1, S::kAroundTheClock,
     "现货黄金", "現貨黃金", "Spot Gold", 0.01, 50},
    {"XAGUSD", "102", kMetals, 3, 5000, 29.500, 30, "XAG", "USD", 500, -1.50, 0.40, 1, S::kAroundTheClock,
     "现货白银", "現貨白銀", "Spot Silver", 0.018, 45},
    {"LLG", "103", kMetals, 2, 100, 2349.50, 50, "XAU", "USD", 1000, -1.25, 0.50, 1, S::kAroundTheClock,
     "伦敦金", "倫敦金", "London Gold", 0.01, 70},
    {"LLS", "104", kMetals, 3, 5000, 29.480, 40, "XAG", "USD", 500, -1.50, 0.40, 1, S::kAroundTheClock,
     "伦敦银", "倫敦銀", "London Silver", 0.018, 60},
    {"EURUSD", "111", kForex, 5, 100000, 1.08500, 15, "EUR", "USD", 1000, -1.80, 0.60, 1, S::kAroundTheClock,
     "欧元美元", "歐元美元", "Euro vs US Dollar", 0.005, 25},
    {"GBPUSD", "112", kForex, 5, 100000, 1.27000, 20, "GBP", "USD", 1000, -1.20, 0.30, 1, S::kAroundTheClock,
     "英镑美元", "英鎊美元", "British Pound vs US Dollar", 0.006, 30},
    {"USDJPY", "113", kForex, 3, 100000, 157.000, 15, "USD", "JPY", 1000, 2.50, -4.00, 1, S::kAroundTheClock,
     "美元日元", "美元日圓", "US Dollar vs Japanese Yen", 0.006, 25},
    {"AUDUSD", "114", kForex, 5, 100000, 0.66500, 15, "AUD", "USD", 1000, -0.90, 0.10, 1, S::kAroundTheClock,
     "澳元美元", "澳元美元", "Australian Dollar vs US Dollar", 0.007, 25},
    {"USDCHF", "115", kForex, 5, 100000, 0.90000, 20, "USD", "CHF", 1000, 1.80, -3.20, 1, S::kAroundTheClock,
     "美元瑞郎", "美元瑞郎", "US Dollar vs Swiss Franc", 0.005, 30},
    {"USDCAD", "116", kForex, 5, 100000, 1.37000, 20, "USD", "CAD", 1000, 0.40, -1.60, 1, S::kAroundTheClock,
     "美元加元", "美元加元", "US Dollar vs Canadian Dollar", 0.005, 30},
    {"EURJPY", "117", kForex, 3, 100000, 170.000, 25, "EUR", "JPY", 1000, 1.60, -3.10, 1, S::kAroundTheClock,
     "欧元日元", "歐元日圓", "Euro vs Japanese Yen", 0.007, 35},
    {"EURGBP", "118", kForex, 5, 100000, 0.85500, 20, "EUR", "GBP", 1000, -1.40, 0.20, 1, S::kAroundTheClock,
     "欧元英镑", "歐元英鎊", "Euro vs British Pound", 0.004, 30},
    {"CLWTI", "141", kEnergy, 2, 1000, 78.50, 5, "WTI", "USD", 1000, -2.00, -1.00, 1, S::kWeekdays,
     "美国原油", "美國原油", "US Crude Oil WTI", 0.02, 8},
    // HK50 settles in US dollars here: the catalogue has no USD/HKD rate to convert with.
    {"HK50", "151", kIndices, 1, 1, 18000.0, 10, "USD", "USD", 1000, -3.00, -1.00, 1, S::kWeekdays,
     "香港50指数", "香港50指數", "HK50 Hang Seng Index", 0.013, 15},
    {"JPN225", "152", kIndices, 1, 100, 38500.0, 10, "JPY", "JPY", 1000, -3.00, -1.00, 1, S::kWeekdays,
     "日经225指数", "日經225指數", "JPN225 Nikkei Index", 0.012, 15},
    {"DJ30", "153", kIndices, 1, 1, 39000.0, 20, "USD", "USD", 2000, -3.00, -1.00, 1, S::kWeekdays,
     "道琼斯30指数", "道瓊斯30指數", "DJ30 Dow Jones Index", 0.009, 30},
    {"SP500", "154", kIndices, 1, 10, 5300.0, 5, "USD", "USD", 2500, -3.00, -1.00, 1, S::kWeekdays,
     "标普500指数", "標普500指數", "SP500 Index", 0.01, 8},
    // Two decimals on five figures: the widest price of the catalogue (eight characters).
    {"NAS100", "155", kIndices, 2, 10, 18250.50, 150, "USD", "USD", 2500, -3.00, -1.00, 1, S::kWeekdays,
     "纳斯达克100指数", "那斯達克100指數", "NAS100 Nasdaq 100 Index", 0.012, 400},
    {"USDX", "131", kReference, 3, 1000, 104.500, 20, "USD", "USD", 0, 0, 0, 2, S::kAroundTheClock,
     "美元指数", "美元指數", "US Dollar Index", 0.004, 30},
    {"USDCNY", "121", kReference, 4, 100000, 7.2500, 20, "USD", "CNY", 0, 0, 0, 2, S::kAroundTheClock,
     "美元人民币", "美元人民幣", "US Dollar vs Chinese Yuan", 0.0015, 30},
};

}  // namespace

// Turns point counts into price distances: EURUSD has 5 digits, so its spread of 15 points is
// 0.00015.
double CatalogueProduct::Point() const { return std::pow(10.0, -int(digits)); }

DWORD CatalogueProduct::CodeId() const { return PackSource(source); }

// Pointer subtraction, so the object must be a row inside the table; on a copy the result is
// undefined. Pass rows on by reference or pointer.
int CatalogueProduct::Index() const { return int(this - kProducts.data()); }

DWORD PackSource(std::string_view source) {
  DWORD code = 0;
  // "102" packs to 0x323031, and a shorter text leaves the upper bytes 0. The BYTE cast stops a
  // negative char from spreading its sign into the other bytes. Text past the third byte is
  // ignored, so two sources must differ within their first three to get different ids.
  for (std::size_t i = 0; i < 3 && i < source.size(); ++i) code |= DWORD(BYTE(source[i])) << (8 * i);
  return code;
}

// The table is filled during static initialisation, so a static object in another source file must
// not call this from its constructor.
const std::vector<CatalogueProduct>& CatalogueProducts() { return kProducts; }

// The match is exact, including case. The pointer stays valid while the program runs, and Index()
// works on it.
const CatalogueProduct* FindCatalogueProduct(std::string_view name) {
  for (const CatalogueProduct& p : kProducts)
    if (name == p.name) return &p;
  return nullptr;
}

VRM2_DATA_SYMBOL MakeSymbol(const CatalogueProduct& p, DWORD id, DWORD groupId) {
  VRM2_DATA_SYMBOL s;
  const CString name = CString::FromUtf8(p.name);
  s.id = id;
  s.Groupid = groupId;
  s.Name = name;
  s.Source = CString::FromUtf8(p.source);
  s.Name2 = name;
  s.Enable = 1;
  s.Digits = p.digits;
  s.Contract = p.contract;
  s.spread = 0;  // floating: the terminal shows exactly the broker's bid and ask
  s.spread2 = 0;
  s.interestType = 1;
  s.CompanyId = 1;
  // The normal and special margins take the row's figure with half of it as stop-out, and the
  // holiday margins double both: XAUUSD gives 1000 and 500, then 2000 and 1000. The halving is
  // integer division, so an odd figure would round down. Reference rows have 0 throughout.
  s.marginInitial = p.marginPerLot;
  s.marginMaintenance = p.marginPerLot;
  s.marginStopout = p.marginPerLot / 2;
  s.specialMarginInitial = p.marginPerLot;
  s.specialMarginMaintenance = p.marginPerLot;
  s.specialMarginStopout = p.marginPerLot / 2;
  s.holidayMarginInitial = p.marginPerLot * 2;
  s.holidayMarginMaintenance = p.marginPerLot * 2;
  s.holidayMarginStopout = p.marginPerLot;
  s.minVolume = kMinVolume;
  s.volumeStep = kVolumeStep;
  s.maxVolume = kMaxVolume;
  // Each preset has to lie between the minimum and maximum volume and on the volume step.
  s.volumeList = {0.1, 0.5, 1, 2, 5};
  s.MlVolume = kMaxVolume;
  // Stop distances and ranges are in points, so their price depends on the digits: 50 points are
  // 0.50 for XAUUSD but 0.00050 for EURUSD.
  s.StopLevel = kStopLevelPoints;
  s.MaxStopL = kMaxStopPoints;
  s.PipsRatio = 10;
  s.buyRate = p.buyRate;
  s.saleRate = p.saleRate;
  s.LargePipsRatio = 0;
  s.threeDayInterestWeekday = kThreeDayWeekday;
  s.strBaseCurrency_ = CString::FromUtf8(p.base);
  s.strProfitCurrency_ = CString::FromUtf8(p.profit);
  // Fixed, whatever the profit currency, because marginPerLot is given in US dollars.
  s.marginCurrency = u"USD";
  s.Tradable = p.tradable;
  s.uRange_ = kDefaultRangePoints;
  s.uRangeKind4 = kDefaultRangePoints;
  s.uRangeKind2 = kDefaultRangePoints;
  s.type = 0;
  s.DipName = name;
  return s;
}

// Yields one record per trading day: five for a weekday product, whatever weekendClosed says,
// seven around the clock and six for the real week. A session running past midnight is split,
// ending at 1440 and going on at 0 the next day.
std::vector<VRM2_TRADETIME_INFO> MakeTradeTimes(const CatalogueProduct& p, DWORD symbolId, bool weekendClosed) {
  struct Span {
    BYTE day;
    WORD start, end;  // minutes of the UTC day; 1440 is 24:00
  };
  std::vector<Span> spans;
  if (p.schedule == Schedule::kWeekdays) {
    for (BYTE d = 1; d <= 5; ++d) spans.push_back({d, 0, 1440});
  } else if (!weekendClosed) {
    for (BYTE d = 0; d <= 6; ++d) spans.push_back({d, 0, 1440});
  } else {
    // The real week: Sunday 22:00 to Friday 22:00 UTC.
    spans.push_back({0, 1320, 1440});
    for (BYTE d = 1; d <= 4; ++d) spans.push_back({d, 0, 1440});
    // 1320 is 22 * 60. The real week adds up to 120 + 4 * 1440 + 1320 = 7200 minutes, five full
    // days.
    spans.push_back({5, 0, 1320});
  }
  std::vector<VRM2_TRADETIME_INFO> out;
  for (const Span& span : spans) {
    VRM2_TRADETIME_INFO t;
    t.SymbolID = symbolId;
    t.DayOfWeek = span.day;
    t.StartTime = span.start;
    t.EndTime = span.end;
    t.Enable = 1;
    out.push_back(t);
  }
  return out;
}

}  // namespace demo
