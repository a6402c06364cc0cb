/*
 * Runs whole formula texts from compiling to copied-out values and checks the run code, error
 * text, line names, ranges and numbers. RunText builds the request and hands back the code with
 * the formula object; LineOf then copies one output line out of that object. Code 0 is a good run,
 * -100 is expected for a text that does not compile, a second evaluation or a run without bars,
 * and a failing function's own code, such as 40 for MA, comes through as it is. The time zone
 * offset and the function table are set outside the run object, so tests that change them reset
 * them before they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "FormulaTestSupport.h"
#include "formula/FormulaFunctions.h"
#include "formula/FormulaTime.h"
#include "formula/FormularCompute.h"

namespace {

// Owns the formula object that Run fills in, so lines and error text can still be read once the
// request is gone. A failed run leaves an object too: the tests read its error text.
struct RunResult {
  int code = 0;
  std::unique_ptr<CFormularCompute> f;
};

// `lastIndex` is inclusive, so forty bars give 39, while `barsHeld` is the count itself. A record
// passed in gets its body replaced by `text` but keeps its parameters; otherwise a temporary
// record named T is run, and a line without a name of its own shows up as T.
RunResult RunText(const CString& text, const std::vector<KLineBar>& bars, int first = 0, int period = 5,
            CFormularContent* record = nullptr) {
  UseTestServices();
  auto own = MakeRecord(u"T", text);
  CFormularContent& r = record ? *record : *own;
  if (record) r.body = text;
  FormulaRunRequest request;
  request.lastIndex = int(bars.size()) - 1;
  request.firstIndex = first;
  request.bars = bars.data();
  request.barsHeld = int(bars.size());
  request.formula = &r;
  request.name = r.name;
  request.period = period;
  RunResult run;
  run.code = CFormularCompute::Run(run.f, request);
  return run;
}

// FormulaRunLine `index` of a run, copied out as a chart would.
struct FormulaRunLine {
  int begin = 0, end = 0;
  std::vector<double> values;
  CString name;
};
// The buffer is sized by the run's own bar count and filled with -12345 first, so a slot that the
// copy did not write can be told from a computed 0. The series only borrows the vector's storage.
// EXPECT is used because ASSERT cannot return from a function that has a result.
FormulaRunLine LineOf(const CFormularCompute& f, int index) {
  FormulaRunLine line;
  ARRAY_BE series;
  line.values.assign(std::size_t(f.barCount), -12345.0);
  series.AttachValues(line.values.data(), f.barCount);
  EXPECT_EQ(f.GetOutputLine(index, series, line.name), 0);
  line.begin = series.begin;
  line.end = series.end;
  return line;
}

// Each case recomputes the expected value from the raw bar in double, since the sum or product of
// two floats in float would round differently from the engine's values.
TEST(FormulaRun, OperatorsOverTheFortyBars) {
  const auto bars = FortyBars();
  using Value = std::function<double(const KLineBar&)>;
  struct Case {
    const char16_t* text;
    int line;
    const char16_t* name;
    Value value;
  };
  const Case cases[] = {
      {u"A:(H+L)/2;", 0, u"a", [](const KLineBar& b) { return (double(b.high) + b.low) / 2; }},
      {u"X:=C-O;B:X*2;", 0, u"b", [](const KLineBar& b) { return (double(b.close) - b.open) * 2; }},
      {u"U:C>O;", 0, u"u", [](const KLineBar& b) { return b.close > b.open ? 1.0 : 0.0; }},
      {u"M:C/O;", 0, u"m", [](const KLineBar& b) { return double(b.close) / b.open; }},
      {u"M:O-C;", 0, u"m", [](const KLineBar& b) { return double(b.open) - b.close; }},
      {u"M:C*-O;", 0, u"m", [](const KLineBar& b) { return -(double(b.close) * b.open); }},
      {u"M:C/-O;", 0, u"m", [](const KLineBar& b) { return -(double(b.close) / b.open); }},
      {u"Z:C<O OR C=O;", 0, u"z", [](const KLineBar& b) { return b.close <= b.open ? 1.0 : 0.0; }},
      {u"Z:C>=O AND C<>O;", 0, u"z", [](const KLineBar& b) { return b.close > b.open ? 1.0 : 0.0; }},
      {u"VV:VOL-ACTIVEBUYVOL;", 0, u"vv",
       [](const KLineBar& b) { return b.volume - (b.intVolume == -1 ? 0.0 : b.intVolume); }},
      {u"VV:ACTIVESELLVOL+ADVANCE+DECLINE+INDEXC+VOLUNIT;", 0, u"vv",
       [](const KLineBar& b) { return b.volume - (b.intVolume == -1 ? 0.0 : b.intVolume) + 100; }},
      {u"C-O,STICK;", 0, u"T", [](const KLineBar& b) { return double(b.close) - b.open; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.text).ToUtf8());
    RunResult run = RunText(c.text, bars);
    ASSERT_EQ(run.code, 0) << run.f->errorText.ToUtf8();
    const FormulaRunLine line = LineOf(*run.f, c.line);
    EXPECT_EQ(line.name, CString(c.name));
    EXPECT_EQ(line.begin, 0);
    EXPECT_EQ(line.end, 39);
    // Both ends of a line's range are inclusive, so end 39 covers all forty bars.
    for (int i = 0; i < 40; ++i) EXPECT_NEAR(line.values[std::size_t(i)], c.value(bars[std::size_t(i)]), 1e-9) << i;
  }
}

TEST(FormulaRun, DataWordsStartAtTheFirstIndex) {
  const auto bars = FortyBars();
  // The first index reaches the results through the data words: C, O and DATE start at bar 30, and
  // the sum C+O takes over that range.
  RunResult run = RunText(u"A:C;B:C+O;D:DATE;", bars, 30);
  ASSERT_EQ(run.code, 0);
  for (int k = 0; k < 3; ++k) {
    const FormulaRunLine line = LineOf(*run.f, k);
    EXPECT_EQ(line.begin, 30);
    EXPECT_EQ(line.end, 39);
    EXPECT_EQ(line.values[29], -12345.0);  // nothing copied before the range
  }
  EXPECT_EQ(LineOf(*run.f, 0).values[30], bars[30].close);
}

// The offset set by SetFormulaTimeZoneHours alone decides the clock. The same values are expected
// under two process time zones, so a conversion that used the machine's local time would fail
// under New York.
TEST(FormulaRun, BarTimesReadInTheDisplayTimeZone) {
  std::vector<KLineBar> bars(2);
  // 57600 seconds plus 8 hours is 86400, exactly the start of 2 January 1970. DATE counts years
  // from 1900: (1970 - 1900) * 10000 + 102 = 700102, and 2024 gives 1240305.
  bars[0].time = 16 * 3600;        // 1970-01-01 16:00 UTC
  bars[1].time = 1709596800u + 3600;  // 2024-03-05 01:00 UTC
  const char* zones[] = {"UTC", "America/New_York"};
  for (const char* zone : zones) {
    SCOPED_TRACE(zone);
    ::setenv("TZ", zone, 1);
    ::tzset();
    SetFormulaTimeZoneHours(8);
    RunResult run = RunText(u"H1:HOUR;D1:DAY;T1:DATE;W:WEEKDAY;MI:MINUTE+TIME;Y:YEAR;MO:MONTH;", bars);
    ASSERT_EQ(run.code, 0);
    auto at = [&](int line, int bar) { return LineOf(*run.f, line).values[std::size_t(bar)]; };
    EXPECT_EQ(at(0, 0), 0);  // 16:00 + 8 h is midnight of the 2nd
    EXPECT_EQ(at(1, 0), 2);
    EXPECT_EQ(at(2, 0), 700102);
    EXPECT_EQ(at(3, 0), 5);  // a Friday
    EXPECT_EQ(at(2, 1), 1240305);
    EXPECT_EQ(at(0, 1), 9);
    // 01:00 UTC reads as 09:00:00, so MINUTE adds 0 and TIME gives 90000 in the form hhmmss.
    EXPECT_EQ(at(4, 1), 90000);
    EXPECT_EQ(at(5, 1), 2024);
    EXPECT_EQ(at(6, 1), 3);

    SetFormulaTimeZoneHours(16);  // outside -15..15: the time reads as UTC
    RunResult utc = RunText(u"H1:HOUR;", bars);
    EXPECT_EQ(LineOf(*utc.f, 0).values[0], 16);
  }
  // Both the formula offset and TZ outlive this test; left changed, they would shift the time
  // words of later ones.
  SetFormulaTimeZoneHours(0);
  ::unsetenv("TZ");
  ::tzset();
}

TEST(FormulaRun, SecondEvaluateAndCompileErrorsFailTheRun) {
  const auto bars = FortyBars();
  RunResult run = RunText(u"A:C;", bars);
  ASSERT_EQ(run.code, 0);
  // Run has already evaluated the object, and an object evaluates only once; a further call fails
  // with an error text instead of computing again.
  EXPECT_EQ(run.f->Evaluate(), -100);
  EXPECT_EQ(run.f->errorText, CString(u"text 5107--SETNEW"));

  RunResult bad = RunText(u"A:C+;", bars);
  EXPECT_EQ(bad.code, -100);
  EXPECT_EQ(bad.f->errorText, CString(u"text 5097"));
}

TEST(FormulaRun, Sin2RunsThroughTheExtensionHook) {
  const auto bars = FortyBars();
  // Starting at bar 3 shows that the function's result takes the range of its argument instead of
  // starting at bar 0.
  RunResult run = RunText(u"Y:SIN2(C);", bars, 3);
  ASSERT_EQ(run.code, 0) << run.f->errorText.ToUtf8();
  const FormulaRunLine line = LineOf(*run.f, 0);
  EXPECT_EQ(line.begin, 3);
  EXPECT_EQ(line.end, 39);
  for (int i = 3; i < 40; ++i) EXPECT_DOUBLE_EQ(line.values[std::size_t(i)], std::sin(double(bars[std::size_t(i)].close)));
}

TEST(FormulaRun, ParametersTakeTheRunsPeriodRow) {
  const auto bars = FortyBars();
  auto record = MakeRecord(u"P");
  record->paramCount = 2;
  record->paramName[0] = CString(u"N");  // stored in upper case: the run lowers it
  record->paramName[1] = CString(u"k");
  record->paramDefault = {1, 2};
  // The defaults are set before this call and the two overrides after it. Period 5 then reads slot
  // 8 (N = 10), period 1 reads slot 2 (N = 5), and period 6 has no override and gets the default
  // 1. K stays 2 throughout, hence `c.n + 2`.
  record->ResetPeriodParams();
  record->periodParams[0][8] = 10;  // day bars (slot 8)
  record->periodParams[0][2] = 5;   // five-minute bars (slot 2)
  struct Case {
    int period;
    double n;
  };
  for (const Case& c : {Case{5, 10}, Case{1, 5}, Case{6, 1}}) {
    RunResult run = RunText(u"A:N+K;", bars, 0, c.period, record.get());
    ASSERT_EQ(run.code, 0) << run.f->errorText.ToUtf8();
    EXPECT_EQ(LineOf(*run.f, 0).values[0], c.n + 2) << c.period;
  }
}

TEST(FormulaRun, FunctionCodeEndsTheRun) {
  const auto bars = FortyBars();
  // The failing call sits between two good lines: its code becomes the run's code, and A, computed
  // before it, remains readable.
  RunResult run = RunText(u"A:C;B:MA(C,0);D:O;", bars);
  EXPECT_EQ(run.code, 40);
  EXPECT_EQ(run.f->errorText, CString(u"text 5108"));
  EXPECT_EQ(LineOf(*run.f, 0).values[5], bars[5].close);  // the line before stays
}

// A probe body: records what it received, returns argument 1 minus argument 2 (or argument 1).
struct Probe {
  // Static members, because the function table takes a plain function pointer and Body has no
  // object to write to.
  static inline int calls = 0;
  static inline int argCount = 0;
  static int Body(ExtFunctionContext& c) {
    ++calls;
    // The count is that of the arguments in this call, not the most the function accepts, so a
    // short call can be checked.
    argCount = c.argCount;
    ARRAY_BE& r = *c.result;
    r.begin = c.Arg(0).begin;
    r.end = c.Arg(0).end;
    for (int i = r.begin; i <= r.end; ++i)
      r.values[i] = c.Arg(0).values[i] - (c.argCount > 1 ? c.Arg(1).values[i] : 0.0);
    return 0;
  }
};

TEST(FormulaRun, FunctionsReceiveTheirOwnArgumentsInOrder) {
  const auto bars = FortyBars();
  SetFormulaFunction(8001, &Probe::Body);  // MAX(A, B)
  SetFormulaFunction(8464, &Probe::Body);  // PARTLINE, up to 21 arguments
  RunResult builtIn = RunText(u"A:MAX(H,L);", bars);
  ASSERT_EQ(builtIn.code, 0);
  EXPECT_EQ(Probe::argCount, 2);
  // A difference depends on the order of its operands: swapped arguments would give L - H.
  EXPECT_EQ(LineOf(*builtIn.f, 0).values[7], double(bars[7].high) - bars[7].low);

  // A short PARTLINE takes its three arguments only: the sum's right operand, already on the
  // stack, stays there for the sum.
  RunResult extended = RunText(u"A:PARTLINE(H,L,C)+O;", bars);
  ASSERT_EQ(extended.code, 0) << extended.f->errorText.ToUtf8();
  EXPECT_EQ(Probe::argCount, 3);
  // The probe uses H and L and only counts C, so the sum is O + H - L. Had the call taken O as a
  // fourth argument, the count would be 4.
  EXPECT_EQ(LineOf(*extended.f, 0).values[7], double(bars[7].open) + bars[7].high - bars[7].low);
  SetFormulaFunction(8001, nullptr);
  SetFormulaFunction(8464, nullptr);
}

TEST(FormulaRun, ExtendedFunctionsFailOnArgumentsWithoutRange) {
  const auto bars = FortyBars();
  // The first index lies past the bars: every data word has an empty range.
  RunResult run = RunText(u"Y:SIN2(C);", bars, 45);
  // 45 lies past the last index 39. The function reports 800 for such an argument, and that code
  // ends the run.
  EXPECT_EQ(run.code, 800);
}

TEST(FormulaRun, TooDeepAnExpressionIsRefused) {
  // Each level keeps one temporary alive while the next one is computed.
  CString text = u"C*C";
  // 210 passes leave 211 products in nested parentheses, more temporaries than the compiler
  // accepts, so the text fails before any bar is computed.
  for (int i = 0; i < 210; ++i) text = u"(" + text + u")+C*C";
  RunResult run = RunText(u"A:" + text + u";", FortyBars());
  EXPECT_EQ(run.code, -100);
  EXPECT_EQ(run.f->errorText, CString(u"text 5103"));
}

TEST(FormulaRun, NoValuePatternsAndMissingBarsReadAsZero) {
  auto bars = FortyBars();
  std::uint32_t allOnes = 0xFFFFFFFFu;
  // Copying the bytes keeps the bit pattern; assigning the integer would convert it to about
  // 4.29e9, an ordinary number. As a float, all ones is a NaN, and the line must show 0 for it.
  std::memcpy(&bars[3].close, &allOnes, 4);
  FormulaRunRequest request;
  auto record = MakeRecord(u"Z", u"A:C;");
  request.formula = record.get();
  request.bars = bars.data();
  request.barsHeld = 40;
  // `barsHeld` stays 40, which lets the run tell that bar 40 is not in the array and read it as
  // zero.
  request.lastIndex = 40;  // one bar past the array, as the charts ask
  std::unique_ptr<CFormularCompute> f;
  ASSERT_EQ(CFormularCompute::Run(f, request), 0);
  const FormulaRunLine line = LineOf(*f, 0);
  EXPECT_EQ(line.end, 40);
  EXPECT_EQ(line.values[3], 0);
  EXPECT_EQ(line.values[40], 0);

  // No bars at all: the source record's count of zero bars; neither: the run fails.
  FormulaRunSource source{5};
  request.bars = nullptr;
  request.source = &source;
  // `lastIndex` is still 40 here, but without bars the source's count decides: five bars, 0 to 4.
  ASSERT_EQ(CFormularCompute::Run(f, request), 0);
  EXPECT_EQ(f->barCount, 5);
  EXPECT_EQ(LineOf(*f, 0).values[4], 0);
  request.source = nullptr;
  EXPECT_EQ(CFormularCompute::Run(f, request), -100);
}

}  // namespace
