/*
 * Checks the arithmetic on bar series, the copying of a series, its buffer handling and the token
 * stack, without compiling a formula. A series holds one value per bar and an inclusive range from
 * begin to end; operators compute only inside the operands' common range. The Series helper gives
 * each operand a buffer filled with NaN, and ExpectValues compares a stretch of bars, so the tests
 * can see both wrong values and writes outside the range. Results go into a series that exists
 * beforehand, which is why several tests preload it with a name, buckets or points and check what
 * is replaced.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formula/ARRAY_BE.h"
#include "formula/TokenStack.h"

namespace {

constexpr int kBars = 12;
// NaN survives most arithmetic and differs from any result expected here, so it marks a slot that
// was not written and exposes one that was read by mistake.
const double kUnset = std::numeric_limits<double>::quiet_NaN();

// A series over kBars bars with its own buffer; slots outside the given values stay NaN.
struct Series {
  // `s` points into memory held by `buffer`. The values are laid down from bar `begin` on, so
  // begin + values.size() must stay within `slots`. The range is set separately and may be wider
  // or narrower than the values given.
  ARRAY_BE s;
  SeriesBuffer buffer;
  Series(int begin, int end, std::vector<double> values = {}, int slots = kBars) {
    buffer.Allocate(s, slots);
    std::fill(s.values, s.values + slots, kUnset);
    for (std::size_t i = 0; i < values.size(); ++i) s.values[std::size_t(begin) + i] = values[i];
    s.begin = begin;
    s.end = end;
  }
};

// `from` is a bar index, not an offset into the range, so a check can begin one bar early and
// include untouched neighbours. NaN equals nothing, itself included, so it needs its own branch.
void ExpectValues(const ARRAY_BE& s, int from, const std::vector<double>& want) {
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (std::isnan(want[i]))
      EXPECT_TRUE(std::isnan(s.values[std::size_t(from) + i])) << "bar " << from + int(i);
    else
      EXPECT_DOUBLE_EQ(s.values[std::size_t(from) + i], want[i]) << "bar " << from + int(i);
  }
}

TEST(FormulaSeries, AddingTakesTheCommonRange) {
  ARRAY_BE a, b, r;
  a.begin = 5, a.end = 90;
  b.begin = 20, b.end = 99;
  SeriesAdd(a, b, r, 100);  // no buffers: the range only
  EXPECT_EQ(r.begin, 20);
  EXPECT_EQ(r.end, 90);

  // x covers bars 2 to 6 and y bars 4 to 9, so the result covers 4 to 6: 3 + 10, 4 + 20, 5 + 30.
  // Bars 3 and 7 must stay unset.
  Series x(2, 6, {1, 2, 3, 4, 5}), y(4, 9, {10, 20, 30, 40, 50, 60}), out(0, 0);
  SeriesAdd(x.s, y.s, out.s, kBars);
  EXPECT_EQ(out.s.begin, 4);
  EXPECT_EQ(out.s.end, 6);
  ExpectValues(out.s, 3, {kUnset, 13, 24, 35, kUnset});
  SeriesSubtract(x.s, y.s, out.s, kBars);
  ExpectValues(out.s, 4, {-7, -16, -25});
  SeriesMultiply(x.s, y.s, out.s, kBars);
  ExpectValues(out.s, 4, {30, 80, 150});
}

// An operand below 1e-7 counts as zero. A zero dividend gives 0; a zero divisor repeats the result
// of the bar before, as in 6/2 = 3 followed by 3/0 = 3; at the first bar of the range there is no
// such result and 0 is used.
TEST(FormulaSeries, DivisionNearZero) {
  struct {
    const char* what;
    std::vector<double> a, b, want;
  } cases[] = {
      {"0 / 0 is 0", {0, 0}, {0, 5}, {0, 0}},
      {"3 / 0 repeats the previous result", {6, 3, 3}, {2, 0, 0}, {3, 3, 3}},
      {"3 / 0 at the range's first bar is 0", {3, 8}, {0, 4}, {0, 2}},
      {"1e-7 is no zero", {1e-7, 3}, {2, 1e-7}, {5e-8, 3e7}},
      {"just below 1e-7 is zero", {9.9e-8, 3, 5}, {1, 1, 9.9e-8}, {0, 3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The range starts at bar 4: the slot before it was never computed (NaN).
    const int last = 4 + int(c.a.size()) - 1;
    // A division that looked back from its first bar would pick up the NaN in slot 3 and fail the
    // check.
    Series a(4, last, c.a), b(4, last, c.b), r(0, 0);
    SeriesDivide(a.s, b.s, r.s, kBars);
    ExpectValues(r.s, 3, {kUnset});
    ExpectValues(r.s, 4, c.want);
  }
}

TEST(FormulaSeries, FormsWithANumber) {
  Series a(3, 5, {2, 4, 8}), r(0, 0);
  a.s.name = u"x";
  a.s.kind = kSeriesStickLine;
  // The number is the left operand: 10 - 2, 10 - 4, 10 - 8. Forms with a number have one series
  // only, so the result takes that series' name, kind and range.
  SeriesSubtractFrom(10, a.s, r.s, kBars);
  EXPECT_EQ(r.s.begin, 3);
  EXPECT_EQ(r.s.end, 5);
  EXPECT_EQ(r.s.name, CString(u"x"));
  EXPECT_EQ(r.s.kind, kSeriesStickLine);
  ExpectValues(r.s, 3, {8, 6, 2});
  SeriesScale(-1, a.s, r.s, kBars);
  ExpectValues(r.s, 3, {-2, -4, -8});
  SeriesDivideBy(a.s, 2, r.s, kBars);
  ExpectValues(r.s, 3, {1, 2, 4});
  // The limit differs from the division of two series, where a divisor of exactly 1e-7 still
  // divides: here it must be greater, and 2e-7 is, giving 2 / 2e-7 = 1e7.
  SeriesDivideBy(a.s, 1e-7, r.s, kBars);  // not above 1e-7: every value is the previous, 0
  ExpectValues(r.s, 2, {kUnset, 0, 0, 0});
  SeriesDivideBy(a.s, 2e-7, r.s, kBars);
  ExpectValues(r.s, 3, {1e7, 2e7, 4e7});
}

// The right operand's name wins unless it is empty, then the left one's; if both are empty, the
// result keeps the name it had. In the cases a left kind of 0 gives way to the right's 1, while 7
// stays against 2.
TEST(FormulaSeries, ResultNameAndKind) {
  struct {
    const char16_t* aName;
    const char16_t* bName;
    int aKind, bKind;
    const char16_t* name;
    int kind;
  } cases[] = {
      {u"a", u"b", 0, 1, u"b", 1},
      {u"a", u"", 3, 0, u"a", 3},
      {u"", u"", 0, 0, u"keep", 0},
      {u"", u"b", 7, 2, u"b", 7},
  };
  for (const auto& c : cases) {
    Series a(0, 2, {1, 2, 3}), b(0, 2, {1, 1, 1}), r(0, 0);
    a.s.name = c.aName, b.s.name = c.bName;
    a.s.kind = c.aKind, b.s.kind = c.bKind;
    r.s.name = u"keep";
    SeriesAdd(a.s, b.s, r.s, kBars);
    EXPECT_EQ(r.s.name, CString(c.name));
    EXPECT_EQ(r.s.kind, c.kind);
    ExpectValues(r.s, 0, {2, 3, 4});
  }
}

// A distribution on either side passes its kind on to the result but no values. The buckets
// preloaded in the result must be gone, or they would be taken for the new result's own.
TEST(FormulaSeries, DistributionOperandComputesNothing) {
  for (int side = 0; side < 2; ++side) {
    Series a(0, 2, {1, 2, 3}), b(0, 2, {1, 1, 1}), r(0, 0);
    (side ? b : a).s.kind = kSeriesDistribution;
    r.s.box.buckets = {1, 2, 3};
    SeriesMultiply(a.s, b.s, r.s, kBars);
    EXPECT_EQ(r.s.kind, kSeriesDistribution);
    EXPECT_TRUE(r.s.box.buckets.empty());
    ExpectValues(r.s, 0, {kUnset, kUnset, kUnset});
  }
}

TEST(FormulaSeries, EmptyRangesComputeNothing) {
  // Three ways to be empty: begin after end, begin below 0, and an end of 12 where the last slot
  // is 11. The operand holds 1 in every slot, so a computed bar would show as a number.
  struct {
    int begin, end;
  } ranges[] = {{5, 4}, {-1, 3}, {8, kBars}};
  for (const auto& range : ranges) {
    Series a(0, kBars - 1, std::vector<double>(kBars, 1.0)), r(0, 0);
    a.s.begin = range.begin, a.s.end = range.end;
    EXPECT_TRUE(a.s.IsEmptyRange(kBars));
    SeriesDivide(a.s, a.s, r.s, kBars);
    SeriesScale(2, a.s, r.s, kBars);
    for (int i = 0; i < kBars; ++i) EXPECT_TRUE(std::isnan(r.s.values[i])) << i;
  }
  Series a(0, 3, {1, 1, 1, 1}), r(0, 0);
  EXPECT_FALSE(a.s.IsEmptyRange(kBars));
}

// The range, name, attributes and values are copied for every kind, the side lists only for kinds
// that use them. Plain series skip the points, so the target's old point at index 9 is still
// there.
TEST(FormulaSeries, AssignmentCopiesByKind) {
  Series src(2, 4, {7, 8, 9});
  src.s.name = u"line";
  src.s.attr1 = 5, src.s.attr2 = 6;
  src.s.hollow = 1, src.s.backset = 1;
  src.s.points = {{2, 7.5}};
  // Stick widths and part colours are indexed by bar, so a range ending at 4 needs five entries,
  // with zeros before bar 2.
  src.s.stickWidths = {0, 0, 1, 2, 3};
  src.s.partColours = {0, 0, 255, 255, 65280};
  src.s.box.buckets = {0.5f, 1.5f};

  struct {
    int kind;
    bool points, sticks, colours, buckets;
  } cases[] = {
      {kSeriesPlain, false, false, false, false},      {kSeriesDrawLine, true, false, false, false},
      {kSeriesStickLine, true, true, false, false},    {kSeriesText, true, false, false, false},
      {kSeriesDistribution, true, false, false, true}, {kSeriesPartLine, true, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    src.s.kind = c.kind;
    Series dst(0, 0);
    dst.s.points = {{9, 9.0}};
    dst.s = src.s;
    EXPECT_EQ(dst.s.begin, 2);
    EXPECT_EQ(dst.s.end, 4);
    EXPECT_EQ(dst.s.kind, c.kind);
    EXPECT_EQ(dst.s.name, CString(u"line"));
    EXPECT_EQ(dst.s.attr1, 5);
    EXPECT_EQ(dst.s.attr2, 6);
    EXPECT_EQ(dst.s.hollow, 1);
    EXPECT_EQ(dst.s.backset, 1);
    EXPECT_NE(dst.s.values, src.s.values);  // values are copied, never shared
    ExpectValues(dst.s, 1, {kUnset, 7, 8, 9, kUnset});
    EXPECT_EQ(dst.s.points.size(), 1u);
    EXPECT_EQ(dst.s.points[0].index, c.points ? 2 : 9);
    EXPECT_EQ(dst.s.stickWidths, c.sticks ? src.s.stickWidths : std::vector<float>{});
    EXPECT_EQ(dst.s.partColours, c.colours ? src.s.partColours : std::vector<std::int32_t>{});
    EXPECT_EQ(dst.s.box.buckets, c.buckets ? src.s.box.buckets : std::vector<float>{});
  }
}

TEST(FormulaSeries, AssignmentStaysInsideBuffers) {
  // A short stick list is padded to end + 1 entries; a source with end < 0 leaves none.
  Series src(0, 5, {1, 2, 3, 4, 5, 6}), dst(0, 0, {}, 3);
  // The range ends at bar 5, so the two widths grow to six entries. The values are limited by the
  // target's buffer instead: three slots take 1, 2, 3, although the copied range still reaches
  // further.
  src.s.kind = kSeriesStickLine;
  src.s.stickWidths = {1, 2};
  dst.s = src.s;
  EXPECT_EQ(dst.s.stickWidths, (std::vector<float>{1, 2, 0, 0, 0, 0}));
  ExpectValues(dst.s, 0, {1, 2, 3});  // the 3-slot target takes what fits

  // An end of -1 makes end + 1 = 0 widths. The values seen afterwards are left over from the
  // assignment before.
  src.s.begin = -1, src.s.end = -1;
  dst.s = src.s;
  EXPECT_TRUE(dst.s.stickWidths.empty());
  ExpectValues(dst.s, 0, {1, 2, 3});  // begin < 0: no values copied

  // Assignment does not allocate: a target without a buffer still has none afterwards.
  ARRAY_BE unbuffered;
  unbuffered = src.s;
  EXPECT_EQ(unbuffered.values, nullptr);
}

TEST(FormulaSeries, BufferOwnership) {
  ARRAY_BE s;
  SeriesBuffer b;
  b.Allocate(s, 4);
  EXPECT_TRUE(b.IsAllocated());
  EXPECT_NE(s.values, nullptr);
  EXPECT_EQ(s.valueCount, 4);
  // Freeing goes through the series as well, because its pointer and slot count must be cleared
  // together with the memory they describe.
  b.Free(s);
  EXPECT_FALSE(b.IsAllocated());
  EXPECT_EQ(s.values, nullptr);
  EXPECT_EQ(s.valueCount, 0);
}

// The stack can be emptied from both ends. Popping an empty one returns 0, the same as a stored 0
// would, so IsEmpty is the way to tell them apart.
TEST(FormulaSeries, TokenStack) {
  TokenStack st;
  EXPECT_EQ(st.Pop(), 0);
  EXPECT_EQ(st.PopTail(), 0);
  EXPECT_EQ(st.Push(1), 1);
  st.Push(2);
  st.Push(3);
  EXPECT_EQ(st.Count(), 3);
  EXPECT_EQ(st.PopTail(), 1);  // the oldest
  EXPECT_EQ(st.Pop(), 3);      // the newest
  EXPECT_EQ(st.Pop(), 2);
  EXPECT_TRUE(st.IsEmpty());
  EXPECT_EQ(st.Pop(), 0);
}

}  // namespace
