// The function help table: its rows and categories, the text ids RefreshFunctionHelpTexts walks,
// agreement with what the engine compiles and computes, the language tables the build writes, the
// word under a character and the row a hovered word finds.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "formula/FormulaKeywords.h"
#include "formula/FunctionHelpTable.h"
#include "formula/RichEditFormular.h"
#include "platform/lexora/TextTable.h"

namespace {

const std::vector<FunctionHelpRow>& Table() {
  static const std::vector<FunctionHelpRow> table = BuiltInFunctionHelpTable();
  return table;
}

CString NameOf(const FunctionHelpRow& row) {
  CString name, description;
  SplitFunctionHelpTitle(row.title, name, description);
  return name;
}

int RowOf(const char16_t* name) {
  for (int i = 0; i < int(Table().size()); ++i)
    if (NameOf(Table()[std::size_t(i)]) == name) return i;
  return -1;
}

TEST(FunctionHelpTable, CategoriesAndOrder) {
  const auto& t = Table();
  ASSERT_EQ(int(t.size()), kFunctionHelpRowCount);
  struct Category {
    int row;
    const char16_t* title;
  } categories[] = {{0, u"行情函数"},   {26, u"时间函数"},  {36, u"引用函数"},  {56, u"算术函数"},
                    {69, u"数学函数"},  {84, u"逻辑函数"},  {89, u"统计函数"},  {99, u"指标函数"},
                    {115, u"大盘函数"}, {124, u"常数函数"}, {200, u"绘图函数"}, {217, u"颜色函数"},
                    {226, u"分布展开函数"}};
  int categoryRows = 0;
  for (const FunctionHelpRow& row : t) categoryRows += row.kind == kFunctionHelpCategory;
  EXPECT_EQ(categoryRows, 13);
  for (const Category& c : categories) {
    EXPECT_EQ(t[std::size_t(c.row)].kind, kFunctionHelpCategory) << c.row;
    EXPECT_EQ(t[std::size_t(c.row)].title, CString(c.title)) << c.row;
    EXPECT_TRUE(t[std::size_t(c.row)].help.IsEmpty()) << c.row;
  }
  struct Named {
    int row;
    const char16_t* name;
  } named[] = {{1, u"ACTIVEBUYVOL"}, {32, u"TIME"},        {48, u"MA(X,N)"},      {127, u"DYNAINFO(3)"},
               {162, u"DYNAINFO(38)"}, {163, u"FINANCE(1)"}, {174, u"FINANCE(12)"}, {175, u"FINANCE(14)"},
               {176, u"FINANCE(15)"}, {177, u"FINANCE(13)"}, {199, u"FINANCE(37)"}, {209, u"LINETHICKX"},
               {210, u"PARTLINE(X,COND1,COLOR1,COND2,COLOR2,...)"}, {211, u"RGB(R,G,B)"},
               {227, u"DEPLOYREF(VOL,LOW,HIGH,N)"}, {229, u"DEPLOYWIN(VOL,N,LTP,X)"}};
  for (const Named& n : named) EXPECT_EQ(NameOf(t[std::size_t(n.row)]), CString(n.name)) << n.row;
  // The texts of the two rows with ids of their own, as the program carries them.
  EXPECT_EQ(t[32].title, CString(u"TIME---时分秒"));
  EXPECT_EQ(t[32].help, CString(u"取得该周期的时分秒。\n用法:\nTIME\n函数返回有效值范围为(000000-235959)"));
  EXPECT_EQ(t[209].help, CString(u"用逗号隔开放置在输出语句之后，设定指标线宽度，X为常数,X可以为1至7"));
}

// A loader that names each id, except those the test leaves out or makes long.
std::map<UINT, CString> g_texts;
CString NamedText(UINT id) {
  if (auto it = g_texts.find(id); it != g_texts.end()) return it->second;
  return FormatString(u"T%u", id);
}

TEST(FunctionHelpTable, RefreshWalksTheIds) {
  std::vector<FunctionHelpRow> rows = BuiltInFunctionHelpTable();
  g_texts = {{4183, CString()}, {4184, CString(std::u16string(600, u'x'))}};
  RefreshFunctionHelpTexts(rows, &NamedText);
  struct Row {
    int row;
    const char16_t* title;
    const char16_t* help;  // null: none
  } cases[] = {
      {0, u"T4182", nullptr},                         // a category takes one id
      {2, u"T4185", u"T4186"},                        // a function with help takes two
      {26, u"T4233", nullptr},                        // 25 functions with help came before
      {31, u"T4242", u"T4243"},
      {32, u"T4620", u"T4621"},                       // its own ids; the running id stays
      {33, u"T4244", u"T4245"},
      {127, u"T4424", nullptr},                       // DYNAINFO(3): no help, one id
      {128, u"T4425", nullptr},
      {200, u"T4497", nullptr},
      {201, u"T4498", u"T4499"},
      {209, u"T50259", u"T50260"},
      {210, u"T4095", u"T4096"},                      // PARTLINE and RGB: their own ids
      {211, u"T4097", u"T4098"},
      {212, u"T4514", u"T4515"},                      // the running id went past them
      {229, u"T4546", u"T4547"},
  };
  for (const Row& c : cases) {
    EXPECT_EQ(rows[std::size_t(c.row)].title, CString(c.title)) << c.row;
    if (c.help) EXPECT_EQ(rows[std::size_t(c.row)].help, CString(c.help)) << c.row;
    else EXPECT_TRUE(rows[std::size_t(c.row)].help.IsEmpty()) << c.row;
  }
  // A text the loader lacks leaves the row as it was; a long one is cut to 511 characters.
  EXPECT_EQ(rows[1].title, Table()[1].title);
  EXPECT_EQ(rows[1].help.GetLength(), kFunctionHelpTextLimit);
  // A second walk with the same texts finds the same ids: nothing shifted.
  RefreshFunctionHelpTexts(rows, &NamedText);
  EXPECT_EQ(rows[229].help, CString(u"T4547"));
  g_texts.clear();
}

// Every function row names what the engine knows, with as many arguments as the engine takes,
// and data words and line attributes without parentheses.
TEST(FunctionHelpTable, RowsMatchTheEngine) {
  const FormulaKeywordTable& keywords = InitFormulaKeywordTable();
  for (int i = 0; i < int(Table().size()); ++i) {
    const FunctionHelpRow& row = Table()[std::size_t(i)];
    if (row.kind != kFunctionHelpFunction) continue;
    std::u16string name = NameOf(row).Str();
    const std::size_t paren = name.find(u'(');
    std::u16string word = name.substr(0, paren);
    for (auto& ch : word) ch = char16_t(ch >= u'A' && ch <= u'Z' ? ch + 32 : ch);
    if (word == u"linethickx") word = u"linethick1";  // X stands for the width
    const int id = keywords.FindKeyword(word);
    ASSERT_NE(id, 0) << i << ": " << CString(name) << " is no word of the language";
    if (id >= FormulaToken::kFunctionFirst && id <= FormulaToken::kFunctionLast) {
      ASSERT_NE(paren, std::u16string::npos) << i;
      const std::u16string args = name.substr(paren);
      int count = 1;
      for (char16_t ch : args) count += ch == u',';
      if (args.find(u"...") != std::u16string::npos) {
        EXPECT_LE(count, keywords.ArgumentCount(id)) << CString(name);  // PARTLINE takes pairs up to its limit
      } else {
        EXPECT_EQ(count, keywords.ArgumentCount(id)) << CString(name);
      }
    } else {
      EXPECT_EQ(paren, std::u16string::npos) << CString(name) << " takes no arguments";
    }
  }
  // MOD as the engine computes it.
  const CString& mod = Table()[std::size_t(RowOf(u"MOD(A,B)"))].help;
  EXPECT_GE(mod.Find(u"余数"), 0) << mod;
  EXPECT_GE(mod.Find(u"为0的K线无值"), 0) << mod;
  EXPECT_GE(mod.Find(u"MOD(-7,2) 返回 -1"), 0) << mod;
}

// The build adds the texts to each language's table; the names before "---" are the same in all.
TEST(FunctionHelpTable, LanguageTablesHoldEveryText) {
  std::vector<UINT> ids{4620, 4621, 50259, 50260, 4095, 4096, 4097, 4098};
  for (UINT id = kFirstFunctionHelpText; id <= 4547; ++id) ids.push_back(id);
  CTextTable tables[3];
  const char* libs[] = {"langGB", "langBig5", "langEn"};
  for (int l = 0; l < 3; ++l) {
    CString error;
    ASSERT_TRUE(tables[l].Load(CString::FromUtf8(std::string(VRM2_PROGRAM_DIR "/lang/") + libs[l] + "/strings.txt"), &error))
        << error;
  }
  for (UINT id : ids) {
    const CString* gb = tables[0].Find(id);
    ASSERT_NE(gb, nullptr) << id;
    for (int l = 1; l < 3; ++l) {
      const CString* text = tables[l].Find(id);
      ASSERT_NE(text, nullptr) << id << " " << libs[l];
      const int dash = gb->Find(u"---");
      if (dash > 0) { EXPECT_EQ(text->Left(dash + 3), gb->Left(dash + 3)) << id << " " << libs[l]; }
    }
  }
  // The built-in table is the simplified-Chinese one.
  std::vector<FunctionHelpRow> rows = BuiltInFunctionHelpTable();
  static CTextTable* gb = &tables[0];
  RefreshFunctionHelpTexts(rows, [](UINT id) {
    const CString* t = gb->Find(id);
    return t ? *t : CString();
  });
  for (int i = 0; i < kFunctionHelpRowCount; ++i) {
    EXPECT_EQ(rows[std::size_t(i)].title, Table()[std::size_t(i)].title) << i;
    EXPECT_EQ(rows[std::size_t(i)].help, Table()[std::size_t(i)].help) << i;
  }
}

// The PARTLINE and RGB rows read in the interface language like every other row (they kept the
// program's simplified texts in every language).
TEST(FunctionHelpTable, PartLineAndRgbFollowTheLanguage) {
  const struct {
    const char* library;
    const char16_t *partLine, *rgb, *rgbHelpStart;
  } cases[] = {
      {"langGB", u"PARTLINE(X,COND1,COLOR1,COND2,COLOR2,...)---分段着色画线", u"RGB(R,G,B)---颜色值", u"由红R"},
      {"langBig5", u"PARTLINE(X,COND1,COLOR1,COND2,COLOR2,...)---分段著色畫線", u"RGB(R,G,B)---顏色值", u"由紅R"},
      {"langEn", u"PARTLINE(X,COND1,COLOR1,COND2,COLOR2,...)---Line coloured by conditions",
       u"RGB(R,G,B)---Colour value", u"The colour made of"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    static CTextTable table;
    CString error;
    table = CTextTable();
    ASSERT_TRUE(table.Load(CString::FromUtf8(std::string(VRM2_PROGRAM_DIR "/lang/") + c.library + "/strings.txt"), &error))
        << error;
    std::vector<FunctionHelpRow> rows = BuiltInFunctionHelpTable();
    RefreshFunctionHelpTexts(rows, [](UINT id) {
      const CString* t = table.Find(id);
      return t ? *t : CString();
    });
    EXPECT_EQ(rows[210].title, CString(c.partLine));
    EXPECT_EQ(rows[211].title, CString(c.rgb));
    EXPECT_EQ(rows[211].help.Find(c.rgbHelpStart), 0) << rows[211].help.ToUtf8();
  }
}

TEST(FunctionHelpTable, WordAtAnIndex) {
  struct Case {
    const char16_t* text;
    int index;
    const char16_t* word;
  } cases[] = {
      {u"MA(CLOSE,5)", 1, u"MA"},
      {u"MA(CLOSE,5)", 0, u"MA"},
      {u"MA(CLOSE,5)", 5, u"CLOSE"},
      {u"MA(CLOSE,5)", 2, u""},               // "(" is no word character
      {u"X:FINANCE(12);", 2, u"FINANCE(12)"},
      {u"X:FINANCE(12);", 8, u"FINANCE(12)"},
      {u"DYNAINFO(3)+1", 4, u"DYNAINFO(3)"},
      {u"ASKPRICE( 2 )", 0, u"ASKPRICE(2)"},  // spaces removed
      {u"askvol(1)", 3, u"askvol(1)"},
      {u"BIDVOL(2)", 5, u"BIDVOL(2)"},
      {u"bidprice(3)", 0, u"bidprice(3)"},
      {u"FINANCE", 2, u"FINANCE"},            // no ")" after it: the run alone
      {u"A收盘B", 0, u"A收盘"},                 // 收 (0x6536) reads as "6"; 盘 (0x76D8) ends the walk and belongs
      {u"A收盘B", 3, u"盘B"},
      {u"AŁB", 0, u"AŁB"},                     // Ł is 0x0141: its low byte is a letter
      {u"MA(CLOSE,5)", 11, u""},              // at the end
      {u"MA(CLOSE,5)", 40, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormulaWordAt(c.text, c.index), CString(c.word)) << CString(c.text) << " @" << c.index;
}

TEST(FunctionHelpTable, HoveredWordFindsItsRow) {
  struct Case {
    const char16_t* word;
    const char16_t* name;  // null: no row
  } cases[] = {
      {u"MA", u"MA(X,N)"},
      {u"FINANCE(12)", u"FINANCE(12)"},
      {u"FINANCE(1)", u"FINANCE(1)"},
      {u"CLOSE", u"CLOSE"},
      {u"TIME", u"TIME"},
      {u"DEPLOYREF", nullptr},  // the distribution functions are not offered
      {u"DEPLOYSUM", nullptr},
      {u"M", nullptr},
      {u"", nullptr},
  };
  for (const Case& c : cases) {
    const int row = FindFunctionHelpRow(Table(), c.word);
    if (!c.name) {
      EXPECT_EQ(row, -1) << CString(c.word);
      continue;
    }
    ASSERT_GE(row, 0) << CString(c.word);
    EXPECT_EQ(NameOf(Table()[std::size_t(row)]), CString(c.name));
  }
}

}  // namespace
