// The tick chart's data: the visible ticks read from the tick store around the anchor (with the
// refill from the other side of the data's end and the return to following the newest tick), the
// live price and the reference price, the indicators over the ticks, the pane scales and digits,
// the right blank ticks and the regression tools' price collector.
#include <algorithm>
#include <cmath>

#include "chartbase/KLineDataPort.h"
#include "core/CommonHelpers.h"
#include "drawlines/TickDrawLineMgr.h"
#include "formula/FormularContent.h"
#include "intraday/ChartFamily.h"
#include "intraday/TickWnd.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"

namespace {

// 10^d in single precision by repeated squaring, 1 / 10^|d| for negative d.
float TickDataPowerOfTen(int d) {
  float f = 1.0f, base = 10.0f;
  for (int e = d < 0 ? -d : d; e > 0; e >>= 1) {
    if (e & 1) f *= base;
    base *= base;
  }
  return d < 0 ? 1.0f / f : f;
}

}  // namespace

int CTickWnd::KeptIndex(int index) const {
  return std::clamp(index, m_ticks.firstValid, std::max(m_ticks.firstValid, Last()));
}

BOOL CTickWnd::LoadData(int mode, BOOL newRequest) {
  if (!m_bActive) {
    m_ticks.count = -1;
    return FALSE;
  }
  int n = std::max(GetTickCapacity() - m_nRightBlankTicks, 2);
  if (m_bExtraTick) ++n;
  RequestSlot slot = ChartFamily::NewRequestSlot(*this, newRequest);
  CDetailData* store = CData::GetInstance() ? CData::GetInstance()->GetDetailData() : nullptr;
  if (!store || !store->GetOneDetail(m_nId, m_nAnchorKey, m_bForward ? n : -n, &m_ticks, &slot, newRequest != FALSE, 0,
                                     0.0f, 0.0f) ||
      m_ticks.count <= 0) {
    m_ticks.count = -1;
    return FALSE;
  }
  m_quote.valid = KLineDataPort().GetOneMarket(m_nId, &m_quote) ? 1 : 0;
  if (mode == 0) {
    if (m_ticks.count < n && m_nAnchorKey != -1) {
      // The anchor lies too close to the data's end: fill the screen from the boundary tick's other side.
      m_nSavedAnchorKey = m_nAnchorKey;
      m_bSavedExtraTick = m_bExtraTick;
      m_nAnchorKey = KeyOf(m_bForward ? Last() : First());
      m_bExtraTick = FALSE;
      m_bForward = m_bForward ? FALSE : TRUE;
      return LoadData(1, FALSE);
    }
    if (m_bExtraTick) {
      if (m_bForward) ++m_ticks.windowStart;
      if (--m_ticks.count <= 0) {
        m_ticks.count = -1;
        return FALSE;
      }
    }
  } else {
    m_nAnchorKey = m_nSavedAnchorKey;
    m_bExtraTick = m_bSavedExtraTick;
    m_bForward = m_bForward ? FALSE : TRUE;
  }
  if (KeyOf(Last()) == m_ticks.lastIndex) {
    m_nAnchorKey = -1;
    m_bExtraTick = FALSE;
    m_bForward = FALSE;
  }
  const int category = m_ticks.typeKey[2];
  const bool volumes = category == 1 || category == 2 || category == 3;
  m_fHigh = m_fLow = Tick(First()).price;
  m_fMaxVolume = category == 4 || category == 8 ? 0 : Tick(First()).volume;
  for (int i = First() + 1; i <= Last(); ++i) {
    m_fHigh = std::max(m_fHigh, Tick(i).price);
    m_fLow = std::min(m_fLow, Tick(i).price);
    if (volumes) m_fMaxVolume = std::max(m_fMaxVolume, Tick(i).volume);
  }
  // Only a chart that shows the newest tick takes the live price in.
  if (m_nAnchorKey == -1 && m_quote.valid && ChartFamily::IsLivePrice(m_quote.last)) {
    m_fLow = std::min(m_fLow, m_quote.last);
    m_fHigh = std::max(m_fHigh, m_quote.last);
  }
  m_fReference = m_quote.valid ? m_quote.prevClose : 0;
  for (int i = 1; i < kPaneCount; ++i)
    if (m_panes[std::size_t(i)]->shown) RunSet(m_subSets[std::size_t(i - 1)].get());
  for (int p = 0; p < kPaneCount; ++p) CalcPaneScale(p);
  return TRUE;
}

BOOL CTickWnd::SetTickAnchor(int anchorKey, BOOL extraTick, BOOL forward) {
  if (anchorKey == m_nAnchorKey && bool(extraTick) == bool(m_bExtraTick) && bool(forward) == bool(m_bForward))
    return FALSE;
  m_nAnchorKey = anchorKey;
  m_bExtraTick = extraTick ? TRUE : FALSE;
  m_bForward = forward ? TRUE : FALSE;
  return LoadData(0, TRUE);
}

void CTickWnd::SetRightBlankTicks(int n) {
  const int r = m_nRightBlankTicks;
  if (r < 0) return;
  if (r == 0 && m_nAnchorKey != -1) {
    m_nAnchorKey = -1;
    m_bExtraTick = FALSE;
    m_bForward = FALSE;
    Reload(LoadData(0, TRUE));
    return;
  }
  if (r == 0) {
    m_nRightBlankTicks = n;
    const int m = std::max(1, GetTickCapacity() - n);
    if (!HasTicks() || VisibleCount() < m) {
      m_nRightBlankTicks = 0;
      return;
    }
    SetTickAnchor(KeyOf(First() + VisibleCount() - m), FALSE, TRUE);
    Reload(SetTickAnchor(-1, FALSE, FALSE));
    return;
  }
  if (!HasTicks()) {
    m_nRightBlankTicks = n;
    return;
  }
  if (n == 0) {
    m_nRightBlankTicks = 0;
    // The tick r places before the first visible one, or the earliest the store kept.
    SetTickAnchor(KeyOf(KeptIndex(First() - r)), FALSE, TRUE);
    Reload(SetTickAnchor(-1, FALSE, FALSE));
    return;
  }
  if (r > n) {
    m_nRightBlankTicks = n;
    Reload(SetTickAnchor(KeyOf(Last()), FALSE, FALSE));
    return;
  }
  // n blank ticks while r (no more than n) are set: a plain reload keeping n.
  m_nRightBlankTicks = n;
  Reload(LoadData(0, TRUE));
}

void CTickWnd::CalcPaneScale(int pane) {
  if (pane < 0 || pane >= kPaneCount) return;
  KLinePane& p = *m_panes[std::size_t(pane)];
  if (!p.shown) return;
  double lo = 0, hi = 0;
  const int d = GetPaneDigits(pane);
  if (pane == 0) {
    // Not centred: a whole number of price ticks from the lowest price that is a multiple of 3.
    lo = SnapToDigitsT(m_fLow, d, -1);
    hi = SnapToDigitsT(m_fHigh, d, +1);
    const float span = SnapToDigitsT(float(hi - lo), d, +1);
    const float f = TickDataPowerOfTen(d);
    const int n = RoundNearInt(f * span);
    hi = n % 3 != 0 ? lo + double(n - n % 3 + 3) / f : lo + span;
  } else {
    SubPaneRange(*m_subSets[std::size_t(pane - 1)], m_fMaxVolume, &lo, &hi);
  }
  p.minimum = SnapToDigitsT(float(lo), d, -1);
  p.maximum = SnapToDigitsT(float(hi), d, +1);
  if (m_ppDrawLineMgrs && m_ppDrawLineMgrs[pane]) m_ppDrawLineMgrs[pane]->UpdateLinePoints();
}

int CTickWnd::GetPaneDigits(int pane) const {
  if (pane == 0) return m_nDigits;
  if (pane < 1 || pane >= kPaneCount) return 0;
  const IndicatorResultSet& set = *m_subSets[std::size_t(pane - 1)];
  const CFormularContent* formula = KLineDataPort().FindFormula(set.name);
  if (formula && (set.name == CString(u"AD") || CountsWholeNumbers(formula))) return 0;
  return m_nDigits;
}

void CTickWnd::CollectPricesBetween(int x1, int x2, int field, std::vector<POINT>& out) const {
  if (!m_bData || !m_panes[0]->shown || !HasTicks()) return;
  const int i1 = XToIndex(x1), i2 = XToIndex(x2);
  if (i1 < First() || i2 < First() || i1 > Last() || i2 > Last() || i1 >= i2) return;
  float value = 0;
  for (int i = i1; i < i2; ++i) {
    if (field >= 1 && field <= 3) value = Tick(i).price;
    out.push_back(POINT{LONG(IndexToX(i)), RoundNearInt(float(ValueToY(value, 0)))});
  }
}

void CTickWnd::RecalcSubPanesOnFirstData() {
  CDetailData* store = CData::GetInstance() ? CData::GetInstance()->GetDetailData() : nullptr;
  for (int i = 1; i < kPaneCount; ++i) {
    if (!m_panes[std::size_t(i)]->shown || !m_bData || !HasTicks() || !store) continue;
    IndicatorResultSet* set = m_subSets[std::size_t(i - 1)].get();
    if (store->RunFormula(set->name, &m_ticks, First(), First() + VisibleCount(), set)) {
      m_bFirstDataSeen = 1;
      FillDefaultLineColours(set);
    }
    LayoutSubPaneTitle(set, i, FALSE);
  }
}
