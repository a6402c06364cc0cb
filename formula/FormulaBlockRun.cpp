// Element-wise parts of a formula run a block of bars at a time: an expression made only of + - * /
// over series and numbers, and of REF(series, number), is computed in one pass over the bars with
// its intermediate values in small block buffers that stay in the cache, instead of one whole-array
// pass (and one buffer of every bar) per operator. Each value is computed with the same operations
// in the same order as the operator-by-operator run, so the results are the same.
#include <algorithm>
#include <cmath>

#include "formula/FormulaFunctionSupport.h"
#include "formula/FormularComputeParent.h"

namespace T = FormulaToken;

namespace {

constexpr int kRefFunction = 8039;
constexpr int kBlock = 256;  // bars per block: a block buffer is 2 KiB
constexpr int kMaxBlockSteps = 256;

bool IsDataWord(int token) { return token >= 9521 && token <= 9580; }
bool IsFusedOperator(int id) { return id == T::kPlus || id == T::kMinus || id == T::kTimes || id == T::kDivide; }
bool NearZero(double v) { return std::fabs(v) < 1e-7; }

}  // namespace

bool CFormularComputeParent::IsNumberToken(int token) const {
  return token == T::kZero || (token >= T::kFloat && token < T::kFloat + floatCount) ||
         (token >= T::kInteger && token < T::kInteger + integerCount);
}

double CFormularComputeParent::NumberOf(int token) const {
  if (token >= T::kFloat && token < T::kFloat + floatCount) return double(floatConstants[std::size_t(token - T::kFloat)]);
  if (token >= T::kInteger && token < T::kInteger + integerCount)
    return double(integerConstants[std::size_t(token - T::kInteger)]);
  return 0;  // the zero operand
}

bool CFormularComputeParent::IsSeriesToken(int token) const {
  return (token >= T::kVariable && token < T::kVariable + variableCount) ||
         (token >= T::kLine && token < T::kLine + lineCount) || IsDataWord(token);
}

void CFormularComputeParent::PlanBlockRuns() {
  blockRunRoot_.assign(std::size_t(std::max(programLength, 0)), -1);
  // Per step: the first step of its subtree, whether the subtree can run in blocks, and how many
  // operators (REF counted) it holds.
  struct Tree {
    int start;
    bool fusable;
    int operators;
  };
  std::vector<Tree> tree(std::size_t(std::max(programLength, 0)));
  std::vector<int> stack;
  const auto leafNumber = [&](int pc) { return tree[std::size_t(pc)].operators == 0 && IsNumberToken(program[std::size_t(pc)]); };
  const auto leafSeries = [&](int pc) { return tree[std::size_t(pc)].operators == 0 && IsSeriesToken(program[std::size_t(pc)]); };
  for (int pc = 0; pc < programLength; ++pc) {
    const int c = program[std::size_t(pc)];
    Tree& node = tree[std::size_t(pc)];
    if (c >= T::kZero) {
      node = {pc, IsNumberToken(c) || IsSeriesToken(c), 0};
      stack.push_back(pc);
      continue;
    }
    if (c == T::kColon || c == T::kAssign) {
      if (stack.size() < 2) return;  // a program of another shape: run it as it is
      stack.resize(stack.size() - 2);
      continue;
    }
    int wanted = 2;
    if (c >= T::kFunctionFirst && c <= 8600) {
      wanted = programArgumentCounts[std::size_t(pc)];
      if (wanted <= 0) wanted = ArgumentCountOf(c);
      wanted = std::min({wanted, int(operands_.size()), int(stack.size())});
    } else if (!(c == T::kOr || c == T::kAnd || (c >= T::kPlus && c <= T::kDivideMinus) ||
                 (c >= T::kGreater && c <= T::kNotEqual))) {
      return;
    }
    if (int(stack.size()) < wanted) return;
    // The first pop is the first argument (the left operand).
    std::vector<int> args(stack.rbegin(), stack.rbegin() + wanted);
    stack.resize(stack.size() - std::size_t(wanted));
    node = {pc, false, 1};
    for (int a : args) {
      node.start = std::min(node.start, tree[std::size_t(a)].start);
      node.operators += tree[std::size_t(a)].operators;
    }
    if (c == kRefFunction) {
      node.fusable = wanted == 2 && leafSeries(args[0]) && leafNumber(args[1]) &&
                     TruncToInt(NumberOf(program[std::size_t(args[1])])) >= 1;
    } else if (IsFusedOperator(c) && wanted == 2) {
      const bool leftNumber = leafNumber(args[0]), rightNumber = leafNumber(args[1]);
      node.fusable = tree[std::size_t(args[0])].fusable && tree[std::size_t(args[1])].fusable &&
                     !(leftNumber && rightNumber) && (c != T::kDivide || (rightNumber && !leftNumber));
    }
    stack.push_back(pc);
  }
  // Each fusable subtree of two operators or more, its widest one from a given first step.
  for (int pc = 0; pc < programLength; ++pc) {
    const Tree& node = tree[std::size_t(pc)];
    if (node.fusable && node.operators >= 2 && pc - node.start < kMaxBlockSteps)
      blockRunRoot_[std::size_t(node.start)] = pc;
  }
}

bool CFormularComputeParent::RunBlocks(int first, int root) {
  // One entry per step of [first, root]: what it reads and the range it has.
  struct Step {
    int op = 0;                    // 0 a series, 1 a number, else the operator
    const double* values = nullptr;
    int shift = 0;                 // REF's bars back
    int token = 0;                 // a data word read from the bars block by block
    double number = 0;
    int begin = 0, end = -1;
    const CString* name = nullptr;
    bool temporary = false;        // the operators' run would make an intermediate result of it
  };
  static const CString kNoName;
  std::vector<Step> steps;
  std::vector<std::size_t> stack;
  int computed = 0, peak = 0;  // intermediate results alive at once, as the operators would make
  for (int pc = first; pc <= root; ++pc) {
    const int c = program[std::size_t(pc)];
    Step s;
    if (IsNumberToken(c)) {
      s.op = 1;
      s.number = NumberOf(c);
      s.begin = firstIndex, s.end = barCount - 1, s.name = &kNoName;
    } else if (IsDataWord(c)) {
      s.begin = firstIndex, s.end = barCount - 1, s.name = &kNoName;
      auto it = dataWords_.find(c);
      if (it != dataWords_.end())
        s.values = it->second;
      else
        s.token = c;
    } else if (c >= T::kVariable && c < T::kLine + lineCount) {
      const ARRAY_BE& v = c < T::kLine ? variables[std::size_t(c - T::kVariable)].series
                                       : lines[std::size_t(c - T::kLine)].series;
      if (v.kind != kSeriesPlain || !v.values || v.valueCount < barCount) return false;
      s.values = v.values;
      s.begin = v.begin, s.end = v.end, s.name = &v.name;
    } else if (c == kRefFunction) {
      // Its two arguments are the two steps just read (the plan takes only a series and a
      // number): the series is read that many bars back instead.
      const Step shift = steps[steps.size() - 2];
      Step x = steps.back();
      steps.resize(steps.size() - 2);
      stack.resize(stack.size() - 2);
      ARRAY_BE range;
      range.begin = x.begin, range.end = x.end;
      if (range.IsEmptyRange(barCount)) return false;
      x.shift = TruncToInt(shift.number);
      x.begin = ClampIndex(std::int64_t(x.begin) + x.shift);
      x.name = &kNoName;
      x.temporary = true;
      s = x;
      ++computed;
    } else {
      const Step& a = steps[stack.back()];  // the left operand
      const Step& b = steps[stack[stack.size() - 2]];
      computed -= int(a.temporary) + int(b.temporary);
      stack.resize(stack.size() - 2);
      s.op = c;
      s.begin = std::max(a.begin, b.begin), s.end = std::min(a.end, b.end);
      s.name = !b.name->IsEmpty() ? b.name : a.name;
      s.temporary = true;
      ++computed;
    }
    ARRAY_BE range;
    range.begin = s.begin, range.end = s.end;
    // An empty range on the way takes the operators' own road, with its messages.
    if (range.IsEmptyRange(barCount)) return false;
    peak = std::max(peak, computed);
    stack.push_back(steps.size());
    steps.push_back(s);
  }
  if (temporaryCount + peak > kMaxTemporaries) return false;  // the operators would fail: let them

  const int t = NewTemporary();
  if (t < 0) return false;
  ARRAY_BE& r = temporaries[std::size_t(t)].series;
  const Step& last = steps.back();
  r.begin = last.begin, r.end = last.end;
  if (!last.name->IsEmpty()) r.name = *last.name;
  SeriesExtremes* extremes = ExtremesFor(root);
  if (extremes) extremes->Limit(r.end), extremes->kept = true;

  // Per block: each entry of the value stack reads a series at an offset or is a number; an
  // operator writes into the block buffer of its stack depth, the last one into the result.
  struct Value {
    const double* p;
    double k;
    bool number;
  };
  std::vector<double> scratch(std::size_t(steps.size()) * kBlock);
  std::vector<Value> values;
  values.reserve(steps.size());
  for (int from = r.begin; from <= r.end; from += kBlock) {
    const int n = std::min(kBlock, r.end - from + 1);
    values.clear();
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const Step& s = steps[k];
      double* own = scratch.data() + values.size() * kBlock;
      if (s.op == 1) {
        values.push_back({nullptr, s.number, true});
        continue;
      }
      if (s.op == 0) {
        if (s.token) {
          ReadDataWord(s.token, from - s.shift, from - s.shift + n, own);
          values.push_back({own, 0, false});
        } else {
          values.push_back({s.values + from - s.shift, 0, false});
        }
        continue;
      }
      const Value a = values.back();
      values.pop_back();
      const Value b = values.back();
      values.pop_back();
      double* out = k + 1 == steps.size() ? r.values + from : scratch.data() + values.size() * kBlock;
      const double *x = a.p, *y = b.p;
      const double ka = a.k, kb = b.k;
      switch (s.op) {
        case T::kPlus:
          if (a.number) for (int i = 0; i < n; ++i) out[i] = ka + y[i];
          else if (b.number) for (int i = 0; i < n; ++i) out[i] = x[i] + kb;
          else for (int i = 0; i < n; ++i) out[i] = x[i] + y[i];
          break;
        case T::kMinus:
          if (a.number) for (int i = 0; i < n; ++i) out[i] = ka - y[i];
          else if (b.number) for (int i = 0; i < n; ++i) out[i] = x[i] - kb;
          else for (int i = 0; i < n; ++i) out[i] = x[i] - y[i];
          break;
        case T::kTimes:
          if (a.number) for (int i = 0; i < n; ++i) out[i] = ka * y[i];
          else if (b.number) for (int i = 0; i < n; ++i) out[i] = x[i] * kb;
          else for (int i = 0; i < n; ++i) out[i] = x[i] * y[i];
          break;
        default:  // a series by a number; a number near zero makes 0 throughout
          if (NearZero(kb)) {
            std::fill(out, out + n, 0.0);
          } else {
            // The quotient is worked out on every bar and dropped where the top is near 0: a
            // loop without a branch, whose divisions run side by side.
            for (int i = 0; i < n; ++i) {
              const double q = x[i] / kb;
              out[i] = NearZero(x[i]) ? 0 : q;
            }
          }
          break;
      }
      values.push_back({out, 0, false});
    }
    if (extremes) KeepExtremes(*extremes, r.values, from, from + n - 1);
  }
  extremesTemporary_ = extremes ? t : -1;
  tokenStack.Push(T::kTemporary + t);
  return true;
}
