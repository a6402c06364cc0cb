// The dispatch table of the formula functions.
#include <array>

#include "formula/FormulaFunctionBodies.h"
#include "formula/FormulaFunctions.h"

namespace {

// Ids must be unique among the rows: with a duplicate, filling the live table would keep the last
// row, while TableBody would return the first.
struct FormulaFunctionEntry {
  int id;
  FormulaFunction body;
};

// One row per function that has a body, in id order.
// Built-in functions are 8001-8053, extended functions 8400-8465 (SIN2, 8466, is the run front's).
constexpr FormulaFunctionEntry kFormulaFunctions[] = {
    {8001, &FunctionMax},
    {8002, &FunctionAbs},
    {8003, &FunctionExp},
    {8004, &FunctionMin},
    {8005, &FunctionMod},
    {8006, &FunctionReverse},
    {8007, &FunctionIf},
    {8008, &FunctionLn},
    {8009, &FunctionNot},
    {8010, &FunctionSgn},
    {8011, &FunctionLog},
    {8012, &FunctionPow},
    {8013, &FunctionSqrt},
    {8030, &FunctionAveDev},
    {8031, &FunctionCount},
    {8032, &FunctionCross},
    {8033, &FunctionDevSq},
    {8034, &FunctionEma},
    {8035, &FunctionHhv},
    {8036, &FunctionLlv},
    {8037, &FunctionSar},
    {8038, &FunctionSarTurn},
    {8039, &FunctionRef},
    {8040, &FunctionMa},
    {8041, &FunctionStd},
    {8042, &FunctionStdP},
    {8043, &FunctionSum},
    {8044, &FunctionVarP},
    {8045, &FunctionVar},
    {8046, &FunctionSma},
    {8047, &FunctionSumBars},
    {8048, &FunctionQuoteDepth},  // BIDPRICE
    {8049, &FunctionQuoteDepth},  // BIDVOL
    {8050, &FunctionQuoteDepth},  // ASKPRICE
    {8051, &FunctionQuoteDepth},  // ASKVOL
    {8052, &FunctionNoSourceData},  // FINANCE
    {8053, &FunctionNoSourceData},  // DYNAINFO

    {8400, &FunctionBeeline},
    {8401, &FunctionRadial},
    {8402, &FunctionWireBar},
    {8403, &FunctionBackSet},
    {8404, &FunctionBarsCount},
    {8405, &FunctionBarsLast},
    {8406, &FunctionBarsSince},
    {8407, &FunctionDma},
    {8408, &FunctionHhvBars},
    {8409, &FunctionLlvBars},
    {8410, &FunctionNoSource},  // ZIG2
    {8411, &FunctionPeak2},
    {8412, &FunctionPeakBars2},
    {8413, &FunctionTrough2},
    {8414, &FunctionTroughBars2},
    {8415, &FunctionForcast},
    {8416, &FunctionSlope},
    {8417, &FunctionUpward},
    {8418, &FunctionDownward},
    {8419, &FunctionSlowUpCross},
    {8420, &FunctionSlowDownCross},
    {8421, &FunctionNoSource},  // FLOATPERCENT
    {8422, &FunctionNoSource},  // FLOATTYPE
    {8423, &FunctionValueDay},
    {8424, &FunctionSelfAdd},
    {8425, &FunctionSin},
    {8426, &FunctionCos},
    {8427, &FunctionTan},
    {8428, &FunctionAsin},
    {8429, &FunctionAcos},
    {8430, &FunctionAtan},
    {8431, &FunctionBackSet2},
    {8432, &FunctionTowerValue},
    {8433, &FunctionIntPart},
    {8434, &FunctionNoSource},  // FLOATCOMMERCE
    {8435, &FunctionRefLast},
    {8436, &FunctionRefBegin},
    {8437, &FunctionValueAverage},
    {8438, &FunctionNoSource},  // FLOATCOMMERCETYPE
    {8439, &FunctionZig},
    {8440, &FunctionPeak},
    {8441, &FunctionPeakBars},
    {8442, &FunctionTrough},
    {8443, &FunctionTroughBars},
    {8444, &FunctionNoSource},  // WINNER
    {8445, &FunctionNoSource},  // COST
    {8446, &FunctionDrawIcon},
    {8447, &FunctionDrawLine},
    {8448, &FunctionDrawText},
    {8449, &FunctionNoSource},  // EXTDATA
    {8450, &FunctionDeployRef},
    {8451, &FunctionDeploySum},
    {8452, &FunctionDeployWin},
    {8453, &FunctionPolyLine},
    {8454, &FunctionStickLine},
    {8456, &FunctionPolyLineValue},
    {8457, &FunctionPolyLineTime},
    {8458, &FunctionBetween},
    {8459, &FunctionCeiling},
    {8460, &FunctionFilter},
    {8461, &FunctionFloor},
    {8462, &FunctionLongCross},
    {8463, &FunctionRange},
    {8464, &FunctionPartLine},
    {8465, &FunctionRgb},
};

// Both bounds are inclusive and fix the table's size: 8465 - 8001 + 1 gives 465 slots. A row
// outside them is skipped without any notice when the table is filled, so a new id beyond either
// end means moving the bound as well.
constexpr int kFirstId = 8001;
constexpr int kLastId = 8465;

// Filled once from the rows above; runs and checks happen on the UI thread.
using Table = std::array<FormulaFunction, kLastId - kFirstId + 1>;

// Returns the live table by reference, so an entry replaced through SetFormulaFunction is seen by
// each later lookup. The rows are copied in on the first call only; later writes have no lock of
// their own.
Table& Functions() {
  static Table table = [] {
    // Value-initialised to null pointers, so ids without a row, such as 8014 or 8455, are found as
    // null.
    Table t{};
    // The slot is the id's distance from the first one: 8400 lands in slot 399, and the long gap
    // between the two id groups simply stays empty.
    for (const FormulaFunctionEntry& e : kFormulaFunctions)
      if (e.id >= kFirstId && e.id <= kLastId) t[std::size_t(e.id - kFirstId)] = e.body;
    return t;
  }();
  return table;
}

// Searches the constant rows, not the live table, which is what lets an original body be found
// again after its slot was overwritten.
FormulaFunction TableBody(int id) {
  for (const FormulaFunctionEntry& e : kFormulaFunctions)
    if (e.id == id) return e.body;
  return nullptr;
}

}  // namespace

FormulaFunction FindFormulaFunction(int id) {
  // The range check has to come before the subtraction: id 8000 would give -1, which turns into a
  // huge index as size_t. Callers must expect null, both here and for an empty slot.
  if (id < kFirstId || id > kLastId) return nullptr;
  return Functions()[std::size_t(id - kFirstId)];
}

void SetFormulaFunction(int id, FormulaFunction body) {
  if (id < kFirstId || id > kLastId) return;
  // A null body restores the row's own function. An id within the bounds but without a row, such
  // as 8455, can be given a body too, and null then empties its slot again.
  Functions()[std::size_t(id - kFirstId)] = body ? body : TableBody(id);
}
