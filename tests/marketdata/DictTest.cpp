/*
 * Follows dictionary records from filing to each way of reading them back: by id, by name, by
 * option chain, by tradable position and through the hub that core uses. Current and past products
 * live in two separate maps; they share the limit on decimals and the display language but not the
 * naming of futures or the categories. Most tests file a few records, then run a table of cases
 * over them. Since the configuration, the trading store and the language outlast a single File
 * call, tests that vary them reset them for each case or rely on the order of the rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "DictTestSupport.h"
#include "core/DataChangeKind.h"
#include "core/LangPublic.h"
#include "core/LanguageListener.h"
#include "marketdata/HubMarketData.h"
#include "platform/lexora/TextRes.h"

namespace {

TEST_F(DictTest, FilingCopiesEveryFieldOfTheRecord) {
  DictRecord r = Record(0x313031, u"XAUUSD", 1, 3, 8, u"现货黄金 \t", u"現貨黃金", u"Spot Gold  ");
  r.priceDigits = 2;
  r.attributeWord = 0xBEEF;
  r.attributeA = 7;
  r.attributeB = 9;
  // The mask is filed as two 32-bit halves: the low one is 2 and the high one is 0x80000004.
  r.visibilityMask = 0x8000000400000002ull;
  File({r});

  CodeDictItem want;
  want.nCodeId = 0x313031;
  want.byType[0] = 1, want.byType[1] = 3, want.byType[2] = 8;
  want.nDigits = 2;
  want.wAttr = 0xBEEF;
  want.byAttrA = 7;
  want.byAttrB = 9;
  want.strCode = u"XAUUSD";
  want.strNameGB = u"现货黄金";  // trailing white space removed
  want.strNameBig5 = u"現貨黃金";
  want.strNameEn = u"Spot Gold";
  want.uMaskLow = 2;
  want.uMaskHigh = 0x80000004;
  // No trading products and no language yet: the display name stays as filed (empty).
  EXPECT_EQ(Entry(0x313031), want);
}

// A record asking for price decimals outside what a double carries is filed within 0 and 10, in
// the dictionary and among the past codes, and the log says so once for the code.
TEST_F(DictTest, PriceDecimalsAreFiledWithinWhatADoubleCarries) {
  // The limits themselves, 0 and 10, are filed as sent and leave nothing in the log. Only values
  // beyond them are changed: 15 and 255 become 10, and -3 becomes 0.
  const struct {
    DWORD id;
    const char16_t* code;
    int sent, filed;
    const char* said;
  } rows[] = {{1, u"D0", 0, 0, nullptr},
              {2, u"D10", 10, 10, nullptr},
              {3, u"D15", 15, 10, "1 product code D15: 15 price decimals from the broker taken as 10"},
              {4, u"D255", 255, 10, "1 product code D255: 255 price decimals from the broker taken as 10"},
              {5, u"DNEG", -3, 0, "1 product code DNEG: -3 price decimals from the broker taken as 0"}};
  std::vector<DictRecord> records;
  for (const auto& row : rows) {
    records.push_back(Record(row.id, row.code, 1, 3, 8));
    records.back().priceDigits = row.sent;
  }
  File(records);
  File(records);  // a later session's dictionary
  // This is the third pass over the same records, so the single log line expected below shows that
  // a code is reported once, not once per filing or per map.
  const DictMessage past{DWORD(records.size()), records.data()};
  Dict()->SavePastDict(&past);
  LogJournal journal(home.Path("log/market.txt"));
  const std::vector<std::string> log = journal.TakeLog();
  for (const auto& row : rows) {
    SCOPED_TRACE(CString(row.code).ToUtf8());
    EXPECT_EQ(Entry(int(row.id)).nDigits, row.filed);
    CodeDictItem item;
    ASSERT_TRUE(Dict()->GetOnePastDict(int(row.id), &item));
    EXPECT_EQ(item.nDigits, row.filed);
    const std::string code = "product code " + CString(row.code).ToUtf8() + ":";
    // Two checks are needed: the count finds repeats whatever their wording, and the search after
    // it compares the whole line.
    const auto said = std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.find(code) != std::string::npos; });
    EXPECT_EQ(said, row.said ? 1 : 0);
    if (row.said) {
      EXPECT_NE(std::find(log.begin(), log.end(), row.said), log.end());
    }
  }
}

TEST_F(DictTest, FuturesAndOptionsAreNamedFromTheirCodes) {
  // For futures, the fourth character is the month letter and the last one the final digit of the
  // year: ABCZ5 has Z for 12 and 5 for 2015. A last character that is no digit counts as 0, giving
  // 2010, and a letter that names no month gives 00. An empty futures name is replaced by the code
  // text, while an empty option name is not. Only key 0x20301 adds the word for futures.
  struct Case {
    const char* what;
    DictRecord record;
    std::u16string sc, tc, en;
  } cases[] = {
      {"futures 0x20301, empty names", Record(1, u"ABCZ5", 1, 3, 2), u"ABCZ5期货2015/12", u"ABCZ5期貨2015/12",
       u"ABCZ5 Futures 2015/12"},
      {"futures of another key", Record(2, u"ABCZ5", 1, 4, 2, u"铜 ", u"", u"Copper"), u"铜2015/12",
       u"ABCZ52015/12", u"Copper 2015/12"},
      {"last character no digit", Record(3, u"ABCZX", 1, 4, 2, u"铜"), u"铜2010/12", u"ABCZX2010/12", u"ABCZX 2010/12"},
      {"fourth character no month", Record(4, u"ABCA5", 1, 4, 2, u"铜"), u"铜2015/00", u"ABCA52015/00", u"ABCA5 2015/00"},
      {"short futures code", Record(5, u"AB", 1, 4, 2), u"AB2010/00", u"AB2010/00", u"AB 2010/00"},
      {"option call", Record(6, u"ABC02350B7", 1, 3, 3), u"2350认购期权2017/02", u"2350認購期權2017/02",
       u"2350 Call 2017/02"},
      {"option put", Record(7, u"ABC02350N7", 1, 3, 3, u"期", u"", u"Option"), u"期2350认沽期权2017/02", u"2350認沽期權2017/02",
       u"Option 2350 Put 2017/02"},
      // A month letter outside both ranges: no side, so neither a suffix nor a chain entry.
      {"option without side", Record(8, u"ABC02350Z7", 1, 3, 3, u"期"), u"期", u"", u""},
      {"other kind takes English", Record(9, u"EURUSD", 1, 3, 8, u"", u"", u"Euro"), u"Euro", u"Euro", u"Euro"},
      {"other kind keeps its names", Record(10, u"GBPUSD", 1, 3, 8, u"英镑", u"英鎊", u"Pound"), u"英镑", u"英鎊",
       u"Pound"},
  };
  std::vector<DictRecord> records;
  for (const Case& c : cases) records.push_back(c.record);
  File(records);
  for (const Case& c : cases) {
    const CodeDictItem e = Entry(int(c.record.codeId));
    EXPECT_EQ(e.strNameGB, c.sc) << c.what;
    EXPECT_EQ(e.strNameBig5, c.tc) << c.what;
    EXPECT_EQ(e.strNameEn, c.en) << c.what;
  }

  // In ABC02350B7 the strike is 02350, B is a call for month 2 and 7 is the year 2017; N in the
  // second code is the put for the same month. Both therefore meet under one key, with the year in
  // the upper 16 bits and the month in the lower, and the pair holds the call's id 6 and the put's
  // id 7.
  OptionPair pair;
  ASSERT_TRUE(Dict()->FindOptionPair(u"ABC", 2017 << 16 | 2, 2350, &pair));
  EXPECT_EQ(pair, (OptionPair{6, 7}));
  // Month 0 must find nothing: option 8, whose letter Z gives no side, was not put into the chain.
  EXPECT_FALSE(Dict()->FindOptionPair(u"ABC", 2017 << 16 | 0, 2350, &pair));

  // Filing the same records again updates the entries in place: no suffix twice.
  File(records);
  EXPECT_EQ(Entry(1).strNameGB, u"ABCZ5期货2015/12");
}

TEST_F(DictTest, DisplayNamesFollowTheAppliedLanguageInBothMaps) {
  const DictRecord r = Record(1, u"XAUUSD", 1, 3, 8, u"黄金", u"黃金", u"Gold");
  File({r});
  const DictMessage past{1, &r};
  Dict()->SavePastDict(&past);
  // 0 picks the simplified name and 1 the traditional one; other numbers, negative ones included,
  // fall back to English. The row for 1 is last on purpose, because the dictionary filed after the
  // loop expects that language to be in force still.
  struct Case {
    int language;
    std::u16string name;
  } cases[] = {{0, u"黄金"}, {2, u"Gold"}, {9999, u"Gold"}, {3, u"Gold"}, {-1, u"Gold"}, {1, u"黃金"}};
  for (const Case& c : cases) {
    Dict()->ApplyLanguage(c.language);
    CodeDictItem past;
    ASSERT_TRUE(Dict()->GetOnePastDict(1, &past));
    EXPECT_EQ(Entry(1).strName, c.name) << c.language;
    EXPECT_EQ(past.strName, c.name) << c.language;
  }
  // A later dictionary is named in the language in force.
  File({Record(2, u"EURUSD", 1, 3, 8, u"欧元", u"歐元", u"Euro")});
  EXPECT_EQ(Entry(2).strName, u"歐元");
}

TEST_F(DictTest, DisplayNameComesFromTheTradingSideThroughItsAliases) {
  // The trading side knows id 1 as XAUUSD, and its alias table turns that into GOLD/USD, which
  // wins over the names in the record. No language has been applied, so id 2 keeps an empty
  // display name.
  trade.Know(1, true, u"XAUUSD");
  trade.SetAlias("XAUUSD", "GOLD/USD");
  File({Record(1, u"XAUUSD", 1, 3, 8, u"黄金"), Record(2, u"XAGUSD", 1, 3, 8, u"白银")});
  EXPECT_EQ(Entry(1).strName, u"GOLD/USD");
  EXPECT_EQ(Entry(2).strName, u"");  // unknown to the trading side: as filed
}

TEST_F(DictTest, LanguageSwitchReachesTheDictionaryThroughTheRegisteredListener) {
  const char* libraries[] = {"langGB", "langBig5", "langEn"};
  for (const char* lib : libraries) {
    // Each language gets a minimal pair of text files, so that SetLanguage has tables to load and
    // can succeed.
    home.Write(std::string("lang/") + lib + "/strings.txt", "100\tx\n");
    home.Write(std::string("lang/") + lib + "/lexora.txt", "60739\tx\n");
  }
  File({Record(1, u"XAUUSD", 1, 3, 8, u"黄金", u"黃金", u"Gold")});
  // Registration comes before the switch: this test never calls ApplyLanguage, so the listener is
  // the only path by which SetLanguage can rename the entry.
  RegisterMarketDataSeams();
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(2));
  EXPECT_EQ(Entry(1).strName, u"Gold");
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  EXPECT_EQ(Entry(1).strName, u"黄金");
  // Core reads the dictionary through the registered hub.
  CodeDictItem item;
  ASSERT_NE(GetMarketData(), nullptr);
  EXPECT_TRUE(GetMarketData()->GetOneDict(1, item));
  EXPECT_EQ(item.strCode, u"XAUUSD");
  UnregisterMarketDataSeams();
  EXPECT_EQ(GetMarketData(), nullptr);
  EXPECT_EQ(GetLanguageListener(), nullptr);
  // Both singletons hold the texts loaded from this test's files and are released here, so that
  // later tests do not meet them.
  CLangPublic::GetInstance()->Release();
  CTextRes::DestroyInstance();
}

TEST_F(DictTest, CopiesOutliveTheDictionaryAndUnknownCodesLeaveTheOutputAlone) {
  File({Record(1, u"XAUUSD", 1, 3, 8, u"黄金", u"黃金", u"Gold")});
  CodeDictItem copy;
  ASSERT_TRUE(Dict()->GetOneDict(1, &copy));
  // Despite its name, Save empties the dictionary: the code is unknown afterwards. The copy keeps
  // its strings because it shares nothing with the entry that is gone.
  Dict()->Save();
  EXPECT_EQ(copy.strNameGB, u"黄金");
  CodeDictItem untouched = copy;
  EXPECT_FALSE(Dict()->GetOneDict(1, &untouched));
  EXPECT_FALSE(Dict()->HasCode(1));
  EXPECT_EQ(untouched, copy);
}

TEST_F(DictTest, FindByNameIgnoresSlashesAndDotsAndHonoursTheCompanyMode) {
  auto masked = [](DWORD id, const char16_t* code, std::uint64_t mask) {
    DictRecord r = Record(id, code, 1, 3, 8);
    r.visibilityMask = mask;
    return r;
  };
  // The company mode is widened with its sign to 64 bits and must share a bit with the record's
  // mask. Mode 2 meets mask 3 but not mask 1. Mode -2147483648 becomes 0xFFFFFFFF80000000 and so
  // reaches the top bit of JPN225, which mode 1 does not. XAUUSD finds id 2, filed as XAU.USD,
  // ahead of id 4 because the lower id comes first; letter case has to agree.
  struct Case {
    const char* companyMode;  // null: not configured (1)
    const char16_t* text;
    int found;  // 0: none
  } cases[] = {
      {nullptr, u"EUR/USD", 1},      {nullptr, u"EURUSD", 1},    {nullptr, u"XAU.USD", 2},
      {nullptr, u"XAUUSD", 2},       {nullptr, u"eurusd", 0},    {nullptr, u"GBPUSD", 0},
      {"2", u"EURUSD", 0},           {"2", u"XAUUSD", 2},        {"-1", u"JPN225", 5},
      {"1", u"JPN225", 0},           {"-2147483648", u"JPN225", 5}, {"-1", u"GBPUSD", 0},
  };
  for (const Case& c : cases) {
    // The configuration object is deleted so that the next use reads the ini file written below.
    delete CClientConfig::GetInstance();
    home.Write("config/zkclt.ini",
               c.companyMode ? std::string("[CONFIGVALUE]\ncompany-mode=") + c.companyMode + "\n" : "");
    Dict()->Save();
    File({masked(1, u"EURUSD", 1), masked(2, u"XAU.USD", 3), masked(3, u"GBPUSD", 0),
          masked(4, u"XAUUSD", 1), masked(5, u"JPN225", 0x8000000000000000ull)});
    CodeDictItem item;
    // An id that no record has shows whether a failed search leaves the output alone.
    item.nCodeId = -7;
    const bool found = Dict()->FindByName(c.text, &item);
    EXPECT_EQ(found, c.found != 0) << (c.companyMode ? c.companyMode : "-") << " " << CString(c.text).ToUtf8();
    EXPECT_EQ(item.nCodeId, c.found ? c.found : -7);
  }
}

TEST_F(DictTest, QueryCodesFollowTheConfigurationAndTheTradingStore) {
  const std::vector<DictRecord> records = {Record(10, u"A", 1, 3, 8), Record(20, u"B", 1, 3, 8),
                                           Record(30, u"C", 1, 3, 8), Record(3223601, u"101", 1, 3, 8)};
  // The configured or default first code counts only if it is tradable; otherwise the first
  // tradable code is taken, as with 30 when only 10 can be traded. In these rows the second is the
  // tradable code at place 1, counted from 0 in id order: 20 out of 10, 20, 30. Where there is no
  // such code the answer is 0.
  struct Case {
    const char* configured;  // "firstqueryid"; null: not configured
    std::vector<int> tradable;
    int first, second;
  } cases[] = {
      {nullptr, {10, 20, 30, 3223601}, 3223601, 20},  // the default code first; the second skips entry 10
      {nullptr, {20, 30}, 20, 30},
      {"30", {10, 20, 30}, 30, 20},
      {"30", {10}, 10, 0},
      {"99", {}, 0, 0},
  };
  for (const Case& c : cases) {
    delete CClientConfig::GetInstance();
    home.Write("config/zkclt.ini",
               c.configured ? std::string("[CONFIGVALUE]\nfirstqueryid=") + c.configured + "\n" : "");
    // A new store for each case keeps the codes of one row from being tradable in the next.
    FakeTradeDataReader store;
    for (int code : c.tradable) store.Know(code, true);
    File(records);
    EXPECT_EQ(Dict()->GetFirstQueryCode(), c.first) << (c.configured ? c.configured : "-");
    EXPECT_EQ(Dict()->GetSecondQueryCode(), c.second) << (c.configured ? c.configured : "-");
  }
}

TEST_F(DictTest, NthTradableCodeAdvancesItsIndexEitherWay) {
  trade.Know(10, true);
  trade.Know(20, false);
  trade.Know(30, true);
  File({Record(10, u"A", 1, 3, 8), Record(20, u"B", 1, 3, 8), Record(30, u"C", 1, 3, 8)});
  // The index counts tradable codes only, here 10 and 30, since 20 is known but not tradable. If
  // the code at that place is the current one, the next is given: index 0 with current 10 answers
  // 30. An index outside the list, below or above, returns the current code. In each case the
  // index grows by exactly one, even when nothing was found.
  struct Case {
    int index, current, want, indexAfter;
  } cases[] = {{0, 10, 30, 1}, {0, 30, 10, 1}, {1, 0, 30, 2}, {2, 30, 30, 3}, {3, 5, 5, 4}, {-1, 5, 5, 0}};
  for (const Case& c : cases) {
    int index = c.index;
    EXPECT_EQ(Dict()->GetNthTradableCode(&index, c.current), c.want) << c.index << " " << c.current;
    EXPECT_EQ(index, c.indexAfter);
  }
}

TEST_F(DictTest, SpreadGroupsAreKeptByKeyWithAtMost51EntriesEach) {
  SpreadInfoMessage first = fixtures::Spread();  // keys 11 and 22 with 2 and 51 entries
  first.groupKeys[2] = 11;                      // a key seen before goes to its list again
  first.counts[2] = 1;
  first.entries[2][0].data[0] = 0xEE;
  Dict()->SaveSpreadInfo(&first);
  SpreadInfoMessage second{};
  second.groupKeys[0] = 44, second.groupKeys[1] = 55, second.groupKeys[2] = 22;
  second.counts[0] = 60;  // more than a group holds: cut to 51
  second.counts[1] = 5;   // 55 is the fourth key: no list is filled for it
  second.counts[2] = 1;
  Dict()->SaveSpreadInfo(&second);

  EXPECT_EQ(Dict()->GetSpreadKeys(), (std::vector<std::uint16_t>{11, 22, 44, 55}));
  const std::vector<SpreadEntry> list0 = Dict()->GetSpreadEntries(0);
  ASSERT_EQ(list0.size(), 3u);
  EXPECT_EQ(list0[1].data[0], first.entries[0][1].data[0]);
  EXPECT_EQ(list0[2].data[0], 0xEE);
  // The limit of 51 applies to each group in a message, not to the list it is added to: key 22 had
  // 51 entries and gets one more, making 52.
  EXPECT_EQ(Dict()->GetSpreadEntries(1).size(), 52u);
  EXPECT_EQ(Dict()->GetSpreadEntries(2).size(), 51u);
  EXPECT_EQ(Dict()->GetSpreadEntries(3).size(), 0u);

  // Save empties the lists but keeps the keys, so a key seen earlier still has its place in the
  // order afterwards.
  Dict()->Save();
  for (int list = 0; list < 4; ++list) EXPECT_TRUE(Dict()->GetSpreadEntries(list).empty());
  EXPECT_EQ(Dict()->GetSpreadKeys().size(), 4u);
}

TEST_F(DictTest, PastDictionaryKeepsNamesButNotTheWordOrTheMask) {
  // These types would give the futures key 0x20301 in the current dictionary. Here the code gets
  // neither a month suffix nor a category, and the two empty Chinese names are filled from the
  // trimmed English one.
  DictRecord r = Record(5, u"OLD", 1, 3, 2, u"", u"", u"Old one ");
  r.attributeWord = 0x1234;
  r.visibilityMask = 0xFF;
  const DictMessage past{1, &r};
  Dict()->SavePastDict(&past);
  CodeDictItem item;
  ASSERT_TRUE(Dict()->GetOnePastDict(5, &item));
  EXPECT_FALSE(Dict()->HasCode(5));
  EXPECT_EQ(item.strNameGB, u"Old one");  // no futures naming
  EXPECT_EQ(item.strNameBig5, u"Old one");
  EXPECT_EQ(item.wAttr, 0);
  EXPECT_EQ(item.uMaskLow, 0u);
  EXPECT_EQ(item.byAttrA, 5);
  EXPECT_EQ(FenLei()->GetCount(0x20301), 0);  // no categories
}

}  // namespace
