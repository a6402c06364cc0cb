// CTradeData's product specification sheet: everything the store knows of a product, written as
// one JSON object for the specification dialog.
#include <json/json.h>

#include <cstdio>

#include "core/ClientConfig.h"
#include "core/ScopedLock.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/CodePage.h"
#include "trading/ProductHelpers.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"
#include "trading/ProductSheet.h"

namespace {

std::string Utf8(const CString& text) { return text.ToUtf8(); }

// The text is cut at 63 characters when the number is longer, because snprintf is given the size
// of buf. A value of 100000 gives "100000.00".
std::string Fixed2(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// The symbol's stop distance in pips: StopLevel / pip ratio with one decimal per power of ten of
// the ratio. A ratio of 0 counts as 1.
std::string StopRange(const VRM2_DATA_SYMBOL& symbol) {
  int ratio = GetPipsRatio(symbol);
  // Keeps the division below away from zero and from a negative ratio. With a ratio of 10 and a
  // StopLevel of 25 the result is 2.5 with one decimal; with a ratio of 1 it is 25 with none.
  if (ratio <= 0) ratio = 1;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", int(CountTensPower(ratio)), double(symbol.StopLevel) / double(ratio));
  return std::string(buf) + "点";
}

}  // namespace

// Returns false and leaves *sheet untouched when the dictionary has no entry for the code, or when
// the store has no product or no symbol for it. The sheet pointer may be null; the text is then
// built and discarded.
bool CTradeData::BuildProductInfoText(int codeId, std::string* sheet) const {
  // The dictionary first: this store's lock is never held while calling into market data.
  CodeDictItem entry;
  if (!LookUpDictEntry(codeId, &entry)) return false;
  VRM2_DATA_SYMBOL symbol;
  CString displayName;
  {
    // The symbol and the display name are copied under the lock, so the ini reads, text lookups
    // and formatting below run without holding it.
    CScopedLock lock(modelLock_);
    auto it = model_.productsBySource.find(UnpackCode3(DWORD(codeId)));
    if (it == model_.productsBySource.end() || !it->second || !it->second->symbol) return false;
    symbol = *it->second->symbol;
    displayName = it->second->displayName;
  }
  int state = 0;
  IsSymbolTradable(&state, WideToGbk(displayName.Str()));

  Json::Value root(Json::objectValue);
  root["symbolID"] = Json::UInt(symbol.id);
  root["showName"] = Utf8(entry.strName);
  const int spreadSetting = ReadClientIniInt(clientini::kSpreadFloat);
  // A setting of 1 forces the floating text and 2 forces the other one. With any other value the
  // symbol decides: spread 0 gives text 63387, spread 12 gives 63500.
  const bool floating = spreadSetting == 1 || (spreadSetting != 2 && symbol.spread == 0);
  root["pointDiff"] = Utf8(TradeText(floating ? 63387 : 63500));
  root["digits"] = Json::Int(symbol.Digits);
  root["minSLRange"] = StopRange(symbol);
  root["contractSize"] = Fixed2(double(symbol.Contract));
  // For these two types the base and profit currency keys are still written, with empty strings,
  // so a reader finds them on each sheet. The margin currency is not affected.
  const bool noCurrencies = entry.byType[0] == 4 || entry.byType[0] == 5;
  root["baseCurrency"] = noCurrencies ? std::string() : Utf8(symbol.strBaseCurrency_);
  root["profitCurrency"] = noCurrencies ? std::string() : Utf8(symbol.strProfitCurrency_);
  root["marginCurrency"] = Utf8(symbol.marginCurrency);
  root["marginInitial"] = Json::UInt(symbol.marginInitial);
  root["marginHedged"] = Json::Int(symbol.marginHedged);
  root["marginMaintenance"] = Json::UInt(symbol.marginMaintenance);
  root["marginStopout"] = Json::UInt(symbol.marginStopout);
  root["holidayMarginInitial"] = Json::UInt(symbol.holidayMarginInitial);
  root["holidayMarginHedged"] = Json::Int(symbol.holidayMarginHedged);
  root["holidayMarginMaintenance"] = Json::UInt(symbol.holidayMarginMaintenance);
  root["holidayMarginStopout"] = Json::UInt(symbol.holidayMarginStopout);
  root["specialMarginInitial"] = Json::UInt(symbol.specialMarginInitial);
  root["specialMarginHedged"] = Json::Int(symbol.specialMarginHedged);
  root["specialMarginMaintenance"] = Json::UInt(symbol.specialMarginMaintenance);
  root["specialMarginStopout"] = Json::UInt(symbol.specialMarginStopout);
  root["useLevelMargin"] = true;
  root["tradeLicense"] = Utf8(TradeText(63372));
  root["tradeMode"] = Utf8(TradeText(63384));
  root["orderValidRange"] = Utf8(TradeText(63381));
  root["deal"] = "全部/取消";
  root["orderType"] = "所有";
  root["minVolume"] = Fixed2(symbol.minVolume);
  root["maxVolume"] = Fixed2(symbol.maxVolume);
  root["volumeStep"] = Fixed2(symbol.volumeStep);
  root["symbolType"] = Json::Int(symbol.type);
  // The || binds tighter than the ?:, so either condition alone selects 63375. A symbol of type 2
  // gets it whatever its interestType is.
  root["interestType"] = Utf8(TradeText(symbol.type == 2 || symbol.interestType == 0 ? 63375 : 63360));
  root["buyRate"] = Fixed2(symbol.buyRate) + "%";
  root["saleRate"] = Fixed2(symbol.saleRate) + "%";
  root["threeDayInterest"] = WeekdayName(symbol.threeDayInterestWeekday);
  root["tradeStatus"] = SymbolStateText(state);
  root["showEndTime"] = Json::Int(ReadClientIniInt(clientini::kEndTimeShow) != 0 ? 1 : 0);
  // The endTime key is left out unless both times are set, so readers must treat it as optional.
  // showEndTime is written either way and comes from the client setting, not from the symbol.
  if (symbol.starttime != 0 && symbol.endtime != 0) root["endTime"] = Utf8(FormatZoneTime(symbol.endtime));
  CString week[7];
  BuildWeeklyTradeTimes(CopyTradeTimesOfSymbol(symbol.id), week, 7, symbol.id);
  Json::Value times(Json::arrayValue);
  for (const CString& day : week) times.append(Utf8(day));
  root["tradeTime"] = times;

  // The dialog and its tests read the styled writer's layout.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  Json::StyledWriter writer;
  // Json::Value keeps object members sorted by key, so the order of the assignments above has no
  // effect on the text.
  const std::string text = writer.write(root);
#pragma GCC diagnostic pop
  if (sheet) *sheet = text;
  return true;
}
