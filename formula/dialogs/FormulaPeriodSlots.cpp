/*
 * Maps between a period kind and its slot by searching the first 14 table entries; where kinds
 * repeat, the lowest slot wins.
 */
#include "formula/dialogs/FormulaPeriodSlots.h"

#include "core/Config.h"

int FormulaPeriodSlotOfKind(int periodKind) {
  const int* table = CConfig::GetInstance()->GetPeriodTable();
  for (int slot = 0; slot < kFormulaPeriodSlotCount; ++slot)
    if (table[slot] == periodKind) return slot;
  return -1;
}

int FormulaPeriodKindOfSlot(int slot) {
  if (slot < 0 || slot >= kFormulaPeriodSlotCount) return 0;
  return CConfig::GetInstance()->GetPeriodTable()[slot];
}
