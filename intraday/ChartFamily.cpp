// The parts of the shared chart-window steps that need no window type.
#include "intraday/ChartFamily.h"

#include <cmath>

#include "chartwnd/ChartView.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/CommonHelpers.h"

COLORREF ChartFamily::Palette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

COLORREF ChartFamily::Scheme(int entry) {
  return CConfig::GetInstance()->GetCurrentColourScheme().colours[std::size_t(entry)];
}

bool ChartFamily::IsLivePrice(float price) {
  // Both sides are rounded to four decimals, so 0.00004 counts as zero while 0.0001 is live; NaN
  // and infinity are refused first.
  return std::isfinite(price) && std::fabs(RoundFloat(4, price) - RoundFloat(4, 0)) > 1e-5f;
}

DWORD ChartFamily::CancelKey(int productId) {
  CodeDictItem dict;
  if (!KLineDataPort().GetOneDict(productId, &dict)) return 0;
  // The first type byte lands lowest: bytes 1, 2, 3 give 0x030201.
  return (DWORD(dict.byType[2]) << 16) | (DWORD(dict.byType[1]) << 8) | DWORD(dict.byType[0]);
}
