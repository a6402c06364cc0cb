// The K-line window's cross cursor and selection: the information box's rows for the bar under the
// cursor and their colours, the invalidation of what the cursor marks, and selecting an indicator
// or a superimposed product by pointing at its line, title, legend or bars.
#include <algorithm>
#include <cmath>

#include "chartbase/HitGeometry.h"
#include "chartbase/KLineDataPort.h"
#include "chartwnd/ZhiBiaoSwitchWnd.h"
#include "controls/ColorManager.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "formula/FormularContent.h"
#include "kline/KLineWnd.h"
#include "marketdata/PriceHelpers.h"
#include "platform/win/Clock.h"

namespace {

constexpr COLORREF kAmplitudeLabelColour = 0x1F8EC7;
constexpr int kHitDistance = 5;

COLORREF KLineCursorPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
COLORREF KLineCursorScheme(int entry) { return CConfig::GetInstance()->GetCurrentColourScheme().colours[std::size_t(entry)]; }
BOOL RedUp() { return CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0 ? TRUE : FALSE; }

bool PtIn(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Takes the corners in either order. The extra row at the bottom keeps a flat bar hittable: rows
// 50 and 50 give 50 to 51, which PtIn reads as row 50, its right and bottom being exclusive.
RECT Span(int left, int y1, int right, int y2) {
  return RECT{std::min(left, right), std::min(y1, y2), std::max(left, right), std::max(y1, y2) + 1};
}

}  // namespace

// ---------------------------------------------------------------- the cursor box

COLORREF CKLineWnd::GetChangeColour(float value, float reference) {
  // The digits are looked up again when the product changes and kept otherwise, with 3 as the
  // fallback. An id of 0 never counts as remembered, so it is looked up on each call.
  if (m_nDictDigitsOf != m_nId || m_nDictDigitsOf == 0) {
    CodeDictItem item;
    m_nDictDigits = KLineDataPort().GetOneDict(m_nId, &item) ? item.nDigits : 3;
    m_nDictDigitsOf = m_nId;
  }
  // A tenth of the last digit, so float noise does not colour a price: with 2 digits eps is 0.001,
  // a change of 0.01 counts as a rise and one of 0.0002 gets the neutral colour.
  const double eps = std::pow(10.0, -(m_nDictDigits + 1));
  const double change = double(value) - reference;
  CColorManager* colours = CColorManager::GetInstance();
  if (change > eps) return colours->GetRiseColor(RedUp());
  if (change < -eps) return colours->GetFallColor(RedUp());
  return KLineCursorPalette(174);
}

void CKLineWnd::BuildCursorInfo() {
  // Cleared before the checks, so a cursor off the bars leaves an empty list. The row order is the
  // box's layout: the time first, then a label and its value in turn.
  m_cursorRows.clear();
  int pane = 0, part = 0;
  if (!m_bData || !HasBars() || !m_bCrossCursor || !HitTest(m_nMouseX, m_nMouseY, &pane, &part) || part != 3) return;
  const int k = XToIndex(m_nMouseX);
  if (k < m_kline.windowStart || k >= m_kline.windowStart + BarCount()) return;
  const KLineBar& bar = Bar(k);

  KLineWndShared& shared = GetKLineWndShared();
  if (shared.snailCalendarOn && std::int64_t(bar.time) != shared.snailCalendarBase) {
    shared.snailCalendarBase = bar.time;
    if (m_pScreen) {
      const int left = GetKLineLeftAxisWidth(), top = GetPaneTop(0);
      const RECT calendar{left, top + 22, left + 212, top + 166};
      m_pScreen->InvalidateChild(1, this, &calendar);
    }
  }

  // The test is against firstValid, not windowStart, so the leftmost shown bar is still compared
  // with the bar hidden before it. The bar at firstValid has no predecessor and is compared with
  // its own open.
  const bool hasPrevious = k - 1 >= m_kline.firstValid;
  const float reference = hasPrevious ? Bar(k - 1).close : bar.open;
  const COLORREF label = KLineCursorPalette(57);
  auto add = [this](CString text, COLORREF colour) { m_cursorRows.emplace_back(std::move(text), colour); };
  auto price = [this](float v) {
    CString text;
    FormatFloatOrDash(text, m_nDigits, v, false);
    return text;
  };

  DateParts t;
  SplitZoneTime(bar.time, &t);
  // A bar of 5 March 2024, 09:30 reads "03050930" on an intraday period, "20240305" on a daily to
  // monthly one and "2024" on a yearly one. An unknown period still adds an empty row, which keeps
  // the rows below in their places.
  switch (m_nPeriod) {
    case 1: case 2: case 3: case 4: case 16: case 17: case 35: case 36: case 37: case 38:
      add(FormatString(u"%02d%02d%02d%02d", t.month, t.day, t.hour, t.minute), KLineCursorPalette(56));
      break;
    case 5: case 6: case 7: case 15: add(FormatString(u"%d%02d%02d", t.year, t.month, t.day), KLineCursorPalette(56)); break;
    case 8: add(FormatString(u"%d", t.year), KLineCursorPalette(56)); break;
    default: add(CString(), KLineCursorPalette(56)); break;
  }
  add(LoadLangString(6000), label);
  add(price(bar.open), hasPrevious ? GetChangeColour(bar.open, reference) : KLineCursorScheme(36));
  add(LoadLangString(6001), label);
  add(price(bar.high), GetChangeColour(bar.high, reference));
  add(LoadLangString(6002), label);
  add(price(bar.low), GetChangeColour(bar.low, reference));
  add(LoadLangString(6003), label);
  add(price(bar.close), GetChangeColour(bar.close, reference));
  const COLORREF changeColour = GetChangeColour(bar.close, reference);
  CString change;
  FormatFloatOrDash(change, m_nDigits, bar.close - reference, true);
  add(LoadLangString(6099), label);
  add(change, changeColour);
  // A product without a reference price (0) has no change in percent and no amplitude.
  const bool noReference = std::fabs(RoundFloat(4, reference)) < 1e-5f;
  add(LoadLangString(6100), label);
  // With a reference of 10.00, a close of 10.20 gives 2.00% here; a high of 10.50 over a low of
  // 10.00 gives an amplitude of 5.00% below. Both divide by the reference, hence the dashes when
  // it is zero.
  if (noReference) add(CString(u"---"), KLineCursorScheme(36));
  else add(FormatString(u"%.2f%%", double(bar.close - reference) * 100.0 / reference), changeColour);
  add(LoadLangString(6101), kAmplitudeLabelColour);
  if (noReference) add(CString(u"---"), KLineCursorScheme(36));
  else add(FormatString(u"%.2f%%", double(bar.high - bar.low) * 100.0 / reference), label);
  const int category = m_kline.typeKey[2];
  if (category != 4 && category != 8) {
    CString volume;
    FormatVolume(volume, bar.volume);
    add(LoadLangString(6004), label);
    add(volume, label);
    CString amount;
    if (category == 2 || category == 3) {
      add(LoadLangString(6102), label);
      amount = CString(u"0");  // (a literal assigned here draws g++ 12's false -Wrestrict)
    } else {
      add(LoadLangString(6005), label);
      FormatVolumeOrDash(amount, bar.amount);
    }
    add(amount, label);
  }
}

// The rectangles are computed from the current mouse position and rows, so a caller that moves the
// cursor has to call this once before changing them, for the old place, and once after, for the
// new.
void CKLineWnd::InvalidateCursorMarks() {
  if (!m_pScreen) return;
  std::vector<RECT> rects;
  // The titles' values follow the cursor's bar; their captions stay as they are.
  if (m_bCrossCursor) CollectTitleValueRects(rects);
  CollectCursorLabelRects(rects);
  CollectCursorRects(rects);
  CollectCursorBoxRect(rects);
  for (const RECT& r : rects) m_pScreen->InvalidateChild(2, this, &r);
}

// ---------------------------------------------------------------- selection

void CKLineWnd::SelectAt(int x, int y) {
  // Starts by dropping the old selection, so pointing at nothing deselects. Both pointers are
  // borrowed from m_mainSets, m_subSets and m_overlays and must be cleared before the entry they
  // point to is removed.
  m_pSelectedOverlay = nullptr;
  m_pSelectedSet = nullptr;
  m_nSelectedPane = -1;
  int pane = 0, part = 0;
  if (!HitTest(m_nMouseX, m_nMouseY, &pane, &part)) return;
  if (pane > 0) {
    IndicatorResultSet* set = m_subSets[std::size_t(pane - 1)].get();
    if (HitIndicatorLines(set, pane, x, y) || HitSubPaneTitle(set->name, pane, x, y)) {
      m_nSelectedPane = pane;
      m_pSelectedSet = set;
      m_nCurrentSubPane = pane;
      if (m_pSwitchWnd) m_pSwitchWnd->Rebuild();
    }
    return;
  }
  if (part == 1) {
    // With products superimposed, the title row and the plot answer for those products and the
    // main chart's indicators cannot be selected; without any, it is the other way round.
    if (m_overlays.empty()) {
      IndicatorResultSet* set = nullptr;
      if (HitMainTitle(&set, x, y)) {
        m_nSelectedPane = 0;
        m_pSelectedSet = set;
      }
    } else {
      OverlayEntry* overlay = nullptr;
      if (HitOverlayLegend(&overlay, x, y)) m_pSelectedOverlay = overlay;
    }
  } else if (part == 3) {
    if (m_overlays.empty()) {
      for (const auto& set : m_mainSets)
        if (HitIndicatorLines(set.get(), 0, x, y)) {
          m_nSelectedPane = 0;
          m_pSelectedSet = set.get();
          return;
        }
    } else {
      for (std::size_t i = 0; i < m_overlays.size(); ++i)
        if (m_overlays[i]->series.count > 0 && HitOverlayBars(m_overlays[i]->series, int(i), x, y)) {
          m_pSelectedOverlay = m_overlays[i].get();
          return;
        }
    }
  }
}

BOOL CKLineWnd::HitSubPaneTitle(const CString& name, int pane, int x, int y) {
  if (pane < 1 || pane >= kPaneCount || name.IsEmpty()) return FALSE;
  const std::vector<TitleButton>& buttons = m_panes[std::size_t(pane)]->titleButtons;
  // Entry 0 is the indicator's title and the buttons of its listed lines follow from 1. The
  // rectangle counts only once laidOut is set.
  return !buttons.empty() && buttons[0].laidOut && PtIn(buttons[0].rect, x, y);
}

BOOL CKLineWnd::HitMainTitle(IndicatorResultSet** out, int x, int y) {
  for (std::size_t i = 0; i < m_mainSets.size() && i < m_mainTitleButtons.size(); ++i) {
    const std::vector<TitleButton>& buttons = m_mainTitleButtons[i];
    if (!buttons.empty() && buttons[0].laidOut && PtIn(buttons[0].rect, x, y)) {
      if (out) *out = m_mainSets[i].get();
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CKLineWnd::HitOverlayLegend(OverlayEntry** out, int x, int y) {
  const LOGFONTW lf = CConfig::GetInstance()->GetFont(0);
  CFont font;
  font.CreateFontIndirect(&lf);
  CDC measure;
  measure.CreateCompatibleDC(nullptr);
  CFont* old = measure.SelectObject(&font);
  static constexpr const char16_t* kTypeLabels[] = {u"K", u"BAR", u"TWR", u"OPEN", u"CLOSE", u"HIGH", u"LOW"};
  const int top = GetPaneTop(0);
  // The legend's names have no stored rectangles, so their places are measured afresh: the first
  // starts after the chart type's label, string 6077 and 20 pixels.
  int left = GetKLineLeftAxisWidth() + int(measure.GetTextExtent(kTypeLabels[std::clamp(m_nKlineType, 0, 6)]).cx) +
             int(measure.GetTextExtent(LoadLangString(6077)).cx) + 20;
  const int mode = CConfig::GetInstance()->GetSymbolNameMode();
  BOOL hit = FALSE;
  for (const auto& overlay : m_overlays) {
    CodeDictItem dict;
    if (!KLineDataPort().GetOneDict(overlay->productId, &dict)) continue;
    const CString& name = mode == 1 ? dict.strNameBig5 : (mode == 2 ? dict.strNameEn : dict.strName);
    const int w = int(measure.GetTextExtent(name).cx);
    // With left = 100 and a 40 pixel name the hit area is 100 to 139, and the next name starts at
    // 150.
    if (PtIn(RECT{left, top, left + w, top + kTitleRow}, x, y)) {
      if (out) *out = overlay.get();
      hit = TRUE;
      // Leaves the loop instead of returning, because the old font must be selected back before
      // the local one is freed.
      break;
    }
    left += w + 10;
  }
  measure.SelectObject(old);
  return hit;
}

BOOL CKLineWnd::HitOverlayBars(const KLineResult& series, int overlayIndex, int x, int y) {
  if (!HasBars() || series.count <= 0) return FALSE;
  // Walks both series together by time, so each must be sorted ascending; j never goes back. With
  // main bars at times 1, 2, 3 and overlay bars at 1, 3, the main bar at 2 finds j already on 3
  // and is skipped, and the one at 3 matches.
  int j = series.windowStart;
  const int end = series.windowStart + series.count;
  for (int i = m_kline.windowStart; i < m_kline.windowStart + BarCount(); ++i) {
    while (j < end && CompareBarTimes(series.bars[std::size_t(j)].time, Bar(i).time) < 0) ++j;
    if (j >= end) break;
    const KLineBar& b = series.bars[std::size_t(j)];
    if (CompareBarTimes(b.time, Bar(i).time) != 0) continue;
    const double high = ValueToAxis(b.high, FALSE, overlayIndex), low = ValueToAxis(b.low, FALSE, overlayIndex);
    if (!IsDrawable(high) || !IsDrawable(low)) continue;
    const double yHigh = AxisToY(float(high), 0), yLow = AxisToY(float(low), 0);
    if (!IsDrawable(yHigh) || !IsDrawable(yLow)) continue;
    const int left = IndexToX(i);
    if (PtIn(Span(left, RoundNearIntK(float(yHigh)), left + m_nBarWidth, RoundNearIntK(float(yLow))), x, y)) return TRUE;
  }
  return FALSE;
}

BOOL CKLineWnd::HitIndicatorLines(IndicatorResultSet* set, int pane, int x, int y) {
  if (!set || !m_bData || !HasBars() || pane < 0 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown)
    return FALSE;
  const int first = m_kline.windowStart, last = first + BarCount() - 1;
  // The geometry the painter uses.
  auto valueY = [this, pane](double v, int* out) {
    // Returns false for a value without a row and leaves *out unset, so each caller tests the
    // result before using the row. The NAN that value() gives for a missing entry ends here.
    if (!std::isfinite(v)) return false;
    const double axis = ValueToAxis(float(v), pane != 0, -1);
    if (!IsDrawable(axis)) return false;
    const double row = AxisToY(float(axis), pane);
    if (!IsDrawable(row)) return false;
    *out = RoundNearIntK(float(row));
    return true;
  };
  auto centre = [this](int i) { return IndexToX(i) + m_nBarWidth / 2; };
  auto near = [x, y](int x1, int y1, int x2, int y2) {
    return PointToSegmentDistance(x, y, x1, y1, x2, y2) <= kHitDistance;
  };
  const int plotBottom = GetPlotBottom(pane);

  // VOL and AMOUNT: their bars from the volume (amount) down to the plot bottom.
  if (set->name == CString(u"VOL") || set->name == CString(u"AMOUNT")) {
    const bool vol = set->name == CString(u"VOL");
    int zeroY = 0;
    // These bars span from the value's row to the row of 0. A miss falls through to the
    // indicator's ordinary lines.
    if (valueY(0, &zeroY))
      for (int i = first; i <= last; ++i) {
        int top;
        if (valueY(vol ? Bar(i).volume : Bar(i).amount, &top) &&
            PtIn(Span(IndexToX(i), top, IndexToX(i) + m_nBarWidth, zeroY), x, y))
          return TRUE;
      }
  }

  const std::vector<TitleButton>* buttons = nullptr;
  if (pane > 0) buttons = &m_panes[std::size_t(pane)]->titleButtons;
  else
    for (std::size_t i = 0; i < m_mainSets.size(); ++i)
      if (m_mainSets[i].get() == set && i < m_mainTitleButtons.size()) buttons = &m_mainTitleButtons[i];
  int listed = 0;
  for (int j = 0; j < set->lineCount && j < IndicatorResultSet::kMaxLines; ++j) {
    const IndicatorLine& line = set->lines[std::size_t(j)];
    if (IsListedLine(line)) {
      // Counts hidden lines too, since each listed line owns one button; the pre-increment gives
      // the first one button 1, after the title's 0. Lines that are not listed skip this check and
      // are tested regardless.
      const std::size_t button = std::size_t(++listed);
      // A line hidden by its check box is not drawn, so it cannot be pointed at.
      if (buttons && button < buttons->size() && !(*buttons)[button].lineShown) continue;
    }
    // The range is half open. A window of bars 100 to 199 and a line from 20 to 150 give 100 to
    // 150; a line without values, made of points, is bounded by the capacity instead of its value
    // count.
    const int from = std::max({first, line.begin, 0});
    const int to = std::min({last + 1, line.end, line.valueCount > 0 ? line.valueCount : m_kline.capacity});
    auto value = [&line](int i) -> double { return line.values && i < line.valueCount ? line.values[i] : NAN; };
    auto inRange = [from, to](int i) { return i >= from && i < to; };
    if (line.style == 0) {
      switch (line.kind) {
        case kSeriesPlain:
          for (int i = from; i + 1 < to; ++i) {
            int y1, y2;
            if (valueY(value(i), &y1) && valueY(value(i + 1), &y2) && near(centre(i), y1, centre(i + 1), y2)) return TRUE;
          }
          break;
        case kSeriesDrawLine: {
          // The name carries the extension: "10" stretches the start to the first shown bar, "1"
          // the end to the last one, and "11" does both.
          const bool extendStart = line.name == CString(u"10") || line.name == CString(u"11");
          const bool extendEnd = line.name == CString(u"1") || line.name == CString(u"11");
          for (std::size_t p = 0; p + 1 < line.points.size(); p += 2) {
            const LooseValue& a = line.points[p];
            const LooseValue& b = line.points[p + 1];
            int y1, y2;
            if (!inRange(a.index) || !inRange(b.index) || !valueY(a.value, &y1) || !valueY(b.value, &y2)) continue;
            int x1 = centre(a.index), x2 = centre(b.index);
            int x0 = x1, y0 = y1, xe = x2, ye = y2;
            // A pair on one bar has no slope and is tested as it stands.
            if (x1 != x2) {
              if (extendStart) {
                x0 = centre(first);
                // Multiplies before dividing, as an integer slope would be cut first. Through
                // (100, 50) and (200, 100), x0 = 40 gives 50 + (-50) x (-60) / (-100) = 20; for
                // the other end xe = 300 gives 150.
                y0 = y1 + (y1 - y2) * (x0 - x1) / (x1 - x2);
              }
              if (extendEnd) {
                xe = centre(last);
                ye = (y1 - y2) * (xe - x1) / (x1 - x2) + y1;
              }
            }
            if (near(x0, y0, xe, ye)) return TRUE;
          }
          break;
        }
        case kSeriesPolyLine: {
          // One line through the valid points, as painted.
          int px = 0, py = 0;
          bool started = false;
          for (const LooseValue& v : line.points) {
            int vy;
            // A point without a row is passed over and px, py stay, so the line joins its
            // neighbours directly, whereas a gap breaks a plain series.
            if (!inRange(v.index) || !valueY(v.value, &vy)) continue;
            if (started && near(px, py, centre(v.index), vy)) return TRUE;
            px = centre(v.index), py = vy, started = true;
          }
          break;
        }
        case kSeriesPartLine:
          for (std::size_t p = 0; p + 1 < line.points.size(); p += 2) {
            const LooseValue& a = line.points[p];
            const LooseValue& b = line.points[p + 1];
            int y1, y2;
            if (inRange(a.index) && inRange(b.index) && valueY(a.value, &y1) && valueY(b.value, &y2) &&
                near(centre(a.index), y1, centre(b.index), y2))
              return TRUE;
          }
          break;
        case kSeriesStickLine:
          for (const LooseValue& p : line.points) {
            const int i = p.index;
            int top, bottom;
            if (!inRange(i) || !valueY(value(i), &top) || !valueY(p.value, &bottom)) continue;
            const int width = std::size_t(i) < line.stickWidths.size() ? int(line.stickWidths[std::size_t(i)]) : 1;
            RECT r = Span(IndexToX(i), top, IndexToX(i) + std::max(width, 1), bottom);
            // Centres the stick on the bar: 3 wide on a 9 pixel bar shifts right by (9 - 3) / 2 =
            // 3, and 7 wide on a 3 pixel bar shifts left by 2.
            const int shift = (m_nBarWidth + r.left - r.right) / 2;
            OffsetRect(&r, shift, 0);
            if (PtIn(r, x, y)) return TRUE;
          }
          break;
        default: break;
      }
      continue;
    }
    int zeroY = 0;
    // Styles 4 and 6 need the row of 0 as the foot of their stems and cannot be hit without it;
    // style 1 reaches down to the plot's bottom and style 3 is tested as a dot.
    const bool hasZero = valueY(0, &zeroY);
    for (int i = from; i < to; ++i) {
      int vy;
      if (!valueY(value(i), &vy)) continue;
      switch (line.style) {
        case 1:
          if (PtIn(Span(IndexToX(i), vy, IndexToX(i) + m_nBarWidth, plotBottom), x, y)) return TRUE;
          break;
        case 3:
          if (PointDistance(x, y, centre(i), vy) <= kHitDistance) return TRUE;
          break;
        case 4:
        case 6:
          if (hasZero && near(centre(i), vy, centre(i), zeroY)) return TRUE;
          break;
        default: break;
      }
    }
  }
  return FALSE;
}
