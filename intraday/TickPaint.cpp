// The tick chart's painting: the layers in their order and the painters of layer 0 (background,
// time strip, price-pane title, grid rows and value labels, the tick price line, the last, ask
// and bid lines with their tags, the sub-pane indicator and volume lines, selection marks).
#include <algorithm>
#include <cmath>

#include "chartbase/ChartDrawing.h"
#include "chartbase/ChartPane.h"
#include "chartbase/IndicatorLinePainter.h"
#include "chartbase/KLineDataPort.h"
#include "chartbase/TGraphics.h"
#include "chartwnd/ChartValues.h"
#include "chartwnd/VirtualScreen.h"
#include "controls/ColorManager.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/IndicatorInfo.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "drawlines/TickDrawLineMgr.h"
#include "formula/FormularContent.h"
#include "intraday/ChartFamily.h"
#include "intraday/TickWnd.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Pen.h"

// Walks the points from left to right and plans a label where the minute changes and the previous
// label leaves room. A label at x 100 that is 30 wide with a gap of 8 blocks the next one until x
// 138. The points must be sorted by x, because the limit only moves to the right.
std::vector<TickAxisLabel> PlanTickTimeAxis(const std::vector<TickAxisPoint>& points, int plotRight,
                                            const std::function<int(const CString&)>& textWidth) {
  std::vector<TickAxisLabel> out;
  if (points.empty()) return out;
  // Labels keep a digit's width apart: two labels that touch read as one number.
  const int gap = std::max(kTickAxisMinGap, textWidth(u"0"));
  int limit = points[0].x;
  bool first = true;
  DateParts previous;
  for (const TickAxisPoint& p : points) {
    DateParts current = previous;
    // A tick without a time keeps the previous parts, so it never counts as a change and gets no
    // label.
    if (p.time != 0) SplitZoneTime(__int64(p.time), &current);
    const bool changed = current.year != previous.year || current.month != previous.month ||
                         current.day != previous.day || current.hour != previous.hour ||
                         current.minute != previous.minute;
    // Stored even when no label follows: a minute whose first tick falls inside the limit stays
    // unlabelled, as its later ticks show no change.
    previous = current;
    if (!changed || p.x < limit) continue;
    CString text;
    if (first) text.Format(u"%d/%d-%02d:%02d", current.month, current.day, current.hour, current.minute);
    else text.Format(u"%02d:%02d", current.hour, current.minute);
    const int width = textWidth(text);
    // A label running past plotRight is kept but marked undrawn, and DrawTimeAxis then leaves out
    // both its text and its grid line.
    out.push_back({p.x, text, p.x + width <= plotRight});
    limit = p.x + width + gap;
    first = false;
  }
  return out;
}

void CTickWnd::Draw(int layer, CDC* dc) {
  switch (layer) {
    case 0:
      // The fill covers the whole window, so it has to come before the other layer 0 painters.
      DrawBackground(dc);
      DrawTimeAxis(dc);
      DrawMainTitle(dc);
      DrawPaneGrid(dc, 0);
      DrawLastPriceLine(dc);
      DrawTickLine(dc);
      DrawQuoteTags(dc);
      for (int k = 1; k < kPaneCount; ++k) {
        if (!PaneHasRows(*m_panes[std::size_t(k)])) continue;
        DrawPaneGrid(dc, k);
        DrawIndicatorLines(dc, m_subSets[std::size_t(k - 1)].get(), k);
      }
      DrawSelectionMarks(dc);
      break;
    case 1: ChartFamily::DrawLines(*this, dc, false); break;
    case 2:
      DrawBandRect(dc);
      ChartFamily::DrawCursorLayer(*this, dc);
      break;
    case -1: ChartFamily::DrawLines(*this, dc, true); break;
    default: break;
  }
}

void CTickWnd::DrawBackground(CDC* dc) { dc->FillSolidRect(0, 0, m_nWidth, m_nHeight, ChartFamily::Scheme(0)); }

void CTickWnd::DrawTimeAxis(CDC* dc) {
  if (!m_bData || !HasTicks() || !m_bTimeStrip) return;
  const int t = m_nTimeStripTop, left = GetTickLeftAxisWidth();
  {
    CPen frame(PS_SOLID, 1, ChartFamily::Scheme(4));
    CPen* old = dc->SelectObject(&frame);
    dc->MoveTo(left, t + kTimeStripHeight);
    dc->LineTo(m_nWidth - kAxisTextWidth, t + kTimeStripHeight);
    dc->MoveTo(left, t);
    dc->LineTo(m_nWidth - kAxisTextWidth, t);
    dc->SelectObject(old);
  }
  ChartFont font(dc, 1);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(ChartFamily::Scheme(3));
  std::vector<TickAxisPoint> points;
  points.reserve(std::size_t(VisibleCount()));
  for (int i = First(); i <= Last(); ++i) points.push_back({PointX(i), Tick(i).time});
  const int plotRight = GetPlotRight();
  // The widths are measured on the DC while the axis font is selected; with another font the
  // planned gaps would not match the drawn text.
  const auto labels = PlanTickTimeAxis(points, plotRight, [dc](const CString& s) { return int(dc->GetTextExtent(s).cx); });
  CPen grid(PS_SOLID, 1, ChartFamily::Scheme(2));
  CPen* old = dc->SelectObject(&grid);
  const int plotTop = GetPaneTitleHeight(0);
  for (const TickAxisLabel& label : labels) {
    if (!label.drawn) continue;
    // Two pieces leave the strip itself free, so that the line does not run through the time text.
    dc->MoveTo(label.x, plotTop);
    dc->LineTo(label.x, t);
    dc->MoveTo(label.x, t + kTimeStripHeight + 1);
    dc->LineTo(label.x, m_nHeight);
    RECT r{label.x, t, plotRight, t + kTimeStripHeight};
    dc->DrawText(label.text, &r, DT_SINGLELINE | DT_VCENTER);
  }
  dc->SelectObject(old);
}

void CTickWnd::DrawMainTitle(CDC* dc) {
  // A crowded price pane has no title row; a title is drawn whole or not at all.
  if (!m_bData || !PaneHasRows(*m_panes[0]) || ChartFamily::IsCrowded(*this, 0)) return;
  ChartFont font(dc, 0);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(ChartFamily::Palette(51));
  const CString title = LoadLangString(6028);
  if (!TitleLineFit(GetPlotRight()).Fits(GetTickLeftAxisWidth(), dc->GetTextExtent(title).cx)) return;
  RECT r{GetTickLeftAxisWidth(), 0, GetPlotRight(), kTitleRow};
  dc->DrawText(title, &r, DT_SINGLELINE | DT_VCENTER);
}

// Works in three steps: pick the row values, turn them into rows with a y and a text, then let
// FitValueAxisLabels decide which texts have room. The grid line is drawn for every row, labelled
// or not.
void CTickWnd::DrawPaneGrid(CDC* dc, int pane) {
  if (!m_bData || pane < 0 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown || !HasTicks()) return;
  const KLinePane& p = *m_panes[std::size_t(pane)];
  const int d = GetPaneDigits(pane);
  const int g = std::max(p.gridCount, 0);
  std::vector<float> values;
  const IndicatorInfo* info = nullptr;
  if (pane == 0) {
    // The rows include both ends: a scale of 10 to 16 with 4 rows gives 10, 12, 14 and 16. A
    // single row sits at the minimum, which avoids dividing by zero.
    for (int r = 0; r < g; ++r) values.push_back(float(g == 1 ? p.minimum : p.minimum + (p.maximum - p.minimum) * r / (g - 1)));
  } else {
    const CString& name = m_subSets[std::size_t(pane - 1)]->name;
    info = FindIndicatorInfo(name);
    const CFormularContent* formula = KLineDataPort().FindFormula(name);
    if (info && info->levelCount > 0 && info->levels) {
      values.assign(info->levels, info->levels + info->levelCount);
    } else if (formula && !formula->hLines.empty() && formula->hLines[0] >= -1e20f) {
      // Takes at most 7 fixed lines and stops at the first one below -1e20, which ends the list.
      for (std::size_t i = 0; i < 7 && i < formula->hLines.size() && formula->hLines[i] >= -1e20f; ++i)
        values.push_back(formula->hLines[i]);
    } else {
      // Here gridCount counts the intervals, so g = 3 on 0 to 9 gives the 4 rows 0, 3, 6 and 9; g
      // = 0 leaves the minimum alone.
      for (int r = 0; r <= g; ++r) values.push_back(float(g == 0 ? p.minimum : p.minimum + (p.maximum - p.minimum) * r / g));
    }
  }
  ChartFont font(dc, 1);
  dc->SetBkMode(TRANSPARENT);
  const int h = dc->GetTextExtent(CString(u"0")).cy;
  const COLORREF gridColour = ChartFamily::Scheme(2), labelColour = ChartFamily::Scheme(3);
  std::vector<ValueAxisRow> rows;
  for (float value : values) {
    float v = SnapToDigitsT(value, d, 0);
    // Rounding to d digits can carry a value just past the scale; the clamp brings its row back
    // into the pane.
    if (std::isfinite(v)) v = std::clamp(v, float(p.minimum), float(p.maximum));
    ValueAxisRow row{ValueY(v, pane), CString()};
    if (pane == 0) {
      // A tiny negative value or a negative zero is printed as 0, without a minus sign.
      if (!std::isfinite(v)) row.text = u"---";
      else row.text.Format(u"%0.*f", std::max(d, 0), std::fabs(v) < 1e-8f ? 0.0 : double(v));
    } else if (info) {
      FormatChartValue(row.text, info->digitsA, v, d);
    } else {
      FormatFloatOrDash(row.text, d, v, true);
    }
    rows.push_back(row);
  }
  // A small pane has no room for every label: those that do not fit are left out, never drawn
  // over another, under the last price's tag or into the next pane.
  std::vector<std::pair<int, int>> taken;
  int lastY = 0;
  RECT tag{};
  CString tagText;
  bool room = false;
  // The last price tag claims its vertical range first, so grid labels give way to it; while older
  // ticks are shown there is no tag and nothing is reserved.
  if (pane == 0 && LastPriceTag(dc, &lastY, &tag, &tagText, &room) && room) taken.push_back({int(tag.top), int(tag.bottom)});
  FitValueAxisLabels(rows, h, GetPaneTop(pane), GetPaneTop(pane) + p.height + 1, taken);
  for (const ValueAxisRow& row : rows) {
    DrawGridRow(GetTickLeftAxisWidth(), GetPlotRight(), row.y, gridColour);
    if (!row.labelled) continue;
    dc->SetTextColor(labelColour);
    RECT r{GetValueAxisLeft() + 3, row.y - h / 2, GetValueAxisLeft() + 65, row.y - h / 2 + h};
    dc->DrawText(row.text, &r, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
  }
}

void CTickWnd::DrawGridRow(int x1, int x2, int y, COLORREF colour) {
  if (x1 >= x2) return;
  DrawRowOverBackground(m_pScreen, this, 0, x1, x2, y, colour, false);
}

// DrawPaneGrid and DrawLastPriceLine both ask here, so the range kept free and the tag drawn
// agree. That holds only while both select the same font before the call, since the size comes
// from the DC. The outputs are complete only when it returns true.
bool CTickWnd::LastPriceTag(CDC* dc, int* y, RECT* tag, CString* text, bool* room) const {
  if (!m_bData || !m_panes[0]->shown || !HasTicks() || m_nAnchorKey != -1) return false;
  if (!m_quote.valid || !ChartFamily::IsLivePrice(m_quote.last)) return false;
  *y = ValueY(m_quote.last, 0);
  FormatFloatOrDash(*text, m_nDigits, m_quote.last, false);
  const CSize size = dc->GetTextExtent(*text);
  *tag = RECT{GetValueAxisLeft() + 3, 0, GetValueAxisLeft() + 3 + size.cx, 0};
  // With y = 100 and a text height of 15 the integer halves give top 92 and bottom 107, so the tag
  // is exactly as high as the text.
  tag->top = *y - size.cy + size.cy / 2;  // centred on the line
  tag->bottom = tag->top + size.cy;
  *room = ChartFamily::KeepLastPriceTag(*this, tag);
  // Added after KeepLastPriceTag, so that call sees the bare text width.
  tag->right += 5;
  return true;
}

void CTickWnd::DrawLastPriceLine(CDC* dc) {
  ChartFont font(dc, 1);
  int y = 0;
  RECT tag{};
  CString text;
  bool room = false;
  if (!LastPriceTag(dc, &y, &tag, &text, &room)) return;
  dc->SetBkMode(TRANSPARENT);
  // The line is drawn even when the tag has no room.
  ChartFamily::DrawQuoteLines(*this, dc, GetTickLeftAxisWidth(), GetPlotRight() - 1, y);
  if (room) DrawChartTag(dc, tag, text, DT_LEFT);
}

void CTickWnd::DrawTickLine(CDC* dc) {
  if (!m_bData || !m_panes[0]->shown || !HasTicks()) return;
  CPen pen(PS_SOLID, 1, ChartFamily::Palette(81));
  CPen* old = dc->SelectObject(&pen);
  for (int i = First(); i <= Last(); ++i) {
    const int y = ValueY(Tick(i).price, 0);
    if (i == First()) dc->MoveTo(PointX(i), y);
    else dc->LineTo(PointX(i), y);
  }
  dc->SelectObject(old);
}

void CTickWnd::DrawQuoteTags(CDC* dc) {
  if (!m_bData || !m_panes[0]->shown || !HasTicks() || m_nAnchorKey != -1) return;
  // The quote's buyPrice is taken as the ask and its sellPrice as the bid; swapping them would
  // swap the two tags.
  const float ask = m_quote.buyPrice, bid = m_quote.sellPrice;
  if (!m_quote.valid || !ChartFamily::IsLivePrice(ask) || !ChartFamily::IsLivePrice(bid)) return;
  ChartFamily::DrawAskBidTags(*this, dc, GetPlotRight(), ask, bid);
}

void CTickWnd::DrawIndicatorLines(CDC* dc, IndicatorResultSet* set, int pane) {
  if (!m_bData || !set || pane < 1 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown || !HasTicks()) return;
  const int first = First(), end = First() + VisibleCount();
  const BOOL redUp = CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0 ? TRUE : FALSE;
  // The first callback hands over a tick's volume and its volume times price; the second paints
  // the sticks of the line it is given.
  ChartFamily::DrawSetLines(
      *this, dc, set, pane, first, end,
      [this](int i) {
        const TickRecord& t = Tick(i);
        return std::pair<float, float>{t.volume, t.volume * t.price};
      },
      [&](const IndicatorLine& line, int from, int to, int zeroY) {
        // Sticks half a tick wide once a tick has 5 pixels, else one pixel.
        const int width = m_dTickStep >= 5.0 ? int(m_dTickStep / 2) : 1;
        const COLORREF rise = CColorManager::GetInstance()->GetRiseColor(redUp);
        const COLORREF fall = CColorManager::GetInstance()->GetFallColor(redUp);
        for (int i = from; i < to; ++i) {
          const int x = int(IndexToX(i)), yi = ValueY(float(line.values[i]), pane);
          // The added pixel keeps a stick visible at zero: with yi and zeroY both 50 it is 1 high,
          // with yi 40 it is 11. Zero itself takes the fall colour.
          const int top = std::min(yi, zeroY), bottom = std::max(yi, zeroY) + 1;
          dc->FillSolidRect(x, top, width, bottom - top, line.values[i] > 0 ? rise : fall);
        }
      });
}

void CTickWnd::DrawSelectionMarks(CDC* dc) {
  if (!m_bData || m_nSelectedPane < 0 || m_nSelectedPane >= kPaneCount || !m_pSelectedSet) return;
  if (!m_panes[std::size_t(m_nSelectedPane)]->shown || !HasTicks()) return;
  const int c = VisibleCount();
  // A tenth of the visible ticks, rounded up: 95 and 100 give 10, 101 gives 11, and a single tick
  // still gives 1 instead of 0.
  ChartFamily::DrawSelectionMarks(*this, dc, First(), First() + c, (c + 9) / 10);
}
