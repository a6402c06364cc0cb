// The intraday chart's layer 2: the price pane's title, the sub-pane titles with their check
// boxes, the value and time tags at the cursor, the cross hair and the cursor box with its rows;
// the sub-pane title layout, selection by pointing at lines and titles, and the rectangles a
// cursor move repaints.
#include <algorithm>
#include <cmath>

#include "chartbase/ChartDrawing.h"
#include "chartbase/ChartPanes.h"
#include "chartbase/HitGeometry.h"
#include "chartbase/KLineDataPort.h"
#include "chartwnd/ChartValues.h"
#include "chartwnd/VirtualScreen.h"
#include "chartwnd/ZhiBiaoSwitchWnd.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/IndicatorInfo.h"
#include "core/LangPublic.h"
#include "formula/FormularContent.h"
#include "intraday/ChartFamily.h"
#include "intraday/FenShiWnd.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "platform/panelix/ImageObj.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/Pen.h"

namespace {

constexpr int kFenShiTitlesHitDistance = 5;
constexpr int kFenShiTitlesBoxWidth = 65;
constexpr COLORREF kPercentCaption = 0x1F8EC7;

}  // namespace

// Splices the number in by hand, because another % sequence in a translated text would make Format
// look for arguments that are not passed. "%d days" with 5 gives "5 days", and a text without "%d"
// comes back unchanged.
CString FormatDayCountTitle(const CString& format, int count) {
  // The text is the language's, not the program's: only its first "%d" takes the count.
  const std::u16string& text = format.Str();
  const std::size_t at = text.find(u"%d");
  if (at == std::u16string::npos) return format;
  CString number;
  number.Format(u"%d", count);
  return CString(text.substr(0, at) + number.Str() + text.substr(at + 2));
}

// The point whose values the title shows: the one under the cross cursor, or the last one if the
// cursor is off or outside the points. Without points this is -1, so callers must check for points
// before using it as an index.
int CFenShiWnd::TitleIndex() const {
  const int last = PointCount() - 1;
  if (!m_bCrossCursor) return last;
  const int i = XToIndex(m_dMouseX);
  return i < 0 || i > last ? last : i;
}

CString CFenShiWnd::LineEntryText(const IndicatorResultSet& set, const IndicatorLine& line, int at, bool subPane) const {
  // Outside the line's own range, or where no value is stored, the entry is the bare name. This is
  // also what keeps the index below within `values`.
  if (at < line.begin || at >= line.end || !line.values || at >= line.valueCount) return line.name;
  const float v = float(line.values[at]);
  CString value;
  // An indicator with an info record uses that record's format in either place. Only the others
  // depend on `subPane`, and a price pane value within 1e-8 of zero is printed as plain 0 to avoid
  // "-0.00".
  if (const IndicatorInfo* info = FindIndicatorInfo(set.name)) {
    FormatChartValue(value, info->digitsB, v, m_nDigits);
  } else if (subPane) {
    FormatFloatOrDash(value, m_nDigits, v, true);
  } else if (!std::isfinite(v)) {
    value = u"---";
  } else {
    value.Format(u"%0.*f", m_nDigits, std::fabs(v) < 1e-8f ? 0.0 : double(v));
  }
  CString text;
  text.Format(u"%s:%s", line.name, value);
  return text;
}

// The one source of the title's layout: DrawMainTitle paints these rectangles, HitTestMainTitle
// searches them and CollectMainTitleRects repaints them. Widths are measured in `dc`, so all three
// must select font 0 first, or the clickable areas drift away from the text.
std::vector<CFenShiWnd::TitleElement> CFenShiWnd::MainTitleElements(CDC* dc) const {
  std::vector<TitleElement> out;
  // A crowded price pane has no title row.
  if (!m_bData || !PaneHasRows(*m_panes[0]) || ChartFamily::IsCrowded(*this, 0)) return out;
  const int top = GetPaneTop(0);
  int x = kAxisWidth;
  // Each element whole before the right axis, or (from the first that is not on) none.
  TitleLineFit fit(m_nWidth - kAxisWidth);
  // `set` is the index into m_mainSets, or -1 for the caption and the date, which belong to no
  // indicator. `header` marks an indicator's name, the part that can be clicked to select it.
  auto add = [&](CString text, COLORREF colour, int set, bool header) {
    const int w = dc->GetTextExtent(text).cx;
    if (fit.Fits(x, w)) out.push_back({RECT{x, top, x + w, top + kTitleRow}, std::move(text), colour, set, header});
    // Advances even for an element left out, so the positions do not depend on what fitted.
    x += w + 10;
  };
  const COLORREF title = ChartFamily::Palette(51);
  add(LoadLangString(6024), title, -1, false);
  if (HasDays()) {
    if (LoadedDays() == 1) {
      DateParts parts;
      SplitZoneTime(__int64(m_days->days[0].dayKey), &parts);
      CString date;
      date.Format(u"%d-%02d-%02d", parts.year, parts.month, parts.day);
      if (std::fabs(PrevClose()) < std::pow(10.0, -(m_nDigits + 2))) date += CString(u" ") + LoadLangString(50230);
      add(date, title, -1, false);
    } else {
      add(FormatDayCountTitle(LoadLangString(6078), LoadedDays()), title, -1, false);
    }
  }
  // Taken once for the whole row, so that all the lines show values of the same point.
  const int at = TitleIndex();
  for (std::size_t s = 0; s < m_mainSets.size(); ++s) {
    const IndicatorResultSet& set = *m_mainSets[s];
    add(ChartIndicatorHeaderText(set.name, KLineDataPort().FindFormula(set.name), 0), title, int(s), true);
    if (m_points.empty()) continue;
    for (int j = 0; j < set.lineCount && j < IndicatorResultSet::kMaxLines; ++j) {
      const IndicatorLine& line = set.lines[std::size_t(j)];
      if (IsListedChartLine(line)) add(LineEntryText(set, line, at, false), COLORREF(line.colour), int(s), false);
    }
  }
  return out;
}

void CFenShiWnd::DrawMainTitle(CDC* dc) {
  if (!m_bData || !m_panes[0]->shown) return;
  ChartFont font(dc, 0);
  dc->SetBkMode(TRANSPARENT);
  for (const TitleElement& e : MainTitleElements(dc)) {
    dc->SetTextColor(e.colour);
    // The rectangle reaches to the right axis instead of ending at the measured width.
    // MainTitleElements has already dropped what would not fit.
    RECT r{e.rect.left, e.rect.top, m_nWidth - kAxisWidth, e.rect.bottom};
    dc->DrawText(e.text, &r, DT_SINGLELINE | DT_VCENTER);
  }
}

// SetSubChartIndicator passes FALSE for `keepFlags`, as the pane may have received another
// indicator; RecalcCurrentIndicator passes TRUE when the same one is run again.
void CFenShiWnd::LayoutSubPaneTitle(IndicatorResultSet* set, int pane, BOOL keepFlags) {
  if (!set || pane < 1 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown) return;
  ChartFamily::LayOutTitleButtons(*this, set, pane, keepFlags, kAxisWidth, m_nWidth - kAxisWidth, true, false);
}

void CFenShiWnd::DrawSubPaneTitle(CDC* dc, IndicatorResultSet* set, int pane) {
  if (!m_bData || !set || pane < 1 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown) return;
  // The callbacks give the shared painter this chart's own parts: the text of an entry in sub-pane
  // format, and volume with amount for a point. The flag before them tells it whether there are
  // points at all.
  ChartFamily::DrawSubPaneTitle(
      *this, dc, set, pane, kAxisWidth, m_nWidth - kAxisWidth, !m_points.empty(),
      [this](const IndicatorResultSet& s, const IndicatorLine& line, int at) { return LineEntryText(s, line, at, true); },
      [this](int at) { return std::pair<float, float>{Point(at).volume, Point(at).volume * Point(at).average}; });
}

// --- the cursor

bool CFenShiWnd::CursorInPlot(int* pane, int* index) const {
  // A negative x means there is no pointer position, the state Create and SetSubChartIndicator
  // set. The tags, the cross hair and the cursor box all pass through this test.
  if (!m_bData || !HasDays() || m_nMouseX < 0) return false;
  int p = 0, part = 0;
  if (!HitTest(m_nMouseX, m_nMouseY, &p, &part) || part != 2) return false;
  // The pane is found with the whole-pixel position, the index with the fractional one. XToIndex
  // does not limit its result, so the range check must follow before the index is used.
  const int i = XToIndex(m_dMouseX);
  if (i < 0 || i >= PointCount()) return false;
  if (pane) *pane = p;
  if (index) *index = i;
  return true;
}

// Used for painting the tags and for collecting their repaint rectangles, so both agree. The
// caller's font in `dc` decides the sizes. On false the outputs are not filled in.
bool CFenShiWnd::CursorTagRects(CDC* dc, RECT* value, CString* valueText, RECT* time, CString* timeText) const {
  int pane = 0, i = 0;
  // The tags follow the pointer while it is inside, and the cross cursor wherever it stands.
  if ((!m_bMouseInside && !m_bCrossCursor) || !CursorInPlot(&pane, &i)) return false;
  ChartFamily::CursorValueText(*this, pane, valueText);
  const CSize size = dc->GetTextExtent(*valueText);
  *value = RECT{m_nWidth - 62, m_nMouseY - size.cy, m_nWidth - 62 + size.cx, m_nMouseY};
  // The value tag starts with its bottom edge at the pointer's y, so near a pane's top it could
  // reach out of the plot.
  ChartFamily::KeepInPlot(*this, pane, value);
  DateParts t;
  SplitZoneTime(__int64(Point(i).time), &t);
  // With several days loaded a clock time alone would be ambiguous, so month and day go in front.
  if (LoadedDays() == 1) timeText->Format(u"%02d:%02d", t.hour, t.minute);
  else timeText->Format(u"%02d/%02d %02d:%02d", t.month, t.day, t.hour, t.minute);
  *time = ChartFamily::PlaceTimeTag(*this, dc, *timeText, m_nMouseX, m_nTimeStripTop, 15, m_nWidth);
  return true;
}

void CFenShiWnd::DrawCursorTags(CDC* dc) {
  ChartFamily::DrawCursorTags(dc, [this](CDC* on, RECT* value, CString* valueText, RECT* time, CString* timeText) {
    return CursorTagRects(on, value, valueText, time, timeText);
  });
}

void CFenShiWnd::DrawCrossHair(CDC* dc) {
  if (!m_bCrossCursor || !CursorInPlot(nullptr, nullptr)) return;
  DrawChartCrossLines(dc, m_nMouseX, m_nMouseY, kAxisWidth, m_nWidth - 67, 0, m_nTimeStripTop - 1);
}

void CFenShiWnd::DrawCursorInfo(CDC* dc) {
  if (!m_bCrossCursor || !CursorInPlot(nullptr, nullptr)) return;
  // Must be set before DrawInfoBox, which places the box through GetInfoBoxPos according to this
  // type.
  m_nBoxType = 0;
  DrawInfoBox(dc);
}

void CFenShiWnd::GetInfoBoxPos(POINT* out, int boxType) {
  // A type other than 0 has a fixed place at the window's left edge, level with the price pane's
  // top. Type 0 is placed by the shared code between the two value axes.
  if (boxType != 0) {
    out->y = GetPaneTop(0);
    out->x = 0;
    return;
  }
  ChartFamily::PlaceInfoBox(*this, out, kAxisWidth, m_nWidth - kAxisWidth - kFenShiTitlesBoxWidth);
}

void CFenShiWnd::DrawInfoBox(CDC* dc) {
  if (m_infoRows.empty()) return;
  ChartFamily::DrawInfoBox(dc, m_infoRows, kFenShiTitlesBoxWidth, kFenShiTitlesBoxWidth, [this] {
    POINT at{};
    GetInfoBoxPos(&at, m_nBoxType);
    return at;
  });
}

// Fills the rows that DrawInfoBox paints and CollectInfoBoxRect measures, so it has to run again
// after the data or the cursor changes. The rows are cleared first: with the cursor off or outside
// the plot the list stays empty and no box appears. Captions and values alternate, each as a row
// of its own.
void CFenShiWnd::BuildCursorInfo() {
  m_infoRows.clear();
  int i = 0;
  if (!m_bCrossCursor || !CursorInPlot(nullptr, &i)) return;
  // Name and category come from day 0 even when the point under the cursor belongs to another
  // loaded day.
  const UptrendDayResult& day = m_days->days[0];
  const UptrendPoint& p = Point(i);
  const float close = PrevClose();
  const COLORREF label = ChartFamily::Palette(57);
  const COLORREF change = GetValueColor(p.price, close);
  auto add = [this](CString text, COLORREF colour) { m_infoRows.push_back({std::move(text), colour}); };
  auto price = [this](float v, bool noZeroTest = false) {
    CString text;
    FormatFloatOrDash(text, m_nDigits, v, noZeroTest);
    return text;
  };
  DateParts t;
  SplitZoneTime(__int64(p.time), &t);
  add(LoadLangString(6103), ChartFamily::Palette(56));
  add(day.name, label);
  add(LoadLangString(6020), label);
  add(FormatString(u"%02d:%02d", t.hour, t.minute), label);
  add(LoadLangString(6021), label);
  add(price(p.price), change);
  add(LoadLangString(6104), label);
  // An unchanged price has a difference of 0, which is a real value here, hence `noZeroTest`.
  add(price(p.price - close, true), change);
  // The percentage that follows keeps its sign: 9.5 against a close of 10 gives -5.00%, where the
  // grid's column would show 5.00%.
  add(LoadLangString(6105), kPercentCaption);
  // A product without a previous day has no change in percent.
  if (std::fabs(close) < std::pow(10.0, -(m_nDigits + 2))) add(CString(u"---"), ChartFamily::Scheme(36));
  else add(FormatString(u"%.2f%%", double(p.price - close) * 100.0 / close), change);
  const int category = day.typeKey[2];
  // Categories 4 and 8 end here, after the change in percent, and get no volume, average or amount
  // rows.
  if (category == 4 || category == 8) return;
  CString volume, amount;
  FormatVolume(volume, p.volume);
  // The amount is derived as volume times average, the same product as in the indicator callbacks.
  FormatVolumeOrDash(amount, p.volume * p.average);
  add(LoadLangString(6023), label);
  add(volume, label);
  add(LoadLangString(6022), label);
  add(price(p.average), GetValueColor(p.average, close));
  // Categories other than 1 caption the amount as 2 and 3 do.
  add(LoadLangString(category == 1 ? 6106 : 6107), label);
  add(amount, label);
}

// --- selection

void CFenShiWnd::SelectIndicatorAt(int x, int y) {
  // Cleared before any test, so pointing at an empty place removes the selection.
  m_nSelectedPane = -1;
  m_pSelectedSet = nullptr;
  if (!m_bData || !HasDays() || m_points.empty()) return;
  int pane = 0, part = 0;
  // The pane is the stored pointer's; the lines are tested at the point given.
  if (!HitTest(m_nMouseX, m_nMouseY, &pane, &part)) return;
  if (pane > 0) {
    IndicatorResultSet* set = m_subSets[std::size_t(pane - 1)].get();
    if (HitTestIndicator(set, pane, x, y)) {
      m_nSelectedPane = pane;
      m_pSelectedSet = set;
    }
    // The pane becomes current even if no line was hit. SetSubChartIndicator puts the next
    // sub-pane indicator there, and the switch window is rebuilt to match.
    m_nCurrentSubPane = pane;
    if (m_pSwitchWnd) m_pSwitchWnd->Rebuild();
    return;
  }
  if (part == 1) {
    IndicatorResultSet* set = nullptr;
    if (HitTestMainTitle(&set, x, y)) {
      m_nSelectedPane = 0;
      m_pSelectedSet = set;
    }
  } else if (part == 2) {
    // The first set in list order wins where lines of several indicators lie close together.
    for (const auto& set : m_mainSets)
      if (HitTestIndicator(set.get(), 0, x, y)) {
        m_nSelectedPane = 0;
        m_pSelectedSet = set.get();
        return;
      }
  }
}

BOOL CFenShiWnd::HitTestMainTitle(IndicatorResultSet** out, int x, int y) {
  // Repeats the painted title's layout on a measuring DC with the same font 0, so a click can be
  // tested outside painting.
  ChartMeasureDC measure;
  ChartFont font(&measure.dc, 0);
  for (const TitleElement& e : MainTitleElements(&measure.dc))
    if (e.header && ChartFamily::PtIn(e.rect, x, y) && e.set >= 0 && std::size_t(e.set) < m_mainSets.size()) {
      if (out) *out = m_mainSets[std::size_t(e.set)].get();
      return TRUE;
    }
  return FALSE;
}

BOOL CFenShiWnd::HitTestIndicator(IndicatorResultSet* set, int pane, int x, int y) {
  if (!set || pane < 0 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown || !HasDays()) return FALSE;
  const int n = PointCount();
  const int zeroY = ValueY(0, pane);
  auto near = [x, y](int x1, int y1, int x2, int y2) { return PointToSegmentDistance(x, y, x1, y1, x2, y2) <= kFenShiTitlesHitDistance; };
  const bool volumeSet = ChartFamily::IsVolumeSet(set->name);
  const std::vector<TitleButton>& buttons = m_panes[std::size_t(pane)]->titleButtons;
  // Carried through the loop by HiddenByCheckBox to match lines with their check boxes. Call it
  // for the lines in order and from the first one on, or the matching shifts.
  int listed = 0;
  for (int j = 0; j < set->lineCount && j < IndicatorResultSet::kMaxLines; ++j) {
    const IndicatorLine& line = set->lines[std::size_t(j)];
    // A line its check box hides is not painted, so it cannot be pointed at.
    if (ChartFamily::HiddenByCheckBox(buttons, line, pane, &listed)) continue;
    const int from = std::max(line.begin, 0);
    // The end is the least of the line's end, the point count and the stored values: an end of 240
    // with 120 points and 200 values gives 120. A line without values gets 0, so nothing is
    // tested.
    const int to = std::min({line.end, n, line.values ? line.valueCount : 0});
    if (HitIndicatorLine(line, from, to, x, y, zeroY, volumeSet, kFenShiTitlesHitDistance, [this](int i) { return PointX(i); },
                         [this, pane](float v) { return ValueY(v, pane); }))
      return TRUE;
  }
  // Volume sets are also tested against one stick per point, from its value down to the zero line.
  // "VOL" uses the volume, another volume set the amount, so the stick tested has the height of
  // the quantity shown.
  if (volumeSet) {
    const bool vol = set->name == CString(u"VOL");
    for (int i = 0; i < n; ++i) {
      const UptrendPoint& p = Point(i);
      if (near(PointX(i), ValueY(vol ? p.volume : p.volume * p.average, pane), PointX(i), zeroY)) return TRUE;
    }
  }
  return FALSE;
}

// --- what a cursor move repaints

void CFenShiWnd::CollectMainTitleRects(std::vector<RECT>& out) {
  if (!m_bData || !m_panes[0]->shown) return;
  ChartMeasureDC measure;
  ChartFont font(&measure.dc, 0);
  const std::vector<TitleElement> elements = MainTitleElements(&measure.dc);
  const int top = GetPaneTop(0);
  // One rectangle covers the whole row up to 10 pixels past the last element. With no elements its
  // width is zero.
  const int right = elements.empty() ? kAxisWidth : int(elements.back().rect.right) + 10;
  out.push_back(RECT{kAxisWidth, top, right, top + kTitleRow});
}

void CFenShiWnd::CopyTitleButtons(std::vector<RECT>& out, IndicatorResultSet* set, int pane) {
  ChartFamily::CopyTitleButtons(*this, out, set, pane);
}

void CFenShiWnd::CollectCursorTagRects(std::vector<RECT>& out) {
  ChartFamily::CollectCursorTagRects(out, [this](CDC* on, RECT* value, CString* valueText, RECT* time, CString* timeText) {
    return CursorTagRects(on, value, valueText, time, timeText);
  });
}

void CFenShiWnd::CollectCrossHairRects(std::vector<RECT>& out) {
  // Wider than the condition for drawing the cross hair: a pointer inside the window is enough,
  // because the tags follow it without the cross cursor.
  if ((!m_bMouseInside && !m_bCrossCursor) || m_nMouseX < 0) return;
  const int x = m_nMouseX, y = m_nMouseY, w = m_nWidth;
  out.push_back(RECT{73, y - 65, 138, y + 35});
  out.push_back(RECT{kAxisWidth, m_nTimeStripTop - 3, w - kAxisWidth, m_nTimeStripTop + 97});
  out.push_back(RECT{w - 62, y - 100, w + 3, y});
  // Right and bottom edges are exclusive, so each hair line is a rectangle one pixel thick. The
  // three above are wider bands around the places of the tags, fixed in size and not measured.
  out.push_back(RECT{kAxisWidth, y, w - kAxisWidth, y + 1});
  out.push_back(RECT{x, 0, x + 1, m_nHeight - 1});
}

void CFenShiWnd::CollectInfoBoxRect(std::vector<RECT>& out) {
  if (!m_bCrossCursor || m_infoRows.empty()) return;
  ChartFamily::CollectInfoBoxRect(out, m_infoRows, kFenShiTitlesBoxWidth, [this] {
    POINT at{};
    GetInfoBoxPos(&at, m_nBoxType);
    return at;
  });
}

// Gathers what depends on the cursor. A new mark that follows the pointer needs its rectangle
// added here, or its old image could stay on the screen. Sub-pane `pane` uses m_subSets[pane - 1],
// as pane 0 has no entry there.
void CFenShiWnd::CollectCursorMarks(std::vector<RECT>& out) {
  CollectMainTitleRects(out);
  for (int pane = 1; pane < kPaneCount; ++pane) CopyTitleButtons(out, m_subSets[std::size_t(pane - 1)].get(), pane);
  CollectCursorTagRects(out);
  CollectCrossHairRects(out);
  CollectInfoBoxRect(out);
}
