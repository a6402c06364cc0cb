// The product specification sheet: its refusals, the golden sheet of a fixture XAUUSD, the rule
// tables of its texts, and the weekly trade-time texts in the user's time zone.
#include <json/json.h>

#include <fstream>
#include <sstream>

#include "ProductsKit.h"
#include "marketdata/TimeHelpers.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/CodePage.h"
#include "platform/win/DebugOutput.h"
#include "trading/ProductSheet.h"

namespace {

constexpr __int64 kSheetWednesday = 1717581600;  // 2024-06-05 10:00 UTC
// The three-character code "101" packed into the integer that BuildProductInfoText takes. SetUp
// gives the same code to the symbol and to the dictionary entry, and the lookup needs both.
const int kGold = int(PackCode3("101"));

// The fixture's texts: "T<id>", so the rules are checked by id.
std::string SheetTexts() {
  std::string out;
  // One line per text: the id, a tab and the text, so 63360 becomes "63360", a tab and "T63360".
  for (int id : {63360, 63372, 63375, 63381, 63384, 63387, 63500}) out += std::to_string(id) + "\tT" + std::to_string(id) + "\n";
  return out;
}

// Start and end are minutes of the day in server time, so 60 to 1440 is 01:00-24:00. The span is
// enabled here; a test that wants a holiday, inactive or deleted one sets that flag itself.
VRM2_TRADETIME_INFO Span(DWORD id, DWORD symbol, BYTE day, WORD start, WORD end) {
  VRM2_TRADETIME_INFO t;
  t.ID = id, t.SymbolID = symbol, t.DayOfWeek = day, t.StartTime = start, t.EndTime = end, t.Enable = 1;
  return t;
}

// Puts one fully filled product, gold, into the store with its symbol record, trading hours and
// dictionary entry. Tests either read that sheet directly or go through Sheet(), which varies the
// record or the client file for one call.
class SheetTest : public ProductsTest {
 protected:
  void SetUp() override {
    ProductsTest::SetUp();
    // All three languages get the same texts, so the expected values do not depend on which one is
    // active.
    for (const char* lang : {"langGB", "langBig5", "langEn"}) home.Write(std::string("lang/") + lang + "/lexora.txt", SheetTexts());
    // Drops texts loaded earlier, so that the next lookup reads the files just written.
    CTextRes::DestroyInstance();
    SetTradeServerTime(kSheetWednesday);
    // The expected texts depend on this zone: the end time 1800000000 is 08:00 UTC and shows as
    // 16:00:00.
    SetTimeZone(8);
    gold = Symbol(1, u"XAUUSD", u"101", 2);
    gold.Name2 = u"XAUUSD";
    gold.spread = 35, gold.interestType = 1, gold.Contract = 100, gold.StopLevel = 50, gold.PipsRatio = 10;
    gold.strBaseCurrency_ = u"XAU", gold.strProfitCurrency_ = u"USD", gold.marginCurrency = u"USD";
    // The holiday margins are three times and the special ones twice the normal set, and the four
    // values within a set differ, so a sheet that mixes up sets or fields no longer matches the
    // golden file.
    gold.marginInitial = 1000, gold.marginMaintenance = 800, gold.marginStopout = 500, gold.marginHedged = 250;
    gold.holidayMarginInitial = 3000, gold.holidayMarginMaintenance = 2400, gold.holidayMarginStopout = 1500;
    gold.holidayMarginHedged = 750, gold.specialMarginInitial = 2000, gold.specialMarginMaintenance = 1600;
    gold.specialMarginStopout = 1000, gold.specialMarginHedged = 500;
    gold.minVolume = 0.01, gold.maxVolume = 50, gold.volumeStep = 0.01, gold.buyRate = -1.25, gold.saleRate = 0.5;
    gold.threeDayInterestWeekday = 3, gold.starttime = 1700000000, gold.endtime = 1800000000;
    Load(gold);
    // Monday to Friday 01:00-24:00 server time, Saturday 00:00-05:00.
    for (BYTE day = 1; day <= 5; ++day) Store().AddTradeTime(Span(day, 1, day, 60, 1440));
    Store().AddTradeTime(Span(6, 1, 6, 0, 300));
    FileDict({Code("101", u"XAUUSD", u"现货黄金", u"現貨黃金", u"Spot Gold")});
  }
  void TearDown() override {
    // The time zone and the text singleton outlive the fixture; without this a later test would
    // start at UTC+8 with the "T" texts.
    SetTimeZone(0);
    CTextRes::DestroyInstance();
    ProductsTest::TearDown();
  }
  // The sheet of gold after `change` alters its symbol record (and `ini` is the client file).
  Json::Value Sheet(const std::function<void(VRM2_DATA_SYMBOL&)>& change = {}, const std::string& ini = "") {
    // The change works on a copy that then replaces the stored record of symbol 1, so each call
    // starts from the same gold and no alteration carries over to the next row.
    VRM2_DATA_SYMBOL s = gold;
    if (change) change(s);
    *CInterfaceSymbol::GetInstance()->Find(1) = s;
    // Written even when empty, which removes a setting left by the previous call. The config
    // singleton is then deleted, because a live one would keep the values it had already read.
    home.Write("config/zkclt.ini", ini);
    delete CClientConfig::GetInstance();
    std::string text;
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void. After a failure the
    // caller still gets a root, possibly an empty one.
    EXPECT_TRUE(Store().BuildProductInfoText(kGold, &text));
    Json::Value root;
    std::istringstream in(text);
    Json::CharReaderBuilder builder;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
    return root;
  }

  // The baseline record, filled in SetUp and afterwards only copied.
  VRM2_DATA_SYMBOL gold;
};

// The sheet is found in three steps: code to dictionary entry, its source to a product, the
// product to its symbol record. Each row breaks one step, and the builder must then return false
// without writing.
TEST_F(SheetTest, RefusalsLeaveTheOutputAlone) {
  auto* bare = new ProductEntry;  // a product without its symbol record
  bare->source = "105";
  bare->displayName = u"BARE";
  Store().AddProduct(bare);
  FileDict({Code("101", u"XAUUSD"), Code("104", u"NOPRODUCT"), Code("105", u"BARE")});
  const struct {
    const char* name;
    int code;
  } rows[] = {{"a code the dictionary does not know", int(PackCode3("999"))},
              {"a code whose source no product carries", int(PackCode3("104"))},
              {"a product without its symbol record", int(PackCode3("105"))}};
  for (const auto& row : rows) {
    // A preset text also exposes a builder that clears the output before it refuses.
    std::string text = "untouched";
    EXPECT_FALSE(Store().BuildProductInfoText(row.code, &text)) << row.name;
    EXPECT_EQ(text, "untouched") << row.name;
  }
}

TEST_F(SheetTest, TheGoldenSheet) {
  std::string text;
  ASSERT_TRUE(Store().BuildProductInfoText(kGold, &text));
  // Binary mode keeps line ends as they are, since the comparison is byte for byte.
  std::ifstream file(VRM2_TRADING_DATA_DIR "/xauusd-sheet.json", std::ios::binary);
  ASSERT_TRUE(file);
  const std::string golden((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, golden);

  Json::Value root;
  std::istringstream in(text);
  Json::CharReaderBuilder builder;
  ASSERT_TRUE(Json::parseFromStream(builder, in, &root, nullptr));
  enum Type { kUnsigned, kInteger, kString, kBoolean, kWeek };
  // The equal count together with the membership check of each key means the sheet has exactly
  // these keys, so a new field must be added here as well as to the golden file.
  const std::pair<const char*, Type> keys[] = {
      {"symbolID", kUnsigned}, {"showName", kString}, {"pointDiff", kString}, {"digits", kInteger},
      {"minSLRange", kString}, {"contractSize", kString}, {"baseCurrency", kString}, {"profitCurrency", kString},
      {"marginCurrency", kString}, {"marginInitial", kUnsigned}, {"marginHedged", kInteger},
      {"marginMaintenance", kUnsigned}, {"marginStopout", kUnsigned}, {"holidayMarginInitial", kUnsigned},
      {"holidayMarginHedged", kInteger}, {"holidayMarginMaintenance", kUnsigned}, {"holidayMarginStopout", kUnsigned},
      {"specialMarginInitial", kUnsigned}, {"specialMarginHedged", kInteger}, {"specialMarginMaintenance", kUnsigned},
      {"specialMarginStopout", kUnsigned}, {"useLevelMargin", kBoolean}, {"tradeLicense", kString},
      {"tradeMode", kString}, {"orderValidRange", kString}, {"deal", kString}, {"orderType", kString},
      {"minVolume", kString}, {"maxVolume", kString}, {"volumeStep", kString}, {"symbolType", kInteger},
      {"interestType", kString}, {"buyRate", kString}, {"saleRate", kString}, {"threeDayInterest", kString},
      {"tradeStatus", kString}, {"showEndTime", kInteger}, {"endTime", kString}, {"tradeTime", kWeek}};
  EXPECT_EQ(root.size(), std::size(keys));
  for (const auto& [key, type] : keys) {
    ASSERT_TRUE(root.isMember(key)) << key;
    const Json::Value& v = root[key];
    switch (type) {
      // isUInt and isInt judge the value, not its declared type: 1000 passes both. kUnsigned
      // therefore mainly adds that the number is not negative.
      case kUnsigned: EXPECT_TRUE(v.isUInt()) << key; break;
      case kInteger: EXPECT_TRUE(v.isInt()) << key; break;
      case kString: EXPECT_TRUE(v.isString()) << key; break;
      case kBoolean: EXPECT_TRUE(v.isBool()) << key; break;
      case kWeek: EXPECT_TRUE(v.isArray() && v.size() == 7) << key; break;
    }
  }
  EXPECT_EQ(root["showName"].asString(), "XAUUSD") << "the dictionary's display name: the trading name";
  EXPECT_EQ(root["threeDayInterest"].asString(), "周三") << "UTF-8, as the dialog reads it";
  // Monday's 01:00-24:00 becomes Monday 09:00 to Tuesday 08:00, which gives the first piece;
  // Tuesday's own hours start at 09:00 and are cut at midnight, which gives the second.
  EXPECT_EQ(root["tradeTime"][2].asString(), "00:00-08:00. 09:00-24:00. ") << "Tuesday at UTC+8";
}

// Each row pins one rule through one key. The uspread-float setting wins over the record's spread,
// which decides only without it; type 2 wins over the interest flag. The stop level is divided by
// the ratio and keeps its decimals: 50 / 10 gives 5.0 and 1234 / 100 gives 12.34, although gold's
// PipsRatio is still 10 in that row.
TEST_F(SheetTest, RuleTables) {
  const struct {
    const char* name;
    // An empty function leaves gold as it is.
    std::function<void(VRM2_DATA_SYMBOL&)> change;
    std::string ini;
    const char* key;
    std::string value;  // "<absent>" for a missing key
  } rows[] = {
      {"spread setting 1", [](auto& s) { s.spread = 35; }, "[FUNCCTL]\nuspread-float=1\n", "pointDiff", "T63387"},
      {"spread setting 2", [](auto& s) { s.spread = 0; }, "[FUNCCTL]\nuspread-float=2\n", "pointDiff", "T63500"},
      {"no setting, spread 0", [](auto& s) { s.spread = 0; }, "", "pointDiff", "T63387"},
      {"no setting, a spread", [](auto& s) { s.spread = 35; }, "", "pointDiff", "T63500"},
      {"type 2", [](auto& s) { s.type = 2, s.interestType = 1; }, "", "interestType", "T63375"},
      {"interest flag 0", [](auto& s) { s.interestType = 0; }, "", "interestType", "T63375"},
      {"interest flag 1", [](auto& s) { s.interestType = 1; }, "", "interestType", "T63360"},
      {"stop level 50, ratio 10", [](auto& s) { s.StopLevel = 50, s.PipsRatio = 10; }, "", "minSLRange", "5.0点"},
      {"stop level 50, ratio 1", [](auto& s) { s.StopLevel = 50, s.PipsRatio = 1; }, "", "minSLRange", "50点"},
      {"stop level 50, ratio 0 counts as 1", [](auto& s) { s.StopLevel = 50, s.PipsRatio = 0; }, "", "minSLRange", "50点"},
      {"the large ratio first", [](auto& s) { s.StopLevel = 1234, s.LargePipsRatio = 100; }, "", "minSLRange", "12.34点"},
      {"three-day interest on 3", [](auto& s) { s.threeDayInterestWeekday = 3; }, "", "threeDayInterest", "周三"},
      {"three-day interest on 9", [](auto& s) { s.threeDayInterestWeekday = 9; }, "", "threeDayInterest", ""},
      {"both times", {}, "", "endTime", "2027-01-15 16:00:00"},
      {"no start time", [](auto& s) { s.starttime = 0; }, "", "endTime", "<absent>"},
      {"no end time", [](auto& s) { s.endtime = 0; }, "", "endTime", "<absent>"},
      {"endtime-show 0", {}, "[FUNCCTL]\nendtime-show=0\n", "showEndTime", "0"},
      {"endtime-show 2", {}, "[FUNCCTL]\nendtime-show=2\n", "showEndTime", "1"},
      {"no endtime-show", {}, "", "showEndTime", "1"},
      {"tradable", [](auto& s) { s.Tradable = 1; }, "", "tradeStatus", "可交易"},
      {"close only", [](auto& s) { s.Tradable = 3; }, "", "tradeStatus", "仅平仓"},
  };
  for (const auto& row : rows) {
    const Json::Value root = Sheet(row.change, row.ini);
    // Brings each kind of value to text for one comparison. A missing key gets its own marker,
    // because an empty string is a valid result, as for three-day interest on 9.
    const std::string value = !root.isMember(row.key)      ? "<absent>"
                              : root[row.key].isString() ? root[row.key].asString()
                                                         : std::to_string(root[row.key].asInt());
    EXPECT_EQ(value, row.value) << row.name;
  }
  // A type key of kind 4 or 5 has no currencies.
  for (BYTE kind : {4, 5, 1}) {
    // The symbol record keeps XAU and USD throughout, so the empty currencies come from the type
    // key alone; kind 1 is the counter-check.
    DictRecord record = Code("101", u"XAUUSD");
    record.typeKey[0] = kind;
    FileDict({record});
    const Json::Value root = Sheet();
    EXPECT_EQ(root["baseCurrency"].asString(), kind == 1 ? "XAU" : "") << int(kind);
    EXPECT_EQ(root["profitCurrency"].asString(), kind == 1 ? "USD" : "") << int(kind);
  }
}

// State 9 is in no known group and must still give a text, and weekday 7 must give an empty
// string, not null, which EXPECT_STREQ tells apart. Minute 1440 stays "24:00" rather than wrapping
// to "00:00"; 570 is 9 * 60 + 30.
TEST(ProductSheetTexts, TradingStatesAndWeekdays) {
  const std::pair<int, const char*> states[] = {{0, "不可交易"}, {1, "可交易"},       {2, "参考行情"},
                                                {3, "仅平仓"},   {404, "找不到该产品信息"}, {405, "产品逾期"},
                                                {406, "非交易时间段"}, {407, "假期"}, {9, "未知"}};
  for (const auto& [state, text] : states) EXPECT_STREQ(SymbolStateText(state), text) << state;
  EXPECT_STREQ(WeekdayName(0), "周日");
  EXPECT_STREQ(WeekdayName(6), "周六");
  EXPECT_STREQ(WeekdayName(7), "");
  EXPECT_EQ(FormatMinuteOfDay(1440), CString(u"24:00"));
  EXPECT_EQ(FormatMinuteOfDay(570), CString(u"09:30"));
}

// Server hours are shifted by the zone and cut at midnight, and a piece may land on a neighbouring
// day. At -5, Monday 120-360 becomes -180 to 60: Sunday 21:00-24:00 and Monday 00:00-01:00.
TEST(ProductSheetTexts, WeeklyTradeTimesInTheUsersZone) {
  // Static, so the sink's lambda can reach it without a capture.
  static std::vector<std::string> debugLines;
  SetDebugOutputSink([](const CString& line) { debugLines.push_back(line.ToUtf8()); });
  const struct {
    const char* name;
    int zone;
    std::vector<VRM2_TRADETIME_INFO> records;
    std::array<const char16_t*, 7> week;  // Sunday first
  } rows[] = {
      {"+8: Monday 20:00-23:00 moves to Tuesday", 8, {Span(1, 1, 1, 1200, 1380)},
       {u"", u"", u"04:00-07:00. ", u"", u"", u"", u""}},
      {"+8: Monday 10:00-20:00 crosses midnight", 8, {Span(1, 1, 1, 600, 1200)},
       {u"", u"18:00-24:00. ", u"00:00-04:00. ", u"", u"", u"", u""}},
      {"-5: Monday 02:00-06:00 starts on Sunday", -5, {Span(1, 1, 1, 120, 360)},
       {u"21:00-24:00. ", u"00:00-01:00. ", u"", u"", u"", u"", u""}},
      {"-5: Monday 01:00-04:00 lies on Sunday", -5, {Span(1, 1, 1, 60, 240)},
       {u"20:00-23:00. ", u"", u"", u"", u"", u"", u""}},
      {"weekday 7 is Sunday; pieces joined in record order", 0,
       {Span(1, 1, 7, 600, 720), Span(2, 1, 0, 60, 120)},
       {u"10:00-12:00. 01:00-02:00. ", u"", u"", u"", u"", u"", u""}},
      {"left out: holiday, disabled, inactive, deleted, another symbol, weekday 8", 0,
       [] {
         // Six copies of one valid Wednesday span, each spoilt in a single way, so any filter that
         // fails leaves a text in the week.
         std::vector<VRM2_TRADETIME_INFO> v(6, Span(1, 1, 3, 60, 120));
         v[0].Holiday = 1, v[1].Enable = 0, v[2].inactive = 1, v[3].deleted = 1, v[4].SymbolID = 2, v[5].DayOfWeek = 8;
         return v;
       }(),
       {u"", u"", u"", u"", u"", u"", u""}},
  };
  for (const auto& row : rows) {
    SetTimeZone(row.zone);
    // The count below is for one call, so lines from the previous row must go.
    debugLines.clear();
    CString week[7];
    // The last two arguments are the number of days the array has room for and the symbol id whose
    // records count.
    BuildWeeklyTradeTimes(row.records, week, 7, 1);
    for (int d = 0; d < 7; ++d) EXPECT_EQ(week[d], CString(row.week[std::size_t(d)])) << row.name << " day " << d;
    // One debug line is written per day, empty days included. ASSERT guards the index into
    // debugLines that follows.
    ASSERT_EQ(debugLines.size(), 7u) << row.name;
    EXPECT_EQ(debugLines[1], CString(row.week[1]).ToUtf8() + "\r\n") << row.name;
  }
  // A caller with room for fewer days gets as many.
  CString two[2] = {u"x", u"y"};
  // The zone is still 0 from the last row, so Monday's hours are not shifted. The array ends after
  // Monday, so a builder that ignored the given size would write past it.
  BuildWeeklyTradeTimes({Span(1, 1, 1, 60, 120)}, two, 2, 1);
  EXPECT_EQ(two[1], CString(u"01:00-02:00. "));
  // The sink and the zone are process-wide and would otherwise reach into later tests.
  SetDebugOutputSink(nullptr);
  SetTimeZone(0);
}

}  // namespace
