// FormulaFunctions: the table through which the evaluator calls the bodies of the language's
// functions (built-in 8001-8053, extended 8400-8465), and what a body receives.
#pragma once

#include <array>
#include <cstdint>

#include "formula/ARRAY_BE.h"
#include "marketdata/KLineBar.h"

class CFormularComputeParent;

// What one function call sees. The evaluator pops the call's own arguments (the first pop is the
// first argument), fetches each into a series of `barCount` slots, and hands the body an empty
// result series with a buffer of `barCount` doubles. The arguments are read-only: a consumed
// temporary, a variable, a line or a data word may stand behind them, so a body that needs to
// change an argument copies it first.
struct ExtFunctionContext {
  int barCount = 0;  // bars of the run; the last bar is barCount - 1
  int period = 0;    // period code of the run (25 ticks, 35 one minute, 1 five minutes ... 8 year; -1 a check)
  const CFormularComputeParent* engine = nullptr;  // the run: first index, the bars, the source record
  int argCount = 0;
  std::array<const ARRAY_BE*, 21> args{};  // args[0] is the first argument
  ARRAY_BE* result = nullptr;
  // Bit k set: argument k is a number of the formula text, the same value on every bar (a body may
  // then skip scanning it).
  std::uint32_t oneValueArgs = 0;
  // ZIG sets this: its result ends at the bar before the last (the evaluator's common ending reads it).
  bool resultEndsBeforeLastBar = false;
  // Not null when the result goes straight to an output line: a body may keep the extremes of the
  // values it writes there (and set `kept`); the result set then needs no pass of its own.
  SeriesExtremes* extremes = nullptr;

  // Argument k (0 the first); a series without a valid range when the call has fewer arguments.
  const ARRAY_BE& Arg(int k) const;
  // The run's bar `index`: a zero bar (integer volume 0) at or past the bars the caller's array
  // holds, and for an index below 0. Functions that read prices (SAR, PEAK, ZIG ...) use it.
  const KLineBar& Bar(int index) const;
};

// A function body. Built-in bodies (8001-8053) set the result's range and values and return 0,
// 999 (the result range is empty) or their error code. Extended bodies (8400-8465) set the
// result's `begin` and its values from there to the last bar (the buffer comes zero-filled) and
// return 0; the evaluator then ends the call as every extended function ends: `end` = the last bar
// (ZIG: the bar before), code 800 when `begin` lies outside [0, last]. Any code but 0 and 999 ends
// the run.
using FormulaFunction = int (*)(ExtFunctionContext& context);

// The body of function `id`, or null when the table has none; a call of a function without a body
// ends the run with the function's id as its code.
//
// To add a function: write `int Name(ExtFunctionContext&)` in a file of formula/, declare it in
// FormulaFunctionBodies.h and add the row {id, &Name} to kFormulaFunctions in FormulaFunctionTable.cpp.
FormulaFunction FindFormulaFunction(int id);

// Replaces the body of `id` at run time (tests plug probes in; null restores the table's body).
void SetFormulaFunction(int id, FormulaFunction body);
