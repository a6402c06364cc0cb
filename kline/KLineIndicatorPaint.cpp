// The K-line window's indicator painting: the lines of each result set, the VOL and AMOUNT bars,
// the current-pane frame, and the title rows (laid out as buttons on change, painted from them).
#include <algorithm>
#include <cmath>

#include "chartbase/ChartPanes.h"
#include "chartbase/ChartTitleArt.h"
#include "chartbase/IndicatorLinePainter.h"
#include "chartbase/KLineDataPort.h"
#include "chartwnd/ChartValues.h"
#include "controls/ColorManager.h"
#include "controls/TextContrast.h"
#include "core/Config.h"
#include "core/IndicatorInfo.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "formula/FormularContent.h"
#include "kline/KLineWnd.h"
#include "marketdata/PriceHelpers.h"
#include "platform/panelix/ImageObj.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Pen.h"
#include "shell/AppPath.h"

namespace {

// Lays out and paints the indicator part of the K-line window: title buttons, indicator lines and
// volume bars. The layout methods measure text off screen and store button rectangles in
// m_mainTitleButtons and in each sub-pane's titleButtons. Painting reads those lists: button 0 is
// the caption, button n the n-th listed line, and its lineShown flag decides whether
// DrawIndicatorLines draws that line. Titles must therefore be laid out again when sets, widths or
// panes change, or the indexes and places no longer match. Where a set has no buttons, its title
// is drawn at a running x and no line is hidden.
constexpr const char16_t* kTypeLabels[] = {u"K", u"BAR", u"TWR", u"OPEN", u"CLOSE", u"HIGH", u"LOW"};
// Equals the 13 rows that GetPlotTop leaves over an uncrowded sub-pane's plot, so raising one
// without the other puts the title on the plot.
constexpr int kTitleHeight = 13;
constexpr int kValueButtonWidth = 100;

COLORREF KLineIndicatorPaintPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
COLORREF KLineIndicatorPaintScheme(int entry) { return CConfig::GetInstance()->GetCurrentColourScheme().colours[std::size_t(entry)]; }
BOOL KLineIndicatorPaintRedUp() { return CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0 ? TRUE : FALSE; }

// The font object must outlive its selection into a DC, so each user puts the old font back before
// this goes out of scope.
struct TitleFont {
  TitleFont() {
    const LOGFONTW lf = CConfig::GetInstance()->GetFont(0);
    font.CreateFontIndirect(&lf);
  }
  CFont font;
};

// Measures text when no paint DC is at hand. Declare it after the font it is given: locals are
// destroyed in reverse order, so the destructor deselects the font before the font itself is
// deleted.
struct KLineIndicatorPaintMeasureDC {
  explicit KLineIndicatorPaintMeasureDC(CFont* font) {
    dc.CreateCompatibleDC(nullptr);
    old = dc.SelectObject(font);
  }
  ~KLineIndicatorPaintMeasureDC() { dc.SelectObject(old); }
  CDC dc;
  CFont* old = nullptr;
};

// These two sets are drawn straight from the bars' volume and amount, not only from result lines,
// and get a read-out of their own when they have no lines.
bool IsVolumeSetName(const CString& name) { return name == CString(u"VOL") || name == CString(u"AMOUNT"); }

}  // namespace

void CKLineWnd::LoadResources() { LoadChartTitleArt(); }

HCURSOR CKLineWnd::GetLeftRightCursor() { return ChartTitleArt().resizeCursor; }

CImageObj& CKLineWnd::TitleCheckBoxImage() { return ChartTitleCheckBox(); }

CImageObj& CKLineWnd::TitleFrameImage() { return ChartTitleFrame(); }

CString CKLineWnd::IndicatorHeaderText(const CString& name, const CFormularContent* formula, int periodKind) {
  return ChartIndicatorHeaderText(name, formula, periodKind);
}

void CKLineWnd::NotifyStripChanged(int state) {
  if (state == m_nStripState) return;
  m_nStripState = state;
  ResetPaneTitles();
}

// Picks the bar whose values the titles show: the one under the mouse while the cross cursor is on
// and the mouse is over a shown bar, otherwise the last shown bar. With no bars the result is
// windowStart - 1, so a caller must check HasBars() before using it with Bar(), as
// DrawSubPaneTitle does.
int CKLineWnd::TitleValueIndex() const {
  const int first = m_kline.windowStart, last = first + BarCount() - 1;
  if (m_bCrossCursor && m_nMouseX >= 0) {
    const int i = XToIndex(m_nMouseX);
    if (i >= first && i <= last) return i;
  }
  return last;
}

// The title text of a listed line: "name:value" at the title's bar, the name alone outside the line.
static CString LineTitle(const CKLineWnd& w, const IndicatorResultSet& set, const IndicatorLine& line, int at) {
  // begin and end bound the bars the line covers and valueCount bounds the array itself; both are
  // checked before the read.
  if (at < line.begin || at >= line.end || !line.values || at >= line.valueCount) return line.name;
  const float v = float(line.values[at]);
  CString value;
  // A value that is not finite still gets the name and a placeholder, unlike a bar outside the
  // line, which gets the name alone.
  if (!std::isfinite(v)) value = u"---";
  else if (const IndicatorInfo* info = FindIndicatorInfo(set.name)) FormatChartValue(value, info->digitsB, v, w.m_nDigits);
  else FormatFloatOrDash(value, w.m_nDigits, v, true);
  CString text;
  text.Format(u"%s:%s", line.name, value);
  return text;
}

// Rebuilds the button row from scratch and, with keepFlags, carries the flags over from the copy
// taken before the clear.
void CKLineWnd::LayoutSubPaneTitle(IndicatorResultSet* set, int pane, BOOL keepFlags) {
  if (!set || pane < 1 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown) return;
  std::vector<TitleButton>& buttons = m_panes[std::size_t(pane)]->titleButtons;
  const std::vector<TitleButton> kept = buttons;
  buttons.clear();
  const CFormularContent* formula = KLineDataPort().FindFormula(set->name);
  // The list is already cleared here, so a crowded pane or a set without a formula ends with no
  // buttons, and an empty list hides no line in DrawIndicatorLines.
  if (!formula || IsPaneCrowded(pane)) return;
  TitleFont font;
  KLineIndicatorPaintMeasureDC measure(&font.font);
  const int headerWidth = measure.dc.GetTextExtent(IndicatorHeaderText(set->name, formula, m_nPeriod)).cx;
  LayOutTitleButtonRow(buttons, *set, GetKLineLeftAxisWidth(), GetPaneTop(pane), kTitleHeight, headerWidth,
                       kValueButtonWidth, GetKLinePlotRight(), &IsListedLine);
  if (keepFlags) KeepTitleButtonFlags(buttons, kept);
}

// Walks x from the type label through each set's caption and listed lines, storing one button list
// per set. A crowded main pane ends with no lists at all.
void CKLineWnd::LayoutMainTitle(BOOL keepFlags) {
  if (!m_bData || !m_panes[0]->shown) return;
  const std::vector<std::vector<TitleButton>> kept = m_mainTitleButtons;
  m_mainTitleButtons.clear();
  if (IsPaneCrowded(0)) return;
  TitleFont font;
  KLineIndicatorPaintMeasureDC measure(&font.font);
  const int top = GetPaneTop(0);
  int x = GetKLineLeftAxisWidth() + measure.dc.GetTextExtent(kTypeLabels[std::clamp(m_nKlineType, 0, 6)]).cx + 10;
  int valueWidth = kValueButtonWidth;  // grows for wide values, never shrinks within a layout
  const int at = TitleValueIndex();
  for (const auto& set : m_mainSets) {
    std::vector<TitleButton> buttons;
    const CFormularContent* formula = KLineDataPort().FindFormula(set->name);
    TitleButton header;
    header.rect = RECT{x, top, x + measure.dc.GetTextExtent(IndicatorHeaderText(set->name, formula, m_nPeriod)).cx + 10,
                       top + kTitleHeight};
    header.header = 1;
    header.laidOut = 1;
    // Buttons end where the plot does: one that would pass it, and every one after it, is not made.
    const int right = GetKLinePlotRight();
    // A caption that does not fit leaves the list empty, which also stops the line loop below. x
    // moves on regardless, so the captions of later sets lie past the edge too.
    if (header.rect.right <= right) buttons.push_back(header);
    x = header.rect.right;
    for (int j = 0; j < set->lineCount && j < IndicatorResultSet::kMaxLines && !buttons.empty(); ++j) {
      const IndicatorLine& line = set->lines[std::size_t(j)];
      if (!IsListedLine(line)) continue;
      // The 20 spare pixels cover the 14 that DrawLineEntries uses for the check box before the
      // text. A text 95 wide gives max(100, 115) = 115, and every later button in this title is
      // then at least 115 wide.
      valueWidth = std::max(valueWidth, int(measure.dc.GetTextExtent(LineTitle(*this, *set, line, at)).cx) + 20);
      TitleButton b;
      b.rect = RECT{x, top, x + valueWidth, top + kTitleHeight};
      b.laidOut = 1;
      // x is moved before the test, so that after a break it lies beyond the plot and no later set
      // can place a caption in the gap.
      x = b.rect.right;
      if (b.rect.right > right) break;
      buttons.push_back(b);
    }
    // Pushed even when empty, because the lists are looked up by the set's index in m_mainSets.
    m_mainTitleButtons.push_back(std::move(buttons));
  }
  // Flags are carried over by position, so the number of sets and the number of buttons in each
  // must match. One difference anywhere drops the flags of the whole title.
  bool same = keepFlags && kept.size() == m_mainTitleButtons.size();
  for (std::size_t i = 0; same && i < kept.size(); ++i) same = kept[i].size() == m_mainTitleButtons[i].size();
  if (same)
    for (std::size_t i = 0; i < kept.size(); ++i)
      for (std::size_t k = 0; k < kept[i].size(); ++k) {
        // The old button is copied whole to keep its state, then given back its new place.
        const RECT r = m_mainTitleButtons[i][k].rect;
        m_mainTitleButtons[i][k] = kept[i][k];
        m_mainTitleButtons[i][k].rect = r;
      }
}

// Appends to out without clearing it, and adds nothing for the main pane, whose buttons are kept
// in m_mainTitleButtons.
void CKLineWnd::CopyTitleButtons(std::vector<RECT>& out, IndicatorResultSet* set, int pane) {
  if (!m_bData || !set || pane < 1 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown) return;
  for (const TitleButton& b : m_panes[std::size_t(pane)]->titleButtons) out.push_back(b.rect);
}

// Gathers the places whose text depends on the title's bar. Captions are left out because they
// depend only on the set's name, formula and period.
void CKLineWnd::CollectTitleValueRects(std::vector<RECT>& out) {
  if (!m_bData) return;
  auto values = [&out](const std::vector<TitleButton>& buttons) {
    for (const TitleButton& b : buttons)
      if (!b.header) out.push_back(b.rect);
  };
  // With overlays the main title shows their names in place of indicator values, so it has no
  // value places to add.
  if (m_panes[0]->shown && m_overlays.empty())
    for (const auto& buttons : m_mainTitleButtons) values(buttons);
  for (int pane = 1; pane < kPaneCount; ++pane) {
    const KLinePane& p = *m_panes[std::size_t(pane)];
    const IndicatorResultSet* set = m_subSets[std::size_t(pane - 1)].get();
    if (!p.shown || !set) continue;
    values(p.titleButtons);
    // The read-out follows the caption up to the plot's right edge.
    if (set->lineCount == 0 && IsVolumeSetName(set->name) && !p.titleButtons.empty() && p.titleButtons[0].laidOut) {
      const RECT& header = p.titleButtons[0].rect;
      out.push_back(RECT{header.right, header.top, GetKLinePlotRight(), header.top + kTitleHeight});
    }
  }
}

// Appends the buttons' rectangles, if there are no overlays, and then one rectangle from the left
// edge over the type label, widened over the overlay names when there are any.
void CKLineWnd::CollectMainTitleRects(std::vector<RECT>& out) {
  if (!m_bData || !m_panes[0]->shown) return;
  TitleFont font;
  KLineIndicatorPaintMeasureDC measure(&font.font);
  const int left = GetKLineLeftAxisWidth(), top = GetPaneTop(0);
  int x = left + measure.dc.GetTextExtent(kTypeLabels[std::clamp(m_nKlineType, 0, 6)]).cx + 10;
  if (m_overlays.empty()) {
    for (const auto& list : m_mainTitleButtons)
      for (const TitleButton& b : list) out.push_back(b.rect);
  } else {
    // The legend is measured in the default label field, whatever the language.
    x += measure.dc.GetTextExtent(LoadLangString(6077)).cx + 10;
    for (const auto& overlay : m_overlays) {
      CodeDictItem dict;
      // A product without a dictionary record adds no width, matching DrawMainTitle, which skips
      // its name.
      if (KLineDataPort().GetOneDict(overlay->productId, &dict)) x += measure.dc.GetTextExtent(dict.strName).cx + 10;
    }
  }
  out.push_back(RECT{left, top, x, top + kTitleHeight});
}

// Paints in layers: the current pane's frame, then the volume bars, then the result lines on top.
// mainIndicatorIndex matters only in pane 0, where it selects the button list holding the set's
// lineShown flags.
void CKLineWnd::DrawIndicatorLines(CDC* dc, IndicatorResultSet* set, int pane, int mainIndicatorIndex) {
  if (!m_bData || !set || pane < 0 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown || !HasBars()) return;
  const KLinePane& p = *m_panes[std::size_t(pane)];
  const int first = m_kline.windowStart, last = first + m_kline.count - 1;
  // A positive repaintMark limits drawing to the bars from that offset on. With windowStart 200
  // and 100 bars, a mark of 99 draws only bar 299, a mark of 0 starts at 200, and a mark of 150 is
  // held at 300, which leaves the bar loop nothing to do.
  const int firstDrawn = p.repaintMark > 0 ? std::min(first + p.repaintMark, last + 1) : first;
  dc->SetBkMode(TRANSPARENT);
  // With the null brush selected, Rectangle draws outlines only, for both the frame and the volume
  // bars that are not falling.
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  auto valueY = [this, pane](double v, int* y) {
    if (!std::isfinite(v)) return false;
    // Sub-panes take the value raw; only the main pane converts to percent or log. In log mode a
    // value of 0 or less has no place on the axis, so the function returns false and the caller
    // must not use y.
    const double axis = ValueToAxis(float(v), pane != 0, -1);
    if (!IsDrawable(axis)) return false;
    const double row = AxisToY(float(axis), pane);
    if (!IsDrawable(row)) return false;
    *y = RoundNearIntK(float(row));
    return true;
  };

  // The frame of the current sub-pane, when more than one sub-pane shows.
  if (pane == m_nCurrentSubPane && m_panes[2]->shown) {
    CPen framePen(PS_SOLID, 1, KLineIndicatorPaintScheme(4));
    CPen* old = dc->SelectObject(&framePen);
    dc->Rectangle(0, GetPaneTop(pane), m_nWidth, GetPaneTop(pane) + p.height);
    dc->SelectObject(old);
  }

  const BOOL redUp = KLineIndicatorPaintRedUp();
  const COLORREF rise = CColorManager::GetInstance()->GetRiseColor(redUp);
  const COLORREF fall = CColorManager::GetInstance()->GetFallColor(redUp);
  const COLORREF flat = KLineIndicatorPaintPalette(174);
  const bool volumeSet = IsVolumeSetName(set->name);
  int zeroY = 0;
  if (volumeSet && valueY(0, &zeroY)) {
    const bool vol = set->name == CString(u"VOL");
    CPen risePen(PS_SOLID, 1, rise), flatPen(PS_SOLID, 1, flat);
    for (int i = firstDrawn; i <= last; ++i) {
      const KLineBar& b = Bar(i);
      int y;
      if (!valueY(vol ? b.volume : b.amount, &y)) continue;
      const int x = IndexToX(i);
      // min and max keep the rectangle upright in a reversed pane, where zero lies above the
      // value. The bottom edge is exclusive, so the added 1 includes the zero row: y 40 and zeroY
      // 90 cover rows 40 to 90.
      const RECT r{x, std::min(y, zeroY), x + m_nBarWidth, std::max(y, zeroY) + 1};
      // Falling bars are filled; rising and unchanged ones are outlined, each with its own pen.
      if (b.close < b.open) {
        dc->FillSolidRect(&r, fall);
        continue;
      }
      CPen* old = dc->SelectObject(b.close > b.open ? &risePen : &flatPen);
      dc->Rectangle(&r);
      dc->SelectObject(old);
    }
  }

  LayerBits bits;
  // Smoothing needs the switch on, the left button up and, further down, layer bits that were
  // actually obtained; otherwise the lines are painted the plain way.
  const bool smooth = CConfig::GetInstance()->GetSwitch(CConfig::kSwitchSmoothLine) != 0 && !m_bLButtonDown;
  if (smooth) GetWindowLayerBits(m_pScreen, this, &bits);
  const LOGFONTW textFont = CConfig::GetInstance()->GetFont(0);
  // The context points at locals of this call and at the bar array, so it must not be kept after
  // the painting.
  IndicatorPaintContext ctx;
  ctx.barLeft = [this](int i) { return IndexToX(i); };
  ctx.valueY = valueY;
  ctx.barWidth = m_nBarWidth;
  ctx.firstVisible = first;
  ctx.lastVisible = last;
  ctx.firstDrawn = firstDrawn;
  ctx.plotBottom = GetPlotBottom(pane);
  ctx.bars = m_kline.bars.data();
  // Bar indexes count from the start of the array, with windowStart included, so the bound is the
  // capacity and not the number of shown bars.
  ctx.barCount = m_kline.capacity;
  ctx.rise = rise;
  ctx.fall = fall;
  ctx.flat = flat;
  ctx.fallingVolumeStick = KLineIndicatorPaintScheme(37);
  ctx.volumeSet = volumeSet;
  ctx.smooth = smooth && bits.bits;
  ctx.layer = &bits;
  ctx.textFont = &textFont;

  const std::vector<TitleButton>* buttons = nullptr;
  if (pane == 0) {
    if (mainIndicatorIndex >= 0 && std::size_t(mainIndicatorIndex) < m_mainTitleButtons.size())
      buttons = &m_mainTitleButtons[std::size_t(mainIndicatorIndex)];
  } else {
    buttons = &p.titleButtons;
  }
  int listed = 0;
  for (int j = 0; j < set->lineCount && j < IndicatorResultSet::kMaxLines; ++j) {
    const IndicatorLine& line = set->lines[std::size_t(j)];
    if (IsListedLine(line)) {
      // Button 0 is the caption, hence the + 1. The count also rises for hidden lines but not for
      // unlisted ones: of lines A, B and C with B unlisted, C belongs to button 2. A line whose
      // button found no room is still drawn.
      const std::size_t button = std::size_t(listed + 1);
      ++listed;
      if (buttons && button < buttons->size() && !(*buttons)[button].lineShown) continue;
    }
    CPen pen;
    MakeIndicatorPen(pen, line);
    CPen* old = dc->SelectObject(&pen);
    PaintIndicatorLine(dc, line, ctx);
    // The pen is deselected before it is destroyed at the end of this pass.
    dc->SelectObject(old);
  }
  dc->SelectObject(oldBrush);
}

namespace {

// Draws a title's listed lines from x on, each whole within its button and the title line or,
// from the first that is not, none; returns the x after them.
int DrawLineEntries(const CKLineWnd& w, CDC* dc, const IndicatorResultSet& set, const std::vector<TitleButton>* buttons,
                    int x, int top, int at, TitleLineFit& fit) {
  TitleArt& images = ChartTitleArt();
  const int slot = ChartTitleArtSlot();
  // A title laid out as buttons ends where they do: the layout found no room for more.
  const bool laidOut = buttons && !buttons->empty() && (*buttons)[0].laidOut;
  int listed = 0;
  for (int j = 0; j < set.lineCount && j < IndicatorResultSet::kMaxLines; ++j) {
    const IndicatorLine& line = set.lines[std::size_t(j)];
    if (!CKLineWnd::IsListedLine(line)) continue;
    const std::size_t index = std::size_t(++listed);
    CString text = LineTitle(w, set, line, at);
    const bool button = buttons && index < buttons->size() && (*buttons)[index].laidOut;
    // DrawMainTitle passes one fit through all its sets, so ending it here also reaches the sets
    // that follow.
    if (laidOut && !button) {
      fit.End();
      break;
    }
    // A hidden line keeps its entry, with dashes for the value, so that its check box stays on
    // view.
    if (button && !(*buttons)[index].lineShown) text.Format(u"%s:%s", line.name, CString(u"---"));
    const int width = dc->GetTextExtent(text).cx;
    // The line keeps its colour; its title stays readable on the chart's background (a light
    // green chosen for the dark style would fade on the light one).
    dc->SetTextColor(ReadableTextColour(COLORREF(line.colour), KLineIndicatorPaintPalette(48)));
    if (button) {
      const TitleButton& b = (*buttons)[index];
      // Centres the 10-pixel box in the button, one row lower than the exact middle: a height of
      // 13 gives 3 / 2 + 1 = 2 rows above it. For a button starting at x 60 the box covers 63 to
      // 72 and the text starts at 74.
      const int boxTop = b.rect.top + (b.rect.bottom - b.rect.top - 10) / 2 + 1;
      const RECT box{b.rect.left + 3, boxTop, b.rect.left + 13, boxTop + 10};
      RECT r{box.right + 1, b.rect.top, b.rect.right, b.rect.bottom};
      // The text must also fit beside the box. A value that has grown wider than its button since
      // the layout ends the entries here instead of being cut off.
      if (!fit.Fits(b.rect.left, b.rect.right - b.rect.left, r.left + width <= r.right)) break;
      // The frame goes first so that the check box and the text lie over it.
      if (b.highlighted) images.frame[slot].DrawPng(dc, b.rect, 0);
      images.checkBox[slot].DrawPng(dc, box, b.lineShown ? 1 : 0);
      dc->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER);
    } else {
      if (!fit.Fits(x, width)) break;
      RECT r{x, top, fit.Right(), top + kTitleHeight};
      dc->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER);
    }
    // Counts the text's width only. Laid-out entries take their place from their rectangles, so x
    // matters just for what is drawn without a button.
    x += width + 10;
  }
  return x;
}

// Draws a header from its button (or at x), whole within the title line or not at all; returns
// the x after it.
int DrawHeader(CDC* dc, const CString& text, const std::vector<TitleButton>* buttons, int x, int top,
               TitleLineFit& fit) {
  const int width = dc->GetTextExtent(text).cx;
  RECT r{x, top, fit.Right(), top + kTitleHeight};
  const bool button = buttons && !buttons->empty() && (*buttons)[0].laidOut;
  if (button) r = (*buttons)[0].rect;
  // A laid-out caption needs room for its whole button, or for its text if that is wider. x
  // advances even when nothing is drawn, by the same width plus 10 that LayoutMainTitle uses.
  if (!fit.Fits(r.left, button ? std::max<int>(width, r.right - r.left) : width)) return x + width + 10;
  if (button && (*buttons)[0].highlighted) ChartTitleFrame().DrawPng(dc, r, 0);
  dc->SetTextColor(KLineIndicatorPaintPalette(53));
  dc->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER);
  return x + width + 10;
}

}  // namespace

// Draws the caption, the listed lines and, for a volume set without lines, the bar's own number. A
// set whose formula is not found gets no title.
void CKLineWnd::DrawSubPaneTitle(CDC* dc, IndicatorResultSet* set, int pane) {
  if (!m_bData || !set || pane < 1 || pane >= kPaneCount || !PaneHasRows(*m_panes[std::size_t(pane)])) return;
  // A crowded pane has no title row: its title is left out, not drawn over its plot.
  if (IsPaneCrowded(pane)) return;
  const CFormularContent* formula = KLineDataPort().FindFormula(set->name);
  if (!formula) return;
  TitleFont font;
  CFont* old = dc->SelectObject(&font.font);
  dc->SetBkMode(TRANSPARENT);
  const int top = GetPaneTop(pane);
  const std::vector<TitleButton>* buttons = &m_panes[std::size_t(pane)]->titleButtons;
  TitleLineFit fit(GetKLinePlotRight());
  int x = DrawHeader(dc, IndicatorHeaderText(set->name, formula, m_nPeriod), buttons, GetKLineLeftAxisWidth(), top, fit);
  const int at = TitleValueIndex();
  x = DrawLineEntries(*this, dc, *set, buttons, x, top, at, fit);
  // HasBars() guards the Bar(at) reads below, since without bars at lies before the window's first
  // bar.
  if (set->lineCount == 0 && IsVolumeSetName(set->name) && HasBars()) {
    CString value, text;
    if (set->name == CString(u"VOL")) {
      FormatVolume(value, Bar(at).volume);
      text.Format(u"VOL:%s", value);
    } else {
      FormatVolumeOrDash(value, Bar(at).amount);
      text.Format(u"AMOUNT:%s", value);
    }
    if (fit.Fits(x, dc->GetTextExtent(text).cx)) {
      dc->SetTextColor(KLineIndicatorPaintScheme(12));
      RECT r{x, top, GetKLinePlotRight(), top + kTitleHeight};
      dc->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER);
    }
  }
  // The early returns all come before the font is selected, so this one restore is enough.
  dc->SelectObject(old);
}

// Draws the type label, followed either by the overlay names or by the indicator titles, never
// both.
void CKLineWnd::DrawMainTitle(CDC* dc) {
  if (!m_bData || !PaneHasRows(*m_panes[0]) || IsPaneCrowded(0)) return;
  TitleFont font;
  CFont* old = dc->SelectObject(&font.font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(KLineIndicatorPaintPalette(53));
  const int left = GetKLineLeftAxisWidth(), top = GetPaneTop(0);
  TitleLineFit fit(GetKLinePlotRight());
  // Each element of the line from x, whole or not at all.
  auto element = [&](const CString& text, int x) {
    const int width = dc->GetTextExtent(text).cx;
    if (fit.Fits(x, width)) {
      RECT r{x, top, GetKLinePlotRight(), top + kTitleHeight};
      dc->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER);
    }
    // Advances even when the element did not fit, so the next one is never drawn in its place.
    return x + width + 10;
  };
  int x = element(kTypeLabels[std::clamp(m_nKlineType, 0, 6)], left);
  if (!m_overlays.empty()) {
    x = element(LoadLangString(6077), x);
    const int mode = CConfig::GetInstance()->GetSymbolNameMode();
    for (std::size_t n = 0; n < m_overlays.size(); ++n) {
      CodeDictItem dict;
      if (!KLineDataPort().GetOneDict(m_overlays[n]->productId, &dict)) continue;
      const CString& name = mode == 1 ? dict.strNameBig5 : (mode == 2 ? dict.strNameEn : dict.strName);
      // The first 21 overlays take scheme entries 12 to 32; from the 22nd on, entry 32 is
      // repeated.
      dc->SetTextColor(KLineIndicatorPaintScheme(12 + int(std::min<std::size_t>(n, 20))));
      x = element(name, x);
    }
    // This branch returns early, so it must put the old font back itself before the local one is
    // destroyed.
    dc->SelectObject(old);
    return;
  }
  const int at = TitleValueIndex();
  for (std::size_t i = 0; i < m_mainSets.size(); ++i) {
    const IndicatorResultSet& set = *m_mainSets[i];
    // A set without a list gets null, and its caption and lines are then drawn from the running x
    // without check boxes.
    const std::vector<TitleButton>* buttons = i < m_mainTitleButtons.size() ? &m_mainTitleButtons[i] : nullptr;
    const CFormularContent* formula = KLineDataPort().FindFormula(set.name);
    x = DrawHeader(dc, IndicatorHeaderText(set.name, formula, m_nPeriod), buttons, x, top, fit);
    x = DrawLineEntries(*this, dc, set, buttons, x, top, at, fit);
  }
  dc->SelectObject(old);
}
