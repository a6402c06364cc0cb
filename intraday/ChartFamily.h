// ChartFamily: what the intraday and tick windows (CFenShiWnd, CTickWnd) do alike, written once
// as static steps over the window W they are handed. The windows befriend it, so each step reads
// and writes the window's own members; what a family draws otherwise it passes in (member
// pointers, callables). A change to a step changes it for both windows.
//
// What a family window W must hold for these steps (the contract):
//   constants  W::kPaneCount (5: the price pane and four sub-panes), W::kTitleRow (the title
//              line's rows), W::kPlotBottomMargin (rows under a pane's plot), W::kMinPaneHeight
//              (a pane's least height: a lower pane is crowded and shows its plot alone).
//   panes      m_panes: kPaneCount KLinePane records (shown, height, weight, splitter, minimum,
//              maximum, titleButtons); m_subSets: the four sub-panes' indicator sets (index
//              pane - 1); m_nCurrentSubPane (1..4 or -1); m_nSelectedPane and m_pSelectedSet
//              (the selected indicator: both set or -1 and null).
//   screen     m_pScreen (null off a screen; every step checks it, and that the window is on it,
//              before it paints or invalidates).
//   pointer    m_nMouseX/Y and m_dMouseX/Y (the pointer or the key-stepped cross cursor, window
//              coordinates), m_bMouseInside, m_bCrossCursor, m_bBoxOnLeft.
//   product    m_bData (a product is bound), m_nId, m_nDigits, m_nRequestId (the market request
//              running, 0 none), m_quote (MarketItem: buyPrice, sellPrice), m_bShowAskLine,
//              m_bShowBidLine, m_nChartSlot (the view's chart page).
//   lines      m_ppDrawLineMgrs: null or kPaneCount drawn-line managers (index = pane).
//   methods    GetPaneTop, GetPaneTitleHeight, GetPlotBottom, GetVisiblePaneCount, PointX,
//              ValueY, YToValue, ShownManager, ForEachShownManager, Invalidate(layer),
//              SaveState(nullptr), ReplayState, LayoutPanes, SetSplitterLimits, ShowPane,
//              RunSet, CalcPaneScale, LayoutSubPaneTitle, DrawSubPaneTitle, DrawCursorTags,
//              DrawCrossHair, DrawCursorInfo, BuildCursorInfo, CollectCursorMarks,
//              StepCrossCursor, PostToView, CancelKey.
//
// What each group of steps reads and changes:
//   pointer and keys  read the managers, panes and title buttons; change the pointer fields,
//              the cross cursor (saved with SaveState), the selection, the title buttons' lit and
//              check flags, the clip of the system cursor; they hand Enter, Page Up/Down, the
//              right button's menu and Escape to the view (IChartView) and repaint layer 2 in
//              part or layer 0 whole. Nothing here loads data.
//   titles     LayOutTitleButtons rewrites a sub-pane's titleButtons (measured off screen, kept
//              when asked); DrawSubPaneTitle and CopyTitleButtons only read them.
//   cursor and layer 0  read the pointer, panes, quote and sets and draw; PlaceInfoBox alone
//              changes m_bBoxOnLeft.
//   the window  CancelRequest and NewRequestSlot change m_nRequestId (a request is cancelled
//              once); BindProduct sets m_bData, m_nId, m_nDigits and reloads the panes' lines;
//              CancelOnClose changes nothing.
//   panes      SetPaneCount, ShowPane, ResetPanes and SplitterMoved change the panes' shown
//              flags, weights and heights, drop a selection or current sub-pane whose pane hides,
//              save the state, lay out and repaint; SetPaneCount may rename sub-pane sets.
//   geometry   PaneTop, PlotTop, PlotBottom, ValueToY, YToValue and PaneAt only read the panes:
//              a pane's plot runs from its title line to kPlotBottomMargin over its foot (a
//              crowded pane's from its second row to its last but one), the range laid straight
//              over it (a flat range on its foot).
//   sub-panes  RerunSubPanes, RecolourSubPanes and LoadSubIndicators change the sub-pane sets
//              (and hide a pane whose formula is gone); SaveSubIndicators only reads them.
//   saved state  LoadSettings replays a stream (or the snapshot, or the defaults) into the window
//              and lays it out; TakeStoredPaneRecord and TakeStoredSubPaneRecord take a page's
//              panes back; ReplayDrawnLine appends to a manager's lines; RecordPanes,
//              DrawnLineStateSize and WriteWithDrawnLines only read.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "chartbase/ChartCursor.h"
#include "chartbase/ChartDrawing.h"
#include "chartbase/ChartHelpers.h"
#include "chartbase/ChartInput.h"
#include "chartbase/ChartPanes.h"
#include "chartbase/ChartStateStream.h"
#include "chartbase/ChartTitleArt.h"
#include "chartbase/IndicatorLinePainter.h"
#include "chartbase/KLineDataPort.h"
#include "chartbase/TGraphics.h"
#include "chartwnd/ChartValues.h"
#include "chartwnd/ChartView.h"
#include "chartwnd/VirtualScreen.h"
#include "chartwnd/ZhiBiaoSwitchWnd.h"
#include "core/Config.h"
#include "core/IndicatorInfo.h"
#include "core/MarketData.h"
#include "core/UserUsageHabit.h"
#include "drawlines/DrawLineMgr.h"
#include "drawlines/DrawLineRecord.h"
#include "formula/ARRAY_BE.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketData.h"
#include "marketdata/PriceHelpers.h"
#include "platform/panelix/ImageObj.h"
#include "platform/win/ByteWriter.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Pen.h"

// A DC to measure texts on outside painting.
struct ChartMeasureDC {
  ChartMeasureDC() { dc.CreateCompatibleDC(nullptr); }
  CDC dc;
};

// The steps, grouped as the contract above lists them.
struct ChartFamily {
  static constexpr UINT kIndicatorParamsCommand = kChartIndicatorParamsCommand;
  static constexpr UINT kDeleteIndicatorCommand = kChartDeleteIndicatorCommand;
  static constexpr int kValueButtonWidth = 100;
  static constexpr int kInfoBoxWidth = 65;

  static bool PtIn(const RECT& r, int x, int y) { return ChartPtIn(r, x, y); }
  static bool IsVolumeSet(const CString& name) { return name == CString(u"VOL") || name == CString(u"AMOUNT"); }
  static COLORREF Palette(int entry);
  static COLORREF Scheme(int entry);

  // A gesture under way keeps the pointer on its pane's plot, from `left` to `right`.
  template <class W>
  static void ConfinePointer(W& w, int left, int right) {
    w.m_bMouseInside = TRUE;
    if (!w.m_pScreen || !w.m_pScreen->m_hWnd) return;
    for (int i = 0; i < W::kPaneCount; ++i) {
      const auto* m = w.ShownManager(i);
      if (!m || !(m->isPlacing || m->isMoving || m->onHandle)) continue;
      const int top = w.GetPaneTitleHeight(i);
      POINT a{}, b{};
      w.m_pScreen->ChildToHost(&a, &w, left, top);
      w.m_pScreen->ChildToHost(&b, &w, right, top + w.m_panes[std::size_t(i)]->height - 19);
      ::ClientToScreen(w.m_pScreen->m_hWnd, &a);
      ::ClientToScreen(w.m_pScreen->m_hWnd, &b);
      const RECT clip{a.x, a.y, b.x, b.y};
      ::ClipCursor(&clip);
    }
  }

  template <class W>
  static void MouseLeave(W& w) {
    w.m_bMouseInside = FALSE;
    ::ClipCursor(nullptr);
    w.Invalidate(2);
  }

  // The drawn lines see the move, the title buttons under the pointer light up, and what the
  // cursor marks covered before and after the move is repainted.
  template <class W>
  static void TrackPointer(W& w, int x, int y) {
    for (int i = 0; i < W::kPaneCount; ++i)
      if (auto* m = w.ShownManager(i)) m->OnMouseMove(x, y);
    std::vector<RECT> rects;
    for (int i = 1; i < W::kPaneCount; ++i)
      if (w.m_panes[std::size_t(i)]->shown) HighlightTitleButtons(w.m_panes[std::size_t(i)]->titleButtons, x, y, rects);
    w.CollectCursorMarks(rects);
    w.m_nMouseX = x;
    w.m_nMouseY = y;
    w.m_dMouseX = x;
    w.m_dMouseY = y;
    w.BuildCursorInfo();
    w.CollectCursorMarks(rects);
    InvalidateRects(w, rects);
  }

  template <class W>
  static void InvalidateRects(W& w, const std::vector<RECT>& rects) {
    if (w.m_pScreen && w.m_pScreen->FindNode(&w))
      for (const RECT& r : rects) w.m_pScreen->InvalidateChild(2, &w, &r);
  }

  // Wheel away from the user: `up`; towards the user: `down`.
  template <class W>
  static void Wheel(W& w, int delta, void (W::*up)(), void (W::*down)()) {
    if (std::int16_t(delta) > 0) (w.*up)();
    else if (delta & 0x8000) (w.*down)();
  }

  // A double click turns the cross cursor on or off and drops the selection.
  template <class W>
  static void ToggleCrossCursor(W& w) {
    w.m_bCrossCursor = w.m_bCrossCursor ? FALSE : TRUE;
    w.SaveState(nullptr);
    w.BuildCursorInfo();
    w.m_nSelectedPane = -1;
    w.m_pSelectedSet = nullptr;
  }

  // The drawn lines take the press, then a sub-pane title button under it flips its line's check
  // box (its header selects the set and opens its parameters). TRUE when a drawn line took it.
  template <class W>
  static BOOL PressLinesAndTitles(W& w, int x, int y) {
    BOOL taken = FALSE;
    for (int i = 0; i < W::kPaneCount; ++i)
      if (auto* m = w.ShownManager(i)) taken = m->OnLButtonDown(x, y) || taken;
    for (int i = 1; i < W::kPaneCount; ++i) {
      if (!w.m_panes[std::size_t(i)]->shown) continue;
      for (TitleButton& b : w.m_panes[std::size_t(i)]->titleButtons) {
        if (!PtIn(b.rect, x, y)) continue;
        b.lineShown = b.lineShown ? 0 : 1;
        if (b.header) {
          w.m_nSelectedPane = i;
          w.m_pSelectedSet = w.m_subSets[std::size_t(i - 1)].get();
          w.PostToView(kIndicatorParamsCommand);
          break;
        }
        if (w.m_pScreen && w.m_pScreen->FindNode(&w)) w.m_pScreen->InvalidateChild(2, &w, &b.rect);
        w.Invalidate(0);
      }
    }
    return taken;
  }

  template <class W>
  static void ReleaseLines(W& w, int x, int y) {
    for (int i = 0; i < W::kPaneCount; ++i)
      if (auto* m = w.ShownManager(i)) m->OnLButtonUp(x, y);
  }

  // A drawn line takes the release, else the view shows its context menu.
  template <class W>
  static void RButtonUp(W& w, int x, int y, bool hasData) {
    BOOL taken = FALSE;
    if (hasData)
      for (int i = 0; i < W::kPaneCount; ++i)
        if (auto* m = w.ShownManager(i)) taken = m->OnRButtonUp(x, y) || taken;
    if (taken) return;
    if (IChartView* view = ChartViewOf(w.m_pScreen)) view->ShowContextMenu();
  }

  // The keys: Up and Down are the family's (`up`, `down`), Escape ends the cross cursor (else
  // leaves the chart), Left and Right step the cursor, the rest go to the view or delete.
  template <class W>
  static void KeyDown(W& w, UINT key, void (W::*up)(), void (W::*down)()) {
    IChartView* view = ChartViewOf(w.m_pScreen);
    switch (key) {
      case VK_UP: (w.*up)(); break;
      case VK_DOWN: (w.*down)(); break;
      case VK_ESCAPE:
        if (w.m_bData && w.m_bCrossCursor) {
          w.m_bCrossCursor = FALSE;
          w.SaveState(nullptr);
          w.BuildCursorInfo();
          w.Invalidate(0);
        } else if (view) {
          view->LeaveChartByEscape();
        }
        break;
      case VK_LEFT:
      case VK_RIGHT: w.StepCrossCursor(key == VK_LEFT); break;
      case VK_DELETE:
        if (w.m_pSelectedSet) {
          w.PostToView(kDeleteIndicatorCommand);
        } else {
          for (int i = 0; i < W::kPaneCount; ++i)
            if (auto* m = w.ShownManager(i)) m->DeleteOnKey();
        }
        break;
      default: HandKeyToView(view, key); break;
    }
  }

  // The cross cursor stepped by a key to (x, y): the box is rebuilt and the pointer follows.
  template <class W>
  static void MoveCrossCursorTo(W& w, double x, double y) {
    w.m_dMouseX = x;
    w.m_dMouseY = y;
    w.m_nMouseX = int(w.m_dMouseX);
    w.m_nMouseY = int(w.m_dMouseY);
    w.BuildCursorInfo();
    w.Invalidate(0);
    if (w.m_pScreen && w.m_pScreen->FindNode(&w)) MovePointerTo(w.m_pScreen, &w, w.m_nMouseX, w.m_nMouseY);
  }

  // --- titles

  // A sub-pane title's buttons from `left` up to `right`: the header, then (with `listLines`) one
  // value button per listed line; keepFlags keeps the check boxes of the same lines. A crowded
  // pane has none. The layout measures where the titles are painted, on the window's layer 2:
  // off the screen the buttons are dropped, or with `keepOffScreen` left as they are.
  template <class W>
  static void LayOutTitleButtons(W& w, IndicatorResultSet* set, int pane, BOOL keepFlags, int left, int right,
                                 bool listLines, bool keepOffScreen) {
    const bool onScreen = w.m_pScreen && w.m_pScreen->FindNode(&w);
    if (!onScreen && keepOffScreen) return;
    std::vector<TitleButton>& buttons = w.m_panes[std::size_t(pane)]->titleButtons;
    const std::vector<TitleButton> kept = buttons;
    buttons.clear();
    const CFormularContent* formula = KLineDataPort().FindFormula(set->name);
    if (!formula || !onScreen || IsCrowded(w, pane)) return;
    ChartMeasureDC measure;
    ChartFont font(&measure.dc, 0);
    const int top = w.GetPaneTop(pane);
    const int headerWidth = measure.dc.GetTextExtent(ChartIndicatorHeaderText(set->name, formula, 0)).cx;
    LayOutTitleButtonRow(buttons, *set, left, top, W::kTitleRow, headerWidth, kValueButtonWidth, right,
                         listLines ? &IsListedChartLine : nullptr);
    // The same lines keep their check boxes; a formula with other lines shows them all again.
    if (keepFlags) KeepTitleButtonFlags(buttons, kept);
  }

  // A sub-pane title between `left` and `plotRight`: the header, then (with points) each listed
  // line's value at the title point (`lineText`) behind its check box, and for a VOL or AMOUNT
  // set without lines the point's volume or amount (`volumeAt(i)` gives both); each element
  // whole or, from the first that is not, none. A crowded pane has no title row.
  template <class W, class LineText, class VolumeAt>
  static void DrawSubPaneTitle(W& w, CDC* dc, IndicatorResultSet* set, int pane, int left, int plotRight,
                               bool hasPoints, LineText lineText, VolumeAt volumeAt) {
    if (!PaneHasRows(*w.m_panes[std::size_t(pane)]) || IsCrowded(w, pane)) return;
    ChartFont font(dc, 0);
    dc->SetBkMode(TRANSPARENT);
    const int top = w.GetPaneTop(pane);
    const std::vector<TitleButton>& buttons = w.m_panes[std::size_t(pane)]->titleButtons;
    CImageObj& frame = ChartTitleFrame();
    CImageObj& checkBox = ChartTitleCheckBox();
    TitleLineFit fit(plotRight);
    const CString header = ChartIndicatorHeaderText(set->name, KLineDataPort().FindFormula(set->name), 0);
    const int headerWidth = dc->GetTextExtent(header).cx;
    RECT headerRect{left, top, plotRight, top + W::kTitleRow};
    const bool headerButton = !buttons.empty() && buttons[0].laidOut;
    if (headerButton) headerRect = buttons[0].rect;
    if (!fit.Fits(headerRect.left, headerButton ? std::max<int>(headerWidth, headerRect.right - headerRect.left)
                                                  : headerWidth))
      return;
    if (headerButton && buttons[0].highlighted) frame.DrawPng(dc, headerRect, 0);
    dc->SetTextColor(Palette(51));
    dc->DrawText(header, &headerRect, DT_SINGLELINE | DT_VCENTER);
    int x = left + headerWidth + 10;
    if (!hasPoints) return;
    const int at = w.TitleIndex();
    int listed = 0;
    for (int j = 0; j < set->lineCount && j < IndicatorResultSet::kMaxLines; ++j) {
      const IndicatorLine& line = set->lines[std::size_t(j)];
      if (!IsListedChartLine(line)) continue;
      const std::size_t index = std::size_t(++listed);
      CString text = lineText(*set, line, at);
      const bool button = index < buttons.size() && buttons[index].laidOut;
      // A title laid out as buttons ends where they do: the layout found no room for more.
      if (headerButton && !button) return;
      if (button && !buttons[index].lineShown) text = FormatString(u"%s:%s", line.name.GetString(), u"---");
      const int width = dc->GetTextExtent(text).cx;
      dc->SetTextColor(COLORREF(line.colour));
      if (button) {
        const TitleButton& b = buttons[index];
        const int boxTop = b.rect.top + (b.rect.bottom - b.rect.top - 10) / 2 + 1;
        const RECT box{b.rect.left + 3, boxTop, b.rect.left + 13, boxTop + 10};
        RECT r{box.right + 1, b.rect.top, b.rect.right, b.rect.bottom};
        if (!fit.Fits(b.rect.left, b.rect.right - b.rect.left, r.left + width <= r.right)) return;
        if (b.highlighted) frame.DrawPng(dc, b.rect, 0);
        checkBox.DrawPng(dc, box, b.lineShown ? 1 : 0);
        dc->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER);
      } else {
        if (!fit.Fits(x, width)) return;
        RECT r{x, top, plotRight, top + W::kTitleRow};
        dc->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER);
      }
      x += width + 10;
    }
    if (set->lineCount == 0 && IsVolumeSet(set->name)) {
      const auto [volume, amount] = volumeAt(at);
      CString value, text;
      if (set->name == CString(u"VOL")) {
        FormatVolume(value, volume);
        text = FormatString(u"VOL:%s", value.GetString());
      } else {
        FormatVolumeOrDash(value, amount);
        text = FormatString(u"AMOUNT:%s", value.GetString());
      }
      if (!fit.Fits(x, dc->GetTextExtent(text).cx)) return;
      dc->SetTextColor(Scheme(12));
      RECT r{x, top, plotRight, top + W::kTitleRow};
      dc->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER);
    }
  }

  // Whether a sub-pane's check box hides the line; `listed` counts the listed lines so far. The
  // title's check box k + 1 belongs to the k-th listed line, in painter and title alike.
  static bool HiddenByCheckBox(const std::vector<TitleButton>& buttons, const IndicatorLine& line, int pane, int* listed) {
    if (!IsListedChartLine(line)) return false;
    const std::size_t button = std::size_t(++*listed);
    return pane > 0 && button < buttons.size() && !buttons[button].lineShown;
  }

  template <class W>
  static void CopyTitleButtons(W& w, std::vector<RECT>& out, IndicatorResultSet* set, int pane) {
    if (!w.m_bData || !set || pane < 1 || pane >= W::kPaneCount || !w.m_panes[std::size_t(pane)]->shown) return;
    for (const TitleButton& b : w.m_panes[std::size_t(pane)]->titleButtons) out.push_back(b.rect);
  }

  // --- the cursor

  // The value under the cursor in its pane: the sub-pane indicator's decimals, else the chart's.
  template <class W>
  static void CursorValueText(const W& w, int pane, CString* text) {
    const float v = w.YToValue(w.m_dMouseY, pane);
    const IndicatorInfo* info = pane > 0 ? FindIndicatorInfo(w.m_subSets[std::size_t(pane - 1)]->name) : nullptr;
    if (info) FormatChartValue(*text, info->digitsB, v, w.m_nDigits);
    else FormatFloatOrDash(*text, w.m_nDigits, v, true);
  }

  // The value tag kept within its pane's plot.
  template <class W>
  static void KeepInPlot(const W& w, int pane, RECT* r) {
    const int plotTop = w.GetPaneTitleHeight(pane), plotBottom = w.GetPlotBottom(pane);
    if (r->top < plotTop) OffsetRect(r, 0, plotTop - r->top);
    else if (r->bottom > plotBottom) OffsetRect(r, 0, plotBottom - r->bottom);
  }

  // `tags(dc, &value, &valueText, &time, &timeText)` places the two tags; FALSE: none.
  template <class Tags>
  static void DrawCursorTags(CDC* dc, Tags tags) {
    ChartFont font(dc, 1);
    dc->SetBkMode(TRANSPARENT);
    RECT value{}, time{};
    CString valueText, timeText;
    if (!tags(dc, &value, &valueText, &time, &timeText)) return;
    value.right += 5;
    DrawChartTag(dc, value, valueText, DT_CENTER);
    // Without the time strip there is no time tag (an empty box).
    if (time.right > time.left) DrawChartTag(dc, time, timeText, DT_CENTER);
  }

  template <class Tags>
  static void CollectCursorTagRects(std::vector<RECT>& out, Tags tags) {
    ChartMeasureDC measure;
    ChartFont font(&measure.dc, 1);
    RECT value{}, time{};
    CString valueText, timeText;
    if (!tags(&measure.dc, &value, &valueText, &time, &timeText)) return;
    out.push_back(value);
    if (time.right > time.left) out.push_back(time);
  }

  // The time tag at x on the time strip (`top`, `height`), kept left of `right`, 5 pixels wider
  // than its text; an empty box when the window has no time strip.
  template <class W>
  static RECT PlaceTimeTag(const W& w, CDC* dc, const CString& text, int x, int top, int height, int right) {
    if (!w.m_bTimeStrip) return RECT{};
    const CSize size = dc->GetTextExtent(text);
    RECT r{x, top, x + size.cx, top + height};
    if (r.right > right) OffsetRect(&r, right - r.right, 0);
    r.right += 5;
    return r;
  }

  // The cursor box keeps out of the cursor's way at the top of the price pane, at `left` or at
  // `right`, moving only when the cursor reaches it.
  template <class W>
  static void PlaceInfoBox(W& w, POINT* out, int left, int right) {
    w.m_bBoxOnLeft = CursorBoxOnLeft(w.m_bBoxOnLeft, w.m_nMouseX, left, right, kInfoBoxWidth) ? TRUE : FALSE;
    *out = POINT{w.m_bBoxOnLeft ? left : right, w.GetPaneTop(0)};
  }


  // The cursor box at the place `place()` gives, `width` wide with an outline `outline` wide.
  template <class Place>
  static void DrawInfoBox(CDC* dc, const std::vector<InfoRow>& rows, int width, int outline, Place place) {
    ChartFont font(dc, 0);
    DrawChartCursorBox(dc, place(), width, outline, rows);
  }

  template <class Place>
  static void CollectInfoBoxRect(std::vector<RECT>& out, const std::vector<InfoRow>& rows, int width, Place place) {
    ChartMeasureDC measure;
    ChartFont font(&measure.dc, 0);
    const int h = measure.dc.GetTextExtent(CString(u"0")).cy;
    const POINT at = place();
    out.push_back(RECT{at.x, at.y, at.x + width, at.y + h * int(rows.size())});
  }

  // --- layer 0

  // A price the quote carries: a number that is not zero at four decimals.
  static bool IsLivePrice(float price);

  // The dotted last-price line at y and the ask and bid lines that lie inside the price pane's
  // plot, from `left` to `right` (included).
  template <class W>
  static void DrawQuoteLines(W& w, CDC* dc, int left, int right, int y) {
    const int plotTop = w.GetPaneTitleHeight(0), plotBottom = w.GetPlotBottom(0);
    CPen pen(PS_DOT, 1, Palette(67));
    CPen* oldPen = dc->SelectObject(&pen);
    dc->MoveTo(left, y);
    dc->LineTo(right, y);
    const std::pair<BOOL, float> quoteLines[] = {{w.m_bShowAskLine, w.m_quote.buyPrice},
                                                 {w.m_bShowBidLine, w.m_quote.sellPrice}};
    for (const auto& [shown, price] : quoteLines) {
      if (!shown || !std::isfinite(price)) continue;
      const int yq = w.ValueY(price, 0);
      if (yq <= plotTop || yq >= plotBottom) continue;
      dc->MoveTo(left, yq);
      dc->LineTo(right, yq);
    }
    dc->SelectObject(oldPen);
  }

  // The ask tag just above its line and the bid tag just below, right-aligned 3 pixels left of
  // `right`, within the price pane under its title (PlaceQuoteTags).
  template <class W>
  static void DrawAskBidTags(W& w, CDC* dc, int right, float ask, float bid) {
    ChartFont font(dc, 1);
    dc->SetBkMode(TRANSPARENT);
    // A price that has no place on the pane has no tag either.
    CString askText, bidText;
    FormatFloatOrDash(askText, w.m_nDigits, ask, false);
    FormatFloatOrDash(bidText, w.m_nDigits, bid, false);
    QuoteTagPlace askTag{w.m_bShowAskLine && std::isfinite(ask)}, bidTag{w.m_bShowBidLine && std::isfinite(bid)};
    const int top = PaneTop(w, 0);
    PlaceQuoteTags(&askTag, dc->GetTextExtent(askText), askTag.shown ? w.ValueY(ask, 0) : 0, &bidTag,
                   dc->GetTextExtent(bidText), bidTag.shown ? w.ValueY(bid, 0) : 0, false, right,
                   w.GetPaneTitleHeight(0), w.GetPlotBottom(0), IsCrowded(w, 0) ? top : top + W::kTitleRow,
                   top + w.m_panes[0]->height);
    if (askTag.shown) DrawChartTag(dc, askTag.rect, askText, DT_CENTER);
    if (bidTag.shown) DrawChartTag(dc, bidTag.rect, bidText, DT_CENTER);
  }

  // A set's lines over the points first..end (excluded) of a shown pane: VOL and AMOUNT sticks
  // (`volumeAt(i)` gives a point's volume and amount), then each line its check box shows by its style; the up/down sticks of
  // style 6 are the family's (`upDownSticks(line, from, to, zeroY)`).
  template <class W, class VolumeAt, class UpDownSticks>
  static void DrawSetLines(W& w, CDC* dc, IndicatorResultSet* set, int pane, int first, int end, VolumeAt volumeAt,
                           UpDownSticks upDownSticks) {
    const int zeroY = w.ValueY(0, pane);
    if (IsVolumeSet(set->name)) {
      const bool vol = set->name == CString(u"VOL");
      CPen pen(PS_SOLID, 1, kVolumeStick);
      CPen* old = dc->SelectObject(&pen);
      for (int i = first; i < end; ++i) {
        const auto [volume, amount] = volumeAt(i);
        dc->MoveTo(w.PointX(i), w.ValueY(vol ? volume : amount, pane));
        dc->LineTo(w.PointX(i), zeroY);
      }
      dc->SelectObject(old);
    }
    LayerBits bits;
    const bool smooth = CConfig::GetInstance()->GetSwitch(CConfig::kSwitchSmoothLine) != 0;
    if (smooth) GetWindowLayerBits(w.m_pScreen, &w, &bits);
    const std::vector<TitleButton>& buttons = w.m_panes[std::size_t(pane)]->titleButtons;
    int listed = 0;
    for (int j = 0; j < set->lineCount && j < IndicatorResultSet::kMaxLines; ++j) {
      const IndicatorLine& line = set->lines[std::size_t(j)];
      if (HiddenByCheckBox(buttons, line, pane, &listed)) continue;
      const int from = std::max(first, line.begin);
      const int to = std::min({end, line.end, line.values ? line.valueCount : 0});
      if (from >= to) continue;
      auto y = [&](int i) { return w.ValueY(float(line.values[i]), pane); };
      const COLORREF colour = COLORREF(line.colour);
      CPen pen(PS_SOLID, 1, colour);
      CPen* old = dc->SelectObject(&pen);
      switch (line.style) {
        case 0:
          if (line.kind == kSeriesPlain) {
            if (smooth && bits.bits) {
              GdiFlush();
              for (int i = from; i + 1 < to; ++i)
                CTGraphics::DrawSmoothLine(&bits, w.PointX(i), y(i), w.PointX(i + 1), y(i + 1), colour);
            } else {
              dc->MoveTo(w.PointX(from), y(from));
              for (int i = from + 1; i < to; ++i) dc->LineTo(w.PointX(i), y(i));
            }
          } else if (line.kind == kSeriesStickLine) {
            CBrush fill(colour);
            for (const LooseValue& point : line.points) {
              const int i = point.index;
              if (i < from || i >= to) continue;
              const int width = std::size_t(i) < line.stickWidths.size() ? int(line.stickWidths[std::size_t(i)]) : 0;
              RECT r{w.PointX(i), y(i), w.PointX(i) + width, w.ValueY(float(point.value), pane)};
              OffsetRect(&r, -(width / 2), 0);
              if (r.right == r.left) r.right = r.left + 1;
              if (r.bottom == r.top) r.bottom = r.top + 1;
              if (r.top > r.bottom) std::swap(r.top, r.bottom);
              DrawIndicatorStick(dc, r, line.hollow != 0, fill);
            }
          }
          break;
        case 1:
          if (IsVolumeSet(set->name)) break;
          [[fallthrough]];
        case 4:
          for (int i = from; i < to; ++i) {
            dc->MoveTo(w.PointX(i), y(i));
            dc->LineTo(w.PointX(i), zeroY);
          }
          break;
        case 3:
          for (int i = from; i < to; ++i) {
            const int x = w.PointX(i), yi = y(i);
            dc->Arc(x - 2, yi - 2, x + 2, yi + 2, x + 2, yi, x + 2, yi);
          }
          break;
        case 6:
          upDownSticks(line, from, to, zeroY);
          dc->SelectObject(&pen);
          break;
        default: break;
      }
      dc->SelectObject(old);
    }
  }

  // Every `every`-th point of the selected set's lines over first..end (excluded) gets a mark.
  template <class W>
  static void DrawSelectionMarks(W& w, CDC* dc, int first, int end, int every) {
    const COLORREF colour = Palette(70);
    for (int j = 0; j < w.m_pSelectedSet->lineCount && j < IndicatorResultSet::kMaxLines; ++j) {
      const IndicatorLine& line = w.m_pSelectedSet->lines[std::size_t(j)];
      const int to = std::min({end, line.end, line.values ? line.valueCount : 0});
      for (int i = std::max(first, line.begin); i < to; ++i) {
        if (i % every != 0) continue;
        const int x = w.PointX(i), y = w.ValueY(float(line.values[i]), w.m_nSelectedPane);
        dc->FillSolidRect(x - 2, y - 2, 4, 4, colour);
      }
    }
  }

  // --- the window

  // The key a market request of the product is cancelled by; 0 for an unknown product.
  static DWORD CancelKey(int productId);
  // The request of the shown product is cancelled once: neither the next request nor the teardown
  // cancels it again.
  template <class W>
  static void CancelRequest(W& w) {
    CodeDictItem dict;
    if (KLineDataPort().GetOneDict(w.m_nId, &dict)) {
      KLineDataPort().CancelMarketRequest(w.m_nRequestId, w.CancelKey(), w.m_nId);
      w.m_nRequestId = 0;
    }
  }
  // The teardown: the request of a shown product goes with the window.
  template <class W>
  static void CancelOnClose(W& w) {
    if (w.m_bData && w.m_nRequestId != 0) {
      CodeDictItem dict;
      if (KLineDataPort().GetOneDict(w.m_nId, &dict))
        KLineDataPort().CancelMarketRequest(w.m_nRequestId, w.CancelKey(), w.m_nId);
    }
  }

  // A new product: its decimals, and the drawn lines of its panes (keepState keeps a restored
  // layout's).
  template <class W>
  static void BindProduct(W& w, int productId, BOOL keepState) {
    w.m_bData = TRUE;
    w.m_nId = productId;
    w.m_nDigits = KLineDataPort().GetSymbolDigits(productId);
    ReloadPaneLines(w.m_ppDrawLineMgrs, W::kPaneCount, keepState != FALSE);
  }

  // The request slot of a load: with a new request the old id travels so that the store cancels
  // it, and the window keeps the new one.
  template <class W>
  static RequestSlot NewRequestSlot(W& w, BOOL newRequest) {
    RequestSlot slot;
    if (newRequest) {
      slot.activeId = w.m_nRequestId;
      slot.cancelWord = w.CancelKey();
      slot.nextId = NextMarketRequestId();
      w.m_nRequestId = slot.nextId;
    }
    return slot;
  }

  template <class W>
  static void InvalidateLayer(W& w, int layer) {
    if (w.m_pScreen && w.m_pScreen->FindNode(&w)) w.m_pScreen->InvalidateChild(layer, &w, nullptr);
  }

  // The drawn-line manager of a shown pane, null for a hidden pane or without managers.
  template <class W>
  static auto ShownManager(const W& w, int pane) -> std::remove_reference_t<decltype(*w.m_ppDrawLineMgrs)> {
    if (!w.m_ppDrawLineMgrs || pane < 0 || pane >= W::kPaneCount || !PaneHasRows(*w.m_panes[std::size_t(pane)]))
      return nullptr;
    return w.m_ppDrawLineMgrs[pane];
  }

  template <class W, class Manager>
  static void ForEachShownManager(W& w, int fromPane, void (Manager::*call)()) {
    for (int i = std::max(fromPane, 0); i < W::kPaneCount; ++i)
      if (Manager* m = w.ShownManager(i)) (m->*call)();
  }

  // Layer 1 draws the shown panes' lines, layer -1 their overlays.
  template <class W>
  static void DrawLines(W& w, CDC* dc, bool overlay) {
    for (int i = 0; i < W::kPaneCount; ++i)
      if (auto* m = w.ShownManager(i)) {
        if (overlay) m->DrawOverlay(dc);
        else m->Draw(dc);
      }
  }

  // Layer 2 after the family's own marks: the sub-pane titles, the cursor tags, the cross hair and
  // the cursor box.
  template <class W>
  static void DrawCursorLayer(W& w, CDC* dc) {
    for (int p = 1; p < W::kPaneCount; ++p) w.DrawSubPaneTitle(dc, w.m_subSets[std::size_t(p - 1)].get(), p);
    w.DrawCursorTags(dc);
    w.DrawCrossHair(dc);
    w.DrawCursorInfo(dc);
  }

  // --- panes

  // The price pane alone, at its default weights.
  template <class W>
  static void ResetPanes(W& w) {
    for (int i = 0; i < W::kPaneCount; ++i) {
      w.m_panes[std::size_t(i)]->shown = i == 0;
      w.m_panes[std::size_t(i)]->weight = i == 0 ? 3.0 : 0.8;
    }
  }

  // 1..5 panes shown; new sub-panes take enabled sub-pane formulas no shown pane uses and, with
  // data (`hasData()`), are computed and laid out.
  template <class W, class HasData>
  static void SetPaneCount(W& w, int n, HasData hasData) {
    n = std::clamp(n, 1, W::kPaneCount);
    if (n == w.GetVisiblePaneCount()) return;
    std::vector<CString> used;
    for (int i = 1; i < W::kPaneCount; ++i)
      if (w.m_panes[std::size_t(i)]->shown) used.push_back(w.m_subSets[std::size_t(i - 1)]->name);
    ShowPaneCount(w.m_panes, n, used, KLineDataPort().CopyFormulaList(), [&w](int pane, const CString& formula) {
      IndicatorResultSet& set = *w.m_subSets[std::size_t(pane - 1)];
      if (set.name == formula) return;
      set.Clear();
      set.name = formula;
    });
    if (w.m_nSelectedPane >= 0 && !w.m_panes[std::size_t(w.m_nSelectedPane)]->shown) {
      w.m_nSelectedPane = -1;
      w.m_pSelectedSet = nullptr;
    }
    if (w.m_nCurrentSubPane >= 1 && !w.m_panes[std::size_t(w.m_nCurrentSubPane)]->shown) w.m_nCurrentSubPane = -1;
    if (w.m_nCurrentSubPane == -1) w.m_nCurrentSubPane = FirstShownPane(w.m_panes);
    w.SaveState(nullptr);
    ShowPaneSplitters(w.m_panes, w.m_pScreen);
    w.LayoutPanes();
    for (int i = 1; i < W::kPaneCount; ++i) {
      if (!w.m_panes[std::size_t(i)]->shown || !hasData()) continue;
      IndicatorResultSet* set = w.m_subSets[std::size_t(i - 1)].get();
      w.RunSet(set);
      w.LayoutSubPaneTitle(set, i, TRUE);
      w.CalcPaneScale(i);
    }
    w.Invalidate(0);
  }

  // A hidden pane drops the selection and the current sub-pane it held.
  template <class W>
  static void ShowPane(W& w, int pane, BOOL show) {
    if (pane < 0 || pane >= W::kPaneCount) return;
    KLinePane& p = *w.m_panes[std::size_t(pane)];
    if (bool(p.shown) == bool(show)) return;
    p.shown = show ? TRUE : FALSE;
    w.SaveState(nullptr);
    if (pane > 0 && w.m_pScreen && w.m_pScreen->FindNode(&p.splitter)) w.m_pScreen->ShowChild(&p.splitter, p.shown);
    if (!show) {
      if (w.m_nSelectedPane == pane) {
        w.m_nSelectedPane = -1;
        w.m_pSelectedSet = nullptr;
      }
      if (w.m_nCurrentSubPane == pane) w.m_nCurrentSubPane = FirstShownPane(w.m_panes);
    }
    w.LayoutPanes();
  }

  // A splitter dragged: the panes above and below it resized (`moved()` follows the family's own
  // marks), the lines of the panes from the upper one re-anchored, the titles laid out again.
  template <class W, class Manager, class Moved>
  static void SplitterMoved(W& w, int id, bool hasData, void (Manager::*update)(), Moved moved) {
    if (id < 1 || id >= W::kPaneCount || !w.m_pScreen) return;
    RECT r{};
    w.m_pScreen->GetChildRect(&r, &w.m_panes[std::size_t(id)]->splitter);
    const int above = MovePaneSplitter(w.m_panes, id, r.top);
    moved();
    w.SaveState(nullptr);
    w.SetSplitterLimits();
    w.ForEachShownManager(above, update);
    LayOutSubPaneTitles(w, hasData);
    w.Invalidate(0);
  }

  template <class W>
  static void LayOutSubPaneTitles(W& w, bool hasData) {
    for (int i = 1; i < W::kPaneCount; ++i)
      if (w.m_panes[std::size_t(i)]->shown && hasData) w.LayoutSubPaneTitle(w.m_subSets[std::size_t(i - 1)].get(), i, TRUE);
  }

  // --- pane geometry (window coordinates)

  template <class W>
  static int PaneTop(const W& w, int pane) {
    const KLinePane& p = *w.m_panes[std::size_t(pane)];
    return p.hasSplitter ? p.splitterY + 1 : 0;
  }

  // A pane lower than its least height: its title row is left out and its plot takes all but
  // a row over and under it.
  template <class W>
  static bool IsCrowded(const W& w, int pane) {
    return w.m_panes[std::size_t(pane)]->height < W::kMinPaneHeight;
  }

  // The plot's first row: under the title row.
  template <class W>
  static int PlotTop(const W& w, int pane) {
    return PaneTop(w, pane) + (IsCrowded(w, pane) ? 1 : W::kTitleRow);
  }

  // The plot's last row.
  template <class W>
  static int PlotBottom(const W& w, int pane) {
    return PaneTop(w, pane) + w.m_panes[std::size_t(pane)]->height - (IsCrowded(w, pane) ? 2 : W::kPlotBottomMargin);
  }

  // Where the last price's tag `r` (placed by its row) goes: moved into the price pane's plot,
  // or where the plot is lower than the tag, into the pane; false when the pane is lower too.
  template <class W>
  static bool KeepLastPriceTag(const W& w, RECT* r) {
    const int top = PaneTop(w, 0);
    return MoveTagInto(r, PlotTop(w, 0), PlotBottom(w, 0)) || MoveTagInto(r, top, top + w.m_panes[0]->height);
  }

  // The window's rows as its layout plans them, the time strip under the price pane or under
  // the last pane: the panes' rows, whether the strip has its rows and its top (the window's
  // foot when it has none).
  template <class W>
  static void LayOutPaneRows(W& w, bool stripUnderFirst, int spareRows) {
    const PaneRowsPlan plan{w.m_nHeight, W::kMinPaneHeight, W::kTimeStripHeight, stripUnderFirst, spareRows};
    const PaneRowsLaid laid = LayoutPaneRows(w.m_panes, plan, w.m_nWidth, w.m_pScreen);
    w.m_bTimeStrip = laid.strip;
    const int above = stripUnderFirst ? 0 : laid.last;
    w.m_nTimeStripTop = laid.strip && above >= 0 ? PaneTop(w, above) + w.m_panes[std::size_t(above)]->height + 1
                                                 : laid.strip ? 0 : w.m_nHeight;
  }

  // A value's y in its pane: the range maps onto the plot, a flat range onto its bottom.
  template <class W>
  static double ValueToY(const W& w, float value, int pane) {
    const KLinePane& p = *w.m_panes[std::size_t(pane)];
    const double bottom = PlotBottom(w, pane);
    if (std::fabs(p.maximum - p.minimum) < 1e-8) return bottom;
    return bottom - (value - p.minimum) * (bottom - PlotTop(w, pane)) / (p.maximum - p.minimum);
  }

  template <class W>
  static float YToValue(const W& w, double y, int pane) {
    const KLinePane& p = *w.m_panes[std::size_t(pane)];
    const double bottom = PlotBottom(w, pane);
    return float((bottom - y) / (bottom - PlotTop(w, pane)) * (p.maximum - p.minimum) + p.minimum);
  }

  // The shown pane whose rows hold y; -1 for none.
  template <class W>
  static int PaneAt(const W& w, int y) {
    for (int i = 0; i < W::kPaneCount; ++i) {
      const KLinePane& p = *w.m_panes[std::size_t(i)];
      if (p.shown && y >= PaneTop(w, i) && y < PaneTop(w, i) + p.height) return i;
    }
    return -1;
  }

  // --- sub-pane indicators

  template <class W>
  static CString CurrentSubPaneName(const W& w) {
    if (w.m_nCurrentSubPane < 1 || w.m_nCurrentSubPane >= W::kPaneCount) return CString();
    return w.m_subSets[std::size_t(w.m_nCurrentSubPane - 1)]->name;
  }

  // The box rows again and the default colours of the shown sub-panes' lines.
  template <class W>
  static void RecolourSubPanes(W& w) {
    w.BuildCursorInfo();
    for (int i = 1; i < W::kPaneCount; ++i)
      if (w.m_panes[std::size_t(i)]->shown) FillDefaultLineColours(w.m_subSets[std::size_t(i - 1)].get());
  }

  // After formula edits: each shown sub-pane's set runs again, a pane whose formula is gone hides.
  template <class W>
  static void RerunSubPanes(W& w) {
    for (int i = 1; i < W::kPaneCount; ++i) {
      if (!w.m_panes[std::size_t(i)]->shown) continue;
      IndicatorResultSet* set = w.m_subSets[std::size_t(i - 1)].get();
      if (KLineDataPort().FindFormula(set->name)) {
        w.RunSet(set);
        w.LayoutSubPaneTitle(set, i, TRUE);
      } else {
        w.ShowPane(i, FALSE);
      }
    }
  }

  // The user's sub-pane formulas of the chart kind for the view's chart slot; the other shown
  // sub-panes as SettleRestoredSubPanes leaves them.
  template <class W>
  static void LoadSubIndicators(W& w, int chartKind) {
    std::vector<CString> names;
    for (const auto& set : w.m_subSets) names.push_back(set->name);
    SettleRestoredSubPanes(w.m_panes, chartKind, w.m_nChartSlot, names);
    for (int pane = 1; pane < W::kPaneCount; ++pane) NameSubPane(w, pane, names[std::size_t(pane - 1)]);
  }

  // A page's pane record: the first one resets the panes, each then shows its sub-pane as stored.
  template <class W>
  static void TakeStoredPaneRecord(W& w, const StateFieldBytes& record, bool* reset) {
    if (!*reset) ResetPanes(w);
    *reset = true;
    TakeStoredPane(w.m_panes, record);
  }

  // A page's sub-pane record: the sub-pane takes its stored indicator.
  template <class W>
  static void TakeStoredSubPaneRecord(W& w, const StateFieldBytes& record, std::span<const std::uint8_t> trailing) {
    int pane = 0;
    CString name;
    if (ReadStoredSubPane(record, trailing, &pane, &name)) NameSubPane(w, pane, name);
  }

  template <class W>
  static void NameSubPane(W& w, int pane, const CString& name) {
    IndicatorResultSet& set = *w.m_subSets[std::size_t(pane - 1)];
    if (set.name == name) return;
    set.Clear();
    set.name = name;
  }

  // The names of the shown sub-panes into the chart kind's keys for the view's chart slot.
  template <class W>
  static void SaveSubIndicators(W& w, int chartKind) {
    for (int pane = 1; pane < W::kPaneCount; ++pane)
      if (w.m_panes[std::size_t(pane)]->shown)
        SetSubIndicatorName(chartKind, w.m_nChartSlot, pane, w.m_subSets[std::size_t(pane - 1)]->name);
  }

  // --- saved state

  // A layout's stream (`stream`), else the class snapshot, else the family's defaults; then the
  // splitters, the current sub-pane and the layout follow the panes.
  template <class W, class Defaults>
  static void LoadSettings(W& w, const std::uint8_t* stream, int size, const StateStream& snapshot, Defaults defaults) {
    if (stream) {
      w.ReplayState(stream, size, true);
    } else if (!snapshot.empty()) {
      // Replayed from a copy: the replay's own snapshots must not pull the bytes away.
      const StateStream copy = snapshot;
      w.ReplayState(copy.data(), int(copy.size()));
    } else {
      defaults();
      w.SaveState(nullptr);
    }
    ShowPaneSplitters(w.m_panes, w.m_pScreen);
    w.m_nCurrentSubPane = FirstShownPane(w.m_panes);
    w.LayoutPanes();
  }

  // A drawn-line record goes to its pane's manager; a damaged one or one naming another pane
  // is skipped.
  template <class W>
  static void ReplayDrawnLine(W& w, const StateFieldBytes& b, std::span<const std::uint8_t> trailing) {
    DrawLineItem line;
    int pane = -1;
    if (!DecodeDrawLineRecord(b, trailing, &line, &pane)) return;
    if (pane < 0 || pane >= W::kPaneCount || !w.m_ppDrawLineMgrs || !w.m_ppDrawLineMgrs[pane]) return;
    w.m_ppDrawLineMgrs[pane]->m_lines.push_back(line);
  }

  template <class W>
  static int DrawnLineStateSize(const W& w) {
    int size = 0;
    if (w.m_ppDrawLineMgrs)
      for (int i = 0; i < W::kPaneCount; ++i)
        if (w.m_ppDrawLineMgrs[i])
          for (const DrawLineItem& line : w.m_ppDrawLineMgrs[i]->m_lines) size += 2 * line.text.GetLength() + 158;
    return size;
  }

  // Each pane: its number, whether it is shown and its weight.
  template <class W>
  static void RecordPanes(const W& w, ChartStateWriter& out, int field) {
    for (int i = 0; i < W::kPaneCount; ++i) {
      ByteWriter bytes;
      bytes.I32(i);
      bytes.I32(w.m_panes[std::size_t(i)]->shown ? 1 : 0);
      bytes.F64(w.m_panes[std::size_t(i)]->weight);
      out.Record(field, bytes.Take());
    }
  }

  // The drawn lines closing a layout's stream, then the stream into `buffer`.
  template <class W>
  static void WriteWithDrawnLines(const W& w, ChartStateWriter& out, int field, std::uint8_t* buffer) {
    if (w.m_ppDrawLineMgrs)
      for (int i = 0; i < W::kPaneCount; ++i)
        if (w.m_ppDrawLineMgrs[i])
          for (const DrawLineItem& line : w.m_ppDrawLineMgrs[i]->m_lines)
            out.Record(field, EncodeDrawLineRecord(line, i), StateNameBytes(line.text));
    const StateStream& bytes = out.Bytes();
    std::copy(bytes.begin(), bytes.end(), buffer);
  }

 private:
  static constexpr COLORREF kVolumeStick = 0x00C0C0;
};
