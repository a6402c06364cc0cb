/*
 * Checks how formula text becomes tokens, constants, error positions, table entries and editor
 * colour spans. The two table tests for tokens and errors pass their rows to RunLexTable, which
 * gives each row a new probe, adds two parameters and lexes once. Other tests read the probe's
 * constant arrays after Lex, or its variables, lines and spans after Compile. Parameters and
 * literals share the float table, so the parameters must be added before lexing for the expected
 * token numbers to hold. The remaining tests call the keyword table and the small text helpers
 * directly, without a probe.
 */
#include <gtest/gtest.h>

#include "FormulaProbe.h"

namespace {

// A row with error 0 must lex to exactly these tokens. With an error set, the tokens are not
// compared, so such rows leave them empty.
struct LexCase {
  const char16_t* text;
  std::vector<int> tokens;  // when the statement lexes
  int error = 0;            // else the text id and position of the error
  int position = -1;
};

// Parameters "a" and "b" (tokens 12000, 12001) exist in every case.
void RunLexTable(const std::vector<LexCase>& cases) {
  // An ASSERT that fails here returns from the helper, so the rows after it are not run. The trace
  // is set up before the comparisons so that a failure names the formula text.
  for (const LexCase& c : cases) {
    FormulaProbe f(c.text);
    ASSERT_EQ(f.AddParameter(u"a", 1), 0);
    ASSERT_EQ(f.AddParameter(u"b", 2), 0);
    const bool ok = f.Lex();
    SCOPED_TRACE(CString(c.text).ToUtf8());
    if (c.error == 0) {
      EXPECT_TRUE(ok) << f.errorTextId;
      EXPECT_EQ(f.Tokens(), c.tokens);
      // A successful lex must leave the position at -1, which is how other tests recognise a
      // formula without errors.
      EXPECT_EQ(f.errorPosition, -1);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(f.errorTextId, c.error);
      EXPECT_EQ(f.errorPosition, c.position);
      EXPECT_EQ(f.errorText, FakeFormulaText(UINT(c.error)));
    }
  }
}

// Literal tokens are a base plus a table index: the first float after a and b is 12002, the first
// integer 13000 and the second 13001. A sign that starts an operand is preceded by 9009, as in
// "-c", while "c - o" yields the plain operator. After * or / the minus merges into one token, so
// "a*-b" has three tokens, not five.
TEST(FormulaLexer, TokensOfTexts) {
  RunLexTable({
      {u"CLOSE", {9522}},
      {u"close", {9522}},
      {u"C>=O", {9522, 4005, 9521}},
      {u"c<=o and h!=l or c=o", {9522, 4006, 9521, 3001, 9523, 4009, 9524, 2001, 9522, 4008, 9521}},
      {u"c<>o", {9522, 4009, 9521}},
      {u"c><o", {9522, 4009, 9521}},
      {u"2.5", {12002}},  // after the two parameters
      {u"25", {13000}},
      {u"a*-b", {12000, 6003, 12001}},
      {u"a/-b", {12000, 6004, 12001}},
      {u"-c", {9009, 5002, 9522}},
      {u"+c", {9009, 5001, 9522}},
      {u"ma(-c,5)", {8040, 9001, 9009, 5002, 9522, 9005, 13000, 9002}},
      {u"c>-1", {9522, 4001, 9009, 5002, 13000}},
      {u"c<>-1", {9522, 4009, 9009, 5002, 13000}},
      {u"c - o", {9522, 5002, 9521}},
      {u"x:=-1", {10000, 1002, 9009, 5002, 13000}},
      {u"均线:C", {11000, 1001, 9522}},
      {u"colorff0000", {9200}},
      {u"c,colorred,linethick2,linedot,stick", {9522, 9005, 9100, 9005, 9301, 9005, 9350, 9005, 9011}},
      {u"'up' \"ref\"", {13500, 8800}},
      {u"winnertype(c,1,2)", {8414, 9001, 9522, 9005, 13000, 9005, 13001, 9002}},
      {u"#x_$@:c", {11000, 1001, 9522}},
      {u"  c  {note}  ", {9522}},
  });
}

// Positions count characters from 0 and point at the offending piece: in "c+zz" the unknown name
// starts at 2, and in "{a}{b" the unclosed brace is at 3. A reserved name before a colon is
// reported at the colon ("day:c" at 3), but a parameter at its own start ("a:c" at 0).
TEST(FormulaLexer, ErrorsAndTheirPositions) {
  RunLexTable({
      {u"colorff00", {}, 5089, 0},
      {u"c+zz", {}, 5089, 2},
      {u"c<<o", {}, 5092, 1},
      {u"c>>o", {}, 5092, 1},
      {u"c!<o", {}, 5092, 1},
      {u"c=>o", {}, 5092, 1},
      {u"x:<o", {}, 5092, 1},
      {u"c==o", {}, 5092, 1},
      {u"!c", {}, 5091, 0},
      {u"c>", {}, 5091, 1},
      {u"c!", {}, 5091, 1},
      {u"c =", {}, 5091, 2},
      {u"day:c", {}, 5093, 3},
      {u"ma:=c", {}, 5093, 2},
      {u"5:c", {}, 5094, 1},
      {u"c+b:=1", {}, 5094, 3},
      {u"a:c", {}, 5090, 0},  // a parameter
      {u"'up", {}, 5096, 0},
      {u"c+\"ref", {}, 5095, 2},
      {u"{a}{b", {}, 5082, 3},
      {u"c}", {}, 5082, 1},
      {u"'x{y'", {}, 5082, 2},
      {u"x:", {}, 5086, 0},
      {u"abcdefghijabcdefghijabcdefghijabcdefg:c", {}, 5085, 0},  // 37 characters
  });
}

TEST(FormulaLexer, ConstantsAndStrings) {
  // No parameters are added here, so 1.2 takes float slot 0 and .5 slot 1; the ".3" left over from
  // the first number makes no float entry. The integer 99999999999 does not fit and is held at
  // 2147483647.
  FormulaProbe g(u"1.2.3+7+'say\"hi'+\"a'b\"+99999999999+.5");
  ASSERT_TRUE(g.Lex());
  EXPECT_EQ(g.floatConstants[0], 1.2f);  // the number stops at the second point
  EXPECT_EQ(g.floatConstants[1], 0.5f);
  EXPECT_EQ(g.integerConstants[0], 7);
  EXPECT_EQ(g.integerConstants[1], 2147483647);
  EXPECT_EQ(g.texts[0], CString(u"sayhi"));  // a double quote inside a text is dropped
  EXPECT_EQ(g.references[0], CString(u"ab"));  // and a single quote inside a reference
  EXPECT_EQ(g.colourLiteralCount, 0);
  FormulaProbe h(u"COLORFF8000");
  ASSERT_TRUE(h.Lex());
  // The digits are stored in lower case and without the "color" prefix.
  EXPECT_EQ(h.colourLiterals[0], CString(u"ff8000"));
}

TEST(FormulaLexer, DefinitionsEnterTheirTables) {
  // With := the name goes to the variables, with a single colon to the lines, so three statements
  // give two variables and one line. The blanks around the second name are not part of it.
  FormulaProbe f(u"x:=c; 均线 : x; y:=2;");
  f.Compile();
  ASSERT_EQ(f.errorPosition, -1);
  ASSERT_EQ(f.variableCount, 2);
  EXPECT_EQ(f.variables[0].name, CString(u"x"));
  EXPECT_EQ(f.variables[1].name, CString(u"y"));
  ASSERT_EQ(f.lineCount, 1);
  EXPECT_EQ(f.lines[0].name, CString(u"均线"));
  // Every defined series has its own value buffer of bar count doubles.
  EXPECT_NE(f.variables[0].series.values, nullptr);
  EXPECT_EQ(f.variables[0].series.valueCount, 1);
  EXPECT_NE(f.lines[0].series.values, nullptr);
}

// An unknown name such as "sin2" yields id 0, and id 0 has no arguments.
TEST(FormulaLexer, KeywordAnchors) {
  const FormulaKeywordTable& t = InitFormulaKeywordTable();
  struct {
    const char16_t* name;
    int id;
    int arguments;
  } cases[] = {
      {u"sin", 8425, 1},       {u"drawtext", 8448, 3},  {u"partline", 8464, 21}, {u"rgb", 8465, 3},
      {u"winnertype", 8414, 3}, {u"troughbars2", 8414, 3}, {u"beeline", 8400, 5}, {u"polylinevalue", 8456, 3},
      {u"deployref", 8450, 4}, {u"deploysum", 8451, 2},  {u"deploywin", 8452, 4}, {u"max", 8001, 2},
      {u"if", 8007, 3},        {u"dynainfo", 8053, 1},   {u"vol", 9533, 0},       {u"volunit", 9580, 0},
      {u"pointdot", 9012, 0},  {u"linedot", 9350, 0},    {u"sin2", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.FindKeyword(c.name), c.id) << CString(c.name);
    EXPECT_EQ(t.ArgumentCount(c.id), c.arguments) << CString(c.name);
  }
  for (const auto& [name, id] : t.keywords) EXPECT_NE(id, 8455) << CString(name);
  EXPECT_EQ(&t, &InitFormulaKeywordTable());  // built once
}

// Names match in either case, and an unknown or empty one yields 0. The hex helper needs two
// digits, so "f" gives 0, and reads no further than two: "1f00" is 0x1f, or 31.
TEST(FormulaLexer, PeriodNamesAndHexBytes) {
  struct {
    const char16_t* name;
    int code;
  } periods[] = {{u"hsdata", 25}, {u"min1", 35}, {u"MIN5", 1}, {u"min15", 2}, {u"min30", 3}, {u"min60", 4},
                 {u"day", 5},      {u"Week", 6},  {u"month", 7}, {u"year", 8},  {u"min2", 0},  {u"", 0}};
  for (const auto& p : periods) EXPECT_EQ(PeriodCodeOfName(p.name), p.code) << CString(p.name);

  struct {
    const char16_t* text;
    int value;
  } hex[] = {{u"ff", 255}, {u"0a", 10}, {u"80", 128}, {u"f", 0}, {u"", 0}, {u"1f00", 31}};
  for (const auto& h : hex) EXPECT_EQ(HexByteOfText(h.text), h.value) << CString(h.text);
}

TEST(FormulaLexer, CharacterClasses) {
  struct {
    char16_t ch;
    int cls;
  } cases[] = {{u'{', 1}, {u'}', 1}, {u' ', 2},  {u'\n', 2}, {u'\t', 2}, {u'\r', 2}, {u'7', 3}, {u'.', 3},
               {u'a', 4}, {u'_', 4}, {u'#', 4},  {u'$', 4},  {u'@', 4},  {u'均', 4}, {u'%', 4}, {u'+', 5},
               {u',', 5}, {u'!', 5}, {u':', 5},  {u'"', 6},  {u'\'', 7}};
  for (const auto& c : cases) EXPECT_EQ(FormulaKeywordTable::CharClassOf(c.ch), c.cls) << int(c.ch);
}

// The editor's colouring of "MA5:MA(CLOSE,5),COLORRED;".
TEST(FormulaLexer, ColouringSpans) {
  FormulaProbe f(u"MA5:MA(CLOSE,5),COLORRED; C+'x'");
  f.collectTokenKinds = 1;
  f.Compile();
  ASSERT_EQ(f.errorPosition, -1);
  ASSERT_NE(f.tokenSpans, nullptr);
  const std::vector<std::pair<int, int>> want = {
      {2, 0},  {1, 3},  {3, 4},  {1, 6},  {3, 7},  {1, 12}, {0, 13}, {1, 14}, {1, 15}, {3, 16},
      {-1, 25}, {3, 26}, {1, 27}, {4, 28},
  };
  std::vector<std::pair<int, int>> got;
  for (int i = 0; i < f.tokenSpanCount; ++i) got.emplace_back(f.tokenSpans[i].kind, f.tokenSpans[i].position);
  EXPECT_EQ(got, want);

  // Without collectTokenKinds the span buffer is not even allocated.
  FormulaProbe off(u"MA5:MA(CLOSE,5);");
  off.Compile();
  EXPECT_EQ(off.tokenSpans, nullptr);
  EXPECT_EQ(off.tokenSpanCount, 0);
}

}  // namespace
