#include <gtest/gtest.h>

#include <cmath>

#include "FormulaTestSupport.h"
#include "formula/FormularCompute.h"
#include "marketdata/FormulaRegistry.h"

namespace {

// A record that counts its destruction.
struct Counted : CFormularContent {
  static inline int destroyed = 0;
  explicit Counted(const CString& n, const CString& body = u"A:C;") {
    name = n;
    this->body = body;
  }
  ~Counted() override { ++destroyed; }
};

std::vector<CString> Names(const CFormulaRegistry& r) {
  std::vector<CString> names;
  for (int i = 0; i < r.GetFormulaCount(); ++i) names.push_back(r.GetFormulaAt(i)->name);
  return names;
}

TEST(FormulaRegistry, AddReplacesTheSameNameAndDestroysTheOld) {
  CFormulaRegistry r;
  Counted::destroyed = 0;
  auto* first = new Counted(u"MA");
  r.AddFormula(first);
  r.AddFormula(new Counted(u"ma"));  // another name: case counts
  r.AddFormula(new Counted(u"KDJ"));
  r.AddFormula(nullptr);
  auto* second = new Counted(u"MA");
  r.AddFormula(second);
  EXPECT_EQ(Counted::destroyed, 1);
  EXPECT_EQ(Names(r), (std::vector<CString>{u"ma", u"KDJ", u"MA"}));
  EXPECT_EQ(r.FindFormula(u"MA"), second);
  r.AddFormula(second);  // the same record again: moved to the end, not destroyed
  EXPECT_EQ(Counted::destroyed, 1);
  EXPECT_EQ(r.FindFormula(u"MA"), second);
}

TEST(FormulaRegistry, FindRenameCheckRemoveAndCopies) {
  CFormulaRegistry r;
  auto* hidden = new Counted(u"OFF");
  hidden->periodEnabled.fill(0);
  r.AddFormula(hidden);
  auto* on = new Counted(u"ON");
  r.AddFormula(on);
  EXPECT_EQ(r.GetFirstFormula(), on);
  EXPECT_EQ(r.FindFormula(u"on"), nullptr);

  EXPECT_TRUE(r.FormulaNameExists(u"ON", hidden));
  EXPECT_FALSE(r.FormulaNameExists(u"ON", on));  // its own name
  EXPECT_FALSE(r.FormulaNameExists(u"NEW", hidden));

  Counted stranger(u"ON");  // not registered, but of a registered name
  Counted::destroyed = 0;
  EXPECT_TRUE(r.RemoveFormula(&stranger));
  EXPECT_EQ(Counted::destroyed, 1);
  EXPECT_FALSE(r.RemoveFormula(&stranger));
  EXPECT_EQ(r.GetFirstFormula(), nullptr);

  r.AddFormulaCopy(new Counted(u"ON"));
  r.AddFormulaCopy(new Counted(u"ON"));
  EXPECT_EQ(r.GetCopyCount(), 1);
  EXPECT_EQ(r.GetFormulaCount(), 1);
}

TEST(FormulaRegistry, FindByNameTakesTheFirstFiftyKeyedByName) {
  CFormulaRegistry r;
  for (int i = 60; i > 0; --i) {
    auto* f = new Counted(FormatString(u"F%02d", i));
    f->description = FormatString(u"d%d", i);
    r.AddFormula(f);
  }
  std::map<CString, FormulaNameEntry> found;
  r.FindFormulasByName(u"", found);
  ASSERT_EQ(found.size(), 50u);
  EXPECT_EQ(found.begin()->first, CString(u"F11"));  // F60 .. F11 were registered first
  EXPECT_EQ(found.rbegin()->second.secondText, CString(u"d60"));

  found.clear();
  r.FindFormulasByName(u"F0", found);
  EXPECT_EQ(found.size(), 9u);
  EXPECT_EQ(found.at(u"F07").name, CString(u"F07"));
}

class RunFormulaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestServices();
    bars_ = FortyBars();
  }
  bool Run(const CString& name, int minBegin = 0, int end = 40, int first = 0) {
    return registry_.RunFormula(name, bars_.data(), int(bars_.size()), 5, minBegin, end, first, &set_);
  }
  CFormulaRegistry registry_;
  std::vector<KLineBar> bars_;
  IndicatorResultSet set_;
};

TEST_F(RunFormulaTest, LinesRangesMinimaAndStyles) {
  registry_.AddFormula(MakeRecord(u"T", u"A:C,COLORRED,LINETHICK2;B:C-O,STICK;D:O;").release());
  ASSERT_TRUE(Run(u"T", 5, 40, 0));
  ASSERT_EQ(set_.lineCount, 3);
  const IndicatorLine& a = set_.lines[0];
  EXPECT_EQ(a.name, CString(u"a"));
  EXPECT_EQ(a.begin, 5);  // raised to the lowest begin
  EXPECT_EQ(a.end, 40);   // the bar past the array reads as a zero bar
  EXPECT_EQ(a.values[40], 0);
  EXPECT_EQ(a.colour, 0x0000FF);
  EXPECT_EQ(a.width, 2);
  EXPECT_EQ(set_.lines[1].style, 2);
  // Minimum and maximum over [begin, end): bars 5 to 39.
  EXPECT_EQ(a.minimum, bars_[5].close);
  EXPECT_EQ(a.maximum, bars_[39].close);
  EXPECT_EQ(set_.lines[1].minimum, -0.5);
  EXPECT_EQ(set_.valid, 1);
  EXPECT_EQ(set_.minimum, -0.5);
  EXPECT_EQ(set_.maximum, bars_[39].open);  // line D
}

// A drawing line's name is its text, icon number or extension code, also when the result set held
// other names from an earlier run; a plain line without a name of its own takes the output's name.
TEST_F(RunFormulaTest, DrawingLinesKeepTheNamesTheyWereGiven) {
  registry_.AddFormula(
      MakeRecord(u"T", u"DRAWTEXT(C>O,H,'up');DRAWICON(C>O,L,3);DRAWLINE(H>=HHV(H,5),H,L<=LLV(L,5),L,11);A:C;").release());
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(Run(u"T"));
    ASSERT_EQ(set_.lineCount, 4);
    const char16_t* names[] = {u"up", u"3", u"11", u"a"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(set_.lines[std::size_t(i)].name, CString(names[i])) << run << " " << i;
    for (int i = 0; i < 4; ++i) set_.lines[std::size_t(i)].name = u"stale";
  }
}

TEST_F(RunFormulaTest, ALineWithoutValuesAddsNothingToTheSet) {
  registry_.AddFormula(MakeRecord(u"T", u"A:C;").release());
  // The first bar with data is the last one: the line is [39, 40), then the lowest begin raises
  // both ends to 45: begin = end, no values.
  ASSERT_TRUE(Run(u"T", 45, 40, 39));
  EXPECT_EQ(set_.lines[0].begin, 45);
  EXPECT_EQ(set_.lines[0].end, 45);
  EXPECT_EQ(set_.valid, 0);
}

TEST_F(RunFormulaTest, ValuesThatAreNoNumbersStayOutOfTheMinimumAndMaximum) {
  CString huge = u"B:C";
  for (int i = 0; i < 40; ++i) huge += u"*2000000000";  // overflows to infinity
  registry_.AddFormula(MakeRecord(u"T", u"A:C;" + huge + u";D:B-B;").release());
  ASSERT_TRUE(Run(u"T", -5));  // a lowest begin below 0 changes nothing
  ASSERT_EQ(set_.lineCount, 3);
  EXPECT_EQ(set_.lines[0].begin, 0);
  EXPECT_TRUE(std::isinf(set_.lines[1].values[3]));
  EXPECT_TRUE(std::isnan(set_.lines[2].values[3]));
  EXPECT_EQ(set_.valid, 1);
  EXPECT_EQ(set_.minimum, bars_[0].close);
  EXPECT_EQ(set_.maximum, bars_[39].close);
}

TEST_F(RunFormulaTest, SixtyFourLinesFitASixtyFifthDoesNotCompile) {
  CString body;
  for (int i = 0; i < 64; ++i) body += FormatString(u"L%d:C+%d;", i, i);
  registry_.AddFormula(MakeRecord(u"MANY", body).release());
  ASSERT_TRUE(Run(u"MANY"));
  EXPECT_EQ(set_.lineCount, 64);
  EXPECT_EQ(set_.lines[63].values[2], bars_[2].close + 63);

  registry_.AddFormula(MakeRecord(u"TOO", body + u"L64:C;").release());
  EXPECT_FALSE(Run(u"TOO"));
  EXPECT_EQ(set_.lineCount, 0);
  FormulaRunRequest request;
  request.formula = registry_.FindFormula(u"TOO");
  request.bars = bars_.data();
  request.lastIndex = 39;
  std::unique_ptr<CFormularCompute> f;
  EXPECT_EQ(CFormularCompute::Run(f, request), -100);
  EXPECT_EQ(f->errorTextId, 5088);
}

TEST_F(RunFormulaTest, UnknownNamesAndMissingBarsFail) {
  registry_.AddFormula(MakeRecord(u"T").release());
  EXPECT_FALSE(Run(u"NONE"));
  EXPECT_FALSE(registry_.RunFormula(u"T", nullptr, 0, 5, 0, 40, 0, &set_));
  registry_.AddFormula(MakeRecord(u"BAD", u"A:MA(C,0);").release());  // MA fails with code 40
  EXPECT_FALSE(Run(u"BAD"));
  EXPECT_EQ(set_.lineCount, 0);
}

TEST_F(RunFormulaTest, ValueBuffersAreReusedWhileTheBarsDoNotGrowAndRunsAreCounted) {
  registry_.AddFormula(MakeRecord(u"T").release());
  const std::int64_t before = CFormulaRegistry::GetRunCount();
  ASSERT_TRUE(Run(u"T", 0, 40));
  const double* buffer = set_.lines[0].values;
  EXPECT_EQ(set_.lines[0].Capacity(), 41);
  ASSERT_TRUE(Run(u"T", 0, 30));
  EXPECT_EQ(set_.lines[0].values, buffer);
  bars_.resize(60, bars_.back());
  ASSERT_TRUE(Run(u"T", 0, 60));
  EXPECT_EQ(set_.lines[0].Capacity(), 61);
  EXPECT_FALSE(Run(u"NONE"));
  EXPECT_EQ(CFormulaRegistry::GetRunCount(), before + 4);
  set_.Clear();
  EXPECT_EQ(set_.lines[0].values, nullptr);
  EXPECT_EQ(set_.lineCount, 0);
}

// Eight bars whose closes are `close(i)`; open, high and low at the close.
std::vector<KLineBar> EightBars(double (*close)(int)) {
  std::vector<KLineBar> bars(8);
  for (int i = 0; i < 8; ++i) {
    KLineBar& b = bars[std::size_t(i)];
    b.time = 1709596800u + std::uint32_t(i) * 60;
    b.open = b.high = b.low = b.close = float(close(i));
  }
  return bars;
}

// Runs in a row reuse the result set's and the engine's buffers: each run's lines hold its own bars'
// values, and the bars before a line's first value read 0, never a value an earlier run left there.
// The window lengths are sums and quotients of numbers, worked out once for the whole run.
TEST_F(RunFormulaTest, RunsInARowOverReusedBuffersShowOnlyTheirOwnValues) {
  registry_.AddFormula(MakeRecord(u"ALL", u"A:C;B:C*2;D:C+1;").release());
  registry_.AddFormula(MakeRecord(u"WIN", u"MA2:MA(C,1+1);HI4:HHV(C,2*2);SUM3:SUM(C,6/2);").release());
  const auto rising = EightBars([](int i) { return i + 1.0; });          // 1 2 3 ... 8
  const auto falling = EightBars([](int i) { return 10.0 * (8 - i); });  // 80 70 ... 10
  const struct {
    const char16_t* formula;
    const std::vector<KLineBar>* bars;
    int first;
    int begins[3];
    double values[3][8];  // bars before a line's begin hold 0
  } kRuns[] = {
      {u"ALL", &rising, 0, {0, 0, 0}, {{1, 2, 3, 4, 5, 6, 7, 8}, {2, 4, 6, 8, 10, 12, 14, 16}, {2, 3, 4, 5, 6, 7, 8, 9}}},
      {u"WIN", &falling, 0, {1, 0, 2},
       {{0, 75, 65, 55, 45, 35, 25, 15}, {80, 80, 80, 80, 70, 60, 50, 40}, {0, 0, 210, 180, 150, 120, 90, 60}}},
      {u"WIN", &rising, 0, {1, 0, 2},
       {{0, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5}, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 6, 9, 12, 15, 18, 21}}},
      // The run starts at bar 2: the closes before it are no values.
      {u"WIN", &rising, 2, {3, 2, 4},
       {{0, 0, 0, 3.5, 4.5, 5.5, 6.5, 7.5}, {0, 0, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 0, 12, 15, 18, 21}}},
      {u"ALL", &falling, 0, {0, 0, 0},
       {{80, 70, 60, 50, 40, 30, 20, 10}, {160, 140, 120, 100, 80, 60, 40, 20}, {81, 71, 61, 51, 41, 31, 21, 11}}},
  };
  int step = 0;
  for (const auto& run : kRuns) {
    SCOPED_TRACE(step++);
    bars_ = *run.bars;
    ASSERT_TRUE(Run(run.formula, 0, 7, run.first));
    ASSERT_EQ(set_.lineCount, 3);
    for (int l = 0; l < 3; ++l) {
      const IndicatorLine& line = set_.lines[std::size_t(l)];
      EXPECT_EQ(line.begin, run.begins[l]) << "line " << l;
      for (int i = 0; i < 8; ++i) EXPECT_EQ(line.values[i], run.values[l][i]) << "line " << l << " bar " << i;
    }
  }
}

// A number worked out from numbers of the text is read as any number of the text: on every bar,
// by operators, window functions, comparisons and variables alike.
TEST_F(RunFormulaTest, SumsProductsAndQuotientsOfNumbersReadAsNumbers) {
  bars_ = EightBars([](int i) { return i + 1.0; });
  const struct {
    const char16_t* text;
    int begin;
    double (*value)(int bar);  // close(bar) = bar + 1
  } kCases[] = {
      {u"A:2*3;", 0, [](int) { return 6.0; }},
      {u"A:C-10/4;", 0, [](int i) { return i + 1 - 2.5; }},
      {u"A:C+5/0;", 0, [](int i) { return i + 1.0; }},  // a quotient by 0 is 0
      // A top near 0 makes 0, in an expression run in blocks and in one run step by step.
      {u"A:(C-C+0.00000005)/0.1;", 0, [](int) { return 0.0; }},
      {u"X:=C-C+0.00000005;A:X/0.1;", 0, [](int) { return 0.0; }},
      {u"A:(C+C)/4;", 0, [](int i) { return (i + 1) / 2.0; }},
      {u"A:C>1+2;", 0, [](int i) { return i + 1 > 3 ? 1.0 : 0.0; }},
      {u"X:=2*3;A:C*X;", 0, [](int i) { return 6.0 * (i + 1); }},
      {u"A:REF(C,4-3);", 1, [](int i) { return double(i); }},
      {u"A:IF(C>4,7-2,C);", 0, [](int i) { return i + 1 > 4 ? 5.0 : i + 1.0; }},
      {u"A:SMA(C,1+2,2-1);", 2, [](int i) {  // seeded with the mean of bars 0-2, then y = y*2/3 + c/3
         double y = 2;
         for (int k = 3; k <= i; ++k) y = y * 2 / 3 + (k + 1) / 3.0;
         return y;
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(CString(c.text).ToUtf8());
    registry_.AddFormula(MakeRecord(u"N", c.text).release());
    ASSERT_TRUE(Run(u"N", 0, 7));
    const IndicatorLine& line = set_.lines[0];
    EXPECT_EQ(line.begin, c.begin);
    for (int i = c.begin; i < 8; ++i) EXPECT_NEAR(line.values[i], c.value(i), 1e-12) << "bar " << i;
  }
}

}  // namespace
