// The tick chart's layer 2: the sub-pane titles with their check boxes, the band rectangle, the
// value and time tags at the cursor, the cross hair and the cursor box with its rows; the title
// layout, selection by pointing at lines, and the rectangles a mouse move repaints.
#include <algorithm>
#include <cmath>
#include <cstring>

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
#include "intraday/ChartDrawing.h"
#include "intraday/TickWnd.h"
#include "kline/ChartPanes.h"
#include "kline/HitGeometry.h"
#include "kline/KLineDataPort.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "platform/panelix/ImageObj.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Pen.h"

namespace {

constexpr int kTickTitlesValueButtonWidth = 100;
constexpr int kTickTitlesHitDistance = 5;
constexpr int kTickTitlesBoxWidth = 65;
constexpr COLORREF kTickTitlesPercentCaption = 0x1F8EC7;

COLORREF TickTitlesPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
COLORREF TickTitlesScheme(int entry) { return CConfig::GetInstance()->GetCurrentColourScheme().colours[std::size_t(entry)]; }

bool TickTitlesIsVolumeSetName(const CString& name) { return name == CString(u"VOL") || name == CString(u"AMOUNT"); }

// A reference price the change can be measured against: a number that is not zero at four decimals.
bool HasReference(float reference) {
  return std::isfinite(reference) && std::fabs(RoundFloat(4, reference) - RoundFloat(4, 0)) > 1e-5f;
}

CString TickTitlesHourMinute(DWORD time) {
  DateParts t;
  if (time != 0) SplitZoneTime(__int64(time), &t);
  return FormatString(u"%02d:%02d", t.hour, t.minute);
}

// A DC to measure texts on outside painting.
struct TickTitlesMeasureDC {
  TickTitlesMeasureDC() { dc.CreateCompatibleDC(nullptr); }
  CDC dc;
};

RECT TickTitlesNormalised(POINT a, POINT b) {
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

// --- titles

int CTickWnd::TitleIndex() const {
  if (m_bCrossCursor) {
    const int i = XToIndex(m_dMouseX);
    if (i >= First() && i <= Last()) return i;
  }
  return Last();
}

CString CTickWnd::LineValueText(const IndicatorResultSet& set, const IndicatorLine& line, int at) const {
  if (at < line.begin || at >= line.end || !line.values || at >= line.valueCount) return line.name;
  const float v = float(line.values[at]);
  CString value;
  if (const IndicatorInfo* info = FindIndicatorInfo(set.name)) FormatChartValue(value, info->digitsB, v, m_nDigits);
  else FormatFloatOrDash(value, m_nDigits, v, true);
  return FormatString(u"%s:%s", line.name.GetString(), value.GetString());
}

void CTickWnd::LayoutSubPaneTitle(IndicatorResultSet* set, int pane, BOOL keepFlags) {
  if (!m_bData || !set || pane < 1 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown) return;
  // The layout measures where the titles are painted: on the window's layer 2.
  if (!m_pScreen || !m_pScreen->FindNode(this)) return;
  std::vector<TitleButton>& buttons = m_panes[std::size_t(pane)]->titleButtons;
  const std::vector<TitleButton> kept = buttons;
  buttons.clear();
  const CFormularContent* formula = KLineDataPort().FindFormula(set->name);
  if (!formula) return;
  TickTitlesMeasureDC measure;
  ChartFont font(&measure.dc, 0);
  const int top = GetPaneTop(pane), left = GetTickLeftAxisWidth();
  const int headerWidth = measure.dc.GetTextExtent(CKLineWnd::IndicatorHeaderText(set->name, formula, 0)).cx;
  TitleButton header;
  header.rect = RECT{left, top, left + headerWidth + 10, top + kTitleRow};
  header.header = 1;
  header.laidOut = 1;
  buttons.push_back(header);
  if (HasTicks()) {
    int x = header.rect.right;
    for (int j = 0; j < set->lineCount && j < IndicatorResultSet::kMaxLines; ++j) {
      if (!IsListedChartLine(set->lines[std::size_t(j)])) continue;
      TitleButton b;
      b.rect = RECT{x, top, x + kTickTitlesValueButtonWidth, top + kTitleRow};
      b.laidOut = 1;
      buttons.push_back(b);
      x = b.rect.right;
    }
  }
  if (keepFlags) KeepTitleButtonFlags(buttons, kept);
}

void CTickWnd::DrawSubPaneTitle(CDC* dc, IndicatorResultSet* set, int pane) {
  if (!m_bData || !set || pane < 1 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown) return;
  ChartFont font(dc, 0);
  dc->SetBkMode(TRANSPARENT);
  const int top = GetPaneTop(pane), left = GetTickLeftAxisWidth(), plotRight = GetPlotRight();
  const std::vector<TitleButton>& buttons = m_panes[std::size_t(pane)]->titleButtons;
  CImageObj& frame = CKLineWnd::TitleFrameImage();
  CImageObj& checkBox = CKLineWnd::TitleCheckBoxImage();
  const CString header = CKLineWnd::IndicatorHeaderText(set->name, KLineDataPort().FindFormula(set->name), 0);
  RECT headerRect{left, top, plotRight, top + kTitleRow};
  if (!buttons.empty() && buttons[0].laidOut) {
    headerRect = buttons[0].rect;
    if (buttons[0].highlighted) frame.DrawPng(dc, headerRect, 0);
  }
  dc->SetTextColor(TickTitlesPalette(51));
  dc->DrawText(header, &headerRect, DT_SINGLELINE | DT_VCENTER);
  int x = left + dc->GetTextExtent(header).cx + 10;
  if (!HasTicks()) return;
  const int at = TitleIndex();
  int listed = 0;
  for (int j = 0; j < set->lineCount && j < IndicatorResultSet::kMaxLines; ++j) {
    const IndicatorLine& line = set->lines[std::size_t(j)];
    if (!IsListedChartLine(line)) continue;
    const std::size_t index = std::size_t(++listed);
    CString text = LineValueText(*set, line, at);
    dc->SetTextColor(COLORREF(line.colour));
    if (index < buttons.size() && buttons[index].laidOut) {
      const TitleButton& b = buttons[index];
      if (b.highlighted) frame.DrawPng(dc, b.rect, 0);
      const int boxTop = b.rect.top + (b.rect.bottom - b.rect.top - 10) / 2 + 1;
      const RECT box{b.rect.left + 3, boxTop, b.rect.left + 13, boxTop + 10};
      checkBox.DrawPng(dc, box, b.lineShown ? 1 : 0);
      if (!b.lineShown) text = FormatString(u"%s:%s", line.name.GetString(), u"---");
      RECT r{box.right + 1, b.rect.top, b.rect.right, b.rect.bottom};
      dc->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER);
    } else {
      RECT r{x, top, plotRight, top + kTitleRow};
      dc->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER);
    }
    x += dc->GetTextExtent(text).cx + 10;
  }
  if (set->lineCount == 0 && TickTitlesIsVolumeSetName(set->name)) {
    const TickRecord& t = Tick(at);
    CString value, text;
    if (set->name == CString(u"VOL")) {
      FormatVolume(value, t.volume);
      text = FormatString(u"VOL:%s", value.GetString());
    } else {
      FormatVolumeOrDash(value, t.volume * t.price);
      text = FormatString(u"AMOUNT:%s", value.GetString());
    }
    dc->SetTextColor(TickTitlesScheme(12));
    RECT r{x, top, plotRight, top + kTitleRow};
    dc->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER);
  }
}

// --- the cursor

bool CTickWnd::CursorInPlot(int* pane, int* index) const {
  if (!m_bData || !HasTicks() || !m_bCrossCursor) return false;
  int p = 0, part = 0;
  if (!HitTest(m_nMouseX, m_nMouseY, &p, &part) || part != 2) return false;
  const int i = XToIndex(m_dMouseX);
  if (i < First() || i > Last()) return false;
  if (pane) *pane = p;
  if (index) *index = i;
  return true;
}

bool CTickWnd::CursorTagRects(CDC* dc, bool painted, RECT* value, CString* valueText, RECT* time,
                              CString* timeText) const {
  int pane = 0, i = 0;
  if (!CursorInPlot(&pane, &i)) return false;
  const float v = YToValue(m_dMouseY, pane);
  const IndicatorInfo* info = pane > 0 ? FindIndicatorInfo(m_subSets[std::size_t(pane - 1)]->name) : nullptr;
  if (info) FormatChartValue(*valueText, info->digitsB, v, m_nDigits);
  else FormatFloatOrDash(*valueText, m_nDigits, v, true);
  CSize size = dc->GetTextExtent(*valueText);
  const int plotRight = GetPlotRight();
  // Painted in the value-axis column; collected at the plot's right edge, inside the cross
  // hair's value-tag area, which keeps the painted one clean.
  *value = painted ? RECT{GetValueAxisLeft() + 3, m_nMouseY - size.cy, GetValueAxisLeft() + 3 + size.cx, m_nMouseY}
                   : RECT{plotRight - size.cx, m_nMouseY - size.cy, plotRight, m_nMouseY};
  const int plotTop = GetPaneTitleHeight(pane), plotBottom = GetPlotBottom(pane);
  if (value->top < plotTop) OffsetRect(value, 0, plotTop - value->top);
  else if (value->bottom > plotBottom) OffsetRect(value, 0, plotBottom - value->bottom);
  *timeText = TickTitlesHourMinute(Tick(i).time);
  size = dc->GetTextExtent(*timeText);
  *time = RECT{m_nMouseX, m_nTimeStripTop, m_nMouseX + size.cx, m_nTimeStripTop + kTimeStripHeight};
  if (time->right > plotRight) OffsetRect(time, plotRight - time->right, 0);
  time->right += 5;
  return true;
}

void CTickWnd::DrawCursorTags(CDC* dc) {
  ChartFont font(dc, 1);
  dc->SetBkMode(TRANSPARENT);
  RECT value{}, time{};
  CString valueText, timeText;
  if (!CursorTagRects(dc, true, &value, &valueText, &time, &timeText)) return;
  value.right += 5;
  DrawChartTag(dc, value, valueText, DT_CENTER);
  DrawChartTag(dc, time, timeText, DT_CENTER);
}

void CTickWnd::DrawCrossHair(CDC* dc) {
  if (!CursorInPlot(nullptr, nullptr)) return;
  CPen pen(PS_SOLID, 1, TickTitlesPalette(58));
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(GetTickLeftAxisWidth(), m_nMouseY);
  dc->LineTo(GetPlotRight() - 1, m_nMouseY);
  dc->MoveTo(m_nMouseX, 0);
  dc->LineTo(m_nMouseX, m_nHeight - 1);
  dc->SelectObject(old);
}

void CTickWnd::DrawCursorInfo(CDC* dc) {
  if (!CursorInPlot(nullptr, nullptr)) return;
  DrawInfoBox(dc);
}

void CTickWnd::GetInfoBoxPos(POINT* out) {
  out->y = GetPaneTop(0);
  const int left = GetTickLeftAxisWidth(), right = GetPlotRight() - kTickTitlesBoxWidth;
  // The box keeps out of the cursor's way, moving only when the cursor reaches it.
  if (m_bBoxOnLeft) {
    out->x = left;
    if (!(out->x + kTickTitlesBoxWidth < m_nMouseX)) {
      out->x = right;
      m_bBoxOnLeft = FALSE;
    }
  } else {
    out->x = right;
    if (m_nMouseX >= out->x) {
      out->x = left;
      m_bBoxOnLeft = TRUE;
    }
  }
}

void CTickWnd::DrawInfoBox(CDC* dc) {
  ChartFont font(dc, 0);
  dc->SetBkMode(TRANSPARENT);
  const int h = dc->GetTextExtent(CString(u"0")).cy;
  POINT at{};
  GetInfoBoxPos(&at);
  CPen pen(PS_SOLID, 1, TickTitlesPalette(54));
  CBrush brush(TickTitlesPalette(55));
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  // The outline is a pixel narrower than the rows and the collected rectangle.
  dc->Rectangle(at.x, at.y, at.x + kTickTitlesBoxWidth - 1, at.y + h * int(m_infoRows.size()));
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  for (std::size_t r = 0; r < m_infoRows.size(); ++r) {
    dc->SetTextColor(m_infoRows[r].colour);
    RECT row{at.x, at.y + h * int(r), at.x + kTickTitlesBoxWidth, at.y + h * int(r + 1)};
    dc->DrawText(m_infoRows[r].text, &row, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
}

void CTickWnd::BuildCursorInfo() {
  m_infoRows.clear();
  int i = 0;
  if (!CursorInPlot(nullptr, &i)) return;
  const TickRecord& t = Tick(i);
  const COLORREF label = TickTitlesPalette(57);
  const bool reference = HasReference(m_fReference);
  const COLORREF noReference = TickTitlesScheme(36);
  const COLORREF valueColour = reference ? GetPriceColor(2, t.price, m_fReference) : noReference;
  auto add = [this](CString text, COLORREF colour) { m_infoRows.push_back({std::move(text), colour}); };
  CString price, change;
  FormatFloatOrDash(price, m_nDigits, t.price, false);
  add(LoadLangString(6108), TickTitlesPalette(56));
  add(m_ticks.name, label);
  add(LoadLangString(6025), label);
  add(TickTitlesHourMinute(t.time), label);
  add(LoadLangString(6026), label);
  add(price, valueColour);
  add(LoadLangString(6109), label);
  if (reference) {
    FormatFloatOrDash(change, m_nDigits, t.price - m_fReference, true);
    add(change, valueColour);
  } else {
    add(CString(u"---"), noReference);
  }
  add(LoadLangString(6110), kTickTitlesPercentCaption);
  if (reference) add(FormatString(u"%.2f%%", double(t.price - m_fReference) * 100.0 / m_fReference), valueColour);
  else add(CString(u"---"), noReference);
  const int category = m_ticks.typeKey[2];
  if (category == 4 || category == 8) return;
  CString volume, amount;
  FormatVolume(volume, t.volume);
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
  CPen pen(PS_SOLID, 1, TickTitlesPalette(58));
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  dc->Rectangle(r.left, r.top, r.right + 1, r.bottom + 1);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

void CTickWnd::CollectBandRects(std::vector<RECT>& out) {
  if (!m_bBand || !m_bData || !HasTicks()) return;
  const POINT s = m_ptBandStart, c = m_ptBandCurrent;
  // Each edge with both its end pixels.
  auto edge = [&out](POINT a, POINT b) {
    RECT r = TickTitlesNormalised(a, b);
    r.right += 1;
    r.bottom += 1;
    out.push_back(r);
  };
  edge(POINT{s.x, s.y}, POINT{c.x, s.y});
  edge(POINT{c.x, s.y}, POINT{c.x, c.y});
  edge(POINT{c.x, c.y}, POINT{s.x, c.y});
  edge(POINT{s.x, c.y}, POINT{s.x, s.y});
}

// --- selection

void CTickWnd::SelectAt(int x, int y) {
  m_nSelectedPane = -1;
  m_pSelectedSet = nullptr;
  if (!m_bData || !HasTicks()) return;
  int pane = 0, part = 0;
  // The pane is the stored pointer's; the lines are tested at the point given.
  if (!HitTest(m_nMouseX, m_nMouseY, &pane, &part) || pane < 1) return;
  IndicatorResultSet* set = m_subSets[std::size_t(pane - 1)].get();
  if (HitTestIndicator(set, pane, x, y)) {
    m_nSelectedPane = pane;
    m_pSelectedSet = set;
  }
  m_nCurrentSubPane = pane;
  if (m_pSwitchWnd) m_pSwitchWnd->Rebuild();
}

BOOL CTickWnd::HitTestIndicator(IndicatorResultSet* set, int pane, int x, int y) {
  if (!m_bData || !set || pane < 1 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown || !HasTicks()) return FALSE;
  const int first = First(), end = First() + VisibleCount();
  const int zeroY = ValueY(0, pane);
  auto near = [x, y](int x1, int y1, int x2, int y2) { return PointToSegmentDistance(x, y, x1, y1, x2, y2) <= kTickTitlesHitDistance; };
  const bool volumeSet = TickTitlesIsVolumeSetName(set->name);
  // Lines hidden by their check box can be pointed at too.
  for (int j = 0; j < set->lineCount && j < IndicatorResultSet::kMaxLines; ++j) {
    const IndicatorLine& line = set->lines[std::size_t(j)];
    const int from = std::max(first, line.begin);
    const int to = std::min({end, line.end, line.values ? line.valueCount : 0});
    if (HitIndicatorLine(line, from, to, x, y, zeroY, volumeSet, kTickTitlesHitDistance, [this](int i) { return PointX(i); },
                         [this, pane](float v) { return ValueY(v, pane); }))
      return TRUE;
  }
  if (volumeSet) {
    const bool vol = set->name == CString(u"VOL");
    for (int i = first; i < end; ++i) {
      const TickRecord& t = Tick(i);
      if (near(PointX(i), ValueY(vol ? t.volume : t.volume * t.price, pane), PointX(i), zeroY)) return TRUE;
    }
  }
  return FALSE;
}

// --- what a mouse move repaints

void CTickWnd::CopyTitleButtons(std::vector<RECT>& out, IndicatorResultSet* set, int pane) {
  if (!m_bData || !set || pane < 1 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown) return;
  for (const TitleButton& b : m_panes[std::size_t(pane)]->titleButtons) out.push_back(b.rect);
}

void CTickWnd::CollectCursorTagRects(std::vector<RECT>& out) {
  TickTitlesMeasureDC measure;
  ChartFont font(&measure.dc, 1);
  RECT value{}, time{};
  CString valueText, timeText;
  if (!CursorTagRects(&measure.dc, false, &value, &valueText, &time, &timeText)) return;
  out.push_back(value);
  out.push_back(time);
}

void CTickWnd::CollectCrossHairRects(std::vector<RECT>& out) {
  if (!m_bMouseInside) return;
  const int x = m_nMouseX, y = m_nMouseY, left = GetTickLeftAxisWidth(), axis = GetValueAxisLeft();
  const int t = m_nTimeStripTop;
  out.push_back(RECT{axis, y - 65, axis + 65, y + 35});
  out.push_back(RECT{left, y, left + m_nWidth - kAxisWidth, y + 1});
  out.push_back(RECT{left, t - 3, left + m_nWidth - kAxisWidth, t + 97});
  out.push_back(RECT{x, 0, x + 1, m_nHeight - 1});
}

void CTickWnd::CollectInfoBoxRect(std::vector<RECT>& out) {
  if (!CursorInPlot(nullptr, nullptr)) return;
  TickTitlesMeasureDC measure;
  ChartFont font(&measure.dc, 0);
  const int h = measure.dc.GetTextExtent(CString(u"0")).cy;
  POINT at{};
  GetInfoBoxPos(&at);
  out.push_back(RECT{at.x, at.y, at.x + kTickTitlesBoxWidth, at.y + h * int(m_infoRows.size())});
}

void CTickWnd::CollectCursorMarks(std::vector<RECT>& out) {
  for (int pane = 1; pane < kPaneCount; ++pane) CopyTitleButtons(out, m_subSets[std::size_t(pane - 1)].get(), pane);
  CollectCursorTagRects(out);
  CollectCrossHairRects(out);
  CollectInfoBoxRect(out);
}
