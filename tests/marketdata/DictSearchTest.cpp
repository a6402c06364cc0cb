/*
 * Checks the product search from the query text down to the table of pinyin initials. CollectItems
 * looks at code texts, at the initials of simplified names or at display names, depending on the
 * characters in the query and on the language applied. The initials come from a chain that is also
 * checked on its own: a hanzi's GBK code gives an index, the index gives a set number, and the set
 * gives one or more letters. The last test runs the generator script again and compares its output
 * with the table in the source tree.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "DictTestSupport.h"
#include "marketdata/HubMarketData.h"
#include "marketdata/PinyinInitials.h"
#include "platform/win/CodePage.h"

namespace {

class DictSearchTest : public DictTest {
 protected:
  // The codes CollectItems found, by id.
  static std::vector<int> Found(const char16_t* text, bool* ran = nullptr) {
    std::map<CString, CodeDictItem> items;
    const bool result = Dict()->CollectItems(text, &items);
    if (ran) *ran = result;
    std::vector<int> ids;
    for (const auto& [code, item] : items) ids.push_back(item.nCodeId);
    // The map is ordered by code text; sorting the ids lets the expected lists be written in id
    // order.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

TEST_F(DictSearchTest, SearchByCodeInitialsAndDisplayName) {
  // Entry 3 has a space inside its name, so the query 中国 misses it, while 国 alone and the initials
  // ZG find it. Entries 1 and 10 hold ZG in their code texts, which is why they are still found in
  // language 2.
  File({Record(1, u"ZG1001", 1, 3, 8, u"国债"), Record(2, u"ABC", 1, 3, 8, u"中国银行"),
        Record(3, u"XYZ", 1, 3, 8, u"中 国"), Record(4, u"QQQ", 1, 3, 8, u"中中国"),
        Record(5, u"EURUSD", 1, 3, 8, u"欧元美元"), Record(6, u"FX1", 1, 3, 8, u"EUR/USD 即期"),
        Record(7, u"A*B", 1, 3, 8, u"甲乙"), Record(8, u"GOLD", 1, 3, 8, u"Ｇold１"),
        Record(9, u"HK", 1, 3, 8, u"香港50"), Record(10, u"ZGX", 1, 3, 8, u"中国ｘ")});
  struct Case {
    int language;
    const char16_t* text;
    std::vector<int> found;
  } cases[] = {
      // Code text contained, case-free; then the initials of the simplified name.
      {0, u"ZG", {1, 2, 3, 4, 10}},          // 中 国: name spaces are passed over; 中中国 restarts on 中
      {0, u"zg", {1, 2, 3, 4, 10}},
      {1, u"ZG", {1, 2, 3, 4, 10}},
      {2, u"ZG", {1, 10}},                   // no initials outside the Chinese languages
      {0, u"z g", {3}},                      // a space in the query needs one in the name
      {0, u"yh", {2}},                       // 行 reads h or x: both match
      {0, u"yx", {2}},
      {0, u"zgx", {10}},                     // full-width letters stand for themselves
      {0, u"gold1", {8}},
      {0, u"xg50", {9}},                     // digits stand for themselves
      {0, u"usd", {5, 6}},                  // EURUSD by code, "EUR/USD" by initials
      {0, u"1001", {1}},                     // digits: code text only
      {0, u"*", {7}},
      // Hanzi: the display name, as given.
      {0, u"中国", {2, 4, 10}},
      {0, u"国", {1, 2, 3, 4, 10}},
      // Other punctuation: display names only.
      {0, u"EUR/", {6}},
      {0, u"A*B.", {}},
  };
  for (const Case& c : cases) {
    // The language goes first because it decides both whether initials are tried and which name is
    // the display name.
    Dict()->ApplyLanguage(c.language);
    EXPECT_EQ(Found(c.text), c.found) << c.language << " " << CString(c.text).ToUtf8();
  }
}

TEST_F(DictSearchTest, TextThatCannotBeSearchedGivesFalseAndLeavesTheMapAlone) {
  File({Record(1, u"ABC", 1, 3, 8, u"甲")});
  // Besides empty and null text, these are a Thai letter after a Latin one and a character that
  // takes two UTF-16 units. The map already holds an entry, to show that a refused search does not
  // empty it.
  for (const char16_t* text : {u"", static_cast<const char16_t*>(nullptr), u"a\u0E01", u"\U0001F600"}) {
    std::map<CString, CodeDictItem> items = {{u"keep", CodeDictItem{}}};
    EXPECT_FALSE(Dict()->CollectItems(text, &items));
    EXPECT_EQ(items.size(), 1u);
  }
}

TEST_F(DictSearchTest, AtMostFiftyResultsInCodeIdOrder) {
  std::vector<DictRecord> records;
  for (int i = 0; i < 60; ++i) {
    char16_t code[8];
    code[0] = u'C', code[1] = char16_t(u'0' + i / 10), code[2] = char16_t(u'0' + i % 10), code[3] = 0;
    records.push_back(Record(DWORD(100 + i), code, 1, 3, 8));
  }
  File(records);
  const std::vector<int> found = Found(u"c");
  // All 60 codes, C00 to C59 with ids 100 to 159, contain the letter, so the limit decides: the
  // fifty lowest ids, 100 to 149, are kept.
  ASSERT_EQ(found.size(), 50u);
  EXPECT_EQ(found.front(), 100);
  EXPECT_EQ(found.back(), 149);
}

TEST_F(DictSearchTest, ResultsAreKeyedByCodeTextFirstCodeIdWinning) {
  File({Record(1, u"XAUUSD", 1, 3, 8), Record(2, u"EURUSD", 1, 3, 8), Record(3, u"GBPUSD", 1, 3, 8),
        Record(4, u"600000", 1, 3, 8), Record(5, u"600000X", 1, 3, 8), Record(6, u"XAUUSD", 1, 3, 8)});
  std::map<CString, CodeDictItem> items;
  ASSERT_TRUE(Dict()->CollectItems(u"usd", &items));
  std::vector<std::pair<std::string, int>> got;
  for (const auto& [code, item] : items) got.push_back({code.ToUtf8(), item.nCodeId});
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"EURUSD", 2}, {"GBPUSD", 3}, {"XAUUSD", 1}}));

  // The test empties the map itself here, whereas the hub's CollectItems further down does so on
  // its own.
  items.clear();
  ASSERT_TRUE(Dict()->CollectItems(u"600000", &items));
  EXPECT_EQ(items.size(), 2u);
  EXPECT_EQ(items.count(u"600000"), 1u);
  EXPECT_EQ(items.count(u"600000X"), 1u);

  // Core's view: the map is emptied first and the answer says whether anything matched.
  CHubMarketData seam;
  items = {{u"old", CodeDictItem{}}};
  EXPECT_TRUE(seam.CollectItems(u"usd", items));
  EXPECT_EQ(items.size(), 3u);
  EXPECT_FALSE(seam.CollectItems(u"nothing", items));
  EXPECT_TRUE(items.empty());
}

TEST(PinyinInitials, InitialsOfATextTable) {
  // A character with several readings adds one letter only: 行 has the set "hx", and 银行 gives YH.
  // Matching a query is wider and accepts either letter. Signs and spaces are dropped, which is
  // how 长城*-?x becomes CCX.
  struct Case {
    const char16_t* text;
    const char16_t* initials;
  } cases[] = {
      {u"中国a1", u"ZGA1"},       {u"银行 Gold", u"YHGOLD"}, {u"ＡＢ１２", u"AB12"}, {u"长城*-?x", u"CCX"},
      {u"", u""},                 {u"\u0E01", u""},          {u"国　际", u"GJ"},    // full-width space left out
  };
  for (const Case& c : cases) EXPECT_EQ(GetPinyinInitials(c.text), c.initials) << CString(c.text).ToUtf8();
}

TEST(PinyinInitials, TellingRowsAndBoundsOfTheTable) {
  struct Row {
    const char16_t* hanzi;
    int index;  // -1: not checked
    int set;
  } rows[] = {{u"啊", 0, 0}, {u"阿", 1, 1}, {u"长", -1, 22}, {u"国", -1, 36}, {u"行", -1, 55}, {u"中", -1, 113}};
  for (const Row& r : rows) {
    const std::string gbk = WideToGbk(r.hanzi);
    ASSERT_EQ(gbk.size(), 2u);
    // The bytes pass through uint8_t because char may be signed; a lead byte such as 0xB0 would
    // otherwise spread its sign bits over the whole code.
    const int index = Gb2312Index(unsigned(std::uint8_t(gbk[0])) << 8 | std::uint8_t(gbk[1]));
    if (r.index >= 0) { EXPECT_EQ(index, r.index); }
    EXPECT_EQ(PinyinSetOfIndex(index), r.set) << CString(r.hanzi).ToUtf8();
  }
  // Each lead byte from 0xB0 has 94 places, counted from trail byte 0xA1: 0xD7F9 is 39 * 94 + 88 =
  // 3754. The five codes 0xD7FA to 0xD7FE hold no hanzi and take no index, so 0xD8A1 follows with
  // 40 * 94 - 5 = 3755. The last code, 0xF7FE, gives 71 * 94 + 93 - 5 = 6762.
  struct Bound {
    unsigned code;
    int index;
  } bounds[] = {{0xB0A1, 0},     {0xB0FE, 93},    {0xB1A1, 94},  {0xD7F9, 3754}, {0xD7FA, -1}, {0xD7FE, -1},
                {0xD8A1, 3755},  {0xF7FE, 6762},  {0xB0A0, -1},  {0xAFFE, -1},   {0xF8A1, -1}, {0xB0FF, -1},
                {0xA1A1, -1},    {0x41, -1},      {0x1B0A1, -1}};
  for (const Bound& b : bounds) EXPECT_EQ(Gb2312Index(b.code), b.index) << std::hex << b.code;
  // Every hanzi index must lead to a set from 0 to 113; higher sets have letters of their own,
  // such as "*" for 124, but no hanzi uses them.
  for (int i = 0; i < kGb2312HanziCount; ++i) {
    const int set = PinyinSetOfIndex(i);
    ASSERT_GE(set, 0) << i;
    ASSERT_LE(set, 113) << i;
  }
  EXPECT_EQ(PinyinSetOfIndex(kGb2312HanziCount), -1);
  EXPECT_STREQ(PinyinSetLetters(55), "hx");
  EXPECT_STREQ(PinyinSetLetters(124), "*");
  EXPECT_STREQ(PinyinSetLetters(129), "");
}

TEST(PinyinInitials, MatchTable) {
  // The query must match neighbouring characters, starting anywhere in the name: 中国银行 reads z, g,
  // y, h, so "gy" matches and "zy" does not. With keepSpaces true, a space in the name is passed
  // over; the rows with a space in the query set it to false, and then the name needs that space
  // too. U+4E02 lies outside GB2312 and is not passed over, so it breaks the match.
  struct Case {
    const char16_t* name;
    const char* query;
    bool keepSpaces;
    bool match;
  } cases[] = {
      {u"中国银行", "zg", true, true},   {u"中国银行", "yh", true, true},  {u"中国银行", "gy", true, true},
      {u"中国银行", "zy", true, false},  {u"中中国", "zg", true, true},    {u"中 国", "zg", true, true},
      {u"中 国", "z g", false, true},    {u"中国", "z g", false, false},   {u"中", "zg", true, false},
      {u"A-B", "aab", true, true},       {u"ａ１", "a1", true, true},      {u"中\u4E02国", "zg", true, false},
      {u"", "z", true, false},           {u"中国", "", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchPinyinInitials(WideToGbk(c.name), c.query, c.keepSpaces), c.match)
        << CString(c.name).ToUtf8() << " / " << c.query;
  }
}

// The committed table equals what the generator makes of the installed Unicode data.
TEST(PinyinInitials, GeneratorReproducesTheCommittedTable) {
  const std::string source = VRM2_SOURCE_DIR;
  const char* unihan = "/usr/share/unicode/Unihan_Readings.txt.bz2";
  // A machine without the Unicode data or without Python's bz2 module skips the test instead of
  // failing it.
  if (!std::filesystem::exists(unihan)) GTEST_SKIP() << "unicode-data is not installed (" << unihan << ")";
  if (std::system("python3 -c 'import bz2' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3 to run the generator";
  const std::string out = (std::filesystem::temp_directory_path() / "vrm2-pinyin-initials.inc").string();
  const std::string command = "python3 '" + source + "/scripts/gen-pinyin-initials' '" + out + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string fresh = read(out);
  std::remove(out.c_str());
  // Two files that cannot be read would both come back empty and compare equal, so the fresh one
  // must have content.
  EXPECT_FALSE(fresh.empty());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files in full.
  EXPECT_TRUE(fresh == read(source + "/resources/pinyin/gb2312-initials.inc"));
}

}  // namespace
