// The tick chart's layer 2: the sub-pane titles with their check boxes, the band rectangle, the
// value and time tags at the cursor, the cross hair and the cursor box with its rows; the title
// layout, selection by pointing at lines, and the rectangles a mouse move repaints.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "chartbase/ChartDrawing.h"
#include "chartbase/ChartPanes.h"
#include "chartbase/HitGeometry.h"
#include "chartbase/KLineDataPort.h"
#include "chartwnd/ChartValues.h"
#include "chartwnd/VirtualScreen.h"
#include "chartwnd/ZhiBiaoSwitchWnd.h"
#include "controls/ColorManager.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/IndicatorInfo.h"
#include "core/LangPublic.h"
#include "core/PriceColor.h"
#include "formula/FormularContent.h"
#include "intraday/ChartFamily.h"
#include "intraday/TickWnd.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "platform/panelix/ImageObj.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Pen.h"

namespace {

constexpr int kTickTitlesHitDistance = 5;
constexpr int kTickTitlesBoxWidth = 65;
constexpr COLORREF kTickTitlesPercentCaption = 0x1F8EC7;

// A reference price the change can be measured against: a number that is not zero at four decimals.
bool HasReference(float reference) {
  // The tolerance lies below the smallest rounded step of 0.0001, so 0.00004 counts as zero and
  // 0.0001 as a reference. BuildCursorInfo divides by the reference and relies on this test.
  return std::isfinite(reference) && std::fabs(RoundFloat(4, reference) - RoundFloat(4, 0)) > 1e-5f;
}

CString TickTitlesHourMinute(DWORD time) {
  DateParts t;
  if (time != 0) SplitZoneTime(__int64(time), &t);
  return FormatString(u"%02d:%02d", t.hour, t.minute);
}

RECT TickTitlesNormalised(POINT a, POINT b) {
  // A drag may run in any direction, so the corners are sorted to give left <= right and top <=
  // bottom.
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

// --- titles

int CTickWnd::TitleIndex() const {
  // With the cross cursor on, the titles follow the tick under the mouse; a position before the
  // first or beyond the last visible tick falls back to the last one.
  if (m_bCrossCursor) {
    const int i = XToIndex(m_dMouseX);
    if (i >= First() && i <= Last()) return i;
  }
  return Last();
}

CString CTickWnd::LineValueText(const IndicatorResultSet& set, const IndicatorLine& line, int at) const {
  // A tick outside the line's half-open range, or one without a stored value, leaves just the
  // name. These tests must precede the array access on the next line.
  if (at < line.begin || at >= line.end || !line.values || at >= line.valueCount) return line.name;
  const float v = float(line.values[at]);
  CString value;
  // An indicator with its own info is formatted by its digitsB setting; the others use the
  // product's decimals.
  if (const IndicatorInfo* info = FindIndicatorInfo(set.name)) FormatChartValue(value, info->digitsB, v, m_nDigits);
  else FormatFloatOrDash(value, m_nDigits, v, true);
  return FormatString(u"%s:%s", line.name.GetString(), value.GetString());
}

void CTickWnd::LayoutSubPaneTitle(IndicatorResultSet* set, int pane, BOOL keepFlags) {
  // The range test on `pane` comes before the lookup in m_panes, and pane 0 is refused because it
  // has no entry in m_subSets.
  if (!m_bData || !set || pane < 1 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown) return;
  ChartFamily::LayOutTitleButtons(*this, set, pane, keepFlags, GetTickLeftAxisWidth(), GetPlotRight(), HasTicks(), true);
}

void CTickWnd::DrawSubPaneTitle(CDC* dc, IndicatorResultSet* set, int pane) {
  if (!m_bData || !set || pane < 1 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown) return;
  // The shared drawing gets what is specific to ticks through two callables: the text of a line's
  // value, and a tick's volume paired with its amount, volume times price.
  ChartFamily::DrawSubPaneTitle(
      *this, dc, set, pane, GetTickLeftAxisWidth(), GetPlotRight(), HasTicks(),
      [this](const IndicatorResultSet& s, const IndicatorLine& line, int at) { return LineValueText(s, line, at); },
      [this](int at) { return std::pair<float, float>{Tick(at).volume, Tick(at).volume * Tick(at).price}; });
}

// --- the cursor

bool CTickWnd::CursorInPlot(int* pane, int* index) const {
  if (!m_bData || !HasTicks() || !m_bCrossCursor) return false;
  int p = 0, part = 0;
  // Part 2 is the plot itself; HitTest reports 0 for the value axis and 1 for the title row, where
  // no cross hair is wanted.
  if (!HitTest(m_nMouseX, m_nMouseY, &p, &part) || part != 2) return false;
  const int i = XToIndex(m_dMouseX);
  // The plot can reach beyond the last tick, because blank slots may be kept at the right, so the
  // index needs its own check before it is used to fetch a tick.
  if (i < First() || i > Last()) return false;
  if (pane) *pane = p;
  if (index) *index = i;
  return true;
}

bool CTickWnd::CursorTagRects(CDC* dc, bool painted, RECT* value, CString* valueText, RECT* time,
                              CString* timeText) const {
  int pane = 0, i = 0;
  // On failure the output rectangles and texts are left untouched, so the caller must not use them
  // after a false result.
  if (!CursorInPlot(&pane, &i)) return false;
  ChartFamily::CursorValueText(*this, pane, valueText);
  // The text is measured with the font selected in `dc`. The tag then sits with its bottom at the
  // mouse: a text 14 high at y 100 spans 86 to 100 before KeepInPlot adjusts it.
  const CSize size = dc->GetTextExtent(*valueText);
  const int plotRight = GetPlotRight();
  // Painted in the value-axis column; collected at the plot's right edge, inside the cross
  // hair's value-tag area, which keeps the painted one clean.
  *value = painted ? RECT{GetValueAxisLeft() + 3, m_nMouseY - size.cy, GetValueAxisLeft() + 3 + size.cx, m_nMouseY}
                   : RECT{plotRight - size.cx, m_nMouseY - size.cy, plotRight, m_nMouseY};
  ChartFamily::KeepInPlot(*this, pane, value);
  *timeText = TickTitlesHourMinute(Tick(i).time);
  *time = ChartFamily::PlaceTimeTag(*this, dc, *timeText, m_nMouseX, m_nTimeStripTop, kTimeStripHeight, plotRight);
  return true;
}

void CTickWnd::DrawCursorTags(CDC* dc) {
  // Passes painted = true, while CollectCursorTagRects passes false. Both go through
  // CursorTagRects, so a change to the tag's size or text reaches painting and repainting
  // together.
  ChartFamily::DrawCursorTags(dc, [this](CDC* on, RECT* value, CString* valueText, RECT* time, CString* timeText) {
    return CursorTagRects(on, true, value, valueText, time, timeText);
  });
}

void CTickWnd::DrawCrossHair(CDC* dc) {
  if (!CursorInPlot(nullptr, nullptr)) return;
  DrawChartCrossLines(dc, m_nMouseX, m_nMouseY, GetTickLeftAxisWidth(), GetPlotRight() - 1, 0, m_nHeight - 1);
}

void CTickWnd::DrawCursorInfo(CDC* dc) {
  if (!CursorInPlot(nullptr, nullptr)) return;
  DrawInfoBox(dc);
}

void CTickWnd::GetInfoBoxPos(POINT* out) {
  // The right limit is reduced by the box width, so a box whose left edge is at that limit still
  // ends at the plot's right edge.
  ChartFamily::PlaceInfoBox(*this, out, GetTickLeftAxisWidth(), GetPlotRight() - kTickTitlesBoxWidth);
}

void CTickWnd::DrawInfoBox(CDC* dc) {
  // The outline is a pixel narrower than the rows and the collected rectangle.
  ChartFamily::DrawInfoBox(dc, m_infoRows, kTickTitlesBoxWidth, kTickTitlesBoxWidth - 1, [this] {
    POINT at{};
    GetInfoBoxPos(&at);
    return at;
  });
}

void CTickWnd::BuildCursorInfo() {
  // Clearing first means that a cursor outside the plot leaves no rows. The rows are stored texts
  // which DrawInfoBox only paints, so this has to run again after the cursor or the data changes.
  m_infoRows.clear();
  int i = 0;
  if (!CursorInPlot(nullptr, &i)) return;
  const TickRecord& t = Tick(i);
  const COLORREF label = ChartFamily::Palette(57);
  const bool reference = HasReference(m_fReference);
  const COLORREF noReference = ChartFamily::Scheme(36);
  // Price, change and percentage share one colour, taken from the price against the reference;
  // without a usable reference all three get the neutral colour.
  const COLORREF valueColour = reference ? GetPriceColor(2, t.price, m_fReference) : noReference;
  auto add = [this](CString text, COLORREF colour) { m_infoRows.push_back({std::move(text), colour}); };
  CString price, change;
  FormatFloatOrDash(price, m_nDigits, t.price, false);
  add(LoadLangString(6108), ChartFamily::Palette(56));
  add(m_ticks.name, label);
  add(LoadLangString(6025), label);
  add(TickTitlesHourMinute(t.time), label);
  add(LoadLangString(6026), label);
  add(price, valueColour);
  add(LoadLangString(6109), label);
  if (reference) {
    // With a reference of 200 and a price of 203 the change is 3 and the percentage below is
    // 1.50%.
    FormatFloatOrDash(change, m_nDigits, t.price - m_fReference, true);
    add(change, valueColour);
  } else {
    add(CString(u"---"), noReference);
  }
  add(LoadLangString(6110), kTickTitlesPercentCaption);
  if (reference) add(FormatString(u"%.2f%%", double(t.price - m_fReference) * 100.0 / m_fReference), valueColour);
  else add(CString(u"---"), noReference);
  const int category = m_ticks.typeKey[2];
  // These are the types HasTickVolumeColumn also excludes. Their box ends here with ten rows,
  // caption and value in turn; the others go on to fourteen.
  if (category == 4 || category == 8) return;
  CString volume, amount;
  FormatVolume(volume, t.volume);
  // The amount is not read from the record but computed as volume times price, as in the title and
  // the bar hit test.
  FormatVolumeOrDash(amount, t.volume * t.price);
  add(LoadLangString(6027), label);
  add(volume, label);
  // Categories other than 1 caption the amount as 2 and 3 do.
  add(LoadLangString(category == 1 ? 6111 : 6112), label);
  add(amount, label);
}

// --- the band

void CTickWnd::DrawBandRect(CDC* dc) {
  if (!m_bBand || !m_bData || !HasTicks()) return;
  const RECT r = TickTitlesNormalised(m_ptBandStart, m_ptBandCurrent);
  CPen pen(PS_SOLID, 1, ChartFamily::Palette(58));
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  // GDI leaves out the right and bottom edges of a rectangle, so one is added: a band from 10 to
  // 20 is passed as 10 to 21 and its outline falls on pixel 20.
  dc->Rectangle(r.left, r.top, r.right + 1, r.bottom + 1);
  // The old brush and pen go back before `pen` is destroyed, since a GDI object must not be
  // deleted while it is selected in a device context.
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

void CTickWnd::CollectBandRects(std::vector<RECT>& out) {
  if (!m_bBand || !m_bData || !HasTicks()) return;
  // The guard above matches the one in DrawBandRect, so edges are collected under the same
  // conditions in which the band is drawn.
  AppendBandEdges(out, m_ptBandStart, m_ptBandCurrent);
}

// --- selection

void CTickWnd::SelectAt(int x, int y) {
  // The old selection is dropped before any test, so pointing at an empty spot deselects.
  // m_pSelectedSet only borrows a set owned by m_subSets.
  m_nSelectedPane = -1;
  m_pSelectedSet = nullptr;
  if (!m_bData || !HasTicks()) return;
  int pane = 0, part = 0;
  // The pane is the stored pointer's; the lines are tested at the point given.
  if (!HitTest(m_nMouseX, m_nMouseY, &pane, &part) || pane < 1) return;
  // Sub-panes count from 1 and m_subSets from 0, so pane 1 uses entry 0. The return above for
  // panes below 1 keeps the index valid.
  IndicatorResultSet* set = m_subSets[std::size_t(pane - 1)].get();
  if (HitTestIndicator(set, pane, x, y)) {
    m_nSelectedPane = pane;
    m_pSelectedSet = set;
  }
  // The pane becomes current even when no line was hit; SetSubChartIndicator later puts its
  // indicator there.
  m_nCurrentSubPane = pane;
  if (m_pSwitchWnd) m_pSwitchWnd->Rebuild();
}

BOOL CTickWnd::HitTestIndicator(IndicatorResultSet* set, int pane, int x, int y) {
  if (!m_bData || !set || pane < 1 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown || !HasTicks()) return FALSE;
  // `end` is exclusive, as are the ends of the ranges below.
  const int first = First(), end = First() + VisibleCount();
  const int zeroY = ValueY(0, pane);
  auto near = [x, y](int x1, int y1, int x2, int y2) { return PointToSegmentDistance(x, y, x1, y1, x2, y2) <= kTickTitlesHitDistance; };
  const bool volumeSet = ChartFamily::IsVolumeSet(set->name);
  // Lines hidden by their check box can be pointed at too.
  for (int j = 0; j < set->lineCount && j < IndicatorResultSet::kMaxLines; ++j) {
    const IndicatorLine& line = set->lines[std::size_t(j)];
    const int from = std::max(first, line.begin);
    // The range is cut to the visible ticks, the line's own span and the stored values. With ticks
    // 100 to 149 visible, a line beginning at 120 and 140 values, 120 to 139 are tested. A line
    // without values gets an end of 0 and so nothing to test.
    const int to = std::min({end, line.end, line.values ? line.valueCount : 0});
    if (HitIndicatorLine(line, from, to, x, y, zeroY, volumeSet, kTickTitlesHitDistance, [this](int i) { return PointX(i); },
                         [this, pane](float v) { return ValueY(v, pane); }))
      return TRUE;
  }
  if (volumeSet) {
    const bool vol = set->name == CString(u"VOL");
    // The bars of a volume set are tested from the ticks themselves, not from set->lines. Each bar
    // is a vertical segment from its value to the zero line, measured by volume for VOL and by
    // amount for other volume sets.
    for (int i = first; i < end; ++i) {
      const TickRecord& t = Tick(i);
      if (near(PointX(i), ValueY(vol ? t.volume : t.volume * t.price, pane), PointX(i), zeroY)) return TRUE;
    }
  }
  return FALSE;
}

// --- what a mouse move repaints

void CTickWnd::CopyTitleButtons(std::vector<RECT>& out, IndicatorResultSet* set, int pane) {
  ChartFamily::CopyTitleButtons(*this, out, set, pane);
}

void CTickWnd::CollectCursorTagRects(std::vector<RECT>& out) {
  ChartFamily::CollectCursorTagRects(out, [this](CDC* on, RECT* value, CString* valueText, RECT* time, CString* timeText) {
    return CursorTagRects(on, false, value, valueText, time, timeText);
  });
}

void CTickWnd::CollectCrossHairRects(std::vector<RECT>& out) {
  // This test is looser than the one in DrawCrossHair: the strips are collected whenever the mouse
  // is inside, even over a title or a blank slot where no cross hair is drawn.
  if (!m_bMouseInside) return;
  const int x = m_nMouseX, y = m_nMouseY, left = GetTickLeftAxisWidth(), axis = GetValueAxisLeft();
  const int t = m_nTimeStripTop;
  // The area reaches further above the mouse than below because the value tag sits above it; at y
  // 200 it spans 135 to 235.
  out.push_back(RECT{axis, y - 65, axis + 65, y + 35});
  out.push_back(RECT{left, y, left + m_nWidth - kAxisWidth, y + 1});
  out.push_back(RECT{left, t - 3, left + m_nWidth - kAxisWidth, t + 97});
  out.push_back(RECT{x, 0, x + 1, m_nHeight - 1});
}

void CTickWnd::CollectInfoBoxRect(std::vector<RECT>& out) {
  if (!CursorInPlot(nullptr, nullptr)) return;
  // The rows and width must be the ones DrawInfoBox uses, or the collected rectangle would not
  // match the painted box.
  ChartFamily::CollectInfoBoxRect(out, m_infoRows, kTickTitlesBoxWidth, [this] {
    POINT at{};
    GetInfoBoxPos(&at);
    return at;
  });
}

// Rectangles are appended and `out` is not cleared, so several calls can fill one list. They
// follow the mouse position stored at the time of the call, so the marks of an old position have
// to be collected before it is overwritten.
void CTickWnd::CollectCursorMarks(std::vector<RECT>& out) {
  for (int pane = 1; pane < kPaneCount; ++pane) CopyTitleButtons(out, m_subSets[std::size_t(pane - 1)].get(), pane);
  CollectCursorTagRects(out);
  CollectCrossHairRects(out);
  CollectInfoBoxRect(out);
}
