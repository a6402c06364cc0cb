/*
 * Resets order records and copies a position into its display record, converting the id to text
 * and the symbol to GBK bytes. A null argument makes either helper do nothing.
 */
#include "platform/netmoor/CommTools.h"

#include <string>

#include "platform/win/CodePage.h"

void CCommTools::ZeroStruct(VRM2_DATA_ORDER* order) {
  if (order) *order = VRM2_DATA_ORDER{};
}

void CCommTools::CopyStruct(VRM2_CHICANG_INDENT* record, const _st_Data2_Pos* position) {
  if (!record || !position) return;
  // Unsigned: ids above 2^31 must keep the key the store and the message lines look up.
  const std::string id = std::to_string(position->PositionId);
  // Decimal digits are ASCII, so widening each byte gives correct UTF-16 text.
  record->key = CString(std::u16string(id.begin(), id.end()));
  record->symbol = WideToGbk(position->symbol.Str());
  record->volume = position->volume;
  record->openPrice = position->openPrice;
  record->openTime = position->openTime;
  record->swap = position->swap;
  record->commission = position->commission;
  record->direction = position->direction;
  record->stopLoss = position->StopLoss;
  record->takeProfit = position->TakeProfit;
}
