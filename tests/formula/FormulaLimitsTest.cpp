// Every table of the compiler is bounded: one more entry is a compile error at the position reached.
#include <gtest/gtest.h>

#include "FormulaProbe.h"

namespace {

// For a formula that compiles, the expected position is -1.
struct LimitCase {
  const char* what;
  CString text;
  int error;  // 0: compiles
  int position;
  bool colouring = false;
};

// The numbers are not padded, so statements from index 10 on are one character longer. The
// expected positions reckon with it: 64 lines take 10 * 5 + 54 * 6 = 374 characters, which is
// where the 65th begins.
CString Numbered(const char16_t* format, int count) {
  CString out;
  for (int i = 0; i < count; ++i) out.AppendFormat(format, i);
  return out;
}

// Rows mostly come in pairs, the last size that fits and the first that does not. The eight
// parameters use float slots, so 291 literals make 299. "A:" takes 2 characters and "1.0+" 4,
// which puts the 292nd literal at 2 + 4 * 291 = 1166. The colour literals add 1 to step over the
// comma before the name.
TEST(FormulaLimits, EachTableRefusesOneMore) {
  const CString digits19(u'9', 19);
  const std::vector<LimitCase> cases = {
      {"291 float literals beside 8 parameters", u"A:" + Repeat(u"1.0", 291, u"+") + u";", 0, -1},
      {"the 292nd", u"A:" + Repeat(u"1.0", 292, u"+") + u";", 5083, 2 + 4 * 291},
      {"299 integer literals", u"A:" + Repeat(u"1", 299, u"+") + u";", 0, -1},
      {"the 300th", u"A:" + Repeat(u"1", 300, u"+") + u";", 5084, 2 + 2 * 299},
      {"a number of 19 characters", u"A:" + digits19 + u";", 0, -1},
      {"a number of 20 characters", u"A:C+" + digits19 + u"9;", 5103, 4},
      {"a number of 25 characters", u"A:" + CString(u'1', 20) + u".2345;", 5103, 2},
      // References lex but are refused by the checks; the 100th does not lex.
      {"99 reference strings", u"A:" + Repeat(u"\"r\"", 99, u"+") + u";", 5102, 2},
      {"the 100th", u"A:" + Repeat(u"\"r\"", 100, u"+") + u";", 5103, 2 + 4 * 99},
      {"20 texts", u"A:" + Repeat(u"'t'", 20, u"+") + u";", 0, -1},
      {"the 21st", u"A:" + Repeat(u"'t'", 21, u"+") + u";", 5103, 2 + 4 * 20},
      {"81 colour literals", u"A:C" + Repeat(u",color00ff00", 81, u"") + u";", 0, -1},
      {"the 82nd", u"A:C" + Repeat(u",color00ff00", 82, u"") + u";", 5103, 3 + 12 * 81 + 1},
      {"1999 tokens in a statement", u"A:C" + Repeat(u"+C", 998, u"") + u";", 0, -1},
      {"the 2001st", u"A:C" + Repeat(u"+C", 999, u"") + u";", 5103, 2000},
      {"2000 program entries", u"A:C" + Repeat(u"+C", 997, u"") + u";B:C;", 0, -1},
      {"the 2001st", u"A:C" + Repeat(u"+C", 997, u"") + u";B:C;D:O;", 5103, 2004},
      {"64 lines", Numbered(u"x%d:C;", 64), 0, -1},
      {"the 65th", Numbered(u"x%d:C;", 64) + u"y:O;", 5088, 10 * 5 + 54 * 6},
      {"the 65th, unnamed", Numbered(u"x%d:C;", 64) + u"O;", 5088, 10 * 5 + 54 * 6},
      {"99 variables", Numbered(u"v%d:=C;", 99) + u"A:C;", 0, -1},
      {"the 100th", Numbered(u"v%d:=C;", 99) + u"w:=O;", 5087, 10 * 6 + 89 * 7},
      {"8000 colouring spans", u"A:C" + CString(u' ', 7997), 0, -1, true},
      {"the 8001st", u"A:C" + CString(u' ', 7998), 5103, 8000, true},
  };
  for (const LimitCase& c : cases) {
    FormulaProbe f(c.text);
    // Adding the parameters in all rows keeps the float count the same, and it has to happen
    // before Compile.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(f.AddParameter(FormatString(u"p%d", i), float(i)), 0);
    f.collectTokenKinds = c.colouring ? 1 : 0;
    f.Compile();
    SCOPED_TRACE(c.what);
    EXPECT_EQ(f.errorTextId, c.error);
    EXPECT_EQ(f.errorPosition, c.position);
  }
}

// The third statement fails after its name was entered, so there are three lines, but the program
// holds just the three entries each of A:C and B:O.
TEST(FormulaLimits, WhatCompiledBeforeAnErrorStays) {
  FormulaProbe f(u"A:C;B:O;D:+;");
  f.Compile();
  EXPECT_EQ(f.errorTextId, 5097);
  EXPECT_EQ(f.lineCount, 3);
  EXPECT_EQ(f.programLength, 6);
}

// Statements that only assign an existing line still count as line statements; their attributes
// must not reach past the 64 lines.
TEST(FormulaLimits, AttributesOfManyStatementsStayInTheLineTable) {
  // There are 71 statements, so the index ends at 70, while A stays the one defined line with its
  // colour unset. Slot 63, the last of the table, still receives the red of COLORRED, written as a
  // COLORREF with red in the low byte.
  FormulaProbe f(u"A:C;" + Repeat(u"1+A:2,COLORRED,LINETHICK3", 70, u";"));
  f.Compile();
  EXPECT_EQ(f.errorPosition, -1) << f.errorTextId;
  EXPECT_EQ(f.lineCount, 1);
  EXPECT_EQ(f.lines[0].colour, -1);
  EXPECT_EQ(f.lines[63].colour, 0x0000FF);
  EXPECT_EQ(f.statementIndex, 70);
  EXPECT_EQ(f.variableCount, 0);
}

}  // namespace
