// The K-line window's scales and cursor read-outs: the value axis of every pane, the time strip,
// the cross-cursor lines, the value and time tags, the information box, and the rectangles they
// cover.
#include <algorithm>
#include <cmath>

#include "chartbase/ChartCursor.h"
#include "chartbase/ChartDrawing.h"
#include "chartbase/ChartInput.h"
#include "chartbase/KLineDataPort.h"
#include "chartwnd/ChartValues.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/IndicatorInfo.h"
#include "core/LangPublic.h"
#include "formula/FormularContent.h"
#include "kline/KLineOrderLines.h"
#include "kline/KLineWnd.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Pen.h"

namespace {

constexpr int kStripHeight = 15;
constexpr int kBoxWidth = 60;

COLORREF KLineAxesPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
COLORREF Scheme(int entry) { return CConfig::GetInstance()->GetCurrentColourScheme().colours[std::size_t(entry)]; }

// A chart font of the configuration, made for one painter and freed with it.
struct AxesChartFont {
  explicit AxesChartFont(int index) {
    const LOGFONTW lf = CConfig::GetInstance()->GetFont(index);
    font.CreateFontIndirect(&lf);
  }
  CFont font;
};

// A DC for measuring texts outside painting.
struct MeasureDC {
  // Callers declare the font before this object: destruction runs in reverse, so the old font is
  // selected back before the measured one is freed. A compatible DC of nullptr is a memory DC
  // matching the screen, which gives text sizes without a window.
  explicit MeasureDC(CFont* font) {
    dc.CreateCompatibleDC(nullptr);
    old = dc.SelectObject(font);
  }
  ~MeasureDC() { dc.SelectObject(old); }
  CDC dc;
  CFont* old = nullptr;
};

enum class LabelGroup { kIntraday, kDaily, kWeekly, kMonthly, kYear, kNone };

// Decides how the bars of a period are labelled, for both the time strip and the cursor's time
// tag. A kind that is not listed gives kNone, which means a strip without marks and an empty tag.
// BuildCursorInfo switches over the same kinds on its own, so a new period has to be added there
// too.
LabelGroup GroupOf(int kind) {
  switch (kind) {
    case 35: case 36: case 1: case 2: case 3: case 4: case 37: case 38: case 16: case 17: return LabelGroup::kIntraday;
    case 5: case 15: return LabelGroup::kDaily;
    case 6: return LabelGroup::kWeekly;
    case 7: return LabelGroup::kMonthly;
    case 8: return LabelGroup::kYear;
    default: return LabelGroup::kNone;
  }
}

CString Fmt(const char16_t* format, int a) { return FormatString(format, a); }
CString Fmt(const char16_t* format, int a, int b) { return FormatString(format, a, b); }
CString Fmt(const char16_t* format, int a, int b, int c) { return FormatString(format, a, b, c); }

// Truncates value x 10^d and snaps to the neighbouring whole number within 0.01, then divides.
double RoundAxisValue(double value, int d) {
  // A negative d rounds left of the decimal point: d = -2 gives m = 0.01, so 1234 becomes 12.34,
  // then 12, then 1200.
  const double m = d >= 0 ? std::pow(10.0, d) : 1.0 / std::pow(10.0, -d);
  const double t = value * m;
  double i = std::trunc(t);
  const double fraction = t - i;
  // The snap undoes binary noise that plain truncation would turn into a whole step: 4.35 x 100
  // comes out just under 435, is cut to 434 and is lifted back to 435. A real remainder stays cut,
  // so 4.357 with d = 2 gives 4.35.
  if (fraction > 0.99) i += 1;
  else if (fraction < -0.99) i -= 1;
  return i / m;
}

// "1.50" -> "1.5%", "2.00" -> "2%".
CString PercentLabel(double v) {
  CString text = FormatString(u"%.2f", v);
  // Without a decimal point the loop would eat the zeros of a whole number. With one it stops at
  // the point, so "100.00" goes to "100." and then to "100%".
  if (text.Find(u'.') >= 0) {
    while (text.Right(1) == CString(u"0")) text = text.Left(text.GetLength() - 1);
    if (text.Right(1) == CString(u".")) text = text.Left(text.GetLength() - 1);
  }
  return text + u"%";
}

CString FixedLabel(double v, int d) {
  // Keeps noise around zero from printing a minus sign: -1e-9 with two digits reads "0.00" instead
  // of "-0.00".
  if (std::fabs(v) < 1e-8) v = 0;
  return FormatString(u"%0.*f", std::max(d, 0), v);
}

// The cursor's time tag text of a bar: by the period's label group.
CString TimeTagText(int kind, const DateParts& t) {
  switch (GroupOf(kind)) {
    case LabelGroup::kIntraday: return FormatString(u"%d/%d %02d:%02d", t.month, t.day, t.hour, t.minute);
    case LabelGroup::kDaily:
    case LabelGroup::kWeekly:
    case LabelGroup::kMonthly:
      // The weekday picks one of seven consecutive strings, 6012 to 6018; weekday 3 loads 6015,
      // and the clamp keeps a value outside 0 to 6 from loading an unrelated string.
      return FormatString(u"%d/%d/%d(%s)", t.year, t.month, t.day, LoadLangString(UINT(6012 + std::clamp(t.weekday, 0, 6))));
    case LabelGroup::kYear: return Fmt(u"%d", t.year);
    default: return CString();
  }
}

}  // namespace

// ---------------------------------------------------------------- time strip

std::vector<TimeStripMark> PlanTimeStrip(int periodKind, const std::vector<DateParts>& dates,
                                         const std::vector<int>& centres, int left, int plotRight,
                                         const std::function<int(const CString&)>& textWidth) {
  // Works out the marks without a DC; widths come through textWidth. The lists dates and centres
  // run in parallel, one entry for a shown bar, and an empty or unequal pair gives no marks.
  std::vector<TimeStripMark> marks;
  if (dates.empty() || centres.size() != dates.size()) return marks;
  const LabelGroup group = GroupOf(periodKind);
  const DateParts& first = dates[0];
  CString firstText;
  switch (group) {
    case LabelGroup::kIntraday: firstText = Fmt(u"%d/%d/%d", first.year, first.month, first.day); break;
    case LabelGroup::kDaily:
    case LabelGroup::kWeekly: firstText = Fmt(u"%d/%d", first.year, first.month); break;
    case LabelGroup::kMonthly:
    case LabelGroup::kYear: firstText = Fmt(u"%d", first.year); break;
    default: break;
  }
  int nextFree = left;
  if (!firstText.IsEmpty()) {
    marks.push_back({left, TimeStripMark::kFirstLabel, firstText});
    nextFree = left + textWidth(firstText);
  }
  for (std::size_t i = 1; i < dates.size(); ++i) {
    const DateParts& cur = dates[i];
    const DateParts& prev = dates[i - 1];
    const int cx = centres[i];
    bool boundary = false;
    CString text;
    const bool sameYear = cur.year == prev.year;
    switch (group) {
      case LabelGroup::kIntraday:
        boundary = cur.year != prev.year || cur.month != prev.month || cur.day != prev.day;
        text = sameYear ? Fmt(u"%d/%d", cur.month, cur.day) : Fmt(u"%d/%d/%d", cur.year, cur.month, cur.day);
        break;
      case LabelGroup::kDaily:
        // A week tick does not move nextFree, so the same bar can carry a month mark as well; a
        // tick that would fall under a label's text is left out.
        if (!CKLineWnd::IsSameWeek(cur, prev) && cx >= nextFree) marks.push_back({cx, TimeStripMark::kWeekTick, {}});
        boundary = !sameYear || cur.month != prev.month;
        text = sameYear ? Fmt(u"%d", cur.month) : Fmt(u"%d/%d", cur.year, cur.month);
        break;
      // March to April goes from (3 - 1) / 3 = 0 to (4 - 1) / 3 = 1, so the first April bar is
      // marked "4". The year test catches data that jumps to the same quarter of another year.
      case LabelGroup::kWeekly:
        // Quarters: the quarter index, (month - 1) / 3 (its remainder would differ at every month).
        boundary = !sameYear || (cur.month - 1) / 3 != (prev.month - 1) / 3;
        text = sameYear ? Fmt(u"%d", cur.month) : Fmt(u"%d/%d", cur.year, cur.month);
        break;
      case LabelGroup::kMonthly:
        boundary = !sameYear;
        text = Fmt(u"%d", cur.year);
        break;
      default: break;
    }
    // A boundary under the previous label is dropped, not moved along. With nextFree = 40 a
    // boundary at 30 gets neither tick nor label; one at 55 with a 12 pixel text is placed and
    // moves nextFree to 67.
    if (!boundary || cx < nextFree) continue;
    const int w = textWidth(text);
    // A text that would run past the plot keeps its place in the plan as a bare tick; ending
    // exactly on plotRight still counts as fitting. The text is stored either way, but the painter
    // ignores it for a bare tick.
    marks.push_back({cx, cx + w <= plotRight ? TimeStripMark::kLabelled : TimeStripMark::kTickOnly, text});
    nextFree = cx + w;
  }
  return marks;
}

void CKLineWnd::DrawTimeAxis(CDC* dc) {
  if (!m_bData || !HasBars() || !m_bTimeStrip) return;
  AxesChartFont font(1);
  // The font goes in before PlanTimeStrip runs, because the callback measures with this DC and the
  // plan must use the widths that are drawn.
  CFont* oldFont = dc->SelectObject(&font.font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(Scheme(3));
  const int T = m_nTimeStripTop, left = GetKLineLeftAxisWidth(), plotRight = GetKLinePlotRight();
  std::vector<DateParts> dates(static_cast<std::size_t>(BarCount()));
  std::vector<int> centres(dates.size());
  for (int k = 0; k < BarCount(); ++k) {
    const int i = m_kline.windowStart + k;
    SplitZoneTime(Bar(i).time, &dates[std::size_t(k)]);
    centres[std::size_t(k)] = IndexToX(i) + m_nBarWidth / 2;
  }
  const std::vector<TimeStripMark> marks = PlanTimeStrip(
      m_nPeriod, dates, centres, left, plotRight, [dc](const CString& text) { return int(dc->GetTextExtent(text).cx); });

  CPen border(PS_SOLID, 1, Scheme(4)), grid(PS_SOLID, 1, Scheme(2));
  CPen* oldPen = dc->SelectObject(&border);
  dc->MoveTo(left, T + kStripHeight);
  dc->LineTo(GetKLineValueAxisLeft(), T + kStripHeight);
  dc->MoveTo(left, T);
  dc->LineTo(GetKLineValueAxisLeft(), T);
  dc->SelectObject(&grid);
  for (const TimeStripMark& mark : marks) {
    switch (mark.kind) {
      case TimeStripMark::kFirstLabel: {
        RECT r{left, T, left + GetKLinePlotRight(), T + kStripHeight};
        dc->DrawText(mark.text, &r, DT_SINGLELINE | DT_VCENTER);
        break;
      }
      case TimeStripMark::kWeekTick:
        dc->MoveTo(mark.x, T);
        dc->LineTo(mark.x, T + 4);
        break;
      // The grid line runs through the whole window in three pieces: the strip itself, the plots
      // from the top of pane 0 down to it, and whatever lies below it. The lower piece starts at T
      // + 16, one row under the strip's border.
      case TimeStripMark::kLabelled: {
        dc->MoveTo(mark.x, T);
        dc->LineTo(mark.x, T + kStripHeight);
        dc->MoveTo(mark.x, GetPlotTop(0));
        dc->LineTo(mark.x, T);
        dc->MoveTo(mark.x, T + 16);
        dc->LineTo(mark.x, m_nHeight);
        RECT r{mark.x, T, plotRight, T + kStripHeight};
        dc->DrawText(mark.text, &r, DT_SINGLELINE | DT_VCENTER);
        break;
      }
      case TimeStripMark::kTickOnly:
        dc->MoveTo(mark.x, T);
        dc->LineTo(mark.x, T + kStripHeight);
        break;
    }
  }
  dc->SelectObject(oldPen);
  dc->SelectObject(oldFont);
}

// ---------------------------------------------------------------- value axis

void CKLineWnd::PlanValueAxis(int pane, std::vector<ValueAxisRow>& out) const {
  if (!m_bData || pane < 0 || pane >= kPaneCount || !PaneHasRows(*m_panes[std::size_t(pane)]) || !HasBars()) return;
  const KLinePane& p = *m_panes[std::size_t(pane)];
  const int d = GetPaneDigits(pane, TRUE);
  const IndicatorInfo* info = nullptr;
  const CFormularContent* formula = nullptr;
  if (pane > 0) {
    const CString& name = m_subSets[std::size_t(pane - 1)]->name;
    info = FindIndicatorInfo(name);
    formula = KLineDataPort().FindFormula(name);
  }
  // The grid values, from the pane's grid, the indicator's levels, the formula's axis values or an
  // even split of the range.
  std::vector<double> values;
  if (pane == 0) {
    for (int r = 0; r < p.gridCount; ++r) values.push_back(p.firstGrid + r * p.gridStep);
  } else if (info && info->levelCount > 0 && info->levels) {
    for (int r = 0; r < info->levelCount; ++r) values.push_back(info->levels[r]);
  } else if (formula && formula->hLines[0] >= -1e20f) {
    // At most seven values are read and the list ends at the first one below -1e20, so an unused
    // slot must hold such a value.
    for (int r = 0; r < 7 && formula->hLines[std::size_t(r)] >= -1e20f; ++r) values.push_back(formula->hLines[std::size_t(r)]);
  } else {
    // Four rows over 0 to 30 fall on 0, 10, 20 and 30. A single row sits on the minimum, which
    // also avoids dividing by gridCount - 1 = 0.
    for (int r = 0; r < p.gridCount; ++r)
      values.push_back(p.gridCount > 1 ? p.minimum + r * (p.maximum - p.minimum) / (p.gridCount - 1) : p.minimum);
  }
  for (double value : values) {
    double v = RoundAxisValue(value, d);
    // Rounding or a fixed level can leave the pane's range. Above it the value is pinned to the
    // maximum; below it a main-chart row is dropped while a sub-pane row is pinned to the minimum.
    // The label shows the pinned value: a level of 80 in a pane ending at 75 is drawn and labelled
    // at 75.
    if (v > p.maximum) v = p.maximum;
    if (v < p.minimum) {
      if (pane == 0) continue;
      v = p.minimum;
    }
    const double row = AxisToY(float(v), pane);
    if (!IsDrawable(row)) continue;
    ValueAxisRow line;
    line.y = RoundNearIntK(float(row));
    // The branches depend on what the main chart's axis holds: percent, log10 or plain values. In
    // log mode a row at 2 is labelled 10^2 = 100 with m_nDigits decimals. Sub-panes with a known
    // indicator use its digitsA here, whereas the cursor's tag uses digitsB.
    if (pane == 0 && m_nCoordinateType == klinetype::kCoordPercent) {
      line.text = PercentLabel(v);
    } else if (pane == 0 && m_nCoordinateType == klinetype::kCoordLog) {
      // The rows are log10 values; the user reads prices, as on the cursor tag.
      line.text = FixedLabel(std::pow(10.0, v), m_nDigits);
    } else if (pane == 0) {
      line.text = IsNoValue(float(v)) ? CString(u"---") : FixedLabel(v, d);
    } else if (info) {
      FormatChartValue(line.text, info->digitsA, float(v), m_nDigits);
    } else {
      FormatFloatOrDash(line.text, d, float(v), true);
    }
    out.push_back(line);
  }
}

int CKLineWnd::ValueAxisWidthFor(double low, double high) const {
  AxesChartFont font(1);
  MeasureDC measure(&font.font);
  // Both ends are measured, as the low one can be the wider, for instance with a minus sign. A
  // widest text of 60 pixels asks for 72; kAxisWidth is the floor, and also the answer when
  // neither end is a usable number.
  int widest = 0;
  for (double v : {low, high})
    if (std::isfinite(v) && !IsNoValue(float(v)))
      widest = std::max(widest, int(measure.dc.GetTextExtent(FixedLabel(v, m_nDigits)).cx));
  // Labels start 7 pixels into the axis; the last-price tag adds 5 on the right of its text.
  return std::max(kAxisWidth, widest + 7 + 5);
}

void CKLineWnd::DrawValueAxis(CDC* dc, int pane) {
  std::vector<ValueAxisRow> rows;
  PlanValueAxis(pane, rows);
  if (rows.empty()) return;
  CPen dotted(PS_DOT, 1, Scheme(2));
  CPen* oldPen = dc->SelectObject(&dotted);
  AxesChartFont font(1);
  CFont* oldFont = dc->SelectObject(&font.font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(KLineAxesPalette(51));
  const int axisLeft = GetKLineValueAxisLeft();
  // A partial repaint (a cross-hair move) touches a row or two: the rest are neither written
  // into the layer nor laid out.
  RECT clip{};
  dc->GetClipBox(&clip);
  auto reaches = [&](const RECT& r) { return !m_pScreen || m_pScreen->PaintReaches(dc, this, r); };
  // A label's height is the font's: measured once, not each label's width with it.
  TEXTMETRICW tm{};
  dc->GetTextMetrics(&tm);
  const int h = int(tm.tmHeight);
  // A small pane has no room for every label: those that do not fit are left out, never drawn
  // over another, under the last price's tag or into the next pane.
  std::vector<std::pair<int, int>> taken;
  RECT tag{};
  if (pane == 0 && GetLastPriceTag(dc, &tag)) taken.push_back({int(tag.top), int(tag.bottom)});
  FitValueAxisLabels(rows, h, GetPaneTop(pane), GetPaneBottom(pane) + 1, taken);
  for (const ValueAxisRow& row : rows) {
    // Drawn ahead of the clip test below: that test covers the axis strip, whereas this line
    // crosses the plot and is still needed when the repaint stays left of the axis.
    DrawDashedRowInPaint(dc, pane == 0 ? 2 : 0, GetKLineLeftAxisWidth(), GetKLinePlotRight(), row.y, Scheme(2), 0);
    // The tick and the label (one line, centred on the row) stay within two text heights of it.
    const RECT label{axisLeft, row.y - 2 * h, m_nWidth, row.y + 2 * h + 1};
    if (clip.right <= axisLeft || label.bottom <= clip.top || label.top >= clip.bottom || !reaches(label)) continue;
    dc->MoveTo(axisLeft, row.y);
    dc->LineTo(axisLeft + 4, row.y);
    if (!row.labelled) continue;
    RECT r{axisLeft + 7, row.y - h / 2, GetKLineValueAxisRight(), row.y - h / 2 + h};
    dc->DrawText(row.text, &r, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
  }
  dc->SelectObject(oldFont);
  dc->SelectObject(oldPen);
}

// ---------------------------------------------------------------- cursor read-outs

CursorTags CKLineWnd::GetCursorTags() const {
  // Serves both the painter and the invalidation: DrawCursorLabels draws in these rectangles and
  // CollectCursorLabelRects hands them out. The tags need the mouse in a plot area (part 3);
  // switching the cross cursor off does not hide them.
  CursorTags tags;
  int pane = 0, part = 0;
  if (!m_bData || !HasBars() || !m_bMouseInside || !HitTest(m_nMouseX, m_nMouseY, &pane, &part) || part != 3)
    return tags;
  const int k = XToIndex(m_nMouseX);
  const bool onBar = k >= m_kline.windowStart && k < m_kline.windowStart + BarCount();
  const bool dragging = m_pOrderLines && m_pOrderLines->m_bDragging;
  tags.pane = pane;
  // While an order line is dragged the value stays on show even beyond the last bar; the time tag
  // needs a bar to read its time from.
  tags.valueShown = onBar || dragging;
  tags.timeShown = onBar && m_bTimeStrip;
  AxesChartFont font(1);
  MeasureDC measure(&font.font);
  if (tags.valueShown) {
    const float v = YToValue(m_dMouseY >= 0 ? m_dMouseY : m_nMouseY, pane);
    const IndicatorInfo* info = pane > 0 ? FindIndicatorInfo(m_subSets[std::size_t(pane - 1)]->name) : nullptr;
    if (info) FormatChartValue(tags.valueText, info->digitsB, v, m_nDigits);
    else FormatFloatOrDash(tags.valueText, m_nDigits, v, true);
    const CSize size = measure.dc.GetTextExtent(tags.valueText);
    const int x = GetKLineValueAxisLeft() + 7;
    // The text sits above the cursor's row and is shifted, not cut, when it would leave the plot.
    // With the plot starting at row 20, a 14 pixel text at mouse row 25 covers 11 to 25 and moves
    // down 9 rows, to 20 to 34.
    RECT r{x, m_nMouseY - int(size.cy), x + int(size.cx), m_nMouseY};
    if (r.top < GetPlotTop(pane)) OffsetRect(&r, 0, GetPlotTop(pane) - r.top);
    else if (r.bottom > GetPlotBottom(pane)) OffsetRect(&r, 0, GetPlotBottom(pane) - r.bottom);
    // The padding is added after the shift; ValueAxisWidthFor counts the same 5 pixels, so the two
    // have to change together.
    r.right += 5;
    tags.valueRect = r;
  }
  if (tags.timeShown) {
    DateParts t;
    SplitZoneTime(Bar(k).time, &t);
    tags.timeText = TimeTagText(m_nPeriod, t);
    const CSize size = measure.dc.GetTextExtent(tags.timeText);
    const int T = m_nTimeStripTop;
    RECT r{m_nMouseX, T - 1, m_nMouseX + int(size.cx), T - 1 + int(size.cy)};
    if (r.right > GetKLinePlotRight()) OffsetRect(&r, GetKLinePlotRight() - r.right, 0);
    r.right += 5;
    tags.timeRect = r;
  }
  return tags;
}

void CKLineWnd::DrawCursorLabels(CDC* dc) {
  const CursorTags tags = GetCursorTags();
  if (!tags.valueShown && !tags.timeShown) return;
  AxesChartFont font(1);
  CFont* oldFont = dc->SelectObject(&font.font);
  dc->SetBkMode(TRANSPARENT);
  if (tags.valueShown) DrawChartTag(dc, tags.valueRect, tags.valueText, DT_CENTER);
  if (tags.timeShown) DrawChartTag(dc, tags.timeRect, tags.timeText, DT_CENTER);
  dc->SelectObject(oldFont);
}

void CKLineWnd::DrawCursorLines(CDC* dc) {
  int pane = 0, part = 0;
  if (!m_bData || !HasBars() || !m_bMouseInside || !m_bCrossCursor || !HitTest(m_nMouseX, m_nMouseY, &pane, &part) ||
      part != 3)
    return;
  DrawChartCrossLines(dc, m_nMouseX, m_nMouseY, GetKLineLeftAxisWidth(), GetKLinePlotRight() - 1, GetPaneTop(0),
                      m_nHeight - 1);
}

int CKLineWnd::GetCursorBoxWidth() {
  // A move asks for the width several times (the old and new places, the origin, the drawing)
  // with the same rows: the rows are measured again only when their texts change.
  bool same = m_boxWidthTexts.size() == m_cursorRows.size();
  for (std::size_t i = 0; same && i < m_cursorRows.size(); ++i) same = m_boxWidthTexts[i] == m_cursorRows[i].first;
  // The test for a width above 0 forces a first measurement even when the rows and the remembered
  // texts are both empty.
  if (same && m_boxWidth > 0) return m_boxWidth;
  // 60 pixels, wider when a row would not fit: a clipped price or date would read wrong.
  MeasureDC measure(&m_titleFont);
  int width = kBoxWidth;
  m_boxWidthTexts.clear();
  for (const auto& row : m_cursorRows) {
    width = std::max(width, int(measure.dc.GetTextExtent(row.first).cx) + 6);
    m_boxWidthTexts.push_back(row.first);
  }
  m_boxWidth = width;
  return width;
}

void CKLineWnd::GetCursorBoxOrigin(POINT* out, int kind) {
  if (kind != 0) {
    *out = POINT{GetKLineValueAxisLeft(), GetPaneTop(0)};
    return;
  }
  const int width = GetCursorBoxWidth();
  const int left = GetKLineLeftAxisWidth(), right = GetKLinePlotRight() - width;
  // The last side is an input as well as the result, so asking for the origin can change
  // m_bInfoBoxLeft. Here right is the left edge of a box that ends at the plot's right edge.
  m_bInfoBoxLeft = CursorBoxOnLeft(m_bInfoBoxLeft, m_nMouseX, left, right, width) ? TRUE : FALSE;
  *out = POINT{m_bInfoBoxLeft ? left : right, GetPaneTop(0)};
}

// The box is drawn when the cursor is on a shown bar of a plot area with the cross cursor on.
static bool CursorOnBar(const CKLineWnd& w) {
  int pane = 0, part = 0;
  if (!w.m_bData || !w.HasBars() || !w.m_bMouseInside || !w.m_bCrossCursor ||
      !w.HitTest(w.m_nMouseX, w.m_nMouseY, &pane, &part) || part != 3)
    return false;
  const int k = w.XToIndex(w.m_nMouseX);
  return k >= w.m_kline.windowStart && k < w.m_kline.windowStart + w.BarCount();
}

void CKLineWnd::DrawCursorInfo(CDC* dc) {
  if (!CursorOnBar(*this)) return;
  m_nInfoBoxKind = 0;
  DrawCursorInfoBox(dc);
}

void CKLineWnd::DrawCursorInfoBox(CDC* dc) {
  // The rows come from BuildCursorInfo, which must have run for the current bar. GetCursorBoxWidth
  // measures in this same font.
  CFont* oldFont = dc->SelectObject(&m_titleFont);
  POINT at{};
  GetCursorBoxOrigin(&at, m_nInfoBoxKind);
  const int width = GetCursorBoxWidth();
  DrawChartCursorBox(dc, at, width, width, m_cursorRows);
  dc->SelectObject(oldFont);
}

// ---------------------------------------------------------------- collectors

void CKLineWnd::CollectCursorLabelRects(std::vector<RECT>& out) {
  // The tags' own rectangles (the painter's), so a tag never leaves pixels behind.
  const CursorTags tags = GetCursorTags();
  if (tags.valueShown) out.push_back(tags.valueRect);
  if (tags.timeShown) out.push_back(tags.timeRect);
}

void CKLineWnd::CollectCursorBoxRect(std::vector<RECT>& out) {
  if (!CursorOnBar(*this)) return;
  // 0 marks the height as not yet measured; after that it is kept, so a change of m_titleFont has
  // to reset it.
  if (m_boxRowHeight == 0) {
    MeasureDC measure(&m_titleFont);
    m_boxRowHeight = int(measure.dc.GetTextExtent(u"0").cy);
  }
  const int rowHeight = m_boxRowHeight;
  POINT at{};
  GetCursorBoxOrigin(&at, m_nInfoBoxKind);
  out.push_back(RECT{at.x, at.y, at.x + GetCursorBoxWidth(), at.y + rowHeight * int(m_cursorRows.size())});
}

void CKLineWnd::CollectCursorRects(std::vector<RECT>& out) {
  if (!m_bMouseInside) return;
  // The cross hair's row and column; the tags have their own rectangles (CollectCursorLabelRects).
  const int top = GetPaneTop(0);
  out.push_back(RECT{GetKLineLeftAxisWidth(), m_nMouseY, GetKLinePlotRight(), m_nMouseY + 1});
  out.push_back(RECT{m_nMouseX, top, m_nMouseX + 1, top + m_nHeight - 1});
}

void CKLineWnd::CollectBandRects(std::vector<RECT>& out) {
  if (!m_bData || !HasBars() || !m_bBandSelecting) return;
  AppendBandEdges(out, m_ptBandStart, m_ptBandCurrent);
}
