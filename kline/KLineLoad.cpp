// Moving the K-line window through history: scrolling to an anchor, pages, the blank slots right of
// the newest bar, time linkage and the superimposed products.
#include <algorithm>
#include <cstdlib>

#include "chartbase/KLineDataPort.h"
#include "core/UserUsageHabit.h"
#include "kline/KLineWnd.h"
#include "marketdata/DataInterface.h"

bool CKLineWnd::IsDayOrLonger(int kind) {
  return kind == klineperiod::kDay || kind == klineperiod::kCustomDays || kind == klineperiod::kWeek ||
         kind == klineperiod::kMonth || kind == klineperiod::kYear;
}

// Only periods shorter than a day take part. The flag moves to the window that was scrolled last:
// other linked windows with data on the same product lose it.
void CKLineWnd::MarkLinkagePending() {
  if (!m_bLinkage || IsDayOrLonger(m_nPeriod)) return;
  m_bLinkagePending = TRUE;
  for (CKLineWnd* other : GetKLineWndShared().liveWindows)
    if (other != this && other->m_bLinkage && other->m_bData && other->m_nId == m_nId) other->m_bLinkagePending = FALSE;
}

BOOL CKLineWnd::ScrollTo(std::uint32_t anchor, BOOL exclusive, BOOL forward) {
  // An anchor and flags already in force return FALSE without a load, and callers use that to tell
  // whether anything moved. The stored time is signed, so it is cast back for the comparison.
  if (std::uint32_t(m_nAnchorTime) == anchor && bool(m_bExclusive) == bool(exclusive) &&
      bool(m_bForward) == bool(forward))
    return FALSE;
  MarkLinkagePending();
  m_bAlign = FALSE;
  m_nAnchorTime = std::int32_t(anchor);
  m_bExclusive = exclusive ? TRUE : FALSE;
  m_bForward = forward ? TRUE : FALSE;
  // LoadKLines is not handed the anchor, so the members above have to be set before this call.
  return LoadKLines(0, TRUE, TRUE, FALSE);
}

void CKLineWnd::ScrollHalfPageLeft() {
  if (!m_bData || !HasBars()) return;
  // The middle bar is the anchor: a window that starts at 100 with 50 bars anchors on bar 125.
  if (ScrollTo(Bar(m_kline.windowStart + m_kline.count / 2).time, TRUE, FALSE)) BuildCursorInfo();
  ResetPaneTitles();
}

void CKLineWnd::ScrollHalfPageRight() {
  if (!m_bData || !HasBars() || m_kline.atNewest) return;
  if (ScrollTo(Bar(m_kline.windowStart + m_kline.count / 2).time, TRUE, TRUE)) BuildCursorInfo();
  ResetPaneTitles();
}

void CKLineWnd::ScrollPageLeft() {
  if (!m_bData || !HasBars()) return;
  // The first shown bar is the anchor but is itself excluded, so the page to the left does not
  // repeat it.
  if (ScrollTo(Bar(m_kline.windowStart).time, TRUE, FALSE)) BuildCursorInfo();
  ResetPaneTitles();
}

void CKLineWnd::ScrollPageRight() {
  if (!m_bData || !HasBars() || m_kline.atNewest) return;
  if (ScrollTo(Bar(m_kline.windowStart + m_kline.count - 1).time, TRUE, TRUE)) BuildCursorInfo();
  ResetPaneTitles();
}

void CKLineWnd::SetRightBlankBars(int n) {
  if (n == m_nRightBlankBars) return;
  // Fewer blank slots than now: the number is stored and the last shown bar becomes the anchor
  // again, so bars fill the slots that came free.
  if (m_nRightBlankBars > 0 && n < m_nRightBlankBars) {
    m_nRightBlankBars = n;
    if (HasBars()) ScrollTo(Bar(m_kline.windowStart + m_kline.count - 1).time, FALSE, FALSE);
    return;
  }
  // From none (or fewer): back to the newest bars first; at the newest keep the slots free.
  if (HasBars() && !m_kline.atNewest) {
    // Away from the newest bars this call only goes back to them; n is not stored.
    ScrollTo(0, FALSE, FALSE);
    return;
  }
  m_nRightBlankBars = n;
  // The bars that fit beside n blank slots, one at least. With capacity 60 and n = 10 it is 50; a
  // window starting at 200 with 60 bars then anchors on bar 210 and keeps 210 to 259.
  const int c = std::max(GetBarCapacity() - n, 1);
  // Too few bars to fill the rest of the plot: no blank slots are kept.
  if (!HasBars() || m_kline.count < c) {
    m_nRightBlankBars = 0;
    return;
  }
  ScrollTo(Bar(m_kline.windowStart + m_kline.count - c).time, FALSE, TRUE);
}

// --- overlays

void CKLineWnd::SetOverlay(int productId) {
  // A product cannot be laid over itself. Any other one replaces the present overlay and switches
  // the axis to percent, so that two price levels can share it.
  if (!m_bData || productId == m_nId) return;
  m_overlays.clear();
  m_pSelectedOverlay = nullptr;
  m_nCoordinateType = klinetype::kCoordPercent;
  auto entry = std::make_unique<OverlayEntry>();
  entry->productId = productId;
  // A count of -1 marks an entry without bars; LoadOverlayBars returns to it when nothing could be
  // read.
  entry->series.count = -1;
  m_overlays.push_back(std::move(entry));
  LoadOverlayBars(productId, TRUE);
  if (HasBars()) RescalePane(0);
  ResetPaneTitles();
  SetChartInt(m_nChartSlot, u"OverlayID", productId);
}

void CKLineWnd::ClearOverlays() {
  if (m_overlays.empty()) return;
  m_overlays.clear();
  m_pSelectedOverlay = nullptr;
  // Without overlays the axis goes back to prices, and 0 is stored as the overlay's product.
  m_nCoordinateType = klinetype::kCoordPrice;
  if (HasBars()) RescalePane(0);
  ResetPaneTitles();
  SetChartInt(m_nChartSlot, u"OverlayID", 0);
}

void CKLineWnd::RemoveSelectedOverlay() {
  auto it = std::find_if(m_overlays.begin(), m_overlays.end(),
                         [this](const auto& e) { return e.get() == m_pSelectedOverlay; });
  if (!m_pSelectedOverlay || it == m_overlays.end()) return;
  // The selection points into the entry, so it is cleared before the erase frees it.
  m_pSelectedOverlay = nullptr;
  m_overlays.erase(it);
  if (m_overlays.empty()) m_nCoordinateType = klinetype::kCoordPrice;
  if (HasBars()) RescalePane(0);
  ResetPaneTitles();
}

void CKLineWnd::LoadOverlayBars(int productId, BOOL newRequest) {
  auto it = std::find_if(m_overlays.begin(), m_overlays.end(),
                         [productId](const auto& e) { return e->productId == productId; });
  if (it == m_overlays.end()) return;
  OverlayEntry& entry = **it;
  const int d = GetPeriodSeconds(m_nPeriod, CustomN(m_nPeriod));
  // Without a bar length the span cannot be measured: no overlay bars rather than a division by 0.
  if (!m_bActive || !HasBars() || d <= 0) {
    entry.series.count = -1;
    return;
  }
  const int first = m_kline.windowStart, last = first + m_kline.count - 1;
  // The span in whole periods plus two: with d = 60 and times 600 and 1200 it is 20 - 10 + 2 = 12
  // bars.
  int n = int(Bar(last).time / std::uint32_t(d)) - int(Bar(first).time / std::uint32_t(d)) + 2;
  RequestSlot slot;
  if (newRequest) {
    // A new request names the entry's previous request in activeId and takes a fresh id, which the
    // entry remembers for the next time.
    slot.activeId = entry.requestId;
    CodeDictItem dict;
    if (KLineDataPort().GetOneDict(productId, &dict))
      slot.cancelWord = (DWORD(dict.byType[2]) << 16) | (DWORD(dict.byType[1]) << 8) | DWORD(dict.byType[0]);
    slot.nextId = NextMarketRequestId();
    entry.requestId = slot.nextId;
  }
  IKLineDataPort& port = KLineDataPort();
  // Starts at the newest shown bar and goes back one bar at a time, asking for one bar less on
  // each try, until the port delivers. The other product may have no bar at a given time.
  for (int i = last; i >= first && n > 0; --i, --n)
    if (port.GetOneKLine(productId, m_nPeriod, Bar(i).time, -n, &entry.series, &slot, newRequest != FALSE,
                         CustomN(m_nPeriod), 0, false) &&
        entry.series.count > 0)
      return;
  entry.series.count = -1;
}

BOOL CKLineWnd::IsSameWeek(const DateParts& a, const DateParts& b) {
  if (std::abs(a.year - b.year) > 1) return FALSE;
  if (a.year == b.year) {
    const DateParts& early = a.dayOfYear <= b.dayOfYear ? a : b;
    const DateParts& late = a.dayOfYear <= b.dayOfYear ? b : a;
    // Less than seven days apart and no step back in the weekday: weekday 1 and four days later 5
    // is the same week, weekday 5 and three days later 1 is not.
    return late.dayOfYear - early.dayOfYear < 7 && late.weekday >= early.weekday;
  }
  const DateParts& early = a.year < b.year ? a : b;
  const DateParts& late = a.year < b.year ? b : a;
  // Across the turn of the year the gap is counted through December's 31 days: 30 December and 2
  // January give 2 - 30 + 31 = 3.
  return early.month == 12 && late.month == 1 && late.day - early.day + 31 < 7 && late.weekday >= early.weekday;
}
