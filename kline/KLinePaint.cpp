// Painting of the K-line window's main pane: background, bars in the seven K-line types, overlays,
// bar marks, reference lines, extreme markers, price lines and tags, selection marks and the
// loading animation; the rectangles they cover, for partial repaints.
#include <algorithm>
#include <cmath>

#include "chartbase/ChartPanes.h"
#include "chartbase/KLineDataPort.h"
#include "controls/ColorManager.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "drawlines/KlineDrawLineMgr.h"
#include "kline/KLineOrderLines.h"
#include "kline/KLineWnd.h"
#include "marketdata/PriceHelpers.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Pen.h"

namespace {

// Used for the pen of both the reference lines and the frames of their price boxes, so the two
// match.
constexpr COLORREF kReferenceLineColour = RGB(0x47, 0x47, 0x47);

COLORREF KLinePaintPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
COLORREF KLinePaintScheme(int entry) { return CConfig::GetInstance()->GetCurrentColourScheme().colours[std::size_t(entry)]; }
// Any non-zero colour mode counts as red for rising; the result picks the rise and fall colours
// together.
BOOL KLinePaintRedUp() { return CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0 ? TRUE : FALSE; }

// A chart font of the configuration, made for one painter and freed with it.
struct KLinePaintChartFont {
  // The font has to be selected out of the DC again before this object goes, so the painters
  // restore the old font as their last step.
  explicit KLinePaintChartFont(int index) {
    const LOGFONTW lf = CConfig::GetInstance()->GetFont(index);
    font.CreateFontIndirect(&lf);
  }
  CFont font;
};

// A DC for measuring texts outside painting.
struct KLinePaintMeasureDC {
  // A memory DC made from a null DC is compatible with the screen, so texts can be measured with
  // no paint running. The font must outlive this object, because the destructor still deselects
  // it: declare the font first.
  explicit KLinePaintMeasureDC(CFont* font) {
    dc.CreateCompatibleDC(nullptr);
    old = dc.SelectObject(font);
  }
  ~KLinePaintMeasureDC() { dc.SelectObject(old); }
  CDC dc;
  CFont* old = nullptr;
};

// The rows y1..y2 (either order) of a bar, one row more at the bottom.
RECT Block(int x, int width, int y1, int y2) {
  // A RECT's bottom row is not painted, hence the extra row. Rows 50 and 40 give top 40 and bottom
  // 51, and two equal rows still give a block one row high, so a bar without movement stays
  // visible.
  return RECT{x, std::min(y1, y2), x + width, std::max(y1, y2) + 1};
}

// NaN and infinity are refused before rounding. A price that rounds to zero counts as no price,
// while fabs lets negative prices through.
bool IsPriceUsable(float v) { return std::isfinite(v) && std::fabs(RoundFloat(4, v)) > 0.00001f; }

}  // namespace

// Maps a price to a row in two steps, price to axis value and axis value to row of pane 0. Series
// -1 is the window's own product, 0 and up an overlay with that index. On false, *y is left as it
// was, so callers must test the result before using it.
bool CKLineWnd::PriceY(float value, int series, int* y) const {
  const double axis = ValueToAxis(value, FALSE, series);
  // Each step is tested before its result is narrowed to float or int, as an out-of-range
  // conversion would give a meaningless row.
  if (!IsDrawable(axis)) return false;
  const double row = AxisToY(float(axis), 0);
  if (!IsDrawable(row)) return false;
  *y = RoundNearIntK(float(row));
  return true;
}

// Paints one layer per call: 0 holds the background, time axis, bars and indicators, 1 the drawn
// lines and order lines, 2 the axis, tags, titles and cursor, -1 the overlay pass. Other numbers
// paint nothing. Within a layer the later calls lie on top, so the order of the calls is the
// stacking order.
void CKLineWnd::Draw(int layer, CDC* dc) {
  if (!dc) return;
  if (layer == 0) {
    // Fills the whole window, so it has to come before everything else on this layer.
    DrawBackground(dc);
    DrawTimeAxis(dc);
    DrawMainPane(dc);
    for (int pane = 1; pane < kPaneCount; ++pane) {
      if (!PaneHasRows(*m_panes[std::size_t(pane)])) continue;
      DrawValueAxis(dc, pane);
      // Pane 0 is the main pane, so sub-pane n takes its indicator set from entry n - 1.
      DrawIndicatorLines(dc, m_subSets[std::size_t(pane - 1)].get(), pane, 0);
    }
    DrawOverlaySelectionMarks(dc);
    DrawLineSelectionMarks(dc);
    // The marks are cleared at the end because DrawBars reads the main pane's mark to decide where
    // to start. With -2 the next paint of this layer draws all bars, unless a positive mark has
    // been set in between.
    for (auto& pane : m_panes)
      if (pane->shown) pane->repaintMark = -2;
  } else if (layer == 1) {
    DrawExtremeMarkers(dc);
    if (m_ppDrawLineMgrs)
      for (int i = 0; i < kPaneCount; ++i)
        if (PaneHasRows(*m_panes[std::size_t(i)]) && m_ppDrawLineMgrs[i]) m_ppDrawLineMgrs[i]->Draw(dc);
    if (m_panes[0]->shown && m_pOrderLines) m_pOrderLines->DrawLines(dc);
  } else if (layer == 2) {
    if (m_bData) DrawPriceLines(dc);
    // The main pane's value axis is painted here and not with the sub-pane axes on layer 0. It
    // precedes the tags, which must cover its labels.
    DrawValueAxis(dc, 0);
    if (m_panes[0]->shown && m_pOrderLines) m_pOrderLines->DrawAxisTags(dc);
    DrawLastPriceTag(dc);
    DrawBidAskTags(dc);
    DrawMainTitle(dc);
    for (int pane = 1; pane < kPaneCount; ++pane) DrawSubPaneTitle(dc, m_subSets[std::size_t(pane - 1)].get(), pane);
    DrawCursorLabels(dc);
    DrawCursorLines(dc);
    DrawCursorInfo(dc);
    DrawLoadingAnimation(dc);
  } else if (layer == -1) {
    if (m_ppDrawLineMgrs)
      for (int i = 0; i < kPaneCount; ++i)
        if (PaneHasRows(*m_panes[std::size_t(i)]) && m_ppDrawLineMgrs[i]) m_ppDrawLineMgrs[i]->DrawOverlay(dc);
    if (m_panes[0]->shown && m_pOrderLines) m_pOrderLines->DrawOverlay(dc);
  }
}

void CKLineWnd::DrawBackground(CDC* dc) {
  dc->FillSolidRect(0, 0, m_nWidth, m_nHeight, KLinePaintPalette(48));
  // The splitter rows between the panes (the bars themselves draw only while dragged).
  for (int i = 1; i < kPaneCount; ++i) {
    const KLinePane& pane = *m_panes[std::size_t(i)];
    // One pixel row in the splitter's own colour; panes without rows get no separator.
    if (PaneHasRows(pane)) dc->FillSolidRect(0, pane.splitterY, m_nWidth, 1, pane.splitter.m_crDragColor);
  }
}

void CKLineWnd::DrawMainPane(CDC* dc) {
  // Drawn first so that the bars cover the reference lines.
  DrawReferenceLines(dc);
  DrawBars(dc, &m_kline, -1);
  // Indicators and overlays exclude each other on the main pane: one overlay is enough to leave
  // all main indicator sets undrawn. An overlay's index goes along to select its value scale and
  // its colour.
  if (m_overlays.empty())
    for (std::size_t i = 0; i < m_mainSets.size(); ++i) DrawIndicatorLines(dc, m_mainSets[i].get(), 0, int(i));
  else
    for (std::size_t i = 0; i < m_overlays.size(); ++i) DrawBars(dc, &m_overlays[i]->series, int(i));
  DrawBarMarks(dc);
}

// Draws the window's own bars (overlayIndex -1) or an overlay's. The loop runs over the window's
// own bars in both cases, so an overlay bar takes the column of the own bar with the same time.
void CKLineWnd::DrawBars(CDC* dc, const KLineResult* series, int overlayIndex) {
  if (!m_bData || !m_panes[0]->shown || !HasBars() || !series || series->count <= 0) return;
  dc->SetBkMode(TRANSPARENT);
  const BOOL redUp = KLinePaintRedUp();
  COLORREF rise = CColorManager::GetInstance()->GetRiseColor(redUp);
  COLORREF fall = CColorManager::GetInstance()->GetFallColor(redUp);
  COLORREF flat = KLinePaintScheme(36);
  COLORREF lineColour = KLinePaintPalette(70);
  // An overlay has one colour for rising, falling, flat and line. The index is capped at 20, so
  // overlay 0 uses entry 12, and overlay 20 and later ones share entry 32.
  if (overlayIndex >= 0) rise = fall = flat = lineColour = KLinePaintScheme(12 + std::min(overlayIndex, 20));
  CPen risePen(PS_SOLID, 1, rise), fallPen(PS_SOLID, 1, fall), flatPen(PS_SOLID, 1, flat), linePen(PS_SOLID, 1, lineColour);
  CPen* oldPen = dc->SelectObject(&risePen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  const bool solidRising = CConfig::GetInstance()->GetSwitch(CConfig::kSwitchSolidRisingCandle) != 0;
  const bool hollowFalling = CConfig::GetInstance()->GetSwitch(CConfig::kSwitchHollowFallingCandle) != 0;

  const int first = m_kline.windowStart;
  const int end = first + m_kline.count;
  const int mark = m_panes[0]->repaintMark;
  // A positive mark means the bars before it are still on the layer. With windowStart 100, 50 bars
  // and mark 48, painting resumes at bar 148 and covers 148 and 149. Overlays are always drawn in
  // full.
  const bool resume = mark > 0 && overlayIndex < 0;
  const int start = resume ? std::min(first + mark, end) : first;
  // A tower block depends on the blocks before it, so a resumed paint continues from the saved
  // state instead of starting fresh.
  TowerState tower = resume ? m_tower : TowerState{};
  bool freshTower = !resume;
  bool lineStarted = false;
  int j = series->windowStart;
  const int jEnd = series->windowStart + series->count;
  const int w = m_nBarWidth;

  for (int i = start; i < end; ++i) {
    const KLineBar* bar = &Bar(i);
    // Both series run forward in time, so j only moves ahead. Overlay bars older than the own bar
    // are passed over, an own bar without a counterpart is skipped, and the loop ends when the
    // overlay has no bars left.
    if (overlayIndex >= 0) {
      while (j < jEnd && CompareBarTimes(series->bars[std::size_t(j)].time, Bar(i).time) < 0) ++j;
      if (j >= jEnd) break;
      if (CompareBarTimes(series->bars[std::size_t(j)].time, Bar(i).time) > 0) continue;
      bar = &series->bars[std::size_t(j)];
    }
    const int x = IndexToX(i);
    const int cx = x + w / 2;
    // The close is included so that the wick reaches it even when it lies outside high and low:
    // high 1.20 with close 1.30 gives a top of 1.30.
    const float top = std::max(bar->high, bar->close), bottom = std::min(bar->low, bar->close);
    int yO, yC, yT, yB;
    // All four rows are needed whatever the type, so one undrawable price leaves out the whole
    // bar. In the line types the next drawable bar is then joined to the last drawn one.
    if (!PriceY(bar->open, overlayIndex, &yO) || !PriceY(bar->close, overlayIndex, &yC) ||
        !PriceY(top, overlayIndex, &yT) || !PriceY(bottom, overlayIndex, &yB))
      continue;
    switch (m_nKlineType) {
      case klinetype::kCandle: {
        if (bar->close > bar->open) {
          const RECT body = Block(x, w, yC, yO);
          if (solidRising) {
            dc->FillSolidRect(&body, rise);
          } else {
            dc->SelectObject(&risePen);
            // With the null brush selected, Rectangle draws the outline alone and the body stays
            // hollow.
            dc->Rectangle(&body);
          }
          // Selected again because the solid branch fills without a pen and may follow a bar of
          // another colour. The wick is drawn in two parts, above and below the body, so that it
          // does not cross a hollow one.
          dc->SelectObject(&risePen);
          dc->MoveTo(cx, yT);
          dc->LineTo(cx, yC);
          dc->MoveTo(cx, yO);
          dc->LineTo(cx, yB);
        } else if (bar->close == bar->open) {
          // An unchanged bar has no body: a row as wide as the bar at the close, and the wick
          // through it. LineTo leaves out its end point, so x + w covers exactly w columns.
          dc->SelectObject(&flatPen);
          dc->MoveTo(x, yC);
          dc->LineTo(x + w, yC);
          dc->MoveTo(cx, yT);
          dc->LineTo(cx, yC);
          dc->MoveTo(cx, yO);
          dc->LineTo(cx, yB);
        } else {
          const RECT body = Block(x, w, yO, yC);
          if (hollowFalling) {
            dc->SelectObject(&fallPen);
            dc->Rectangle(&body);
          } else {
            dc->FillSolidRect(&body, fall);
          }
          dc->SelectObject(&fallPen);
          dc->MoveTo(cx, yT);
          dc->LineTo(cx, yO);
          dc->MoveTo(cx, yC);
          dc->LineTo(cx, yB);
        }
        break;
      }
      case klinetype::kBar: {
        // Open tick to the left of the stem, close tick to the right.
        dc->SelectObject(bar->close > bar->open ? &risePen : (bar->close == bar->open ? &flatPen : &fallPen));
        dc->MoveTo(cx, yT);
        dc->LineTo(cx, yB);
        dc->MoveTo(x, yO);
        dc->LineTo(cx, yO);
        dc->MoveTo(cx, yC);
        dc->LineTo(x + w - 1, yC);
        break;
      }
      case klinetype::kTower: {
        // Keeps the state as it is before the second-last bar. A resume at that bar (mark 48 of 50
        // bars) then repeats the last two blocks exactly as a full paint would.
        if (i == end - 2 && overlayIndex < 0) m_tower = tower;
        const double c = bar->close;
        // The state advances before the rows are checked, so an undrawable level below leaves out
        // this block without disturbing the following ones.
        const TowerBlock step = NextTowerBlock(tower, freshTower, bar->open, c);
        freshTower = false;
        const int kind = step.kind, f = step.f;
        const double level = step.level, split = step.split;
        int yX, yM = 0, yc;
        // The split row matters for the two-part kinds 2 and 3 alone; the break leaves the switch,
        // not the loop.
        if (!PriceY(float(level), overlayIndex, &yX) || !PriceY(float(c), overlayIndex, &yc) ||
            ((kind == 2 || kind == 3) && !PriceY(float(split), overlayIndex, &yM)))
          break;
        if (kind == 0 || kind == 1) {
          const RECT block = Block(x, w, yc, yX);
          dc->FillSolidRect(&block, kind == 0 ? rise : fall);
        } else {
          // The row at the split level belongs to one part only.
          int firstM = yM, secondM = yM;
          // Kind 2 runs from the level to the split in the rise colour and on to the close in the
          // fall colour; kind 3 is the reverse.
          const bool falling = kind == 2;
          // Block includes both end rows, so the two parts would overlap at the split. The row
          // goes to the rise part when f is 0 and to the fall part when f is 1. For kind 2 with
          // rows 100, 120 and 130, f = 0 gives rows 100..120 and 121..130, f = 1 gives 100..119
          // and 120..130.
          const bool moveFirst = falling ? f == 1 : f == 0;
          // The moved end steps towards its own part's other end, which also suits a reversed
          // pane; if both are on the same row it stays.
          if (moveFirst) firstM += yX < yM ? -1 : (yX > yM ? 1 : 0);
          else secondM += yc < yM ? -1 : (yc > yM ? 1 : 0);
          const RECT part1 = Block(x, w, yX, firstM), part2 = Block(x, w, secondM, yc);
          dc->FillSolidRect(&part1, falling ? rise : fall);
          dc->FillSolidRect(&part2, falling ? fall : rise);
        }
        break;
      }
      // The line types connect one price per bar. High and low use the rows widened by the close,
      // and any type not named here is drawn from the low.
      default: {
        const int y = m_nKlineType == klinetype::kOpen ? yO
                      : m_nKlineType == klinetype::kClose ? yC
                      : m_nKlineType == klinetype::kHigh ? yT
                                                          : yB;
        dc->SelectObject(&linePen);
        if (!lineStarted) dc->MoveTo(cx, y);
        else dc->LineTo(cx, y);
        lineStarted = true;
        break;
      }
    }
  }
  // The pens are locals, so the old one must be back in the DC before they are destroyed.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

// Works out one tower block from the previous block and the new close, then stores it as the new
// state. Kind 0 is all rise, 1 all fall, 2 rise then fall, 3 fall then rise. The bars must be
// passed in order, one call each. After the first block the open no longer affects kind, level or
// split.
CKLineWnd::TowerBlock CKLineWnd::NextTowerBlock(TowerState& tower, bool fresh, double o, double c) {
  TowerBlock b;
  b.f = c < o ? 1 : 0;
  b.split = o;
  // The first block runs from its own open to its close: open 10 and close 12 give level 10 and
  // kind 0, an equal close also counts as rise.
  if (fresh) {
    b.level = o;
    b.kind = c >= o ? 0 : 1;
    b.f = b.kind;
  } else if (tower.s == 0) {
    // After a rise block the new one hangs from its upper end, and the colour turns only below its
    // lower end. After 10 to 12, a close of 11 gives kind 0 from 12 to 11; a close of 9 gives kind
    // 2, rise from 12 to 10 and fall from 10 to 9.
    b.level = std::max(tower.a, tower.c);
    const double low = std::min(tower.a, tower.c);
    if (c >= low) b.kind = 0;
    else b.kind = 2, b.split = low, b.f = 0;
  } else if (tower.s == 1) {
    // The mirror case: starts at the lower end of the fall block and turns above its upper end.
    b.level = std::min(tower.a, tower.c);
    const double high = std::max(tower.a, tower.c);
    if (c <= high) b.kind = 1;
    else b.kind = 3, b.split = high, b.f = 1;
  } else if (tower.s == 3) {
    b.level = tower.c;
    // After a two-part block the turning point is its split. A close exactly on the split keeps
    // the colour if the split row was painted in that colour, and counts as a turn otherwise.
    const bool up = tower.d == 0 ? c >= tower.b : c > tower.b;
    if (up) b.kind = 0;
    else b.kind = 2, b.split = tower.b, b.f = tower.d == 0 ? 0 : 1;
  } else {
    b.level = tower.c;
    // After kind 2 with split 10 and close 9, the next block starts at 9. A close of 10 stays kind
    // 1 if d is 1, but with d 0 it becomes kind 3.
    const bool down = tower.d == 1 ? c <= tower.b : c < tower.b;
    if (down) b.kind = 1;
    else b.kind = 3, b.split = tower.b, b.f = tower.d == 1 ? 1 : 0;
  }
  // Written last, because the branches above still read the previous block. Fields b and d are
  // consulted only after a two-part block.
  tower.a = b.level;
  tower.b = (b.kind == 2 || b.kind == 3) ? b.split : o;
  tower.c = c;
  tower.d = b.f;
  tower.s = b.kind;
  return b;
}

// Puts a small arrow under the plot at each shown bar whose time is among the period's marker
// times. Modes other than 1 and 2 draw none.
void CKLineWnd::DrawBarMarks(CDC* dc) {
  const int mode = CConfig::GetInstance()->GetSwitch(CConfig::kSwitchBarMarkMode);
  if (!m_bData || !m_panes[0]->shown || !HasBars() || (mode != 1 && mode != 2)) return;
  std::vector<int> times;
  if (!KLineDataPort().GetPeriodMarkers(m_nPeriod, &times) || times.empty()) return;
  CBitmap arrow;
  if (!arrow.LoadBitmap(mode == 1 ? 269 : 268)) return;
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(&arrow);
  for (int i = m_kline.windowStart; i < m_kline.windowStart + m_kline.count; ++i)
    if (std::find(times.begin(), times.end(), int(Bar(i).time)) != times.end())
      dc->BitBlt(IndexToX(i), GetPlotBottom(0), 16, 13, &mem, 0, 0, SRCCOPY);
  // The bitmap must be out of the memory DC before it is deleted.
  mem.SelectObject(old);
}

void CKLineWnd::DrawReferenceLines(CDC* dc) {
  if (!m_bData || !m_panes[0]->shown || !HasBars() || m_referencePrices.empty()) return;
  KLinePaintChartFont font(1);
  CFont* oldFont = dc->SelectObject(&font.font);
  CPen pen(PS_SOLID, 1, kReferenceLineColour);
  CBrush fill(KLinePaintScheme(20));
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&fill);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(KLinePaintScheme(3));
  for (float p : m_referencePrices) {
    // Prices beyond the low and high of the shown bars are left out, so a far reference price
    // draws nothing.
    if (p < m_kline.minLow || p > m_kline.maxHigh) continue;
    int y;
    if (!PriceY(p, -1, &y)) continue;
    dc->MoveTo(GetKLineLeftAxisWidth(), y);
    dc->LineTo(GetKLinePlotRight() - 1, y);
    CString text;
    FormatFloatOrDash(text, m_nDigits, p, false);
    const CSize size = dc->GetTextExtent(text);
    // The price box stands on the line, 7 pixels short of the plot's right edge.
    RECT box{GetKLinePlotRight() - size.cx - 7, y - size.cy, GetKLinePlotRight() - 7, y};
    // Near an edge the box moves inside the plot and keeps its height: plot top 20, line at 25 and
    // text height 12 turn 13..25 into 20..32.
    if (box.top < GetPlotTop(0)) {
      box.top = GetPlotTop(0);
      box.bottom = box.top + size.cy;
    } else if (box.bottom > GetPlotBottom(0)) {
      box.bottom = GetPlotBottom(0);
      box.top = box.bottom - size.cy;
    }
    // The filled rectangle hides the line and bars behind the text, so it has to precede the text.
    dc->Rectangle(&box);
    dc->DrawText(text, &box, DT_SINGLELINE | DT_VCENTER);
  }
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldFont);
}

// The first highest high and the first lowest low of the shown bars, with their marker boxes.
namespace {
struct ExtremeMarker {
  RECT rect;
  CString text;
};
}  // namespace

// Shared by painting and by rectangle collection, so that both get the same boxes. The caller must
// have selected font 0 into the DC, as the box widths come from it.
static std::vector<ExtremeMarker> ExtremeMarkersOf(const CKLineWnd& w, CDC* dc) {
  std::vector<ExtremeMarker> out;
  // A crowded pane has no room over and under its plot for them.
  if (!w.m_bData || !w.m_panes[0]->shown || !w.HasBars() || w.IsPaneCrowded(0)) return out;
  int hi = w.m_kline.windowStart, lo = hi;
  for (int i = w.m_kline.windowStart; i < w.m_kline.windowStart + w.m_kline.count; ++i) {
    // Strict comparison keeps the earliest bar when several share the extreme.
    if (w.Bar(i).high > w.Bar(hi).high) hi = i;
    if (w.Bar(i).low < w.Bar(lo).low) lo = i;
  }
  const bool reversed = w.IsPaneReversed(0);
  std::vector<RECT> quoteTags;
  w.CollectQuoteTagRects(quoteTags);
  for (int k = 0; k < 2; ++k) {
    const int i = k == 0 ? hi : lo;
    const float v = k == 0 ? w.Bar(i).high : w.Bar(i).low;
    int y;
    if (!w.PriceY(v, -1, &y)) continue;
    ExtremeMarker m;
    FormatFloatOrDash(m.text, w.m_nDigits, v, false);
    const CSize size = dc->GetTextExtent(m.text);
    const int x = w.IndexToX(i);
    // The high's label goes above its row and the low's below; a reversed pane swaps them.
    const bool above = (k == 0) != reversed;
    // The box is 9 pixels high whatever the font: at row 100 it covers 91..100 above or 100..109
    // below.
    m.rect = above ? RECT{x, y - 9, x + size.cx, y} : RECT{x, y, x + size.cx, y + 9};
    if (m.rect.right > w.GetKLinePlotRight()) {
      // A label past the plot's right edge moves left by its overhang: right 510 with the edge at
      // 500 shifts it by 10.
      const int shift = m.rect.right - w.GetKLinePlotRight();
      m.rect.left -= shift;
      m.rect.right -= shift;
    }
    // The ask and bid tags matter more: a label they would cover is left out.
    if (std::any_of(quoteTags.begin(), quoteTags.end(), [&](const RECT& tag) {
          // IntersectRect needs a real overlap, so a label that merely touches a tag is kept.
          RECT both{};
          return IntersectRect(&both, &tag, &m.rect) != FALSE;
        }))
      continue;
    out.push_back(m);
  }
  return out;
}

void CKLineWnd::DrawExtremeMarkers(CDC* dc) {
  KLinePaintChartFont font(0);
  CFont* old = dc->SelectObject(&font.font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(KLinePaintPalette(51));
  for (ExtremeMarker& m : ExtremeMarkersOf(*this, dc))
    dc->DrawText(m.text, &m.rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  dc->SelectObject(old);
}

// Uses the same font as DrawExtremeMarkers; with another one the rectangles would not cover what
// was painted.
void CKLineWnd::CollectExtremeMarkerRects(std::vector<RECT>& out) {
  KLinePaintChartFont font(0);
  KLinePaintMeasureDC measure(&font.font);
  for (const ExtremeMarker& m : ExtremeMarkersOf(*this, &measure.dc)) out.push_back(m.rect);
}

namespace {

// Where the price tags go: the last-price tag on the value axis, ask and bid beside their rows.
struct PriceTags {
  // The Row flags say that a price has a row on the pane, the Shown flags that its tag found a
  // place; a price can have a row and no tag.
  bool lastShown = false;
  RECT last{};
  CString lastText;
  bool askShown = false, bidShown = false;
  RECT ask{}, bid{};
  CString askText, bidText;
  int lastY = 0, askY = 0, bidY = 0;
  bool askRow = false, bidRow = false;
};

}  // namespace

// The price lines belong to the live end of the chart: scrolled back, without a valid quote or
// without a usable last price there are none.
static bool PriceLinesApply(const CKLineWnd& w) {
  return w.m_bData && w.m_panes[0]->shown && w.HasBars() && w.m_kline.atNewest && w.m_quote.valid &&
         IsPriceUsable(w.m_quote.last);
}

// Computes all three tags afresh from quote and geometry. Painting and the Collect methods both
// rely on it, so the DC must hold font 1 in each case or the rectangles would differ.
static PriceTags PlaceTags(const CKLineWnd& w, CDC* dc) {
  PriceTags t;
  const int paneTop = w.GetPaneTop(0), paneBottom = paneTop + w.m_panes[0]->height;
  const int plotTop = w.GetPlotTop(0), plotBottom = w.GetPlotBottom(0);
  if (PriceLinesApply(w) && w.PriceY(w.m_quote.last, -1, &t.lastY)) {
    FormatFloatOrDash(t.lastText, w.m_nDigits, w.m_quote.last, false);
    const CSize s = dc->GetTextExtent(t.lastText);
    const int x = w.GetKLineValueAxisLeft() + 7;
    // Centres the tag on its row and keeps the full text height for odd sizes too: row 100 and
    // height 13 give 93..106.
    t.last = RECT{x, t.lastY + s.cy / 2 - s.cy, x + s.cx, t.lastY + s.cy / 2};
    // Beside the plot, or where the plot is lower than the tag, within the pane; a pane lower
    // than the tag has no room for it.
    t.lastShown = MoveTagInto(&t.last, plotTop, plotBottom) || MoveTagInto(&t.last, paneTop, paneBottom);
    // Room to the right of the text, added after placing, which concerns the vertical position.
    t.last.right += 5;
  }
  // The quote's buy price is the ask, its sell price the bid.
  const float ask = w.m_quote.buyPrice, bid = w.m_quote.sellPrice;
  // Both prices must be usable for either tag to appear, as the two are placed together.
  if (w.m_bData && w.m_panes[0]->shown && w.HasBars() && w.m_kline.atNewest && w.m_quote.valid &&
      IsPriceUsable(ask) && IsPriceUsable(bid)) {
    FormatFloatOrDash(t.askText, w.m_nDigits, ask, false);
    FormatFloatOrDash(t.bidText, w.m_nDigits, bid, false);
    t.askRow = w.PriceY(ask, -1, &t.askY);
    t.bidRow = w.PriceY(bid, -1, &t.bidY);
    QuoteTagPlace askTag{t.askRow && w.m_bShowAskLine}, bidTag{t.bidRow && w.m_bShowBidLine};
    // The title row is kept free by starting below it; a crowded pane gives up that reserve.
    PlaceQuoteTags(&askTag, dc->GetTextExtent(t.askText), t.askY, &bidTag, dc->GetTextExtent(t.bidText), t.bidY,
                   w.IsPaneReversed(0), w.GetKLinePlotRight(), plotTop, plotBottom,
                   w.IsPaneCrowded(0) ? paneTop : paneTop + CKLineWnd::kTitleRow, paneBottom);
    t.ask = askTag.rect, t.bid = bidTag.rect;
    t.askShown = askTag.shown, t.bidShown = bidTag.shown;
  }
  return t;
}

// The last price's row is drawn wherever it maps to, ask and bid rows only strictly inside the
// plot, and each of those two depends on its own switch.
void CKLineWnd::DrawPriceLines(CDC* dc) {
  if (!PriceLinesApply(*this)) return;
  const COLORREF colour = KLinePaintPalette(67);
  const int left = GetKLineLeftAxisWidth(), right = GetKLinePlotRight();
  auto row = [&](int y) { DrawDashedRowInPaint(dc, 2, left, right, y, colour, 2); };
  int y;
  if (PriceY(m_quote.last, -1, &y)) row(y);
  auto inside = [&](int at) { return GetPlotTop(0) < at && at < GetPlotBottom(0); };
  if (m_bShowAskLine && IsPriceUsable(m_quote.buyPrice) && PriceY(m_quote.buyPrice, -1, &y) && inside(y)) row(y);
  if (m_bShowBidLine && IsPriceUsable(m_quote.sellPrice) && PriceY(m_quote.sellPrice, -1, &y) && inside(y)) row(y);
}

static void DrawTag(CDC* dc, RECT r, const CString& text) {
  CPen border(PS_SOLID, 1, KLinePaintPalette(69));
  CBrush fill(KLinePaintScheme(20));
  CPen* oldPen = dc->SelectObject(&border);
  CBrush* oldBrush = dc->SelectObject(&fill);
  dc->RoundRect(r.left, r.top, r.right, r.bottom, 2, 2);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(KLinePaintPalette(52));
  dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

// *out is written even when the result is false, and the caller must have selected font 1 into the
// DC.
bool CKLineWnd::GetLastPriceTag(CDC* dc, RECT* out) const {
  const PriceTags t = PlaceTags(*this, dc);
  *out = t.last;
  return t.lastShown;
}

// Brings its own DC, so it also works outside painting; the extreme markers call it to stay clear
// of these tags.
void CKLineWnd::CollectQuoteTagRects(std::vector<RECT>& out) const {
  KLinePaintChartFont font(1);
  KLinePaintMeasureDC measure(&font.font);
  const PriceTags t = PlaceTags(*this, &measure.dc);
  if (t.askShown) out.push_back(t.ask);
  if (t.bidShown) out.push_back(t.bid);
}

void CKLineWnd::DrawLastPriceTag(CDC* dc) {
  KLinePaintChartFont font(1);
  CFont* old = dc->SelectObject(&font.font);
  const PriceTags t = PlaceTags(*this, dc);
  if (t.lastShown) DrawTag(dc, t.last, t.lastText);
  dc->SelectObject(old);
}

void CKLineWnd::DrawBidAskTags(CDC* dc) {
  KLinePaintChartFont font(1);
  CFont* old = dc->SelectObject(&font.font);
  const PriceTags t = PlaceTags(*this, dc);
  if (t.askShown) DrawTag(dc, t.ask, t.askText);
  if (t.bidShown) DrawTag(dc, t.bid, t.bidText);
  dc->SelectObject(old);
}

// The rows and tags as painted; in a reversed pane the ask tag lies below its row and the bid tag
// above, and so do their rectangles here, so that old tags are always repainted away.
void CKLineWnd::CollectPriceLineRects(std::vector<RECT>& out) {
  // The ask and bid rectangles also depend on a usable last price, like the rows in
  // DrawPriceLines.
  if (!PriceLinesApply(*this)) return;
  KLinePaintChartFont font(1);
  KLinePaintMeasureDC measure(&font.font);
  const PriceTags t = PlaceTags(*this, &measure.dc);
  const int left = GetKLineLeftAxisWidth(), right = GetKLinePlotRight();
  out.push_back(RECT{left, t.lastY, right, t.lastY + 1});
  if (m_bShowAskLine && t.askRow) out.push_back(RECT{left, t.askY, right, t.askY + 1});
  if (m_bShowBidLine && t.bidRow) out.push_back(RECT{left, t.bidY, right, t.bidY + 1});
  if (t.lastShown) out.push_back(t.last);
  if (m_bShowAskLine && t.askRow) out.push_back(t.ask);
  if (m_bShowBidLine && t.bidRow) out.push_back(t.bid);
  // The last price's tag leaves out the value labels it would cover: those a label's height over
  // and under it show or go as it moves.
  if (t.lastShown) {
    const int h = t.last.bottom - t.last.top;
    // For a tag at 94..107 the height is 13, so the axis is repainted from 81 to 120 over its full
    // width up to the window's edge.
    out.push_back(RECT{GetKLineValueAxisLeft(), t.last.top - h, m_nWidth, t.last.bottom + h});
  }
}

void CKLineWnd::DrawOverlaySelectionMarks(CDC* dc) {
  if (!m_bData || !m_pSelectedOverlay || !m_panes[0]->shown || !HasBars()) return;
  // The index is needed to map prices on the overlay's own scale; a selection not found in the
  // list draws nothing.
  int n = -1;
  for (std::size_t k = 0; k < m_overlays.size(); ++k)
    if (m_overlays[k].get() == m_pSelectedOverlay) n = int(k);
  const KLineResult& ov = m_pSelectedOverlay->series;
  if (n < 0 || ov.count <= 0) return;
  // A tenth of the bars rounded up, which gives ten marks at most: 95 bars give step 10 and marks
  // at offsets 0 to 90.
  const int step = (m_kline.count + 9) / 10;
  const int first = m_kline.windowStart;
  int j = ov.windowStart;
  const int jEnd = ov.windowStart + ov.count;
  for (int i = first; i < first + m_kline.count; ++i) {
    while (j < jEnd && CompareBarTimes(ov.bars[std::size_t(j)].time, Bar(i).time) < 0) ++j;
    if (j >= jEnd) break;
    // The step counts the window's own bars, so a marked position where the overlay has no bar of
    // that time stays empty.
    if ((i - first) % step != 0 || CompareBarTimes(ov.bars[std::size_t(j)].time, Bar(i).time) != 0) continue;
    int cy;
    if (!PriceY(ov.bars[std::size_t(j)].close, n, &cy)) continue;
    const int cx = IndexToX(i) + m_nBarWidth / 2;
    dc->FillSolidRect(cx - 2, cy - 2, 4, 4, KLinePaintPalette(51));
  }
}

void CKLineWnd::DrawLineSelectionMarks(CDC* dc) {
  if (!m_bData || !m_pSelectedSet || m_nSelectedPane < 0 || m_nSelectedPane >= kPaneCount || !HasBars()) return;
  const int pane = m_nSelectedPane;
  if (!PaneHasRows(*m_panes[std::size_t(pane)])) return;
  const int step = (m_kline.count + 9) / 10;
  const int first = m_kline.windowStart, end = first + m_kline.count;
  // Bounded by the array size as well as by the set's own count.
  for (int l = 0; l < m_pSelectedSet->lineCount && l < IndicatorResultSet::kMaxLines; ++l) {
    const IndicatorLine& line = m_pSelectedSet->lines[std::size_t(l)];
    if (line.style == 0 && line.kind != 0) continue;
    if (!line.values) continue;
    // line.end is inclusive, while end and valueCount are exclusive. Starting at line.begin skips
    // the bars for which the line has no values yet.
    for (int k = std::max(first, line.begin); k < end && k <= line.end && k < line.valueCount; ++k) {
      // Counted from the first shown bar and not from the line's begin, so the marks of all lines
      // of the set share the same columns.
      if ((k - first) % step != 0) continue;
      const double axis = ValueToAxis(float(line.values[k]), pane != 0, -1);
      // An undrawable axis value is passed on as y, so the one check below catches both failures.
      const double y = IsDrawable(axis) ? AxisToY(float(axis), pane) : axis;
      if (!IsDrawable(y)) continue;
      const int cx = IndexToX(k) + m_nBarWidth / 2, cy = RoundNearIntK(float(y));
      dc->FillSolidRect(cx - 2, cy - 2, 4, 4, KLinePaintPalette(70));
    }
  }
}

void CKLineWnd::DrawLoadingAnimation(CDC* dc) {
  // A negative bar count is the loading state; zero or more bars show no animation.
  if (!m_bData || m_kline.count >= 0 || !m_pScreen || !m_pScreen->m_hWnd) return;
  // The timer is started once, by the first paint that needs it. If that fails the flag stays
  // false and the next paint tries again.
  if (!m_bAnimationTimer) m_bAnimationTimer = m_pScreen->SetChildTimer(this, kAnimationTimer, 100) != 0;
  const RECT r = AnimationRect();
  // The frame goes to the layer at the window's place; the player keeps the host rectangle for its clock.
  m_loading.SetTargetRect(m_pScreen->m_hWnd, &r);
  m_loading.DrawFrame(m_pScreen->m_hWnd, dc->GetSafeHdc());
  POINT at{};
  // Converts the window's own coordinates to the host's for the second SetTargetRect, which must
  // follow DrawFrame.
  m_pScreen->ChildToHost(&at, this, r.left, r.top);
  const RECT host{at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top)};
  m_loading.SetTargetRect(m_pScreen->m_hWnd, &host);
}

void CKLineWnd::ApplySkinToSplitters() { ColourPaneSplitters(m_panes, CConfig::GetInstance()->IsWhiteStyle()); }

void CKLineWnd::OnUsageSettingsChanged() {
  // Reload rebuilds the order lines without repainting them.
  if (m_pOrderLines && m_bData) m_pOrderLines->Reload(m_nId);
  ResetPaneTitles();
}

// Appends one point per bar from x1's bar up to, but not including, x2's. If either end falls
// outside the shown bars nothing is added, and the same holds for x1 at or right of x2.
void CKLineWnd::CollectBarValues(int x1, int x2, int field, std::vector<POINT>& out) {
  if (!m_bData || !m_panes[0]->shown || !HasBars()) return;
  const int first = m_kline.windowStart, end = first + m_kline.count;
  const int i1 = XToIndex(x1), i2 = XToIndex(x2);
  if (i1 < first || i1 >= end || i2 < first || i2 >= end) return;
  int y = 0;
  for (int i = i1; i < i2; ++i) {
    const KLineBar& b = Bar(i);
    // Fields 1, 2 and 3 are close, high and low, and a bar whose price has no row is skipped. With
    // any other field the points carry the column alone and y stays 0.
    if (field >= 1 && field <= 3) {
      const float v = field == 1 ? b.close : (field == 2 ? b.high : b.low);
      if (!PriceY(v, -1, &y)) continue;
    }
    out.push_back(POINT{IndexToX(i) + m_nBarWidth / 2, y});
  }
}
