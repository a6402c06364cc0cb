// CCommTools: record helpers of the session library for the order dialogs and the position upkeep:
// clearing an order before it is filled, and building a position's display record.
#pragma once

#include "platform/wire/SessionRecords.h"

class CCommTools {
 public:
  // Every field of the order back to 0 or empty.
  static void ZeroStruct(VRM2_DATA_ORDER* order);
  // Fills the display record from the position: key (the position id as unsigned decimal text),
  // symbol (ANSI), volume, open price, open time, swap, commission, direction, stop-loss and
  // take-profit. The fields the program computes (margin, profit, total, conversion value,
  // product) are left as they are.
  static void CopyStruct(VRM2_CHICANG_INDENT* record, const _st_Data2_Pos* position);
};
