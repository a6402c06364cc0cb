// The evaluator of CFormularComputeParent: runs the postfix program on the operand stack, fetching
// data words from the bars and calling the operator and function bodies.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>

#include "formula/FormulaFunctions.h"
#include "formula/FormulaTexts.h"
#include "formula/FormulaTime.h"
#include "formula/FormularComputeParent.h"

namespace T = FormulaToken;
namespace R = FormulaRunCode;

namespace {

const KLineBar kZeroBar{};

// A bar's float field; the no-value pattern (all bits set) and other non-numbers read as 0. Without
// a branch: a data word is read from every bar of the run.
double Clean(float v) {
  const double d = v;
  return d - d == 0 ? d : 0.0;
}

// The integer volume the store keeps; -1 (not set) reads as 0.
double IntegerVolume(const KLineBar& b) { return b.intVolume == -1 ? 0.0 : double(b.intVolume); }

// Drops everything a series carried from an earlier use: range, kind, name and drawing data.
void ResetSeries(ARRAY_BE& s, int begin, int end) {
  s.AttachValues(nullptr, 0);
  s.begin = begin;
  s.end = end;
  s.kind = kSeriesPlain;
  s.attr1 = 1;
  s.attr2 = 0;
  s.name.Empty();
  s.stickWidths.clear();
  s.partColours.clear();
  s.box.buckets.clear();
  s.points.clear();
  s.hollow = 0;
  s.backset = 0;
}

// Makes `view` a copy of `source` that reads the source's values in place.
void ViewOf(const ARRAY_BE& source, ARRAY_BE& view) {
  view.AttachValues(nullptr, 0);
  view = source;  // no buffer on this side: everything but the values
  view.AttachValues(source.values, source.valueCount);
}

bool IsComparison(int id) { return id >= T::kGreater && id <= T::kNotEqual; }

}  // namespace

const KLineBar& ExtFunctionContext::Bar(int index) const { return engine ? engine->BarAt(index) : kZeroBar; }

const ARRAY_BE& ExtFunctionContext::Arg(int k) const {
  struct Missing : ARRAY_BE {
    Missing() { end = -1; }
  };
  static const Missing kMissing;
  return k >= 0 && k < argCount && args[std::size_t(k)] ? *args[std::size_t(k)] : kMissing;
}

const KLineBar& CFormularComputeParent::BarAt(int index) const {
  if (!bars || index < 0 || index >= barsHeld) return kZeroBar;
  return bars[index];
}

int CFormularComputeParent::ComputeExtraFunction(ExtFunctionContext&, int) { return 0; }

// ---- buffers

double* CFormularComputeParent::TakeBuffer() {
  if (!freeBuffers_.empty()) {
    double* b = freeBuffers_.back();
    freeBuffers_.pop_back();
    return b;
  }
  pool_.push_back(SeriesBufferCache::Take(std::max(barCount, 1)));
  return pool_.back().get();
}

void CFormularComputeParent::GiveBuffer(double* buffer) {
  if (buffer) freeBuffers_.push_back(buffer);
}

int CFormularComputeParent::NewTemporary() {
  if (temporaryCount >= kMaxTemporaries) return -1;
  FormulaSlot& slot = temporaries[std::size_t(temporaryCount)];
  ResetSeries(slot.series, 0, -1);
  slot.series.AttachValues(TakeBuffer(), barCount);
  temporaryIsNumber_[std::size_t(temporaryCount)] = false;
  return temporaryCount++;
}

int CFormularComputeParent::NewNumberTemporary(double value) {
  if (temporaryCount >= kMaxTemporaries) return -1;
  FormulaSlot& slot = temporaries[std::size_t(temporaryCount)];
  ResetSeries(slot.series, firstIndex, barCount - 1);
  temporaryIsNumber_[std::size_t(temporaryCount)] = true;
  temporaryNumbers_[std::size_t(temporaryCount)] = value;
  return temporaryCount++;
}

// ---- operands

// The values of a data word over [first, last]; 0 on the bars before the first. Read once per run.
const double* CFormularComputeParent::DataWord(int token) {
  if (auto it = dataWords_.find(token); it != dataWords_.end()) return it->second;
  double* v = TakeBuffer();
  dataWords_[token] = v;
  ReadDataWord(token, 0, barCount, v);
  return v;
}

// A bar's fields share its cache line: one pass that takes every field the formula reads streams
// the history once, where a pass per word would stream it once for each. The values are those
// ReadDataWord gives.
void CFormularComputeParent::ReadBarFields() {
  static constexpr struct {
    int token;
    std::size_t offset;
  } kFields[] = {{9521, offsetof(KLineBar, open)},   {9522, offsetof(KLineBar, close)},
                 {9523, offsetof(KLineBar, high)},   {9524, offsetof(KLineBar, low)},
                 {9532, offsetof(KLineBar, amount)}, {9533, offsetof(KLineBar, volume)}};
  constexpr int kCount = int(std::size(kFields));
  // A word read only inside expressions run in blocks is read from the bars a block at a time,
  // while the block's bars are in the cache: it needs no whole series.
  std::vector<bool> inBlocks(std::size_t(std::max(programLength, 0)), false);
  for (int pc = 0; pc < programLength; ++pc) {
    const int root = blockRunRoot_[std::size_t(pc)];
    for (int k = pc; k <= root; ++k) inBlocks[std::size_t(k)] = true;
  }
  std::array<bool, kCount> named{};
  int wanted = 0;
  for (int pc = 0; pc < programLength; ++pc) {
    if (inBlocks[std::size_t(pc)]) continue;
    for (int k = 0; k < kCount; ++k) named[std::size_t(k)] |= program[std::size_t(pc)] == kFields[k].token;
  }
  for (int k = 0; k < kCount; ++k) {
    named[std::size_t(k)] = named[std::size_t(k)] && !dataWords_.count(kFields[k].token);
    wanted += named[std::size_t(k)];
  }
  if (wanted < 2) return;
  std::array<double*, kCount> out{};
  std::array<std::size_t, kCount> offsets{};
  int n = 0;
  for (int k = 0; k < kCount; ++k) {
    if (!named[std::size_t(k)]) continue;
    out[std::size_t(n)] = TakeBuffer();
    dataWords_[kFields[k].token] = out[std::size_t(n)];
    offsets[std::size_t(n++)] = kFields[k].offset;
  }
  const int first = std::clamp(std::max(firstIndex, 0), 0, barCount);
  const int held = bars ? std::clamp(barsHeld, first, barCount) : first;
  for (int k = 0; k < n; ++k) {
    std::fill(out[std::size_t(k)], out[std::size_t(k)] + first, 0.0);
    std::fill(out[std::size_t(k)] + held, out[std::size_t(k)] + barCount, 0.0);  // zero bars
  }
  for (int i = first; i < held; ++i) {
    __builtin_prefetch(bars + std::min(i + 64, barsHeld - 1));
    const char* bar = reinterpret_cast<const char*>(bars + i);
    for (int k = 0; k < n; ++k) {
      float v;
      std::memcpy(&v, bar + offsets[std::size_t(k)], sizeof v);
      out[std::size_t(k)][i] = Clean(v);
    }
  }
}

// Bars [from, to) of a data word into out[0 .. to - from): 0 before the run's first bar, the
// caller's bars, then zero bars past the ones its array holds.
void CFormularComputeParent::ReadDataWord(int token, int from, int to, double* out) const {
  const int first = std::clamp(std::max(firstIndex, 0), from, to);
  std::fill(out, out + (first - from), 0.0);
  const int held = bars ? std::clamp(barsHeld, first, to) : first;
  double* v = out - from;
  auto fill = [&](auto value) {
    for (int i = first; i < held; ++i) {
      // The bars stream in from memory faster when asked for a little ahead (the hardware's own
      // look-ahead stops at each page).
      __builtin_prefetch(bars + std::min(i + 64, barsHeld - 1));
      v[i] = value(bars[i]);
    }
    if (held < to) std::fill(v + held, v + to, double(value(kZeroBar)));
  };
  auto time = [&](auto part) { fill([&](const KLineBar& b) { return double(part(BreakDownBarTime(std::int64_t(b.time)))); }); };
  switch (token) {
    case 9521: fill([](const KLineBar& b) { return Clean(b.open); }); break;
    case 9522: fill([](const KLineBar& b) { return Clean(b.close); }); break;
    case 9523: fill([](const KLineBar& b) { return Clean(b.high); }); break;
    case 9524: fill([](const KLineBar& b) { return Clean(b.low); }); break;
    case 9532: fill([](const KLineBar& b) { return Clean(b.amount); }); break;
    case 9533: fill([](const KLineBar& b) { return Clean(b.volume); }); break;
    case 9534: fill([](const KLineBar& b) { return Clean(b.close) > Clean(b.open) ? 1.0 : 0.0; }); break;
    case 9535: fill([](const KLineBar& b) { return Clean(b.open) > Clean(b.close) ? 1.0 : 0.0; }); break;
    case 9536: fill([](const KLineBar& b) { return Clean(b.close) == Clean(b.open) ? 1.0 : 0.0; }); break;
    // The bar holds an integer volume where activity by side would be: it is all the buying we know.
    case 9553: fill([](const KLineBar& b) { return IntegerVolume(b); }); break;
    case 9554: fill([](const KLineBar& b) { return Clean(b.volume) - IntegerVolume(b); }); break;
    case 9526: time([](const BarTime& t) { return t.weekday; }); break;
    case 9527: time([](const BarTime& t) { return t.day; }); break;
    case 9528: time([](const BarTime& t) { return t.month; }); break;
    case 9529: time([](const BarTime& t) { return t.year; }); break;
    case 9530: time([](const BarTime& t) { return t.hour; }); break;
    case 9531: time([](const BarTime& t) { return t.minute; }); break;
    case 9560: time([](const BarTime& t) { return t.hour * 10000 + t.minute * 100 + t.second; }); break;
    case 9561:
      time([](const BarTime& t) {
        return (t.year % 100) * 10000 + t.month * 100 + t.day + (t.year >= 2000 ? 1000000 : 0);
      });
      break;
    case 9580: fill([](const KLineBar&) { return 100.0; }); break;
    // Advance and decline, the index bars, capital and the order-side words have no source here.
    default: fill([](const KLineBar&) { return 0.0; }); break;
  }
}

void CFormularComputeParent::GiveNumberValues(Operand& operand, bool firstOnly) {
  if (!operand.oneValue || operand.series.values) return;
  if (firstOnly && operand.series.begin == 0) {
    operand.firstValue = operand.number;
    operand.series.AttachValues(&operand.firstValue, 1);
    return;
  }
  operand.constant = ConstantSeriesCache::Get(operand.number, barCount);
  operand.series.AttachValues(const_cast<double*>(operand.constant.get()), barCount);
}

bool CFormularComputeParent::FetchOperand(int token, Operand& out, bool numberValues) {
  ResetSeries(out.series, firstIndex, barCount - 1);
  out.owned = nullptr;
  out.oneValue = false;
  auto constant = [&](double value) {
    out.oneValue = true;
    out.number = value;
    if (numberValues) GiveNumberValues(out);
  };
  if (token >= T::kTemporary && token < T::kTemporary + kMaxTemporaries) {
    // Temporaries are consumed in the order opposite to their making: only the newest can come.
    const int n = token - T::kTemporary;
    if (n != temporaryCount - 1) return false;
    if (temporaryIsNumber_[std::size_t(n)]) {
      temporaryIsNumber_[std::size_t(n)] = false;
      --temporaryCount;
      constant(temporaryNumbers_[std::size_t(n)]);
      return true;
    }
    FormulaSlot& slot = temporaries[std::size_t(n)];
    ViewOf(slot.series, out.series);
    out.owned = slot.series.values;  // the buffer moves to the operand
    slot.series.AttachValues(nullptr, 0);
    --temporaryCount;
  } else if (token >= T::kVariable && token < T::kVariable + variableCount) {
    ViewOf(variables[std::size_t(token - T::kVariable)].series, out.series);
  } else if (token >= T::kLine && token < T::kLine + lineCount) {
    ViewOf(lines[std::size_t(token - T::kLine)].series, out.series);
  } else if (token >= T::kFloat && token < T::kFloat + floatCount) {
    constant(double(floatConstants[std::size_t(token - T::kFloat)]));
  } else if (token >= T::kText && token < T::kText + textCount) {
    constant(0);
    out.series.kind = kSeriesText;
    out.series.name = texts[std::size_t(token - T::kText)];
  } else if (token >= T::kInteger && token < T::kInteger + integerCount) {
    constant(double(integerConstants[std::size_t(token - T::kInteger)]));
  } else if (token >= 9521 && token <= 9580) {
    const double* v = DataWord(token);
    out.series.AttachValues(const_cast<double*>(v), barCount);
  } else {
    constant(0);  // the zero operand, and any token that names no value
  }
  return true;
}

void CFormularComputeParent::ReleaseOperand(Operand& operand) {
  GiveBuffer(operand.owned);
  operand.owned = nullptr;
  operand.constant.reset();
  operand.series.AttachValues(nullptr, 0);
}

void CFormularComputeParent::ReleaseOperands(int count) {
  for (int k = 0; k < count; ++k) ReleaseOperand(operands_[std::size_t(k)]);
}

// Pops up to `count` tokens (the first pop is the first operand) and fetches them into operands_;
// returns how many were fetched, -1 when the stack did not hold what the program promised.
int CFormularComputeParent::PopOperands(int count, bool numberValues) {
  count = std::min(count, int(operands_.size()));
  for (int k = 0; k < count; ++k) {
    if (tokenStack.IsEmpty()) return k;
    if (!FetchOperand(tokenStack.Pop(), operands_[std::size_t(k)], numberValues)) {
      ReleaseOperands(k);
      return -1;
    }
  }
  return count;
}

// ---- bodies

int CFormularComputeParent::CallAssign(int id) {
  const int target = tokenStack.Pop();
  ARRAY_BE* to = nullptr;
  SeriesBuffer* toBuffer = nullptr;
  if (id == T::kColon && target >= T::kLine && target < T::kLine + lineCount) {
    FormulaLine& line = lines[std::size_t(target - T::kLine)];
    to = &line.series, toBuffer = &line.buffer;
    // The kernel that computed the value kept its extremes when it was the step just before.
    const bool kept = extremesTemporary_ >= 0 && !tokenStack.IsEmpty() &&
                      tokenStack.Peek() == T::kTemporary + extremesTemporary_;
    line.extremes = kept ? pendingExtremes_ : SeriesExtremes();
  }
  if (id == T::kAssign && target >= T::kVariable && target < T::kVariable + variableCount) {
    FormulaSlot& slot = variables[std::size_t(target - T::kVariable)];
    to = &slot.series, toBuffer = &slot.buffer;
  }
  if (!to || PopOperands(1) != 1) return Fail(FormulaText::kRunStopped);
  Operand& operand = operands_[0];
  const ARRAY_BE& value = operand.series;
  int r = R::kDone;
  if (value.IsEmptyRange(barCount)) {
    to->begin = value.begin;
    to->end = value.end;
    r = R::kEmptyResult;
  } else if (HandOver(operand, *toBuffer, *to)) {
    // The target now holds the operand's values; copy the rest of the series.
    double* values = to->values;
    const int count = to->valueCount;
    to->AttachValues(nullptr, 0);
    *to = value;
    to->AttachValues(values, count);
  } else {
    *to = value;
  }
  ReleaseOperands(1);
  return r;
}

// Gives `to` the buffer of an operand the evaluator owns (a consumed temporary or a constant) and
// the operand the buffer `to` had, which goes back to the pool; false when the operand's values
// live elsewhere and must be copied.
bool CFormularComputeParent::HandOver(Operand& operand, SeriesBuffer& buffer, ARRAY_BE& to) {
  if (!operand.owned || !buffer.IsAllocated() || buffer.Count() != std::max(barCount, 1)) return false;
  for (std::unique_ptr<double[]>& pooled : pool_) {
    if (pooled.get() != operand.owned) continue;
    pooled = buffer.Exchange(std::move(pooled), to);
    operand.owned = pooled.get();
    return true;
  }
  return false;
}

SeriesExtremes* CFormularComputeParent::ExtremesFor(int pc) {
  // "LINE:expression;" leaves the expression's last step, then the line's token, then the colon.
  if (pc + 2 >= programLength || program[std::size_t(pc) + 2] != T::kColon) return nullptr;
  const int target = program[std::size_t(pc) + 1];
  if (target < T::kLine || target >= T::kLine + lineCount) return nullptr;
  pendingExtremes_ = SeriesExtremes();
  pendingExtremes_.from = std::max(extremesFrom, 0);
  pendingExtremes_.to = barCount - 1;
  return &pendingExtremes_;
}

namespace {
// The window functions read a length (and SMA its weight) that is a number at its first bar only:
// such an argument needs one slot, not a million. Every other argument gets a slot per bar.
bool ReadsFirstValueOnly(int functionId, int argument) {
  switch (functionId) {
    case 8030:  // AVEDEV
    case 8031:  // COUNT
    case 8033:  // DEVSQ
    case 8034:  // EMA
    case 8035:  // HHV
    case 8036:  // LLV
    case 8039:  // REF
    case 8040:  // MA
    case 8041:  // STD
    case 8042:  // STDP
    case 8043:  // SUM
    case 8044:  // VARP
    case 8045:  // VAR
      return argument == 1;
    case 8046:  // SMA
      return argument == 1 || argument == 2;
    default: return false;
  }
}

bool IsArithmetic(int id) { return id == T::kPlus || id == T::kMinus || id == T::kTimes; }
SeriesOp OpOf(int id) { return id == T::kPlus ? SeriesOp::kAdd : id == T::kMinus ? SeriesOp::kSubtract : SeriesOp::kMultiply; }
}  // namespace

int CFormularComputeParent::CallOperatorThenNumber(int pc) {
  const int id = program[std::size_t(pc)];
  if (!IsArithmetic(id) || pc + 1 >= programLength || !IsArithmetic(program[std::size_t(pc) + 1])) return -1;
  // The stack holds B, A and under them the number (the right operand's code comes first).
  if (tokenStack.Count() < 3) return -1;
  const int third = [&] {
    const int top = tokenStack.Pop(), second = tokenStack.Pop(), under = tokenStack.Peek();
    tokenStack.Push(second), tokenStack.Push(top);
    return under;
  }();
  const bool number = (third >= T::kFloat && third < T::kFloat + floatCount) ||
                      (third >= T::kInteger && third < T::kInteger + integerCount);
  if (!number) return -1;
  if (PopOperands(3) != 3) return Fail(FormulaText::kRunStopped);
  const ARRAY_BE& a = operands_[0].series;
  const ARRAY_BE& b = operands_[1].series;
  const ARRAY_BE& k = operands_[2].series;
  const int t = NewTemporary();
  if (t < 0) {
    ReleaseOperands(3);
    return Fail(FormulaText::kFormulaTooLarge);
  }
  ARRAY_BE& r = temporaries[std::size_t(t)].series;
  SeriesExtremes* extremes = ExtremesFor(pc + 1);
  SeriesThenNumber(OpOf(id), OpOf(program[std::size_t(pc) + 1]), a, b, k, r, barCount, extremes);
  if (extremes && extremes->kept) extremesTemporary_ = t;
  tokenStack.Push(T::kTemporary + t);
  ReleaseOperands(3);
  skipNext_ = true;
  return r.IsEmptyRange(barCount) ? R::kEmptyResult : R::kDone;
}

int CFormularComputeParent::CallOperator(int id, SeriesExtremes* extremes) {
  if (PopOperands(2, false) != 2) return Fail(FormulaText::kRunStopped);
  Operand& left = operands_[0];  // the first pop: the left operand
  Operand& right = operands_[1];
  const bool arithmetic = id == T::kPlus || id == T::kMinus || id == T::kTimes || id == T::kDivide;
  auto plain = [&](const Operand& o) {
    return o.oneValue && o.series.kind == kSeriesPlain && o.series.begin >= 0 && o.series.begin < barCount;
  };
  // Two numbers make a number (a window length such as N*2): worked out once as every bar of the
  // series would work it out, and read by the next step as a number of the text.
  if (arithmetic && !extremes && plain(left) && plain(right)) {
    const double p = left.number, q = right.number;
    const double value = id == T::kPlus ? p + q : id == T::kMinus ? p - q : id == T::kTimes ? p * q
                         : std::fabs(p) < 1e-7 || std::fabs(q) < 1e-7 ? 0.0 : p / q;
    const int t = NewNumberTemporary(value);
    ReleaseOperands(2);
    if (t < 0) return Fail(FormulaText::kFormulaTooLarge);
    tokenStack.Push(T::kTemporary + t);
    return R::kDone;
  }
  // A number of the text on one side is read once, not from its series.
  const Operand* number = right.oneValue ? &right : left.oneValue ? &left : nullptr;
  const bool plainNumber = number && plain(*number) && arithmetic;
  for (Operand* o : {&left, &right})
    if (!plainNumber || o != number) GiveNumberValues(*o);
  const ARRAY_BE& a = left.series;
  const ARRAY_BE& b = right.series;
  const int t = NewTemporary();
  if (t < 0) {
    ReleaseOperands(2);
    return Fail(FormulaText::kFormulaTooLarge);
  }
  ARRAY_BE& r = temporaries[std::size_t(t)].series;
  if (plainNumber) {
    SeriesWithNumber(id == T::kPlus ? SeriesOp::kAdd : id == T::kMinus ? SeriesOp::kSubtract
                     : id == T::kTimes ? SeriesOp::kMultiply : SeriesOp::kDivide,
                     a, b, number == &left, number->number, r, barCount, extremes);
    if (extremes && extremes->kept) extremesTemporary_ = t;
    tokenStack.Push(T::kTemporary + t);
    ReleaseOperands(2);
    return r.IsEmptyRange(barCount) ? R::kEmptyResult : R::kDone;
  }
  switch (id) {
    case T::kPlus: SeriesAdd(a, b, r, barCount, extremes); break;
    case T::kMinus: SeriesSubtract(a, b, r, barCount, extremes); break;
    case T::kTimes: SeriesMultiply(a, b, r, barCount, extremes); break;
    case T::kDivide: SeriesDivide(a, b, r, barCount, extremes); break;
    case T::kTimesMinus:
      SeriesMultiply(a, b, r, barCount);
      SeriesScale(-1, r, r, barCount);
      break;
    case T::kDivideMinus:
      SeriesDivide(a, b, r, barCount);
      SeriesDivideBy(r, -1, r, barCount);
      break;
    default: {
      // or, and, the comparisons: 1 or 0 on [max of the begins, min of the ends].
      r.begin = std::max(a.begin, b.begin);
      r.end = std::min(a.end, b.end);
      r.name = !b.name.IsEmpty() ? b.name : a.name;
      if (r.IsEmptyRange(barCount)) break;
      const int last = std::min({int(r.end), a.valueCount - 1, b.valueCount - 1, r.valueCount - 1});
      const double* x = a.values;
      const double* y = b.values;
      double* z = r.values;
      auto each = [&](auto test) {
        for (int i = r.begin; i <= last; ++i) z[i] = test(x[i], y[i]) ? 1.0 : 0.0;
      };
      switch (id) {
        case T::kOr: each([](double p, double q) { return p != 0 || q != 0; }); break;
        case T::kAnd: each([](double p, double q) { return p != 0 && q != 0; }); break;
        case T::kGreater: each([](double p, double q) { return p > q; }); break;
        case T::kLess: each([](double p, double q) { return p < q; }); break;
        case T::kGreaterEqual: each([](double p, double q) { return p >= q; }); break;
        case T::kLessEqual: each([](double p, double q) { return p <= q; }); break;
        case T::kEqual: each([](double p, double q) { return p == q; }); break;
        default: each([](double p, double q) { return p != q; }); break;  // 4009
      }
    }
  }
  if (extremes && extremes->kept) extremesTemporary_ = t;
  tokenStack.Push(T::kTemporary + t);
  ReleaseOperands(2);
  return r.IsEmptyRange(barCount) ? R::kEmptyResult : R::kDone;
}

int CFormularComputeParent::CallFunction(int pc, SeriesExtremes* extremes) {
  const int id = program[std::size_t(pc)];
  const bool extended = id >= 8400;
  int wanted = programArgumentCounts[std::size_t(pc)];
  if (wanted <= 0) wanted = ArgumentCountOf(id);
  const int got = PopOperands(wanted, false);
  if (got < 0) return Fail(FormulaText::kRunStopped);
  for (int k = 0; k < got; ++k) GiveNumberValues(operands_[std::size_t(k)], ReadsFirstValueOnly(id, k));
  const int t = NewTemporary();
  if (t < 0) {
    ReleaseOperands(got);
    return Fail(FormulaText::kFormulaTooLarge);
  }
  ARRAY_BE& result = temporaries[std::size_t(t)].series;
  const int last = barCount - 1;
  ExtFunctionContext context;
  context.barCount = barCount;
  context.period = period;
  context.engine = this;
  context.argCount = got;
  for (int k = 0; k < got; ++k) {
    context.args[std::size_t(k)] = &operands_[std::size_t(k)].series;
    if (operands_[std::size_t(k)].oneValue) context.oneValueArgs |= 1u << k;
  }
  context.result = &result;

  int code = R::kDone;
  if (!extended) {
    context.extremes = extremes;
    const FormulaFunction body = FindFormulaFunction(id);
    code = body ? body(context) : id;
    if (extremes && extremes->kept && code == R::kDone) extremesTemporary_ = t;
  } else {
    std::fill(result.values, result.values + barCount, 0.0);
    result.begin = 0;
    result.end = last;
    // Every extended function starts from arguments with a valid range.
    if (barCount <= 0) code = 800;
    for (int k = 0; k < got && code == R::kDone; ++k) {
      const ARRAY_BE& a = *context.args[std::size_t(k)];
      if (a.begin < 0 || a.end < a.begin) code = 800;
    }
    if (code == R::kDone) code = ComputeExtFunctionBody(context, id - 8400);
    if (code == R::kDone) {
      result.end = context.resultEndsBeforeLastBar ? last - 1 : last;
      if (result.begin < 0 || result.begin > last) code = 800;
    }
  }
  tokenStack.Push(T::kTemporary + t);
  ReleaseOperands(got);
  return code;
}

int CFormularComputeParent::ComputeExtFunctionBody(ExtFunctionContext& context, int index) {
  if (index >= 66) return ComputeExtraFunction(context, index);
  const FormulaFunction body = FindFormulaFunction(8400 + index);
  return body ? body(context) : 8400 + index;
}

int CFormularComputeParent::Execute(int pc) {
  const int c = program[std::size_t(pc)];
  if (c >= T::kZero) {
    tokenStack.Push(c);
    return R::kDone;
  }
  if (c == T::kColon || c == T::kAssign) return CallAssign(c);
  extremesTemporary_ = -1;
  if (c >= T::kFunctionFirst && c <= 8600) return CallFunction(pc, ExtremesFor(pc));
  if (const int fused = CallOperatorThenNumber(pc); fused != -1) return fused;
  if (c == T::kOr || c == T::kAnd || IsComparison(c) || (c >= T::kPlus && c <= T::kDivideMinus))
    return CallOperator(c, c == T::kPlus || c == T::kMinus || c == T::kTimes || c == T::kDivide ? ExtremesFor(pc)
                                                                                                : nullptr);
  return Fail(FormulaText::kRunStopped);  // nothing else reaches the program
}

// Ends the run with -100 and the text of `textId`.
int CFormularComputeParent::Fail(int textId) {
  errorTextId = textId;
  errorText = LoadFormulaText(UINT(textId));
  return R::kFailed;
}

// Operands the program left on the stack become further lines while there is room.
void CFormularComputeParent::CollectLeftovers() {
  while (!tokenStack.IsEmpty()) {
    Operand& o = operands_[0];
    if (!FetchOperand(tokenStack.Pop(), o)) continue;
    if (lineCount < kMaxLines) {
      FormulaLine& line = lines[std::size_t(lineCount++)];
      line.buffer.Allocate(line.series, barCount);
      line.series = o.series;
    }
    ReleaseOperand(o);
  }
}

int CFormularComputeParent::Evaluate() {
  if (evaluated_) {
    errorTextId = FormulaText::kSecondRun;
    errorText = LoadFormulaText(FormulaText::kSecondRun) + u"--SETNEW";
    return R::kFailed;
  }
  evaluated_ = true;
  try {
    Compile();
    if (errorPosition != -1) return R::kFailed;
    PlanBlockRuns();
    ReadBarFields();
    for (int pc = 0; pc < programLength; ++pc) {
      if (const int root = blockRunRoot_[std::size_t(pc)]; root >= 0) {
        extremesTemporary_ = -1;
        if (RunBlocks(pc, root)) {
          pc = root;
          continue;
        }
      }
      const int r = Execute(pc);
      if (skipNext_) ++pc, skipNext_ = false;
      if (r == R::kDone) continue;
      // A failure of the run itself carries its own text; a function's code or an empty result
      // carries the general one.
      if (r != R::kFailed) {
        errorTextId = FormulaText::kRunStopped;
        errorText = LoadFormulaText(FormulaText::kRunStopped);
      }
      if (r != R::kEmptyResult) return r;
    }
    CollectLeftovers();
    return R::kDone;
  } catch (const std::bad_alloc&) {
    return R::kFailed;
  }
}

std::unique_ptr<double[]> CFormularComputeParent::TakeLineValues(int index) {
  if (index < 0 || index >= lineCount) return nullptr;
  FormulaLine& line = lines[std::size_t(index)];
  if (!line.buffer.IsAllocated() || line.buffer.Count() != barCount || line.series.values == nullptr) return nullptr;
  return line.buffer.Release(line.series);
}

int CFormularComputeParent::GetOutputLine(int index, ARRAY_BE& series, CString& name) const {
  if (index < 0 || index >= lineCount) return 1;
  const FormulaLine& line = lines[std::size_t(index)];
  series.begin = line.series.begin;
  series.end = line.series.end;
  if (line.series.IsEmptyRange(barCount)) {
    // A line without a valid range has no values to copy, only its range and drawing data.
    double* values = series.values;
    const int count = series.valueCount;
    series.AttachValues(nullptr, 0);
    series = line.series;
    series.AttachValues(values, count);
  } else {
    series = line.series;
  }
  name = line.name;
  return 0;
}
