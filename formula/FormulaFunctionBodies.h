// FormulaFunctionBodies: the bodies of the formula language's functions, one per function (or per
// group that shares its work), registered in the dispatch table of FormulaFunctionTable.cpp.
#pragma once

#include "formula/FormulaFunctions.h"

// Built-in functions 8001-8053: bar by bar (BuiltinFunctions.cpp).
int FunctionMax(ExtFunctionContext& c);
// The dispatch table takes the address of each body declared here, so a declaration without a
// definition fails at link time, and a changed signature no longer fits the table's
// FormulaFunction type.
int FunctionAbs(ExtFunctionContext& c);
int FunctionExp(ExtFunctionContext& c);
int FunctionMin(ExtFunctionContext& c);
int FunctionMod(ExtFunctionContext& c);
int FunctionReverse(ExtFunctionContext& c);
int FunctionIf(ExtFunctionContext& c);
int FunctionLn(ExtFunctionContext& c);
int FunctionNot(ExtFunctionContext& c);
int FunctionSgn(ExtFunctionContext& c);
int FunctionLog(ExtFunctionContext& c);
int FunctionPow(ExtFunctionContext& c);
int FunctionSqrt(ExtFunctionContext& c);
// This and FunctionSumBars carry ids 8032 and 8047, among the window functions; the grouping here
// follows the source files, while the table follows the ids.
int FunctionCross(ExtFunctionContext& c);
int FunctionSumBars(ExtFunctionContext& c);
// Four ids, 8048 to 8051, share this body. The call passes nothing but the context, so whatever
// differs between the four has to be found through c.
int FunctionQuoteDepth(ExtFunctionContext& c);    // BIDPRICE, BIDVOL, ASKPRICE, ASKVOL
int FunctionNoSourceData(ExtFunctionContext& c);  // FINANCE, DYNAINFO

// Built-in functions over windows (WindowFunctions.cpp) and SAR (SarFunctions.cpp).
int FunctionAveDev(ExtFunctionContext& c);
int FunctionCount(ExtFunctionContext& c);
int FunctionDevSq(ExtFunctionContext& c);
int FunctionEma(ExtFunctionContext& c);
// The length at a bar is truncated and held to at least 1: an N of 2.9 gives 2, and 0 gives 1.
// Bars outside N's range take the call's overall length instead.
int FunctionHhv(ExtFunctionContext& c);
int FunctionLlv(ExtFunctionContext& c);
int FunctionSar(ExtFunctionContext& c);
int FunctionSarTurn(ExtFunctionContext& c);
int FunctionRef(ExtFunctionContext& c);
// That overall length can differ from the per-bar one. For an N running -3, -1 the largest value,
// -1, is not above 0 and differs from the first, so the length becomes 1; a constant 0 stays 0.
int FunctionMa(ExtFunctionContext& c);
int FunctionStd(ExtFunctionContext& c);
int FunctionStdP(ExtFunctionContext& c);
int FunctionSum(ExtFunctionContext& c);
int FunctionVarP(ExtFunctionContext& c);
int FunctionVar(ExtFunctionContext& c);
int FunctionSma(ExtFunctionContext& c);

// Extended functions 8400-8465 (ExtendedFunctions.cpp).
int FunctionBeeline(ExtFunctionContext& c);
int FunctionRadial(ExtFunctionContext& c);
int FunctionWireBar(ExtFunctionContext& c);
// Id 8403; FunctionBackSet2 further down is a separate body under 8431, so a change to one does
// not reach the other.
int FunctionBackSet(ExtFunctionContext& c);
int FunctionBarsCount(ExtFunctionContext& c);
int FunctionBarsLast(ExtFunctionContext& c);
int FunctionBarsSince(ExtFunctionContext& c);
int FunctionDma(ExtFunctionContext& c);
int FunctionHhvBars(ExtFunctionContext& c);
int FunctionLlvBars(ExtFunctionContext& c);
// Ids jump from 8409 to 8415 here: 8410 goes to FunctionNoSource, and 8411 to 8414 belong to the
// zig-zag family.
int FunctionForcast(ExtFunctionContext& c);
int FunctionSlope(ExtFunctionContext& c);
int FunctionUpward(ExtFunctionContext& c);
int FunctionDownward(ExtFunctionContext& c);
int FunctionSlowUpCross(ExtFunctionContext& c);
int FunctionSlowDownCross(ExtFunctionContext& c);
int FunctionValueDay(ExtFunctionContext& c);
int FunctionSelfAdd(ExtFunctionContext& c);
int FunctionSin(ExtFunctionContext& c);
int FunctionCos(ExtFunctionContext& c);
int FunctionTan(ExtFunctionContext& c);
int FunctionAsin(ExtFunctionContext& c);
int FunctionAcos(ExtFunctionContext& c);
int FunctionAtan(ExtFunctionContext& c);
int FunctionBackSet2(ExtFunctionContext& c);
int FunctionTowerValue(ExtFunctionContext& c);
int FunctionIntPart(ExtFunctionContext& c);
int FunctionRefLast(ExtFunctionContext& c);
int FunctionRefBegin(ExtFunctionContext& c);
int FunctionValueAverage(ExtFunctionContext& c);
int FunctionBetween(ExtFunctionContext& c);
int FunctionCeiling(ExtFunctionContext& c);
int FunctionFilter(ExtFunctionContext& c);
int FunctionFloor(ExtFunctionContext& c);
int FunctionLongCross(ExtFunctionContext& c);
int FunctionRange(ExtFunctionContext& c);
// Holds 8465, the table's upper bound; a function with a higher id also needs that bound raised,
// or its row is left out.
int FunctionRgb(ExtFunctionContext& c);
// ZIG2, FLOATPERCENT, FLOATTYPE, FLOATCOMMERCE, FLOATCOMMERCETYPE, WINNER, COST, EXTDATA.
int FunctionNoSource(ExtFunctionContext& c);

// The zig-zag family (ZigFunctions.cpp).
int FunctionPeak2(ExtFunctionContext& c);
int FunctionPeakBars2(ExtFunctionContext& c);
int FunctionTrough2(ExtFunctionContext& c);
int FunctionTroughBars2(ExtFunctionContext& c);
// Ids 8439 to 8443 run from here to FunctionTroughBars. The set ending in 2 has no counterpart to
// this one, as ZIG2 is bound to FunctionNoSource.
int FunctionZig(ExtFunctionContext& c);
int FunctionPeak(ExtFunctionContext& c);
int FunctionPeakBars(ExtFunctionContext& c);
int FunctionTrough(ExtFunctionContext& c);
int FunctionTroughBars(ExtFunctionContext& c);

// Drawing and distribution functions (DrawingFunctions.cpp).
int FunctionDrawIcon(ExtFunctionContext& c);
int FunctionDrawLine(ExtFunctionContext& c);
int FunctionDrawText(ExtFunctionContext& c);
int FunctionDeployRef(ExtFunctionContext& c);
int FunctionDeploySum(ExtFunctionContext& c);
int FunctionDeployWin(ExtFunctionContext& c);
int FunctionPolyLine(ExtFunctionContext& c);
int FunctionStickLine(ExtFunctionContext& c);
int FunctionPolyLineValue(ExtFunctionContext& c);
int FunctionPolyLineTime(ExtFunctionContext& c);
// Id 8464, apart from the other drawing functions, which lie between 8446 and 8457.
int FunctionPartLine(ExtFunctionContext& c);
