// The intraday chart's layer 0: background, time axis, the price grid around the previous close
// with prices and percentages, the price and average lines, the last, ask and bid lines with
// their tags, the indicator lines of the price pane and the sub-panes, the sub-pane grids and the
// marks on a selected indicator. The time axis and the price grid are planned first, then drawn.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "chartbase/ChartDrawing.h"
#include "chartbase/ChartPane.h"
#include "chartbase/ChartPanes.h"
#include "chartbase/IndicatorLinePainter.h"
#include "chartbase/KLineDataPort.h"
#include "chartbase/TGraphics.h"
#include "chartwnd/ChartValues.h"
#include "chartwnd/VirtualScreen.h"
#include "controls/ColorManager.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/IndicatorInfo.h"
#include "core/UserUsageHabit.h"
#include "formula/FormularContent.h"
#include "intraday/ChartFamily.h"
#include "intraday/FenShiWnd.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/Pen.h"

namespace {

constexpr COLORREF kPrevCloseLine = RGB(0x47, 0x47, 0x47);
constexpr int kLabelGap = 40;

BOOL FenShiPaintRedUp() { return CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0 ? TRUE : FALSE; }

// The remainder is taken twice because % keeps the sign of a negative hour: -3 gives -3, then 21,
// then 21, while 26 gives 2. Zone shifts may therefore push an hour below 0 or past 23.
int HourOfDay(int h) { return ((h % 24) + 24) % 24; }

CString HourMinute(int hour, int minute) {
  CString text;
  text.Format(u"%02d:%02d", HourOfDay(hour), minute);
  return text;
}

// A value with `digits` decimals; "---" for the no-value pattern; values within 1e-8 of 0 print 0.
CString FenShiPaintPriceText(float value, int digits) {
  if (!std::isfinite(value)) return CString(u"---");
  CString text;
  text.Format(u"%0.*f", std::max(digits, 0), std::fabs(value) < 1e-8f ? 0.0 : double(value));
  return text;
}

}  // namespace

// Works in traded minutes: `acc` counts those of the spans already passed, so a break between
// spans takes no width. With 9:30-11:30 and 13:00-15:00, the second span starts at index 120, the
// x where the first one ended, and 13:30 falls on index 150. Minutes are not wrapped at midnight,
// just the printed hours are, so a span running past midnight must carry an end hour above 23.
TimeAxisPlan PlanIntradayTimeAxis(const std::vector<TradingSpan>& spans, int zoneHours, double step) {
  TimeAxisPlan plan;
  if (spans.empty()) return plan;
  auto xOf = [step](int index) { return RoundNearInt(float(index * step + CFenShiWnd::kAxisWidth)); };
  plan.labels.push_back({CFenShiWnd::kAxisWidth, HourMinute(spans[0].startHour + zoneHours, spans[0].startMinute)});
  plan.lines.push_back(CFenShiWnd::kAxisWidth);
  int lastLabelX = CFenShiWnd::kAxisWidth;
  int acc = 0;
  for (const TradingSpan& span : spans) {
    const int s = span.startHour + zoneHours, e = span.endHour + zoneHours;
    const int start = s * 60 + span.startMinute, end = e * 60 + span.endMinute;
    // Half-hour marks strictly before the span's end, the first after its start.
    int mark = span.startMinute < 30 ? s * 60 + 30 : (s + 1) * 60;
    // A start at 9:15 gives 9:30 as the first mark and a start at 9:30 gives 10:00. The span's own
    // start and end are therefore not drawn here: the end is added after the loop, and it is also
    // the next span's start.
    for (; mark < end; mark += 30) {
      const int x = xOf(mark - start + acc);
      // Only full hours are labelled, and only 40 pixels or more after the last label's left edge.
      // The grid line is added either way, so a narrow chart loses texts but keeps its lines.
      if (mark % 60 == 0 && x - lastLabelX >= kLabelGap) {
        plan.labels.push_back({x, HourMinute(mark / 60, 0)});
        lastLabelX = x;
      }
      plan.lines.push_back(x);
    }
    const int x = xOf(acc + end - start);
    // No full-hour test here, so a session end such as 11:30 can be labelled. It still has to keep
    // the gap, and `lastLabelX` carries over into the next span.
    if (x - lastLabelX >= kLabelGap) {
      plan.labels.push_back({x, HourMinute(e, span.endMinute), true});
      lastLabelX = x;
    }
    plan.lines.push_back(x);
    // Added last, because the marks and the end above need the minutes before this span.
    acc += end - start;
  }
  return plan;
}

// Puts one label and one line at each day's first point. There is no gap test as on the time axis,
// so the labels stay as close together as the days are.
TimeAxisPlan PlanIntradayDayAxis(const std::vector<DayStart>& days, double step) {
  TimeAxisPlan plan;
  for (const DayStart& d : days) {
    const int x = RoundNearInt(float(d.pointsBefore * step + CFenShiWnd::kAxisWidth));
    CString text;
    text.Format(u"%02d/%02d", d.month, d.day);
    plan.labels.push_back({x, text});
    plan.lines.push_back(x);
  }
  return plan;
}

// Each side is divided into fifths of its own distance from the close, so the steps differ if the
// scale is not symmetric. Close 10, low 9 and high 11 give 9.00, 9.20 up to 9.80, then 10, then
// 10.20 up to 11.00. The rows run from low to high: ThinPriceGridRows relies on the scale's ends
// being first and last.
std::vector<PriceGridRow> PlanPriceGrid(float close, double low, double high, int digits) {
  std::vector<PriceGridRow> rows;
  for (int k = 5; k >= 1; --k) rows.push_back({SnapToDigits(float(close - (close - low) * k / 5), digits, 0), -1});
  rows.push_back({close, 0});
  for (int k = 1; k <= 5; ++k) rows.push_back({SnapToDigits(float(close + (high - close) * k / 5), digits, 0), +1});
  return rows;
}

// Greedy choice: a row is kept if it stands at least `gap` from the rows kept before it, so the
// order of the calls is the priority. For ys 100, 90 down to 0 with the close at 50 and a gap of
// 15, rows 50, 100, 0, 70 and 30 stay. A gap of INT_MAX leaves the close's row alone.
std::vector<bool> ThinPriceGridRows(const std::vector<int>& ys, std::size_t close, int gap) {
  std::vector<bool> drawn(ys.size(), false);
  // Also covers an empty list, for which `ys.size() - 1` below would wrap around.
  if (close >= ys.size()) return drawn;
  std::vector<int> kept;
  // The loop below offers the ends a second time. They are then at distance 0 from themselves, so
  // for a positive gap nothing changes and their flag stays set.
  const auto keep = [&](std::size_t k) {
    for (int y : kept)
      if (std::abs(ys[k] - y) < gap) return;
    drawn[k] = true;
    kept.push_back(ys[k]);
  };
  // The close's row, the scale's ends, then the others outward from the close.
  keep(close);
  keep(0);
  keep(ys.size() - 1);
  // `d` runs over the full length because the close need not be in the middle. The two bounds
  // checks let the longer side go on after the shorter one has ended.
  for (std::size_t d = 1; d < ys.size(); ++d) {
    if (d <= close) keep(close - d);
    if (close + d < ys.size()) keep(close + d);
  }
  return drawn;
}

void CFenShiWnd::DrawBackground(CDC* dc) { dc->FillSolidRect(0, 0, m_nWidth, m_nHeight, ChartFamily::Scheme(0)); }

// One loaded day gets clock times, several get a date at each day's start. The lines are drawn
// pane by pane within the plots, so the title rows between them stay free.
void CFenShiWnd::DrawTimeAxis(CDC* dc) {
  if (!m_bData || !HasDays()) return;
  TimeAxisPlan plan;
  if (LoadedDays() == 1) {
    plan = PlanIntradayTimeAxis(m_spans, GetTimeZoneHours(), m_dMinuteStep);
  } else {
    std::vector<DayStart> days;
    int before = 0;
    // The walk goes from the highest index down, which puts day 0 rightmost. `before` sums the
    // points of the days already placed: three days of 240 points start at 0, 240 and 480. A
    // negative count is taken as 0 so that no day starts left of the one before it.
    for (int d = LoadedDays() - 1; d >= 0; --d) {
      const UptrendDayResult& day = m_days->days[std::size_t(d)];
      DateParts parts;
      SplitZoneTime(__int64(day.dayKey), &parts);
      days.push_back({before, parts.month, parts.day});
      before += std::max(day.count, 0);
    }
    plan = PlanIntradayDayAxis(days, m_dMinuteStep);
  }
  CPen pen(PS_SOLID, 1, ChartFamily::Scheme(2));
  CPen* oldPen = dc->SelectObject(&pen);
  for (int x : plan.lines)
    for (int p = 0; p < kPaneCount; ++p) {
      if (!PaneHasRows(*m_panes[std::size_t(p)])) continue;
      dc->MoveTo(x, GetPaneTitleHeight(p));
      dc->LineTo(x, GetPlotBottom(p));
    }
  dc->SelectObject(oldPen);
  // The labels go on the time strip, each whole within the window; without the strip, none.
  if (!m_bTimeStrip) return;
  ChartFont font(dc, 1);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(ChartFamily::Scheme(3));
  for (const AxisLabel& label : plan.labels) {
    const int width = dc->GetTextExtent(label.text).cx;
    if (label.x + width > m_nWidth) continue;
    const int right = label.widened ? m_nWidth + width : m_nWidth;
    RECT r{label.x, m_nTimeStripTop, right, m_nTimeStripTop + 15};
    dc->DrawText(label.text, &r, DT_SINGLELINE | DT_VCENTER);
  }
}

void CFenShiWnd::DrawPriceGrid(CDC* dc) {
  if (!m_bData || !m_panes[0]->shown || !HasDays()) return;
  const int digits = GetPaneDigits(0);
  const float close = PrevClose();
  // A product without a previous day has no grid to centre: no rows and no percentages.
  if (std::fabs(close) < std::pow(10.0, -(digits + 2))) return;
  const KLinePane& pane = *m_panes[0];
  ChartFont font(dc, 1);
  dc->SetBkMode(TRANSPARENT);
  // Measured after the ChartFont above is selected, since this height is both the least distance
  // between rows and the height of the label rectangles.
  const int h = dc->GetTextExtent(CString(u"0")).cy;
  const BOOL redUp = FenShiPaintRedUp();
  const COLORREF rise = CColorManager::GetInstance()->GetRiseColor(redUp);
  const COLORREF fall = CColorManager::GetInstance()->GetFallColor(redUp);
  CPen grid(PS_SOLID, 1, ChartFamily::Scheme(2)), closeLine(PS_SOLID, 1, kPrevCloseLine);
  CPen* oldPen = dc->SelectObject(&grid);
  const std::vector<PriceGridRow> planned = PlanPriceGrid(close, pane.minimum, pane.maximum, digits);
  // A low plot cannot show its eleven rows apart: packed a pixel or two apart they make a band that
  // hides the price line. The rows drawn stand at least a label's height apart (the previous
  // close's first, then the scale's ends, then the others outward); a crowded pane keeps the
  // close's row alone.
  const bool crowded = ChartFamily::IsCrowded(*this, 0);
  std::vector<int> ys;
  std::size_t closeRow = 0;
  for (std::size_t k = 0; k < planned.size(); ++k) {
    ys.push_back(ValueY(planned[k].value, 0));
    if (planned[k].side == 0) closeRow = k;
  }
  // `ys` and `drawn` share the index of `planned`. The loop below then fills `rows` and `labels`
  // in step, so that one index serves both when drawing.
  const std::vector<bool> drawn = ThinPriceGridRows(ys, closeRow, crowded ? INT_MAX : h);
  std::vector<PriceGridRow> rows;
  // A small pane has no room for every row's price and percentage: those that do not fit are left
  // out (both columns alike), never drawn over another, under the last price's tag (on the
  // percentage column) or into the next pane.
  std::vector<ValueAxisRow> labels;
  for (std::size_t k = 0; k < planned.size(); ++k)
    if (drawn[k]) rows.push_back(planned[k]), labels.push_back({ys[k], CString()});
  // The last price's tag is reserved only if it has room, the same condition under which
  // DrawLastPriceLine paints it. Both functions measure it with font 1; another font here would
  // reserve the wrong height.
  std::vector<std::pair<int, int>> taken;
  int lastY = 0;
  RECT tag{};
  CString tagText;
  bool room = false;
  if (LastPriceTag(dc, &lastY, &tag, &tagText, &room) && room) taken.push_back({int(tag.top), int(tag.bottom)});
  FitValueAxisLabels(labels, h, GetPaneTop(0), GetPaneTop(0) + pane.height + 1, taken);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const PriceGridRow& row = rows[k];
    const int y = labels[k].y;
    // The line is drawn even if its label did not fit; only the two texts are skipped.
    dc->SelectObject(row.side == 0 ? &closeLine : &grid);
    dc->MoveTo(kAxisWidth, y);
    dc->LineTo(m_nWidth - 67, y);
    if (!labels[k].labelled) continue;
    CString price, percent;
    COLORREF colour;
    if (row.side == 0) {
      FormatFloatOrDash(price, digits, close, false);
      percent = u"0.00%";
      colour = ChartFamily::Palette(174);
    } else {
      if (row.side < 0) price = FenShiPaintPriceText(row.value, digits);
      else FormatFloatOrDash(price, digits, row.value, false);
      // The percentage has no sign: against a close of 10, both 9 and 11 print 10.00%, and the
      // colour tells the direction. The early return for a close near zero protects this division.
      percent.Format(u"%0.2f%%", std::fabs(row.value - close) * 100.0 / close);
      colour = row.side < 0 ? fall : rise;
    }
    dc->SetTextColor(colour);
    // The bottom is computed as top plus `h`, not as `y + h / 2`, so an odd height loses no pixel:
    // 13 gives y-6 to y+7.
    RECT left{0, y - h / 2, 62, y - h / 2 + h};
    dc->DrawText(price, &left, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOCLIP);
    RECT right{m_nWidth - 62, y - h / 2, m_nWidth, y - h / 2 + h};
    dc->DrawText(percent, &right, DT_SINGLELINE | DT_VCENTER);
  }
  dc->SelectObject(oldPen);
}

void CFenShiWnd::DrawPriceLines(CDC* dc) {
  if (!m_bData || !m_panes[0]->shown || !HasDays() || m_points.empty()) return;
  // The average is the second pass and so lies over the price line where they cross. Points are
  // joined by index, so the line runs on without a gap from one session or day to the next.
  for (bool average : {false, true}) {
    CPen pen(PS_SOLID, 1, ChartFamily::Palette(average ? 76 : 81));
    CPen* old = dc->SelectObject(&pen);
    for (int i = 0; i < PointCount(); ++i) {
      const int y = ValueY(average ? Point(i).average : Point(i).price, 0);
      if (i == 0) dc->MoveTo(PointX(i), y);
      else dc->LineTo(PointX(i), y);
    }
    dc->SelectObject(old);
  }
}

// Shared by the price grid and the last price line, so that the space reserved and the tag drawn
// agree. The caller must have selected font 1 in `dc`. False means there is no last price to show;
// `room` says separately whether the tag can be placed, and is set only on a true return.
bool CFenShiWnd::LastPriceTag(CDC* dc, int* y, RECT* tag, CString* text, bool* room) const {
  if (!m_bData || !m_panes[0]->shown || !HasDays() || m_points.empty()) return false;
  float value;
  // In history mode the last loaded point supplies the value, since the live quote belongs to
  // another day than the one shown.
  if (IsHistoryMode()) {
    value = Point(PointCount() - 1).price;
  } else {
    if (!m_quote.valid || !ChartFamily::IsLivePrice(m_quote.last)) return false;
    value = m_quote.last;
  }
  *y = ValueY(value, 0);
  FormatFloatOrDash(*text, m_nDigits, value, false);
  const CSize size = dc->GetTextExtent(*text);
  *tag = RECT{m_nWidth - 62, *y - size.cy, m_nWidth - 62 + size.cx, *y};
  *room = ChartFamily::KeepLastPriceTag(*this, tag);
  // Added after KeepLastPriceTag, so the placement test works with the bare text width.
  tag->right += 5;
  return true;
}

void CFenShiWnd::DrawLastPriceLine(CDC* dc) {
  ChartFont font(dc, 1);
  int y = 0;
  RECT tag{};
  CString text;
  bool room = false;
  if (!LastPriceTag(dc, &y, &tag, &text, &room)) return;
  // Drawn without looking at `room`: a tag that cannot be placed does not take the line with it.
  ChartFamily::DrawQuoteLines(*this, dc, kAxisWidth, m_nWidth - 67, y);
  dc->SetBkMode(TRANSPARENT);
  if (room) DrawChartTag(dc, tag, text, DT_LEFT);
}

void CFenShiWnd::DrawQuoteTags(CDC* dc) {
  if (!m_bData || !m_panes[0]->shown || !HasDays() || m_points.empty()) return;
  // The quote is named from the customer's side: the price to buy at is the ask, the price to sell
  // at is the bid.
  const float ask = m_quote.buyPrice, bid = m_quote.sellPrice;
  // With a live chart both prices must be usable, otherwise neither tag is drawn. History mode
  // skips this test.
  if (!IsHistoryMode() && (!m_quote.valid || !ChartFamily::IsLivePrice(ask) || !ChartFamily::IsLivePrice(bid))) return;
  ChartFamily::DrawAskBidTags(*this, dc, m_nWidth - kAxisWidth, ask, bid);
}

void CFenShiWnd::DrawIndicatorLines(CDC* dc, IndicatorResultSet* set, int pane) {
  if (!set || pane < 0 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown || !HasDays()) return;
  const int n = PointCount();
  dc->SetBkMode(TRANSPARENT);
  // The first callback supplies volume and amount for a point, the amount being volume times
  // average: 200 at 10.5 gives 2100. HitTestIndicator uses the same product, so a change here must
  // be made there too. The second draws vertical sticks from the value to `zeroY`, with zero
  // itself taking the `down` pen.
  ChartFamily::DrawSetLines(
      *this, dc, set, pane, 0, n,
      [this](int i) {
        const UptrendPoint& p = Point(i);
        return std::pair<float, float>{p.volume, p.volume * p.average};
      },
      [&](const IndicatorLine& line, int from, int to, int zeroY) {
        CPen up(PS_SOLID, 1, ChartFamily::Scheme(8)), down(PS_SOLID, 1, ChartFamily::Scheme(9));
        for (int i = from; i < to; ++i) {
          dc->SelectObject(line.values[i] > 0 ? &up : &down);
          dc->MoveTo(PointX(i), ValueY(float(line.values[i]), pane));
          dc->LineTo(PointX(i), zeroY);
        }
      });
}

void CFenShiWnd::DrawSubPaneGrid(CDC* dc, int pane) {
  if (!m_bData || pane < 1 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown || !HasDays()) return;
  // The test uses the price pane's decimals, not this pane's, so the sub-pane grids disappear
  // together with the price grid.
  if (std::fabs(PrevClose()) < std::pow(10.0, -(GetPaneDigits(0) + 2))) return;
  const KLinePane& p = *m_panes[std::size_t(pane)];
  const IndicatorResultSet& set = *m_subSets[std::size_t(pane - 1)];
  const int digits = GetPaneDigits(pane);
  std::vector<float> levels;
  const IndicatorInfo* info = FindIndicatorInfo(set.name);
  // Levels come from the first source that has some: the indicator's own table, then the formula's
  // horizontal lines, then even steps over the scale.
  if (info && info->levelCount > 0 && info->levels) {
    levels.assign(info->levels, info->levels + info->levelCount);
  } else if (const CFormularContent* formula = KLineDataPort().FindFormula(set.name);
             formula && formula->hLines[0] >= -1e20f) {
    // At most seven lines are taken, and an entry below -1e20 ends the list.
    for (std::size_t i = 0; i < 7 && i < formula->hLines.size() && formula->hLines[i] >= -1e20f; ++i)
      levels.push_back(formula->hLines[i]);
  } else {
    // At least two levels, so that `count - 1` is not zero. A scale of 0 to 100 with a count of 5
    // gives 0, 25, 50, 75 and 100.
    const int count = std::max(p.gridCount, 2);
    for (int i = 0; i < count; ++i) levels.push_back(float(p.minimum + (p.maximum - p.minimum) * i / (count - 1)));
  }
  CPen pen(PS_SOLID, 1, ChartFamily::Scheme(2));
  CPen* oldPen = dc->SelectObject(&pen);
  ChartFont font(dc, 1);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(ChartFamily::Scheme(3));
  const int h = dc->GetTextExtent(CString(u"0")).cy;
  std::vector<ValueAxisRow> rows;
  for (float level : levels) {
    // A fixed level may lie outside the current scale, and the clamp then puts it on the pane's
    // edge. std::clamp needs `minimum` to be no greater than `maximum`.
    const float value = std::clamp(SnapToDigits(level, digits, 0), float(p.minimum), float(p.maximum));
    ValueAxisRow row{ValueY(value, pane), CString()};
    if (info) FormatChartValue(row.text, info->digitsA, value, digits);
    else FormatFloatOrDash(row.text, digits, value, true);
    rows.push_back(row);
  }
  // A small pane has no room for every label: those that do not fit are left out, never drawn
  // over another or into the next pane.
  FitValueAxisLabels(rows, h, GetPaneTop(pane), GetPaneTop(pane) + p.height + 1);
  for (const ValueAxisRow& row : rows) {
    dc->MoveTo(kAxisWidth, row.y);
    dc->LineTo(m_nWidth - 67, row.y);
    if (!row.labelled) continue;
    RECT r{0, row.y - h / 2, 62, row.y - h / 2 + h};
    dc->DrawText(row.text, &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  }
  dc->SelectObject(oldPen);
}

void CFenShiWnd::DrawSelectionMarks(CDC* dc) {
  if (!m_bData || m_nSelectedPane < 0 || m_nSelectedPane >= kPaneCount || !m_pSelectedSet) return;
  if (!m_panes[std::size_t(m_nSelectedPane)]->shown || !HasDays()) return;
  // The last argument grows by 20 for each ten days begun: 1 to 10 days give 20, 11 days give 40.
  ChartFamily::DrawSelectionMarks(*this, dc, 0, PointCount(), 20 * ((LoadedDays() + 9) / 10));
}

void CFenShiWnd::ApplySkinToSplitters() { ColourPaneSplitters(m_panes, CConfig::GetInstance()->IsWhiteStyle()); }
