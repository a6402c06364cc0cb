/*
 * Adapts the shared line engine to K-line panes and builds the snail calendar's dates. Tools that
 * read from left to right are reordered before the base engine draws or hit-tests them, so a line
 * dragged leftwards looks and reacts like one dragged rightwards. DrawAll reads the calendar
 * switch and base from state shared by the K-line windows, and DrawSnailCalendar lays out the
 * texts that Make computes. The plot rectangle must be current before either runs, because the
 * table hangs on its corner.
 */
#include "drawlines/KlineDrawLine.h"

#include "drawlines/LineCoords.h"

#include <chrono>
#include <ctime>
#include <utility>

#include "chartwnd/VirtualScreen.h"
#include "core/Config.h"
#include "drawlines/DrawLineFile.h"
#include "drawlines/DrawLineTools.h"
#include "kline/KLineWnd.h"
#include "platform/win/Clock.h"
#include "platform/win/qt/Pen.h"

namespace snailcalendar {

const std::array<const char16_t*, kColumns>& Headings() {
  static const std::array<const char16_t*, kColumns> headings{u"Sun", u"Moon", u"Mer2", u"Mer1"};
  return headings;
}

const std::array<std::array<int, kRows>, kColumns>& DaySteps() {
  static const std::array<std::array<int, kRows>, kColumns> steps{{
      {25, 10, 8, 13, 15, 19, 25, 31, 40},
      {29, 12, 10, 15, 17, 23, 29, 37, 47},
      {87, 37, 28, 44, 52, 69, 86, 109, 140},
      {58, 24, 19, 30, 34, 46, 57, 73, 93},
  }};
  return steps;
}

namespace {

CString SnailDateText(std::chrono::sys_days day) {
  const std::chrono::year_month_day ymd(day);
  return FormatString(u"%02d-%02u-%02u", int(ymd.year()) % 100, unsigned(ymd.month()), unsigned(ymd.day()));
}

}  // namespace

// Only the local calendar date of the base counts; its time of day is dropped before the day steps
// are added.
Texts Make(std::int64_t base) {
  __time64_t when = base ? __time64_t(base) : _time64(nullptr);
  std::tm local{};
  // A time the conversion rejects is replaced by time 0, so the date below is still built from
  // valid fields.
  if (_localtime64_s(&local, &when) != 0) {
    when = 0;
    _localtime64_s(&local, &when);
  }
  using namespace std::chrono;
  const sys_days start{year(local.tm_year + 1900) / month(unsigned(local.tm_mon + 1)) / day(unsigned(local.tm_mday))};
  Texts texts;
  texts.title = SnailDateText(start);
  for (int c = 0; c < kColumns; ++c) {
    sys_days at = start;
    for (int r = 0; r < kRows; ++r) {
      // The steps accumulate down a column: the first column's 25, 10 and 8 put its rows 25, 35
      // and 43 days after the start.
      at += days(DaySteps()[std::size_t(c)][std::size_t(r)]);
      texts.cells[std::size_t(c)][std::size_t(r)] = SnailDateText(at);
    }
  }
  return texts;
}

}  // namespace snailcalendar

CKlineDrawLine::CKlineDrawLine(IDrawLineChart* chart, int pane) : CFenShiDrawLine(LineFamily::kKLine, chart, pane) {}

COLORREF CKlineDrawLine::SnailCalendarColour() {
  return CConfig::GetInstance()->GetCurrentColourScheme().colours[5];
}

void CKlineDrawLine::DrawAll(CDC* dc) {
  const KLineWndShared& shared = GetKLineWndShared();
  // The calendar goes first so that the lines are drawn over it; other panes never show it.
  if (shared.snailCalendarOn && m_nPane == 0) DrawSnailCalendar(dc, shared.snailCalendarBase, SnailCalendarColour());
  CFenShiDrawLine::DrawAll(dc);
}

// Works on a copy, so the stored line keeps its drag order: a fan from (50,10) to (20,40) comes
// back as (20,40) to (50,10). Points in one column stay as they are.
DrawLineShape CKlineDrawLine::LeftFirst(const DrawLineShape& shape) {
  using namespace linetool;
  DrawLineShape s = shape;
  const bool fan = s.type == kGannFan || s.type == kSpeedLines;
  const bool ordered = s.type == kCycleLines || s.type == kRegressionBand || s.type == kRegressionChannel;
  if ((fan || ordered) && s.x2 < s.x1) {
    std::swap(s.x1, s.x2);
    std::swap(s.y1, s.y2);
  }
  return s;
}

void CKlineDrawLine::DrawTool(CDC* dc, int type, POINT* p1, POINT* p2, COLORREF colour, const DrawLineShape* text) {
  using namespace linetool;
  const bool same = p1->x == p2->x && p1->y == p2->y;
  switch (type) {
    case kGannFan:
    case kSpeedLines: {
      // The fan starts at the left point whichever way it was dragged; the caller's points stay.
      if (p1->x == p2->x) return;
      POINT a = *p1, b = *p2;
      if (b.x < a.x) std::swap(a, b);
      return CFenShiDrawLine::DrawTool(dc, type, &a, &b, colour, text);
    }
    case kCycleLines:
    case kRegressionBand:
    case kRegressionChannel:
      // These hand the left point first back to the caller.
      if (same) return;
      if (p2->x < p1->x) std::swap(*p1, *p2);
      return CFenShiDrawLine::DrawTool(dc, type, p1, p2, colour, text);
    default: return CFenShiDrawLine::DrawTool(dc, type, p1, p2, colour, text);
  }
}

// XOR undoes itself: with colour 0x0000FF on background 0xFFFFFF the base gets 0xFFFF00, which
// turns the background into 0x0000FF. LabelTextColour returns its colour unchanged for this
// reason; otherwise the background would be mixed in twice for labels.
void CKlineDrawLine::DrawXorText(CDC* dc, POINT at, const CString& text, const LOGFONTW* font, COLORREF colour) {
  // XOR-ed over the K-line chart's own background, the text shows in `colour`.
  CFenShiDrawLine::DrawXorText(dc, at, text, font, (colour ^ LineCoords::ChartBackground(LineFamily::kKLine)) & 0xFFFFFF);
}

void CKlineDrawLine::DrawHandles(CDC* dc, const DrawLineShape& shape) {
  const DrawLineShape ordered = LeftFirst(shape);
  // LeftFirst swaps only when the x values differ, so a changed first point is enough to detect
  // it.
  const bool swapped = ordered.x1 != shape.x1 || ordered.y1 != shape.y1;
  CFenShiDrawLine::DrawHandles(dc, ordered);
  // The handles stay with the line's own points: handle 0 is the first point's.
  if (swapped) std::swap(m_handles[0], m_handles[1]);
}

// Must use the same order as DrawTool, or a fan dragged leftwards would be hit along rays other
// than those on screen.
BOOL CKlineDrawLine::HitTestShape(const DrawLineShape& shape, int x, int y) const {
  return CFenShiDrawLine::HitTestShape(LeftFirst(shape), x, y);
}

void CKlineDrawLine::DrawSnailCalendar(CDC* dc, std::int64_t base, COLORREF colour) {
  if (!dc) return;
  const int left = m_plot.left, top = m_plot.top;
  RECT box{left, top, left + snailcalendar::kWidth, top + snailcalendar::kHeight};
  IDrawLineChart* chart = Chart();
  CVirtualScreen* screen = chart ? chart->Screen() : nullptr;
  // The dirty check is skipped when there is no chart or screen, and the table is then drawn
  // unconditionally.
  if (screen && !screen->IsChildRectDirty(1, chart->Window(), &box)) return;

  CPen pen(PS_SOLID, 1, colour);
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  dc->Rectangle(&box);
  dc->SelectObject(oldBrush);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->SetTextColor(colour);
  CFont* oldFont = dc->SelectObject(&m_labelFont);

  constexpr UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  const snailcalendar::Texts texts = snailcalendar::Make(base);
  // Title, headings and nine rows of 13 pixels take 143 of the 144 pixels; four columns of 53 fill
  // the width of 212. A change to one of these numbers must be matched in the box size.
  RECT title{left, top, left + snailcalendar::kWidth, top + 13};
  dc->DrawText(texts.title, &title, kCentred);
  for (int c = 0; c < snailcalendar::kColumns; ++c) {
    const int x = left + 53 * c;
    RECT heading{x, top + 13, x + 53, top + 26};
    dc->DrawText(CString(snailcalendar::Headings()[std::size_t(c)]), &heading, kCentred);
    for (int r = 0; r < snailcalendar::kRows; ++r) {
      RECT cell{x, top + 26 + 13 * r, x + 53, top + 39 + 13 * r};
      dc->DrawText(texts.cells[std::size_t(c)][std::size_t(r)], &cell, kCentred);
    }
  }
  // The pen is a local object, so the old one has to be back in the DC before this function ends.
  dc->SelectObject(oldFont);
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldPen);
}
