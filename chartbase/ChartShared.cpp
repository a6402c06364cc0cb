/*
 * Creates the shared chart record on first use and resets it whole.
 */
#include "chartbase/ChartShared.h"

KLineWndShared& GetKLineWndShared() {
  static KLineWndShared shared;
  return shared;
}

void ResetKLineWndShared() { GetKLineWndShared() = KLineWndShared{}; }
