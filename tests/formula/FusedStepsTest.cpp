// Steps the evaluator runs together must give what the separate steps give: "(A op B) op K" with a
// number K in one pass, whole expressions of + - * / and REF run a block of bars at a time, and a
// line's extremes kept by the kernel that wrote it, against the same text split so that nothing is
// joined.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormulaTestSupport.h"
#include "bench/FormulaHandLoops.h"
#include "formula/FormularContent.h"
#include "marketdata/FormulaRegistry.h"

namespace {

// Runs `body` over `bars` into `set`.
void FusedStepsRunText(const char* body, const std::vector<KLineBar>& bars, int minBegin, IndicatorResultSet& set) {
  CFormulaRegistry registry;
  auto* record = new CFormularContent;
  record->name = u"F";
  record->body = CString::FromUtf8(body);
  registry.AddFormula(record);
  EXPECT_TRUE(registry.RunFormula(u"F", bars.data(), int(bars.size()), 5, minBegin, int(bars.size()), 0, &set)) << body;
}

TEST(FusedSteps, AStepWithANumberAfterAnOperatorGivesWhatTheTwoStepsGive) {
  const std::vector<KLineBar> bars = handloop::WalkBars(5000);
  const struct {
    const char* joined;
    const char* apart;  // the same, with the first step's value kept in a variable
  } cases[] = {
      {"X:(CLOSE-OPEN)*2;", "T:=CLOSE-OPEN;X:T*2;"},
      {"X:(HIGH+LOW)*0.5;", "T:=HIGH+LOW;X:T*0.5;"},
      {"X:(HIGH-LOW)-3;", "T:=HIGH-LOW;X:T-3;"},
      {"X:(CLOSE*VOL)+1.5;", "T:=CLOSE*VOL;X:T+1.5;"},
      {"X:(MA(CLOSE,5)-REF(CLOSE,3))*100;", "T:=MA(CLOSE,5)-REF(CLOSE,3);X:T*100;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.joined);
    for (int minBegin : {0, 2500}) {
      IndicatorResultSet joined, apart;
      FusedStepsRunText(c.joined, bars, minBegin, joined);
      FusedStepsRunText(c.apart, bars, minBegin, apart);
      ASSERT_EQ(joined.lineCount, 1);
      ASSERT_EQ(apart.lineCount, 1);
      const IndicatorLine &j = joined.lines[0], &a = apart.lines[0];
      ASSERT_EQ(j.begin, a.begin);
      ASSERT_EQ(j.end, a.end);
      for (int i = j.begin; i < j.end; ++i) ASSERT_EQ(j.values[i], a.values[i]) << "bar " << i;
      EXPECT_EQ(j.minimum, a.minimum);
      EXPECT_EQ(j.maximum, a.maximum);
    }
  }
}

TEST(FusedSteps, ExpressionsRunInBlocksGiveWhatTheirStepsGive) {
  // 5000 bars: the blocks do not divide the run, and REF reaches back across them.
  const std::vector<KLineBar> bars = handloop::WalkBars(5000);
  const struct {
    const char* joined;
    const char* apart;  // one operator a statement
  } cases[] = {
      {"M:=(3*CLOSE+LOW+OPEN+HIGH)/6;X:(20*M+19*REF(M,1)+18*REF(M,2)+REF(M,3))/210;",
       "T1:=3*CLOSE;T2:=T1+LOW;T3:=T2+OPEN;T4:=T3+HIGH;M:=T4/6;T5:=20*M;T6:=REF(M,1);T7:=19*T6;T8:=REF(M,2);"
       "T9:=18*T8;T10:=REF(M,3);T11:=T5+T7;T12:=T11+T9;T13:=T12+T10;X:T13/210;"},
      {"X:REF(CLOSE,300)*2-REF(OPEN,1);", "T1:=REF(CLOSE,300);T2:=T1*2;T3:=REF(OPEN,1);X:T2-T3;"},
      {"X:5-CLOSE*2-HIGH;", "T1:=CLOSE*2;T2:=5-T1;X:T2-HIGH;"},
      {"X:(CLOSE-CLOSE)/2+HIGH*LOW;", "T1:=CLOSE-CLOSE;T2:=T1/2;T3:=HIGH*LOW;X:T2+T3;"},  // a zero top gives 0
      {"X:(CLOSE-OPEN)/0.00000001+1;", "T1:=CLOSE-OPEN;T2:=T1/0.00000001;X:T2+1;"},  // a bottom near zero: 0
      {"X:-CLOSE+VOL*0.5;", "T1:=VOL*0.5;T2:=-CLOSE;X:T2+T1;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.joined);
    for (int minBegin : {0, 2500}) {
      IndicatorResultSet joined, apart;
      FusedStepsRunText(c.joined, bars, minBegin, joined);
      FusedStepsRunText(c.apart, bars, minBegin, apart);
      ASSERT_EQ(joined.lineCount, 1);
      ASSERT_EQ(apart.lineCount, 1);
      const IndicatorLine &j = joined.lines[0], &a = apart.lines[0];
      ASSERT_EQ(j.begin, a.begin);
      ASSERT_EQ(j.end, a.end);
      for (int i = j.begin; i < j.end; ++i) ASSERT_EQ(j.values[i], a.values[i]) << "bar " << i;
      EXPECT_EQ(j.minimum, a.minimum);
      EXPECT_EQ(j.maximum, a.maximum);
    }
  }
}

TEST(FusedSteps, KeptExtremesAreThoseOfTheLinesValues) {
  // Each line's values scanned here against the extremes its kernel kept (from minBegin, without
  // the last bar of the line's range).
  const std::vector<KLineBar> bars = handloop::WalkBars(7000);
  for (const char* body : {"L1:EMA(CLOSE,12);L2:MA(CLOSE,20);L3:SMA(CLOSE,9,2);L4:STD(CLOSE,10);L5:HIGH-LOW;L6:CLOSE/OPEN;"
                           "L7:(HIGH+LOW)/2-REF(CLOSE,1);"}) {
    for (int minBegin : {0, 3000}) {
      SCOPED_TRACE(minBegin);
      IndicatorResultSet set;
      FusedStepsRunText(body, bars, minBegin, set);
      ASSERT_EQ(set.lineCount, 7);
      for (int l = 0; l < set.lineCount; ++l) {
        const IndicatorLine& line = set.lines[std::size_t(l)];
        double lo = 1e300, hi = -1e300;
        for (int i = line.begin; i < line.end; ++i) lo = std::min(lo, line.values[i]), hi = std::max(hi, line.values[i]);
        EXPECT_EQ(line.minimum, lo) << "line " << l;
        EXPECT_EQ(line.maximum, hi) << "line " << l;
      }
    }
  }
}

}  // namespace
