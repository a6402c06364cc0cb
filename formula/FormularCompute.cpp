/*
 * Runs one formula record over a bar range. The constructor settles the range and resets the
 * compiler state, Run then makes sin2 and the record's parameters known, and Evaluate does the
 * rest. The functions and parameters must follow the reset, which clears the name tables.
 */
#include "formula/FormularCompute.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "formula/FormulaTexts.h"
#include "formula/FormularContent.h"

namespace {
constexpr int kSin2 = 8466;
}

CFormularCompute::CFormularCompute(const FormulaRunRequest& request) {
  int first = request.firstIndex, last = request.lastIndex;
  // Without bars the range comes from the source: a barCount of 500 gives 0 to 499, no source
  // gives no bars.
  if (!request.bars) {
    first = 0;
    last = request.source ? request.source->barCount - 1 : -1;
  }
  ResetForCompile(first, last, request.bars, request.formula ? request.formula->body : CString());
  // Capped at the run's length: lastIndex 100 with 100 held bars runs 101 bars, of which 100 are
  // held.
  barsHeld = !request.bars ? 0 : request.barsHeld >= 0 ? std::min(request.barsHeld, barCount) : barCount;
  period = request.period;
  extremesFrom = request.extremesFrom;
  source = request.source;
  formula = request.formula;
  name = request.name;
  // Unnamed statements make lines named after the formula.
  linesTakeFormulaName = true;
  formulaName = request.formula ? request.formula->name : request.name;
}

CFormularCompute::~CFormularCompute() = default;

int CFormularCompute::Run(std::unique_ptr<CFormularCompute>& out, const FormulaRunRequest& request) {
  out.reset();
  try {
    out.reset(new CFormularCompute(request));
  } catch (const std::bad_alloc&) {
    return FormulaRunCode::kFailed;
  }
  CFormularCompute& f = *out;
  if (!request.formula || (!request.bars && !request.source)) return f.Fail(FormulaText::kRunStopped);

  // Registered before the parameters, so AddParameter refuses a parameter called sin2.
  f.RegisterOwnFunction(u"sin2", kSin2, 1);
  const CFormularContent& record = *request.formula;
  const int n = std::min<int>(record.paramCount, CFormularContent::kMaxParams);
  for (int i = 0; i < n; ++i) {
    CString paramName = record.paramName[std::size_t(i)];
    paramName.MakeLower();
    f.AddParameter(paramName, GetFormulaParamValue(i, request.period, &record));
  }
  return f.Evaluate();
}

int CFormularCompute::ComputeExtraFunction(ExtFunctionContext& context, int index) {
  // The index counts from id 8400, so sin2 arrives as 66; other indexes also return 0, leaving the
  // result untouched.
  if (index != kSin2 - 8400 || context.argCount < 1) return 0;
  const ARRAY_BE& x = context.Arg(0);
  ARRAY_BE& r = *context.result;
  r.begin = x.begin;
  // Bars past the argument's range have no value to take the sine of: they stay 0.
  const int last = std::min({context.barCount - 1, int(x.end), x.valueCount - 1, r.valueCount - 1});
  for (int i = std::max(0, int(x.begin)); i <= last; ++i) r.values[i] = std::sin(x.values[i]);
  return 0;
}
