// The benchmark's hand-written loops give the engine's values: the yardstick that the formula speed
// is measured against computes the same lines (within 1e-12 of the line's size) and extremes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "bench/FormulaHandLoops.h"
#include "formula/FormularContent.h"
#include "marketdata/FormulaRegistry.h"

namespace {

constexpr int kHandLoopBars = 50000;

// The default set's DKX as it ships, with M = 10.
constexpr const char* kDkxText =
    "MID:=(3*CLOSE+LOW+OPEN+HIGH)/6;DKX:(20*MID+19*REF(MID,1)+18*REF(MID,2)+17*REF(MID,3)+16*REF(MID,4)+"
    "15*REF(MID,5)+14*REF(MID,6)+13*REF(MID,7)+12*REF(MID,8)+11*REF(MID,9)+10*REF(MID,10)+9*REF(MID,11)+"
    "8*REF(MID,12)+7*REF(MID,13)+6*REF(MID,14)+5*REF(MID,15)+4*REF(MID,16)+3*REF(MID,17)+2*REF(MID,18)+"
    "REF(MID,19))/210;MADKX:MA(DKX,10);";

// Within 1e-12 of the larger of the line's size and the prices' size: a difference of two averages
// (MACD's DIF) carries the rounding of the averages, whatever its own size.
void ExpectSameLine(const IndicatorLine& engine, const handloop::Line& hand, int count, double prices,
                    const char* what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(engine.begin, hand.begin);
  ASSERT_EQ(engine.end, count);
  double scale = prices;
  for (int i = hand.begin; i < count; ++i) scale = std::max(scale, std::fabs(hand.values[std::size_t(i)]));
  const double tolerance = 1e-12 * scale;
  int worst = -1;
  double worstDiff = 0;
  for (int i = hand.begin; i < count; ++i) {
    const double diff = std::fabs(engine.values[i] - hand.values[std::size_t(i)]);
    if (diff > worstDiff) worstDiff = diff, worst = i;
  }
  EXPECT_LE(worstDiff, tolerance) << "bar " << worst << ": " << engine.values[std::max(worst, 0)] << " against "
                                  << hand.values[std::size_t(std::max(worst, 0))];
  EXPECT_NEAR(engine.minimum, hand.minimum, tolerance);
  EXPECT_NEAR(engine.maximum, hand.maximum, tolerance);
}

TEST(HandLoop, EachLoopGivesTheEnginesValues) {
  const std::vector<KLineBar> bars = handloop::WalkBars(kHandLoopBars);
  const KLineBar* b = bars.data();
  double prices = 0;
  for (const KLineBar& k : bars) prices = std::max(prices, double(k.close));
  struct Case {
    const char* text;
    int lines;
    std::function<void(std::vector<handloop::Line>&)> hand;
  };
  const Case cases[] = {
      {"X:EMA(CLOSE,12);", 1, [&](auto& l) { handloop::Ema(b, kHandLoopBars, 12, l[0]); }},
      {"X:MA(CLOSE,20);", 1, [&](auto& l) { handloop::Ma(b, kHandLoopBars, 20, l[0]); }},
      {"DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;", 3,
       [&](auto& l) { handloop::Macd(b, kHandLoopBars, l[0], l[1], l[2]); }},
      {"LC:=REF(CLOSE,1);RSI:SMA(MAX(CLOSE-LC,0),14,1)/SMA(ABS(CLOSE-LC),14,1)*100;", 1,
       [&](auto& l) { handloop::Rsi(b, kHandLoopBars, 14, l[0]); }},
      {"X:STD(CLOSE,20);", 1, [&](auto& l) { handloop::Std(b, kHandLoopBars, 20, l[0]); }},
      {kDkxText, 2, [&](auto& l) { handloop::Dkx(b, kHandLoopBars, 10, l[0], l[1]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CFormulaRegistry registry;
    auto* record = new CFormularContent;
    record->name = u"HAND";
    record->body = CString::FromUtf8(c.text);
    registry.AddFormula(record);
    IndicatorResultSet set;
    ASSERT_TRUE(registry.RunFormula(u"HAND", b, kHandLoopBars, 5, 0, kHandLoopBars, 0, &set));
    ASSERT_EQ(set.lineCount, c.lines);
    std::vector<handloop::Line> lines(std::size_t(c.lines));
    for (auto& line : lines) line.Size(kHandLoopBars);
    c.hand(lines);
    for (int i = 0; i < c.lines; ++i) ExpectSameLine(set.lines[std::size_t(i)], lines[std::size_t(i)], kHandLoopBars, prices, c.text);
  }
}

}  // namespace
