/*
 * Compiles formula texts through FormulaProbe and compares what Compile leaves behind: the drawn
 * lines with their attributes, an error id with its position, or the program, a flat list of
 * integer codes with an argument count beside each. The first two tests share one table runner
 * that checks lines or errors. The later ones read the program, the parameters and the flags
 * directly. A probe serves one text, and whatever shapes its result, such as parameters, own
 * functions or a name for unnamed lines, has to be set before Compile.
 */
#include <gtest/gtest.h>

#include "FormulaProbe.h"

namespace {

// The attributes expected of one drawn line. Colours are in COLORREF order, red in the low byte,
// so COLORRED is 0x0000FF; -1 means that the text names no colour. LINEDOT adds 100 to the width:
// LINETHICK3 with LINEDOT gives 103.
struct Line {
  const char16_t* name;
  int style;
  int colour;
  int width;
};

// One formula and its outcome. With error 0 the lines and the number of variables are compared;
// with another value only the error fields are, so `lines` stays empty in those rows.
struct CompileCase {
  const char16_t* text;
  std::vector<Line> lines;
  int variables = 0;
  int error = 0;  // text id, with the position below
  int position = -1;
};

// Compiles each case in a probe of its own, so names and errors of one text can't reach the next.
void RunCompileTable(const std::vector<CompileCase>& cases) {
  for (const CompileCase& c : cases) {
    FormulaProbe f(c.text);
    f.Compile();
    SCOPED_TRACE(CString(c.text).ToUtf8());
    if (c.error) {
      EXPECT_EQ(f.errorTextId, c.error);
      EXPECT_EQ(f.errorPosition, c.position);
      EXPECT_EQ(f.errorText, FakeFormulaText(UINT(c.error)));
      // After an error the lines are not looked at.
      continue;
    }
    EXPECT_EQ(f.errorPosition, -1) << f.errorTextId;
    // Success leaves a single blank as the error text, not an empty string.
    EXPECT_EQ(f.errorText, CString(u" "));
    // The loop below indexes by the expected lines, so a wrong count has to stop here. ASSERT
    // leaves this helper at once, and the cases after it don't run.
    ASSERT_EQ(f.lineCount, int(c.lines.size()));
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const FormulaLine& l = f.lines[i];
      EXPECT_EQ(l.name, CString(c.lines[i].name));
      EXPECT_EQ(l.style, c.lines[i].style) << i;
      EXPECT_EQ(l.colour, c.lines[i].colour) << i;
      EXPECT_EQ(l.width, c.lines[i].width) << i;
    }
    EXPECT_EQ(f.variableCount, c.variables);
  }
}

// Names come out in lower case. An unnamed line is called "l" plus its index among the drawn
// lines: named lines count, ":=" statements don't. So the third line of "A:..;B:..;C,POINTDOT;" is
// l2, while the C after "X:=C;" is l0.
TEST(FormulaCompiler, LinesAndTheirAttributes) {
  RunCompileTable({
      {u"MA5:MA(CLOSE,5),COLORRED,LINETHICK2;", {{u"ma5", 0, 0x0000FF, 2}}},
      {u"CLOSE>OPEN,STICK;", {{u"l0", 2, -1, 1}}},
      {u"X:=CLOSE;X,COLORFF0000;", {{u"l0", 0, 0xFF0000, 1}}, 1},
      {u"A:C,COLOR0000FF;", {{u"a", 0, 0x0000FF, 1}}},
      {u"A:C,COLOR123456;", {{u"a", 0, 0x123456, 1}}},
      {u"A:C LINEDOT;B:O,LINETHICK3,LINEDOT,VOLSTICK;", {{u"a", 0, -1, 101}, {u"b", 1, -1, 103}}},
      {u"A:C,BUYCASE;B:O,SELLCASE;C,POINTDOT;O,CROSSDOT;",
       {{u"a", 107, -1, 1}, {u"b", 108, -1, 1}, {u"l2", 3, -1, 1}, {u"l3", 5, -1, 1}}},
      {u"A:C,COLORGREEN;B:C,COLORBLUE;D:C,COLORYELLOW;E:C,COLORORANGE;F:C,COLORPURPLE;",
       {{u"a", 0, 0x00FF00, 1}, {u"b", 0, 0xFF0000, 1}, {u"d", 0, 0x00FFFF, 1}, {u"e", 0, 0x0064FF, 1},
        {u"f", 0, 0xFF00FF, 1}}},
      {u"A:C,COLORBLACK;B:C,COLORWHITE;D:C,COLORMAGENTA;E:C,COLORCYAN;",
       {{u"a", 0, 0x000000, 1}, {u"b", 0, 0xFFFFFF, 1}, {u"d", 0, 0xFF00FF, 1}, {u"e", 0, 0xFFFF00, 1}}},
      {u"C;O;", {{u"l0", 0, -1, 1}, {u"l1", 0, -1, 1}}},
      {u"X:=C;C;Y:=O;O;", {{u"l0", 0, -1, 1}, {u"l1", 0, -1, 1}}, 2},
      {u"{ma} A:MA(C,5); {end}", {{u"a", 0, -1, 1}}},
      {u"均线:MA(C,5);", {{u"均线", 0, -1, 1}}},
      // Blanks after the last ";" make no statement.
      {u"A:C;\n", {{u"a", 0, -1, 1}}},
      {u"A:C;\r\n  {done}\r\n", {{u"a", 0, -1, 1}}},
      {u"A:C; ;", {{u"a", 0, -1, 1}}},
      {u"A:C", {{u"a", 0, -1, 1}}},
      {u"", {}},
      {u"A:PARTLINE(C,C>O,255);", {{u"a", 0, -1, 1}}},
      {u"A:PARTLINE(C,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20);", {{u"a", 0, -1, 1}}},
      {u"A:IF(C>O,(C),-(O));", {{u"a", 0, -1, 1}}},
      {u"A:'up'+C;", {{u"a", 0, -1, 1}}},
  });
}

// Positions count characters from 0 over the whole text, with comments and line breaks included:
// in "A:C;\n{x}B:ZZ;" the unknown ZZ stands at 10. Error 5106 is the exception, with 0 even where
// WEEK opens the second statement. PARTLINE is refused here with 4 and with 23 arguments; the
// table above accepts 3 and 21.
TEST(FormulaCompiler, ErrorsAndTheirPositions) {
  RunCompileTable({
      {u"A:MA(CLOSE);", {}, 0, 5105, 2},
      {u"A:MA;", {}, 0, 5104, 2},
      {u"A:(CLOSE;", {}, 0, 5101, 2},
      {u"A:CLOSE;;", {}, 0, 5082, 8},
      {u";A:C;", {}, 0, 5082, 0},
      {u"WEEK:C;", {}, 0, 5106, 0},
      {u"A:C;WEEK:O;", {}, 0, 5106, 0},
      {u"DAY:C;", {}, 0, 5093, 3},
      {u"A:C;A:O;", {}, 0, 5090, 4},
      {u"A:C);", {}, 0, 5100, 3},
      {u"A:C O;", {}, 0, 5098, 4},
      {u"A:C+;", {}, 0, 5097, 3},
      {u"A:*C;", {}, 0, 5097, 2},
      {u"A:();", {}, 0, 5099, 3},
      {u"A:MA(C,);", {}, 0, 5099, 7},
      {u"A:MA(,C);", {}, 0, 5082, 5},
      {u"A:MA(C O,5);", {}, 0, 5098, 7},
      {u"A:(C)(O);", {}, 0, 5098, 5},
      {u"A:\"MACD.DIF\";", {}, 0, 5102, 2},
      {u"A:C+\"MACD\"(1);", {}, 0, 5102, 4},
      {u"A:PARTLINE(C,1,2,3);", {}, 0, 5105, 2},
      {u"A:PARTLINE(C,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22);", {}, 0, 5105, 2},
      {u"A:C; ;B:O;", {}, 0, 5097, 4},  // a blank statement before the last one stays an error
      {u"A:C;\n{x}B:ZZ;", {}, 0, 5089, 10},
      {u"A:C;B:\"a{b\";", {}, 0, 5082, 8},
  });
}

// The same text gives "l0" in the first table; only the call before Compile changes the name.
TEST(FormulaCompiler, UnnamedLinesTakeTheFormulaNameInARun) {
  FormulaProbe f(u"CLOSE>OPEN,STICK;");
  f.NameLinesAfter(u"mybar");
  f.Compile();
  ASSERT_EQ(f.errorPosition, -1);
  ASSERT_EQ(f.lineCount, 1);
  EXPECT_EQ(f.lines[0].name, CString(u"mybar"));
  EXPECT_EQ(f.lines[0].style, 2);
}

// A program lists operands before their operator, the right one first: C-O becomes O (9521), C
// (9522), then "-" (5002). A drawn line closes with its slot from 11000 up and 1001, a variable
// with its slot from 10000 up and 1002. Constants are numbered in text order, not program order:
// in MA(C-O,5)/2 the 5 is 13000 and the 2 is 13001, though the 2 is emitted first.
TEST(FormulaCompiler, ProgramShapes) {
  struct {
    const char16_t* text;
    std::vector<int> program;
  } cases[] = {
      {u"A:C-O;", {9521, 9522, 5002, 11000, 1001}},
      {u"M:MA(C,5);", {13000, 9522, 8040, 11000, 1001}},
      // (O - H) - L: the root is the last "-".
      {u"A:O-H-L;", {9524, 9523, 9521, 5002, 5002, 11000, 1001}},
      // O OR (H AND L).
      {u"A:O OR H AND L;", {9524, 9523, 3001, 9521, 2001, 11000, 1001}},
      // O * H + L and O + H * L.
      {u"A:O*H+L;", {9524, 9523, 9521, 6001, 5001, 11000, 1001}},
      {u"A:O+H*L;", {9524, 9523, 6001, 9521, 5001, 11000, 1001}},
      // Both groups stay: the outer parentheses go only when they match each other.
      {u"A:(O)+(H);", {9523, 9521, 5001, 11000, 1001}},
      {u"A:((O-H));", {9523, 9521, 5002, 11000, 1001}},
      {u"A:(O-H)*L;", {9524, 9523, 9521, 5002, 6001, 11000, 1001}},
      {u"A:-C;", {9522, 9009, 5002, 11000, 1001}},
      {u"A:O*-H;", {9523, 9521, 6003, 11000, 1001}},
      {u"X:=C>O;", {9521, 9522, 4001, 10000, 1002}},
      // The last argument's code comes first.
      {u"A:IF(C>O,H,L);", {9524, 9523, 9521, 9522, 4001, 8007, 11000, 1001}},
      {u"A:MA(C-O,5)/2;", {13001, 13000, 9521, 9522, 5002, 8040, 6002, 11000, 1001}},
      // Statements follow each other; an unnamed one is "l<n> : ...".
      {u"X:=C;X;", {9522, 10000, 1002, 10000, 11000, 1001}},
  };
  for (const auto& c : cases) {
    FormulaProbe f(c.text);
    f.Compile();
    ASSERT_EQ(f.errorPosition, -1) << CString(c.text) << " " << f.errorTextId;
    EXPECT_EQ(f.Program(), c.program) << CString(c.text);
  }
}

TEST(FormulaCompiler, ProgramKeepsEachCallsArgumentCount) {
  FormulaProbe three(u"A:PARTLINE(C,C>O,255);");
  three.Compile();
  ASSERT_EQ(three.errorPosition, -1);
  EXPECT_EQ(three.Program(), (std::vector<int>{13000, 9521, 9522, 4001, 9522, 8464, 11000, 1001}));
  // The counts run parallel to the program. Only the call at index 5 has one; the ">" before it
  // stays 0, as operators do.
  EXPECT_EQ(three.ProgramArguments(), (std::vector<int>{0, 0, 0, 0, 0, 3, 0, 0}));

  FormulaProbe many(u"A:PARTLINE(C,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20);");
  many.Compile();
  ASSERT_EQ(many.errorPosition, -1);
  // 21 arguments of one code each fill indexes 0 to 20, the call is at 21, and the slot and 1001
  // make 24.
  ASSERT_EQ(many.programLength, 24);
  EXPECT_EQ(many.program[21], 8464);
  EXPECT_EQ(many.programArgumentCounts[21], 21);

  FormulaProbe ma(u"A:MA(C,5)+REF(C,1);");
  ma.Compile();
  ASSERT_EQ(ma.errorPosition, -1);
  // REF stands to the right of the "+", so its call comes first, at index 2, and MA's follows at
  // 5.
  EXPECT_EQ(ma.ProgramArguments(), (std::vector<int>{0, 0, 2, 0, 0, 2, 0, 0, 0}));
}

// AddParameter returns 0 when it takes the name, 2 when the name is already in use by a parameter,
// a series or a function, and 1 when all eight places are full.
TEST(FormulaCompiler, Parameters) {
  FormulaProbe f(u"A:MA(C,n1)+p;");
  struct {
    const char16_t* name;
    int result;
  } cases[] = {
      {u"n1", 0}, {u"close", 2}, {u"n1", 2}, {u"ma", 2}, {u"p", 0}, {u"p3", 0}, {u"p4", 0},
      {u"p5", 0}, {u"p6", 0},    {u"p7", 0}, {u"p8", 0}, {u"p9", 1},
  };
  // A refused name uses up no place: p is the fifth name tried but gets index 1, and so code 12001
  // below.
  for (const auto& c : cases) EXPECT_EQ(f.AddParameter(c.name, 5), c.result) << CString(c.name);
  EXPECT_EQ(f.parameterCount, 8);
  f.Compile();
  ASSERT_EQ(f.errorPosition, -1);
  // Parameters take the first float slots.
  EXPECT_EQ(f.Program(), (std::vector<int>{12001, 12000, 9522, 8040, 5001, 11000, 1001}));
  EXPECT_EQ(f.parameterNames[1], CString(u"p"));
}

TEST(FormulaCompiler, UsesDeploy) {
  struct {
    const char16_t* text;
    int uses;
  } cases[] = {
      {u"A:DEPLOYREF(C,1,2,3);", 1},
      {u"A:DEPLOYSUM(C,1);", 1},
      {u"A:DEPLOYWIN(C,1,2,3);", 1},
      {u"X:=DEPLOYSUM(C,1);A:X;", 1},  // through a variable too
      {u"A:MA(C,5);", 0},
  };
  for (const auto& c : cases) {
    FormulaProbe f(c.text);
    f.Compile();
    EXPECT_EQ(f.errorPosition, -1) << CString(c.text);
    EXPECT_EQ(f.usesDeploy, c.uses) << CString(c.text);
  }
}

// A function registered on one object is known to that object alone. The name is given in lower
// case and matches SIN2 in the text.
TEST(FormulaCompiler, OwnFunctionsOfOneObject) {
  struct WithSin2 : FormulaProbe {
    using FormulaProbe::FormulaProbe;
    void Register() { RegisterOwnFunction(u"sin2", 8466, 1); }
  };
  WithSin2 f(u"A:SIN2(C);");
  f.Register();
  f.Compile();
  ASSERT_EQ(f.errorPosition, -1);
  EXPECT_EQ(f.Program(), (std::vector<int>{9522, 8466, 11000, 1001}));
  EXPECT_EQ(f.ArgumentCountOf(8466), 1);

  // Without the registration SIN2 fails with 5089, the same error as the unknown ZZ above.
  FormulaProbe plain(u"A:SIN2(C);");
  plain.Compile();
  EXPECT_EQ(plain.errorTextId, 5089);
}

// The second Compile must add nothing: the program stays at 3 codes and the line count at 1.
TEST(FormulaCompiler, CompilesOnceAndNotForZeroBars) {
  FormulaProbe f(u"A:C;");
  f.Compile();
  f.Compile();
  EXPECT_EQ(f.errorPosition, -1);
  EXPECT_EQ(f.lineCount, 1);
  EXPECT_EQ(f.programLength, 3);

  // With 0 bars nothing is compiled, so there is no line, and no error either.
  CFormularComputeParent none(0, -1, nullptr, u"A:C;");
  none.Compile();
  EXPECT_EQ(none.lineCount, 0);
  EXPECT_EQ(none.errorPosition, -1);
}

}  // namespace
