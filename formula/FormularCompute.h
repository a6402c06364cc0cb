// CFormularCompute: runs one formula record over one array of bars and keeps the output lines for
// the caller to copy out. The K-line store's RunFormula is the caller for every chart's indicator.
#pragma once

#include <cstdint>
#include <memory>

#include "formula/FormularComputeParent.h"
#include "marketdata/KLineBar.h"
#include "platform/win/String.h"

class CFormularContent;

// What the caller asks for. The run covers bars [firstIndex, lastIndex] (lastIndex + 1 bars).
struct FormulaRunRequest {
  std::int32_t lastIndex = -1;
  std::int32_t firstIndex = 0;
  const KLineBar* bars = nullptr;
  // How many bars `bars` holds (-1: lastIndex + 1). A run may reach one bar past the caller's
  // array (callers pass their bar count as the last index); such bars read as zero bars.
  std::int32_t barsHeld = -1;
  const CFormularContent* formula = nullptr;
  CString name;
  // Without bars the run has the source's bar count, all zero bars; null when there is none.
  const FormulaRunSource* source = nullptr;
  std::int32_t period = 0;  // period code of the bars; -1 for an editor check
  std::int32_t extremesFrom = 0;  // the first bar whose value counts in a line's extremes
  BYTE reserved = 0;
};

class CFormularCompute : public CFormularComputeParent {
 public:
  // Runs `request.formula` over the request's bars. Returns 0 when the lines are ready; -100 when
  // the object cannot be made (`out` stays empty), there are neither bars nor a source record, there
  // is no formula, the text does not compile or a buffer does not fit; else the failing function's
  // code (Evaluate). In every case but the first `out` holds the object, whose error text and lines
  // the caller reads.
  static int Run(std::unique_ptr<CFormularCompute>& out, const FormulaRunRequest& request);

  ~CFormularCompute() override;

  const CFormularContent* formula = nullptr;
  CString name;

 protected:
  // SIN2 (index 66): sin of argument 1 from its begin; 0 for every index.
  int ComputeExtraFunction(ExtFunctionContext& context, int index) override;

 private:
  explicit CFormularCompute(const FormulaRunRequest& request);
};
