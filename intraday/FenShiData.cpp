// The intraday chart's data: the days read from the uptrend store, the trading spans that lay the
// shown day out, the minute step, the point list with its running average, the pane scales and
// digits, and the regression tools' price collector.
#include <algorithm>
#include <cmath>

#include "chartbase/KLineDataPort.h"
#include "controls/ColorManager.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/IndicatorInfo.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "drawlines/FenShiDrawLineMgr.h"
#include "formula/FormularContent.h"
#include "intraday/ChartFamily.h"
#include "intraday/FenShiWnd.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/TimeHelpers.h"

namespace {

bool FenShiDataIsStickStyle(int style) { return style == 1 || style == 4 || style == 6; }

bool FenShiDataHasStickLine(const IndicatorResultSet& set) {
  for (int i = 0; i < set.lineCount && i < IndicatorResultSet::kMaxLines; ++i)
    if (FenShiDataIsStickStyle(set.lines[std::size_t(i)].style)) return true;
  return false;
}

}  // namespace

// Gives spans in hours that may pass 24, so that the length is plain end minus start. Without a
// usable spec the result is one span from 3:00 to 27:00, a full 1440 minutes.
std::vector<TradingSpan> BuildTradingSpans(const SessionSpec* spec) {
  std::vector<TradingSpan> out;
  if (!spec || spec->count <= 0) {
    out.push_back({3, 0, 27, 0});
    return out;
  }
  for (int i = 0; i < std::min<int>(spec->count, SessionSpec::kMaxSpans); ++i) {
    const SessionSpan& s = spec->spans[i];
    TradingSpan span{s.startHour, s.startMinute, s.endHour, s.endMinute};
    // An end at or before the start belongs to the next day: 21:00 to 2:30 becomes 21:00 to 26:30,
    // which CountMinuteSlots counts as 330 minutes.
    if (span.endHour * 60 + span.endMinute <= span.startHour * 60 + span.startMinute) span.endHour += 24;
    out.push_back(span);
  }
  return out;
}

int CountMinuteSlots(const std::vector<TradingSpan>& spans, std::span<const int> earlierDayPoints) {
  // Starts at one because the first and last minute both need a slot: 9:30 to 11:30 and 13:00 to
  // 15:00 are 240 minutes, so 241 slots. An earlier day of 241 points raises that to 482.
  int slots = 1;
  for (const TradingSpan& s : spans) slots += (s.endHour - s.startHour) * 60 + s.endMinute - s.startMinute;
  for (int points : earlierDayPoints) slots += std::max(points, 0);
  return slots;
}

BOOL CFenShiWnd::LoadData(BOOL newRequest, BOOL exactDay) {
  // The list points into m_days, which the store is about to fill. Emptying it first means a
  // failed load leaves no old pointers behind.
  m_points.clear();
  if (!m_bActive) {
    m_days->daysCopied = -1;
    return FALSE;
  }
  RequestSlot slot = ChartFamily::NewRequestSlot(*this, newRequest);
  CUptrendData* store = CData::GetInstance() ? CData::GetInstance()->GetUptrendData() : nullptr;
  if (!store || !store->GetUptrend(m_nId, DWORD(m_nShownDay), -m_nDayCount, m_days.get(), &slot, newRequest != FALSE,
                                   exactDay != FALSE) ||
      m_days->daysCopied <= 0) {
    m_days->daysCopied = -1;
    return FALSE;
  }
  ReadLoadedDays();
  return TRUE;
}

BOOL CFenShiWnd::LoadRunningMinute() {
  // Only a one-day chart can take this path; with more days it returns before touching the loaded
  // data.
  if (!m_bActive || LoadedDays() != 1) return FALSE;
  CUptrendData* store = CData::GetInstance() ? CData::GetInstance()->GetUptrendData() : nullptr;
  if (!store || !store->CopyRunningMinute(m_nId, m_days.get())) return FALSE;
  ReadLoadedDays();
  return TRUE;
}

// The order matters. The live price widens the day's range before the scales use it, the spans
// must be known before the minute step, and the pane scales come last because they read the
// indicator sets' ranges.
void CFenShiWnd::ReadLoadedDays() {
  IKLineDataPort& port = KLineDataPort();
  m_quote.valid = port.GetOneMarket(m_nId, &m_quote) ? 1 : 0;
  if (!IsHistoryMode() && m_quote.valid && ChartFamily::IsLivePrice(m_quote.last)) {
    m_days->maxHigh = std::max(m_days->maxHigh, m_quote.last);
    m_days->minLow = std::min(m_days->minLow, m_quote.last);
  }
  m_days->referenceClose = SnapToDigits(m_days->referenceClose, GetPaneDigits(0), 0);
  LoadTradingSpans();
  CalcMinuteStep();
  BuildPointList();
  for (int i = 1; i < kPaneCount; ++i)
    if (m_panes[std::size_t(i)]->shown) RunSet(m_subSets[std::size_t(i - 1)].get());
  for (auto& set : m_mainSets) RunSet(set.get());
  for (int p = 0; p < kPaneCount; ++p) CalcPaneScale(p);
}

void CFenShiWnd::LoadTradingSpans() {
  SessionSpec spec;
  const CData* hub = CData::GetInstance();
  const DWORD day = HasDays() ? m_days->days[0].dayKey : 0;
  const bool found = hub && hub->GetSessionSpec(m_nId, &spec, day);
  m_spans = BuildTradingSpans(found ? &spec : nullptr);
}

void CFenShiWnd::CalcMinuteStep() {
  std::vector<int> earlier;
  // Skips day 0, the newest: earlier days take only the points they have, while the newest gets
  // its whole session even if minutes are still to come.
  for (int d = 1; d < LoadedDays(); ++d) earlier.push_back(m_days->days[std::size_t(d)].count);
  const int slots = CountMinuteSlots(m_spans, earlier);
  m_dMinuteStep = slots > 0 && m_nWidth >= 2 * kAxisWidth ? double(m_nWidth - 2 * kAxisWidth) / slots : 0;
}

void CFenShiWnd::BuildPointList() {
  m_points.clear();
  double sum = 0;
  int count = 0;
  // The average runs over every minute shown, from the oldest day on, without a restart per day.
  for (int d = LoadedDays() - 1; d >= 0; --d) {
    UptrendDayResult& day = m_days->days[std::size_t(d)];
    const int n = std::clamp(day.count, 0, int(day.points.size()));
    for (int i = 0; i < n; ++i) {
      UptrendPoint& point = day.points[std::size_t(i)];
      sum += point.price;
      ++count;
      // A plain mean of prices, not weighted by volume: 10, 11 and 12 give averages of 10, 10.5
      // and 11. It is written into the loaded point itself.
      point.average = float(sum / count);
      // The address holds only while day.points is not resized, so refilling the days calls for a
      // new list.
      m_points.push_back(&point);
    }
  }
}

void CFenShiWnd::CalcPaneScale(int pane) {
  if (pane < 0 || pane >= kPaneCount) return;
  KLinePane& p = *m_panes[std::size_t(pane)];
  if (!p.shown) return;
  double lo = 0, hi = 0;
  if (pane == 0) {
    lo = m_days->minLow;
    hi = m_days->maxHigh;
    for (const auto& set : m_mainSets) {
      if (!set->valid || set->lineCount <= 0) continue;
      lo = std::min(lo, set->minimum);
      hi = std::max(hi, set->maximum);
      // Stick lines pull zero into the range. With a close of 10 the half height is then at least
      // 10, so the scale runs from 0 or below to 20 or above.
      if (FenShiDataHasStickLine(*set)) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
      }
    }
    // Symmetric around the previous close: a half height of a whole number of price ticks that is
    // a multiple of five.
    const double close = PrevClose();
    // With a close of 10.00, a range of 9.88 to 10.07 and two digits, the larger distance is 0.12.
    // Those 12 price ticks go up to 15, so the pane runs from 9.85 to 10.15. An exact multiple of
    // five stays as it is.
    double half = std::max(std::fabs(hi - close), std::fabs(lo - close));
    const int d = GetPaneDigits(0);
    const double f = std::pow(10.0, d);
    half = SnapToDigits(float(half), d, +1);
    double t = half * f;
    const int n = RoundNearInt(float(t));
    if (n % 5 != 0) t = n - n % 5 + 5;
    half = t / f;
    lo = close - half;
    hi = close + half;
  } else {
    SubPaneRange(*m_subSets[std::size_t(pane - 1)], m_days->maxVolume, &lo, &hi);
  }
  const int d = GetPaneDigits(pane);
  // Rounds outward so that the ends of the range stay inside the pane: at two digits 9.853 gives a
  // minimum of 9.85 and 10.147 a maximum of 10.15.
  p.minimum = SnapToDigits(float(lo), d, -1);
  p.maximum = SnapToDigits(float(hi), d, +1);
  // The drawn lines are updated only after the new scale is stored.
  if (m_ppDrawLineMgrs && m_ppDrawLineMgrs[pane]) m_ppDrawLineMgrs[pane]->UpdateLinePoints();
}

int CFenShiWnd::GetPaneDigits(int pane) const {
  if (pane == 0) return m_nDigits;
  if (pane < 1 || pane >= kPaneCount) return 0;
  const IndicatorResultSet& set = *m_subSets[std::size_t(pane - 1)];
  if (set.name == CString(u"AD")) return 0;
  if (CountsWholeNumbers(KLineDataPort().FindFormula(set.name))) return 0;
  return m_nDigits;
}

COLORREF CFenShiWnd::GetValueColor(float value, float reference) const {
  const int k = KLineDataPort().GetSymbolDigits(m_nId);
  // A tenth of the last digit: at two decimals it is 0.001, so a difference of 0.0005 stays
  // neutral while a move of 0.01 gets the rise colour.
  const float t = float(std::pow(10.0, -(k + 1)));
  const BOOL redUp = CUserUsageHabit::GetInstance()->m_nUpDownColorMode;
  if (value - reference > t) return CColorManager::GetInstance()->GetRiseColor(redUp);
  if (value - reference < -t) return CColorManager::GetInstance()->GetFallColor(redUp);
  return CConfig::GetInstance()->GetCurrentColourScheme().colours[36];
}

void CFenShiWnd::CollectPricesBetween(int x1, int x2, int field, std::vector<POINT>& out) const {
  if (!m_bData || !m_panes[0]->shown || !HasDays()) return;
  const int i1 = XToIndex(x1), i2 = XToIndex(x2);
  const int n = PointCount();
  // Both ends must fall on existing points, left before right, or nothing is added. The right end
  // is left out: indexes 10 to 13 add points 10, 11 and 12.
  if (i1 < 0 || i2 < 0 || i1 > n - 1 || i2 > n - 1 || i1 >= i2) return;
  float value = 0;
  for (int i = i1; i < i2; ++i) {
    if (field >= 1 && field <= 3) value = Point(i).price;
    out.push_back(POINT{LONG(i * m_dMinuteStep + kAxisWidth), RoundNearInt(float(ValueToY(value, 0)))});
  }
}

void CFenShiWnd::RecalcSubPanesOnFirstData() {
  CUptrendData* store = CData::GetInstance() ? CData::GetInstance()->GetUptrendData() : nullptr;
  for (int i = 1; i < kPaneCount; ++i) {
    if (!m_panes[std::size_t(i)]->shown || !m_bData || !HasDays() || !store) continue;
    IndicatorResultSet* set = m_subSets[std::size_t(i - 1)].get();
    if (store->RunFormula(set->name, m_days.get(), set)) {
      m_bFirstDataSeen = 1;
      FillDefaultLineColours(set);
    }
    // Runs even when the formula failed, so each shown pane's title is laid out again.
    LayoutSubPaneTitle(set, i, FALSE);
  }
}
