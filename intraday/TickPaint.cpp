// The tick chart's painting: the layers in their order and the painters of layer 0 (background,
// time strip, price-pane title, grid rows and value labels, the tick price line, the last, ask
// and bid lines with their tags, the sub-pane indicator and volume lines, selection marks).
#include <algorithm>
#include <cmath>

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
#include "intraday/ChartDrawing.h"
#include "intraday/TickWnd.h"
#include "kline/IndicatorLinePainter.h"
#include "kline/KLineDataPort.h"
#include "kline/TGraphics.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Pen.h"

namespace {

constexpr COLORREF kTickPaintVolumeStick = 0x00C0C0;

COLORREF TickPaintPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
COLORREF TickPaintScheme(int entry) { return CConfig::GetInstance()->GetCurrentColourScheme().colours[std::size_t(entry)]; }

bool TickPaintIsVolumeSetName(const CString& name) { return name == CString(u"VOL") || name == CString(u"AMOUNT"); }

// A price the quote carries: a number that is not zero at four decimals.
bool TickPaintIsLivePrice(float price) {
  return std::isfinite(price) && std::fabs(RoundFloat(4, price) - RoundFloat(4, 0)) > 1e-5f;
}

}  // namespace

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
    if (p.time != 0) SplitZoneTime(__int64(p.time), &current);
    const bool changed = current.year != previous.year || current.month != previous.month ||
                         current.day != previous.day || current.hour != previous.hour ||
                         current.minute != previous.minute;
    previous = current;
    if (!changed || p.x < limit) continue;
    CString text;
    if (first) text.Format(u"%d/%d-%02d:%02d", current.month, current.day, current.hour, current.minute);
    else text.Format(u"%02d:%02d", current.hour, current.minute);
    const int width = textWidth(text);
    out.push_back({p.x, text, p.x + width <= plotRight});
    limit = p.x + width + gap;
    first = false;
  }
  return out;
}

void CTickWnd::Draw(int layer, CDC* dc) {
  switch (layer) {
    case 0:
      DrawBackground(dc);
      DrawTimeAxis(dc);
      DrawMainTitle(dc);
      DrawPaneGrid(dc, 0);
      DrawLastPriceLine(dc);
      DrawTickLine(dc);
      DrawQuoteTags(dc);
      for (int k = 1; k < kPaneCount; ++k) {
        DrawPaneGrid(dc, k);
        DrawIndicatorLines(dc, m_subSets[std::size_t(k - 1)].get(), k);
      }
      DrawSelectionMarks(dc);
      break;
    case 1:
      for (int i = 0; i < kPaneCount; ++i)
        if (CTickDrawLineMgr* m = ShownManager(i)) m->Draw(dc);
      break;
    case 2:
      DrawBandRect(dc);
      for (int k = 1; k < kPaneCount; ++k) DrawSubPaneTitle(dc, m_subSets[std::size_t(k - 1)].get(), k);
      DrawCursorTags(dc);
      DrawCrossHair(dc);
      DrawCursorInfo(dc);
      break;
    case -1:
      for (int i = 0; i < kPaneCount; ++i)
        if (CTickDrawLineMgr* m = ShownManager(i)) m->DrawOverlay(dc);
      break;
    default: break;
  }
}

void CTickWnd::DrawBackground(CDC* dc) { dc->FillSolidRect(0, 0, m_nWidth, m_nHeight, TickPaintScheme(0)); }

void CTickWnd::DrawTimeAxis(CDC* dc) {
  if (!m_bData || !HasTicks()) return;
  const int t = m_nTimeStripTop, left = GetTickLeftAxisWidth();
  {
    CPen frame(PS_SOLID, 1, TickPaintScheme(4));
    CPen* old = dc->SelectObject(&frame);
    dc->MoveTo(left, t + kTimeStripHeight);
    dc->LineTo(m_nWidth - kAxisTextWidth, t + kTimeStripHeight);
    dc->MoveTo(left, t);
    dc->LineTo(m_nWidth - kAxisTextWidth, t);
    dc->SelectObject(old);
  }
  ChartFont font(dc, 1);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(TickPaintScheme(3));
  std::vector<TickAxisPoint> points;
  points.reserve(std::size_t(VisibleCount()));
  for (int i = First(); i <= Last(); ++i) points.push_back({PointX(i), Tick(i).time});
  const int plotRight = GetPlotRight();
  const auto labels = PlanTickTimeAxis(points, plotRight, [dc](const CString& s) { return int(dc->GetTextExtent(s).cx); });
  CPen grid(PS_SOLID, 1, TickPaintScheme(2));
  CPen* old = dc->SelectObject(&grid);
  const int plotTop = GetPaneTitleHeight(0);
  for (const TickAxisLabel& label : labels) {
    if (!label.drawn) continue;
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
  if (!m_bData || !m_panes[0]->shown) return;
  ChartFont font(dc, 0);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(TickPaintPalette(51));
  RECT r{GetTickLeftAxisWidth(), 0, GetPlotRight(), kTitleRow};
  dc->DrawText(LoadLangString(6028), &r, DT_SINGLELINE | DT_VCENTER);
}

void CTickWnd::DrawPaneGrid(CDC* dc, int pane) {
  if (!m_bData || pane < 0 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown || !HasTicks()) return;
  const KLinePane& p = *m_panes[std::size_t(pane)];
  const int d = GetPaneDigits(pane);
  const int g = std::max(p.gridCount, 0);
  std::vector<float> values;
  const IndicatorInfo* info = nullptr;
  if (pane == 0) {
    for (int r = 0; r < g; ++r) values.push_back(float(g == 1 ? p.minimum : p.minimum + (p.maximum - p.minimum) * r / (g - 1)));
  } else {
    const CString& name = m_subSets[std::size_t(pane - 1)]->name;
    info = FindIndicatorInfo(name);
    const CFormularContent* formula = KLineDataPort().FindFormula(name);
    if (info && info->levelCount > 0 && info->levels) {
      values.assign(info->levels, info->levels + info->levelCount);
    } else if (formula && !formula->hLines.empty() && formula->hLines[0] >= -1e20f) {
      for (std::size_t i = 0; i < 7 && i < formula->hLines.size() && formula->hLines[i] >= -1e20f; ++i)
        values.push_back(formula->hLines[i]);
    } else {
      for (int r = 0; r <= g; ++r) values.push_back(float(g == 0 ? p.minimum : p.minimum + (p.maximum - p.minimum) * r / g));
    }
  }
  ChartFont font(dc, 1);
  dc->SetBkMode(TRANSPARENT);
  const int h = dc->GetTextExtent(CString(u"0")).cy;
  const COLORREF gridColour = TickPaintScheme(2), labelColour = TickPaintScheme(3);
  for (float value : values) {
    float v = SnapToDigitsT(value, d, 0);
    if (std::isfinite(v)) v = std::clamp(v, float(p.minimum), float(p.maximum));
    const int y = ValueY(v, pane);
    DrawGridRow(GetTickLeftAxisWidth(), GetPlotRight(), y, gridColour);
    CString text;
    if (pane == 0) {
      if (!std::isfinite(v)) text = u"---";
      else text.Format(u"%0.*f", std::max(d, 0), std::fabs(v) < 1e-8f ? 0.0 : double(v));
    } else if (info) {
      FormatChartValue(text, info->digitsA, v, d);
    } else {
      FormatFloatOrDash(text, d, v, true);
    }
    dc->SetTextColor(labelColour);
    RECT r{GetValueAxisLeft() + 3, y - h / 2, GetValueAxisLeft() + 65, y - h / 2 + h};
    dc->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
  }
}

void CTickWnd::DrawGridRow(int x1, int x2, int y, COLORREF colour) {
  if (x1 >= x2) return;
  DrawRowOverBackground(m_pScreen, this, 0, x1, x2, y, colour, false);
}

void CTickWnd::DrawLastPriceLine(CDC* dc) {
  if (!m_bData || !m_panes[0]->shown || !HasTicks() || m_nAnchorKey != -1) return;
  if (!m_quote.valid || !TickPaintIsLivePrice(m_quote.last)) return;
  const int left = GetTickLeftAxisWidth(), plotRight = GetPlotRight();
  const int plotTop = GetPaneTitleHeight(0), plotBottom = GetPlotBottom(0);
  ChartFont font(dc, 1);
  dc->SetBkMode(TRANSPARENT);
  CPen pen(PS_DOT, 1, TickPaintPalette(67));
  CPen* oldPen = dc->SelectObject(&pen);
  const int y = ValueY(m_quote.last, 0);
  dc->MoveTo(left, y);
  dc->LineTo(plotRight - 1, y);
  const std::pair<BOOL, float> quoteLines[] = {{m_bShowAskLine, m_quote.buyPrice}, {m_bShowBidLine, m_quote.sellPrice}};
  for (const auto& [shown, price] : quoteLines) {
    if (!shown || !std::isfinite(price)) continue;
    const int yq = ValueY(price, 0);
    if (yq <= plotTop || yq >= plotBottom) continue;
    dc->MoveTo(left, yq);
    dc->LineTo(plotRight - 1, yq);
  }
  dc->SelectObject(oldPen);
  CString text;
  FormatFloatOrDash(text, m_nDigits, m_quote.last, false);
  const CSize size = dc->GetTextExtent(text);
  RECT r{GetValueAxisLeft() + 3, 0, GetValueAxisLeft() + 3 + size.cx, 0};
  r.top = y - size.cy + size.cy / 2;  // centred on the line
  r.bottom = r.top + size.cy;
  if (r.top < plotTop) OffsetRect(&r, 0, plotTop - r.top);
  else if (r.bottom > plotBottom) OffsetRect(&r, 0, plotBottom - r.bottom);
  r.right += 5;
  DrawChartTag(dc, r, text, DT_LEFT);
}

void CTickWnd::DrawTickLine(CDC* dc) {
  if (!m_bData || !m_panes[0]->shown || !HasTicks()) return;
  CPen pen(PS_SOLID, 1, TickPaintPalette(81));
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
  const float ask = m_quote.buyPrice, bid = m_quote.sellPrice;
  if (!m_quote.valid || !TickPaintIsLivePrice(ask) || !TickPaintIsLivePrice(bid)) return;
  const int plotRight = GetPlotRight(), plotTop = GetPaneTitleHeight(0), plotBottom = GetPlotBottom(0);
  ChartFont font(dc, 1);
  dc->SetBkMode(TRANSPARENT);
  const struct {
    BOOL shown;
    float price;
    bool above;
  } tags[] = {{m_bShowAskLine, ask, true}, {m_bShowBidLine, bid, false}};
  for (const auto& tag : tags) {
    CString text;
    FormatFloatOrDash(text, m_nDigits, tag.price, false);
    const CSize size = dc->GetTextExtent(text);
    const int y = ValueY(tag.price, 0);
    // The ask tag sits just above its line, the bid tag just below; neither is moved.
    RECT r = tag.above ? RECT{plotRight - 3 - size.cx, y - size.cy - 1, plotRight - 3, y - 1}
                       : RECT{plotRight - 3 - size.cx, y + 2, plotRight - 3, y + 2 + size.cy};
    r.right += 5;
    if (!tag.shown || !(r.bottom > plotTop && r.top < plotBottom)) continue;
    DrawChartTag(dc, r, text, DT_CENTER);
  }
}

void CTickWnd::DrawIndicatorLines(CDC* dc, IndicatorResultSet* set, int pane) {
  if (!m_bData || !set || pane < 1 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown || !HasTicks()) return;
  const int first = First(), end = First() + VisibleCount();
  const int zeroY = ValueY(0, pane);
  if (TickPaintIsVolumeSetName(set->name)) {
    const bool vol = set->name == CString(u"VOL");
    CPen pen(PS_SOLID, 1, kTickPaintVolumeStick);
    CPen* old = dc->SelectObject(&pen);
    for (int i = first; i < end; ++i) {
      const TickRecord& t = Tick(i);
      dc->MoveTo(PointX(i), ValueY(vol ? t.volume : t.volume * t.price, pane));
      dc->LineTo(PointX(i), zeroY);
    }
    dc->SelectObject(old);
  }
  LayerBits bits;
  const bool smooth = CConfig::GetInstance()->GetSwitch(CConfig::kSwitchSmoothLine) != 0;
  if (smooth) GetWindowLayerBits(m_pScreen, this, &bits);
  const BOOL redUp = CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0 ? TRUE : FALSE;
  const std::vector<TitleButton>& buttons = m_panes[std::size_t(pane)]->titleButtons;
  int listed = 0;
  for (int j = 0; j < set->lineCount && j < IndicatorResultSet::kMaxLines; ++j) {
    const IndicatorLine& line = set->lines[std::size_t(j)];
    // The title's check box k + 1 belongs to the k-th listed line, in painter and title alike.
    if (IsListedChartLine(line)) {
      const std::size_t button = std::size_t(++listed);
      if (button < buttons.size() && !buttons[button].lineShown) continue;
    }
    const int from = std::max(first, line.begin);
    const int to = std::min({end, line.end, line.values ? line.valueCount : 0});
    if (from >= to) continue;
    auto y = [&](int i) { return ValueY(float(line.values[i]), pane); };
    const COLORREF colour = COLORREF(line.colour);
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    switch (line.style) {
      case 0:
        if (line.kind == kSeriesPlain) {
          if (smooth && bits.bits) {
            GdiFlush();
            for (int i = from; i + 1 < to; ++i) CTGraphics::DrawSmoothLine(&bits, PointX(i), y(i), PointX(i + 1), y(i + 1), colour);
          } else {
            dc->MoveTo(PointX(from), y(from));
            for (int i = from + 1; i < to; ++i) dc->LineTo(PointX(i), y(i));
          }
        } else if (line.kind == kSeriesStickLine) {
          CBrush fill(colour);
          for (const LooseValue& point : line.points) {
            const int i = point.index;
            if (i < from || i >= to) continue;
            const int width = std::size_t(i) < line.stickWidths.size() ? int(line.stickWidths[std::size_t(i)]) : 0;
            RECT r{PointX(i), y(i), PointX(i) + width, ValueY(float(point.value), pane)};
            OffsetRect(&r, -((r.right - r.left) / 2), 0);
            if (r.right == r.left) r.right = r.left + 1;
            if (r.bottom == r.top) r.bottom = r.top + 1;
            if (r.top > r.bottom) std::swap(r.top, r.bottom);
            DrawIndicatorStick(dc, r, line.hollow != 0, fill);
          }
        }
        break;
      case 1:
        if (TickPaintIsVolumeSetName(set->name)) break;
        [[fallthrough]];
      case 4:
        for (int i = from; i < to; ++i) {
          dc->MoveTo(PointX(i), y(i));
          dc->LineTo(PointX(i), zeroY);
        }
        break;
      case 3:
        for (int i = from; i < to; ++i) {
          const int x = PointX(i), yi = y(i);
          dc->Arc(x - 2, yi - 2, x + 2, yi + 2, x + 2, yi, x + 2, yi);
        }
        break;
      case 6: {
        // Sticks half a tick wide once a tick has 5 pixels, else one pixel.
        const int width = m_dTickStep >= 5.0 ? int(m_dTickStep / 2) : 1;
        const COLORREF rise = CColorManager::GetInstance()->GetRiseColor(redUp);
        const COLORREF fall = CColorManager::GetInstance()->GetFallColor(redUp);
        for (int i = from; i < to; ++i) {
          const int x = int(IndexToX(i));
          const int top = std::min(y(i), zeroY), bottom = std::max(y(i), zeroY) + 1;
          dc->FillSolidRect(x, top, width, bottom - top, line.values[i] > 0 ? rise : fall);
        }
        break;
      }
      default: break;
    }
    dc->SelectObject(old);
  }
}

void CTickWnd::DrawSelectionMarks(CDC* dc) {
  if (!m_bData || m_nSelectedPane < 0 || m_nSelectedPane >= kPaneCount || !m_pSelectedSet) return;
  if (!m_panes[std::size_t(m_nSelectedPane)]->shown || !HasTicks()) return;
  const int c = VisibleCount(), every = (c + 9) / 10;
  const COLORREF colour = TickPaintPalette(70);
  for (int j = 0; j < m_pSelectedSet->lineCount && j < IndicatorResultSet::kMaxLines; ++j) {
    const IndicatorLine& line = m_pSelectedSet->lines[std::size_t(j)];
    const int to = std::min({First() + c, line.end, line.values ? line.valueCount : 0});
    for (int i = std::max(First(), line.begin); i < to; ++i) {
      if (i % every != 0) continue;
      const int x = PointX(i), y = ValueY(float(line.values[i]), m_nSelectedPane);
      dc->FillSolidRect(x - 2, y - 2, 4, 4, colour);
    }
  }
}
