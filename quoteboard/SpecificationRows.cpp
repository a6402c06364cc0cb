/*
 * Turns the JSON sheet of one product into the label and value rows of a specification table.
 * BuildSpecificationRows parses the text and has a RowBuilder append to the sheet, so the order of
 * the calls is the order of the rows. What the sheet lacks, such as margin levels, currency
 * conversion and the product's type, is asked of an ISpecificationContext, which StoreContext
 * answers from the program's data stores. Missing or mistyped keys read as 0, false or empty text,
 * so a sheet with gaps still gives its rows.
 */
#include "quoteboard/SpecificationRows.h"

#include <json/json.h>

#include "trading/JsonReply.h"

#include <algorithm>
#include <memory>

#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "marketdata/ProfitHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "trading/ProductSheet.h"
#include "trading/TradeData.h"

namespace {

constexpr int kReferenceCategory = 0x80306;
// The only mode that shows the sheet's own margins; any other value leads to the margin levels.
constexpr BYTE kFixedMarginMode = 1;
// Day 0 is Sunday. The default covers 6 and also any number outside the week.
CString SpecificationRowsDayName(int day) {
  switch (day) {
    case 0: return LanguageText(u"周日", u"週日", u"Sun");
    case 1: return LanguageText(u"周一", u"週一", u"Mon");
    case 2: return LanguageText(u"周二", u"週二", u"Tue");
    case 3: return LanguageText(u"周三", u"週三", u"Wed");
    case 4: return LanguageText(u"周四", u"週四", u"Thu");
    case 5: return LanguageText(u"周五", u"週五", u"Fri");
    default: return LanguageText(u"周六", u"週六", u"Sat");
  }
}
// The lots unit after a volume ("0.01手") and after a price per lot ("1500.00USD/手").
CString SpecificationRowsLots() { return LanguageText(u"手", u"手", u" lots"); }
CString SpecificationRowsPerLot() { return LanguageText(u"/手", u"/手", u"/lot"); }
// The sheet writes the stop distance with the simplified points word ("5.0点"); the row ends it in
// the interface language's word.
CString SpecificationRowsPoints(CString distance) {
  // Only a trailing points word is replaced, so "5.0点" becomes "5.0 points" in English; text
  // without it passes through unchanged.
  if (distance.Right(1) == CString(u"点"))
    distance = distance.Left(distance.GetLength() - 1) + LanguageText(u"点", u"點", u" points");
  return distance;
}

// The sheet comes from another subsystem: a key of another type reads as absent instead of
// throwing from the JSON library's conversions.
int IntOf(const Json::Value& root, const char* key) {
  // A missing key gives a null value, which converts to 0. A number with a fraction is cut, so
  // 12.7 reads as 12, and a text such as "12" is not convertible and reads as 0. The root must be
  // an object, which BuildSpecificationRows checks first.
  const Json::Value& v = root[key];
  return v.isConvertibleTo(Json::intValue) ? v.asInt() : 0;
}
bool BoolOf(const Json::Value& root, const char* key) {
  // Numbers convert too: any value but 0 reads as true.
  const Json::Value& v = root[key];
  return v.isConvertibleTo(Json::booleanValue) ? v.asBool() : false;
}
CString TextOf(const Json::Value& v) {
  // Numbers are accepted as well as text, so a sheet may send 100 or "100" for the same row.
  return v.isConvertibleTo(Json::stringValue) ? CString::FromUtf8(v.asString()) : CString();
}
CString TextOf(const Json::Value& root, const char* key) { return TextOf(root[key]); }

CString SpecificationRowsText(UINT id) { return LoadTextRes(id); }

class StoreContext : public ISpecificationContext {
 public:
  bool UsesMarginLevels() override {
    return CTradeData::GetInstance()->GetGroupInfo().marginMode != kFixedMarginMode;
  }
  std::vector<VRM2_SYMBOL_MARGIN_LEVEL> GetMarginLevels(int symbolId) override {
    std::vector<VRM2_SYMBOL_MARGIN_LEVEL> levels;
    CTradeData::GetInstance()->GetMarginLevels(DWORD(symbolId), &levels);
    return levels;
  }
  // The leading :: selects the free function; without it the method would call itself without end.
  double ConvertUsdToAccountCurrency(double amount) override { return ::ConvertUsdToAccountCurrency(amount); }
  CString GetAccountCurrency() override { return CTradeData::GetInstance()->GetAccountCurrency(); }
  // Packs three type bytes with the first one lowest: 0x06, 0x03, 0x08 give 0x080306, the form of
  // kReferenceCategory. For a product the dictionary lacks it returns false and leaves typeCode
  // untouched.
  bool GetDictionaryType(int productId, int* typeCode) override {
    CodeDictItem entry;
    if (!CData::GetInstance()->GetDict()->GetOneDict(productId, &entry)) return false;
    *typeCode = int(entry.byType[0]) | int(entry.byType[1]) << 8 | int(entry.byType[2]) << 16;
    return true;
  }
  __int64 GetDealListTime() override { return CTradeData::GetInstance()->GetDealListTime(); }
};

class RowBuilder {
 public:
  // Keeps references only, so the row list and the context must outlive the builder.
  RowBuilder(std::vector<SpecificationRow>& rows, ISpecificationContext& context) : rows_(rows), context_(context) {}

  void Add(const CString& label, const CString& value, SpecificationRow::Kind kind = SpecificationRow::kPlain) {
    rows_.push_back({label, value, kind, 0});
  }

  // The plain margin rows of a fixed-margin account.
  void AddMarginRows(double initial, double holiday, const CString& currency) {
    CString currencyText;
    if (currency == u"USD") {
      currencyText = SpecificationRowsText(64463);
    } else if (currency == u"CNY") {
      currencyText = SpecificationRowsText(64466);
      // The sheet's amounts are taken as US dollars, so both have to be converted before they are
      // shown with the other currency's name.
      initial = context_.ConvertUsdToAccountCurrency(initial);
      holiday = context_.ConvertUsdToAccountCurrency(holiday);
    } else {
      // Any other currency adds no margin row at all, unlike AddMarginLevelRows, which falls back
      // to the account currency.
      return;
    }
    const CString unit = currencyText + SpecificationRowsPerLot();
    Add(SpecificationRowsText(64457), FormatString(u"%.2f%s", initial, unit));
    Add(SpecificationRowsText(64460), FormatString(u"%.2f%s", holiday, unit));
  }

  void AddMarginLevelRows(int symbolId, const CString& currency) {
    std::vector<VRM2_SYMBOL_MARGIN_LEVEL> levels = context_.GetMarginLevels(symbolId);
    // The first level supplies the headline margin and the last is written without an upper end,
    // so both depend on ascending order.
    std::stable_sort(levels.begin(), levels.end(), [](const auto& a, const auto& b) { return a.RangeMin < b.RangeMin; });
    CString currencyText;
    bool convert = false;
    if (currency == u"USD") {
      currencyText = SpecificationRowsText(64463);
    } else if (currency == u"CNY") {
      currencyText = SpecificationRowsText(64466);
      convert = true;
    } else if (currency == u"HKD") {
      currencyText = u"HKD";
    } else {
      currencyText = context_.GetAccountCurrency();
      convert = true;
    }
    // Amounts in USD and HKD are shown as stored; the other cases go through the conversion.
    auto amount = [&](double usd) { return convert ? context_.ConvertUsdToAccountCurrency(usd) : usd; };
    const CString lots = SpecificationRowsText(40621);
    if (levels.size() > 1) {
      Add(SpecificationRowsText(64457), FormatString(u"%s%s%s", SpecificationRowsText(64469), FormatString(u"%.2f", amount(levels[0].MarginInit)),
                                    currencyText) + SpecificationRowsPerLot(),
          SpecificationRow::kLevelMargin);
      // Acts on the row just added, so it must directly follow that Add. The count covers the
      // levels alone, not the header row.
      rows_.back().levelCount = int(levels.size());
      Add(CString(), FormatString(u"%s%s|%s", lots, SpecificationRowsText(64472), SpecificationRowsText(64475)), SpecificationRow::kLevelHeader);
      for (std::size_t i = 0; i < levels.size(); ++i) {
        const VRM2_SYMBOL_MARGIN_LEVEL& level = levels[i];
        // The last level shows only its lower end. With levels 0 to 5 and 5 to 20, the first row
        // reads from 0.00 up to and including 5.00, the second above 5.00, and the 20 does not
        // appear.
        const CString range = i + 1 == levels.size()
                                  ? FormatString(u"%s>%.2f", lots, level.RangeMin)
                                  : FormatString(u"%.2f<%s≤%.2f", level.RangeMin, lots, level.RangeMax);
        const CString margin = FormatString(u"%.2f%s", amount(level.MarginInit), currencyText) + SpecificationRowsPerLot();
        Add(CString(), FormatString(u"%s|%s", range, margin), SpecificationRow::kLevel);
      }
    } else {
      // One level or none gives a single row: without levels the margin shows as 0.00, and
      // levelCount stays 0.
      const double first = levels.empty() ? 0.0 : amount(levels[0].MarginInit);
      Add(SpecificationRowsText(64457), FormatString(u"%.2f%s", first, currencyText) + SpecificationRowsPerLot(),
          SpecificationRow::kLevelMargin);
    }
  }

 private:
  std::vector<SpecificationRow>& rows_;
  ISpecificationContext& context_;
};

}  // namespace

ISpecificationContext& StoreSpecificationContext() {
  // Created at the first call and shared by all callers, who must not delete it.
  static StoreContext context;
  return context;
}

SpecificationSheet BuildSpecificationRows(const std::string& json, int productId, ISpecificationContext& context) {
  SpecificationSheet sheet;
  Json::Value root;
  // Text that does not parse, or whose top level is not an object, returns a sheet with no rows
  // and valid not set to true.
  if (!ParseJsonReply(json, &root) || !root.isObject()) return sheet;
  sheet.valid = true;

  const int symbolId = IntOf(root, "symbolID");
  // A missing type reads as 0 and so takes the branch with the base and profit currencies.
  const BYTE symbolType = BYTE(IntOf(root, "symbolType"));
  const CString marginCurrency = TextOf(root, "marginCurrency");
  // The array index is the day number, starting at Sunday. Entries past the seventh are ignored,
  // and days the sheet leaves out stay empty.
  CString week[7];
  if (const Json::Value& days = root["tradeTime"]; days.isArray())
    for (Json::ArrayIndex i = 0; i < days.size() && i < 7; ++i)
      week[i] = FormatString(u"%s:%s", SpecificationRowsDayName(int(i)), TextOf(days[i]));

  RowBuilder rows(sheet.rows, context);
  rows.Add(SpecificationRowsText(64409), TextOf(root, "contractSize"));
  if (symbolType == 0) {
    rows.Add(SpecificationRowsText(64412), TextOf(root, "baseCurrency"));
    rows.Add(SpecificationRowsText(64415), TextOf(root, "profitCurrency"));
  } else {
    rows.Add(SpecificationRowsText(64527), marginCurrency);
  }
  rows.Add(SpecificationRowsText(64524), FormatString(u"%d", IntOf(root, "digits")));
  rows.Add(SpecificationRowsText(64400), TextOf(root, "pointDiff"));
  rows.Add(SpecificationRowsText(64521), TextOf(root, "minVolume") + SpecificationRowsLots() + u" ~ " + TextOf(root, "maxVolume") + SpecificationRowsLots());
  int typeCode = 0;
  // The stop distance is left out only for a product known to be of the reference category; one
  // the dictionary lacks keeps the row.
  if (!context.GetDictionaryType(productId, &typeCode) || typeCode != kReferenceCategory)
    rows.Add(SpecificationRowsText(64406), SpecificationRowsPoints(TextOf(root, "minSLRange")));
  rows.Add(SpecificationRowsText(64518), TextOf(root, "volumeStep") + SpecificationRowsLots());

  // Asked once, so that the margin rows and the hedged percentage below follow the same mode.
  const bool levels = context.UsesMarginLevels();
  if (levels)
    rows.AddMarginLevelRows(symbolId, marginCurrency);
  else
    rows.AddMarginRows(IntOf(root, "marginInitial"), IntOf(root, "holidayMarginInitial"), marginCurrency);

  // The sheet's value stands unless levels are in use and exist; then the first one, in the order
  // the context returns them, replaces it.
  int hedged = IntOf(root, "marginHedged");
  if (levels)
    if (const auto stored = context.GetMarginLevels(symbolId); !stored.empty()) hedged = stored.front().hedged;
  rows.Add(SpecificationRowsText(64512), FormatString(u"%s%d%%", SpecificationRowsText(64515), hedged));
  rows.Add(SpecificationRowsText(64509), FormatString(u"%s / %s", TextOf(root, "buyRate"), TextOf(root, "saleRate")));
  // The sheet names the triple-swap day in simplified Chinese (its own data); the row names it in the
  // interface language.
  CString swapDay = TextOf(root, "threeDayInterest");
  // A text that matches none of the seven names is shown as the sheet wrote it.
  for (int day = 0; day < 7; ++day)
    if (swapDay == CString::FromUtf8(WeekdayName(day))) swapDay = SpecificationRowsDayName(day);
  rows.Add(SpecificationRowsText(64451), swapDay);
  // Seven rows are added even for empty days; only the first has a label, so they read as one
  // group.
  for (int i = 0; i < 7; ++i) rows.Add(i == 0 ? SpecificationRowsText(64506) : CString(), week[i]);
  // Keeps the last eight characters, the length of a time such as 12:34:56.
  rows.Add(SpecificationRowsText(64503), FormatZoneTime(context.GetDealListTime()).Right(8));
  if (BoolOf(root, "showEndTime") && symbolType == 2) rows.Add(SpecificationRowsText(60748), TextOf(root, "endTime"));

  // The same text resource as menu entry 52221, which opens the specifications, so entry and
  // caption agree.
  sheet.caption = SpecificationRowsText(7510);
  sheet.title = TextOf(root, "showName");
  return sheet;
}
