// The dispatch table of the formula functions.
#include <array>

#include "formula/FormulaFunctions.h"

namespace {

struct FormulaFunctionEntry {
  int id;
  FormulaFunction body;
};

// One row per function that has a body, in id order: {8040, &FunctionMa}, ...
// Built-in functions are 8001-8053, extended functions 8400-8465 (SIN2, 8466, is the run front's).
constexpr FormulaFunctionEntry kFormulaFunctions[] = {
    {0, nullptr},  // no bodies yet
};

constexpr int kFirstId = 8001;
constexpr int kLastId = 8465;

// Filled once from the rows above; runs and checks happen on the UI thread.
using Table = std::array<FormulaFunction, kLastId - kFirstId + 1>;

Table& Functions() {
  static Table table = [] {
    Table t{};
    for (const FormulaFunctionEntry& e : kFormulaFunctions)
      if (e.id >= kFirstId && e.id <= kLastId) t[std::size_t(e.id - kFirstId)] = e.body;
    return t;
  }();
  return table;
}

FormulaFunction TableBody(int id) {
  for (const FormulaFunctionEntry& e : kFormulaFunctions)
    if (e.id == id) return e.body;
  return nullptr;
}

}  // namespace

FormulaFunction FindFormulaFunction(int id) {
  if (id < kFirstId || id > kLastId) return nullptr;
  return Functions()[std::size_t(id - kFirstId)];
}

void SetFormulaFunction(int id, FormulaFunction body) {
  if (id < kFirstId || id > kLastId) return;
  Functions()[std::size_t(id - kFirstId)] = body ? body : TableBody(id);
}
