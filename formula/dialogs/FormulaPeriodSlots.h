// The chart periods a formula keeps per-period values and usable flags for: the first 14 kinds of
// the configuration's period table, in table order. The parameter dialog, the usable-period dialog
// and the editor read this one table, so a slot means the same chart period everywhere.
#pragma once

inline constexpr int kFormulaPeriodSlotCount = 14;

// The slot of a chart period kind (its position among the first 14 kinds of the configuration's
// table); -1 for a kind not among them.
int FormulaPeriodSlotOfKind(int periodKind);
// The period kind of slot 0..13; 0 for any other slot.
int FormulaPeriodKindOfSlot(int slot);
